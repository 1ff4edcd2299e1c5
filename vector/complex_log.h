#pragma once
// The complex exponential and logarithms of one (real, imaginary) pair held
// in two variables, changed in place. The imaginary address may be NULL for
// a real number. These overload the C library's names with C++ linkage.

void cexp(double *re, double *im);
void cexpf(float *re, float *im);
double clog(double *re, double *im);
float clogf(float *re, float *im);
double clog10(double *re, double *im);
float clog10f(float *re, float *im);
