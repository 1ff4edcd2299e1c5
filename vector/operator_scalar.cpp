// Complex-scalar and ramp operators, comparisons and the index mask.

#include "vector/operator_scalar.h"

#include <cstring>

#include "vector/element.h"
#include "vector/operator_core.h"

namespace axvec {

// Works for real and complex vectors alike: without an imaginary part the value b is simply
// dropped. For integer vectors each part is rounded and saturated on its own by store, so one part
// may hit the end of the range while the other stays exact.
template <class V> void storeBoth(V *x, int i, Real<V> a, Real<V> b)
{
    x->data[i] = store<V>(a);
    if (x->imag != nullptr) x->imag[i] = store<V>(b);
}

// ---- complex scalar ----

template <class V> bool offerCplxOp(V *x, double c, double d, Op op, int reverse)
{
    // Indexed by the numeric value of Op, so the entries must keep the order in which the enum
    // declares plus, minus, times, divide and power.
    static constexpr int slots[] = {kSlotCplxPlus, kSlotCplxMinus, kSlotCplxTimes, kSlotCplxDivide,
                                    kSlotCplxPower};
    // A null slot means nothing took the operation and the caller has to run its own loop.
    // Otherwise the slot gets the instance and length instead of the vector, and reverse is passed
    // just for the three operations where operand order matters.
    void *slot = offerSlot(x, slots[static_cast<int>(op)]);
    if (slot == nullptr) return false;
    if (op == Op::plus || op == Op::times)
        callSlot<int>(slot, x->instance, x->length, c, d);
    else
        callSlot<int>(slot, x->instance, x->length, c, d, reverse);
    // The slot's int result is discarded, so once a slot exists the operation counts as done and
    // cplxOp returns without touching the data itself.
    return true;
}

// Complex "+" and "-" for integer vectors, done in exact integer arithmetic. The scalar is rounded
// before it is combined, not the result after, and this is visible: 3 - 0.5 rounds the scalar to 1
// and gives 2, whereas rounding 2.5 at the end would give 3. Needs x->imag to exist, which cplxOp
// sees to.
template <class V> void cplxIntegerSum(V *x, double c, double d, Op op, int reverse)
{
    using E = Elem<V>;
    // The scalar parts are limited to 32 bits here, so a sum or difference with an element of at
    // most 32 bits cannot overflow the 64-bit intermediates.
    int64_t rc = axSaturateToInt32(axRound(c)), rd = axSaturateToInt32(axRound(d));
    for (int i = 0; i < x->length; i++) {
        int64_t a = x->data[i], b = x->imag[i];
        bool flip = op == Op::minus && reverse;
        // The clamp happens once, on the exact result: in a 16-bit vector 32000 + 1000 becomes
        // 33000 and is stored as 32767.
        x->data[i] = saturate<E>(op == Op::plus ? a + rc : flip ? rc - a : a - rc);
        x->imag[i] = saturate<E>(op == Op::plus ? b + rd : flip ? rd - b : b - rd);
    }
}

// Combines element i, read as (a, b), with the scalar (c, d) in the computing precision. Both
// parts are loaded into locals before anything is stored, since each result part of a product or
// quotient needs both old parts. log_re and log_im matter for a reversed power alone, where they
// must hold the logarithm of (c, d).
template <class V>
void cplxElement(V *x, int i, Real<V> c, Real<V> d, Op op, int reverse, DivideWarning<V> &warn,
                 Real<V> log_re, Real<V> log_im)
{
    using R = Real<V>;
    R a = static_cast<R>(x->data[i]), b = static_cast<R>(x->imag[i]);
    switch (op) {
    case Op::plus: return storeBoth(x, i, a + c, b + d);
    case Op::minus:
        if (reverse) return storeBoth(x, i, c - a, d - b);
        return storeBoth(x, i, a - c, b - d);
    // The ordinary complex product: (1, 2) times (3, 4) gives 1*3 - 2*4 = -5 and 1*4 + 2*3 = 10.
    case Op::times: return storeBoth(x, i, a * c - b * d, a * d + b * c);
    case Op::divide:
        if (!reverse) {
            if (c != 0 || d != 0) {
                // Multiplies by the conjugate of the scalar and divides by its squared magnitude:
                // (1, 2) / (3, 4) has m = 25 and gives 11/25 = 0.44 and 2/25 = 0.08.
                R m = c * c + d * d;
                return storeBoth(x, i, (a * c + b * d) / m, (b * c - a * d) / m);
            }
            // A zero divisor does not stop the loop: the element is reported, its nonzero parts
            // are divided by kTiny instead, and zero parts stay 0.
            warn.raise(i);
            return storeBoth(x, i, overTiny(a), overTiny(b));
        }
        if (a != 0 || b != 0) {
            // The same formula with the roles swapped, so the divisor is now the element and m has
            // to be worked out anew for each one.
            R m = a * a + b * b;
            return storeBoth(x, i, (c * a + d * b) / m, (d * a - c * b) / m);
        }
        // In the reversed case the divisor is the element, so single elements can be zero while
        // their neighbours divide normally. The parts of the scalar are then the ones divided by
        // kTiny.
        warn.raise(i);
        return storeBoth(x, i, overTiny(c), overTiny(d));
    case Op::power:
        if (!reverse) {
            // A zero base gives 0 whatever the exponent, including exponent 0, where std::pow
            // would return 1. The test must come before complexPower, which takes the logarithm of
            // the base.
            if (a == 0 && b == 0) return storeBoth(x, i, R(0), R(0));
            // Real base and real exponent go through std::pow, so the imaginary part is exactly 0.
            // Through the logarithm, (-2) squared would pick up a small rounding residue next to
            // the 4.
            if (b == 0 && d == 0) return storeBoth(x, i, std::pow(a, c), R(0));
            complexPower(a, b, c, d);
            return storeBoth(x, i, a, b);
        }
        // A zero scalar base also gives 0 throughout. cplxOp leaves the logarithm uncomputed for
        // this scalar, so the return here keeps log_re and log_im from being used.
        if (c == 0 && d == 0) return storeBoth(x, i, R(0), R(0));
        if (b == 0 && d == 0) return storeBoth(x, i, std::pow(c, a), R(0));
        // The base is the same for the whole vector, so its logarithm arrives ready made and just
        // the multiplication and the exponential are done per element.
        complexExpTimes(a, b, log_re, log_im);
        return storeBoth(x, i, a, b);
    }
}

// Common path of the complex-scalar functions: make x complex, offer the work to a slot, and
// otherwise loop here. The loops run between bringUpToDate and pushBack, so a new early return
// after bringUpToDate needs its own pushBack, as the integer branch has.
template <class V, class C> void cplxOp(V *x, C c, C d, Op op, int reverse)
{
    using R = Real<V>;
    // Done before the slot is offered, so that both routes find an imaginary part; cplxIntegerSum
    // and cplxElement index x->imag without checking it.
    if (x->imag == nullptr) zeroImag(x, x->length);
    if (offerCplxOp(x, static_cast<double>(c), static_cast<double>(d), op, reverse)) return;
    bringUpToDate(x);
    if constexpr (isInteger<V>) {
        if (op == Op::plus || op == Op::minus) {
            cplxIntegerSum(x, static_cast<double>(c), static_cast<double>(d), op, reverse);
            pushBack(x);
            return;
        }
    }
    // One object for the whole call, because it remembers the last element reported. The warning
    // carries the name of the operator-string front end even when a function such as dvcplxdivide
    // was called directly.
    DivideWarning<V> warn("dvcplxoper");
    R log_re = static_cast<R>(c), log_im = static_cast<R>(d);
    // Skipped for a zero scalar, which has no finite logarithm; cplxElement answers that case
    // before it looks at these values.
    if (op == Op::power && reverse && (c != 0 || d != 0)) complexLog(log_re, log_im);
    for (int i = 0; i < x->length; i++)
        cplxElement(x, i, static_cast<R>(c), static_cast<R>(d), op, reverse, warn, log_re, log_im);
    pushBack(x);
}

template <class V, class C> int cplxOper(V *x, const char *op, C c, C d)
{
    // An empty vector succeeds before the operator string is read, so an unknown operator goes
    // unreported here.
    if (x->length <= 0) return 1;
    int reverse;
    Op chosen;
    const char *rest;
    if (!parseOperator(op, &reverse, &chosen, &rest)) {
        reportUnknownOperation(memberName<V>("dvcplxoper"), rest);
        return 0;
    }
    // Operand order makes no difference to "+" and "*", so a leading "!" is accepted and dropped:
    // "!+" acts as "+".
    cplxOp(x, c, d, chosen, chosen == Op::plus || chosen == Op::times ? 0 : reverse);
    return 1;
}

// ---- ramp ----

template <class V> bool offerRampOp(V *x, double start, double step, Op op, int reverse)
{
    // Ordered by Op like the table in offerCplxOp. The slots receive the start and step of the
    // ramp rather than its values.
    static constexpr int slots[] = {slotOf("linplus"), slotOf("linminus"), slotOf("lintimes"),
                                    slotOf("lindivide"), slotOf("linpower")};
    void *slot = offerSlot(x, slots[static_cast<int>(op)]);
    if (slot == nullptr) return false;
    if (op == Op::plus || op == Op::times)
        callSlot<int>(slot, x->instance, x->length, start, step);
    else
        callSlot<int>(slot, x->instance, x->length, start, step, reverse);
    return true;
}

// Integer ramps: "+", "-", "*" and real quotients stay in integers,
// saturating at the element range; the ramp itself wraps in its width.
template <class V> void integerRampElement(V *x, int i, int64_t r, Op op, int reverse, DivideWarning<V> &warn)
{
    using E = Elem<V>;
    // Element and ramp value are widened to 64 bits, so sums, differences and products of 32-bit
    // values are exact until saturate clamps them.
    int64_t a = x->data[i];
    bool has_imag = x->imag != nullptr;
    int64_t b = has_imag ? x->imag[i] : 0;
    // Truncating division with a rule for zero divisors: the sign of the numerator picks the end
    // of the range. In a 16-bit vector 5/0 gives 32767, -5/0 gives -32768 and 0/0 gives 0, and the
    // element is warned about once even if both its parts are divided.
    auto quotient = [&](int64_t num, int64_t den) -> E {
        if (den != 0) return intQuotient<E>(num, den);
        warn.raise(i);
        return num == 0 ? E(0) : num > 0 ? std::numeric_limits<E>::max() : std::numeric_limits<E>::min();
    };
    switch (op) {
    case Op::plus: x->data[i] = saturate<E>(a + r); break;
    case Op::minus:
        x->data[i] = saturate<E>(reverse ? r - a : a - r);
        // The ramp is real, so "+" and the plain "-" leave the imaginary part alone, but r - (a,
        // b) has the imaginary part -b. Negating the lowest element value saturates to the
        // highest.
        if (reverse && has_imag) x->imag[i] = saturate<E>(-b);
        break;
    case Op::times:
        x->data[i] = saturate<E>(a * r);
        if (has_imag) x->imag[i] = saturate<E>(b * r);
        break;
    // Division is what remains here, since rampOp sends powers to rampElement. A reversed division
    // arrives just for vectors without an imaginary part, which is why that branch sets data
    // alone.
    default:
        if (reverse) {
            x->data[i] = quotient(r, a);
        } else {
            x->data[i] = quotient(a, r);
            if (has_imag) x->imag[i] = quotient(b, r);
        }
        break;
    }
}

// The ramp's division by zero is carried out: nonzero parts become infinite.
template <class R> R overZero(R part, R zero) { return part != 0 ? part / zero : R(0); }

// Combines element i with the real ramp value r in the computing precision. Float and double
// vectors use it for all operations; integer vectors come here for powers and for a reversed
// division of complex data.
template <class V> void rampElement(V *x, int i, Real<V> r, Op op, int reverse, DivideWarning<V> &warn)
{
    using R = Real<V>;
    R a = static_cast<R>(x->data[i]), b = x->imag != nullptr ? static_cast<R>(x->imag[i]) : R(0);
    switch (op) {
    case Op::plus: x->data[i] = store<V>(a + r); return;
    case Op::minus:
        x->data[i] = store<V>(reverse ? r - a : a - r);
        if (reverse && x->imag != nullptr) x->imag[i] = store<V>(-b);
        return;
    case Op::times: return storeBoth(x, i, a * r, b * r);
    case Op::divide:
        if (!reverse) {
            if (r != 0) return storeBoth(x, i, a / r, b / r);
            warn.raise(i);
            return storeBoth(x, i, overZero(a, r), overZero(b, r));
        }
        if (a != 0 || b != 0) {
            // A real number over a complex one, again through the conjugate: r = 10 over (1, 2)
            // has m = 5 and gives (2, -4).
            R m = a * a + b * b;
            return storeBoth(x, i, r * a / m, -r * b / m);
        }
        warn.raise(i);
        return storeBoth(x, i, overZero(r, a), R(0));
    case Op::power:
        // An element with an imaginary part needs the complex exponential. All others take the
        // std::pow line below, which leaves the imaginary part as it is, because it is already 0
        // or absent.
        if (b != 0) {
            if (reverse)
                complexExpTimes(a, b, static_cast<R>(std::log(r)), R(0));
            else
                complexPower(a, b, r, R(0));
            return storeBoth(x, i, a, b);
        }
        // With r = 2 and an element of 3, the plain form gives 3 to the power 2 = 9 and the
        // reversed form 2 to the power 3 = 8.
        x->data[i] = store<V>(reverse ? std::pow(r, a) : std::pow(a, r));
        return;
    }
}

// Common path of the ramp functions: offer the work to a slot, otherwise walk the vector while the
// ramp value grows by step. Unlike cplxOp it never adds an imaginary part, as the ramp is real.
template <class V, class S> void rampOp(V *x, S start, S step, Op op, int reverse)
{
    if (offerRampOp(x, static_cast<double>(start), static_cast<double>(step), op, reverse)) return;
    bringUpToDate(x);
    DivideWarning<V> warn("dvlinoper");
    if constexpr (isInteger<V>) {
        // The ramp accumulates in the element's width and wraps there.
        Elem<V> r = static_cast<Elem<V>>(start);
        // With 16-bit elements, start 32760 and step 10, the second ramp value is 32770, which
        // wraps to -32766. The sum is formed in 64 bits and then cut down, so the wrap does not
        // rely on signed overflow.
        for (int i = 0; i < x->length;
             i++, r = wrapInt<Elem<V>>(static_cast<int64_t>(r) + static_cast<Elem<V>>(step))) {
            // Powers, and a real number over a complex element, have no integer form in
            // integerRampElement, so they are computed in double and rounded when stored.
            bool in_double = op == Op::power || (op == Op::divide && reverse && x->imag != nullptr);
            if (in_double)
                rampElement(x, i, static_cast<double>(r), op, reverse, warn);
            else
                integerRampElement(x, i, r, op, reverse, warn);
        }
    } else {
        // The ramp is built by repeated addition, so rounding errors add up along the vector and a
        // late value can differ slightly from start + i * step.
        Real<V> r = start;
        for (int i = 0; i < x->length; i++, r = r + step) rampElement(x, i, r, op, reverse, warn);
    }
    pushBack(x);
}

template <class V, class S> int rampOper(V *x, const char *op, S start, S step)
{
    // As in cplxOper, an empty vector returns success before the operator is parsed.
    if (x->length <= 0) return 1;
    int reverse;
    Op chosen;
    const char *rest;
    if (!parseOperator(op, &reverse, &chosen, &rest)) {
        reportUnknownOperation(memberName<V>("dvlinoper"), rest);
        return 0;
    }
    rampOp(x, start, step, chosen, chosen == Op::plus || chosen == Op::times ? 0 : reverse);
    return 1;
}

// ---- comparisons ----

enum class Cmp { le, lt, ge, gt, eq, ne };

// Replaces each real element by 1 where the comparison holds and by 0 where it does not. The
// imaginary part takes no part in the comparison and is not changed by the loop.
template <class V, class S> void compare(V *x, S v, Cmp cmp)
{
    // Must follow the order of Cmp, whose value is the index.
    static constexpr int slots[] = {slotOf("scevalle"), slotOf("scevallt"), slotOf("scevalge"),
                                    slotOf("scevalgt"), slotOf("scevaleq"), slotOf("scevalne")};
    if (void *slot = offerSlot(x, slots[static_cast<int>(cmp)])) {
        callSlot<int>(slot, x->instance, x->length, static_cast<double>(v));
        return;
    }
    using T = std::conditional_t<isInteger<V>, Elem<V>, S>;
    // Converted once to the type the loop compares in: the element type for integer vectors, the
    // scalar's own type for float and double ones.
    T value = static_cast<T>(v);
    bringUpToDate(x);
    for (int i = 0; i < x->length; i++) {
        T a = x->data[i];
        bool holds = false;
        switch (cmp) {
        case Cmp::le: holds = a <= value; break;
        case Cmp::lt: holds = a < value; break;
        case Cmp::ge: holds = a >= value; break;
        case Cmp::gt: holds = a > value; break;
        case Cmp::eq: holds = a == value; break;
        // For float and double data a NaN element fails the other five tests and passes this one,
        // so "!=" yields 1 for it.
        case Cmp::ne: holds = a != value; break;
        }
        x->data[i] = holds ? 1 : 0;
    }
    pushBack(x);
}

// Matches prefixes, so characters after the operator are ignored. On failure, which includes NULL
// and a single "=", out is left unset and must not be read.
bool parseComparison(const char *op, Cmp *out)
{
    if (op == nullptr) return false;
    // The two-character forms have to be tested before the one-character ones, or "<=" would be
    // taken for "<".
    if (strncmp(op, "<=", 2) == 0)
        *out = Cmp::le;
    else if (op[0] == '<')
        *out = Cmp::lt;
    else if (strncmp(op, ">=", 2) == 0)
        *out = Cmp::ge;
    else if (op[0] == '>')
        *out = Cmp::gt;
    else if (strncmp(op, "==", 2) == 0)
        *out = Cmp::eq;
    else if (strncmp(op, "!=", 2) == 0)
        *out = Cmp::ne;
    else
        return false;
    return true;
}

// Unlike cplxOper and rampOper this has no length test, so a bad operator is reported for an empty
// vector too.
template <class V, class S> int compareOper(V *x, const char *op, S v)
{
    Cmp cmp;
    if (!parseComparison(op, &cmp)) {
        reportUnknownOperation(memberName<V>("xdvsceval"), op);
        return 0;
    }
    compare(x, v, cmp);
    return 1;
}

// ---- index mask ----

inline void maskSteps(DVector *x, LVector *idx) { dvinit(x, 0, 0, x->length), dvidxnums(x, idx, 1); }
// One overload per vector type lets the indexMask template reach the matching pair of library
// functions. The comma operator finishes the init call before the idxnums call starts.
inline void maskSteps(FVector *x, LVector *idx) { fvinit(x, 0, 0, x->length), fvidxnums(x, idx, 1); }
inline void maskSteps(LVector *x, LVector *idx) { lvinit(x, 0, 0, x->length), lvidxnums(x, idx, 1); }
inline void maskSteps(SVector *x, LVector *idx) { svinit(x, 0, 0, x->length), svidxnums(x, idx, 1); }

template <class V> void indexMask(V *x, LVector *idx) { maskSteps(x, idx); }

} // namespace axvec

