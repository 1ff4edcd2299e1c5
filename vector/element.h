/*
 * Gives each element operation as four plain functions, one for each of the double, float, 32-bit
 * and 16-bit integer vector types, with no overloads or templates. Pastes, appends and copies take
 * a source and a destination of the same type, so the signatures offer no conversion between
 * element types. The expression evaluator builds on two of these calls: it fills its result vector
 * with dvinit before it reads the format, then brings the first vector operand in with dvcopy and
 * lets later operators work on that copy in place.
 */
#pragma once
// Element core: pasting, appending, copying, raw arrays, erasing, range
// fills, index-number sets, single elements, buffer hand-over, rebinding to
// a plug-in, and list copies and shifts.

#include <cstdint>

#include "vector/vector.h"

// Each offset follows the vector it belongs to, and both offsets, the length and the flag are
// plain ints. The compiler therefore accepts them in the wrong order without a word.
int dvpaste(DVector *dst, int dst_offset, DVector *src, int src_offset, int length, int add_flag);
int fvpaste(FVector *dst, int dst_offset, FVector *src, int src_offset, int length, int add_flag);
int lvpaste(LVector *dst, int dst_offset, LVector *src, int src_offset, int length, int add_flag);
int svpaste(SVector *dst, int dst_offset, SVector *src, int src_offset, int length, int add_flag);

// The argument order differs from dvpaste: both vectors come first and there is no source offset.
// A call changed from one form to the other needs its arguments rearranged, not just a new name.
int dvpasteat(DVector *dst, DVector *src, int dst_offset, int length, int add_flag);
int fvpasteat(FVector *dst, FVector *src, int dst_offset, int length, int add_flag);
int lvpasteat(LVector *dst, LVector *src, int dst_offset, int length, int add_flag);
int svpasteat(SVector *dst, SVector *src, int dst_offset, int length, int add_flag);

void dvappend(DVector *x, DVector *src);
void fvappend(FVector *x, FVector *src);
void lvappend(LVector *x, LVector *src);
void svappend(SVector *x, SVector *src);

void dvconj(DVector *x);
void fvconj(FVector *x);
void lvconj(LVector *x);
void svconj(SVector *x);

// The destination comes first and neither pointer is const, so swapped arguments compile and
// overwrite the source. The evaluator depends on dst keeping no link to src's storage: when the
// operand is a clone owned by its node, it frees that clone right after the copy and goes on
// computing in dst. In calls that come through dvevalf the two vectors differ, because x used as
// its own operand is cloned first.
void dvcopy(DVector *dst, DVector *src);
void fvcopy(FVector *dst, FVector *src);
void lvcopy(LVector *dst, LVector *src);
void svcopy(SVector *dst, SVector *src);

void dvrcopy(DVector *dst, DVector *src);
void fvrcopy(FVector *dst, FVector *src);
void lvrcopy(LVector *dst, LVector *src);
void svrcopy(SVector *dst, SVector *src);

void dvrcopyi(DVector *dst, DVector *src);
void fvrcopyi(FVector *dst, FVector *src);
void lvrcopyi(LVector *dst, LVector *src);
void svrcopyi(SVector *dst, SVector *src);

void dvicopy(DVector *dst, DVector *src);
void fvicopy(FVector *dst, FVector *src);
void lvicopy(LVector *dst, LVector *src);
void svicopy(SVector *dst, SVector *src);

void dvicopyr(DVector *dst, DVector *src);
void fvicopyr(FVector *dst, FVector *src);
void lvicopyr(LVector *dst, LVector *src);
void svicopyr(SVector *dst, SVector *src);

// The array type is fixed by the vector type and is read only here; a caller holding int data for
// a 16-bit vector has to convert it to int16_t first.
int dvsetdata(DVector *x, int offset, const double *values, int count);
int fvsetdata(FVector *x, int offset, const float *values, int count);
int lvsetdata(LVector *x, int offset, const int32_t *values, int count);
int svsetdata(SVector *x, int offset, const int16_t *values, int count);

// One count is given for both arrays, so real and imaginary arrays of different lengths cannot be
// described in a single call.
int dvsetridata(DVector *x, int offset, const double *re_values, const double *im_values, int count);
int fvsetridata(FVector *x, int offset, const float *re_values, const float *im_values, int count);
int lvsetridata(LVector *x, int offset, const int32_t *re_values, const int32_t *im_values, int count);
int svsetridata(SVector *x, int offset, const int16_t *re_values, const int16_t *im_values, int count);

// The array is the output here, hence not const, and its capacity is not passed beyond count. The
// caller has to provide room for what it asks for.
int dvgetdata(DVector *x, int offset, double *values, int count);
int fvgetdata(FVector *x, int offset, float *values, int count);
int lvgetdata(LVector *x, int offset, int32_t *values, int count);
int svgetdata(SVector *x, int offset, int16_t *values, int count);

int dvgetridata(DVector *x, int offset, double *re_values, double *im_values, int count);
int fvgetridata(FVector *x, int offset, float *re_values, float *im_values, int count);
int lvgetridata(LVector *x, int offset, int32_t *re_values, int32_t *im_values, int count);
int svgetridata(SVector *x, int offset, int16_t *re_values, int16_t *im_values, int count);

void dverase(DVector *x, int offset, int count, int inverse_flag);
void fverase(FVector *x, int offset, int count, int inverse_flag);
void lverase(LVector *x, int offset, int count, int inverse_flag);
void sverase(SVector *x, int offset, int count, int inverse_flag);

