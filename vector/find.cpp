// Find and gather, written once over the element type.

#include "vector/find.h"

#include "vector/derived.h"
#include "vector/element.h"
#include "vector/operator_scalar.h"
#include "vector/plugin_hook.h"
#include "vector/vector_core.h"

namespace axvec {
namespace {

// The overloads below are picked by vector type, so a template over V reaches the function for its
// own element type without naming it.
inline DVector *cloneForFind(DVector *x) { return xdvclone(x); }
inline FVector *cloneForFind(FVector *x) { return xfvclone(x); }
inline LVector *cloneForFind(LVector *x) { return xlvclone(x); }
inline SVector *cloneForFind(SVector *x) { return xsvclone(x); }
// A zero result means that the operator is not known; comparePositions turns it into NULL.
inline int compare(DVector *x, const char *op, double v) { return dvsceval(x, op, v); }
inline int compare(FVector *x, const char *op, float v) { return fvsceval(x, op, v); }
inline int compare(LVector *x, const char *op, int v) { return lvsceval(x, op, v); }
inline int compare(SVector *x, const char *op, int v) { return svsceval(x, op, v); }
inline int unlockResult(DVector *x) { return dvunlock(x); }
inline int unlockResult(FVector *x) { return fvunlock(x); }
inline int unlockResult(LVector *x) { return lvunlock(x); }
inline int unlockResult(SVector *x) { return svunlock(x); }
inline void markPositions(DVector *x, LVector *idx) { dvidxmask(x, idx); }
inline void markPositions(FVector *x, LVector *idx) { fvidxmask(x, idx); }
inline void markPositions(LVector *x, LVector *idx) { lvidxmask(x, idx); }
inline void markPositions(SVector *x, LVector *idx) { svidxmask(x, idx); }

// A complex element counts as non-zero when either part is. A NaN compares unequal to 0 and so
// counts too, while -0.0 does not.
template <class V> bool isNonZero(const V *x, int i)
{
    return x->data[i] != 0 || (x->imag != nullptr && x->imag[i] != 0);
}

// Sizes the results of findPositions and findValues. Their fill loops must use the same isNonZero
// test, or they would write past the end or leave elements unset.
template <class V> int countNonZero(const V *x)
{
    int count = 0;
    for (int i = 0; i < x->length; i++) count += isNonZero(x, i) ? 1 : 0;
    return count;
}

// The plug-in's positions of the non-zero elements, or NULL when it has
// no find slot.
template <class V> LVector *offerFind(V *x)
{
    void *slot = offerSlot(x, slotOf("find"));
    if (slot == nullptr) return nullptr;
    int count = 0;
    // The slot returns the positions as an instance and stores their number through the pointer,
    // so count is valid only after the call.
    void *positions = callSlot<void *>(slot, x->instance, x->length, &count);
    return xlvallocfrominstance(x->plugin, positions, count, 0);
}

// Takes the plug-in's answer when there is one; otherwise one pass counts the hits and a second
// stores them. Elements 0, 5, 0, -2 give a count of 2 and the positions 1, 3.
template <class V> LVector *findPositions(V *x)
{
    if (x == nullptr) return nullptr;
    if (LVector *offered = offerFind(x)) return offered;
    // Both passes read the host arrays, so this has to come before the count.
    bringUpToDate(x);
    LVector *r = xlvallocul(x->plugin, countNonZero(x), 0);
    if (r == nullptr) return nullptr;
    // k moves on only at a hit, which packs the positions in ascending order.
    for (int i = 0, k = 0; i < x->length; i++)
        if (isNonZero(x, i)) r->data[k++] = i;
    // The result is unlocked when x is not locked, but only after the host loop has filled it.
    if (!x->locked) lvunlock(r);
    return r;
}

// The result is as long as idx and keeps its order and duplicates. From 10, 20, 30 the indices 2,
// 0, 0, 5 gather 30, 10, 10, 0.
template <class V> V *gather(V *x, LVector *idx)
{
    if (x == nullptr || idx == nullptr) return nullptr;
    int m = idx->length, n = x->length;
    V *r = allocUl<V>(x->plugin, m, 0);
    if (r == nullptr) return nullptr;
    if (x->imag != nullptr) ialloc(r);
    // The plug-in can gather only when both the elements and the indices have an instance; without
    // a remap slot the host loop below does the work.
    if (usesInstance(x) && idx->instance != nullptr) {
        if (void *slot = listSlot(r, r->imag != nullptr, slotOf("remap"))) {
            // The slot reads idx->instance, so a locked idx is synchronised first.
            if (!x->locked && idx->locked) lvsync(idx);
            // The slot writes to r->instance and not to the host array, so r is unlocked before
            // the call.
            unlockResult(r);
            callSlot<int>(slot, r->instance, idx->instance, m, x->instance, n);
            return r;
        }
    }
    bringUpToDate(x);
    bringUpToDate(idx);
    for (int i = 0; i < m; i++) {
        int32_t k = idx->data[i];
        // Both bounds are tested before x is read. A negative index does not count from the end;
        // it gives 0 like one past it.
        bool inside = k >= 0 && k < n;
        r->data[i] = inside ? x->data[k] : Elem<V>(0);
        if (r->imag != nullptr) r->imag[i] = inside ? x->imag[k] : Elem<V>(0);
    }
    if (!x->locked) unlockResult(r);
    return r;
}

// With a find slot the values are gathered through the plug-in's positions; otherwise one host
// loop copies them directly, so that 0, 3, 0, -1 gives 3, -1.
template <class V> V *findValues(V *x)
{
    if (x == nullptr) return nullptr;
    if (LVector *positions = offerFind(x)) {
        V *r = gather(x, positions);
        // The positions are a temporary owned here and are freed even when gather returned NULL.
        xlvfree(positions);
        return r;
    }
    bringUpToDate(x);
    V *r = allocUl<V>(x->plugin, countNonZero(x), 0);
    if (r == nullptr) return nullptr;
    if (x->imag != nullptr) ialloc(r);
    for (int i = 0, k = 0; i < x->length; i++) {
        if (!isNonZero(x, i)) continue;
        r->data[k] = x->data[i];
        // An element kept for its imaginary part alone keeps its zero real part, so the two arrays
        // stay aligned.
        if (r->imag != nullptr) r->imag[k] = x->imag[i];
        k++;
    }
    if (!x->locked) unlockResult(r);
    return r;
}

// The positions where x[i] op v holds; NULL for an operator that the
// comparison does not know.
template <class V, class S> LVector *comparePositions(V *x, const char *op, S v)
{
    if (x == nullptr) return nullptr;
    // The comparison overwrites its argument, so it runs on a copy. Its hits are then the non-zero
    // elements of that copy: 1, 5, 3 with > 2 gives the positions 1, 2.
    V *w = cloneForFind(x);
    if (w == nullptr) return nullptr;
    LVector *r = compare(w, op, v) ? findPositions(w) : nullptr;
    // The copy is freed on both paths, also when the operator was not known.
    freeVector(w);
    return r;
}

// Gathers from x itself, since the compared copy no longer holds the original values: 1, 5, 3 with
// > 2 gives 5, 3.
template <class V, class S> V *compareValues(V *x, const char *op, S v)
{
    LVector *positions = comparePositions(x, op, v);
    if (positions == nullptr) return nullptr;
    V *r = gather(x, positions);
    xlvfree(positions);
    return r;
}

template <class V> V *maskOfPositions(LVector *idx, int n)
{
    V *r = allocUl<V>(nullptr, n, 0);
    if (r == nullptr) return nullptr;
    // Marking touches only the listed positions, so the rest must be zero beforehand. A NULL idx
    // leaves the mask all zero; 1 and 3 with n = 5 give 0, 1, 0, 1, 0.
    if (r->length > 0) zeroReal(r, r->length);
    if (idx != nullptr) markPositions(r, idx);
    return r;
}

} // namespace
} // namespace axvec

