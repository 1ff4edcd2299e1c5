/*
 * Turns literal lists into library vectors and copies their parts back as lists, so that tests can
 * state inputs and expected results in one line. The builders return newly allocated vectors,
 * which the caller must free with the call for that type.
 */
#pragma once
// Builders and readers of vectors for the maths tests.

#include <complex>
#include <cstdint>
#include <vector>

#include "vector/vector.h"

inline DVector *vec(std::vector<double> values)
{
    return xdvfromarray(values.data(), static_cast<int>(values.size()));
}
inline FVector *fvec(std::vector<float> values)
{
    return xfvfromarray(values.data(), static_cast<int>(values.size()));
}
inline LVector *lvec(std::vector<int32_t> values)
{
    return xlvfromarray(values.data(), static_cast<int>(values.size()));
}
inline SVector *svec(std::vector<int16_t> values)
{
    return xsvfromarray(values.data(), static_cast<int>(values.size()));
}

inline DVector *cvec(std::vector<std::complex<double>> values)
{
    DVector *x = xdvrialloc(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); i++) {
        x->data[i] = values[i].real();
        x->imag[i] = values[i].imag();
    }
    return x;
}

// A complex vector of any element type from (re, im) pairs.
template <class V, class E> V *complexOf(V *(*alloc)(int), std::vector<std::pair<E, E>> values)
{
    // The allocator must be one that also creates the imaginary buffer, such as xlvrialloc,
    // because the loop writes both parts.
    V *x = alloc(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); i++) {
        x->data[i] = values[i].first;
        x->imag[i] = values[i].second;
    }
    return x;
}

// Widening to double is exact for the float, 32-bit and 16-bit elements, so comparing with ==
// loses nothing.
template <class V> std::vector<double> re(const V *x) { return {x->data, x->data + x->length}; }
template <class V> std::vector<double> im(const V *x) { return {x->imag, x->imag + x->length}; }
