// The native scroll bars and track bars of sliders, and the scroll
// arithmetic that scrolled canvases share.
#include "toolkit/win/slider_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/debug.h"
#include "base/numeric.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/win/control_win.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// Fills a whole record in native units, so s->divisor must be set before the call. The page gets 1
// added because a native bar stops at nMax - nPage + 1: with maximum 100, page 10 and divisor 1,
// nPage is 11 and the thumb stops at 90, which is maximum less page.
void scrollRecord(AxSliderPart *s, SCROLLINFO *info)
{
    *info = SCROLLINFO{sizeof(SCROLLINFO),
                       SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                       s->minimum / s->divisor,
                       s->maximum / s->divisor,
                       UINT(s->page_size / s->divisor + 1),
                       s->value / s->divisor,
                       0};
    axDebug(80, "axSliderSetParamsArch", "nMin = %d, nMax = %d, nPos = %d\n", info->nMin, info->nMax,
            info->nPos);
}

// Neither range message asks for a repaint; setTrackBarPosition, which both callers run
// afterwards, does. The tick spacing is in native units like the range.
void setTrackBarRange(HWND hwnd, AxSliderPart *s)
{
    SendMessageA(hwnd, TBM_SETTICFREQ, WPARAM(s->page_increment / s->divisor), 0);
    SendMessageA(hwnd, TBM_SETRANGEMIN, FALSE, s->minimum / s->divisor);
    SendMessageA(hwnd, TBM_SETRANGEMAX, FALSE, s->maximum / s->divisor);
}

void setTrackBarPosition(AxComponent *slider, HWND hwnd)
{
    AxSliderPart *s = AX_SLIDER(slider);
    // The reversal works on slider values, so it comes before the division into native units.
    // axProcessSliderScrollWin undoes the two in the opposite order.
    int position = axReverseSliderValue(slider, s->value) / s->divisor;
    axDebug(50, "axSetTrackBarValueWin", "pos = %d\n", position);
    SendMessageA(hwnd, TBM_SETPOS, TRUE, position);
}

// One scroll request; thumb is the control's thumb position (already a
// full 32-bit value).
int updateValue(const char *which, int *value, int code, int thumb, int increment, int page_increment,
                int divisor, double factor, int track)
{
    // Codes 0 to 5 are the line, page and thumb requests. SB_TOP, SB_BOTTOM and SB_ENDSCROLL lie
    // above them and leave the value alone.
    if (code > 5) {
        axDebug(80, which, "return AX_TRUE: sub_message = %d\n", code);
        return 1;
    }
    // The factor scales the line and page steps only; a thumb position is scaled by the divisor
    // instead.
    if (factor != 1.0) {
        increment = int(axRound(increment * factor));
        page_increment = int(axRound(page_increment * factor));
    }
    // The sum is made in 64 bits, so a step near the end of the int range cannot overflow:
    // 2147483640 plus 100 is stored as 2147483647.
    int64_t v = *value;
    switch (code) {
    case SB_LINEUP: v -= increment; break;
    case SB_LINEDOWN: v += increment; break;
    case SB_PAGEUP: v -= page_increment; break;
    case SB_PAGEDOWN: v += page_increment; break;
    default: {
        // Only the two thumb codes get this far. Movement during a drag counts only when track is
        // 1; otherwise the value waits for SB_THUMBPOSITION at the end of the drag.
        if (code == SB_THUMBTRACK && track != 1) return 1;
        int64_t new_value = int64_t(divisor) * thumb;
        axDebug(80, which, "new_value = %lld, *value = %d\n", static_cast<long long>(new_value), *value);
        // An unchanged thumb value returns 1, so the caller can skip its update.
        if (new_value == *value) return 1;
        v = new_value;
    }
    }
    // Stored as asked (the caller limits it), kept inside the int range.
    *value = int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    axDebug(80, which, "updated value = %d\n", *value);
    return 0;
}

// The value of a thumb position. Values reach the control divided and cut
// toward zero, so a thumb at either end of the native range stands for the
// end of the value range itself, not for that end times the divisor.
int64_t thumbValue(int position, int native_low, int native_high, int divisor, int low, int high)
{
    // For a range of 0 to 100001 the divisor is 4 and the native end is 25000. Multiplying back
    // would give 100000 and the last value could not be reached by dragging; this returns 100001.
    // With a divisor of 1 nothing was cut off, so the product is exact.
    if (divisor > 1 && position <= native_low) return low;
    if (divisor > 1 && position >= native_high) return high;
    return int64_t(position) * divisor;
}

