/*
 * Tests the in-place vector operators for double, float, 32-bit and 16-bit vectors. An operator
 * string, with a leading "!" to swap the operands, is applied with a second vector, a scalar, a
 * complex scalar or a linear ramp, and the first vector receives the result. The cases pin down
 * what happens past the end of a shorter operand, on promotion to complex, on division by zero and
 * on integer overflow. Tests build their vectors, apply the operator, compare the contents and any
 * captured messages, and then free the vectors.
 */
#include "vector/operator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "capture.h"
#include "vector/element.h"
#include "vector/operator_scalar.h"
#include "vector/vector.h"

namespace {

// Builds a real vector that the caller releases with xdvfree.
DVector *vec(std::vector<double> values)
{
    return xdvfromarray(values.data(), static_cast<int>(values.size()));
}

// Builds a vector with both real and imaginary parts, also released with xdvfree.
DVector *cvec(std::vector<std::complex<double>> values)
{
    DVector *x = xdvrialloc(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); i++) {
        x->data[i] = values[i].real();
        x->imag[i] = values[i].imag();
    }
    return x;
}

std::vector<double> re(const DVector *x) { return {x->data, x->data + x->length}; }
// Needs a vector that has an imaginary part, so tests of promotion assert that imag is not null
// first.
std::vector<double> im(const DVector *x) { return {x->imag, x->imag + x->length}; }

struct OperCase {
    const char *op;
    std::vector<double> after;
};

TEST(Operators, PastTheEndOfTheSecondOperand)
{
    // Elements past the end of y mostly behave as if y were 0 there: "!-" gives 0 - 2 = -2, "^"
    // gives 2^0 = 1 and "!^" gives 0^2 = 0. Division is the exception and gives 0 without
    // dividing. Characters after the operator are ignored, so "-5" subtracts y and "+=" adds it.
    const OperCase cases[] = {
        {"+", {11, 2, 3}},  {"!-", {9, -2, -3}}, {"*", {10, 0, 0}},  {"/", {0.1, 0, 0}},
        {"^", {1, 1, 1}},   {"!^", {10, 0, 0}},  {"!+", {11, 2, 3}}, {"!*", {10, 0, 0}},
        {"-5", {-9, 2, 3}}, {"+=", {11, 2, 3}},  {"**", {10, 0, 0}}, {"!/", {10, 0, 0}},
    };
    for (const auto &c : cases) {
        DVector *x = vec({1, 2, 3}), *y = vec({10});
        EXPECT_EQ(dvoper(x, c.op, y), 1);
        EXPECT_EQ(re(x), c.after) << c.op;
        xdvfree(x);
        xdvfree(y);
    }
}

TEST(Operators, UnknownOperatorsFailWithAMessage)
{
    struct Case {
        const char *op;
        const char *message;
    };
    // One leading "!" is removed before the lookup, so the message shows what is left: nothing for
    // "!", and "!-" for "!!-".
    const Case cases[] = {
        {"!", "dvoper: unknouwn operation: \n"},
        {"!!-", "dvoper: unknouwn operation: !-\n"},
        {"?", "dvoper: unknouwn operation: ?\n"},
        {nullptr, "dvoper: unknouwn operation: (null)\n"},
    };
    ErrorCapture errors;
    DVector *x = vec({1, 2}), *y = vec({3, 4}), *empty = xdvalloc(0);
    for (const auto &c : cases) {
        EXPECT_EQ(dvoper(x, c.op, y), 0);
        EXPECT_EQ(errors.take(), c.message);
    }
    // A failed lookup must leave the operand unchanged.
    EXPECT_EQ(re(x), (std::vector<double>{1, 2}));
    // The vector form looks up the operator even when there are no elements, while the scalar form
    // returns success for an empty vector before it reads the operator, so a null one is accepted.
    EXPECT_EQ(dvoper(empty, "?", y), 0);
    EXPECT_EQ(errors.take(), "dvoper: unknouwn operation: ?\n");
    EXPECT_EQ(dvscoper(empty, nullptr, 1), 1);
    EXPECT_EQ(dvscoper(x, "%", 1), 0);
    EXPECT_EQ(errors.take(), "dvscoper: unknouwn operation: %\n");
    SVector *s = xsvalloc(0);
    EXPECT_EQ(svoper(s, "x", s), 0);
    xsvfree(s);
    EXPECT_EQ(errors.take(), "svoper: unknouwn operation: x\n");
    EXPECT_EQ(dvsceval(empty, "=", 1), 0);
    // The message carries the prefix xdvsceval although dvsceval was called, and the text is
    // compared exactly.
    EXPECT_EQ(errors.take(), "xdvsceval: unknouwn operation: =\n");
    LVector *l = xlvinit(1, 1, 2);
    EXPECT_EQ(lvcplxoper(l, "&", 0, 0), 0);
    xlvfree(l);
    EXPECT_EQ(errors.take(), "lvcplxoper: unknouwn operation: &\n");
    for (DVector *v : {x, y, empty}) xdvfree(v);
}

