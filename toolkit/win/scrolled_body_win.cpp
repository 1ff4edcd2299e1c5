// A box that scrolls its contents. The layout gives the box's children the
// contents' full size (axContentExtent); each child's window is placed at
// its laid-out position less the box's scroll offset (axScrollOffsetOf), so
// a scroll moves the windows and lays out nothing again.
#include "toolkit/win/scrolled_body_win.h"

#include <algorithm>

#include "toolkit/core/layout.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/window_proc.h"

namespace {

// One arrow step, at 96 dpi; a wheel notch moves three.
const int kLineStep = 16;

// Which bars a box shows. barsFor works this out afresh from the sizes each time, so a change of
// size needs no separate update of it.
struct Bars {
    bool vertical;
    bool horizontal;
};

AxComponentPart &P(AxComponent *c) { return c->component; }

// True once the box is marked and has a recorded content size on at least one axis. Until then
// axContentExtent returns the box's present size and axScrollOffsetOf returns 0, 0, so a marked
// box is treated like one that does not scroll.
bool keepsContents(const AxComponent *box)
{
    const AxComponentPart &c = box->component;
    return c.scrolls_contents && (c.content_width > 0 || c.content_height > 0);
}

int barWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
int barHeight() { return GetSystemMetrics(SM_CYHSCROLL); }

// The bars a box of its present size needs: one bar takes room from the
// other axis, which may then need its own.
Bars barsFor(AxComponent *box)
{
    if (!keepsContents(box)) return Bars{false, false};
    const AxComponentPart &c = P(box);
    Bars bars{false, c.content_width > c.current_width};
    bars.vertical = c.content_height > c.current_height - (bars.horizontal ? barHeight() : 0);
    // The vertical bar may bring in the horizontal one. In a 300 by 200 box with contents of 290
    // by 250 and bars 17 thick, 290 fits in 300, 250 does not fit in 200, and then 290 exceeds
    // 283, so both show. The vertical bar is already on here, so it needs no second test.
    if (bars.vertical && !bars.horizontal) bars.horizontal = c.content_width > c.current_width - barWidth();
    return bars;
}

// Sets one bar and returns the offset kept within its range.
int setBar(HWND hwnd, int bar, bool shown, int content, int page, int offset)
{
    // A native bar stops at nMax - nPage + 1, which is why nMax is content - 1 below: content 500
    // and page 300 give 499 - 300 + 1 = 200, the same limit as here.
    const int highest = std::max(0, content - page);
    offset = shown ? std::clamp(offset, 0, highest) : 0;
    // SetScrollInfo can bring a hidden window bar back into view, so an axis without a bar leaves
    // here with offset 0.
    if (!shown) return offset;
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO),
                    .fMask = SIF_RANGE | SIF_PAGE | SIF_POS,
                    .nMin = 0,
                    .nMax = std::max(0, content - 1),
                    .nPage = UINT(std::max(page, 0)),
                    .nPos = offset,
                    .nTrackPos = 0};
    SetScrollInfo(hwnd, bar, &info, TRUE);
    return offset;
}