int processScroll(AxComponent *component, WPARAM wparam)
{
    AxComponent *slider = axFindSlider(component);
    return slider ? axProcessSliderScrollWin(slider, wparam) : 0;
}

int refreshSlider(AxComponent *slider) { return axSetSliderValueArch(slider); }

} // namespace

// Divides by 32768 rounding up, so that the divided maximum is at most 32768: 100000 gives 132767
// / 32768 = 4, and 100000 / 4 = 25000. The sum is 64-bit because adding 32767 to a large int would
// overflow. A negative maximum gives 1.
int axGetScrollDivisorWin(int maximum)
{
    return maximum < 32768 ? 1 : int((int64_t(maximum) + 32767) / 32768);
}

int axGetScrollRangeDivisorWin(int minimum, int maximum)
{
    // Widened before llabs because the magnitude of the lowest int does not fit in an int. A range
    // of -100000 to 500 takes 100000 and gets divisor 4.
    int64_t magnitude = std::max(std::llabs(int64_t(minimum)), std::llabs(int64_t(maximum)));
    return magnitude < 32768 ? 1 : int((magnitude + 32767) / 32768);
}

int axSliderCreateArch(AxComponent *slider)
{
    AxSliderPart *s = AX_SLIDER(slider);
    // The divisor comes first, since scrollRecord divides by it. Later position updates use the
    // same stored divisor, so it must match the range last given to the control.
    s->divisor = axGetScrollRangeDivisorWin(s->minimum, s->maximum);
    SCROLLINFO info;
    scrollRecord(s, &info);
    const char *name = axGetName(slider);
    HWND hwnd = axCreateControlWin(slider, WC_SCROLLBARA, name ? name : "",
                                   slider->component.orientation ? SBS_VERT : SBS_HORZ);
    if (!hwnd) return 0;
    SetScrollInfo(hwnd, SB_CTL, &info, TRUE);
    return 1;
}

int axSliderSetParamsArch(AxComponent *slider)
{
    axDebug(80, "axSliderSetParamsArch", "in\n");
    HWND hwnd = axGetWindowHandleWin(slider);
    // Returns before the divisor is touched, so a slider skipped here keeps a divisor that fits
    // the range its control already has.
    if (!hwnd || !axIsSensitive(slider)) return 0;
    AxSliderPart *s = AX_SLIDER(slider);
    s->divisor = axGetScrollRangeDivisorWin(s->minimum, s->maximum);
    SCROLLINFO info;
    scrollRecord(s, &info);
    SetScrollInfo(hwnd, SB_CTL, &info, TRUE);
    axDebug(80, "axSliderSetParamsArch", "done\n");
    return 1;
}

int axTrackBarCreateArch(AxComponent *slider)
{
    AxSliderPart *s = AX_SLIDER(slider);
    s->divisor = axGetScrollRangeDivisorWin(s->minimum, s->maximum);
    DWORD style = WS_TABSTOP | (s->show_scale ? TBS_AUTOTICKS : TBS_NOTICKS) |
                  (slider->component.orientation ? TBS_VERT : TBS_HORZ);
    const char *name = axGetName(slider);
    HWND hwnd = axCreateControlWin(slider, TRACKBAR_CLASSA, name ? name : "", style);
    if (!hwnd) return 0;
    // The range must be set before the position: a new track bar runs from 0 to 100 and would cut
    // a larger position down to that.
    setTrackBarRange(hwnd, s);
    SendMessageA(hwnd, TBM_SETPOS, FALSE, s->minimum / s->divisor);
    setTrackBarPosition(slider, hwnd);
    return 1;
}

int axTrackBarSetParamsArch(AxComponent *slider)
{
    HWND hwnd = axGetWindowHandleWin(slider);
    if (!hwnd) return 0;
    AxSliderPart *s = AX_SLIDER(slider);
    s->divisor = axGetScrollRangeDivisorWin(s->minimum, s->maximum);
    // The new range goes in before the position here too, and the position is worked out again
    // because the divisor may have changed.
    setTrackBarRange(hwnd, s);
    setTrackBarPosition(slider, hwnd);
    return 1;
}

