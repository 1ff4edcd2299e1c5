// Vector-vector and vector-scalar operators, the logical operations and the
// morph, written once over the element type.

#include "vector/operator.h"

#include "vector/operator_core.h"

namespace axvec {

// Only the first character after an optional '!' decides, so "!-" is a reversed minus and trailing
// text is ignored. *rest is set even on failure, for the error message, while *out is written only
// on success.
bool parseOperator(const char *op, int *reverse, Op *out, const char **rest)
{
    *reverse = 0;
    if (op != nullptr && op[0] == '!') {
        *reverse = 1;
        op++;
    }
    *rest = op;
    if (op == nullptr) return false;
    switch (op[0]) {
    case '+': *out = Op::plus; return true;
    case '-': *out = Op::minus; return true;
    case '*': *out = Op::times; return true;
    case '/': *out = Op::divide; return true;
    case '^': *out = Op::power; return true;
    default: return false;
    }
}

void reportUnknownOperation(const char *front, const char *rest)
{
    errorLine("%s: unknouwn operation: %s\n", front, rest != nullptr ? rest : "(null)");
}

// x's element i and y's element (c, d), in the computing precision.
template <class V> struct Pair {
    // a and b are the real and imaginary part of x's element, c and d those of y's. A part that
    // does not exist is filled with 0, so the flags below are what tells a real vector from a
    // complex one with zero imaginary parts.
    Real<V> a, b, c, d;
    bool x_complex, y_complex;
};

// The imaginary result b is dropped when x is real. A complex result therefore survives only if x
// was given an imaginary part beforehand, as vectorOp does when y is complex.
template <class V> void storePair(V *x, int i, Real<V> a, Real<V> b)
{
    x->data[i] = store<V>(a);
    if (x->imag != nullptr) x->imag[i] = store<V>(b);
}

// Sums, differences and products of two integer vectors stay in integers
// and saturate at the element range, as every other integer result does.
template <class V> void integerElement(V *x, const V *y, int i, Op op, int reverse)
{
    using E = Elem<V>;
    // All four parts are copied before anything is stored, because the imaginary result of a
    // product still needs the old real part. The 64-bit width also holds the sum or difference of
    // two elements without overflow.
    int64_t a = x->data[i], c = y->data[i];
    int64_t b = x->imag != nullptr ? x->imag[i] : 0, d = y->imag != nullptr ? y->imag[i] : 0;
    bool yc = y->imag != nullptr;
    int64_t re = a, im = b;
    switch (op) {
    case Op::plus:
        re = a + c;
        im = yc ? b + d : b;
        break;
    case Op::minus:
        re = reverse ? c - a : a - c;
        // A real y leaves the imaginary part alone in x - y, but y - x must still negate it.
        im = yc ? (reverse ? d - b : b - d) : (reverse ? -b : b);
        break;
    default:
        re = yc ? saturatingSub(a * c, b * d) : a * c;
        // The sum of two products can leave even 64 bits: with 32-bit elements all at -2^31, a * d
        // + b * c is 2^63, one more than int64_t can hold. Hence the saturating addition before
        // the final saturation to the element type.
        im = yc ? saturatingAdd(a * d, b * c) : b * c;
        break;
    }
    x->data[i] = saturate<E>(re);
    if (x->imag != nullptr) x->imag[i] = saturate<E>(im);
}

// Divides x by y, or y by x when reverse is set. A complex divisor is handled by multiplying with
// its conjugate and dividing by its squared magnitude m. A divisor that is zero in all its parts
// raises the warning for index i and stores overTiny of the dividend's parts instead.
template <class V> void divideElement(V *x, int i, Pair<V> p, int reverse, DivideWarning<V> &warn)
{
    using R = Real<V>;
    auto [a, b, c, d, xc, yc] = p;
    if (!reverse) {
        if (yc) {
            if (c != 0 || d != 0) {
                R m = c * c + d * d;
                // For (1 + 2i) / (3 + 4i), m is 25 and the result is 11/25 + 2/25 i, that is 0.44
                // + 0.08i.
                return storePair(x, i, (a * c + b * d) / m, (b * c - a * d) / m);
            }
            warn.raise(i);
            return storePair(x, i, overTiny(a), overTiny(b));
        }
        if (c != 0) return storePair(x, i, a / c, b / c);
        warn.raise(i);
        return storePair(x, i, overTiny(a), overTiny(b));
    }
    if (xc) {
        if (a != 0 || b != 0) {
            R m = a * a + b * b;
            if (yc) return storePair(x, i, (c * a + d * b) / m, (d * a - c * b) / m);
            return storePair(x, i, c * a / m, -c * b / m);
        }
        warn.raise(i);
        return storePair(x, i, overTiny(c), yc ? overTiny(d) : R(0));
    }
    // A real x implies a real y here, since vectorOp has made x complex whenever y is, so there is
    // no d to take into account.
    if (a != 0) return storePair(x, i, c / a, R(0));
    warn.raise(i);
    storePair(x, i, overTiny(c), R(0));
}

// An integer quotient of two real parts, truncating toward zero.
template <class V> void integerDivide(V *x, const V *y, int i, int reverse, DivideWarning<V> &warn)
{
    // Both operands are copied out first, so storing the real quotient cannot disturb the division
    // of the imaginary part that follows.
    int64_t num = reverse ? y->data[i] : x->data[i], den = reverse ? x->data[i] : y->data[i];
    auto quotient = [&](int64_t n) {
        if (den != 0) return intQuotient<Elem<V>>(n, den);
        warn.raise(i);
        return store<V>(overTiny<double>(static_cast<double>(n)));
    };
    x->data[i] = quotient(num);
    // x / y with a real y divides both parts by the same number. The reversed case with a complex
    // x has a complex divisor and is sent to divideElement by vectorElement.
    if (!reverse && x->imag != nullptr) x->imag[i] = quotient(x->imag[i]);
}

// Computes x^y, or y^x when reverse is set. Real operands go straight to std::pow; the complex
// route is taken only when an imaginary part is nonzero.
template <class V> void powerElement(V *x, int i, Pair<V> p, int reverse)
{
    using R = Real<V>;
    auto [a, b, c, d, xc, yc] = p;
    if (!xc) return storePair(x, i, reverse ? std::pow(c, a) : std::pow(a, c), R(0));
    if (!reverse) {
        // A zero base is settled before any logarithm is needed. In a complex x it gives 0 for
        // every exponent, including 0, whereas std::pow(0, 0) in the real branch above gives 1.
        if (a == 0 && b == 0) return storePair(x, i, R(0), R(0));
        if (b == 0 && d == 0) return storePair(x, i, std::pow(a, c), R(0));
        complexPower(a, b, c, d);
        return storePair(x, i, a, b);
    }
    if (c == 0 && d == 0) return storePair(x, i, R(0), R(0));
    if (b == 0 && d == 0) return storePair(x, i, std::pow(c, a), R(0));
    // y^x is formed as exp(x ln y). l and k start as copies of y and are turned into its logarithm
    // in place; complexExpTimes then leaves the result in a and b.
    R l = c, k = d;
    complexLog(l, k);
    complexExpTimes(a, b, l, k);
    storePair(x, i, a, b);
}

// Handles plus, minus and times; vectorElement sends divide and power elsewhere, so the default
// branch is the product. When y is real, its missing imaginary part is left out of the arithmetic,
// and the reversed minus negates b.
template <class V> void floatElement(V *x, int i, Pair<V> p, Op op, int reverse)
{
    auto [a, b, c, d, xc, yc] = p;
    switch (op) {
    case Op::plus: return storePair(x, i, a + c, yc ? b + d : b);
    case Op::minus:
        if (reverse) return storePair(x, i, c - a, yc ? d - b : -b);
        return storePair(x, i, a - c, yc ? b - d : b);
    default:
        if (yc) return storePair(x, i, a * c - b * d, a * d + b * c);
        return storePair(x, i, a * c, b * c);
    }
}

// The fixed result at x's elements past the end of y.
template <class V> void pastEnd(V *x, int i, Op op, int reverse)
{
    Elem<V> *im = x->imag != nullptr ? &x->imag[i] : nullptr;
    auto set = [&](Elem<V> re_value, Elem<V> im_value) {
        x->data[i] = re_value;
        if (im != nullptr) *im = im_value;
    };
    // The results are those of a y continued with zeros, except that division gives 0 without a
    // warning. With x = {5, 6} and y = {2}, "*" gives {10, 0}, "^" gives {25, 1}, and the reversed
    // "^" gives {32, 0}.
    switch (op) {
    case Op::plus: break;
    case Op::minus:
        if (reverse)
            set(store<V>(-static_cast<Real<V>>(x->data[i])), im ? store<V>(-static_cast<Real<V>>(*im)) : 0);
        break;
    case Op::times:
    case Op::divide: set(0, 0); break;
    case Op::power: reverse ? set(0, 0) : set(1, 0); break;
    }
}

template <class V> void vectorElement(V *x, const V *y, int i, Op op, int reverse, DivideWarning<V> &warn)
{
    bool yc = y->imag != nullptr;
    if constexpr (isInteger<V>) {
        if (op == Op::plus || op == Op::minus || op == Op::times) return integerElement(x, y, i, op, reverse);
        // The divisor is y, or x when reversed. Only a complex divisor needs the floating-point
        // route: (6 + 4i) / 2 stays in integers and gives 3 + 2i, while 2 / (6 + 4i) falls through
        // to divideElement.
        bool complex_quotient = (yc && !reverse) || (reverse && x->imag != nullptr);
        if (op == Op::divide && !complex_quotient) return integerDivide(x, y, i, reverse, warn);
    }
    // Integer powers and integer quotients with a complex divisor also arrive here and are
    // computed in Real<V>, then converted back by store.
    Pair<V> p{static_cast<Real<V>>(x->data[i]),
              x->imag != nullptr ? static_cast<Real<V>>(x->imag[i]) : Real<V>(0),
              static_cast<Real<V>>(y->data[i]),
              yc ? static_cast<Real<V>>(y->imag[i]) : Real<V>(0),
              x->imag != nullptr,
              yc};
    switch (op) {
    case Op::divide: return divideElement(x, i, p, reverse, warn);
    case Op::power: return powerElement(x, i, p, reverse);
    default: return floatElement(x, i, p, op, reverse);
    }
}

// Lets the plug-in do the operation when the pair qualifies. False means that vectorOp must run
// the host computation, either because no slot took the call or because x no longer uses its
// instance afterwards.
template <class V> bool offerVectorOp(V *x, V *y, Op op, int reverse)
{
    if (!pairOffered(x, y)) return false;
    // Indexed by the value of Op, so this order must match the enumerators.
    static constexpr int slots[] = {slotOf("plus"), slotOf("minus"), slotOf("times"), slotOf("divide"),
                                    slotOf("power")};
    void *slot = listSlot(x, x->imag != nullptr, slots[static_cast<int>(op)]);
    if (slot == nullptr) return false;
    int n = std::min(x->length, y->length);
    // The argument lists differ: the slots of the two commutative operations take no reverse flag,
    // and a call must match the slot's own signature.
    if (op == Op::plus || op == Op::times)
        callSlot<int>(slot, x->instance, y->instance, n);
    else
        callSlot<int>(slot, x->instance, y->instance, n, reverse);
    return targetStillUsesInstance(x, y);
}

// Sums, differences and products of two real floating-point vectors, as
// loops the compiler can vectorise.
template <class V> bool realLoop(V *x, const V *y, int n, Op op, int reverse)
{
    // Integers are left to integerElement, which saturates; a plain loop would not. A false result
    // tells vectorOp to go element by element, which also covers complex vectors, divide and
    // power.
    if constexpr (isInteger<V>) {
        return false;
    } else {
        if (x->imag != nullptr || y->imag != nullptr) return false;
        Elem<V> *a = x->data;
        const Elem<V> *c = y->data;
        switch (op) {
        case Op::plus:
            for (int i = 0; i < n; i++) a[i] = a[i] + c[i];
            return true;
        case Op::minus:
            if (reverse)
                for (int i = 0; i < n; i++) a[i] = c[i] - a[i];
            else
                for (int i = 0; i < n; i++) a[i] = a[i] - c[i];
            return true;
        case Op::times:
            for (int i = 0; i < n; i++) a[i] = a[i] * c[i];
            return true;
        default: return false;
        }
    }
}

// The common path of the vector operators: plug-in first, then the host loops over the shared
// length, then the fixed results for the rest of x. Both pointers must be non-null, as they are
// read at once. The length of x does not change, and a longer y has its surplus ignored.
template <class V> void vectorOp(V *x, V *y, Op op, int reverse)
{
    // This has to come before the offer, since the slot is chosen by whether x has an imaginary
    // part, and before the host loops, since storePair would otherwise drop the imaginary results.
    if (y->imag != nullptr && x->imag == nullptr) zeroImag(x, x->length);
    if (offerVectorOp(x, y, op, reverse)) return;
    // Both vectors are read from host memory below, so both must be current. Only x is changed, so
    // only x is pushed back at the end.
    bringUpToDate(x);
    bringUpToDate(y);
    DivideWarning<V> warn("dvoper");
    int n = std::min(x->length, y->length);
    if (!realLoop(x, y, n, op, reverse))
        for (int i = 0; i < n; i++) vectorElement(x, y, i, op, reverse, warn);
    for (int i = n; i < x->length; i++) pastEnd(x, i, op, reverse);
    pushBack(x);
}

// Returns 1 when the operation was carried out and 0 for an unknown operator, in which case x is
// left as it was.
template <class V> int vectorOper(V *x, const char *op, V *y)
{
    int reverse;
    Op chosen;
    const char *rest;
    bool known = parseOperator(op, &reverse, &chosen, &rest);
    if (!known) {
        reportUnknownOperation(memberName<V>("dvoper"), rest);
        return 0;
    }
    if (y->imag != nullptr && x->imag == nullptr) zeroImag(x, x->length);
    // Sums and products do not depend on the order of operands, so a leading '!' is dropped for
    // them; "!-" and "!/" give y - x and y / x.
    vectorOp(x, y, chosen, chosen == Op::plus || chosen == Op::times ? 0 : reverse);
    return 1;
}

// ---- logical operations and the morph ----

enum class Logic { and_, or_, xor_ };

// Replaces x's elements by 1 or 0 over the shorter length, judging real parts only. Elements of x
// past the end of y keep their value and are not reduced to 1 or 0: {3, 0, 5} and {2, 4} under
// and_ give {1, 0, 5}.
template <class V> void logical(V *x, V *y, Logic logic)
{
    // The result is real, so x loses its imaginary part first; that is why the slot lookup below
    // passes false for the complex case.
    ifree(x);
    if (pairOffered(x, y)) {
        // Indexed by the value of Logic, so the order must stay that of its enumerators.
        static constexpr int slots[] = {slotOf("logiand"), slotOf("logior"), slotOf("logixor")};
        if (void *slot = listSlot(x, false, slots[static_cast<int>(logic)])) {
            callSlot<int>(slot, x->instance, y->instance, std::min(x->length, y->length));
            if (targetStillUsesInstance(x, y)) return;
        }
    }
    bringUpToDate(x);
    bringUpToDate(y);
    int n = std::min(x->length, y->length);
    for (int i = 0; i < n; i++) {
        // Anything unequal to 0 counts as true, so negative values and fractions do too.
        bool p = x->data[i] != 0, q = y->data[i] != 0;
        bool holds = logic == Logic::and_ ? (p && q) : logic == Logic::or_ ? (p || q) : (p != q);
        x->data[i] = holds ? 1 : 0;
    }
    pushBack(x);
}

template <class V, class T> void morph(V *x, V *y, T t)
{
    using R = Real<V>;
    if (x == nullptr) return;
    // The weights of x and y: with t = 0.25, the elements 8 and 4 give 8 * 0.75 + 4 * 0.25 = 7. t
    // is not limited to the range 0 to 1.
    R u = static_cast<R>(1 - t), tt = static_cast<R>(t);
    if (y != nullptr && pairOffered(x, y)) {
        if (void *slot = listSlot(x, x->imag != nullptr, slotOf("morph"))) {
            callSlot<int>(slot, x->instance, y->instance, std::min(x->length, y->length),
                          static_cast<double>(u), static_cast<double>(tt));
            if (targetStillUsesInstance(x, y)) return;
        }
    }
    bringUpToDate(x);
    bringUpToDate(y);
    int n = y != nullptr ? std::min(x->length, y->length) : 0;
    // Runs over the whole of x, not only the shared length. Where y has ended, or is null and n is
    // 0, the element is just scaled by 1 - t, as if y were 0 there.
    for (int i = 0; i < x->length; i++) {
        R a = static_cast<R>(x->data[i]) * u;
        if (i < n) a = a + static_cast<R>(y->data[i]) * tt;
        x->data[i] = store<V>(a);
        // A real x stays real: unlike in vectorOp, y's imaginary part is then ignored.
        if (x->imag == nullptr) continue;
        R b = static_cast<R>(x->imag[i]) * u;
        if (i < n && y->imag != nullptr) b = b + static_cast<R>(y->imag[i]) * tt;
        x->imag[i] = store<V>(b);
    }
    pushBack(x);
}

// ---- scalar operations ----

template <class V> bool offerScalarOp(V *x, double v, Op op, int reverse)
{
    // Indexed by the value of Op, in the same order as the vector slots.
    static constexpr int slots[] = {slotOf("scplus"), slotOf("scminus"), slotOf("sctimes"),
                                    slotOf("scdivide"), slotOf("scpower")};
    void *slot = offerSlot(x, slots[static_cast<int>(op)]);
    if (slot == nullptr) return false;
    // As with two vectors, only the slots whose operand order matters receive the reverse flag.
    if (op == Op::plus || op == Op::times)
        callSlot<int>(slot, x->instance, x->length, v);
    else
        callSlot<int>(slot, x->instance, x->length, v, reverse);
    return true;
}

// Integer "+" and "-" round the scalar first and stay in integers,
// saturating at the element range.
template <class V> void integerScalarElement(V *x, int i, int64_t v, Op op, int reverse)
{
    using E = Elem<V>;
    // v already lies within 32 bits, so the 64-bit sum cannot overflow and saturation happens
    // once, at the store: 30000 + 10000 in 16-bit elements becomes 32767.
    int64_t a = x->data[i];
    if (op == Op::plus) {
        x->data[i] = saturate<E>(a + v);
    } else {
        x->data[i] = saturate<E>(reverse ? v - a : a - v);
        // v - (a + bi) is (v - a) - bi. Widening before the negation matters for the lowest
        // element value, whose opposite does not fit the element type.
        if (reverse && x->imag != nullptr) x->imag[i] = saturate<E>(-static_cast<int64_t>(x->imag[i]));
    }
}

// The general scalar case, computed in Real<V>. The scalar is real, so plus and the unreversed
// minus leave the imaginary part untouched, while times and divide act on both parts.
template <class V> void scalarElement(V *x, int i, Real<V> v, Op op, int reverse, DivideWarning<V> &warn)
{
    using R = Real<V>;
    R a = static_cast<R>(x->data[i]), b = x->imag != nullptr ? static_cast<R>(x->imag[i]) : R(0);
    switch (op) {
    case Op::plus: x->data[i] = store<V>(a + v); return;
    case Op::minus:
        x->data[i] = store<V>(reverse ? v - a : a - v);
        if (reverse && x->imag != nullptr) x->imag[i] = store<V>(-b);
        return;
    case Op::times: return storePair(x, i, a * v, b * v);
    case Op::divide:
        if (!reverse) {
            if (v != 0) return storePair(x, i, a / v, b / v);
            warn.raise(i);
            return storePair(x, i, overTiny(a), overTiny(b));
        }
        // v / (a + bi) is v (a - bi) / (a * a + b * b): 10 / (3 + 4i) gives 1.2 - 1.6i. For a real
        // element b is 0 and the formula reduces to v / a.
        if (a != 0 || b != 0) {
            R m = a * a + b * b;
            return storePair(x, i, v * a / m, -v * b / m);
        }
        warn.raise(i);
        return storePair(x, i, overTiny(v), R(0));
    case Op::power:
        // An element whose imaginary part is 0 is treated as real even in a complex vector, so the
        // choice is made anew for each element.
        if (b != 0) {
            if (reverse) {
                // v^x is formed as exp(x ln v), with the real logarithm as the factor and 0 as its
                // imaginary part.
                R ln_v = static_cast<R>(std::log(static_cast<double>(v)));
                complexExpTimes(a, b, ln_v, R(0));
            } else {
                complexPower(a, b, v, R(0));
            }
            return storePair(x, i, a, b);
        }
        // Only the real part is written, because b is 0 here and stays so.
        x->data[i] = store<V>(reverse ? std::pow(v, a) : std::pow(a, v));
        return;
    }
}

// Scalar sums and products of floating-point vectors, as loops the
// compiler can vectorise.
template <class V> bool scalarLoop(V *x, Real<V> v, Op op)
{
    if constexpr (isInteger<V>) {
        return false;
    } else {
        Elem<V> *a = x->data, *b = x->imag;
        int n = x->length;
        if (op == Op::plus) {
            for (int i = 0; i < n; i++) a[i] = a[i] + v;
            return true;
        }
        // Minus, divide and power return false and are left to scalarElement, which knows the
        // reverse flag and raises the division warning.
        if (op != Op::times) return false;
        for (int i = 0; i < n; i++) a[i] = a[i] * v;
        if (b != nullptr)
            for (int i = 0; i < n; i++) b[i] = b[i] * v;
        return true;
    }
}

// Offers the operation to the plug-in with v as a double, and otherwise computes it in host memory
// between bringUpToDate and pushBack. Each route that changes host memory must end in pushBack,
// including the early return for integers.
template <class V, class S> void scalarOp(V *x, S v, Op op, int reverse)
{
    if (offerScalarOp(x, static_cast<double>(v), op, reverse)) return;
    bringUpToDate(x);
    DivideWarning<V> warn("dvscoper");
    if constexpr (isInteger<V>) {
        if (op == Op::plus || op == Op::minus) {
            // Adding 2.6 to an integer vector thus adds 3. Times, divide and power skip this step
            // and use the unrounded scalar, so multiplying 10 by 0.5 gives 5. A scalar outside the
            // 32-bit range is clamped here, before it meets the element.
            int64_t rounded = axSaturateToInt32(axRound(v));
            for (int i = 0; i < x->length; i++) integerScalarElement(x, i, rounded, op, reverse);
            pushBack(x);
            return;
        }
    }
    if (!scalarLoop(x, static_cast<Real<V>>(v), op))
        for (int i = 0; i < x->length; i++) scalarElement(x, i, static_cast<Real<V>>(v), op, reverse, warn);
    pushBack(x);
}

template <class V, class S> int scalarOper(V *x, const char *op, S v)
{
    // An empty vector counts as success before the operator is parsed, so even an unknown operator
    // returns 1 and reports nothing.
    if (x->length <= 0) return 1;
    int reverse;
    Op chosen;
    const char *rest;
    if (!parseOperator(op, &reverse, &chosen, &rest)) {
        reportUnknownOperation(memberName<V>("dvscoper"), rest);
        return 0;
    }
    // As in vectorOper, '!' has no effect on "+" and "*".
    scalarOp(x, v, chosen, chosen == Op::plus || chosen == Op::times ? 0 : reverse);
    return 1;
}

} // namespace axvec

