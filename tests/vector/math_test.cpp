// In-place element-wise maths: the element rules over the four element
// types, the integer stores and the polynomials.

#include "vector/math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "math_helpers.h"
#include "vector/element.h"
#include "vector/random.h"

namespace {

constexpr double kPi = std::numbers::pi;

TEST(InPlaceMaths, CodiffAndRunningSumsAndProducts)
{
    DVector *x = vec({1, 2, 4});
    dvcodiff(x, 0.5);
    // Each element becomes its successor minus the factor times itself: 2 - 0.5, then 4 - 1. The
    // last has no successor, which counts as 0, hence -2.
    EXPECT_EQ(re(x), (std::vector<double>{1.5, 3, -2}));
    DVector *one = vec({5});
    dvcodiff(one, 2);
    EXPECT_EQ(re(one), (std::vector<double>{-10}));
    LVector *l = lvec({3, 5});
    lvcodiff(l, 0.5);
    // The exact results are 3.5 and -2.5. They are stored as 3 and -3, so the negative one does
    // not go towards zero.
    EXPECT_EQ(re(l), (std::vector<double>{3, -3}));

    DVector *c = cvec({{1, 1}, {2, 0}, {3, -1}});
    dvcumsum(c);
    EXPECT_EQ(re(c), (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(im(c), (std::vector<double>{1, 1, 0}));
    DVector *p = vec({1, 2, 3});
    dvcumprod(p);
    EXPECT_EQ(re(p), (std::vector<double>{1, 2, 6}));
    DVector *cp = cvec({{1, 1}, {1, 1}, {0, 2}});
    dvcumprod(cp);
    // (1 + i)(1 + i) = 2i, and 2i * 2i = -4. Both parts of the running product are needed for each
    // step.
    EXPECT_EQ(re(cp), (std::vector<double>{1, 0, -4}));
    EXPECT_EQ(im(cp), (std::vector<double>{1, 2, 0}));

    // Length 0 is valid input, also for codiff, which otherwise treats the last element specially.
    DVector *empty = xdvrialloc(0);
    dvcodiff(empty, 2);
    dvcumprod(empty);
    dvabs(empty);
    EXPECT_EQ(empty->length, 0);
    for (DVector *v : {x, one, c, p, cp, empty}) xdvfree(v);
    xlvfree(l);
}

TEST(InPlaceMaths, SquareRootSignAndModulus)
{
    DVector *x = cvec({{3, -4}, {3, 4}});
    dvsqrt(x);
    EXPECT_EQ(re(x), (std::vector<double>{2, 2}));
    EXPECT_EQ(im(x), (std::vector<double>{-1, 1}));
    LVector *l = complexOf<LVector, int32_t>(xlvrialloc, {{3, -4}, {3, 4}, {5, 0}});
    lvsqrt(l);
    // Integer roots lose their fraction: the root of 5 is about 2.24 and becomes 2.
    EXPECT_EQ(re(l), (std::vector<double>{2, 2, 2}));
    EXPECT_EQ(im(l), (std::vector<double>{-1, 1, 0}));
    LVector *big = lvec({1 << 30, -4, 10});
    lvsqrt(big);
    // A negative integer in a real vector gives 0, and the vector does not turn complex.
    EXPECT_EQ(re(big), (std::vector<double>{1 << 15, 0, 3}));

    DVector *s = cvec({{3, 4}, {0, 0}});
    dvsign(s);
    // The sign of a complex element is the element divided by its modulus, 5 here. Zero stays
    // zero, as there is nothing to divide by.
    EXPECT_EQ(re(s), (std::vector<double>{0.6, 0}));
    EXPECT_EQ(im(s), (std::vector<double>{0.8, 0}));
    LVector *ls = complexOf<LVector, int32_t>(xlvrialloc, {{3, 4}, {5, 0}, {0, -7}});
    lvsign(ls);
    // The parts 0.6 and 0.8 both truncate to 0, so an integer sign survives only for elements on
    // an axis.
    EXPECT_EQ(re(ls), (std::vector<double>{0, 1, 0}));
    EXPECT_EQ(im(ls), (std::vector<double>{0, 0, -1}));
    SVector *ss = svec({-3, 0, 9});
    svsign(ss);
    EXPECT_EQ(re(ss), (std::vector<double>{-1, 0, 1}));

    DVector *a = cvec({{3, 4}}), *q = cvec({{3, 4}});
    dvabs(a);
    dvsquare(q);
    EXPECT_EQ(a->imag, nullptr);
    EXPECT_EQ(q->imag, nullptr);
    EXPECT_EQ(a->data[0], 5);
    EXPECT_EQ(q->data[0], 25);
    FVector *f = complexOf<FVector, float>(xfvrialloc, {{3e20f, 4e20f}});
    fvabs(f);
    // Squaring 3e20 exceeds the range of float, so the modulus cannot be formed from squares held
    // in single precision.
    EXPECT_EQ(f->data[0], 5e20f);
    for (DVector *v : {x, s, a, q}) xdvfree(v);
    for (LVector *v : {l, big, ls}) xlvfree(v);
    xsvfree(ss);
    xfvfree(f);
}

// Integer results that leave the element range stick at its ends.
TEST(InPlaceMaths, IntegerResultsSaturate)
{
    SVector *sq = svec({200, -200, INT16_MIN, 3});
    svsquare(sq);
    // 200 * 200 = 40000 is above INT16_MAX, which is 32767.
    EXPECT_EQ(re(sq), (std::vector<double>{INT16_MAX, INT16_MAX, INT16_MAX, 9}));
    SVector *ab = svec({INT16_MIN, -5});
    svabs(ab);
    EXPECT_EQ(re(ab), (std::vector<double>{INT16_MAX, 5}));
    LVector *sum = lvec({INT32_MAX, 1, -1, INT32_MIN, INT32_MIN});
    lvcumsum(sum);
    // Only the stored values are clamped, not the running total: adding 1 and then -1 returns to
    // exactly INT32_MAX, and adding INT32_MIN then gives -1. A clamped total would have been one
    // lower.
    EXPECT_EQ(re(sum), (std::vector<double>{INT32_MAX, INT32_MAX, INT32_MAX, -1, INT32_MIN}));
    LVector *prod = lvec({65536, 65536, -1, 0});
    lvcumprod(prod);
    // Here the clamped value is carried on: 2^32 is stored as INT32_MAX, and times -1 that gives
    // -INT32_MAX, not INT32_MIN.
    EXPECT_EQ(re(prod), (std::vector<double>{65536, INT32_MAX, -INT32_MAX, 0}));
    // The two squares add up to 2^63, one more than a signed 64-bit integer can hold.
    LVector *lsq = complexOf<LVector, int32_t>(xlvrialloc, {{INT32_MIN, INT32_MIN}});
    lvsquare(lsq);
    EXPECT_EQ(lsq->data[0], INT32_MAX);
    xlvfree(lsq);
    LVector *cprod =
        complexOf<LVector, int32_t>(xlvrialloc, {{INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MIN}});
    lvcumprod(cprod);
    EXPECT_EQ(cprod->data[1], INT32_MAX);
    // The exact imaginary part is 2^62 - (2^31 - 1) * 2^31 = 2^31, just one above the limit.
    EXPECT_EQ(cprod->imag[1], INT32_MAX);
    SVector *cd = svec({INT16_MIN, 100});
    svcodiff(cd, 1000);
    // 100 + 32768000 is clamped at the top, and 0 - 100000 at the bottom.
    EXPECT_EQ(re(cd), (std::vector<double>{INT16_MAX, INT16_MIN}));
    for (SVector *v : {sq, ab, cd}) xsvfree(v);
    for (LVector *v : {sum, prod, cprod}) xlvfree(v);
}

TEST(InPlaceMaths, PhaseOfRealAndComplexElements)
{
    DVector *real = vec({-1, 2, 0, -0.0});
    dvangle(real);
    EXPECT_EQ(real->imag, nullptr);
    // Negative zero must give phase 0, although atan2(0, -0.0) would return pi. The complex case
    // below expects the same.
    EXPECT_EQ(re(real), (std::vector<double>{kPi, 0, 0, 0}));
    DVector *c = cvec({{-1, 0}, {0, 0}, {0, 1}, {-0.0, 0}});
    dvangle(c);
    EXPECT_EQ(c->imag, nullptr);
    EXPECT_EQ(re(c), (std::vector<double>{kPi, 0, kPi / 2, 0}));
    FVector *f = complexOf<FVector, float>(xfvrialloc, {{0, -2}});
    fvangle(f);
    EXPECT_EQ(f->imag, nullptr);
    EXPECT_EQ(f->data[0], static_cast<float>(-kPi / 2));
    xdvfree(real);
    xdvfree(c);
    xfvfree(f);
}

TEST(InPlaceMaths, ExtremesTouchOnlyRealParts)
{
    DVector *x = vec({1, 5, 3}), *y = vec({4, 2});
    dvelmax(x, y);
    // Only the two elements that y covers are compared, so the 3 stays.
    EXPECT_EQ(re(x), (std::vector<double>{4, 5, 3}));
    dvelmin(x, y);
    EXPECT_EQ(re(x), (std::vector<double>{4, 2, 3}));
    DVector *s = cvec({{0, 7}, {0.5, 7}, {-1, 7}});
    dvscmax(s, 1e-10);
    EXPECT_EQ(re(s), (std::vector<double>{1e-10, 0.5, 1e-10}));
    EXPECT_EQ(im(s), (std::vector<double>{7, 7, 7}));
    SVector *sv = svec({-3, 4, 9});
    svscmin(sv, 4);
    EXPECT_EQ(re(sv), (std::vector<double>{-3, 4, 4}));
    LVector *lv = lvec({-3, 4}), *ly = lvec({0, 0, 0});
    lvelmax(lv, ly);
    // A longer second operand is fine too: its surplus element is ignored.
    EXPECT_EQ(re(lv), (std::vector<double>{0, 4}));
    for (DVector *v : {x, y, s}) xdvfree(v);
    xsvfree(sv);
    xlvfree(lv);
    xlvfree(ly);
}

TEST(InPlaceMaths, RandomFillsKeepImaginaryParts)
{
    axSetRandSeed(11);
    DVector *x = xdvrialloc(64);
    dvinit(x, 5, 0, 64);
    // The 3 is a marker: if the random fill touched the imaginary parts, the loop below would
    // notice.
    dviinit(x, 3, 0, 64);
    dvrandn(x);
    double sum = 0;
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(x->imag[i], 3);
        sum += x->data[i];
    }
    // The mean of 64 standard normal values has a deviation of 1/8, so 0.5 leaves four deviations
    // of room. It also shows that the initial 5s are gone. The seed makes runs repeatable.
    EXPECT_LT(std::fabs(sum / 64), 0.5);
    FVector *f = xfvalloc(64);
    fvrandun(f);
    for (int i = 0; i < 64; i++) {
        EXPECT_GE(f->data[i], 0.0f);
        EXPECT_LT(f->data[i], 1.0f);
    }
    xdvfree(x);
    xfvfree(f);
}

TEST(Polynomials, RealAndComplexEvaluation)
{
    DVector *p = vec({2, 0, 1}), *empty = xdvalloc(0);
    // Coefficients start with the highest power, so {2, 0, 1} is 2x^2 + 1, which is 19 at 3.
    // Without coefficients the value is 0.
    EXPECT_EQ(dvscpolyval(p, 3), 19);
    EXPECT_EQ(dvscpolyval(empty, 3), 0);
    DVector *x = vec({3, -1});
    dvpolyval(x, p);
    EXPECT_EQ(re(x), (std::vector<double>{19, 3}));
    EXPECT_EQ(x->imag, nullptr);

    // (1 + i) z^2 + 2 at z = 1 - 2i: (1 + i)(-3 - 4i) + 2 = 3 - 7i.
    DVector *cp = cvec({{1, 1}, {0, 0}, {2, 0}});
    // Starting from 9 shows that both outputs are written, also for the empty polynomial, which
    // must store zeros.
    double out_re = 9, out_im = 9;
    dvcplxpolyval(cp, 1, -2, &out_re, &out_im);
    EXPECT_EQ(out_re, 3);
    EXPECT_EQ(out_im, -7);
    dvcplxpolyval(empty, 1, -2, &out_re, &out_im);
    EXPECT_EQ(out_re, 0);
    EXPECT_EQ(out_im, 0);

    DVector *real_x = vec({1, 0});
    dvpolyval(real_x, cp);
    // Complex coefficients turn a real argument vector complex in place: at 1 the value is (1 + i)
    // + 2 = 3 + i, and at 0 only the constant 2 remains.
    ASSERT_NE(real_x->imag, nullptr);
    EXPECT_EQ(re(real_x), (std::vector<double>{3, 2}));
    EXPECT_EQ(im(real_x), (std::vector<double>{1, 0}));
    for (DVector *v : {p, empty, x, cp, real_x}) xdvfree(v);
}

} // namespace
