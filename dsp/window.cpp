// Symmetric windows. Every value is computed in double precision; the float
// forms store the rounded values and divide by a float RMS.

#include "dsp/window.h"

#include <cmath>

#include "dsp/window_internal.h"
#include "vector/plugin_hook.h"
#include "vector/vector_core.h"

namespace axdsp {

namespace {

// Fills arrays and vectors with window shapes, optionally scaled to unit RMS. The array functions
// go straight to fillWindow, which evaluates plainValue once for each sample. The in-place vector
// functions go through vectorWindow, which tries a plug-in slot first and otherwise runs
// fillWindow on the vector's own data. The allocating functions create a vector and then apply the
// in-place function of the same name, so a plug-in can serve them too. Shape, unit flag and slot
// name are chosen separately at each call and have to agree.
double plainValue(WindowShape shape, int i, int n, double a, bool float_centre)
{
    const double two_pi = 2.0 * M_PI;
    switch (shape) {
    // The divisor n - 1 puts the last sample at a full period, so both ends get the same value,
    // here 0.54 - 0.46 = 0.08. It also means n must be at least 2, which fillWindow ensures.
    case WindowShape::hamming: return 0.54 - 0.46 * std::cos(two_pi * i / (n - 1));
    case WindowShape::hann: return 0.5 - 0.5 * std::cos(two_pi * i / (n - 1));
    // Shifting by one and dividing by n + 1 leaves out the zero end points that hann keeps. For n
    // = 3 hanning gives 0.5, 1, 0.5, where hann gives 0, 1, 0.
    case WindowShape::hanning: return 0.5 - 0.5 * std::cos(two_pi * (i + 1) / (n + 1));
    case WindowShape::blackman:
        return 0.42 - 0.5 * std::cos(two_pi * i / (n - 1)) + 0.08 * std::cos(2.0 * two_pi * i / (n - 1));
    case WindowShape::gauss: {
        // The float forms centre on n/2: their window is not symmetric.
        double c = float_centre ? n / 2.0 : (n - 1) / 2.0;
        // Position is measured in units of c, so the first sample has t = -a and a larger a makes
        // a narrower window. With n = 4 the double form centres on 1.5 and t runs -a, -a/3, a/3,
        // a; the float form centres on 2 and t runs -a, -a/2, 0, a/2.
        double t = a * (i - c) / c;
        return std::exp(-0.5 * t * t);
    }
    // The squares of these n equal values sum to 1, whereas a window scaled to unit RMS has
    // squares summing to n.
    case WindowShape::boxcar: return 1.0 / std::sqrt(static_cast<double>(n));
    }
    return 0.0;
}

} // namespace

// Writes the plain values first and scales them in a second pass, because the RMS is known only
// after the last sample. A null array or a length of zero or less is left alone.
template <class T> void fillWindow(T *w, int n, WindowShape shape, double a, bool unit)
{
    if (w == nullptr || n <= 0) return;
    // A single sample is 1 for every shape. This has to come before plainValue, whose n - 1 and c
    // would be zero divisors here.
    if (n == 1) {
        w[0] = 1;
        return;
    }
    constexpr bool single = sizeof(T) == sizeof(float);
    // The sum takes the unrounded double values, so the RMS of a float window doesn't depend on
    // the rounding of its stored samples.
    double sqsum = 0.0;
    for (int i = 0; i < n; i++) {
        double v = plainValue(shape, i, n, a, single);
        w[i] = static_cast<T>(v);
        sqsum += v * v;
    }
    // The rectangular form is already scaled to 1/sqrt(n).
    if (!unit || shape == WindowShape::boxcar) return;
    // Dividing by the root of the mean square brings the mean square to 1. For hann with n = 3 the
    // values 0, 1, 0 give r = sqrt(1/3), about 0.577, and the middle sample becomes about 1.732,
    // whose square is 3 = n.
    double r = std::sqrt(sqsum / n);
    if constexpr (single) {
        float rf = static_cast<float>(r);
        for (int i = 0; i < n; i++) w[i] = w[i] / rf;
    } else {
        for (int i = 0; i < n; i++) w[i] = w[i] / r;
    }
}

// The template body is in this source file while window_internal.h only declares it, so other
// sources can link only against the element types instantiated here.
template void fillWindow<double>(double *, int, WindowShape, double, bool);
template void fillWindow<float>(float *, int, WindowShape, double, bool);

template <class V> void vectorWindow(V *x, int slot, WindowShape shape, double a, bool unit, bool has_param)
{
    using T = axvec::Elem<V>;
    if (x == nullptr) return;
    // A slot function gets the instance and length instead of the host data, and its int result is
    // dropped. has_param has to match the slot's signature, since it decides whether a is passed
    // as a third argument.
    if (void *fn = axvec::offerSlot(x, slot); fn != nullptr) {
        if (has_param)
            axvec::callSlot<int>(fn, x->instance, x->length, static_cast<T>(a));
        else
            axvec::callSlot<int>(fn, x->instance, x->length);
        return;
    }
    // The state on entry is kept so that unlockCore runs only where syncVector ran, and then only
    // if x is still unlocked. A vector that arrives locked is filled with neither step.
    bool was_unlocked = !x->locked;
    if (was_unlocked) axvec::syncVector(x);
    fillWindow<T>(x->data, x->length, shape, a, unit);
    if (was_unlocked && !x->locked) axvec::unlockCore(x, 1);
}

template void vectorWindow<DVector>(DVector *, int, WindowShape, double, bool, bool);
template void vectorWindow<FVector>(FVector *, int, WindowShape, double, bool, bool);

} // namespace axdsp

