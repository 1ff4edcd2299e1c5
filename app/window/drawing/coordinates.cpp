/*
 * Converts between sample positions, seconds or hertz, order numbers and pixels of a wave window,
 * and finds the sub-area, channel, order or selection edge under the pointer. Sample conversions
 * meet in sampToWidth and widthToSamp, which test for a logarithmic axis first, then for custom
 * bins, and otherwise work linearly. Look-ups of a bin by value end in ovXValueToCustomXIndex,
 * which needs bins in ascending order. Nothing is cached: the functions read the window and its
 * wave at every call, so a result holds only until the displayed range, size or selection changes.
 * In the sample conversions -1 reports a missing wave or a negative sample.
 */
#include "app/window/drawing/coordinates.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/window_rec.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "vector/vector.h"

namespace {

// The waveform never gets narrower than this, whatever the canvas.
constexpr double kMinWaveformWidth = 40.0;
// The vertical piano keys are at most this wide.
constexpr double kMaxVerticalKeysWidth = 90.0;
// Lowest frequency a logarithmic axis without custom bins reaches.
constexpr double kLogFloor = 0.5;
// Boundary between orders 0 and 1 on a logarithmic axis without custom
// bins: the geometric mean of 0.5 and 1.
constexpr double kLogOrderOneBoundary = 0.7071067811865;
// Distances (pixels) within which a selection edge or a channel boundary
// counts as under the pointer.
constexpr int kEdgeReach = 8;
// This reach is compared inclusively and kEdgeReach exclusively, so both accept a distance of up
// to 7 pixels.
constexpr int kBoundaryReach = 7;
// Modifier bits of axGetKeyModifierState.
constexpr unsigned short kShiftBit = 1;
// These are bit masks, not key numbers; modifierDown tests them with a bitwise and.
constexpr unsigned short kCtrlBit = 4;

// The limits are applied while the value is still a double, because converting an out-of-range
// double to an integer is undefined in C++.
constexpr double kPixelLimit = OV_PIXEL_LIMIT;
constexpr double kSampleLimit = static_cast<double>(OV_SAMPLE_LIMIT);

// Double to pixel, toward zero, inside the documented limit.
int truncPixel(double value)
{
    // std::clamp would hand a NaN through unchanged to the cast, so it is caught here and becomes
    // pixel 0.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// ⌊value + 0.5⌋ as a pixel.
int roundPixel(double value) { return truncPixel(std::floor(value + 0.5)); }

// Drops the fraction toward zero. Callers that want the nearest sample add 0.5 first or use
// roundSample.
int64_t truncSample(double value)
{
    if (std::isnan(value)) return 0;
    return static_cast<int64_t>(std::clamp(value, -kSampleLimit, kSampleLimit));
}

// Halves go up on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2.
int64_t roundSample(double value) { return truncSample(std::floor(value + 0.5)); }

// Must hold before axisAt is called: an axis without bins has no valid index to clamp to.
bool hasAxis(DVector *axis) { return axis && axis->data && axis->length > 0; }

int64_t axisCount(DVector *axis) { return hasAxis(axis) ? axis->length : 0; }

// Bin frequency at index, the index clamped into the axis.
double axisAt(DVector *axis, int64_t index)
{
    // Because of the clamp, asking for bin i + 1 at the last bin returns the last bin again, so
    // the interpolations below add nothing there.
    int64_t last = axis->length - 1;
    return axis->data[std::clamp<int64_t>(index, 0, last)];
}

// The custom axis of a wave when it maps sample indices (one order), or
// order indices (several orders), to frequencies.
DVector *sampleAxisOf(OvWaveRec *wave)
{
    // At most one of sampleAxisOf and orderAxisOf is non-null for a wave, as num_order decides
    // which direction its custom bins describe.
    return wave && wave->num_order <= 1 && hasAxis(wave->custom_x_axis) ? wave->custom_x_axis : nullptr;
}

DVector *orderAxisOf(OvWaveRec *wave)
{
    return wave && wave->num_order > 1 && hasAxis(wave->custom_x_axis) ? wave->custom_x_axis : nullptr;
}

// The value of bin k the index walk compares with: its frequency, or on a
// logarithmic axis its logarithm; bin 0 then stands at the axis's lowest
// drawn frequency, as the logarithmic pixel conversion draws it.
double binValue(DVector *axis, int64_t k, int64_t start, int log_flag)
{
    double f = axisAt(axis, k);
    if (log_flag != 1) return f;
    // Tested before the start bin, so that bin 0 gets the axis minimum even when the walk starts
    // there.
    if (k <= 0) return ovGetCustomXAxisLogMin(axis);
    // The start bin is raised to 0.5 before the logarithm, so a frequency of 0 there gives about
    // -0.3 instead of minus infinity.
    if (k == start) return std::log10(std::max(f, kLogFloor));
    return std::log10(f);
}

// Logarithmic position of a fractional bin index (whole part and
// interpolation, as the fractional index is defined).
double logBinPosition(DVector *axis, double samp)
{
    // The axis must have bins. A samp of 2.25 lies a quarter of the way from the logarithm of bin
    // 2 to that of bin 3.
    int64_t count = axis->length;
    int64_t i = std::clamp<int64_t>(truncSample(samp), 0, count - 1);
    double base = i == 0 ? ovGetCustomXAxisLogMin(axis) : std::log10(axisAt(axis, i));
    return base + (std::log10(axisAt(axis, i + 1)) - base) * (samp - static_cast<double>(i));
}

double orderMin(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *order_max)
{
    // Both ends start at 0, so a range that ovGetOrderMinMax leaves alone reads as empty, and the
    // order conversions then use the whole axis.
    double order_min = 0.0;
    *order_max = 0.0;
    ovGetOrderMinMax(window, wave, log_flag, 0, &order_min, order_max);
    return order_min;
}

double sampRateOf(OvWindowRec *window) { return window && window->wave ? window->wave->samp_rate : 0.0; }

bool hasWave(OvWindowRec *window) { return window && window->wave; }

// Sample to pixel over a range of a wave: the logarithmic, custom and
// linear cases shared by the waveform area and the overview strip.
int sampToWidth(OvWindowRec *window, double width, int64_t offset, int64_t length, double samp)
{
    // The caller must have ruled out a length of 1 or less, since the linear case divides by
    // length - 1.
    DVector *axis = sampleAxisOf(window->wave);
    if (ovIsLogFrequencyAxis(window)) return sampToDrawWidthLog(axis, width, offset, length, samp);
    if (axis) return ovSampToDrawWidthCustom(axis, width, offset, length, samp);
    // With offset 1000, length 101 and width 500, sample 1050 gives 50 * 500 / 100 + 0.5, hence
    // pixel 250. The last sample of the range falls on width itself.
    return truncPixel((samp - static_cast<double>(offset)) * width / static_cast<double>(length - 1) + 0.5);
}

int64_t widthToSamp(OvWindowRec *window, double width, int64_t offset, int64_t length, double disp)
{
    DVector *axis = sampleAxisOf(window->wave);
    // A logarithmic range needs two different ends, so a range of one sample goes on to the cases
    // below.
    if (ovIsLogFrequencyAxis(window) && length > 1)
        return drawWidthToSampLog(window, axis, width, offset, length, disp);
    if (axis) return drawWidthToCustomXIndexLinear(axis, width, offset, length, disp);
    // The inverse of the linear case in sampToWidth: with offset 1000, length 101 and width 500,
    // pixel 250 gives sample 1050. The result is not limited to the range, so pixel 600 gives
    // 1120.
    return truncSample(static_cast<double>(length - 1) * disp / width + static_cast<double>(offset) + 0.5);
}

// Only a spectrogram's orders follow the window's logarithmic setting; other multi-order data is
// laid out linearly.
int logFlagOf(OvWindowRec *window, OvSubAreaRec *area) { return area->specgram_flag ? window->log_axis : 0; }

// A wave that is playing does not count as busy, so its selection edges and channel boundaries can
// still be found.
bool isBusy(OvWaveRec *wave) { return ovIsWaveProcessing(wave) && !ovIsWavePlaying(wave); }

int modifierDown(OvWindowRec *window, unsigned short bit)
{
    if (!window || !window->frame) return 0;
    unsigned short state = 0;
    // When the modifier state cannot be read, the key counts as not pressed.
    if (axGetKeyModifierState(window->frame, &state) != 1) return 0;
    return (state & bit) ? 1 : 0;
}

} // namespace

// --- Widths and bands ---

double ovCalcWaveformWidth(OvWindowRec *window, double width, int with_keys)
{
    if (!window) return kMinWaveformWidth;
    // Rounded just as ovGetWaveMousePosition rounds keys_width, so that drawing and pointer agree
    // on where the waveform starts.
    if (with_keys == 1 && window->draw_vertical_keys == 1) width -= std::floor(window->keys_width + 0.5);
    return std::max(width, kMinWaveformWidth);
}

double ovGetWaveformWidth(OvWindowRec *window, int with_keys)
{
    if (!window) return kMinWaveformWidth;
    // The meter is taken off before the minimum width is applied, so the result stays at 40 or
    // more however wide the meter is.
    return ovCalcWaveformWidth(window, window->width - window->meter_width, with_keys);
}

double ovCalcVerticalKeysWidth(double draw_width)
{
    // At least 2 pixels are left to the waveform: a draw_width of 91 gives keys of 89, and one of
    // 92 gives the full 90.
    return std::min(kMaxVerticalKeysWidth, draw_width - std::floor(std::max(draw_width - 90.0, 2.0) + 0.5));
}

void ovGetChannelDrawRange(int channel, int *draw_min, int *draw_max, double top, double channel_height)
{
    // Both edges are rounded from unrounded positions, so rounding errors do not add up and
    // neighbours share an edge. With top 10 and height 33.4, channel 0 covers 10 to 43 and channel
    // 1 covers 43 to 77.
    double band_top = top + channel * channel_height;
    if (draw_min) *draw_min = roundPixel(band_top);
    if (draw_max) *draw_max = roundPixel(band_top + channel_height);
}

int ovIsLogFrequencyAxis(OvWindowRec *window)
{
    // This concerns the horizontal axis of a frequency window. The vertical axis of a spectrogram
    // gets its setting through logFlagOf instead.
    return window && window->data_type == OV_WINDOW_FREQUENCY_DATA && window->log_axis == 1 ? 1 : 0;
}

int ovGetWaveMousePosition(AxComponent *canvas, OvWindowRec *window, int raw, int *x, int *y)
{
    if (!window) return 0;
    int mx = 0;
    int my = 0;
    int known = axGetCallbackMousePosition(canvas, &mx, &my);
    // Unless raw is set, the position is made relative to the waveform. Only keys to its left or
    // above it shift the origin: with keys of 89.6 on the left, a pointer at 150 becomes 60.
    if (!raw) {
        OvConfigRec *config = window->config;
        // Without a configuration the vertical keys count as being on the left, and the horizontal
        // keys as not being on top.
        bool keys_left = !config || config->vertical_piano_keys_right != 1;
        bool keys_top = config && config->horizontal_piano_keys_top == 1;
        if (window->draw_vertical_keys == 1 && keys_left) mx -= roundPixel(window->keys_width);
        if (window->keys_height > 0.0 && keys_top) my -= roundPixel(window->keys_height);
    }
    if (x) *x = mx;
    if (y) *y = my;
    return known;
}

// --- Sample to pixel ---

int ovSampToDrawWidth(OvWindowRec *window, double width, double samp)
{
    if (!hasWave(window) || samp < 0.0) return -1;
    // A range of one sample has no scale, and the linear formula would divide by zero.
    if (window->length <= 1) return 0;
    return sampToWidth(window, width, window->offset, window->length, samp);
}

int ovSampToDrawPos(OvWindowRec *window, double samp)
{
    return ovSampToDrawWidth(window, ovGetWaveformWidth(window, 1), samp);
}

int ovSampToOverviewDisp(OvWindowRec *window, double samp)
{
    if (!hasWave(window) || samp < 0.0) return -1;
    // The overview spans the whole wave from sample 0, whatever range the window displays.
    const int64_t total = ovGetTotalLength(window->wave);
    if (total <= 1) return 0;
    return sampToWidth(window, window->overview_width, 0, total, samp);
}

int ovSecToDrawWidth(OvWindowRec *window, double width, double sec)
{
    if (!hasWave(window) || sec < 0.0) return -1;
    // Through the window's own dimension-to-sample rule, so that hertz on
    // a custom axis land on their bins.
    double samp = ovTargetDimToSampFraction(window, window->wave, sec);
    // A failed conversion must stop here so that it is not drawn as a position.
    if (samp < 0.0) return -1;
    return ovSampToDrawWidth(window, width, samp);
}

int ovSecToDrawPos(OvWindowRec *window, double sec)
{
    return ovSecToDrawWidth(window, ovGetWaveformWidth(window, 1), sec);
}

int ovSampLengthToDrawWidth(OvWindowRec *window, double width, int64_t n)
{
    if (!hasWave(window) || n < 0) return -1;
    if (window->length <= 1) return 0;
    // This is a distance, so the offset plays no part, and the scale is linear even on a
    // logarithmic or custom axis. Ten samples in a range of 101 drawn 500 wide take 50 pixels.
    return truncPixel(static_cast<double>(n) * width / static_cast<double>(window->length - 1) + 0.5);
}

int ovSampLengthToPixels(OvWindowRec *window, int64_t n)
{
    return ovSampLengthToDrawWidth(window, ovGetWaveformWidth(window, 1), n);
}

// --- Pixel to sample ---

int64_t ovDrawWidthToSamp(OvWindowRec *window, double width, double disp)
{
    if (!hasWave(window)) return -1;
    // A pixel outside the waveform can give a sample outside the displayed range, so callers that
    // need a valid position must limit it.
    return widthToSamp(window, width, window->offset, window->length, disp);
}

int64_t ovDrawPosToSamp(OvWindowRec *window, double disp)
{
    return ovDrawWidthToSamp(window, ovGetWaveformWidth(window, 1), disp);
}

int64_t ovOverviewDispToSamp(OvWindowRec *window, double disp)
{
    if (!hasWave(window)) return -1;
    return widthToSamp(window, window->overview_width, 0, ovGetTotalLength(window->wave), disp);
}

// --- Sample and display dimension ---

double ovTargetSampToDim(OvWindowRec *window, OvWaveRec *wave, int log_aware, int64_t samp)
{
    if (!window || !wave || samp < 0) return -1.0;
    if (DVector *axis = sampleAxisOf(wave)) {
        // Samples past the last bin report the last bin's frequency rather than reading beyond the
        // data.
        if (samp >= axis->length) return axisAt(axis, axis->length - 1);
        // A bin at 0 Hz has no place on a logarithmic axis, so log-aware callers get the frequency
        // at which the axis begins. Bins at 0, 10 and 20 Hz give 5 Hz.
        if (log_aware == 1 && samp == 0 && axis->data[0] <= 0.0 && ovIsLogFrequencyAxis(window))
            return std::pow(10.0, ovGetCustomXAxisLogMin(axis));
        return axis->data[samp];
    }
    if (window->data_type != OV_WINDOW_FREQUENCY_DATA)
        return wave->samp_rate > 0.0 ? static_cast<double>(samp) / wave->samp_rate : 0.0;
    const int64_t total = ovGetTotalLength(wave);
    if (window->length <= 1 || total <= 1) return 0.0;
    // The last point stands at half the sampling rate, hence total - 1: at 48000 Hz with 1025
    // points, sample 512 is 12000 Hz.
    return wave->samp_rate * static_cast<double>(samp) * 0.5 / static_cast<double>(total - 1);
}

double ovSampToDim(OvWindowRec *window, int64_t samp)
{
    if (!hasWave(window)) return -1.0;
    return ovTargetSampToDim(window, window->wave, 0, samp);
}

double ovTargetSampToUnitValue(OvWindowRec *window, OvWaveRec *wave, int64_t samp)
{
    if (!window || !wave || samp < 0) return -1.0;
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) return ovTargetSampToDim(window, wave, 1, samp);
    int time_format = window->config ? window->config->time_format : 0;
    // Format 2 shows the sample number itself, and formats 1 and 4 turn seconds into milliseconds.
    // Any other format, or no configuration, shows seconds.
    if (time_format == 2) return static_cast<double>(samp);
    double sec = ovTargetSampToDim(window, wave, 0, samp);
    if (sec < 0.0) return -1.0;
    return time_format == 1 || time_format == 4 ? sec * 1000.0 : sec;
}

