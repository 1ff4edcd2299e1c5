// Vector transforms at any length without a record, and the time-stretched
// pulse.

#include "dsp/fft_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/numeric.h"
#include "dsp/bluestein.h"
#include "dsp/cepstrum.h"
#include "dsp/fft.h"
#include "dsp/fft_internal.h"
#include "dsp/fft_kernel.h"
#include "dsp/fft_shift.h"
#include "vector/derived.h"
#include "vector/math.h"
#include "vector/plugin_hook.h"
#include "vector/transcendental.h"

using namespace axdsp;

namespace {

// Computes spectra, convolutions, delays and cepstra of whole vectors, and builds a swept pulse.
// Kind maps a vector type to its element type and functions, so one template serves double and
// float. The n forms copy x, cut or zero-padded to n values, transform the copy and reduce it; the
// caller owns the result, and a failed copy gives NULL. The pulse functions write the spectrum
// from a formula and transform it back, and dvtspshift then centres the pulse.
template <class V> struct Kind;
template <> struct Kind<DVector> {
    using T = double;
    static DVector *alloc(int n) { return xdvalloc(n); }
    static DVector *rialloc(int n) { return xdvrialloc(n); }
    static int fft(double *re, double *im, int n, int inverse) { return axFFTAnyLength(re, im, n, inverse); }
    static void sync(DVector *x) { dvsync(x); }
    static void abs(DVector *x) { dvabs(x); }
    static void angle(DVector *x) { dvangle(x); }
    static void square(DVector *x) { dvsquare(x); }
    static double *ialloc(DVector *x) { return dvialloc(x); }
    static void ifree(DVector *x) { dvifree(x); }
    static void free(DVector *x) { xdvfree(x); }
    static DVector *clone(DVector *x) { return xdvclone(x); }
    static constexpr double two_pi = 2 * M_PI, pi = M_PI;
};
template <> struct Kind<FVector> {
    using T = float;
    static FVector *alloc(int n) { return xfvalloc(n); }
    static FVector *rialloc(int n) { return xfvrialloc(n); }
    static int fft(float *re, float *im, int n, int inverse) { return axFFTAnyLengthF(re, im, n, inverse); }
    static void sync(FVector *x) { fvsync(x); }
    static void abs(FVector *x) { fvabs(x); }
    static void angle(FVector *x) { fvangle(x); }
    static void square(FVector *x) { fvsquare(x); }
    static float *ialloc(FVector *x) { return fvialloc(x); }
    static void ifree(FVector *x) { fvifree(x); }
    static void free(FVector *x) { xfvfree(x); }
    static FVector *clone(FVector *x) { return xfvclone(x); }
    static constexpr float two_pi = 6.2831855f, pi = 3.1415927f;
};

// n complex zeros holding the first n values of x (both parts).
template <class V> V *complexCopy(V *x, int n)
{
    using K = Kind<V>;
    using T = typename K::T;
    if (x == nullptr || n < 0) return nullptr;
    K::sync(x);
    V *y = K::rialloc(n);
    if (y == nullptr) return nullptr;
    if (n > 0) {
        memset(y->data, 0, sizeof(T) * n);
        memset(y->imag, 0, sizeof(T) * n);
    }
    int count = std::min(n, x->length);
    if (count > 0 && x->data != nullptr) memcpy(y->data, x->data, sizeof(T) * count);
    if (count > 0 && x->imag != nullptr) memcpy(y->imag, x->imag, sizeof(T) * count);
    return y;
}

template <class V> V *transformed(V *x, int n, int inverse)
{
    V *y = complexCopy(x, n);
    if (y == nullptr) return nullptr;
    // n = 0 skips the transform and returns an empty vector, not NULL; NULL is kept for a negative
    // n, a missing x and failures.
    if (n > 0 && !Kind<V>::fft(y->data, y->imag, n, inverse)) {
        Kind<V>::free(y);
        return nullptr;
    }
    return y;
}

template <class V> int inPlace(V *x, int inverse)
{
    using K = Kind<V>;
    using T = typename K::T;
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    K::sync(x);
    // A real vector gains a zeroed imaginary part to receive the spectrum and keeps it after the
    // call, also when the transform fails.
    if (x->imag == nullptr) {
        if (K::ialloc(x) == nullptr) return 0;
        if (x->length > 0) memset(x->imag, 0, sizeof(T) * x->length);
    }
    if (x->length == 0) return 1;
    return K::fft(x->data, x->imag, x->length, inverse);
}

enum class Post { Abs, Angle, Power };

template <class V> V *spectrumOf(V *x, int n, Post post)
{
    V *y = transformed(x, n, 0);
    if (y == nullptr) return nullptr;
    switch (post) {
    case Post::Abs: Kind<V>::abs(y); break;
    case Post::Angle: Kind<V>::angle(y); break;
    case Post::Power: Kind<V>::square(y); break;
    }
    Kind<V>::ifree(y); // a real result even for n = 0
    return y;
}

// Multiplies the spectra, which convolves circularly with period n. For the plain convolution n
// must be at least the sum of the lengths less 1: 4 and 3 values need 6, and with n = 5 the sixth
// value would be added to the first.
template <class V> V *convolution(V *x, V *y, int n)
{
    using K = Kind<V>;
    if (y == nullptr) return nullptr;
    V *a = transformed(x, n, 0);
    V *b = transformed(y, n, 0);
    if (a == nullptr || b == nullptr) {
        K::free(a), K::free(b);
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        auto ar = a->data[i], ai = a->imag[i], br = b->data[i], bi = b->imag[i];
        a->data[i] = ar * br - ai * bi;
        a->imag[i] = ar * bi + ai * br;
    }
    K::free(b);
    if (n > 0 && !K::fft(a->data, a->imag, n, 1)) {
        K::free(a);
        return nullptr;
    }
    // Real inputs leave just rounding noise in the imaginary part; for complex inputs that part of
    // the result is lost.
    K::ifree(a);
    return a;
}

// Gets the delay without unwrapping a phase: with X the transform of x and Y that of -j * i *
// x[i], the derivative of X by frequency, the delay is -Im(Y / X).
template <class V> V *groupDelay(V *x, int n)
{
    using K = Kind<V>;
    using T = typename K::T;
    V *a = transformed(x, n, 0);
    V *b = complexCopy(x, n);
    if (a == nullptr || b == nullptr) {
        K::free(a), K::free(b);
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        b->imag[i] = i < x->length ? -b->data[i] * static_cast<T>(i) : T(0);
        b->data[i] = 0;
    }
    if (n > 0 && !K::fft(b->data, b->imag, n, 0)) {
        K::free(a), K::free(b);
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        T xr = a->data[i], xi = a->imag[i], yr = b->data[i], yi = b->imag[i];
        T d = xr * xr + xi * xi;
        // A single 1 at index 3 has X = 1 and Y = -3j in bin 0, which gives 3. A bin with no
        // energy gets 0 instead of a division by zero.
        a->data[i] = d != 0 ? -(yi * xr - yr * xi) / d : T(0);
    }
    K::free(b);
    K::ifree(a);
    return a;
}

// Discarding the phase makes the inverse transform peak at index 0 and lie around it circularly;
// the final shift brings that point to n / 2. The result keeps its imaginary array.
template <class V> V *zeroPhase(V *x, int n)
{
    using K = Kind<V>;
    using T = typename K::T;
    V *y = transformed(x, n, 0);
    if (y == nullptr) return nullptr;
    K::abs(y);
    if (K::ialloc(y) == nullptr) {
        K::free(y);
        return nullptr;
    }
    if (n > 0) memset(y->imag, 0, sizeof(T) * n);
    if (n > 0 && !K::fft(y->data, y->imag, n, 1)) {
        K::free(y);
        return nullptr;
    }
    if constexpr (std::is_same_v<V, DVector>)
        axFFTShiftD(y->data, y->imag, n);
    else
        axFFTShiftF(y->data, y->imag, n);
    return y;
}

// Turns delays in samples into phase by summing steps of -2 * pi / n times the delay. gd's first
// value has no effect, as entry 0 holds the starting phase, pi for flag 1 and otherwise 0.
template <class V> V *delayToPhase(V *gd, int n, int flag)
{
    using K = Kind<V>;
    using T = typename K::T;
    if (gd == nullptr || n < 0) return nullptr;
    K::sync(gd);
    V *p = K::alloc(n);
    if (p == nullptr) return nullptr;
    int count = std::min(n, gd->length);
    for (int i = 0; i < n; i++)
        p->data[i] = i < count ? gd->data[i] * (-K::two_pi / static_cast<T>(n)) : T(0);
    if (n == 0) return p;
    p->data[0] = flag == 1 ? K::pi : T(0);
    for (int i = 1; i < n; i++) p->data[i] += p->data[i - 1];
    if (n >= 2) {
        // A real signal's phase is odd about its start, modulo 2 pi, so c should be a multiple of
        // 2 pi. A constant delay of 1 with n = 4 gives 0, -pi/2, -pi, -3pi/2 and c = -2 pi, which
        // needs no correction.
        T c = p->data[n - 1] + p->data[1] - 2 * p->data[0];
        c = static_cast<T>(axRound(c / K::two_pi)) * K::two_pi - c;
        // The missing amount is spread as a ramp: entries 1 and n - 1 gain c / n and (n - 1) * c /
        // n, together c.
        for (int i = 0; i < n; i++) p->data[i] += static_cast<T>(i) * c / static_cast<T>(n);
    }
    return p;
}

// A missing amp stands for magnitude 1, a missing phase gives the magnitudes of amp, and the
// shorter of the two sets the length. A negative real amp counts by its absolute value.
template <class V> V *polar(V *amp, V *phase)
{
    using K = Kind<V>;
    using T = typename K::T;
    if (phase == nullptr) {
        if (amp == nullptr) return nullptr;
        V *y = K::clone(amp);
        if (y != nullptr) K::abs(y);
        return y;
    }
    K::sync(phase);
    int n = phase->length;
    if (amp != nullptr) {
        K::sync(amp);
        n = std::min(n, amp->length);
    }
    V *y = K::rialloc(n);
    if (y == nullptr) return nullptr;
    for (int i = 0; i < n; i++) {
        T a = 1;
        if (amp != nullptr)
            a = amp->imag != nullptr ? std::hypot(amp->data[i], amp->imag[i]) : std::fabs(amp->data[i]);
        y->data[i] = a * std::cos(phase->data[i]);
        y->imag[i] = a * std::sin(phase->data[i]);
    }
    return y;
}

// The pulse's power-of-two length, 0 when it would pass the largest transform.
int tspLength(int n) { return n <= 2 ? 2 : ceilLog2(n) <= kMaxOrder ? 1 << ceilLog2(n) : 0; }
// Half the sweep's spread in samples: n = 1024 and ratio 2 give 256, a sweep over 512 samples.
int tspStretch(int n, double ratio)
{
    return static_cast<int>(axRound(static_cast<double>(n) / (2 * ratio)));
}

} // namespace

