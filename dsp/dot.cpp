// The four-way inner products. Each sum keeps dot()'s eight partial sums
// (term i goes to partial sum i mod 8), added in its order at the end, so
// that the result does not depend on the vector width.

#include "dsp/dot.h"

namespace axdsp {
namespace {

typedef double V2 __attribute__((vector_size(16)));

V2 load2(const double *p)
{
    V2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Two sums side by side: eight accumulators fill the sixteen registers
// with the loads.
template <bool kShared> void dot2(const double *const *a, const double *const *b, int n, double *out)
{
    V2 zero = {0, 0};
    V2 s[2][4] = {{zero, zero, zero, zero}, {zero, zero, zero, zero}};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 2; k++)
            for (int l = 0; l < 4; l++)
                s[k][l] += load2(a[kShared ? 0 : k] + i + 2 * l) * load2(b[k] + i + 2 * l);
#pragma GCC unroll 2
    for (int k = 0; k < 2; k++) {
        V2 v = (s[k][0] + s[k][1]) + (s[k][2] + s[k][3]);
        double sum = v[0] + v[1];
        for (int j = i; j < n; j++) sum += a[kShared ? 0 : k][j] * b[k][j];
        out[k] = sum;
    }
}

template <bool kShared> void dot4Pairs(const double *const *a, const double *const *b, int n, double *out)
{
    dot2<kShared>(a, b, n, out);
    dot2<kShared>(kShared ? a : a + 2, b + 2, n, out + 2);
}

// GCC and clang accept the target attribute on a plain function; the
// processor is asked once before the first call, never through an
// ifunc resolver (which ThreadSanitizer's builds cannot run).
template <bool kShared>
__attribute__((target("avx2"))) void dot4Avx2(const double *const *a, const double *const *b, int n,
                                              double *out)
{
    typedef double V4 __attribute__((vector_size(32)));
    // lo[k] holds partial sums 0 .. 3 of sum k, hi[k] sums 4 .. 7.
    V4 zero = {0, 0, 0, 0};
    V4 lo[4] = {zero, zero, zero, zero}, hi[4] = {zero, zero, zero, zero};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        V4 a0[4], a1[4];
        for (int k = 0; k < (kShared ? 1 : 4); k++) {
            std::memcpy(&a0[k], a[k] + i, sizeof a0[k]);
            std::memcpy(&a1[k], a[k] + i + 4, sizeof a1[k]);
        }
        for (int k = 0; k < 4; k++) {
            V4 b0, b1;
            std::memcpy(&b0, b[k] + i, sizeof b0);
            std::memcpy(&b1, b[k] + i + 4, sizeof b1);
            lo[k] += a0[kShared ? 0 : k] * b0;
            hi[k] += a1[kShared ? 0 : k] * b1;
        }
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; k++) {
        // dot()'s (s0 + s1) + (s2 + s3) with s0 s1 in lo, s2 s3 in hi, then
        // lane 0 + lane 1; in registers, since a lane read from a vector
        // array would put the whole array on the stack.
        V2 s = (__builtin_shufflevector(lo[k], lo[k], 0, 1) + __builtin_shufflevector(lo[k], lo[k], 2, 3)) +
               (__builtin_shufflevector(hi[k], hi[k], 0, 1) + __builtin_shufflevector(hi[k], hi[k], 2, 3));
        double sum = s[0] + s[1];
        for (int j = i; j < n; j++) sum += a[kShared ? 0 : k][j] * b[k][j];
        out[k] = sum;
    }
}

constexpr Dot4Kernels kBaseline = {dot4Pairs<false>, dot4Pairs<true>};
constexpr Dot4Kernels kAvx2 = {dot4Avx2<false>, dot4Avx2<true>};

const Dot4Kernels &pickDot4()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? kAvx2 : kBaseline;
}

} // namespace

const Dot4Kernels &dot4Baseline() { return kBaseline; }

const Dot4Kernels &dot4Kernels()
{
    static const Dot4Kernels &kernels = pickDot4();
    return kernels;
}

} // namespace axdsp
