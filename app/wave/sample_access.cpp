/*
 * Maps a bit width to its value scale, and reads and writes single values in buffers of
 * interleaved samples. The wrappers for a wave's own buffers supply the buffer and its length to a
 * common getter or setter, which checks the position, computes one index and loads or stores by
 * sample size. Integer stores are clipped first and may set the wave's overflow flag, while
 * doubles go in unchanged.
 */
#include "app/wave/sample_access.h"

#include <cmath>
#include <cstring>

#include "app/wave/wave_access.h"
#include "base/debug.h"
#include "base/numeric.h"

namespace {

struct SampleRange {
    int max_bits; // the widest bits of this class
    double highest;
};

// Each class keeps its own scale: 17 to 24 bits on the 24-bit scale, 25 to
// 32 bits on the 32-bit scale. Clipping is symmetric (-highest .. highest),
// so that an inverted or mirrored sample always fits; the out-of-range test
// admits the full two's-complement range of the scale.
constexpr SampleRange kSampleRanges[] = {
    {16, 32767.0},
    {24, 8388607.0},
    {32, 2147483647.0},
};

// The first class wide enough wins, so the table must stay in ascending order: 20 bits passes over
// 16 and lands on 24. Null means above 32 bits, where no scale applies.
const SampleRange *rangeOf(int bits)
{
    for (const SampleRange &range : kSampleRanges) {
        if (bits <= range.max_bits) return &range;
    }
    return nullptr;
}

int64_t valueIndex(const OvWaveRec *wave, int channel, int order, int64_t position)
{
    if (channel < 0 || channel >= wave->num_channel) channel = 0;
    if (order < 0 || order >= wave->num_order) order = 0;
    return (position * wave->num_channel + channel) * wave->num_order + order;
}

// memcpy because a buffer passed as void promises no alignment for T.
template <typename T> T load(const void *buffer, int64_t index)
{
    T v;
    memcpy(&v, static_cast<const char *>(buffer) + index * static_cast<int64_t>(sizeof(T)), sizeof v);
    return v;
}

template <typename T> void store(void *buffer, int64_t index, T v)
{
    memcpy(static_cast<char *>(buffer) + index * static_cast<int64_t>(sizeof(T)), &v, sizeof v);
}

// The sample size comes from the wave, so whichever buffer is passed must hold the wave's own
// format.
double loadValue(OvWaveRec *wave, const void *buffer, int64_t index)
{
    switch (ovGetSampleBytes(wave)) {
    case 8: return load<double>(buffer, index);
    case 4: return load<int32_t>(buffer, index);
    default: return load<int16_t>(buffer, index);
    }
}

} // namespace

int ovGetContainerBits(int bits)
{
    if (bits <= 16 || bits > 32) return bits;
    return bits <= 24 ? 24 : 32;
}

double ovGetMaxSampleValue(int bits)
{
    const SampleRange *range = rangeOf(bits);
    return range != nullptr ? range->highest : 1.0;
}

// One more than the largest value, which is the size of the two's-complement negative limit: 32768
// for 16 bits, against 32767 above.
double ovGetFullScaleValue(int bits)
{
    const SampleRange *range = rangeOf(bits);
    return range != nullptr ? range->highest + 1.0 : 1.0;
}

double ovGetClippedValue(int bits, int *overflow, double value)
{
    const SampleRange *range = rangeOf(bits);
    if (range == nullptr) return value;
    // NaN fails both comparisons, so it falls through to the overflow branch and comes out as 0.
    // For 16 bits, -32768 also counts as a clip here and becomes -32767.
    if (value >= -range->highest && value <= range->highest) return axRound(value);
    if (overflow != nullptr) *overflow = 1;
    axDebug(80, "ovGetClippedValue", "overflow\n");
    if (std::isnan(value)) return 0.0;
    return value < 0.0 ? -range->highest : range->highest;
}

int ovIsOutOfRange(int bits, double value)
{
    const SampleRange *range = rangeOf(bits);
    if (range == nullptr) return 0;
    // Wider by one at the bottom than the clipping test: for 16 bits -32768 passes and -32769 does
    // not. NaN compares false both times and gives 0.
    return value < -range->highest - 1.0 || value > range->highest ? 1 : 0;
}

int ovGetValue(OvWaveRec *wave, int channel, int order, int64_t position, int64_t length, const void *buffer,
               double *value)
{
    // Cleared first, so that every refusal leaves 0 behind instead of an old value.
    if (value != nullptr) *value = 0.0;
    if (wave == nullptr || ovIsWaveNone(wave) || buffer == nullptr || position < 0 || position >= length)
        return 0;
    double v = loadValue(wave, buffer, valueIndex(wave, channel, order, position));
    if (value != nullptr) *value = v;
    return 1;
}

double ovGetValueAt(OvWaveRec *wave, const void *buffer, int channel, int order, int64_t position)
{
    if (wave == nullptr || buffer == nullptr || position < 0) return 0.0;
    return loadValue(wave, buffer, valueIndex(wave, channel, order, position));
}

int ovGetDataValue(OvWaveRec *wave, int channel, int order, int64_t position, double *value)
{
    if (wave == nullptr) {
        if (value != nullptr) *value = 0.0;
        return 0;
    }
    return ovGetValue(wave, channel, order, position, wave->length, wave->data, value);
}

// A refused read gives 0, which the caller cannot tell from a sample that is 0.
double ovGetBufferValue(OvWaveRec *wave, int channel, int order, int64_t position)
{
    double value = 0.0;
    if (wave != nullptr) ovGetValue(wave, channel, order, position, wave->buf_length, wave->buf, &value);
    return value;
}

int ovGetPeakBufferValue(OvWaveRec *wave, int channel, int order, int64_t position, double *value)
{
    if (value != nullptr) *value = 0.0;
    // A thin length of 0 would divide by zero, and a position such as -5 could round to entry 0
    // and pass the later check. With 256 points per entry, position 1000 reads entry 3.
    if (wave == nullptr || wave->peak_buf == nullptr || wave->peak_buf_thin_length < 1 || position < 0)
        return 0;
    return ovGetValue(wave, channel, order, position / wave->peak_buf_thin_length, wave->peak_buf_length,
                      wave->peak_buf, value);
}

int ovSetValue(OvWaveRec *wave, int channel, int order, int64_t position, int64_t length, void *buffer,
               double value)
{
    if (wave == nullptr || buffer == nullptr || position < 0 || position >= length) return 0;
    int64_t index = valueIndex(wave, channel, order, position);
    int bytes = ovGetSampleBytes(wave);
    if (bytes == 8) {
        store<double>(buffer, index, value);
        return 1;
    }
    double clipped = ovGetClippedValue(wave->samp_bit, &wave->overflow, value);
    if (bytes == 4) {
        store<int32_t>(buffer, index, axSaturateToInt32(clipped));
    } else {
        store<int16_t>(buffer, index, axSaturateToInt16(clipped));
    }
    return 1;
}

// Writes order 0 only, unlike the buffer version below.
int ovSetDataValue(OvWaveRec *wave, int channel, int64_t position, double value)
{
    if (wave == nullptr) return 0;
    return ovSetValue(wave, channel, 0, position, wave->length, wave->data, value);
}

int ovSetBufferValue(OvWaveRec *wave, int channel, int order, int64_t position, double value)
{
    if (wave == nullptr) return 0;
    return ovSetValue(wave, channel, order, position, wave->buf_length, wave->buf, value);
}