// There is no 16-bit form; the int form takes the same argument types as svinit. The float form
// receives arguments already rounded to float, so a step such as 0.1 is not exactly the double
// value of 0.1.
int dvgetinitlength(int default_length, double start, double increment, double end);
int fvgetinitlength(int default_length, float start, float increment, float end);
int lvgetinitlength(int default_length, int start, int increment, int end);

// With an increment of 0 the evaluator passes the vector's length as end to get a constant fill.
// For example, "%f * %d" with 2.5 and 2 reduces to the number 5, and for an x of length 4 the call
// is dvinit(x, 5, 0, 4). It makes this call only when the length is above 0, and it ignores the
// returned int.
int dvinit(DVector *x, double start, double increment, double end);
int fvinit(FVector *x, float start, float increment, float end);
int lvinit(LVector *x, int start, int increment, int end);
int svinit(SVector *x, int start, int increment, int end);

int dviinit(DVector *x, double start, double increment, double end);
int fviinit(FVector *x, float start, float increment, float end);
int lviinit(LVector *x, int start, int increment, int end);
int sviinit(SVector *x, int start, int increment, int end);

// A single start, increment and end are taken for the call, unlike dvriidxnums, which accepts
// separate real and imaginary values.
int dvriinit(DVector *x, double start, double increment, double end);
int fvriinit(FVector *x, float start, float increment, float end);
int lvriinit(LVector *x, int start, int increment, int end);
int svriinit(SVector *x, int start, int increment, int end);

// The index vector is an LVector for every element type, so indices stay 32-bit integers even when
// the data is double, float or 16-bit.
int dvidxnums(DVector *x, LVector *index_vector, double value);
int fvidxnums(FVector *x, LVector *index_vector, float value);
int lvidxnums(LVector *x, LVector *index_vector, int value);
int svidxnums(SVector *x, LVector *index_vector, int value);

int dviidxnums(DVector *x, LVector *index_vector, double value);
int fviidxnums(FVector *x, LVector *index_vector, float value);
int lviidxnums(LVector *x, LVector *index_vector, int value);
int sviidxnums(SVector *x, LVector *index_vector, int value);

int dvriidxnums(DVector *x, LVector *index_vector, double real_value, double imag_value);
int fvriidxnums(FVector *x, LVector *index_vector, float real_value, float imag_value);
int lvriidxnums(LVector *x, LVector *index_vector, int real_value, int imag_value);
int svriidxnums(SVector *x, LVector *index_vector, int real_value, int imag_value);

// The 16-bit form takes its value as int, so the compiler does not enforce the narrower range. A
// value such as 40000 lies above 32767 and cannot come back unchanged through the int16_t array of
// svgetdata.
int dvsetelem(DVector *x, int index, double value);
int fvsetelem(FVector *x, int index, float value);
int lvsetelem(LVector *x, int index, int value);
int svsetelem(SVector *x, int index, int value);

int dvsetielem(DVector *x, int index, double value);
int fvsetielem(FVector *x, int index, float value);
int lvsetielem(LVector *x, int index, int value);
int svsetielem(SVector *x, int index, int value);

// The buffer is passed as a non-const pointer of the exact element type, so read-only data or an
// array of another type needs a copy first.
void dvsetrptr(DVector *x, double *buffer, int length);
void fvsetrptr(FVector *x, float *buffer, int length);
void lvsetrptr(LVector *x, int32_t *buffer, int length);
void svsetrptr(SVector *x, int16_t *buffer, int length);

void dvsetiptr(DVector *x, double *buffer, int length);
void fvsetiptr(FVector *x, float *buffer, int length);
void lvsetiptr(LVector *x, int32_t *buffer, int length);
void svsetiptr(SVector *x, int16_t *buffer, int length);

void dvrfree(DVector *x);
void fvrfree(FVector *x);
void lvrfree(LVector *x);
void svrfree(SVector *x);

int dvsetlocked(DVector *x, int flag);
int fvsetlocked(FVector *x, int flag);
int lvsetlocked(LVector *x, int flag);
int svsetlocked(SVector *x, int flag);

void dvimag(DVector *x);
void fvimag(FVector *x);
void lvimag(LVector *x);
void svimag(SVector *x);

void dvriswap(DVector *x);
void fvriswap(FVector *x);
void lvriswap(LVector *x);
void svriswap(SVector *x);

int dvsetplugin(DVector *x, AxPlugin *plugin);
int fvsetplugin(FVector *x, AxPlugin *plugin);
int lvsetplugin(LVector *x, AxPlugin *plugin);
int svsetplugin(SVector *x, AxPlugin *plugin);

void dvscopy(DVectors *dst_list, DVectors *src_list);
void fvscopy(FVectors *dst_list, FVectors *src_list);
void lvscopy(LVectors *dst_list, LVectors *src_list);
void svscopy(SVectors *dst_list, SVectors *src_list);

void dvsshift(DVectors *list, int n);
void fvsshift(FVectors *list, int n);
void lvsshift(LVectors *list, int n);
void svsshift(SVectors *list, int n);

void dvsshiftptr(DVectors *list, int n);
void fvsshiftptr(FVectors *list, int n);
void lvsshiftptr(LVectors *list, int n);
void svsshiftptr(SVectors *list, int n);
