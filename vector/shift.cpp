/*
 * Moves elements within their own arrays and zeroes the vacated end, treating the real and
 * imaginary parts alike between a bringUpToDate and a pushBack.
 */
#include "vector/shift.h"

#include <algorithm>
#include <cstdlib>

#include "vector/vector_core.h"

namespace axvec {

template <class E> void shiftPart(E *part, int length, int n)
{
    if (part == nullptr) return;
    // Widening lets INT_MIN be negated; the cap makes a shift by 10 clear a vector of 4.
    int64_t distance = std::min<int64_t>(std::llabs(static_cast<int64_t>(n)), length);
    int64_t kept = length - distance;
    if (n > 0) {
        // Source and target overlap, hence memmove, and the zeros must come after the move.
        memmove(part + distance, part, sizeof(E) * kept);
        std::fill(part, part + distance, E(0));
    } else {
        memmove(part, part + distance, sizeof(E) * kept);
        std::fill(part + kept, part + length, E(0));
    }
}

template <class V> void shiftVector(V *x, int n)
{
    if (x == nullptr || n == 0 || x->length <= 0) return;
    bringUpToDate(x);
    shiftPart(x->data, x->length, n);
    shiftPart(x->imag, x->length, n);
    pushBack(x);
}

} // namespace axvec

using namespace axvec;

void dvshift(DVector *x, int n) { shiftVector(x, n); }
void fvshift(FVector *x, int n) { shiftVector(x, n); }
void lvshift(LVector *x, int n) { shiftVector(x, n); }
void svshift(SVector *x, int n) { shiftVector(x, n); }
