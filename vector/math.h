#pragma once
// Element-wise maths in place: absolute value, square, square root, sign and
// phase; the first difference with a coefficient; running sums and
// products; element-wise and scalar extremes; random fills; polynomial
// evaluation. Integer members truncate double results toward zero and
// saturate what leaves the element range.

#include <cstdint>

#include "vector/vector.h"

// A complex x is left real by abs, square and angle.
void dvabs(DVector *x);
void fvabs(FVector *x);
void lvabs(LVector *x);
void svabs(SVector *x);

void dvsquare(DVector *x);
void fvsquare(FVector *x);
void lvsquare(LVector *x);
void svsquare(SVector *x);

// Complex elements get the principal root; integer members give 0 for a
// negative real element.
void dvsqrt(DVector *x);
void fvsqrt(FVector *x);
void lvsqrt(LVector *x);
void svsqrt(SVector *x);

void dvsign(DVector *x);
void fvsign(FVector *x);
void lvsign(LVector *x);
void svsign(SVector *x);

// The phase of each element: pi for a negative real, 0 for 0.
void dvangle(DVector *x);
void fvangle(FVector *x);

// x[i + 1] - c x[i]; the last element becomes -c x[n - 1].
void dvcodiff(DVector *x, double c);
void fvcodiff(FVector *x, double c);
void lvcodiff(LVector *x, double c);
void svcodiff(SVector *x, double c);

void dvcumsum(DVector *x);
void fvcumsum(FVector *x);
void lvcumsum(LVector *x);
void svcumsum(SVector *x);

void dvcumprod(DVector *x);
void fvcumprod(FVector *x);
void lvcumprod(LVector *x);
void svcumprod(SVector *x);

// Real parts over the shorter length; x's further elements are unchanged.
void dvelmax(DVector *x, DVector *y);
void fvelmax(FVector *x, FVector *y);
void lvelmax(LVector *x, LVector *y);
void svelmax(SVector *x, SVector *y);

void dvelmin(DVector *x, DVector *y);
void fvelmin(FVector *x, FVector *y);
void lvelmin(LVector *x, LVector *y);
void svelmin(SVector *x, SVector *y);

void dvscmax(DVector *x, double v);
void fvscmax(FVector *x, float v);
void lvscmax(LVector *x, int32_t v);
void svscmax(SVector *x, int16_t v);

void dvscmin(DVector *x, double v);
void fvscmin(FVector *x, float v);
void lvscmin(LVector *x, int32_t v);
void svscmin(SVector *x, int16_t v);

// Random fills of the real parts.
void dvgauss(DVector *x, double mean, double sd);
void fvgauss(FVector *x, float mean, float sd);
void dvrandn(DVector *x);
void fvrandn(FVector *x);
void dvrandun(DVector *x);
void fvrandun(FVector *x);

// Polynomials p hold their coefficients highest power first; a p with an
// imaginary part has complex coefficients.
void dvpolyval(DVector *x, DVector *p);
void dvcplxpolyval(DVector *p, double re, double im, double *re_out, double *im_out);
double dvscpolyval(DVector *p, double v);

// Greatest common divisor by Euclid's algorithm with the remainder of
// truncating division, so a negative argument can give a negative result.
int axGcd(int a, int b);
