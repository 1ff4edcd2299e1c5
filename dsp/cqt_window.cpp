// The window bank of the constant-Q transform: the painless nonstationary
// Gabor frame of constant-Q windows in the frequency domain, its
// rasterisation to coefficient counts, the parity correction, the
// normalisation and the canonical dual windows.
//
// Windows are stored centred: element 0 is the centre bin, the first half
// runs upwards, the last elements run back from the lower edge.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/cqt.h"
#include "dsp/cqt_internal.h"
#include "dsp/fft.h"
#include "vector/operator.h"

using namespace axcqt;

namespace {

// Every window spans at least this many bins, however narrow its band. The min_window_length of
// dvcqtcorrectM is a separate floor, which acts on the coefficient counts and not on the window
// lengths.
constexpr int kLayoutMinLength = 4;

// The real base-2 ceiling used by the piecewise rule (may be 0 or less).
double ceilLog2Real(double x) { return std::ceil(std::log2(x)); }

double pow2(double e) { return std::pow(2.0, e); }

// The window function sampled over N points in the centred layout.
DVector *sampledWindow(AxCQTWindowFunc w, int N)
{
    DVector *g = xdvalloc(N);
    if (g == nullptr) return nullptr;
    int half = (N + 1) / 2;
    for (int n = 0; n < N; n++)
        g->data[n] = n < half ? w(static_cast<double>(n) / N) : w(static_cast<double>(n - N) / N);
    return g;
}

// Index of a centred window's element at offset o from its centre.
inline int centredIndex(int o, int n) { return o >= 0 ? o : n + o; }

// Index 0 is DC, 1 to Lfbas are the kept channels, Lfbas + 1 is Nyquist, and channel 1 + j has its
// mirror at count - 1 - j. The vectors belong to the layout until freeLayout releases them.
struct Layout {
    int count; // 2 (Lfbas + 1)
    int Lfbas;
    DVector *centre;
    DVector *bandwidth;
};

void freeLayout(Layout &l)
{
    xdvfree(l.centre);
    xdvfree(l.bandwidth);
}

// Centres and bandwidths in bins of the DC window, the kept channels, the
// Nyquist window and the mirrored channels; false when no channel is kept.
bool layOut(int B, int fftl, double min_freq, double max_freq, double gamma, double samp_freq, Layout &l)
{
    double nyquist = samp_freq / 2;
    // An upper limit that is not above min_freq, or that exceeds Nyquist, is replaced by Nyquist.
    double fmax = (min_freq < max_freq && max_freq <= nyquist) ? max_freq : nyquist;
    double fftres = samp_freq / fftl;
    // Index of the highest channel at or below fmax: a range of 9 octaves with B = 12 gives b =
    // 108. It is negative when min_freq lies above fmax, in which case neither trimming loop runs
    // and the check on b rejects the layout.
    int b = static_cast<int>(std::floor(B * std::log2(fmax / min_freq)));
    // The distance between the neighbours on either side, relative to the centre. For B = 12 it is
    // 1.0595 - 0.9439 = 0.1156, so with gamma 0 a band reaches from the centre below to the centre
    // above.
    double Q = pow2(1.0 / B) - pow2(-1.0 / B);
    auto freq = [&](int k) { return min_freq * pow2(static_cast<double>(k) / B); };
    auto bw = [&](int k) { return Q * freq(k) + gamma; };
    int end = b, start = 0;
    // Upper edges rise with k, so the first channel that crosses Nyquist ends the range. If
    // channel 0 already crosses it, end becomes -1 and no channel is left.
    for (int k = 0; k <= b; k++)
        if (freq(k) + bw(k) / 2 > nyquist) {
            end = k - 1;
            break;
        }
    // A positive gamma can push the lower edge of low channels below 0 Hz. The scan comes down
    // from the top, so start lands just above the highest channel that fails. With gamma 0 none
    // fails, because Q is at most 1.5 (at B = 1).
    for (int k = b; k >= 0; k--)
        if (freq(k) - bw(k) / 2 < 0) {
            start = k + 1;
            break;
        }
    l.Lfbas = end - start + 1;
    if (b < 0 || l.Lfbas < 1) {
        axWarning("No constant-Q channel lies between %g Hz and %g Hz.\n", min_freq, fmax);
        return false;
    }
    l.count = 2 * (l.Lfbas + 1);
    l.centre = xdvalloc(l.count);
    l.bandwidth = xdvalloc(l.count);
    if (l.centre == nullptr || l.bandwidth == nullptr) return false;
    int nyq = l.Lfbas + 1;
    l.centre->data[0] = 0;
    // The DC band reaches min_freq on both sides of 0 Hz, which closes the gap below the first
    // channel.
    l.bandwidth->data[0] = 2 * min_freq / fftres;
    for (int j = 0; j < l.Lfbas; j++) {
        int k = start + j;
        l.centre->data[1 + j] = freq(k) / fftres;
        l.bandwidth->data[1 + j] = bw(k) / fftres;
        // Mirrors are filled from the end backwards, so the centres ascend over the whole vector,
        // as the differences in shiftsOf require.
        l.centre->data[l.count - 1 - j] = (samp_freq - freq(k)) / fftres;
        l.bandwidth->data[l.count - 1 - j] = bw(k) / fftres;
    }
    l.centre->data[nyq] = nyquist / fftres;
    // The Nyquist band spans from the top channel to that channel's mirror. Both centres come from
    // the loop above, so this has to follow it.
    l.bandwidth->data[nyq] = l.centre->data[nyq + 1] - l.centre->data[nyq - 1];
    return true;
}

// Stores the distance from each window position to the previous one. Positions round down up to
// Nyquist and up beyond it, which keeps a mirror at fftl minus its channel's position after
// rounding.
LVector *shiftsOf(const Layout &l, int fftl)
{
    LVector *shift = xlvalloc(l.count);
    if (shift == nullptr) return nullptr;
    int nyq = l.Lfbas + 1;
    auto position = [&](int i) {
        return i <= nyq ? std::floor(l.centre->data[i]) : std::ceil(l.centre->data[i]);
    };
    for (int i = 1; i < l.count; i++)
        shift->data[i] = static_cast<int32_t>(roundHalfUp(position(i) - position(i - 1)));
    // Entry 0 is the step from the last window round to bin 0, which makes the shifts add up to
    // fftl. With fftl = 1024 and a last centre of 1013.6, the position is 1014 and the wrapped
    // shift is 10.
    shift->data[0] = axFloorModInt(-static_cast<int>(std::ceil(l.centre->data[l.count - 1])), fftl);
    return shift;
}

// DC or Nyquist with a wider band than its neighbour: a flat top with Hann
// tapers as wide as the neighbour, whatever the window function.
DVector *makeWindow(AxCQTWindowFunc w, const DVector *M, int i, int nyq)
{
    int Mi = roundedM(M, i);
    // M still holds the rounded bandwidths here, so this compares window lengths. Entry i + 1
    // exists for both cases, since at least one mirrored channel follows Nyquist.
    if ((i == 0 || i == nyq) && M->data[i] > M->data[i + 1]) {
        DVector *g = xdvcqtwintukey(cqtwinhann, roundedM(M, i + 1), 0, Mi);
        // On the flat top the squared window times M is then 1, with M as it stands before
        // rasterisation.
        if (g != nullptr) dvscoper(g, "/", std::sqrt(M->data[i]));
        return g;
    }
    return sampledWindow(w, Mi);
}

// The pointers are taken by reference and cleared, so the owner is not left holding freed vectors
// after a failure.
void freeBank(DVectors *&g, LVector *&shift, DVector *&M)
{
    xdvsfree(g);
    xlvfree(shift);
    xdvfree(M);
    g = nullptr;
    shift = nullptr;
    M = nullptr;
}

// Mirrors entries 1 .. h-1 into 2h - i.
void mirror(DVector *M, int h)
{
    for (int i = 1; i < h; i++) M->data[2 * h - i] = M->data[i];
}

// Rasterisation to a fraction of the time positions P (usable strides).
double fractionOf(double P, double m)
{
    return std::ceil(P / pow2(axCeilLog2(static_cast<int>(roundHalfUp(P / m))) - 1));
}

// Gives all channels and their mirrors one count, taken from the top channel. DC and Nyquist join
// them in the power-of-two case and when the count comes from the positions; otherwise they keep
// their own counts.
void rasterizeFull(DVector *M, int flags, int h, int top, double maxM0, double P, bool usable)
{
    double *m = M->data;
    if (flags & AX_CQT_RASTERIZE_POWER_OF_2) {
        double H = pow2(axCeilLog2(static_cast<int>(roundHalfUp(maxM0))));
        // Without a usable stride the common count is the power of two itself: a largest count of
        // 90 becomes 128.
        double common = H;
        if (usable) {
            if (flags & AX_CQT_STRIDE_FROM_POSITIONS) H = 1;
            common = std::ceil(P / pow2(axCeilLog2(static_cast<int>(roundHalfUp(P / H))) - 1));
        }
        m[top] = m[h] = m[0] = common;
    } else if (usable) {
        if (flags & AX_CQT_STRIDE_FROM_POSITIONS)
            m[top] = m[h] = m[0] = std::ceil(P);
        else
            m[top] = fractionOf(P, m[top]);
    }
    for (int i = 1; i < top; i++) m[i] = m[2 * h - i] = m[top];
    // The loop stops before top, so the mirror of the top channel is set here.
    m[2 * h - top] = m[top];
}

// Works without the stride: each count is a power-of-two fraction of one total t, and DC and
// Nyquist are passed over.
void rasterizePiecewise(DVector *M, int h, double min_freq, double max_freq)
{
    double *m = M->data;
    // The frequency range rounded up to whole octaves, as a factor: a ratio of 400 gives 512.
    double l = pow2(ceilLog2Real(max_freq / min_freq));
    // The top count is rounded up to a multiple of l, so dividing t by a power of two up to l
    // still leaves a whole number. With l = 512, a top count of 300 gives t = 512, and a channel
    // of 40 then gets 512 / 2^3 = 64.
    double t = std::ceil(m[h - 1] / l) * l;
    for (int i = 1; i < M->length; i++)
        if (i != h) m[i] = t / pow2(ceilLog2Real(t / m[i]) - 1);
}

} // namespace