using namespace axvec;

// The text forms return 0 for an unknown operator; the named functions below skip the parsing and
// return nothing.
int dvoper(DVector *x, const char *op, DVector *y) { return vectorOper(x, op, y); }
int fvoper(FVector *x, const char *op, FVector *y) { return vectorOper(x, op, y); }
int lvoper(LVector *x, const char *op, LVector *y) { return vectorOper(x, op, y); }
int svoper(SVector *x, const char *op, SVector *y) { return vectorOper(x, op, y); }

void dvplus(DVector *x, DVector *y) { vectorOp(x, y, Op::plus, 0); }
void fvplus(FVector *x, FVector *y) { vectorOp(x, y, Op::plus, 0); }
void lvplus(LVector *x, LVector *y) { vectorOp(x, y, Op::plus, 0); }
void svplus(SVector *x, SVector *y) { vectorOp(x, y, Op::plus, 0); }

// A nonzero reverse gives y - x; the result still goes into x. The same holds for y / x and y^x in
// the divide and power functions.
void dvminus(DVector *x, DVector *y, int reverse) { vectorOp(x, y, Op::minus, reverse); }
void fvminus(FVector *x, FVector *y, int reverse) { vectorOp(x, y, Op::minus, reverse); }
void lvminus(LVector *x, LVector *y, int reverse) { vectorOp(x, y, Op::minus, reverse); }
void svminus(SVector *x, SVector *y, int reverse) { vectorOp(x, y, Op::minus, reverse); }

