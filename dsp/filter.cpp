// FFT overlap-add and direct-form filtering, convolution and frequency
// response.

#include "dsp/filter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "base/binary_io.h"
#include "base/debug.h"
#include "base/numeric.h"
#include "dsp/dot.h"
#include "dsp/fft.h"
#include "dsp/safe_file.h"
#include "dsp/spectrum.h"
#include "vector/element.h"

namespace {

// Runs FIR and IIR filters over vectors, convolves vectors and files of 16-bit samples, and
// computes frequency responses. The FFT filters funnel into _xdvfftfiltex, which adds up
// overlapping filtered blocks; their wrappers first pick or build a record long enough for the
// taps. The IIR side carries one delay state z from sample to sample: xdvfilter starts it at zero,
// xdvfilterex takes the caller's and leaves it updated, and both go through _xdvfilter, which
// divides b and a in place when a[0] is not 1. Vector results are newly made, with NULL for
// refused input or a failed allocation.
DVector *zeroVector(int n, bool cplx)
{
    DVector *y = cplx ? xdvrialloc(n) : xdvalloc(n);
    if (y == nullptr) return nullptr;
    if (n > 0) {
        std::memset(y->data, 0, sizeof(double) * n);
        if (y->imag != nullptr) std::memset(y->imag, 0, sizeof(double) * n);
    }
    return y;
}

// Multiplies (re, im) by the spectrum (hr, hi) bin by bin.
void multiplySpectrum(double *re, double *im, const double *hr, const double *hi, int n)
{
    for (int k = 0; k < n; k++) {
        // Both products are formed before either is stored, since the imaginary part still needs
        // the old re[k].
        double r = re[k] * hr[k] - im[k] * hi[k];
        double i = re[k] * hi[k] + im[k] * hr[k];
        re[k] = r;
        im[k] = i;
    }
}

// Adds n values to y from index start on, so the tails of neighbouring blocks sum where they
// overlap. Whatever would pass the end of y is dropped, which cuts the tail for same-length output
// and the zero padding of the last block.
void addInto(DVector *y, int start, const double *re, const double *im, int n)
{
    int end = std::min(y->length, start + n);
    for (int i = start; i < end; i++) y->data[i] += re[i - start];
    if (y->imag != nullptr && im != nullptr)
        for (int i = start; i < end; i++) y->imag[i] += im[i - start];
}

// Copies up to block samples of x from s on and leaves zeros behind them; the filter's tail of
// b->length - 1 values unfolds into that room. With imag_part false, im is not touched and the
// caller has to fill it.
void loadBlock(const DVector *x, int s, int block, double *re, double *im, int fftl, bool imag_part)
{
    std::fill(re, re + fftl, 0.0);
    if (imag_part) std::fill(im, im + fftl, 0.0);
    int end = std::min(x->length, s + block);
    for (int i = s; i < end; i++) re[i - s] = x->data[i];
    if (imag_part && x->imag != nullptr)
        for (int i = s; i < end; i++) im[i - s] = x->imag[i];
}

} // namespace

