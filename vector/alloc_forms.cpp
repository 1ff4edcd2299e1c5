// Allocating forms: one generic clone-then-operate helper, and the members
// whose result differs from a plain clone in length or type.

#include "vector/alloc_forms.h"

#include <algorithm>
#include <utility>

#include "vector/derived.h"
#include "vector/element.h"
#include "vector/math.h"
#include "vector/math_core.h"
#include "vector/operator.h"
#include "vector/operator_core.h"
#include "vector/operator_scalar.h"
#include "vector/plugin_hook.h"
#include "vector/reduce.h"
#include "vector/sort.h"
#include "vector/transcendental.h"

namespace axvec {
namespace {

// These overloads let the templates below clone by element type without naming the typed function.
inline DVector *cloneOf(DVector *x) { return xdvclone(x); }
inline FVector *cloneOf(FVector *x) { return xfvclone(x); }
inline LVector *cloneOf(LVector *x) { return xlvclone(x); }
inline SVector *cloneOf(SVector *x) { return xsvclone(x); }

// Zeros of length n on the default plug-in.
template <class V> V *zerosOf(int n)
{
    // With a step of 0 the third argument is the length. sortIndex uses the same family with a
    // step of 1, where the third argument is the last value, n - 1.
    if constexpr (std::is_same_v<V, DVector>) return xdvinit(0, 0, n);
    if constexpr (std::is_same_v<V, FVector>) return xfvinit(0, 0, n);
    if constexpr (std::is_same_v<V, LVector>) return xlvinit(0, 0, n);
    if constexpr (std::is_same_v<V, SVector>) return xsvinit(0, 0, n);
}

// The general allocating form: the clone of x, then the in-place operation
// on it with the remaining arguments; what the operation returns is
// dropped.
template <class V, class R, class... P, class... A> V *cloneThen(V *x, R (*operation)(V *, P...), A... args)
{
    // P comes from the operation's signature and A from the call, so a missing or extra argument
    // is caught when compiling. A default argument of the operation does not help here, since it
    // is lost through the function pointer.
    static_assert(sizeof...(P) == sizeof...(A));
    V *r = cloneOf(x);
    // The cast turns each argument into exactly the type the operation declares, for example an
    // int 0 into a float. If the clone could not be made, the operation is skipped and null is
    // returned.
    if (r != nullptr) operation(r, static_cast<P>(args)...);
    return r;
}

// The storage of the dropped last element stays with the result.
template <class V> V *codiffCopy(V *x, double c, void (*operation)(V *, double))
{
    if (x == nullptr) return nullptr;
    // One element has no neighbour to take a difference with, so the result is an empty vector on
    // the plug-in of x. It is created unlocked when x is unlocked, as the lock state is meant to
    // follow x.
    if (x->length <= 1) return allocUl<V>(x->plugin, 0, x->locked ? 0 : 1);
    // The operation runs over the full length and the result is shortened afterwards: 5 elements
    // in x give 4.
    V *r = cloneThen(x, operation, c);
    if (r != nullptr) r->length = x->length - 1;
    return r;
}

// Overloads that let angleCopy copy the real part for either floating-point type.
inline void copyReal(DVector *dst, DVector *src) { dvrcopy(dst, src); }
inline void copyReal(FVector *dst, FVector *src) { fvrcopy(dst, src); }

// A real x gives a new vector on the default plug-in that holds the phases
// of its elements: pi where an element is negative, 0 elsewhere, as the
// in-place operation gives.
template <class V> V *angleCopy(V *x, void (*operation)(V *))
{
    if (x == nullptr) return nullptr;
    // A complex x takes the ordinary route, clone and then operate, so its result comes from
    // cloneOf and not from the default plug-in.
    if (x->imag != nullptr) return cloneThen(x, operation);
    V *r = zerosOf<V>(x->length);
    // An empty x gives an empty vector and neither the copy nor the operation is called.
    if (r != nullptr && r->length > 0) {
        copyReal(r, x);
        operation(r);
    }
    return r;
}

template <class V, class T> V *morphCopy(V *x, V *y, T t, void (*operation)(V *, V *, T))
{
    // A missing x is taken as zeros of the length of y, so the morph starts from silence; with
    // both missing the result is null. T is deduced from the value and from the operation, so the
    // two types must agree exactly.
    V *r = x != nullptr ? cloneOf(x) : y != nullptr ? zerosOf<V>(y->length) : nullptr;
    if (r != nullptr) operation(r, y, t);
    return r;
}

template <class V, class... P, class... A>
V *randomVector(AxPlugin *plugin, int n, int unlock_flag, void (*fill)(V *, P...), A... args)
{
    // The vector is allocated without set contents and then filled over its whole length. If the
    // allocation fails, null is returned and no random numbers are drawn.
    V *r = allocUl<V>(plugin, n, unlock_flag);
    if (r != nullptr) fill(r, static_cast<P>(args)...);
    return r;
}

template <class V, class M, class R> V *medianCopy(V *x, M *m, R (*median)(V *))
{
    // Without a place for the median nothing is cloned and the result is null, even for a valid x.
    if (m == nullptr) return nullptr;
    // The median is taken from the clone, so whatever the in-place function does to its vector
    // shows in the returned one and not in x.
    V *r = cloneOf(x);
    *m = r != nullptr && r->length > 0 ? static_cast<M>(median(r)) : M(0);
    return r;
}

// ---- index sort ----

// Not-a-number is never smaller than anything.
template <class E> bool smaller(E a, E b) { return a < b; }

// Heap sort of a[0..n-1] ascending, positions counted from 1 inside; every
// exchange of two elements exchanges the same two positions in idx.
template <class E> void siftDown(E *a, int32_t *idx, int64_t i, int64_t h)
{
    // The children of position i are 2i and 2i + 1, and h is the last position that still belongs
    // to the heap. The 64-bit positions keep 2 * i from overflowing for long vectors.
    while (2 * i <= h) {
        int64_t j = 2 * i;
        // Picks the larger child; the test j < h makes sure that there is a right one.
        if (j < h && smaller(a[j - 1], a[j])) j++;
        // Once the parent is not smaller than its larger child, the heap below is in order and the
        // walk can stop.
        if (!smaller(a[i - 1], a[j - 1])) return;
        std::swap(a[i - 1], a[j - 1]);
        std::swap(idx[i - 1], idx[j - 1]);
        i = j;
    }
}

// The sort is not stable: {5, 5} with the indexes {0, 1} comes back with {1, 0}, because the first
// exchange is made without comparing. Callers cannot rely on the order of equal elements.
template <class E> void heapSortWithIndex(E *a, int32_t *idx, int64_t n)
{
    // Builds the heap from the last parent upwards, so that both subtrees are heaps already when a
    // position is sifted. Positions above n / 2 have no children.
    for (int64_t k = n / 2; k >= 1; k--) siftDown(a, idx, k, n);
    // The largest element sits at the front, moves to the end of the shrinking range and stays
    // there. {3, 1, 2} becomes {2, 1, 3} and then {1, 2, 3}, while the indexes go from {0, 1, 2}
    // to {1, 2, 0}.
    for (int64_t m = n; m >= 2; m--) {
        std::swap(a[0], a[m - 1]);
        std::swap(idx[0], idx[m - 1]);
        siftDown(a, idx, 1, m - 1);
    }
}

// The index sort orders x itself and gives the positions its elements held;
// fewer than two elements have no order to give.
template <class V> LVector *sortIndex(V *x)
{
    if (x == nullptr || x->length < 2) return nullptr;
    int n = x->length;
    // A plug-in that has this operation does the sort itself, on the instances of x and r. The
    // result therefore lives on the plug-in of x and must hold the positions 0 to n - 1 before the
    // call.
    if (void *slot = offerSlot(x, slotOf("sortidx"))) {
        LVector *r = xlvallocul(x->plugin, n, 1);
        lvinit(r, 0, 1, n - 1);
        callSlot<int>(slot, x->instance, r->instance, n);
        return r;
    }
    // The host route starts from the same positions 0 to n - 1, so r has exactly as many entries
    // as x and the two arrays can be exchanged in step.
    LVector *r = xlvinit(0, 1, n - 1);
    {
        // The block limits the life of this object to the sort: it is made before x->data is
        // touched and destroyed before the lock state is passed on.
        HostChange<V> host(x);
        heapSortWithIndex(x->data, r->data, n);
    }
    // The result takes over the lock state of x, so an unlocked x gives an unlocked index vector.
    if (!x->locked) lvunlock(r);
    return r;
}

// ---- n largest and smallest ----

// A slope in the element type: integer differences wrap around.
template <class V> Elem<V> slope(Elem<V> a, Elem<V> b)
{
    // The difference is taken in 64 bits, where it cannot overflow, and then brought back to the
    // element type. In 16 bits, 30000 - (-30000) = 60000 becomes -5536, so the sign that
    // isTurningPoint tests can be the opposite of the true direction.
    if constexpr (isInteger<V>)
        return wrapInt<Elem<V>>(static_cast<int64_t>(a) - static_cast<int64_t>(b));
    else
        return a - b;
}

template <bool largest, class V> bool isTurningPoint(const V *x, int j, unsigned int flags)
{
    using E = Elem<V>;
    int n = x->length;
    // Bit 2 of the flags treats the vector as if it had a zero on either side. Without it the
    // slopes beyond the ends are 0.
    bool ends_zero = (flags & 2u) != 0;
    // d is the slope into element j and e the slope out of it. For {5, 3} at j = 0, d is 0 without
    // the flag and 5 with it, while e is -2 in both cases.
    E d = j > 0 ? slope<V>(x->data[j], x->data[j - 1]) : ends_zero ? x->data[0] : E(0);
    E e = j < n - 1   ? slope<V>(x->data[j + 1], x->data[j])
          : ends_zero ? slope<V>(E(0), x->data[n - 1])
                      : E(0);
    if constexpr (largest) {
        // Both slopes must be nonzero, so a flat top has no turning point: in {1, 3, 3, 1} neither
        // of the two 3s counts.
        if (d > 0 && e < 0) return true;
        // Without the zero neighbours an end element counts if its one real slope leads away from
        // it. In {5, 3, 4} both the 5 and the 4 are peaks. A single element has two zero slopes
        // and does not count.
        return !ends_zero && ((j == 0 && d == 0 && e < 0) || (j == n - 1 && d > 0 && e == 0));
    } else {
        if (d < 0 && e > 0) return true;
        // The same rule with the signs turned round: in {3, 5, 4} both ends are minima.
        return !ends_zero && ((j == 0 && d == 0 && e > 0) || (j == n - 1 && d < 0 && e == 0));
    }
}

// Positions of the count largest (or smallest) real parts in x, each more
// than dist from those found before, earliest first among equals.
template <bool largest, class V>
int searchExtremes(const V *x, int32_t *found, int count, int dist, unsigned int flags)
{
    // Each round scans the whole vector for the best element still allowed, so the positions come
    // out from the most extreme to the least. The cost grows with count times length, plus the
    // distance checks.
    for (int i = 0; i < count; i++) {
        // -1 marks that this round has no candidate yet; it also lets the first allowed element be
        // taken whatever its value.
        found[i] = -1;
        Elem<V> best{};
        for (int j = 0; j < x->length; j++) {
            bool near = false;
            // With dist 2 a position found at 10 rules out 8 to 12, and dist 0 rules out just the
            // position itself. The sums are 64-bit so that a very large dist does not overflow.
            for (int k = 0; k < i && !near; k++)
                near =
                    static_cast<int64_t>(found[k]) - dist <= j && j <= static_cast<int64_t>(found[k]) + dist;
            if (near) continue;
            // The strict comparison makes an equal later element lose, which keeps the earliest
            // one. The turning point test comes after it, so it runs just for elements that would
            // win.
            if (found[i] >= 0 && !(largest ? x->data[j] > best : x->data[j] < best)) continue;
            if ((flags & 1u) && !isTurningPoint<largest>(x, j, flags)) continue;
            found[i] = j;
            best = x->data[j];
        }
        // If one round finds nothing, later rounds would not either, because the excluded
        // positions stay the same. The number found so far is returned; {1, 9, 8, 7} with dist 1
        // and count 3 gives positions 1 and 3 and returns 2.
        if (found[i] < 0) return i;
    }
    return count;
}

template <bool largest, class V> LVector *extremes(V *x, int count, int dist, unsigned int flags)
{
    if (x == nullptr) return nullptr;
    // A negative count is taken as 0, so the allocation below gets a valid size.
    count = std::max(count, 0);
    // A plug-in that offers the operation gets the first chance. It fills r and returns how many
    // positions it found, which becomes the length of r.
    if (void *slot = offerSlot(x, largest ? slotOf("nmax") : slotOf("nmin"))) {
        LVector *r = xlvallocul(x->plugin, count, 1);
        if (r != nullptr)
            r->length = callSlot<int>(slot, x->instance, x->length, count, dist, flags, r->instance);
        return r;
    }
    // Room is made for count positions, even if x is shorter, because the search writes directly
    // into r->data. The length is cut to the number found afterwards.
    LVector *r = xlvallocul(x->plugin, count, 0);
    if (r == nullptr) return nullptr;
    // This comes before the host code reads x->data. The plug-in route above works on the instance
    // and does not need it.
    bringUpToDate(x);
    // The maxima of a double vector go to dvnmax. The count reaches it just through r, which must
    // therefore still have its allocated length here.
    if constexpr (largest && std::is_same_v<V, DVector>)
        r->length = dvnmax(r, x, dist, static_cast<int>(flags));
    else
        r->length = searchExtremes<largest>(x, r->data, count, dist, flags);
    // r was allocated locked so that the host could fill it; it is unlocked at the end if x is
    // unlocked.
    if (!x->locked) lvunlock(r);
    return r;
}

} // namespace
} // namespace axvec

