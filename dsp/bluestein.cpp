// Bluestein's method: X[k] = c*[k] sum_m (x[m] c*[m]) c[k-m] with the chirp
// c[k] = e^(i pi k^2 / n), the convolution done by radix-2 transforms of a
// power-of-two length L >= 2n - 1.

#include "dsp/bluestein.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "dsp/fft.h"
#include "dsp/fft_internal.h"
#include "dsp/fft_kernel.h"
#include "vector/plugin_hook.h"
#include "vector/vector.h"

using namespace axdsp;

namespace {

// pi k^2 / n reduced modulo 2 pi in exact integer arithmetic, so that long
// transforms keep full accuracy in their chirp.
double chirpPhase(int64_t k, int64_t n)
{
    // Adding 2n to k^2 turns the phase by a full 2 pi, so the remainder gives the same chirp
    // value. With n = 6 and k = 5, 25 mod 12 = 1 and the phase is pi / 6. k is 64 bits wide so
    // that the square of an int index fits.
    return M_PI * static_cast<double>((k * k) % (2 * n)) / static_cast<double>(n);
}

void fillChirp(int n, double *phase, double *re, double *im)
{
    for (int k = 0; k < n; k++) {
        double p = chirpPhase(k, n);
        if (phase != nullptr) phase[k] = p;
        re[k] = std::cos(p), im[k] = std::sin(p);
    }
}

// The cyclic chirp sequence of length L: c at 0 .. n-1, c[m] at L - m.
void cyclicChirp(const double *cre, const double *cim, int n, int L, double sign, double scale, double *re,
                 double *im)
{
    memset(re, 0, sizeof(double) * L);
    memset(im, 0, sizeof(double) * L);
    for (int m = 0; m < n; m++) re[m] = cre[m] * scale, im[m] = sign * cim[m] * scale;
    // The chirp is even and a cyclic convolution reads index -m at L - m. As L >= 2n - 1, this
    // tail cannot reach the head: n = 3 and L = 8 fill 0, 1, 2 and 7, 6 and leave 3 to 5 zero. m =
    // 0 is left out because it would land on index L, past the end.
    for (int m = 1; m < n; m++) re[L - m] = cre[m] * scale, im[L - m] = sign * cim[m] * scale;
}

// a *= b (or conj(b)) over count elements.
void multiply(double *are, double *aim, const double *bre, const double *bim, int count, double sign)
{
    for (int i = 0; i < count; i++) {
        double xr = are[i], xi = aim[i], yr = bre[i], yi = sign * bim[i];
        are[i] = xr * yr - xi * yi;
        aim[i] = xr * yi + xi * yr;
    }
}

DVector *complexZeros(int n)
{
    DVector *v = xdvrialloc(n);
    if (v == nullptr) return nullptr;
    if (n > 0) {
        memset(v->data, 0, sizeof(double) * n);
        memset(v->imag, 0, sizeof(double) * n);
    }
    return v;
}

void clearWork(AxFFTRec *rec)
{
    // Real input and short vectors do not write every work value, so leftovers of the previous run
    // would enter the transform as imaginary parts or extra samples.
    memset(rec->work->data, 0, sizeof(double) * rec->work->length);
    memset(rec->work->imag, 0, sizeof(double) * rec->work->length);
}

// Copies between item k of the caller's arrays and item k of the work
// vector, count values each.
template <class T> void toWork(AxFFTRec *rec, const T *re, const T *im, int count)
{
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        for (int i = 0; i < count; i++) {
            rec->work->data[base + i] = re[base + i];
            if (im != nullptr) rec->work->imag[base + i] = im[base + i];
        }
    }
}

// With batch > 1 the caller's arrays must hold batch * L values, since the gaps are written too; a
// single item needs count values.
template <class T>
void fromWork(AxFFTRec *rec, const double *src_re, const double *src_im, T *re, T *im, int count)
{
    int L = rec->fftl;
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * L;
        for (int i = 0; i < count; i++) {
            re[base + i] = static_cast<T>(src_re[base + i]);
            if (im != nullptr) im[base + i] = static_cast<T>(src_im[base + i]);
        }
        // In a batch every item owns its whole stride: clear the rest.
        if (rec->batch > 1)
            for (int i = count; i < L; i++) {
                re[base + i] = 0;
                if (im != nullptr) im[base + i] = 0;
            }
    }
}