using axdsp::fillWindow;
using axdsp::vectorWindow;
using axdsp::WindowShape;
using axvec::slotOf;

namespace {
// With 2.5 the first sample of a window of two or more is exp(-0.5 * 2.5 * 2.5), about 0.044.
constexpr double kGaussDefault = 2.5;
}

// ---- arrays ----
void hamming(double *w, int n) { fillWindow(w, n, WindowShape::hamming, 0, false); }
void hammingf(float *w, int n) { fillWindow(w, n, WindowShape::hamming, 0, false); }
void hann(double *w, int n) { fillWindow(w, n, WindowShape::hann, 0, false); }
void hannf(float *w, int n) { fillWindow(w, n, WindowShape::hann, 0, false); }
void hanning(double *w, int n) { fillWindow(w, n, WindowShape::hanning, 0, false); }
void hanningf(float *w, int n) { fillWindow(w, n, WindowShape::hanning, 0, false); }
void blackman(double *w, int n) { fillWindow(w, n, WindowShape::blackman, 0, false); }
void blackmanf(float *w, int n) { fillWindow(w, n, WindowShape::blackman, 0, false); }
void gausswin(double *w, int n, double a) { fillWindow(w, n, WindowShape::gauss, a, false); }
void gausswinf(float *w, int n, float a) { fillWindow(w, n, WindowShape::gauss, a, false); }
void nhamming(double *w, int n) { fillWindow(w, n, WindowShape::hamming, 0, true); }
void nhammingf(float *w, int n) { fillWindow(w, n, WindowShape::hamming, 0, true); }
void nhann(double *w, int n) { fillWindow(w, n, WindowShape::hann, 0, true); }
void nhannf(float *w, int n) { fillWindow(w, n, WindowShape::hann, 0, true); }
void nhanning(double *w, int n) { fillWindow(w, n, WindowShape::hanning, 0, true); }
void nhanningf(float *w, int n) { fillWindow(w, n, WindowShape::hanning, 0, true); }
void nblackman(double *w, int n) { fillWindow(w, n, WindowShape::blackman, 0, true); }
void nblackmanf(float *w, int n) { fillWindow(w, n, WindowShape::blackman, 0, true); }
void ngausswin(double *w, int n, double a) { fillWindow(w, n, WindowShape::gauss, a, true); }
void ngausswinf(float *w, int n, float a) { fillWindow(w, n, WindowShape::gauss, a, true); }
void nboxcar(double *w, int n) { fillWindow(w, n, WindowShape::boxcar, 0, true); }
void nboxcarf(float *w, int n) { fillWindow(w, n, WindowShape::boxcar, 0, true); }

// ---- vectors in place ----
#define AX_VECTOR_WINDOW(name, slot, shape, unit)                                                            \
    void dv##name(DVector *x) { vectorWindow(x, slotOf(slot), WindowShape::shape, 0, unit, false); }         \
    void fv##name(FVector *x) { vectorWindow(x, slotOf(slot), WindowShape::shape, 0, unit, false); }
// Each normalised entry repeats the shape of its plain one and differs in slot name and unit flag.
// The Gaussian forms stay out of this table because their slots take a parameter.
AX_VECTOR_WINDOW(hamming, "hamming", hamming, false)
AX_VECTOR_WINDOW(hann, "hann", hann, false)
AX_VECTOR_WINDOW(hanning, "hanning", hanning, false)
AX_VECTOR_WINDOW(blackman, "blackman", blackman, false)
AX_VECTOR_WINDOW(nhamming, "nhamming", hamming, true)
AX_VECTOR_WINDOW(nhann, "nhann", hann, true)
AX_VECTOR_WINDOW(nhanning, "nhanning", hanning, true)
AX_VECTOR_WINDOW(nblackman, "nblackman", blackman, true)
AX_VECTOR_WINDOW(nboxcar, "nboxcar", boxcar, true)
#undef AX_VECTOR_WINDOW

