// Reductions and searches, written once over the element type.

#include "vector/reduce.h"

#include <cmath>
#include <cstdlib>

#include "base/debug.h"
#include "vector/derived.h"
#include "vector/math.h"
#include "vector/math_core.h"

namespace axvec {

// Result and accumulator types: integer members add in 64 bits and return
// 32-bit values; their norms and variances are doubles.
template <class V> struct Reduced {
    using Sum = Elem<V>;
    using Acc = Elem<V>;
    using Norm = Elem<V>;
};
// Sums of 32-bit elements soon leave the 32-bit range, so the loops run in int64_t and narrow once
// at the end. Norms are doubles because roots and means are seldom whole numbers.
template <> struct Reduced<LVector> {
    using Sum = int32_t;
    using Acc = int64_t;
    using Norm = double;
};
template <> struct Reduced<SVector> {
    using Sum = int32_t;
    using Acc = int64_t;
    using Norm = double;
};
template <class V> using Sum = typename Reduced<V>::Sum;
// For the floating members Acc equals the element type, so fvsum and its relatives add in single
// precision.
template <class V> using Acc = typename Reduced<V>::Acc;
template <class V> using Norm = typename Reduced<V>::Norm;

// A slot's double as a result type: integers truncate and saturate.
template <class T> T fromSlot(double value)
{
    if constexpr (std::is_same_v<T, int32_t>)
        return axSaturateToInt32(value);
    else if constexpr (std::is_same_v<T, int16_t>)
        return axSaturateToInt16(value);
    else
        return static_cast<T>(value);
}

// Narrows a finished accumulator to the returned type: an integer total of 3,000,000,000 comes
// back as 2,147,483,647 instead of wrapping. Call it once, after the loop, since narrowing partial
// sums would lose totals that later terms bring back into range.
template <class V> Sum<V> sumResult(Acc<V> acc)
{
    if constexpr (isInteger<V>)
        return saturate<int32_t>(acc);
    else
        return acc;
}

// Addition for terms large enough to overflow 64 bits. A clamped integer total is not sticky: a
// later term of opposite sign moves it off the limit, so the outcome can then depend on element
// order.
template <class V> Acc<V> accAdd(Acc<V> sum, Acc<V> value)
{
    if constexpr (isInteger<V>)
        return saturatingAdd(sum, value);
    else
        return sum + value;
}

template <class V> Acc<V> accMul(Acc<V> a, Acc<V> b)
{
    if constexpr (isInteger<V>)
        return saturatingMul(a, b);
    else
        return a * b;
}

// These two slots are reached by position, as the entries right after "abssum" and "dot".
// Reordering or inserting slots there would send the p-norm and the complex dot product to a
// different function.
constexpr int kSlotNormP = slotOf("abssum") + 1;
constexpr int kSlotCplxDot = slotOf("dot") + 1;

// ---- sums ----

template <class V> Acc<V> partSum(const Elem<V> *part, int n)
{
    Acc<V> sum = 0;
    // Plain addition is enough here: fewer than 2^31 elements of magnitude at most 2^31 stay below
    // 2^62, so the 64-bit sum cannot overflow.
    for (int i = 0; i < n; i++) sum += part[i];
    return sum;
}

template <class V> Sum<V> sum(V *x, bool imaginary)
{
    if (x == nullptr) return 0;
    double served;
    // A true result means the value is already in served and the host loop is skipped. Otherwise
    // the host data must be brought up to date before it is read.
    if (offerValue(x, imaginary ? slotOf("isum") : slotOf("sum"), &served, x->length))
        return fromSlot<Sum<V>>(served);
    bringUpToDate(x);
    const Elem<V> *part = imaginary ? x->imag : x->data;
    // Asking for the imaginary sum of a real vector ends here with 0.
    if (part == nullptr) return 0;
    return sumResult<V>(partSum<V>(part, x->length));
}

// Takes the running sum as an argument so that the imaginary part can continue from the total of
// the real part.
template <class V> Acc<V> squares(const Elem<V> *part, int n, Acc<V> sum)
{
    if constexpr (isInteger<V>) {
        // The cast must precede the multiplication, as 46341 squared already exceeds the 32-bit
        // range. The addition saturates because one square can reach 2^62, and two of those make
        // 2^63, one more than int64_t holds.
        for (int i = 0; i < n; i++) sum = saturatingAdd(sum, static_cast<int64_t>(part[i]) * part[i]);
    } else {
        for (int i = 0; i < n; i++) sum += part[i] * part[i];
    }
    return sum;
}

// The square sum before it is stored in the result type.
template <class V> Acc<V> squareSum(V *x)
{
    if (x == nullptr) return 0;
    double served;
    if (offerValue(x, slotOf("sqsum"), &served, x->length)) return fromSlot<Sum<V>>(served);
    bringUpToDate(x);
    Acc<V> sum = squares<V>(x->data, x->length, 0);
    if (x->imag != nullptr) sum = squares<V>(x->imag, x->length, sum);
    return sum;
}

// The root is taken in double for every element type, then cut to a whole number for integers:
// 3+4i gives 5, but 1+1i gives 1 instead of 1.414. An integer modulus can reach about 3.04e9,
// hence the 64-bit result.
template <class V> Acc<V> modulusTerm(Elem<V> a, Elem<V> b)
{
    double m = std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
    if constexpr (isInteger<V>)
        return static_cast<int64_t>(m);
    else
        return static_cast<Acc<V>>(m);
}

template <class V> Acc<V> absSum(V *x)
{
    if (x == nullptr) return 0;
    double served;
    if (offerValue(x, slotOf("abssum"), &served, x->length)) return fromSlot<Sum<V>>(served);
    bringUpToDate(x);
    Acc<V> sum = 0;
    const Elem<V> *a = x->data, *b = x->imag;
    if (b == nullptr) {
        // Widening comes before the negation because -2147483648 has no positive counterpart in 32
        // bits.
        for (int i = 0; i < x->length; i++)
            sum += a[i] < 0 ? -static_cast<Acc<V>>(a[i]) : static_cast<Acc<V>>(a[i]);
    } else {
        for (int i = 0; i < x->length; i++) sum = accAdd<V>(sum, modulusTerm<V>(a[i], b[i]));
    }
    return sum;
}

// ---- products ----

template <class V> Sum<V> product(V *x)
{
    // A null vector counts as an empty product, so it gives 1 and not the 0 that the sums return.
    if (x == nullptr) return 1;
    double served;
    if (offerValue(x, slotOf("prod"), &served, x->length)) return fromSlot<Sum<V>>(served);
    bringUpToDate(x);
    if (x->length <= 0) return 1;
    Acc<V> p = x->data[0];
    // Four factors of 2,000,000 pass the 64-bit limit: the third product, 8e18, still fits and the
    // fourth clamps. A later zero still brings the product to 0.
    for (int i = 1; i < x->length; i++) p = accMul<V>(p, x->data[i]);
    return sumResult<V>(p);
}

template <class V> Sum<V> complexProduct(V *x, Sum<V> *im_out)
{
    auto write_im = [&](Sum<V> v) {
        if (im_out != nullptr) *im_out = v;
    };
    // A real vector takes the real product with its own slot. The imaginary output is written on
    // this path too, so a caller never reads a stale value.
    if (x == nullptr || x->imag == nullptr) {
        write_im(0);
        return product(x);
    }
    double served, served_im = 0;
    if (offerValue(x, slotOf("riprod"), &served, x->length, &served_im)) {
        write_im(fromSlot<Sum<V>>(served_im));
        return fromSlot<Sum<V>>(served);
    }
    bringUpToDate(x);
    // Starts at 1 + 0i, which is also the answer for an empty vector.
    Acc<V> u = 1, w = 0;
    if (x->length > 0) u = x->data[0], w = x->imag[0];
    for (int j = 1; j < x->length; j++) {
        Acc<V> a = x->data[j], b = x->imag[j];
        // Both new parts are built from the old u and w, so neither may be overwritten before the
        // other is ready. For (1+2i)(3+4i), u becomes 1*3 - 2*4 = -5 and w becomes 2*3 + 1*4 = 10.
        Acc<V> next_u, next_w;
        if constexpr (isInteger<V>) {
            next_u = saturatingSub(saturatingMul(u, a), saturatingMul(w, b));
            next_w = saturatingAdd(saturatingMul(w, a), saturatingMul(u, b));
        } else {
            next_u = u * a - w * b;
            next_w = w * a + u * b;
        }
        u = next_u, w = next_w;
    }
    write_im(sumResult<V>(w));
    return sumResult<V>(u);
}

// ---- dot products ----

// Vectors of different lengths are refused with a message; the library never
// ends the process over a caller's mistake.
inline bool lengthsAgree(int x_length, int y_length, const char *name)
{
    if (x_length == y_length) return true;
    errorLine("%s: vector length must agree\n", name);
    return false;
}

// A two-operand slot receives both instance pointers, so a pair in which only one vector uses an
// instance has to be computed on the host.
template <class V> bool bothUseInstances(V *x, V *y) { return usesInstance(x) && usesInstance(y); }

// Only the length of x bounds the loop, so callers must have compared the lengths first. It reads
// the real parts alone, even for complex vectors.
template <class V> Acc<V> realDot(const V *x, const V *y)
{
    Acc<V> sum = 0;
    // One operand is widened before multiplying. Each 32-bit product can reach 2^62, so the
    // additions go through accAdd.
    for (int i = 0; i < x->length; i++) sum = accAdd<V>(sum, static_cast<Acc<V>>(x->data[i]) * y->data[i]);
    return sum;
}

template <class V> Sum<V> dot(V *x, V *y)
{
    if (x == nullptr || y == nullptr) return 0;
    // Checked before the slot call, which is given just one length for both operands.
    if (!lengthsAgree(x->length, y->length, memberName<V>("dvdot"))) return 0;
    if (bothUseInstances(x, y)) {
        if (void *fn = listSlot(x, x->imag != nullptr, slotOf("dot")))
            return fromSlot<Sum<V>>(callSlot<double>(fn, x->instance, y->instance, x->length));
    }
    bringUpToDate(x);
    bringUpToDate(y);
    return sumResult<V>(realDot(x, y));
}

// Returns false without touching the outputs when no slot can serve the pair, so the caller can go
// on to its own loop.
template <class V> bool offerComplexDot(V *x, V *y, Sum<V> *re_out, Sum<V> *im_out)
{
    if (!bothUseInstances(x, y)) return false;
    void *fn = listSlot(x, x->imag != nullptr, kSlotCplxDot);
    if (fn == nullptr) return false;
    // The slot writes doubles whatever the element type; fromSlot converts them afterwards.
    double re = 0, im = 0;
    callSlot<int>(fn, x->instance, y->instance, x->length, &re, &im);
    *re_out = fromSlot<Sum<V>>(re);
    *im_out = fromSlot<Sum<V>>(im);
    return true;
}

// Both output pointers are written on every path without a check, so neither may be null.
template <class V> void complexDot(V *x, V *y, Sum<V> *re_out, Sum<V> *im_out)
{
    if (x == nullptr || y == nullptr) {
        *re_out = 0;
        *im_out = 0;
        return;
    }
    if (!lengthsAgree(x->length, y->length, memberName<V>("dvcplxdot"))) {
        *re_out = 0;
        *im_out = 0;
        return;
    }
    // Two real operands have no imaginary result, so the plain dot product and its slot do the
    // work. Past this point at least one operand is complex.
    if (x->imag == nullptr && y->imag == nullptr) {
        *re_out = dot(x, y);
        *im_out = 0;
        return;
    }
    if (offerComplexDot(x, y, re_out, im_out)) return;
    bringUpToDate(x);
    bringUpToDate(y);
    Acc<V> re = 0, im = 0;
    for (int i = 0; i < x->length; i++) {
        Acc<V> a = x->data[i], c = y->data[i];
        // The missing imaginary part of a real operand counts as zero, which lets real and complex
        // vectors be mixed.
        Acc<V> b = x->imag != nullptr ? x->imag[i] : 0, d = y->imag != nullptr ? y->imag[i] : 0;
        // With x = a+bi and y = c+di, x conj(y) is (ac + bd) + (bc - ad)i: 1+2i and 3+4i give 3+8
        // = 11 and 6-4 = 2. The inner accAdd is needed because two integer products can together
        // reach 2^63.
        re = accAdd<V>(re, accAdd<V>(a * c, b * d));
        im = accAdd<V>(im, accAdd<V>(b * c, -(a * d)));
    }
    *re_out = sumResult<V>(re);
    *im_out = sumResult<V>(im);
}

// ---- extremes ----

template <class V> Elem<V> extreme(V *x, int *index_out, bool largest)
{
    if (!largest && !isInteger<V>) axDebug(100, isSingle<V> ? "fvmin" : "dvmin", "in\n");
    if (x == nullptr) {
        if (index_out != nullptr) *index_out = -1;
        return 0;
    }
    double served;
    // The slot is handed index_out as it came from the caller, so it may receive a null pointer
    // here.
    if (offerValue(x, largest ? slotOf("maxfunc") : slotOf("minfunc"), &served, x->length, index_out))
        return fromSlot<Elem<V>>(served);
    bringUpToDate(x);
    const Elem<V> *a = x->data;
    // These starting values are what an empty vector returns: 0 with index -1.
    Elem<V> best = 0;
    int at = -1;
    if (x->length > 0) best = a[0], at = 0;
    for (int i = 1; i < x->length; i++) {
        // The strict comparison keeps the first of equal values: the largest of {3, 7, 7} is
        // reported at index 1.
        if (largest ? a[i] > best : a[i] < best) best = a[i], at = i;
    }
    if (index_out != nullptr) *index_out = at;
    return best;
}

// ---- norms ----

inline void absOf(DVector *x) { dvabs(x); }
inline void absOf(FVector *x) { fvabs(x); }
inline void absOf(LVector *x) { lvabs(x); }
inline void absOf(SVector *x) { svabs(x); }
// Overloads let largestModulus pick the clone function by vector type. The clone belongs to the
// caller, which releases it with freeVector.
inline DVector *cloneOf(DVector *x) { return xdvclone(x); }
inline FVector *cloneOf(FVector *x) { return xfvclone(x); }
inline LVector *cloneOf(LVector *x) { return xlvclone(x); }
inline SVector *cloneOf(SVector *x) { return xsvclone(x); }

// Works on a clone because absOf overwrites its argument, and x must stay as it was. The search
// reads only real parts, so it relies on absOf leaving the moduli there. A failed clone gives 0.
template <class V> Norm<V> largestModulus(V *x)
{
    V *clone = cloneOf(x);
    if (clone == nullptr) return 0;
    absOf(clone);
    Norm<V> result = static_cast<Norm<V>>(extreme(clone, nullptr, true));
    freeVector(clone);
    return result;
}

template <class V> Norm<V> powerNorm(V *x, int p)
{
    using R = Norm<V>;
    bringUpToDate(x);
    // The conversion to R comes before the halving, so p = 3 gives 1.5 and not 1. Raising a*a +
    // b*b to p/2 yields the modulus to the power p without a separate root: 3+4i with p = 3 gives
    // 25^1.5 = 125, whose cube root is 5.
    R sum = 0, half = static_cast<R>(p) / 2;
    for (int i = 0; i < x->length; i++) {
        R a = x->data[i], b = x->imag != nullptr ? static_cast<R>(x->imag[i]) : R(0);
        sum += std::pow(a * a + b * b, half);
    }
    return std::pow(sum, 1 / static_cast<R>(p));
}

template <class V> Norm<V> norm(V *x, int p)
{
    // Tested before the null check, so an invalid p gives -1 even without a vector.
    if (p < -1) return -1;
    if (x == nullptr) return 0;
    if (p == 1) return static_cast<Norm<V>>(absSum(x));
    // Uses squareSum and not the exported sum, whose result is narrowed to 32 bits. On the host a
    // single element 60000 squares to 3.6e9 and its norm is 60000; a sum clamped to 32 bits would
    // give about 46341.
    if (p == 0 || p == 2) return std::sqrt(static_cast<Norm<V>>(squareSum(x)));
    double served;
    // Only p = -1 and p >= 3 get here; p = 0, 1 and 2 use the slots of the sums they are built on.
    if (offerValue(x, kSlotNormP, &served, x->length, p)) return static_cast<Norm<V>>(served);
    if (p == -1) return largestModulus(x);
    return powerNorm(x, p);
}

// ---- variance ----

// Two passes: the mean first, then the squared distances from it, so that
// a large common offset does not cancel the spread away.
template <class V> Norm<V> variance(V *x, Norm<V> *mean_out)
{
    using R = Norm<V>;
    // Below two elements the divisor n - 1 would be zero or negative.
    if (x == nullptr || x->length <= 1) return 0;
    int n = x->length;
    double served;
    R sum_re;
    // Only the real sum can come from a slot. The second pass reads the elements themselves, so
    // the host data is brought up to date on both branches.
    if (offerValue(x, slotOf("sum"), &served, n)) {
        sum_re = static_cast<R>(fromSlot<Sum<V>>(served));
        bringUpToDate(x);
    } else {
        bringUpToDate(x);
        // Takes partSum and not sum, so the mean of {2000000000, 2000000000} is computed from the
        // full 64-bit total of 4e9.
        sum_re = static_cast<R>(partSum<V>(x->data, n));
    }
    R mean_re = sum_re / static_cast<R>(n);
    R mean_im = x->imag != nullptr ? static_cast<R>(partSum<V>(x->imag, n)) / static_cast<R>(n) : R(0);
    if (mean_out != nullptr) *mean_out = mean_re;
    R spread = 0;
    for (int i = 0; i < n; i++) {
        R dr = static_cast<R>(x->data[i]) - mean_re;
        R di = x->imag != nullptr ? static_cast<R>(x->imag[i]) - mean_im : R(0);
        // Adds the squared distance in the complex plane. For {1, 2, 3, 4} the mean is 2.5, the
        // spread 2.25 + 0.25 + 0.25 + 2.25 = 5, and the result 5 / 3.
        spread += dr * dr + di * di;
    }
    return spread / static_cast<R>(n - 1);
}

// ---- zero crossings ----

template <class V> int zeroCrossings(V *x, int direction)
{
    if (x == nullptr) return 0;
    // The slot is offered before the length test, so it can be called for vectors of fewer than
    // two elements.
    if (void *fn = offerSlot(x, slotOf("zerocross")))
        return callSlot<int>(fn, x->instance, x->length, direction);
    if (x->length < 2) return 0;
    bringUpToDate(x);
    // Neighbours of opposite sign cross; a zero element starts or ends no
    // crossing. Signs are compared, so integer products never wrap.
    auto sign = [](Elem<V> a) { return (a > 0) - (a < 0); };
    int count = 0;
    for (int i = 1; i < x->length; i++) {
        int before = sign(x->data[i - 1]), after = sign(x->data[i]);
        // The product is -1 only for opposite signs. In {1, -2, 0, 3, -1} the pairs 1,-2 and 3,-1
        // count, both falling; the climb from -2 through 0 to 3 does not count.
        if (before * after >= 0) continue;
        bool rising = after > 0;
        if (direction == 0 || (direction > 0) == rising) count++;
    }
    return count;
}

} // namespace axvec

