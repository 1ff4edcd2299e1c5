// IIR design and zero-phase filtering against scipy.signal.

#include <gtest/gtest.h>

#include <vector>

#include "dsp/filtfilt.h"
#include "dsp/iir_design.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;
using filtertest::values;
using filtertest::vec;

TEST(IirDesign, MatchesScipyButterAndCheby1)
{
    struct Case {
        const char *name;
        DVectors *ba;
        // Tolerances differ per design: the order 8 Chebyshev filter has closely spaced poles, so
        // its polynomial coefficients are more sensitive to rounding.
        double tol;
    } cases[] = {
        {"butter4", xdvsbutter(4, 0, 0.3), 1e-13},
        {"butter3hp", xdvsbutter(3, 1, 0.6), 1e-13},
        {"cheby8", xdvscheby1(8, 0, 0.05, 0.2), 1e-9},
        {"cheby5hp", xdvscheby1(5, 1, 1.0, 0.4), 1e-12},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.ba, nullptr) << c.name;
        std::string n = c.name;
        // vector[0] holds the numerator and vector[1] the denominator, matching the _b and _a
        // entries of the reference file.
        EXPECT_LT(maxAbsDiff(values(c.ba->vector[0]), filtertest::ref(n + "_b")), c.tol) << c.name;
        EXPECT_LT(maxAbsDiff(values(c.ba->vector[1]), filtertest::ref(n + "_a")), c.tol) << c.name;
        EXPECT_EQ(axIsStableDenominator(c.ba->vector[1]->data, c.ba->vector[1]->length), 1);
        xdvsfree(c.ba);
    }
}

TEST(IirDesign, SecondOrderValuesAndBadOrders)
{
    // At a cutoff of 0.5 the prewarping factor tan(pi / 4) is 1, so the middle denominator
    // coefficient cancels to 0. The leading one is 1 / (2 + sqrt(2)) = 0.29289, and the numerator
    // follows the pattern 1, 2, 1.
    DVectors *ba = xdvsbutter(2, 0, 0.5);
    ASSERT_NE(ba, nullptr);
    EXPECT_NEAR(ba->vector[0]->data[0], 0.29289, 1e-5);
    EXPECT_NEAR(ba->vector[0]->data[1], 0.58579, 1e-5);
    EXPECT_NEAR(ba->vector[1]->data[1], 0.0, 1e-12);
    EXPECT_NEAR(ba->vector[1]->data[2], 0.17157, 1e-5);
    xdvsfree(ba);
    // The high-pass numerator follows 1, -2, 1, so only the sign of the middle value changes.
    ba = xdvsbutter(2, 1, 0.5);
    EXPECT_NEAR(ba->vector[0]->data[1], -0.58579, 1e-5);
    xdvsfree(ba);
    // Order 1 is refused as well as 17, and null is returned.
    EXPECT_EQ(xdvsbutter(1, 0, 0.5), nullptr);
    EXPECT_EQ(xdvsbutter(17, 0, 0.5), nullptr);
    EXPECT_EQ(xdvscheby1(17, 0, 0.05, 0.5), nullptr);
}

TEST(IirDesign, JuryTestFindsUnstableDenominators)
{
    // The roots are 0.5, inside the unit circle, 1.5, outside it, and the pair +i and -i exactly
    // on it. A root on the circle counts as unstable, since its response never dies away.
    double stable[] = {1, -0.5};
    double unstable[] = {1, -1.5};
    double on_circle[] = {1, 0, 1};
    EXPECT_EQ(axIsStableDenominator(stable, 2), 1);
    EXPECT_EQ(axIsStableDenominator(unstable, 2), 0);
    EXPECT_EQ(axIsStableDenominator(on_circle, 3), 0);
    // A ripple of 0 dB or less has no Chebyshev filter: it used to give NaN
    // coefficients reported as a design.
    for (double rp : {0.0, -1.0}) {
        EXPECT_EQ(xdvscheby1(4, 0, rp, 0.5), nullptr) << rp;
        EXPECT_EQ(xdvcheb1ap(4, nullptr, rp), nullptr) << rp;
    }
    // No coefficients: unstable, without reading through the NULL.
    EXPECT_EQ(axIsStableDenominator(nullptr, 3), 0);
    // A high-order Chebyshev low-pass at a tiny cut-off: the transfer
    // function's coefficients no longer describe a stable filter.
    DVectors *ba = xdvscheby1(8, 0, 0.05, 0.8 / 256);
    // The design still succeeds, so a non-null result does not imply stability. A caller that
    // needs a stable filter has to test the denominator itself.
    ASSERT_NE(ba, nullptr);
    EXPECT_EQ(axIsStableDenominator(ba->vector[1]->data, ba->vector[1]->length), 0);
    xdvsfree(ba);
}

TEST(ZeroPhase, MatchesScipyFiltfiltAndLfilterZi)
{
    DVector *b = vec(ref("butter4_b")), *a = vec(ref("butter4_a"));
    DVector *x = vec(dsptest::signal(7, 64));
    // The initial state is the one the filter settles into for a constant input of 1, as
    // lfilter_zi defines it. Starting from it avoids a transient at the ends.
    DVector *zi = xdvinitzifilt(b, a);
    EXPECT_LT(maxAbsDiff(values(zi), ref("lfilter_zi")), 1e-12);
    DVector *y = xdvfiltfiltex(b, a, x, 1);
    EXPECT_LT(maxAbsDiff(values(y), ref("filtfilt")), 1e-12);
    for (DVector *v : {b, a, x, zi, y}) xdvfree(v);
}

TEST(ZeroPhase, EdgeCases)
{
    DVector *one = vec({1}), *x = vec({1, 2, 3, 4});
    // With numerator and denominator both 1 the filter is the identity, so the comparison can be
    // exact.
    DVector *y = xdvfiltfilt(one, one, x);
    EXPECT_EQ(values(y), values(x));
    xdvfree(y);
    // This averages two neighbouring samples and has a gain of 1 at frequency 0. A constant 2 must
    // therefore stay 2 right up to the ends; from a zero state the first output would be 0.5 * 2 =
    // 1.
    DVector *b = vec({0.5, 0.5}), *a = vec({1, 0});
    DVector *c = vec({2, 2, 2, 2, 2});
    y = xdvfiltfiltex(b, a, c, 1);
    for (double v : values(y)) EXPECT_NEAR(v, 2.0, 1e-15);
    xdvfree(y);
    // Shorter than the extension: still n values.
    DVector *s = vec({1, -1});
    // With only two samples there is too little signal to reflect for a full extension at the
    // ends, yet the output must keep the input length.
    y = xdvfiltfiltex(b, a, s, 1);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->length, 2);
    xdvfree(y);
    DVector *empty = xdvalloc(0);
    // An empty signal gives null, not an empty vector.
    EXPECT_EQ(xdvfiltfilt(b, a, empty), nullptr);
    for (DVector *v : {one, x, b, a, c, s, empty}) xdvfree(v);
}
