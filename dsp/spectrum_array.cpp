// Conversions of one packed spectrum into power, amplitude or phase and back.

#include <cmath>

#include "dsp/cpu_lanes.h"
#include "dsp/spectrum.h"

namespace {

template <class T> T powerOf(T squared, T amplitude_of_real, T power, bool real_bin)
{
    if (power == T(1)) return squared;
    if (power == T(0.5)) return real_bin ? amplitude_of_real : std::sqrt(squared);
    return std::pow(squared, power);
}

// Bin k's (re, im) in the packed layout of n values; DC and the Nyquist of
// an even n are real.
template <class T> void packedBin(const T *data, int n, int k, T *re, T *im)
{
    if (k == 0) {
        *re = data[0], *im = 0;
    } else if (n % 2 == 0 && k == n / 2) {
        *re = data[1], *im = 0;
    } else if (n % 2 == 0) {
        *re = data[2 * k], *im = data[2 * k + 1];
    } else {
        *re = data[2 * k - 1], *im = data[2 * k];
    }
}

template <class T> T binPower(T re, T im, T power, bool real_bin)
{
    return powerOf(re * re + im * im, std::fabs(re), power, real_bin);
}

template <class T> int toPower(T *data, int n, T power)
{
    if (data == nullptr || n <= 0) return 0;
    T re, im;
    T nyquist = 0;
    if (n % 2 == 0 && n >= 2) {
        packedBin(data, n, n / 2, &re, &im);
        nyquist = binPower(re, im, power, true);
    }
    packedBin(data, n, 0, &re, &im);
    T dc = binPower(re, im, power, true);
    // Bin k reads at 2k-1 or 2k, at or after k: ascending order is in place.
    for (int k = 1; k < (n + 1) / 2; k++) {
        packedBin(data, n, k, &re, &im);
        data[k] = binPower(re, im, power, false);
    }
    data[0] = dc;
    if (n % 2 == 0 && n >= 2) data[n / 2] = nyquist;
    for (int k = 1; k < (n + 1) / 2; k++) data[n - k] = data[k];
    return 1;
}

// Power 1 or amplitude of an even n in one branch-free pass over the
// interleaved bins, which the compiler vectorises: the spectrogram takes
// hundreds of millions of these. Each bin's value is the one binPower gives.
template <class T>
[[gnu::always_inline]] inline void evenHalfPower(const T *data, T *out, int n, bool amplitude)
{
    const int half = n / 2;
    const T dc = data[0], nyquist = data[1];
    for (int k = 1; k < half; k++) {
        const T re = data[2 * k], im = data[2 * k + 1];
        out[k] = re * re + im * im;
    }
    if (amplitude) {
        for (int k = 1; k < half; k++) out[k] = std::sqrt(out[k]);
        out[0] = std::fabs(dc), out[half] = std::fabs(nyquist);
    } else {
        out[0] = dc * dc, out[half] = nyquist * nyquist;
    }
}

#if defined(__x86_64__)
// The same loop four lanes wide where the processor has AVX2, eight with
// AVX-512: square roots, products and sums are exact IEEE operations at any
// width (the build fuses no multiply-add), so the values are the same.
__attribute__((target("avx2"))) void wideEvenHalfPower(const double *data, double *out, int n, bool amplitude)
{
    evenHalfPower(data, out, n, amplitude);
}

__attribute__((target("avx512f"))) void widestEvenHalfPower(const double *data, double *out, int n,
                                                            bool amplitude)
{
    evenHalfPower(data, out, n, amplitude);
}
#endif

template <class T> void evenHalfPowerOf(const T *data, T *out, int n, bool amplitude)
{
#if defined(__x86_64__)
    if constexpr (sizeof(T) == sizeof(double)) {
        const int lanes = axWidestDoubleLanes();
        if (lanes == 8) {
            widestEvenHalfPower(data, out, n, amplitude);
            return;
        }
        if (lanes == 4) {
            wideEvenHalfPower(data, out, n, amplitude);
            return;
        }
    }
#endif
    evenHalfPower(data, out, n, amplitude);
}

template <class T> int toHalfPower(const T *data, T *out, int n, T power)
{
    if (data == nullptr || out == nullptr || n <= 0) return 0;
    if (n % 2 == 0 && (power == T(1) || power == T(0.5)) && data != out) {
        evenHalfPowerOf(data, out, n, power == T(0.5));
        return 1;
    }
    T re, im;
    for (int k = 0; k <= n / 2; k++) {
        packedBin(data, n, k, &re, &im);
        out[k] = binPower(re, im, power, k == 0 || (n % 2 == 0 && k == n / 2));
    }
    return 1;
}

template <class T> T realAngle(T x) { return x != 0 ? std::atan2(T(0), x) : T(0); }

template <class T> int toAngle(T *data, int n)
{
    if (data == nullptr || n <= 0) return 0;
    T re, im;
    T nyquist = 0;
    if (n % 2 == 0 && n >= 2) nyquist = realAngle(data[1]);
    T dc = realAngle(data[0]);
    for (int k = 1; k < (n + 1) / 2; k++) {
        packedBin(data, n, k, &re, &im);
        data[k] = re == 0 && im == 0 ? T(0) : std::atan2(im, re);
    }
    data[0] = dc;
    if (n % 2 == 0 && n >= 2) data[n / 2] = nyquist;
    for (int k = 1; k < (n + 1) / 2; k++) data[n - k] = -data[k];
    return 1;
}

template <class T> T amplitudeOf(T value, T power)
{
    if (power == T(1)) return std::sqrt(value);
    if (power == T(0.5)) return value;
    return std::pow(value, T(1) / (T(2) * power));
}

template <class T> int fromPower(T *data, int n, T power)
{
    if (data == nullptr || n <= 0) return 0;
    T nyquist = n % 2 == 0 && n >= 2 ? amplitudeOf(data[n / 2], power) : T(0);
    // Bin k goes to 2k or 2k-1, at or after k: descending order is in place.
    if (n % 2 == 0) {
        for (int k = n / 2 - 1; k >= 1; k--) {
            T a = amplitudeOf(data[k], power);
            data[2 * k] = a, data[2 * k + 1] = 0;
        }
        if (n >= 2) data[1] = nyquist;
    } else {
        for (int k = (n - 1) / 2; k >= 1; k--) {
            T a = amplitudeOf(data[k], power);
            data[2 * k - 1] = a, data[2 * k] = 0;
        }
    }
    data[0] = amplitudeOf(data[0], power);
    return 1;
}

} // namespace

int axRealFFTToPower(double *data, int n, double power) { return toPower(data, n, power); }
int axRealFFTToPowerF(float *data, int n, float power) { return toPower(data, n, power); }
int axRealFFTToHalfPower(const double *data, double *out, int n, double power)
{
    return toHalfPower(data, out, n, power);
}
int axRealFFTToHalfPowerF(const float *data, float *out, int n, float power)
{
    return toHalfPower(data, out, n, power);
}
int axRealFFTToAngle(double *data, int n) { return toAngle(data, n); }
int axRealFFTToAngleF(float *data, int n) { return toAngle(data, n); }
int axPowerToRealFFT(double *data, int n, double power) { return fromPower(data, n, power); }
int axPowerToRealFFTF(float *data, int n, float power) { return fromPower(data, n, power); }
