// Ratio search, zero-stuffing and rate conversion of vectors and files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "dsp/filter.h"
#include "dsp/fir_design.h"
#include "dsp/polyphase.h"
#include "dsp/resample.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;
using filtertest::values;
using filtertest::vec;

namespace {

// The conversion as zero-stuffing, FFT overlap-add and down-sampling.
std::vector<double> chainConvert(DVector *x, DVector *h, int up, int down, int delay, int min_fftl)
{
    DVector *u = xdvupsample(x, up);
    DVector *v = xdvfftfilt(h, u, min_fftl);
    // Rounds up * length / down upwards, in 64 bits so that the product cannot overflow an int.
    // For 1000 samples at 37/34 this is (37000 + 33) / 34 = 1089.
    int len = static_cast<int>((static_cast<int64_t>(up) * x->length + down - 1) / down);
    DVector *y = xdvdownsample(v, down, delay, len);
    std::vector<double> r = values(y);
    for (DVector *t : {u, v, y}) xdvfree(t);
    return r;
}

DVector *converterFilter(int up, int down)
{
    // Cut-off and transition are scaled by the larger factor, so the filter suits the lower of the
    // two rates. The constants match those the tests pass to setsfconvparam; if the two drift
    // apart, the comparison in WholeVectorConverter fails.
    int m = std::max(up, down);
    return xdvlowpass(0.95 / m, 60, 0.05 / m, up);
}

void writeShorts(const std::string &path, const std::vector<int16_t> &v)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(v.data(), 2, v.size(), f);
    std::fclose(f);
}

} // namespace

TEST(RateRatio, SearchTable)
{
    struct Case {
        double in, out, tol;
        int up, down;
    } cases[] = {
        {44100, 48000, 0.02, 37, 34}, {44100, 48000, 0.0, 160, 147}, {44100, 48000, 0.001, 160, 147},
        {48000, 44100, 0.02, 34, 37}, {44100, 32000, 0.02, 8, 11},   {48000, 8000, 0.02, 1, 6},
        {8000, 16000, 0.02, 2, 1},    {22050, 44100, 0.02, 2, 1},    {44100, 48000, -0.5, 160, 147},
    };
    // For 44100 to 48000 the exact ratio is 160/147. A tolerance of 0.02 accepts 37/34, because 37
    // * 147 = 5439 and 34 * 160 = 5440 differ by 1, within 147 * 0.02 = 2.94. At 0.001 the limit
    // is 0.147, so only the exact ratio fits, and the negative tolerance falls back to it as well.
    for (const Case &c : cases) {
        int up = 0, down = 0;
        double fs = getsfcratio(&up, &down, c.in, c.out, c.tol);
        EXPECT_EQ(up, c.up) << c.in << "->" << c.out << " " << c.tol;
        EXPECT_EQ(down, c.down) << c.in << "->" << c.out << " " << c.tol;
        // The return value is the rate really reached, not the one asked for: 44100 * 37 / 34 is
        // about 47991.18 rather than 48000.
        EXPECT_DOUBLE_EQ(fs, c.in * c.up / c.down);
    }
}

TEST(RateRatio, SearchAgreesWithTheExhaustiveSearch)
{
    for (double out : {11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 12345.67}) {
        for (double in : {8000.0, 44100.0, 48000.0, 96000.0, 7777.0}) {
            for (double tol : {0.0, 0.005, 0.02, 0.1}) {
                int up = 0, down = 0;
                getsfcratio(&up, &down, in, out, tol);
                // The first pair (i, j) in numerator-major order.
                int64_t u = std::llround(out * 100), d = std::llround(in * 100);
                // The rates were taken in hundredths, so 12345.67 becomes the integer 1234567 and
                // the reduced fraction is exact.
                int64_t g = std::gcd(u, d);
                u /= g;
                d /= g;
                int64_t eu = u, ed = d;
                double t = d * tol;
                // A zero tolerance, or a fraction with both terms below 10, keeps the exact ratio
                // in eu and ed. The limit on u * d keeps the double loop affordable.
                if (t != 0 && !(u < 10 && d < 10) && u * d < 50000000) {
                    bool found = false;
                    // The smallest numerator wins, then the smallest denominator. Setting found
                    // ends both loops, so a later and closer pair cannot replace the first one
                    // within the tolerance.
                    for (int64_t i = 1; i <= u && !found; i++)
                        for (int64_t j = 1; j <= d && !found; j++)
                            if (std::llabs(i * d - j * u) <= t) eu = i, ed = j, found = true;
                } else if (t != 0 && !(u < 10 && d < 10)) {
                    // These pairs are too large to search by brute force, so there is nothing to
                    // compare with.
                    continue;
                }
                EXPECT_EQ(up, eu) << in << " " << out << " " << tol;
                EXPECT_EQ(down, ed) << in << " " << out << " " << tol;
            }
        }
    }
}