// Filters x with b by overlap-add on the caller's record. The output has b->length + x->length - 1
// values, or x->length when same_length is set, and is complex as soon as either input is.
DVector *_xdvfftfiltex(AxFFTRec *rec, DVector *b, DVector *x, int same_length)
{
    if (rec == nullptr || b == nullptr || x == nullptr || b->length <= 0) return nullptr;
    if (axGetFFTBatch(rec) > 1) {
        axWarning("_xdvfftfiltex: the FFT record must hold a single item\n");
        return nullptr;
    }
    int fftl = axGetFFTLength(rec);
    int blen = b->length;
    // A block and the filter's tail together fill the transform exactly, so the circular
    // convolution equals the linear one: fftl 256 with 100 taps gives blocks of 157, and 157 + 100
    // - 1 = 256. A longer block would wrap its tail onto its own start.
    int block = fftl - blen + 1;
    if (block <= 0) {
        axDebug(10, "_xdvfftfiltex", "FFT length (%ld) must be larger than filter length (%ld)\n",
                static_cast<long>(fftl), static_cast<long>(blen));
        return nullptr;
    }
    // Rounds up so that a partial last block is still processed; an empty x gets one block of
    // zeros.
    int nloop = std::max(1, (x->length + block - 1) / block);
    axDebug(50, "_xdvfftfiltex", "fftl = %ld, b->length = %ld, length = %ld, block = %ld, nloop = %ld\n",
            static_cast<long>(fftl), static_cast<long>(blen), static_cast<long>(blen / 2 - 1),
            static_cast<long>(block), static_cast<long>(nloop));
    bool cplx = b->imag != nullptr || x->imag != nullptr;
    // Summed in 64 bits, because two int lengths can add up to more than an int holds.
    int64_t out_len = same_length ? x->length : static_cast<int64_t>(blen) + x->length - 1;
    if (out_len > INT32_MAX) return nullptr;
    DVector *y = zeroVector(static_cast<int>(out_len), cplx);
    if (y == nullptr) return nullptr;
    std::vector<double> hr(fftl, 0.0), hi(fftl, 0.0), re(fftl), im(fftl);
    std::copy(b->data, b->data + blen, hr.begin());
    if (b->imag != nullptr) std::copy(b->imag, b->imag + blen, hi.begin());
    // The filter's spectrum is computed once and reused for each block.
    axExecFFT(rec, hr.data(), hi.data(), 0);
    if (!cplx) {
        // Real filter and signal: two blocks ride in one complex transform,
        // the second in the imaginary part, and come back apart.
        for (int j = 0; j < nloop; j += 2) {
            int s = j * block;
            loadBlock(x, s, block, re.data(), im.data(), fftl, false);
            // Clears the previous pair's output, which would otherwise be filtered again when an
            // odd number of blocks leaves the last one without a partner.
            std::fill(im.begin(), im.end(), 0.0);
            if (j + 1 < nloop) {
                int s2 = s + block, end = std::min(x->length, s2 + block);
                for (int i = s2; i < end; i++) im[i - s2] = x->data[i];
            }
            axExecFFT(rec, re.data(), im.data(), 0);
            // The taps are real, so filtering x1 + i x2 gives y1 + i y2 and the two results never
            // mix. A complex filter would blend them, hence the separate loop below.
            multiplySpectrum(re.data(), im.data(), hr.data(), hi.data(), fftl);
            axExecFFT(rec, re.data(), im.data(), 1);
            addInto(y, s, re.data(), nullptr, fftl);
            if (j + 1 < nloop) addInto(y, s + block, im.data(), nullptr, fftl);
        }
        return y;
    }
    for (int j = 0; j < nloop; j++) {
        int s = j * block;
        loadBlock(x, s, block, re.data(), im.data(), fftl, true);
        axExecFFT(rec, re.data(), im.data(), 0);
        multiplySpectrum(re.data(), im.data(), hr.data(), hi.data(), fftl);
        axExecFFT(rec, re.data(), im.data(), 1);
        addInto(y, s, re.data(), im.data(), fftl);
    }
    return y;
}

int axFftFilterLength(int b_length, int x_length, int min_fftl)
{
    // With x at least as long as b, the extra 127 leave room for blocks of 128 samples or more:
    // 100 taps give 227, raised to 256. A shorter x fits whole in one transform: 100 taps and 50
    // samples need 149, also raised to 256.
    int64_t n = static_cast<int64_t>(b_length) + (x_length < b_length ? x_length - 1 : 127);
    n = std::max<int64_t>(n, min_fftl);
    // The next power of two above 2^30 does not fit in an int; the 0 makes filterWithNewRecord
    // give up.
    if (n > (int64_t{1} << 30)) return 0;
    return 1 << axCeilLog2(static_cast<int>(n));
}

