// FIR design and filtering against scipy.signal.firwin, lfilter and numpy.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dsp/fft.h"
#include "dsp/filter.h"
#include "dsp/fir_design.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;
using filtertest::values;
using filtertest::vec;

TEST(FirDesign, KaiserDesignsMatchFirwin)
{
    struct Case {
        const char *name;
        // The designs are all created while the table is initialised. Each is owned by its row and
        // freed at the end of its turn in the loop.
        DVector *h;
    } cases[] = {
        {"lowpass", xdvlowpass(0.5, 60, 0.05, 1)},
        {"highpass", xdvhighpass(0.3, 50, 0.1, 2)},
        {"bandpass", xdvbandpassonly(0.2, 0.4, 60, 0.1, 1)},
        {"bandstop", xdvbandstop(0.2, 0.4, 60, 0.1, 1)},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.h, nullptr) << c.name;
        // Lengths are compared as well, because maxAbsDiff returns infinity for vectors of
        // different sizes.
        EXPECT_LT(maxAbsDiff(values(c.h), ref(c.name)), 1e-9) << c.name;
        xdvfree(c.h);
    }
}

TEST(FirDesign, KaiserShapesAndLengths)
{
    DVector *lp = xdvlowpass(0.5, 60, 0.05, 1);
    ASSERT_EQ(lp->length, 147);
    // The centre tap of a low-pass equals its cutoff. At a cutoff of 0.5 the ideal response sin(pi
    // k / 2) / (pi k) vanishes at every even distance k from the centre, which the loop below
    // checks on the right half.
    EXPECT_DOUBLE_EQ(lp->data[73], 0.5);
    for (int i = 1; 73 + 2 * i < 147; i++) EXPECT_NEAR(lp->data[73 + 2 * i], 0.0, 1e-16);
    xdvfree(lp);
    // Doubling the transition width from 0.05 to 0.1 roughly halves the length, from 147 to 75
    // taps.
    DVector *lp2 = xdvlowpass(0.5, 60, 0.1, 1);
    EXPECT_EQ(lp2->length, 75);
    xdvfree(lp2);
    // Band-stop and band-pass with the same edges are complementary: their sum is a unit impulse
    // at the centre tap. This works only if both designs have the same length.
    DVector *bs = xdvbandstop(0.2, 0.4, 60, 0.1, 1), *bp = xdvbandpassonly(0.2, 0.4, 60, 0.1, 1);
    for (int i = 0; i < bs->length; i++)
        EXPECT_NEAR(bs->data[i] + bp->data[i], i == bs->length / 2 ? 1.0 : 0.0, 1e-15);
    xdvfree(bs);
    xdvfree(bp);
    // An attenuation of 5 dB is refused with null.
    EXPECT_EQ(xdvlowpass(0.5, 5, 0.1, 1), nullptr);
    // A width of 0 designs for 1e-4: 72509 taps, made odd.
    DVector *narrow = xdvlowpass(0.5, 60, 0.0, 1);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->length, 72509);
    EXPECT_DOUBLE_EQ(narrow->data[72509 / 2], 0.5);
    xdvfree(narrow);
}

TEST(FirDesign, DesignedLowPassMeetsItsAttenuation)
{
    // The editor's converter asks for 80 dB.
    DVector *h = xdvlowpass(0.4, 80, 0.05, 1);
    ASSERT_NE(h, nullptr);
    // A null denominator means a pure FIR response. The 8192 points cover the full circle, so
    // index 4096 is half the rate and k / 4096 is the frequency on the scale the cutoff uses.
    DVector *resp = xdvfreqz(h, nullptr, 8192);
    ASSERT_NE(resp, nullptr);
    for (int k = 0; k <= 4096; k++) {
        double f = k / 4096.0;
        double mag = std::hypot(resp->data[k], resp->imag[k]);
        // The transition of 0.05 is centred on the cutoff, so the pass band ends at 0.375 and the
        // stop band starts at 0.425. Nothing is required in between.
        if (f <= 0.4 - 0.025) {
            EXPECT_NEAR(mag, 1.0, 1e-3) << f;
        }
        if (f >= 0.4 + 0.025) {
            // The tiny addend keeps log10 finite when a bin is exactly 0. One dB of slack is left
            // below the 80 dB asked for.
            EXPECT_LT(20 * std::log10(mag + 1e-300), -79.0) << f;
        }
    }
    xdvfree(resp);
    xdvfree(h);
}

