// Exponentials, logarithms, trigonometry and decibels: complex forms
// against numpy, the logarithm and decibel floors and their warnings.

#include "vector/transcendental.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>

#include "capture.h"
#include "math_helpers.h"

namespace {

// Applies elementwise functions to double and float vectors and compares the results, first with a
// numpy table for complex input, then with the standard library for real input, and last with
// worked values for logarithms, arc tangents and decibels. The functions overwrite their argument,
// so tests build a new vector for an independent input. Warnings are read through ErrorCapture,
// whose take() also empties what was gathered, so a later check sees just the text written since
// the previous one.
constexpr double kPi = std::numbers::pi;
// Ties three things together: the result columns of the fixture, FunctionPoint::w and kFunctions.
// Adding a function means changing all of them in the same order.
constexpr int kNumFunctions = 12;

// w[k] is the expected result of kFunctions[k] at z.
struct FunctionPoint {
    std::complex<double> z;
    std::complex<double> w[kNumFunctions];
};

// A row needs exactly 26 leading numbers, z and twelve results as real and imaginary pairs;
// shorter rows are dropped. An unreadable file gives no points, which the test's minimum of 48
// catches.
std::vector<FunctionPoint> readFunctionFixture()
{
    std::vector<FunctionPoint> points;
    FILE *f = fopen(AX_FIXTURE_DIR "/vector/math_complex_functions.txt", "r");
    if (f == nullptr) return points;
    char line[1024];
    while (fgets(line, sizeof(line), f) != nullptr) {
        if (line[0] == '#') continue;
        double v[2 + 2 * kNumFunctions];
        int used = 0, at = 0;
        int count = 0;
        // %n counts from the start of this one call, so the offset into the line is summed up in
        // at.
        while (count < 2 + 2 * kNumFunctions && sscanf(line + at, "%lf%n", &v[count], &used) == 1) {
            at += used;
            count++;
        }
        if (count != 2 + 2 * kNumFunctions) continue;
        FunctionPoint p;
        p.z = {v[0], v[1]};
        // Column pairs start after z: for exp, k = 9, the parts are v[20] and v[21].
        for (int k = 0; k < kNumFunctions; k++) p.w[k] = {v[2 + 2 * k], v[3 + 2 * k]};
        points.push_back(p);
    }
    fclose(f);
    return points;
}

struct Function {
    const char *name;
    void (*dv)(DVector *);
    void (*fv)(FVector *);
};
// In the fixture's column order.
const Function kFunctions[kNumFunctions] = {
    {"cos", dvcos, fvcos},    {"sin", dvsin, fvsin},    {"tan", dvtan, fvtan},    {"cosh", dvcosh, fvcosh},
    {"sinh", dvsinh, fvsinh}, {"tanh", dvtanh, fvtanh}, {"acos", dvacos, fvacos}, {"asin", dvasin, fvasin},
    {"atan", dvatan, fvatan}, {"exp", dvexp, fvexp},    {"log", dvlog, fvlog},    {"log10", dvlog10, fvlog10},
};

// All points in one vector per function: the relative error of each result
// against numpy's.
TEST(ComplexFunctions, MatchNumpyAwayFromBranchCuts)
{
    const auto points = readFunctionFixture();
    ASSERT_GE(points.size(), 48u);
    int n = static_cast<int>(points.size());
    for (int k = 0; k < kNumFunctions; k++) {
        DVector *x = xdvrialloc(n);
        FVector *f = xfvrialloc(n);
        for (int i = 0; i < n; i++) {
            x->data[i] = points[i].z.real(), x->imag[i] = points[i].z.imag();
            f->data[i] = static_cast<float>(points[i].z.real()),
            f->imag[i] = static_cast<float>(points[i].z.imag());
        }
        kFunctions[k].dv(x);
        kFunctions[k].fv(f);
        // Complex input must stay complex; the loop below reads imag and would crash on null.
        ASSERT_NE(x->imag, nullptr);
        for (int i = 0; i < n; i++) {
            std::complex<double> expected = points[i].w[k];
            std::complex<double> got(x->data[i], x->imag[i]), got_f(f->data[i], f->imag[i]);
            // The bound is on the distance in the complex plane, relative to the size of the
            // result, so a small part beside a large one may be off by more in its own terms.
            EXPECT_LE(std::abs(got - expected), 1e-13 * std::abs(expected))
                << kFunctions[k].name << " at " << points[i].z << ": " << got << " vs " << expected;
            // Looser, since both the input and the arithmetic are rounded to float.
            EXPECT_LE(std::abs(got_f - expected), 2e-5 * std::abs(expected))
                << "float " << kFunctions[k].name << " at " << points[i].z;
        }
        xdvfree(x);
        xfvfree(f);
    }
}

// tan and tanh mirror each other's parts at 0.5 + 0.5i, because tanh(z) = -i tan(iz). The
// constants have six decimals, hence the tolerance of 1e-6.
TEST(ComplexFunctions, DocumentedPoints)
{
    struct Case {
        void (*fn)(DVector *);
        std::complex<double> z, w;
    };
    const Case cases[] = {
        {dvtan, {0.5, 0.5}, {0.403896, 0.564083}},
        {dvtanh, {0.5, 0.5}, {0.564083, 0.403896}},
        {dvacos, {0.5, 0.5}, {1.118518, -0.530638}},
        {dvasin, {0.5, 0.5}, {0.452278, 0.530638}},
        {dvatan, {0.5, 0.5}, {0.553574, 0.402359}},
        {dvasin, {0.5, 0}, {kPi / 6, 0}},
        {dvexp, {0, kPi}, {-1, 0}},
        {dvlog, {-1, 0}, {0, kPi}},
    };
    for (const auto &c : cases) {
        DVector *x = cvec({c.z});
        c.fn(x);
        EXPECT_NEAR(x->data[0], c.w.real(), 1e-6) << c.z;
        EXPECT_NEAR(x->imag[0], c.w.imag(), 1e-6) << c.z;
        xdvfree(x);
    }
}

TEST(RealFunctions, EqualTheStandardFunctionsAndStayReal)
{
    // Inside -1 to 1, the real domain of acos and asin. The logarithms are tested separately
    // because they floor the negative values.
    const std::vector<double> values = {-0.9, -0.2, 0.3, 0.75};
    struct Case {
        void (*fn)(DVector *);
        double (*reference)(double);
    };
    const Case cases[] = {
        {dvcos, std::cos},   {dvsin, std::sin},   {dvtan, std::tan},   {dvcosh, std::cosh},
        {dvsinh, std::sinh}, {dvtanh, std::tanh}, {dvacos, std::acos}, {dvasin, std::asin},
        {dvatan, std::atan}, {dvexp, std::exp},
    };
    for (const auto &c : cases) {
        DVector *x = vec(values);
        c.fn(x);
        EXPECT_EQ(x->imag, nullptr);
        // Exact equality, so a real vector must get the very result of the standard function.
        for (size_t i = 0; i < values.size(); i++) EXPECT_EQ(x->data[i], c.reference(values[i]));
        xdvfree(x);
    }
    // A real vector is not widened to complex outside the domain: acos(2) gives not-a-number.
    DVector *outside = vec({2});
    dvacos(outside);
    EXPECT_TRUE(std::isnan(outside->data[0]));
    xdvfree(outside);
}

TEST(Logarithms, FloorNonPositiveRealsWithAWarningEach)
{
    ErrorCapture capture;
    // 0 and -5 are both replaced by 1e-10, whose natural logarithm is about -23.03. That makes two
    // floored elements and two warnings.
    DVector *x = vec({0, 1, -5});
    dvlog(x);
    EXPECT_EQ(x->imag, nullptr);
    EXPECT_NEAR(x->data[0], std::log(1e-10), 1e-12);
    EXPECT_EQ(x->data[1], 0);
    EXPECT_NEAR(x->data[2], std::log(1e-10), 1e-12);
    EXPECT_EQ(countOf(capture.take(), "warning: clog: log of zero\n"), 2);
    DVector *y = vec({-5});
    dvlog10(y);
    EXPECT_EQ(y->data[0], -10);
    FVector *f = fvec({0, 10});
    fvlog(f);
    // The one match comes from dvlog10 above: fvlog writes "clogf", which this text does not
    // match.
    EXPECT_EQ(countOf(capture.take(), "warning: clog: log of zero\n"), 1);
    fvlog10(f);
    xdvfree(x);
    xdvfree(y);
    xfvfree(f);
    ErrorCapture second;
    FVector *g = fvec({0});
    fvlog(g);
    EXPECT_EQ(second.take(), "warning: clogf: log of zero\n");
    xfvfree(g);
}

TEST(ArcTangent, TwoArgumentsOverTheShorterLength)
{
    // The first vector is the ordinate when the flag is 0: atan2(1, -1) is 3 pi / 4. The 7 has no
    // partner in y and stays.
    DVector *x = vec({1, 1, 7}), *y = vec({1, -1});
    dvatan2(x, y, 0);
    EXPECT_DOUBLE_EQ(x->data[0], kPi / 4);
    EXPECT_DOUBLE_EQ(x->data[1], 3 * kPi / 4);
    EXPECT_EQ(x->data[2], 7);
    DVector *r = cvec({{1, 9}, {1, 9}});
    // Flag 1 swaps the roles, so the second element is atan2(-1, 1) = -pi / 4. Imaginary parts are
    // left as they were.
    dvatan2(r, y, 1);
    EXPECT_DOUBLE_EQ(r->data[0], kPi / 4);
    EXPECT_DOUBLE_EQ(r->data[1], -kPi / 4);
    EXPECT_EQ(im(r), (std::vector<double>{9, 9}));
    for (DVector *v : {x, y, r}) xdvfree(v);
}

TEST(VectorDecibels, FloorsWarnOncePerCall)
{
    ErrorCapture capture;
    // Power decibels are 10 log10(v), so 100 gives 20. Zero and negative values are floored at
    // 1e-10, which gives -100; two floored elements still make one warning.
    DVector *p = vec({0, 1, 100, -5});
    dvdecibelp(p);
    EXPECT_EQ(re(p), (std::vector<double>{-100, 0, 20, -100}));
    EXPECT_EQ(capture.take(), "warning: dvdecibelp: log of zero\n");
    // A second call warns again, so no state is kept between calls.
    DVector *again = vec({0, 0});
    dvdecibelp(again);
    EXPECT_EQ(capture.take(), "warning: dvdecibelp: log of zero\n");
    // Amplitudes use 20 log10(v), so the same floor of 1e-10 gives -200.
    DVector *a = vec({0, 10});
    dvdecibela(a);
    EXPECT_EQ(re(a), (std::vector<double>{-200, 20}));
    EXPECT_EQ(capture.take(), "warning: dvdecibela: log of zero\n");
    DVector *quiet = vec({1, 10});
    dvdecibela(quiet);
    EXPECT_EQ(capture.take(), "");
    FVector *f = fvec({0, 1000});
    fvdecibela(f);
    EXPECT_EQ(re(f), (std::vector<double>{-200, 60}));
    // f now holds -200 and 60 from the call before; the -200 is what triggers the second warning.
    fvdecibelp(f);
    EXPECT_EQ(capture.take(), "warning: fvdecibela: log of zero\nwarning: fvdecibelp: log of zero\n");
    for (DVector *v : {p, again, a, quiet}) xdvfree(v);
    xfvfree(f);
}

TEST(VectorDecibels, SquaredMagnitudesAndTheWayBack)
{
    // The squared magnitude is 9 + 16 = 25 and 10 log10(25) is about 13.98. The result is real, so
    // the imaginary part is dropped.
    DVector *c = cvec({{3, 4}});
    dvdecibel(c);
    EXPECT_EQ(c->imag, nullptr);
    EXPECT_NEAR(c->data[0], 13.979400086720377, 1e-12);
    DVector *p = vec({-100, 0, 20});
    dvundecibelp(p);
    EXPECT_NEAR(p->data[0], 1e-10, 1e-24);
    EXPECT_EQ(p->data[1], 1);
    EXPECT_NEAR(p->data[2], 100, 1e-12);
    // The amplitude inverse is 10^(v / 20), so 20 gives 10; the imaginary 5 is not converted.
    DVector *a = cvec({{20, 5}});
    dvundecibela(a);
    EXPECT_NEAR(a->data[0], 10, 1e-12);
    EXPECT_EQ(a->imag[0], 5);
    // Squaring comes first, so -2 counts as 4 and is not floored.
    FVector *f = fvec({-2, 3});
    fvdecibel(f);
    EXPECT_NEAR(f->data[0], 10 * std::log10(4.0), 1e-5);
    for (DVector *v : {c, p, a}) xdvfree(v);
    xfvfree(f);
}

} // namespace
