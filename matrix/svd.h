#pragma once
// Singular value decomposition A = U S V^H of real or complex matrices of
// any shape: Householder bidiagonalisation, then implicit QR sweeps of
// plane rotations on the bidiagonal form. The singular values come out
// non-negative and in descending order, with the columns of U and V
// permuted alike. On top: the 2-norm, norms by kind, condition numbers and
// the sum of the leading singular values.

#include "matrix/matrix.h"

// A (m x n) becomes bidiagonal: d_i = A[i][i], e_i = A[i][i + 1]. U (m x m)
// and V (n x n) may be NULL; B, x and W are work space the caller may
// pass (or NULL).
void dmbidiagcore(DMatrix *A, DMatrix *B, DVector *x, DMatrix *U, DMatrix *V, DMatrix *W);
int dmbidiag(DMatrix *A, DMatrix *U, DMatrix *V);
DMatrix *xdmbidiag(DMatrix *A, DMatrix **U, DMatrix **V);

// Lower bound of the smallest singular value times tolerance, floored.
double svdcalcthresh(DMatrix *B, int k, int max_iteration, int complex_flag, double tolerance);
// One zero-shift sweep over rows start .. end of the bidiagonal B.
void svdvsweep(DMatrix *B, int start, int end, DMatrix *U, DMatrix *V);
void svdvsweepcplx(DMatrix *B, int start, int end, DMatrix *U, DMatrix *V);
// Makes the first row of V real, turning U's columns alike.
void svdphasefix(DMatrix *U, DMatrix *V);
// Diagonalises the bidiagonal B; the number of sweeps, or -1 when
// max_iteration (below 1: 500 k^2) sweeps did not converge.
int svdbidiag(DMatrix *B, int max_iteration, int complex_flag, DMatrix *U, DMatrix *V, double tolerance);

int dmsvdcore(DMatrix *B, int max_iteration, DMatrix *U, DMatrix *V, double tolerance);
int dmsvd(DMatrix *A, int max_iteration, DMatrix *U, DMatrix *V, double tolerance);
DMatrix *xdmsvd(DMatrix *A, int max_iteration, DMatrix **U, DMatrix **V, double tolerance);

// The largest singular value; -1 on failure (0 for a matrix without elements).
double dmnorm2(DMatrix *A);
// p = -1: infinity norm, 0: Frobenius, 1: 1-norm, 2: 2-norm; else -1.
double dmnorm(DMatrix *A, int p);
double dmcondp(DMatrix *A, int p);
double dmcond(DMatrix *A);
double dmsvsum(DMatrix *A, double tolerance);