using namespace axvec;

// The exported functions only select a template instance through the vector type; the checks for
// null and empty vectors are in the templates.
double dvsum(DVector *x) { return sum(x, false); }
float fvsum(FVector *x) { return sum(x, false); }
int32_t lvsum(LVector *x) { return sum(x, false); }
int32_t svsum(SVector *x) { return sum(x, false); }

double dvisum(DVector *x) { return sum(x, true); }
float fvisum(FVector *x) { return sum(x, true); }
int32_t lvisum(LVector *x) { return sum(x, true); }
int32_t svisum(SVector *x) { return sum(x, true); }

// squareSum and absSum return the wide accumulator so that norm can use it; the narrowing to the
// public type happens here.
double dvsqsum(DVector *x) { return sumResult<DVector>(squareSum(x)); }
float fvsqsum(FVector *x) { return sumResult<FVector>(squareSum(x)); }
int32_t lvsqsum(LVector *x) { return sumResult<LVector>(squareSum(x)); }
int32_t svsqsum(SVector *x) { return sumResult<SVector>(squareSum(x)); }

double dvabssum(DVector *x) { return sumResult<DVector>(absSum(x)); }
float fvabssum(FVector *x) { return sumResult<FVector>(absSum(x)); }
int32_t lvabssum(LVector *x) { return sumResult<LVector>(absSum(x)); }
int32_t svabssum(SVector *x) { return sumResult<SVector>(absSum(x)); }