using namespace axvec;

// In this group the operation changes the clone and is not given x. The caller gets a new vector,
// or null if the clone could not be made.
DVector *xdvabs(DVector *x) { return cloneThen(x, dvabs); }
FVector *xfvabs(FVector *x) { return cloneThen(x, fvabs); }
LVector *xlvabs(LVector *x) { return cloneThen(x, lvabs); }
SVector *xsvabs(SVector *x) { return cloneThen(x, svabs); }
DVector *xdvsign(DVector *x) { return cloneThen(x, dvsign); }
FVector *xfvsign(FVector *x) { return cloneThen(x, fvsign); }
LVector *xlvsign(LVector *x) { return cloneThen(x, lvsign); }
SVector *xsvsign(SVector *x) { return cloneThen(x, svsign); }
DVector *xdvsqrt(DVector *x) { return cloneThen(x, dvsqrt); }
FVector *xfvsqrt(FVector *x) { return cloneThen(x, fvsqrt); }
LVector *xlvsqrt(LVector *x) { return cloneThen(x, lvsqrt); }
SVector *xsvsqrt(SVector *x) { return cloneThen(x, svsqrt); }
DVector *xdvsquare(DVector *x) { return cloneThen(x, dvsquare); }
FVector *xfvsquare(FVector *x) { return cloneThen(x, fvsquare); }
LVector *xlvsquare(LVector *x) { return cloneThen(x, lvsquare); }
SVector *xsvsquare(SVector *x) { return cloneThen(x, svsquare); }
DVector *xdvcumsum(DVector *x) { return cloneThen(x, dvcumsum); }
FVector *xfvcumsum(FVector *x) { return cloneThen(x, fvcumsum); }
LVector *xlvcumsum(LVector *x) { return cloneThen(x, lvcumsum); }
SVector *xsvcumsum(SVector *x) { return cloneThen(x, svcumsum); }
DVector *xdvcumprod(DVector *x) { return cloneThen(x, dvcumprod); }
FVector *xfvcumprod(FVector *x) { return cloneThen(x, fvcumprod); }
LVector *xlvcumprod(LVector *x) { return cloneThen(x, lvcumprod); }
SVector *xsvcumprod(SVector *x) { return cloneThen(x, svcumprod); }
// These results are one element shorter than x, so they cannot be paired with x index by index up
// to the end. A vector of one element gives an empty result.
DVector *xdvcodiff(DVector *x, double c) { return codiffCopy(x, c, dvcodiff); }
FVector *xfvcodiff(FVector *x, double c) { return codiffCopy(x, c, fvcodiff); }
LVector *xlvcodiff(LVector *x, double c) { return codiffCopy(x, c, lvcodiff); }
SVector *xsvcodiff(SVector *x, double c) { return codiffCopy(x, c, svcodiff); }
// For a real x the result is a plain vector of phases on the default plug-in: {2, -3} gives 0 and
// pi.
DVector *xdvangle(DVector *x) { return angleCopy(x, dvangle); }
FVector *xfvangle(FVector *x) { return angleCopy(x, fvangle); }
// The clone of x is what the operation changes; p is handed on as it is.
DVector *xdvpolyval(DVector *x, DVector *p) { return cloneThen(x, dvpolyval, p); }
DVector *xdvexp(DVector *x) { return cloneThen(x, dvexp); }
FVector *xfvexp(FVector *x) { return cloneThen(x, fvexp); }
DVector *xdvlog(DVector *x) { return cloneThen(x, dvlog); }
FVector *xfvlog(FVector *x) { return cloneThen(x, fvlog); }
DVector *xdvlog10(DVector *x) { return cloneThen(x, dvlog10); }
FVector *xfvlog10(FVector *x) { return cloneThen(x, fvlog10); }
DVector *xdvcos(DVector *x) { return cloneThen(x, dvcos); }
FVector *xfvcos(FVector *x) { return cloneThen(x, fvcos); }
DVector *xdvcosh(DVector *x) { return cloneThen(x, dvcosh); }
FVector *xfvcosh(FVector *x) { return cloneThen(x, fvcosh); }
DVector *xdvsin(DVector *x) { return cloneThen(x, dvsin); }
FVector *xfvsin(FVector *x) { return cloneThen(x, fvsin); }
DVector *xdvsinh(DVector *x) { return cloneThen(x, dvsinh); }
FVector *xfvsinh(FVector *x) { return cloneThen(x, fvsinh); }
DVector *xdvtan(DVector *x) { return cloneThen(x, dvtan); }
FVector *xfvtan(FVector *x) { return cloneThen(x, fvtan); }
DVector *xdvtanh(DVector *x) { return cloneThen(x, dvtanh); }
FVector *xfvtanh(FVector *x) { return cloneThen(x, fvtanh); }
DVector *xdvacos(DVector *x) { return cloneThen(x, dvacos); }
FVector *xfvacos(FVector *x) { return cloneThen(x, fvacos); }
DVector *xdvasin(DVector *x) { return cloneThen(x, dvasin); }
FVector *xfvasin(FVector *x) { return cloneThen(x, fvasin); }
DVector *xdvatan(DVector *x) { return cloneThen(x, dvatan); }
FVector *xfvatan(FVector *x) { return cloneThen(x, fvatan); }
DVector *xdvdecibel(DVector *x) { return cloneThen(x, dvdecibel); }
FVector *xfvdecibel(FVector *x) { return cloneThen(x, fvdecibel); }
DVector *xdvdecibela(DVector *x) { return cloneThen(x, dvdecibela); }
FVector *xfvdecibela(FVector *x) { return cloneThen(x, fvdecibela); }
DVector *xdvdecibelp(DVector *x) { return cloneThen(x, dvdecibelp); }
FVector *xfvdecibelp(FVector *x) { return cloneThen(x, fvdecibelp); }
DVector *xdvundecibela(DVector *x) { return cloneThen(x, dvundecibela); }
FVector *xfvundecibela(FVector *x) { return cloneThen(x, fvundecibela); }
DVector *xdvundecibelp(DVector *x) { return cloneThen(x, dvundecibelp); }
FVector *xfvundecibelp(FVector *x) { return cloneThen(x, fvundecibelp); }
// The in-place function takes a third argument that this form does not offer to its callers; it is
// fixed at 0.
DVector *xdvatan2(DVector *x, DVector *y) { return cloneThen(x, dvatan2, y, 0); }
FVector *xfvatan2(FVector *x, FVector *y) { return cloneThen(x, fvatan2, y, 0); }

