#pragma once
// Eigenvalues by the implicit double-shift QR iteration (real or complex
// matrices, reduced to Hessenberg form first), the companion matrix of a
// polynomial and its roots, and the eigenvectors of the resulting
// quasi-triangular (Schur) form.
//
// The iteration transforms the whole matrix so that A Q = Q T holds for
// the T and Q it returns. T is upper triangular but for 2 x 2 blocks that
// hold a pair of complex conjugate eigenvalues of a real matrix. A limit of
// 0 or less on the iterations means 30 per eigenvalue; when the limit is
// reached before every eigenvalue is found, the callers are told so.

#include "matrix/matrix.h"
#include "vector/vector.h"

// 1 when |H[row][col]| < (|H[n-2][n-2]| + |H[n-1][n-1]|) tolerance.
int dsqrdeflatecheck(DMatrix *H, int n, int row, int col, double *value, double *tol, double tolerance);
// Shift polynomial z^2 + b z + c of the trailing 2 x 2 of the leading n x n
// (real parts): the eigenvalue nearer the corner twice when both are real.
void dsqrpolyreal(DMatrix *H, int n, double *b, double *c, int *nonreal);
// One double-shift step on the leading n x n block; Q (or NULL) takes it.
void dsqrstep(DMatrix *H, DMatrix *Q, int n, DMatrix *W, DVector *v, DVector *vbar, int *nonreal);
// The reflection I - 2 v v^H on rows and columns j .. j + len - 1.
void dsqrstepcore(DMatrix *H, DMatrix *Q, int n, DMatrix *W, DVector *v, DVector *vbar, int j);

// The quasi-triangular form T of A; *Q (when asked for) gets the transform.
DMatrix *xdmdsqrloop(DMatrix *A, int max_iterations, DMatrix **Q, double tolerance);
// The same; *converged (when given) says whether every eigenvalue was found.
DMatrix *xdmdsqrloopex(DMatrix *A, int max_iterations, DMatrix **Q, double tolerance, int *converged);
// Eigenvalues of A (NULL when A is not square or the iteration did not
// converge); *eigenvectors gets unit eigenvectors in the same order.
DVector *xdmeigdsqr(DMatrix *A, int max_iterations, DVectors **eigenvectors, double tolerance);

DMatrix *xdmcompan(DVector *p, int *leading, int *trailing, double tolerance);
// Roots of p (highest power first): leading zero coefficients lower the
// degree, each trailing zero is a root at 0; NULL when no coefficient
// reaches the tolerance or the iteration does not converge.
DVector *xdvroots(DVector *p, double tolerance);
DVector *xdvcompanroots(DMatrix *C, int leading, int trailing);

// Eigenvectors of the quasi-triangular T mapped back with Q.
void calcEigenVectors(DMatrix *T, DMatrix *Q, DVector *e, int k, DVector *y, int pair, int conjugate,
                      DVectors *list, double tolerance);
void calcQuasiEigenVector(DMatrix *T, DMatrix *Q, int k, DVector *work, DVector *eigvec, double lambda_re,
                          double lambda_im, double tolerance);
void calcQuasiEigenVectorSpecialElement(double *re, double *im, double ts_re, double ts_im, double td_re,
                                        double td_im);
int solveQuasiTriangleLinearEquations(DMatrix *T, int m, DVector *y, DVector *x, double lambda,
                                      double tolerance);
int solveQuasiTriangleLinearEquationsCplx(DMatrix *T, int m, DVector *y, DVector *x, double lambda_re,
                                          double lambda_im, double tolerance);
int solve2x2LinearEquationsCplx(DMatrix *T, int row, int col, double *x1_re, double *x1_im, double *x2_re,
                                double *x2_im, double lambda_re, double lambda_im, double y1_re, double y1_im,
                                double y2_re, double y2_im);
void normalizeEigenVector(DMatrix *Q, DVector *y, DVector *x, int flag);