// Moves the windows the box places to its present offsets: its children
// and the pages of its tab boxes (a page's window lies in the box's).
void placeContents(AxComponent *box)
{
    for (AxComponent *k = P(box).first_child; k; k = P(k).next_sibling) {
        if (!axIsCreated(k) || !axIsLaidOut(k)) continue;
        // The size stays the same; the call is made for the new position.
        axSetSize(k, P(k).current_width, P(k).current_height);
        if (!axIsTabBox(k)) continue;
        for (AxComponent *page = P(k).first_child; page; page = P(page).next_sibling)
            if (axIsCreated(page) && axIsLaidOut(page))
                axSetSize(page, P(page).current_width, P(page).current_height);
    }
    RedrawWindow(axGetWindowHandleWin(box), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void scrollTo(AxComponent *box, int x, int y)
{
    HWND hwnd = axGetWindowHandleWin(box);
    RECT client{};
    if (!hwnd || !GetClientRect(hwnd, &client)) return;
    const Bars bars = barsFor(box);
    AxComponentPart &c = P(box);
    x = setBar(hwnd, SB_HORZ, bars.horizontal, c.content_width, client.right, x);
    y = setBar(hwnd, SB_VERT, bars.vertical, c.content_height, client.bottom, y);
    // A request beyond either end comes back from setBar as the present offset and ends here, with
    // no window moved or repainted.
    if (x == c.scroll_x && y == c.scroll_y) return;
    // Both offsets must be stored before placeContents, because the children are placed from the
    // stored values.
    c.scroll_x = x;
    c.scroll_y = y;
    placeContents(box);
}

// The distance to move so that [low, high) shows within [0, extent); a
// span larger than the extent shows its start.
int reveal(int low, int high, int extent)
{
    if (low < 0) return low;
    // With an extent of 300, a span from 250 to 340 moves by 40. A span from 50 to 400 would need
    // 100, which pushes its start out of view, so the smaller 50 is taken.
    if (high > extent) return std::min(high - extent, low);
    return 0;
}

void showWhole(AxComponent *box, HWND control)
{
    HWND hwnd = axGetWindowHandleWin(box);
    RECT client{}, r{};
    // The edit of a combo box shows with the rest of its box.
    AxComponent *owner = axFindComponentOfHandle(GetParent(control));
    if (owner && axIsKindOf(owner, "ComboBox")) control = GetParent(control);
    if (!GetClientRect(hwnd, &client) || !GetWindowRect(control, &r)) return;
    // From screen coordinates to the box's client area; the rectangle is passed as its two corner
    // points.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT *>(&r), 2);
    const int dx = reveal(r.left, r.right, client.right);
    const int dy = reveal(r.top, r.bottom, client.bottom);
    // The control's rectangle already includes the present offset, so the distances are added to
    // it. scrollTo limits the sum.
    if (dx != 0 || dy != 0) scrollTo(box, P(box).scroll_x + dx, P(box).scroll_y + dy);
}

// Gives the position asked for without limiting it; scrollTo does that. A code not listed, such as
// SB_ENDSCROLL, keeps the position, so nothing moves.
int scrolled(int position, int line, int page, int highest, WPARAM wparam)
{
    switch (LOWORD(wparam)) {
    case SB_LINEUP: return position - line;
    case SB_LINEDOWN: return position + line;
    case SB_PAGEUP: return position - page;
    case SB_PAGEDOWN: return position + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return int(HIWORD(wparam));
    case SB_TOP: return 0;
    case SB_BOTTOM: return highest;
    default: return position;
    }
}

} // namespace

void axSetScrollsContents(AxComponent *box, int flag)
{
    if (box) P(box).scrolls_contents = flag ? 1 : 0;
}

int axScrollsContents(const AxComponent *box) { return box && box->component.scrolls_contents ? 1 : 0; }

// Call it while the box still has its full size, since a later call overwrites the record.
// Negative sizes are kept as 0, and with both at 0 the box does not scroll.
void axKeepContentSize(AxComponent *box)
{
    if (!box || !P(box).scrolls_contents) return;
    P(box).content_width = std::max(P(box).current_width, 0);
    P(box).content_height = std::max(P(box).current_height, 0);
}

int axContentExtent(AxComponent *box, bool vertical)
{
    const AxComponentPart &c = P(box);
    const int current = vertical ? c.current_height : c.current_width;
    if (!keepsContents(box) || current < 0) return current;
    const Bars bars = barsFor(box);
    const int inside =
        vertical ? current - (bars.horizontal ? barHeight() : 0) : current - (bars.vertical ? barWidth() : 0);
    // A 300 by 200 box with contents of 280 by 350 and bars 17 thick shows only the vertical bar.
    // Its children get max(283, 280) = 283 across and max(200, 350) = 350 down.
    return std::max(inside, vertical ? c.content_height : c.content_width);
}

POINT axScrollOffsetOf(AxComponent *component)
{
    AxComponent *box = component ? axGetParent(component) : nullptr;
    // The parent of a page is its tab box, so the box that may scroll it is one level further up.
    if (box && axIsTabBox(box)) box = axGetParent(box);
    if (!box || !keepsContents(box)) return POINT{0, 0};
    return POINT{P(box).scroll_x, P(box).scroll_y};
}

void axUpdateContentScroll(AxComponent *box)
{
    HWND hwnd = axGetWindowHandleWin(box);
    if (!hwnd || !P(box).scrolls_contents) return;
    const Bars bars = barsFor(box);
    const DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    const DWORD wanted = (style & ~DWORD(WS_HSCROLL | WS_VSCROLL)) | (bars.horizontal ? WS_HSCROLL : 0) |
                         (bars.vertical ? WS_VSCROLL : 0);
    if (wanted != style) {
        SetWindowLongA(hwnd, GWL_STYLE, LONG(wanted));
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    AxComponentPart &c = P(box);
    // A box that grew may leave its old offset out of range: content 500 and offset 200 with a
    // page of 400 now give 100. The offsets are only stored here; no child window is moved.
    c.scroll_x = setBar(hwnd, SB_HORZ, bars.horizontal, c.content_width, client.right, c.scroll_x);
    c.scroll_y = setBar(hwnd, SB_VERT, bars.vertical, c.content_height, client.bottom, c.scroll_y);
}

int axScrollContentsMessage(AxComponent *box, UINT message, WPARAM wparam)
{
    if (!box || !keepsContents(box)) return 0;
    HWND hwnd = axGetWindowHandleWin(box);
    const Bars bars = barsFor(box);
    const bool wheel = message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL;
    bool horizontal = message == WM_HSCROLL || message == WM_MOUSEHWHEEL;
    if (message == WM_MOUSEWHEEL && (LOWORD(wparam) & MK_SHIFT)) horizontal = true;
    // With no bar on this axis a wheel message is left for others to take, while a scroll bar
    // message counts as handled.
    if (horizontal ? !bars.horizontal : !bars.vertical) return wheel ? 0 : 1;
    RECT client{};
    GetClientRect(hwnd, &client);
    AxComponentPart &c = P(box);
    const int line = axScaleHeightByDPI(kLineStep);
    const int page = horizontal ? client.right : client.bottom;
    const int position = horizontal ? c.scroll_x : c.scroll_y;
    int moved;
    if (wheel) {
        const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
        // A positive delta means right for the horizontal wheel but up for the vertical one, hence
        // the two signs. With shift held the vertical wheel keeps its minus, so turning it up goes
        // left.
        moved = message == WM_MOUSEHWHEEL ? position + 3 * line * notches : position - 3 * line * notches;
    } else {
        // This is negative when the contents are smaller than the page; scrollTo then brings the
        // position back to 0.
        const int highest = (horizontal ? c.content_width : c.content_height) - page;
        moved = scrolled(position, line, page, highest, wparam);
    }
    if (horizontal)
        scrollTo(box, moved, c.scroll_y);
    else
        scrollTo(box, c.scroll_x, moved);
    return 1;
}

// Looks only at the window's direct children. Wheel messages carry screen coordinates, so they
// compare directly with GetWindowRect. The first box under the pointer decides the answer, even
// when it does not take the message.
int axScrollContentsUnderPointer(AxComponent *window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const POINT pointer{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    for (AxComponent *k = window ? P(window).first_child : nullptr; k; k = P(k).next_sibling) {
        RECT r{};
        if (keepsContents(k) && GetWindowRect(axGetWindowHandleWin(k), &r) && PtInRect(&r, pointer))
            return axScrollContentsMessage(k, message, wparam);
    }
    return 0;
}

void axShowFocusedControl(void)
{
    static HWND last_focus;
    HWND focus = GetFocus();
    if (focus == last_focus) return;
    // Stored even when the focus is null, so a control that loses the focus and gets it back is
    // shown again.
    last_focus = focus;
    if (!focus) return;
    HWND root = GetAncestor(focus, GA_ROOT);
    // Goes up from the control and stops at the nearest box that scrolls; boxes further out are
    // left alone. The top-level window itself is not tried.
    for (HWND up = GetParent(focus); up && up != root; up = GetParent(up)) {
        AxComponent *box = axFindComponentOfHandle(up);
        if (box && keepsContents(box)) {
            showWhole(box, focus);
            return;
        }
    }
}
