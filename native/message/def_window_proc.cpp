// Default processing of the messages the layer sends.
#include <cstring>

#include "native/backend/backend.h"
#include "native/controls/window_scrollbar.h"
#include "native/input/input_internal.h"
#include "native/menu/menu_internal.h"
#include "native/message/message_internal.h"
#include "native/paint/paint.h"
#include "native/paint/paint_internal.h"

namespace {

// Answers a message from the window's own record or turns it into further messages. Closing runs
// as a chain: Alt+F4 sends SC_CLOSE to the root window, SC_CLOSE sends WM_CLOSE, and WM_CLOSE
// destroys the window. A position change likewise becomes WM_MOVE and WM_SIZE. Each send runs a
// window procedure that may destroy the window, so helpers keep the HWND and look the record up
// again before they use it after a send.
const UINT kVkF4 = 0x73;

LRESULT setText(NativeWindow *window, LPCSTR text)
{
    window->text = text ? text : "";
    if (window->surface) nativeBackend()->set_title(window);
    return TRUE;
}

LRESULT getText(NativeWindow *window, WPARAM size, LPSTR buffer)
{
    if (!buffer || size == 0) return 0;
    // The size counts the terminator: "hello" with size 4 copies "hel" and returns 3. Size 0 must
    // be turned away first, as size - 1 would wrap to a huge count.
    size_t count = window->text.size() < size - 1 ? window->text.size() : size - 1;
    memcpy(buffer, window->text.data(), count);
    buffer[count] = '\0';
    return LRESULT(count);
}

LRESULT setCursor(NativeWindow *window, LPARAM lparam)
{
    HWND hwnd = window->handle;
    // The parent is asked before the child acts, and a nonzero answer settles the cursor. A parent
    // that lands here asks its own parent first, so the outermost window gets the first say.
    if ((window->style & WS_CHILD) && window->parent &&
        SendMessageA(window->parent->handle, WM_SETCURSOR, WPARAM(hwnd), lparam))
        return TRUE;
    if (!(window = nativeWindowFromHandle(hwnd))) // the parent destroyed it
        return FALSE;
    if (short(LOWORD(lparam)) != HTCLIENT) return FALSE;
    HCURSOR cursor = window->window_class->cursor;
    if (!cursor) return FALSE;
    SetCursor(cursor);
    return TRUE;
}

void positionChanged(NativeWindow *window, const WINDOWPOS *pos)
{
    HWND hwnd = window->handle;
    if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin = {0, 0};
        // WM_MOVE carries the client area's origin, not the frame's, so (0, 0) is mapped from the
        // window into its parent's coordinates.
        MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
        SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // The WM_MOVE handler may have destroyed the window; WM_SIZE is then skipped.
    window = nativeWindowFromHandle(hwnd);
    if (window && !(pos->flags & SWP_NOSIZE)) {
        RECT client;
        GetClientRect(hwnd, &client);
        WPARAM kind =
            window->minimized ? SIZE_MINIMIZED : (window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
        SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
    }
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    NATIVE_GUI_OR(0);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const CREATESTRUCTA *create = reinterpret_cast<const CREATESTRUCTA *>(lparam);
        // The name may be a resource number instead of a pointer, which must not be read as text.
        if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName))
            setText(window, create->lpszName);
        return TRUE;
    }
    case WM_SETTEXT: return setText(window, reinterpret_cast<LPCSTR>(lparam));
    case WM_GETTEXT: return getText(window, wparam, reinterpret_cast<LPSTR>(lparam));
    case WM_GETTEXTLENGTH: return LRESULT(window->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of it: 0xF063 still compares as SC_CLOSE,
        // 0xF060.
        if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
        if ((wparam & 0xFFF0) == SC_KEYMENU) nativeMenuKeyMenu(hwnd, int(lparam));
        return 0;
    case WM_SYSKEYUP: nativeMenuSystemKey(hwnd, message, wparam, lparam); return 0;
    case WM_SYSKEYDOWN:
        if (nativeMenuSystemKey(hwnd, message, wparam, lparam)) return 0;
        // The menu has had its chance at the key. Bit 29 is set while Alt is held, so F10 or a
        // bare F4 does not close anything.
        if (wparam == kVkF4 && (lparam & (1 << 29)))
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETCURSOR: return setCursor(window, lparam);
    case WM_ERASEBKGND: return nativeEraseBackground(window, reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming.
        BeginPaint(hwnd, &paint);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_NCPAINT: nativePaintNonClient(window); return 0;
    case WM_NCHITTEST: return nativeScrollBarHitTest(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_NCDESTROY: nativeScrollBarForget(hwnd); return 0;
    case WM_WINDOWPOSCHANGED: positionChanged(window, reinterpret_cast<const WINDOWPOS *>(lparam)); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE && !window->minimized) SetFocus(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // An unhandled wheel message climbs one parent at a time until a procedure keeps it or a
        // window without a parent ends the climb.
        if ((window->style & WS_CHILD) && window->parent)
            return SendMessageA(window->parent->handle, message, wparam, lparam);
        return 0;
    case WM_MOUSEACTIVATE: return 1; // MA_ACTIVATE
    default: return 0;
    }
}
