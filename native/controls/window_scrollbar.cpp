// Windows' own scroll bars (WS_HSCROLL, WS_VSCROLL): the values live with
// SetScrollInfo (scrollbar.cpp); this file draws the bars in the non-client
// area, answers hit tests and turns presses and drags on them into
// WM_HSCROLL/WM_VSCROLL for the window, as the SCROLLBAR control does for
// its parent. A press on an arrow or the track repeats by timer while held.
#include "native/controls/window_scrollbar.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "native/controls/control_internal.h"

namespace {

// The timer is set on the scrolled window itself, so a window that uses the same id for its own
// timer would have one replace the other.
const UINT_PTR kRepeatTimer = 0xFFF1;
const UINT kFirstRepeatMs = 400;
const UINT kRepeatMs = 50;
const int kMinThumb = 8;

// The order matters: step() uses these values as indexes into its table of scroll codes.
enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

// State of one press on a bar, kept from button-down until endTrack or nativeScrollBarForget
// removes it.
struct Track {
    int bar; // SB_HORZ or SB_VERT
    Part part;
    int drag_offset; // pointer to thumb start while dragging
    // Position the dragged thumb stands for. It may differ from the window's stored position,
    // which changes only if the window acts on the messages.
    int track_position;
    POINT pointer; // client coordinates, last seen
};

// Holds at most one entry per window. The map is allocated once and not destroyed, so it stays
// usable while other static objects are torn down at exit. References to an entry stay valid until
// that entry is erased.
std::map<HWND, Track> &tracks()
{
    static std::map<HWND, Track> *all = new std::map<HWND, Track>;
    return *all;
}

bool hasBar(HWND hwnd, int bar)
{
    DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    return (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The bar's rectangle in client coordinates (outside the client area).
RECT barRect(HWND hwnd, int bar)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (bar == SB_VERT)
        return RECT{client.right, 0, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    // Computed whether or not the window has this bar, so callers that care must ask hasBar as
    // well.
    return RECT{0, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

SCROLLINFO valuesOf(HWND hwnd, int bar)
{
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    // On failure the values are all zero, which isActive treats as an empty range.
    if (!GetScrollInfo(hwnd, bar, &info)) info = SCROLLINFO{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    return info;
}

// The highest position: max - (page - 1) when a page is set.
int64_t topPosition(const SCROLLINFO &v)
{
    // With nMin 0, nMax 99 and a page of 10 the top is 90; with no page it is 99. A page larger
    // than the range would go below the minimum, so the result is raised to nMin.
    int64_t top = int64_t(v.nMax) - std::max<int64_t>(int64_t(v.nPage) - 1, 0);
    return std::max<int64_t>(top, v.nMin);
}

bool isActive(HWND hwnd, const SCROLLINFO &v) { return IsWindowEnabled(hwnd) && topPosition(v) > v.nMin; }

struct Layout {
    int start;    // first pixel of the bar along its length, client coordinates
    int length;   // along the bar
    int arrow;    // size of each arrow button
    int thumb_at; // thumb start, relative to start
    int thumb_len;
};

// Places arrows, track and thumb. For length 200, thickness 16, values 0..99 and page 25, the
// arrows take 16 each, the track is 168 and the thumb 168 * 25 / 100 = 42. That leaves 126 free
// pixels for positions 0..75, so position 25 puts the thumb at 16 + 126 * 25 / 75 = 58.
Layout layoutAt(const SCROLLINFO &v, int start, int length, int thickness, int position)
{
    // On a bar shorter than two arrows each arrow gets half the length, and the track shrinks to
    // nothing.
    Layout l = {start, length, std::min(thickness, length / 2), 0, 0};
    int track = std::max(length - 2 * l.arrow, 0);
    int64_t span = int64_t(v.nMax) - v.nMin + 1;
    // Without a page size the thumb is as long as the bar is thick.
    int64_t len = v.nPage ? int64_t(track) * v.nPage / std::max<int64_t>(span, 1) : thickness;
    // The minimum thumb length is itself limited to the track, because std::clamp needs its lower
    // bound not to exceed the upper one.
    l.thumb_len = int(std::clamp<int64_t>(len, std::min(controlScaled(kMinThumb), track), track));
    int64_t range = topPosition(v) - v.nMin;
    int64_t free = track - l.thumb_len;
    int64_t offset = std::clamp<int64_t>(int64_t(position) - v.nMin, 0, std::max<int64_t>(range, 0));
    l.thumb_at = l.arrow + (range > 0 ? int(free * offset / range) : 0);
    return l;
}

Layout layoutOf(HWND hwnd, int bar, const SCROLLINFO &v, int position)
{
    RECT r = barRect(hwnd, bar);
    if (bar == SB_VERT) return layoutAt(v, r.top, r.bottom - r.top, r.right - r.left, position);
    return layoutAt(v, r.left, r.right - r.left, r.bottom - r.top, position);
}

// The position a thumb starting at thumb_at stands for.
int positionAt(const Layout &l, const SCROLLINFO &v, int thumb_at)
{
    int64_t free = l.length - 2 * l.arrow - l.thumb_len;
    int64_t range = topPosition(v) - v.nMin;
    // With no free pixels or no range there is nothing to divide by, and the minimum is the one
    // sensible answer.
    if (free <= 0 || range <= 0) return v.nMin;
    int64_t offset = std::clamp<int64_t>(thumb_at - l.arrow, 0, free);
    // Rounds to the nearest position. In the layout of 126 free pixels and range 75, an offset of
    // 42 gives (42 * 75 + 63) / 126 = 25, which reverses layoutAt.
    return int(v.nMin + (offset * range + free / 2) / free);
}

// Takes a client coordinate along the bar. The arrows are tested first, so the tests that follow
// deal with the track alone; each part includes its first pixel and excludes its last edge.
Part partAt(const Layout &l, int along)
{
    along -= l.start;
    if (along < l.arrow) return kLineUp;
    if (along >= l.length - l.arrow) return kLineDown;
    if (along < l.thumb_at) return kPageUp;
    if (along >= l.thumb_at + l.thumb_len) return kPageDown;
    return kThumb;
}

// Halfway between two colours: the thumb stands out from the track in
// either theme.
COLORREF blend(COLORREF a, COLORREF b)
{
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

int alongOf(int bar, POINT point) { return bar == SB_VERT ? point.y : point.x; }

void sendScroll(HWND hwnd, int bar, int code, int position)
{
    // The message carries just the low 16 bits of the position: 70000 arrives as 4464. press and
    // drag hand the full value to controlSetWindowTrackPosition before they send anything.
    SendMessageA(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(WORD(code), WORD(position)), 0);
}

// Draws one bar; dx, dy move client coordinates to window coordinates.
void paintBar(HWND hwnd, HDC dc, int bar, int dx, int dy, const Track *track)
{
    const ControlColors &c = controlColors();
    SCROLLINFO v = valuesOf(hwnd, bar);
    bool dragging = track && track->bar == bar && track->part == kThumb;
    // During a drag the thumb is drawn where the pointer holds it, even if the window leaves its
    // stored position alone until the drag ends.
    Layout l = layoutOf(hwnd, bar, v, dragging ? track->track_position : v.nPos);
    RECT r = barRect(hwnd, bar);
    OffsetRect(&r, dx, dy);
    bool vertical = bar == SB_VERT;
    int base = vertical ? r.top : r.left;
    auto span = [&](int from, int to) {
        return vertical ? RECT{r.left, base + from, r.right, base + to}
                        : RECT{base + from, r.top, base + to, r.bottom};
    };
    controlFill(dc, r, c.face);
    bool active = isActive(hwnd, v);
    RECT first = span(0, l.arrow), last = span(l.length - l.arrow, l.length);
    for (int end = 0; end < 2; end++) {
        RECT box = end ? last : first;
        bool pressed = track && track->bar == bar && track->part == (end ? kLineDown : kLineUp);
        controlFill(dc, box, pressed ? c.pressed : c.face);
        controlFrame(dc, box, c.border);
        // Glyph directions 0 and 1 serve the vertical bar's first and last arrow, 2 and 3 the
        // horizontal bar's.
        int direction = vertical ? end : 2 + end;
        controlArrowGlyph(dc, box, direction, active ? c.text : c.grey_text);
    }
    // A disabled window or an empty range shows grey arrows and no thumb.
    if (!active) return;
    RECT thumb = span(l.thumb_at, l.thumb_at + l.thumb_len);
    controlFill(dc, thumb, dragging ? c.accent : blend(c.face, c.border));
    controlFrame(dc, thumb, dragging ? c.accent : c.border);
}

void paintNow(HWND hwnd)
{
    if (!IsWindowVisible(hwnd)) return;
    if (HDC dc = GetWindowDC(hwnd)) {
        nativeScrollBarsPaint(hwnd, dc);
        ReleaseDC(hwnd, dc);
    }
}

// Finishes a press or drag: a drag first reports its final position, then either kind sends
// SB_ENDSCROLL. Pass release as false when the capture is already lost.
void endTrack(HWND hwnd, bool release)
{
    auto found = tracks().find(hwnd);
    if (found == tracks().end()) return;
    // Copied and erased before the capture is released and messages are sent, because handlers may
    // re-enter this code; a nested call then finds no entry and does nothing.
    Track track = found->second;
    tracks().erase(found);
    KillTimer(hwnd, kRepeatTimer);
    if (release && GetCapture() == hwnd) ReleaseCapture();
    if (track.part == kThumb) sendScroll(hwnd, track.bar, SB_THUMBPOSITION, track.track_position);
    // The window's handler for the final position may have destroyed the window.
    if (IsWindow(hwnd)) {
        sendScroll(hwnd, track.bar, SB_ENDSCROLL, 0);
        paintNow(hwnd);
    }
}

// One step of an arrow or track press: sent while the pointer stays over
// the pressed part (for the track: until the thumb reaches the pointer).
void step(HWND hwnd, Track &track)
{
    // Values are read afresh on each step, since the window moves its position in answer to the
    // previous one. Once a paged thumb reaches the pointer, partAt returns kThumb and the steps
    // stop.
    SCROLLINFO v = valuesOf(hwnd, track.bar);
    Layout l = layoutOf(hwnd, track.bar, v, v.nPos);
    RECT r = barRect(hwnd, track.bar);
    if (!PtInRect(&r, track.pointer) || partAt(l, alongOf(track.bar, track.pointer)) != track.part) return;
    static const int codes[] = {-1, SB_LINEUP, SB_PAGEUP, -1, SB_PAGEDOWN, SB_LINEDOWN};
    // Sent last, because the handler may end the tracking and erase the entry that track refers
    // to.
    sendScroll(hwnd, track.bar, codes[track.part], 0);
}

void repeat(HWND hwnd, UINT, UINT_PTR, DWORD)
{
    auto found = tracks().find(hwnd);
    // The capture can go to another window without a button-up arriving here; the tracking is then
    // closed at the next tick.
    if (found == tracks().end() || GetCapture() != hwnd) {
        endTrack(hwnd, false);
        return;
    }
    // Setting the same id again changes the first wait of 400 ms to 50 ms. It comes before step(),
    // so that if the handler ends the press, endTrack's KillTimer has the last word.
    SetTimer(hwnd, kRepeatTimer, kRepeatMs, repeat);
    step(hwnd, found->second);
}

void press(HWND hwnd, int bar, POINT point)
{
    SCROLLINFO v = valuesOf(hwnd, bar);
    if (!isActive(hwnd, v)) return; // an empty range: the bar is disabled
    Layout l = layoutOf(hwnd, bar, v, v.nPos);
    int along = alongOf(bar, point);
    Track track = {bar, partAt(l, along), 0, v.nPos, point};
    // For a thumb starting 58 pixels into the bar, a press at pixel 70 stores 12; drag() subtracts
    // it again to find the thumb's new start.
    if (track.part == kThumb) track.drag_offset = along - l.start - l.thumb_at;
    // Stored before the capture, timer and messages, whose handlers look the press up here.
    tracks()[hwnd] = track;
    controlSetWindowTrackPosition(hwnd, bar, v.nPos);
    SetCapture(hwnd);
    if (track.part == kThumb) {
        paintNow(hwnd);
        return;
    }
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, repeat);
    step(hwnd, tracks()[hwnd]);
    // The first step ran the window's handler, which may have ended the press; endTrack has then
    // done the repainting.
    if (tracks().count(hwnd)) paintNow(hwnd);
}

void drag(HWND hwnd, Track &track, POINT point)
{
    // Recorded for arrow and track presses too: step() compares it with the pressed part, so
    // repeating pauses when the pointer slides off and resumes when it returns.
    track.pointer = point;
    if (track.part != kThumb) return;
    SCROLLINFO v = valuesOf(hwnd, track.bar);
    // positionAt uses the arrow and thumb lengths from this layout, not the thumb's place, so the
    // stored position serves even in mid-drag.
    Layout l = layoutOf(hwnd, track.bar, v, v.nPos);
    int position = positionAt(l, v, alongOf(track.bar, point) - l.start - track.drag_offset);
    if (position == track.track_position) return;
    track.track_position = position;
    controlSetWindowTrackPosition(hwnd, track.bar, position);
    int bar = track.bar;
    // track must not be used after this call, since the handler may erase its entry; paintNow
    // looks the state up again.
    sendScroll(hwnd, bar, SB_THUMBTRACK, position);
    paintNow(hwnd);
}

bool isButton(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK ||
           message == WM_MBUTTONDOWN || message == WM_MBUTTONUP || message == WM_MBUTTONDBLCLK;
}

// The box between two bars belongs to neither and takes no clicks.
bool inCorner(HWND hwnd, POINT point)
{
    if (!hasBar(hwnd, SB_VERT) || !hasBar(hwnd, SB_HORZ)) return false;
    RECT client;
    GetClientRect(hwnd, &client);
    return point.x >= client.right && point.x < client.right + GetSystemMetrics(SM_CXVSCROLL) &&
           point.y >= client.bottom && point.y < client.bottom + GetSystemMetrics(SM_CYHSCROLL);
}

} // namespace

LRESULT nativeScrollBarHitTest(HWND hwnd, POINT screen)
{
    RECT window;
    if (!GetWindowRect(hwnd, &window) || !PtInRect(&window, screen)) return HTNOWHERE;
    POINT point = screen;
    ScreenToClient(hwnd, &point);
    RECT client;
    GetClientRect(hwnd, &client);
    if (PtInRect(&client, point)) return HTCLIENT;
    // The corner between two bars lies in neither rectangle and falls through to HTBORDER.
    for (int bar : {SB_VERT, SB_HORZ}) {
        RECT r = barRect(hwnd, bar);
        if (hasBar(hwnd, bar) && PtInRect(&r, point)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
    }
    return HTBORDER;
}

void nativeScrollBarsPaint(HWND hwnd, HDC dc)
{
    bool vertical = hasBar(hwnd, SB_VERT), horizontal = hasBar(hwnd, SB_HORZ);
    if (!dc || (!vertical && !horizontal)) return;
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    RECT window;
    GetWindowRect(hwnd, &window);
    // Offset from client to window coordinates: a client area that starts at screen x 102 in a
    // window at 100 gives dx = 2.
    int dx = origin.x - window.left, dy = origin.y - window.top;
    auto found = tracks().find(hwnd);
    const Track *track = found == tracks().end() ? nullptr : &found->second;
    if (vertical) paintBar(hwnd, dc, SB_VERT, dx, dy, track);
    if (horizontal) paintBar(hwnd, dc, SB_HORZ, dx, dy, track);
    if (vertical && horizontal) {
        RECT corner = {barRect(hwnd, SB_VERT).left, barRect(hwnd, SB_HORZ).top, barRect(hwnd, SB_VERT).right,
                       barRect(hwnd, SB_HORZ).bottom};
        OffsetRect(&corner, dx, dy);
        controlFill(dc, corner, controlColors().face);
    }
}

bool nativeScrollBarMouse(HWND hwnd, UINT message, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    auto found = tracks().find(hwnd);
    if (found != tracks().end()) {
        // Another window has taken the capture, so the press is closed and this message goes on to
        // the window.
        if (GetCapture() != hwnd) {
            endTrack(hwnd, false);
            return false;
        }
        if (message == WM_MOUSEMOVE)
            drag(hwnd, found->second, point);
        else if (message == WM_LBUTTONUP)
            endTrack(hwnd, true);
        // While a bar is tracked, moves and all button messages are kept from the window,
        // including those of the other buttons.
        return message == WM_MOUSEMOVE || isButton(message);
    }
    if (!hasBar(hwnd, SB_VERT) && !hasBar(hwnd, SB_HORZ)) return false;
    if (message != WM_MOUSEMOVE && !isButton(message)) return false;
    POINT screen = point;
    ClientToScreen(hwnd, &screen);
    // Asked through a message rather than a direct call, so a window that answers WM_NCHITTEST
    // itself decides what counts as a bar.
    LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (hit != HTVSCROLL && hit != HTHSCROLL) return hit == HTBORDER && inCorner(hwnd, point);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        press(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ, point);
    // Moves and other buttons over a bar are swallowed as well, though just a left press starts
    // tracking.
    return true;
}

void nativeScrollBarForget(HWND hwnd)
{
    // Drops the press silently, without the closing scroll messages endTrack would send to a
    // window that is going away.
    if (tracks().erase(hwnd)) KillTimer(hwnd, kRepeatTimer);
    controlForgetWindowBars(hwnd);
}
