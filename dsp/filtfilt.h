#pragma once
// Forward-backward IIR filtering without phase shift.

#include "vector/vector.h"

// The state a unit step leaves in the filter (max(len a, len b) - 1 values).
DVector *xdvinitzifilt(DVector *b, DVector *a);
// NULL for a NULL argument or an empty signal.
DVector *xdvfiltfiltex(DVector *b, DVector *a, DVector *x, int steady_flag);
DVector *xdvfiltfilt(DVector *b, DVector *a, DVector *x);
