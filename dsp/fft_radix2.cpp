// The radix-2 kernels. Stages are fused in pairs (two radix-2 stages done in
// registers, the same butterflies as one stage after the other), the blocks
// are the outer loop and the contiguous run of twiddles the inner one, and
// the twiddles come from the shared double table instead of a recurrence.

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "dsp/fft_core.h"
#include "dsp/fft_kernel.h"

namespace axdsp {
namespace {

template <class T, int S> void bitReverseSimple(T *re, T *im, int n)
{
    int j = 0;
    for (int i = 0; i < n - 1; i++) {
        if (i < j) {
            std::swap(re[S * i], re[S * j]);
            std::swap(im[S * i], im[S * j]);
        }
        int m = n >> 1;
        j ^= m;
        while (j < m) {
            m >>= 1;
            j ^= m;
        }
    }
}

int reverseBits(int value, int bits)
{
    int r = 0;
    for (int k = 0; k < bits; k++, value >>= 1) r = (r << 1) | (value & 1);
    return r;
}

// Bit reversal by tiles: index i = (a, b, c) with q-bit a and c goes to
// (rev c, rev b, rev a). For each pair of middle values b and rev b the two
// tiles of 2^q x 2^q elements are read into a buffer and written back
// exchanged, so that every access runs along 2^q neighbours instead of
// jumping by half the array, which thrashes the cache for long arrays.
template <class T, int S> void bitReverseTiles(T *part, int order, T *tile1, T *tile2)
{
    constexpr int q = 3, Q = 1 << q;
    int mid = order - 2 * q;
    int high = order - q;
    static constexpr int rev3[Q] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int b = 0; b < (1 << mid); b++) {
        int rb = reverseBits(b, mid);
        if (rb < b) continue;
        for (int a = 0; a < Q; a++)
            for (int c = 0; c < Q; c++) {
                tile1[a * Q + c] = part[S * ((static_cast<int64_t>(a) << high) | (b << q) | c)];
                if (rb != b) tile2[a * Q + c] = part[S * ((static_cast<int64_t>(a) << high) | (rb << q) | c)];
            }
        for (int c = 0; c < Q; c++)
            for (int a = 0; a < Q; a++) {
                part[S * ((static_cast<int64_t>(rev3[c]) << high) | (rb << q) | rev3[a])] = tile1[a * Q + c];
                if (rb != b)
                    part[S * ((static_cast<int64_t>(rev3[c]) << high) | (b << q) | rev3[a])] =
                        tile2[a * Q + c];
            }
    }
}

template <class T, int S> void bitReverse(T *re, T *im, int order)
{
    int n = 1 << order;
    if (order < 10) {
        bitReverseSimple<T, S>(re, im, n);
        return;
    }
    T tile1[64], tile2[64];
    bitReverseTiles<T, S>(re, order, tile1, tile2);
    bitReverseTiles<T, S>(im, order, tile1, tile2);
}

// The first stage of an odd order: span 2, twiddle 1.
template <class T, int S> void radix2First(T *__restrict re, T *__restrict im, int n)
{
    for (int i = 0; i < n; i += 2) {
        T ar = re[S * i], ai = im[S * i], br = re[S * (i + 1)], bi = im[S * (i + 1)];
        re[S * i] = ar + br, im[S * i] = ai + bi;
        re[S * (i + 1)] = ar - br, im[S * (i + 1)] = ai - bi;
    }
}

// Spans 2 and 4 together: no twiddle but -i.
template <class T, int S> void radix4First(T *__restrict re, T *__restrict im, int n)
{
    for (int i = 0; i < n; i += 4) {
        T a0r = re[S * i], a0i = im[S * i], a1r = re[S * (i + 1)], a1i = im[S * (i + 1)];
        T a2r = re[S * (i + 2)], a2i = im[S * (i + 2)], a3r = re[S * (i + 3)], a3i = im[S * (i + 3)];
        T b0r = a0r + a1r, b0i = a0i + a1i, b1r = a0r - a1r, b1i = a0i - a1i;
        T b2r = a2r + a3r, b2i = a2i + a3i, b3r = a2r - a3r, b3i = a2i - a3i;
        re[S * i] = b0r + b2r, im[S * i] = b0i + b2i;
        re[S * (i + 2)] = b0r - b2r, im[S * (i + 2)] = b0i - b2i;
        re[S * (i + 1)] = b1r + b3i, im[S * (i + 1)] = b1i - b3r;
        re[S * (i + 3)] = b1r - b3i, im[S * (i + 3)] = b1i + b3r;
    }
}

// One block of the fused stage: the four quarters of 4h points. Every
// pointer is its own restrict parameter so that the loop over j vectorises.
template <class T, int S>
inline void radix4Block(T *__restrict r0, T *__restrict i0, T *__restrict r1, T *__restrict i1,
                        T *__restrict r2, T *__restrict i2, T *__restrict r3, T *__restrict i3, int h,
                        const T *__restrict ur_tab, const T *__restrict ui_tab, const T *__restrict wr_tab,
                        const T *__restrict wi_tab)
{
    for (int j = 0; j < h; j++) {
        T ur = ur_tab[j], ui = ui_tab[j], wr = wr_tab[j], wi = wi_tab[j];
        T a0r = r0[S * j], a0i = i0[S * j], a1r = r1[S * j], a1i = i1[S * j];
        T a2r = r2[S * j], a2i = i2[S * j], a3r = r3[S * j], a3i = i3[S * j];
        T t1r = a1r * ur - a1i * ui, t1i = a1r * ui + a1i * ur;
        T t3r = a3r * ur - a3i * ui, t3i = a3r * ui + a3i * ur;
        T b0r = a0r + t1r, b0i = a0i + t1i, b1r = a0r - t1r, b1i = a0i - t1i;
        T b2r = a2r + t3r, b2i = a2i + t3i, b3r = a2r - t3r, b3i = a2i - t3i;
        T vr = b2r * wr - b2i * wi, vi = b2r * wi + b2i * wr;
        T pr = b3r * wr - b3i * wi, pi = b3r * wi + b3i * wr;
        r0[S * j] = b0r + vr, i0[S * j] = b0i + vi;
        r2[S * j] = b0r - vr, i2[S * j] = b0i - vi;
        r1[S * j] = b1r + pi, i1[S * j] = b1i - pr;
        r3[S * j] = b1r - pi, i3[S * j] = b1i + pr;
    }
}

// Spans 2h and 4h together. u = e^(-i pi j / h) serves the first pair of
// butterflies, w = e^(-i pi j / 2h) the second (and -i w for its odd half).
// clang cannot clone templates for several targets: its builds (the fuzz
// targets, ThreadSanitizer's) take the default code path only. Nor can a
// ThreadSanitizer build of GCC: the clones' resolver runs while the library
// is loaded, before the sanitizer's runtime is set up, and its
// instrumentation crashes the program there.
#if defined(__clang__) || defined(__SANITIZE_THREAD__)
#define AX_RADIX4_CLONES
#else
#define AX_RADIX4_CLONES __attribute__((target_clones("avx2", "default")))
#endif

template <class T, int S>
AX_RADIX4_CLONES void radix4Stage(T *re, T *im, int n, int h, const T *ur_tab, const T *ui_tab,
                                  const T *wr_tab, const T *wi_tab)
{
    for (int b = 0; b < n; b += 4 * h) {
        T *r0 = re + S * b, *i0 = im + S * b;
        radix4Block<T, S>(r0, i0, r0 + S * h, i0 + S * h, r0 + 2 * S * h, i0 + 2 * S * h, r0 + 3 * S * h,
                          i0 + 3 * S * h, h, ur_tab, ui_tab, wr_tab, wi_tab);
    }
}

// Spans 4 and 8 (h = 2) of the double split kernel. radix4Block's loop
// over j is two long there and does not vectorise; here the four lanes of
// a vector hold j = 0 and 1 of two neighbouring blocks of 8 points, and
// every lane does radix4Block's sums in its order, so the results are its
// bits. A last lone block goes through radix4Stage.
AX_RADIX4_CLONES void radix4Span2Stage(double *re, double *im, int n, const double *ur_tab,
                                       const double *ui_tab, const double *wr_tab, const double *wi_tab)
{
    typedef double V4 __attribute__((vector_size(32)));
    const V4 ur = {ur_tab[0], ur_tab[1], ur_tab[0], ur_tab[1]};
    const V4 ui = {ui_tab[0], ui_tab[1], ui_tab[0], ui_tab[1]};
    const V4 wr = {wr_tab[0], wr_tab[1], wr_tab[0], wr_tab[1]};
    const V4 wi = {wi_tab[0], wi_tab[1], wi_tab[0], wi_tab[1]};
    int b = 0;
    for (; b + 16 <= n; b += 16) {
        // rK and iK hold points b + K to b + K + 3; quarter q of the two
        // blocks is points b + 2q, b + 2q + 1, b + 8 + 2q and b + 9 + 2q.
        V4 r0, r4, r8, r12, i0, i4, i8, i12;
        std::memcpy(&r0, re + b, sizeof r0);
        std::memcpy(&r4, re + b + 4, sizeof r4);
        std::memcpy(&r8, re + b + 8, sizeof r8);
        std::memcpy(&r12, re + b + 12, sizeof r12);
        std::memcpy(&i0, im + b, sizeof i0);
        std::memcpy(&i4, im + b + 4, sizeof i4);
        std::memcpy(&i8, im + b + 8, sizeof i8);
        std::memcpy(&i12, im + b + 12, sizeof i12);
        V4 a0r = __builtin_shufflevector(r0, r8, 0, 1, 4, 5);
        V4 a1r = __builtin_shufflevector(r0, r8, 2, 3, 6, 7);
        V4 a2r = __builtin_shufflevector(r4, r12, 0, 1, 4, 5);
        V4 a3r = __builtin_shufflevector(r4, r12, 2, 3, 6, 7);
        V4 a0i = __builtin_shufflevector(i0, i8, 0, 1, 4, 5);
        V4 a1i = __builtin_shufflevector(i0, i8, 2, 3, 6, 7);
        V4 a2i = __builtin_shufflevector(i4, i12, 0, 1, 4, 5);
        V4 a3i = __builtin_shufflevector(i4, i12, 2, 3, 6, 7);
        V4 t1r = a1r * ur - a1i * ui, t1i = a1r * ui + a1i * ur;
        V4 t3r = a3r * ur - a3i * ui, t3i = a3r * ui + a3i * ur;
        V4 b0r = a0r + t1r, b0i = a0i + t1i, b1r = a0r - t1r, b1i = a0i - t1i;
        V4 b2r = a2r + t3r, b2i = a2i + t3i, b3r = a2r - t3r, b3i = a2i - t3i;
        V4 vr = b2r * wr - b2i * wi, vi = b2r * wi + b2i * wr;
        V4 pr = b3r * wr - b3i * wi, pi = b3r * wi + b3i * wr;
        V4 c0r = b0r + vr, c0i = b0i + vi, c2r = b0r - vr, c2i = b0i - vi;
        V4 c1r = b1r + pi, c1i = b1i - pr, c3r = b1r - pi, c3i = b1i + pr;
        r0 = __builtin_shufflevector(c0r, c1r, 0, 1, 4, 5);
        r8 = __builtin_shufflevector(c0r, c1r, 2, 3, 6, 7);
        r4 = __builtin_shufflevector(c2r, c3r, 0, 1, 4, 5);
        r12 = __builtin_shufflevector(c2r, c3r, 2, 3, 6, 7);
        i0 = __builtin_shufflevector(c0i, c1i, 0, 1, 4, 5);
        i8 = __builtin_shufflevector(c0i, c1i, 2, 3, 6, 7);
        i4 = __builtin_shufflevector(c2i, c3i, 0, 1, 4, 5);
        i12 = __builtin_shufflevector(c2i, c3i, 2, 3, 6, 7);
        std::memcpy(re + b, &r0, sizeof r0);
        std::memcpy(re + b + 4, &r4, sizeof r4);
        std::memcpy(re + b + 8, &r8, sizeof r8);
        std::memcpy(re + b + 12, &r12, sizeof r12);
        std::memcpy(im + b, &i0, sizeof i0);
        std::memcpy(im + b + 4, &i4, sizeof i4);
        std::memcpy(im + b + 8, &i8, sizeof i8);
        std::memcpy(im + b + 12, &i12, sizeof i12);
    }
    if (b < n) radix4Stage<double, 1>(re + b, im + b, n - b, 2, ur_tab, ui_tab, wr_tab, wi_tab);
}

// Spans 2h and 4h together, the vectorised form where there is one.
template <class T, int S>
void radix4StageOf(T *re, T *im, int n, int h, const T *ur_tab, const T *ui_tab, const T *wr_tab,
                   const T *wi_tab)
{
    if constexpr (S == 1 && std::is_same_v<T, double>) {
        if (h == 2) {
            radix4Span2Stage(re, im, n, ur_tab, ui_tab, wr_tab, wi_tab);
            return;
        }
    }
    radix4Stage<T, S>(re, im, n, h, ur_tab, ui_tab, wr_tab, wi_tab);
}

// Twiddles e^(-i pi j / h), j < h, of a level beyond the shared table.
template <class T> void directTwiddles(int h, std::vector<T> &re, std::vector<T> &im)
{
    re.resize(h), im.resize(h);
    for (int j = 0; j < h; j++) {
        double a = M_PI * static_cast<double>(j) / static_cast<double>(h);
        re[j] = static_cast<T>(std::cos(a)), im[j] = static_cast<T>(-std::sin(a));
    }
}

} // namespace