template <class T> int complexRoute(AxFFTRec *rec, T *re, T *im, int inverse)
{
    if (rec->work == nullptr) return 0;
    // The caller's arrays are written after the step has succeeded, so a 0 leaves them as they
    // were. The data pass through the record's one work vector, so two runs on the same record
    // must not overlap in time.
    clearWork(rec);
    toWork(rec, re, im, rec->fftl_specified);
    if (!axBluesteinFFTStep(rec, inverse)) return 0;
    fromWork(rec, rec->work->data, rec->work->imag, re, im, rec->fftl_specified);
    return 1;
}

template <class T> int realRoute(AxFFTRec *rec, T *data, int inverse)
{
    if (rec->work == nullptr) return 0;
    int n = rec->fftl_specified;
    clearWork(rec);
    toWork<T>(rec, data, nullptr, n);
    // The step handles full complex spectra, so a packed spectrum is expanded before an inverse
    // run and a forward result is packed after the step.
    if (inverse) axUnpackFFTRec(rec, rec->work);
    if (!axBluesteinFFTStep(rec, inverse)) return 0;
    if (!inverse) axPackFFTRec(rec, rec->work);
    fromWork<T>(rec, rec->work->data, nullptr, data, nullptr, n);
    return 1;
}

} // namespace

// The record must already carry fftl, fftl_specified and batch and be ready for its radix-2
// transform, which is used here on the filters. On a 0 the vectors made so far stay in the
// record's fields.
int axInitBluesteinFFT(AxFFTRec *rec)
{
    if (rec == nullptr || rec->fftl_specified < 2) return 0;
    int n = rec->fftl_specified, L = rec->fftl, batch = rec->batch;
    // A batch repeats the chirp at stride L so that one product covers the whole work vector; the
    // zeros from n to L in each copy clear the padding. A single item stores just n values.
    int chirp_length = batch > 1 ? batch * L : n;
    rec->phase = xdvalloc(n);
    rec->chirp = complexZeros(chirp_length);
    rec->chirp_conj = complexZeros(chirp_length);
    rec->chirp_filter = complexZeros(batch * L);
    rec->chirp_conj_filter = complexZeros(batch * L);
    rec->work = complexZeros(batch * L);
    if (rec->phase == nullptr || rec->chirp == nullptr || rec->chirp_conj == nullptr ||
        rec->chirp_filter == nullptr || rec->chirp_conj_filter == nullptr || rec->work == nullptr)
        return 0;
    fillChirp(n, rec->phase->data, rec->chirp->data, rec->chirp->imag);
    for (int k = 0; k < n; k++) {
        rec->chirp_conj->data[k] = rec->chirp->data[k];
        rec->chirp_conj->imag[k] = -rec->chirp->imag[k];
    }
    cyclicChirp(rec->chirp->data, rec->chirp->imag, n, L, 1.0, 1.0, rec->chirp_filter->data,
                rec->chirp_filter->imag);
    // The inverse convolves with the conjugate chirp. Its factor 1 / n is put into the filter
    // here, so the step needs no scaling pass.
    cyclicChirp(rec->chirp->data, rec->chirp->imag, n, L, -1.0, 1.0 / n, rec->chirp_conj_filter->data,
                rec->chirp_conj_filter->imag);
    // Item 0 is copied to the others before the transforms below, which are called once per filter
    // vector. Copying L values from the chirps stays in bounds because the loop runs just for
    // batch > 1, when they are batch * L long.
    for (int k = 1; k < batch; k++) {
        int64_t base = static_cast<int64_t>(k) * L;
        DVector *items[] = {rec->chirp, rec->chirp_conj, rec->chirp_filter, rec->chirp_conj_filter};
        for (DVector *v : items) {
            memcpy(v->data + base, v->data, sizeof(double) * L);
            memcpy(v->imag + base, v->imag, sizeof(double) * L);
        }
    }
    if (!_axExecFFT(rec, rec->chirp_filter->data, rec->chirp_filter->imag, 0, 0)) return 0;
    if (!_axExecFFT(rec, rec->chirp_conj_filter->data, rec->chirp_conj_filter->imag, 0, 0)) return 0;
    return 1;
}

