// Circular and linear shifts, fftshift and the spectrum mirror on arrays,
// vectors, segments of vectors and the items of FFT records.

#include "dsp/fft_shift.h"

#include <algorithm>
#include <cstring>

#include "dsp/fft.h"
#include "vector/derived.h"
#include "vector/plugin_hook.h"

namespace {

// Reorders arrays in place. The two-array, vector, segment and record entry points name an Op and
// end in apply2, which runs the shift or mirror on the real and the imaginary part; the
// single-array functions call the shift templates directly. onVector, onSegments and onRecord
// differ mainly in how they cut their input into runs of n values. The allocating forms copy the
// input and run the in-place code on the copy, which the caller then owns.
template <class T> T *circShift(T *a, int n, int s)
{
    if (a == nullptr || n <= 0) return a;
    // The remainder keeps the sign of s, so a negative one is raised by n below: n = 5, s = -6
    // gives -1 and then 4.
    s %= n;
    if (s == 0) return a;
    if (s < 0) s += n;
    // The value at i moves to (i + s) % n: with n = 5 and s = 2, 0 1 2 3 4 becomes 3 4 0 1 2.
    std::rotate(a, a + (n - s), a + n);
    return a;
}

template <class T> T *linearShift(T *a, int n, int s)
{
    if (a == nullptr || n <= 0 || s == 0) return a;
    if (s > 0) {
        // A right shift runs from the end down so that a[i - s] is read before it is overwritten.
        for (int i = n - 1; i >= 0; i--) a[i] = i >= s ? a[i - s] : T(0);
    } else {
        // A left shift reads ahead and so runs upwards. i - s is formed in 64 bits for the test,
        // as a very negative s would take it past the int range.
        for (int i = 0; i < n; i++) a[i] = static_cast<int64_t>(i) - s < n ? a[i - s] : T(0);
    }
    return a;
}

template <class T> T *mirror(T *re, T *im, int n)
{
    // Bin 0 and, for even n, bin n / 2 are their own mirror images and stay as they are: n = 8
    // copies bins 1, 2, 3 to 7, 6, 5.
    for (int k = 1; k < (n + 1) / 2; k++) {
        if (re != nullptr) re[n - k] = re[k];
        if (im != nullptr) im[n - k] = -im[k];
    }
    return re;
}

enum class Op { Circ, Linear, FFTShift, IFFTShift, Mirror };

// A NULL part is skipped: the shifts return at once and mirror tests each pointer. FFTShift,
// IFFTShift and Mirror ignore s.
template <class T> void apply2(Op op, T *re, T *im, int n, int s)
{
    switch (op) {
    case Op::Circ: circShift(re, n, s), circShift(im, n, s); break;
    case Op::Linear: linearShift(re, n, s), linearShift(im, n, s); break;
    case Op::FFTShift: circShift(re, n, n / 2), circShift(im, n, n / 2); break;
    // For odd n the inverse is not the forward shift again: n = 5 takes index 0 to 2, -2 takes it
    // back, a second +2 would take it to 4.
    case Op::IFFTShift: circShift(re, n, -(n / 2)), circShift(im, n, -(n / 2)); break;
    case Op::Mirror:
        if (n > 0) mirror(re, im, n);
        break;
    }
}

template <class V> V *onVector(Op op, V *x, int s)
{
    if (x == nullptr || x->data == nullptr || x->length <= 0) return x;
    // This is a plain if, so the call is compiled for each V, and the cast lets it compile for the
    // types where it does not run. For a DVector, keep dvsync before the data is read and
    // dvunlockcore after the change.
    if (std::is_same_v<V, DVector>) dvsync(reinterpret_cast<DVector *>(x));
    apply2(op, x->data, x->imag, x->length, s);
    if (std::is_same_v<V, DVector>) dvunlockcore(reinterpret_cast<DVector *>(x), 1);
    return x;
}

struct Segments {
    int length, stride, count;
};

// Ten values with count 3 and neither length nor stride give segments of 10 / 3 = 3 values, so the
// last value belongs to none.
template <class V> Segments segmentsOf(V *x, int length, int stride, int count)
{
    int c = std::max(count, 1);
    if (length <= 0) {
        if (stride <= 0) stride = x != nullptr ? x->length / c : 0;
        length = stride;
    } else if (stride <= 0) {
        stride = length;
    }
    return Segments{length, stride, c};
}

// Each segment is processed as an array of its own, in order. With a stride below the length they
// overlap, and a later one works on values already moved.
template <class V> V *onSegments(Op op, V *x, int length, int stride, int count, int s)
{
    if (x == nullptr || x->data == nullptr) return x;
    Segments g = segmentsOf(x, length, stride, count);
    for (int k = 0; k < g.count; k++) {
        int64_t start = static_cast<int64_t>(k) * g.stride;
        if (start >= x->length) break;
        // A segment running past the end is processed at its shorter length: 10 values with length
        // and stride 4 leave 2 for the third, which an fftshift then moves by 1.
        int len = static_cast<int>(std::min<int64_t>(g.length, x->length - start));
        apply2(op, x->data + start, x->imag != nullptr ? x->imag + start : nullptr, len, s);
    }
    return x;
}

// No array length is passed in, so re and im, when given, must hold batch * fftl values.
template <class T> int onRecord(Op op, AxFFTRec *rec, T *re, T *im, int s)
{
    if (rec == nullptr || rec->fftl <= 0) return 0;
    if (re == nullptr && im == nullptr) return 1;
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        apply2(op, re != nullptr ? re + base : nullptr, im != nullptr ? im + base : nullptr, rec->fftl, s);
    }
    return 1;
}