double ovSampToUnitValue(OvWindowRec *window, int64_t samp)
{
    if (!hasWave(window)) return -1.0;
    return ovTargetSampToUnitValue(window, window->wave, samp);
}

int64_t ovTargetDimToSamp(OvWindowRec *window, OvWaveRec *wave, double x)
{
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!window || !wave || !(x >= 0.0)) return -1;
    if (DVector *axis = sampleAxisOf(wave))
        return ovFindCustomXIndex(axis, ovGetTotalLength(wave), ovIsLogFrequencyAxis(window), nullptr, x);
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) {
        if (wave->samp_rate <= 0.0) return 0;
        // The inverse of ovTargetSampToDim: 12000 Hz at a rate of 48000 with 1025 points gives
        // 1024 * 12000 / 24000, hence sample 512.
        return truncSample(static_cast<double>(ovGetTotalLength(wave) - 1) * x / (wave->samp_rate * 0.5) +
                           0.5);
    }
    return truncSample(wave->samp_rate * x + 0.5);
}

double ovTargetDimToSampFraction(OvWindowRec *window, OvWaveRec *wave, double x)
{
    if (!window || !wave || !(x >= 0.0)) return -1.0;
    if (DVector *axis = sampleAxisOf(wave)) {
        double fraction = 0.0;
        // Only the fraction is wanted here; the returned whole index is dropped.
        ovFindCustomXIndex(axis, ovGetTotalLength(wave), ovIsLogFrequencyAxis(window), &fraction, x);
        return fraction;
    }
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) {
        if (wave->samp_rate <= 0.0) return 0.0;
        return static_cast<double>(ovGetTotalLength(wave) - 1) * x / (wave->samp_rate * 0.5);
    }
    // Left unrounded, so that a position taken from a wave of another rate may fall between two
    // samples.
    return wave->samp_rate * x;
}