// Stages whose span fits a block of 2^kBlockOrder points run block by
// block while the block is in the cache; the longer ones over the whole
// array afterwards. The butterflies are the same in either order.
constexpr int kBlockOrder = 11;

namespace {

// The butterflies of the forward transform on input already in bit-reversed
// order (and with the first stage done when first_done).
template <class T, int S> void forwardStages(T *re, T *im, int order, bool first_done)
{
    int n = 1 << order;
    const Twiddles *table = twiddleTable(order);
    const T *tre = tableRe<T>(table), *tim = tableIm<T>(table);
    int block = order < kBlockOrder ? n : 1 << kBlockOrder;
    int first_h = order & 1 ? 2 : 4;
    int h = first_h;
    for (int start = 0; start < n; start += block) {
        T *br = re + S * start, *bi = im + S * start;
        if (!first_done && (order & 1)) radix2First<T, S>(br, bi, block);
        if (!first_done && !(order & 1)) radix4First<T, S>(br, bi, block);
        for (h = first_h; 4 * h <= block; h *= 4)
            radix4StageOf<T, S>(br, bi, block, h, tre + h, tim + h, tre + 2 * h, tim + 2 * h);
    }
    std::vector<T> ur, ui, wr, wi;
    for (; h < n; h *= 4) {
        if (4 * h <= table->size) {
            radix4Stage<T, S>(re, im, n, h, tre + h, tim + h, tre + 2 * h, tim + 2 * h);
        } else {
            directTwiddles<T>(h, ur, ui);
            directTwiddles<T>(2 * h, wr, wi);
            radix4Stage<T, S>(re, im, n, h, ur.data(), ui.data(), wr.data(), wi.data());
        }
    }
}

} // namespace

