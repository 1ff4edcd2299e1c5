#pragma once
// Library-internal: the traits that tell the four matrix types apart and
// the element helpers every operation shares. Each operation is written
// once as a template over these; the named functions are thin typed entries.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "base/memory.h"
#include "base/numeric.h"
#include "matrix/matrix.h"
#include "vector/vector.h"

namespace axmat {

template <class M> struct Traits;

template <> struct Traits<DMatrix> {
    using Elem = double;
    using Vec = DVector;
    using List = DMatrices;
    static double **alloc2(int r, int c) { return xaxDMatAlloc(r, c); }
    static void free2(double **p) { axDMatFree(p); }
    static DVector *valloc(int n) { return xdvalloc(n); }
    static void vfree(DVector *v) { xdvfree(v); }
    static double *vialloc(DVector *v) { return dvialloc(v); }
};

template <> struct Traits<FMatrix> {
    using Elem = float;
    using Vec = FVector;
    using List = FMatrices;
    static float **alloc2(int r, int c) { return xaxFMatAlloc(r, c); }
    static void free2(float **p) { axFMatFree(p); }
    static FVector *valloc(int n) { return xfvalloc(n); }
    static void vfree(FVector *v) { xfvfree(v); }
    static float *vialloc(FVector *v) { return fvialloc(v); }
};

template <> struct Traits<LMatrix> {
    using Elem = int32_t;
    using Vec = LVector;
    using List = LMatrices;
    static int32_t **alloc2(int r, int c) { return xaxLMatAlloc(r, c); }
    static void free2(int32_t **p) { axLMatFree(p); }
    static LVector *valloc(int n) { return xlvalloc(n); }
    static void vfree(LVector *v) { xlvfree(v); }
    static int32_t *vialloc(LVector *v) { return lvialloc(v); }
};

template <> struct Traits<SMatrix> {
    using Elem = int16_t;
    using Vec = SVector;
    using List = SMatrices;
    static int16_t **alloc2(int r, int c) { return xaxSMatAlloc(r, c); }
    static void free2(int16_t **p) { axSMatFree(p); }
    static SVector *valloc(int n) { return xsvalloc(n); }
    static void vfree(SVector *v) { xsvfree(v); }
    static int16_t *vialloc(SVector *v) { return svialloc(v); }
};

template <class M> using Elem = typename Traits<M>::Elem;
template <class M> using Vec = typename Traits<M>::Vec;
template <class M> constexpr bool isInteger = std::is_integral_v<Elem<M>>;

// The library's small constant, 2^-52.
constexpr double kEpsilon = 2.220446049250313e-16;

// A value formed in double precision stored in the element type: integers
// are cut toward zero and saturate, floats round to nearest.
template <class E> E storeTrunc(double value)
{
    if constexpr (std::is_same_v<E, int32_t>)
        return axSaturateToInt32(value);
    else if constexpr (std::is_same_v<E, int16_t>)
        return axSaturateToInt16(value);
    else
        return static_cast<E>(value);
}

// Integer sums and negations stick at the ends of the element range
// instead of overflowing.
template <class E> E addElem(E a, E b)
{
    if constexpr (std::is_integral_v<E>)
        return static_cast<E>(std::clamp<int64_t>(static_cast<int64_t>(a) + b, std::numeric_limits<E>::min(),
                                                  std::numeric_limits<E>::max()));
    else
        return a + b;
}
template <class E> E negElem(E a)
{
    if constexpr (std::is_integral_v<E>)
        return static_cast<E>(std::min<int64_t>(-static_cast<int64_t>(a), std::numeric_limits<E>::max()));
    else
        return -a;
}

// Element count of a matrix, 0 when it holds no elements.
template <class M> int64_t numElems(const M *A)
{
    return A->data != nullptr && A->row > 0 && A->col > 0 ? static_cast<int64_t>(A->row) * A->col : 0;
}

template <class M> M *allocMatrix(int row, int col, bool cplx)
{
    auto *A = static_cast<M *>(xaxMalloc(sizeof(M)));
    if (A == nullptr) return nullptr;
    A->row = row;
    A->col = col;
    A->data = row > 0 && col > 0 ? Traits<M>::alloc2(row, col) : nullptr;
    A->imag = cplx ? Traits<M>::alloc2(row, col) : nullptr;
    return A;
}

template <class M> void freeMatrix(M *A)
{
    if (A == nullptr) return;
    if (A->data != nullptr) Traits<M>::free2(A->data);
    if (A->imag != nullptr) Traits<M>::free2(A->imag);
    axFree(A);
}

// Imaginary block of row x col (raised to 1), elements unset.
template <class M> void newImag(M *A)
{
    if (A->imag != nullptr) Traits<M>::free2(A->imag);
    A->imag = Traits<M>::alloc2(A->row, A->col);
}

template <class M> void clearPart(M *A, Elem<M> **part)
{
    if (part != nullptr && numElems(A) > 0) memset(part[0], 0, sizeof(Elem<M>) * numElems(A));
}

// Zero imaginary block when A is real.
template <class M> void ensureImagZero(M *A)
{
    if (A->imag != nullptr) return;
    newImag(A);
    clearPart(A, A->imag);
}

inline DVector *newVector(DMatrix *, int n) { return xdvalloc(n); }
inline FVector *newVector(FMatrix *, int n) { return xfvalloc(n); }
inline LVector *newVector(LMatrix *, int n) { return xlvalloc(n); }
inline SVector *newVector(SMatrix *, int n) { return xsvalloc(n); }

// Writes a line on the standard error stream.
void errorLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace axmat
