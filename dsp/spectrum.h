#pragma once
// Spectra of vectors through an FFT record, and the conversions of one
// packed spectrum into power, amplitude or phase and back.
//
// A vector holds batch items at the stride fftl, each with fftl_specified
// values. Record operations return 1 on success, 0 on failure; the
// allocating ones a new vector or NULL.

struct AxFFTRec;
struct DVector;

int dvfft(AxFFTRec *rec, DVector *x);
int dvifft(AxFFTRec *rec, DVector *x);
int dvrfft(AxFFTRec *rec, DVector *x);
int dvirfft(AxFFTRec *rec, DVector *x);
int dvfftpower(AxFFTRec *rec, DVector *x);
int dvfftabs(AxFFTRec *rec, DVector *x);
int dvfftangle(AxFFTRec *rec, DVector *x);
// type 0 power, 1 amplitude, 2 phase; any other leaves the packed spectrum.
int dvfftspec(AxFFTRec *rec, DVector *x, int type);
int dvrffttopower(AxFFTRec *rec, DVector *x, double power);
int dvpowertorfft(AxFFTRec *rec, DVector *x, double power);
int dvrfftmultiply(AxFFTRec *rec, DVector *a, DVector *b);
int dvfftconv(AxFFTRec *rec, DVector *x, DVector *y);
DVector *xdvfftconv(AxFFTRec *rec, DVector *x, DVector *y);
int dvfftgrpdly(AxFFTRec *rec, DVector *x);
DVector *xdvfftgrpdly(AxFFTRec *rec, DVector *x);
int dvifftzerophase(AxFFTRec *rec, DVector *x);
DVector *xdvfft(AxFFTRec *rec, DVector *x);
DVector *xdvifft(AxFFTRec *rec, DVector *x);
DVector *xdvrfft(AxFFTRec *rec, DVector *x);
DVector *xdvirfft(AxFFTRec *rec, DVector *x);

// One packed spectrum of n values. Power with exponent e: |X|^2 for e 1,
// |X| for e 0.5, (|X|^2)^e otherwise; full length with the even mirror.
int axRealFFTToPower(double *data, int n, double power);
int axRealFFTToPowerF(float *data, int n, float power);
// Bins 0 .. floor(n/2) into out, no mirror.
int axRealFFTToHalfPower(const double *data, double *out, int n, double power);
int axRealFFTToHalfPowerF(const float *data, float *out, int n, float power);
// Full-length phase, odd mirror; 0 for a zero bin.
int axRealFFTToAngle(double *data, int n);
int axRealFFTToAngleF(float *data, int n);
// Full-length spectrum of exponent power back to packed amplitudes with zero
// imaginary parts.
int axPowerToRealFFT(double *data, int n, double power);
int axPowerToRealFFTF(float *data, int n, float power);