template <class T, int S> void forwardKernel(T *re, T *im, int order)
{
    if (order < 1) return;
    bitReverse<T, S>(re, im, order);
    forwardStages<T, S>(re, im, order, false);
}

template <class T, int S> void complexKernel(T *re, T *im, int order, int inverse)
{
    if (!inverse) {
        forwardKernel<T, S>(re, im, order);
        return;
    }
    forwardKernel<T, S>(im, re, order);
    int n = 1 << order;
    T scale = static_cast<T>(1.0 / static_cast<double>(n));
    for (int k = 0; k < n; k++) re[S * k] *= scale, im[S * k] *= scale;
}

// Interleaved pairs are split into a per-thread scratch buffer, so that
// the transform runs on the vectorised split kernel; two extra passes over
// the data cost less than the strided butterflies.
template <class T> T *scratchPair(int n)
{
    thread_local std::vector<T> scratch;
    if (static_cast<int>(scratch.size()) < 2 * n) scratch.resize(2 * n);
    return scratch.data();
}

template <class T> void interleavedKernel(T *data, int order, int inverse)
{
    int n = 1 << order;
    if (order < 6) {
        complexKernel<T, 2>(data, data + 1, order, inverse);
        return;
    }
    T *re = scratchPair<T>(n), *im = re + n;
    for (int k = 0; k < n; k++) re[k] = data[2 * k], im[k] = data[2 * k + 1];
    complexKernel<T, 1>(re, im, order, inverse);
    for (int k = 0; k < n; k++) data[2 * k] = re[k], data[2 * k + 1] = im[k];
}

