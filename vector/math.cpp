// Element-wise maths in place, written once over the element type.

#include "vector/math.h"

#include <cmath>
#include <cstdlib>

#include "vector/element.h"
#include "vector/math_core.h"
#include "vector/random.h"

namespace axvec {

// The modulus of (a, b); the float and integer members form it in double
// precision.
template <class V> double modulusOf(Elem<V> a, Elem<V> b)
{
    // The casts make each product a double one, so squares of large integers do not overflow: (3,
    // 4) gives 5.
    return std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b);
}

// The integer magnitude is formed in 64 bits because the lowest value has no positive counterpart:
// a 16-bit -32768 becomes 32768 and is stored as 32767.
template <class V> Elem<V> absValue(Elem<V> a)
{
    if constexpr (isInteger<V>)
        return saturate<Elem<V>>(std::llabs(static_cast<int64_t>(a)));
    else
        return std::abs(a);
}

template <class V> void absolute(V *x)
{
    // The pattern of the functions below: an empty x is left alone, the plug-in is offered the
    // work, and only when it does not take it does the host loop run.
    if (isEmpty(x) || offerInPlace(x, slotOf("abs"), x->length)) return;
    HostChange<V> host(x);
    Elem<V> *a = x->data, *b = x->imag;
    int n = x->length;
    if (b == nullptr) {
        for (int i = 0; i < n; i++) a[i] = absValue<V>(a[i]);
        return;
    }
    // The modulus replaces the real part. The imaginary part is still read here, so it can be
    // dropped only after the loop.
    for (int i = 0; i < n; i++) a[i] = truncStore<V>(modulusOf<V>(a[i], b[i]));
    toReal(x);
}

// The squared modulus. With 32-bit parts both at -2^31 the squares add up to 2^63, one more than
// 64 bits hold, hence the saturating sum. A 16-bit 300 squares to 90000 and is stored as 32767.
template <class V> Elem<V> squareOf(Elem<V> a, Elem<V> b)
{
    if constexpr (isInteger<V>)
        return saturate<Elem<V>>(saturatingAdd(static_cast<int64_t>(a) * a, static_cast<int64_t>(b) * b));
    else
        return a * a + b * b;
}

// A complex x becomes its squared modulus and turns real; this is not the complex square. (3, 4)
// gives 25, not (-7, 24).
template <class V> void square(V *x)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("square"), x->length)) return;
    HostChange<V> host(x);
    Elem<V> *a = x->data, *b = x->imag;
    int n = x->length;
    if (b == nullptr) {
        if constexpr (isInteger<V>)
            for (int i = 0; i < n; i++) a[i] = squareOf<V>(a[i], 0);
        else
            for (int i = 0; i < n; i++) a[i] = a[i] * a[i];
        return;
    }
    for (int i = 0; i < n; i++) a[i] = squareOf<V>(a[i], b[i]);
    toReal(x);
}

// A negative integer gives 0, because the NaN of its root has no integer form. A negative
// floating-point element does become NaN.
template <class V> void realRoot(Elem<V> &a)
{
    if constexpr (isInteger<V>)
        a = a < 0 ? Elem<V>(0) : truncStore<V>(std::sqrt(static_cast<double>(a)));
    else
        a = std::sqrt(a);
}

// The principal root: ((r + a)/2)^(1/2), +-((r - a)/2)^(1/2) with b's sign.
template <class V> void complexRoot(Elem<V> &a, Elem<V> &b)
{
    using R = Real<V>;
    // For (3, 4) r is 5, so the parts are sqrt(8/2) = 2 and sqrt(2/2) = 1, and (2, 1) squared is
    // (3, 4) again.
    R r = static_cast<R>(modulusOf<V>(a, b));
    // Both roots are taken before a or b is overwritten, since each needs the original a.
    R re = std::sqrt((r + static_cast<R>(a)) / 2), im = std::sqrt((r - static_cast<R>(a)) / 2);
    // For (-4, 0) the test fails and the root is (0, 2); a negative b mirrors the result below the
    // real axis.
    if (b < 0) im = -im;
    a = truncStore<V>(re);
    b = truncStore<V>(im);
}

