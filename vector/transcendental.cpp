// Transcendental element-wise maths of double and float vectors, written
// once over the element type; each function is chosen at compile time so
// that the element loops stay plain.

#include "vector/transcendental.h"

#include <cmath>

#include "base/debug.h"
#include "vector/complex_log.h"
#include "vector/math.h"
#include "vector/math_core.h"
#include "vector/operator.h"

namespace axvec {

// Applies exponentials, logarithms, circular, hyperbolic and arc functions to vectors in place,
// and converts between linear values and decibels. The typed entries near the end fix the function
// at compile time and call a template, which returns at once on an empty vector, then offers the
// work to the vector's plug-in, and runs its own loop over host memory only when that offer is
// declined. A non-null imag sends the functions listed here to their complex formulas, while the
// atan2 and decibel loops change real parts alone. The plain-array conversions at the end involve
// no plug-in.
enum class Fn { exp, log, log10, cos, sin, tan, cosh, sinh, tanh, acos, asin, atan };

// Indexed by the value of Fn, so both lists must keep the same order: Fn::tan is 5 and entry 5 is
// slot 936 / 8 = 117. A name absent from kSlotNames stops the build, but a swapped pair would
// compile and run the wrong plug-in function.
constexpr int kFnSlots[] = {slotOf("exp"),  slotOf("log"),  slotOf("log10"), slotOf("cos"),
                            slotOf("sin"),  slotOf("tan"),  slotOf("cosh"),  slotOf("sinh"),
                            slotOf("tanh"), slotOf("acos"), slotOf("asin"),  slotOf("atan")};

inline void complexLog10(double &re, double &im) { ::clog10(&re, &im); }
inline void complexLog10(float &re, float &im) { ::clog10f(&re, &im); }
// Real logarithms with the floor and the warning of the complex ones.
inline double realLog(double a) { return ::clog(&a, nullptr); }
inline float realLog(float a) { return ::clogf(&a, nullptr); }
inline double realLog10(double a) { return ::clog10(&a, nullptr); }
inline float realLog10(float a) { return ::clog10f(&a, nullptr); }

// Discarded branches leave one return per instantiation. A real vector stays real, so acos or asin
// of an element outside -1 to 1, such as acos(2), gives NaN here; the complex path has a value for
// it.
template <Fn fn, class R> R realValue(R a)
{
    if constexpr (fn == Fn::exp) return std::exp(a);
    if constexpr (fn == Fn::log) return realLog(a);
    if constexpr (fn == Fn::log10) return realLog10(a);
    if constexpr (fn == Fn::cos) return std::cos(a);
    if constexpr (fn == Fn::sin) return std::sin(a);
    if constexpr (fn == Fn::tan) return std::tan(a);
    if constexpr (fn == Fn::cosh) return std::cosh(a);
    if constexpr (fn == Fn::sinh) return std::sinh(a);
    if constexpr (fn == Fn::tanh) return std::tanh(a);
    if constexpr (fn == Fn::acos) return std::acos(a);
    if constexpr (fn == Fn::asin) return std::asin(a);
    if constexpr (fn == Fn::atan) return std::atan(a);
}

// sqrt(1 - z^2) as exp(log(1 - z^2) / 2).
template <class R> void rootOfOneMinusSquare(R a, R b, R &s_re, R &s_im)
{
    // With z = a + ib, z^2 is a^2 - b^2 + 2iab, which gives the two parts below. s_re is written
    // while a and b are still needed, so the outputs must not alias the inputs.
    s_re = 1 - a * a + b * b;
    s_im = -2 * a * b;
    complexLog(s_re, s_im);
    // Halving the logarithm takes the square root of the modulus and halves the angle. A principal
    // angle therefore ends within -pi/2 to pi/2, which selects the root whose real part is not
    // negative.
    s_re = s_re / 2;
    s_im = s_im / 2;
    complexExp(s_re, s_im);
}

// acos z = -i log(z + i s), asin z = -i log(i z + s).
template <Fn fn, class R> void complexArcCosSin(R &a, R &b)
{
    R s_re, s_im;
    rootOfOneMinusSquare(a, b, s_re, s_im);
    // Multiplying s by i turns (s_re, s_im) into (-s_im, s_re), hence a - s_im and b + s_re for
    // acos; for asin it is z that is turned, into (-b, a).
    R l_re = fn == Fn::acos ? a - s_im : s_re - b;
    R l_im = fn == Fn::acos ? b + s_re : a + s_im;
    complexLog(l_re, l_im);
    // Multiplying by -i maps (l_re, l_im) to (l_im, -l_re). For acos 0, s is 1, the logarithm of i
    // is i pi/2, and the result is pi/2.
    a = l_im;
    b = -l_re;
}

// atan z = (i/2) (log(1 - iz) - log(1 + iz)). Written with log(z + i) and
// log(i - z), which differ from these by i pi/2 each, the difference of the
// principal logarithms leaves the principal branch by pi where |Im z| > 1.
template <class R> void complexArcTan(R &a, R &b)
{
    R l1_re = 1 + b, l1_im = -a;
    R l2_re = 1 - b, l2_im = a;
    complexLog(l1_re, l1_im);
    complexLog(l2_re, l2_im);
    // The factor i/2 swaps the parts of the difference and negates the new real one. For z = 1 the
    // angles are -pi/4 and pi/4, so a becomes pi/4 and b becomes 0.
    a = -(l1_im - l2_im) / 2;
    b = (l1_re - l2_re) / 2;
}

template <Fn fn, class R> void complexValue(R &a, R &b)
{
    if constexpr (fn == Fn::exp) {
        complexExp(a, b);
    } else if constexpr (fn == Fn::log) {
        complexLog(a, b);
    } else if constexpr (fn == Fn::log10) {
        complexLog10(a, b);
    } else if constexpr (fn == Fn::cos) {
        // Both parts need the old a and b, so they are computed into temporaries before either is
        // overwritten; the next three cases do the same.
        R re = std::cos(a) * std::cosh(b), im = -std::sin(a) * std::sinh(b);
        a = re, b = im;
    } else if constexpr (fn == Fn::sin) {
        R re = std::sin(a) * std::cosh(b), im = std::cos(a) * std::sinh(b);
        a = re, b = im;
    } else if constexpr (fn == Fn::cosh) {
        R re = std::cosh(a) * std::cos(b), im = std::sinh(a) * std::sin(b);
        a = re, b = im;
    } else if constexpr (fn == Fn::sinh) {
        R re = std::sinh(a) * std::cos(b), im = std::cosh(a) * std::sin(b);
        a = re, b = im;
    } else if constexpr (fn == Fn::tan) {
        // This is (t + ih) / (1 - ith) multiplied out. d is at least 1, so the division is never
        // by zero, and tanh stays within -1 to 1 where cosh would overflow: b = 1000 gives h = 1
        // and the result 0 + i.
        R t = std::tan(a), h = std::tanh(b), d = 1 + t * t * h * h;
        a = t * (1 - h * h) / d;
        b = h * (1 + t * t) / d;
    } else if constexpr (fn == Fn::tanh) {
        R th = std::tanh(a), t = std::tan(b), d = 1 + th * th * t * t;
        a = th * (1 + t * t) / d;
        b = t * (1 - th * th) / d;
    } else if constexpr (fn == Fn::acos || fn == Fn::asin) {
        complexArcCosSin<fn>(a, b);
    } else {
        // Reached by atan as the one value left over. A new Fn value would also land here unless
        // it gets its own branch above, and it needs one in realValue too.
        complexArcTan(a, b);
    }
}

template <Fn fn, class V> void elementwise(V *x)
{
    // A served offer must return here, or the loops below would apply the function a second time.
    if (isEmpty(x) || offerInPlace(x, kFnSlots[static_cast<int>(fn)], x->length)) return;
    HostChange<V> host(x);
    Elem<V> *a = x->data, *b = x->imag;
    if (b == nullptr)
        for (int i = 0; i < x->length; i++) a[i] = realValue<fn>(a[i]);
    else
        for (int i = 0; i < x->length; i++) complexValue<fn>(a[i], b[i]);
}

// Imaginary parts are ignored, and on the host path elements of x past the shorter length keep
// their values. With x = 1 and y = 0 the result is pi/2, or 0 when reversed.
template <class V> void atan2Of(V *x, V *y, int reverse)
{
    if (isEmpty(x) || y == nullptr) return;
    int k = std::min(x->length, y->length);
    if (offerPair(x, y, slotOf("atan2"), k, reverse)) return;
    // y is only read, so its host copy is refreshed but never handed back. This has to come before
    // the loops read y->data.
    bringUpToDate(y);
    HostChange<V> host(x);
    Elem<V> *a = x->data;
    const Elem<V> *c = y->data;
    if (reverse)
        for (int i = 0; i < k; i++) a[i] = std::atan2(c[i], a[i]);
    else
        for (int i = 0; i < k; i++) a[i] = std::atan2(a[i], c[i]);
}

// ---- decibels ----

enum class Db { amplitude, power };

inline void log10Of(DVector *x) { dvlog10(x); }
inline void log10Of(FVector *x) { fvlog10(x); }
inline void scalarOperOf(DVector *x, const char *op, double v) { dvscoper(x, op, v); }
inline void scalarOperOf(FVector *x, const char *op, float v) { fvscoper(x, op, static_cast<float>(v)); }

// A plug-in vector whose list lacks the conversion's slot: composed of
// operations that have their own offers, with no floor and no warning.
template <class V> void decibelsThroughOtherOps(V *x, Db db, bool inverse)
{
    double factor = db == Db::amplitude ? 20 : 10;
    if (inverse) {
        // Dividing comes first: an amplitude level of 40 dB becomes 2, then 10^2 = 100.
        scalarOperOf(x, "/", factor);
        scalarOperOf(x, "!^", 10);
    } else {
        log10Of(x);
        scalarOperOf(x, "*", factor);
    }
}

// Returns true whenever x uses its instance, even if the slot or the whole list is absent, because
// the composed operations have then done the conversion and the host loop must not repeat it.
template <class V> bool offerDecibels(V *x, Db db, bool inverse)
{
    if (!usesInstance(x)) return false;
    static constexpr int slots[2][2] = {{slotOf("decibela"), slotOf("decibelp")},
                                        {slotOf("undecibela"), slotOf("undecibelp")}};
    // The row is the direction and the column the Db value, so slots[1][1] is undecibelp.
    // Reordering Db would swap the amplitude and power slots.
    void *fn = listSlot(x, x->imag != nullptr, slots[inverse][static_cast<int>(db)]);
    if (fn != nullptr)
        callSlot<int>(fn, x->instance, x->length);
    else
        decibelsThroughOtherOps(x, db, inverse);
    return true;
}

template <class V> void toDecibels(V *x, Db db)
{
    using R = Elem<V>;
    if (isEmpty(x) || offerDecibels(x, db, false)) return;
    HostChange<V> host(x);
    const R factor = db == Db::amplitude ? 20 : 10;
    bool floored = false;
    R *a = x->data;
    for (int i = 0; i < x->length; i++) {
        R v = a[i];
        // Only values at or below zero are replaced: log10(1e-10) is -10, giving -200 or -100 dB.
        // A smaller positive amplitude is kept, so 1e-12 gives -240 dB, and NaN fails the test and
        // stays NaN.
        if (v <= 0) {
            floored = true;
            v = static_cast<R>(kTiny);
        }
        a[i] = factor * std::log10(v);
    }
    if (floored)
        axWarning("warning: %s: log of zero\n",
                  memberName<V>(db == Db::amplitude ? "dvdecibela" : "dvdecibelp"));
}

// Needs no floor, since a power of ten is defined for any level. A zero amplitude that became -200
// dB comes back as 1e-10, not as 0.
template <class V> void fromDecibels(V *x, Db db)
{
    using R = Elem<V>;
    if (isEmpty(x) || offerDecibels(x, db, true)) return;
    HostChange<V> host(x);
    const R factor = db == Db::amplitude ? 20 : 10;
    R *a = x->data;
    for (int i = 0; i < x->length; i++) a[i] = std::pow(R(10), a[i] / factor);
}

} // namespace axvec

