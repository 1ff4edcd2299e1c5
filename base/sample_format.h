#pragma once
// Conversion of sample arrays between their storage forms and doubles.
//
// Storage by bit count: below 24 bits int16_t, 24 to 32 bits int32_t,
// 33 to 63 bits float, 64 and above double. Each conversion has a second
// entry point (named with a 2) that behaves the same.

int axGetSampleByteFromBits(int bits, int *is_float);
double axGetDoubleNormalizeFactor(int bits);

int axSamplesToDouble(const void *src, int n, double *dst, int bits, double weight);
int axSamplesToDouble2(const void *src, int n, double *dst, int bits, double weight);
int axSamplesToNormalizedDouble(const void *src, int n, double *dst, int bits, double weight);
int axSamplesToNormalizedDouble2(const void *src, int n, double *dst, int bits, double weight);
int axDoubleToSamples(const double *src, int n, void *dst, int bits, double weight);
int axDoubleToSamples2(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamples(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamples2(const double *src, int n, void *dst, int bits, double weight);
int axDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight);
int axDoubleToSamplesClip2(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamplesClip(const double *src, int n, void *dst, int bits, double weight);
int axNormalizedDoubleToSamplesClip2(const double *src, int n, void *dst, int bits, double weight);