double dvprod(DVector *x) { return product(x); }
float fvprod(FVector *x) { return product(x); }
int32_t lvprod(LVector *x) { return product(x); }
int32_t svprod(SVector *x) { return product(x); }

double dvriprod(DVector *x, double *im_out) { return complexProduct(x, im_out); }
float fvriprod(FVector *x, float *im_out) { return complexProduct(x, im_out); }
int32_t lvriprod(LVector *x, int32_t *im_out) { return complexProduct(x, im_out); }
int32_t svriprod(SVector *x, int32_t *im_out) { return complexProduct(x, im_out); }

double dvdot(DVector *x, DVector *y) { return dot(x, y); }
float fvdot(FVector *x, FVector *y) { return dot(x, y); }
int32_t lvdot(LVector *x, LVector *y) { return dot(x, y); }
int32_t svdot(SVector *x, SVector *y) { return dot(x, y); }

void dvcplxdot(DVector *x, DVector *y, double *re_out, double *im_out) { complexDot(x, y, re_out, im_out); }
void fvcplxdot(FVector *x, FVector *y, float *re_out, float *im_out) { complexDot(x, y, re_out, im_out); }
void lvcplxdot(LVector *x, LVector *y, int32_t *re_out, int32_t *im_out) { complexDot(x, y, re_out, im_out); }
void svcplxdot(SVector *x, SVector *y, int32_t *re_out, int32_t *im_out) { complexDot(x, y, re_out, im_out); }

