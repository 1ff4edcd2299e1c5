#pragma once
// Allocating forms: each leaves its argument as it was and returns a new
// vector (the caller frees it with the free function of its type) holding
// what the in-place operation of the same name without the leading x
// would have made of x. Also the random constructors, the index sort and
// the n smallest values.

#include <cstdint>

#include "vector/vector.h"

// Maths: a clone of x with the in-place operation applied.
DVector *xdvabs(DVector *x);
FVector *xfvabs(FVector *x);
LVector *xlvabs(LVector *x);
SVector *xsvabs(SVector *x);
DVector *xdvsign(DVector *x);
FVector *xfvsign(FVector *x);
LVector *xlvsign(LVector *x);
SVector *xsvsign(SVector *x);
DVector *xdvsqrt(DVector *x);
FVector *xfvsqrt(FVector *x);
LVector *xlvsqrt(LVector *x);
SVector *xsvsqrt(SVector *x);
DVector *xdvsquare(DVector *x);
FVector *xfvsquare(FVector *x);
LVector *xlvsquare(LVector *x);
SVector *xsvsquare(SVector *x);
DVector *xdvcumsum(DVector *x);
FVector *xfvcumsum(FVector *x);
LVector *xlvcumsum(LVector *x);
SVector *xsvcumsum(SVector *x);
DVector *xdvcumprod(DVector *x);
FVector *xfvcumprod(FVector *x);
LVector *xlvcumprod(LVector *x);
SVector *xsvcumprod(SVector *x);
// x[i + 1] - c x[i] for i < n - 1: one element shorter; n <= 1 gives an empty vector.
DVector *xdvcodiff(DVector *x, double c);
FVector *xfvcodiff(FVector *x, double c);
LVector *xlvcodiff(LVector *x, double c);
SVector *xsvcodiff(SVector *x, double c);
// A real x gives zeros of its length.
DVector *xdvangle(DVector *x);
FVector *xfvangle(FVector *x);
DVector *xdvpolyval(DVector *x, DVector *p);
DVector *xdvexp(DVector *x);
FVector *xfvexp(FVector *x);
DVector *xdvlog(DVector *x);
FVector *xfvlog(FVector *x);
DVector *xdvlog10(DVector *x);
FVector *xfvlog10(FVector *x);
DVector *xdvcos(DVector *x);
FVector *xfvcos(FVector *x);
DVector *xdvcosh(DVector *x);
FVector *xfvcosh(FVector *x);
DVector *xdvsin(DVector *x);
FVector *xfvsin(FVector *x);
DVector *xdvsinh(DVector *x);
FVector *xfvsinh(FVector *x);
DVector *xdvtan(DVector *x);
FVector *xfvtan(FVector *x);
DVector *xdvtanh(DVector *x);
FVector *xfvtanh(FVector *x);
DVector *xdvacos(DVector *x);
FVector *xfvacos(FVector *x);
DVector *xdvasin(DVector *x);
FVector *xfvasin(FVector *x);
DVector *xdvatan(DVector *x);
FVector *xfvatan(FVector *x);
DVector *xdvdecibel(DVector *x);
FVector *xfvdecibel(FVector *x);
DVector *xdvdecibela(DVector *x);
FVector *xfvdecibela(FVector *x);
DVector *xdvdecibelp(DVector *x);
FVector *xfvdecibelp(FVector *x);
DVector *xdvundecibela(DVector *x);
FVector *xfvundecibela(FVector *x);
DVector *xdvundecibelp(DVector *x);
FVector *xfvundecibelp(FVector *x);
// atan2(x[i], y[i]).
DVector *xdvatan2(DVector *x, DVector *y);
FVector *xfvatan2(FVector *x, FVector *y);