using namespace axvec;

// The integer members take the scalar as double, so it may have a fraction; cplxOp decides when it
// is rounded.
int dvcplxoper(DVector *x, const char *op, double c, double d) { return cplxOper(x, op, c, d); }
int fvcplxoper(FVector *x, const char *op, float c, float d) { return cplxOper(x, op, c, d); }
int lvcplxoper(LVector *x, const char *op, double c, double d) { return cplxOper(x, op, c, d); }
int svcplxoper(SVector *x, const char *op, double c, double d) { return cplxOper(x, op, c, d); }

// The functions with a fixed operation call cplxOp directly, without the length test and operator
// parsing of cplxOper.
void dvcplxplus(DVector *x, double c, double d) { cplxOp(x, c, d, Op::plus, 0); }
void fvcplxplus(FVector *x, float c, float d) { cplxOp(x, c, d, Op::plus, 0); }
void lvcplxplus(LVector *x, double c, double d) { cplxOp(x, c, d, Op::plus, 0); }
void svcplxplus(SVector *x, double c, double d) { cplxOp(x, c, d, Op::plus, 0); }

// A nonzero reverse puts the scalar first: (c, d) - x instead of x - (c, d). It works the same way
// for division and power below.
void dvcplxminus(DVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::minus, reverse); }
void fvcplxminus(FVector *x, float c, float d, int reverse) { cplxOp(x, c, d, Op::minus, reverse); }
void lvcplxminus(LVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::minus, reverse); }
void svcplxminus(SVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::minus, reverse); }

