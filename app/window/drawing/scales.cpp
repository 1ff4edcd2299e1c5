/*
 * Turns data ranges into axis mappings and draws the horizontal and vertical scales with them. A
 * range function gives the ends, ovCalcDataFactor converts them to the units shown, and
 * scaleParams picks the tick step and derives the pixel factor and offset; the drawing cores then
 * walk the tick indices from ndmin to ndmax for grid lines, marks and labels. On a logarithmic
 * axis factor, offset and ticks work in log10 units, with an inner loop over the multiples 1 .. 9
 * of a decade. The drawing functions share one "Scale" graphics object, so they hold its mutex and
 * put changed attributes back before they return.
 */
#include "app/window/drawing/scales.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/data_type.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"
#include "base/mutex.h"
#include "base/time_format.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "vector/vector.h"

namespace {

// Toolkit line types and text alignments.
constexpr long kLineSolid = 0;
constexpr long kLineDotted = 2;
constexpr long kAlignLeft = 0;
constexpr long kAlignCentre = 1;
constexpr long kAlignRight = 2;

constexpr int kTickMark = 5;
// On screen no horizontal label is written left of this x: the vertical
// scale's labels stand there.
constexpr int kFirstLabelX = 65;
// A scale never draws more ticks than this (a safety net against ranges a
// pixel width cannot show).
constexpr int kMaxTicks = 100000;

// Converting a double outside the int range is undefined in C++, so the value is limited first;
// NaN becomes 0. The fraction is cut off towards zero.
int toInt(double v)
{
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Halves go up for negative values too: -2.5 gives -2.
int roundHalfUp(double v) { return toInt(std::floor(v + 0.5)); }

// Tick indices stay far from the int limits, so that loops over them and
// their differences never overflow; a range that far out of reach draws
// no tick within its band.
constexpr double kIndexLimit = 1073741824.0; // 2^30

int toIndex(double v)
{
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -kIndexLimit, kIndexLimit));
}

// Must hold before the bin frequencies are read: firstBinFrequency and lastBinFrequency use the
// axis without a test of their own.
bool hasCustomAxis(const OvWaveRec *wave)
{
    return wave && wave->custom_x_axis && wave->custom_x_axis->length > 0 && wave->custom_x_axis->data;
}

double firstBinFrequency(const OvWaveRec *wave) { return wave->custom_x_axis->data[0]; }

double lastBinFrequency(const OvWaveRec *wave)
{
    const int32_t count = wave->custom_x_axis->length;
    // The axis may hold more entries than the data has orders; the smaller count decides. 100
    // entries and 64 orders give index 63.
    const int32_t last =
        wave->num_order > 0 ? std::min(count, static_cast<int32_t>(wave->num_order)) - 1 : count - 1;
    return wave->custom_x_axis->data[std::max(last, 0)];
}

// The caller's flag alone is not enough: the window must be set to a logarithmic axis and the wave
// must have a frequency axis.
bool isLogAxis(const OvWindowRec *window, const OvWaveRec *wave, int log_flag)
{
    return log_flag == 1 && window && window->log_axis == 1 && wave && wave->freq_axis == 1;
}

// The order axis of multi-order data: bin frequencies with a custom axis,
// else order numbers; in log10 on a logarithmic axis.
void orderAxis(const OvWaveRec *wave, bool log, double *lo, double *hi, int min_top)
{
    if (hasCustomAxis(wave)) {
        *lo = log ? ovGetCustomXAxisLogMin(wave->custom_x_axis) : firstBinFrequency(wave);
        *hi = log ? std::log10(lastBinFrequency(wave)) : lastBinFrequency(wave);
        return;
    }
    // min_top keeps the upper end from falling below a value the caller chooses. The lower end on
    // a logarithmic axis is 0.5, since order 0 has no logarithm: 257 orders give 0 .. 256, or
    // -0.301 .. 2.408 in log10.
    const double top = std::max(wave->num_order - 1, min_top);
    *lo = log ? std::log10(0.5) : 0.0;
    *hi = log ? std::log10(top) : top;
}

void *graphicsMutex(void)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    return rec ? rec->mutex : nullptr;
}

// Holds the graphics mutex while a scale changes the shared "Scale" object.
struct ScaleLock {
    // The lock lasts as long as the object, so each return path of a drawing function releases it.
    // Copies are forbidden because a second destructor would unlock again.
    ScaleLock() { axLockMutex(graphicsMutex()); }
    ~ScaleLock() { axUnlockMutex(graphicsMutex()); }
    ScaleLock(const ScaleLock &) = delete;
    ScaleLock &operator=(const ScaleLock &) = delete;
};

// NULL as long as there is no graphics record; the drawing functions then return 0.
AxGraphics *scaleGraphics(void)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    return rec ? rec->scale : nullptr;
}

// One tick of a scale: index i of the step and, on a logarithmic axis,
// the multiple j of the decade (1 .. 9); j is 1 on a linear axis.
double tickValue(int i, int j, double ntick, int log_flag)
{
    // Logarithmic: i = 2 and j = 5 give 2.699, the place of 500. Linear: i = 3 with a step of 0.5
    // gives 1.5.
    return log_flag ? std::log10(static_cast<double>(j)) + i : i * ntick;
}

// The difference is formed in long long, as that of two ints could overflow.
bool tooManyTicks(int ndmin, int ndmax) { return static_cast<long long>(ndmax) - ndmin > kMaxTicks; }

bool labelWanted(int j, double factor, double ppd, double all_above, double fives_above)
{
    // On a logarithmic axis factor is the pixel length of a decade. Powers of ten get a label in
    // any case, the fives once a decade is longer than fives_above divisions, and the other
    // multiples above all_above divisions. On a linear axis j is 1, so each tick qualifies.
    return j == 1 || factor > all_above * ppd || (j == 5 && factor > fives_above * ppd);
}

void tickLabel(char *buf, double tick, int pn, int i, int j, double ntick, int log_flag)
{
    // The decade i takes the place of pn, so the number of decimals follows the label's own size:
    // i = -1 and j = 2 print 0.2, i = 2 and j = 5 print 500.
    if (log_flag)
        ovFormatTickLabel(buf, tick, i, std::pow(10.0, std::log10(static_cast<double>(j)) + i));
    else
        ovFormatTickLabel(buf, tick, pn, i * ntick);
}