int64_t ovDimToSamp(OvWindowRec *window, double x)
{
    if (!hasWave(window)) return -1;
    return ovTargetDimToSamp(window, window->wave, x);
}

int64_t ovSampToTargetSamp(OvWindowRec *window, OvWaveRec *wave, int64_t samp)
{
    if (!hasWave(window) || !wave || samp < 0) return -1;
    // The window's own wave needs no detour through seconds or hertz, which could move the sample
    // by rounding.
    if (wave == window->wave) return samp;
    // The two waves are matched by time or frequency, not by index: sample 48000 at 48000 Hz is
    // one second, which is sample 44100 at 44100 Hz.
    return ovTargetDimToSamp(window, wave, ovSampToDim(window, samp));
}

double ovSampToTargetSampFraction(OvWindowRec *window, OvWaveRec *wave, int64_t samp)
{
    if (!hasWave(window) || !wave || samp < 0) return -1.0;
    if (wave == window->wave) return static_cast<double>(samp);
    return ovTargetDimToSampFraction(window, wave, ovSampToDim(window, samp));
}

int64_t ovTargetSampToSamp(OvWindowRec *window, OvWaveRec *wave, int64_t samp)
{
    if (!hasWave(window) || !wave || samp < 0) return -1;
    if (wave == window->wave) return samp;
    return ovDimToSamp(window, ovTargetSampToDim(window, wave, 0, samp));
}

