#pragma once
// Histograms of the real parts of double and float vectors. The counts are
// a new LVector on the default plug-in; the caller frees it.

#include "vector/vector.h"

// Added to every computed edge.
#define AX_EPSILON 2.220446049250313e-16

// spec of one element: a bin count b, with b - 1 edges evenly between the
// minimum and the maximum of x (b below 2 gives a single bin, and equal
// elements a range of width 1 around them). spec of two or more elements:
// bin centres, with the edges halfway between them. counts[0] holds the
// elements below the first edge (and not-a-number ones), counts[j] those in
// [edge j - 1, edge j), the last count those at or above the last edge.
// The edges go to *edges_out (the caller frees them) unless it is NULL.
// NULL for a NULL or empty spec.
LVector *xdvhist(DVector *x, DVector *spec, DVector **edges_out);
LVector *xfvhist(FVector *x, FVector *spec, FVector **edges_out);

// With flag set: as xdvhist with the given edges (E + 1 counts). With flag
// 0: E counts, counts[j] holding [edge j, edge j + 1) and the last one the
// elements equal to the last edge; elements outside are not counted. No
// edges: one count of every element with flag set, none without.
LVector *xdvhistc(DVector *x, DVector *edges, int flag);
LVector *xfvhistc(FVector *x, FVector *edges, int flag);
