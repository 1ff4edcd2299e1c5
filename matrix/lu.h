#pragma once
// LU decomposition with row weights and partial pivoting, done in place
// without exchanging rows: row index[i] of the result holds row i of the
// unit lower factor (left of the diagonal) and of the upper factor. With
// it: determinants, solves, inverses and the factors themselves.

#include <cstdint>

#include "matrix/matrix.h"
#include "vector/vector.h"

// Cores on bare row arrays; weight is a buffer of n doubles.
double lu(int n, double **rows, int32_t *index, double *weight);
int lucplx(int n, double **re, double **im, int32_t *index, double *det_re, double *det_im, double *weight);
void luback(int n, double **lu_rows, const double *b, const int32_t *index, double *x);
// lu_im or b_im NULL: that operand is real.
void lubackcplx(int n, double **lu_re, double **lu_im, const double *b_re, const double *b_im,
                const int32_t *index, double *x_re, double *x_im);
// X (n x n) = the inverse of the decomposed matrix; complex when X is.
DMatrix *luinv(DMatrix *X, DMatrix *LU, LVector *index);

int dmlu(DMatrix *A, LVector **index, double *det);
int dmlucplx(DMatrix *A, LVector **index, double *det_re, double *det_im);
int dmluwb(DMatrix *A, DVector *weight, LVector *index, double *det);
int dmlucplxwb(DMatrix *A, DVector *weight, LVector *index, double *det_re, double *det_im);
DMatrix *xdmlu(DMatrix *A, LVector **index, double *det);
DMatrix *xdmlucplx(DMatrix *A, LVector **index, double *det_re, double *det_im);

int dmluinv(DMatrix *X, DMatrix *LU, LVector *index);
DMatrix *xdmluinv(DMatrix *LU, LVector *index);
DMatrix *xdminv(DMatrix *A);

int dmlupivlower(DMatrix *X, DMatrix *LU, LVector *index);
int dmlulower(DMatrix *X, DMatrix *LU, LVector *index);
int dmluupper(DMatrix *X, DMatrix *LU, LVector *index);
DMatrix *xdmlupivlower(DMatrix *LU, LVector *index);

int dvmluback(DVector *x, DMatrix *LU, LVector *index, DVector *b);
DVector *xdvmluback(DMatrix *LU, LVector *index, DVector *b);
DVector *xdvmldivide(DMatrix *A, DVector *b);