double dvmax(DVector *x, int *index_out) { return extreme(x, index_out, true); }
float fvmax(FVector *x, int *index_out) { return extreme(x, index_out, true); }
int32_t lvmax(LVector *x, int *index_out) { return extreme(x, index_out, true); }
int16_t svmax(SVector *x, int *index_out) { return extreme(x, index_out, true); }
double dvmin(DVector *x, int *index_out) { return extreme(x, index_out, false); }
float fvmin(FVector *x, int *index_out) { return extreme(x, index_out, false); }
int32_t lvmin(LVector *x, int *index_out) { return extreme(x, index_out, false); }
int16_t svmin(SVector *x, int *index_out) { return extreme(x, index_out, false); }

double dvnorm(DVector *x, int p) { return norm(x, p); }
float fvnorm(FVector *x, int p) { return norm(x, p); }
double lvnorm(LVector *x, int p) { return norm(x, p); }
double svnorm(SVector *x, int p) { return norm(x, p); }

double dvvar(DVector *x, double *mean_out) { return variance(x, mean_out); }
float fvvar(FVector *x, float *mean_out) { return variance(x, mean_out); }
double lvvar(LVector *x, double *mean_out) { return variance(x, mean_out); }
double svvar(SVector *x, double *mean_out) { return variance(x, mean_out); }
// A vector with fewer than two elements has variance 0, so its deviation is 0 too and mean_out
// stays unwritten.
double dvstd(DVector *x, double *mean_out) { return std::sqrt(dvvar(x, mean_out)); }
float fvstd(FVector *x, float *mean_out) { return std::sqrt(fvvar(x, mean_out)); }
double lvstd(LVector *x, double *mean_out) { return std::sqrt(lvvar(x, mean_out)); }
double svstd(SVector *x, double *mean_out) { return std::sqrt(svvar(x, mean_out)); }

