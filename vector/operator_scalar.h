/*
 * Declares element-wise arithmetic and comparison on whole vectors, with each operation in four
 * forms, for the D, F, L and S vector types. A caller either names the operation in a string given
 * to a front end or calls the function for that one operation directly. The single-operation
 * functions return nothing, so only the front ends can report a name they don't know. The vector x
 * is passed as a non-const pointer and there is no separate result argument, so callers must
 * expect x itself to change.
 */
#pragma once
// Operators on a complex scalar, on a ramp (start + i x step at element i)
// and comparisons with a real scalar giving 1 or 0, with the index mask.

// The front ends return 1, or 0 after writing their "unknouwn operation"
// message on the error stream.

#include "vector/vector.h"

// The complex scalar arrives as two reals, which are double for the L and S vectors too, so a
// fraction such as 0.5 is not cut off in the call.
int dvcplxoper(DVector *x, const char *op, double c, double d);
int fvcplxoper(FVector *x, const char *op, float c, float d);
int lvcplxoper(LVector *x, const char *op, double c, double d);
int svcplxoper(SVector *x, const char *op, double c, double d);

void dvcplxplus(DVector *x, double c, double d);
void fvcplxplus(FVector *x, float c, float d);
void lvcplxplus(LVector *x, double c, double d);
void svcplxplus(SVector *x, double c, double d);

// Subtraction, division and power depend on operand order, so they take a reverse flag that plus
// and times do without: 5 - 2 is 3, but 2 - 5 is -3.
void dvcplxminus(DVector *x, double c, double d, int reverse);
void fvcplxminus(FVector *x, float c, float d, int reverse);
void lvcplxminus(LVector *x, double c, double d, int reverse);
void svcplxminus(SVector *x, double c, double d, int reverse);

void dvcplxtimes(DVector *x, double c, double d);
void fvcplxtimes(FVector *x, float c, float d);
void lvcplxtimes(LVector *x, double c, double d);
void svcplxtimes(SVector *x, double c, double d);

void dvcplxdivide(DVector *x, double c, double d, int reverse);
void fvcplxdivide(FVector *x, float c, float d, int reverse);
void lvcplxdivide(LVector *x, double c, double d, int reverse);
void svcplxdivide(SVector *x, double c, double d, int reverse);

void dvcplxpower(DVector *x, double c, double d, int reverse);
void fvcplxpower(FVector *x, float c, float d, int reverse);
void lvcplxpower(LVector *x, double c, double d, int reverse);
void svcplxpower(SVector *x, double c, double d, int reverse);

// Start and step are int for the L and S vectors, so a step of 0.5 arrives as 0 and the ramp is
// flat. For D and F, start 1 and step 0.5 give 1, 1.5, 2.
int dvlinoper(DVector *x, const char *op, double start, double step);
int fvlinoper(FVector *x, const char *op, float start, float step);
int lvlinoper(LVector *x, const char *op, int start, int step);
int svlinoper(SVector *x, const char *op, int start, int step);

void dvlinplus(DVector *x, double start, double step);
void fvlinplus(FVector *x, float start, float step);
void lvlinplus(LVector *x, int start, int step);
void svlinplus(SVector *x, int start, int step);

void dvlinminus(DVector *x, double start, double step, int reverse);
void fvlinminus(FVector *x, float start, float step, int reverse);
void lvlinminus(LVector *x, int start, int step, int reverse);
void svlinminus(SVector *x, int start, int step, int reverse);

void dvlintimes(DVector *x, double start, double step);
void fvlintimes(FVector *x, float start, float step);
void lvlintimes(LVector *x, int start, int step);
void svlintimes(SVector *x, int start, int step);

// A ramp can pass through zero: start -2 and step 1 reach it at element 2. Choose start and step
// with that in mind before dividing by the ramp.
void dvlindivide(DVector *x, double start, double step, int reverse);
void fvlindivide(FVector *x, float start, float step, int reverse);
void lvlindivide(LVector *x, int start, int step, int reverse);
void svlindivide(SVector *x, int start, int step, int reverse);

void dvlinpower(DVector *x, double start, double step, int reverse);
void fvlinpower(FVector *x, float start, float step, int reverse);
void lvlinpower(LVector *x, int start, int step, int reverse);
void svlinpower(SVector *x, int start, int step, int reverse);

// The value is int for the L and S vectors, so 2.5 arrives as 2. No reverse flag is needed,
// because v < x can be asked as x > v.
int dvsceval(DVector *x, const char *op, double v);
int fvsceval(FVector *x, const char *op, float v);
int lvsceval(LVector *x, const char *op, int v);
int svsceval(SVector *x, const char *op, int v);

void dvscevalle(DVector *x, double v);
void fvscevalle(FVector *x, float v);
void lvscevalle(LVector *x, int v);
void svscevalle(SVector *x, int v);

void dvscevallt(DVector *x, double v);
void fvscevallt(FVector *x, float v);
void lvscevallt(LVector *x, int v);
void svscevallt(SVector *x, int v);

void dvscevalge(DVector *x, double v);
void fvscevalge(FVector *x, float v);
void lvscevalge(LVector *x, int v);
void svscevalge(SVector *x, int v);

void dvscevalgt(DVector *x, double v);
void fvscevalgt(FVector *x, float v);
void lvscevalgt(LVector *x, int v);
void svscevalgt(SVector *x, int v);

void dvscevaleq(DVector *x, double v);
void fvscevaleq(FVector *x, float v);
void lvscevaleq(LVector *x, int v);
void svscevaleq(SVector *x, int v);

void dvscevalne(DVector *x, double v);
void fvscevalne(FVector *x, float v);
void lvscevalne(LVector *x, int v);
void svscevalne(SVector *x, int v);

// The index vector is an LVector for all four element types.
void dvidxmask(DVector *x, LVector *idx);
void fvidxmask(FVector *x, LVector *idx);
void lvidxmask(LVector *x, LVector *idx);
void svidxmask(SVector *x, LVector *idx);
