// Spectra of vectors through an FFT record: transforms, power, amplitude
// and phase, products and convolution, group delay, zero-phase inverse.

#include "dsp/spectrum.h"

#include <cstring>

#include "dsp/fft.h"
#include "vector/derived.h"
#include "vector/plugin_hook.h"
#include "vector/vector.h"

namespace {

// Runs FFTs over vectors, either in place or into a new vector, and derives power, amplitude,
// phase, convolution and group delay from them. The in-place functions check their arguments here,
// transform through the record and then rewrite each batch item's packed spectrum. The ones
// returning a new vector work on a copy and give null on failure. A record describes batch items
// spaced fftl apart, of which fftl_specified values are used.
bool usable(AxFFTRec *rec, DVector *x)
{
    return rec != nullptr && x != nullptr && (x->data != nullptr || x->length == 0);
}

int total(AxFFTRec *rec) { return rec->fftl * rec->batch; }

// Calls f(item, n) on every item the vector holds completely.
template <class F> void forItems(AxFFTRec *rec, DVector *x, F f)
{
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        // Later items lie further on, so the first incomplete one ends the loop. With fftl 512 and
        // fftl_specified 300, the second item needs a length of at least 812.
        if (base + rec->fftl_specified > x->length) break;
        f(x->data + base, rec->fftl_specified);
    }
}

// After a packed transform the vector is real: drop a stale imaginary part.
int realResult(DVector *x, int result)
{
    if (result && x->imag != nullptr) dvifree(x);
    return result;
}

// The type selects what replaces the packed spectrum: 0 gives power raised to the given exponent,
// 1 the amplitude through a fixed exponent of 0.5, 2 the phase. Any other type leaves the packed
// spectrum as it is.
int rfftThen(AxFFTRec *rec, DVector *x, int type, double power)
{
    if (!usable(rec, x)) return 0;
    if (!_dvfftex(rec, x, 0, 1, 1)) return 0;
    realResult(x, 1);
    dvsync(x);
    if (type == 0 || type == 1)
        forItems(rec, x, [&](double *item, int n) { axRealFFTToPower(item, n, type == 0 ? power : 0.5); });
    else if (type == 2)
        forItems(rec, x, [](double *item, int n) { axRealFFTToAngle(item, n); });
    dvunlockcore(x, 1);
    return 1;
}

DVector *zeros(int n, bool complex)
{
    DVector *v = complex ? xdvrialloc(n) : xdvalloc(n);
    if (v == nullptr) return nullptr;
    if (n > 0) {
        memset(v->data, 0, sizeof(double) * n);
        if (complex) memset(v->imag, 0, sizeof(double) * n);
    }
    return v;
}

// A new vector of the record's arrays holding a copy of x, transformed.
DVector *newTransform(AxFFTRec *rec, DVector *x, int inverse, int real)
{
    if (rec == nullptr || x == nullptr || (x->data == nullptr && x->length > 0)) return nullptr;
    dvsync(x);
    // This kind of record transforms a clone with its own routine, so the padding and trimming
    // below do not apply to it.
    if (axIsBluesteinFFT(rec)) {
        DVector *y = xdvclone(x);
        if (y != nullptr && !_dvfftexBluestein(rec, y, inverse, real)) {
            xdvfree(y);
            return nullptr;
        }
        if (y != nullptr && real) dvifree(y);
        return y;
    }
    int n = total(rec);
    DVector *y = zeros(n, !real);
    if (y == nullptr) return nullptr;
    // A shorter input is padded by the zeros already in y, and a longer one is cut to the record's
    // size.
    int count = x->length < n ? x->length : n;
    if (count > 0) {
        memcpy(y->data, x->data, sizeof(double) * count);
        if (!real && x->imag != nullptr) memcpy(y->imag, x->imag, sizeof(double) * count);
    }
    int ok = real ? execRealFFT(rec, y->data, inverse, 1) : _axExecFFT(rec, y->data, y->imag, inverse, 1);
    if (!ok) {
        xdvfree(y);
        return nullptr;
    }
    // A single item whose stride exceeds the requested length is trimmed to that length. Batches
    // keep their stride, because the items are located by it. If the trimmed vector cannot be
    // allocated, null is returned after y is freed.
    if (rec->batch == 1 && n != rec->fftl_specified) {
        DVector *cut = zeros(rec->fftl_specified, !real);
        if (cut != nullptr) {
            memcpy(cut->data, y->data, sizeof(double) * rec->fftl_specified);
            if (!real) memcpy(cut->imag, y->imag, sizeof(double) * rec->fftl_specified);
        }
        xdvfree(y);
        return cut;
    }
    return y;
}

} // namespace

