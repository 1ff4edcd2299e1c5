#pragma once
// The tool bar of a frame: a strip of picture buttons (tool items), some
// of which stay pressed (check tool items), with separators between
// groups. All pictures come from one strip bitmap; a button shows image
// iBitmapIndex of it.

#include "toolkit/core/primitive.h"

struct AxToolBarPart {
    HBITMAP tool_bar_bitmap;   // the whole strip, owned
    int32_t next_bitmap_index; // the image of the next item without its own
    int32_t num_bitmap;        // iNumBitmap
    int32_t bitmap_width;      // iBitmapWidth
    int32_t bitmap_height;     // iBitmapHeight
    char *bitmap_path_env;     // SBitmapPathEnv
    char **bitmap_data;        // LBitmapData: the strip as XPM text lines
};

struct AxToolBar {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxToolBarPart tool_bar;
};

struct AxToolItemPart {
    TBBUTTON button; // the native button record
    int32_t set;     // bSet
    int32_t print;   // bToolItemPrint
};

struct AxToolItem {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxToolItemPart tool_item;
};

#define AX_TOOL_BAR(c) (&reinterpret_cast<AxToolBar *>(c)->tool_bar)
#define AX_TOOL_ITEM(c) (&reinterpret_cast<AxToolItem *>(c)->tool_item)

extern AxClassRec axToolBarClassRec;
extern AxClassRec *axToolBarClass;
extern AxClassRec axToolItemClassRec;
extern AxClassRec *axToolItemClass;

AxComponent *axCreateToolBar(AxComponent *parent, const char *name, int num_bitmap, ...);
AxComponent *axCreateToolItem(AxComponent *bar, const char *name, ...);
AxComponent *axCreateCheckToolItem(AxComponent *bar, const char *name, ...);
AxComponent *axCreateToolSeparator(AxComponent *bar, const char *name, ...);

int axGetCheckToolItemState(AxComponent *item, int *state);
int axSetCheckToolItemState(AxComponent *item, int state);

int axIsToolItem(AxComponent *component);
int axIsCheckToolItem(AxComponent *component);

int axToolBarCreate(AxObject *object);
int axToolItemCreate(AxObject *object);

// The native side.
int axToolBarCreateArch(AxComponent *bar);
int axToolItemCreateArch(AxComponent *item);
// The pressed state of a check item's native button (bSet when the bar has
// no native tool bar), and setting it from bSet.
int axGetCheckToolItemStateArch(AxComponent *item);
int axSetCheckToolItemStateArch(AxComponent *item);
// Takes a destroyed item's button off the native bar.
void axToolItemDestroyArch(AxComponent *item);
// The window procedure's and the primitives' parts of tool bars: tool tips
// of a frame's tool bar and enabling tool items. Installed once.
void axInstallToolBarSeamsWin(void);
