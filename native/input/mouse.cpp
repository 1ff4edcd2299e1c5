// Mouse input: the window under the point (or the capture) gets the
// message with client coordinates and the MK_* flags; the wheel goes to
// the focus window with screen coordinates.
#include <cstdlib>

#include "native/input/input_internal.h"
#include "native/input/input_state.h"
#include "native/message/message_internal.h"

namespace {

// Turns the back end's pointer reports into queued mouse messages. A report first updates the
// stored cursor position and, for buttons, async_keys; then a target window is chosen and the
// message queued. That order matters because the message's flags are read from async_keys: a press
// carries its own button's flag and a release does not. Presses may also activate the target's
// top-level window and become double clicks before they are queued.
const uint64_t kDoubleClickMs = 500;

WPARAM mouseKeyFlags(void)
{
    // The flags are a snapshot taken at queue time. nativeInputOnRemove copies them into sync_keys
    // when the message is read, so GetKeyState then agrees with that message.
    const uint8_t *keys = nativeInput().async_keys;
    WPARAM flags = 0;
    if (keys[VK_LBUTTON] & 0x80) flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80) flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80) flags |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80) flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80) flags |= MK_CONTROL;
    return flags;
}

NativeWindow *mouseTarget(NativeWindow *top, POINT screen)
{
    NativeWindow *capture = nativeWindowFromHandle(nativeInput().capture);
    // The capture window is returned without the enabled checks made below.
    if (capture) return capture;
    NativeWindow *window = nativeWindowAtScreenPointIn(top, screen);
    if (!window || !nativeIsEnabled(window) || !nativeIsEnabled(nativeTopLevelOf(window))) return nullptr;
    return window;
}

void queueMouse(NativeWindow *window, UINT message, POINT screen)
{
    POINT origin = nativeClientScreenOrigin(window);
    // Under capture the point can lie outside the window: with the origin at 100,100, screen point
    // 90,130 gives -10,30. Each coordinate keeps only its low 16 bits, so readers must take them
    // as signed.
    LPARAM lparam = MAKELPARAM(screen.x - origin.x, screen.y - origin.y);
    nativeQueueInput(MSG{window->handle, message, mouseKeyFlags(), lparam, DWORD(nativeNow()), screen, 0});
}

UINT buttonMessage(NativeMouseButton button, bool down)
{
    // Both tables are indexed by NativeMouseButton and must keep its order: left, right, middle.
    static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    return down ? kDown[button] : kUp[button];
}

bool isDoubleClick(NativeWindow *window, UINT message, POINT screen)
{
    NativeInputState &input = nativeInput();
    uint64_t now = nativeNow();
    bool twice = (window->window_class->style & CS_DBLCLKS) && input.last_click_window == window->handle &&
                 input.last_click_message == message && now - input.last_click_time <= kDoubleClickMs &&
                 abs(screen.x - input.last_click_pos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                 abs(screen.y - input.last_click_pos.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
    // Forgetting the window after a double click makes the next press start afresh: presses at 0,
    // 200 and 400 ms give single, double, single.
    input.last_click_window = twice ? nullptr : window->handle;
    input.last_click_message = message;
    input.last_click_time = now;
    input.last_click_pos = screen;
    return twice;
}

} // namespace

void nativeInputMouseMove(NativeWindow *top, POINT screen)
{
    nativeInput().cursor_pos = screen;
    if (NativeWindow *window = mouseTarget(top, screen)) queueMouse(window, WM_MOUSEMOVE, screen);
}

void nativeInputMouseButton(NativeWindow *top, POINT screen, NativeMouseButton button, bool down)
{
    static const int kVirtualKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    NativeInputState &input = nativeInput();
    input.cursor_pos = screen;
    uint8_t &state = input.async_keys[kVirtualKeys[button]];
    // Recorded before a target is sought, so the button state stays right even when no window
    // takes the click.
    state = down ? (state | 0x80) : (state & ~0x80);
    NativeWindow *window = mouseTarget(top, screen);
    if (!window) return;
    UINT message = buttonMessage(button, down);
    if (down) {
        // The handle is kept because activation runs handlers that may destroy the window and
        // leave the pointer dangling.
        HWND hwnd = window->handle;
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (GetActiveWindow() != top) SetActiveWindow(top);
        if (!(window = nativeWindowFromHandle(hwnd))) // activation destroyed it
            return;
        // The step from down to double-click message is 2 for all three buttons, so the left
        // button's difference serves each of them.
        if (isDoubleClick(window, message, screen)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    queueMouse(window, message, screen);
}

void nativeInputMouseButtonOutside(HWND popup, POINT screen, NativeMouseButton button, bool down)
{
    // The null top is not used here, as mouseTarget returns the capture first.
    if (nativeWindowFromHandle(nativeInput().capture))
        return nativeInputMouseButton(nullptr, screen, button, down);
    NativeWindow *window = nativeWindowFromHandle(popup);
    if (!window) return;
    static const int kVirtualKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    NativeInputState &input = nativeInput();
    input.cursor_pos = screen;
    uint8_t &state = input.async_keys[kVirtualKeys[button]];
    state = down ? (state | 0x80) : (state & ~0x80);
    // This path neither activates the popup nor touches the double-click record.
    queueMouse(window, buttonMessage(button, down), screen);
}

void nativeInputWheel(NativeWindow *top, POINT screen, int delta, bool horizontal)
{
    NativeInputState &input = nativeInput();
    input.cursor_pos = screen;
    HWND target = nativeWindowFromHandle(input.focus) ? input.focus : input.active;
    // Without a live focus or active window the wheel falls back to the capture or the enabled
    // window under the pointer.
    if (!nativeWindowFromHandle(target)) {
        NativeWindow *under = mouseTarget(top, screen);
        target = under ? under->handle : nullptr;
    }
    if (!target) return;
    // The delta goes in the high word as 16 bits, so -120 is stored as 0xFF88 and must be read
    // back as signed.
    WPARAM wparam = MAKEWPARAM(mouseKeyFlags(), delta);
    nativeQueueInput(MSG{target, horizontal ? UINT(WM_MOUSEHWHEEL) : UINT(WM_MOUSEWHEEL), wparam,
                         MAKELPARAM(screen.x, screen.y), DWORD(nativeNow()), screen, 0});
}

BOOL GetCursorPos(POINT *point)
{
    NATIVE_GUI_OR(FALSE);
    if (!point) return FALSE;
    *point = nativeInput().cursor_pos;
    return TRUE;
}

POINT nativeCursorScreenPos(void) { return nativeInput().cursor_pos; }