// In these calls the two flags after x select the inverse and the real transform, in that order.
int dvfft(AxFFTRec *rec, DVector *x) { return usable(rec, x) ? _dvfftex(rec, x, 0, 0, 1) : 0; }
int dvifft(AxFFTRec *rec, DVector *x) { return usable(rec, x) ? _dvfftex(rec, x, 1, 0, 1) : 0; }
int dvrfft(AxFFTRec *rec, DVector *x)
{
    return usable(rec, x) ? realResult(x, _dvfftex(rec, x, 0, 1, 1)) : 0;
}
int dvirfft(AxFFTRec *rec, DVector *x)
{
    return usable(rec, x) ? realResult(x, _dvfftex(rec, x, 1, 1, 1)) : 0;
}
int dvfftpower(AxFFTRec *rec, DVector *x) { return rfftThen(rec, x, 0, 1.0); }
int dvfftabs(AxFFTRec *rec, DVector *x) { return rfftThen(rec, x, 1, 0.5); }
int dvfftangle(AxFFTRec *rec, DVector *x) { return rfftThen(rec, x, 2, 0.0); }
int dvfftspec(AxFFTRec *rec, DVector *x, int type) { return rfftThen(rec, x, type, 1.0); }

int dvrffttopower(AxFFTRec *rec, DVector *x, double power)
{
    if (!usable(rec, x)) return 0;
    dvsync(x);
    forItems(rec, x, [&](double *item, int n) { axRealFFTToPower(item, n, power); });
    dvunlockcore(x, 1);
    return 1;
}

int dvpowertorfft(AxFFTRec *rec, DVector *x, double power)
{
    if (!usable(rec, x)) return 0;
    dvsync(x);
    forItems(rec, x, [&](double *item, int n) { axPowerToRealFFT(item, n, power); });
    dvunlockcore(x, 1);
    return 1;
}

int dvrfftmultiply(AxFFTRec *rec, DVector *a, DVector *b)
{
    if (rec == nullptr || a == nullptr || b == nullptr || a->data == nullptr || b->data == nullptr) return 0;
    // Both vectors must hold every item's spectrum (fftl_specified values,
    // fewer than the stride on a Bluestein record): products past an end
    // would read or write outside the buffers.
    int64_t needed = static_cast<int64_t>(rec->batch - 1) * rec->fftl + rec->fftl_specified;
    if (a->length < needed || b->length < needed) return 0;
    dvsync(a), dvsync(b);
    // The product lands in a, which dvfftconv relies on when it inverts x afterwards.
    int result = axMultiplyPackedFFT(rec, a->data, b->data);
    dvunlockcore(a, 1);
    return result;
}

// Multiplying spectra convolves circularly within each item. At a transform length of 8, inputs of
// 5 and 4 samples fit exactly (5 + 4 - 1 = 8), while 6 and 4 would wrap one sample onto the start.
// x is overwritten step by step, so a failure midway leaves it changed; y is copied and stays
// intact.
int dvfftconv(AxFFTRec *rec, DVector *x, DVector *y)
{
    if (!usable(rec, x) || y == nullptr || (y->data == nullptr && y->length > 0)) return 0;
    if (!dvrfft(rec, x)) return 0;
    int n = total(rec);
    DVector *z = zeros(n, false);
    if (z == nullptr) return 0;
    dvsync(y);
    int count = y->length < n ? y->length : n;
    if (count > 0) memcpy(z->data, y->data, sizeof(double) * count);
    int ok = dvrfft(rec, z) && dvrfftmultiply(rec, x, z) && dvirfft(rec, x);
    xdvfree(z);
    return ok ? 1 : 0;
}

DVector *xdvfftconv(AxFFTRec *rec, DVector *x, DVector *y)
{
    if (x == nullptr) return nullptr;
    // Working on a clone keeps x intact even when the convolution fails midway.
    DVector *c = xdvclone(x);
    if (c != nullptr && !dvfftconv(rec, c, y)) {
        xdvfree(c);
        return nullptr;
    }
    return c;
}

