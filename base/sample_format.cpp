/*
 * Converts arrays of samples between their storage form, picked by bit count, and doubles, scaling
 * by a weight on the way. Reading goes through axSamplesToDouble and loadSample, writing through
 * writeSamples and storeSample. Both directions ask storageOf for the element type, so they agree
 * on the layout of a buffer. The normalized forms fold axGetDoubleNormalizeFactor into the weight
 * and reuse the same loops. No state is kept between calls.
 */
#include "base/sample_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/debug.h"
#include "base/numeric.h"

namespace {

enum class Storage { Int16, Int32, Float, Double };

Storage storageOf(int bits)
{
    if (bits < 24) return Storage::Int16;
    if (bits <= 32) return Storage::Int32;
    if (bits < 64) return Storage::Float;
    return Storage::Double;
}

struct ClipRange {
    double low, high;
};

// Limits are in storage units, after the weight. From 24 to 31 bits they are narrower than the
// int32_t that holds the sample: at 24 bits 9000000.0 becomes 8388607.0, which the saturation in
// storeSample would let through.
ClipRange clipRangeOf(int bits)
{
    if (bits >= 33) return {-1.0, 1.0};
    if (bits < 24) return {-32768.0, 32767.0};
    if (bits < 32) return {-8388608.0, 8388607.0};
    return {-2147483648.0, 2147483647.0};
}

double clamp(double v, ClipRange range)
{
    if (v < range.low) return range.low;
    if (v > range.high) return range.high;
    return v;
}

bool isPlainCopy(int bits, double weight) { return bits >= 64 && weight == 1.0; }

// Integer stores round half up and saturate at the storage range, so a
// full-scale positive never wraps to the negative peak.
void storeSample(void *dst, int i, int bits, double v)
{
    switch (storageOf(bits)) {
    case Storage::Int16: static_cast<int16_t *>(dst)[i] = axSaturateToInt16(axRound(v)); break;
    case Storage::Int32: static_cast<int32_t *>(dst)[i] = axSaturateToInt32(axRound(v)); break;
    case Storage::Float: static_cast<float *>(dst)[i] = static_cast<float>(v); break;
    case Storage::Double: static_cast<double *>(dst)[i] = v; break;
    }
}

double loadSample(const void *src, int i, int bits)
{
    switch (storageOf(bits)) {
    case Storage::Int16: return static_cast<const int16_t *>(src)[i];
    case Storage::Int32: return static_cast<const int32_t *>(src)[i];
    case Storage::Float: return static_cast<const float *>(src)[i];
    case Storage::Double: return static_cast<const double *>(src)[i];
    }
    return 0.0;
}

int writeSamples(const double *src, int n, void *dst, int bits, double weight, bool clip)
{
    if (src == nullptr || dst == nullptr || n <= 0) return 0;
    if (isPlainCopy(bits, weight)) {
        memmove(dst, src, static_cast<size_t>(n) * sizeof(double));
        return n;
    }
    ClipRange range = clipRangeOf(bits);
    for (int i = 0; i < n; i++) {
        double v = src[i] * weight;
        if (clip) v = clamp(v, range);
        storeSample(dst, i, bits, v);
    }
    return n;
}

} // namespace

// 33 to 63 bits are 4 bytes: the converters store floats there, and callers size their buffers by it.
int axGetSampleByteFromBits(int bits, int *is_float)
{
    // Set for doubles too, so a caller needs the returned size to tell them from floats; size 4
    // with 0 here means int32_t.
    if (is_float != nullptr) *is_float = bits > 32 ? 1 : 0;
    if (bits < 24) return 2;
    if (bits < 64) return 4;
    return 8;
}

// The factor is the size of the negative peak, so at 16 bits -32768 maps to exactly -1.0 and 32767
// to just under 1.0. Float and double storage is taken as normalized already and gets 1.0.
double axGetDoubleNormalizeFactor(int bits)
{
    double factor;
    if (bits < 8)
        factor = 1.0;
    else if (bits < 16)
        factor = 128.0;
    else if (bits < 24)
        factor = 32768.0;
    else if (bits < 32)
        factor = 8388608.0;
    else if (bits == 32)
        factor = 2147483648.0;
    else
        factor = 1.0;
    axDebug(50, "axGetDoubleNormalizeFactor", "factor = %f\n", factor);
    return factor;
}

int axSamplesToDouble(const void *src, int n, double *dst, int bits, double weight)
{
    if (src == nullptr || dst == nullptr || n <= 0) return 0;
    if (isPlainCopy(bits, weight)) {
        memmove(dst, src, static_cast<size_t>(n) * sizeof(double));
        return n;
    }
    // Runs upward, so dst must not share memory with a narrower src: writing dst[0] alone would
    // cover the first four int16_t samples.
    for (int i = 0; i < n; i++) dst[i] = loadSample(src, i, bits) * weight;
    return n;
}

// Divides by the factor: at 16 bits with weight 1.0, 16384 gives 0.5.
int axSamplesToNormalizedDouble(const void *src, int n, double *dst, int bits, double weight)
{
    return axSamplesToDouble(src, n, dst, bits, weight / axGetDoubleNormalizeFactor(bits));
}

int axDoubleToSamples(const double *src, int n, void *dst, int bits, double weight)
{
    return writeSamples(src, n, dst, bits, weight, false);
}

// The weight divides here, undoing axSamplesToNormalizedDouble called with the same weight, and so
// must not be zero. At 16 bits with weight 2.0, 16384 reads as 1.0 and is written back as 1.0 *
// 32768 / 2 = 16384.
int axNormalizedDoubleToSamples(const double *src, int n, void *dst, int bits, double weight)
{
    return writeSamples(src, n, dst, bits, axGetDoubleNormalizeFactor(bits) / weight, false);
}

int axDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight)
{
    return writeSamples(src, n, dst, bits, weight, true);
}

int axNormalizedDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight)
{
    return writeSamples(src, n, dst, bits, axGetDoubleNormalizeFactor(bits) / weight, true);
}

// This and the entry points below forward their arguments unchanged, so a change to the first form
// reaches both.
int axSamplesToDouble2(const void *src, int n, double *dst, int bits, double weight)
{
    return axSamplesToDouble(src, n, dst, bits, weight);
}

int axSamplesToNormalizedDouble2(const void *src, int n, double *dst, int bits, double weight)
{
    return axSamplesToNormalizedDouble(src, n, dst, bits, weight);
}

int axDoubleToSamples2(const double *src, int n, void *dst, int bits, double weight)
{
    return axDoubleToSamples(src, n, dst, bits, weight);
}

int axNormalizedDoubleToSamples2(const double *src, int n, void *dst, int bits, double weight)
{
    return axNormalizedDoubleToSamples(src, n, dst, bits, weight);
}

int axDoubleToSamplesClip2(const double *src, int n, void *dst, int bits, double weight)
{
    return axDoubleToSamplesClip(src, n, dst, bits, weight);
}

int axNormalizedDoubleToSamplesClip2(const double *src, int n, void *dst, int bits, double weight)
{
    return axNormalizedDoubleToSamplesClip(src, n, dst, bits, weight);
}
