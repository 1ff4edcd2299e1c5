#pragma once
// Element-wise operators: a vector combined in place with a second vector or
// a real scalar under an operator string ("+", "-", "*", "/", "^", with an
// optional leading "!" that reverses "-", "/" and "^"), the logical
// operations and the morph of two vectors.

// The front ends (dvoper, dvscoper and their twins) return 1, or 0 after
// writing "<front end>: unknouwn operation: <op>" on the error stream for an
// operator they do not know.

#include "vector/vector.h"

int dvoper(DVector *x, const char *op, DVector *y);
int fvoper(FVector *x, const char *op, FVector *y);
int lvoper(LVector *x, const char *op, LVector *y);
int svoper(SVector *x, const char *op, SVector *y);

void dvplus(DVector *x, DVector *y);
void fvplus(FVector *x, FVector *y);
void lvplus(LVector *x, LVector *y);
void svplus(SVector *x, SVector *y);

void dvminus(DVector *x, DVector *y, int reverse);
void fvminus(FVector *x, FVector *y, int reverse);
void lvminus(LVector *x, LVector *y, int reverse);
void svminus(SVector *x, SVector *y, int reverse);

void dvtimes(DVector *x, DVector *y);
void fvtimes(FVector *x, FVector *y);
void lvtimes(LVector *x, LVector *y);
void svtimes(SVector *x, SVector *y);

void dvdivide(DVector *x, DVector *y, int reverse);
void fvdivide(FVector *x, FVector *y, int reverse);
void lvdivide(LVector *x, LVector *y, int reverse);
void svdivide(SVector *x, SVector *y, int reverse);

void dvpower(DVector *x, DVector *y, int reverse);
void fvpower(FVector *x, FVector *y, int reverse);
void lvpower(LVector *x, LVector *y, int reverse);
void svpower(SVector *x, SVector *y, int reverse);

void dvlogiand(DVector *x, DVector *y);
void fvlogiand(FVector *x, FVector *y);
void lvlogiand(LVector *x, LVector *y);
void svlogiand(SVector *x, SVector *y);

void dvlogior(DVector *x, DVector *y);
void fvlogior(FVector *x, FVector *y);
void lvlogior(LVector *x, LVector *y);
void svlogior(SVector *x, SVector *y);

void dvlogixor(DVector *x, DVector *y);
void fvlogixor(FVector *x, FVector *y);
void lvlogixor(LVector *x, LVector *y);
void svlogixor(SVector *x, SVector *y);

void dvmorph(DVector *x, DVector *y, double t);
void fvmorph(FVector *x, FVector *y, float t);
void lvmorph(LVector *x, LVector *y, double t);
void svmorph(SVector *x, SVector *y, double t);

int dvscoper(DVector *x, const char *op, double v);
int fvscoper(FVector *x, const char *op, float v);
int lvscoper(LVector *x, const char *op, double v);
int svscoper(SVector *x, const char *op, double v);

void dvscplus(DVector *x, double v);
void fvscplus(FVector *x, float v);
void lvscplus(LVector *x, double v);
void svscplus(SVector *x, double v);

void dvscminus(DVector *x, double v, int reverse);
void fvscminus(FVector *x, float v, int reverse);
void lvscminus(LVector *x, double v, int reverse);
void svscminus(SVector *x, double v, int reverse);

void dvsctimes(DVector *x, double v);
void fvsctimes(FVector *x, float v);
void lvsctimes(LVector *x, double v);
void svsctimes(SVector *x, double v);

void dvscdivide(DVector *x, double v, int reverse);
void fvscdivide(FVector *x, float v, int reverse);
void lvscdivide(LVector *x, double v, int reverse);
void svscdivide(SVector *x, double v, int reverse);

void dvscpower(DVector *x, double v, int reverse);
void fvscpower(FVector *x, float v, int reverse);
void lvscpower(LVector *x, double v, int reverse);
void svscpower(SVector *x, double v, int reverse);