TEST(RateRatio, RatesRoundingToZeroAreRefused)
{
    // Start from non-zero values so that the check for 0 proves that a refusal overwrites them.
    int up = 7, down = 7;
    // In hundredths, 0.001 is 0.1 and rounds to zero, so it is refused like a rate of 0.
    EXPECT_EQ(getsfcratio(&up, &down, 0.001, 48000, 0.02), 0.0);
    EXPECT_EQ(up, 0);
    EXPECT_EQ(getsfcratio(&up, &down, 44100, 0.0, 0.02), 0.0);
    EXPECT_EQ(getsfcratio(&up, &down, -44100, 48000, 0.02), 0.0);
    DVector *x = vec({1, 2, 3});
    EXPECT_EQ(xdvsfconv(x, nullptr, 0.0, 0.0), nullptr);
    xdvfree(x);
}

TEST(RateConversion, UpAndDownSampling)
{
    DVector *x = vec({1, 2});
    DVector *u = xdvupsample(x, 3);
    EXPECT_EQ(values(u), (std::vector<double>{1, 0, 0, 2, 0, 0}));
    EXPECT_EQ(xdvupsample(x, 0), nullptr);
    // Takes every second value from index 1 on. The values 1, 0, 0, 2, 0, 0 give those at 1, 3 and
    // 5, which are 0, 2, 0; a length of 0 leaves the count to the function.
    DVector *d = xdvdownsample(u, 2, 1, 0);
    EXPECT_EQ(values(d), (std::vector<double>{0, 2, 0}));
    for (DVector *v : {x, u, d}) xdvfree(v);
}

TEST(RateConversion, PolyphaseEqualsTheZeroStuffedChain)
{
    struct Case {
        int up, down, n;
    } cases[] = {{37, 34, 700}, {34, 37, 700}, {160, 147, 300}, {3, 2, 1000},
                 {1, 6, 999},   {2, 1, 10},    {5, 3, 1}};
    for (const Case &c : cases) {
        DVector *h = converterFilter(c.up, c.down);
        ASSERT_NE(h, nullptr);
        DVector *x = vec(dsptest::signal(c.up * 31 + c.down, c.n));
        // Starting at the filter's centre lines the output up with the input. Both methods must
        // get the same delay, or they would sample different points of the same convolution.
        int delay = h->length / 2;
        std::vector<double> chain = chainConvert(x, h, c.up, c.down, delay, 512);
        DVector *y = xdvresamplepoly(x, h, c.up, c.down, delay, 0);
        EXPECT_LT(maxAbsDiff(values(y), chain), 1e-12) << c.up << "/" << c.down;
        for (DVector *v : {h, x, y}) xdvfree(v);
    }
}

TEST(RateConversion, MatchesScipyResamplePoly)
{
    struct Case {
        int up, down;
        const char *name;
    } cases[] = {{160, 147, "resample_160_147"}, {3, 2, "resample_3_2"}, {2, 3, "resample_2_3"}};
    DVector *x = vec(dsptest::signal(11, 200));
    for (const Case &c : cases) {
        DVector *h = converterFilter(c.up, c.down);
        DVector *y = xdvresample(x, h, c.up, c.down);
        EXPECT_LT(maxAbsDiff(values(y), ref(c.name)), 1e-7) << c.name;
        xdvfree(h);
        xdvfree(y);
    }
    xdvfree(x);
}

TEST(RateConversion, WholeVectorConverter)
{
    // These parameters belong to the library and not to a handle, so each test that depends on
    // them sets them first. The tolerance is a percentage here: 2 gives the same 37/34 as 0.02
    // does in getsfcratio.
    setsfconvparam(512, 0.95, 60, 0.05, 2);
    DVector *x = vec(dsptest::signal(5, 1000));
    double fs = 0;
    DVector *y = xdvsfconv(x, &fs, 44100, 48000);
    ASSERT_NE(y, nullptr);
    EXPECT_DOUBLE_EQ(fs, 44100.0 * 37 / 34);
    EXPECT_EQ(y->length, (37 * 1000 + 33) / 34);
    DVector *h = converterFilter(37, 34);
    EXPECT_LT(maxAbsDiff(values(y), chainConvert(x, h, 37, 34, h->length / 2, 512)), 1e-12);
    // With no filter given, the function has to supply its own. The length is 2000 / 3 rounded up,
    // 667.
    DVector *fb = xdvresample(x, nullptr, 2, 3);
    EXPECT_EQ(fb->length, 667);
    for (DVector *v : {x, y, h, fb}) xdvfree(v);
}

