/*
 * Offers counterparts of the in-place vector operations that leave the source's values alone and
 * hand the caller a newly made vector. A null return can mean that an allocation failed or, for
 * the functions built on cloning, that the source was null. The d, f, l and s families hold
 * double, float, int32_t and int16_t elements and follow the same steps apart from the number
 * type.
 */
#pragma once
// Constructors of a new vector derived from an existing one: copies, the
// conjugate, the real or imaginary part, index-set copies, complex ranges,
// exchanged parts and list copies.

#include <cstdint>

#include "vector/vector.h"

DVector *xdvclone(DVector *x);
FVector *xfvclone(FVector *x);
LVector *xlvclone(LVector *x);
SVector *xsvclone(SVector *x);

DVector *xdvconj(DVector *x);
FVector *xfvconj(FVector *x);
LVector *xlvconj(LVector *x);
SVector *xsvconj(SVector *x);

// x must not be null here, in contrast to xdvclone.
DVector *xdvreal(DVector *x);
FVector *xfvreal(FVector *x);
LVector *xlvreal(LVector *x);
SVector *xsvreal(SVector *x);

// A real source counts as having zeros for its imaginary part.
DVector *xdvimag(DVector *x);
FVector *xfvimag(FVector *x);
LVector *xlvimag(LVector *x);
SVector *xsvimag(SVector *x);

DVector *xdvidxnums(DVector *x, LVector *index_vector, double value);
FVector *xfvidxnums(FVector *x, LVector *index_vector, float value);
LVector *xlvidxnums(LVector *x, LVector *index_vector, int value);
SVector *xsvidxnums(SVector *x, LVector *index_vector, int16_t value);

DVector *xdviidxnums(DVector *x, LVector *index_vector, double value);
FVector *xfviidxnums(FVector *x, LVector *index_vector, float value);
LVector *xlviidxnums(LVector *x, LVector *index_vector, int value);
SVector *xsviidxnums(SVector *x, LVector *index_vector, int16_t value);

// The result has an imaginary part even when x has none.
DVector *xdvriidxnums(DVector *x, LVector *index_vector, double real_value, double imag_value);
FVector *xfvriidxnums(FVector *x, LVector *index_vector, float real_value, float imag_value);
LVector *xlvriidxnums(LVector *x, LVector *index_vector, int real_value, int imag_value);
SVector *xsvriidxnums(SVector *x, LVector *index_vector, int16_t real_value, int16_t imag_value);

// Both parts receive the same range.
DVector *xdvriinit(double start, double increment, double end);
FVector *xfvriinit(float start, float increment, float end);
LVector *xlvriinit(int start, int increment, int end);
SVector *xsvriinit(int start, int increment, int end);

DVector *xdvriinitul(AxPlugin *plugin, double start, double increment, double end, int unlock_flag);
FVector *xfvriinitul(AxPlugin *plugin, float start, float increment, float end, int unlock_flag);
LVector *xlvriinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag);
SVector *xsvriinitul(AxPlugin *plugin, int start, int increment, int end, int unlock_flag);

DVector *xdvriswap(DVector *x);
FVector *xfvriswap(FVector *x);
LVector *xlvriswap(LVector *x);
SVector *xsvriswap(SVector *x);

// Null entries stay null in the new list, which holds its own vectors.
DVectors *xdvsclone(DVectors *list);
FVectors *xfvsclone(FVectors *list);
LVectors *xlvsclone(LVectors *list);
SVectors *xsvsclone(SVectors *list);