TEST(Operators, ComplexSecondOperandPromotesTheFirst)
{
    // The real x gains a zero imaginary part first, so 1 + (1+5i) = 2+5i, and the elements past
    // the end of y keep an imaginary part of 0.
    DVector *x = vec({1, 2, 3}), *y = cvec({{1, 5}});
    dvoper(x, "+", y);
    ASSERT_NE(x->imag, nullptr);
    EXPECT_EQ(re(x), (std::vector<double>{2, 2, 3}));
    EXPECT_EQ(im(x), (std::vector<double>{5, 0, 0}));
    xdvfree(x);
    xdvfree(y);
}

TEST(Operators, ComplexArithmeticMatchesStdComplex)
{
    const std::complex<double> a(1.5, -2), b(-0.75, 3), zero(0, 0);
    struct Case {
        const char *op;
        std::complex<double> x, y, expected;
    };
    // A complex zero base gives 0 for any exponent listed here, including zero, so those results
    // are written out instead of taken from std::pow.
    const Case cases[] = {
        {"*", a, b, a * b},           {"/", a, b, a / b},      {"!/", a, b, b / a},
        {"-", a, b, a - b},           {"!-", a, b, b - a},     {"^", a, b, std::pow(a, b)},
        {"!^", a, b, std::pow(b, a)}, {"^", zero, zero, zero}, {"!^", a, zero, zero},
    };
    for (const auto &c : cases) {
        DVector *x = cvec({c.x}), *y = cvec({c.y});
        dvoper(x, c.op, y);
        EXPECT_NEAR(x->data[0], c.expected.real(), 1e-12) << c.op;
        EXPECT_NEAR(x->imag[0], c.expected.imag(), 1e-12) << c.op;
        xdvfree(x);
        xdvfree(y);
    }
    // The real path differs from the complex one: 0^0 is 1.
    DVector *real = vec({0}), *zero_real = vec({0});
    dvpower(real, zero_real, 0);
    EXPECT_EQ(real->data[0], 1);
    xdvfree(real);
    xdvfree(zero_real);
}

TEST(Operators, DivisionByZeroWarnsForEveryElement)
{
    ErrorCapture errors;
    DVector *x = vec({2, 0});
    dvscoper(x, "/", 0);
    // A zero divisor is replaced by 1e-10, so 2 becomes 2e10. The element that is itself 0 stays 0
    // but still warns.
    EXPECT_EQ(re(x), (std::vector<double>{2e10, 0}));
    EXPECT_EQ(errors.take(), "warning: dvscoper: divide by zero\nwarning: dvscoper: divide by zero\n");
    DVector *y = vec({2, 0, 4});
    dvscoper(y, "!/", 1);
    // In reverse each element is a divisor, so only the zero in the middle is replaced and warned
    // about.
    EXPECT_EQ(re(y), (std::vector<double>{0.5, 1e10, 0.25}));
    EXPECT_EQ(errors.take(), "warning: dvscoper: divide by zero\n");
    // With a step of 0 the last argument is the number of elements, so this gives 1000 ones and
    // 1000 zeros.
    DVector *big = xdvinit(1, 0, 1000), *zeros = xdvinit(0, 0, 1000);
    dvoper(big, "/", zeros);
    EXPECT_EQ(countOf(errors.take(), "warning: dvoper: divide by zero\n"), 1000);
    FVector *f = xfvinit(1, 0, 2), *fz = xfvinit(0, 0, 2);
    fvdivide(f, fz, 0);
    // Written as a float division so that the expected value rounds the same way as the float
    // result.
    EXPECT_EQ(f->data[0], 1.0f / static_cast<float>(1e-10));
    EXPECT_EQ(countOf(errors.take(), "warning: fvoper: divide by zero\n"), 2);
    // One line for an element, however many of its parts were divided.
    DVector *c = cvec({{2, 3}, {0, 0}});
    DVector *one_zero = vec({0, 1});
    dvoper(c, "/", one_zero);
    EXPECT_EQ(errors.take(), "warning: dvoper: divide by zero\n");
    LVector *l = xlvrialloc(2);
    l->data[0] = 4, l->imag[0] = 6, l->data[1] = 1, l->imag[1] = 1;
    LVector *lz = xlvinit(0, 0, 2);
    lvoper(l, "/", lz);
    EXPECT_EQ(countOf(errors.take(), "warning: lvoper: divide by zero\n"), 2);
    // A ramp with start 0 and step 0 divides each of the two elements by zero.
    lvlinoper(l, "/", 0, 0);
    EXPECT_EQ(countOf(errors.take(), "warning: lvlinoper: divide by zero\n"), 2);
    for (DVector *v : {x, y, big, zeros, c, one_zero}) xdvfree(v);
    xfvfree(f);
    xfvfree(fz);
    xlvfree(l);
    xlvfree(lz);
}

