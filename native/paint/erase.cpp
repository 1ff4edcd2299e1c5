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

// A sunken edge: darker outside at the top and left, lighter at the bottom
// and right.
void drawClientEdge(HDC dc, RECT r)
{
    const COLORREF outer_dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF outer_light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF inner_dark = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF inner_light = GetSysColor(COLOR_3DLIGHT);
    for (int ring = 0; ring < 2; ring++) {
        COLORREF dark = ring == 0 ? outer_dark : inner_dark;
        COLORREF light = ring == 0 ? outer_light : inner_light;
        fillWithColour(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, dark);
        fillWithColour(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, dark);
        fillWithColour(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, light);
        fillWithColour(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, light);
        InflateRect(&r, -1, -1);
    }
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
    if (window->ex_style & WS_EX_CLIENTEDGE) {
        drawClientEdge(dc, inside);
        InflateRect(&inside, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
    }
    nativeScrollBarsPaint(window->handle, dc);
    ReleaseDC(window->handle, dc);
}
