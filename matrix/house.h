#pragma once
// Householder reflections and the transformations built from them: QR
// decomposition, reduction to upper Hessenberg form, and the balancing of a
// square matrix by powers of two. The reflections are applied as rank-one
// updates, or a real QR's in blocks of them as matrix products, never as
// explicit matrices.

#include "matrix/matrix.h"
#include "vector/vector.h"

// 2-norms that neither overflow nor underflow in the squares.
double scalednrm2(const double *x, int n);
double scalednrm2cplx(const double *re, const double *im, int n);

// x becomes the unit vector u of P = I - 2 u u^H with P x = alpha e1;
// returns alpha / u[0] (0 when no reflection exists and x became zeros).
double dvhouse(DVector *x);
// The complex form: returns alpha / x0 (x0 before the call; 1 for x0 = 0).
double dvcplxhouse(DVector *x);
// P = I - beta u u^H maps x onto a real multiple alpha of e1; returns alpha.
double dvcplxtorealhouse(DVector *x, double *beta_re, double *beta_im);
DVector *xdvhouse(DVector *x, double *value);
int dmhousemat(DMatrix *P, DVector *u);
DMatrix *xdmhousemat(DVector *u);

// A = Q R (A m x n, Q at least m x m, R at least m x n).
int dmqr(DMatrix *A, DMatrix *Q, DMatrix *R);

// A becomes H with A0 = Q H Q^H; Q may be NULL.
int dmhess(DMatrix *A, DMatrix *Q);
void dmhesscore(DMatrix *A, DMatrix *B, DVector *x, DMatrix *Q);
DMatrix *xdmhess(DMatrix *A, DMatrix **Q);

// A becomes D^-1 A D with D a diagonal of powers of two. Rows and columns
// whose off-diagonal part is all zero are left as they are.
int dmbalance(DMatrix *A, DMatrix *D);
DMatrix *xdmbalance(DMatrix *A, DMatrix **D);