using namespace axvec;

void dvexp(DVector *x) { elementwise<Fn::exp>(x); }
void fvexp(FVector *x) { elementwise<Fn::exp>(x); }
void dvlog(DVector *x) { elementwise<Fn::log>(x); }
void fvlog(FVector *x) { elementwise<Fn::log>(x); }
void dvlog10(DVector *x) { elementwise<Fn::log10>(x); }
void fvlog10(FVector *x) { elementwise<Fn::log10>(x); }

void dvcos(DVector *x) { elementwise<Fn::cos>(x); }
void fvcos(FVector *x) { elementwise<Fn::cos>(x); }
void dvsin(DVector *x) { elementwise<Fn::sin>(x); }
void fvsin(FVector *x) { elementwise<Fn::sin>(x); }
void dvtan(DVector *x) { elementwise<Fn::tan>(x); }
void fvtan(FVector *x) { elementwise<Fn::tan>(x); }
void dvcosh(DVector *x) { elementwise<Fn::cosh>(x); }
void fvcosh(FVector *x) { elementwise<Fn::cosh>(x); }
void dvsinh(DVector *x) { elementwise<Fn::sinh>(x); }
void fvsinh(FVector *x) { elementwise<Fn::sinh>(x); }
void dvtanh(DVector *x) { elementwise<Fn::tanh>(x); }
void fvtanh(FVector *x) { elementwise<Fn::tanh>(x); }
void dvacos(DVector *x) { elementwise<Fn::acos>(x); }
void fvacos(FVector *x) { elementwise<Fn::acos>(x); }
void dvasin(DVector *x) { elementwise<Fn::asin>(x); }
void fvasin(FVector *x) { elementwise<Fn::asin>(x); }
void dvatan(DVector *x) { elementwise<Fn::atan>(x); }
void fvatan(FVector *x) { elementwise<Fn::atan>(x); }