void dvgausswinex(DVector *x, double a)
{
    vectorWindow(x, slotOf("gausswin"), WindowShape::gauss, a, false, true);
}
void fvgausswinex(FVector *x, float a)
{
    vectorWindow(x, slotOf("gausswin"), WindowShape::gauss, a, false, true);
}
// The default goes through the parameter form, so a plug-in receives 2.5 explicitly.
void dvgausswin(DVector *x) { dvgausswinex(x, kGaussDefault); }
void fvgausswin(FVector *x) { fvgausswinex(x, static_cast<float>(kGaussDefault)); }
void dvngausswinex(DVector *x, double a)
{
    vectorWindow(x, slotOf("ngausswin"), WindowShape::gauss, a, true, true);
}
void fvngausswinex(FVector *x, float a)
{
    vectorWindow(x, slotOf("ngausswin"), WindowShape::gauss, a, true, true);
}
void dvngausswin(DVector *x) { dvngausswinex(x, kGaussDefault); }
void fvngausswin(FVector *x) { fvngausswinex(x, static_cast<float>(kGaussDefault)); }

// ---- allocating forms ----
namespace {
// A negative n is turned into a request for length 0. If the allocation fails, apply is skipped
// and the null pointer is returned.
template <class V, class F> V *allocWith(AxPlugin *plugin, int n, int unlock_flag, F apply)
{
    V *x;
    if constexpr (std::is_same_v<V, DVector>)
        x = xdvallocul(plugin, n > 0 ? n : 0, unlock_flag);
    else
        x = xfvallocul(plugin, n > 0 ? n : 0, unlock_flag);
    if (x != nullptr) apply(x);
    return x;
}
} // namespace

// The lambda calls the in-place function by its pasted name, so that function must already be
// declared for both vector types. The short form passes no plug-in and an unlock flag of 0.
#define AX_ALLOC_WINDOW(name)                                                                                \
    DVector *xdv##name##ul(AxPlugin *plugin, int n, int unlock_flag)                                         \
    {                                                                                                        \
        return allocWith<DVector>(plugin, n, unlock_flag, [](DVector *x) { dv##name(x); });                  \
    }                                                                                                        \
    DVector *xdv##name(int n) { return xdv##name##ul(nullptr, n, 0); }                                       \
    FVector *xfv##name##ul(AxPlugin *plugin, int n, int unlock_flag)                                         \
    {                                                                                                        \
        return allocWith<FVector>(plugin, n, unlock_flag, [](FVector *x) { fv##name(x); });                  \
    }                                                                                                        \
    FVector *xfv##name(int n) { return xfv##name##ul(nullptr, n, 0); }
AX_ALLOC_WINDOW(hamming)
AX_ALLOC_WINDOW(hann)
AX_ALLOC_WINDOW(hanning)
AX_ALLOC_WINDOW(blackman)
AX_ALLOC_WINDOW(gausswin)
AX_ALLOC_WINDOW(nhamming)
AX_ALLOC_WINDOW(nhann)
AX_ALLOC_WINDOW(nhanning)
AX_ALLOC_WINDOW(nblackman)
AX_ALLOC_WINDOW(ngausswin)
AX_ALLOC_WINDOW(nboxcar)
#undef AX_ALLOC_WINDOW

DVector *xdvgausswinexul(AxPlugin *plugin, int n, int unlock_flag, double a)
{
    // The lambda captures a because allocWith hands its callback nothing but the vector.
    return allocWith<DVector>(plugin, n, unlock_flag, [a](DVector *x) { dvgausswinex(x, a); });
}
DVector *xdvgausswinex(int n, double a) { return xdvgausswinexul(nullptr, n, 0, a); }
FVector *xfvgausswinexul(AxPlugin *plugin, int n, int unlock_flag, float a)
{
    return allocWith<FVector>(plugin, n, unlock_flag, [a](FVector *x) { fvgausswinex(x, a); });
}
FVector *xfvgausswinex(int n, float a) { return xfvgausswinexul(nullptr, n, 0, a); }
DVector *xdvngausswinexul(AxPlugin *plugin, int n, int unlock_flag, double a)
{
    return allocWith<DVector>(plugin, n, unlock_flag, [a](DVector *x) { dvngausswinex(x, a); });
}
DVector *xdvngausswinex(int n, double a) { return xdvngausswinexul(nullptr, n, 0, a); }
FVector *xfvngausswinexul(AxPlugin *plugin, int n, int unlock_flag, float a)
{
    return allocWith<FVector>(plugin, n, unlock_flag, [a](FVector *x) { fvngausswinex(x, a); });
}
FVector *xfvngausswinex(int n, float a) { return xfvngausswinexul(nullptr, n, 0, a); }
