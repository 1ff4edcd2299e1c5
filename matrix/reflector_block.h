#pragma once
// Library-internal: real Householder reflections H_p = I - 2 v_p v_p^T
// gathered in blocks, so that a block of them reaches a matrix as three
// matrix products (H_0 H_1 ... H_{b-1} = I - V T V^T, T upper triangular)
// instead of one rank-one update each.

#include <cstddef>
#include <vector>

#include "matrix/matrix.h"

namespace axmat {

// The reflections of a factorisation: vector p starts at row p + offset
// (zeros above) of vectors of length order.
struct Reflectors {
    int order = 0, offset = 0, count = 0;
    std::vector<double> v; // count rows of order entries

    void reset(int order_, int offset_, int count_);
    double *vector(int p) { return v.data() + static_cast<std::size_t>(p) * order; }
    const double *vector(int p) const { return v.data() + static_cast<std::size_t>(p) * order; }
};

// The reflections are taken in blocks of this many.
constexpr int kReflectorBlock = 32;

// The reflections p0 .. p1 - 1 with their vectors from row r0 = p0 + offset
// on as the columns of V (row-major), and T (row-major).
struct ReflectorBlock {
    int p0 = 0, p1 = 0, r0 = 0, len = 0;
    std::vector<double> V, T;
};

ReflectorBlock makeBlock(const Reflectors &r, int p0, int p1);

// Rows r0 .. order - 1 of A, columns c0 .. c1 - 1, become (I - V X V^T) A
// with X = T^T (transposed: the block's reflections taken in their order,
// H_{p1-1} .. H_p0 A) or X = T (their product H_p0 .. H_{p1-1} A).
void applyBlock(const Reflectors &r, const ReflectorBlock &b, bool transposed, double **A, int c0, int c1);

// Q (at least order x order) becomes the identity with the product
// H_0 H_1 ... H_{count-1} in its leading order x order block.
void formProduct(const Reflectors &r, DMatrix *Q);

} // namespace axmat
