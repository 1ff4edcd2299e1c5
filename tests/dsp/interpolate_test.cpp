// Interpolation and unwrapping against scipy.interpolate and numpy.unwrap.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/interpolate.h"
#include "dsp_helpers.h"
#include "filter_fixture.h"

using filtertest::maxAbsDiff;
using filtertest::ref;
using filtertest::values;
using filtertest::vec;

TEST(Interpolate, LinearAndNearest)
{
    // The query points are unsorted and two lie outside the knots. Linear interpolation extends
    // the end segments, so -1 gives -10 and 3 gives 30, whereas the nearest form stays at the end
    // values 0 and 20.
    DVector *x = vec({0, 1, 2}), *y = vec({0, 10, 20}), *xi = vec({1.5, -1, 3, 0.5});
    DVector *yi = xdvinterp1l(x, y, xi);
    EXPECT_EQ(values(yi), (std::vector<double>{15, -10, 30, 5}));
    DVector *yn = xdvinterp1n(x, y, xi);
    EXPECT_EQ(yn->data[3], 0.0); // a tie takes the lower knot
    EXPECT_EQ(yn->data[1], 0.0);
    EXPECT_EQ(yn->data[2], 20.0);
    DVector *kx = vec(ref("knots_x")), *ky = vec(ref("knots_y")), *q = vec(ref("query"));
    DVector *l = xdvinterp1l(kx, ky, q);
    EXPECT_LT(maxAbsDiff(values(l), ref("interp_linear")), 1e-14);
    for (DVector *v : {x, y, xi, yi, yn, kx, ky, q, l}) xdvfree(v);
}

TEST(Interpolate, TooFewKnotsAreRefused)
{
    // yi starts at -7, a value neither method would produce from these knots, so the check below
    // proves that a refused call leaves the output untouched.
    DVector *one = vec({1}), *yv = vec({5}), *xi = vec({0.5}), *yi = vec({-7});
    EXPECT_EQ(dvinterp1l(one, yv, xi, yi), 0);
    EXPECT_EQ(dvinterp1n(one, yv, xi, yi), 0);
    EXPECT_EQ(yi->data[0], -7.0);
    EXPECT_EQ(xdvinterp1l(one, yv, xi), nullptr);
    DVector *x3 = vec({0, 1, 2}), *y3 = vec({0, 1, 4});
    EXPECT_EQ(xdvinterp1s(x3, y3, xi), nullptr); // not-a-knot needs four
    // y must have a value for every knot; two values for three knots are refused.
    DVector *short_y = vec({0, 1});
    EXPECT_EQ(xdvspline(x3, short_y, xi, 0), nullptr);
    for (DVector *v : {one, yv, xi, yi, x3, y3, short_y}) xdvfree(v);
}

TEST(Interpolate, CubicSplinesMatchScipy)
{
    DVector *kx = vec(ref("knots_x")), *ky = vec(ref("knots_y")), *q = vec(ref("query"));
    DVector *nak = xdvinterp1s(kx, ky, q);
    EXPECT_LT(maxAbsDiff(values(nak), ref("spline_notaknot")), 1e-12);
    // The natural spline has a second derivative of 0 at both ends, whereas the clamped one below
    // is given its end slopes, 0.5 and -1.0.
    DVector *nat = xdvspline(kx, ky, q, 0);
    EXPECT_LT(maxAbsDiff(values(nat), ref("spline_natural")), 1e-12);
    DVector *cl = xdvsplineslope(kx, ky, q, 0.5, -1.0);
    EXPECT_LT(maxAbsDiff(values(cl), ref("spline_clamped")), 1e-12);
    // Lines are reproduced by the natural and the clamped spline.
    DVector *lx = vec({0, 1, 3}), *ly = vec({1, 3, 7}), *lq = vec({-1, 0.5, 2, 4});
    DVector *ln = xdvspline(lx, ly, lq, 0), *lc = xdvsplineslope(lx, ly, lq, 2, 2);
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(ln->data[i], 1 + 2 * lq->data[i], 1e-12);
        EXPECT_NEAR(lc->data[i], 1 + 2 * lq->data[i], 1e-12);
    }
    for (DVector *v : {kx, ky, q, nak, nat, cl, lx, ly, lq, ln, lc}) xdvfree(v);
}

TEST(Interpolate, ByAnIntegerFactor)
{
    std::vector<double> s(64);
    // The period is 32 samples, so at four times the rate it becomes 128.
    for (int i = 0; i < 64; i++) s[i] = std::sin(2 * M_PI * i / 32.0);
    DVector *x = vec(s);
    DVector *y = xdvinterp(x, 4);
    ASSERT_NE(y, nullptr);
    ASSERT_EQ(y->length, 256);
    // Away from the ends the band-limited sine comes back at the new rate.
    for (int j = 40; j < 216; j++) EXPECT_NEAR(y->data[j], std::sin(2 * M_PI * j / 128.0), 0.02) << j;
    // The original samples sit at multiples of the factor.
    for (int i = 10; i < 54; i++) EXPECT_NEAR(y->data[4 * i], s[i], 0.02);
    xdvfree(y);
    xdvfree(x);
}

TEST(Unwrap, MatchesNumpyUpToWholeTurns)
{
    DVector *x = vec(ref("wrapped"));
    dvunwrap(x, 0);
    const std::vector<double> &r = ref("unwrapped");
    // Unwrapping may settle on a different starting turn than numpy. k0 measures that offset at
    // the first value, and every later value must then differ by the same number of turns.
    double k0 = std::round((x->data[0] - r[0]) / (2 * M_PI));
    for (int i = 0; i < x->length; i++) EXPECT_NEAR(x->data[i] - r[i], k0 * 2 * M_PI, 1e-12) << i;
    xdvfree(x);
    // The step from 0 to 3 is below pi and stays. The step from 3 to 6.2 is 3.2, just above pi, so
    // a full turn is subtracted.
    DVector *v = vec({0, 3, 6.2});
    dvunwrap(v, 0);
    EXPECT_NEAR(v->data[2], 6.2 - 2 * M_PI, 1e-15);
    EXPECT_EQ(v->data[1], 3.0);
    xdvfree(v);
    FVector *f = xfvalloc(3);
    f->data[0] = 0;
    f->data[1] = 3;
    f->data[2] = 6.2f;
    fvunwrap(f, 0);
    EXPECT_NEAR(f->data[2], 6.2 - 2 * M_PI, 1e-5);
    xfvfree(f);
}

TEST(Interpolate, FactorOneAndTwo)
{
    DVector *x = vec(dsptest::signal(2, 40));
    // A factor of 1 must return the signal itself, up to rounding.
    DVector *same = xdvinterp(x, 1);
    EXPECT_LT(maxAbsDiff(values(same), values(x)), 1e-14);
    DVector *twice = xdvinterp(x, 2);
    // The tolerance is far wider than for the sine above because a random signal has content right
    // up to half the rate, where an interpolation filter cannot be exact.
    for (int i = 0; i < 40; i++) EXPECT_NEAR(twice->data[2 * i], x->data[i], 0.2);
    for (DVector *v : {x, same, twice}) xdvfree(v);
}