template <class V> void squareRoot(V *x)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("sqrt"), x->length)) return;
    HostChange<V> host(x);
    for (int i = 0; i < x->length; i++) {
        // A real x stays real, so its negative elements have no imaginary root. The same value
        // with an imaginary array present goes through complexRoot and gets one.
        if (x->imag == nullptr)
            realRoot<V>(x->data[i]);
        else
            complexRoot<V>(x->data[i], x->imag[i]);
    }
}

// A real element becomes 1, 0 or -1; a complex one is divided by its modulus, so (3, 4) in
// floating point becomes (0.6, 0.8).
template <class V> void sign(V *x)
{
    using R = Real<V>;
    if (isEmpty(x) || offerInPlace(x, slotOf("sign"), x->length)) return;
    HostChange<V> host(x);
    for (int i = 0; i < x->length; i++) {
        Elem<V> &a = x->data[i];
        if (x->imag == nullptr) {
            a = a > 0 ? 1 : a == 0 ? 0 : -1;
            continue;
        }
        Elem<V> &b = x->imag[i];
        // The modulus is 0 here and the division would be 0/0, so a zero element stays as it is.
        if (a == 0 && b == 0) continue;
        // r is kept in a variable because a is overwritten before b is divided by the same
        // modulus.
        R r = static_cast<R>(modulusOf<V>(a, b));
        a = truncStore<V>(static_cast<R>(a) / r);
        b = truncStore<V>(static_cast<R>(b) / r);
    }
}

// The phase of a real element: pi for a negative one, 0 for 0 of either
// sign, as the complex rule gives for (a, 0).
template <class R> R realPhase(R a) { return a == 0 ? R(0) : std::atan2(R(0), a); }

template <class V> void angle(V *x)
{
    if (isEmpty(x)) return;
    // A real x is handled on the host without an offer to the plug-in.
    if (x->imag == nullptr) {
        HostChange<V> host(x);
        for (int i = 0; i < x->length; i++) x->data[i] = realPhase(x->data[i]);
        return;
    }
    // Whether the plug-in or the host loop forms the phases, both paths go on to drop the
    // imaginary part below.
    if (!offerInPlace(x, slotOf("angle"), x->length)) {
        HostChange<V> host(x);
        for (int i = 0; i < x->length; i++) {
            Elem<V> a = x->data[i], b = x->imag[i];
            // The phase of (0, 0) is set to 0 outright, since atan2 with signed zeros can also
            // give pi. (0, 1) gives pi/2.
            x->data[i] = a == 0 && b == 0 ? Elem<V>(0) : std::atan2(b, a);
        }
    }
    ifree(x);
}

// next - c x cur: the float member rounds c x cur to float first, the
// integer members round it half up.
template <class V> Elem<V> codiffTerm(Elem<V> next, Elem<V> cur, double c)
{
    // With c = 0.5, cur = 3 and next = 10 the integer product 1.5 rounds to 2 and the result is 8;
    // in floating point it is 8.5.
    if constexpr (isInteger<V>)
        return truncStore<V>(static_cast<double>(next) - axRound(c * cur));
    else
        return next - static_cast<Elem<V>>(c * cur);
}

template <class V> void codiffPart(Elem<V> *a, int n, double c)
{
    // Runs upwards in place: a[i + 1] must still hold its original value when a[i] is formed, so
    // the order cannot be reversed.
    for (int i = 0; i < n - 1; i++) a[i] = codiffTerm<V>(a[i + 1], a[i], c);
    // The last element has no successor and takes 0 for it. With c = 0.5, the elements 1, 2, 4
    // become 1.5, 3, -2. n must be at least 1, which codiff ensures by returning early for an
    // empty x.
    a[n - 1] = codiffTerm<V>(0, a[n - 1], c);
}

template <class V> void codiff(V *x, double c)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("codiff"), x->length, c)) return;
    HostChange<V> host(x);
    codiffPart<V>(x->data, x->length, c);
    if (x->imag != nullptr) codiffPart<V>(x->imag, x->length, c);
}

