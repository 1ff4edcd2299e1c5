#pragma once
// Eigen's solvers as its users build them (-O2 -march=native), in a library
// of their own: Eigen's templates made with those flags never meet the ones
// the benchmark makes with the project's flags. A solver holds its input and
// its work space; each call does the same work as the benchmark's Eigen run.

#define AX_EIGEN_NATIVE_API __attribute__((visibility("default")))

struct EigenNativeSolver;

// The n x n input, row by row.
AX_EIGEN_NATIVE_API EigenNativeSolver *eigenNativeCreate(const double *rows, int n);
AX_EIGEN_NATIVE_API void eigenNativeFree(EigenNativeSolver *solver);
// LU with partial pivoting and a solve for a right side of ones: x(0).
AX_EIGEN_NATIVE_API double eigenNativeLuSolve(EigenNativeSolver *solver);
// Householder QR and its Q: Q(0, 0).
AX_EIGEN_NATIVE_API double eigenNativeQr(EigenNativeSolver *solver);
// SVD with full U and V: the largest singular value.
AX_EIGEN_NATIVE_API double eigenNativeSvd(EigenNativeSolver *solver);