TEST(RateConversion, Parameters)
{
    setsfconvparam(64, -1, 70, 0.1, 1);
    double c, s, t, tol;
    int fl;
    getsfconvparam(&c, &s, &t, &tol, &fl);
    // Out-of-range settings are adjusted, not refused: a cut-off of -1 reads back as 0 and an FFT
    // length of 64 as 128.
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(s, 70.0);
    EXPECT_EQ(t, 0.1);
    EXPECT_EQ(tol, 1.0);
    EXPECT_EQ(fl, 128);
    // Each output pointer is optional, so a caller may pass null for what it does not need.
    getsfconvparam(nullptr, nullptr, nullptr, nullptr, nullptr);
    setsfconvframelength(0.2);
    double ms = 0;
    getsfconvframelength(&ms);
    EXPECT_EQ(ms, 1.0);
    // Put the usual values back, because the settings outlive this test and would change
    // conversions in later ones.
    setsfconvparam(512, 0.95, 60, 0.05, 2);
    setsfconvframelength(30);
}

TEST(RateConversion, FileConvertersAreAlignedWithTheVectorForm)
{
    setsfconvparam(512, 0.95, 60, 0.05, 2);
    std::string dir = ::testing::TempDir();
    std::string in = dir + "sfconv_in.raw", out = dir + "sfconv_out.raw";
    std::vector<double> sig = dsptest::signal(9, 3000);
    std::vector<int16_t> pcm(sig.size());
    for (size_t i = 0; i < sig.size(); i++) pcm[i] = static_cast<int16_t>(std::lround(sig[i] * 10000));
    writeShorts(in, pcm);
    // The vector form must start from the rounded shorts, not from sig, or the rounding error
    // would swamp the 1e-9 bound below.
    std::vector<double> as_double(pcm.begin(), pcm.end());
    DVector *x = vec(as_double);
    for (auto rates :
         {std::pair{48000.0, 44100.0}, std::pair{44100.0, 32000.0}, std::pair{16000.0, 22050.0}}) {
        DVector *whole = xdvsfconv(x, nullptr, rates.first, rates.second);
        DVector *framed = xdvsfconvsfile(in.c_str(), 0, rates.first, rates.second);
        ASSERT_NE(framed, nullptr);
        // An assertion rather than an expectation, since the loop below indexes whole by framed's
        // length. The framed form may be one sample shorter but not longer.
        ASSERT_LE(framed->length, whole->length);
        EXPECT_GE(framed->length, whole->length - 1);
        for (int i = 0; i < framed->length; i++) ASSERT_NEAR(framed->data[i], whole->data[i], 1e-9) << i;
        xdvfree(whole);
        xdvfree(framed);
    }
    // File to file: from the filter's centre on, as long as the converted
    // signal (ceil(n up / down) values), the same as the vector form; the
    // filter's tail past the signal's end used to be written too.
    DVector *expect = xdvsfconv(x, nullptr, 48000, 44100);
    ASSERT_EQ(sfconvlongdfile("/nonexistent/in", 0, out.c_str(), 0, 48000, 44100), 0);
    std::string din = dir + "sfconv_in.f64";
    FILE *f = std::fopen(din.c_str(), "wb");
    std::fwrite(as_double.data(), 8, as_double.size(), f);
    std::fclose(f);
    ASSERT_EQ(sfconvlongdfile(din.c_str(), 0, out.c_str(), 0, 48000, 44100), 1);
    // The ten spare values let a file that is too long show up as a larger count. A buffer of the
    // exact size would cut the excess off unnoticed.
    std::vector<double> got(expect->length + 10);
    f = std::fopen(out.c_str(), "rb");
    size_t count = std::fread(got.data(), 8, got.size(), f);
    std::fclose(f);
    got.resize(count);
    // With the 2 % tolerance the ratio is 34/37, so 3000 samples give 102000 / 37 rounded up,
    // 2757.
    ASSERT_EQ(got.size(), static_cast<size_t>(expect->length));
    EXPECT_LT(maxAbsDiff(got, values(expect)), 1e-9);
    // Up by 1 and down by 1 keeps every sample, the last one too.
    DVector *one = vec({1});
    ASSERT_EQ(resampledfile(din.c_str(), 0, out.c_str(), 0, one, 1, 1), 1);
    got.assign(as_double.size() + 10, 0.0);
    f = std::fopen(out.c_str(), "rb");
    count = std::fread(got.data(), 8, got.size(), f);
    std::fclose(f);
    got.resize(count);
    // A one-tap filter of 1 at ratio 1/1 involves no rounding, so the samples must come back
    // exactly.
    EXPECT_EQ(got, as_double);
    ASSERT_EQ(sfconvsfile(in.c_str(), 0, out.c_str(), 0, 48000, 44100), 1);
    for (DVector *v : {x, expect}) xdvfree(v);
}
