/*
 * Declares operations that hand back fresh storage instead of writing into an argument. From the
 * transposes to the positions of extremes, each comes in four forms with the same arguments, one
 * per element type; the LU parts, the operation with a scalar and the products exist for double
 * matrices and vectors alone. Index arguments and returned positions are LVector throughout,
 * whatever the element type. The caller owns each result and has to release it, so nesting one
 * call inside another loses the inner result unless its pointer is kept.
 */
#pragma once
// Allocating forms that derive a new matrix or vector from existing ones:
// transposes, cuts, concatenations, gathers by index vectors, diagonal
// parts, LU factors, copies with an operation applied, lines as vectors,
// positions of extremes and products. Arguments are left unchanged;
// positions outside a source give 0.

#include <cstdint>

#include "matrix/matrix.h"
#include "vector/vector.h"

DMatrix *xdmtrans(DMatrix *A);
FMatrix *xfmtrans(FMatrix *A);
LMatrix *xlmtrans(LMatrix *A);
SMatrix *xsmtrans(SMatrix *A);

DMatrix *xdmctrans(DMatrix *A);
FMatrix *xfmctrans(FMatrix *A);
LMatrix *xlmctrans(LMatrix *A);
SMatrix *xsmctrans(SMatrix *A);

// The row pair comes before the column pair, and within each pair the offset comes first. All four
// are plain int, so swapped arguments still compile.
DMatrix *xdmcut(DMatrix *A, int row_offset, int row, int col_offset, int col);
FMatrix *xfmcut(FMatrix *A, int row_offset, int row, int col_offset, int col);
LMatrix *xlmcut(LMatrix *A, int row_offset, int row, int col_offset, int col);
SMatrix *xsmcut(SMatrix *A, int row_offset, int row, int col_offset, int col);

// Both operands share one element type, as there is no mixed form; convert one of them first when
// the types differ.
DMatrix *xdmhcat(DMatrix *A, DMatrix *B);
FMatrix *xfmhcat(FMatrix *A, FMatrix *B);
LMatrix *xlmhcat(LMatrix *A, LMatrix *B);
SMatrix *xsmhcat(SMatrix *A, SMatrix *B);

DMatrix *xdmvcat(DMatrix *A, DMatrix *B);
FMatrix *xfmvcat(FMatrix *A, FMatrix *B);
LMatrix *xlmvcat(LMatrix *A, LMatrix *B);
SMatrix *xsmvcat(SMatrix *A, SMatrix *B);

DMatrix *xdmcolremap(DMatrix *A, LVector *idx);
FMatrix *xfmcolremap(FMatrix *A, LVector *idx);
LMatrix *xlmcolremap(LMatrix *A, LVector *idx);
SMatrix *xsmcolremap(SMatrix *A, LVector *idx);

DMatrix *xdmrowremap(DMatrix *A, LVector *idx);
FMatrix *xfmrowremap(FMatrix *A, LVector *idx);
LMatrix *xlmrowremap(LMatrix *A, LVector *idx);
SMatrix *xsmrowremap(SMatrix *A, LVector *idx);

// Row indices come before column indices. Both are LVector, so the compiler does not notice when
// they are exchanged.
DMatrix *xdmremap(DMatrix *A, LVector *ridx, LVector *cidx);
FMatrix *xfmremap(FMatrix *A, LVector *ridx, LVector *cidx);
LMatrix *xlmremap(LMatrix *A, LVector *ridx, LVector *cidx);
SMatrix *xsmremap(SMatrix *A, LVector *ridx, LVector *cidx);

DMatrix *xdmdiag(DMatrix *A);
FMatrix *xfmdiag(FMatrix *A);
LMatrix *xlmdiag(LMatrix *A);
SMatrix *xsmdiag(SMatrix *A);

DMatrix *xdmdiagk(DMatrix *A, int k);
FMatrix *xfmdiagk(FMatrix *A, int k);
LMatrix *xlmdiagk(LMatrix *A, int k);
SMatrix *xsmdiagk(SMatrix *A, int k);

DMatrix *xdmabs(DMatrix *A);
FMatrix *xfmabs(FMatrix *A);
LMatrix *xlmabs(LMatrix *A);
SMatrix *xsmabs(SMatrix *A);