namespace {

// w_k = e^(-2 pi i k / n), k < n / 2, from the shared table or computed.
template <class T> const T *realTwiddles(int order, std::vector<T> &dre, std::vector<T> &dim, const T **im)
{
    int half = 1 << (order - 1);
    if (order <= kTableOrder) {
        const Twiddles *table = twiddleTable(order);
        *im = tableIm<T>(table) + half;
        return tableRe<T>(table) + half;
    }
    directTwiddles<T>(half, dre, dim);
    *im = dim.data();
    return dre.data();
}

// The real spectrum from the half-length complex one: bins k and m - k
// (m = n / 2) of z give packed bins k and m - k. The same sums as the
// in-place form, read from the split arrays.
template <class T>
AX_RADIX4_CLONES void splitToPacked(const T *__restrict zr, const T *__restrict zi, T *__restrict data, int m,
                                    const T *__restrict tre, const T *__restrict tim)
{
    const T h = static_cast<T>(-0.5);
    int k = 1;
    // Four bins at a time in double: the mirrored bins are read backwards
    // and both written back as pairs.
    if constexpr (std::is_same_v<T, double>) {
        typedef double V4 __attribute__((vector_size(32)));
        for (; k + 4 <= m / 2; k += 4) {
            V4 a, b, c, e, wr, wi, lo, hi;
            std::memcpy(&a, zr + k, sizeof a);
            std::memcpy(&b, zi + k, sizeof b);
            std::memcpy(&c, zr + m - k - 3, sizeof c);
            std::memcpy(&e, zi + m - k - 3, sizeof e);
            std::memcpy(&wr, tre + k, sizeof wr);
            std::memcpy(&wi, tim + k, sizeof wi);
            c = __builtin_shufflevector(c, c, 3, 2, 1, 0);
            e = __builtin_shufflevector(e, e, 3, 2, 1, 0);
            // The sums of the scalar loop below, lane by lane.
            V4 p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
            V4 xr = p + wr * r - wi * s, xi = q + wr * s + wi * r;
            V4 yr = p - wr * r + wi * s, yi = -q + wr * s + wi * r;
            lo = __builtin_shufflevector(xr, xi, 0, 4, 1, 5);
            hi = __builtin_shufflevector(xr, xi, 2, 6, 3, 7);
            std::memcpy(data + 2 * k, &lo, sizeof lo);
            std::memcpy(data + 2 * k + 4, &hi, sizeof hi);
            lo = __builtin_shufflevector(yr, yi, 3, 7, 2, 6);
            hi = __builtin_shufflevector(yr, yi, 1, 5, 0, 4);
            std::memcpy(data + 2 * (m - k - 3), &lo, sizeof lo);
            std::memcpy(data + 2 * (m - k - 3) + 4, &hi, sizeof hi);
        }
    }
    for (; k < m / 2; k++) {
        T wr = tre[k], wi = tim[k];
        T a = zr[k], b = zi[k], c = zr[m - k], e = zi[m - k];
        T p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
        data[2 * k] = p + wr * r - wi * s;
        data[2 * k + 1] = q + wr * s + wi * r;
        data[2 * (m - k)] = p - wr * r + wi * s;
        data[2 * (m - k) + 1] = -q + wr * s + wi * r;
    }
    data[m] = zr[m / 2], data[m + 1] = -zi[m / 2];
    data[0] = zr[0] + zi[0], data[1] = zr[0] - zi[0];
}

// The inverse's first step, from the packed spectrum into the split arrays
// of the half-length transform.
template <class T>
AX_RADIX4_CLONES void packedToSplit(const T *__restrict data, T *__restrict zr, T *__restrict zi, int m,
                                    const T *__restrict tre, const T *__restrict tim)
{
    const T h = static_cast<T>(0.5);
    for (int k = 1; k < m / 2; k++) {
        T wr = tre[k], wi = -tim[k];
        T a = data[2 * k], b = data[2 * k + 1], c = data[2 * (m - k)], e = data[2 * (m - k) + 1];
        T p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
        zr[k] = p + wr * r - wi * s;
        zi[k] = q + wr * s + wi * r;
        zr[m - k] = p - wr * r + wi * s;
        zi[m - k] = -q + wr * s + wi * r;
    }
    zr[m / 2] = data[m], zi[m / 2] = -data[m + 1];
    zr[0] = (data[0] + data[1]) / 2, zi[0] = (data[0] - data[1]) / 2;
}

// Below this order the half-length transform runs in place on the pairs.
constexpr int kSplitRealOrder = 7;
// Up to this order the pairs are split straight into bit-reversed order,
// through the first stage's butterflies, saving two passes; beyond it the
// scattered writes would miss the cache and the tiled reversal is faster.
constexpr int kSplitReversedOrder = 12;

// z = the 2^q pairs of data (q >= 5) in bit-reversed order after the first
// stage: the radix-2 one for odd q (kRadix 2), spans 2 and 4 for even q
// (kRadix 4). Index k = 8 high + low of the first 2^q / kRadix pairs goes
// to rev k = rev3(low) 2^q / 8 + rev(high), with high counted in reverse;
// the partners k + 2^q / 2 (and k + 2^q / 4, k + 3 x 2^q / 4) follow it
// at rev k + 1 (+ 2, + 3), so that each butterfly reads its inputs
// straight from data.
template <class T, int kRadix>
void splitReversedFirst(const T *__restrict data, T *__restrict zr, T *__restrict zi, int q)
{
    static constexpr int rev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int m = 1 << q, eighth = m >> 3, half = m / 2, quarter = m / 4;
    int rh = 0;
    for (int high = 0; high < m / kRadix / 8; high++) {
        for (int low = 0; low < 8; low++) {
            int k = 8 * high + low, j = rev3[low] * eighth + rh;
            T a0r = data[2 * k], a0i = data[2 * k + 1];
            T a1r = data[2 * (k + half)], a1i = data[2 * (k + half) + 1];
            if constexpr (kRadix == 2) {
                zr[j] = a0r + a1r, zi[j] = a0i + a1i;
                zr[j + 1] = a0r - a1r, zi[j + 1] = a0i - a1i;
            } else {
                T a2r = data[2 * (k + quarter)], a2i = data[2 * (k + quarter) + 1];
                T a3r = data[2 * (k + half + quarter)], a3i = data[2 * (k + half + quarter) + 1];
                T b0r = a0r + a1r, b0i = a0i + a1i, b1r = a0r - a1r, b1i = a0i - a1i;
                T b2r = a2r + a3r, b2i = a2i + a3i, b3r = a2r - a3r, b3i = a2i - a3i;
                zr[j] = b0r + b2r, zi[j] = b0i + b2i;
                zr[j + 2] = b0r - b2r, zi[j + 2] = b0i - b2i;
                zr[j + 1] = b1r + b3i, zi[j + 1] = b1i - b3r;
                zr[j + 3] = b1r - b3i, zi[j + 3] = b1i + b3r;
            }
        }
        int bit = eighth >> 1;
        while (bit > 0 && (rh & bit)) {
            rh ^= bit;
            bit >>= 1;
        }
        rh |= bit;
    }
}

template <class T> void realKernelInPlace(T *data, int order, int inverse)
{
    int n = 1 << order;
    int half = n / 2;
    T h = inverse ? static_cast<T>(0.5) : static_cast<T>(-0.5);
    if (!inverse) interleavedKernel<T>(data, order - 1, 0);
    std::vector<T> dre, dim;
    const T *tim;
    const T *tre = realTwiddles<T>(order, dre, dim, &tim);
    T sign = inverse ? static_cast<T>(-1) : static_cast<T>(1);
    for (int k = 1; k < n / 4; k++) {
        T wr = tre[k], wi = sign * tim[k];
        T a = data[2 * k], b = data[2 * k + 1], c = data[n - 2 * k], e = data[n - 2 * k + 1];
        T p = (a + c) / 2, q = (b - e) / 2, r = -h * (b + e), s = h * (a - c);
        data[2 * k] = p + wr * r - wi * s;
        data[2 * k + 1] = q + wr * s + wi * r;
        data[n - 2 * k] = p - wr * r + wi * s;
        data[n - 2 * k + 1] = -q + wr * s + wi * r;
    }
    if (n >= 4) data[half + 1] = -data[half + 1];
    T a = data[0], b = data[1];
    if (!inverse) {
        data[0] = a + b, data[1] = a - b;
    } else {
        data[0] = (a + b) / 2, data[1] = (a - b) / 2;
        interleavedKernel<T>(data, order - 1, 1);
    }
}

} // namespace