// Peaks at 1 for x = 0 and falls to 0 at x = -0.5 and 0.5, the ends of the range that
// sampledWindow uses.
double cqtwinhann(double x) { return 0.5 + 0.5 * std::cos(2 * M_PI * x); }

// With T above N the result has T points: ones, with the N-point taper set into the middle.
// Otherwise it is the N-point window with zeros between its halves, up to L points. An L of 0
// stands for N. The caller owns the result.
DVector *xdvcqtwintukey(AxCQTWindowFunc w, int N, int L, int T)
{
    if (w == nullptr || N < 1) return nullptr;
    if (L == 0) L = N;
    if (L < N) {
        axWarning("Output length L must be larger than or equal to N\n");
        return nullptr;
    }
    DVector *taper = sampledWindow(w, N);
    if (taper == nullptr) return nullptr;
    DVector *g;
    if (T > N) {
        g = xdvalloc(T);
        if (g != nullptr) {
            // In the centred layout the middle of the array is the outer edge of the band, so the
            // taper falls and rises again there. T = 10 and N = 4 with the Hann window give 1 1 1
            // 1 0.5 0 0.5 1 1 1.
            int flat = T / 2 - N / 2;
            for (int n = 0; n < T; n++) g->data[n] = 1.0;
            memcpy(g->data + flat, taper->data, sizeof(double) * N);
        }
    } else {
        g = xdvalloc(L);
        if (g != nullptr) {
            // The padding goes between the halves because the lower half has to stay at the end of
            // the array. N = 4 and L = 8 with Hann give 1 0.5 0 0 0 0 0 0.5.
            int upper = (N + 1) / 2, lower = N / 2;
            memset(g->data, 0, sizeof(double) * L);
            memcpy(g->data, taper->data, sizeof(double) * upper);
            memcpy(g->data + L - lower, taper->data + upper, sizeof(double) * lower);
        }
    }
    xdvfree(taper);
    return g;
}