// The clone of x is the left operand and receives the result. y may be x itself: the operation
// then reads the unchanged original while it writes to the clone.
DVector *xdvoper(DVector *x, const char *op, DVector *y) { return cloneThen(x, dvoper, op, y); }
FVector *xfvoper(FVector *x, const char *op, FVector *y) { return cloneThen(x, fvoper, op, y); }
LVector *xlvoper(LVector *x, const char *op, LVector *y) { return cloneThen(x, lvoper, op, y); }
SVector *xsvoper(SVector *x, const char *op, SVector *y) { return cloneThen(x, svoper, op, y); }
// The integer vectors take the scalar as a double here, so a factor such as 0.5 reaches the
// operation uncut. The sceval forms below take an int for them instead.
DVector *xdvscoper(DVector *x, const char *op, double v) { return cloneThen(x, dvscoper, op, v); }
FVector *xfvscoper(FVector *x, const char *op, float v) { return cloneThen(x, fvscoper, op, v); }
LVector *xlvscoper(LVector *x, const char *op, double v) { return cloneThen(x, lvscoper, op, v); }
SVector *xsvscoper(SVector *x, const char *op, double v) { return cloneThen(x, svscoper, op, v); }
// Like the element operations above, these write the outcome into the clone of x, so the result
// has the element type of x and not a separate logical type.
DVector *xdvlogiand(DVector *x, DVector *y) { return cloneThen(x, dvlogiand, y); }
FVector *xfvlogiand(FVector *x, FVector *y) { return cloneThen(x, fvlogiand, y); }
LVector *xlvlogiand(LVector *x, LVector *y) { return cloneThen(x, lvlogiand, y); }
SVector *xsvlogiand(SVector *x, SVector *y) { return cloneThen(x, svlogiand, y); }
DVector *xdvlogior(DVector *x, DVector *y) { return cloneThen(x, dvlogior, y); }
FVector *xfvlogior(FVector *x, FVector *y) { return cloneThen(x, fvlogior, y); }
LVector *xlvlogior(LVector *x, LVector *y) { return cloneThen(x, lvlogior, y); }
SVector *xsvlogior(SVector *x, SVector *y) { return cloneThen(x, svlogior, y); }
DVector *xdvlogixor(DVector *x, DVector *y) { return cloneThen(x, dvlogixor, y); }
FVector *xfvlogixor(FVector *x, FVector *y) { return cloneThen(x, fvlogixor, y); }
LVector *xlvlogixor(LVector *x, LVector *y) { return cloneThen(x, lvlogixor, y); }
SVector *xsvlogixor(SVector *x, SVector *y) { return cloneThen(x, svlogixor, y); }
// Either vector may be null: a missing x counts as zeros of the length of y, while a missing y is
// passed on to the in-place function.
DVector *xdvmorph(DVector *x, DVector *y, double t) { return morphCopy(x, y, t, dvmorph); }
FVector *xfvmorph(FVector *x, FVector *y, float t) { return morphCopy(x, y, t, fvmorph); }
LVector *xlvmorph(LVector *x, LVector *y, double t) { return morphCopy(x, y, t, lvmorph); }
SVector *xsvmorph(SVector *x, SVector *y, double t) { return morphCopy(x, y, t, svmorph); }
// The two numbers c and d are passed on in this order, after the operator, each in the type the
// in-place function declares.
DVector *xdvcplxoper(DVector *x, const char *op, double c, double d)
{
    return cloneThen(x, dvcplxoper, op, c, d);
}
FVector *xfvcplxoper(FVector *x, const char *op, float c, float d)
{
    return cloneThen(x, fvcplxoper, op, c, d);
}
LVector *xlvcplxoper(LVector *x, const char *op, double c, double d)
{
    return cloneThen(x, lvcplxoper, op, c, d);
}
SVector *xsvcplxoper(SVector *x, const char *op, double c, double d)
{
    return cloneThen(x, svcplxoper, op, c, d);
}
DVector *xdvlinoper(DVector *x, const char *op, double start, double step)
{
    return cloneThen(x, dvlinoper, op, start, step);
}
FVector *xfvlinoper(FVector *x, const char *op, float start, float step)
{
    return cloneThen(x, fvlinoper, op, start, step);
}
// For integer vectors start and step are whole numbers, so a fraction given by a caller is dropped
// before it gets here.
LVector *xlvlinoper(LVector *x, const char *op, int start, int step)
{
    return cloneThen(x, lvlinoper, op, start, step);
}
SVector *xsvlinoper(SVector *x, const char *op, int start, int step)
{
    return cloneThen(x, svlinoper, op, start, step);
}
DVector *xdvsceval(DVector *x, const char *op, double v) { return cloneThen(x, dvsceval, op, v); }
FVector *xfvsceval(FVector *x, const char *op, float v) { return cloneThen(x, fvsceval, op, v); }
// The scalar is an int here, unlike in xlvscoper, so 2.7 arrives as 2.
LVector *xlvsceval(LVector *x, const char *op, int v) { return cloneThen(x, lvsceval, op, v); }
SVector *xsvsceval(SVector *x, const char *op, int v) { return cloneThen(x, svsceval, op, v); }

