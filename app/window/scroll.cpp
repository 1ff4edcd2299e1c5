// Scrolling a wave window to another offset, and the page commands, the
// scroll bars and the stepping through windows that ask for it.

#include "app/window/scroll.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/components.h"
#include "app/window/coordinates.h"
#include "app/window/cursor.h"
#include "app/window/overview.h"
#include "app/window/redraw.h"
#include "app/window/scales.h"
#include "app/window/top_level.h"
#include "app/window/wave_image.h"
#include "app/window/window.h"
#include "app/window/window_rec.h"
#include "app/window/zoom.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/slider.h"

namespace {

// The vertical bar runs over this many units (see ovUpdateVscroll).
constexpr double kVscrollRange = 10000.0;
// A power of ten at or below this is taken as zero on a scaled axis.
constexpr double kScaledZero = 0.51;
// log10 of a position at 0 is taken at this position.
constexpr double kLogFloor = 0.5;
// A view shorter than this pages by one point.
constexpr int64_t kShortView = 8;

int64_t roundToSamp(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }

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
    const double top = std::max(dmax - value / kVscrollRange * data_range, dmin + width);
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