// --- Custom and logarithmic axes ---

double ovGetCustomXAxisLogMinValues(int64_t count, double f0, double f1, double f2)
{
    const double floor_log = std::log10(kLogFloor);
    // A positive first bin is used as it is, even below 0.5; the rules that follow are for an axis
    // starting at 0.
    if (f0 > 0.0) return std::log10(f0);
    // Fewer than three bins give no spacing to extend. With two bins, a second one below 0.5
    // lowers the start to 0.25, so that a bin at 0.3 still lies above it.
    if (count < 3) return count == 2 && f1 < kLogFloor ? std::log10(0.25) : floor_log;
    // One bin spacing (in log scale) below the second bin.
    double value = 2.0 * std::log10(f1) - std::log10(f2);
    // For bins at 0, 10 and 20 this is the logarithm of 5. If f1 and f2 are both 0 the value is
    // NaN, and the comparison in this form then picks the floor.
    return value >= floor_log ? value : floor_log;
}

double ovGetCustomXAxisLogMin(DVector *axis)
{
    int64_t count = axisCount(axis);
    if (count == 0) return std::log10(kLogFloor);
    // Absent bins are passed as 0, and the count tells the callee not to use them.
    double f1 = count > 1 ? axis->data[1] : 0.0;
    double f2 = count > 2 ? axis->data[2] : 0.0;
    return ovGetCustomXAxisLogMinValues(count, axis->data[0], f1, f2);
}

