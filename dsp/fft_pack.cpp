// Per-item packing, unpacking and products of packed spectra for the items
// of an FFT record.

#include "dsp/fft.h"

namespace {

// Only fftl is checked here. With a batch of zero or less the loops below run no pass and their
// functions still return 1.
bool goodRecord(AxFFTRec *rec) { return rec != nullptr && rec->fftl > 0; }

template <class T> int unpackItems(AxFFTRec *rec, const T *packed, T *re, T *im)
{
    if (!goodRecord(rec) || packed == nullptr || re == nullptr) return 0;
    for (int k = 0; k < rec->batch; k++) {
        // Items start fftl elements apart even when only fftl_specified of them are used. The cast
        // comes before the product, so the offset of a late item in a large batch does not
        // overflow int.
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        // The branch not taken is discarded for each T, otherwise the double call would not
        // compile with float pointers.
        if constexpr (sizeof(T) == sizeof(double))
            axUnpackRealFFT(packed + base, re + base, im != nullptr ? im + base : nullptr,
                            rec->fftl_specified);
        else
            axUnpackRealFFTF(packed + base, re + base, im != nullptr ? im + base : nullptr,
                             rec->fftl_specified);
    }
    return 1;
}

template <class T> int packItems(AxFFTRec *rec, const T *re, const T *im, T *out)
{
    if (!goodRecord(rec) || re == nullptr || out == nullptr) return 0;
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        // A null im stays null instead of being offset, and packReal then writes zero imaginary
        // parts.
        if constexpr (sizeof(T) == sizeof(double))
            axPackRealFFT(re + base, im != nullptr ? im + base : nullptr, out + base, rec->fftl_specified);
        else
            axPackRealFFTF(re + base, im != nullptr ? im + base : nullptr, out + base, rec->fftl_specified);
    }
    return 1;
}

// Leaves the products in a, item by item. Passing the same array twice squares each spectrum.
template <class T> int multiplyItems(AxFFTRec *rec, T *a, const T *b)
{
    if (!goodRecord(rec) || a == nullptr || b == nullptr) return 0;
    for (int k = 0; k < rec->batch; k++) {
        int64_t base = static_cast<int64_t>(k) * rec->fftl;
        if constexpr (sizeof(T) == sizeof(double))
            axMultiplyPackedSpectrum(a + base, b + base, rec->fftl_specified);
        else
            axMultiplyPackedSpectrumF(a + base, b + base, rec->fftl_specified);
    }
    return 1;
}

// The items a vector holds completely.
bool vectorHoldsItems(AxFFTRec *rec, DVector *x)
{
    // The last item needs only fftl_specified elements, not a full stride: batch 3, fftl 8 and
    // fftl_specified 6 need 2 * 8 + 6 = 22.
    return goodRecord(rec) && x != nullptr && x->data != nullptr &&
           static_cast<int64_t>(rec->batch - 1) * rec->fftl + rec->fftl_specified <= x->length;
}

} // namespace

int axPackFFTRec(AxFFTRec *rec, DVector *x)
{
    if (!vectorHoldsItems(rec, x)) return 0;
    // Packing onto its own input works because packReal saves the middle bin and goes from the
    // highest bin down.
    return packItems<double>(rec, x->data, x->imag, x->data);
}

int axUnpackFFTRec(AxFFTRec *rec, DVector *x)
{
    if (!vectorHoldsItems(rec, x)) return 0;
    return unpackItems<double>(rec, x->data, x->data, x->imag);
}

// No lengths are known here, so the caller's arrays must reach (batch - 1) * fftl + fftl_specified
// elements.
int axUnpackFFTRecArrays(AxFFTRec *rec, const double *packed, double *re, double *im)
{
    return unpackItems(rec, packed, re, im);
}
int axUnpackFFTRecArraysF(AxFFTRec *rec, const float *packed, float *re, float *im)
{
    return unpackItems(rec, packed, re, im);
}
int axPackFFTRecArrays(AxFFTRec *rec, const double *re, const double *im, double *out)
{
    return packItems(rec, re, im, out);
}
int axPackFFTRecArraysF(AxFFTRec *rec, const float *re, const float *im, float *out)
{
    return packItems(rec, re, im, out);
}
int axMultiplyPackedFFT(AxFFTRec *rec, double *a, const double *b) { return multiplyItems(rec, a, b); }
int axMultiplyPackedFFTF(AxFFTRec *rec, float *a, const float *b) { return multiplyItems(rec, a, b); }