int axSetSliderValueArch(AxComponent *slider)
{
    return axIsTrackBar(slider) ? axSetTrackBarValueWin(slider) : axSetSliderValueWin(slider);
}

// Limits the stored value first, so it is brought into range even when there is no window and 0 is
// returned.
int axSetTrackBarValueWin(AxComponent *slider)
{
    AxSliderPart *s = AX_SLIDER(slider);
    // The page passed is 0 because a track bar's thumb has no length: its value may reach the
    // maximum itself, whereas a scroll bar stops a page short of it.
    axClampSliderValue(&s->value, s->minimum, s->maximum, 0);
    axDebug(50, "axSetTrackBarValueWin", "min = %d, max = %d, value = %d\n", s->minimum, s->maximum,
            s->value);
    HWND hwnd = axGetWindowHandleWin(slider);
    if (!hwnd) return 0;
    setTrackBarPosition(slider, hwnd);
    // The text is also written straight away, outside any paint message, so that it follows the
    // value at once; trackBarNotify writes it again on each paint.
    if (s->show_value) {
        HDC dc = GetDC(hwnd);
        axDrawTrackBarValueWin(slider, dc);
        ReleaseDC(hwnd, dc);
    }
    return 1;
}

// The state is tested on the component passed in, while the value and the window belong to the
// slider axFindSlider returns for it. An insensitive component leaves the value unlimited and the
// control unchanged.
int axSetSliderValueWin(AxComponent *component)
{
    if (!axIsSensitive(component)) return 0;
    AxComponent *slider = axFindSlider(component);
    if (!slider) return 0;
    AxSliderPart *s = AX_SLIDER(slider);
    axClampSliderValue(&s->value, s->minimum, s->maximum, s->page_size);
    axDebug(50, "axSetSliderValueWin", "min = %d, max = %d, value = %d\n", s->minimum, s->maximum, s->value);
    HWND hwnd = axGetWindowHandleWin(slider);
    if (!hwnd) return 0;
    // Only the position is sent; range and page stay as scrollRecord last set them, so the zeros
    // in those fields are ignored.
    SCROLLINFO info = {sizeof info, SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, s->value / s->divisor, 0};
    SetScrollInfo(hwnd, SB_CTL, &info, TRUE);
    return 1;
}

int axGetSliderValueArch(AxComponent *slider) { return AX_SLIDER(slider)->value; }

// Serves two callers: axSetTrackBarValueWin with a DC of its own, and trackBarNotify with the DC
// of the paint in progress. The DC stays the caller's, so the font selected here is put back
// before returning.
int axDrawTrackBarValueWin(AxComponent *slider, HDC dc)
{
    if (!dc) return 0;
    AxSliderPart *s = AX_SLIDER(slider);
    axDebug(100, "axDrawTrackBarValueWin", "name = %s\n", axGetName(slider));
    char text[64];
    if (s->decimal_points <= 0)
        snprintf(text, sizeof text, " %5d", s->value);
    else
        snprintf(text, sizeof text, " %6.*f", s->decimal_points > 9 ? 9 : s->decimal_points,
                 axSliderValueToReal(s->value, s->decimal_points));
    axDebug(80, "axDrawTrackBarValueWin", "string = %s\n", text);
    HGDIOBJ old_font = nullptr;
    if (AxTopLevel *top = axGetTopLevel())
        if (top->arch.gui_font) old_font = SelectObject(dc, top->arch.gui_font);
    SIZE size = {};
    int length = int(strlen(text));
    GetTextExtentPoint32A(dc, text, length, &size);
    int width = 0, height = 0;
    axGetSize(slider, &width, &height);
    int x, y;
    // A vertical bar has the text at its right edge, halfway down; a horizontal one has it at the
    // bottom, near the middle. For a width of 200, a text 40 wide and a scaled margin of 5, x is
    // 100 - 20 - 5 = 75.
    if (slider->component.orientation) {
        x = width - size.cx - axScaleWidthByWindowDPIWin(slider, 2);
        y = height / 2 - size.cy / 2;
    } else {
        x = width / 2 - size.cx / 2 - axScaleWidthByWindowDPIWin(slider, 5);
        y = height - size.cy - axScaleHeightByWindowDPIWin(slider, 3);
    }
    // The opaque background covers the digits drawn there before, since nothing is erased first.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(dc, x, y, text, length);
    if (old_font) SelectObject(dc, old_font);
    return 1;
}

