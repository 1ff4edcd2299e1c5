#include "app/wave/fast_decibel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "dsp/cpu_lanes.h"

namespace {

// Two lanes everywhere: plain SSE2 on x86-64 and NEON elsewhere. On x86-64
// processors with AVX2 the same steps run four lanes wide, and eight with
// AVX-512; every step is one IEEE operation per lane (no fused
// multiply-add), so all widths give the same bits.
using Doubles = double __attribute__((vector_size(16)));
using Bits = uint64_t __attribute__((vector_size(16)));
using WideDoubles = double __attribute__((vector_size(32)));
using WideBits = uint64_t __attribute__((vector_size(32)));
using WidestDoubles = double __attribute__((vector_size(64)));
using WidestBits = uint64_t __attribute__((vector_size(64)));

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

// The steps are always inlined into the loop that calls them: a four-lane
// vector never crosses a function boundary, so how one is passed (which
// would depend on the instruction set) never matters.
#define AX_LANE_STEP [[gnu::always_inline]] inline
#pragma GCC diagnostic ignored "-Wpsabi"

template <class To, class From> AX_LANE_STEP To bitCast(const From &from)
{
    To to;
    memcpy(&to, &from, sizeof to);
    return to;
}

// Every lane value: 0 + value is value, whatever value is.
template <class D> AX_LANE_STEP D splat(double value)
{
    const D zero = {};
    return zero + value;
}

// 20 log10 x for positive normal x: x = 2^k z with z in [sqrt(1/2),
// sqrt(2)), and ln z = 2 atanh(s), s = (z - 1)/(z + 1), |s| < 0.172,
// summed to s^9; the first term left out is below 1e-9 nepers.
template <class D, class B> AX_LANE_STEP D decibels(const D &x)
{
    const B bits = bitCast<B>(x);
    const B shifted = bits - kLowMantissa + kExponentOne;
    const B biased_exponent = shifted >> 52;
    const D z = bitCast<D>(bits - (shifted & kExponentMask) + kExponentOne);
    const D k = bitCast<D>(biased_exponent | kTwoTo52Bits) - (kTwoTo52 + kExponentBias);
    const D s = (z - 1.0) / (z + 1.0);
    const D s2 = s * s;
    D series = s2 * (1.0 / 9.0) + 1.0 / 7.0;
    series = series * s2 + 1.0 / 5.0;
    series = series * s2 + 1.0 / 3.0;
    series = series * s2 + 1.0;
    return k * kDecibelsPerOctave + (2.0 * kDecibelsPerNeper) * s * series;
}

// Lane by lane: a where x > limit, else b (NaN is not above).
template <class D, class B> AX_LANE_STEP D whereAbove(const D &x, double limit, const D &a, const D &b)
{
    const B above = bitCast<B>(x > splat<D>(limit));
    return bitCast<D>((bitCast<B>(a) & above) | (bitCast<B>(b) & ~above));
}

// The decibels of x floored, less offset; an infinite magnitude stays
// infinite.
template <class D, class B> AX_LANE_STEP D flooredDecibels(const D &x, double floor, double offset)
{
    const D floors = splat<D>(floor);
    const D infinite = splat<D>(HUGE_VAL);
    const D db = decibels<D, B>(whereAbove<D, B>(x, floor, x, floors));
    return whereAbove<D, B>(x, DBL_MAX, infinite, db) - offset;
}

// Whole vectors straight from and to the values; the values left at the
// end go through a vector padded with the floor.
template <class D, class B>
AX_LANE_STEP void decibelsOf(double *values, int64_t count, double floor, double offset)
{
    constexpr int64_t kLanes = sizeof(D) / sizeof(double);
    int64_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        D x;
        memcpy(&x, values + i, sizeof x);
        x = flooredDecibels<D, B>(x, floor, offset);
        memcpy(values + i, &x, sizeof x);
    }
    if (i == count) return;
    double tail[kLanes];
    for (int64_t j = 0; j < kLanes; j++) tail[j] = i + j < count ? values[i + j] : floor;
    D x;
    memcpy(&x, tail, sizeof x);
    x = flooredDecibels<D, B>(x, floor, offset);
    memcpy(tail, &x, sizeof x);
    std::copy(tail, tail + (count - i), values + i);
}

#undef AX_LANE_STEP

#if defined(__x86_64__)
__attribute__((target("avx2"))) void wideDecibels(double *values, int64_t count, double floor, double offset)
{
    decibelsOf<WideDoubles, WideBits>(values, count, floor, offset);
}

__attribute__((target("avx512f"))) void widestDecibels(double *values, int64_t count, double floor,
                                                       double offset)
{
    decibelsOf<WidestDoubles, WidestBits>(values, count, floor, offset);
}
#endif

} // namespace

int ovFastAmplitudeDecibelsInLanes(double *values, int64_t count, double floor, double offset, int lanes)
{
    if (lanes != 2 && lanes != 4 && lanes != 8) return 0;
    if (lanes > axWidestDoubleLanes()) return 0;
    if (values == nullptr || count <= 0) return 1;
    if (!(floor >= DBL_MIN)) floor = DBL_MIN;
#if defined(__x86_64__)
    if (lanes == 8) {
        widestDecibels(values, count, floor, offset);
        return 1;
    }
    if (lanes == 4) {
        wideDecibels(values, count, floor, offset);
        return 1;
    }
#endif
    decibelsOf<Doubles, Bits>(values, count, floor, offset);
    return 1;
}

void ovFastAmplitudeDecibels(double *values, int64_t count, double floor, double offset)
{
    ovFastAmplitudeDecibelsInLanes(values, count, floor, offset, axWidestDoubleLanes());
}