TEST(Operators, ScalarOperatorsOnComplexVectors)
{
    DVector *x = cvec({{1, 2}, {3, -4}});
    // A real scalar is added to the real part alone, while the reversed subtraction below computes
    // 0 - x and so negates both parts.
    dvscoper(x, "+", 1);
    EXPECT_EQ(re(x), (std::vector<double>{2, 4}));
    EXPECT_EQ(im(x), (std::vector<double>{2, -4}));
    dvscoper(x, "!-", 0);
    EXPECT_EQ(re(x), (std::vector<double>{-2, -4}));
    EXPECT_EQ(im(x), (std::vector<double>{-2, 4}));
    DVector *p = vec({0, 1, 2});
    dvscoper(p, "!^", 10);
    EXPECT_EQ(re(p), (std::vector<double>{1, 10, 100}));
    DVector *c = cvec({{1, 1}});
    // (1+i)^2 = 2i, which has no real part.
    dvscpower(c, 2, 0);
    EXPECT_NEAR(c->data[0], 0, 1e-12);
    EXPECT_NEAR(c->imag[0], 2, 1e-12);
    for (DVector *v : {x, p, c}) xdvfree(v);
}

TEST(Operators, LogicalOperationsLeaveARealVector)
{
    struct Case {
        void (*op)(DVector *, DVector *);
        std::vector<double> after;
    };
    // Truth is judged by the real part alone, with any nonzero value true: the first element,
    // 0+1i, counts as false and -1 as true. Results are 1 or 0, and the 7 past the end of y is
    // kept.
    const Case cases[] = {{dvlogiand, {0, 0, 1, 7}}, {dvlogior, {1, 1, 1, 7}}, {dvlogixor, {1, 1, 0, 7}}};
    for (const auto &c : cases) {
        DVector *x = cvec({{0, 1}, {2, 0}, {-1, 0}, {7, 0}}), *y = vec({5, 0, 3});
        c.op(x, y);
        // The result has no use for an imaginary part, so it must be gone even though x began
        // complex.
        EXPECT_EQ(x->imag, nullptr);
        EXPECT_EQ(re(x), c.after);
        xdvfree(x);
        xdvfree(y);
    }
}

TEST(Operators, MorphCrossFades)
{
    DVector *x = vec({4, 8, 12}), *y = vec({0, 4});
    // Each element becomes 0.75 x + 0.25 y: 8 and 4 give 7. Past the end of y the second term is
    // 0, so 12 gives 9.
    dvmorph(x, y, 0.25);
    EXPECT_EQ(re(x), (std::vector<double>{3, 7, 9}));
    // A null y fades toward silence, which at rate 1 leaves zeros. A null x must simply be
    // accepted.
    dvmorph(x, nullptr, 1);
    EXPECT_EQ(re(x), (std::vector<double>{0, 0, 0}));
    dvmorph(nullptr, y, 0.5);
    xdvfree(x);
    xdvfree(y);
}

std::vector<int32_t> lre(const LVector *x) { return {x->data, x->data + x->length}; }

