// The track bar class: a thumb on a channel with 32-bit positions. Unlike
// a scroll bar it moves itself, then reports the move to the parent as
// WM_HSCROLL or WM_VSCROLL (TB_* codes; TB_ENDTRACK when the key or the
// button is released). The parent may draw parts itself through
// NM_CUSTOMDRAW.
#include <algorithm>
#include <cstdint>

#include "native/controls/control_internal.h"

namespace {

// Lengths at 96 DPI, drawn at the screen's DPI.
constexpr int kThumbLength = 10; // along the channel
constexpr int kThumbHalf = 8;    // across, each side of the channel's middle
constexpr int kMargin = 8;       // channel ends to the client edges
constexpr int kChannelHalf = 2;  // the channel's thickness, each side of its middle
constexpr int kMiddle = 12;      // most the channel's middle lies from the top (left) edge
constexpr int kTickGap = 10;     // channel's middle to the ticks
constexpr int kTickLength = 3;

int thumbLength() { return controlScaled(kThumbLength); }
int margin() { return controlScaled(kMargin); }

// The position is kept inside minimum..maximum by clampPosition, which each writer goes through.
// At most one of dragging and paging is set, from the button press until mouseUp clears it.
struct TrackBarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int page = 20;
    int line = 1;
    int tick_frequency = 1;
    bool dragging = false;
    bool paging = false;
    // Distance from the thumb's start to the pointer at the press, so the thumb doesn't jump under
    // the pointer when a drag begins.
    int drag_offset = 0;
    // Virtual key whose release will send TB_ENDTRACK; 0 means none is held.
    int key = 0;
    bool focused = false;
};

bool isVertical(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & TBS_VERT) != 0; }

// Takes 64 bits so callers can add a step to a position near the int limits without overflow. The
// inner max keeps the bounds ordered, which std::clamp requires: with minimum 50 and maximum 10,
// every input gives 50.
int clampPosition(const TrackBarState *s, int64_t position)
{
    return int(std::clamp<int64_t>(position, s->minimum, std::max(s->minimum, s->maximum)));
}

int lengthOf(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    return isVertical(hwnd) ? r.bottom : r.right;
}

// Free travel of the thumb along the channel.
int travelOf(HWND hwnd) { return std::max(0, lengthOf(hwnd) - 2 * margin() - thumbLength()); }

// Maps the position to the thumb's first pixel. At 96 DPI a 226 pixel bar has 226 - 16 - 10 = 200
// pixels of travel, so position 25 of 0..100 lies at 8 + 200 * 25 / 100 = 58. An empty or reversed
// range puts the thumb at the margin and avoids dividing by zero.
int thumbAt(HWND hwnd, const TrackBarState *s)
{
    int64_t range = int64_t(s->maximum) - s->minimum;
    if (range <= 0) return margin();
    return margin() + int(travelOf(hwnd) * (int64_t(s->position) - s->minimum) / range);
}

// The inverse of thumbAt, rounded to the nearest position by adding half the travel before
// dividing. With 200 pixels of travel and a range of 0..100, a thumb start of 58 gives (50 * 100 +
// 100) / 200 = 25, and 59 gives 26. Starts beyond either end of the travel are clamped, so a drag
// past the channel stops at the range's end.
int positionAt(HWND hwnd, const TrackBarState *s, int thumb_start)
{
    int64_t travel = travelOf(hwnd);
    int64_t range = int64_t(s->maximum) - s->minimum;
    if (travel <= 0 || range <= 0) return s->minimum;
    int64_t offset = std::clamp<int64_t>(thumb_start - margin(), 0, travel);
    return clampPosition(s, s->minimum + (offset * range + travel / 2) / travel);
}

// Builds a rectangle from a span along the channel and a span across it, so the rest of the
// geometry is written once for both orientations.
RECT alongRect(HWND hwnd, int from, int to, int across_from, int across_to)
{
    return isVertical(hwnd) ? RECT{across_from, from, across_to, to} : RECT{from, across_from, to, across_to};
}

