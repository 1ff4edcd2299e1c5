// Placement, z-order, visibility and the enabled state.
#include <algorithm>

#include "native/backend/backend.h"
#include "native/gdi/surface.h"
#include "native/input/input.h"
#include "native/message/message.h"
#include "native/paint/paint_internal.h"
#include "native/window/window_internal.h"

namespace {

bool isTopmost(const NativeWindow *window) { return (window->ex_style & WS_EX_TOPMOST) != 0; }

// Moves the window within its parent's children, where the front is the top, so the window must
// have a parent. It is erased first, so the place is chosen among the others. With siblings A, B,
// C, D, of which A and B are topmost, HWND_TOP for top-level D leaves A, B, C, steps past A and B
// and gives A, B, D, C.
void placeInZOrder(NativeWindow *window, HWND insert_after)
{
    std::vector<NativeWindow *> &siblings = window->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    bool top_level = nativeIsTopLevel(window);
    // The style bit changes before the place is chosen, because the branch below reads it:
    // HWND_NOTOPMOST then lands under the remaining topmost windows, and HWND_TOPMOST at the very
    // front.
    if (top_level && insert_after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
    if (top_level && insert_after == HWND_NOTOPMOST) window->ex_style &= ~WS_EX_TOPMOST;
    auto position = siblings.begin();
    if (insert_after == HWND_BOTTOM) {
        position = siblings.end();
    } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
        if (top_level && !isTopmost(window))
            while (position != siblings.end() && isTopmost(*position)) ++position;
    } else {
        // A handle that is dead, belongs to another parent or names the window itself is not in
        // the list, and the window then goes to the front.
        NativeWindow *above = nativeWindowFromHandle(insert_after);
        auto found = std::find(siblings.begin(), siblings.end(), above);
        position = found == siblings.end() ? siblings.begin() : found + 1;
    }
    siblings.insert(position, window);
}

// Counts descendants as well as the window itself, since hiding or disabling a window also takes a
// focused control inside it out of use.
bool focusInside(NativeWindow *window)
{
    HWND focus = GetFocus();
    return focus && (focus == window->handle || IsChild(window->handle, focus));
}

// The visible bit is cleared before activation or focus moves, so code run by those changes
// already sees the window as hidden. A child's old area is repainted through its parent, while a
// top-level window is hidden by the backend.
void hideWindow(NativeWindow *window)
{
    RECT old = window->rect;
    window->style &= ~WS_VISIBLE;
    nativeValidateTree(window);
    if (nativeIsTopLevel(window)) {
        nativeBackend()->show_window(window, SW_HIDE);
        if (GetActiveWindow() == window->handle) nativeActivateNext(window);
    } else {
        nativeInvalidateArea(window->parent, old);
        if (focusInside(window)) SetFocus(nullptr); // may run any code: window is not touched after
    }
}

// For a child, being shown means only the style bit and a repaint; the backend and activation
// concern top-level windows. Activation can run window procedures, so a caller must look the
// handle up again before it uses the window.
void showWindow(NativeWindow *window, int command)
{
    window->style |= WS_VISIBLE;
    nativeInvalidateTree(window, true);
    if (!nativeIsTopLevel(window)) return;
    nativeBackend()->show_window(window, command);
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE &&
                    command != SW_MINIMIZE && command != SW_SHOWMINIMIZED && nativeIsEnabled(window);
    if (activate) SetActiveWindow(window->handle);
}

// Reads the client size after the state flags are set. A client area of 640 by 480 is packed with
// the width in the low word: 0x01E00280.
void sendSizeAfterStateChange(NativeWindow *window)
{
    RECT client;
    GetClientRect(window->handle, &client);
    WPARAM kind = window->minimized ? SIZE_MINIMIZED : (window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
    SendMessageA(window->handle, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

} // namespace

// The order matters: the window procedure may first change the proposed rectangle, then the result
// is clamped and stored, the surface and backend follow it, and the final values are announced
// last.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop()) return FALSE;
    RECT old = window->rect;
    WINDOWPOS pos = {hwnd, insert_after, x, y, cx, cy, flags};
    // Coordinates the caller asked to ignore are replaced by the current ones, so the message
    // carries a real rectangle and the later steps need no special case. BringWindowToTop relies
    // on this when it passes zeros.
    if (flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
    // The handler may have destroyed the window, so the pointer is fetched again from the handle.
    window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    RECT now = nativeClampedWindowRect(pos.x, pos.y, pos.cx, pos.cy);
    pos.x = now.left;
    pos.y = now.top;
    pos.cx = now.right - now.left;
    pos.cy = now.bottom - now.top;
    // Position and size are compared apart: from (10,10)-(110,60) to (20,10)-(120,60) the window
    // has moved, but its width is still 100, so it is not sized.
    bool moved = now.left != old.left || now.top != old.top;
    bool sized = now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top;
    bool visible = (window->style & WS_VISIBLE) != 0;
    // Only the copy in pos gains these bits, telling the receiver of the last message what stayed
    // the same; the decisions below still use the caller's flags.
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    window->rect = now;
    if (!(flags & SWP_NOZORDER)) placeInZOrder(window, insert_after);
    bool top_level = nativeIsTopLevel(window);
    // The surface is kept at least 1 by 1 even when the window has no width or height.
    if (top_level && sized) nativeSurfaceResize(window->surface, std::max(pos.cx, 1), std::max(pos.cy, 1));
    if (top_level && (moved || sized)) nativeBackend()->place_window(window);
    // A child draws within its parent, so the parent must repaint the area it left and the child
    // its new place. A top-level window has its own surface and is invalidated only when its size
    // changes.
    if (visible && !(flags & SWP_NOREDRAW) && (moved || sized || !(flags & SWP_NOZORDER))) {
        if (!top_level) nativeInvalidateArea(window->parent, old);
        if (sized || !top_level) nativeInvalidateTree(window, true);
    }
    // Both tests use the visibility from before the call, so at most one of them acts even if both
    // flags are given.
    if ((flags & SWP_HIDEWINDOW) && visible) hideWindow(window);
    if ((flags & SWP_SHOWWINDOW) && !visible)
        showWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, LPARAM(&pos));
    return TRUE;
}

// The null insert_after equals HWND_TOP, but SWP_NOZORDER keeps it from being used.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, nullptr, x, y, width, height, flags);
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns whether the window was visible before, not whether the call worked, so showing a hidden
// window gives FALSE.
BOOL ShowWindow(HWND hwnd, int command)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop()) return FALSE;
    bool was_visible = (window->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!was_visible) return FALSE;
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if ((window = nativeWindowFromHandle(hwnd))) hideWindow(window);
        return TRUE;
    }
    // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE belong to none of these groups and leave the
    // minimized and maximized flags as they are.
    bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    bool maximize = command == SW_SHOWMAXIMIZED;
    bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT;
    bool state_changed = (minimize && !window->minimized) || (maximize && !window->maximized) ||
                         (restore && (window->minimized || window->maximized));
    if (!was_visible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(window = nativeWindowFromHandle(hwnd))) return FALSE;
    }
    // Both flags are written together, so at most one is set: maximizing a minimized window also
    // clears minimized.
    if (minimize || maximize || restore) {
        window->minimized = minimize;
        window->maximized = maximize;
    }
    if (!was_visible || state_changed) showWindow(window, command);
    if (!(window = nativeWindowFromHandle(hwnd))) return was_visible;
    if (state_changed && nativeIsTopLevel(window) && !maximize) sendSizeAfterStateChange(window);
    return was_visible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window && nativeIsVisible(window);
}