TEST(IntegerOperators, RoundingVersusTruncation)
{
    struct Case {
        std::vector<int32_t> x;
        const char *op;
        double v;
        std::vector<int32_t> after;
    };
    // Scalar results are formed in double precision and rounded with halves going up: 3.5 becomes
    // 4, but -1.5 becomes -1 and -3.5 becomes -3. Values beyond the range stop at its end, so 5
    // divided by the substitute 1e-10 gives INT_MAX.
    const Case scalar_cases[] = {
        {{1, 1}, "+", 2.5, {4, 4}}, {{1, 1}, "+", -2.5, {-1, -1}},  {{3, -3}, "*", 0.5, {2, -1}},
        {{7, -7}, "/", 2, {4, -3}}, {{5, 0}, "/", 0, {INT_MAX, 0}}, {{2, 4}, "!/", 8, {4, 2}},
        {{2, 3}, "^", 2, {4, 9}},   {{INT_MAX}, "+", 1, {INT_MAX}},
    };
    ErrorCapture errors;
    for (const auto &c : scalar_cases) {
        LVector *x = xlvfromarray(c.x.data(), static_cast<int>(c.x.size()));
        lvscoper(x, c.op, c.v);
        EXPECT_EQ(lre(x), c.after) << c.op << " " << c.v;
        xlvfree(x);
    }
    EXPECT_EQ(countOf(errors.take(), "warning: lvscoper: divide by zero\n"), 2);

    // Between two integer vectors division truncates toward zero, so -7 / 2 is -3. INT_MIN / -1 is
    // 2^31, one above the largest value, and must give INT_MAX.
    const int32_t a[] = {7, -7, 5, 0, INT_MIN}, b[] = {2, 2, 0, 0, -1};
    LVector *x = xlvfromarray(a, 5), *y = xlvfromarray(b, 5);
    lvoper(x, "/", y);
    EXPECT_EQ(lre(x), (std::vector<int32_t>{3, -3, INT_MAX, 0, INT_MAX}));
    EXPECT_EQ(countOf(errors.take(), "warning: lvoper: divide by zero\n"), 2);
    xlvfree(x);
    xlvfree(y);
}

TEST(IntegerOperators, ShortResultsSaturateFromDoublesAndInIntegers)
{
    const int16_t a[] = {20000, -20000}, b[] = {20000, 20000};
    SVector *x = xsvfromarray(a, 2), *y = xsvfromarray(b, 2);
    // The product goes through double precision: 60000 is cut to 32767.
    svscoper(x, "*", 3);
    EXPECT_EQ(x->data[0], 32767);
    EXPECT_EQ(x->data[1], -32768);
    SVector *s = xsvfromarray(a, 2);
    // Two vectors are added as integers: 40000 must be cut to 32767 instead of wrapping.
    svoper(s, "+", y);
    EXPECT_EQ(s->data[0], 32767);
    EXPECT_EQ(s->data[1], 0);
    xsvfree(x);
    xsvfree(y);
    xsvfree(s);
}

// Every integer family stops at the ends of the element range, whether the
// result is formed in integers or through double precision.
struct IntegerOverflowCase {
    const char *name;
    std::function<void(SVector *)> apply; // on (30000, -30000) + (-30000, 30000)i
    // Expected parts after the operation.
    std::vector<int16_t> re, im;
};

// Full sums must be formed in a wider type and then limited: 30000 + 30000 stops at 32767. In the
// complex product, (30000-30000i)^2 has real part 9e8 - 9e8 = 0, which would be lost if the
// partial products were limited first. The ramp cases use start + i * step, so "ramp plus" adds
// 5000 and then -5000.
const IntegerOverflowCase kOverflowCases[] = {
    {"vector plus", [](SVector *x) { svoper(x, "+", x); }, {32767, -32768}, {-32768, 32767}},
    {"vector minus reversed",
     [](SVector *x) {
         // y is real, so y - x gives -60000 and 60000 in the real part, and the imaginary part is
         // just negated.
         const int16_t v[] = {-30000, 30000};
         SVector *y = xsvfromarray(v, 2);
         svoper(x, "!-", y);
         xsvfree(y);
     },
     {-32768, 32767},
     {30000, -30000}},
    {"vector times, complex", [](SVector *x) { svoper(x, "*", x); }, {0, 0}, {-32768, -32768}},
    {"scalar plus", [](SVector *x) { svscoper(x, "+", 10000); }, {32767, -20000}, {-30000, 30000}},
    {"scalar minus reversed",
     [](SVector *x) { svscoper(x, "!-", -10000); },
     {-32768, 20000},
     {30000, -30000}},
    {"complex scalar plus",
     [](SVector *x) { svcplxoper(x, "+", 5000, -5000); },
     {32767, -25000},
     {-32768, 25000}},
    {"ramp plus", [](SVector *x) { svlinoper(x, "+", 5000, -10000); }, {32767, -32768}, {-30000, 30000}},
    {"ramp times", [](SVector *x) { svlinoper(x, "*", 2, -4); }, {32767, 32767}, {-32768, -32768}},
};

