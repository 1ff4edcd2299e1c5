// Kaiser window and its parameters.

#include "dsp/kaiser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>

#include "base/debug.h"
#include "vector/plugin_hook.h"
#include "vector/vector_core.h"

namespace {

// I0 by its power series, the argument given squared; the first term below
// 2e-9 of the sum ends the series and is not added.
template <class T> T besselI0Squared(T x2)
{
    // The terms are (x2/4)^k / (k!)^2, each made from the one before by a factor x2 / d^2 with d =
    // 4, 6, 8 and so on. For x2 = 4 they run 1, 1, 0.25, 0.02778, and the sum approaches I0(2) =
    // 2.2796.
    T sum = 1, term = x2 / 4, d = 2;
    while (term >= static_cast<T>(2e-9) * sum) {
        d += 2;
        sum += term;
        term = term * x2 / (d * d);
    }
    return sum;
}

// Writes I0(beta sqrt(1 - r^2)) / I0(beta) for r from -1 to 1, so the ends are 1 / I0(beta) and
// the middle of an odd length is 1. The series takes the squared argument, which spares a square
// root per sample. A null w or fewer than two points gives 0 and leaves w as it was.
template <class T> int kaiserWindow(T *w, int n, T *rms, T beta)
{
    // Cleared ahead of the checks, so that a refused call still leaves a defined value behind.
    if (rms != nullptr) *rms = 0;
    if (w == nullptr || n <= 1) return 0;
    T den = besselI0Squared<T>(beta * beta);
    T sqsum = 0;
    for (int k = 0; k < n; k++) {
        // The numerator is an exact integer, so mirrored samples get r of equal size and opposite
        // sign and the window is symmetric: n = 5 gives -1, -0.5, 0, 0.5, 1.
        T r = static_cast<T>(2 * k - (n - 1)) / static_cast<T>(n - 1);
        T arg = 1 - r * r;
        if (arg < 0) arg = 0;
        w[k] = besselI0Squared<T>(beta * beta * arg) / den;
        sqsum += w[k] * w[k];
    }
    if (rms != nullptr) *rms = std::sqrt(sqsum / n);
    return 1;
}

// Divides the window by its root mean square, after which the squares of its values average 1.
template <class T> int unitKaiser(T *w, int n, T beta)
{
    T rms;
    if (!kaiserWindow<T>(w, n, &rms, beta)) return 0;
    for (int k = 0; k < n; k++) w[k] /= rms;
    return 1;
}

// Fills x through its plug-in if x is unlocked, belongs to an instance and the function list has
// an entry for this window; that call then does the whole job. Otherwise the window is computed
// into x->data. Vectors shorter than two are left alone.
template <class V, class T> void vectorKaiser(V *x, T beta, bool unit)
{
    if (x == nullptr || x->length <= 1) return;
    int slot = unit ? axvec::slotOf("nkaiser") : axvec::slotOf("kaiser");
    if (!x->locked && x->instance != nullptr) {
        void *fn = axvec::listSlot(x, x->imag != nullptr, slot);
        if (fn != nullptr) {
            axvec::callSlot<int>(fn, x->instance, x->length, beta);
            return;
        }
    }
    // The lock state is noted before the synchronisation and tested again after the computation:
    // unlockCore() runs only for a vector that was unlocked on entry and still is.
    bool was_unlocked = !x->locked;
    if (was_unlocked) axvec::syncVector(x);
    if (unit)
        unitKaiser<T>(x->data, x->length, beta);
    else
        kaiserWindow<T>(x->data, x->length, nullptr, beta);
    if (was_unlocked && !x->locked) axvec::unlockCore(x, 1);
}

// Kaiser's design formulas: length from attenuation (dB) and transition width (1 = half the
// sampling rate), then beta from the attenuation. The result is the attenuation the chosen length
// reaches, which is below the request when limit cuts the length.
template <class T> T kaiserParam(int limit, T *beta, int *length, T sidelobe, T trans, bool debug)
{
    // No width at all is the narrowest one: a very long window, but a
    // design all the same.
    if (trans <= 0) trans = static_cast<T>(1e-4);
    T t = static_cast<T>(2.285) * static_cast<T>(M_PI) * trans;
    if constexpr (std::is_same_v<T, double>) t = 7.1785392134526775 * trans;
    // Each sample beyond the first buys t dB above 7.95. For 60 dB at a width of 0.05, t is
    // 0.3589, 52.05 / t is 145.02, q becomes 146 and the length 147.
    double q = std::ceil(static_cast<double>((sidelobe - static_cast<T>(7.95)) / t));
    // Written as a negated comparison so that a NaN lands here too. What passes leaves room for
    // the + 1 below.
    if (!(q < INT_MAX - 1)) {
        // Far beyond any window that could be allocated (or no number at
        // all); the conversion to int would not even hold it.
        axWarning("kaiser window: %g dB at a width of %g is too long\n", static_cast<double>(sidelobe),
                  static_cast<double>(trans));
        if (beta != nullptr) *beta = 0;
        if (length != nullptr) *length = 0;
        return 0;
    }
    int n = static_cast<int>(q) + 1;
    T a = sidelobe;
    // The length formula is turned round to find what the limit allows: 101 samples at a width of
    // 0.05 reach 7.95 + 100 x 0.3589 = 43.8 dB, and beta follows that value, not the request. A
    // limit of 0 means none.
    if (limit > 0 && n > limit) {
        n = limit;
        a = static_cast<T>(7.95) + (limit - 1) * t;
    }
    // Below 21 dB a rectangular window (beta 0) is enough. The middle formula starts from 0 at 21,
    // so beta does not jump there, and pow() gets no negative base. 60 dB gives 0.1102 x 51.3 =
    // 5.65.
    T b;
    if (a < 21)
        b = 0;
    else if (a > 50)
        b = static_cast<T>(0.1102) * (a - static_cast<T>(8.7));
    else
        b = static_cast<T>(0.5842) * std::pow(a - 21, static_cast<T>(0.4)) +
            static_cast<T>(0.07886) * (a - 21);
    if (beta != nullptr) *beta = b;
    if (length != nullptr) *length = n;
    if (debug)
        axDebug(100, "getkaiserparamex", "beta = %f, sidelobe = %f, length = %ld\n", static_cast<double>(b),
                static_cast<double>(a), static_cast<long>(n));
    return a;
}

template <class T>
T kaiserOrder(const char *name, int even_flag, int max_order, int *order, T *cutoff, T *beta, T f1, T f2,
              T d1, T d2)
{
    axDebug(100, name, "cutlow = %f, cuthigh = %f, devlow = %f, devhigh = %f\n", static_cast<double>(f1),
            static_cast<double>(f2), static_cast<double>(d1), static_cast<double>(d2));
    if (cutoff != nullptr) *cutoff = (f1 + f2) / 2;
    // One window serves both bands, so the smaller ripple decides: 0.01 and 0.001 ask for 60 dB. A
    // ripple of 0 has no logarithm and counts as 200 dB.
    T d = std::min(d1, d2);
    T a = d == 0 ? static_cast<T>(200) : -20 * std::log10(d);
    T dw = f2 - f1;
    axDebug(100, name, "trans = %f, dev = %f, sidelobe = %f\n", static_cast<double>(dw),
            static_cast<double>(d), static_cast<double>(a));
    int n = 0;
    // An order is one less than the number of taps, hence the + 1 on the limit here and the - 1 on
    // the result.
    a = kaiserParam<T>(max_order > 0 ? max_order + 1 : 0, beta, &n, a, dw, std::is_same_v<T, double>);
    int result = n - 1;
    // An even length means an odd order, so the order goes up by one: 148 taps give 148 instead of
    // 147, while 147 taps already give 146.
    if (even_flag && n % 2 == 0) result = n;
    if (order != nullptr) *order = result;
    axDebug(100, name, "result: order = %ld, sidelobe = %f\n", static_cast<long>(result),
            static_cast<double>(a));
    return a;
}

// Allocates and fills in one step; a negative n gives an empty vector, a failed allocation null.
// The caller owns the result.
template <class V, class T> V *allocKaiser(AxPlugin *plugin, int n, int unlock_flag, T beta, bool unit)
{
    V *x;
    if constexpr (std::is_same_v<V, DVector>)
        x = xdvallocul(plugin, n > 0 ? n : 0, unlock_flag);
    else
        x = xfvallocul(plugin, n > 0 ? n : 0, unlock_flag);
    if (x != nullptr) vectorKaiser<V, T>(x, beta, unit);
    return x;
}

} // namespace

