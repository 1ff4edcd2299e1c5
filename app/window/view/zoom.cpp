// Zooming a wave window to a range of its wave, and its vertical range.

#include "app/window/view/zoom.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/sub_area.h"
#include "vector/vector.h"

namespace {

// A widening request keeps its length when rounding through the target
// changed it by at most this many per cent.
constexpr double kKeepLengthPercent = 0.1;
// A view may end this share of its length past the end of the target.
constexpr double kEndTolerance = 0.99;

// The step of the page commands while playing when no settings are known.
constexpr double kDefaultPausePlayStep = 3.0;
// A power of ten at or below this is taken as zero on a scaled axis.
constexpr double kScaledZero = 0.51;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
int64_t roundToSamp(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }

// Falls back to the window's own wave when there is no target. The callers here check window and
// window->wave first, so the result they use is not null.
OvWaveRec *targetOf(OvWindowRec *window)
{
    OvWaveRec *target = ovGetTargetWave(window);
    return target ? target : window->wave;
}

// The vertical range is in log10 on a logarithmic frequency axis.
bool isScaled(OvWindowRec *window, OvWaveRec *target)
{
    return window->log_axis == 1 && target && target->freq_axis == 1;
}

// Takes a log10 bound back to the linear value that amp_min and amp_max hold: 2 gives 100, while
// -0.3 gives about 0.501, which the threshold turns into 0.
double scaledValue(double power)
{
    double value = std::pow(10.0, power);
    return value <= kScaledZero ? 0.0 : value;
}

// Halves (f = 1/2) or doubles (f = 2) the vertical range: about zero when
// it holds zero, about its centre otherwise.
void zoomAmplitude(OvWindowRec *window, double f)
{
    if (!window || !window->wave) return;
    OvWaveRec *target = targetOf(window);
    const bool scaled = isScaled(window, target);
    double min = 0.0, max = 0.0;
    const double range = ovGetAmplitudeRange(window, target, scaled ? 1 : 0, &min, &max);
    // Written as a negation so that a NaN range is turned away along with zero and negative ones.
    if (!(range > 0.0)) return;
    const double new_range = range * f;
    if (max > 0.0 && min <= 0.0) {
        // This scales min by f as well, so zero keeps its relative place in the view: -1 .. 3 with
        // f = 0.5 becomes -0.5 .. 1.5.
        max *= f;
        min = max - new_range;
    } else if (max == 0.0 && min < 0.0) {
        // A range that ends at zero keeps that end: -4 .. 0 with f = 0.5 becomes -2 .. 0.
        min *= f;
    } else {
        // Half the change goes to each side: 2 .. 6 with f = 0.5 becomes 3 .. 5.
        min += (range - new_range) / 2.0;
        max = min + new_range;
    }
    if (scaled) {
        window->amp_min = scaledValue(min);
        window->amp_max = scaledValue(max);
    } else {
        const double full_scale = ovGetWaveFullScale(target);
        // Only zooming out is held to the full scale, each bound on its own; a full scale of 1 or
        // less sets no limit.
        if (f > 1.0 && full_scale > 1.0) {
            min = std::max(min, -full_scale);
            max = std::min(max, full_scale);
        }
        window->amp_min = min;
        window->amp_max = max;
    }
    ovUpdateVscroll(window);
    ovRedrawWave(window);
}

// This window's vertical range as the other windows take it: fractions of
// the bin range for multi-order data, with the frequencies a frequency
// window is zoomed to when the bins lie on a frequency axis.
struct AlignRange {
    double min, max;
    bool has_freq;
    double min_freq, max_freq;
};

// False when there is no target, the range is empty, or a custom axis ends in a bin that is not
// positive and so cannot serve as divisor. Single-order data passes its range as plain values.
bool alignRangeOf(OvWindowRec *window, OvWaveRec *target, AlignRange *out)
{
    double min = 0.0, max = 0.0;
    if (!target || !(ovGetAmplitudeRange(window, target, 0, &min, &max) > 0.0)) return false;
    *out = AlignRange{.min = min, .max = max, .has_freq = false, .min_freq = 0.0, .max_freq = 0.0};
    if (target->num_order < 2) return true;
    const bool freq = target->freq_axis == 1;
    DVector *axis = target->custom_x_axis;
    if (axis && axis->length > 0) {
        const double last = axis->data[axis->length - 1];
        if (!(last > 0.0)) return false;
        out->has_freq = freq;
        out->min_freq = min;
        out->max_freq = max;
        // With an axis ending at 8000, 2000 .. 4000 becomes 0.25 .. 0.5; ovSetWindowAmpMinMax
        // multiplies that by the receiving target's own last bin.
        out->min = min / last;
        out->max = max / last;
        return true;
    }
    // The last bin has index num_order - 1 and lies at half the sample rate: with 129 orders at
    // 16000, 32 .. 64 becomes 0.25 .. 0.5, or 2000 .. 4000 as frequencies.
    const double bins = target->num_order - 1;
    out->min = min / bins;
    out->max = max / bins;
    out->has_freq = freq;
    out->min_freq = out->min * target->samp_rate / 2.0;
    out->max_freq = out->max * target->samp_rate / 2.0;
    return true;
}

bool rubberBand(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->rubber_band_selection == 1;
}

} // namespace