// Integer running sums go on in 64 bits; each stored sum saturates.
template <class V> void runningSum(Elem<V> *a, int n)
{
    using Sum = std::conditional_t<isInteger<V>, int64_t, Elem<V>>;
    // The sum itself is never clipped, so it recovers after a peak: 16-bit 30000, 10000, -20000
    // are stored as 30000, 32767, 20000. An int count of 32-bit elements cannot overflow 64 bits.
    Sum sum = 0;
    for (int i = 0; i < n; i++) {
        sum += a[i];
        if constexpr (isInteger<V>)
            a[i] = saturate<Elem<V>>(sum);
        else
            a[i] = sum;
    }
}

template <class V> void cumsum(V *x)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("cumsum"), x->length)) return;
    HostChange<V> host(x);
    // The real and imaginary parts have separate sums.
    runningSum<V>(x->data, x->length);
    if (x->imag != nullptr) runningSum<V>(x->imag, x->length);
}

// cumprod feeds the stored product back in, so a clipped value is carried on, unlike in
// runningSum. 16-bit 300, 200, -1 become 300, 32767, -32767.
template <class V> Elem<V> productOf(Elem<V> u, Elem<V> a)
{
    if constexpr (isInteger<V>)
        return saturate<Elem<V>>(static_cast<int64_t>(u) * a);
    else
        return u * a;
}

// (u, w) x (a, b); integer parts in 64 bits, saturated.
template <class V> void complexProduct(Elem<V> u, Elem<V> w, Elem<V> &a, Elem<V> &b)
{
    if constexpr (isInteger<V>) {
        int64_t re = saturatingSub(static_cast<int64_t>(u) * a, static_cast<int64_t>(w) * b);
        // With all four parts at -2^31 the two products add up to 2^63, which a plain 64-bit sum
        // could not hold.
        int64_t im = saturatingAdd(static_cast<int64_t>(w) * a, static_cast<int64_t>(u) * b);
        a = saturate<Elem<V>>(re);
        b = saturate<Elem<V>>(im);
    } else {
        // Both parts are formed before either is stored, because a and b refer to the elements
        // being replaced. (1, 2) x (3, 4) gives (-5, 10).
        Elem<V> re = u * a - w * b, im = w * a + u * b;
        a = re;
        b = im;
    }
}

template <class V> void cumprod(V *x)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("cumprod"), x->length)) return;
    HostChange<V> host(x);
    Elem<V> *a = x->data, *b = x->imag;
    // The first element is its own product. Each later one is multiplied by its predecessor, which
    // already holds the product so far, so the loop must run upwards.
    for (int i = 1; i < x->length; i++) {
        if (b == nullptr)
            a[i] = productOf<V>(a[i - 1], a[i]);
        else
            complexProduct<V>(a[i - 1], b[i - 1], a[i], b[i]);
    }
}

// Compares only the elements that both vectors have; those of x past the end of y keep their
// values. The host loops change real parts only.
template <class V> void elementExtreme(V *x, V *y, bool larger)
{
    if (isEmpty(x) || y == nullptr) return;
    int k = std::min(x->length, y->length);
    if (offerPair(x, y, larger ? slotOf("elmax") : slotOf("elmin"), k)) return;
    bringUpToDate(y);
    HostChange<V> host(x);
    Elem<V> *a = x->data;
    const Elem<V> *c = y->data;
    // The comparison fails when either side is NaN, so y's element is taken: a NaN in x is
    // replaced, while one in y is stored.
    if (larger)
        for (int i = 0; i < k; i++) a[i] = a[i] > c[i] ? a[i] : c[i];
    else
        for (int i = 0; i < k; i++) a[i] = a[i] < c[i] ? a[i] : c[i];
}