using namespace axvec;

LVector *xdvfind(DVector *x) { return findPositions(x); }
LVector *xfvfind(FVector *x) { return findPositions(x); }
LVector *xlvfind(LVector *x) { return findPositions(x); }
LVector *xsvfind(SVector *x) { return findPositions(x); }
DVector *xdvfindv(DVector *x) { return findValues(x); }
FVector *xfvfindv(FVector *x) { return findValues(x); }
LVector *xlvfindv(LVector *x) { return findValues(x); }
SVector *xsvfindv(SVector *x) { return findValues(x); }
LVector *xdvscfind(DVector *x, const char *op, double v) { return comparePositions(x, op, v); }
LVector *xfvscfind(FVector *x, const char *op, float v) { return comparePositions(x, op, v); }
LVector *xlvscfind(LVector *x, const char *op, int v) { return comparePositions(x, op, v); }
LVector *xsvscfind(SVector *x, const char *op, int v) { return comparePositions(x, op, v); }
DVector *xdvscfindv(DVector *x, const char *op, double v) { return compareValues(x, op, v); }
FVector *xfvscfindv(FVector *x, const char *op, float v) { return compareValues(x, op, v); }
LVector *xlvscfindv(LVector *x, const char *op, int v) { return compareValues(x, op, v); }
SVector *xsvscfindv(SVector *x, const char *op, int v) { return compareValues(x, op, v); }
DVector *xdvremap(DVector *x, LVector *idx) { return gather(x, idx); }
FVector *xfvremap(FVector *x, LVector *idx) { return gather(x, idx); }
LVector *xlvremap(LVector *x, LVector *idx) { return gather(x, idx); }
SVector *xsvremap(SVector *x, LVector *idx) { return gather(x, idx); }
// The index vector is an LVector for each result type, so V cannot be deduced and is named here.
DVector *xdvidxmask(LVector *idx, int n) { return maskOfPositions<DVector>(idx, n); }
FVector *xfvidxmask(LVector *idx, int n) { return maskOfPositions<FVector>(idx, n); }
LVector *xlvidxmask(LVector *idx, int n) { return maskOfPositions<LVector>(idx, n); }
SVector *xsvidxmask(LVector *idx, int n) { return maskOfPositions<SVector>(idx, n); }