int ovZoomRegion(OvWindowRec *window, int64_t offset, int64_t length)
{
    // scroll_lock is 1 while the steps below run, so a zoom requested from within them is refused
    // rather than nested.
    if (!window || window->scroll_lock == 1 || !window->wave) return 0;
    OvWaveRec *wave = window->wave;
    OvWaveRec *target = ovGetTargetWave(window);
    if (!target) target = wave;
    int64_t new_offset = ovTargetSampToSamp(window, target, ovSampToTargetSamp(window, target, offset));
    int64_t new_length =
        ovTargetSampToSamp(window, target, ovSampToTargetSamp(window, target, length - 1)) + 1;
    // Testing length first keeps the division away from zero. Going from 1000 to 2000 samples
    // gives 0.5 and counts as widening.
    const bool widens = length > 0 && static_cast<double>(window->length) / static_cast<double>(length) < 1.0;
    if (widens && ovIsLengthNearlyEqual(length, new_length, kKeepLengthPercent)) new_length = length;
    const int64_t target_end = ovTargetSampToSamp(window, target, ovGetTotalLength(target));
    const int64_t tolerated =
        static_cast<int64_t>(std::floor(kEndTolerance * static_cast<double>(new_length) + 0.5));
    // With new_length 1000 and target_end 5000, 990 samples must fit: offset 4010 passes and 4011
    // is refused.
    if (new_offset < 0 || new_length <= 1 || new_offset + tolerated > target_end) return 0;
    if (new_offset == window->offset && new_length == window->length) return 0;

    // Runs while offset and length still describe the old view. Every refusal lies above this
    // point, so no early return leaves the mutex or scroll_lock held.
    ovUnsetWindowCursor(window);
    ovLockWindowMutex(window);
    window->scroll_lock = 1;
    if (rubberBand()) ovUpdateOverview(window, 0, 1, 0, 0);
    window->offset = new_offset;
    // Cuts off what the end tolerance let through: offset 4010 and length 1000 in a wave of 5000
    // samples show 990.
    window->length = std::min(new_length, ovGetTotalLength(wave) - new_offset);
    ovReloadWave(window, target, 1, 0);
    if (rubberBand())
        ovUpdateOverview(window, 0, 1, 0, 1);
    else
        ovDrawOverview(window, 1);
    window->scroll_lock = 0;
    ovUnlockWindowMutex(window);
    return 1;
}

void ovSetWindowAmpMinMax(OvWindowRec *window, OvWaveRec *target, double min, double max)
{
    if (!window) return;
    if (target && target->num_order > 1) {
        DVector *axis = target->custom_x_axis;
        // Undoes the division in alignRangeOf, with this target's own last bin: 0.25 on an axis
        // ending at 4000 becomes 1000. A missing or empty axis falls back to the last bin index.
        double scale = axis && axis->length > 0 ? axis->data[axis->length - 1] : target->num_order - 1;
        min *= scale;
        max *= scale;
    }
    window->amp_min = min;
    window->amp_max = max;
    ovUpdateVscroll(window);
    ovRedrawWave(window);
}