void drawLine(AxComponent *target, AxGraphics *g, double x1, double y1, double x2, double y2)
{
    axDrawLine(target, g, toInt(x1), toInt(y1), toInt(x2), toInt(y2));
}

bool keysBelow(const OvConfigRec *config, double keys_height)
{
    return keys_height > 0 && !config->horizontal_piano_keys_top;
}

// The box of a label whose ink starts at left with its baseline at y.
OvScaleTextBox textBox(int left, int y, int ex, int ey, int ew, int eh)
{
    // ey counts from the baseline and is negative for ink above it, so y + ey is the top edge.
    return OvScaleTextBox{left + ex, y + ey, left + ex + ew, y + ey + eh};
}

} // namespace

// --- Ranges ---

double ovGetDataRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *dmin, double *dmax)
{
    double lo = 0.0, hi = 0.0;
    // Data with one value per sample takes its range from the amplitudes; multi-order data takes
    // it from its order axis. Without a wave both ends stay 0, and the width returned may be 0.
    if (wave && wave->num_order <= 1) {
        lo = ovGetMinAmplitude(wave);
        hi = ovGetMaxAmplitude(wave);
    } else if (wave) {
        orderAxis(wave, isLogAxis(window, wave, log_flag), &lo, &hi, 0);
    }
    if (dmin) *dmin = lo;
    if (dmax) *dmax = hi;
    return hi - lo;
}

double ovGetDataRangeDefault(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *min, double *max)
{
    double lo = 0.0, hi = 0.0;
    ovGetDataRange(window, wave, log_flag, &lo, &hi);
    // An empty range becomes 0 .. 1, so the width returned is above 0; the negated test also
    // catches NaN.
    if (!(lo < hi)) lo = 0.0, hi = 1.0;
    if (min) *min = lo;
    if (max) *max = hi;
    return hi - lo;
}

double ovGetAmplitudeRange(OvWindowRec *window, OvWaveRec *wave, int scaled, double *dmin, double *dmax)
{
    // amp_min >= amp_max stands for "no range chosen in the window", and the full data range is
    // used.
    if (!window || window->amp_min >= window->amp_max)
        return ovGetDataRange(window, wave, scaled, dmin, dmax);
    double lo = window->amp_min, hi = window->amp_max;
    if (isLogAxis(window, wave, scaled)) {
        const bool custom = hasCustomAxis(wave);
        // The chosen range is stored linear and has to become log10 here. Values below 0.5 are
        // raised to 0.5, so 0 .. 100 turns into -0.301 .. 2; with a custom axis, 0 and negative
        // values go to that axis's own lowest logarithm instead.
        auto logOf = [&](double v) {
            return custom && v <= 0.0 ? ovGetCustomXAxisLogMin(wave->custom_x_axis)
                                      : std::log10(std::max(v, 0.5));
        };
        lo = logOf(lo), hi = logOf(hi);
    }
    if (dmin) *dmin = lo;
    if (dmax) *dmax = hi;
    return hi - lo;
}

int ovGetOrderMinMax(OvWindowRec *window, OvWaveRec *wave, int log_flag, int output_linear, double *min,
                     double *max)
{
    if (!wave) return 0;
    double axis_lo = 0.0, axis_hi = 0.0, amp_lo = 0.0, amp_hi = 0.0;
    // The 1 keeps the top of the order axis at order 1 or above, so its logarithm is finite and
    // not negative.
    orderAxis(wave, log_flag != 0, &axis_lo, &axis_hi, 1);
    ovGetAmplitudeRange(window, wave, log_flag, &amp_lo, &amp_hi);
    // Both ranges are turned back to linear values before they are compared, so that they stay in
    // the same unit.
    if (log_flag == 1 && output_linear == 1) {
        axis_lo = std::pow(10.0, axis_lo), axis_hi = std::pow(10.0, axis_hi);
        amp_lo = std::pow(10.0, amp_lo), amp_hi = std::pow(10.0, amp_hi);
    }
    // The result is the part of the chosen range that the data covers. If the two do not meet, the
    // upper end is set to the lower one and the range is empty, not reversed.
    const double lo = std::max(amp_lo, axis_lo);
    if (min) *min = lo;
    if (max) *max = std::max(std::min(amp_hi, axis_hi), lo);
    return 1;
}

double ovGetOrderRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *min, double *max)
{
    double lo = 0.0, hi = 0.0;
    // The ends are handed out as linear values even with log_flag, while the return value is then
    // the width in log10.
    if (!ovGetOrderMinMax(window, wave, log_flag, 1, &lo, &hi)) return 0.0;
    if (min) *min = lo;
    if (max) *max = hi;
    const bool custom = hasCustomAxis(wave);
    if (log_flag) {
        // The lower bound keeps the logarithms finite when an end is 0. Ends of 0.5 and 256 give
        // 2.408 + 0.301 = 2.709.
        const double floor = custom ? std::pow(10.0, ovGetCustomXAxisLogMin(wave->custom_x_axis)) : 0.5;
        return std::log10(std::max(floor, hi)) - std::log10(std::max(floor, lo));
    }
    if (custom) return hi - lo;
    // Held between 1 and the number of order steps, so an empty range does not come back as 0.
    return std::max(std::min(hi - lo, static_cast<double>(wave->num_order - 1)), 1.0);
}

int ovGetXRange(OvWindowRec *window, int64_t offset, int64_t length, double *x_min, double *x_max,
                double *unit_per_sample)
{
    if (!window) return 0;
    // The range ends on its last sample, not one past it: offset 0 and length 100 give sample 99.
    const int64_t last = offset + length - 1;
    const double lo = ovSampToUnitValue(window, offset);
    const double hi = ovSampToUnitValue(window, last);
    if (x_min) *x_min = lo;
    if (x_max) *x_max = hi;
    // The value of the last sample divided by its index, which is a step only on an axis whose
    // sample 0 lies at 0: sample 200 at 0.1 gives 0.0005. With last at 0 or below there is nothing
    // to divide by, and 1 is used.
    if (unit_per_sample) *unit_per_sample = last > 0 ? hi / static_cast<double>(last) : 1.0;
    return 1;
}

