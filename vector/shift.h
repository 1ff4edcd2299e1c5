#pragma once
// Shifting a vector's elements in place with zero fill.

#include "vector/vector.h"

// n > 0 moves the elements towards higher indices and zeroes the first n;
// n < 0 towards lower indices, zeroing the last -n. Both parts of a complex
// vector move.
void dvshift(DVector *x, int n);
void fvshift(FVector *x, int n);
void lvshift(LVector *x, int n);
void svshift(SVector *x, int n);