// The short forms pass a null plug-in and an unlock flag of 0. The forms ending in "ul" leave both
// to the caller and otherwise work the same.
DVector *xdvrandun(int n) { return randomVector<DVector>(nullptr, n, 0, dvrandun); }
DVector *xdvrandunul(AxPlugin *plugin, int n, int unlock_flag)
{
    return randomVector<DVector>(plugin, n, unlock_flag, dvrandun);
}
DVector *xdvgauss(int n, double mean, double sd)
{
    return randomVector<DVector>(nullptr, n, 0, dvgauss, mean, sd);
}
DVector *xdvgaussul(AxPlugin *plugin, int n, int unlock_flag, double mean, double sd)
{
    return randomVector<DVector>(plugin, n, unlock_flag, dvgauss, mean, sd);
}
DVector *xdvrandn(int n)
{
    // The standard normal case is the general one with mean 0 and deviation 1, so both draw
    // through the same function.
    return randomVector<DVector>(nullptr, n, 0, dvgauss, static_cast<double>(0), static_cast<double>(1));
}
DVector *xdvrandnul(AxPlugin *plugin, int n, int unlock_flag)
{
    return randomVector<DVector>(plugin, n, unlock_flag, dvgauss, static_cast<double>(0),
                                 static_cast<double>(1));
}
FVector *xfvrandun(int n) { return randomVector<FVector>(nullptr, n, 0, fvrandun); }
FVector *xfvrandunul(AxPlugin *plugin, int n, int unlock_flag)
{
    return randomVector<FVector>(plugin, n, unlock_flag, fvrandun);
}
FVector *xfvgauss(int n, float mean, float sd)
{
    return randomVector<FVector>(nullptr, n, 0, fvgauss, mean, sd);
}
FVector *xfvgaussul(AxPlugin *plugin, int n, int unlock_flag, float mean, float sd)
{
    return randomVector<FVector>(plugin, n, unlock_flag, fvgauss, mean, sd);
}
FVector *xfvrandn(int n)
{
    // The constants are floats to match the parameters of fvgauss.
    return randomVector<FVector>(nullptr, n, 0, fvgauss, static_cast<float>(0), static_cast<float>(1));
}
FVector *xfvrandnul(AxPlugin *plugin, int n, int unlock_flag)
{
    return randomVector<FVector>(plugin, n, unlock_flag, fvgauss, static_cast<float>(0),
                                 static_cast<float>(1));
}