namespace {
// Builds a record for this one call and frees it whether or not the filtering succeeded.
DVector *filterWithNewRecord(DVector *b, DVector *x, int min_fftl, int same_length)
{
    if (b == nullptr || x == nullptr) return nullptr;
    int fftl = axFftFilterLength(b->length, x->length, min_fftl);
    if (fftl <= 0) return nullptr;
    AxFFTRec *rec = axNewFFT(axCeilLog2(fftl), 64);
    if (rec == nullptr) return nullptr;
    DVector *y = _xdvfftfiltex(rec, b, x, same_length);
    axFreeFFT(rec);
    return y;
}

DVector *filterWithRecord(AxFFTRec *rec, DVector *b, DVector *x, int same_length)
{
    if (b == nullptr || x == nullptr) return nullptr;
    // The caller's record is used only if it is a single-item, non-Bluestein one with room for
    // blocks of at least 128 samples. Otherwise a temporary record replaces it, no shorter than
    // the caller's: with 100 taps a 128-point record is passed over for one of 256.
    if (rec != nullptr && !axIsBluesteinFFT(rec) && axGetFFTBatch(rec) <= 1 &&
        axGetFFTLength(rec) >= b->length + 127)
        return _xdvfftfiltex(rec, b, x, same_length);
    return filterWithNewRecord(b, x, rec != nullptr ? axGetFFTLength(rec) : 0, same_length);
}
} // namespace

DVector *_xdvfftfilt(DVector *b, DVector *x, int min_fftl, int same_length)
{
    return filterWithNewRecord(b, x, min_fftl, same_length);
}
DVector *xdvfftfilt(DVector *b, DVector *x, int min_fftl) { return filterWithNewRecord(b, x, min_fftl, 0); }
DVector *xdvfftfiltsame(DVector *b, DVector *x, int min_fftl)
{
    return filterWithNewRecord(b, x, min_fftl, 1);
}
DVector *xdvfftfiltex(AxFFTRec *rec, DVector *b, DVector *x) { return filterWithRecord(rec, b, x, 0); }
DVector *xdvfftfiltsameex(AxFFTRec *rec, DVector *b, DVector *x) { return filterWithRecord(rec, b, x, 1); }

DVector *xdvfirfilt(DVector *b, DVector *x)
{
    if (b == nullptr || x == nullptr || b->length <= 0 || x->length <= 0) return nullptr;
    // Complex data takes the general convolution, which yields the same full length.
    if (b->imag != nullptr || x->imag != nullptr) return xdvconv(x, b);
    int64_t n = static_cast<int64_t>(b->length) + x->length - 1;
    if (n > INT32_MAX) return nullptr;
    DVector *y = zeroVector(static_cast<int>(n), false);
    if (y == nullptr) return nullptr;
    int bl = b->length;
    // The taps reversed make each output one contiguous inner product.
    std::vector<double> hr(b->data, b->data + bl);
    std::reverse(hr.begin(), hr.end());
    for (int i = 0; i < y->length; i++) {
        // m0 to m1 are the samples that overlap the taps at output i, and the offset into hr pairs
        // x[m] with b[i - m]. With 3 taps and 5 samples, i = 0 uses hr[2], which is b[0], on x[0];
        // i = 6 uses hr[0], which is b[2], on x[4].
        int m0 = std::max(0, i - (bl - 1)), m1 = std::min(x->length - 1, i);
        y->data[i] = axdsp::dot(hr.data() + (bl - 1 - i + m0), x->data + m0, m1 - m0 + 1);
    }
    return y;
}

// ---- direct-form IIR ----

DVector *xdvinitzi(DVector *b, DVector *a)
{
    if (b == nullptr || a == nullptr) return nullptr;
    // One delay value per coefficient after the first, counted on the longer of b and a; this is
    // the least that filterstep accepts.
    int n = std::max(a->length, b->length) - 1;
    return zeroVector(std::max(n, 0), false);
}

