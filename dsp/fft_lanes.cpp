// The real transform of fft_radix2.cpp for 128 to 4096 points, run on
// vectors whose lanes are separate signals. Each step below is the step of
// the one-signal kernel, written with the same sums in the same order:
// the split of the pairs into bit-reversed order through the first stage,
// the fused radix-4 stages on the twiddle table, and the packing of the
// half-length spectrum. A lane sees only IEEE operations on its own values
// (the build fuses no multiply-add), so it gets the one-signal bits at any
// vector width.

#include "dsp/fft_lanes.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/cpu_lanes.h"
#include "dsp/fft.h"
#include "dsp/fft_kernel.h"

namespace {

using namespace axdsp;

// Lengths 2^7 .. 2^12 take the split, bit-reversed path of the one-signal
// kernel, whose half-length transform fits one cache block.
constexpr int kLeastOrder = 7;
// Order 12 means 4096 real values and a half-length transform of 2048 complex points. Orders up to
// here also stay below kTableOrder, so each stage can read its twiddles from the shared table.
constexpr int kGreatestOrder = 12;

using Lanes2 = double __attribute__((vector_size(16)));
using Lanes4 = double __attribute__((vector_size(32)));
using Lanes8 = double __attribute__((vector_size(64)));

// The steps are always inlined into the entry of their width, so that a
// vector never crosses a function boundary and how one is passed (which
// would depend on the instruction set) never matters.
#define AX_LANE_STEP [[gnu::always_inline]] inline
#pragma GCC diagnostic ignored "-Wpsabi"

// Lanes in V, one double per lane: 2, 4 or 8. It is also the distance in doubles between
// successive points of a lane array.
template <class V> constexpr int kWidth = static_cast<int>(sizeof(V) / sizeof(double));

template <class V> AX_LANE_STEP V load(const double *p)
{
    // Going through memcpy puts no alignment demand on p. Dereferencing a V pointer would require
    // the vector's full alignment, up to 64 bytes, which an array of doubles does not promise.
    V v;
    memcpy(&v, p, sizeof v);
    return v;
}

template <class V> AX_LANE_STEP void store(double *p, const V &v) { memcpy(p, &v, sizeof v); }

template <class V> AX_LANE_STEP V splat(double value)
{
    // In the compiler's vector extension a scalar operand is spread over all lanes, so the
    // addition fills each lane with value.
    const V zero = {};
    return zero + value;
}

// Point k of a lane array.
template <class V> AX_LANE_STEP double *at(double *base, int64_t k) { return base + k * kWidth<V>; }
template <class V> AX_LANE_STEP const double *at(const double *base, int64_t k)
{
    return base + k * kWidth<V>;
}

// splitReversedFirst: the 2^q pairs of data into zr, zi in bit-reversed
// order through the first stage (radix 2 for odd q, spans 2 and 4 for even).
template <class V, int kRadix>
AX_LANE_STEP void splitReversedFirst(const double *data, double *zr, double *zi, int q)
{
    // rev3 reverses three bits. The low three bits of k become the top three of j, and rh holds
    // the reversed remaining bits. For m = 64, k = 9 has low = 1 and high = 1, so j = 4 * 8 + 4 =
    // 36, which is 001001 reversed to 100100.
    static constexpr int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int m = 1 << q, eighth = m >> 3, half = m / 2, quarter = m / 4;
    int rh = 0;
    // Each pass takes 8 * kRadix pairs, so m must be at least that large or the loop would do
    // nothing. The least order, 7, gives m = 64 with radix 4 and therefore two passes.
    for (int high = 0; high < m / kRadix / 8; high++) {
        for (int low = 0; low < 8; low++) {
            const int k = 8 * high + low, j = rev3[low] * eighth + rh;
            const V a0r = load<V>(at<V>(data, 2 * k)), a0i = load<V>(at<V>(data, 2 * k + 1));
            const V a1r = load<V>(at<V>(data, 2 * (k + half))),
                    a1i = load<V>(at<V>(data, 2 * (k + half) + 1));
            // Adding half to k sets its top bit, which reversed is bit 0 of the target. The two
            // inputs of a butterfly therefore land side by side at j and j + 1, and the stage with
            // twiddle 1 can be done while copying.
            if constexpr (kRadix == 2) {
                store(at<V>(zr, j), a0r + a1r), store(at<V>(zi, j), a0i + a1i);
                store(at<V>(zr, j + 1), a0r - a1r), store(at<V>(zi, j + 1), a0i - a1i);
            } else {
                // The input at k + quarter belongs at j + 2 and the one at k + half + quarter at j
                // + 3, so four adjacent outputs take two stages in one go.
                const V a2r = load<V>(at<V>(data, 2 * (k + quarter)));
                const V a2i = load<V>(at<V>(data, 2 * (k + quarter) + 1));
                const V a3r = load<V>(at<V>(data, 2 * (k + half + quarter)));
                const V a3i = load<V>(at<V>(data, 2 * (k + half + quarter) + 1));
                const V b0r = a0r + a1r, b0i = a0i + a1i, b1r = a0r - a1r, b1i = a0i - a1i;
                const V b2r = a2r + a3r, b2i = a2i + a3i, b3r = a2r - a3r, b3i = a2i - a3i;
                store(at<V>(zr, j), b0r + b2r), store(at<V>(zi, j), b0i + b2i);
                store(at<V>(zr, j + 2), b0r - b2r), store(at<V>(zi, j + 2), b0i - b2i);
                // The second stage's twiddle here is -i, and -i * (b3r + i b3i) = b3i - i b3r. The
                // product is thus an exchange of parts and a sign, with no multiplication.
                store(at<V>(zr, j + 1), b1r + b3i), store(at<V>(zi, j + 1), b1i - b3r);
                store(at<V>(zr, j + 3), b1r - b3i), store(at<V>(zi, j + 3), b1i + b3r);
            }
        }
        // Adds one to rh with the carry running downwards from the top bit, which keeps rh the bit
        // reversal of high. With eighth = 16 it goes 0, 8, 4, 12, 2 and so on.
        int bit = eighth >> 1;
        while (bit > 0 && (rh & bit)) {
            rh ^= bit;
            bit >>= 1;
        }
        rh |= bit;
    }
}

// radix4Block over every block of 4h points: spans 2h and 4h together.
template <class V>
AX_LANE_STEP void radix4Stage(double *re, double *im, int n, int h, const double *ur_tab,
                              const double *ui_tab, const double *wr_tab, const double *wi_tab)
{
    // On entry each run of h points is a finished transform; on exit each run of 4h is. The u
    // twiddles, e^(-i pi j / h), join runs into 2h, and the w twiddles, e^(-i pi j / (2h)), join
    // those into 4h.
    for (int b = 0; b < n; b += 4 * h) {
        for (int j = 0; j < h; j++) {
            const V ur = splat<V>(ur_tab[j]), ui = splat<V>(ui_tab[j]);
            const V wr = splat<V>(wr_tab[j]), wi = splat<V>(wi_tab[j]);
            double *r0 = at<V>(re, b + j), *i0 = at<V>(im, b + j);
            double *r1 = at<V>(re, b + h + j), *i1 = at<V>(im, b + h + j);
            double *r2 = at<V>(re, b + 2 * h + j), *i2 = at<V>(im, b + 2 * h + j);
            double *r3 = at<V>(re, b + 3 * h + j), *i3 = at<V>(im, b + 3 * h + j);
            // All four points are loaded before any store, because the results go back to the same
            // places.
            const V a0r = load<V>(r0), a0i = load<V>(i0), a1r = load<V>(r1), a1i = load<V>(i1);
            const V a2r = load<V>(r2), a2i = load<V>(i2), a3r = load<V>(r3), a3i = load<V>(i3);
            const V t1r = a1r * ur - a1i * ui, t1i = a1r * ui + a1i * ur;
            const V t3r = a3r * ur - a3i * ui, t3i = a3r * ui + a3i * ur;
            const V b0r = a0r + t1r, b0i = a0i + t1i, b1r = a0r - t1r, b1i = a0i - t1i;
            const V b2r = a2r + t3r, b2i = a2i + t3i, b3r = a2r - t3r, b3i = a2i - t3i;
            const V vr = b2r * wr - b2i * wi, vi = b2r * wi + b2i * wr;
            const V pr = b3r * wr - b3i * wi, pi = b3r * wi + b3i * wr;
            store(r0, b0r + vr), store(i0, b0i + vi);
            store(r2, b0r - vr), store(i2, b0i - vi);
            // Points h + j of the second stage need the twiddle of j + h, which is -i times w.
            // Reusing p with its parts exchanged and one sign turned gives that product without
            // another table entry.
            store(r1, b1r + pi), store(i1, b1i - pr);
            store(r3, b1r - pi), store(i3, b1i + pr);
        }
    }
}

// splitToPacked: the real spectrum from the half-length complex one.
template <class V>
AX_LANE_STEP void splitToPacked(const double *zr, const double *zi, double *data, int m, const double *tre,
                                const double *tim)
{
    // With Z the half-length spectrum, p + iq is the spectrum of the even-numbered samples and r +
    // is that of the odd-numbered ones, both from Z[k] and Z[m - k]. Then X[k] = (p + iq) + w(r +
    // is), and X[m - k] is the conjugate of the same expression with a minus. One pass thus fills
    // two bins, and k stops short of m / 2, where both would be the same bin.
    const double h = -0.5;
    for (int k = 1; k < m / 2; k++) {
        const V wr = splat<V>(tre[k]), wi = splat<V>(tim[k]);
        const V a = load<V>(at<V>(zr, k)), b = load<V>(at<V>(zi, k));
        const V c = load<V>(at<V>(zr, m - k)), e = load<V>(at<V>(zi, m - k));
        const V p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
        store(at<V>(data, 2 * k), p + wr * r - wi * s);
        store(at<V>(data, 2 * k + 1), q + wr * s + wi * r);
        store(at<V>(data, 2 * (m - k)), p - wr * r + wi * s);
        store(at<V>(data, 2 * (m - k) + 1), -q + wr * s + wi * r);
    }
    const V zr0 = load<V>(zr), zi0 = load<V>(zi);
    // At k = m / 2 the twiddle is -i and X is simply the conjugate of Z[m / 2]. Its pair starts at
    // 2 * (m / 2) = m.
    store(at<V>(data, m), load<V>(at<V>(zr, m / 2)));
    store(at<V>(data, m + 1), -load<V>(at<V>(zi, m / 2)));
    // Bins 0 and m are both purely real, so they share the first two places of the packed layout.
    store(at<V>(data, 0), zr0 + zi0);
    store(at<V>(data, 1), zr0 - zi0);
}

// The amplitudes of the real spectrum straight from the half-length complex
// one: each bin's sums as splitToPacked makes them, then its amplitude as
// halfAmplitude takes it from the packed spectrum.
template <class V> AX_LANE_STEP V amplitudeOf(const V &re, const V &im)
{
    const V power = re * re + im * im;
    V amplitude;
    // The square root is taken lane by lane, as the vector types have no operator for it. IEEE
    // square roots are correctly rounded, so the result does not depend on how the loop is
    // compiled.
    for (int l = 0; l < kWidth<V>; l++) amplitude[l] = std::sqrt(power[l]);
    return amplitude;
}

// Fills m + 1 bins of out and leaves the signal alone. For n = 128, m = 64: the loop writes bins 1
// to 31 and 63 down to 33, and the lines after it write 32, 0 and 64. The sums must stay in step
// with splitToPacked, or the two routes would stop agreeing in their last bits.
template <class V>
AX_LANE_STEP void splitToAmplitude(const double *zr, const double *zi, double *out, int m, const double *tre,
                                   const double *tim)
{
    const double h = -0.5;
    for (int k = 1; k < m / 2; k++) {
        const V wr = splat<V>(tre[k]), wi = splat<V>(tim[k]);
        const V a = load<V>(at<V>(zr, k)), b = load<V>(at<V>(zi, k));
        const V c = load<V>(at<V>(zr, m - k)), e = load<V>(at<V>(zi, m - k));
        const V p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
        store(at<V>(out, k), amplitudeOf<V>(p + wr * r - wi * s, q + wr * s + wi * r));
        store(at<V>(out, m - k), amplitudeOf<V>(p - wr * r + wi * s, -q + wr * s + wi * r));
    }
    const V zr0 = load<V>(zr), zi0 = load<V>(zi);
    store(at<V>(out, m / 2), amplitudeOf<V>(load<V>(at<V>(zr, m / 2)), -load<V>(at<V>(zi, m / 2))));
    // Both end bins are real, so their amplitude is the absolute value, which is exact where
    // squaring and taking the root could round or overflow.
    const V dc = zr0 + zi0, nyquist = zr0 - zi0;
    for (int l = 0; l < kWidth<V>; l++) {
        at<V>(out, 0)[l] = std::fabs(dc[l]);
        at<V>(out, m)[l] = std::fabs(nyquist[l]);
    }
}

// The scratch of the half-length transform, per thread.
double *scratch(size_t count)
{
    // The buffer grows to the largest request of its thread and keeps old contents, so users must
    // write before they read. The largest request here is 2 * 2048 * 8 = 32768 doubles. A later,
    // larger request may move it, so the pointer is not to be kept between calls.
    thread_local std::vector<double> buffer;
    if (buffer.size() < count) buffer.resize(count);
    return buffer.data();
}

// The half-length complex transform of the pairs of data into zr, zi.
template <class V> AX_LANE_STEP void halfTransform(const double *data, int order, double *zr, double *zi)
{
    // The n real values are read as m = n / 2 complex points, even-numbered samples as real parts
    // and odd-numbered ones as imaginary parts. An odd q leaves one stage over after the fused
    // pairs, which the radix 2 start absorbs.
    const int q = order - 1, m = 1 << q;
    if (q & 1)
        splitReversedFirst<V, 2>(data, zr, zi, q);
    else
        splitReversedFirst<V, 4>(data, zr, zi, q);
    const Twiddles *stages = twiddleTable(q);
    // h starts at the span the first step has finished and each stage multiplies it by 4, so the
    // last one ends exactly at m. Order 7 (m = 64) runs h = 4, 16; order 8 (m = 128) runs h = 2,
    // 8, 32. The table keeps the twiddles of span 2h from entry h on, hence the offsets h and 2h.
    for (int h = q & 1 ? 2 : 4; 4 * h <= m; h *= 4)
        radix4Stage<V>(zr, zi, m, h, stages->re + h, stages->im + h, stages->re + 2 * h, stages->im + 2 * h);
}

// Working in place is possible because halfTransform has read all of data into zr and zi before
// splitToPacked writes any of it. zr and zi must not overlap data.
template <class V> AX_LANE_STEP void realTransform(double *data, int order, double *zr, double *zi)
{
    const int m = 1 << (order - 1);
    halfTransform<V>(data, order, zr, zi);
    // The packing needs e^(-i pi k / m), one level finer than the half-length stages, so it takes
    // the table of the full order from entry m on.
    const Twiddles *real = twiddleTable(order);
    splitToPacked<V>(zr, zi, data, m, real->re + m, real->im + m);
}

// Same path as realTransform, but the last step writes bins to out, so data is never stored to.
template <class V>
AX_LANE_STEP void amplitudeTransform(const double *data, double *out, int order, double *zr, double *zi)
{
    const int m = 1 << (order - 1);
    halfTransform<V>(data, order, zr, zi);
    const Twiddles *real = twiddleTable(order);
    splitToAmplitude<V>(zr, zi, out, m, real->re + m, real->im + m);
}

// evenHalfPower's amplitudes, lane by lane.
template <class V> AX_LANE_STEP void halfAmplitude(const double *data, double *out, int n)
{
    // The packed pair of bin k is at 2k and 2k + 1. Places 0 and 1 hold bins 0 and n / 2 and are
    // read last, after out's point 1 may have been written, so out must not share storage with
    // data. For n = 2 the loop is empty and just those two bins are made.
    const int half = n / 2;
    for (int k = 1; k < half; k++) {
        const V re = load<V>(at<V>(data, 2 * k)), im = load<V>(at<V>(data, 2 * k + 1));
        const V power = re * re + im * im;
        V amplitude;
        for (int l = 0; l < kWidth<V>; l++) amplitude[l] = std::sqrt(power[l]);
        store(at<V>(out, k), amplitude);
    }
    for (int l = 0; l < kWidth<V>; l++) {
        at<V>(out, 0)[l] = std::fabs(at<V>(data, 0)[l]);
        at<V>(out, half)[l] = std::fabs(at<V>(data, 1)[l]);
    }
}

// The 8 x 8 block whose rows are r into its columns, in place.
AX_LANE_STEP void transpose8(Lanes8 r[8])
{
    // Three rounds of shuffles exchange single values, then pairs, then halves; indices 8 to 15
    // pick from the second operand. The value at row 5, column 2 goes to t[4][3], then u[6][1],
    // and ends at r[2][5].
    Lanes8 t[8], u[8];
    for (int a = 0; a < 8; a += 2) {
        t[a] = __builtin_shufflevector(r[a], r[a + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        t[a + 1] = __builtin_shufflevector(r[a], r[a + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int a = 0; a < 8; a += 4) {
        for (int b = 0; b < 2; b++) {
            u[a + b] = __builtin_shufflevector(t[a + b], t[a + b + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[a + b + 2] = __builtin_shufflevector(t[a + b], t[a + b + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    }
    for (int b = 0; b < 4; b++) {
        r[b] = __builtin_shufflevector(u[b], u[b + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[b + 4] = __builtin_shufflevector(u[b], u[b + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Turns separate frames into the lane layout that the transforms read, multiplying by the window
// on the way.
template <class V>
AX_LANE_STEP void windowInLanes(const double *const *frames, const double *window, int length, int n,
                                double *out)
{
    constexpr int kLanes = kWidth<V>;
    // The stores below may alias the caller's pointers as far as the
    // compiler knows: copied, they stay in registers.
    const double *starts[kLanes];
    for (int l = 0; l < kLanes; l++) starts[l] = frames[l];
    int i = 0;
    // Eight samples from each of eight frames form the rows of a block. After the transpose r[j]
    // holds sample i + j of all lanes and takes a single window factor. With length = 20 the
    // blocks cover 0 to 15 and the loop below does 16 to 19; narrower widths use that loop
    // throughout.
    if constexpr (kLanes == 8) {
        for (; i + 8 <= length; i += 8) {
            Lanes8 r[8];
            for (int l = 0; l < 8; l++) r[l] = load<Lanes8>(starts[l] + i);
            transpose8(r);
            for (int j = 0; j < 8; j++) store(at<V>(out, i + j), r[j] * splat<Lanes8>(window[i + j]));
        }
    }
    for (; i < length; i++)
        for (int l = 0; l < kLanes; l++) at<V>(out, i)[l] = starts[l][i] * window[i];
    // Zero padding up to n. Neither the frames nor the window are read past length.
    for (; i < n; i++) store(at<V>(out, i), splat<V>(0.0));
}

// The way back from lanes to separate arrays: the same transpose turns eight points of all lanes
// into eight successive values of each lane.
template <class V> AX_LANE_STEP void lanesToFloats(const double *data, int count, float *const *frames)
{
    constexpr int kLanes = kWidth<V>;
    // As in windowInLanes: the pointers in registers, not read after each store.
    float *outs[kLanes];
    for (int l = 0; l < kLanes; l++) outs[l] = frames[l];
    int k = 0;
    if constexpr (kLanes == 8) {
        using Floats8 = float __attribute__((vector_size(32)));
        for (; k + 8 <= count; k += 8) {
            Lanes8 r[8];
            for (int j = 0; j < 8; j++) r[j] = load<Lanes8>(at<V>(data, k + j));
            transpose8(r);
            for (int l = 0; l < 8; l++) {
                // A lane without a destination is still transposed with its block; just the store
                // is left out. This lets a batch with fewer signals than lanes pass NULL for the
                // spare ones.
                if (outs[l] == nullptr) continue;
                const Floats8 f = __builtin_convertvector(r[l], Floats8);
                memcpy(outs[l] + k, &f, sizeof f);
            }
        }
    }
    for (; k < count; k++)
        for (int l = 0; l < kLanes; l++)
            if (outs[l] != nullptr) outs[l][k] = static_cast<float>(at<V>(data, k)[l]);
}

#undef AX_LANE_STEP

// The two-lane entries carry no target attribute and run on the instruction set the whole build
// assumes.
void realTransform2(double *data, int order, double *zr, double *zi)
{
    realTransform<Lanes2>(data, order, zr, zi);
}

void halfAmplitude2(const double *data, double *out, int n) { halfAmplitude<Lanes2>(data, out, n); }

void amplitudeTransform2(const double *data, double *out, int order, double *zr, double *zi)
{
    amplitudeTransform<Lanes2>(data, out, order, zr, zi);
}

void windowInLanes2(const double *const *starts, const double *window, int length, int n, double *out)
{
    windowInLanes<Lanes2>(starts, window, length, n, out);
}

void lanesToFloats2(const double *data, int count, float *const *outs)
{
    lanesToFloats<Lanes2>(data, count, outs);
}

#if defined(__x86_64__)
// The target attribute lets this one function use AVX2 while the rest of the build does not.
// Calling it on a processor without AVX2 would hit an illegal instruction, so the public functions
// check knownLanes first.
__attribute__((target("avx2"))) void windowInLanes4(const double *const *starts, const double *window,
                                                    int length, int n, double *out)
{
    windowInLanes<Lanes4>(starts, window, length, n, out);
}

__attribute__((target("avx512f"))) void windowInLanes8(const double *const *starts, const double *window,
                                                       int length, int n, double *out)
{
    windowInLanes<Lanes8>(starts, window, length, n, out);
}

__attribute__((target("avx2"))) void lanesToFloats4(const double *data, int count, float *const *outs)
{
    lanesToFloats<Lanes4>(data, count, outs);
}

__attribute__((target("avx512f"))) void lanesToFloats8(const double *data, int count, float *const *outs)
{
    lanesToFloats<Lanes8>(data, count, outs);
}

__attribute__((target("avx2"))) void realTransform4(double *data, int order, double *zr, double *zi)
{
    realTransform<Lanes4>(data, order, zr, zi);
}

// AVX-512F brings fused multiply-add instructions with it, so the agreement of bits between widths
// depends here on the build keeping contraction off.
__attribute__((target("avx512f"))) void realTransform8(double *data, int order, double *zr, double *zi)
{
    realTransform<Lanes8>(data, order, zr, zi);
}

__attribute__((target("avx2"))) void amplitudeTransform4(const double *data, double *out, int order,
                                                         double *zr, double *zi)
{
    amplitudeTransform<Lanes4>(data, out, order, zr, zi);
}

__attribute__((target("avx512f"))) void amplitudeTransform8(const double *data, double *out, int order,
                                                            double *zr, double *zi)
{
    amplitudeTransform<Lanes8>(data, out, order, zr, zi);
}

__attribute__((target("avx2"))) void halfAmplitude4(const double *data, double *out, int n)
{
    halfAmplitude<Lanes4>(data, out, n);
}

__attribute__((target("avx512f"))) void halfAmplitude8(const double *data, double *out, int n)
{
    halfAmplitude<Lanes8>(data, out, n);
}
#endif

// 2, 4 or 8 lanes, as wide as the processor takes.
bool knownLanes(int lanes)
{
    // A width below the processor's widest is accepted too, so a caller may use 4 or 2 lanes for
    // the last few signals.
    return (lanes == 2 || lanes == 4 || lanes == 8) && lanes <= axWidestDoubleLanes();
}

} // namespace

int axRealFFTLanes(const AxFFTRec *rec)
{
    // The order is range-checked before the shift, which keeps 1 << order defined. The batch must
    // be 1 because the lanes take the place of batch items, which a record lays out one after
    // another instead.
    if (rec == nullptr || rec->plugin != nullptr || rec->batch != 1 || rec->fftl != rec->fftl_specified ||
        rec->order < kLeastOrder || rec->order > kGreatestOrder || rec->fftl != (1 << rec->order))
        return 0;
    return axWidestDoubleLanes();
}

int axExecRealFFTInLanes(const AxFFTRec *rec, double *data, int lanes)
{
    // A NULL record is refused through axRealFFTLanes returning 0.
    if (data == nullptr || axRealFFTLanes(rec) == 0 || !knownLanes(lanes)) return 0;
    // One half-length array holds fftl / 2 points of `lanes` values, and zr and zi share one
    // scratch block. For 1024 points in 4 lanes, half is 2048 and zi starts 2048 doubles after zr.
    const size_t half = static_cast<size_t>(rec->fftl / 2) * static_cast<size_t>(lanes);
    double *zr = scratch(2 * half), *zi = zr + half;
#if defined(__x86_64__)
    if (lanes == 8) {
        realTransform8(data, rec->order, zr, zi);
        return 1;
    }
    if (lanes == 4) {
        realTransform4(data, rec->order, zr, zi);
        return 1;
    }
#endif
    // Off x86-64 this is the sole path compiled, so it relies on axWidestDoubleLanes reporting no
    // more than 2 there.
    realTransform2(data, rec->order, zr, zi);
    return 1;
}

// amplitudes needs room for (fftl / 2 + 1) * lanes values, one point more per lane than half the
// signal.
int axExecRealFFTAmplitudeInLanes(const AxFFTRec *rec, const double *data, double *amplitudes, int lanes)
{
    if (data == nullptr || amplitudes == nullptr || axRealFFTLanes(rec) == 0 || !knownLanes(lanes)) return 0;
    const size_t half = static_cast<size_t>(rec->fftl / 2) * static_cast<size_t>(lanes);
    double *zr = scratch(2 * half), *zi = zr + half;
#if defined(__x86_64__)
    if (lanes == 8) {
        amplitudeTransform8(data, amplitudes, rec->order, zr, zi);
        return 1;
    }
    if (lanes == 4) {
        amplitudeTransform4(data, amplitudes, rec->order, zr, zi);
        return 1;
    }
#endif
    amplitudeTransform2(data, amplitudes, rec->order, zr, zi);
    return 1;
}

int axRealFFTToHalfAmplitudeInLanes(const double *data, double *out, int n, int lanes)
{
    // No record is involved, so any even n will do, powers of two or not; the length limits of the
    // transforms do not apply.
    if (data == nullptr || out == nullptr || n < 2 || n % 2 != 0 || !knownLanes(lanes)) return 0;
#if defined(__x86_64__)
    if (lanes == 8) {
        halfAmplitude8(data, out, n);
        return 1;
    }
    if (lanes == 4) {
        halfAmplitude4(data, out, n);
        return 1;
    }
#endif
    halfAmplitude2(data, out, n);
    return 1;
}

int axWindowInLanes(const double *const *starts, const double *window, int length, int n, int lanes,
                    double *out)
{
    // A length of 0 is accepted and gives frames of zeros; a length above n is refused, as the
    // samples would run past out.
    if (starts == nullptr || window == nullptr || out == nullptr || length < 0 || n < length ||
        !knownLanes(lanes))
        return 0;
    // Every lane is read, so each needs a frame. Unlike axLanesToFloats, spare lanes cannot be
    // NULL here and have to point at some readable frame.
    for (int l = 0; l < lanes; l++)
        if (starts[l] == nullptr) return 0;
#if defined(__x86_64__)
    if (lanes == 8) {
        windowInLanes8(starts, window, length, n, out);
        return 1;
    }
    if (lanes == 4) {
        windowInLanes4(starts, window, length, n, out);
        return 1;
    }
#endif
    windowInLanes2(starts, window, length, n, out);
    return 1;
}

int axLanesToFloats(const double *data, int count, int lanes, float *const *outs)
{
    // A count of 0 succeeds and writes nothing. The single entries of outs are not checked here,
    // since NULL among them means a lane to skip.
    if (data == nullptr || outs == nullptr || count < 0 || !knownLanes(lanes)) return 0;
#if defined(__x86_64__)
    if (lanes == 8) {
        lanesToFloats8(data, count, outs);
        return 1;
    }
    if (lanes == 4) {
        lanesToFloats4(data, count, outs);
        return 1;
    }
#endif
    lanesToFloats2(data, count, outs);
    return 1;
}