// Unlike the sort forms further down, these reorder x itself. Element i of the result is the
// position that the new x[i] had before: {3, 1, 2} becomes {1, 2, 3} and gives {1, 2, 0}. Null or
// fewer than two elements gives null, which callers must expect.
LVector *xdvsortidx(DVector *x) { return sortIndex(x); }
LVector *xfvsortidx(FVector *x) { return sortIndex(x); }
LVector *xlvsortidx(LVector *x) { return sortIndex(x); }
LVector *xsvsortidx(SVector *x) { return sortIndex(x); }
// The result holds positions, not values, the smallest element first. {4, 1, 3, 0} with count 2,
// dist 0 and flags 0 gives {3, 1}. In the host search bit 1 of flags asks for turning points, and
// bit 2 has an effect just together with bit 1.
LVector *xdvnmin(DVector *x, int count, int dist, unsigned int flags)
{
    return extremes<false>(x, count, dist, flags);
}
LVector *xfvnmin(FVector *x, int count, int dist, unsigned int flags)
{
    return extremes<false>(x, count, dist, flags);
}
LVector *xlvnmin(LVector *x, int count, int dist, unsigned int flags)
{
    return extremes<false>(x, count, dist, flags);
}
LVector *xsvnmin(SVector *x, int count, int dist, unsigned int flags)
{
    return extremes<false>(x, count, dist, flags);
}

