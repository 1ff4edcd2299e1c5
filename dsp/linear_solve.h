#pragma once
// Library-internal: the small dense solver that the zero-phase filter's
// steady state and the cubic spline need, kept here so that the signal
// library does not depend on the matrix library.

#include <vector>

namespace axdsp {

// Solves A x = b for the n x n matrix A (row-major) by LU decomposition with
// partial pivoting. false when A is singular; A and b are not changed.
bool solveLinearLU(const std::vector<double> &a, const std::vector<double> &b, int n, std::vector<double> &x);

} // namespace axdsp