// Builds the unnormalised bank: bands first, then shifts, then M, then the windows. The outputs
// are cleared at entry and filled at the very end, so a failure or a stop from the progress
// callback leaves them null. On success the caller owns all three.
int xnsgcqwin(int B, int fftl, AxCQTWindowFunc window_func, DVectors **g_out, LVector **shift_out,
              DVector **M_out, AxCQTCallback callback, AxCQTRec *record, double min_freq, double max_freq,
              double gamma, double samp_freq, void *user_data, double *progress_out)
{
    if (g_out == nullptr || shift_out == nullptr || M_out == nullptr) return 0;
    *g_out = nullptr;
    *shift_out = nullptr;
    *M_out = nullptr;
    // The negated comparisons also turn away NaN frequencies.
    if (B < 1 || fftl < 1 || !(samp_freq > 0) || !(min_freq > 0)) return 0;
    AxCQTWindowFunc w = window_func != nullptr ? window_func : cqtwinhann;
    Layout l{};
    DVectors *g = nullptr;
    LVector *shift = nullptr;
    DVector *M = nullptr;
    auto fail = [&]() {
        freeLayout(l);
        freeBank(g, shift, M);
        return 0;
    };
    if (!layOut(B, fftl, min_freq, max_freq, gamma, samp_freq, l)) return fail();
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 2)) return fail();
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 3)) return fail();
    shift = shiftsOf(l, fftl);
    if (shift == nullptr) return fail();
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 4)) return fail();
    report(callback, record, user_data, AX_CQT_REASON_SHIFT, shift);

    M = xdvalloc(l.count);
    g = xdvsalloc(l.count);
    if (M == nullptr || g == nullptr) return fail();
    // M starts as the window length in bins, one coefficient per bin. That satisfies the painless
    // condition, under which the frame operator is diagonal and xdvsnsdual can invert it by
    // division.
    for (int i = 0; i < l.count; i++)
        M->data[i] = std::max(roundHalfUp(l.bandwidth->data[i]), static_cast<double>(kLayoutMinLength));
    int nyq = l.Lfbas + 1;
    // The windows account for progress from 4 to 94.5 percent. A report goes out when at least one
    // percent has built up since the last one: 200 windows advance 0.4525 each, so the third
    // window triggers the report of 5.
    double percent = 4, reported = 4, step = 90.5 / l.count;
    for (int i = l.count - 1; i >= 0; i--) {
        g->vector[i] = makeWindow(w, M, i, nyq);
        if (g->vector[i] == nullptr) return fail();
        report(callback, record, user_data, AX_CQT_REASON_WINDOW, &i, g->vector[i]);
        percent += step;
        if (percent - reported >= 1) {
            reported = std::floor(percent);
            if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS,
                          static_cast<int>(reported)))
                return fail();
        }
    }
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 95)) return fail();
    report(callback, record, user_data, AX_CQT_REASON_M_LAYOUT, M);
    freeLayout(l);
    *g_out = g;
    *shift_out = shift;
    *M_out = M;
    if (progress_out != nullptr) *progress_out = 95;
    return 1;
}