// The new vector gets an imaginary part when x has one; copyOf relies on this, as it tests y->imag
// and then reads x->imag.
template <class V> V *newLike(V *x, int n);
template <> DVector *newLike(DVector *x, int n) { return x->imag != nullptr ? xdvrialloc(n) : xdvalloc(n); }
template <> FVector *newLike(FVector *x, int n) { return x->imag != nullptr ? xfvrialloc(n) : xfvalloc(n); }

// A new vector of n values (n <= 0: x's length) holding a copy of x.
template <class V> V *copyOf(V *x, int n)
{
    if (x == nullptr) return nullptr;
    if (n <= 0) n = x->length;
    V *y = newLike(x, n);
    if (y == nullptr) return nullptr;
    using T = std::remove_pointer_t<decltype(x->data)>;
    // x of 5 values with n = 8 gives 5 values and 3 zeros; n = 3 cuts x to its first 3.
    int count = std::min(n, x->length);
    if (n > 0) {
        memset(y->data, 0, sizeof(T) * n);
        if (count > 0 && x->data != nullptr) memcpy(y->data, x->data, sizeof(T) * count);
        if (y->imag != nullptr) {
            memset(y->imag, 0, sizeof(T) * n);
            if (count > 0) memcpy(y->imag, x->imag, sizeof(T) * count);
        }
    }
    return y;
}

template <class V> V *newSegments(Op op, V *x, int length, int stride, int count)
{
    if (x == nullptr) return nullptr;
    Segments g = segmentsOf(x, length, stride, count);
    // The copy can pad or cut x: length 4, stride 6 and count 2 give 12 values, gaps included. A
    // product of 0 makes copyOf take x's own length.
    V *y = copyOf(x, std::max(g.count * g.stride, 0));
    if (y == nullptr) return nullptr;
    return onSegments(op, y, g.length, g.stride, g.count, 0);
}

} // namespace

double *axCircShiftD(double *a, int n, int s) { return circShift(a, n, s); }
float *axCircShiftF(float *a, int n, int s) { return circShift(a, n, s); }
int32_t *axCircShiftL(int32_t *a, int n, int s) { return circShift(a, n, s); }
int16_t *axCircShiftS(int16_t *a, int n, int s) { return circShift(a, n, s); }
double *axShiftArrayD(double *a, int n, int s) { return linearShift(a, n, s); }
float *axShiftArrayF(float *a, int n, int s) { return linearShift(a, n, s); }
int32_t *axShiftArrayL(int32_t *a, int n, int s) { return linearShift(a, n, s); }
int16_t *axShiftArrayS(int16_t *a, int n, int s) { return linearShift(a, n, s); }