// Uses the derivative of the spectrum instead of unwrapping phase: a is the transform of x[m], b
// that of -j m x[m], and the group delay is minus the imaginary part of b / a.
int dvfftgrpdly(AxFFTRec *rec, DVector *x)
{
    if (!usable(rec, x)) return 0;
    dvsync(x);
    int n = total(rec);
    DVector *a = zeros(n, true), *b = zeros(n, true);
    if (a == nullptr || b == nullptr) {
        xdvfree(a), xdvfree(b);
        return 0;
    }
    int count = x->length < n ? x->length : n;
    for (int i = 0; i < count; i++) {
        // The time index restarts at each item, otherwise later items would show their position in
        // the batch as extra delay.
        int m = rec->batch >= 2 ? i % rec->fftl : i;
        a->data[i] = x->data[i];
        b->imag[i] = -x->data[i] * m;
    }
    if (!dvfft(rec, a) || !dvfft(rec, b)) {
        xdvfree(a), xdvfree(b);
        return 0;
    }
    // Read after the transforms, so x takes the length they left in a.
    int length = a->length;
    if (xdvrealloc(x, length) == nullptr) {
        xdvfree(a), xdvfree(b);
        return 0;
    }
    if (x->imag != nullptr) dvifree(x);
    for (int i = 0; i < length; i++) {
        double xr = a->data[i], xi = a->imag[i], yr = b->data[i], yi = b->imag[i];
        double d = xr * xr + xi * xi;
        // For a unit impulse at index 3, b equals -3j times a, so the bracket is -3d and the
        // result 3 in every bin. Bins where the spectrum vanishes have no defined delay and get 0.
        x->data[i] = d != 0 ? -(yi * xr - yr * xi) / d : 0.0;
    }
    xdvfree(a), xdvfree(b);
    dvunlockcore(x, 1);
    return 1;
}

DVector *xdvfftgrpdly(AxFFTRec *rec, DVector *x)
{
    if (x == nullptr) return nullptr;
    DVector *c = xdvclone(x);
    if (c != nullptr && !dvfftgrpdly(rec, c)) {
        xdvfree(c);
        return nullptr;
    }
    return c;
}

// Expects amplitudes in the first half of each item, gives them zero imaginary parts and inverts,
// which yields a signal with zero phase. The vector is grown first if it is too short for the
// whole batch.
int dvifftzerophase(AxFFTRec *rec, DVector *x)
{
    if (rec == nullptr || x == nullptr || x->data == nullptr) return 0;
    dvsync(x);
    // Each item needs its fftl values in the vector.
    if (x->length < total(rec) && xdvrealloc(x, total(rec)) == nullptr) return 0;
    forItems(rec, x, [](double *item, int n) {
        // Amplitudes M0 .. M(n/2) to the packed layout, from the top down.
        if (n % 2 == 0) {
            // Saved first because the loop overwrites its slot. For n = 8, M0 to M4 become M0 M4
            // M1 0 M2 0 M3 0.
            double nyquist = n >= 2 ? item[n / 2] : 0.0;
            // Each value moves to a higher index, so running downwards reads every amplitude
            // before its place is reused.
            for (int k = n / 2 - 1; k >= 1; k--) item[2 * k] = item[k], item[2 * k + 1] = 0;
            if (n >= 2) item[1] = nyquist;
        } else {
            // An odd length has no Nyquist bin, so the pairs start at index 1: for n = 5 the
            // layout is M0 M1 0 M2 0.
            for (int k = (n - 1) / 2; k >= 1; k--) item[2 * k - 1] = item[k], item[2 * k] = 0;
        }
    });
    return realResult(x, _dvfftex(rec, x, 1, 1, 1));
}

DVector *xdvfft(AxFFTRec *rec, DVector *x) { return newTransform(rec, x, 0, 0); }
DVector *xdvifft(AxFFTRec *rec, DVector *x) { return newTransform(rec, x, 1, 0); }
DVector *xdvrfft(AxFFTRec *rec, DVector *x) { return newTransform(rec, x, 0, 1); }
DVector *xdvirfft(AxFFTRec *rec, DVector *x) { return newTransform(rec, x, 1, 1); }
