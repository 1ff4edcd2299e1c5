// Circular and linear shifts, fftshift and the mirror, in all their forms.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "dsp/fft.h"
#include "dsp/fft_shift.h"
#include "tests/dsp/dsp_helpers.h"

using namespace dsptest;

namespace {

// Each value equals its starting index, so after a shift the values spell out where every element
// came from.
std::vector<double> ramp(int n)
{
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), 0.0);
    return v;
}

// With complex set, the imaginary part is a copy of the real one, so one expected list can check
// both. The caller frees the result with xdvfree.
DVector *vectorOf(const std::vector<double> &v, bool complex = false)
{
    DVector *x = complex ? xdvrialloc(static_cast<int>(v.size())) : xdvalloc(static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); i++) {
        x->data[i] = v[i];
        if (complex) x->imag[i] = v[i];
    }
    return x;
}

std::vector<double> dataOf(const DVector *x) { return std::vector<double>(x->data, x->data + x->length); }

TEST(Shift, CircularAndLinearShifts)
{
    // A positive shift moves values towards higher indices: with s = 2 the value at i lands at (i
    // + 2) % 6, so index 0 receives the old index 4. A shift of 8 reduces to 2, and 6 is a whole
    // turn that changes nothing.
    struct Case {
        int s;
        std::vector<double> want;
    } circular[] = {{2, {4, 5, 0, 1, 2, 3}},
                    {-2, {2, 3, 4, 5, 0, 1}},
                    {8, {4, 5, 0, 1, 2, 3}},
                    {6, {0, 1, 2, 3, 4, 5}},
                    {0, {0, 1, 2, 3, 4, 5}}};
    for (const Case &c : circular) {
        // The shift works in place, so each case needs a fresh ramp.
        DVector *x = vectorOf(ramp(6), true);
        dvcircshift(x, c.s);
        EXPECT_EQ(dataOf(x), c.want) << c.s;
        EXPECT_EQ(std::vector<double>(x->imag, x->imag + 6), c.want);
        xdvfree(x);
        std::vector<int16_t> s = {0, 1, 2, 3, 4, 5};
        axCircShiftS(s.data(), 6, c.s);
        for (int i = 0; i < 6; i++) EXPECT_EQ(s[i], c.want[i]);
    }
    // In a linear shift nothing wraps: values pushed past an end are lost and the gap is filled
    // with zeros.
    std::vector<double> a = {1, 2, 3, 4, 5, 6};
    axShiftArrayD(a.data(), 6, 2);
    EXPECT_EQ(a, (std::vector<double>{0, 0, 1, 2, 3, 4}));
    a = {1, 2, 3, 4, 5, 6};
    axShiftArrayD(a.data(), 6, -2);
    EXPECT_EQ(a, (std::vector<double>{3, 4, 5, 6, 0, 0}));
    std::vector<int32_t> l = {1, 2, 3};
    // A shift of 5 on 3 values pushes everything out, so the amount must be limited to the length
    // instead of indexing past the array.
    axShift2L(l.data(), nullptr, 3, 5);
    EXPECT_EQ(l, (std::vector<int32_t>{0, 0, 0}));
    LVector *lv = xlvinit(0, 1, 4);
    // The last value, 4, wraps to the front.
    lvcircshift(lv, 1);
    EXPECT_EQ(lv->data[0], 4);
    xlvfree(lv);
}

TEST(Shift, FFTShiftAgainstNumpy)
{
    // For even n the two shifts agree, both moving by n / 2. For n = 15 they differ, by 7 and by 8
    // places, so only an odd length tells them apart.
    for (int n : {16, 15, 100}) {
        std::vector<double> s = signal(n, n);
        DVector *x = vectorOf(s), *y = vectorOf(s);
        dvfftshift(x);
        dvifftshift(y);
        EXPECT_EQ(dataOf(x), spectraReference().at({"fftshift", n}));
        EXPECT_EQ(dataOf(y), spectraReference().at({"ifftshift", n}));
        xdvfree(x), xdvfree(y);
    }
    std::vector<float> f = {0, 1, 2, 3, 4, 5, 6};
    // Seven values move up by 3, which brings 4 to the front. The first inverse below restores the
    // ramp, and the second moves it down by 3 more, so 3 leads.
    axFFTShiftF(f.data(), nullptr, 7);
    EXPECT_EQ(f, (std::vector<float>{4, 5, 6, 0, 1, 2, 3}));
    axIFFTShiftF(f.data(), nullptr, 7);
    axIFFTShiftF(f.data(), nullptr, 7);
    EXPECT_EQ(f, (std::vector<float>{3, 4, 5, 6, 0, 1, 2}));
}