// The comma operator runs the shift and then yields re, so a call with im alone returns NULL.
double *axCircShift2D(double *re, double *im, int n, int s) { return apply2(Op::Circ, re, im, n, s), re; }
float *axCircShift2F(float *re, float *im, int n, int s) { return apply2(Op::Circ, re, im, n, s), re; }
int32_t *axCircShift2L(int32_t *re, int32_t *im, int n, int s) { return apply2(Op::Circ, re, im, n, s), re; }
int16_t *axCircShift2S(int16_t *re, int16_t *im, int n, int s) { return apply2(Op::Circ, re, im, n, s), re; }
double *axShift2D(double *re, double *im, int n, int s) { return apply2(Op::Linear, re, im, n, s), re; }
float *axShift2F(float *re, float *im, int n, int s) { return apply2(Op::Linear, re, im, n, s), re; }
int32_t *axShift2L(int32_t *re, int32_t *im, int n, int s) { return apply2(Op::Linear, re, im, n, s), re; }
int16_t *axShift2S(int16_t *re, int16_t *im, int n, int s) { return apply2(Op::Linear, re, im, n, s), re; }
double *axFFTShiftD(double *re, double *im, int n) { return apply2(Op::FFTShift, re, im, n, 0), re; }
float *axFFTShiftF(float *re, float *im, int n) { return apply2(Op::FFTShift, re, im, n, 0), re; }
double *axIFFTShiftD(double *re, double *im, int n) { return apply2(Op::IFFTShift, re, im, n, 0), re; }
float *axIFFTShiftF(float *re, float *im, int n) { return apply2(Op::IFFTShift, re, im, n, 0), re; }
double *axMirrorSpectrum(double *re, double *im, int n) { return apply2(Op::Mirror, re, im, n, 0), re; }
float *axMirrorSpectrumF(float *re, float *im, int n) { return apply2(Op::Mirror, re, im, n, 0), re; }

DVector *dvcircshift(DVector *x, int s) { return onVector(Op::Circ, x, s); }
FVector *fvcircshift(FVector *x, int s) { return onVector(Op::Circ, x, s); }
LVector *lvcircshift(LVector *x, int s) { return onVector(Op::Circ, x, s); }
SVector *svcircshift(SVector *x, int s) { return onVector(Op::Circ, x, s); }
DVector *dvfftshift(DVector *x) { return onVector(Op::FFTShift, x, 0); }
FVector *fvfftshift(FVector *x) { return onVector(Op::FFTShift, x, 0); }
DVector *dvifftshift(DVector *x) { return onVector(Op::IFFTShift, x, 0); }
FVector *fvifftshift(FVector *x) { return onVector(Op::IFFTShift, x, 0); }
DVector *dvfftturn(DVector *x) { return onVector(Op::Mirror, x, 0); }
FVector *fvfftturn(FVector *x) { return onVector(Op::Mirror, x, 0); }

DVector *dvcircshifts(DVector *x, int length, int stride, int count, int s)
{
    return onSegments(Op::Circ, x, length, stride, count, s);
}
FVector *fvcircshifts(FVector *x, int length, int stride, int count, int s)
{
    return onSegments(Op::Circ, x, length, stride, count, s);
}
DVector *dvshifts(DVector *x, int length, int stride, int count, int s)
{
    return onSegments(Op::Linear, x, length, stride, count, s);
}
FVector *fvshifts(FVector *x, int length, int stride, int count, int s)
{
    return onSegments(Op::Linear, x, length, stride, count, s);
}
DVector *dvfftshifts(DVector *x, int length, int stride, int count)
{
    return onSegments(Op::FFTShift, x, length, stride, count, 0);
}
FVector *fvfftshifts(FVector *x, int length, int stride, int count)
{
    return onSegments(Op::FFTShift, x, length, stride, count, 0);
}
DVector *dvifftshifts(DVector *x, int length, int stride, int count)
{
    return onSegments(Op::IFFTShift, x, length, stride, count, 0);
}
DVector *dvfftturns(DVector *x, int length, int stride, int count)
{
    return onSegments(Op::Mirror, x, length, stride, count, 0);
}
FVector *fvfftturns(FVector *x, int length, int stride, int count)
{
    return onSegments(Op::Mirror, x, length, stride, count, 0);
}