// The half-length transform runs on split arrays in the scratch buffer:
// the signal is split on the way in and the spectrum packed on the way
// out in one pass each (and the other way round for the inverse).
template <class T> void realKernel(T *data, int order, int inverse)
{
    int n = 1 << order;
    if (n < 2) return;
    if (order < kSplitRealOrder) {
        realKernelInPlace<T>(data, order, inverse);
        return;
    }
    int m = n / 2;
    T *zr = scratchPair<T>(m), *zi = zr + m;
    std::vector<T> dre, dim;
    const T *tim;
    const T *tre = realTwiddles<T>(order, dre, dim, &tim);
    if (!inverse) {
        if (order <= kSplitReversedOrder) {
            if (order & 1)
                splitReversedFirst<T, 4>(data, zr, zi, order - 1);
            else
                splitReversedFirst<T, 2>(data, zr, zi, order - 1);
            forwardStages<T, 1>(zr, zi, order - 1, true);
        } else {
            for (int k = 0; k < m; k++) zr[k] = data[2 * k], zi[k] = data[2 * k + 1];
            forwardKernel<T, 1>(zr, zi, order - 1);
        }
        splitToPacked<T>(zr, zi, data, m, tre, tim);
        return;
    }
    packedToSplit<T>(data, zr, zi, m, tre, tim);
    forwardKernel<T, 1>(zi, zr, order - 1);
    T scale = static_cast<T>(1.0 / static_cast<double>(m));
    for (int k = 0; k < m; k++) data[2 * k] = zr[k] * scale, data[2 * k + 1] = zi[k] * scale;
}