TEST(Shift, MirrorFillsTheUpperHalfWithConjugates)
{
    DVector *x = vectorOf(ramp(6), true);
    // Bins 0 to 3 stay as they are; bin 4 becomes the conjugate of bin 2 and bin 5 that of bin 1.
    dvfftturn(x);
    EXPECT_EQ(dataOf(x), (std::vector<double>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(std::vector<double>(x->imag, x->imag + 6), (std::vector<double>{0, 1, 2, 3, -2, -1}));
    // At length 7 the mirror of bin 1 is bin 6, hence the 1 expected there.
    DVector *y = xdvfftturn(x, 7);
    EXPECT_EQ(y->length, 7);
    EXPECT_EQ(y->data[6], 1);
    xdvfree(x), xdvfree(y);
}

TEST(Shift, SegmentRecordAndAllocatingForms)
{
    DVector *x = vectorOf(ramp(8));
    dvfftshifts(x, 0, 0, 2); // two segments of 4
    EXPECT_EQ(dataOf(x), (std::vector<double>{2, 3, 0, 1, 6, 7, 4, 5}));
    // Each segment of 4 turns by one place on its own: {2, 3, 0, 1} becomes {1, 2, 3, 0}.
    dvcircshifts(x, 4, 0, 2, 1);
    EXPECT_EQ(dataOf(x), (std::vector<double>{1, 2, 3, 0, 5, 6, 7, 4}));
    // Only the first two values of every four are swapped; the other two are copied unchanged. x
    // itself keeps its order, which the record test below relies on.
    DVector *y = xdvifftshifts(x, 2, 4, 2); // segments of 2 at stride 4
    EXPECT_EQ(dataOf(y), (std::vector<double>{2, 1, 3, 0, 6, 5, 7, 4}));
    xdvfree(y);

    // The record describes two blocks of 2^2 = 4 points, so the 8 values are handled as two
    // independent halves.
    AxFFTRec *rec = axInitBatchedFFT(2, 2, 64);
    std::vector<double> re = ramp(8);
    ASSERT_EQ(axFFTShiftFFTRec(rec, re.data(), nullptr), 1);
    EXPECT_EQ(re, (std::vector<double>{2, 3, 0, 1, 6, 7, 4, 5}));
    // This shift is linear within each block: the 1 leaving the first block is dropped, not
    // carried into the second.
    ASSERT_EQ(axShiftFFTRec(rec, re.data(), nullptr, 1), 1);
    EXPECT_EQ(re, (std::vector<double>{0, 2, 3, 0, 0, 6, 7, 4}));
    EXPECT_EQ(axMirrorFFTRec(nullptr, re.data(), nullptr), 0);
    DVector *z = xdvfftshiftrec(rec, x);
    EXPECT_EQ(dataOf(z), (std::vector<double>{3, 0, 1, 2, 7, 4, 5, 6}));
    // Three values cannot hold the record's 2 * 4 = 8, so the call must report 0.
    DVector *too_short = vectorOf({1, 2, 3});
    EXPECT_EQ(dvfftturnrec(rec, too_short), 0);
    EXPECT_EQ(dvfftturnrec(rec, nullptr), 0);
    axFreeFFT(rec);
    xdvfree(x), xdvfree(z), xdvfree(too_short);

    // A length of 0 gives no index to wrap a shift of 3 around, yet every form must return
    // normally and leave the length at 0.
    DVector *empty = xdvalloc(0);
    dvfftshift(empty);
    dvcircshift(empty, 3);
    dvfftturn(empty);
    EXPECT_EQ(empty->length, 0);
    DVector *e2 = xdvfftshift(empty, 0);
    EXPECT_EQ(e2->length, 0);
    xdvfree(empty), xdvfree(e2);
}

} // namespace
