// Reductions and searches: numpy reference cases over the element types,
// the empty and saturating cases, zero crossings and the peak search.

#include "vector/reduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "capture.h"
#include "math_helpers.h"
#include "vector/element.h"

namespace {

struct ReduceCase {
    // 'R' for real, 'L' for integer and 'C' for complex cases. Each test skips the kinds that are
    // not its own.
    char kind;
    std::vector<double> values; // re, im interleaved for complex cases
    // Indexed by RealColumn for kinds R and L, and by ComplexColumn for kind C.
    std::vector<double> results;
};

// Parses lines made of a kind, a count, the values, a bar and the results. "R 2 1 2 | 3 5" gives
// values {1, 2} and results {3, 5}. A file that cannot be opened yields an empty list, which the
// callers catch by demanding a minimum number of cases.
std::vector<ReduceCase> readReduceFixture()
{
    std::vector<ReduceCase> cases;
    FILE *f = fopen(AX_FIXTURE_DIR "/vector/reduce_cases.txt", "r");
    if (f == nullptr) return cases;
    // A case has to fit on one line of this buffer, because every fgets result is parsed as a case
    // of its own.
    char line[16384];
    while (fgets(line, sizeof(line), f) != nullptr) {
        if (line[0] == '#') continue;
        ReduceCase c;
        int n = 0, used = 0;
        // %n does not count towards the result of sscanf, so 2 means that the kind and the count
        // were both read. used then tells where the values begin.
        if (sscanf(line, "%c %d%n", &c.kind, &n, &used) != 2) continue;
        const char *at = line + used;
        // Numbers go to values until the bar switches the target to results.
        std::vector<double> *target = &c.values;
        while (*at != '\0' && *at != '\n') {
            while (*at == ' ') at++;
            if (*at == '|') {
                target = &c.results;
                at++;
                continue;
            }
            double v;
            // Also ends the loop on blanks before the newline, where no further number can be
            // read.
            if (sscanf(at, "%lf%n", &v, &used) != 1) break;
            target->push_back(v);
            at += used;
        }
        cases.push_back(c);
    }
    fclose(f);
    return cases;
}

// The tolerance is relative for large expected values and absolute below 1: with 1e-12, an
// expected 1e6 allows 1e-6, while an expected 0 still allows 1e-12. A NaN fails, because the
// comparison is then false.
void expectClose(double got, double expected, double relative, const std::string &what)
{
    EXPECT_LE(std::fabs(got - expected), relative * std::max(1.0, std::fabs(expected)))
        << what << ": " << got << " vs " << expected;
}

// Turns an exact expected value into the saturated one that the integer functions return: 3e9
// becomes 2147483647. Both limits are exact in a double.
double clamp32(double v)
{
    return std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
}

// Columns of a real case, in the fixture's order.
enum RealColumn {
    kSum,
    kSqsum,
    kAbssum,
    kProd,
    kMax,
    kImax,
    kMin,
    kImin,
    // The six norms must stay adjacent and in the order of p from -2 to 3, since the tests address
    // them as kNormM2 + k.
    kNormM2,
    kNormM1,
    kNorm0,
    kNorm1,
    kNorm2,
    kNorm3,
    kVar,
    kMean,
    kStd,
    kZc,
    kZcUp,
    kZcDown
};

// Converts each double to the element type. The temporary array dies on return, so make must copy
// the elements and not keep the pointer. The caller frees the vector.
template <class V, class E> V *fromValues(V *(*make)(const E *, int), const std::vector<double> &values)
{
    std::vector<E> e(values.begin(), values.end());
    return make(e.data(), static_cast<int>(e.size()));
}

TEST(Reductions, RealCasesMatchNumpy)
{
    const auto cases = readReduceFixture();
    // Stops here if the fixture is missing or cut short; otherwise the loop would check nothing
    // and pass.
    ASSERT_GE(cases.size(), 10u);
    int seen = 0;
    for (const auto &c : cases) {
        if (c.kind != 'R') continue;
        seen++;
        const auto &r = c.results;
        SCOPED_TRACE(testing::Message() << "n = " << c.values.size() << ", first " << c.values[0]);
        DVector *x = vec(c.values);
        expectClose(dvsum(x), r[kSum], 1e-12, "sum");
        expectClose(dvsqsum(x), r[kSqsum], 1e-12, "sqsum");
        expectClose(dvabssum(x), r[kAbssum], 1e-12, "abssum");
        expectClose(dvprod(x), r[kProd], 1e-12, "prod");
        // -2 is neither a valid index nor the -1 reported for an empty vector, so an index that
        // was never written shows up.
        int index = -2;
        EXPECT_EQ(dvmax(x, &index), r[kMax]);
        EXPECT_EQ(index, r[kImax]);
        EXPECT_EQ(dvmin(x, &index), r[kMin]);
        EXPECT_EQ(index, r[kImin]);
        const int ps[] = {-2, -1, 0, 1, 2, 3};
        for (int k = 0; k < 6; k++)
            expectClose(dvnorm(x, ps[k]), r[kNormM2 + k], 1e-12, "norm " + std::to_string(ps[k]));
        double mean = 0;
        expectClose(dvvar(x, &mean), r[kVar], 1e-12, "var");
        expectClose(mean, r[kMean], 1e-12, "mean");
        expectClose(dvstd(x, nullptr), r[kStd], 1e-12, "std");
        // The second argument selects the direction: 0 counts all crossings, 1 the rising and -1
        // the falling ones.
        EXPECT_EQ(dvzerocross(x, 0), r[kZc]);
        EXPECT_EQ(dvzerocross(x, 1), r[kZcUp]);
        EXPECT_EQ(dvzerocross(x, -1), r[kZcDown]);

        FVector *f = fromValues<FVector, float>(xfvfromarray, c.values);
        // A float has 24 significant bits, so around 1e8 neighbouring values lie 8 apart and a
        // small spread is lost before any sum is taken. Cases with such offsets are left to the
        // double version.
        if (r[kMean] < 1e6) {
            expectClose(fvsum(f), r[kSum], 1e-4, "fvsum");
            expectClose(fvnorm(f, 3), r[kNorm3], 1e-5, "fvnorm 3");
            expectClose(fvvar(f, nullptr), r[kVar], 1e-4, "fvvar");
        }
        EXPECT_EQ(fvzerocross(f, 0), r[kZc]);
        xdvfree(x);
        xfvfree(f);
    }
    EXPECT_GE(seen, 7);
}

TEST(Reductions, IntegerCasesMatchNumpyAndSaturate)
{
    int seen = 0;
    for (const auto &c : readReduceFixture()) {
        if (c.kind != 'L') continue;
        seen++;
        const auto &r = c.results;
        SCOPED_TRACE(testing::Message() << "n = " << c.values.size() << ", first " << c.values[0]);
        LVector *l = fromValues<LVector, int32_t>(xlvfromarray, c.values);
        // The same values also go into 16-bit elements, so an L case may contain only numbers that
        // fit there.
        SVector *s = fromValues<SVector, int16_t>(xsvfromarray, c.values);
        // Both element types return their sums in 32 bits, so one clamped expectation serves both.
        EXPECT_EQ(lvsum(l), clamp32(r[kSum]));
        EXPECT_EQ(svsum(s), clamp32(r[kSum]));
        EXPECT_EQ(lvsqsum(l), clamp32(r[kSqsum]));
        EXPECT_EQ(svsqsum(s), clamp32(r[kSqsum]));
        EXPECT_EQ(lvabssum(l), clamp32(r[kAbssum]));
        EXPECT_EQ(lvprod(l), clamp32(r[kProd]));
        EXPECT_EQ(svprod(s), clamp32(r[kProd]));
        int index = -2;
        EXPECT_EQ(svmax(s, &index), r[kMax]);
        EXPECT_EQ(index, r[kImax]);
        EXPECT_EQ(lvmin(l, &index), r[kMin]);
        EXPECT_EQ(index, r[kImin]);
        const int ps[] = {-2, -1, 0, 1, 2, 3};
        for (int k = 0; k < 6; k++) {
            // Norms come back as doubles and are not saturated, so they are compared without
            // clamp32.
            expectClose(lvnorm(l, ps[k]), r[kNormM2 + k], 1e-12, "lvnorm " + std::to_string(ps[k]));
            expectClose(svnorm(s, ps[k]), r[kNormM2 + k], 1e-12, "svnorm " + std::to_string(ps[k]));
        }
        double mean = 0;
        expectClose(svvar(s, &mean), r[kVar], 1e-12, "svvar");
        expectClose(mean, r[kMean], 1e-12, "svvar mean");
        expectClose(lvstd(l, nullptr), r[kStd], 1e-12, "lvstd");
        EXPECT_EQ(svzerocross(s, 0), r[kZc]);
        EXPECT_EQ(lvzerocross(l, 1), r[kZcUp]);
        xlvfree(l);
        xsvfree(s);
    }
    EXPECT_GE(seen, 4);
}

// Fewer columns than for real cases: there are norms for -1, 1, 2 and 3 only, so each is named
// instead of being computed from an offset.
enum ComplexColumn {
    kCSum,
    kCIsum,
    kCSqsum,
    kCAbssum,
    kCProdRe,
    kCProdIm,
    kCNormM1,
    kCNorm1,
    kCNorm2,
    kCNorm3,
    kCVar,
    kCMean,
    kCDotRe,
    kCDotIm
};

TEST(Reductions, ComplexCasesMatchNumpy)
{
    int seen = 0;
    for (const auto &c : readReduceFixture()) {
        if (c.kind != 'C') continue;
        seen++;
        const auto &r = c.results;
        // Two numbers per element, real part first.
        int n = static_cast<int>(c.values.size()) / 2;
        DVector *x = xdvrialloc(n), *y = xdvrialloc(n);
        for (int i = 0; i < n; i++) {
            x->data[i] = c.values[2 * i], x->imag[i] = c.values[2 * i + 1];
            // y is x rotated by one place, so y[j] equals x[(j + 1) % n]. With n = 3, element 0
            // goes to 2 and element 1 to 0. Adding n keeps the operand from going negative at i =
            // 0.
            int j = (i + n - 1) % n;
            y->data[j] = x->data[i], y->imag[j] = x->imag[i];
        }
        SCOPED_TRACE(testing::Message() << "n = " << n << ", first " << x->data[0]);
        expectClose(dvsum(x), r[kCSum], 1e-12, "sum");
        expectClose(dvisum(x), r[kCIsum], 1e-12, "isum");
        expectClose(dvsqsum(x), r[kCSqsum], 1e-12, "sqsum");
        expectClose(dvabssum(x), r[kCAbssum], 1e-12, "abssum");
        double prod_im = 0;
        // The parts of a complex product are differences and sums of larger terms, so the error in
        // one part scales with the other. With an imaginary part of 1e6 and a real part near 0,
        // about 1e-6 is allowed.
        expectClose(dvriprod(x, &prod_im), r[kCProdRe], 1e-12 * std::fabs(r[kCProdIm]) + 1e-12, "riprod");
        expectClose(prod_im, r[kCProdIm], 1e-12 * std::fabs(r[kCProdRe]) + 1e-12, "riprod im");
        expectClose(dvnorm(x, -1), r[kCNormM1], 1e-12, "norm -1");
        expectClose(dvnorm(x, 1), r[kCNorm1], 1e-12, "norm 1");
        expectClose(dvnorm(x, 2), r[kCNorm2], 1e-12, "norm 2");
        expectClose(dvnorm(x, 3), r[kCNorm3], 1e-12, "norm 3");
        double mean = 0;
        expectClose(dvvar(x, &mean), r[kCVar], 1e-12, "var");
        expectClose(mean, r[kCMean], 1e-12, "mean");
        double dot_re = 0, dot_im = 0;
        dvcplxdot(x, y, &dot_re, &dot_im);
        expectClose(dot_re, r[kCDotRe], 1e-12, "cplxdot");
        expectClose(dot_im, r[kCDotIm], 1e-12, "cplxdot im");
        xdvfree(x);
        xdvfree(y);
    }
    EXPECT_GE(seen, 4);
}

TEST(Reductions, DocumentedValues)
{
    DVector *x = vec({1, -2, 3}), *c = cvec({{1, 2}}), *d = cvec({{3, 4}});
    EXPECT_EQ(dvsqsum(c), 5);
    double re = 0, im = 0;
    // The second operand is conjugated: (1 + 2i)(3 - 4i) = 3 + 8 + (6 - 4)i = 11 + 2i. Conjugating
    // the first instead would give -2 for the imaginary part.
    dvcplxdot(c, d, &re, &im);
    EXPECT_EQ(re, 11);
    EXPECT_EQ(im, 2);
    // The plain dot product ignores the imaginary parts: 1 * 3 = 3.
    EXPECT_EQ(dvdot(c, d), 3);
    DVector *p = cvec({{1, 1}, {1, 1}, {2, 0}});
    // (1 + i)(1 + i) = 2i, and times 2 that is 4i.
    EXPECT_EQ(dvriprod(p, &im), 0);
    EXPECT_EQ(im, 4);
    // im still holds 4 from the call before, so the 0 below shows that a real vector writes it
    // too.
    EXPECT_EQ(dvriprod(x, &im), -6);
    EXPECT_EQ(im, 0);
    // Equal extremes report the first position: 7 stands at 1 and 2, and 0 at 1 and 2, so both
    // indexes are 1.
    DVector *ties = vec({3, 7, 7, 1}), *low = vec({2, 0, 0});
    int index = -2;
    EXPECT_EQ(dvmax(ties, &index), 7);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(dvmin(low, &index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(dvisum(x), 0);
    FVector *fc = complexOf<FVector, float>(xfvrialloc, {{1, 2}}),
            *fd = complexOf<FVector, float>(xfvrialloc, {{3, 4}});
    float fre = 0, fim = 0;
    fvcplxdot(fc, fd, &fre, &fim);
    EXPECT_EQ(fre, 11);
    EXPECT_EQ(fim, 2);
    LVector *lc = complexOf<LVector, int32_t>(xlvrialloc, {{1, 2}}),
            *ld = complexOf<LVector, int32_t>(xlvrialloc, {{3, 4}});
    int32_t lre = 0, lim = 0;
    lvcplxdot(lc, ld, &lre, &lim);
    EXPECT_EQ(lre, 11);
    EXPECT_EQ(lim, 2);
    for (DVector *v : {x, c, d, p, ties, low}) xdvfree(v);
    xfvfree(fc);
    xfvfree(fd);
    xlvfree(lc);
    xlvfree(ld);
}

// Reductions of nothing read no element: sums 0, products 1, extremes 0
// at index -1, every norm 0.
TEST(Reductions, EmptyVectorsReadNoElement)
{
    DVector *e = xdvalloc(0), *ce = xdvrialloc(0);
    EXPECT_EQ(dvsum(e), 0);
    EXPECT_EQ(dvsqsum(e), 0);
    EXPECT_EQ(dvabssum(e), 0);
    EXPECT_EQ(dvprod(e), 1);
    // The outputs start from values that are not the expected ones, so a function that forgets to
    // write them is noticed.
    double im = 5;
    EXPECT_EQ(dvriprod(ce, &im), 1);
    EXPECT_EQ(im, 0);
    int index = 7;
    EXPECT_EQ(dvmax(e, &index), 0);
    EXPECT_EQ(index, -1);
    index = 7;
    EXPECT_EQ(dvmin(e, &index), 0);
    EXPECT_EQ(index, -1);
    for (int p : {-1, 0, 1, 2, 3}) EXPECT_EQ(dvnorm(e, p), 0) << p;
    // p = -2 differs from the other norms: with no element it returns -1 and not 0.
    EXPECT_EQ(dvnorm(e, -2), -1);
    double mean = 9;
    EXPECT_EQ(dvvar(e, &mean), 0);
    DVector *one = vec({4});
    EXPECT_EQ(dvvar(one, &mean), 0);
    EXPECT_EQ(dvstd(one, &mean), 0);
    // With fewer than two elements the variance and deviation are 0 and the mean is not written,
    // so the 9 from above survives. A caller must set it beforehand.
    EXPECT_EQ(mean, 9);
    EXPECT_EQ(dvzerocross(one, 0), 0);
    EXPECT_EQ(dvdot(e, e), 0);
    // A null operand counts as nothing to multiply. The complex form writes 0 to both outputs.
    EXPECT_EQ(dvdot(nullptr, one), 0);
    double re = 3;
    dvcplxdot(nullptr, one, &re, &im);
    EXPECT_EQ(re, 0);
    EXPECT_EQ(im, 0);
    SVector *se = xsvalloc(0);
    EXPECT_EQ(svmax(se, &index), 0);
    EXPECT_EQ(svprod(se), 1);
    EXPECT_EQ(svnorm(se, -1), 0);
    for (DVector *v : {e, ce, one}) xdvfree(v);
    xsvfree(se);
}

TEST(Reductions, IntegerAccumulationDoesNotWrap)
{
    // The true sum is INT32_MAX. Clamping after every step would stop at the limit on the second
    // element and end at 0, so saturation may happen only at the end.
    LVector *l = lvec({INT32_MAX, INT32_MAX, -INT32_MAX});
    EXPECT_EQ(lvsum(l), INT32_MAX);
    // 46341 squared is 2147488281, just above the 32-bit limit of 2147483647, so a single product
    // already saturates.
    LVector *big = lvec({46341, 46341});
    EXPECT_EQ(lvsqsum(big), INT32_MAX);
    EXPECT_EQ(lvdot(big, big), INT32_MAX);
    EXPECT_EQ(lvprod(big), INT32_MAX);
    EXPECT_NEAR(lvnorm(big, 2), 46341 * std::sqrt(2.0), 1e-6);
    SVector *s = svec({32767, 32767, -32768});
    EXPECT_EQ(svsqsum(s), INT32_MAX);
    EXPECT_EQ(svsum(s), 32766);
    EXPECT_EQ(svdot(s, s), INT32_MAX);
    // -32768 * 32767 * 3 = -3221127168, which lies below INT32_MIN and saturates at the lower end.
    SVector *neg = svec({-32768, 32767, 3});
    EXPECT_EQ(svprod(neg), INT32_MIN);
    // With M for INT32_MAX, (M + Mi) squared is 2M * M * i: the real part must cancel to exactly 0
    // while the imaginary part saturates. Clamping or wrapping the partial products could spoil
    // that 0.
    LVector *cx = complexOf<LVector, int32_t>(xlvrialloc, {{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}});
    int32_t im = 0;
    EXPECT_EQ(lvriprod(cx, &im), 0);
    EXPECT_EQ(im, INT32_MAX);
    int32_t re = 0;
    lvcplxdot(cx, cx, &re, &im);
    EXPECT_EQ(re, INT32_MAX);
    EXPECT_EQ(im, 0);
    xlvfree(l);
    xlvfree(big);
    xlvfree(cx);
    xsvfree(s);
    xsvfree(neg);
}

// A large common offset does not cancel the spread; a complex vector's
// variance is that of |x - m|^2 about its complex mean.
TEST(Reductions, VarianceIsTwoPass)
{
    DVector *x = vec({1e8 + 1, 1e8 + 2, 1e8 + 3, 1e8 + 4});
    double mean = 0;
    // The deviations are -1.5, -0.5, 0.5 and 1.5, their squares add up to 5, and the divisor is n
    // - 1 = 3. Subtracting sums of squares near 1e16 would lose this, as a double holds whole
    // numbers exactly only up to about 9e15.
    EXPECT_NEAR(dvvar(x, &mean), 5.0 / 3, 1e-9);
    EXPECT_EQ(mean, 1e8 + 2.5);
    DVector *c = cvec({{1, 0}, {0, 1}});
    // The complex mean is 0.5 + 0.5i. Each element lies at a squared distance of 0.5 from it, so
    // the variance is 1 / (2 - 1) = 1. Only the real part of the mean is reported.
    EXPECT_NEAR(dvvar(c, &mean), 1, 1e-15);
    EXPECT_EQ(mean, 0.5);
    LVector *l = lvec({1, 2});
    // The mean is 1.5 and not a truncated 1, which gives (0.25 + 0.25) / 1.
    EXPECT_NEAR(lvvar(l, nullptr), 0.5, 1e-15);
    xdvfree(x);
    xdvfree(c);
    xlvfree(l);
}

TEST(ZeroCrossings, AZeroElementStartsOrEndsNoCrossing)
{
    struct Case {
        std::vector<double> x;
        int all, rising, falling;
    };
    // Only direct neighbours of opposite sign count. In the first row these are 1 to -1, -2 to 3
    // and -1 to 2, so two rise and one falls; 3, 0, -1 adds none because a zero lies between.
    const Case cases[] = {
        {{1, -1, -2, 3, 0, -1, 2}, 3, 2, 1},
        {{3, 0, -1}, 0, 0, 0},
        {{-3, 0, 0, 2}, 0, 0, 0},
        {{-3, 2, 0, -1}, 1, 1, 0},
        {{3, 0, 3}, 0, 0, 0},
        {{0, 0, 5}, 0, 0, 0},
        {{}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        DVector *x = vec(c.x);
        EXPECT_EQ(dvzerocross(x, 0), c.all);
        EXPECT_EQ(dvzerocross(x, 1), c.rising);
        EXPECT_EQ(dvzerocross(x, -1), c.falling);
        xdvfree(x);
    }
    // 200 * 200 = 40000 and 200 * -200 = -40000 do not fit in 16 bits and would wrap to the
    // opposite sign, so the sign test must not use a 16-bit product.
    SVector *s = svec({200, 200, -200});
    EXPECT_EQ(svzerocross(s, 0), 1);
    EXPECT_EQ(svzerocross(s, -1), 1);
    // The same trap in 32 bits, with the two extreme values.
    LVector *l = lvec({INT32_MAX, INT32_MIN});
    EXPECT_EQ(lvzerocross(l, 1), 0);
    EXPECT_EQ(lvzerocross(l, -1), 1);
    xsvfree(s);
    xlvfree(l);
}

TEST(DotProducts, DifferentLengthsAreRefusedWithAMessage)
{
    ErrorCapture capture;
    DVector *x = vec({1, 2, 3}), *y = vec({1, 2, 3, 4});
    EXPECT_EQ(dvdot(x, y), 0.0);
    EXPECT_NE(capture.take().find("dvdot: vector length must agree"), std::string::npos);
    // Lengths 1 and 0 count as a mismatch too; an empty operand is no exception. The outputs start
    // at 7 to show that the refusal zeroes them.
    LVector *a = lvec({1}), *b = lvec({});
    int32_t re = 7, im = 7;
    lvcplxdot(a, b, &re, &im);
    EXPECT_EQ(re, 0);
    EXPECT_EQ(im, 0);
    EXPECT_NE(capture.take().find("lvcplxdot: vector length must agree"), std::string::npos);
    xdvfree(x);
    xdvfree(y);
    xlvfree(a);
    xlvfree(b);
}

TEST(Peaks, LargestValuesAndPeaksKeepTheirDistance)
{
    struct Case {
        std::vector<double> x;
        // distance bars indexes up to and including that far from a chosen one: around index 3, a
        // distance of 2 rules out both 1 and 5. Flags 0 takes the largest values wherever they
        // are, while 1 accepts peaks only.
        int k, distance, flags;
        int found;
        std::vector<int> idx;
    };
    // Equal neighbours form no peak, so {1, 1, 2} yields index 2 alone, while a first element
    // above its neighbour does count. With flags 3 a leading 5 is still accepted but a leading -1
    // is not. Ties come in index order, and unused places are set to -1.
    const Case cases[] = {
        {{0, 3, 1, 5, 2, 4, 0}, 2, 1, 1, 2, {3, 5}},
        {{0, 3, 1, 5, 2, 4, 0}, 2, 2, 1, 1, {3, -1}},
        {{0, 3, 1, 5, 2, 4, 0}, 3, 0, 0, 3, {3, 5, 1}},
        {{5, 1, 0}, 1, 0, 1, 1, {0}},
        {{5, 1, 0}, 1, 0, 3, 1, {0}},
        {{-1, -3}, 1, 0, 1, 1, {0}},
        {{-1, -3}, 1, 0, 3, 0, {-1}},
        {{1, 1, 2}, 2, 0, 1, 1, {2, -1}},
        {{2, 2, 2}, 3, 0, 0, 3, {0, 1, 2}},
    };
    // The message about a missing peak is a debug trace, so the level must be raised to see it. It
    // is global and has to be put back at the end.
    axSetDebugLevel(100);
    for (const auto &c : cases) {
        ErrorCapture capture;
        DVector *x = vec(c.x);
        LVector *idx = xlvalloc(c.k);
        // Filled with 9 so that a -1 in the result must have been written by the search.
        lvinit(idx, 9, 0, c.k);
        EXPECT_EQ(dvnmax(idx, x, c.distance, c.flags), c.found);
        std::vector<int> got(idx->data, idx->data + idx->length);
        EXPECT_EQ(got, c.idx);
        std::string expected_trace;
        // Appears once, and only when fewer than k were found; i is the number found so far.
        if (c.found < c.k) expected_trace = "dvnmax: peak not found: i = " + std::to_string(c.found) + "\n";
        EXPECT_EQ(capture.take(), expected_trace);
        xdvfree(x);
        xlvfree(idx);
    }
    axSetDebugLevel(-1);
}

TEST(Extremes, MinimumTracesItsEntry)
{
    ErrorCapture capture;
    axSetDebugLevel(100);
    DVector *x = vec({2, 1});
    FVector *f = fvec({2, 1});
    LVector *l = lvec({2, 1});
    EXPECT_EQ(dvmin(x, nullptr), 1);
    EXPECT_EQ(fvmin(f, nullptr), 1);
    EXPECT_EQ(lvmin(l, nullptr), 1);
    EXPECT_EQ(dvmax(x, nullptr), 2);
    axSetDebugLevel(-1);
    // An exact comparison: the double and float minimum trace their entry, while the integer
    // minimum and the maximum must stay silent.
    EXPECT_EQ(capture.take(), "dvmin: in\nfvmin: in\n");
    xdvfree(x);
    xfvfree(f);
    xlvfree(l);
}

} // namespace
