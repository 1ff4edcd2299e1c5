// Cepstra, minimum-phase folding, cepstrum to spectrum, lifters and
// frequency warping.

#include "dsp/cepstrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/bluestein.h"
#include "dsp/fft.h"
#include "dsp/spectrum.h"
#include "vector/math.h"
#include "vector/plugin_hook.h"
#include "vector/transcendental.h"

namespace {

constexpr double kPowerFloor = 1e-10;

template <class T> T logAmplitude(T re, T im)
{
    T power = re * re + im * im;
    // Replaces just powers of 0 or less, giving 0.5 ln 1e-10 = -11.51; a tiny positive power
    // passes unchanged and can give a lower value.
    if (power <= 0) power = static_cast<T>(kPowerFloor);
    // Halving the log replaces a square root: 3 + 4i has power 25 and gives ln 5 = 1.609.
    return static_cast<T>(0.5) * std::log(power);
}

// Calls f(re index, im index or -1) for every bin of a packed spectrum.
template <class F> void forPackedBins(int n, F f)
{
    // The third argument is the bin number. DC and, for even n, the middle bin at index 1 have no
    // imaginary part: n = 8 gives (0, -1, 0), (1, -1, 4), (2, 3, 1), (4, 5, 2), (6, 7, 3), and n =
    // 5 gives (0, -1, 0), (1, 2, 1), (3, 4, 2).
    if (n <= 0) return;
    f(0, -1, 0);
    int start = 1;
    if (n % 2 == 0) {
        if (n >= 2) f(1, -1, n / 2);
        start = 2;
    }
    for (int i = start, k = 1; i + 1 < n; i += 2, k++) f(i, i + 1, k);
}

template <class T> int logAbs(T *data, int n)
{
    if (data == nullptr || n <= 0) return 0;
    forPackedBins(n, [&](int r, int i, int) {
        T im = i >= 0 ? data[i] : T(0);
        data[r] = logAmplitude(data[r], im);
        // A zero phase leaves a real, even log spectrum, whose inverse transform is a real
        // cepstrum.
        if (i >= 0) data[i] = 0;
    });
    return 1;
}

template <class T> int expSpectrum(T *data, int n)
{
    if (data == nullptr || n <= 0) return 0;
    forPackedBins(n, [&](int r, int i, int) {
        if (i < 0) {
            data[r] = std::exp(data[r]);
        } else {
            T a = std::exp(data[r]), b = data[i];
            data[r] = a * std::cos(b), data[i] = a * std::sin(b);
        }
    });
    return 1;
}

bool goodItems(AxFFTRec *rec, DVector *x)
{
    // The last item needs fftl_specified values, not a full stride: batch 3, fftl 16 and 10 values
    // each ask for 2 * 16 + 10 = 42.
    return rec != nullptr && x != nullptr && x->data != nullptr && rec->fftl > 0 &&
           static_cast<int64_t>(rec->batch - 1) * rec->fftl + rec->fftl_specified <= x->length;
}

template <class F> void forItems(AxFFTRec *rec, DVector *x, F f)
{
    for (int k = 0; k < rec->batch; k++)
        f(x->data + static_cast<int64_t>(k) * rec->fftl, rec->fftl_specified);
}

// Complex exponential of every element of a complex array pair.
void complexExp(double *re, double *im, int n)
{
    for (int i = 0; i < n; i++) {
        double a = std::exp(re[i]), b = im[i];
        re[i] = a * std::cos(b), im[i] = a * std::sin(b);
    }
}

} // namespace

int axRealFFTLogAbs(double *data, int n) { return logAbs(data, n); }
int axRealFFTLogAbsF(float *data, int n) { return logAbs(data, n); }
int axRealFFTExp(double *data, int n) { return expSpectrum(data, n); }
int axRealFFTExpF(float *data, int n) { return expSpectrum(data, n); }

int axCepToMpc(double *data, int n)
{
    if (data == nullptr || n <= 0) return 0;
    // Doubling folds the mirrored half of an even sequence onto the first half. n = 8 doubles 1 to
    // 3 and clears 4 to 7; n = 5 doubles 1 and 2 and clears 3 and 4.
    int half = (n + 1) / 2;
    for (int i = 1; i < half; i++) data[i] *= 2;
    for (int i = std::max(half, 1); i < n; i++) data[i] = 0;
    return 1;
}

int dvceptompc(DVector *x)
{
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    dvsync(x);
    axCepToMpc(x->data, x->length);
    dvunlockcore(x, 1);
    return 1;
}

int dvrffttoceps(AxFFTRec *rec, DVector *x)
{
    if (!goodItems(rec, x)) return 0;
    dvsync(x);
    forItems(rec, x, [](double *item, int n) { axRealFFTLogAbs(item, n); });
    return _dvfftex(rec, x, 1, 1, 1);
}