void dvcplxtimes(DVector *x, double c, double d) { cplxOp(x, c, d, Op::times, 0); }
void fvcplxtimes(FVector *x, float c, float d) { cplxOp(x, c, d, Op::times, 0); }
void lvcplxtimes(LVector *x, double c, double d) { cplxOp(x, c, d, Op::times, 0); }
void svcplxtimes(SVector *x, double c, double d) { cplxOp(x, c, d, Op::times, 0); }

void dvcplxdivide(DVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::divide, reverse); }
void fvcplxdivide(FVector *x, float c, float d, int reverse) { cplxOp(x, c, d, Op::divide, reverse); }
void lvcplxdivide(LVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::divide, reverse); }
void svcplxdivide(SVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::divide, reverse); }

void dvcplxpower(DVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::power, reverse); }
void fvcplxpower(FVector *x, float c, float d, int reverse) { cplxOp(x, c, d, Op::power, reverse); }
void lvcplxpower(LVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::power, reverse); }
void svcplxpower(SVector *x, double c, double d, int reverse) { cplxOp(x, c, d, Op::power, reverse); }

// Integer ramps take int for start and step, so there is no fraction to round, in contrast to the
// complex scalars.
int dvlinoper(DVector *x, const char *op, double start, double step) { return rampOper(x, op, start, step); }
int fvlinoper(FVector *x, const char *op, float start, float step) { return rampOper(x, op, start, step); }
int lvlinoper(LVector *x, const char *op, int start, int step) { return rampOper(x, op, start, step); }
int svlinoper(SVector *x, const char *op, int start, int step) { return rampOper(x, op, start, step); }