int ovZoomWindow(OvWindowRec *window, int centre_on_cursor, double factor)
{
    // The negated test refuses a NaN factor as well as zero and negative ones.
    if (!window || !window->wave || !(factor > 0.0)) return 0;
    const int64_t total = ovGetTotalLength(window->wave);
    int64_t length = roundToSamp(static_cast<double>(window->length) / factor);
    // The document's length is applied last, so it wins over the minimum of 2 when the wave is
    // shorter.
    length = std::min(std::max<int64_t>(length, 2), total);
    const bool on_cursor = centre_on_cursor && !ovIsWindowProcessing(window) && window->point >= 0;
    const int64_t centre = on_cursor ? window->point : window->offset + window->length / 2;
    // Near an end the view is shifted, not shortened: in 10000 samples, centre 100 with length 500
    // gives offset 0 instead of -150, and centre 9900 gives 9500.
    const int64_t offset = std::clamp<int64_t>(centre - length / 2, 0, std::max<int64_t>(total - length, 0));
    return ovZoomRegion(window, offset, length);
}

int64_t ovGetPausePlayStepTime(OvWindowRec *window, OvWaveRec *wave)
{
    if (!window || !wave) return 0;
    const double seconds = window->config ? window->config->pause_play_step_time : kDefaultPausePlayStep;
    // In a document of 40000 samples, a setting that comes to 24000 is cut to 10000.
    return std::min(ovGetTotalLength(wave) / 4, ovDimToSamp(window, seconds));
}

void ovZoomInCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // While pause_play is 1 the cursor is ignored and the view zooms about its centre.
    if (window && window->wave) ovZoomWindow(window, window->pause_play != 1, 2.0);
}

void ovZoomOutCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window && window->wave) ovZoomWindow(window, window->pause_play != 1, 0.5);
}

void ovZoomFullOutCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window && window->wave) ovZoomRegion(window, 0, ovGetTotalLength(window->wave));
}

void ovZoomRegionCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // A negative sel_st means there is no selection. sel_ed is the last selected sample, so 100 ..
    // 199 asks for 100 samples.
    if (!window || !window->wave || window->sel_st < 0 || window->sel_ed < window->sel_st) return;
    ovZoomRegion(window, window->sel_st, window->sel_ed - window->sel_st + 1);
}

void ovZoomInAmplitudeCB(AxComponent *, void *data) { zoomAmplitude(static_cast<OvWindowRec *>(data), 0.5); }

void ovZoomOutAmplitudeCB(AxComponent *, void *data) { zoomAmplitude(static_cast<OvWindowRec *>(data), 2.0); }

void ovZoomFullOutAmplitudeCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    // A minimum at or above the maximum means that no range of its own is set, so there is nothing
    // to undo; the 0 .. -1 stored below is such a pair.
    if (!window || !window->wave || window->amp_min >= window->amp_max) return;
    window->amp_min = 0.0;
    window->amp_max = -1.0;
    ovUpdateVscroll(window);
    ovRedrawWave(window);
}

void ovAlignAmplitudeCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !window->wave) return;
    OvWaveRec *target = targetOf(window);
    AlignRange range;
    if (!alignRangeOf(window, target, &range)) return;
    const bool multi = target->num_order > 1;
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other)) {
        if (!other->wave) continue;
        OvWaveRec *other_target = targetOf(other);
        // The fractions only carry over between windows of the same data type that are both
        // multi-order or both single-order.
        if (other->data_type == window->data_type && (other_target->num_order > 1) == multi) {
            ovSetWindowAmpMinMax(other, other_target, range.min, range.max);
        } else if (range.has_freq && other->data_type == OV_WINDOW_FREQUENCY_DATA) {
            // A frequency window has these frequencies along its horizontal axis, so it is zoomed
            // there and its vertical range stays.
            const int64_t start = ovDimToSamp(other, range.min_freq);
            const int64_t end = ovDimToSamp(other, range.max_freq);
            // Bounds that fall on the same sample still ask for 2, since ovZoomRegion refuses a
            // length of 1.
            ovZoomRegion(other, start, std::max<int64_t>(end - start + 1, 2));
        }
    }
}
