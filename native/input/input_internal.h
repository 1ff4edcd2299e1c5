#pragma once
// Internal to the native layer: how back ends feed input in, and what the
// message loop needs of the input module.

#include <string>

#include "native/input/input.h"
#include "native/message/message.h"
#include "native/window/window_internal.h"

#define SC_CLOSE 0xF060

// Back-end entry points (GUI thread). Points are in screen coordinates.
// top is the top-level window the display server reported the pointer
// event in, which is the one it stacks over the point; NULL finds it by
// the list's stacking order.
enum NativeMouseButton { NATIVE_BUTTON_LEFT, NATIVE_BUTTON_RIGHT, NATIVE_BUTTON_MIDDLE };
void nativeInputMouseMove(NativeWindow *top, POINT screen);
void nativeInputMouseButton(NativeWindow *top, POINT screen, NativeMouseButton button, bool down);
// A button outside every window of the program, seen through the pointer
// grab of an open popup (a menu or a drop-down list): the capture gets it,
// else the popup, whose loop then closes it.
void nativeInputMouseButtonOutside(HWND popup, POINT screen, NativeMouseButton button, bool down);
// delta in WHEEL_DELTA units per notch, positive away from the user (or
// to the right for a horizontal wheel).
void nativeInputWheel(NativeWindow *top, POINT screen, int delta, bool horizontal);
// A key went down (again, when held: auto-repeat) or up. text is what the
// key types (UTF-8, may be NULL or empty).
void nativeInputKey(UINT virtual_key, bool down, UINT scan_code, const char *text);
// Text committed by an input method, without a key.
void nativeInputText(const char *text);
// The pressed state of the modifier keys as the display reports it.
void nativeInputSyncModifiers(bool shift, bool control, bool alt);
// The window manager activated or deactivated a top-level window.
void nativeInputTopLevelFocus(NativeWindow *window, bool focused);
// The window manager moved or resized a top-level window.
void nativeInputTopLevelConfigured(NativeWindow *window, int x, int y, int width, int height);
// The user asked to close a top-level window.
void nativeInputCloseRequest(NativeWindow *window);

// Message loop helpers.
// Called when an input message leaves the queue: updates the key state
// that GetKeyState reports and asks for the cursor (WM_SETCURSOR).
void nativeInputOnRemove(const MSG &msg);
// Text attached to a key message (MSG.lPrivate), or "".
std::string nativeKeyText(DWORD id);
POINT nativeCursorScreenPos(void);
// Test resets: key state, focus, capture, activation.
void nativeInputReset(void);
