#pragma once
// Conversion of sample arrays between their storage forms and doubles.
//
// Storage by bit count: below 24 bits int16_t, 24 to 32 bits int32_t,
// 33 to 63 bits float, 64 and above double.

int axGetSampleByteFromBits(int bits, int *is_float);
double axGetDoubleNormalizeFactor(int bits);

int axSamplesToDouble(const void *src, int n, double *dst, int bits, double weight);
int axSamplesToNormalizedDouble(const void *src, int n, double *dst, int bits, double weight);
int axDoubleToSamples(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamples(const double *src, int n, void *dst, int bits, double weight);
int axDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight);