RECT channelRect(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    int thickness = isVertical(hwnd) ? r.right : r.bottom;
    // A thin bar has its channel in the centre, a thick one near the top or left edge, leaving
    // room for ticks: at 96 DPI a thickness of 20 gives 10, and 40 gives 12. thumbRect and
    // drawTicks use the same formula and must stay in step with this one.
    int middle = std::min(thickness / 2, controlScaled(kMiddle));
    return alongRect(hwnd, margin(), lengthOf(hwnd) - margin(), middle - controlScaled(kChannelHalf),
                     middle + controlScaled(kChannelHalf));
}

RECT thumbRect(HWND hwnd, const TrackBarState *s)
{
    RECT r;
    GetClientRect(hwnd, &r);
    int thickness = isVertical(hwnd) ? r.right : r.bottom;
    int middle = std::min(thickness / 2, controlScaled(kMiddle));
    int at = thumbAt(hwnd, s);
    return alongRect(hwnd, at, at + thumbLength(), middle - controlScaled(kThumbHalf),
                     middle + controlScaled(kThumbHalf));
}

// Asks the parent whether it draws one part; true when we draw it.
bool drawPart(HWND hwnd, HDC dc, LRESULT prepaint, UINT_PTR part, const RECT &rect)
{
    // Without this flag in its answer to the prepaint notice, the parent has not asked for single
    // parts, so nothing is sent and the default drawing goes ahead.
    if (!(prepaint & CDRF_NOTIFYITEMDRAW)) return true;
    NMCUSTOMDRAW draw = {};
    draw.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.hdc = dc;
    draw.rc = rect;
    draw.dwItemSpec = part;
    return !(controlNotify(hwnd, NM_CUSTOMDRAW, &draw.hdr) & CDRF_SKIPDEFAULT);
}

// Spreads count + 1 ticks evenly over the thumb's travel, shifted by half a thumb so that they
// line up with the thumb's middle at both ends of the range.
void drawTicks(HWND hwnd, HDC dc, const TrackBarState *s, const ControlColors &c)
{
    int64_t range = int64_t(s->maximum) - s->minimum;
    if (range <= 0 || s->tick_frequency <= 0) return;
    RECT r;
    GetClientRect(hwnd, &r);
    int thickness = isVertical(hwnd) ? r.right : r.bottom;
    int across = std::min(thickness / 2, controlScaled(kMiddle)) + controlScaled(kTickGap);
    int64_t travel = travelOf(hwnd);
    int64_t count = range / s->tick_frequency;
    // Keeps ticks about two pixels or more apart and bounds the loop for huge ranges: a range of
    // 1000 with frequency 1 over 200 pixels is cut from 1000 to 100 steps.
    if (count > travel / 2) count = travel / 2; // never more ticks than fit
    for (int64_t i = 0; i <= count; i++) {
        // A count of 0, from a frequency larger than the range or from no travel, still draws one
        // tick at the start; the max avoids dividing by zero.
        int at = margin() + thumbLength() / 2 + int(travel * i / std::max<int64_t>(count, 1));
        controlFill(dc,
                    alongRect(hwnd, at, at + controlScaled(1), across, across + controlScaled(kTickLength)),
                    c.border);
    }
}

