// Window and client rectangles with the non-client model, and coordinate
// mapping. Top-level windows have no caption or frame of their own (the
// window manager draws them outside the window rectangle); the non-client
// area is a border (WS_BORDER on child windows), the menu strip of a
// top-level window, the client edge (WS_EX_CLIENTEDGE) and the window
// scroll bars (WS_VSCROLL, WS_HSCROLL) inside the client edge.
#include <algorithm>

#include "native/backend/backend.h"
#include "native/message/message.h"
#include "native/paint/paint_internal.h"
#include "native/window/window_internal.h"

namespace {

// Lengths at 96 DPI; they go through nativeScaleToDpi before use.
const int kScrollBarSize = 17;
const int kEdgeSize = 2;
const int kMenuHeight = 20;
// Room for what a window manager draws around a window: its title bar and
// borders, at the display's scale (managers that do not scale theirs take
// less).
const int kManagerTitle = 24;
const int kManagerBorder = 2;

// Starts from the whole desktop, which stands when the back end has no work_area hook.
RECT workArea(void)
{
    RECT area = nativeDesktop()->rect;
    if (nativeBackend()->work_area) nativeBackend()->work_area(&area);
    return area;
}

// Thickness on each side, in pixels. WS_CAPTION contains the WS_BORDER bit, so the masked
// comparison counts a plain border only. The client edge wins over the static edge; a bordered
// child with a client edge gets 1 + 2 = 3 at 96 DPI.
int borderSize(DWORD style, DWORD ex_style, bool top_level)
{
    int border = 0;
    if (!top_level && (style & WS_CAPTION) == WS_BORDER) border += 1;
    if (ex_style & WS_EX_CLIENTEDGE)
        border += nativeScaleToDpi(kEdgeSize);
    else if (ex_style & WS_EX_STATICEDGE)
        border += 1;
    return border;
}

} // namespace

// Takes 64-bit values so that they are clamped before narrowing to LONG. A negative size becomes
// 0, and right or bottom may reach twice kNativeMaxCoordinate.
RECT nativeClampedWindowRect(int64_t x, int64_t y, int64_t width, int64_t height)
{
    auto position = [](int64_t v) {
        return LONG(std::clamp<int64_t>(v, -kNativeMaxCoordinate, kNativeMaxCoordinate));
    };
    auto extent = [](int64_t v) { return LONG(std::clamp<int64_t>(v, 0, kNativeMaxCoordinate)); };
    LONG left = position(x), top = position(y);
    return RECT{left, top, left + extent(width), top + extent(height)};
}

int nativeScaleToDpi(int length)
{
    int dpi = nativeBackend() ? nativeBackend()->dpi() : 96;
    // Adding 48 rounds to the nearest pixel: 17 at 144 DPI is (2448 + 48) / 96 = 26.
    return int((int64_t(length) * dpi + 48) / 96);
}

bool nativeIsTopLevel(const NativeWindow *window)
{
    // The desktop has no parent and so is not top-level itself; the first test also keeps a
    // parentless window from matching a null desktop.
    return window->parent && window->parent == nativeDesktop();
}

// A window outside any top-level one, such as the desktop, yields the root of its own chain; NULL
// yields NULL.
NativeWindow *nativeTopLevelOf(NativeWindow *window)
{
    while (window && window->parent && !nativeIsTopLevel(window)) window = window->parent;
    return window;
}

// The walk includes the root, so one hidden ancestor hides the whole subtree. nativeIsEnabled, by
// contrast, looks at the window's own style alone.
bool nativeIsVisible(const NativeWindow *window)
{
    for (; window; window = window->parent)
        if (!(window->style & WS_VISIBLE)) return false;
    return true;
}

bool nativeIsEnabled(const NativeWindow *window) { return !(window->style & WS_DISABLED); }

// The result is relative to the window's top-left corner. A 300 x 200 top-level window with a
// 20-pixel menu strip, client edge and vertical scroll bar at 96 DPI goes from {0, 0, 300, 200} to
// {2, 22, 298, 198}, then to a right of 281.
RECT nativeClientInWindow(const NativeWindow *window)
{
    RECT client = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    bool top_level = nativeIsTopLevel(window);
    int border = borderSize(window->style, window->ex_style, top_level);
    if (top_level && window->menu_height > 0) client.top += window->menu_height;
    InflateRect(&client, -border, -border);
    if (window->style & WS_VSCROLL) client.right -= nativeScaleToDpi(kScrollBarSize);
    if (window->style & WS_HSCROLL) client.bottom -= nativeScaleToDpi(kScrollBarSize);
    // A window smaller than its borders and bars gets an empty client area, never a negative size.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// A window's rect is relative to its parent's client area, so this and nativeClientScreenOrigin
// call each other up the chain until a window without a parent ends it.
POINT nativeWindowScreenOrigin(const NativeWindow *window)
{
    if (!window->parent) return POINT{window->rect.left, window->rect.top};
    POINT origin = nativeClientScreenOrigin(window->parent);
    return POINT{origin.x + window->rect.left, origin.y + window->rect.top};
}

POINT nativeClientScreenOrigin(const NativeWindow *window)
{
    POINT origin = nativeWindowScreenOrigin(window);
    RECT client = nativeClientInWindow(window);
    return POINT{origin.x + client.left, origin.y + client.top};
}

// Stops at the top-level window and leaves out its screen position, as surface coordinates start
// at its corner. With a top-level client at (2, 22), a child at (10, 10) with a 1-pixel border has
// its client at (13, 33).
POINT nativeClientSurfaceOrigin(const NativeWindow *window)
{
    RECT client = nativeClientInWindow(window);
    if (nativeIsTopLevel(window) || !window->parent) return POINT{client.left, client.top};
    POINT parent = nativeClientSurfaceOrigin(window->parent);
    return POINT{parent.x + window->rect.left + client.left, parent.y + window->rect.top + client.top};
}

BOOL GetWindowRect(HWND hwnd, RECT *rect)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !rect) return FALSE;
    POINT origin = nativeWindowScreenOrigin(window);
    *rect = RECT{origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
                 origin.y + window->rect.bottom - window->rect.top};
    return TRUE;
}

