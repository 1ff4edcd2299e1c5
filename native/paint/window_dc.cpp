// Device contexts of windows: BeginPaint/EndPaint and GetDC/ReleaseDC draw
// on the top-level window's retained surface, clipped to the window's
// visible part; releasing one shows what was drawn.
#include <vector>

#include "native/backend/backend.h"
#include "native/gdi/surface.h"
#include "native/message/message.h"
#include "native/paint/paint.h"
#include "native/paint/paint_internal.h"

namespace {

// Hands out device contexts that draw on a top-level window's surface, and shows the result when
// they are given back. makeDC works out origin and clip in surface coordinates and records the DC
// with its window in one shared list; releasing, lookup and window clean-up search that list.
// BeginPaint and GetDC obtain a DC there, while EndPaint and ReleaseDC drop it and then call
// nativePresentWindow. A null or desktop handle gets a DC on a private 1 by 1 surface instead,
// which its record owns.
struct WindowDC {
    HDC dc;
    HWND hwnd;
    NativeSurface *surface; // owned when the DC is the screen's
};

std::vector<WindowDC> *g_dcs; // DCs handed out and not released; GUI thread

// The list is created on first use, so no constructor or destructor of it runs at program start or
// exit.
std::vector<WindowDC> &dcs()
{
    if (!g_dcs) g_dcs = new std::vector<WindowDC>;
    return *g_dcs;
}

HDC makeDC(NativeWindow *window, bool client_only, const RECT *limit)
{
    NativeWindow *top = nativeTopLevelOf(window);
    std::vector<RECT> clip = nativeVisibleRects(window, client_only);
    POINT origin = nativeClientSurfaceOrigin(window);
    // A window DC has its zero point at the window's corner, not the client's. With the client at
    // (4, 23) in the window and at (104, 123) on the surface, the origin becomes (100, 100).
    if (!client_only) {
        RECT client = nativeClientInWindow(window);
        origin.x -= client.left;
        origin.y -= client.top;
    }
    if (limit) {
        RECT on_surface = *limit;
        // The limit comes in the DC's own coordinates, but the clip rectangles are in the
        // surface's, so it is shifted before the two are intersected.
        OffsetRect(&on_surface, origin.x, origin.y);
        nativeIntersectRects(&clip, on_surface);
    }
    if (clip.empty()) clip.push_back(RECT{0, 0, 0, 0}); // nothing visible: clip everything
    HDC dc = nativeCreateSurfaceDC(top->surface, origin.x, origin.y, clip.data(), int(clip.size()));
    if (dc) dcs().push_back(WindowDC{dc, window->handle, nullptr});
    return dc;
}

HDC makeScreenDC(void)
{
    NativeSurface *surface = nativeSurfaceCreate(1, 1);
    if (!surface) return nullptr;
    HDC dc = nativeCreateSurfaceDC(surface, 0, 0, nullptr, 0);
    if (!dc) {
        nativeSurfaceDestroy(surface);
        return nullptr;
    }
    dcs().push_back(WindowDC{dc, nullptr, surface});
    return dc;
}

bool releaseDC(HDC dc, HWND *hwnd)
{
    std::vector<WindowDC> &list = dcs();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->dc == dc) {
            // The entry is copied because erase invalidates the iterator. The DC goes before the
            // surface it draws on.
            WindowDC entry = *it;
            list.erase(it);
            nativeReleaseSurfaceDC(entry.dc);
            if (entry.surface) nativeSurfaceDestroy(entry.surface);
            *hwnd = entry.hwnd;
            return true;
        }
    return false;
}

bool hasNonClientArea(const NativeWindow *window)
{
    RECT client = nativeClientInWindow(window);
    return client.left != 0 || client.top != 0 || client.right != window->rect.right - window->rect.left ||
           client.bottom != window->rect.bottom - window->rect.top;
}

} // namespace

int nativeDisplayDpi(void) { return nativeBackend() ? nativeBackend()->dpi() : 96; }

void nativePresentWindow(NativeWindow *window, const RECT *client_rect)
{
    NativeWindow *top = nativeTopLevelOf(window);
    if (!top || !top->surface) return;
    RECT area;
    if (client_rect) {
        area = *client_rect;
    } else {
        // Without a rectangle the whole window is shown, frame included, written in client
        // coordinates. A 200 by 100 window with its client at (4, 23) gives {-4, -23, 196, 77}.
        RECT client = nativeClientInWindow(window);
        area = RECT{-client.left, -client.top, window->rect.right - window->rect.left - client.left,
                    window->rect.bottom - window->rect.top - client.top};
    }
    POINT origin = nativeClientSurfaceOrigin(window);
    OffsetRect(&area, origin.x, origin.y);
    nativeBackend()->present(top, &area);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint)
{
    NATIVE_GUI_OR(nullptr);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    bool erase = window->update_erase;
    if (window->has_update) paint->rcPaint = window->update;
    // The update state is cleared before messages are sent, so an invalidation made by their
    // handlers stays pending for the next paint.
    window->has_update = false;
    window->update_erase = false;
    if (erase && hasNonClientArea(window)) {
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
        // The WM_NCPAINT handler may have destroyed the window, so the pointer is looked up again.
        if (!(window = nativeWindowFromHandle(hwnd))) return nullptr;
    }
    paint->hdc = makeDC(window, true, &paint->rcPaint);
    // A zero answer means the handler did not erase; fErase then tells the caller to do it.
    if (erase && paint->hdc) paint->fErase = SendMessageA(hwnd, WM_ERASEBKGND, WPARAM(paint->hdc), 0) == 0;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT *paint)
{
    NATIVE_GUI_OR(FALSE);
    if (!paint || !paint->hdc) return FALSE;
    HWND owner = nullptr;
    releaseDC(paint->hdc, &owner);
    if (NativeWindow *window = nativeWindowFromHandle(hwnd)) nativePresentWindow(window, &paint->rcPaint);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    if (!hwnd) return makeScreenDC();
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop()) return window ? makeScreenDC() : nullptr;
    return makeDC(window, true, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    NATIVE_GUI_OR(nullptr);
    if (!hwnd) return makeScreenDC();
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || window == nativeDesktop()) return window ? makeScreenDC() : nullptr;
    return makeDC(window, false, nullptr);
}

int ReleaseDC(HWND hwnd, HDC dc)
{
    NATIVE_GUI_OR(0);
    HWND owner = nullptr;
    if (!releaseDC(dc, &owner)) return 0;
    // The window comes from the record, not from the hwnd argument.
    if (NativeWindow *window = nativeWindowFromHandle(owner)) nativePresentWindow(window, nullptr);
    return 1;
}

HWND WindowFromDC(HDC dc)
{
    NATIVE_GUI_OR(nullptr);
    for (const WindowDC &entry : dcs())
        if (entry.dc == dc) return entry.hwnd;
    return nullptr;
}

// Drops the DCs still out for a window. Their handles leave the list, so a later ReleaseDC on one
// returns 0 and presents nothing.
void nativePaintForgetWindow(HWND hwnd)
{
    std::vector<WindowDC> &list = dcs();
    for (auto it = list.begin(); it != list.end();) {
        if (it->hwnd == hwnd) {
            nativeReleaseSurfaceDC(it->dc);
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}