// Turns the bandwidths in M into coefficient counts for the requested stride and flags. Returns 0
// if the stride had to be lowered, and also if the arguments are unusable. The stride written back
// is the one that results from the largest count.
int dvcqtupdateM(DVector *M, int reference_size, int flags, int *maxM_out, double *stride_in_out,
                 double min_freq, double max_freq)
{
    if (M == nullptr || M->length < 4 || stride_in_out == nullptr) return 0;
    int h = M->length / 2, top = h - 1;
    double *m = M->data;
    double maxM0 = std::max(m[h], m[top]);
    double R = reference_size, s = *stride_in_out, P;
    int result = 1;
    if (s > 0 && R >= 1) {
        // P is the number of time positions at this stride. With R = 44100 and s = 512 it is 86;
        // if the widest band needs 200, the stride drops to 220.5, P becomes 200 and the result is
        // 0. The stride is not lowered below 1.
        P = std::floor(R / s);
        if (maxM0 > P) {
            s = std::max(R / maxM0, 1.0);
            P = std::floor(R / s);
            result = 0;
        }
    } else {
        P = R;
        // A stride of -1 asks for the critical one, derived from the largest count. Other values
        // here become 0, which makes the stride unusable for rasterisation.
        s = s == -1 ? R / maxM0 : 0;
    }
    bool usable = s >= 1 && P > 0;
    // Full takes precedence over piecewise, and piecewise over plain power of two. The
    // power-of-two flag also has an effect inside the full mode.
    if (flags & AX_CQT_RASTERIZE_FULL) {
        rasterizeFull(M, flags, h, top, maxM0, P, usable);
    } else if (flags & AX_CQT_RASTERIZE_PIECEWISE) {
        rasterizePiecewise(M, h, min_freq, max_freq);
    } else if (flags & AX_CQT_RASTERIZE_POWER_OF_2) {
        // The loop covers DC and the channels, and mirror then copies the channels. Nyquist at
        // index h keeps its count here and in the stride-based branch below.
        for (int i = 0; i < h; i++) m[i] = pow2(axCeilLog2(static_cast<int>(roundHalfUp(m[i]))));
        mirror(M, h);
    } else if (usable) {
        for (int i = 0; i < h; i++)
            m[i] = (i == top && (flags & AX_CQT_STRIDE_FROM_POSITIONS)) ? std::ceil(P) : fractionOf(P, m[i]);
        mirror(M, h);
    }
    int maxM = static_cast<int>(roundHalfUp(std::max(m[h], m[top])));
    if (maxM_out != nullptr) *maxM_out = maxM;
    *stride_in_out = R / maxM;
    return result;
}