int dvfftcplx(DVector *x) { return inPlace(x, 0); }
int fvfftcplx(FVector *x) { return inPlace(x, 0); }
int dvifftcplx(DVector *x) { return inPlace(x, 1); }
int fvifftcplx(FVector *x) { return inPlace(x, 1); }

DVector *xdvfftn(DVector *x, int n) { return transformed(x, n, 0); }
FVector *xfvfftn(FVector *x, int n) { return transformed(x, n, 0); }
DVector *xdvifftn(DVector *x, int n) { return transformed(x, n, 1); }
FVector *xfvifftn(FVector *x, int n) { return transformed(x, n, 1); }
DVector *xdvfftabsn(DVector *x, int n) { return spectrumOf(x, n, Post::Abs); }
FVector *xfvfftabsn(FVector *x, int n) { return spectrumOf(x, n, Post::Abs); }
DVector *xdvfftanglen(DVector *x, int n) { return spectrumOf(x, n, Post::Angle); }
FVector *xfvfftanglen(FVector *x, int n) { return spectrumOf(x, n, Post::Angle); }
DVector *xdvfftpowern(DVector *x, int n) { return spectrumOf(x, n, Post::Power); }
FVector *xfvfftpowern(FVector *x, int n) { return spectrumOf(x, n, Post::Power); }
DVector *xdvfftconvn(DVector *x, DVector *y, int n) { return convolution(x, y, n); }
FVector *xfvfftconvn(FVector *x, FVector *y, int n) { return convolution(x, y, n); }
DVector *xdvgrpdlyn(DVector *x, int n) { return groupDelay(x, n); }
FVector *xfvgrpdlyn(FVector *x, int n) { return groupDelay(x, n); }
DVector *xdvzerophasen(DVector *x, int n) { return zeroPhase(x, n); }
FVector *xfvzerophasen(FVector *x, int n) { return zeroPhase(x, n); }
DVector *xdvgrpdlytophase(DVector *gd, int n, int flag) { return delayToPhase(gd, n, flag); }
FVector *xfvgrpdlytophase(FVector *gd, int n, int flag) { return delayToPhase(gd, n, flag); }
DVector *xdvpolar(DVector *amp, DVector *phase) { return polar(amp, phase); }
FVector *xfvpolar(FVector *amp, FVector *phase) { return polar(amp, phase); }