int axBluesteinFFTStep(AxFFTRec *rec, int inverse)
{
    if (rec == nullptr || rec->work == nullptr) return 0;
    DVector *w = rec->work;
    // Forward runs multiply by c* and filter with c; inverse runs swap the conjugates.
    DVector *pre = inverse ? rec->chirp : rec->chirp_conj;
    DVector *filter = inverse ? rec->chirp_conj_filter : rec->chirp_filter;
    int total = w->length;
    // The chirp of a single-item record is n long: the rest of the work
    // vector is cleared, as the element-wise product does.
    auto times = [&](DVector *v) {
        int count = v->length < total ? v->length : total;
        multiply(w->data, w->imag, v->data, v->imag, count, 1.0);
        if (count < total) {
            memset(w->data + count, 0, sizeof(double) * (total - count));
            memset(w->imag + count, 0, sizeof(double) * (total - count));
        }
    };
    // The order is fixed: chirp, transform, filter, inverse transform, chirp again. The first
    // product also zeroes n .. L - 1 of each item, the padding that keeps the cyclic convolution
    // from wrapping into the results.
    times(pre);
    if (!_axExecFFT(rec, w->data, w->imag, 0, 0)) return 0;
    times(filter);
    if (!_axExecFFT(rec, w->data, w->imag, 1, 0)) return 0;
    times(pre);
    return 1;
}

int _axExecBluesteinFFT(AxFFTRec *rec, double *re, double *im, int inverse)
{
    return complexRoute(rec, re, im, inverse);
}
// Float data are widened by toWork, transformed in double and narrowed again by fromWork.
int _axExecBluesteinFFTF(AxFFTRec *rec, float *re, float *im, int inverse)
{
    return complexRoute(rec, re, im, inverse);
}
int _axExecBluesteinRealFFT(AxFFTRec *rec, double *data, int inverse)
{
    return realRoute(rec, data, inverse);
}
int _axExecBluesteinRealFFTF(AxFFTRec *rec, float *data, int inverse)
{
    return realRoute(rec, data, inverse);
}

int _dvfftexBluestein(AxFFTRec *rec, DVector *x, int inverse, int real)
{
    if (rec == nullptr || x == nullptr || (x->data == nullptr && x->length > 0) || rec->work == nullptr)
        return 0;
    axDebug(80, "_dvfftexBluestein", "in: x->length = %ld\n", static_cast<long>(x->length));
    dvsync(x);
    DVector *w = rec->work;
    clearWork(rec);
    // A short x is zero-padded by the cleared work vector; values of x beyond the work vector's
    // length are not read.
    int count = x->length < w->length ? x->length : w->length;
    if (count > 0) memcpy(w->data, x->data, sizeof(double) * count);
    if (count > 0 && x->imag != nullptr) memcpy(w->imag, x->imag, sizeof(double) * count);
    if (real && inverse) axUnpackFFTRec(rec, w);
    if (!axBluesteinFFTStep(rec, inverse)) return 0;
    axDebug(80, "_dvfftexBluestein", "after core: x->length = %ld\n", static_cast<long>(x->length));
    // A batch result fills the whole work vector, so a shorter x grows to receive it, while a
    // single-item x keeps its length and gets the leading values. Growing after the step means a
    // failed transform leaves x at its old length.
    if (rec->batch > 1 && x->length < w->length) {
        int old = x->length;
        if (xdvrealloc(x, w->length) == nullptr) return 0;
        memset(x->data + old, 0, sizeof(double) * (w->length - old));
        if (x->imag != nullptr) memset(x->imag + old, 0, sizeof(double) * (w->length - old));
    }
    count = x->length < w->length ? x->length : w->length;
    if (x->imag == nullptr && dvialloc(x) == nullptr) return 0;
    if (real) {
        if (!inverse) axPackFFTRec(rec, w);
        if (count > 0) memcpy(x->data, w->data, sizeof(double) * count);
        if (x->length > 0) memset(x->imag, 0, sizeof(double) * x->length);
    } else if (count > 0) {
        memcpy(x->data, w->data, sizeof(double) * count);
        memcpy(x->imag, w->imag, sizeof(double) * count);
    }
    dvunlockcore(x, 1);
    axDebug(80, "_dvfftexBluestein", "done: x->length = %ld\n", static_cast<long>(x->length));
    return 1;
}

