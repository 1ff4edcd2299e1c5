#pragma once
// Real cepstra, their folding into minimum-phase cepstra, the way back to
// spectra, lifters and the frequency warping of a cepstrum.
//
// The log amplitude of a bin of power P is 0.5 ln P, with 1e-10 in place
// of a P of 0 or less. Record operations work on every item (fftl_specified
// values at the stride fftl) and return 1, or 0 when a transform fails.

#include "vector/vector.h"

struct AxFFTRec;

int dvfftceps(AxFFTRec *rec, DVector *x);
int dvrffttoceps(AxFFTRec *rec, DVector *x);
int dvffttoceps(AxFFTRec *rec, DVector *x);
int dvfftmpceps(AxFFTRec *rec, DVector *x);
int dvrffttompceps(AxFFTRec *rec, DVector *x);
int dvffttompceps(AxFFTRec *rec, DVector *x);
int dvfftceptompc(AxFFTRec *rec, DVector *x);
int dvfftceptospec(AxFFTRec *rec, DVector *x);
int dvfftceptocplxspec(AxFFTRec *rec, DVector *x);

// Real cepstrum of n values in place; power_out (n values) may be NULL.
int axCepstrum(double *data, double *power_out, int n);
int dvceps(DVector *x);
int dvmpceps(DVector *x);
// From bins 0 .. floor(n/2) of a spectrum into out (n values); im may be NULL.
int axSpecToCepstrum(const double *re, const double *im, double *out, int n);
int axCplxSpecToCepstrum(double *re, double *im, int n);
int dvspectoceps(DVector *x);
int axCepToSpec(const double *cep, double *re, double *im, int n);
int axCepToSpecInPlace(double *re, double *im, int n);
int dvceptocplxspec(DVector *x);
// Index 0 kept, 1 .. ceil(n/2)-1 doubled, the rest 0.
int axCepToMpc(double *data, int n);
int dvceptompc(DVector *x);
// lifter >= 0 keeps quefrencies 0 .. lifter and their mirrors; lifter < 0
// clears 0 .. -lifter and their mirrors. n is the transform length.
int dvlifter(DVector *x, int n, int lifter);
int axLifter(double *data, int n, int lifter);
// Clears bands of width values around every multiple of period (and their
// mirrors) up to the middle of n values.
int axCombLifter(double *data, int n, int period, int width);
// Per-bin log amplitude and exponential of one packed spectrum of n values.
int axRealFFTLogAbs(double *data, int n);
int axRealFFTLogAbsF(float *data, int n);
int axRealFFTExp(double *data, int n);
int axRealFFTExpF(float *data, int n);
// The cepstrum c0 .. c(m1) warped by the all-pass alpha into m2 + 1 values.
DVector *xdvfreqt(DVector *c, int m1, int m2, double alpha);