int axCircShiftFFTRec(AxFFTRec *rec, double *re, double *im, int s)
{
    return onRecord(Op::Circ, rec, re, im, s);
}
int axCircShiftFFTRecF(AxFFTRec *rec, float *re, float *im, int s)
{
    return onRecord(Op::Circ, rec, re, im, s);
}
// Each item is shifted on its own: values pushed off its end are lost, not carried into the next.
int axShiftFFTRec(AxFFTRec *rec, double *re, double *im, int s)
{
    return onRecord(Op::Linear, rec, re, im, s);
}
int axShiftFFTRecF(AxFFTRec *rec, float *re, float *im, int s)
{
    return onRecord(Op::Linear, rec, re, im, s);
}
int axFFTShiftFFTRec(AxFFTRec *rec, double *re, double *im) { return onRecord(Op::FFTShift, rec, re, im, 0); }
int axFFTShiftFFTRecF(AxFFTRec *rec, float *re, float *im) { return onRecord(Op::FFTShift, rec, re, im, 0); }
int axMirrorFFTRec(AxFFTRec *rec, double *re, double *im) { return onRecord(Op::Mirror, rec, re, im, 0); }
int axMirrorFFTRecF(AxFFTRec *rec, float *re, float *im) { return onRecord(Op::Mirror, rec, re, im, 0); }

namespace {

// Record forms on a vector: only the items the vector holds completely.
int onRecordVector(Op op, AxFFTRec *rec, DVector *x)
{
    if (x == nullptr || x->data == nullptr) return 0;
    if (rec == nullptr || rec->fftl <= 0) return 0;
    // All items must fit or nothing is changed: fftl 8 and batch 3 need 24 values, so a vector of
    // 20 gives 0.
    if (static_cast<int64_t>(rec->fftl) * rec->batch > x->length) return 0;
    return onRecord(op, rec, x->data, x->imag, 0);
}

// On a refused record the clone is freed here, so the caller gets NULL or a finished vector to
// free.
DVector *cloneForRecord(Op op, AxFFTRec *rec, DVector *x)
{
    if (x == nullptr) return nullptr;
    DVector *y = xdvclone(x);
    if (y != nullptr && !onRecordVector(op, rec, y)) {
        xdvfree(y);
        return nullptr;
    }
    return y;
}

} // namespace

int dvfftshiftrec(AxFFTRec *rec, DVector *x) { return onRecordVector(Op::FFTShift, rec, x); }
int dvfftturnrec(AxFFTRec *rec, DVector *x) { return onRecordVector(Op::Mirror, rec, x); }

DVector *xdvfftshift(DVector *x, int n) { return onVector(Op::FFTShift, copyOf(x, n), 0); }
FVector *xfvfftshift(FVector *x, int n) { return onVector(Op::FFTShift, copyOf(x, n), 0); }
DVector *xdvifftshift(DVector *x, int n) { return onVector(Op::IFFTShift, copyOf(x, n), 0); }
FVector *xfvifftshift(FVector *x, int n) { return onVector(Op::IFFTShift, copyOf(x, n), 0); }
// n also sets the mirror's size, so a lower half alone can be completed: bins 0 to 4 with n = 8
// are zero-padded, then bins 5 to 7 come from 3, 2 and 1.
DVector *xdvfftturn(DVector *x, int n) { return onVector(Op::Mirror, copyOf(x, n), 0); }
FVector *xfvfftturn(FVector *x, int n) { return onVector(Op::Mirror, copyOf(x, n), 0); }
DVector *xdvfftshifts(DVector *x, int length, int stride, int count)
{
    return newSegments(Op::FFTShift, x, length, stride, count);
}
FVector *xfvfftshifts(FVector *x, int length, int stride, int count)
{
    return newSegments(Op::FFTShift, x, length, stride, count);
}
DVector *xdvifftshifts(DVector *x, int length, int stride, int count)
{
    return newSegments(Op::IFFTShift, x, length, stride, count);
}
FVector *xfvifftshifts(FVector *x, int length, int stride, int count)
{
    return newSegments(Op::IFFTShift, x, length, stride, count);
}
DVector *xdvfftturns(DVector *x, int length, int stride, int count)
{
    return newSegments(Op::Mirror, x, length, stride, count);
}
FVector *xfvfftturns(FVector *x, int length, int stride, int count)
{
    return newSegments(Op::Mirror, x, length, stride, count);
}
DVector *xdvfftshiftrec(AxFFTRec *rec, DVector *x) { return cloneForRecord(Op::FFTShift, rec, x); }
DVector *xdvfftturnrec(AxFFTRec *rec, DVector *x) { return cloneForRecord(Op::Mirror, rec, x); }