// Raises counts to min_window_length and then to the next value whose parity suits the reference
// size. It runs after dvcqtupdateM and adjusts the maximum and stride found there.
int dvcqtcorrectM(DVector *M, int reference_size, int fftl, int min_window_length, int *maxM_in_out,
                  double *stride_out)
{
    if (M == nullptr || maxM_in_out == nullptr) return 0;
    int R = reference_size;
    // No reference size means nothing to match, and the division by R below would fail.
    if (R <= 0) return 1;
    int h = M->length / 2, top = h - 1;
    // A transform much shorter than R makes f 0. The f <= 1 branch takes that case, so the
    // remainder by 2f is not reached with a zero divisor.
    int f = static_cast<int>(roundHalfUp(static_cast<double>(fftl) / R));
    int odd = R % 2;
    for (int k = 0; k < M->length; k++) {
        double before = M->data[k];
        double m = std::max(before, static_cast<double>(min_window_length));
        int r = static_cast<int>(roundHalfUp(m));
        if (f <= 1) {
            if (r % 2 != odd) m = r + 1;
        } else if (r % (2 * f) != (odd ? f : 0)) {
            // An even R needs a multiple of 2f, an odd R an odd multiple of f. With f = 4 and m =
            // 50, an even R gives 7 * 8 = 56 and an odd R gives 6 * 8 + 4 = 52. Neither form goes
            // below m.
            m = odd ? roundHalfUp(m / (2 * f)) * 2 * f + f : std::ceil(m / (2 * f)) * 2 * f;
        }
        M->data[k] = m;
        // The maximum is defined by the Nyquist and top-channel counts, as in dvcqtupdateM, so
        // changes elsewhere leave it and the stride alone.
        if (m != before && (k == h || k == top) && m > *maxM_in_out) {
            *maxM_in_out = static_cast<int>(roundHalfUp(m));
            if (stride_out != nullptr) *stride_out = static_cast<double>(R) / m;
        }
    }
    return 1;
}