// One sample through the transposed direct form II. a[0] is not read and counts as 1, so
// coefficients must be normalized beforehand. With b = {1} and a = {1, -0.5}, an input of 1
// returns 1 and leaves z[0] = 0.5, which the next input of 0 returns.
double filterstep(const double *b, int b_length, const double *a, int a_length, double *z, int z_length,
                  double x)
{
    int n = std::max(a_length, b_length) - 1;
    // A refused call returns 0.0 and leaves z as it was; the result alone does not tell it from a
    // true zero output.
    if (b == nullptr || a == nullptr || z_length < n || (n > 0 && z == nullptr)) return 0.0;
    double y = (b_length > 0 ? b[0] * x : 0.0) + (n > 0 ? z[0] : 0.0);
    for (int i = 1; i <= n; i++) {
        // Each z[i] is read before the next turn overwrites it, so the state shifts down in place;
        // the loop must run upwards.
        double v = i < n ? z[i] : 0.0;
        if (i < b_length) v += b[i] * x;
        if (i < a_length) v -= a[i] * y;
        z[i - 1] = v;
    }
    // Entries beyond the filter's order are cleared, so a longer z holds no stale values. n is -1
    // when both lengths are 0, hence the max.
    for (int i = std::max(n, 0); i < z_length; i++) z[i] = 0.0;
    return y;
}

double dvfilterstep(DVector *b, DVector *a, DVector *z, double x)
{
    if (b == nullptr || a == nullptr || z == nullptr) return 0.0;
    return filterstep(b->data, b->length, a->data, a->length, z->data, z->length, x);
}

// The complex counterpart of filterstep, working in place on *re and *im. When an argument is
// missing, z has no imaginary part or z is too short, it returns with the sample unchanged. As
// there, a[0] is taken as 1.
void dvfilterstepcplx(DVector *b, DVector *a, DVector *z, double *re, double *im)
{
    if (b == nullptr || a == nullptr || z == nullptr || z->imag == nullptr || re == nullptr || im == nullptr)
        return;
    int n = std::max(a->length, b->length) - 1;
    if (z->length < n) return;
    using C = std::complex<double>;
    auto coef = [](DVector *v, int i) { return C(v->data[i], v->imag != nullptr ? v->imag[i] : 0.0); };
    C x(*re, *im);
    C y = (b->length > 0 ? coef(b, 0) * x : C(0.0)) + (n > 0 ? C(z->data[0], z->imag[0]) : C(0.0));
    for (int i = 1; i <= n; i++) {
        C v = i < n ? C(z->data[i], z->imag[i]) : C(0.0);
        if (i < b->length) v += coef(b, i) * x;
        if (i < a->length) v -= coef(a, i) * y;
        z->data[i - 1] = v.real();
        z->imag[i - 1] = v.imag();
    }
    for (int i = std::max(n, 0); i < z->length; i++) z->data[i] = z->imag[i] = 0.0;
    *re = y.real();
    *im = y.imag();
}

// Filters x sample by sample and leaves z holding the state after the last one. cplx_flag chooses
// the arithmetic; at 0 the imaginary parts of x and z are not used.
DVector *_xdvfilter(DVector *b, DVector *a, DVector *z, DVector *x, int cplx_flag)
{
    if (b == nullptr || a == nullptr || z == nullptr || x == nullptr || a->length <= 0) return nullptr;
    int n = std::max(a->length, b->length) - 1;
    if (z->length < n) {
        // A short state used to give silence reported as success.
        axWarning("filter state too short: %d values, %d needed\n", static_cast<int>(z->length), n);
        return nullptr;
    }
    if (a->data[0] == 0.0) {
        axWarning("filter: the leading denominator coefficient is 0\n");
        return nullptr;
    }
    // The caller's own b and a are rewritten, so a later call with them finds a[0] = 1 and skips
    // this. For example b = {4}, a = {2, 1} become {2} and {1, 0.5}.
    if (a->data[0] != 1.0 || (a->imag != nullptr && a->imag[0] != 0.0)) {
        axWarning("normalize filter-coefficient\n");
        // Copied before the loop, because a->data[0] itself changes while a is being divided.
        std::complex<double> a0(a->data[0], a->imag != nullptr ? a->imag[0] : 0.0);
        for (DVector *v : {b, a}) {
            for (int i = 0; i < v->length; i++) {
                std::complex<double> c(v->data[i], v->imag != nullptr ? v->imag[i] : 0.0);
                c /= a0;
                v->data[i] = c.real();
                if (v->imag != nullptr) v->imag[i] = c.imag();
            }
        }
    }
    DVector *y = zeroVector(x->length, cplx_flag != 0);
    if (y == nullptr) return nullptr;
    if (cplx_flag) {
        // dvfilterstepcplx does nothing without an imaginary state, so a real z is given one here,
        // and the caller's z keeps it.
        if (z->imag == nullptr) {
            dviinit(z, 0, 0, z->length);
            if (z->imag == nullptr) {
                xdvfree(y);
                return nullptr;
            }
        }
        for (int i = 0; i < x->length; i++) {
            double re = x->data[i], im = x->imag != nullptr ? x->imag[i] : 0.0;
            dvfilterstepcplx(b, a, z, &re, &im);
            y->data[i] = re;
            y->imag[i] = im;
        }
    } else {
        for (int i = 0; i < x->length; i++)
            y->data[i] = filterstep(b->data, b->length, a->data, a->length, z->data, z->length, x->data[i]);
    }
    return y;
}

