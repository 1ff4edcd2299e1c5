#pragma once
// Radix-2 transforms of power-of-two length on plain arrays, the packed
// layout of real spectra and the helpers around it.
//
// Forward X[k] = sum x[m] e^(-2 pi i k m / n), unscaled; the inverse carries
// 1/n. A real spectrum of n points is held in n values:
//   even n: [Re X0, Re X(n/2), Re X1, Im X1, ..., Re X(n/2-1), Im X(n/2-1)]
//   odd n:  [Re X0, Re X1, Im X1, ..., Re X((n-1)/2), Im X((n-1)/2)]
// The kernels return 1, or 0 for an order outside 0 .. 30 or n != 2^order.

struct AxFFTRec;

int axFFTCore(double *re, double *im, int order, int n, int inverse);
int axFFTCoreF(float *re, float *im, int order, int n, int inverse);
// n complex points stored as pairs re, im in one array of 2n values.
int axHalfFFTCore(double *data, int order, int n, int inverse);
int axHalfFFTCoreF(float *data, int order, int n, int inverse);
// Forward: real signal to packed spectrum; inverse: packed spectrum to signal.
int axRealFFTCore(double *data, int order, int n, int inverse);
int axRealFFTCoreF(float *data, int order, int n, int inverse);

// Full (or half: bins 0 .. n/2 are read) spectrum to the packed layout; im
// may be NULL (zero imaginary parts); out may be re.
int axPackRealFFT(const double *re, const double *im, double *out, int n);
int axPackRealFFTF(const float *re, const float *im, float *out, int n);
int axPackRealFFTInPlace(double *data, const double *im, int n);
int axPackRealFFTInPlaceF(float *data, const float *im, int n);
// Packed layout to a full spectrum with the conjugate mirror; im may be
// NULL (real parts only); re may be packed. All return 1, 0 for NULL.
int axUnpackRealFFT(const double *packed, double *re, double *im, int n);
int axUnpackRealFFTF(const float *packed, float *re, float *im, int n);
int axUnpackRealFFTInPlace(double *data, double *im, int n);
int axUnpackRealFFTInPlaceF(float *data, float *im, int n);
// a = a * b as packed spectra of n values.
int axMultiplyPackedSpectrum(double *a, const double *b, int n);
int axMultiplyPackedSpectrumF(float *a, const float *b, int n);

// Per item of a record (stride fftl, fftl_specified values each). The array
// forms return 1, or 0 for a NULL record or one without a positive fftl.
struct DVector;
int axPackFFTRec(AxFFTRec *rec, DVector *x);
int axUnpackFFTRec(AxFFTRec *rec, DVector *x);
int axUnpackFFTRecArrays(AxFFTRec *rec, const double *packed, double *re, double *im);
int axUnpackFFTRecArraysF(AxFFTRec *rec, const float *packed, float *re, float *im);
int axPackFFTRecArrays(AxFFTRec *rec, const double *re, const double *im, double *out);
int axPackFFTRecArraysF(AxFFTRec *rec, const float *re, const float *im, float *out);
int axMultiplyPackedFFT(AxFFTRec *rec, double *a, const double *b);
int axMultiplyPackedFFTF(AxFFTRec *rec, float *a, const float *b);