// Walks from start_pos to the bin nearest to x_value, one neighbour at a time, so a start near the
// target saves steps. With log_flag 1, x_value must already be a base-10 logarithm. For bins 100,
// 200 and 400, a value of 290 stays below the midpoint 300 and gives index 1 with fraction 1.45.
int64_t ovXValueToCustomXIndex(DVector *axis, int64_t start_pos, int64_t end_pos, int log_flag,
                               double *fraction, double x_value)
{
    (void)end_pos;
    int64_t count = axisCount(axis);
    if (count == 0) {
        if (fraction) *fraction = 0.0;
        return 0;
    }
    int64_t start = std::clamp<int64_t>(start_pos, 0, count - 1);
    int64_t k = start;
    double c = binValue(axis, k, start, log_flag);
    if (x_value < c && start > 0) {
        while (k > 0) {
            double e = binValue(axis, k - 1, start, log_flag);
            // A value exactly on a midpoint goes to the lower bin, here by stepping on and in the
            // upward walk by stopping, so the result does not depend on the side the walk came
            // from.
            if ((e + c) / 2.0 < x_value) break;
            --k;
            c = e;
        }
    } else {
        while (k < count - 1) {
            double e = binValue(axis, k + 1, start, log_flag);
            if (x_value <= (e + c) / 2.0) break;
            c = e;
            ++k;
        }
    }
    if (fraction) {
        // Interpolate inside the interval that holds x, clamped to the axis.
        double offset = 0.0;
        if (x_value < c && k > 0) {
            double lower = binValue(axis, k - 1, start, log_flag);
            // Bins of equal value leave the offset at 0 instead of dividing by zero.
            if (c > lower) offset = std::max((x_value - c) / (c - lower), -0.5);
        } else if (x_value > c && k < count - 1) {
            double upper = binValue(axis, k + 1, start, log_flag);
            if (upper > c) offset = std::min((x_value - c) / (upper - c), 0.5);
        }
        *fraction = static_cast<double>(k) + offset;
    }
    return k;
}

int64_t ovFindCustomXIndex(DVector *axis, int64_t length, int log_flag, double *fraction, double x)
{
    // Takes x in hertz and converts it to the logarithm the walk expects. Raising it to 0.5 first
    // keeps 0 Hz finite.
    if (log_flag == 1) x = std::log10(std::max(x, kLogFloor));
    return ovXValueToCustomXIndex(axis, 0, length - 1, log_flag, fraction, x);
}

int sampToDrawWidthLog(DVector *axis, double width, int64_t offset, int64_t length, double samp)
{
    if (length <= 1) return 0;
    double left = 0.0;
    double right = 0.0;
    double s = 0.0;
    if (hasAxis(axis)) {
        // At the head of the wave the left edge is the axis minimum, the same place logBinPosition
        // gives bin 0, so bin 0 lands on pixel 0.
        left = offset < 1 ? ovGetCustomXAxisLogMin(axis) : std::log10(axisAt(axis, offset));
        right = std::log10(axisAt(axis, offset + length - 1));
        s = logBinPosition(axis, samp);
    } else {
        left = std::log10(std::max(static_cast<double>(offset), kLogFloor));
        right = std::log10(static_cast<double>(offset + length - 1));
        // Without bins the sample number itself is the scale, and sample 0 stands at 0.5. With
        // offset 0, length 1001 and width 300, sample 10 falls on pixel 118.
        s = std::log10(std::max(samp, kLogFloor));
    }
    // The negated test also catches NaN ends, besides a range without extent.
    if (!(right > left)) return 0;
    return truncPixel((s - left) * width / (right - left) + 0.5);
}

