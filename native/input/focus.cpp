// Focus, activation and mouse capture.
#include "native/backend/backend.h"
#include "native/input/input_internal.h"
#include "native/input/input_state.h"
#include "native/message/message.h"
#include "native/shell/shell.h"

#include <vector>

namespace {

// Holds the focus window, the active top-level window and the capture window in one shared state,
// and tells windows by message when these change. The stored handles may outlive their windows, so
// they are checked when read and a dead one counts as null. A new handle is stored before its
// messages go out, because SendMessageA runs handlers that can change the state again. SetFocus
// first activates the window's root, and SetActiveWindow drops a focus that lies under another
// root, so each can call the other.
NativeInputState *g_input; // GUI thread; never freed

HWND validOrNull(HWND hwnd) { return nativeWindowFromHandle(hwnd) ? hwnd : nullptr; }

// WM_ACTIVATEAPP goes to every top-level window when the program as a whole
// gains or loses the activation.
void announceAppActivation(bool active)
{
    // Handles are copied first, since a handler may create or destroy windows and so change the
    // child list during the loop.
    std::vector<HWND> tops;
    if (NativeWindow *desktop = nativeDesktop())
        for (NativeWindow *top : desktop->children) tops.push_back(top->handle);
    for (HWND top : tops) SendMessageA(top, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

} // namespace

NativeInputState &nativeInput(void)
{
    if (!g_input) {
        g_input = new NativeInputState{};
        // Id 0 on a key message means it has no text, so numbering starts at 1.
        g_input->next_text_id = 1;
    }
    return *g_input;
}

HWND SetFocus(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    NativeInputState &input = nativeInput();
    HWND old = validOrNull(input.focus);
    if (hwnd) {
        NativeWindow *window = nativeWindowFromHandle(hwnd);
        if (!window || window->destroying || !nativeIsEnabled(window)) return nullptr;
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (input.active != top) SetActiveWindow(top);
        // Activation ran handlers that may have destroyed hwnd or moved the focus, so both are
        // looked up again.
        if (!nativeWindowFromHandle(hwnd)) return nullptr;
        old = validOrNull(input.focus);
    }
    if (old == hwnd) return old;
    input.focus = hwnd;
    if (old) SendMessageA(old, WM_KILLFOCUS, WPARAM(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on; WM_SETFOCUS then goes only to a window
    // that still holds it.
    if (hwnd && nativeWindowFromHandle(hwnd) && input.focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, WPARAM(old), 0);
    return old;
}

HWND GetFocus(void)
{
    NATIVE_GUI_OR(nullptr);
    return validOrNull(nativeInput().focus);
}

HWND SetActiveWindow(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    NativeInputState &input = nativeInput();
    HWND old = validOrNull(input.active);
    if (hwnd) {
        hwnd = GetAncestor(hwnd, GA_ROOT);
        if (!hwnd) return nullptr;
    }
    if (old == hwnd) return old;
    input.active = hwnd;
    if (old) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, LPARAM(hwnd));
    // A switch between two of the program's own windows has both handles set and announces
    // nothing; only a change from or to null does.
    if (!old || !hwnd) announceAppActivation(hwnd != nullptr);
    HWND focus = validOrNull(input.focus);
    // SetFocus(nullptr) skips its activation step, so this call does not come back here.
    if (focus && GetAncestor(focus, GA_ROOT) != hwnd) SetFocus(nullptr);
    if (hwnd && nativeWindowFromHandle(hwnd) && input.active == hwnd)
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, LPARAM(old));
    return old;
}

HWND GetActiveWindow(void)
{
    NATIVE_GUI_OR(nullptr);
    return validOrNull(nativeInput().active);
}

BOOL SetForegroundWindow(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    NativeWindow *top = nativeTopLevelOf(window);
    BringWindowToTop(top->handle);
    if (top->style & WS_VISIBLE) nativeBackend()->show_window(top, SW_SHOW);
    SetActiveWindow(top->handle);
    return TRUE;
}

HWND GetForegroundWindow(void) { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    NativeInputState &input = nativeInput();
    HWND old = validOrNull(input.capture);
    // A null or dead handle leaves the present capture in place.
    if (!nativeWindowFromHandle(hwnd)) return old;
    input.capture = hwnd;
    if (old && old != hwnd) SendMessageA(old, WM_CAPTURECHANGED, 0, LPARAM(hwnd));
    return old;
}

BOOL ReleaseCapture(void)
{
    NATIVE_GUI_OR(FALSE);
    NativeInputState &input = nativeInput();
    HWND old = validOrNull(input.capture);
    // Cleared before the message, so a handler that calls ReleaseCapture again causes no second
    // WM_CAPTURECHANGED.
    input.capture = nullptr;
    if (old) SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void)
{
    NATIVE_GUI_OR(nullptr);
    return validOrNull(nativeInput().capture);
}

void nativeInputForgetWindow(HWND hwnd)
{
    NativeInputState &input = nativeInput();
    if (input.focus == hwnd) input.focus = nullptr;
    if (input.active == hwnd) input.active = nullptr;
    if (input.capture == hwnd) input.capture = nullptr;
    if (input.last_click_window == hwnd) input.last_click_window = nullptr;
}

void nativeInputTopLevelFocus(NativeWindow *window, bool focused)
{
    if (focused)
        SetActiveWindow(window->handle);
    else if (nativeInput().active == window->handle)
        SetActiveWindow(nullptr);
}

void nativeInputTopLevelConfigured(NativeWindow *window, int x, int y, int width, int height)
{
    RECT now = {x, y, x + width, y + height};
    if (EqualRect(&now, &window->rect)) return;
    SetWindowPos(window->handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void nativeInputCloseRequest(NativeWindow *window)
{
    // Posted, not sent, so the back end's call returns before the window acts on the close.
    PostMessageA(window->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void nativeInputReset(void)
{
    NativeInputState &input = nativeInput();
    // The cursor outlives the reset because SetCursor skips the back end when the handle is
    // unchanged, so the record must match what was last set.
    HCURSOR cursor = input.cursor;
    input = NativeInputState{};
    input.next_text_id = 1;
    input.cursor = cursor;
}