TEST(FirDesign, WindowMethodDesigns)
{
    // The first argument is the order, so 30 gives 31 taps.
    DVector *h = xdvfir1(30, 0.25);
    ASSERT_EQ(h->length, 31);
    EXPECT_LT(maxAbsDiff(values(h), ref("fir1")), 1e-15);
    xdvfree(h);
    DVector *bp = xdvfir1bp(30, 0.2, 0.5);
    EXPECT_LT(maxAbsDiff(values(bp), ref("fir1bp")), 1e-15);
    xdvfree(bp);
    // Order 31 would give 32 taps, but a symmetric filter of even length has a zero at half the
    // rate and cannot pass high frequencies. The order is raised to 32, giving 33 taps, with 1 -
    // 0.25 = 0.75 at the centre.
    DVector *hp = xdvfir1hp(31, 0.25);
    ASSERT_EQ(hp->length, 33);
    EXPECT_DOUBLE_EQ(hp->data[16], 0.75);
    xdvfree(hp);
    // Unlike the single cutoffs, band edges are not clamped here: one above 1, or a pair in the
    // wrong order, gives null.
    EXPECT_EQ(xdvfir1bp(30, 0.2, 1.2), nullptr);
    EXPECT_EQ(xdvfir1bs(30, 0.4, 0.2), nullptr);
    DVector *w = xdvinit(1, 0, 9);
    DVector *hw = xdvfir1win(w, 0.5);
    EXPECT_EQ(w->data[4], 1.0); // the caller's window is left alone
    EXPECT_DOUBLE_EQ(hw->data[4], 0.5);
    xdvfree(hw);
    xdvfree(w);
    // At 0 both functions must return their limits, 1 and 3, where a direct division would be 0 /
    // 0. sinc is sin(x) / x without a factor of pi, so its first zero is at pi.
    EXPECT_DOUBLE_EQ(sinc(0), 1.0);
    EXPECT_DOUBLE_EQ(sincex(0, 3), 3.0);
    EXPECT_NEAR(sinc(M_PI), 0.0, 1e-16);
}

