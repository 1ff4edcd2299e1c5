#pragma once
// Interpolation at arbitrary points (linear, nearest neighbour, cubic
// spline), by an integer factor, and phase unwrapping.

#include "vector/vector.h"

void dvunwrap(DVector *x, double cutoff);
void fvunwrap(FVector *x, float cutoff);

// 1 when the search ran, 0 for a range of fewer than two values.
int binsearch(const double *values, int lo, int hi, int *length, int *index, double v);

// 1, or 0 with fewer than two knots or a NULL vector (yi untouched).
int dvinterp1l(DVector *x, DVector *y, DVector *xi, DVector *yi);
int dvinterp1n(DVector *x, DVector *y, DVector *xi, DVector *yi);
DVector *xdvinterp1l(DVector *x, DVector *y, DVector *xi);
DVector *xdvinterp1n(DVector *x, DVector *y, DVector *xi);

// 1 or 0. The not-a-knot end condition needs four knots, the others two.
int _dvspline(DVector *x, DVector *y, DVector *xi, DVector *yi, int clamped_flag, int notaknot_flag,
              double s0, double s1);
int dvinterp1s(DVector *x, DVector *y, DVector *xi, DVector *yi);
int dvspline(DVector *x, DVector *y, DVector *xi, DVector *yi, int notaknot_flag);
int dvsplineslope(DVector *x, DVector *y, DVector *xi, DVector *yi, double s0, double s1);
DVector *xdvinterp1s(DVector *x, DVector *y, DVector *xi);
DVector *xdvspline(DVector *x, DVector *y, DVector *xi, int notaknot_flag);
DVector *xdvsplineslope(DVector *x, DVector *y, DVector *xi, double s0, double s1);

DVector *xdvinterpex(DVector *x, int r, int l, double alpha);
DVector *xdvinterp(DVector *x, int r);
