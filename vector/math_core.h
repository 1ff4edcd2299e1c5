#pragma once
// Library-internal: the frame that the element-wise maths, the reductions
// and the sorts share: the plug-in offer of an operation on one vector and
// the stores of results into the element type.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/numeric.h"
#include "vector/operator_core.h"

namespace axvec {

template <class V> bool isEmpty(const V *x) { return x == nullptr || x->length <= 0; }

// A double result in the element type: integers truncate toward zero and
// saturate (not-a-number gives 0).
template <class V> Elem<V> truncStore(double value)
{
    if constexpr (std::is_same_v<Elem<V>, int32_t>)
        return axSaturateToInt32(value);
    else if constexpr (std::is_same_v<Elem<V>, int16_t>)
        return axSaturateToInt16(value);
    else
        return static_cast<Elem<V>>(value);
}

// Offers an in-place operation to x's plug-in under the slot, with x's
// instance as the first argument. True when a slot took it.
template <class V, class... A> bool offerInPlace(V *x, int slot, A... args)
{
    void *fn = offerSlot(x, slot);
    if (fn == nullptr) return false;
    callSlot<int>(fn, x->instance, args...);
    return true;
}

// Offers an operation that yields a value; the slot's double is stored in
// *out.
template <class V, class... A> bool offerValue(V *x, int slot, double *out, A... args)
{
    void *fn = offerSlot(x, slot);
    if (fn == nullptr) return false;
    *out = callSlot<double>(fn, x->instance, args...);
    return true;
}

// The two-vector offer: taken only when x uses its instance and y has one,
// through x's list. True when the operation is finished; otherwise the host
// computation runs (as well).
template <class V, class W, class... A> bool offerPair(V *x, W *y, int slot, A... args)
{
    if (!pairOffered(x, y)) return false;
    void *fn = listSlot(x, x->imag != nullptr, slot);
    if (fn == nullptr) return false;
    callSlot<int>(fn, x->instance, y->instance, args...);
    return targetStillUsesInstance(x, y);
}

inline void toReal(DVector *x) { dvtoreal(x); }
inline void toReal(FVector *x) { fvtoreal(x); }
inline void toReal(LVector *x) { lvtoreal(x); }
inline void toReal(SVector *x) { svtoreal(x); }

// The host computation of an operation that changes x: host memory is made
// current on entry and handed back to the instance on exit.
template <class V> class HostChange {
public:
    explicit HostChange(V *x) : x_(x) { bringUpToDate(x_); }
    ~HostChange() { pushBack(x_); }
    HostChange(const HostChange &) = delete;
    HostChange &operator=(const HostChange &) = delete;

private:
    V *x_;
};

} // namespace axvec