template <class V, class S> void scalarExtreme(V *x, S v, bool larger)
{
    // The plug-in receives the bound as a double for each element type; the host loops use it as
    // an element.
    if (isEmpty(x) ||
        offerInPlace(x, larger ? slotOf("scmax") : slotOf("scmin"), x->length, static_cast<double>(v)))
        return;
    HostChange<V> host(x);
    Elem<V> *a = x->data, w = static_cast<Elem<V>>(v);
    // As in elementExtreme, a NaN in x fails the comparison and is replaced by the bound.
    if (larger)
        for (int i = 0; i < x->length; i++) a[i] = a[i] > w ? a[i] : w;
    else
        for (int i = 0; i < x->length; i++) a[i] = a[i] < w ? a[i] : w;
}

template <class V, class S> void gauss(V *x, S mean, S sd)
{
    if (isEmpty(x) ||
        offerInPlace(x, slotOf("gauss"), x->length, static_cast<double>(mean), static_cast<double>(sd)))
        return;
    HostChange<V> host(x);
    // Each element takes its own draw, in index order, and an imaginary part is left as it is.
    // Single precision has its own generator function.
    for (int i = 0; i < x->length; i++) {
        if constexpr (isSingle<V>)
            x->data[i] = axRandGaussF(mean, sd);
        else
            x->data[i] = axRandGauss(mean, sd);
    }
}

template <class V> void randun(V *x)
{
    if (isEmpty(x) || offerInPlace(x, slotOf("randun"), x->length)) return;
    HostChange<V> host(x);
    // The draw is converted to the element type; only the real part is filled.
    for (int i = 0; i < x->length; i++) x->data[i] = static_cast<Elem<V>>(axRandUniform());
}

} // namespace axvec

using namespace axvec;

void dvabs(DVector *x) { absolute(x); }
void fvabs(FVector *x) { absolute(x); }
void lvabs(LVector *x) { absolute(x); }
void svabs(SVector *x) { absolute(x); }

void dvsquare(DVector *x) { square(x); }
void fvsquare(FVector *x) { square(x); }
void lvsquare(LVector *x) { square(x); }
void svsquare(SVector *x) { square(x); }

void dvsqrt(DVector *x) { squareRoot(x); }
void fvsqrt(FVector *x) { squareRoot(x); }
void lvsqrt(LVector *x) { squareRoot(x); }
void svsqrt(SVector *x) { squareRoot(x); }

void dvsign(DVector *x) { sign(x); }
void fvsign(FVector *x) { sign(x); }
void lvsign(LVector *x) { sign(x); }
void svsign(SVector *x) { sign(x); }

// Phases need fractions, so angle has only double and float members, as do the random fills below.
void dvangle(DVector *x) { angle(x); }
void fvangle(FVector *x) { angle(x); }

void dvcodiff(DVector *x, double c) { codiff(x, c); }
void fvcodiff(FVector *x, double c) { codiff(x, c); }
void lvcodiff(LVector *x, double c) { codiff(x, c); }
void svcodiff(SVector *x, double c) { codiff(x, c); }

void dvcumsum(DVector *x) { cumsum(x); }
void fvcumsum(FVector *x) { cumsum(x); }
void lvcumsum(LVector *x) { cumsum(x); }
void svcumsum(SVector *x) { cumsum(x); }

void dvcumprod(DVector *x) { cumprod(x); }
void fvcumprod(FVector *x) { cumprod(x); }
void lvcumprod(LVector *x) { cumprod(x); }
void svcumprod(SVector *x) { cumprod(x); }

// The flag picks both the plug-in slot and the host loop: true keeps the larger element, false the
// smaller.
void dvelmax(DVector *x, DVector *y) { elementExtreme(x, y, true); }
void fvelmax(FVector *x, FVector *y) { elementExtreme(x, y, true); }
void lvelmax(LVector *x, LVector *y) { elementExtreme(x, y, true); }
void svelmax(SVector *x, SVector *y) { elementExtreme(x, y, true); }

void dvelmin(DVector *x, DVector *y) { elementExtreme(x, y, false); }
void fvelmin(FVector *x, FVector *y) { elementExtreme(x, y, false); }
void lvelmin(LVector *x, LVector *y) { elementExtreme(x, y, false); }
void svelmin(SVector *x, SVector *y) { elementExtreme(x, y, false); }