void dvtimes(DVector *x, DVector *y) { vectorOp(x, y, Op::times, 0); }
void fvtimes(FVector *x, FVector *y) { vectorOp(x, y, Op::times, 0); }
void lvtimes(LVector *x, LVector *y) { vectorOp(x, y, Op::times, 0); }
void svtimes(SVector *x, SVector *y) { vectorOp(x, y, Op::times, 0); }

void dvdivide(DVector *x, DVector *y, int reverse) { vectorOp(x, y, Op::divide, reverse); }
void fvdivide(FVector *x, FVector *y, int reverse) { vectorOp(x, y, Op::divide, reverse); }
void lvdivide(LVector *x, LVector *y, int reverse) { vectorOp(x, y, Op::divide, reverse); }
void svdivide(SVector *x, SVector *y, int reverse) { vectorOp(x, y, Op::divide, reverse); }

void dvpower(DVector *x, DVector *y, int reverse) { vectorOp(x, y, Op::power, reverse); }
void fvpower(FVector *x, FVector *y, int reverse) { vectorOp(x, y, Op::power, reverse); }
void lvpower(LVector *x, LVector *y, int reverse) { vectorOp(x, y, Op::power, reverse); }
void svpower(SVector *x, SVector *y, int reverse) { vectorOp(x, y, Op::power, reverse); }