int dvfftceps(AxFFTRec *rec, DVector *x)
{
    if (!_dvfftex(rec, x, 0, 1, 1)) return 0;
    return dvrffttoceps(rec, x);
}

int dvffttoceps(AxFFTRec *rec, DVector *x)
{
    if (!goodItems(rec, x)) return 0;
    dvsync(x);
    // The complex spectrum has to be packed first, as the log step reads the packed layout.
    if (!axPackFFTRec(rec, x)) return 0;
    return dvrffttoceps(rec, x);
}

int dvfftceptompc(AxFFTRec *rec, DVector *x)
{
    if (!goodItems(rec, x)) return 0;
    dvsync(x);
    forItems(rec, x, [](double *item, int n) { axCepToMpc(item, n); });
    dvunlockcore(x, 1);
    return 1;
}

int dvfftmpceps(AxFFTRec *rec, DVector *x) { return dvfftceps(rec, x) && dvfftceptompc(rec, x) ? 1 : 0; }
int dvrffttompceps(AxFFTRec *rec, DVector *x)
{
    return dvrffttoceps(rec, x) && dvfftceptompc(rec, x) ? 1 : 0;
}
int dvffttompceps(AxFFTRec *rec, DVector *x) { return dvffttoceps(rec, x) && dvfftceptompc(rec, x) ? 1 : 0; }

// The item check follows the transform because a batch run may lengthen x.
int dvfftceptospec(AxFFTRec *rec, DVector *x)
{
    // A Bluestein record leaves a short vector short: only whole items.
    if (!_dvfftex(rec, x, 0, 1, 1) || !goodItems(rec, x)) return 0;
    forItems(rec, x, [](double *item, int n) { axRealFFTExp(item, n); });
    dvunlockcore(x, 1);
    return 1;
}

int dvfftceptocplxspec(AxFFTRec *rec, DVector *x)
{
    if (!_dvfftex(rec, x, 0, 0, 1)) return 0;
    // Runs over the whole vector rather than per item, so a 0 between items becomes 1 + 0i.
    complexExp(x->data, x->imag, x->length);
    dvunlockcore(x, 1);
    return 1;
}

int axCepstrum(double *data, double *power_out, int n)
{
    if (data == nullptr || n <= 0) return 0;
    if (!axRealFFTAnyLength(data, n, 0)) return 0;
    forPackedBins(n, [&](int r, int i, int k) {
        double im = i >= 0 ? data[i] : 0.0;
        double power = data[r] * data[r] + im * im;
        // This is the raw power, without the floor, and has to be taken before data[r] is
        // overwritten.
        if (power_out != nullptr) power_out[k] = power;
        data[r] = logAmplitude(data[r], im);
        if (i >= 0) data[i] = 0;
    });
    // The upper bins mirror the lower: n = 8 copies bins 1, 2, 3 to 7, 6, 5, while 0 and 4 have no
    // partner.
    if (power_out != nullptr)
        for (int k = 1; k < (n + 1) / 2; k++) power_out[n - k] = power_out[k];
    return axRealFFTAnyLength(data, n, 1);
}

int dvceps(DVector *x)
{
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    dvsync(x);
    int result = x->length > 0 ? axCepstrum(x->data, nullptr, x->length) : 1;
    dvunlockcore(x, 1);
    return result;
}

int dvmpceps(DVector *x) { return dvceps(x) && dvceptompc(x) ? 1 : 0; }

int axSpecToCepstrum(const double *re, const double *im, double *out, int n)
{
    if (re == nullptr || out == nullptr || n <= 0) return 0;
    std::vector<double> amp(n / 2 + 1);
    // The log amplitudes are all taken before out is written, so out may be the same array as re
    // or im; for even n, out[1] receives bin n / 2 before bin 1 is placed.
    for (int k = 0; k <= n / 2; k++) amp[k] = logAmplitude(re[k], im != nullptr ? im[k] : 0.0);
    forPackedBins(n, [&](int r, int i, int k) {
        out[r] = amp[k];
        if (i >= 0) out[i] = 0;
    });
    return axRealFFTAnyLength(out, n, 1);
}

int axCplxSpecToCepstrum(double *re, double *im, int n)
{
    if (re == nullptr || im == nullptr || n <= 0) return 0;
    for (int i = 0; i < n; i++) re[i] = logAmplitude(re[i], im[i]), im[i] = 0;
    return axFFTAnyLength(re, im, n, 1);
}

int dvspectoceps(DVector *x)
{
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    dvabs(x);
    dvlog(x);
    // The complex inverse needs an imaginary array; it is zeroed for the run and released
    // afterwards, since the cepstrum is kept as real.
    if (dvialloc(x) == nullptr) return 0;
    if (x->length > 0) {
        memset(x->imag, 0, sizeof(double) * x->length);
        if (!axFFTAnyLength(x->data, x->imag, x->length, 1)) return 0;
    }
    dvifree(x);
    return 1;
}