double ovCalcDataFactor(OvWindowRec *window, OvWaveRec *wave, int specgram_flag, double *min_out,
                        double *max_out, int *log_flag, double min, double max)
{
    double factor = 1.0;
    int log = 0;
    if (wave && wave->num_order > 1) {
        // For multi-order data the window's setting is reported as it is; for other data the flag
        // is set to 0.
        log = window ? window->log_axis : 0;
        if (specgram_flag && !hasCustomAxis(wave)) {
            const double rate = window && window->wave ? window->wave->samp_rate : wave->samp_rate;
            // Hz per order step: 16000 samples per second and 257 orders give 8000 / 256 = 31.25.
            // A custom axis holds frequencies already and keeps factor 1. num_order > 1 rules out
            // a division by zero.
            factor = rate * 0.5 / (wave->num_order - 1);
        }
    } else if (wave && window && window->data_type == OV_WINDOW_TIME_DATA && window->config &&
               window->config->percent_amplitude) {
        // Percent of full scale, for time data only: with a full scale of 32768 the amplitude
        // 16384 is shown as 50.
        factor = 100.0 / ovGetWaveFullScale(wave);
    }
    if (log_flag) *log_flag = log;
    if (min_out) *min_out = min * factor;
    if (max_out) *max_out = max * factor;
    return factor;
}

// --- Ticks ---

double ovGetScaleTick(double width, int *pn, double data_width, double pixels_per_division)
{
    double fraction = 0.0;
    int power = 0;
    // An empty or reversed range skips the search and ends with a step of 1.
    if (data_width > 0.0) {
        const double ndiv =
            pixels_per_division > 0.0 ? std::max(std::floor(width / pixels_per_division), 2.0) : 2.0;
        // The exponent of the ideal step is split into a power of ten and a fraction that selects
        // 1, 2, 5 or 10. Example: 500 pixels at 100 per division and a range of 3 give 0.6 per
        // division, log10 -0.222.
        const double l = std::log10(data_width / ndiv);
        double whole = 0.0;
        fraction = std::modf(l, &whole);
        power = toIndex(whole);
        // modf keeps the sign, but the selection below needs a fraction from 0 to 1. For 0.6,
        // power 0 and -0.222 become -1 and 0.778, which rounds up to a step of 1. An exact 0.1
        // becomes -2 and 1.0 and comes back as 10^-1.
        if (power < 0 || fraction < 0.0) power -= 1, fraction += 1.0;
    }
    // The step is rounded up, so divisions do not get narrower than asked: 0.301 and 0.699 are
    // log10 of 2 and 5. A fraction of exactly 0 keeps mantissa 1.
    double mantissa = 1.0;
    if (fraction > 0.0 && fraction <= 0.301)
        mantissa = 2.0;
    else if (fraction > 0.301 && fraction <= 0.699)
        mantissa = 5.0;
    else if (fraction > 0.699 && fraction <= 1.0)
        power += 1;
    // Ten or more steps print with one more digit: write the step as a
    // tenth of the next power.
    if (data_width > 0.0 && std::floor(data_width / (std::pow(10.0, power) * mantissa)) * mantissa >= 10.0)
        mantissa /= 10.0, power += 1;
    // The real step is the mantissa times 10^pn, so the two belong together. After the change
    // above the mantissa can be 0.1, 0.2 or 0.5: a range of 1.2 with step 0.1 yields mantissa 0.1
    // and power 0.
    if (pn) *pn = power;
    return mantissa;
}

int ovCalcScaleTickParams(double width, double *tick, double *ntick, double *n, int *pn, double *data_width,
                          int *ndmin, double min, double max, double pixels_per_division, int *ndmax)
{
    int power = 0;
    const double mantissa = ovGetScaleTick(width, &power, max - min, pixels_per_division);
    const double step = std::pow(10.0, power) * mantissa;
    if (tick) *tick = mantissa;
    if (n) *n = std::pow(10.0, power);
    if (ntick) *ntick = step;
    if (pn) *pn = power;
    if (data_width) *data_width = max - min;
    // Floor and ceiling let the ticks enclose the range: 0.3 .. 2.2 with step 0.5 gives indices 0
    // .. 5. The outermost ticks may lie outside the band, and the drawing loops skip them.
    if (ndmin) *ndmin = toIndex(std::floor(min / step));
    if (ndmax) *ndmax = toIndex(std::ceil(max / step));
    return 1;
}

int ovCalcLogScaleTickParams(double *tick, double *ntick, double *n, int *pn, double *data_width, int *ndmin,
                             int *ndmax, double *log_min, double unit_step, double min, double max,
                             double *log_max)
{
    // Without a positive step the lowest value shown is half a unit, as on
    // the other logarithmic axes; log10 of 0 has no tick.
    const double floor = unit_step > 0.0 ? unit_step / 2 : 0.5;
    // Both ends are raised to the lowest value, so a range wholly below it becomes empty and its
    // logarithms stay finite.
    const double lo = std::log10(std::max(min, floor));
    const double hi = std::log10(std::max(max, floor));
    // A tick of 10 and a step of 1 per decade. ovFormatTickLabel adds a decimal only for ticks
    // below 1, so logarithmic labels get none extra.
    if (tick) *tick = 10.0;
    if (ntick) *ntick = 1.0;
    if (n) *n = 1.0;
    if (pn) *pn = 0;
    if (data_width) *data_width = hi - lo;
    if (ndmin) *ndmin = toIndex(std::floor(lo));
    // Floor is right for the upper end too, because the multiples 2 .. 9 belong to the decade
    // where they start: 50 .. 3000 gives decades 1 .. 3, and decade 3 reaches from 1000 to 9000.
    if (ndmax) *ndmax = toIndex(std::floor(hi));
    if (log_min) *log_min = lo;
    if (log_max) *log_max = hi;
    return 1;
}

int ovCalcScaleRangeFromTicks(int ndmin, int ndmax, double *width, double *min, double *max, double ntick)
{
    double lo = ndmin * ntick, hi = ndmax * ntick;
    // If both indices are equal the range is opened by 1 to each side, so the width is not 0.
    if (lo == hi) lo -= 1.0, hi += 1.0;
    if (min) *min = lo;
    if (max) *max = hi;
    if (width) *width = hi - lo;
    return 1;
}

double ovCalcScaleFactor(double width, double sign, int vertical, double *zero_offset, double min, double max)
{
    // An empty range would divide by zero; the factor is then the bare sign.
    const double factor = max == min ? sign : width * sign / (max - min);
    // Chooses the end of the range that lies at pixel 0. With a positive sign it is the minimum on
    // a horizontal axis (position = value * factor + offset) and the maximum on a vertical one
    // (position = offset - value * factor). Vertical example: -1 .. 1 over 200 pixels gives factor
    // 100 and offset 100, so 0 lies at 100 and 1 at the top.
    const bool at_max = (sign > 0) == (vertical != 0);
    if (zero_offset) *zero_offset = at_max ? max * factor : -min * factor;
    return factor;
}