void dvlogiand(DVector *x, DVector *y) { logical(x, y, Logic::and_); }
void fvlogiand(FVector *x, FVector *y) { logical(x, y, Logic::and_); }
void lvlogiand(LVector *x, LVector *y) { logical(x, y, Logic::and_); }
void svlogiand(SVector *x, SVector *y) { logical(x, y, Logic::and_); }

void dvlogior(DVector *x, DVector *y) { logical(x, y, Logic::or_); }
void fvlogior(FVector *x, FVector *y) { logical(x, y, Logic::or_); }
void lvlogior(LVector *x, LVector *y) { logical(x, y, Logic::or_); }
void svlogior(SVector *x, SVector *y) { logical(x, y, Logic::or_); }

void dvlogixor(DVector *x, DVector *y) { logical(x, y, Logic::xor_); }
void fvlogixor(FVector *x, FVector *y) { logical(x, y, Logic::xor_); }
void lvlogixor(LVector *x, LVector *y) { logical(x, y, Logic::xor_); }
void svlogixor(SVector *x, SVector *y) { logical(x, y, Logic::xor_); }

// y may be null here, which only scales x by 1 - t.
void dvmorph(DVector *x, DVector *y, double t) { morph(x, y, t); }
void fvmorph(FVector *x, FVector *y, float t) { morph(x, y, t); }
void lvmorph(LVector *x, LVector *y, double t) { morph(x, y, t); }
void svmorph(SVector *x, SVector *y, double t) { morph(x, y, t); }

