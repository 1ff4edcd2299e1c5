// Window-method FIR design.

#include "dsp/fir_design.h"

#include <algorithm>
#include <cmath>

#include "base/debug.h"
#include "dsp/kaiser.h"
#include "dsp/window.h"
#include "vector/derived.h"

namespace {

// sin(pi f k) / (pi k), f at k = 0: the ideal low-pass of cut-off f.
double scaledSinc(double f, double k)
{
    // The quotient would be 0/0 at k = 0, and that NaN would become the centre tap of every
    // odd-length filter.
    if (k == 0.0) return f;
    return std::sin(M_PI * f * k) / (M_PI * k);
}

} // namespace

// Unnormalised: the argument is in radians, with no factor of pi, unlike scaledSinc.
double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }
double sincex(double x, double a) { return x == 0.0 ? a : a * std::sin(x) / x; }
float sincf(float x) { return x == 0.0f ? 1.0f : std::sin(x) / x; }
float sincexf(float x, float a) { return x == 0.0f ? a : a * std::sin(x) / x; }

// A negative cut-off switches its side off. A negative hp_cutoff gives a pure low-pass and
// stop_flag is then not looked at; a negative lp_cutoff gives a high-pass. The caller owns the
// result, which is NULL when the estimated length is 1 or less, or when the allocation or the
// window fails.
DVector *xdvbandpass(int stop_flag, double hp_cutoff, double lp_cutoff, double sidelobe, double trans,
                     double gain)
{
    double beta = 0.0;
    int n = 0;
    getkaiserparam(&beta, &n, sidelobe, trans);
    if (n <= 1) return nullptr;
    // The length is forced odd so that one tap lies exactly on the centre of symmetry, where the
    // 1.0 of the high-pass and band-stop goes: n = 10 and n = 11 both give 11 taps.
    int length = 2 * (n / 2) + 1;
    axDebug(10, "xdvbandpass", "lp_cutoff = %f, hp_cutoff = %f, gain = %f, beta = %f, length = %ld\n",
            lp_cutoff, hp_cutoff, gain, beta, static_cast<long>(length));
    DVector *h = xdvalloc(length);
    if (h == nullptr) return nullptr;
    if (!kaiser(h->data, length, beta)) {
        xdvfree(h);
        return nullptr;
    }
    int centre = (length - 1) / 2;
    // On entry h holds the Kaiser window; each value is read into w before its tap overwrites it.
    for (int i = 0; i < length; i++) {
        double k = i - centre;
        double w = h->data[i];
        if (hp_cutoff < 0) {
            h->data[i] = scaledSinc(lp_cutoff, k) * gain * w;
            axDebug(100, "xdvbandpass", "lowpass: filter->data[%ld] = %f\n", static_cast<long>(i),
                    h->data[i]);
            continue;
        }
        double t_lp = lp_cutoff < 0 ? 0.0 : scaledSinc(lp_cutoff, k);
        double t_hp;
        // A high-pass or band-stop is a unit impulse minus a low-pass, and the impulse adds 1 at
        // the centre only. A stop band from 0.2 (lp_cutoff) to 0.6 (hp_cutoff) has the centre 0.2
        // + 1 - 0.6 = 0.6 before gain and window, while a pass band from 0.2 to 0.6 has 0.6 - 0.2
        // = 0.4.
        if (k == 0 && (stop_flag || lp_cutoff < 0))
            t_hp = 1.0 - hp_cutoff;
        else
            t_hp = -scaledSinc(hp_cutoff, k);
        h->data[i] = (t_lp + t_hp) * gain * w;
        axDebug(100, "xdvbandpass", "bandpass: filter->data[%ld] = %f\n", static_cast<long>(i), h->data[i]);
    }
    return h;
}

DVector *xdvlowpass(double lp_cutoff, double sidelobe, double trans, double gain)
{
    return xdvbandpass(0, -1.0, lp_cutoff, sidelobe, trans, gain);
}

DVector *xdvhighpass(double hp_cutoff, double sidelobe, double trans, double gain)
{
    return xdvbandpass(0, hp_cutoff, -1.0, sidelobe, trans, gain);
}

DVector *xdvbandpassonly(double hp_cutoff, double lp_cutoff, double sidelobe, double trans, double gain)
{
    return xdvbandpass(0, hp_cutoff, lp_cutoff, sidelobe, trans, gain);
}

// The lower edge comes first here too, but for a stop band that is the low-pass cut-off, so the
// two are swapped on the way to xdvbandpass.
DVector *xdvbandstop(double lp_cutoff, double hp_cutoff, double sidelobe, double trans, double gain)
{
    return xdvbandpass(1, hp_cutoff, lp_cutoff, sidelobe, trans, gain);
}