int ovSampToDrawWidthCustom(DVector *axis, double width, int64_t offset, int64_t length, double samp)
{
    if (!hasAxis(axis)) return -1;
    int64_t count = axis->length;
    int64_t i = std::clamp<int64_t>(truncSample(samp), 0, count - 1);
    // Interpolates between neighbouring bins, since samp may be fractional: between bins at 200
    // and 400 Hz, a samp halfway gives 300 Hz.
    double f = axisAt(axis, i) + (axisAt(axis, i + 1) - axisAt(axis, i)) * (samp - static_cast<double>(i));
    // The right end is at least one bin after the offset, unless the axis ends there; the span is
    // then 0 and the position is pixel 0.
    int64_t end = std::min(offset + std::max<int64_t>(length - 1, 1), count - 1);
    double span = axisAt(axis, end) - axisAt(axis, offset);
    if (!(span > 0.0)) return 0;
    return roundPixel((f - axisAt(axis, offset)) * width / span);
}

int64_t drawWidthToCustomXIndexLinear(DVector *axis, double width, int64_t offset, int64_t length,
                                      double disp)
{
    if (!hasAxis(axis)) return -1;
    int64_t count = axis->length;
    int64_t end = std::min(offset + std::max<int64_t>(length - 1, 1), count - 1);
    double span = axisAt(axis, end) - axisAt(axis, offset);
    // Pixels are proportional to frequency here, not to bin number. A width of 0 stands for the
    // left edge.
    double x = axisAt(axis, offset) + (width > 0.0 ? disp * span / width : 0.0);
    // The walk starts at the first displayed bin, which is close to the target when the range is
    // narrow.
    return ovXValueToCustomXIndex(axis, offset, end, 0, nullptr, x);
}

int64_t drawWidthToSampLog(OvWindowRec *window, DVector *axis, double width, int64_t offset, int64_t length,
                           double disp)
{
    (void)window;
    int64_t last = offset + length - 1;
    double left = 0.0;
    double right_value = 0.0;
    if (hasAxis(axis)) {
        left =
            offset > 0 ? std::log10(std::max(axisAt(axis, offset), kLogFloor)) : ovGetCustomXAxisLogMin(axis);
        last = std::min(last, static_cast<int64_t>(axis->length) - 1);
        right_value = axisAt(axis, last);
    } else {
        left = std::log10(std::max(static_cast<double>(offset), kLogFloor));
        right_value = static_cast<double>(last);
    }
    // Interpolates in the logarithm from the left edge to the last displayed point; a width of 0
    // gives the left edge.
    double v = width > 0.0 ? (std::log10(right_value) - left) * disp / width + left : left;
    // The value is already a logarithm, so the walk is called directly; ovFindCustomXIndex would
    // take the logarithm a second time.
    if (hasAxis(axis)) return ovXValueToCustomXIndex(axis, offset, last, 1, nullptr, v);
    double s = std::pow(10.0, v);
    // Sample 0 is drawn at 0.5, which plain rounding would turn into sample 1. Values below 0.75
    // therefore belong to sample 0, and NaN ends here too.
    if (!(s >= 0.75)) return 0;
    return truncSample(s + 0.5);
}

// --- Orders ---

double ovOrderToFreq(OvWindowRec *window, OvSubAreaRec *area, int order)
{
    if (!window || !area || !area->wave || area->wave->num_order <= 1) return -1.0;
    // Orders of data other than a spectrogram have no frequency, so the order number is returned
    // unchanged.
    if (!area->specgram_flag) return order;
    if (DVector *axis = orderAxisOf(area->wave)) return axisAt(axis, order);
    if (!window->wave) return -1.0;
    // Order 0 is 0 Hz and the last order is half the rate of the window's wave: with 513 orders at
    // 16000 Hz, order 128 is 2000 Hz.
    return sampRateOf(window) * 0.5 * order / (area->wave->num_order - 1);
}

int ovFreqToOrder(OvWindowRec *window, OvSubAreaRec *area, double freq)
{
    if (!window || !area || !area->wave || area->wave->num_order <= 1) return -1;
    if (!area->specgram_flag) return roundPixel(freq);
    if (DVector *axis = orderAxisOf(area->wave))
        return static_cast<int>(ovXValueToCustomXIndex(axis, 0, axis->length - 1, 0, nullptr, freq));
    double nyquist = sampRateOf(window) * 0.5;
    // Without a wave or a valid rate there is no scale to divide by.
    if (!(nyquist > 0.0)) return -1;
    return roundPixel((area->wave->num_order - 1) * freq / nyquist);
}