TEST(IntegerOperators, OverflowSaturatesInEveryFamily)
{
    for (const auto &c : kOverflowCases) {
        // The operators work in place, so each case needs a fresh vector.
        SVector *x = xsvrialloc(2);
        x->data[0] = 30000, x->data[1] = -30000;
        x->imag[0] = -30000, x->imag[1] = 30000;
        c.apply(x);
        EXPECT_EQ(std::vector<int16_t>(x->data, x->data + 2), c.re) << c.name;
        EXPECT_EQ(std::vector<int16_t>(x->imag, x->imag + 2), c.im) << c.name;
        xsvfree(x);
    }
}

TEST(IntegerOperators, FullScaleComplexProductsStayDefined)
{
    LVector *x = xlvrialloc(1);
    x->data[0] = x->imag[0] = INT_MIN;
    // The real part is 2^62 - 2^62 = 0. The imaginary part is 2 * 2^62 = 2^63, one more than a
    // signed 64-bit integer can hold, so even a 64-bit sum needs care before it is limited to
    // INT_MAX.
    lvoper(x, "*", x);
    EXPECT_EQ(x->data[0], 0);
    EXPECT_EQ(x->imag[0], INT_MAX);
    xlvfree(x);
}

TEST(ComplexScalarOperators, EdgeCases)
{
    ErrorCapture errors;
    DVector *x = vec({1, 2});
    // Adding 0+0i changes no value but still gives the vector an imaginary part.
    dvcplxoper(x, "+", 0, 0);
    ASSERT_NE(x->imag, nullptr);
    EXPECT_EQ(im(x), (std::vector<double>{0, 0}));
    // Multiplying by i moves the real values into the imaginary part.
    dvcplxoper(x, "*", 0, 1);
    EXPECT_EQ(re(x), (std::vector<double>{0, 0}));
    EXPECT_EQ(im(x), (std::vector<double>{1, 2}));

    DVector *one = cvec({{1, 1}});
    dvcplxoper(one, "!-", 1, 1);
    EXPECT_EQ(one->data[0], 0);
    EXPECT_EQ(one->imag[0], 0);

    DVector *d = cvec({{1, 2}});
    // Both parts are scaled by 1e10, with one warning for the element.
    dvcplxoper(d, "/", 0, 0);
    EXPECT_EQ(d->data[0], 1e10);
    EXPECT_EQ(d->imag[0], 2e10);
    EXPECT_EQ(errors.take(), "warning: dvcplxoper: divide by zero\n");
    DVector *r = cvec({{0, 0}, {2, 0}});
    dvcplxoper(r, "!/", 2, 0);
    EXPECT_EQ(re(r), (std::vector<double>{2e10, 1}));
    EXPECT_EQ(errors.take(), "warning: dvcplxoper: divide by zero\n");

    DVector *p = vec({1, 2, 3});
    dvcplxoper(p, "!^", 2, 0);
    EXPECT_EQ(re(p), (std::vector<double>{2, 4, 8}));
    DVector *q = vec({1, 2, 3});
    // Powers of i turn by a quarter circle each time: i, -1, -i. They come through trigonometry,
    // hence the tolerance.
    dvcplxoper(q, "!^", 0, 1);
    const std::complex<double> expected[] = {{0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(q->data[i], expected[i].real(), 1e-12);
        EXPECT_NEAR(q->imag[i], expected[i].imag(), 1e-12);
    }
    LVector *l = xlvinit(1, 1, 2);
    // Both parts round with halves going up: 1 + 1.5 gives 3, and -1.5 gives -1.
    lvcplxoper(l, "+", 1.5, -1.5);
    EXPECT_EQ(lre(l), (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(l->imag[0], -1);
    for (DVector *v : {x, one, d, r, p, q}) xdvfree(v);
    xlvfree(l);
}

TEST(RampOperators, EdgeCases)
{
    ErrorCapture errors;
    DVector *x = xdvinit(0, 0, 4);
    // Element i is combined with start + i * step, here 0, 1, 2, 3.
    dvlinoper(x, "+", 0, 1);
    EXPECT_EQ(re(x), (std::vector<double>{0, 1, 2, 3}));
    DVector *y = vec({1, 1, 1});
    // The ramp is 10, 8, 6, and taking 1 from each gives 9, 7, 5.
    dvlinoper(y, "!-", 10, -2);
    EXPECT_EQ(re(y), (std::vector<double>{9, 7, 5}));
    DVector *z = vec({4, 0, 6});
    // Unlike the scalar form, a zero in the ramp yields infinity and not a factor of 1e10, though
    // it warns in the same way.
    dvlinoper(z, "/", 0, 1);
    EXPECT_EQ(re(z), (std::vector<double>{std::numeric_limits<double>::infinity(), 0, 3}));
    EXPECT_EQ(errors.take(), "warning: dvlinoper: divide by zero\n");
    DVector *w = vec({2, 0});
    dvlinoper(w, "!/", 1, 0);
    EXPECT_EQ(re(w), (std::vector<double>{0.5, std::numeric_limits<double>::infinity()}));
    EXPECT_EQ(errors.take(), "warning: dvlinoper: divide by zero\n");
    DVector *empty = xdvalloc(0);
    // As in the scalar form, an empty vector succeeds before the operator is looked up.
    EXPECT_EQ(dvlinoper(empty, "?", 0, 0), 1);
    LVector *l = xlvinit(5, -10, -5);
    // The ramp form truncates: 5 / 2 gives 2 and -5 / 2 gives -2, where the scalar form would
    // round.
    lvlinoper(l, "/", 2, 0);
    EXPECT_EQ(lre(l), (std::vector<int32_t>{2, -2}));
    SVector *s = xsvinit(0, 0, 3);
    svlinoper(s, "+", 32767, 1);
    // The ramp value itself wraps in 16 bits: 32767 + 1 becomes -32768 before it is added to 0.
    EXPECT_EQ(s->data[1], -32768);
    for (DVector *v : {x, y, z, w, empty}) xdvfree(v);
    xlvfree(l);
    xsvfree(s);
}

TEST(Comparisons, OperatorsAndMask)
{
    struct Case {
        const char *op;
        std::vector<double> after;
    };
    // Each element is replaced by 1 or 0. "<>" behaves as "<", not as "not equal".
    const Case cases[] = {{"<", {1, 0, 0}}, {"<>", {1, 0, 0}}, {"<=", {1, 1, 0}}, {">=", {0, 1, 1}},
                          {">", {0, 0, 1}}, {"==", {0, 1, 0}}, {"!=", {1, 0, 1}}};
    for (const auto &c : cases) {
        DVector *x = vec({1, 2, 3});
        EXPECT_EQ(dvsceval(x, c.op, 2), 1);
        EXPECT_EQ(re(x), c.after) << c.op;
        xdvfree(x);
    }
    ErrorCapture errors;
    DVector *nan = vec({std::nan("")});
    // An unknown comparison leaves the NaN in place, so the next call still sees it, and NaN
    // differs from any number.
    EXPECT_EQ(dvsceval(nan, "=>", 0), 0);
    dvsceval(nan, "!=", 0);
    EXPECT_EQ(nan->data[0], 1);
    // Listed positions become 1 and the rest 0. Positions -1 and 7 lie outside the four elements
    // and are ignored, and the repeated 1 has no further effect.
    const int32_t positions[] = {3, -1, 1, 7, 1};
    LVector *idx = xlvfromarray(positions, 5);
    DVector *mask = vec({5, 5, 5, 5});
    dvidxmask(mask, idx);
    EXPECT_EQ(re(mask), (std::vector<double>{0, 1, 0, 1}));
    xdvfree(nan);
    xdvfree(mask);
    xlvfree(idx);
}

} // namespace
