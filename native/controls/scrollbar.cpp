// The SCROLLBAR class and the scroll values of windows' own scroll bars.
// A scroll bar does not move itself: it reports requests (WM_HSCROLL or
// WM_VSCROLL to the parent) and the owner sets the new position.
#include <algorithm>
#include <cstdint>
#include <map>

#include "native/controls/control_internal.h"
#include "native/controls/window_scrollbar.h"

namespace {

// Used both for scroll bar controls and for windows' own bars. After applyInfo the page is no
// larger than the range and the position lies between minimum and topPosition. The tracking
// position is separate and changes only during a drag.
struct ScrollValues {
    int minimum;
    int maximum;
    UINT page;
    int position;
    int track_position;
};

// A press on an arrow or the track repeats while held: first after a
// pause, then at a steady rate, as the window scroll bars do.
const UINT_PTR kRepeatTimer = 1;
const UINT kFirstRepeatMs = 400;
const UINT kRepeatMs = 50;
const int kMinThumb = 8; // at 96 DPI

// The part pressed at the button's press stays fixed until release, whatever the pointer is over
// meanwhile; drawing and the repeat timer both depend on it.
struct ScrollBarState {
    ScrollValues values = {0, 100, 0, 0, 0};
    enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown } pressed;
    int drag_offset; // pointer to thumb start, while dragging
    int key;         // the key whose release ends the scroll
    POINT pointer;   // last seen while pressed
};

// Indexed by Part, so the order must match the enum. The -1 entries stand for no part and for the
// thumb, which sends its own codes.
const int kPartCodes[] = {-1, SB_LINEUP, SB_PAGEUP, -1, SB_PAGEDOWN, SB_LINEDOWN};

// The values of the window scroll bars (SB_HORZ, SB_VERT) by window.
std::map<HWND, ScrollValues[2]> &windowBars()
{
    // Allocated once and never freed, so it remains usable while other static objects are
    // destroyed at exit.
    static std::map<HWND, ScrollValues[2]> *bars = new std::map<HWND, ScrollValues[2]>;
    return *bars;
}

// The highest position: max - (page - 1) when a page is set.
int64_t topPosition(const ScrollValues &v)
{
    // A range of 0 to 100 with a page of 10 stops at 91, where the last page shows 91 to 100.
    // Without a page the top is 100. The 64-bit arithmetic covers ranges spanning all of int.
    int64_t top = int64_t(v.maximum) - std::max<int64_t>(int64_t(v.page) - 1, 0);
    return std::max<int64_t>(top, v.minimum);
}

int clampPosition(const ScrollValues &v, int64_t position)
{
    return int(std::clamp<int64_t>(position, v.minimum, topPosition(v)));
}

// Order matters: the range limits the page, and both limit the position. The position is clamped
// even when it was not supplied, because a narrower range or a larger page can leave the old one
// too high.
void applyInfo(ScrollValues &v, const SCROLLINFO &info)
{
    if (info.fMask & SIF_RANGE) {
        v.minimum = info.nMin;
        // A maximum below the minimum collapses the range to the single value nMin.
        v.maximum = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE) v.page = info.nPage;
    int64_t span = int64_t(v.maximum) - v.minimum + 1;
    if (int64_t(v.page) > span) v.page = UINT(span);
    if (info.fMask & SIF_POS) v.position = info.nPos;
    v.position = clampPosition(v, v.position);
}

// Writes only the fields asked for by the mask; the caller's other fields keep their contents.
void readInfo(const ScrollValues &v, SCROLLINFO *info)
{
    if (info->fMask & SIF_RANGE) {
        info->nMin = v.minimum;
        info->nMax = v.maximum;
    }
    if (info->fMask & SIF_PAGE) info->nPage = v.page;
    if (info->fMask & SIF_POS) info->nPos = v.position;
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = v.track_position;
}

