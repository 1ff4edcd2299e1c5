// Window functions and the Kaiser window against scipy.signal.windows.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/fir_design.h"
#include "dsp/kaiser.h"
#include "dsp/window.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;

// Checks the window functions in their array, float, vector and allocating forms, then the Kaiser
// design formulas. Expected values come from reference vectors, from closed forms worked out by
// hand, or from properties such as a sum of squares equal to the length. The Kaiser tests go from
// the Bessel series and the window to the choice of length and beta, and on to the order for given
// band edges.
TEST(Window, ArrayFormsMatchScipy)
{
    struct Case {
        const char *name;
        void (*fill)(double *, int);
    } cases[] = {{"hamming", hamming}, {"hann", hann}, {"hanning", hanning}, {"blackman", blackman}};
    for (const Case &c : cases) {
        std::vector<double> w(16);
        c.fill(w.data(), 16);
        EXPECT_LT(maxAbsDiff(w, ref(c.name)), 1e-15) << c.name;
        std::vector<float> wf(16);
        std::vector<double> wfd(16);
        if (std::string(c.name) == "hamming") hammingf(wf.data(), 16);
        if (std::string(c.name) == "hann") hannf(wf.data(), 16);
        if (std::string(c.name) == "hanning") hanningf(wf.data(), 16);
        if (std::string(c.name) == "blackman") blackmanf(wf.data(), 16);
        // Exact, not near: the float form must be the double result rounded to float.
        for (int i = 0; i < 16; i++) EXPECT_EQ(wf[i], static_cast<float>(w[i])) << c.name << i;
    }
    std::vector<double> g(16);
    gausswin(g.data(), 16, 2.5);
    EXPECT_LT(maxAbsDiff(g, ref("gausswin")), 1e-15);
}