// For a real x the log magnitudes are symmetric, so their inverse transform is real and its
// imaginary array can be dropped.
DVector *xdvcepsn(DVector *x, int n)
{
    DVector *y = xdvfftabsn(x, n);
    if (y == nullptr) return nullptr;
    if (n > 0) {
        dvlog(y);
        if (dvialloc(y) == nullptr) {
            xdvfree(y);
            return nullptr;
        }
        memset(y->imag, 0, sizeof(double) * n);
        axFFTAnyLength(y->data, y->imag, n, 1);
        dvifree(y);
    }
    return y;
}

DVector *xdvmpcepsn(DVector *x, int n)
{
    DVector *y = xdvcepsn(x, n);
    if (y != nullptr) dvceptompc(y);
    return y;
}

// The phase grows as c * k * k, so the delay changes linearly with frequency, by 2 * m samples
// from bin 0 to N / 2. flag conjugates the spectrum: with equal m and N the two versions multiply
// to a flat one, so one pulse undoes the other up to a gain.
DVector *xdvtspspecm(int m, int n, int flag, double amp)
{
    int N = n > 0 ? tspLength(n) : 0;
    if (N == 0) return nullptr;
    // At k = N / 2 the phase is m * pi, so that bin is real, as a real pulse needs. N * N is
    // formed in double, since 65536 squared passes the int range.
    double c = m * 4 * M_PI / (static_cast<double>(N) * N);
    if (flag) c = -c;
    DVector *x = xdvrialloc(N);
    if (x == nullptr) return nullptr;
    x->data[0] = amp, x->imag[0] = 0;
    for (int k = 1; k <= N / 2; k++) {
        double a = c * static_cast<double>(k) * static_cast<double>(k);
        x->data[k] = amp * std::cos(a), x->imag[k] = amp * std::sin(a);
        x->data[N - k] = x->data[k], x->imag[N - k] = -x->imag[k];
    }
    return x;
}