int dvzerocross(DVector *x, int direction) { return zeroCrossings(x, direction); }
int fvzerocross(FVector *x, int direction) { return zeroCrossings(x, direction); }
int lvzerocross(LVector *x, int direction) { return zeroCrossings(x, direction); }
int svzerocross(SVector *x, int direction) { return zeroCrossings(x, direction); }

// ---- the n largest values or peaks ----

namespace {

// Bit masks for the flags of dvnmax; the second matters only together with the first.
constexpr int kPeakMode = 1, kOutsideIsZero = 2;

// A peak needs a strict rise before j and a strict fall after it, so the flat top of {1, 2, 2, 1}
// yields none.
bool isPeak(const double *a, int length, int j, int flags)
{
    bool outside_zero = (flags & kOutsideIsZero) != 0;
    // With zeros assumed outside, the step into the first element is a[0] and the step out of the
    // last is -a[length - 1]. Otherwise the missing step is 0.
    double s1 = j > 0 ? a[j] - a[j - 1] : outside_zero ? a[0] : 0;
    double s2 = j < length - 1 ? a[j + 1] - a[j] : outside_zero ? -a[length - 1] : 0;
    if (s1 > 0 && s2 < 0) return true;
    if (outside_zero) return false;
    // Without outside zeros an end element is a peak if its only neighbour is lower, as 5 is in
    // {5, 3, 1}. The early return above is needed because there a step of 0 is a real comparison
    // with zero, not a missing neighbour.
    return (j == 0 && s1 == 0 && s2 < 0) || (j == length - 1 && s1 > 0 && s2 == 0);
}

bool nearEarlier(const int32_t *idx, int found, int j, int distance)
{
    // The window includes both ends: index 10 with distance 2 blocks 8 to 12. The 64-bit
    // arithmetic keeps a large distance from overflowing.
    for (int q = 0; q < found; q++)
        if (static_cast<int64_t>(idx[q]) - distance <= j && j <= static_cast<int64_t>(idx[q]) + distance)
            return true;
    return false;
}

} // namespace