// Sorts the clone, so the order of x is kept, in contrast to the index sort.
DVector *xdvsort(DVector *x) { return cloneThen(x, dvsort); }
FVector *xfvsort(FVector *x) { return cloneThen(x, fvsort); }
LVector *xlvsort(LVector *x) { return cloneThen(x, lvsort); }
SVector *xsvsort(SVector *x) { return cloneThen(x, svsort); }
// *m is 0 for an empty vector or a failed clone, which cannot be told from a true median of 0 by
// the value alone. The returned vector is new and has to be freed by the caller.
DVector *xdvmedian(DVector *x, double *m) { return medianCopy(x, m, dvmedian); }
FVector *xfvmedian(FVector *x, float *m) { return medianCopy(x, m, fvmedian); }
// The median of an integer vector is delivered as a double.
LVector *xlvmedian(LVector *x, double *m) { return medianCopy(x, m, lvmedian); }
SVector *xsvmedian(SVector *x, double *m) { return medianCopy(x, m, svmedian); }
// The one variant that uses dvnmax on the host; the other three element types below share
// searchExtremes with the minima. The result can be shorter than count, so callers must go by its
// length.
LVector *xdvnmax(DVector *x, int count, int dist, unsigned int flags)
{
    return extremes<true>(x, count, dist, flags);
}
LVector *xfvnmax(FVector *x, int count, int dist, unsigned int flags)
{
    return extremes<true>(x, count, dist, flags);
}
LVector *xlvnmax(LVector *x, int count, int dist, unsigned int flags)
{
    return extremes<true>(x, count, dist, flags);
}
LVector *xsvnmax(SVector *x, int count, int dist, unsigned int flags)
{
    return extremes<true>(x, count, dist, flags);
}
