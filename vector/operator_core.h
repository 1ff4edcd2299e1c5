#pragma once
// Library-internal: the operator-string grammar and the arithmetic that the
// operator families share: the precision each element type computes in,
// integer stores, complex powers and the once-per-call division warning.

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/debug.h"
#include "base/numeric.h"
#include "vector/complex_log.h"
#include "vector/vector_core.h"

namespace axvec {

enum class Op { plus, minus, times, divide, power };

// Reads an operator string: one leading "!" sets reverse; then the first
// character picks the operation. False for NULL or an unknown operation,
// with rest pointing at what follows the "!".
bool parseOperator(const char *op, int *reverse, Op *out, const char **rest);

// Writes "<front>: unknouwn operation: <rest>" on the error stream.
void reportUnknownOperation(const char *front, const char *rest);

// Float members compute in single precision, the others in double.
template <class V> using Real = std::conditional_t<isSingle<V>, float, double>;

// A result formed in the computing precision, stored in the element type:
// integers are rounded half up and saturated.
template <class V> Elem<V> store(Real<V> value)
{
    if constexpr (std::is_same_v<Elem<V>, int32_t>)
        return axSaturateToInt32(axRound(value));
    else if constexpr (std::is_same_v<Elem<V>, int16_t>)
        return axSaturateToInt16(axRound(value));
    else
        return static_cast<Elem<V>>(value);
}

// An integer result kept in the element type, wrapping as integer
// arithmetic does.
template <class E> E wrapInt(int64_t value) { return static_cast<E>(static_cast<uint64_t>(value)); }

// An exact integer result saturated to the integer type E.
template <class E> E saturate(int64_t value)
{
    return static_cast<E>(
        std::clamp<int64_t>(value, std::numeric_limits<E>::min(), std::numeric_limits<E>::max()));
}

// Sums and products of 64-bit accumulators that stick at the ends of the
// range instead of wrapping.
inline int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b < 0 ? INT64_MIN : INT64_MAX;
}
inline int64_t saturatingSub(int64_t a, int64_t b)
{
    int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? INT64_MAX : INT64_MIN;
}
inline int64_t saturatingMul(int64_t a, int64_t b)
{
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

// A truncating integer quotient saturated to the element range
// (INT_MIN / -1 included).
template <class E> E intQuotient(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return static_cast<E>(
        std::clamp<int64_t>(q, std::numeric_limits<E>::min(), std::numeric_limits<E>::max()));
}

inline void complexExp(double &re, double &im) { ::cexp(&re, &im); }
inline void complexExp(float &re, float &im) { ::cexpf(&re, &im); }
inline void complexLog(double &re, double &im) { ::clog(&re, &im); }
inline void complexLog(float &re, float &im) { ::clogf(&re, &im); }

// (a, b) to the power (c, d) through the logarithm: exp((c, d) x log(a, b)).
template <class R> void complexPower(R &a, R &b, R c, R d)
{
    R l = a, k = b;
    complexLog(l, k);
    a = l * c - k * d;
    b = l * d + k * c;
    complexExp(a, b);
}

// exp((a, b) x (l, k)) for a logarithm (l, k) taken once.
template <class R> void complexExpTimes(R &a, R &b, R l, R k)
{
    R re = a * l - b * k;
    R im = a * k + b * l;
    a = re;
    b = im;
    complexExp(a, b);
}

// A part divided by the replacement divisor; a zero part stays 0.
template <class R> R overTiny(R part) { return part != 0 ? part / static_cast<R>(kTiny) : R(0); }

// The divide-by-zero warning: every element whose divisor is zero is
// reported once, however many of its parts were divided. front is the
// double member's front-end name; V's own name is formed only when the
// warning is due.
template <class V> class DivideWarning {
public:
    explicit DivideWarning(const char *dv_front) : dv_front_(dv_front) {}
    void raise(int element)
    {
        if (element == last_) return;
        last_ = element;
        axWarning("warning: %s: divide by zero\n", memberName<V>(dv_front_));
    }

private:
    const char *dv_front_;
    int last_ = -1;
};

} // namespace axvec