namespace {

// Ticks and the shown range of one axis (the range in log10 on a
// logarithmic one).
void scaleTicks(double width, int log_flag, double min, double max, double unit_step, double ppd,
                double *tick, double *ntick, double *n, int *pn, int *ndmin, int *ndmax, double *lo,
                double *hi)
{
    double data_width = 0.0;
    // The logarithmic ticks come from the decades alone; width and ppd play a part on the linear
    // axis only, unit_step on the logarithmic one only.
    if (log_flag) {
        ovCalcLogScaleTickParams(tick, ntick, n, pn, &data_width, ndmin, ndmax, lo, unit_step, min, max, hi);
    } else {
        ovCalcScaleTickParams(width, tick, ntick, n, pn, &data_width, ndmin, min, max, ppd, ndmax);
        *lo = min, *hi = max;
    }
}

double linearOf(double v, int log_flag) { return log_flag ? std::pow(10.0, v) : v; }

// What sets the two axes apart: the vertical one counts from its top and,
// on an empty range, shows the range its ticks span.
struct AxisRule {
    int vertical;
    bool range_from_ticks;
};
constexpr AxisRule kHorizontalAxis = {0, false};
constexpr AxisRule kVerticalAxis = {1, true};

// The factor, offset, shown range and ticks of one axis `extent` pixels
// long; every output may be NULL.
int scaleParams(const AxisRule &axis, double sign, double extent, int log_flag, double *factor,
                double *zero_offset, double *shown_min, double *shown_max, double min, double max,
                double unit_step, double pixels_per_division, double *tick, double *ntick, double *n, int *pn,
                int *ndmin, int *ndmax)
{
    double t = 1.0, nt = 1.0, nn = 1.0, lo = min, hi = max;
    int p = 0, i0 = 0, i1 = 0;
    scaleTicks(extent, log_flag, min, max, unit_step, pixels_per_division, &t, &nt, &nn, &p, &i0, &i1, &lo,
               &hi);
    // Opens an empty vertical range before the factor is derived from it: 3.5 .. 3.5 becomes 3 ..
    // 4, while 3 .. 3, whose ticks coincide, becomes 2 .. 4.
    if (axis.range_from_ticks && !(hi - lo > 0.0)) ovCalcScaleRangeFromTicks(i0, i1, nullptr, &lo, &hi, nt);
    double offset = 0.0;
    const double f = ovCalcScaleFactor(extent, sign, axis.vertical, &offset, lo, hi);
    // The shown range goes out as linear values, but factor, offset and step still refer to log10
    // on a logarithmic axis. The inputs are copies, so a caller may pass the same variables as
    // input and as output.
    const std::pair<double *, double> reals[] = {{factor, f},
                                                 {zero_offset, offset},
                                                 {shown_min, linearOf(lo, log_flag)},
                                                 {shown_max, linearOf(hi, log_flag)},
                                                 {tick, t},
                                                 {ntick, nt},
                                                 {n, nn}};
    for (const auto &[out, value] : reals)
        if (out) *out = value;
    const std::pair<int *, int> counts[] = {{pn, p}, {ndmin, i0}, {ndmax, i1}};
    for (const auto &[out, value] : counts)
        if (out) *out = value;
    return 1;
}

} // namespace

int ovGetHScaleParams(double width, int log_flag, double *factor, double *zero_offset, double *x_min,
                      double *x_max, double min, double max, double unit_step, double pixels_per_division,
                      double *tick, double *ntick, double *n, int *pn, int *ndmin, int *ndmax)
{
    // The horizontal axis runs to the right in all cases, hence the fixed sign; an empty range is
    // left as it is.
    return scaleParams(kHorizontalAxis, 1.0, width, log_flag, factor, zero_offset, x_min, x_max, min, max,
                       unit_step, pixels_per_division, tick, ntick, n, pn, ndmin, ndmax);
}

int ovGetVScaleParams(double sign, double height, int log_flag, double *factor, double *zero_offset,
                      double *y_min, double *y_max, double min, double max, double unit_step,
                      double pixels_per_division, double *tick, double *ntick, double *n, int *pn, int *ndmin,
                      int *ndmax)
{
    // The height takes the place of the width, and the sign decides which way the values grow.
    return scaleParams(kVerticalAxis, sign, height, log_flag, factor, zero_offset, y_min, y_max, min, max,
                       unit_step, pixels_per_division, tick, ntick, n, pn, ndmin, ndmax);
}

// --- Labels and titles ---

int ovFormatTickLabel(char *buf, double tick, int pn, double value)
{
    // Returns 1 for a label in power form and 0 for a plain number. The buffer must hold
    // OV_TICK_LABEL_SIZE bytes.
    if (!buf) return 0;
    const size_t size = OV_TICK_LABEL_SIZE;
    // Zero is written without decimals, whatever the step.
    if (value == 0.0) {
        snprintf(buf, size, "0");
        return 0;
    }
    if (pn < 0) {
        // Decimals needed to show the step: pn -2 with tick 2 gives two (0.04), with tick 0.5
        // three (0.005). If more than five would be needed, the power form below is used.
        const int k = pn - (tick < 1.0 ? 1 : 0);
        if (k >= -5) {
            snprintf(buf, size, "%.*f", -k, value);
            return 0;
        }
    } else if (pn < 6) {
        // A step below 1 can occur here with pn 0, where a tick of 0.5 needs one decimal: 1.5.
        // Larger steps print whole numbers.
        snprintf(buf, size, std::pow(10.0, pn) * tick < 1.0 ? "%.1f" : "%.0f", value);
        return 0;
    }
    // The value is divided by the power that is written behind it: 3000000 with pn 6 and tick 1
    // prints as 3x10e6.
    snprintf(buf, size, tick >= 1.0 ? "%.0fx10e%.0f" : "%.1fx10e%.0f", value / std::pow(10.0, pn),
             static_cast<double>(pn));
    return 1;
}

char *ovTrimTrailingZeros(char *buf)
{
    // Only digits after a decimal point are trailing zeros: "100" stays.
    if (!buf || !strchr(buf, '.')) return buf;
    size_t len = strlen(buf);
    while (len > 1 && buf[len - 1] == '0') buf[--len] = '\0';
    // Once the zeros are gone the bare point goes too: "2.000" ends as "2", "1.500" as "1.5".
    if (len > 1 && buf[len - 1] == '.') buf[--len] = '\0';
    return buf;
}

