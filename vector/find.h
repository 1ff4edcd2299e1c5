#pragma once
// Find and gather: index vectors (LVector) of the non-zero elements or of
// those that pass a comparison with a scalar, the gather of elements
// through an index vector, and index masks. Results are new vectors that
// the caller frees; arguments are left as they were.

#include "vector/vector.h"

// Positions of the elements whose real or imaginary part is not zero.
LVector *xdvfind(DVector *x);
LVector *xfvfind(FVector *x);
LVector *xlvfind(LVector *x);
LVector *xsvfind(SVector *x);
// The non-zero elements themselves, both parts of a complex x.
DVector *xdvfindv(DVector *x);
FVector *xfvfindv(FVector *x);
LVector *xlvfindv(LVector *x);
SVector *xsvfindv(SVector *x);
// Positions where x[i] op v holds ("<", "<=", ">", ">=", "==", "!="); a
// complex element with a non-zero imaginary part always passes. NULL for
// an unknown operator.
LVector *xdvscfind(DVector *x, const char *op, double v);
LVector *xfvscfind(FVector *x, const char *op, float v);
LVector *xlvscfind(LVector *x, const char *op, int v);
LVector *xsvscfind(SVector *x, const char *op, int v);
DVector *xdvscfindv(DVector *x, const char *op, double v);
FVector *xfvscfindv(FVector *x, const char *op, float v);
LVector *xlvscfindv(LVector *x, const char *op, int v);
SVector *xsvscfindv(SVector *x, const char *op, int v);
// r[i] = x[idx[i]]; positions outside x give 0.
DVector *xdvremap(DVector *x, LVector *idx);
FVector *xfvremap(FVector *x, LVector *idx);
LVector *xlvremap(LVector *x, LVector *idx);
SVector *xsvremap(SVector *x, LVector *idx);
// n elements: 1 at the listed positions, 0 elsewhere.
DVector *xdvidxmask(LVector *idx, int n);
FVector *xfvidxmask(LVector *idx, int n);
LVector *xlvidxmask(LVector *idx, int n);
SVector *xsvidxmask(LVector *idx, int n);