// Asks the parent first, then paints from back to front: face, ticks, channel, thumb, focus frame.
// Changing that order would let the channel cover the thumb.
void paint(HWND hwnd, TrackBarState *s, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    NMCUSTOMDRAW draw = {};
    draw.dwDrawStage = CDDS_PREPAINT;
    draw.hdc = dc;
    draw.rc = client;
    LRESULT prepaint = controlNotify(hwnd, NM_CUSTOMDRAW, &draw.hdr);
    if (!(prepaint & CDRF_SKIPDEFAULT)) {
        controlFill(dc, client, c.face);
        UINT style = UINT(GetWindowLongA(hwnd, GWL_STYLE));
        if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) &&
            drawPart(hwnd, dc, prepaint, TBCD_TICS, client))
            drawTicks(hwnd, dc, s, c);
        RECT channel = channelRect(hwnd);
        if (drawPart(hwnd, dc, prepaint, TBCD_CHANNEL, channel)) {
            controlFill(dc, channel, c.field);
            controlFrame(dc, channel, c.border);
        }
        RECT thumb = thumbRect(hwnd, s);
        if (drawPart(hwnd, dc, prepaint, TBCD_THUMB, thumb))
            controlFill(dc, thumb, IsWindowEnabled(hwnd) ? c.accent : c.grey_text);
        if (s->focused) controlFrame(dc, client, c.accent);
    }
    // Tested outside the block above, so a parent that skipped the default drawing can still ask
    // for the closing notice.
    if (prepaint & CDRF_NOTIFYPOSTPAINT) {
        NMCUSTOMDRAW post = {};
        post.dwDrawStage = CDDS_POSTPAINT;
        post.hdc = dc;
        post.rc = client;
        controlNotify(hwnd, NM_CUSTOMDRAW, &post.hdr);
    }
}

// Changes the position and repaints, without telling the parent. Callers report the move
// afterwards, so the parent reads the new position if it asks for it while handling the message.
void moveTo(HWND hwnd, TrackBarState *s, int64_t position)
{
    int clamped = clampPosition(s, position);
    if (clamped == s->position) return;
    s->position = clamped;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Moves by a request code and reports it.
void request(HWND hwnd, TrackBarState *s, int code)
{
    // Steps are computed in 64 bits and clamped by moveTo: position 95 with a page of 20 and a
    // maximum of 100 ends at 100. The report below is sent even when the position could not
    // change.
    int64_t p = s->position;
    switch (code) {
    case TB_LINEUP: p -= s->line; break;
    case TB_LINEDOWN: p += s->line; break;
    case TB_PAGEUP: p -= s->page; break;
    case TB_PAGEDOWN: p += s->page; break;
    case TB_TOP: p = s->minimum; break;
    case TB_BOTTOM: p = s->maximum; break;
    default: break;
    }
    moveTo(hwnd, s, p);
    controlScroll(hwnd, isVertical(hwnd), code, s->position);
}

// Returns -1 for keys that don't move the thumb. Zero can't serve for that, because TB_LINEUP is
// 0.
int keyCode(WPARAM key)
{
    switch (key) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    default: return -1;
    }
}

// A press on the thumb starts a drag and reports nothing yet; a press beside it moves one page
// towards the pointer. The capture keeps mouse messages coming when the pointer leaves the
// control, so the release is seen.
void mouseDown(HWND hwnd, TrackBarState *s, POINT point)
{
    SetFocus(hwnd);
    SetCapture(hwnd);
    int along = isVertical(hwnd) ? point.y : point.x;
    int at = thumbAt(hwnd, s);
    if (along >= at && along < at + thumbLength()) {
        s->dragging = true;
        s->drag_offset = along - at;
        return;
    }
    // Set before the request, so that the request is already matched by a TB_ENDTRACK if the
    // parent's handler takes the capture away.
    s->paging = true;
    request(hwnd, s, along < at ? TB_PAGEUP : TB_PAGEDOWN);
}

void mouseMove(HWND hwnd, TrackBarState *s, POINT point)
{
    if (!s->dragging) return;
    int along = isVertical(hwnd) ? point.y : point.x;
    int position = positionAt(hwnd, s, along - s->drag_offset);
    // Several pixels can stand for the same position; the parent hears about a move only when the
    // position changes.
    if (position == s->position) return;
    moveTo(hwnd, s, position);
    controlScroll(hwnd, isVertical(hwnd), TB_THUMBTRACK, s->position);
}