template void forwardKernel<double, 1>(double *, double *, int);
template void forwardKernel<float, 1>(float *, float *, int);
template void complexKernel<double, 1>(double *, double *, int, int);
template void complexKernel<float, 1>(float *, float *, int, int);
template void complexKernel<double, 2>(double *, double *, int, int);
template void complexKernel<float, 2>(float *, float *, int, int);
template void interleavedKernel<double>(double *, int, int);
template void interleavedKernel<float>(float *, int, int);
template void realKernel<double>(double *, int, int);
template void realKernel<float>(float *, int, int);

} // namespace axdsp

using namespace axdsp;

namespace {

bool goodSize(int order, int n) { return order >= 0 && order <= kMaxOrder && n == (1 << order); }

template <class T> int packReal(const T *re, const T *im, T *out, int n)
{
    if (re == nullptr || out == nullptr || n <= 0) return 0;
    out[0] = re[0];
    if (n % 2 == 0) {
        T nyquist = re[n / 2];
        for (int k = n / 2 - 1; k >= 1; k--) {
            T r = re[k], i = im != nullptr ? im[k] : T(0);
            out[2 * k] = r, out[2 * k + 1] = i;
        }
        if (n >= 2) out[1] = nyquist;
    } else {
        for (int k = (n - 1) / 2; k >= 1; k--) {
            T r = re[k], i = im != nullptr ? im[k] : T(0);
            out[2 * k - 1] = r, out[2 * k] = i;
        }
    }
    return 1;
}

template <class T> int unpackReal(const T *packed, T *re, T *im, int n)
{
    if (packed == nullptr || re == nullptr || n <= 0) return 0;
    T nyquist = n % 2 == 0 && n >= 2 ? packed[1] : T(0);
    re[0] = packed[0];
    if (im != nullptr) im[0] = 0;
    if (n % 2 == 0) {
        for (int k = 1; k < n / 2; k++) {
            T r = packed[2 * k], i = packed[2 * k + 1];
            re[k] = r;
            if (im != nullptr) im[k] = i;
        }
        if (n >= 2) {
            re[n / 2] = nyquist;
            if (im != nullptr) im[n / 2] = 0;
        }
    } else {
        for (int k = 1; k <= (n - 1) / 2; k++) {
            T r = packed[2 * k - 1], i = packed[2 * k];
            re[k] = r;
            if (im != nullptr) im[k] = i;
        }
    }
    for (int k = 1; k < (n + 1) / 2; k++) {
        re[n - k] = re[k];
        if (im != nullptr) im[n - k] = -im[k];
    }
    return 1;
}

template <class T> int multiplyPacked(T *a, const T *b, int n)
{
    if (a == nullptr || b == nullptr || n <= 0) return 0;
    a[0] *= b[0];
    int k = 1;
    if (n % 2 == 0) {
        if (n >= 2) a[1] *= b[1];
        k = 2;
    }
    for (; k + 1 < n; k += 2) {
        T ar = a[k], ai = a[k + 1], br = b[k], bi = b[k + 1];
        a[k] = ar * br - ai * bi;
        a[k + 1] = ar * bi + ai * br;
    }
    return 1;
}

} // namespace

