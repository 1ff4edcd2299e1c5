#pragma once
// Library-internal: the twiddle tables and the radix-2 kernels written once
// over the element type and the element stride (1 for separate real and
// imaginary arrays, 2 for interleaved pairs).

#include <cstdint>

namespace axdsp {

// Largest order whose twiddles are kept in the shared table; longer
// transforms compute the twiddles of their top stages per call.
constexpr int kTableOrder = 20;
constexpr int kMaxOrder = 30;

// Entry h + j holds e^(-i pi j / h) for every power of two h below size, so
// the table of an order is a prefix of every larger one. Computed in double
// and rounded once for the float copy.
struct Twiddles {
    int order;
    int size;
    double *re;
    double *im;
    float *fre;
    float *fim;
};

// Shared, built on first use under a lock and never changed afterwards:
// safe to read from any thread.
const Twiddles *twiddleTable(int order);

template <class T> const T *tableRe(const Twiddles *t);
template <class T> const T *tableIm(const Twiddles *t);
template <> inline const double *tableRe<double>(const Twiddles *t) { return t->re; }
template <> inline const double *tableIm<double>(const Twiddles *t) { return t->im; }
template <> inline const float *tableRe<float>(const Twiddles *t) { return t->fre; }
template <> inline const float *tableIm<float>(const Twiddles *t) { return t->fim; }

// Forward complex transform of 2^order points at re[k*S], im[k*S]. The
// inverse is the forward transform with the parts exchanged (conjugation on
// the way in and out), followed by the 1/n scaling.
template <class T, int S> void forwardKernel(T *re, T *im, int order);
template <class T, int S> void complexKernel(T *re, T *im, int order, int inverse);
// Packed real transform of 2^order values.
template <class T> void interleavedKernel(T *data, int order, int inverse);
template <class T> void realKernel(T *data, int order, int inverse);

} // namespace axdsp
