#pragma once
// Library-internal: the vector kernels that the factorisations spend their
// time in, each giving the same bits at every vector width. Matrices are
// row arrays with a column offset, so that a block of a matrix, or a matrix
// whose rows are taken in pivot order, is passed without copying.

namespace axmat {

// C[i][cc + j] -= sum_p A[i][ac + p] B[p][bc + j] (subtract) or += (add), for
// i < m, j < n, p < k. Each product goes into C on its own, in the order of
// p: the result is bit for bit that of the plain triple loop, whatever the
// vector width of the processor.
void gemmUpdate(int m, int n, int k, const double *const *a, int ac, const double *const *b, int bc,
                double *const *c, int cc, bool subtract);

// The same with vectors of lanes doubles (2, 4 or 8); false when the
// processor has no such vectors.
bool gemmUpdateLanes(int lanes, int m, int n, int k, const double *const *a, int ac, const double *const *b,
                     int bc, double *const *c, int cc, bool subtract);

// sum a[i] b[i] in eight partial sums (term i into sum i mod 8, added in
// their order at the end), so that it vectorises alike at every width.
double dotInEights(const double *a, const double *b, int n);
// y[i] += f x[i] and y[i] -= f x[i], i < n.
void addScaledRow(double *y, const double *x, double f, int n);
void subtractScaledRow(double *y, const double *x, double f, int n);

// The three row operations in vectors of lanes doubles (2, 4 or 8); NULL
// when the processor has no such vectors.
struct RowKernels {
    double (*dot)(const double *, const double *, int);
    void (*add)(double *, const double *, double, int);
    void (*subtract)(double *, const double *, double, int);
};
const RowKernels *rowKernelsOfLanes(int lanes);

// (x_i, x_j) <- (c x_i + s x_j, c x_j - s x_i) for columns i and j.
struct PlaneRotation {
    int i, j;
    double c, s;
};

// Columns of rows entries each (column i at data + i * stride) take the
// rotations in their order. A band of rows takes all of them before the
// next band: each element meets the same rotations in the same order as
// one rotation of whole columns after another would give it.
void applyRotations(double *data, int rows, int stride, const PlaneRotation *rotations, int count);
bool applyRotationsLanes(int lanes, double *data, int rows, int stride, const PlaneRotation *rotations,
                         int count);

} // namespace axmat