namespace {
bool anyComplex(DVector *b, DVector *a, DVector *x)
{
    return b->imag != nullptr || a->imag != nullptr || x->imag != nullptr;
}
} // namespace

DVector *xdvfilter(DVector *b, DVector *a, DVector *x)
{
    if (b == nullptr || a == nullptr || x == nullptr) return nullptr;
    DVector *z = xdvinitzi(b, a);
    if (z == nullptr) return nullptr;
    // A single complex operand is enough to make the whole run complex.
    DVector *y = _xdvfilter(b, a, z, x, anyComplex(b, a, x));
    xdvfree(z);
    return y;
}

// Lets a long signal be filtered in pieces: passing the same z to successive calls continues where
// the last piece ended. z needs at least max(a->length, b->length) - 1 values, as xdvinitzi
// provides.
DVector *xdvfilterex(DVector *b, DVector *a, DVector *z, DVector *x)
{
    if (b == nullptr || a == nullptr || z == nullptr || x == nullptr) return nullptr;
    return _xdvfilter(b, a, z, x, anyComplex(b, a, x));
}

// ---- convolution ----

DVector *xdvconv(DVector *x, DVector *y)
{
    if (x == nullptr || y == nullptr || x->length <= 0 || y->length <= 0) return nullptr;
    bool cplx = x->imag != nullptr || y->imag != nullptr;
    int n = x->length + y->length - 1;
    DVector *r = zeroVector(n, cplx);
    if (r == nullptr) return nullptr;
    for (int i = 0; i < n; i++) {
        // Keeps both k and i - k inside their vectors: for lengths 3 and 2, i = 3 leaves only k =
        // 2, that is x[2] y[1].
        int k0 = std::max(0, i - (y->length - 1)), k1 = std::min(x->length - 1, i);
        double re = 0.0, im = 0.0;
        for (int k = k0; k <= k1; k++) {
            double xr = x->data[k], xi = x->imag != nullptr ? x->imag[k] : 0.0;
            double yr = y->data[i - k], yi = y->imag != nullptr ? y->imag[i - k] : 0.0;
            re += xr * yr - xi * yi;
            im += xr * yi + xi * yr;
        }
        r->data[i] = re;
        if (cplx) r->imag[i] = im;
    }
    return r;
}