int axUpdateHScrollValueWin(int *value, WPARAM wparam, int minimum, int maximum, int page_size, int increment,
                            int page_increment, int divisor, double factor, int track)
{
    (void)minimum, (void)maximum, (void)page_size;
    // The request holds the thumb position in 16 bits. The cast to short keeps its sign: 0xFFF6
    // becomes -10, and with divisor 4 the value is -40. The minimum, maximum and page are not
    // applied, so the caller must limit the result.
    return updateValue("WM_HSCROLL", value, LOWORD(wparam), short(HIWORD(wparam)), increment, page_increment,
                       divisor, factor, track);
}

int axUpdateVScrollValueWin(int *value, WPARAM wparam, int minimum, int maximum, int page_size, int increment,
                            int page_increment, int divisor, double factor, int track)
{
    (void)minimum, (void)maximum, (void)page_size;
    return updateValue("WM_VSCROLL", value, LOWORD(wparam), short(HIWORD(wparam)), increment, page_increment,
                       divisor, factor, track);
}

// Takes the factor before the divisor, while the two functions it calls take the divisor first.
// Both convert to each other silently, so a mixed-up call still compiles. Any message other than
// WM_HSCROLL is treated as vertical.
int axUpdateScrollValueWin(int *value, UINT message, WPARAM wparam, int minimum, int maximum, int page_size,
                           int increment, int page_increment, double factor, int divisor, int track)
{
    return message == WM_HSCROLL ? axUpdateHScrollValueWin(value, wparam, minimum, maximum, page_size,
                                                           increment, page_increment, divisor, factor, track)
                                 : axUpdateVScrollValueWin(value, wparam, minimum, maximum, page_size,
                                                           increment, page_increment, divisor, factor, track);
}

// Limits the caller's value in place before dividing it, so value and record agree afterwards. The
// record carries a position only; the control's range must already be set with the same divisor.
int axMakeScrollInfoWin(SCROLLINFO *info, int *value, int minimum, int maximum, int page_size, int divisor)
{
    if (!info || !value || divisor <= 0) return 0;
    axClampSliderValue(value, minimum, maximum, page_size);
    *info = SCROLLINFO{sizeof(SCROLLINFO), SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, *value / divisor, 0};
    return 1;
}

