#pragma once
// Ascending sorts of vectors in place, medians, and a heap sort that moves
// elements only through compare and swap callbacks, with ready callbacks
// that sort a value array of each element type and carry an int index
// array along.

#include "vector/vector.h"

// Sorts by real part; a complex vector keeps each real part with its
// imaginary part, equal real parts ordered by imaginary part. Not-a-number
// values go last and -0 before +0. NULL and vectors shorter than 2 are left
// alone.
void dvsort(DVector *x);
void fvsort(FVector *x);
void lvsort(LVector *x);
void svsort(SVector *x);

// The median of the real parts; x is left sorted. 0 for NULL or empty.
double dvmedian(DVector *x);
float fvmedian(FVector *x);
double lvmedian(LVector *x);
double svmedian(SVector *x);

// compare(data, i, j) is negative, zero or positive as element i is below,
// equal to or above element j; swap(data, aux, i, j) exchanges them.
typedef int (*AxHeapSortCompare)(const void *data, int i, int j);
typedef void (*AxHeapSortSwap)(void *data, void *aux, int i, int j);
void axHeapSort(void *data, void *aux, int count, AxHeapSortCompare compare, AxHeapSortSwap swap);

// values is an array of the member's element type, index an int array.
int dvsortidxcmp(const void *values, int i, int j);
int fvsortidxcmp(const void *values, int i, int j);
int lvsortidxcmp(const void *values, int i, int j);
int svsortidxcmp(const void *values, int i, int j);
void dvsortidxswap(void *values, void *index, int i, int j);
void fvsortidxswap(void *values, void *index, int i, int j);
void lvsortidxswap(void *values, void *index, int i, int j);
void svsortidxswap(void *values, void *index, int i, int j);
