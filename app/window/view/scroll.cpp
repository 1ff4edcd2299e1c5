// Scrolling a wave window to another offset, and the page commands, the
// scroll bars and the stepping through windows that ask for it.

#include "app/window/view/scroll.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/redraw.h"
#include "app/window/view/selection.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/slider.h"

namespace {

// Points per step of the horizontal bar stay below this many steps.
constexpr int64_t kScrollSteps = 32768;
// The vertical scroll bar works in ten thousandths of the data range.
constexpr int kVscrollRange = 10000;
// An arrow step of the automatic range: a tenth of it.
constexpr int kVscrollInitialIncrement = 1000;
// A power of ten at or below this is taken as zero on a scaled axis.
constexpr double kScaledZero = 0.51;
// log10 of a position at 0 is taken at this position.
constexpr double kLogFloor = 0.5;
// A view shorter than this pages by one point.
constexpr int64_t kShortView = 8;

int64_t roundToSamp(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }
int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

void setScrollRange(AxComponent *scroll, int increment, int size, int value)
{
    axSetParams(scroll, "iMinimum", 0, "iMaximum", kVscrollRange, "iIncrement", increment, "iPageIncrement",
                size, "iPageSize", size, "iValue", value, nullptr);
}

bool rubberBand(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->rubber_band_selection == 1;
}

OvWaveRec *targetOf(OvWindowRec *window)
{
    OvWaveRec *target = ovGetTargetWave(window);
    return target ? target : window->wave;
}

OvWindowRec *windowOf(void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    return window && window->wave ? window : nullptr;
}

// On a logarithmic frequency axis the view keeps its width in decades:
// offset and *window_length become the view of that width starting at
// offset, pulled back so that it ends at end at the latest.
int64_t logAxisView(OvWindowRec *window, int64_t offset, int64_t end, int64_t *window_length)
{
    const double w = std::log10(static_cast<double>(window->offset + *window_length - 1)) -
                     std::log10(std::max(static_cast<double>(window->offset), kLogFloor));
    double o = std::log10(std::max(static_cast<double>(offset), kLogFloor));
    const double e = std::min(o + w, std::log10(static_cast<double>(end)));
    o = std::min(o, e - w);
    const double first = std::pow(10.0, o);
    const int64_t new_offset = first <= kScaledZero ? 0 : roundToSamp(first);
    *window_length = roundToSamp(std::pow(10.0, e)) - new_offset + 1;
    return new_offset;
}

bool playPointInside(OvWindowRec *window, int64_t offset, int64_t length)
{
    return window->play_point >= offset && window->play_point <= offset + length - 1;
}

// Playback continues from c: its start offset is relative to the region
// being played.
void movePlayback(OvWindowRec *window, int64_t c)
{
    ovSetPlayStartOffset(window->wave, c - ovGetPlayOffset(window->wave), 0);
    window->play_point = c;
}

int moveCursorFlag(OvWindowRec *window) { return window->pause_play == 1 ? 0 : 1; }

// The page step of "forward" and "backward": a quarter of the view.
int64_t pageStep(OvWindowRec *window) { return window->length < kShortView ? 1 : window->length / 4; }

void raise(OvWindowRec *window)
{
    if (window && window->frame) axPopupWindow(window->frame);
}

} // namespace

