#pragma once
// Exponentials, logarithms, trigonometric, hyperbolic and arc functions and
// decibel conversions of double and float vectors, in place. Complex
// vectors take the complex forms. Logarithms of values not above 0 take
// the floor 1e-10 with a warning.

#include "vector/vector.h"

void dvexp(DVector *x);
void fvexp(FVector *x);
void dvlog(DVector *x);
void fvlog(FVector *x);
void dvlog10(DVector *x);
void fvlog10(FVector *x);

void dvcos(DVector *x);
void fvcos(FVector *x);
void dvsin(DVector *x);
void fvsin(FVector *x);
void dvtan(DVector *x);
void fvtan(FVector *x);
void dvcosh(DVector *x);
void fvcosh(FVector *x);
void dvsinh(DVector *x);
void fvsinh(FVector *x);
void dvtanh(DVector *x);
void fvtanh(FVector *x);
void dvacos(DVector *x);
void fvacos(FVector *x);
void dvasin(DVector *x);
void fvasin(FVector *x);
void dvatan(DVector *x);
void fvatan(FVector *x);

// Real parts over the shorter length: atan2(x, y), or atan2(y, x) when
// reverse is nonzero.
void dvatan2(DVector *x, DVector *y, int reverse);
void fvatan2(FVector *x, FVector *y, int reverse);

// Amplitudes (20 log10) and powers (10 log10) to decibels of the real
// parts; an element not above 0 gives -200 or -100 dB, with one warning per
// call. dvdecibel squares the magnitudes first and leaves x real.
void dvdecibela(DVector *x);
void fvdecibela(FVector *x);
void dvdecibelp(DVector *x);
void fvdecibelp(FVector *x);
void dvdecibel(DVector *x);
void fvdecibel(FVector *x);
void dvundecibela(DVector *x);
void fvundecibela(FVector *x);
void dvundecibelp(DVector *x);
void fvundecibelp(FVector *x);

// Decibels of plain arrays, in place: amplitudes (decibel) or powers
// (decibelp). A power not above 0 is floored at 1e-10 (-100 dB) with one
// warning per call.
void decibel(double *values, int count);
void decibelp(double *values, int count);
