#pragma once
// Reductions that read a vector and return a number: sums, products, dot
// products, extremes with their index, norms, variance, zero crossings and
// the search for the largest values or peaks. The 32-bit and 16-bit members
// accumulate in 64 bits and saturate their 32-bit results.

#include <cstdint>

#include "vector/vector.h"

double dvsum(DVector *x);
float fvsum(FVector *x);
int32_t lvsum(LVector *x);
int32_t svsum(SVector *x);

// The sum of the imaginary parts; 0 for a real vector.
double dvisum(DVector *x);
float fvisum(FVector *x);
int32_t lvisum(LVector *x);
int32_t svisum(SVector *x);

double dvsqsum(DVector *x);
float fvsqsum(FVector *x);
int32_t lvsqsum(LVector *x);
int32_t svsqsum(SVector *x);

double dvabssum(DVector *x);
float fvabssum(FVector *x);
int32_t lvabssum(LVector *x);
int32_t svabssum(SVector *x);

// The product of the real parts; 1 for an empty vector.
double dvprod(DVector *x);
float fvprod(FVector *x);
int32_t lvprod(LVector *x);
int32_t svprod(SVector *x);

// The complex product of all elements: the real part is returned, the
// imaginary part written through im_out (may be NULL); 1 + 0i when empty.
double dvriprod(DVector *x, double *im_out);
float fvriprod(FVector *x, float *im_out);
int32_t lvriprod(LVector *x, int32_t *im_out);
int32_t svriprod(SVector *x, int32_t *im_out);

// Sum of the products of the real parts. Vectors of different lengths give
// 0 after the message "dvdot: vector length must agree"; a NULL operand
// gives 0.
double dvdot(DVector *x, DVector *y);
float fvdot(FVector *x, FVector *y);
int32_t lvdot(LVector *x, LVector *y);
int32_t svdot(SVector *x, SVector *y);

// Sum of x[i] conj(y[i]), under the same length rule as the dot product.
void dvcplxdot(DVector *x, DVector *y, double *re_out, double *im_out);
void fvcplxdot(FVector *x, FVector *y, float *re_out, float *im_out);
void lvcplxdot(LVector *x, LVector *y, int32_t *re_out, int32_t *im_out);
void svcplxdot(SVector *x, SVector *y, int32_t *re_out, int32_t *im_out);

// The largest (smallest) real part and the index of its first occurrence
// through index_out (may be NULL). An empty vector gives 0 and index -1.
double dvmax(DVector *x, int *index_out);
float fvmax(FVector *x, int *index_out);
int32_t lvmax(LVector *x, int *index_out);
int16_t svmax(SVector *x, int *index_out);
double dvmin(DVector *x, int *index_out);
float fvmin(FVector *x, int *index_out);
int32_t lvmin(LVector *x, int *index_out);
int16_t svmin(SVector *x, int *index_out);

// p = 1: sum of moduli; p = 0 or 2: Euclidean; p = -1: largest modulus;
// p >= 3: the p-norm. -1 for p < -1.
double dvnorm(DVector *x, int p);
float fvnorm(FVector *x, int p);
double lvnorm(LVector *x, int p);
double svnorm(SVector *x, int p);

// The sample variance sum |x - m|^2 / (n - 1) about the (complex) mean m,
// whose real part goes through mean_out (may be NULL). Fewer than two
// elements give 0 and leave mean_out untouched.
double dvvar(DVector *x, double *mean_out);
float fvvar(FVector *x, float *mean_out);
double lvvar(LVector *x, double *mean_out);
double svvar(SVector *x, double *mean_out);
double dvstd(DVector *x, double *mean_out);
float fvstd(FVector *x, float *mean_out);
double lvstd(LVector *x, double *mean_out);
double svstd(SVector *x, double *mean_out);

// Neighbouring real parts of opposite sign (a zero element starts or ends
// no crossing): all for direction 0, rising ones for a positive direction,
// falling ones for a negative one.
int dvzerocross(DVector *x, int direction);
int fvzerocross(FVector *x, int direction);
int lvzerocross(LVector *x, int direction);
int svzerocross(SVector *x, int direction);

// Up to idx->length indices of the largest values (flags bit 0: of peaks;
// bit 1: values outside x count as zeros), each at least distance + 1 from
// those found before, written into idx. Returns the number found.
int dvnmax(LVector *idx, DVector *x, int distance, int flags);