BOOL IsIconic(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window && window->minimized;
}

BOOL IsZoomed(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window && window->maximized;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return FALSE;
    bool was_disabled = (window->style & WS_DISABLED) != 0;
    // Nothing changes when the state already matches: a disabled window with enable FALSE compares
    // true with true and returns without sending WM_ENABLE.
    if (was_disabled == !enable) return was_disabled;
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        if (focusInside(window)) SetFocus(nullptr);
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    if (nativeIsTopLevel(window) && nativeBackend()->enable_changed) nativeBackend()->enable_changed(window);
    if (!nativeWindowFromHandle(hwnd)) return was_disabled;
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

namespace {

// Finds the window a user must answer before top can be used, following owners downwards. If a
// main window and its dialog are both disabled and the dialog owns an enabled message box, the
// inner call returns the message box. An enabled top gives null.
NativeWindow *modalPopupOf(NativeWindow *top)
{
    if (!top || nativeIsEnabled(top)) return nullptr;
    for (NativeWindow *other : nativeDesktop()->children) {
        if (other->owner != top || other->destroying || !(other->style & WS_VISIBLE)) continue;
        if (nativeIsEnabled(other)) return other;
        if (NativeWindow *inner = modalPopupOf(other)) return inner;
    }
    return nullptr;
}

} // namespace

bool nativeActivateModalPopup(NativeWindow *top)
{
    NativeWindow *popup = top && nativeIsTopLevel(top) ? modalPopupOf(top) : nullptr;
    if (!popup) return false;
    SetForegroundWindow(popup->handle);
    return true;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    return window && nativeIsEnabled(window);
}

// A hidden window can still be the active one, so activation is passed on in that case too.
void nativeHideForDestroy(NativeWindow *window)
{
    if (window->style & WS_VISIBLE)
        hideWindow(window);
    else if (nativeIsTopLevel(window) && GetActiveWindow() == window->handle)
        nativeActivateNext(window);
}

// The owner comes first, so closing a dialog returns to the window it belongs to; otherwise the
// highest usable top-level window is taken. With no candidate the active window becomes null.
void nativeActivateNext(NativeWindow *except)
{
    NativeWindow *next = nullptr;
    if (except->owner && (except->owner->style & WS_VISIBLE) && nativeIsEnabled(except->owner))
        next = except->owner;
    for (NativeWindow *top : nativeDesktop()->children) {
        if (next) break;
        if (top != except && !top->destroying && (top->style & WS_VISIBLE) && nativeIsEnabled(top) &&
            !top->minimized)
            next = top;
    }
    SetActiveWindow(next ? next->handle : nullptr);
}