// The line number comes first, then the offset and length along it, then the inverse flag. All are
// int, so a flag passed in the place of a length goes unnoticed.
DMatrix *xdmcolerase(DMatrix *A, int col, int offset, int length, int inverse);
FMatrix *xfmcolerase(FMatrix *A, int col, int offset, int length, int inverse);
LMatrix *xlmcolerase(LMatrix *A, int col, int offset, int length, int inverse);
SMatrix *xsmcolerase(SMatrix *A, int col, int offset, int length, int inverse);

DMatrix *xdmrowerase(DMatrix *A, int row, int offset, int length, int inverse);
FMatrix *xfmrowerase(FMatrix *A, int row, int offset, int length, int inverse);
LMatrix *xlmrowerase(LMatrix *A, int row, int offset, int length, int inverse);
SMatrix *xsmrowerase(SMatrix *A, int row, int offset, int length, int inverse);

DVector *xdvmcol(DMatrix *A, int col, int offset, int length);
FVector *xfvmcol(FMatrix *A, int col, int offset, int length);
LVector *xlvmcol(LMatrix *A, int col, int offset, int length);
SVector *xsvmcol(SMatrix *A, int col, int offset, int length);

DVector *xdvmrow(DMatrix *A, int row, int offset, int length);
FVector *xfvmrow(FMatrix *A, int row, int offset, int length);
LVector *xlvmrow(LMatrix *A, int row, int offset, int length);
SVector *xsvmrow(SMatrix *A, int row, int offset, int length);

// Unlike xdmdiag and its siblings, which return a matrix, these return the diagonal as a vector.
DVector *xdvmdiag(DMatrix *A);
FVector *xfvmdiag(FMatrix *A);
LVector *xlvmdiag(LMatrix *A);
SVector *xsvmdiag(SMatrix *A);

DVector *xdvmdiagk(DMatrix *A, int k);
FVector *xfvmdiagk(FMatrix *A, int k);
LVector *xlvmdiagk(LMatrix *A, int k);
SVector *xsvmdiagk(SMatrix *A, int k);

DVector *xdvmcolpick(DMatrix *A, LVector *idx);
FVector *xfvmcolpick(FMatrix *A, LVector *idx);
LVector *xlvmcolpick(LMatrix *A, LVector *idx);
SVector *xsvmcolpick(SMatrix *A, LVector *idx);

DVector *xdvmrowpick(DMatrix *A, LVector *idx);
FVector *xfvmrowpick(FMatrix *A, LVector *idx);
LVector *xlvmrowpick(LMatrix *A, LVector *idx);
SVector *xsvmrowpick(SMatrix *A, LVector *idx);

// Positions come back as LVector even for the other element types, so the result has the type that
// the idx arguments above take.
LVector *xdmcolmaxidx(DMatrix *A);
LVector *xfmcolmaxidx(FMatrix *A);
LVector *xlmcolmaxidx(LMatrix *A);
LVector *xsmcolmaxidx(SMatrix *A);

LVector *xdmcolminidx(DMatrix *A);
LVector *xfmcolminidx(FMatrix *A);
LVector *xlmcolminidx(LMatrix *A);
LVector *xsmcolminidx(SMatrix *A);

LVector *xdmrowmaxidx(DMatrix *A);
LVector *xfmrowmaxidx(FMatrix *A);
LVector *xlmrowmaxidx(LMatrix *A);
LVector *xsmrowmaxidx(SMatrix *A);

LVector *xdmrowminidx(DMatrix *A);
LVector *xfmrowminidx(FMatrix *A);
LVector *xlmrowminidx(LMatrix *A);
LVector *xsmrowminidx(SMatrix *A);

// The three parts are taken from the same pair of LU and idx; pass the index vector that belongs
// to that factorisation.
DMatrix *xdmludiag(DMatrix *LU, LVector *idx);
DMatrix *xdmlulower(DMatrix *LU, LVector *idx);
DMatrix *xdmluupper(DMatrix *LU, LVector *idx);
// The operation is chosen by a string at run time, so a misspelt op still compiles.
DMatrix *xdmscoper(DMatrix *A, const char *op, double value);
DMatrix *xdmmtimes(DMatrix *A, DMatrix *B);
// Two vectors give a whole matrix here, not a scalar.
DMatrix *xdmvvtimes(DVector *x, DVector *y);
// The matrix stands on the left here and on the right in xdvvmtimes; the parameter types differ,
// so mixing up the two calls fails to compile.
DVector *xdvmvtimes(DMatrix *A, DVector *x);
DVector *xdvvmtimes(DVector *x, DMatrix *A);
