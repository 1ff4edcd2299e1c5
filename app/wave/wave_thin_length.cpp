#include "app/wave/wave_thin_length.h"

#include <algorithm>
#include <cmath>

#include "app/wave/engine_state.h"

namespace {

constexpr int kDefaultPointLimit = 16384;
// A run of at least this many pairs per peak block is worth reading from
// the peak file.
constexpr int64_t kPeakCandidateMin = 5;

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

int pointLimitOf(const OvWaveRec *wave)
{
    const OvWaveStateRec *state = wave->wave_state;
    return state != nullptr && state->point_limit > 0 ? state->point_limit : kDefaultPointLimit;
}

// How many display pairs of the peak file's factor a block covers before
// the peak file pays for itself.
int64_t peakWorthFactor(const OvWaveRec *wave)
{
    bool one_order = wave->num_order < 2;
    if (wave->detail_flag == 1) return one_order ? 32 : 2;
    return one_order ? 64 : 4;
}

} // namespace

int64_t getInitThinLength(OvWaveRec *wave, int64_t length)
{
    if (wave == nullptr || length <= 0) return 1;
    double weight = 0.3 * wave->num_order + 0.7;
    auto t = static_cast<int64_t>(std::ceil(weight * static_cast<double>(length) / pointLimitOf(wave)));
    t = std::min(t, ceilDiv(length, wave->detail_flag == 1 ? 1024 : 512));
    if (wave->peak_thin_length > 1 && t > kPeakCandidateMin &&
        t * peakWorthFactor(wave) >= wave->peak_thin_length) {
        t = std::max(t, wave->peak_thin_length);
    }
    return t < 2 ? 1 : t;
}

int64_t ovGetThinLengthFor(OvWaveRec *wave, int64_t length)
{
    if (wave != nullptr && wave->custom_x_axis != nullptr) return 1;
    return getInitThinLength(wave, length);
}

int64_t ovGetThinReadLength(OvWaveRec *wave, int64_t length, int64_t thin_length, int64_t *read_length)
{
    if (wave != nullptr && wave->custom_x_axis == nullptr && thin_length <= 0) {
        thin_length = ovGetThinLengthFor(wave, length);
    }
    if (wave == nullptr || wave->custom_x_axis != nullptr || thin_length <= 1) {
        if (read_length != nullptr) *read_length = length;
        return 1;
    }
    if (read_length != nullptr) *read_length = 2 * ceilDiv(std::max<int64_t>(length, 0), 2 * thin_length);
    return thin_length;
}