bool ovTextBoxesOverlap(const OvScaleTextBox &a, const OvScaleTextBox &b)
{
    // Strict comparisons: boxes that merely touch do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool ovTextBoxCoversAny(const OvScaleTextBoxes &boxes, const OvScaleTextBox &box)
{
    // An empty list covers nothing, so the first label of a drawing is not held back here.
    for (const OvScaleTextBox &other : boxes)
        if (ovTextBoxesOverlap(box, other)) return true;
    return false;
}

int ovGetXAxisTitle(OvConfigRec *config, int data_type, const char **name, const char **unit)
{
    const char *n = "Time", *u = "[s]";
    // Frequency data ignores the time format; for other data the settings may be NULL, which
    // leaves seconds. The strings handed out are literals and must not be freed.
    if (data_type == OV_WINDOW_FREQUENCY_DATA) {
        n = "Frequency", u = "[Hz]";
    } else if (config && (config->time_format == 1 || config->time_format == 4)) {
        u = "[ms]";
    } else if (config && config->time_format == 2) {
        u = "[points]";
    }
    if (name) *name = n;
    if (unit) *unit = u;
    return 1;
}

int ovGetYAxisTitle(char *title, OvWindowRec *window, OvWaveRec *wave, int specgram_flag)
{
    // The buffer must hold OV_AXIS_TITLE_SIZE bytes; longer titles are cut.
    if (!title) return 0;
    const size_t size = OV_AXIS_TITLE_SIZE;
    // Multi-order data names its order axis and does not use the data type's name: in Hz for a
    // spectrogram, else as plain orders.
    if (wave && wave->num_order > 1) {
        snprintf(title, size, "%s", specgram_flag ? "Frequency [Hz]" : "Order");
        return 1;
    }
    const char *name = wave ? ovGetDataTypeName(wave) : nullptr;
    if (!name || !name[0]) name = "Amplitude";
    const char *unit = wave ? ovGetDataTypeUnit(wave, 1) : nullptr;
    if (unit && unit[0]) {
        // An amplitude given in dB is titled "Magnitude"; a name other than "Amplitude" is left
        // alone.
        if (strcmp(name, "Amplitude") == 0 && strcmp(unit, "[dB]") == 0) name = "Magnitude";
        snprintf(title, size, "%s %s", name, unit);
        return 1;
    }
    // Percent values are shown only in time windows (the data factor).
    const bool percent = window && window->config && window->config->percent_amplitude &&
                         window->data_type == OV_WINDOW_TIME_DATA;
    // Reached only when the data type brings no unit, so the percent sign does not compete with
    // one. The doubled %% prints a single one.
    snprintf(title, size, percent ? "%s [%%]" : "%s", name);
    return 1;
}

// --- Drawing ---

namespace {

// A horizontal label's text: the time code with time format 3, else the
// tick label.
void hLabelText(char *text, OvConfigRec *config, int data_type, double tick, int pn, int i, int j,
                double ntick, int log_flag)
{
    // The time code is built from i * ntick, the linear tick value. Text buffers passed in have
    // AX_TIME_STRING_SIZE bytes.
    if (data_type == OV_WINDOW_TIME_DATA && config->time_format == 3) {
        axTimeToString(AX_TIME_FORMAT_SEC | AX_TIME_FORMAT_FLAG_SEPARATED, text, i * ntick);
        ovTrimTrailingZeros(text);
    } else {
        tickLabel(text, tick, pn, i, j, ntick, log_flag);
    }
}

// The horizontal scale; without labels when labels is false (the overview
// strip writes them over its waveform afterwards).
int hScaleCore(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
               double x_offset, double y_top, double x_width, double factor, double zero_offset, double tick,
               double ntick, int pn, double pixels_per_division, double x_width_vertical_keys, double y_width,
               double y_width_horizontal_keys, double draw_min, double draw_max, int ndmin, int ndmax,
               int log_flag, int for_print, bool labels, OvScaleTextBoxes *taken)
{
    AxGraphics *g = scaleGraphics();
    // Refused before the lock is taken and before an attribute is changed, so nothing has to be
    // put back.
    if (!config || !g || tooManyTicks(ndmin, ndmax)) return 0;
    ScaleLock lock;
    const double right = x_offset + x_width;
    // The first channel gets no upper line when its band starts at the very top of the target.
    const bool top_line = !(channel == 0 && draw_min == 0);
    const bool bottom_line = y_width + draw_min >= draw_max;
    const int last_j = log_flag ? 9 : 1;
    // Pixel column of a tick. On a logarithmic axis factor and zero_offset belong to log10 values,
    // which is what tickValue delivers.
    auto xOf = [&](int i, int j) {
        return x_offset + roundHalfUp(tickValue(i, j, ntick, log_flag) * factor + zero_offset);
    };
    // On screen the band's edges are drawn in the scale colour; for print they follow further
    // down, after the switch to black.
    if (!for_print && top_line) drawLine(target, g, x_offset, draw_min, right, draw_min);
    if (config->draw_grid) {
        // The dotted type is meant for the grid alone. It is set back right after the loop, or the
        // edges and tick marks would be dotted as well.
        axSetGraphicsParams(g, "eLineType", kLineDotted, nullptr);
        for (int i = ndmin; i <= ndmax; i++)
            for (int j = 1; j <= last_j; j++) {
                const double x = xOf(i, j);
                if (x > x_offset && x < right) drawLine(target, g, x, draw_min, x, draw_max);
            }
        axSetGraphicsParams(g, "eLineType", kLineSolid, nullptr);
    }
    if (!for_print && bottom_line) drawLine(target, g, x_offset, draw_max, right, draw_max);
    // On screen the scale can be switched off, while a print goes on regardless. Colour and
    // alignment are still unchanged at this point, so the plain return is enough.
    if (!config->draw_scale && !for_print) return 1;
    if (for_print) {
        axSetGraphicsParams(g, "SForeground", "black", nullptr);
        if (top_line) drawLine(target, g, x_offset, draw_min, right, draw_min);
        if (bottom_line) drawLine(target, g, x_offset, draw_max, right, draw_max);
    }
    const bool last_channel = channel == num_channel - 1;
    const bool below = keysBelow(config, y_width_horizontal_keys);
    int label_height = 0;
    axSetGraphicsParams(g, "eStringAlignment", kAlignCentre, nullptr);
    for (int i = ndmin; i <= ndmax; i++)
        for (int j = 1; j <= last_j; j++) {
            const double x = xOf(i, j);
            // ndmin and ndmax enclose the range, so ticks beyond either end do turn up and are
            // skipped here.
            if (x < x_offset || x > right) continue;
            // Marks point into the band from both edges. A tick exactly on the band's side gets
            // none, as the frame or edge is there, but it may still get a label.
            if (x > x_offset && x < right) {
                drawLine(target, g, x, draw_min, x, draw_min + kTickMark);
                drawLine(target, g, x, draw_max, x, draw_max - kTickMark);
            }
            // The channels share one horizontal axis, so just the last one carries its labels.
            if (!labels || !last_channel || !labelWanted(j, factor, pixels_per_division, 16, 4)) continue;
            if (!for_print && x < kFirstLabelX) continue;
            char text[AX_TIME_STRING_SIZE];
            hLabelText(text, config, data_type, tick, pn, i, j, ntick, log_flag);
            int ex = 0, ey = 0, ew = 0, eh = 0, advance = 0;
            axGetStringExtent(target, g, text, &ex, &ey, &ew, &eh, &advance);
            // Kept for the print title, which is placed below the tallest label.
            label_height = std::max(label_height, eh);
            // ey is negative, so in print the top of the text lies 4 pixels below the band, and
            // below the horizontal keys if they are there. On screen the baseline stays 8 pixels
            // above the band's bottom edge.
            const double y =
                for_print ? draw_max - ey + 4 + (below ? y_width_horizontal_keys : 0) : draw_max - 8;
            const int at = toInt(for_print ? x : std::max(x, 2.0));
            if (!for_print && taken) {
                // Centred: the text starts half its advance left of x.
                const OvScaleTextBox box = textBox(at - advance / 2, toInt(y), ex, ey, ew, eh);
                // A label that would be cut at the band's sides or cover an earlier one is left
                // out; its tick mark is already drawn.
                if (box.left < x_offset || box.right > right || ovTextBoxCoversAny(*taken, box)) continue;
                // The list belongs to the caller. Passing the same one to the next scale makes
                // that scale avoid these labels too.
                taken->push_back(box);
            }
            if (for_print)
                axDrawString(target, g, at, toInt(y), text);
            else
                ovDrawScaleText(target, g, at, toInt(y), text);
        }
    // The print frames enclose all channels, from y_top to the bottom, so they are drawn once,
    // with the last channel.
    if (for_print && last_channel) {
        axSetGraphicsParams(g, "iLineWidth", 2, nullptr);
        if (x_width_vertical_keys > 0) {
            const double kx = config->vertical_piano_keys_right ? right : x_offset - x_width_vertical_keys;
            axDrawRectangle(target, g, toInt(kx), toInt(y_top), toInt(x_width_vertical_keys),
                            toInt(draw_max - y_top));
        }
        if (y_width_horizontal_keys > 0) {
            const double ky = config->horizontal_piano_keys_top ? y_top - y_width_horizontal_keys : draw_max;
            axDrawRectangle(target, g, toInt(x_offset), toInt(ky), toInt(x_width),
                            toInt(y_width_horizontal_keys));
        }
        // The outer frame takes in the horizontal keys when they lie below the band.
        const double bottom = draw_max + (below ? y_width_horizontal_keys : 0);
        axDrawRectangle(target, g, toInt(x_offset), toInt(y_top), toInt(x_width), toInt(bottom - y_top));
        const char *name = nullptr, *unit = nullptr;
        ovGetXAxisTitle(config, data_type, &name, &unit);
        char title[OV_AXIS_TITLE_SIZE];
        snprintf(title, sizeof title, "%s %s", name, unit);
        int ex = 0, ey = 0, ew = 0, eh = 0;
        axGetStringExtent(target, g, title, &ex, &ey, &ew, &eh, nullptr);
        // With ey negative the top of the title lies label_height + 11 pixels below the frame:
        // under the tick labels, with a gap.
        axDrawString(target, g, toInt(x_offset + x_width / 2), toInt(bottom - ey + label_height + 11), title);
    }
    // The next user of the shared object expects the scale colour, thin lines and left-aligned
    // text.
    axSetGraphicsParams(g, "SForeground", config->scale_fg, "iLineWidth", 1, "eStringAlignment", kAlignLeft,
                        nullptr);
    return 1;
}

// The horizontal scale on screen over samples [0, x_width) of a band.
int hScaleOnScreen(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
                   double x_width, double min, double max, double unit_step, double y_width, double draw_min,
                   double draw_max, int log_flag, bool labels)
{
    const double ppd = OV_HSCALE_PIXELS_PER_DIVISION;
    double factor = 1.0, zero_offset = 0.0, x_min = 0.0, x_max = 0.0, tick = 1.0, ntick = 1.0, n = 1.0;
    int pn = 0, ndmin = 0, ndmax = 0;
    ovGetHScaleParams(x_width, log_flag, &factor, &zero_offset, &x_min, &x_max, min, max, unit_step, ppd,
                      &tick, &ntick, &n, &pn, &ndmin, &ndmax);
    // The band starts at x 0 and has no piano keys. Without a list of taken boxes the labels are
    // not checked against each other.
    return hScaleCore(config, target, data_type, num_channel, channel, 0, 0, x_width, factor, zero_offset,
                      tick, ntick, pn, ppd, 0, y_width, 0, draw_min, draw_max, ndmin, ndmax, log_flag, 0,
                      labels, nullptr);
}

} // namespace

int ovDrawHScaleCore(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
                     double x_offset, double y_top, double x_width, double factor, double zero_offset,
                     double tick, double ntick, int pn, double pixels_per_division,
                     double x_width_vertical_keys, double y_width, double y_width_horizontal_keys,
                     double draw_min, double draw_max, int ndmin, int ndmax, int log_flag, int for_print,
                     OvScaleTextBoxes *taken)
{
    return hScaleCore(config, target, data_type, num_channel, channel, x_offset, y_top, x_width, factor,
                      zero_offset, tick, ntick, pn, pixels_per_division, x_width_vertical_keys, y_width,
                      y_width_horizontal_keys, draw_min, draw_max, ndmin, ndmax, log_flag, for_print, true,
                      taken);
}

int ovDrawVScaleCore(OvConfigRec *config, AxComponent *target, int num_channel, int channel, double x_offset,
                     double x_width, double x_width_vertical_keys, double factor, double zero_offset,
                     double tick, double ntick, int pn, double pixels_per_division,
                     double y_width_horizontal_keys, double draw_min, double draw_max, int ndmin, int ndmax,
                     const char *title, int log_flag, int for_print, OvScaleTextBoxes *taken)
{
    AxGraphics *g = scaleGraphics();
    if (!config || !g || tooManyTicks(ndmin, ndmax)) return 0;
    ScaleLock lock;
    // In print the labels and the title stand left of the keys when the keys are on the left; the
    // grid and the marks start at x_offset in both cases.
    const bool keys_left = x_width_vertical_keys > 0 && !config->vertical_piano_keys_right;
    const double left = keys_left ? x_offset - x_width_vertical_keys : x_offset;
    const double right = x_offset + x_width;
    // The pixel row of tick value 0; on a logarithmic axis that is the value 1.
    const double base = draw_min + zero_offset;
    const int last_j = log_flag ? 9 : 1;
    // Subtracted because rows count downwards: with base 100 and factor 100 the value 0.5 lies at
    // row 50.
    auto yOf = [&](int i, int j) { return roundHalfUp(base - tickValue(i, j, ntick, log_flag) * factor); };
    axSetGraphicsParams(g, "eLineType", kLineDotted, nullptr);
    if (config->draw_grid) {
        for (int i = ndmin; i <= ndmax; i++)
            for (int j = 1; j <= last_j; j++) {
                const double y = yOf(i, j);
                if (y > draw_min && y < draw_max) drawLine(target, g, x_offset, y, right, y);
            }
    } else {
        // Without a grid, one dotted line still marks the zero row, provided it lies inside the
        // band.
        const double y = roundHalfUp(base);
        if (y > draw_min && y < draw_max) drawLine(target, g, x_offset, y, right, y);
    }
    axSetGraphicsParams(g, "eLineType", kLineSolid, nullptr);
    // Here the setting counts for print too; the horizontal scale differs in this.
    if (!config->draw_scale) return 1;
    if (for_print) axSetGraphicsParams(g, "SForeground", "black", "eStringAlignment", kAlignRight, nullptr);
    const bool first_channel = channel == 0, last_channel = channel == num_channel - 1;
    int widest = 0;
    for (int i = ndmin; i <= ndmax; i++)
        for (int j = 1; j <= last_j; j++) {
            const double y = yOf(i, j);
            if (y < draw_min || y > draw_max) continue;
            // As on the horizontal scale, marks point inwards and are left out on the band's own
            // edges.
            if (y > draw_min && y < draw_max) {
                drawLine(target, g, x_offset, y, x_offset + kTickMark, y);
                drawLine(target, g, right, y, right - kTickMark, y);
            }
            if (!labelWanted(j, factor, pixels_per_division, 14, 3)) continue;
            char text[OV_TICK_LABEL_SIZE];
            tickLabel(text, tick, pn, i, j, ntick, log_flag);
            int ex = 0, ey = 0, ew = 0, eh = 0;
            axGetStringExtent(target, g, text, &ex, &ey, &ew, &eh, nullptr);
            // The widest label decides how far left the print title has to stand.
            widest = std::max(widest, ew);
            // Moves the baseline down by half the text's height above it, so the text is centred
            // on the tick, 2 pixels higher: y 100 with ey -10 gives 103.
            double baseline = y - ey / 2.0 - 2;
            if (!for_print) {
                // The descent stays inside the band too.
                baseline = std::min({std::max(baseline, draw_min - ey + 2), draw_max - 2.0,
                                     draw_max - static_cast<double>(ey + eh)});
            } else {
                // Labels near the edge between two channels are pushed back towards their own
                // band. The first channel's top label and the last one's bottom label have no
                // neighbour there and may stick out.
                if (!first_channel) baseline = std::max(baseline, draw_min - ey - 2);
                if (!last_channel) baseline = std::min(baseline, draw_max);
            }
            // In print the text is right-aligned and ends 5 pixels left of the band or its keys;
            // on screen it starts 10 pixels inside the band, past the tick mark.
            const int at = toInt(for_print ? left - 5 : x_offset + 10);
            if (!for_print && taken) {
                // A band lower than the text, or a label on another, goes
                // without it.
                const OvScaleTextBox box = textBox(at, toInt(baseline), ex, ey, ew, eh);
                if (eh > draw_max - draw_min || ovTextBoxCoversAny(*taken, box)) continue;
                // Recorded even though this scale is nearly done, because a horizontal scale drawn
                // with the same list must keep clear of it.
                taken->push_back(box);
            }
            if (for_print)
                axDrawString(target, g, at, toInt(baseline), text);
            else
                ovDrawScaleText(target, g, at, toInt(baseline), text);
        }
    // One title serves all channels. It is written with the last one, whose draw_max is the bottom
    // of the whole stack.
    if (for_print && last_channel && title && title[0]) {
        const bool keys_top = y_width_horizontal_keys > 0 && config->horizontal_piano_keys_top;
        // The middle of the stack, without the horizontal keys if they are on top: keys of 40
        // pixels and draw_max 440 give 240.
        const double y =
            keys_top ? y_width_horizontal_keys + (draw_max - y_width_horizontal_keys) / 2 : draw_max / 2;
        axSetGraphicsParams(g, "iStringRotation", 90, "eStringAlignment", kAlignCentre, nullptr);
        axDrawString(target, g, toInt(left - widest - 19), toInt(y), title);
        // The rotation has to be undone, or later text drawn with this object would be turned as
        // well.
        axSetGraphicsParams(g, "iStringRotation", 0, nullptr);
    }
    axSetGraphicsParams(g, "SForeground", config->scale_fg, "eStringAlignment", kAlignLeft, nullptr);
    return 1;
}

int ovDrawHScale(OvConfigRec *config, AxComponent *target, int data_type, int num_channel, int channel,
                 double x_width, double min, double max, double unit_step, double y_width, double draw_min,
                 double draw_max, int log_flag)
{
    return hScaleOnScreen(config, target, data_type, num_channel, channel, x_width, min, max, unit_step,
                          y_width, draw_min, draw_max, log_flag, true);
}

int ovDrawOverviewHScale(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                         int64_t length, double x_width, double y_width, double draw_min, double draw_max)
{
    if (!window || !wave) return 0;
    double x_min = 0.0, x_max = 0.0, unit_step = 1.0;
    // The strip shows the document from sample 0, whatever part the main view shows.
    ovGetXRange(window, 0, length, &x_min, &x_max, &unit_step);
    return hScaleOnScreen(window->config, target, window->data_type, wave->num_channel, channel, x_width,
                          x_min, x_max, unit_step, y_width, draw_min, draw_max, ovIsLogFrequencyAxis(window),
                          false);
}

int ovDrawOverviewHScaleLabels(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int64_t length,
                               double x_width, double draw_max)
{
    OvConfigRec *config = window ? window->config : nullptr;
    AxGraphics *g = scaleGraphics();
    OvGraphicsRec *rec = ovGetGraphicsRec();
    if (!config || !wave || !g || !config->draw_scale) return 0;
    double x_min = 0.0, x_max = 0.0, unit_step = 1.0;
    ovGetXRange(window, 0, length, &x_min, &x_max, &unit_step);
    const int log_flag = ovIsLogFrequencyAxis(window);
    const double ppd = OV_HSCALE_PIXELS_PER_DIVISION;
    double factor = 1.0, zero_offset = 0.0, tick = 1.0, ntick = 1.0, n = 1.0;
    int pn = 0, ndmin = 0, ndmax = 0;
    // These must be the same inputs ovDrawOverviewHScale uses, or the labels would not stand at
    // its tick marks.
    ovGetHScaleParams(x_width, log_flag, &factor, &zero_offset, &x_min, &x_max, x_min, x_max, unit_step, ppd,
                      &tick, &ntick, &n, &pn, &ndmin, &ndmax);
    // Checked before the lock, like the test for missing settings or graphics above.
    if (tooManyTicks(ndmin, ndmax)) return 0;
    ScaleLock lock;
    axSetGraphicsParams(g, "eStringAlignment", kAlignCentre, nullptr);
    const int last_j = log_flag ? 9 : 1;
    const int baseline = toInt(draw_max - 8);
    // The divisions keep their width in pixels while the text grows with
    // the screen's scale: a label that would come closer to the one before
    // it than half a line is not written.
    int previous_right = -(1 << 20);
    for (int i = ndmin; i <= ndmax; i++)
        for (int j = 1; j <= last_j; j++) {
            const double x = roundHalfUp(tickValue(i, j, ntick, log_flag) * factor + zero_offset);
            if (x < 0 || x > x_width || x < kFirstLabelX || !labelWanted(j, factor, ppd, 16, 4)) continue;
            char text[AX_TIME_STRING_SIZE];
            hLabelText(text, config, window->data_type, tick, pn, i, j, ntick, log_flag);
            int ex = 0, ey = 0, ew = 0, eh = 0;
            // If the text cannot be measured, it is written without the distance test and without
            // a cleared background.
            if (axGetStringExtent(target, g, text, &ex, &ey, &ew, &eh, nullptr)) {
                const int left = toInt(x) - ew / 2 + ex;
                // A label cut by the strip's right edge is not written.
                if (left + ew > x_width || left < previous_right + eh / 2) continue;
                // Only labels that are really written count, so a skipped one does not push away
                // the next. The start value lies far to the left, which lets the first label pass.
                previous_right = left + ew;
                // The waveform is already on the strip; clearing the ink's box first keeps the
                // text readable on it.
                if (rec && rec->background)
                    axFillRectangle(target, rec->background, left, baseline + ey, ew, eh);
            }
            ovDrawScaleText(target, g, toInt(x), baseline, text);
        }
    axSetGraphicsParams(g, "eStringAlignment", kAlignLeft, nullptr);
    return 1;
}

int ovDrawVScale(OvConfigRec *config, AxComponent *target, int num_channel, int channel, double sign,
                 double x_width, double keys_width, double min, double max, double data_factor,
                 double y_width, double y_width_horizontal_keys, double draw_min, double draw_max,
                 const char *title, int draw, int log_flag, double *factor, double *zero_offset)
{
    const double ppd = OV_VSCALE_PIXELS_PER_DIVISION;
    double f = 1.0, offset = 0.0, y_min = 0.0, y_max = 0.0, tick = 1.0, ntick = 1.0, n = 1.0;
    int pn = 0, ndmin = 0, ndmax = 0;
    // On a logarithmic axis the lowest value shown is half a data unit.
    ovGetVScaleParams(sign, y_width, log_flag, &f, &offset, &y_min, &y_max, min, max, data_factor, ppd, &tick,
                      &ntick, &n, &pn, &ndmin, &ndmax);
    // f counts pixels per shown unit, but the caller draws raw data. On a linear axis the product
    // gives pixels per raw unit: 2 pixels per percent and a data factor of 0.5 give 1.
    if (factor) *factor = f * data_factor;
    if (zero_offset) *zero_offset = offset;
    // With draw 0 the call is a pure calculation: the factor and the offset are set, and target
    // and title are not touched.
    if (!draw) return 1;
    const bool keys_left = config && !config->vertical_piano_keys_right;
    // x_width includes the vertical keys, so the band is narrower by their width, and it starts
    // behind them when they stand on the left.
    return ovDrawVScaleCore(config, target, num_channel, channel, keys_left ? keys_width : 0,
                            x_width - keys_width, keys_width, f, offset, tick, ntick, pn, ppd,
                            y_width_horizontal_keys, draw_min, draw_max, ndmin, ndmax, title, log_flag, 0);
}

int ovGetOverviewVScaleParams(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                              double y_width, double draw_min, double draw_max, double min, double max,
                              double *factor, double *zero_offset)
{
    if (!window || !wave) return 0;
    double scaled_min = 0.0, scaled_max = 0.0;
    int log_flag = 0;
    // The ends are scaled first (orders or percent), so the mapping agrees with the units a scale
    // would show. specgram_flag is 0: orders are not turned into Hz here.
    const double data_factor =
        ovCalcDataFactor(window, wave, 0, &scaled_min, &scaled_max, &log_flag, min, max);
    // Runs ovDrawVScale with draw 0 for its factor and offset alone; the widths of 0 matter only
    // for drawing.
    return ovDrawVScale(window->config, target, wave->num_channel, channel, window->y_sign, 0, 0, scaled_min,
                        scaled_max, data_factor, y_width, 0, draw_min, draw_max, nullptr, 0, log_flag, factor,
                        zero_offset);
}