// Left and top are 0, so right and bottom are the client size; nativeSetMenuStripHeight relies on
// this.
BOOL GetClientRect(HWND hwnd, RECT *rect)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !rect) return FALSE;
    RECT client = nativeClientInWindow(window);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT *point)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !point) return FALSE;
    POINT origin = nativeClientScreenOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT *point)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !point) return FALSE;
    POINT origin = nativeClientScreenOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A NULL window stands for the screen. Both handles are resolved before a point changes, so a bad
// one returns 0 with the points untouched; 0 is also the result when the two origins coincide.
int MapWindowPoints(HWND from, HWND to, POINT *points, UINT count)
{
    NATIVE_GUI_OR(0);
    POINT from_origin = {0, 0}, to_origin = {0, 0};
    if (from) {
        NativeWindow *window = nativeWindowFromHandle(from);
        if (!window) return 0;
        from_origin = nativeClientScreenOrigin(window);
    }
    if (to) {
        NativeWindow *window = nativeWindowFromHandle(to);
        if (!window) return 0;
        to_origin = nativeClientScreenOrigin(window);
    }
    LONG dx = from_origin.x - to_origin.x, dy = from_origin.y - to_origin.y;
    for (UINT i = 0; points && i < count; i++) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset is packed with dx low and dy high, each cut to 16 bits: 70 and -30 give
    // 0xFFE20046.
    return int(MAKELONG(WORD(int16_t(dx)), WORD(int16_t(dy))));
}

// Grows a client rectangle by the border and menu that nativeClientInWindow takes off; scroll bars
// are not added. There is no window to ask, so a missing WS_CHILD means top-level and the strip is
// taken as kMenuHeight.
BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD ex_style)
{
    if (!rect) return FALSE;
    bool top_level = !(style & WS_CHILD);
    int border = borderSize(style, ex_style, top_level);
    InflateRect(rect, border, border);
    if (menu && top_level) rect->top -= nativeScaleToDpi(kMenuHeight);
    return TRUE;
}

BOOL nativeSetMenuStripHeight(HWND hwnd, int height)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !nativeIsTopLevel(window) || height < 0) return FALSE;
    // The height is in pixels and must be stored first, as GetClientRect below computes the size
    // sent with WM_SIZE from it. The message is needed because the client area changes while the
    // window rectangle does not.
    window->menu_height = height;
    nativeInvalidateTree(window, true);
    RECT client;
    GetClientRect(hwnd, &client);
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    return TRUE;
}

// SPI_GETWORKAREA is the one action handled, and data must then point to a RECT.
BOOL SystemParametersInfoA(UINT action, UINT, void *data, UINT)
{
    NATIVE_GUI_OR(FALSE);
    if (action != SPI_GETWORKAREA || !data) return FALSE;
    *static_cast<RECT *>(data) = workArea();
    return TRUE;
}

int GetSystemMetrics(int index)
{
    NATIVE_GUI_OR(0);
    switch (index) {
    // Right and bottom serve as width and height, which requires a desktop rectangle starting at
    // 0, 0.
    case SM_CXSCREEN: return nativeDesktop()->rect.right;
    case SM_CYSCREEN: return nativeDesktop()->rect.bottom;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return nativeScaleToDpi(kScrollBarSize);
    case SM_CYMENU: return nativeScaleToDpi(kMenuHeight);
    case SM_CXEDGE:
    case SM_CYEDGE: return nativeScaleToDpi(kEdgeSize);
    case SM_CXBORDER:
    // Not scaled, matching the 1 pixel that borderSize adds for WS_BORDER.
    case SM_CYBORDER: return 1;
    case SM_CYCAPTION: return 0; // drawn by the window manager, outside the window rectangle
    case SM_CXFULLSCREEN: {
        RECT area = workArea();
        return area.right - area.left - 2 * nativeScaleToDpi(kManagerBorder);
    }
    case SM_CYFULLSCREEN: {
        RECT area = workArea();
        // Title and both borders are summed before scaling, so rounding happens once: 24 + 4 = 28
        // pixels at 96 DPI.
        return area.bottom - area.top - nativeScaleToDpi(kManagerTitle + 2 * kManagerBorder);
    }
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    // An unknown index returns 0, which callers cannot tell from a real 0 such as SM_CYCAPTION.
    default: return 0;
    }
}