int axFFTCore(double *re, double *im, int order, int n, int inverse)
{
    if (!goodSize(order, n) || re == nullptr || im == nullptr) return 0;
    complexKernel<double, 1>(re, im, order, inverse);
    return 1;
}

int axFFTCoreF(float *re, float *im, int order, int n, int inverse)
{
    if (!goodSize(order, n) || re == nullptr || im == nullptr) return 0;
    complexKernel<float, 1>(re, im, order, inverse);
    return 1;
}

int axHalfFFTCore(double *data, int order, int n, int inverse)
{
    if (!goodSize(order, n) || data == nullptr) return 0;
    interleavedKernel<double>(data, order, inverse);
    return 1;
}

int axHalfFFTCoreF(float *data, int order, int n, int inverse)
{
    if (!goodSize(order, n) || data == nullptr) return 0;
    interleavedKernel<float>(data, order, inverse);
    return 1;
}

int axRealFFTCore(double *data, int order, int n, int inverse)
{
    if (!goodSize(order, n) || data == nullptr) return 0;
    realKernel<double>(data, order, inverse);
    return 1;
}

int axRealFFTCoreF(float *data, int order, int n, int inverse)
{
    if (!goodSize(order, n) || data == nullptr) return 0;
    realKernel<float>(data, order, inverse);
    return 1;
}

int axPackRealFFT(const double *re, const double *im, double *out, int n) { return packReal(re, im, out, n); }
int axPackRealFFTF(const float *re, const float *im, float *out, int n) { return packReal(re, im, out, n); }
int axPackRealFFTInPlace(double *data, const double *im, int n) { return packReal(data, im, data, n); }
int axPackRealFFTInPlaceF(float *data, const float *im, int n) { return packReal(data, im, data, n); }
int axUnpackRealFFT(const double *packed, double *re, double *im, int n)
{
    return unpackReal(packed, re, im, n);
}
int axUnpackRealFFTF(const float *packed, float *re, float *im, int n)
{
    return unpackReal(packed, re, im, n);
}
int axUnpackRealFFTInPlace(double *data, double *im, int n) { return unpackReal(data, data, im, n); }
int axUnpackRealFFTInPlaceF(float *data, float *im, int n) { return unpackReal(data, data, im, n); }
int axMultiplyPackedSpectrum(double *a, const double *b, int n) { return multiplyPacked(a, b, n); }
int axMultiplyPackedSpectrumF(float *a, const float *b, int n) { return multiplyPacked(a, b, n); }