void dvscmax(DVector *x, double v) { scalarExtreme(x, v, true); }
void fvscmax(FVector *x, float v) { scalarExtreme(x, v, true); }
void lvscmax(LVector *x, int32_t v) { scalarExtreme(x, v, true); }
void svscmax(SVector *x, int16_t v) { scalarExtreme(x, v, true); }

void dvscmin(DVector *x, double v) { scalarExtreme(x, v, false); }
void fvscmin(FVector *x, float v) { scalarExtreme(x, v, false); }
void lvscmin(LVector *x, int32_t v) { scalarExtreme(x, v, false); }
void svscmin(SVector *x, int16_t v) { scalarExtreme(x, v, false); }

void dvgauss(DVector *x, double mean, double sd) { gauss(x, mean, sd); }
void fvgauss(FVector *x, float mean, float sd) { gauss(x, mean, sd); }
// Standard normal values: mean 0 and standard deviation 1.
void dvrandn(DVector *x) { dvgauss(x, 0, 1); }
void fvrandn(FVector *x) { fvgauss(x, 0, 1); }
void dvrandun(DVector *x) { randun(x); }
void fvrandun(FVector *x) { randun(x); }

// ---- polynomials: read and written on host memory, never offered ----

double dvscpolyval(DVector *p, double v)
{
    // Coefficients run from the highest power down: 2, 3, 4 at v = 5 give 50 + 15 + 4 = 69. A NULL
    // or empty p gives 0, and an imaginary part of p is not used.
    int m = p != nullptr ? p->length : 0;
    double sum = 0.0;
    for (int k = 0; k < m; k++) {
        int e = m - 1 - k;
        // Only powers from 2 up go through pow; the linear term is one product and the constant is
        // added as it is.
        sum += e >= 2 ? std::pow(v, e) * p->data[k] : e == 1 ? p->data[k] * v : p->data[k];
    }
    return sum;
}

void dvcplxpolyval(DVector *p, double re, double im, double *re_out, double *im_out)
{
    int m = p != nullptr ? p->length : 0;
    double sum_re = 0.0, sum_im = 0.0;
    for (int k = 0; k < m; k++) {
        double u = p->data[k], w = p->imag != nullptr ? p->imag[k] : 0.0;
        // Multiplies the coefficient by the point once for each power, so the work grows with the
        // square of the length. For 1, 0, 1 at (0, 1) the first term goes (1, 0), (0, 1), (-1, 0)
        // and the constant brings the sum to (0, 0).
        for (int step = 0; step < m - 1 - k; step++) {
            // The new real part waits in next_u because the imaginary part still needs the old u.
            double next_u = u * re - w * im;
            w = w * re + u * im;
            u = next_u;
        }
        sum_re += u;
        sum_im += w;
    }
    *re_out = sum_re;
    *im_out = sum_im;
}

void dvpolyval(DVector *x, DVector *p)
{
    // A NULL p leaves x unchanged, whereas an empty one sets each element to 0.
    if (x == nullptr || p == nullptr || x->length <= 0) return;
    if (x->imag == nullptr && p->imag == nullptr) {
        for (int i = 0; i < x->length; i++) x->data[i] = dvscpolyval(p, x->data[i]);
        return;
    }
    // A complex p gives complex values even at real points, so x needs an imaginary array before
    // the loop writes to it.
    if (x->imag == nullptr) zeroImag(x, x->length);
    // The point is passed by value and the results are stored only at the end, so the outputs may
    // be the elements that the point came from.
    for (int i = 0; i < x->length; i++) dvcplxpolyval(p, x->data[i], x->imag[i], &x->data[i], &x->imag[i]);
}

int axGcd(int a, int b)
{
    // The remainder is smaller in magnitude than b, so the loop ends. 12 and 18 go through (18,
    // 12), (12, 6) and (6, 0) to 6; 4 and -6 end at -2. With b = 0, a is returned as it is.
    while (b != 0) {
        // INT_MIN % -1 overflows; its remainder is 0.
        int r = b == -1 ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}
