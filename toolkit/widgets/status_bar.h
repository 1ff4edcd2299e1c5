#pragma once
// The status bar: a row of fields at the bottom of a frame that shows
// texts by field index, among them the help text of menu items.

#include "toolkit/core/primitive.h"

// At most this many widths are read from PItemSizes, by field creation and
// by the width query alike; a field for the rest of the bar may follow.
#define AX_STATUS_MAX_WIDTHS 15

struct AxStatusBarPart {
    int32_t num_parts;
    int32_t use_last_item; // bUseLastItem
    int32_t *item_sizes;   // PItemSizes: the caller's array, ended by a value <= 0
    int32_t default_index; // iDefaultItemIndex
    int32_t help_index;    // iHelpItemIndex
};

struct AxStatusBar {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxStatusBarPart status_bar;
};

#define AX_STATUS_BAR(c) (&reinterpret_cast<AxStatusBar *>(c)->status_bar)

extern AxClassRec axStatusBarClassRec;
extern AxClassRec *axStatusBarClass;

AxComponent *axCreateStatusBar(AxComponent *parent, const char *name, ...);
int axSetStatusText(AxComponent *component, int index, const char *text);
int axSetStatusHelpText(AxComponent *component, const char *text);
// The help field's text into buffer (size bytes, cut to fit, NUL-ended);
// returns its whole length, or -1 when the window has no status bar.
int axGetStatusHelpText(AxComponent *component, char *buffer, int size);
int axSetStatusDefaultText(AxComponent *component, const char *text);
int axGetStatusItemWidth(AxComponent *bar, int index);
int axStatusBarCreate(AxObject *object);
// The native side.
int axStatusBarCreateArch(AxComponent *bar);
int axSetStatusTextArch(AxComponent *bar, int index, const char *text);
int axGetStatusTextArch(AxComponent *bar, int index, char *buffer, int size);