void dvlinplus(DVector *x, double start, double step) { rampOp(x, start, step, Op::plus, 0); }
void fvlinplus(FVector *x, float start, float step) { rampOp(x, start, step, Op::plus, 0); }
void lvlinplus(LVector *x, int start, int step) { rampOp(x, start, step, Op::plus, 0); }
void svlinplus(SVector *x, int start, int step) { rampOp(x, start, step, Op::plus, 0); }

// With reverse set, the ramp value is the left operand: start 10 and step 1 over the elements 1,
// 2, 3 give 9, 9, 9.
void dvlinminus(DVector *x, double start, double step, int reverse)
{
    rampOp(x, start, step, Op::minus, reverse);
}
void fvlinminus(FVector *x, float start, float step, int reverse)
{
    rampOp(x, start, step, Op::minus, reverse);
}
void lvlinminus(LVector *x, int start, int step, int reverse) { rampOp(x, start, step, Op::minus, reverse); }
void svlinminus(SVector *x, int start, int step, int reverse) { rampOp(x, start, step, Op::minus, reverse); }

void dvlintimes(DVector *x, double start, double step) { rampOp(x, start, step, Op::times, 0); }
void fvlintimes(FVector *x, float start, float step) { rampOp(x, start, step, Op::times, 0); }
void lvlintimes(LVector *x, int start, int step) { rampOp(x, start, step, Op::times, 0); }
void svlintimes(SVector *x, int start, int step) { rampOp(x, start, step, Op::times, 0); }

