#pragma once
// Reorderings for FFT work, in place: circular shift, linear shift with
// zero fill, fftshift (index 0 to the centre, a circular shift by
// floor(n/2)), its inverse, and the mirror of a spectrum's lower half into
// its upper half as complex conjugates (fftturn).
//
// Two-array forms take a real and an imaginary array, either may be NULL.
// Segment forms: count (at least 1) segments of length values at the given
// stride; length <= 0 makes the segments the vector split evenly (or the
// stride given), a stride <= 0 makes them adjacent. Record forms: every
// item of fftl values at the stride fftl; they return 1, or 0 for a NULL
// record or one without a positive fftl. Allocating forms: n <= 0 means
// the vector's length.

#include <cstdint>

#include "vector/shift.h" // dvshift, fvshift, lvshift, svshift
#include "vector/vector.h"

struct AxFFTRec;

double *axCircShiftD(double *a, int n, int s);
float *axCircShiftF(float *a, int n, int s);
int32_t *axCircShiftL(int32_t *a, int n, int s);
int16_t *axCircShiftS(int16_t *a, int n, int s);
double *axShiftArrayD(double *a, int n, int s);
float *axShiftArrayF(float *a, int n, int s);
int32_t *axShiftArrayL(int32_t *a, int n, int s);
int16_t *axShiftArrayS(int16_t *a, int n, int s);

double *axCircShift2D(double *re, double *im, int n, int s);
float *axCircShift2F(float *re, float *im, int n, int s);
int32_t *axCircShift2L(int32_t *re, int32_t *im, int n, int s);
int16_t *axCircShift2S(int16_t *re, int16_t *im, int n, int s);
double *axShift2D(double *re, double *im, int n, int s);
float *axShift2F(float *re, float *im, int n, int s);
int32_t *axShift2L(int32_t *re, int32_t *im, int n, int s);
int16_t *axShift2S(int16_t *re, int16_t *im, int n, int s);
double *axFFTShiftD(double *re, double *im, int n);
float *axFFTShiftF(float *re, float *im, int n);
double *axIFFTShiftD(double *re, double *im, int n);
float *axIFFTShiftF(float *re, float *im, int n);
double *axMirrorSpectrum(double *re, double *im, int n);
float *axMirrorSpectrumF(float *re, float *im, int n);

DVector *dvcircshift(DVector *x, int s);
FVector *fvcircshift(FVector *x, int s);
LVector *lvcircshift(LVector *x, int s);
SVector *svcircshift(SVector *x, int s);
DVector *dvfftshift(DVector *x);
FVector *fvfftshift(FVector *x);
DVector *dvifftshift(DVector *x);
FVector *fvifftshift(FVector *x);
DVector *dvfftturn(DVector *x);
FVector *fvfftturn(FVector *x);

DVector *dvcircshifts(DVector *x, int length, int stride, int count, int s);
FVector *fvcircshifts(FVector *x, int length, int stride, int count, int s);
DVector *dvshifts(DVector *x, int length, int stride, int count, int s);
FVector *fvshifts(FVector *x, int length, int stride, int count, int s);
DVector *dvfftshifts(DVector *x, int length, int stride, int count);
FVector *fvfftshifts(FVector *x, int length, int stride, int count);
DVector *dvifftshifts(DVector *x, int length, int stride, int count);
DVector *dvfftturns(DVector *x, int length, int stride, int count);
FVector *fvfftturns(FVector *x, int length, int stride, int count);

int axCircShiftFFTRec(AxFFTRec *rec, double *re, double *im, int s);
int axCircShiftFFTRecF(AxFFTRec *rec, float *re, float *im, int s);
int axShiftFFTRec(AxFFTRec *rec, double *re, double *im, int s);
int axShiftFFTRecF(AxFFTRec *rec, float *re, float *im, int s);
int axFFTShiftFFTRec(AxFFTRec *rec, double *re, double *im);
int axFFTShiftFFTRecF(AxFFTRec *rec, float *re, float *im);
int axMirrorFFTRec(AxFFTRec *rec, double *re, double *im);
int axMirrorFFTRecF(AxFFTRec *rec, float *re, float *im);
int dvfftshiftrec(AxFFTRec *rec, DVector *x);
int dvfftturnrec(AxFFTRec *rec, DVector *x);

DVector *xdvfftshift(DVector *x, int n);
FVector *xfvfftshift(FVector *x, int n);
DVector *xdvifftshift(DVector *x, int n);
FVector *xfvifftshift(FVector *x, int n);
DVector *xdvfftturn(DVector *x, int n);
FVector *xfvfftturn(FVector *x, int n);
DVector *xdvfftshifts(DVector *x, int length, int stride, int count);
FVector *xfvfftshifts(FVector *x, int length, int stride, int count);
DVector *xdvifftshifts(DVector *x, int length, int stride, int count);
FVector *xfvifftshifts(FVector *x, int length, int stride, int count);
DVector *xdvfftturns(DVector *x, int length, int stride, int count);
FVector *xfvfftturns(FVector *x, int length, int stride, int count);
DVector *xdvfftshiftrec(AxFFTRec *rec, DVector *x);
DVector *xdvfftturnrec(AxFFTRec *rec, DVector *x);
