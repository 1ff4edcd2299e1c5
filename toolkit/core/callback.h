#pragma once
// Call types, the call-type table that turns them into messages, the
// window's callback table, the dispatch of one message to its callbacks,
// and what a callback can ask about its event.

#include "toolkit/core/primitive.h"

#define AX_KEY_PRESS_CALLBACK 0x1
#define AX_KEY_RELEASE_CALLBACK 0x2
#define AX_BUTTON_PRESS_CALLBACK 0x4
#define AX_BUTTON_RELEASE_CALLBACK 0x8
#define AX_POINTER_MOTION_CALLBACK 0x10
#define AX_BUTTON_MOTION_CALLBACK 0x20
#define AX_WHEEL_CALLBACK 0x100
#define AX_ACTIVATE_CALLBACK 0x200
#define AX_VALUE_CHANGED_CALLBACK 0x400
#define AX_EXPOSE_CALLBACK 0x800
#define AX_RESIZE_CALLBACK 0x1000
#define AX_OK_CALLBACK 0x8000
#define AX_CANCEL_CALLBACK 0x10000
#define AX_HELP_CALLBACK 0x20000
#define AX_CLOSE_CALLBACK 0x100000
#define AX_DESTROY_CALLBACK 0x200000
#define AX_FRAME_CALLBACK 0x800000
#define AX_SCROLL_CALLBACK 0x1000000
#define AX_CONTROL_WHEEL_CALLBACK 0x2000000
#define AX_FOCUS_CALLBACK 0x4000000

#define AX_TASK_TRAY_MESSAGE 0x8064

#define AX_CR_NONE 0
#define AX_CR_KEY_PRESS 1
#define AX_CR_KEY_RELEASE 2
#define AX_CR_LBUTTON_PRESS 3
#define AX_CR_RBUTTON_PRESS 4
#define AX_CR_MBUTTON_PRESS 5
#define AX_CR_LBUTTON_RELEASE 6
#define AX_CR_RBUTTON_RELEASE 7
#define AX_CR_MBUTTON_RELEASE 8
#define AX_CR_PTR_MOTION 9
#define AX_CR_LBUTTON_MOTION 10
#define AX_CR_RBUTTON_MOTION 11
#define AX_CR_MBUTTON_MOTION 12
// Earlier spellings of the mouse reasons, kept while callers move over.
#define AX_CR_BUTTON1_PRESS AX_CR_LBUTTON_PRESS
#define AX_CR_BUTTON2_PRESS AX_CR_RBUTTON_PRESS
#define AX_CR_BUTTON3_PRESS AX_CR_MBUTTON_PRESS
#define AX_CR_BUTTON1_RELEASE AX_CR_LBUTTON_RELEASE
#define AX_CR_BUTTON2_RELEASE AX_CR_RBUTTON_RELEASE
#define AX_CR_BUTTON3_RELEASE AX_CR_MBUTTON_RELEASE
#define AX_CR_POINTER_MOTION AX_CR_PTR_MOTION
#define AX_CR_BUTTON1_MOTION AX_CR_LBUTTON_MOTION
#define AX_CR_BUTTON2_MOTION AX_CR_RBUTTON_MOTION
#define AX_CR_BUTTON3_MOTION AX_CR_MBUTTON_MOTION
#define AX_CR_WHEEL 15
#define AX_CR_ACTIVATE 20
#define AX_CR_VALUE_CHANGED 21
#define AX_CR_EXPOSE 22
#define AX_CR_RESIZE 23
#define AX_CR_OK 30
#define AX_CR_CANCEL 31
#define AX_CR_YES 32
#define AX_CR_NO 33
#define AX_CR_RETRY 34
#define AX_CR_APPLY 35
#define AX_CR_HELP 36
#define AX_CR_CLOSE 40
#define AX_CR_DESTROY 41
#define AX_CR_SCROLL 46
#define AX_CR_CONTROL_WHEEL 47
#define AX_CR_FOCUS_IN 48
#define AX_CR_FOCUS_OUT 49

struct AxCallTypeRow {
    int32_t mask;
    const char *kind;
    int32_t message;
    int32_t key;
};

// The call-type table and its row count.
extern const AxCallTypeRow axCallTypeTable[];
extern const int axCallTypeRowCount;

int addCallback(AxComponent *component, int propagate, int message, int key, AxCallbackFunc function,
                void *data);
int removeCallback(AxComponent *component, int message, int key, AxCallbackFunc function, void *data,
                   int all);
int removeAllCallback(AxComponent *component);
int axComponentCallbackFunc(AxCallbackEntry *entry);

// The dispatch of the message stored in the receiving component to the
// callbacks of its window; scroll_target is the component a scroll message
// was meant for (or NULL). Returns 1 when a callback ran.
int axDispatchCallbacks(AxComponent *receiver, AxComponent *scroll_target);

int axPrimitiveGetCallbackReasonArch(AxComponent *component);
int axPrimitiveGetCallbackKeySymArch(AxComponent *component, unsigned long *keysym);
int axPrimitiveGetCallbackMousePositionArch(AxComponent *component, int *x, int *y);
int axPrimitiveGetCallbackStringArch(AxComponent *component, char *buffer, int size, int *cut);
int axPrimitiveGetCallbackWheelDeltaArch(AxComponent *component, int *horizontal, int *vertical);
// The key symbol of a virtual key (0xFF00 for keys without one).
unsigned long axKeySymOfVirtualKey(UINT virtual_key);
