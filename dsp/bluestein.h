#pragma once
// Bluestein's method: transforms of any length n as a convolution with a
// chirp, done by radix-2 transforms of a power-of-two length L >= 2n - 1.

struct AxFFTRec;
struct DVector;

// Prepares a record's chirp, filters and work vector; 1, or 0 on failure.
int axInitBluesteinFFT(AxFFTRec *rec);
// The convolution on the record's work vector (all items).
int axBluesteinFFTStep(AxFFTRec *rec, int inverse);
// The record's route for a vector: complex (real 0) or packed real (real 1).
int _dvfftexBluestein(AxFFTRec *rec, DVector *x, int inverse, int real);
// The record's routes for arrays (used by the public execution operations).
int _axExecBluesteinFFT(AxFFTRec *rec, double *re, double *im, int inverse);
int _axExecBluesteinFFTF(AxFFTRec *rec, float *re, float *im, int inverse);
int _axExecBluesteinRealFFT(AxFFTRec *rec, double *data, int inverse);
int _axExecBluesteinRealFFTF(AxFFTRec *rec, float *data, int inverse);

// Per-call form without a record, computed in double. real_io 0: re and im
// hold a complex sequence; real_io 1: im is unused, a forward transform
// turns the real signal in re into its packed spectrum, an inverse the
// packed spectrum into the signal. 1, or 0 for n <= 0 or no memory.
int axExecBluesteinFFT(double *re, double *im, int n, int inverse, int real_io);
int axExecBluesteinFFTF(float *re, float *im, int n, int inverse, int real_io);

// Any length: the radix-2 kernels for powers of two, Bluestein otherwise.
int axFFTAnyLength(double *re, double *im, int n, int inverse);
int axFFTAnyLengthF(float *re, float *im, int n, int inverse);
int axRealFFTAnyLength(double *data, int n, int inverse);
int axRealFFTAnyLengthF(float *data, int n, int inverse);