int dvscoper(DVector *x, const char *op, double v) { return scalarOper(x, op, v); }
int fvscoper(FVector *x, const char *op, float v) { return scalarOper(x, op, v); }
// The integer members take the scalar as a double, so that a fraction still counts in products,
// quotients and powers.
int lvscoper(LVector *x, const char *op, double v) { return scalarOper(x, op, v); }
int svscoper(SVector *x, const char *op, double v) { return scalarOper(x, op, v); }

void dvscplus(DVector *x, double v) { scalarOp(x, v, Op::plus, 0); }
void fvscplus(FVector *x, float v) { scalarOp(x, v, Op::plus, 0); }
void lvscplus(LVector *x, double v) { scalarOp(x, v, Op::plus, 0); }
void svscplus(SVector *x, double v) { scalarOp(x, v, Op::plus, 0); }

// A nonzero reverse gives v - x, and likewise v / x and v^x in the scalar divide and power
// functions below.
void dvscminus(DVector *x, double v, int reverse) { scalarOp(x, v, Op::minus, reverse); }
void fvscminus(FVector *x, float v, int reverse) { scalarOp(x, v, Op::minus, reverse); }
void lvscminus(LVector *x, double v, int reverse) { scalarOp(x, v, Op::minus, reverse); }
void svscminus(SVector *x, double v, int reverse) { scalarOp(x, v, Op::minus, reverse); }

void dvsctimes(DVector *x, double v) { scalarOp(x, v, Op::times, 0); }
void fvsctimes(FVector *x, float v) { scalarOp(x, v, Op::times, 0); }
void lvsctimes(LVector *x, double v) { scalarOp(x, v, Op::times, 0); }
void svsctimes(SVector *x, double v) { scalarOp(x, v, Op::times, 0); }

void dvscdivide(DVector *x, double v, int reverse) { scalarOp(x, v, Op::divide, reverse); }
void fvscdivide(FVector *x, float v, int reverse) { scalarOp(x, v, Op::divide, reverse); }
void lvscdivide(LVector *x, double v, int reverse) { scalarOp(x, v, Op::divide, reverse); }
void svscdivide(SVector *x, double v, int reverse) { scalarOp(x, v, Op::divide, reverse); }

void dvscpower(DVector *x, double v, int reverse) { scalarOp(x, v, Op::power, reverse); }
void fvscpower(FVector *x, float v, int reverse) { scalarOp(x, v, Op::power, reverse); }
void lvscpower(LVector *x, double v, int reverse) { scalarOp(x, v, Op::power, reverse); }
void svscpower(SVector *x, double v, int reverse) { scalarOp(x, v, Op::power, reverse); }
