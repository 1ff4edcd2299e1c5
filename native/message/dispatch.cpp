// Sending and dispatching: a window procedure runs on the GUI thread.
#include "native/controls/window_scrollbar.h"
#include "native/menu/menu_internal.h"
#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    NATIVE_GUI_OR(0);
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    return window->proc(hwnd, message, wparam, lparam);
}

LRESULT DispatchMessageA(const MSG *msg)
{
    NATIVE_GUI_OR(0);
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!nativeTimerProcExists(msg->hwnd, UINT_PTR(msg->wParam), proc)) return 0;
        proc(msg->hwnd, WM_TIMER, UINT_PTR(msg->wParam), msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    // The menu strip belongs to the menu bar.
    if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK &&
        nativeMenuBarMouse(msg->hwnd, msg->message, msg->lParam))
        return 0;
    // Presses and drags on a window's own scroll bars never reach its
    // procedure as client mouse messages.
    if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK &&
        nativeScrollBarMouse(msg->hwnd, msg->message, msg->lParam))
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}