// Gives the row counted down from the top of a channel's band, where the highest order is row 0.
// With a custom axis order_internal is a frequency, otherwise an order number. With log_flag 1 the
// visible range is held in logarithms.
int ovOrderToYPosCore(OvWindowRec *window, OvWaveRec *wave, int log_flag, double height,
                      double order_internal)
{
    if (!window || !wave) return -1;
    DVector *axis = orderAxisOf(wave);
    double order_max = 0.0;
    double order_min = orderMin(window, wave, log_flag, &order_max);
    int bottom = truncPixel(height);
    int y = 0;
    if (log_flag == 1 && wave->num_order >= 2) {
        double m = axis ? ovGetCustomXAxisLogMin(axis) : std::log10(kLogFloor);
        double lower = std::pow(10.0, m);
        // An empty range means that nothing is zoomed, so the whole axis is used.
        if (order_max <= order_min) {
            order_min = m;
            order_max = axis ? std::log10(axisAt(axis, axis->length - 1)) : std::log10(wave->num_order - 1);
        }
        // Order 0 has no logarithm; when the range reaches down to the axis minimum, it sits on
        // the bottom row.
        if (order_internal <= 0.0 && order_min <= m) return bottom;
        y = roundPixel((order_max - std::log10(std::max(order_internal, lower))) * height /
                       (order_max - order_min));
    } else if (order_max > order_min) {
        // With a range of 0 to 100 and a height of 200, order 25 falls on row 150.
        y = roundPixel((order_max - order_internal) * height / (order_max - order_min));
    } else {
        double top = axis ? axisAt(axis, axis->length - 1) : std::max(wave->num_order - 1, 1);
        y = top > 0.0 ? roundPixel((top - order_internal) * height / top) : 0;
    }
    // Orders outside the visible range are held at the band's edges. The inner maximum keeps the
    // bounds in order if the height is negative.
    return std::clamp(y, 0, std::max(bottom, 0));
}

// The inverse of ovOrderToYPosCore, but y, draw_min and draw_max are canvas rows. The range passed
// in should be the one orderMin gives for the same log_flag, because the boundary row is computed
// from that.
int ovYPosToOrderCore(OvWindowRec *window, OvWaveRec *wave, int draw_min, int draw_max, int y, int log_flag,
                      double order_min, double order_max)
{
    if (!window || !wave) return -1;
    if (draw_max <= draw_min || wave->num_order < 2) return 0;
    DVector *axis = orderAxisOf(wave);
    double last_value = axis ? axisAt(axis, axis->length - 1) : wave->num_order - 1;
    // Runs from 0 at the top of the band to 1 at the bottom, and beyond either when y lies
    // outside.
    double rate = (static_cast<double>(y) - draw_min) / (static_cast<double>(draw_max) - draw_min);
    int64_t order = 0;
    if (log_flag == 1) {
        double lower = axis ? ovGetCustomXAxisLogMin(axis) : std::log10(kLogFloor);
        double boundary =
            axis && axis->length >= 2 ? (axis->data[0] + axis->data[1]) / 2.0 : kLogOrderOneBoundary;
        double band = static_cast<double>(draw_max) - draw_min;
        // The boundary goes through the drawing conversion itself, so the rows that answer order 0
        // match where it is drawn.
        int64_t boundary_y =
            static_cast<int64_t>(draw_min) + ovOrderToYPosCore(window, wave, 1, band, boundary);
        if (y > boundary_y) return 0;
        if (order_max <= order_min) {
            order_min = lower;
            order_max = std::log10(last_value);
        }
        double log_order = order_max - (order_max - order_min) * rate;
        if (axis) {
            double fraction = 0.0;
            order = ovXValueToCustomXIndex(axis, 0, axis->length - 1, 1, &fraction, log_order);
        } else {
            double linear = std::pow(10.0, log_order);
            // The bottom of the axis is 0.5, which would round to 1; the small margin also absorbs
            // errors of the power function.
            order = linear <= kLogFloor + 0.01 ? 0 : roundSample(linear);
        }
    } else if (order_max <= order_min) {
        // Counts down from the last order over the whole height: with 5 orders, the top gives 4,
        // the middle 2 and the bottom 0.
        order = wave->num_order - roundSample((wave->num_order - 1) * rate) - 1;
    } else {
        double x = order_max - (order_max - order_min) * rate;
        order = axis ? ovXValueToCustomXIndex(axis, 0, axis->length - 1, 0, nullptr, x) : roundSample(x);
    }
    // A row outside the band still yields an order that exists.
    return static_cast<int>(std::clamp<int64_t>(order, 0, wave->num_order - 1));
}

int ovOrderToYPos(OvWindowRec *window, OvSubAreaRec *area, int order)
{
    if (!window || !area || !area->wave) return -1;
    DVector *axis = orderAxisOf(area->wave);
    // On a custom axis the core works in frequencies, so the order is exchanged for its bin's
    // frequency first.
    double value = axis ? axisAt(axis, order) : order;
    // The row is relative to the top of the channel, without area->y_d, whereas ovYPosToOrder
    // takes a row of the canvas.
    return ovOrderToYPosCore(window, area->wave, logFlagOf(window, area), area->channel_height, value);
}

int ovYPosToOrder(OvWindowRec *window, OvSubAreaRec *area, int channel, int y)
{
    if (!window || !area || !area->wave) return -1;
    int draw_min = 0;
    int draw_max = 0;
    ovGetChannelDrawRange(channel, &draw_min, &draw_max, area->y_d, area->channel_height);
    int log_flag = logFlagOf(window, area);
    double order_max = 0.0;
    double order_min = orderMin(window, area->wave, log_flag, &order_max);
    return ovYPosToOrderCore(window, area->wave, draw_min, draw_max, y, log_flag, order_min, order_max);
}