// I0 is an even function, so squaring x loses nothing.
double besseli0(double x) { return besselI0Squared<double>(x * x); }
float besseli0f(float x) { return besselI0Squared<float>(x * x); }

int kaiser(double *w, int n, double beta) { return kaiserWindow<double>(w, n, nullptr, beta); }
int kaiserf(float *w, int n, float beta) { return kaiserWindow<float>(w, n, nullptr, beta); }
int kaiserex(double *w, int n, double *rms, double beta) { return kaiserWindow<double>(w, n, rms, beta); }
int kaiserexf(float *w, int n, float *rms, float beta) { return kaiserWindow<float>(w, n, rms, beta); }
int nkaiser(double *w, int n, double beta) { return unitKaiser<double>(w, n, beta); }
int nkaiserf(float *w, int n, float beta) { return unitKaiser<float>(w, n, beta); }

void dvkaiser(DVector *x, double beta) { vectorKaiser<DVector, double>(x, beta, false); }
void fvkaiser(FVector *x, float beta) { vectorKaiser<FVector, float>(x, beta, false); }
void dvnkaiser(DVector *x, double beta) { vectorKaiser<DVector, double>(x, beta, true); }
void fvnkaiser(FVector *x, float beta) { vectorKaiser<FVector, float>(x, beta, true); }