// Operators: a clone of x with the in-place operator applied.
DVector *xdvoper(DVector *x, const char *op, DVector *y);
FVector *xfvoper(FVector *x, const char *op, FVector *y);
LVector *xlvoper(LVector *x, const char *op, LVector *y);
SVector *xsvoper(SVector *x, const char *op, SVector *y);
DVector *xdvscoper(DVector *x, const char *op, double v);
FVector *xfvscoper(FVector *x, const char *op, float v);
LVector *xlvscoper(LVector *x, const char *op, double v);
SVector *xsvscoper(SVector *x, const char *op, double v);
DVector *xdvlogiand(DVector *x, DVector *y);
FVector *xfvlogiand(FVector *x, FVector *y);
LVector *xlvlogiand(LVector *x, LVector *y);
SVector *xsvlogiand(SVector *x, SVector *y);
DVector *xdvlogior(DVector *x, DVector *y);
FVector *xfvlogior(FVector *x, FVector *y);
LVector *xlvlogior(LVector *x, LVector *y);
SVector *xsvlogior(SVector *x, SVector *y);
DVector *xdvlogixor(DVector *x, DVector *y);
FVector *xfvlogixor(FVector *x, FVector *y);
LVector *xlvlogixor(LVector *x, LVector *y);
SVector *xsvlogixor(SVector *x, SVector *y);
// A NULL x starts from zeros of y's length.
DVector *xdvmorph(DVector *x, DVector *y, double t);
FVector *xfvmorph(FVector *x, FVector *y, float t);
LVector *xlvmorph(LVector *x, LVector *y, double t);
SVector *xsvmorph(SVector *x, SVector *y, double t);
DVector *xdvcplxoper(DVector *x, const char *op, double c, double d);
FVector *xfvcplxoper(FVector *x, const char *op, float c, float d);
LVector *xlvcplxoper(LVector *x, const char *op, double c, double d);
SVector *xsvcplxoper(SVector *x, const char *op, double c, double d);
DVector *xdvlinoper(DVector *x, const char *op, double start, double step);
FVector *xfvlinoper(FVector *x, const char *op, float start, float step);
LVector *xlvlinoper(LVector *x, const char *op, int start, int step);
SVector *xsvlinoper(SVector *x, const char *op, int start, int step);
DVector *xdvsceval(DVector *x, const char *op, double v);
FVector *xfvsceval(FVector *x, const char *op, float v);
LVector *xlvsceval(LVector *x, const char *op, int v);
SVector *xsvsceval(SVector *x, const char *op, int v);

// Random vectors on the default plug-in, or on the given one with the unlock flag.
DVector *xdvrandun(int n);
DVector *xdvrandunul(AxPlugin *plugin, int n, int unlock_flag);
DVector *xdvgauss(int n, double mean, double sd);
DVector *xdvgaussul(AxPlugin *plugin, int n, int unlock_flag, double mean, double sd);
DVector *xdvrandn(int n);
DVector *xdvrandnul(AxPlugin *plugin, int n, int unlock_flag);
FVector *xfvrandun(int n);
FVector *xfvrandunul(AxPlugin *plugin, int n, int unlock_flag);
FVector *xfvgauss(int n, float mean, float sd);
FVector *xfvgaussul(AxPlugin *plugin, int n, int unlock_flag, float mean, float sd);
FVector *xfvrandn(int n);
FVector *xfvrandnul(AxPlugin *plugin, int n, int unlock_flag);

// Index sort and the n smallest values: index vectors of positions in x.
// x's real parts are sorted ascending in place and the result gives, for
// each place, the position its element held before. NULL for a NULL x or
// one of fewer than two elements.
LVector *xdvsortidx(DVector *x);
LVector *xfvsortidx(FVector *x);
LVector *xlvsortidx(LVector *x);
LVector *xsvsortidx(SVector *x);
// Up to count positions of the smallest real parts, each at least dist + 1
// from those found before; flags bit 0 asks for valleys, bit 1 counts the
// ends against zero.
LVector *xdvnmin(DVector *x, int count, int dist, unsigned int flags);
LVector *xfvnmin(FVector *x, int count, int dist, unsigned int flags);
LVector *xlvnmin(LVector *x, int count, int dist, unsigned int flags);
LVector *xsvnmin(SVector *x, int count, int dist, unsigned int flags);

// Sorted copies; the median of the real parts goes to *m (0 for an empty x),
// and the copy is returned sorted unless a plug-in computed the median.
// xdvmedian gives NULL for a NULL m.
DVector *xdvsort(DVector *x);
FVector *xfvsort(FVector *x);
LVector *xlvsort(LVector *x);
SVector *xsvsort(SVector *x);
DVector *xdvmedian(DVector *x, double *m);
FVector *xfvmedian(FVector *x, float *m);
LVector *xlvmedian(LVector *x, double *m);
SVector *xsvmedian(SVector *x, double *m);
// Up to count positions of the largest real parts, as the n smallest.
LVector *xdvnmax(DVector *x, int count, int dist, unsigned int flags);
LVector *xfvnmax(FVector *x, int count, int dist, unsigned int flags);
LVector *xlvnmax(LVector *x, int count, int dist, unsigned int flags);
LVector *xsvnmax(SVector *x, int count, int dist, unsigned int flags);
