#pragma once
// Library-internal: the inner product of the direct-form filters.

#include <cstring>

namespace axdsp {

inline double dot(const double *a, const double *b, int n)
{
    // Two-lane vectors in four independent sums: the hot loop of every
    // conversion, kept free of a dependency chain between the lanes.
    typedef double V2 __attribute__((vector_size(16)));
    V2 s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        V2 a0, a1, a2, a3, b0, b1, b2, b3;
        std::memcpy(&a0, a + i, 16);
        std::memcpy(&a1, a + i + 2, 16);
        std::memcpy(&a2, a + i + 4, 16);
        std::memcpy(&a3, a + i + 6, 16);
        std::memcpy(&b0, b + i, 16);
        std::memcpy(&b1, b + i + 2, 16);
        std::memcpy(&b2, b + i + 4, 16);
        std::memcpy(&b3, b + i + 6, 16);
        s0 += a0 * b0;
        s1 += a1 * b1;
        s2 += a2 * b2;
        s3 += a3 * b3;
    }
    V2 s = (s0 + s1) + (s2 + s3);
    double sum = s[0] + s[1];
    for (; i < n; i++) sum += a[i] * b[i];
    return sum;
}

// Four inner products of n terms at once, out[k] = dot(a[k], b[k], n) to
// the last bit: the four run side by side, so that their sums overlap
// instead of each waiting on its own chain of additions.
typedef void (*Dot4Fn)(const double *const *a, const double *const *b, int n, double *out);

struct Dot4Kernels {
    Dot4Fn distinct;
    // a[0] for every k (one filter row over four stretches of signal): the
    // row is read once for the four.
    Dot4Fn shared;
};

// Two-lane vectors, on every x86-64 processor.
const Dot4Kernels &dot4Baseline();
// The widest form the processor runs (four-lane vectors with AVX2).
const Dot4Kernels &dot4Kernels();

} // namespace axdsp