// m comes from the n asked for, not the rounded length: n = 1000 and ratio 2 give m = 250 with N =
// 1024.
DVector *xdvtspspec(int n, int flag, double amp, double ratio)
{
    return xdvtspspecm(tspStretch(n, ratio), n, flag, amp);
}

// Same spectrum in the packed form that xdvtspm passes to axExecRealFFT: for N = 8 the slots hold
// bin 0, the real part of bin 4, then the real and imaginary parts of bins 1, 2 and 3.
DVector *xdvtsprfftm(int m, int n, int flag, double amp)
{
    int N = n > 0 ? tspLength(n) : 0;
    if (N == 0) return nullptr;
    double c = m * 4 * M_PI / (static_cast<double>(N) * N);
    if (flag) c = -c;
    DVector *x = xdvalloc(N);
    if (x == nullptr) return nullptr;
    x->data[0] = amp;
    double h = N / 2;
    x->data[1] = amp * std::cos(c * h * h);
    for (int k = 1; k < N / 2; k++) {
        double a = c * static_cast<double>(k) * static_cast<double>(k);
        x->data[2 * k] = amp * std::cos(a), x->data[2 * k + 1] = amp * std::sin(a);
    }
    return x;
}

DVector *xdvtsprfft(int n, int flag, double amp, double ratio)
{
    return xdvtsprfftm(tspStretch(n, ratio), n, flag, amp);
}

DVector *xdvtspm(int m, int n, int flag, double amp)
{
    DVector *x = xdvtsprfftm(m, n, flag, amp);
    if (x == nullptr) return nullptr;
    AxFFTRec *rec = axInitFFT(ceilLog2(x->length), 64);
    if (rec == nullptr || !axExecRealFFT(rec, x->data, 1)) {
        axFreeFFT(rec);
        xdvfree(x);
        return nullptr;
    }
    axFreeFFT(rec);
    return x;
}

DVector *xdvtsp(int n, int flag, double amp, double ratio)
{
    return xdvtspm(tspStretch(n, ratio), n, flag, amp);
}

DVector *dvtspshift(DVector *x, int m, int flag)
{
    if (x == nullptr || x->length <= 0) return x;
    int half = x->length / 2;
    // m must be the one the pulse was made with. With length 1024 and m = 256, flag 0 shifts by
    // -256 and flag 1 by -768, the same as +256, so for an even length the two shifts cancel.
    return dvcircshift(x, flag ? -(half + m) : -(half - m));
}

DVector *dvtspshiftratio(DVector *x, int flag, double ratio)
{
    if (x == nullptr) return x;
    // m is taken from x's length, so it equals that of xdvtsp when the length was also the n given
    // there.
    return dvtspshift(x, tspStretch(x->length, ratio), flag);
}