bool isVertical(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

// Measured along the bar only, so the same arithmetic serves horizontal and vertical bars.
struct Layout {
    int length;   // along the bar
    int arrow;    // size of each arrow button
    int thumb_at; // thumb start along the bar
    int thumb_len;
};

// For a bar 200 long and 16 thick, with range 0 to 99 and page 10, the track is 168 and the thumb
// 168 * 10 / 100 = 16. The top position is 90, so position 45 puts the thumb at 16 + 152 * 45 / 90
// = 92.
Layout layoutOf(HWND hwnd, const ScrollValues &v)
{
    RECT r;
    GetClientRect(hwnd, &r);
    bool vertical = isVertical(hwnd);
    int length = vertical ? r.bottom : r.right;
    int thickness = vertical ? r.right : r.bottom;
    Layout l = {length, std::min(thickness, length / 2), 0, 0};
    int track = length - 2 * l.arrow;
    int64_t span = int64_t(v.maximum) - v.minimum + 1;
    // Without a page there is no proportion to show, and the thumb is as long as the bar is thick.
    int64_t len = v.page ? int64_t(track) * v.page / span : thickness;
    l.thumb_len = int(std::clamp<int64_t>(len, std::min(controlScaled(kMinThumb), track), track));
    int64_t range = topPosition(v) - v.minimum;
    int64_t free = track - l.thumb_len;
    // When nothing can scroll, the range is 0 and the thumb stays against the first arrow.
    l.thumb_at = l.arrow + (range > 0 ? int(free * (int64_t(v.position) - v.minimum) / range) : 0);
    return l;
}

// The position a thumb starting at thumb_at stands for.
int positionAt(const Layout &l, const ScrollValues &v, int thumb_at)
{
    // Inverts layoutOf, rounding to the nearest position. In the example there, a thumb at 92 has
    // offset 76, and (76 * 90 + 76) / 152 gives 45.
    int64_t free = l.length - 2 * l.arrow - l.thumb_len;
    int64_t range = topPosition(v) - v.minimum;
    if (free <= 0 || range <= 0) return v.minimum;
    int64_t offset = std::clamp<int64_t>(thumb_at - l.arrow, 0, free);
    return clampPosition(v, v.minimum + (offset * range + free / 2) / free);
}

// The arrows are tested before the thumb. Each part includes its first pixel and excludes the one
// after its last, so neighbouring parts never both match.
ScrollBarState::Part partAt(const Layout &l, int along)
{
    if (along < l.arrow) return ScrollBarState::kLineUp;
    if (along >= l.length - l.arrow) return ScrollBarState::kLineDown;
    if (along < l.thumb_at) return ScrollBarState::kPageUp;
    if (along >= l.thumb_at + l.thumb_len) return ScrollBarState::kPageDown;
    return ScrollBarState::kThumb;
}

} // namespace