int dvnmax(LVector *idx, DVector *x, int distance, int flags)
{
    if (idx == nullptr || x == nullptr) return 0;
    int k = idx->length;
    // The slot writes its indices into the instance of idx, so both vectors must use one.
    if (usesInstance(idx) && usesInstance(x)) {
        if (void *fn = listSlot(x, x->imag != nullptr, slotOf("nmax")))
            return callSlot<int>(fn, x->instance, x->length, k, distance, flags, idx->instance);
    }
    bringUpToDate(x);
    const double *a = x->data;
    int length = x->length;
    // Each pass scans all of x for the best element not blocked by earlier picks, so indices come
    // out in order of falling value. {1, 9, 8, 2, 7} with distance 1 and no flags gives 1, then 4,
    // and then nothing is left: the result is 2.
    for (int i = 0; i < k; i++) {
        idx->data[i] = -1;
        double best = 0;
        for (int j = 0; j < length; j++) {
            if (nearEarlier(idx->data, i, j, distance)) continue;
            // The first candidate is accepted whatever its value, so a vector of negative numbers
            // works although best starts at 0. Among equal values the lowest index wins.
            if (idx->data[i] >= 0 && !(a[j] > best)) continue;
            if ((flags & kPeakMode) != 0 && !isPeak(a, length, j, flags)) continue;
            idx->data[i] = j;
            best = a[j];
        }
        // A failed pass ends the search, since the blocked set is unchanged and another pass would
        // fail as well. This entry stays -1 and the ones after it are not written.
        if (idx->data[i] == -1) {
            axDebug(100, "dvnmax", "peak not found: i = %d\n", i);
            return i;
        }
    }
    return k;
}