// Runs the whole setup in a fixed order: windows, rasterisation, parity correction, then
// normalisation, which needs the final counts. The caller owns the three results on success; on
// failure they are released here.
int xcqtprepare(AxFFTRec *fft_record, int B, int reference_size, int min_window_length,
                AxCQTWindowFunc window_func, int flags, DVectors **g_out, LVector **shift_out,
                double min_freq, double max_freq, double gamma, double stride_in, double samp_freq,
                DVector **M_out, int *maxM_out, double *stride_out, AxCQTCallback callback, AxCQTRec *record,
                void *user_data, double *progress_out)
{
    if (fft_record == nullptr || g_out == nullptr || shift_out == nullptr || M_out == nullptr) return 0;
    // Done before anything else because rasterizePiecewise takes the logarithm of max_freq /
    // min_freq.
    if (max_freq <= min_freq) max_freq = samp_freq / 2;
    int fftl = axGetFFTSpecifiedLength(fft_record);
    DVectors *g = nullptr;
    LVector *shift = nullptr;
    DVector *M = nullptr, *factors = nullptr;
    auto fail = [&]() {
        freeBank(g, shift, M);
        xdvfree(factors);
        return 0;
    };
    if (!xnsgcqwin(B, fftl, window_func, &g, &shift, &M, callback, record, min_freq, max_freq, gamma,
                   samp_freq, user_data, progress_out))
        return 0;
    double stride = stride_in;
    int maxM = 0;
    int kept = dvcqtupdateM(M, reference_size, flags, &maxM, &stride, min_freq, max_freq);
    // Written before the strict check, so a refused caller still learns the nearest usable stride.
    if (stride_out != nullptr) *stride_out = stride;
    if (!kept && (flags & AX_CQT_STRICT_STRIDE)) {
        axWarning("The stride %g cannot be kept: %g is the nearest usable.\n", stride_in, stride);
        return fail();
    }
    axDebug(50, "xcqtprepare", "refsize = %ld, stride = %f\n", static_cast<long>(reference_size), stride);
    if (reference_size > 0) dvcqtcorrectM(M, reference_size, fftl, min_window_length, &maxM, &stride);
    report(callback, record, user_data, AX_CQT_REASON_M_FINAL, M);

    int h = M->length / 2;
    factors = xdvalloc(M->length);
    if (factors == nullptr) return fail();
    // Factors are worked out from DC to Nyquist and then mirrored, so a channel and its mirror are
    // scaled alike. In impulse mode, M = 64 with a window of 50 bins gives 2 * 64 / 50 = 2.56.
    for (int i = 0; i <= h; i++) {
        double f = 1;
        if (flags & AX_CQT_NORMALIZE_SINE)
            f = 2 * M->data[i] / fftl;
        else if (flags & AX_CQT_NORMALIZE_IMPULSE)
            f = 2 * M->data[i] / g->vector[i]->length;
        factors->data[i] = f;
    }
    mirror(factors, h);
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 96)) return fail();
    report(callback, record, user_data, AX_CQT_REASON_NORMALIZATION, factors);
    for (int i = 0; i < g->num_vector; i++) {
        dvscoper(g->vector[i], "*", factors->data[i]);
        report(callback, record, user_data, AX_CQT_REASON_WINDOW_NORMALIZED, &i, g->vector[i]);
    }
    if (!progress(callback, record, user_data, AX_CQT_REASON_SETUP_PROGRESS, 97)) return fail();
    report(callback, record, user_data, AX_CQT_REASON_WINDOW_LIST, g);
    xdvfree(factors);
    *g_out = g;
    *shift_out = shift;
    *M_out = M;
    if (maxM_out != nullptr) *maxM_out = maxM;
    if (stride_out != nullptr) *stride_out = stride;
    if (progress_out != nullptr) *progress_out = 98;
    return 1;
}

// Running sum of the shifts less the first one, which puts window 0 at bin 0: shifts 10, 10, 20
// give positions 0, 10, 30. The total keeps shift 0, so for shifts from shiftsOf it is the
// transform length.
int cqtcalcposit(LVector *shift, LVector **posit_out, int *Ls_out)
{
    if (shift == nullptr || shift->length < 1 || posit_out == nullptr) return 0;
    LVector *posit = xlvalloc(shift->length);
    if (posit == nullptr) return 0;
    int64_t sum = 0;
    for (int i = 0; i < shift->length; i++) {
        sum += shift->data[i];
        posit->data[i] = static_cast<int32_t>(sum - shift->data[0]);
    }
    *posit_out = posit;
    if (Ls_out != nullptr) *Ls_out = static_cast<int>(sum);
    return 1;
}

// Counts the leading windows whose lower edge is at or below the Nyquist bin and stops at the
// first one beyond it, so it relies on ascending positions.
int cqtcountbins(DVectors *g, LVector *posit, int fftl)
{
    if (g == nullptr || posit == nullptr) return 0;
    int n = std::min(g->num_vector, posit->length), count = 0;
    while (count < n && posit->data[count] - g->vector[count]->length / 2 <= fftl / 2) count++;
    return count;
}

