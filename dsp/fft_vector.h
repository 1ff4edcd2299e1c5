#pragma once
// Transforms of vectors at any length without an FFT record: radix-2 for
// powers of two, Bluestein's method otherwise. A result of length n starts
// from the first n values of x, padded with zeros when x is shorter. The
// allocating forms return NULL for a NULL input or a negative n.

#include "vector/vector.h"

// In place at the vector's own length (a zero imaginary part is added when
// missing); 1, or 0 for a NULL vector.
int dvfftcplx(DVector *x);
int fvfftcplx(FVector *x);
int dvifftcplx(DVector *x);
int fvifftcplx(FVector *x);

DVector *xdvfftn(DVector *x, int n);
FVector *xfvfftn(FVector *x, int n);
DVector *xdvifftn(DVector *x, int n);
FVector *xfvifftn(FVector *x, int n);
DVector *xdvfftabsn(DVector *x, int n);
FVector *xfvfftabsn(FVector *x, int n);
DVector *xdvfftanglen(DVector *x, int n);
FVector *xfvfftanglen(FVector *x, int n);
DVector *xdvfftpowern(DVector *x, int n);
FVector *xfvfftpowern(FVector *x, int n);
// Circular convolution of x and y at length n (real).
DVector *xdvfftconvn(DVector *x, DVector *y, int n);
FVector *xfvfftconvn(FVector *x, FVector *y, int n);
// Group delay in samples, Re(FFT(m x[m]) / FFT(x)); 0 where FFT(x) is 0.
DVector *xdvgrpdlyn(DVector *x, int n);
FVector *xfvgrpdlyn(FVector *x, int n);
DVector *xdvcepsn(DVector *x, int n);
DVector *xdvmpcepsn(DVector *x, int n);
// The even response with x's amplitude spectrum, peak at floor(n/2).
DVector *xdvzerophasen(DVector *x, int n);
FVector *xfvzerophasen(FVector *x, int n);
// Phase of n bins from a group delay (a shorter gd counts as zeros beyond
// its end); flag 1 starts the phase at pi.
DVector *xdvgrpdlytophase(DVector *gd, int n, int flag);
FVector *xfvgrpdlytophase(FVector *gd, int n, int flag);
// amp e^(i phase); |amp| when phase is NULL; NULL when both are.
DVector *xdvpolar(DVector *amp, DVector *phase);
FVector *xfvpolar(FVector *amp, FVector *phase);

// Time-stretched pulse of N points (n raised to a power of two, at least 2)
// and stretch m samples (ratio: m = nint(n / (2 ratio))); flag 1 reverses
// the sweep.
DVector *xdvtspspecm(int m, int n, int flag, double amp);
DVector *xdvtspspec(int n, int flag, double amp, double ratio);
DVector *xdvtsprfftm(int m, int n, int flag, double amp);
DVector *xdvtsprfft(int n, int flag, double amp, double ratio);
DVector *xdvtspm(int m, int n, int flag, double amp);
DVector *xdvtsp(int n, int flag, double amp, double ratio);
DVector *dvtspshift(DVector *x, int m, int flag);
DVector *dvtspshiftratio(DVector *x, int flag, double ratio);