namespace {
// Appends the samples chunk by chunk until a read returns none. It is false only when the file
// cannot be opened, so an empty file gives true and an empty out.
bool readShorts(const char *path, int swap, std::vector<double> &out)
{
    FILE *fp = std::fopen(path, "rb");
    if (fp == nullptr) return false;
    std::vector<int16_t> buf(4096);
    out.clear();
    int got;
    while ((got = axFReadShort(buf.data(), static_cast<int>(buf.size()), swap, fp)) > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    std::fclose(fp);
    return true;
}
} // namespace

// Writes the full convolution of two sample files as 16-bit values. A scale of 0 means no scaling,
// not silence. If either input holds no samples, the output gets none and this is not treated as
// an error.
int convfile(const char *path1, const char *path2, int swap, const char *out_path, int out_swap, double scale)
{
    if (path1 == nullptr || path2 == nullptr || out_path == nullptr) return 0;
    // Both inputs are held in memory: rereading them for every output
    // value costs a seek and a full read per sample.
    std::vector<double> x, h;
    // Both inputs are read and closed before the output is opened, so a missing input returns 0
    // without touching out_path.
    if (!readShorts(path1, swap, x) || !readShorts(path2, swap, h)) return 0;
    axdsp::SafeOutFile out;
    axdsp::safeOpen(out, out_path);
    if (out.fp == nullptr) return 0;
    bool ok = true;
    if (!x.empty() && !h.empty()) {
        int64_t n = static_cast<int64_t>(x.size() + h.size()) - 1;
        std::vector<double> block;
        block.reserve(4096);
        for (int64_t i = 0; i < n && ok; i++) {
            // The sizes are cast to signed first; in unsigned arithmetic the early, negative
            // bounds would wrap to huge values.
            int64_t k0 = std::max<int64_t>(0, i - static_cast<int64_t>(h.size()) + 1);
            int64_t k1 = std::min<int64_t>(static_cast<int64_t>(x.size()) - 1, i);
            double acc = 0.0;
            for (int64_t k = k0; k <= k1; k++) acc += x[k] * h[i - k];
            block.push_back(scale != 0.0 ? acc * scale : acc);
            // Flushes full blocks and the remainder at the last sample; a short write clears ok
            // and ends the loop.
            if (block.size() == 4096 || i == n - 1) {
                int count = static_cast<int>(block.size());
                ok = axFWriteDoubleToShort(block.data(), count, out_swap, out.fp) == count;
                block.clear();
            }
        }
    }
    return axdsp::safeClose(out, ok);
}

// ---- frequency response ----

DVector *xdvfreqzex(AxFFTRec *rec, DVector *b, DVector *a)
{
    // Either side may be absent: without a the result is the spectrum of b alone, without b the
    // numerator is 1 in every bin.
    if (rec == nullptr || (b == nullptr && a == nullptr)) return nullptr;
    DVector *bs = b != nullptr ? xdvfft(rec, b) : nullptr;
    DVector *as = a != nullptr ? xdvfft(rec, a) : nullptr;
    if ((b != nullptr && bs == nullptr) || (a != nullptr && as == nullptr)) {
        xdvfree(bs);
        xdvfree(as);
        return nullptr;
    }
    if (as == nullptr) return bs;
    int n = as->length;
    // The spectrum of b doubles as the result, so only as has to be freed at the end. A failed
    // allocation leaves r NULL, skips the loops and is returned.
    DVector *r = bs != nullptr ? bs : zeroVector(n, true);
    if (r != nullptr && r->imag == nullptr) dviinit(r, 0, 0, r->length);
    if (r != nullptr && bs == nullptr)
        for (int k = 0; k < n; k++) r->data[k] = 1.0;
    for (int k = 0; r != nullptr && k < std::min(n, r->length); k++) {
        std::complex<double> q = std::complex<double>(r->data[k], r->imag[k]) /
                                 std::complex<double>(as->data[k], as->imag != nullptr ? as->imag[k] : 0.0);
        r->data[k] = q.real();
        r->imag[k] = q.imag();
    }
    xdvfree(as);
    return r;
}

DVector *xdvfreqz(DVector *b, DVector *a, int n)
{
    if (b == nullptr && a == nullptr) return nullptr;
    // With no length given, twice the longer coefficient vector is used, then raised to a power of
    // two: 5 and 3 coefficients give 10, hence 16 bins. An explicit n is raised the same way, so
    // the result can be longer than asked.
    if (n <= 0) n = 2 * std::max(b != nullptr ? b->length : 0, a != nullptr ? a->length : 0);
    AxFFTRec *rec = axNewFFT(axCeilLog2(std::max(n, 2)), 64);
    if (rec == nullptr) return nullptr;
    DVector *r = xdvfreqzex(rec, b, a);
    axFreeFFT(rec);
    return r;
}
