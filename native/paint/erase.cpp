// Default background and non-client painting.
#include "native/controls/window_scrollbar.h"
#include "native/gdi.h"
#include "native/menu/menu_internal.h"
#include "native/message/message.h"
#include "native/paint/paint.h"
#include "native/paint/paint_internal.h"

namespace {

void fillWithColour(HDC dc, const RECT &rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(HGDIOBJ(brush));
}

bool isSystemColourBrush(HBRUSH brush)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(brush);
    return value >= 1 && value <= COLOR_HOTLIGHT + 1;
}

// A sunken edge over the whole band the client edge takes (SM_CXEDGE by
// SM_CYEDGE, wider at a larger scale): darker outside at the top and left,
// lighter at the bottom and right, the outer ring half the band and the
// inner ring the rest. Nothing else paints the band: what it leaves would
// stay on the surface.
void drawClientEdge(HDC dc, RECT r)
{
    const int edge_x = GetSystemMetrics(SM_CXEDGE), edge_y = GetSystemMetrics(SM_CYEDGE);
    const int widths[2] = {edge_x / 2, edge_x - edge_x / 2};
    const int heights[2] = {edge_y / 2, edge_y - edge_y / 2};
    const COLORREF darks[2] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW)};
    const COLORREF lights[2] = {GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DLIGHT)};
    for (int ring = 0; ring < 2; ring++) {
        const int w = widths[ring], h = heights[ring];
        fillWithColour(dc, RECT{r.left, r.top, r.right - w, r.top + h}, darks[ring]);
        fillWithColour(dc, RECT{r.left, r.top, r.left + w, r.bottom - h}, darks[ring]);
        fillWithColour(dc, RECT{r.left, r.bottom - h, r.right, r.bottom}, lights[ring]);
        fillWithColour(dc, RECT{r.right - w, r.top, r.right, r.bottom}, lights[ring]);
        InflateRect(&r, -w, -h);
    }
}

// A one-pixel ring: DARK at the top and left, LIGHT at the bottom and right.
void drawRing(HDC dc, const RECT &r, COLORREF dark, COLORREF light)
{
    fillWithColour(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, dark);
    fillWithColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, dark);
    fillWithColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, light);
    fillWithColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, light);
}

} // namespace

LRESULT nativeEraseBackground(NativeWindow *window, HDC dc)
{
    HBRUSH brush = window->window_class->background;
    if (!brush || !dc) return 0;
    RECT client;
    GetClientRect(window->handle, &client);
    if (isSystemColourBrush(brush))
        fillWithColour(dc, client, GetSysColor(int(reinterpret_cast<uintptr_t>(brush) - 1)));
    else
        FillRect(dc, &client, brush);
    return 1;
}

void nativePaintNonClient(NativeWindow *window)
{
    HDC dc = GetWindowDC(window->handle);
    if (!dc) return;
    RECT whole = {0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
    if (nativeIsTopLevel(window) && window->menu_height > 0 &&
        !nativeMenuPaintBar(window->handle, dc, whole.right))
        fillWithColour(dc, RECT{0, 0, whole.right, window->menu_height}, GetSysColor(COLOR_MENU));
    RECT inside = whole;
    inside.top += nativeIsTopLevel(window) ? window->menu_height : 0;
    // A child's one-pixel frame, outside its edge (the bands the geometry
    // gives them, in that order).
    if (!nativeIsTopLevel(window) && (window->style & WS_CAPTION) == WS_BORDER) {
        drawRing(dc, inside, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        InflateRect(&inside, -1, -1);
    }
    if (window->ex_style & WS_EX_CLIENTEDGE) {
        drawClientEdge(dc, inside);
        InflateRect(&inside, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    } else if (window->ex_style & WS_EX_STATICEDGE) {
        drawRing(dc, inside, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&inside, -1, -1);
    }
    nativeScrollBarsPaint(window->handle, dc);
    ReleaseDC(window->handle, dc);
}