int axCepToSpecInPlace(double *re, double *im, int n)
{
    if (re == nullptr || im == nullptr || n <= 0) return 0;
    memset(im, 0, sizeof(double) * n);
    if (!axFFTAnyLength(re, im, n, 0)) return 0;
    complexExp(re, im, n);
    return 1;
}

int axCepToSpec(const double *cep, double *re, double *im, int n)
{
    if (cep == nullptr || re == nullptr || n <= 0) return 0;
    if (re != cep) memmove(re, cep, sizeof(double) * n);
    return axCepToSpecInPlace(re, im, n);
}

int dvceptocplxspec(DVector *x)
{
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    dvsync(x);
    // An imaginary part already in x takes part in the transform; a missing one is added as zeros.
    if (x->imag == nullptr) {
        if (dvialloc(x) == nullptr) return 0;
        if (x->length > 0) memset(x->imag, 0, sizeof(double) * x->length);
    }
    if (x->length > 0 && !axFFTAnyLength(x->data, x->imag, x->length, 0)) return 0;
    dvunlockcore(x, 1);
    dvexp(x);
    return 1;
}

namespace {

template <class T> void lifterPart(T *data, int count, int n, int lifter)
{
    if (data == nullptr) return;
    for (int i = 0; i < count; i++) {
        // n = 8 and lifter = 2 clear 3, 4, 5; lifter = -2 clears 0, 1, 2, 6, 7. The mirrors are
        // placed by n and not by count, so n must be the transform length even when the vector has
        // another length.
        bool clear = lifter >= 0 ? (lifter < i && i < n - lifter) : (i <= -lifter || i >= n + lifter);
        if (clear) data[i] = 0;
    }
}

} // namespace

int axLifter(double *data, int n, int lifter)
{
    if (data == nullptr || n < 0) return 0;
    lifterPart(data, n, n, lifter);
    return 1;
}

int dvlifter(DVector *x, int n, int lifter)
{
    if (x == nullptr || (x->data == nullptr && x->length > 0)) return 0;
    dvsync(x);
    lifterPart(x->data, x->length, n, lifter);
    lifterPart(x->imag, x->length, n, lifter);
    dvunlockcore(x, 1);
    return 1;
}

int axCombLifter(double *data, int n, int period, int width)
{
    if (data == nullptr || n <= 0 || period <= 0) return 0;
    int w = std::max(width, 0);
    int limit = n / 2 + 1;
    // Bands start w / 2 below each multiple, so an even width reaches one value further down than
    // up. n = 16, period = 4 and width = 3 give limit = 9 and the bands 3 to 5 and 7 to 8, with
    // mirrors 13 to 11 and 9 to 8.
    for (int64_t s = period - w / 2; s < limit; s += period) {
        for (int64_t i = s; i < s + w && i < limit; i++) {
            // A band wider than twice the period starts before index 0:
            // only its part inside the array is cleared.
            if (i < 0) continue;
            data[i] = 0;
            // Index 0 has no mirror: n - 0 would lie past the end.
            if (i > 0) data[n - i] = 0;
        }
        // This band already reached the middle, so a later one would clear nothing new.
        if (s + std::max(w, 1) - 1 >= limit) break;
    }
    return 1;
}

DVector *xdvfreqt(DVector *c, int m1, int m2, double alpha)
{
    if (c == nullptr || m2 < 0) return nullptr;
    DVector *d = xdvalloc(m2 + 1);
    if (d == nullptr) return nullptr;
    std::fill(d->data, d->data + m2 + 1, 0.0);
    if (m1 < 0) return d;
    dvsync(c);
    std::vector<double> p(m2 + 1);
    double b = 1 - alpha * alpha;
    // Goes from the highest coefficient down, as Horner's rule does: each pass warps the previous
    // result p by one more all-pass step and adds ci. With alpha = 0 a pass just shifts by one, so
    // c comes back cut or padded to m2 + 1 values. With alpha = 0.5, m2 = 2 and c = (0, 1) the
    // result is 0.5, 0.75, -0.375.
    for (int i = m1; i >= 0; i--) {
        std::copy(d->data, d->data + m2 + 1, p.begin());
        double ci = i < c->length ? c->data[i] : 0.0;
        d->data[0] = ci + alpha * p[0];
        if (m2 >= 1) d->data[1] = b * p[0] + alpha * p[1];
        // d->data[j - 1] is already the new value of this pass, so j must rise; p holds the old
        // ones.
        for (int j = 2; j <= m2; j++) d->data[j] = p[j - 1] + alpha * (p[j] - d->data[j - 1]);
    }
    return d;
}