void dvatan2(DVector *x, DVector *y, int reverse) { atan2Of(x, y, reverse); }
void fvatan2(FVector *x, FVector *y, int reverse) { atan2Of(x, y, reverse); }

void dvdecibela(DVector *x) { toDecibels(x, Db::amplitude); }
void fvdecibela(FVector *x) { toDecibels(x, Db::amplitude); }
void dvdecibelp(DVector *x) { toDecibels(x, Db::power); }
void fvdecibelp(FVector *x) { toDecibels(x, Db::power); }
void dvundecibela(DVector *x) { fromDecibels(x, Db::amplitude); }
void fvundecibela(FVector *x) { fromDecibels(x, Db::amplitude); }
void dvundecibelp(DVector *x) { fromDecibels(x, Db::power); }
void fvundecibelp(FVector *x) { fromDecibels(x, Db::power); }

// Squaring drops the sign, so on the host path -10 gives 100 and then 20 dB, where dvdecibela
// would floor it. A zero gives -100 dB here, not -200, as the floor applies to the power.
void dvdecibel(DVector *x)
{
    dvsquare(x);
    dvdecibelp(x);
}
void fvdecibel(FVector *x)
{
    fvsquare(x);
    fvdecibelp(x);
}

namespace {

void powersToDecibels(double *values, int count, bool amplitudes, const char *warning)
{
    bool floored = false;
    for (int i = 0; i < count; i++) {
        double power = amplitudes ? values[i] * values[i] : values[i];
        // Written as a negated comparison so that NaN takes the floor as well; power <= 0 would
        // let it through.
        if (!(power > 0)) {
            floored = true;
            power = 1e-10;
        }
        values[i] = 10 * std::log10(power);
    }
    // The text goes through "%s" so that a percent sign in it could not be read as a format.
    if (floored) axWarning("%s", warning);
}

} // namespace

void decibel(double *values, int count)
{
    powersToDecibels(values, count, true, "warning: decibel: log of zero\n");
}
void decibelp(double *values, int count)
{
    powersToDecibels(values, count, false, "warning: decibelp: log of zero\n");
}