// Directions 0 to 3 point up, down, left and right. In a 16 by 16 box at the origin, half is 4 and
// the centre is 8, 8; the up arrow then has its tip at 8, 5 and its base from 4, 10 to 12, 10.
void controlArrowGlyph(HDC dc, const RECT &box, int direction, COLORREF color)
{
    int width = box.right - box.left;
    int height = box.bottom - box.top;
    int half = std::max(2, std::min(width, height) / 4);
    int cx = box.left + width / 2;
    int cy = box.top + height / 2;
    int near_edge = half / 2 + 1, far_edge = half / 2;
    POINT points[3];
    if (direction == 0 || direction == 1) {
        int sign = direction == 0 ? -1 : 1;
        points[0] = POINT{cx, cy + sign * near_edge};
        points[1] = POINT{cx - half, cy - sign * far_edge};
        points[2] = POINT{cx + half, cy - sign * far_edge};
    } else {
        int sign = direction == 2 ? -1 : 1;
        points[0] = POINT{cx + sign * near_edge, cy};
        points[1] = POINT{cx - sign * far_edge, cy - half};
        points[2] = POINT{cx - sign * far_edge, cy + half};
    }
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Polygon(dc, points, 3);
    // The old pen and brush go back into the DC first, since GDI objects should not be deleted
    // while selected.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

namespace {

void paint(HWND hwnd, ScrollBarState *state, HDC dc, const RECT &r)
{
    const ControlColors &c = controlColors();
    controlFill(dc, r, c.face);
    Layout l = layoutOf(hwnd, state->values);
    bool vertical = isVertical(hwnd);
    // Turns a stretch along the bar into a rectangle across its full thickness.
    auto span = [&](int from, int to) {
        return vertical ? RECT{0, from, r.right, to} : RECT{from, 0, to, r.bottom};
    };
    controlFrame(dc, span(0, l.arrow), c.border);
    controlFrame(dc, span(l.length - l.arrow, l.length), c.border);
    // A bar with nowhere to scroll looks disabled too: grey arrows and no thumb.
    bool enabled = IsWindowEnabled(hwnd) && topPosition(state->values) > state->values.minimum;
    COLORREF glyph = enabled ? c.text : c.grey_text;
    controlArrowGlyph(dc, span(0, l.arrow), vertical ? 0 : 2, glyph);
    controlArrowGlyph(dc, span(l.length - l.arrow, l.length), vertical ? 1 : 3, glyph);
    if (enabled) {
        RECT thumb = span(l.thumb_at, l.thumb_at + l.thumb_len);
        // Narrows the thumb across the bar only, so its length still matches what partAt tests.
        InflateRect(&thumb, vertical ? -controlScaled(2) : 0, vertical ? 0 : -controlScaled(2));
        controlFill(dc, thumb, state->pressed == ScrollBarState::kThumb ? c.accent : c.border);
    }
}

void mouseDown(HWND hwnd, ScrollBarState *state, POINT point)
{
    Layout l = layoutOf(hwnd, state->values);
    bool vertical = isVertical(hwnd);
    int along = vertical ? point.y : point.x;
    state->pressed = partAt(l, along);
    state->pointer = point;
    SetCapture(hwnd);
    if (state->pressed == ScrollBarState::kThumb) {
        state->drag_offset = along - l.thumb_at;
        // Starting from the current position means that mouseMove sends nothing until the drag
        // reaches a different one.
        state->values.track_position = state->values.position;
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // The first request goes out at once; the timer only brings the repeats.
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
    controlScroll(hwnd, vertical, kPartCodes[state->pressed], 0);
}

// One repeat of a held arrow or track press: only while the pointer stays
// over the pressed part, so that a track press stops when the thumb
// reaches the pointer.
void repeatPress(HWND hwnd, ScrollBarState *state)
{
    // The timer also ends if the capture has gone elsewhere, so a press cannot keep scrolling
    // after its release was missed.
    if (state->pressed == ScrollBarState::kNone || state->pressed == ScrollBarState::kThumb ||
        GetCapture() != hwnd) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    // Setting the same timer id again replaces the long first pause with the short repeat
    // interval.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
    RECT r;
    GetClientRect(hwnd, &r);
    bool vertical = isVertical(hwnd);
    Layout l = layoutOf(hwnd, state->values);
    // The timer keeps running while the pointer is elsewhere, so returning to the pressed part
    // resumes the scrolling.
    if (!PtInRect(&r, state->pointer) ||
        partAt(l, vertical ? state->pointer.y : state->pointer.x) != state->pressed)
        return;
    controlScroll(hwnd, vertical, kPartCodes[state->pressed], 0);
}

void mouseMove(HWND hwnd, ScrollBarState *state, POINT point)
{
    // Recorded for every pressed part, because repeatPress has no mouse message of its own to take
    // the point from.
    if (state->pressed != ScrollBarState::kNone) state->pointer = point;
    if (state->pressed != ScrollBarState::kThumb) return;
    bool vertical = isVertical(hwnd);
    Layout l = layoutOf(hwnd, state->values);
    int along = vertical ? point.y : point.x;
    int position = positionAt(l, state->values, along - state->drag_offset);
    // The owner hears of each new position once, not of every pixel. The drawn thumb follows
    // values.position, so it moves when the owner sets that in response.
    if (position == state->values.track_position) return;
    state->values.track_position = position;
    controlScroll(hwnd, vertical, SB_THUMBTRACK, position);
}

void mouseUp(HWND hwnd, ScrollBarState *state)
{
    if (state->pressed == ScrollBarState::kNone) return;
    bool vertical = isVertical(hwnd);
    bool thumb = state->pressed == ScrollBarState::kThumb;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with a part still
    // pressed, that handler would call mouseUp again and report the end twice.
    state->pressed = ScrollBarState::kNone;
    KillTimer(hwnd, kRepeatTimer);
    ReleaseCapture();
    // The final thumb position comes before SB_ENDSCROLL, which closes every press, whichever part
    // it was on.
    if (thumb) controlScroll(hwnd, vertical, SB_THUMBPOSITION, state->values.track_position);
    controlScroll(hwnd, vertical, SB_ENDSCROLL, 0);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// All four arrows work whatever the bar's orientation; -1 means that the key does not scroll.
int keyCode(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: return SB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

// Returns the position after clamping, which may differ from the one asked for. A null info
// changes nothing and gives 0.
LRESULT setInfo(HWND hwnd, ScrollBarState *state, const SCROLLINFO *info, BOOL redraw)
{
    if (!info) return 0;
    applyInfo(state->values, *info);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return state->values.position;
}

LRESULT scrollBarMessage(HWND hwnd, ScrollBarState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    // A quick second press arrives as a double click and must scroll like any other press.
    case WM_LBUTTONDBLCLK: mouseDown(hwnd, state, point); return 0;
    case WM_MOUSEMOVE: mouseMove(hwnd, state, point); return 0;
    case WM_LBUTTONUP: mouseUp(hwnd, state); return 0;
    case WM_TIMER:
        if (wparam == kRepeatTimer) repeatPress(hwnd, state);
        return 0;
    case WM_CAPTURECHANGED:
        // Another window taking the capture ends the press just as a release does, including the
        // closing notifications.
        if (state->pressed != ScrollBarState::kNone && reinterpret_cast<HWND>(lparam) != hwnd)
            mouseUp(hwnd, state);
        return 0;
    case WM_KEYDOWN: {
        int code = keyCode(wparam);
        if (code >= 0) {
            // Key repeat sends further requests while the key is down; the remembered key makes
            // its release send a single SB_ENDSCROLL.
            state->key = int(wparam);
            controlScroll(hwnd, isVertical(hwnd), code, 0);
        }
        return 0;
    }
    case WM_KEYUP:
        if (state->key && int(wparam) == state->key) {
            state->key = 0;
            controlScroll(hwnd, isVertical(hwnd), SB_ENDSCROLL, 0);
        }
        return 0;
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETSCROLLINFO:
        return setInfo(hwnd, state, reinterpret_cast<const SCROLLINFO *>(lparam), BOOL(wparam));
    case SBM_GETSCROLLINFO: {
        SCROLLINFO *info = reinterpret_cast<SCROLLINFO *>(lparam);
        if (!info) return FALSE;
        readInfo(state->values, info);
        return TRUE;
    }
    case SBM_SETPOS: {
        // Saved first, because this message answers with the old position while setInfo returns
        // the new one.
        int previous = state->values.position;
        SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, int(wparam), 0};
        setInfo(hwnd, state, &info, BOOL(lparam));
        return previous;
    }
    case SBM_GETPOS: return state->values.position;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO info = {sizeof info, SIF_RANGE, int(wparam), int(lparam), 0, 0, 0};
        setInfo(hwnd, state, &info, message == SBM_SETRANGEREDRAW);
        return state->values.position;
    }
    case SBM_GETRANGE:
        if (wparam) *reinterpret_cast<int *>(wparam) = state->values.minimum;
        if (lparam) *reinterpret_cast<int *>(lparam) = state->values.maximum;
        return 0;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<ScrollBarState> kScrollBar = {.paint = paint, .message = scrollBarMessage};

// Finds the stored values, creating both bars of a window at 0 to 100 on first use, even for a
// mere query. Null means an invalid window or a bar other than SB_HORZ or SB_VERT, which also
// index the pair.
ScrollValues *windowBar(HWND hwnd, int bar)
{
    if (!IsWindow(hwnd) || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
    auto found = windowBars().find(hwnd);
    if (found == windowBars().end()) {
        // References into a std::map survive later lookups and insertions, so h can still be
        // written after v is fetched.
        ScrollValues &h = windowBars()[hwnd][SB_HORZ];
        ScrollValues &v = windowBars()[hwnd][SB_VERT];
        h = ScrollValues{0, 100, 0, 0, 0};
        v = h;
        return &windowBars()[hwnd][bar];
    }
    return &found->second[bar];
}

// Guards the SB_CTL calls, so the SBM_ messages are sent only to windows of the scroll bar class.
bool isScrollBarControl(HWND hwnd)
{
    char name[16] = "";
    return GetClassNameA(hwnd, name, int(sizeof name)) && strcmp(name, WC_SCROLLBARA) == 0;
}

} // namespace

ATOM controlRegisterScrollBar()
{
    // CS_DBLCLKS makes the system send the double-click message that scrollBarMessage treats as a
    // press.
    return controlRegisterClass(WC_SCROLLBARA, controlProc<kScrollBar>, CS_DBLCLKS);
}

// For SB_CTL the control keeps its own values and is asked by message; the other bars live in the
// map. Either way the result is the clamped position, or 0 on failure.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw)
{
    if (!info) return 0;
    if (bar == SB_CTL)
        return isScrollBarControl(hwnd) ? int(SendMessageA(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw),
                                                           reinterpret_cast<LPARAM>(info)))
                                        : 0;
    ScrollValues *values = windowBar(hwnd, bar);
    if (!values) return 0;
    applyInfo(*values, *info);
    int position = values->position;
    if (redraw && IsWindowVisible(hwnd))
        if (HDC dc = GetWindowDC(hwnd)) {
            nativeScrollBarsPaint(hwnd, dc);
            ReleaseDC(hwnd, dc);
        }
    return position;
}

// The one way to set a window bar's tracking position, since applyInfo ignores nTrackPos. Readers
// such as listScroll get it through SIF_TRACKPOS.
void controlSetWindowTrackPosition(HWND hwnd, int bar, int position)
{
    if (ScrollValues *values = windowBar(hwnd, bar)) values->track_position = position;
}

// Window handles are reused, so an entry left behind would give a new window the old one's range
// and position.
void controlForgetWindowBars(HWND hwnd) { windowBars().erase(hwnd); }

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info)
{
    if (!info) return FALSE;
    if (bar == SB_CTL)
        return isScrollBarControl(hwnd)
                   ? BOOL(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)))
                   : FALSE;
    ScrollValues *values = windowBar(hwnd, bar);
    if (!values) return FALSE;
    readInfo(*values, info);
    return TRUE;
}

// The old position is read first because it is the result. If that read fails, nothing is set and
// 0 is returned.
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    SCROLLINFO old = {sizeof old, SIF_POS, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &old)) return 0;
    SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old.nPos;
}

// Returns 0 on failure as well, so a caller cannot tell that from a real position 0.
int GetScrollPos(HWND hwnd, int bar)
{
    SCROLLINFO info = {sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw)
{
    SCROLLINFO info = {sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
    SCROLLINFO check = {sizeof check, SIF_POS, 0, 0, 0, 0, 0};
    // Serves only to test that the bar exists: SetScrollInfo returns a position, where 0 could
    // mean either success or failure.
    if (!GetScrollInfo(hwnd, bar, &check)) return FALSE;
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

// Either pointer may be null to skip that limit, and on failure neither is written.
BOOL GetScrollRange(HWND hwnd, int bar, int *minimum, int *maximum)
{
    SCROLLINFO info = {sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &info)) return FALSE;
    if (minimum) *minimum = info.nMin;
    if (maximum) *maximum = info.nMax;
    return TRUE;
}