void dvlindivide(DVector *x, double start, double step, int reverse)
{
    rampOp(x, start, step, Op::divide, reverse);
}
void fvlindivide(FVector *x, float start, float step, int reverse)
{
    rampOp(x, start, step, Op::divide, reverse);
}
void lvlindivide(LVector *x, int start, int step, int reverse)
{
    rampOp(x, start, step, Op::divide, reverse);
}
void svlindivide(SVector *x, int start, int step, int reverse)
{
    rampOp(x, start, step, Op::divide, reverse);
}

// With reverse set the ramp supplies the bases and the elements the exponents.
void dvlinpower(DVector *x, double start, double step, int reverse)
{
    rampOp(x, start, step, Op::power, reverse);
}
void fvlinpower(FVector *x, float start, float step, int reverse)
{
    rampOp(x, start, step, Op::power, reverse);
}
void lvlinpower(LVector *x, int start, int step, int reverse) { rampOp(x, start, step, Op::power, reverse); }
void svlinpower(SVector *x, int start, int step, int reverse) { rampOp(x, start, step, Op::power, reverse); }

// Returns 1 on success and 0 for an unknown comparison, in which case x is left untouched.
int dvsceval(DVector *x, const char *op, double v) { return compareOper(x, op, v); }
int fvsceval(FVector *x, const char *op, float v) { return compareOper(x, op, v); }
int lvsceval(LVector *x, const char *op, int v) { return compareOper(x, op, v); }
int svsceval(SVector *x, const char *op, int v) { return compareOper(x, op, v); }

