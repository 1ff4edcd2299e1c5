#pragma once
// Library-internal: the matrix product that the blocked factorisations
// spend their time in. Matrices are row arrays with a column offset, so
// that a block of a matrix, or a matrix whose rows are taken in pivot
// order, is passed without copying.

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

} // namespace axmat
