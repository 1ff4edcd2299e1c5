#pragma once
// Primitive: the class of every component that owns a native object, with
// its native record, the window's callback table and user events.

#include "native/windows.h"
#include "toolkit/core/component.h"

struct AxCallbackEntry {
    AxComponent *component; // NULL: a free entry
    AxCallbackFunc function;
    void *data;
    int32_t propagate;
    int32_t component_id; // -1 in a free entry
    int32_t message;
    int32_t key;
};

struct AxCallbackTable {
    int32_t count;
    int32_t capacity;
    AxCallbackEntry *entries;
};

typedef int (*AxUserEventFunc)(AxComponent *component, int code, void *data);

struct AxUserEventHandler {
    AxUserEventFunc function;
    AxUserEventHandler *prev;
    AxUserEventHandler *next;
};

typedef void (*AxDrawFunc)(AxComponent *component, void *data);

struct AxPrimitiveArch {
    HWND hwnd;
    HMENU menu;
    HDC offscreen_dc;
    HBITMAP offscreen_bitmap;
    HBRUSH pattern_brush;
    HCURSOR cursor;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    char *text_buffer;
    int32_t text_length;
    HACCEL accelerator; // built from the first num_accel entries
    int32_t num_accel;
    int32_t max_accel;
    ACCEL *accel_entries; // max_accel entries; key 0 marks a free one
    int32_t shown_once;
    HWND tooltip;
    int32_t dpi_x, dpi_y;
    int32_t scale_factor;
    int32_t dark_mode_state;
    int32_t shared_index;
    AxDrawFunc draw_func;
    void *draw_data;
    AxCallbackTable callbacks;
    AxUserEventHandler *user_events;
    // Our own: the edit control that has the focus in this window, the
    // child window that had the focus last, and the paint record of the
    // WM_PAINT being delivered.
    HWND focused_edit;
    HWND focused_child;
    PAINTSTRUCT paint;
};

struct AxPrimitive {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
};

#define AX_PRIMITIVE(c) (&reinterpret_cast<AxPrimitive *>(c)->primitive)

extern AxClassRec axPrimitiveClassRec;
extern AxClassRec *axPrimitiveClass;

// The Primitive's record, or NULL for components that are not Primitives.
AxPrimitiveArch *axPrimitiveArchOf(AxComponent *component);
// The component's native window handle (NULL when it has none).
HWND axGetWindowHandleWin(AxComponent *component);

int axPrimitiveCallbackFunc(AxComponent *component);
int axAddUserEventCallback(AxComponent *component, AxUserEventFunc function);
int axRemoveUserEventCallback(AxComponent *component, AxUserEventFunc function);
int axPostUserEvent(AxComponent *component, int code, void *data);
// Runs the handlers of a user event on the GUI thread; 0 when one refused.
int axCallUserEvent(AxComponent *component, int code, void *data);
int axPrimitiveSetDefaultSize(AxComponent *component);
int axPrimitiveSetToolTip(AxComponent *component);
int axScaleHeightByWindowDPIWin(AxComponent *component, int n);
int axScaleWidthByWindowDPIWin(AxComponent *component, int n);
int axUnscaleHeightByWindowDPIWin(AxComponent *component, int n);
int axUnscaleWidthByWindowDPIWin(AxComponent *component, int n);

// User-event codes: from 0x4000 to the last that still maps below WM_APP.
#define AX_USER_EVENT_FIRST 0x4000
#define AX_USER_EVENT_LAST (0x4000 + 0x7FFF - WM_USER)