int ovScrollWindowEx(OvWindowRec *window, int direction, int64_t offset, int move_cursor, int from_play,
                     int in_thread)
{
    if (!window || !window->wave || window->scroll_lock == 1) return 0;
    OvWaveRec *wave = window->wave;
    OvWaveRec *target = targetOf(window);
    ovUnsetWindowCursor(window);
    ovLockWindowMutex(window);
    window->scroll_lock = 1;

    const int64_t end = std::min(ovTargetSampToSamp(window, target, ovGetTotalLength(target) - 1),
                                 ovGetTotalLength(wave) - 1);
    int64_t window_length = window->length;
    const bool playing = ovIsWavePlaying(wave) == 1;
    bool keep_playback = false;
    if (direction != 0 && move_cursor == 1 && playing) {
        const int64_t step = ovGetPausePlayStepTime(window, wave);
        offset = std::max<int64_t>(window->play_point, 0) + (direction > 0 ? step : -step);
    } else if (ovIsLogFrequencyAxis(window) && !wave->custom_x_axis && end > 0) {
        offset = logAxisView(window, offset, end, &window_length);
        keep_playback =
            move_cursor == 0 && window->sync_play == 1 && playPointInside(window, offset, window_length);
    }
    const int64_t c = std::max<int64_t>(offset, 0);
    if (!keep_playback && from_play == 0 && (move_cursor == 1 || window->sync_play == 1) && playing)
        movePlayback(window, c);

    // A view longer than the document starts at 0.
    const int64_t new_offset = std::max<int64_t>(std::min(c, end - window_length + 1), 0);
    bool cursor_moved = false;
    // Linked windows follow the cursor unless the view moved without it.
    bool follow = move_cursor == 1;
    if (new_offset != window->offset) {
        cursor_moved = move_cursor == 1 && !ovIsWaveProcessing(wave) && !playing;
        follow = cursor_moved;
        const int xor_mode = rubberBand() ? 1 : 0;
        if (xor_mode) ovUpdateOverview(window, cursor_moved ? 1 : 0, 1, 0, 0);
        window->offset = new_offset;
        window->length = window_length;
        // The cursor goes to the middle of the view before the redraw, so
        // that the canvas shows it there.
        if (cursor_moved) window->point = new_offset + window_length / 2;
        ovReloadWave(window, target, 1, in_thread);
        if (xor_mode)
            ovUpdateOverview(window, cursor_moved ? 1 : 0, 1, 0, 1);
        else
            ovDrawOverview(window, 1);
    }
    window->scroll_lock = 0;
    ovUnlockWindowMutex(window);
    if (follow) ovMoveAllCursor(window);
    return 0;
}

int ovScrollWindowTo(OvWindowRec *window, int64_t offset, int move_cursor)
{
    return ovScrollWindowEx(window, 0, offset, move_cursor, 0, 0);
}

void ovScrollCB(AxComponent *scroll_bar, void *data)
{
    OvWindowRec *window = windowOf(data);
    int value = 0;
    if (!window || !axGetSliderValue(scroll_bar, &value)) return;
    const int64_t coef = window->scroll_coef > 0 ? window->scroll_coef : ovGetScrollCoef(window->wave);
    ovScrollWindowTo(window, static_cast<int64_t>(value) * coef, moveCursorFlag(window));
}

void ovScrollAmplitudeCB(AxComponent *scroll_bar, void *data)
{
    OvWindowRec *window = windowOf(data);
    int value = 0;
    if (!window || window->amp_min >= window->amp_max || !axGetSliderValue(scroll_bar, &value)) return;
    OvWaveRec *target = targetOf(window);
    const bool scaled = window->log_axis == 1 && target->freq_axis == 1;
    double dmin = 0.0, dmax = 0.0;
    const double data_range = ovGetDataRange(window, target, scaled ? 1 : 0, &dmin, &dmax);
    if (!(data_range > 0.0)) return;
    const double width = scaled ? std::log10(std::max(window->amp_max, kLogFloor)) -
                                      std::log10(std::max(window->amp_min, kLogFloor))
                                : window->amp_max - window->amp_min;
    // A range as wide as the data's shows all of it: the bar has nothing
    // to move, and a click on it must not narrow the range to the data's.
    if (width >= data_range) return;
    // The range keeps its width: at the data's bottom it stops there.
    const double top = std::max(dmax - value / static_cast<double>(kVscrollRange) * data_range, dmin + width);
    if (scaled) {
        const double high = std::pow(10.0, top);
        const double low = std::pow(10.0, top - width);
        window->amp_max = high <= kScaledZero ? 0.0 : high;
        window->amp_min = low <= kScaledZero ? 0.0 : low;
    } else {
        window->amp_max = top;
        window->amp_min = top - width;
    }
    ovRedrawWave(window);
}

void ovForwardCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) ovScrollWindowEx(window, 1, window->offset + pageStep(window), moveCursorFlag(window), 0, 0);
}

void ovBackwardCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) ovScrollWindowEx(window, -1, window->offset - pageStep(window), moveCursorFlag(window), 0, 0);
}

void ovGoHeadCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) ovScrollWindowTo(window, 0, moveCursorFlag(window));
}

void ovGoTailCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    const int64_t total = ovGetTotalLength(window->wave);
    int64_t offset = total - window->length;
    // The whole document is shown: a playback jumps near its end instead.
    if (offset <= 0 && ovIsWavePlaying(window->wave) == 1)
        offset = total - ovGetPausePlayStepTime(window, window->wave);
    ovScrollWindowTo(window, offset, moveCursorFlag(window));
}

void ovNextWindowCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) raise(ovGetNextWindow(window));
}

void ovPrevWindowCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (window) raise(ovGetPrevWindow(window));
}

int64_t ovGetScrollCoef(OvWaveRec *wave)
{
    const int64_t total = ovGetTotalLength(wave);
    if (total < kScrollSteps) return 1;
    return (total + kScrollSteps - 1) / kScrollSteps;
}

void ovSetWindowValue(OvWindowRec *window)
{
    if (!window || !window->hscroll) return;
    if (ovIsWindowWaveNone(window)) {
        axSetParams(window->hscroll, "iMinimum", 0, "iMaximum", 100, "iIncrement", 10, "iPageIncrement", 100,
                    "iPageSize", 100, "iValue", 0, nullptr);
        return;
    }
    int64_t coef = ovGetScrollCoef(window->wave);
    window->scroll_coef = coef;
    int64_t steps = window->length / coef;
    int64_t page = steps < 1 ? 1 : steps;
    int64_t increment = steps < 8 ? 1 : steps / 4;
    axSetParams(window->hscroll, "iMinimum", 0, "iMaximum",
                static_cast<int>(ovGetTotalLength(window->wave) / coef), "iIncrement",
                static_cast<int>(increment), "iPageIncrement", static_cast<int>(page), "iPageSize",
                static_cast<int>(page), "iValue", static_cast<int>(window->offset / coef), "bTrackCallbackOn",
                1, nullptr);
    // The view moved: the cursor's and the selection's pixels follow.
    if (window->point >= 0) window->point_d = ovSampToDrawPos(window, static_cast<double>(window->point));
    if (window->sel_st >= 0 && window->sel_ed >= 0) ovUpdateDisplayRegion(window);
}

void ovInitVscroll(OvWindowRec *window)
{
    if (!window) return;
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    if (window->vscroll) setScrollRange(window->vscroll, kVscrollInitialIncrement, kVscrollRange, 0);
}

void ovUpdateVscroll(OvWindowRec *window)
{
    if (!window || !window->vscroll) return;
    if (ovIsWindowWaveNone(window) || window->amp_min >= window->amp_max) {
        ovInitVscroll(window);
        return;
    }
    OvWaveRec *target = ovGetTargetWave(window);
    const int log_flag = window->log_axis == 1 && target && target->freq_axis == 1;
    double data_min = 0.0, data_max = 0.0;
    if (!ovGetDataRange(window, target, log_flag, &data_min, &data_max) || data_max <= data_min) {
        ovInitVscroll(window);
        return;
    }
    double amp_min = window->amp_min, amp_max = window->amp_max;
    if (log_flag) {
        amp_min = std::log10(std::max(amp_min, 0.5));
        amp_max = std::log10(std::max(amp_max, 0.5));
    }
    const double range = data_max - data_min;
    const int size = roundHalfUp((amp_max - amp_min) * kVscrollRange / range);
    const int value = roundHalfUp((data_max - amp_max) * kVscrollRange / range);
    setScrollRange(window->vscroll, size / 4, size, value);
}