TEST(Window, SmallLengthsAndEdgeValues)
{
    double w[3] = {-7, -7, -7};
    hann(w, 2);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_EQ(w[1], 0.0);
    hanning(w, 2);
    // hanning leaves out the zero end points that hann keeps: 0.5 - 0.5 cos(2 pi / 3) = 0.75.
    EXPECT_DOUBLE_EQ(w[0], 0.75);
    hamming(w, 2);
    EXPECT_DOUBLE_EQ(w[1], 0.08);
    blackman(w, 3);
    EXPECT_NEAR(w[0], 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(w[1], 1.0);
    gausswin(w, 3, 2.5);
    EXPECT_NEAR(w[0], std::exp(-3.125), 1e-15);
    float f[3];
    gausswinf(f, 3, 2.5f);
    // Samples sit at (i - 1.5) / 1.5, so points 1 and 2 are at -1/3 and +1/3: equal, about 0.707,
    // and neither is the peak.
    EXPECT_NEAR(f[1], std::exp(-0.5 * std::pow(2.5 * 0.5 / 1.5, 2)), 1e-6);
    EXPECT_FLOAT_EQ(f[1], f[2]);
    for (auto fill : {nhamming, nhann, nhanning, nblackman, nboxcar, hamming}) {
        double one = 5;
        fill(&one, 1);
        EXPECT_EQ(one, 1.0);
        double untouched = 5;
        fill(&untouched, 0);
        fill(&untouched, -3);
        EXPECT_EQ(untouched, 5.0);
    }
    double box[4];
    nboxcar(box, 4);
    // 1 / sqrt(4) = 0.5: the squares add up to 1 here, not to the length, so nboxcar is not in the
    // unit RMS list below.
    for (double v : box) EXPECT_DOUBLE_EQ(v, 0.5);
}

TEST(Window, UnitRmsFormsHaveSumOfSquaresN)
{
    std::vector<double> w(33);
    for (auto fill : {nhamming, nhann, nhanning, nblackman}) {
        fill(w.data(), 33);
        double s = 0;
        for (double v : w) s += v * v;
        EXPECT_NEAR(s, 33.0, 1e-12);
    }
    ngausswin(w.data(), 33, 2.5);
    double s = 0;
    for (double v : w) s += v * v;
    EXPECT_NEAR(s, 33.0, 1e-12);
}

TEST(Window, VectorAndAllocatingForms)
{
    DVector *x = xdvhamming(16);
    ASSERT_NE(x, nullptr);
    EXPECT_LT(maxAbsDiff(filtertest::values(x), ref("hamming")), 1e-15);
    xdvfree(x);
    DVector *e = xdvnhann(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->length, 0);
    xdvfree(e);
    FVector *f = xfvgausswinex(5, 2.0f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->length, 5);
    xfvfree(f);
    DVector *g = xdvngausswin(9);
    double s = 0;
    for (int i = 0; i < 9; i++) s += g->data[i] * g->data[i];
    EXPECT_NEAR(s, 9.0, 1e-12);
    xdvfree(g);
}

TEST(Kaiser, BesselSeriesAndWindow)
{
    EXPECT_EQ(besseli0(0.0), 1.0);
    EXPECT_NEAR(besseli0(1.0), 1.2660658777520082, 1e-9);
    EXPECT_NEAR(besseli0f(1.0f), 1.26606588f, 1e-6f);
    std::vector<double> w(16);
    ASSERT_EQ(kaiser(w.data(), 16, 5.65326), 1);
    EXPECT_LT(maxAbsDiff(w, ref("kaiser")), 1e-8);
    std::vector<double> w17(17);
    double rms = -1;
    ASSERT_EQ(kaiserex(w17.data(), 17, &rms, 3.3953), 1);
    EXPECT_LT(maxAbsDiff(w17, ref("kaiser_odd")), 1e-8);
    double s = 0;
    for (double v : w17) s += v * v;
    EXPECT_NEAR(rms, std::sqrt(s / 17), 1e-15);
    double one = 7;
    // One point is refused with 0 and the buffer left alone, unlike the windows above, which give
    // 1.0 for it.
    EXPECT_EQ(kaiser(&one, 1, 5.0), 0);
    EXPECT_EQ(one, 7.0);
    double flat[3];
    kaiser(flat, 3, 0.0);
    for (double v : flat) EXPECT_EQ(v, 1.0);
    std::vector<double> u(21);
    ASSERT_EQ(nkaiser(u.data(), 21, 4.0), 1);
    s = 0;
    for (double v : u) s += v * v;
    EXPECT_NEAR(s, 21.0, 1e-12);
}

TEST(Kaiser, ParametersFromAttenuationAndWidth)
{
    // With limit 0, n is (a - 7.95) / (2.285 pi dw) rounded up, plus one: 60 dB at 0.05 gives
    // 145.02, so 147. A limit of 31 cuts n, and the attenuation is worked back from 30 intervals:
    // about 18.7 dB, low enough for beta 0. At 5 dB the quotient is -4.11, and n comes out as -3,
    // unclamped.
    struct Case {
        double a, dw;
        int limit;
        int n;
        double beta, reached;
    } cases[] = {
        {60, 0.05, 0, 147, 5.65326, 60},
        {60, 0.1, 0, 74, 5.65326, 60},
        {40, 0.1, 0, 46, 0.5842 * std::pow(19.0, 0.4) + 0.07886 * 19, 40},
        {20, 0.1, 0, 18, 0.0, 20},
        {60, 0.05, 31, 31, 0.0, 7.95 + 30 * 7.1785392134526775 * 0.05},
        {5, 0.1, 0, -3, 0.0, 5},
    };
    for (const Case &c : cases) {
        double beta = -1;
        int n = -99;
        double reached = getkaiserparamex(c.limit, &beta, &n, c.a, c.dw);
        EXPECT_EQ(n, c.n) << c.a << " " << c.dw;
        EXPECT_NEAR(beta, c.beta, 1e-9);
        EXPECT_NEAR(reached, c.reached, 1e-9);
    }
    float bf = 0;
    int nf = 0;
    getkaiserparamf(&bf, &nf, 60.0f, 0.05f);
    EXPECT_EQ(nf, 147);
}

TEST(Kaiser, NonPositiveWidthIsTheNarrowestWidth)
{
    // A width of zero or less designs for 1e-4: (60 - 7.95) / (2.285 pi 1e-4)
    // rounded up, plus one.
    const double widths[] = {0.0, -0.1, 1e-4};
    for (double dw : widths) {
        double beta = 3;
        int n = 5;
        EXPECT_DOUBLE_EQ(getkaiserparam(&beta, &n, 60, dw), 60.0) << dw;
        EXPECT_EQ(n, 72509) << dw;
        EXPECT_NEAR(beta, 5.65326, 1e-9) << dw;
        float bf = 0;
        n = 5;
        EXPECT_FLOAT_EQ(getkaiserparamf(&bf, &n, 60.0f, static_cast<float>(dw)), 60.0f) << dw;
        EXPECT_EQ(n, 72509) << dw;
    }
}

TEST(Kaiser, LengthsBeyondTheIntRangeAreRefused)
{
    // The length used to come out as a huge negative number.
    double beta = 3;
    int n = 5;
    // 52.05 / (2.285 pi 1e-9) is about 7.25e9, above the int maximum of about 2.15e9; a refusal
    // shows as attenuation 0 and n 0.
    EXPECT_EQ(getkaiserparam(&beta, &n, 60, 1e-9), 0.0);
    EXPECT_EQ(n, 0);
    n = 5;
    EXPECT_EQ(getkaiserparam(&beta, &n, 60, std::nan("")), 0.0);
    EXPECT_EQ(n, 0);
    float bf = 0;
    n = 5;
    EXPECT_EQ(getkaiserparamf(&bf, &n, 60.0f, 1e-9f), 0.0f);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(xdvlowpass(0.5, 60, 1e-9, 1), nullptr);
    // The attenuation alone can overflow the length: 1e12 dB at a width of 0.1 asks for about
    // 1.39e12 points.
    EXPECT_EQ(xdvlowpass(0.5, 1e12, 0.1, 1), nullptr);
}

TEST(Kaiser, OrderFromBandEdges)
{
    int order = 0;
    double cutoff = 0, beta = 0;
    // d = 0.001 is 60 dB; the width 0.1 gives N = 74, made even: 74.
    double a = kaiserord(1, &order, &cutoff, &beta, 0.2, 0.3, 0.001, 0.01);
    // The smaller ripple decides: -20 log10(0.001) = 60, while 0.01 would need only 40.
    EXPECT_NEAR(a, 60.0, 1e-9);
    EXPECT_EQ(order, 74);
    EXPECT_DOUBLE_EQ(cutoff, 0.25);
    kaiserord(0, &order, nullptr, &beta, 0.2, 0.3, 0.001, 0.01);
    // Without the flag for an even order the result is N - 1: 74 - 1 = 73.
    EXPECT_EQ(order, 73);
    kaiserord(1, &order, nullptr, &beta, 0.2, 0.25, 0.001, 0.001);
    EXPECT_EQ(order, 146);
    // A ripple of 0 would mean infinite decibels; the result stops at 200 instead.
    EXPECT_NEAR(kaiserord(1, &order, nullptr, &beta, 0.2, 0.25, 0.0, 0.001), 200.0, 1e-12);
    // The limit of 20 wins over the 73 that the band edges ask for.
    kaiserordex(0, 20, &order, nullptr, &beta, 0.2, 0.3, 0.001, 0.001);
    EXPECT_EQ(order, 20);
}