namespace {

// The per-call form in double on a work copy; T is the caller's element.
template <class T> int perCall(T *re, T *im, int n, int inverse, int real_io)
{
    if (re == nullptr || n <= 0 || (!real_io && im == nullptr)) return 0;
    if (n == 1) return 1; // the transform of one point is the point itself
    // n = 5 asks for 9 points, so order = 4 and L = 16. The 64-bit product keeps 2n from
    // overflowing an int, and the order limit is checked before the shift and the allocations.
    int order = ceilLog2(2 * static_cast<int64_t>(n) - 1);
    if (order > kMaxOrder) return 0;
    int L = 1 << order;
    std::vector<double> cre(n), cim(n), gre(L), gim(L), dre(L, 0.0), dim(L, 0.0);
    fillChirp(n, nullptr, cre.data(), cim.data());
    if (inverse)
        cyclicChirp(cre.data(), cim.data(), n, L, -1.0, 1.0 / n, gre.data(), gim.data());
    else
        cyclicChirp(cre.data(), cim.data(), n, L, 1.0, 1.0, gre.data(), gim.data());
    axFFTCore(gre.data(), gim.data(), order, L, 0);
    if (!real_io) {
        for (int i = 0; i < n; i++) dre[i] = re[i], dim[i] = im[i];
    } else if (inverse) {
        for (int i = 0; i < n; i++) dre[i] = re[i];
        axUnpackRealFFT(dre.data(), dre.data(), dim.data(), n);
    } else {
        for (int i = 0; i < n; i++) dre[i] = re[i];
    }
    double sign = inverse ? 1.0 : -1.0; // times c for the inverse, c* forward
    // The first n values are enough, as the padding up to L is zero.
    multiply(dre.data(), dim.data(), cre.data(), cim.data(), n, sign);
    axFFTCore(dre.data(), dim.data(), order, L, 0);
    multiply(dre.data(), dim.data(), gre.data(), gim.data(), L, 1.0);
    axFFTCore(dre.data(), dim.data(), order, L, 1);
    // Values from n on are leftovers of the cyclic convolution and are not copied out.
    multiply(dre.data(), dim.data(), cre.data(), cim.data(), n, sign);
    if (!real_io) {
        for (int i = 0; i < n; i++) re[i] = static_cast<T>(dre[i]), im[i] = static_cast<T>(dim[i]);
    } else if (inverse) {
        // The imaginary part is dropped: a spectrum with conjugate symmetry has a real inverse, so
        // dim holds just rounding residue.
        for (int i = 0; i < n; i++) re[i] = static_cast<T>(dre[i]);
    } else {
        axPackRealFFT(dre.data(), dim.data(), dre.data(), n);
        for (int i = 0; i < n; i++) re[i] = static_cast<T>(dre[i]);
    }
    return 1;
}

// Clearing the lowest set bit leaves 0 for a power of two: 8 & 7 = 0, but 12 & 11 = 8.
bool isPowerOfTwo(int n) { return n >= 1 && (n & (n - 1)) == 0; }

} // namespace

int axExecBluesteinFFT(double *re, double *im, int n, int inverse, int real_io)
{
    return perCall(re, im, n, inverse, real_io);
}

int axExecBluesteinFFTF(float *re, float *im, int n, int inverse, int real_io)
{
    return perCall(re, im, n, inverse, real_io);
}

int axFFTAnyLength(double *re, double *im, int n, int inverse)
{
    if (re == nullptr || im == nullptr || n <= 0) return 0;
    // n = 1 counts as a power of two and reaches the kernel with order 0.
    if (isPowerOfTwo(n)) return axFFTCore(re, im, ceilLog2(n), n, inverse);
    return axExecBluesteinFFT(re, im, n, inverse, 0);
}

int axFFTAnyLengthF(float *re, float *im, int n, int inverse)
{
    if (re == nullptr || im == nullptr || n <= 0) return 0;
    // Powers of two go to the float kernel, while other lengths are computed in double inside
    // perCall.
    if (isPowerOfTwo(n)) return axFFTCoreF(re, im, ceilLog2(n), n, inverse);
    return axExecBluesteinFFTF(re, im, n, inverse, 0);
}

int axRealFFTAnyLength(double *data, int n, int inverse)
{
    if (data == nullptr || n <= 0) return 0;
    if (isPowerOfTwo(n)) return axRealFFTCore(data, ceilLog2(n), n, inverse);
    return axExecBluesteinFFT(data, nullptr, n, inverse, 1);
}

int axRealFFTAnyLengthF(float *data, int n, int inverse)
{
    if (data == nullptr || n <= 0) return 0;
    if (isPowerOfTwo(n)) return axRealFFTCoreF(data, ceilLog2(n), n, inverse);
    return axExecBluesteinFFTF(data, nullptr, n, inverse, 1);
}