// Ends a drag or a page press, either on button release or on loss of the capture. A drag reports
// TB_THUMBPOSITION before the closing TB_ENDTRACK.
void mouseUp(HWND hwnd, TrackBarState *s)
{
    if (!s->dragging && !s->paging) return;
    bool dragged = s->dragging;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED and so re-enters this function;
    // the nested call then returns at the first test instead of reporting the end twice.
    s->dragging = false;
    s->paging = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (dragged) controlScroll(hwnd, isVertical(hwnd), TB_THUMBPOSITION, s->position);
    controlScroll(hwnd, isVertical(hwnd), TB_ENDTRACK, s->position);
}

// Pulls the position into the new range even when no redraw is asked for. The parent gets no
// scroll message about it.
LRESULT setRange(HWND hwnd, TrackBarState *s, int minimum, int maximum, BOOL redraw)
{
    s->minimum = minimum;
    s->maximum = maximum;
    s->position = clampPosition(s, s->position);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT messages(HWND hwnd, TrackBarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case TBM_GETPOS: return s->position;
    case TBM_GETRANGEMIN: return s->minimum;
    case TBM_GETRANGEMAX: return s->maximum;
    case TBM_SETPOS:
        // A position set by message is clamped but not reported to the parent, unlike a move by
        // key or mouse.
        s->position = clampPosition(s, int(lparam));
        if (wparam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // Both ends travel in one LPARAM as signed 16-bit values, so a low word of 0xFFFF means -1.
    // Larger limits need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
    case TBM_SETRANGE: return setRange(hwnd, s, short(LOWORD(lparam)), short(HIWORD(lparam)), BOOL(wparam));
    case TBM_SETRANGEMIN: return setRange(hwnd, s, int(lparam), s->maximum, BOOL(wparam));
    case TBM_SETRANGEMAX: return setRange(hwnd, s, s->minimum, int(lparam), BOOL(wparam));
    case TBM_SETTICFREQ:
        s->tick_frequency = int(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        int previous = s->page;
        s->page = int(lparam);
        return previous;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
        int previous = s->line;
        s->line = int(lparam);
        return previous;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_GETTHUMBRECT:
        if (lparam) *reinterpret_cast<RECT *>(lparam) = thumbRect(hwnd, s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lparam) *reinterpret_cast<RECT *>(lparam) = channelRect(hwnd);
        return 0;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

LRESULT trackBarMessage(HWND hwnd, TrackBarState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click; handling it as a
    // press keeps fast paging from losing every other click.
    case WM_LBUTTONDBLCLK: mouseDown(hwnd, s, point); return 0;
    case WM_MOUSEMOVE: mouseMove(hwnd, s, point); return 0;
    case WM_LBUTTONUP: mouseUp(hwnd, s); return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, or it was released, so the button-up may not arrive
        // here; the drag or page press is ended now.
        if (reinterpret_cast<HWND>(lparam) != hwnd) mouseUp(hwnd, s);
        return 0;
    case WM_KEYDOWN: {
        int code = keyCode(wparam);
        if (code >= 0) {
            // Auto-repeat sends more key-downs and so more requests, but the single key-up sends
            // one TB_ENDTRACK. If a second movement key goes down meanwhile, it replaces the first
            // as the key waited for.
            s->key = int(wparam);
            request(hwnd, s, code);
        }
        return 0;
    }
    case WM_KEYUP:
        if (s->key && int(wparam) == s->key) {
            s->key = 0;
            controlScroll(hwnd, isVertical(hwnd), TB_ENDTRACK, s->position);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    // Asks a dialog to leave the arrow keys to this control instead of using them to move the
    // focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return messages(hwnd, s, message, wparam, lparam);
    }
}

const ControlClass<TrackBarState> kTrackBar = {.paint = paint, .message = trackBarMessage};

} // namespace

ATOM controlRegisterTrackBar()
{
    return controlRegisterClass(TRACKBAR_CLASSA, controlProc<kTrackBar>, CS_DBLCLKS);
}
