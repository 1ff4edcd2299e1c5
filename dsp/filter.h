#pragma once
// Applying filters to vectors: FIR filtering by FFT overlap-add, direct-form
// IIR filtering, direct convolution of vectors and of sample files, and the
// frequency response of a filter.

#include "vector/vector.h"

struct AxFFTRec;

DVector *_xdvfftfiltex(AxFFTRec *rec, DVector *b, DVector *x, int same_length);
DVector *_xdvfftfilt(DVector *b, DVector *x, int min_fftl, int same_length);
DVector *xdvfftfilt(DVector *b, DVector *x, int min_fftl);
DVector *xdvfftfiltsame(DVector *b, DVector *x, int min_fftl);
DVector *xdvfftfiltex(AxFFTRec *rec, DVector *b, DVector *x);
DVector *xdvfftfiltsameex(AxFFTRec *rec, DVector *b, DVector *x);
// The FFT length the wrappers choose for a filter of b taps and a signal of x.
int axFftFilterLength(int b_length, int x_length, int min_fftl);

// Direct-form FIR filtering (full convolution, B + X - 1 values) of a real
// filter and signal; the same values as xdvfftfilt up to rounding.
DVector *xdvfirfilt(DVector *b, DVector *x);

DVector *xdvinitzi(DVector *b, DVector *a);
double dvfilterstep(DVector *b, DVector *a, DVector *z, double x);
void dvfilterstepcplx(DVector *b, DVector *a, DVector *z, double *re, double *im);
double filterstep(const double *b, int b_length, const double *a, int a_length, double *z, int z_length,
                  double x);
DVector *_xdvfilter(DVector *b, DVector *a, DVector *z, DVector *x, int cplx_flag);
DVector *xdvfilter(DVector *b, DVector *a, DVector *x);
DVector *xdvfilterex(DVector *b, DVector *a, DVector *z, DVector *x);

DVector *xdvconv(DVector *x, DVector *y);
int convfile(const char *path1, const char *path2, int swap, const char *out_path, int out_swap,
             double scale);

DVector *xdvfreqzex(AxFFTRec *rec, DVector *b, DVector *a);
DVector *xdvfreqz(DVector *b, DVector *a, int n);
