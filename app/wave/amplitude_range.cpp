/*
 * Keeps a wave's smallest and largest sample value in one of three pairs of fields, picked by the
 * bytes per sample. Storing and reading make the same choice, so a change to one switch must be
 * made in the other. The getters take the wave mutex, while resetting and storing take no lock
 * themselves. The scans over value arrays return what they find and leave the stored range alone.
 */
#include "app/wave/amplitude_range.h"

#include <cmath>
#include <utility>

#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "base/numeric.h"

int ovResetAmplitudeRange(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    // Each pair is left inverted, so the range reads as unknown whichever format is asked for.
    wave->min16 = 0;
    wave->max16 = -1;
    wave->min32 = 0;
    wave->max32 = -1;
    wave->min_d = 0.0;
    wave->max_d = -1.0;
    wave->amp_range_valid = 0;
    return 1;
}

// A generation on a worker finds the range while the window draws: the
// range is read under the wave mutex, as it is written.
int ovIsAmplitudeRangeValid(OvWaveRec *wave)
{
    if (wave == nullptr) return 0;
    // The two getters below lock the same wave again, so this mutex must be one its holder can
    // lock repeatedly.
    ovLockMutex(wave);
    const bool valid = !ovIsWaveNone(wave) && wave->amp_range_valid != 0 &&
                       ovGetMinAmplitude(wave) <= ovGetMaxAmplitude(wave);
    ovUnlockMutex(wave);
    return valid ? 1 : 0;
}

// Leaves amp_range_valid as it was; whoever stores a range marks it. Integer bounds saturate after
// rounding: 40000.0 is kept as 32767 in the 16-bit pair.
int ovSetAmplitudeRange(OvWaveRec *wave, double min, double max)
{
    if (wave == nullptr) return 0;
    switch (ovGetSampleBytes(wave)) {
    case 8:
        wave->min_d = min;
        wave->max_d = max;
        break;
    case 4:
        wave->min32 = axSaturateToInt32(axRound(min));
        wave->max32 = axSaturateToInt32(axRound(max));
        break;
    default:
        wave->min16 = axSaturateToInt16(axRound(min));
        wave->max16 = axSaturateToInt16(axRound(max));
        break;
    }
    return 1;
}

namespace {

double boundOf(OvWaveRec *wave, bool upper)
{
    if (wave == nullptr) return 0.0;
    ovLockMutex(wave);
    double bound = 0.0;
    if (!ovIsWaveNone(wave)) {
        switch (ovGetSampleBytes(wave)) {
        case 8: bound = upper ? wave->max_d : wave->min_d; break;
        case 4: bound = upper ? wave->max32 : wave->min32; break;
        default: bound = upper ? wave->max16 : wave->min16; break;
        }
    }
    ovUnlockMutex(wave);
    return bound;
}

} // namespace

double ovGetMinAmplitude(OvWaveRec *wave) { return boundOf(wave, false); }

double ovGetMaxAmplitude(OvWaveRec *wave) { return boundOf(wave, true); }

double ovGetAbsMaxAmplitude(OvWaveRec *wave)
{
    return std::fmax(std::fabs(ovGetMinAmplitude(wave)), std::fabs(ovGetMaxAmplitude(wave)));
}

int ovScaleAmplitudeRange(OvWaveRec *dest, OvWaveRec *src, double gain)
{
    if (dest == nullptr || src == nullptr) return 0;
    double min = ovGetMinAmplitude(src) * gain;
    double max = ovGetMaxAmplitude(src) * gain;
    // Without the swap a negative gain would invert a known range: -3 .. 5 times -2 gives 6 ..
    // -10, stored as -10 .. 6.
    if (gain < 0.0) std::swap(min, max);
    ovSetAmplitudeRange(dest, min, max);
    // The flag is copied because order alone can be lost: an unknown 0 .. -1 times 0.25 rounds to
    // 0 .. 0 in an integer format.
    dest->amp_range_valid = src->amp_range_valid;
    return 1;
}

int ovGetMinMaxOfValues(OvWaveRec *wave, int channel, int order, const void *values, int64_t points,
                        double *min, double *max, int64_t *min_pos, int64_t *max_pos)
{
    if (wave == nullptr || values == nullptr || points < 1) return 0;
    double low = 0.0;
    double high = 0.0;
    int64_t low_pos = 0;
    int64_t high_pos = 0;
    for (int64_t p = 0; p < points; p++) {
        double v = ovGetValueAt(wave, values, channel, order, p);
        // Point 0 seeds both bounds, and the strict comparisons keep the first of equal values: 2,
        // 5, 5, 1 gives the maximum 5 at position 1.
        if (p == 0 || v < low) {
            low = v;
            low_pos = p;
        }
        if (p == 0 || v > high) {
            high = v;
            high_pos = p;
        }
    }
    if (min != nullptr) *min = low;
    if (max != nullptr) *max = high;
    if (min_pos != nullptr) *min_pos = low_pos;
    if (max_pos != nullptr) *max_pos = high_pos;
    return 1;
}

int ovGetMinMaxOfBuffer(OvWaveRec *wave, int channel, int order, double *min, double *max, int64_t *min_pos,
                        int64_t *max_pos)
{
    if (wave == nullptr) return 0;
    return ovGetMinMaxOfValues(wave, channel, order, wave->buf, wave->buf_length, min, max, min_pos, max_pos);
}
