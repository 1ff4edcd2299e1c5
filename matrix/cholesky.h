#pragma once
// Cholesky factors of symmetric (Hermitian) positive-definite matrices:
// the lower form A = L L^H (form 1) or the upper form A = U^H U (any other
// form value), with solves and inverses from a factor. The solve and
// inverse take a lower flag: non-zero for a lower factor.

#include "matrix/matrix.h"
#include "vector/vector.h"

int chollower(int n, double **L, double **A);
int chollowercplx(int n, double **L_re, double **L_im, double **A_re, double **A_im);
int cholupper(int n, double **U, double **A);
int choluppercplx(int n, double **U_re, double **U_im, double **A_re, double **A_im);
int cholback(int n, double **T, const double *b, int lower, double *x);
// T_im or b_im NULL: that operand is real.
int cholbackcplx(int n, double **T_re, double **T_im, const double *b_re, const double *b_im, int lower,
                 double *x_re, double *x_im);
int cholinv(DMatrix *X, DMatrix *T, int lower);

int dmcholesky(DMatrix *L, DMatrix *A, int form);
DMatrix *xdmcholesky(DMatrix *A, int form);
int dvmcholback(DVector *x, DMatrix *T, DVector *b, int lower);
DVector *xdvmcholback(DMatrix *T, DVector *b, int lower);
int dmcholinv(DMatrix *X, DMatrix *T, int lower);
DMatrix *xdmcholinv(DMatrix *T, int lower);