// --- Look-ups under a position ---

OvSubAreaRec *ovGetCursorWaveSubArea(OvWindowRec *window, int y)
{
    if (!window) return nullptr;
    for (OvSubAreaRec *area = window->first_sub_area; area; area = area->next) {
        // The row just below an area belongs to the next one, so touching areas do not both match.
        // Areas without a wave are passed over.
        if (area->wave && area->y_d <= y && y < area->y_d + area->height_d) return area;
    }
    return nullptr;
}

int ovGetCursorOrder(OvWindowRec *window, OvSubAreaRec *area, int y, int *order)
{
    if (!area || !area->wave) return -1;
    if (order) *order = 0;
    for (int channel = 0; channel < area->wave->num_channel; ++channel) {
        int draw_min = 0;
        int draw_max = 0;
        ovGetChannelDrawRange(channel, &draw_min, &draw_max, area->y_d, area->channel_height);
        // A row shared by two channels goes to the upper one: for bands 10 to 43 and 43 to 77, row
        // 43 is channel 0. Row 10 itself belongs to no channel.
        if (draw_min < y && y <= draw_max) {
            if (order) *order = ovYPosToOrder(window, area, channel, y);
            return channel;
        }
    }
    return -1;
}

int ovGetCursorChannel(OvWindowRec *window, int y)
{
    // Passing no order pointer skips the order conversion, as only the channel is needed.
    return ovGetCursorOrder(window, ovGetCursorWaveSubArea(window, y), y, nullptr);
}

int ovIsInsideRegion(OvWindowRec *window, int x, int y)
{
    // The edges themselves are outside, and so is everything when the start lies right of the end.
    if (!hasWave(window) || !(window->sel_st_d < x && x < window->sel_ed_d)) return 0;
    int sel_channel = window->wave->sel_channel;
    // A sel_channel of -1 covers all channels, so the row is then not looked at.
    return sel_channel == -1 || ovGetCursorChannel(window, y) == sel_channel ? 1 : 0;
}

int ovIsNearEdge(OvWindowRec *window, int x, int y, int *left_dist, int *right_dist)
{
    // One negative edge is allowed: a selection that begins left of the display can still be found
    // at its other end.
    if (!hasWave(window) || (window->sel_st_d < 0 && window->sel_ed_d < 0)) return 0;
    if (isBusy(window->wave)) return 0;
    // While selecting is nonzero the channel is not checked, so the pointer may leave the selected
    // channel without losing the edge.
    if (window->selecting == 0 && window->wave->sel_channel >= 0 &&
        ovGetCursorChannel(window, y) != window->wave->sel_channel)
        return 0;
    // Distances in 64 bits: x comes from the pointer, which may be far off.
    int64_t st_dist = std::abs(static_cast<int64_t>(window->sel_st_d) - x);
    int64_t ed_dist = std::abs(static_cast<int64_t>(window->sel_ed_d) - x);
    if (st_dist >= kEdgeReach && ed_dist >= kEdgeReach) return 0;
    // The outputs mean the leftmost and rightmost edge, whichever is the start. With start 300,
    // end 100 and x 103, left_dist is 3 and right_dist 197. They are not written when no edge is
    // near.
    bool in_order = window->sel_st_d < window->sel_ed_d;
    if (left_dist) *left_dist = static_cast<int>(in_order ? st_dist : ed_dist);
    if (right_dist) *right_dist = static_cast<int>(in_order ? ed_dist : st_dist);
    return 1;
}

int ovIsNearChannelBoundary(OvWindowRec *window, int x, int y)
{
    // Inside the selection the region takes precedence over a boundary, so the answer there is 0.
    if (!hasWave(window) || isBusy(window->wave) || ovIsInsideRegion(window, x, y)) return 0;
    OvSubAreaRec *area = ovGetCursorWaveSubArea(window, y);
    if (!area) return 0;
    // Starts at channel 1, since the top of channel 0 separates no two channels.
    for (int channel = 1; channel < area->wave->num_channel; ++channel) {
        int top = 0;
        ovGetChannelDrawRange(channel, &top, nullptr, area->y_d, area->channel_height);
        if (top - kBoundaryReach <= y && y <= top + kBoundaryReach) return 1;
    }
    return 0;
}

int ovIsShiftPressed(OvWindowRec *window) { return modifierDown(window, kShiftBit); }

int ovIsCtrlPressed(OvWindowRec *window) { return modifierDown(window, kCtrlBit); }

int ovIsShiftPressOnRegionChannel(OvWindowRec *window, int y)
{
    // The row matters only when the selection is on one channel; with no wave, or a selection on
    // all channels, the Shift key alone decides.
    if (hasWave(window) && window->wave->sel_channel >= 0 &&
        ovGetCursorChannel(window, y) != window->wave->sel_channel)
        return 0;
    return ovIsShiftPressed(window);
}