// A cutoff beyond half the rate passes everything and one below 0 passes
// nothing: the window-method designs of such cutoffs are those of 1 and 0,
// the unit impulse (odd lengths, whose sinc is 0 at every other tap) and
// nothing, or their spectral inverses.
TEST(FirDesign, WindowMethodCutoffsOutOfRangeAreClamped)
{
    // Order 30 gives 31 taps, which puts the centre at index 15.
    std::vector<double> impulse(31, 0.0);
    impulse[15] = 1.0;
    const std::vector<double> nothing(31, 0.0);
    struct Case {
        const char *name;
        DVector *(*design)(int, double);
        double cutoff;
        // A reference, so the vectors it names must outlive the table; both are locals declared
        // before it.
        const std::vector<double> &expected;
    };
    const Case cases[] = {
        {"low-pass 1", xdvfir1, 1.0, impulse},        {"low-pass 1.5", xdvfir1, 1.5, impulse},
        {"low-pass 40", xdvfir1, 40.0, impulse},      {"low-pass 0", xdvfir1, 0.0, nothing},
        {"low-pass -0.3", xdvfir1, -0.3, nothing},    {"high-pass 1.5", xdvfir1hp, 1.5, nothing},
        {"high-pass -0.3", xdvfir1hp, -0.3, impulse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DVector *h = c.design(30, c.cutoff);
        ASSERT_NE(h, nullptr);
        EXPECT_LT(maxAbsDiff(values(h), c.expected), 1e-15);
        xdvfree(h);
    }
    // A window of ones leaves the ideal response unweighted, and its length sets the number of
    // taps. A cutoff of 2 is treated as 1 here as well.
    DVector *window = xdvinit(1, 0, 31);
    DVector *h = xdvfir1win(window, 2.0);
    EXPECT_LT(maxAbsDiff(values(h), impulse), 1e-15);
    xdvfree(h);
    xdvfree(window);
}

TEST(FftFilter, MatchesDirectConvolutionAndNumpy)
{
    // The filter has 147 taps and the signal 64 values, so this covers a filter longer than its
    // input; the full result has 147 + 64 - 1 = 210 values.
    DVector *h = vec(ref("lowpass"));
    DVector *x = vec(dsptest::signal(7, 64));
    DVector *y = xdvfftfilt(h, x, 0);
    ASSERT_NE(y, nullptr);
    EXPECT_LT(maxAbsDiff(values(y), ref("conv")), 1e-14);
    DVector *d = xdvfirfilt(h, x);
    EXPECT_LT(maxAbsDiff(values(d), ref("conv")), 1e-14);
    // This form returns the first 64 values of the full convolution, not its middle, so the delay
    // of the filter stays in the output.
    DVector *s = xdvfftfiltsame(h, x, 0);
    ASSERT_EQ(s->length, 64);
    for (int i = 0; i < 64; i++) EXPECT_EQ(s->data[i], y->data[i]);
    for (DVector *v : {h, x, y, d, s}) xdvfree(v);
}

TEST(FftFilter, BlockSizesAndRecords)
{
    // A requested size that is large enough is kept. With 0 the size is derived: 100 + 10 - 1 =
    // 109 rounds up to 128.
    EXPECT_EQ(axFftFilterLength(147, 1000, 1024), 1024);
    EXPECT_EQ(axFftFilterLength(100, 10, 0), 128);
    // Many blocks, an odd count, a complex signal.
    DVector *h = xdvfir1(40, 0.3);
    std::vector<double> sig = dsptest::signal(3, 3001);
    DVector *x = vec(sig);
    DVector *ref_y = xdvconv(x, h);
    // The transforms have 64, 128, 1024 and 8192 points. With 41 taps, the smallest leaves room
    // for 64 - 41 + 1 = 24 new samples per block, while the largest holds the whole result of 3001
    // + 41 - 1 = 3041 values at once. Block size must not affect the output.
    for (int fftl_order : {6, 7, 10, 13}) {
        AxFFTRec *rec = axNewFFT(fftl_order, 64);
        DVector *y = _xdvfftfiltex(rec, h, x, 0);
        ASSERT_NE(y, nullptr);
        EXPECT_LT(maxAbsDiff(values(y), values(ref_y)), 1e-13) << fftl_order;
        xdvfree(y);
        axFreeFFT(rec);
    }
    AxFFTRec *small = axNewFFT(5, 64);
    EXPECT_EQ(_xdvfftfiltex(small, h, x, 0), nullptr); // 32 < 41 taps
    DVector *viaex = xdvfftfiltex(small, h, x);        // replaced by a fitting record
    EXPECT_LT(maxAbsDiff(values(viaex), values(ref_y)), 1e-13);
    // The record passed in still belongs to the caller even though a larger one was used in its
    // place.
    axFreeFFT(small);
    xdvfree(viaex);
    // The signal serves as both real and imaginary part. A real filter acts on each separately, so
    // both outputs must equal the real result.
    DVector *xc = xdvcplx(x, x);
    DVector *yc = xdvfftfilt(h, xc, 0);
    ASSERT_NE(yc->imag, nullptr);
    for (int i = 0; i < yc->length; i++) {
        EXPECT_NEAR(yc->data[i], ref_y->data[i], 1e-13);
        EXPECT_NEAR(yc->imag[i], ref_y->data[i], 1e-13);
    }
    for (DVector *v : {h, x, ref_y, xc, yc}) xdvfree(v);
}

TEST(IirFilter, DirectFormMatchesLfilter)
{
    DVector *b = vec(ref("butter4_b")), *a = vec(ref("butter4_a"));
    DVector *x = vec(dsptest::signal(7, 64));
    DVector *y = xdvfilter(b, a, x);
    EXPECT_LT(maxAbsDiff(values(y), ref("lfilter")), 1e-13);
    // Two halves through one state equal the whole.
    DVector *z = xdvinitzi(b, a);
    DVector *x1 = xdvcut(x, 0, 30), *x2 = xdvcut(x, 30, 34);
    // Each call leaves its final state in z, so the first half must be filtered before the second.
    // The declaration guarantees that order, because its initialisers run from left to right.
    // Splitting at 30 must give exactly the same values as the single pass.
    DVector *y1 = xdvfilterex(b, a, z, x1), *y2 = xdvfilterex(b, a, z, x2);
    for (int i = 0; i < 30; i++) EXPECT_EQ(y1->data[i], y->data[i]);
    for (int i = 0; i < 34; i++) EXPECT_EQ(y2->data[i], y->data[30 + i]);
    for (DVector *v : {b, a, x, y, z, x1, x2, y1, y2}) xdvfree(v);
}

TEST(IirFilter, NormalisationAndShortState)
{
    DVector *x = vec({1, 2, 3});
    // Everything is divided by a[0] = 2, so the effective gain is 1 / 2 and the output is half of
    // x.
    DVector *b = vec({1}), *a = vec({2});
    DVector *y = xdvfilter(b, a, x);
    EXPECT_EQ(values(y), (std::vector<double>{0.5, 1, 1.5}));
    EXPECT_EQ(a->data[0], 1.0); // the caller's coefficients were normalised
    // Three numerator coefficients need two delayed values, but z1 holds one.
    DVector *b3 = vec({1, 1, 1}), *a1 = vec({1}), *z1 = vec({0});
    // A state too short is an error, never silence reported as success.
    EXPECT_EQ(xdvfilterex(b3, a1, z1, x), nullptr);
    for (DVector *v : {x, b, a, y, b3, a1, z1}) xdvfree(v);
}

TEST(Convolution, VectorsAndFiles)
{
    DVector *x = vec({1, 2}), *y = vec({1, 1, 1});
    DVector *r = xdvconv(x, y);
    // The result has 2 + 3 - 1 = 4 values: 1, 1 + 2, 1 + 2 and 2.
    EXPECT_EQ(values(r), (std::vector<double>{1, 3, 3, 2}));
    xdvfree(r);
    std::string dir = ::testing::TempDir();
    std::string p1 = dir + "conv_a.raw", p2 = dir + "conv_b.raw", po = dir + "conv_out.raw";
    int16_t a[] = {100, -200, 300}, h[] = {2, 1};
    FILE *f = std::fopen(p1.c_str(), "wb");
    std::fwrite(a, 2, 3, f);
    std::fclose(f);
    f = std::fopen(p2.c_str(), "wb");
    std::fwrite(h, 2, 2, f);
    std::fclose(f);
    // Convolving {100, -200, 300} with {2, 1} gives 200, 100 - 400 = -300, -200 + 600 = 400 and
    // 300. The gain of 0.5 halves these to the values checked below.
    ASSERT_EQ(convfile(p1.c_str(), p2.c_str(), 0, po.c_str(), 0, 0.5), 1);
    // Room for 8 samples although 4 are expected, so that extra output would show up in the count
    // read.
    int16_t out[8] = {};
    f = std::fopen(po.c_str(), "rb");
    size_t got = std::fread(out, 2, 8, f);
    std::fclose(f);
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[1], -150);
    EXPECT_EQ(out[2], 200);
    EXPECT_EQ(out[3], 150);
    // An input file that cannot be opened is reported as 0.
    EXPECT_EQ(convfile((dir + "missing.raw").c_str(), p2.c_str(), 0, po.c_str(), 0, 1), 0);
    for (DVector *v : {x, y}) xdvfree(v);
}
