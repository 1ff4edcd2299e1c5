/*
 * Computes the exponential and the natural and base-10 logarithms of a complex number held in two
 * variables, overwriting both with the result. The exported functions pick the precision, the base
 * and the warning text for two shared templates. The logarithms also return the new real part.
 */
#include "vector/complex_log.h"

#include <cmath>

#include "base/debug.h"

namespace {

constexpr double kLogFloor = 1e-10;
constexpr double kLn10 = 2.302585092994046;
constexpr float kLn10F = 2.3025851f;

template <class R> void complexExp(R *re, R *im)
{
    if (re == nullptr) return;
    if (*re == 0) {
        if (im == nullptr) {
            *re = 1;
            return;
        }
        R angle = *im;
        *re = std::cos(angle);
        *im = std::sin(angle);
    } else if (im != nullptr && *im != 0) {
        R e = std::exp(*re);
        R angle = *im;
        *re = e * std::cos(angle);
        *im = e * std::sin(angle);
    } else {
        *re = std::exp(*re);
    }
}

// The modulus of the float forms is formed in double precision.
template <class R> R modulus(R re, R im)
{
    double m = std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im);
    return static_cast<R>(m);
}

template <class R, bool base10> R complexLog(R *re, R *im, const char *warning)
{
    // A negative real part needs the complex branch even when the imaginary part is zero: -1 and 0
    // become 0 and pi. With a NULL im it falls through to the floor instead.
    if (im != nullptr && (*re < 0 || *im != 0)) {
        R angle = std::atan2(*im, *re);
        // Angle and modulus are both taken before either variable is overwritten.
        R m = modulus(*re, *im);
        *im = base10 ? angle / static_cast<R>(std::is_same_v<R, float> ? kLn10F : kLn10) : angle;
        *re = base10 ? std::log10(m) : std::log(m);
        return *re;
    }
    // Written as a negation so that NaN takes the floor too; its natural logarithm is about
    // -23.03.
    if (!(*re > 0)) {
        axWarning("%s", warning);
        *re = static_cast<R>(kLogFloor);
    }
    *re = base10 ? std::log10(*re) : std::log(*re);
    return *re;
}

} // namespace

void cexp(double *re, double *im) { complexExp(re, im); }
void cexpf(float *re, float *im) { complexExp(re, im); }
double clog(double *re, double *im)
{
    return complexLog<double, false>(re, im, "warning: clog: log of zero\n");
}
float clogf(float *re, float *im)
{
    return complexLog<float, false>(re, im, "warning: clogf: log of zero\n");
}
double clog10(double *re, double *im)
{
    return complexLog<double, true>(re, im, "warning: clog: log of zero\n");
}
float clog10f(float *re, float *im)
{
    return complexLog<float, true>(re, im, "warning: clog: log of zero\n");
}