void dvscevalle(DVector *x, double v) { compare(x, v, Cmp::le); }
void fvscevalle(FVector *x, float v) { compare(x, v, Cmp::le); }
void lvscevalle(LVector *x, int v) { compare(x, v, Cmp::le); }
void svscevalle(SVector *x, int v) { compare(x, v, Cmp::le); }

void dvscevallt(DVector *x, double v) { compare(x, v, Cmp::lt); }
void fvscevallt(FVector *x, float v) { compare(x, v, Cmp::lt); }
void lvscevallt(LVector *x, int v) { compare(x, v, Cmp::lt); }
void svscevallt(SVector *x, int v) { compare(x, v, Cmp::lt); }

void dvscevalge(DVector *x, double v) { compare(x, v, Cmp::ge); }
void fvscevalge(FVector *x, float v) { compare(x, v, Cmp::ge); }
void lvscevalge(LVector *x, int v) { compare(x, v, Cmp::ge); }
void svscevalge(SVector *x, int v) { compare(x, v, Cmp::ge); }

void dvscevalgt(DVector *x, double v) { compare(x, v, Cmp::gt); }
void fvscevalgt(FVector *x, float v) { compare(x, v, Cmp::gt); }
void lvscevalgt(LVector *x, int v) { compare(x, v, Cmp::gt); }
void svscevalgt(SVector *x, int v) { compare(x, v, Cmp::gt); }

// Equality is exact, with no tolerance, so computed floating-point values that differ in the last
// bit compare as unequal.
void dvscevaleq(DVector *x, double v) { compare(x, v, Cmp::eq); }
void fvscevaleq(FVector *x, float v) { compare(x, v, Cmp::eq); }
void lvscevaleq(LVector *x, int v) { compare(x, v, Cmp::eq); }
void svscevaleq(SVector *x, int v) { compare(x, v, Cmp::eq); }

void dvscevalne(DVector *x, double v) { compare(x, v, Cmp::ne); }
void fvscevalne(FVector *x, float v) { compare(x, v, Cmp::ne); }
void lvscevalne(LVector *x, int v) { compare(x, v, Cmp::ne); }
void svscevalne(SVector *x, int v) { compare(x, v, Cmp::ne); }

void dvidxmask(DVector *x, LVector *idx) { indexMask(x, idx); }
void fvidxmask(FVector *x, LVector *idx) { indexMask(x, idx); }
void lvidxmask(LVector *x, LVector *idx) { indexMask(x, idx); }
void svidxmask(SVector *x, LVector *idx) { indexMask(x, idx); }