// Adds M_i times the squared window to the bins it covers, wrapping at both ends. The returned
// bins run from the lower edge upwards, not in the centred layout: position 0 with 4 points and
// fftl = 1024 gives 1022, 1023, 0, 1. The caller frees them.
DVector *xaxAddCQTWindowToDiagonal(DVector *diagonal, DVector *g_i, int posit_i, double M_i, int fftl)
{
    if (diagonal == nullptr || g_i == nullptr || fftl < 1 || diagonal->length < fftl) return nullptr;
    int n = g_i->length, half = n / 2;
    DVector *result = xdvalloc(n);
    if (result == nullptr) return nullptr;
    for (int j = 0; j < n; j++) {
        double v = g_i->data[centredIndex(j - half, n)];
        int bin = axFloorModInt(posit_i + j - half, fftl);
        diagonal->data[bin] += M_i * v * v;
        result->data[j] = bin;
    }
    return result;
}

// Divides each element by the diagonal at the bin it falls on and keeps the centred layout. The
// diagonal must be complete and non-zero there, which xdvsnsdual checks beforehand.
DVector *xaxGetCQTDualWindow(DVector *g_i, DVector *diagonal, int posit_i, int fftl)
{
    if (g_i == nullptr || diagonal == nullptr || fftl < 1 || diagonal->length < fftl) return nullptr;
    int n = g_i->length, half = n / 2;
    DVector *dual = xdvalloc(n);
    if (dual == nullptr) return nullptr;
    for (int j = 0; j < n; j++) {
        int c = centredIndex(j - half, n);
        dual->data[c] = g_i->data[c] / diagonal->data[axFloorModInt(posit_i + j - half, fftl)];
    }
    return dual;
}

// Works in two passes, because a bin's divisor is known only after all windows overlapping it have
// been added. On a failure after the argument check, progress_out receives -2. The caller owns the
// returned list.
DVectors *xdvsnsdual(DVectors *g, LVector *shift, LVector *posit, DVector *M, int fftl,
                     AxCQTCallback callback, AxCQTRec *record, void *user_data, double *progress_out)
{
    (void)shift;
    if (g == nullptr || posit == nullptr || M == nullptr || fftl < 1 || posit->length < g->num_vector ||
        M->length < g->num_vector)
        return nullptr;
    DVector *diagonal = xdvalloc(fftl);
    DVectors *duals = xdvsalloc(g->num_vector);
    auto fail = [&](double p) {
        xdvfree(diagonal);
        xdvsfree(duals);
        if (progress_out != nullptr) *progress_out = p;
        return nullptr;
    };
    if (diagonal == nullptr || duals == nullptr) return fail(-2);
    // The diagonal is accumulated, so it has to start from zero.
    memset(diagonal->data, 0, sizeof(double) * fftl);
    for (int i = 0; i < g->num_vector; i++)
        xdvfree(xaxAddCQTWindowToDiagonal(diagonal, g->vector[i], posit->data[i], roundedM(M, i), fftl));
    if (!progress(callback, record, user_data, AX_CQT_REASON_INVERSE_PROGRESS, 3)) return fail(-2);
    report(callback, record, user_data, AX_CQT_REASON_DUAL_DIAGONAL, diagonal);
    // A bin that no window covers is lost in the analysis: the frame has no
    // dual, and dividing by its zero would only spread NaN.
    for (int b = 0; b < fftl; b++)
        if (!(diagonal->data[b] > 0) || !std::isfinite(diagonal->data[b])) {
            axWarning("The CQT frame is not invertible: no window covers frequency bin %d.\n", b);
            return fail(-2);
        }
    double percent = 3, reported = 3, step = 16.5 / g->num_vector;
    for (int i = 0; i < g->num_vector; i++) {
        duals->vector[i] = xaxGetCQTDualWindow(g->vector[i], diagonal, posit->data[i], fftl);
        if (duals->vector[i] == nullptr) return fail(-2);
        report(callback, record, user_data, AX_CQT_REASON_DUAL_WINDOW, &i, duals->vector[i]);
        percent += step;
        if (percent - reported >= 1) {
            reported = std::floor(percent);
            if (!progress(callback, record, user_data, AX_CQT_REASON_INVERSE_PROGRESS,
                          static_cast<int>(reported)))
                return fail(-2);
        }
    }
    if (!progress(callback, record, user_data, AX_CQT_REASON_INVERSE_PROGRESS, 20)) return fail(-2);
    report(callback, record, user_data, AX_CQT_REASON_DUAL_LIST, duals);
    xdvfree(diagonal);
    if (progress_out != nullptr) *progress_out = 20;
    return duals;
}