// On entry h must hold the window, which is multiplied in place by the ideal response. NULL is
// ignored, so the callers below can pass on a failed allocation unchecked.
void dvfir1lp(DVector *h, double cutoff)
{
    if (h == nullptr) return;
    double c = std::clamp(cutoff, 0.0, 1.0);
    // The centre may fall between two taps: length 4 gives m = 1.5 and offsets -1.5, -0.5, 0.5,
    // 1.5, which keeps an even-length filter symmetric.
    double m = (h->length - 1) / 2.0;
    for (int i = 0; i < h->length; i++) h->data[i] *= scaledSinc(c, i - m);
}

namespace {
// Turns a filter into its complement by subtracting it from a unit impulse. This needs an odd
// length, since the impulse must sit on the centre of symmetry.
void spectralInvert(DVector *h)
{
    for (int i = 0; i < h->length; i++) h->data[i] = -h->data[i];
    if (h->length > 0) h->data[(h->length - 1) / 2] += 1.0;
}
} // namespace

void dvfir1hp(DVector *h, double cutoff)
{
    if (h == nullptr) return;
    dvfir1lp(h, cutoff);
    spectralInvert(h);
}

// Both edges are checked before h is touched, so a return of 0 leaves the window as it was. Equal
// edges are accepted and give all zeros.
int dvfir1bp(DVector *h, double f1, double f2)
{
    if (h == nullptr) return 0;
    if (f1 < 0 || f1 > 1 || f2 < 0 || f2 > 1) {
        axWarning("0 <= freq <= 1, freq = %f, %f\n", f1, f2);
        return 0;
    }
    if (f1 > f2) {
        axWarning("start-freq(%f) < end-freq(%f)\n", f1, f2);
        return 0;
    }
    // A low-pass of half the bandwidth is shifted to the band centre by a cosine. For 0.2 to 0.5,
    // c = 0.15 and fc = 0.35. The cosine splits the response into two halves at +fc and -fc, hence
    // the factor 2; the centre tap becomes 2 * 0.15 = 0.3, the bandwidth, times the window.
    double c = (f2 - f1) / 2.0;
    double fc = f1 + c;
    dvfir1lp(h, c);
    double m = (h->length - 1) / 2.0;
    for (int i = 0; i < h->length; i++) h->data[i] *= 2.0 * std::cos(M_PI * fc * (i - m));
    return 1;
}

int dvfir1bs(DVector *h, double f1, double f2)
{
    if (!dvfir1bp(h, f1, f2)) return 0;
    spectralInvert(h);
    return 1;
}

namespace {
// Rounds an odd order up to the next even one: order 4 gives 5 taps, order 5 gives 7.
int oddLength(int order) { return 2 * ((order + 1) / 2) + 1; }

// Takes ownership of h: it is either returned as the finished filter or freed when band rejects
// the edges.
DVector *designed(DVector *h, int (*band)(DVector *, double, double), double f1, double f2)
{
    if (h == nullptr) return nullptr;
    if (!band(h, f1, f2)) {
        xdvfree(h);
        return nullptr;
    }
    return h;
}
} // namespace

DVector *xdvfir1(int order, double cutoff)
{
    if (order < 0) return nullptr;
    DVector *h = xdvhamming(order + 1);
    dvfir1lp(h, cutoff);
    return h;
}

// An odd order is raised by one, because a symmetric filter of even length has a zero at half the
// sampling rate and cannot pass the top of the band.
DVector *xdvfir1hp(int order, double cutoff)
{
    if (order < 0) return nullptr;
    DVector *h = xdvhamming(oddLength(order));
    dvfir1hp(h, cutoff);
    return h;
}

DVector *xdvfir1bp(int order, double f1, double f2)
{
    if (order < 0) return nullptr;
    return designed(xdvhamming(order + 1), dvfir1bp, f1, f2);
}

DVector *xdvfir1bs(int order, double f1, double f2)
{
    if (order < 0) return nullptr;
    return designed(xdvhamming(oddLength(order)), dvfir1bs, f1, f2);
}

// The design multiplies in place, so it works on what xdvclone returns and not on the caller's
// window.
DVector *xdvfir1win(DVector *window, double cutoff)
{
    DVector *h = xdvclone(window);
    dvfir1lp(h, cutoff);
    return h;
}

DVector *xdvfir1hpwin(DVector *window, double cutoff)
{
    DVector *h = xdvclone(window);
    dvfir1hp(h, cutoff);
    return h;
}

DVector *xdvfir1bpwin(DVector *window, double f1, double f2)
{
    return designed(xdvclone(window), dvfir1bp, f1, f2);
}

DVector *xdvfir1bswin(DVector *window, double f1, double f2)
{
    return designed(xdvclone(window), dvfir1bs, f1, f2);
}