// Works in slider values throughout, then has the value limited and written back to the control.
// Track bars and scroll bars part ways early because their requests, thumb positions and reversal
// differ.
int axProcessSliderScrollWin(AxComponent *slider, WPARAM wparam)
{
    AxSliderPart *s = AX_SLIDER(slider);
    HWND hwnd = axGetWindowHandleWin(slider);
    int code = LOWORD(wparam);
    if (axIsTrackBar(slider)) {
        // The control moved itself; its full 32-bit position is read back
        // rather than the 16 bits the request carries.
        int value = s->value;
        int64_t v = value;
        // The sign of an upward step. With value 50 and increment 5, TB_LINEUP gives 45 normally
        // and 55 when reversed; the downward codes subtract the same signed step.
        int up = s->reversed ? 1 : -1;
        switch (code) {
        case TB_LINEUP: v += int64_t(up) * s->increment; break;
        case TB_LINEDOWN: v -= int64_t(up) * s->increment; break;
        case TB_PAGEUP: v += int64_t(up) * s->page_increment; break;
        case TB_PAGEDOWN: v -= int64_t(up) * s->page_increment; break;
        case TB_THUMBTRACK:
        case TB_THUMBPOSITION: {
            if (code == TB_THUMBTRACK && s->track_callback_on != 1) return 1;
            if (!hwnd) return 1;
            int position = int(SendMessageA(hwnd, TBM_GETPOS, 0, 0));
            int64_t raw = thumbValue(position, int(SendMessageA(hwnd, TBM_GETRANGEMIN, 0, 0)),
                                     int(SendMessageA(hwnd, TBM_GETRANGEMAX, 0, 0)), s->divisor, s->minimum,
                                     s->maximum);
            // The control holds the reversed position, so it is turned back into a slider value
            // here. It is limited to the int range first because the product of position and
            // divisor is 64-bit.
            v = axReverseSliderValue(slider, int(std::clamp<int64_t>(raw, INT32_MIN, INT32_MAX)));
            if (v == value) return 1;
            break;
        }
        case TB_TOP: v = s->reversed ? s->maximum : s->minimum; break;
        case TB_BOTTOM: v = s->reversed ? s->minimum : s->maximum; break;
        default: return 1;
        }
        // This only keeps the number inside an int; the limits of the slider are applied by
        // axSetTrackBarValueWin, which also moves the thumb to the resulting position.
        s->value = int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
        axSetTrackBarValueWin(slider);
        return 0;
    }
    // The thumb's value goes in whole, with a divisor of 1.
    int thumb = 0;
    if (hwnd && (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)) {
        // SIF_TRACKPOS gives the full position of the thumb being dragged, where the message has
        // room for 16 bits only.
        SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE | SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_CTL, &info);
        // The highest value is the maximum less a page, but not below the minimum when the page is
        // larger than the range.
        int top = int(std::clamp<int64_t>(int64_t(s->maximum) - s->page_size, s->minimum, INT32_MAX));
        // Undoes the 1 that scrollRecord adds to the page. For 0 to 100001 with page 1000 and
        // divisor 4, nMax is 25000 and nPage 251, so the thumb ends at 24750. thumbValue turns
        // that into 99001 rather than 24750 * 4 = 99000.
        int native_top = int(int64_t(info.nMax) - std::max<int64_t>(int64_t(info.nPage) - 1, 0));
        int64_t v = thumbValue(info.nTrackPos, info.nMin, native_top, s->divisor, s->minimum, top);
        thumb = int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    if (updateValue("WM_HSCROLL", &s->value, code, thumb, s->increment, s->page_increment, 1, 1.0,
                    s->track_callback_on) == 1)
        return 1;
    // updateValue limits only to the int range; this call applies the slider's own range and moves
    // the thumb, which a scroll bar control does not do by itself.
    axSetSliderValueWin(slider);
    return 0;
}

namespace {

// The window procedure's notification hook that was there before ours.
int (*g_next_notify)(AxComponent *window, LPARAM lparam, LRESULT *result);

// A track bar that shows its value writes it over its own painting, on
// every paint: the control paints its whole client area.
int trackBarNotify(AxComponent *window, LPARAM lparam, LRESULT *result)
{
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lparam);
    AxComponent *slider =
        header && header->code == NM_CUSTOMDRAW ? axFindComponentOfHandle(header->hwndFrom) : nullptr;
    // Everything but the custom drawing of a track bar that shows its value goes on to the earlier
    // hook, so the hooks form a chain.
    if (!slider || !axIsTrackBar(slider) || !AX_SLIDER(slider)->show_value)
        return g_next_notify ? g_next_notify(window, lparam, result) : 0;
    const NMCUSTOMDRAW *draw = reinterpret_cast<const NMCUSTOMDRAW *>(lparam);
    // The control reports the end of its painting only if asked at the start. The first answer
    // asks for that, and the text is drawn when the second stage arrives.
    if (draw->dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYPOSTPAINT;
    } else {
        if (draw->dwDrawStage == CDDS_POSTPAINT) axDrawTrackBarValueWin(slider, draw->hdc);
        *result = CDRF_DODEFAULT;
    }
    return 1;
}

} // namespace

void axInstallSliderSeamsWin(void)
{
    // Starts from a copy of the present seams and replaces only the sliders' own entries, so what
    // others installed is kept.
    AxWindowProcSeams window = axGetWindowProcSeams();
    window.process_scroll = processScroll;
    // Without this test, a second call straight after the first would make the hook its own
    // successor, and trackBarNotify would call itself without end.
    if (window.notify != trackBarNotify) {
        g_next_notify = window.notify;
        window.notify = trackBarNotify;
    }
    axSetWindowProcSeams(&window);
    AxPrimitiveSeams primitive = *axGetPrimitiveSeams();
    primitive.refresh_slider = refreshSlider;
    axSetPrimitiveSeams(&primitive);
}
