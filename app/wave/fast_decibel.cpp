#include "app/wave/fast_decibel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Two lanes: plain SSE2 on x86-64 and NEON elsewhere, with no ABI notes.
using Doubles = double __attribute__((vector_size(16)));
using Bits = uint64_t __attribute__((vector_size(16)));

constexpr int kLanes = 2;
// The bits of sqrt(1/2): mantissas are brought into [sqrt(1/2), sqrt(2)),
// where the series below converges fastest.
constexpr uint64_t kLowMantissa = 0x3fe6a09e667f3bcdULL;
constexpr uint64_t kExponentOne = 0x3ff0000000000000ULL;
constexpr uint64_t kExponentMask = 0xfff0000000000000ULL;
// Or'd into the bits of 2^52, a small integer becomes 2^52 + that integer.
constexpr uint64_t kTwoTo52Bits = 0x4330000000000000ULL;
constexpr double kTwoTo52 = 4503599627370496.0;
constexpr double kExponentBias = 1023.0;
constexpr double kDecibelsPerOctave = 20.0 * M_LN2 / M_LN10;
constexpr double kDecibelsPerNeper = 20.0 / M_LN10;

Doubles asDoubles(Bits bits)
{
    Doubles d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

Bits asBits(Doubles d)
{
    Bits bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

// 20 log10 x for positive normal x: x = 2^k z with z in [sqrt(1/2),
// sqrt(2)), and ln z = 2 atanh(s), s = (z - 1)/(z + 1), |s| < 0.172,
// summed to s^9; the first term left out is below 1e-9 nepers.
Doubles decibels(Doubles x)
{
    const Bits bits = asBits(x);
    const Bits shifted = bits - kLowMantissa + kExponentOne;
    const Bits biased_exponent = shifted >> 52;
    const Doubles z = asDoubles(bits - (shifted & kExponentMask) + kExponentOne);
    const Doubles k = asDoubles(biased_exponent | kTwoTo52Bits) - (kTwoTo52 + kExponentBias);
    const Doubles s = (z - 1.0) / (z + 1.0);
    const Doubles s2 = s * s;
    Doubles series = s2 * (1.0 / 9.0) + 1.0 / 7.0;
    series = series * s2 + 1.0 / 5.0;
    series = series * s2 + 1.0 / 3.0;
    series = series * s2 + 1.0;
    return k * kDecibelsPerOctave + (2.0 * kDecibelsPerNeper) * s * series;
}

// Lane by lane: a where x > limit, else b (NaN is not above).
Doubles whereAbove(Doubles x, double limit, Doubles a, Doubles b)
{
    const Doubles limits = {limit, limit};
    const auto mask = x > limits;
    Bits above;
    memcpy(&above, &mask, sizeof above);
    return asDoubles((asBits(a) & above) | (asBits(b) & ~above));
}

// The decibels of x floored; an infinite magnitude stays infinite.
Doubles flooredDecibels(Doubles x, double floor)
{
    const Doubles floors = {floor, floor};
    const Doubles infinite = {HUGE_VAL, HUGE_VAL};
    const Doubles db = decibels(whereAbove(x, floor, x, floors));
    return whereAbove(x, DBL_MAX, infinite, db);
}

} // namespace

void ovFastAmplitudeDecibels(double *values, int64_t count, double floor, double offset)
{
    if (values == nullptr || count <= 0) return;
    if (!(floor >= DBL_MIN)) floor = DBL_MIN;
    // One loop for the pairs and an odd last value, so that the lanes'
    // constants are set up once.
    for (int64_t i = 0; i < count; i += kLanes) {
        const bool pair = i + 1 < count;
        Doubles x = {values[i], pair ? values[i + 1] : floor};
        x = flooredDecibels(x, floor) - offset;
        values[i] = x[0];
        if (pair) values[i + 1] = x[1];
    }
}