DVector *xdvkaiserul(AxPlugin *plugin, int n, int unlock_flag, double beta)
{
    return allocKaiser<DVector, double>(plugin, n, unlock_flag, beta, false);
}
DVector *xdvnkaiserul(AxPlugin *plugin, int n, int unlock_flag, double beta)
{
    return allocKaiser<DVector, double>(plugin, n, unlock_flag, beta, true);
}
DVector *xdvkaiser(int n, double beta) { return xdvkaiserul(nullptr, n, 0, beta); }
DVector *xdvnkaiser(int n, double beta) { return xdvnkaiserul(nullptr, n, 0, beta); }
FVector *xfvkaiserul(AxPlugin *plugin, int n, int unlock_flag, float beta)
{
    return allocKaiser<FVector, float>(plugin, n, unlock_flag, beta, false);
}
FVector *xfvnkaiserul(AxPlugin *plugin, int n, int unlock_flag, float beta)
{
    return allocKaiser<FVector, float>(plugin, n, unlock_flag, beta, true);
}
FVector *xfvkaiser(int n, float beta) { return xfvkaiserul(nullptr, n, 0, beta); }
FVector *xfvnkaiser(int n, float beta) { return xfvnkaiserul(nullptr, n, 0, beta); }

double getkaiserparamex(int limit, double *beta, int *length, double sidelobe, double trans)
{
    return kaiserParam<double>(limit, beta, length, sidelobe, trans, true);
}
double getkaiserparam(double *beta, int *length, double sidelobe, double trans)
{
    return getkaiserparamex(0, beta, length, sidelobe, trans);
}
float getkaiserparamexf(int limit, float *beta, int *length, float sidelobe, float trans)
{
    return kaiserParam<float>(limit, beta, length, sidelobe, trans, false);
}
float getkaiserparamf(float *beta, int *length, float sidelobe, float trans)
{
    return getkaiserparamexf(0, beta, length, sidelobe, trans);
}

double kaiserordex(int even_flag, int max_order, int *order, double *cutoff, double *beta, double f1,
                   double f2, double d1, double d2)
{
    return kaiserOrder<double>("kaiserordex", even_flag, max_order, order, cutoff, beta, f1, f2, d1, d2);
}
double kaiserord(int even_flag, int *order, double *cutoff, double *beta, double f1, double f2, double d1,
                 double d2)
{
    return kaiserordex(even_flag, 0, order, cutoff, beta, f1, f2, d1, d2);
}
float kaiserordexf(int even_flag, int max_order, int *order, float *cutoff, float *beta, float f1, float f2,
                   float d1, float d2)
{
    return kaiserOrder<float>("kaiserordexf", even_flag, max_order, order, cutoff, beta, f1, f2, d1, d2);
}
float kaiserordf(int even_flag, int *order, float *cutoff, float *beta, float f1, float f2, float d1,
                 float d2)
{
    return kaiserordexf(even_flag, 0, order, cutoff, beta, f1, f2, d1, d2);
}
