/*
 * Checks the vector functions that return a new vector, mainly by comparing them with the
 * operations that work in place. formTable builds a list of named cases, each pairing an
 * allocating call with its in-place counterpart. Running a case feeds both a real and a complex
 * input, compares the results bit for bit and checks that the argument was left alone. Googletest
 * turns each entry into a test of its own through AllocatingForm. The remaining tests use worked
 * numbers for null and empty input, random sequences, index sorting, medians and searches for the
 * largest and smallest elements.
 */
#include "vector/alloc_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "capture.h"
#include "vector/derived.h"
#include "vector/math.h"
#include "vector/operator.h"
#include "vector/operator_scalar.h"
#include "vector/random.h"
#include "vector/sort.h"
#include "vector/transcendental.h"
#include "vector/vector.h"

namespace {

// These overloads put one name over the four element types, so that the templates below can copy
// and free a vector without knowing its prefix.
inline DVector *cloneOf(DVector *x) { return xdvclone(x); }
inline FVector *cloneOf(FVector *x) { return xfvclone(x); }
inline LVector *cloneOf(LVector *x) { return xlvclone(x); }
inline SVector *cloneOf(SVector *x) { return xsvclone(x); }
inline void release(DVector *x) { xdvfree(x); }
inline void release(FVector *x) { xfvfree(x); }
inline void release(LVector *x) { xlvfree(x); }
inline void release(SVector *x) { xsvfree(x); }

// Element parts equal bit for bit (so not-a-number equals itself).
template <class E> bool samePart(const E *a, const E *b, int n)
{
    // Empty parts count as equal without a look at their pointers, which may be null. For longer
    // parts a null pointer is a mismatch and never reaches memcmp. Comparing bits also means that
    // 0.0 and -0.0 differ.
    return n <= 0 || (a != nullptr && b != nullptr && memcmp(a, b, sizeof(E) * n) == 0);
}

// The lengths and the presence of imaginary parts are compared before the data, so that samePart
// can use one length for both vectors. The message names the first difference found.
template <class V>::testing::AssertionResult sameVector(const V *a, const V *b)
{
    if (a == nullptr || b == nullptr) return ::testing::AssertionFailure() << "NULL vector";
    if (a->length != b->length)
        return ::testing::AssertionFailure() << "lengths " << a->length << ", " << b->length;
    // A null imag pointer marks a real vector, so a real result does not equal a complex one whose
    // imaginary parts are all zero.
    if ((a->imag == nullptr) != (b->imag == nullptr))
        return ::testing::AssertionFailure() << "complex differs";
    if (!samePart(a->data, b->data, a->length)) return ::testing::AssertionFailure() << "real parts differ";
    if (a->imag != nullptr && !samePart(a->imag, b->imag, a->length))
        return ::testing::AssertionFailure() << "imaginary parts differ";
    return ::testing::AssertionSuccess();
}

// Real and complex inputs with negatives, zeros and fractions.
template <class V> std::vector<V *> inputs()
{
    using E = std::remove_pointer_t<decltype(V::data)>;
    const double re[] = {1.5, -2, 0, 4, 0.25, -7}, im[] = {0.5, 1, -3, 0, 2, -1};
    std::vector<V *> result;
    for (bool complex : {false, true}) {
        // Only the branch for V is compiled, so each instance calls the allocators of its own
        // type.
        V *x = nullptr;
        if constexpr (std::is_same_v<V, DVector>) x = complex ? xdvrialloc(6) : xdvalloc(6);
        if constexpr (std::is_same_v<V, FVector>) x = complex ? xfvrialloc(6) : xfvalloc(6);
        if constexpr (std::is_same_v<V, LVector>) x = complex ? xlvrialloc(6) : xlvalloc(6);
        if constexpr (std::is_same_v<V, SVector>) x = complex ? xsvrialloc(6) : xsvalloc(6);
        for (int i = 0; i < 6; i++) {
            // Integer types take three times the value, cut towards zero, so that the fractions do
            // not all vanish: 1.5 becomes 4.5 and then 4, while 0.25 becomes 0.75 and then 0. The
            // 4 becomes 12, which the "!=" 12 entry of the table relies on to have an equal
            // element.
            x->data[i] = static_cast<E>(std::is_integral_v<E> ? re[i] * 3 : re[i]);
            if (complex) x->imag[i] = static_cast<E>(im[i]);
        }
        // The vectors belong to the caller, which has to release them.
        result.push_back(x);
    }
    return result;
}

// The std::function hides the element type, so cases for all four vector types fit in one table.
struct FormCase {
    std::string name;
    std::function<::testing::AssertionResult()> run;
};

// The allocating form applied to x against the in-place operation applied
// to a clone of x; x itself must come out as it went in.
template <class V, class X, class O> FormCase form(std::string name, X xform, O op)
{
    // Both callables are captured by value, because the case runs long after form has returned.
    return {name, [xform, op]() -> ::testing::AssertionResult {
                for (V *x : inputs<V>()) {
                    // Two clones are needed: one keeps the input as it was, the other is changed
                    // by the in-place operation and becomes the expected result.
                    V *before = cloneOf(x);
                    V *expected = cloneOf(x);
                    op(expected);
                    V *got = xform(x);
                    auto same = sameVector<V>(got, expected);
                    auto unchanged = sameVector<V>(x, before);
                    const char *input = x->imag != nullptr ? " (complex input)" : " (real input)";
                    // The comparisons above hold only their verdict and message, so the four
                    // vectors can be freed before the early returns below.
                    for (V *v : {x, before, expected, got}) release(v);
                    if (!same) return same << input;
                    if (!unchanged) return unchanged << " (argument changed)";
                }
                return ::testing::AssertionSuccess();
            }};
}

// Pastes the names together: UNARY(DVector, d, sort) makes the case "dvsort", which compares
// xdvsort(x) with dvsort(x). V is passed explicitly because it cannot be deduced from the lambdas.
#define UNARY(V, t, op)                                                                                      \
    form<V>(                                                                                                 \
        #t "v" #op, [](V *x) { return x##t##v##op(x); }, [](V *x) { t##v##op(x); })
// One entry of the table becomes four cases, one for each element type.
#define UNARY4(op) UNARY(DVector, d, op), UNARY(FVector, f, op), UNARY(LVector, l, op), UNARY(SVector, s, op)
// For functions that are tested on the two floating types only.
#define UNARY2(op) UNARY(DVector, d, op), UNARY(FVector, f, op)
// Like UNARY, for operations with further arguments, which are passed unchanged to both calls.
// Their source text becomes part of the name, so the cases for one operation can be told apart.
#define WITH(V, t, op, ...)                                                                                  \
    form<V>(                                                                                                 \
        #t "v" #op " " #__VA_ARGS__, [](V *x) { return x##t##v##op(x, __VA_ARGS__); },                       \
        [](V *x) { t##v##op(x, __VA_ARGS__); })

// The operands have three elements against the six of the inputs, so both forms must also agree on
// what happens when the operand is shorter than x.
DVector *dy()
{
    static double v[] = {2, -1, 0.5};
    return xdvfromarray(v, 3);
}
FVector *fy()
{
    static float v[] = {2, -1, 0.5f};
    return xfvfromarray(v, 3);
}
// The last element is 5 where the floating types have 0.5, which an integer would cut to 0.
LVector *ly()
{
    static int32_t v[] = {2, -1, 5};
    return xlvfromarray(v, 3);
}
SVector *sy()
{
    static int16_t v[] = {2, -1, 5};
    return xsvfromarray(v, 3);
}

// Each operand vector of the table lives for the whole run.
DVector *kDy = dy();
// The lambdas of the table read these globals when a case runs, so a case must neither free nor
// change them.
FVector *kFy = fy();
LVector *kLy = ly();
SVector *kSy = sy();

// A new allocating function is covered by adding an entry here. The macros fit when both calls
// take the same arguments after x. The atan2 pairs are written out because the in-place call takes
// one more argument, given as 0.
std::vector<FormCase> formTable()
{
    std::vector<FormCase> t = {
        UNARY4(sort),
        UNARY4(abs),
        UNARY4(sign),
        UNARY4(sqrt),
        UNARY4(square),
        UNARY4(cumsum),
        UNARY4(cumprod),
        UNARY2(exp),
        UNARY2(log),
        UNARY2(log10),
        UNARY2(cos),
        UNARY2(cosh),
        UNARY2(sin),
        UNARY2(sinh),
        UNARY2(tan),
        UNARY2(tanh),
        UNARY2(acos),
        UNARY2(asin),
        UNARY2(atan),
        UNARY2(decibel),
        UNARY2(decibela),
        UNARY2(decibelp),
        UNARY2(undecibela),
        UNARY2(undecibelp),
        WITH(DVector, d, polyval, kDy),
        form<DVector>(
            "dvatan2", [](DVector *x) { return xdvatan2(x, kDy); }, [](DVector *x) { dvatan2(x, kDy, 0); }),
        form<FVector>(
            "fvatan2", [](FVector *x) { return xfvatan2(x, kFy); }, [](FVector *x) { fvatan2(x, kFy, 0); }),
        WITH(DVector, d, oper, "!/", kDy),
        WITH(FVector, f, oper, "-", kFy),
        WITH(LVector, l, oper, "*", kLy),
        WITH(SVector, s, oper, "!-", kSy),
        WITH(DVector, d, scoper, "^", 2.0),
        WITH(FVector, f, scoper, "!/", 3.0f),
        WITH(LVector, l, scoper, "*", 2.5),
        WITH(SVector, s, scoper, "+", 7.0),
        WITH(DVector, d, logiand, kDy),
        WITH(FVector, f, logior, kFy),
        WITH(LVector, l, logixor, kLy),
        WITH(SVector, s, logiand, kSy),
        WITH(DVector, d, logixor, kDy),
        WITH(SVector, s, logior, kSy),
        WITH(DVector, d, morph, kDy, 0.25),
        WITH(FVector, f, morph, kFy, 0.5f),
        WITH(LVector, l, morph, kLy, 0.5),
        WITH(SVector, s, morph, kSy, 0.75),
        WITH(DVector, d, cplxoper, "*", 1.0, -2.0),
        WITH(FVector, f, cplxoper, "!/", 1.0f, 1.0f),
        WITH(LVector, l, cplxoper, "+", 3.0, 4.0),
        WITH(SVector, s, cplxoper, "-", 1.0, 1.0),
        WITH(DVector, d, linoper, "+", 1.0, 0.5),
        WITH(FVector, f, linoper, "*", 2.0f, -1.0f),
        WITH(LVector, l, linoper, "-", 3, 2),
        WITH(SVector, s, linoper, "!-", 1, 1),
        WITH(DVector, d, sceval, "<", 1.0),
        WITH(FVector, f, sceval, ">=", 0.25f),
        WITH(LVector, l, sceval, "==", 0),
        WITH(SVector, s, sceval, "!=", 12),
    };
    // The departures: one element shorter, and zeros for a real phase.
    auto shorter = [](auto op) {
        // Wraps an in-place operation and then drops the last element of its vector. The
        // allocating codiff forms return one element less than they are given, so six inputs must
        // give five results, equal to the first five of the in-place operation.
        return [op](auto *x) {
            op(x);
            x->length--;
        };
    };
    t.push_back(form<DVector>(
        "dvcodiff", [](DVector *x) { return xdvcodiff(x, 0.5); },
        shorter([](DVector *x) { dvcodiff(x, 0.5); })));
    t.push_back(form<FVector>(
        "fvcodiff", [](FVector *x) { return xfvcodiff(x, 2); }, shorter([](FVector *x) { fvcodiff(x, 2); })));
    t.push_back(form<LVector>(
        "lvcodiff", [](LVector *x) { return xlvcodiff(x, 1); }, shorter([](LVector *x) { lvcodiff(x, 1); })));
    t.push_back(form<SVector>(
        "svcodiff", [](SVector *x) { return xsvcodiff(x, -1); },
        shorter([](SVector *x) { svcodiff(x, -1); })));
    t.push_back(form<DVector>("dvangle", xdvangle, dvangle));
    // What is compared here is the sorted vector that both forms leave. The median written to m is
    // ignored, and MedianOfASortedCopy checks it.
    t.push_back(form<DVector>(
        "dvmedian",
        [](DVector *x) {
            double m;
            return xdvmedian(x, &m);
        },
        [](DVector *x) { dvmedian(x); }));
    t.push_back(form<FVector>(
        "fvmedian",
        [](FVector *x) {
            float m;
            return xfvmedian(x, &m);
        },
        [](FVector *x) { fvmedian(x); }));
    // The integer forms write their median to a double, which can hold a value halfway between two
    // elements.
    t.push_back(form<LVector>(
        "lvmedian",
        [](LVector *x) {
            double m;
            return xlvmedian(x, &m);
        },
        [](LVector *x) { lvmedian(x); }));
    t.push_back(form<SVector>(
        "svmedian",
        [](SVector *x) {
            double m;
            return xsvmedian(x, &m);
        },
        [](SVector *x) { svmedian(x); }));
    t.push_back(form<FVector>("fvangle", xfvangle, fvangle));
    return t;
}

// Googletest finds this overload by argument lookup and prints the name of the case instead of the
// bytes of the struct.
void PrintTo(const FormCase &c, std::ostream *os) { *os << c.name; }

class AllocatingForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(AllocatingForm, EqualsTheOperationOnACloneAndLeavesTheArgument)
{
    ErrorCapture capture; // the logarithms warn about zeros
    EXPECT_TRUE(GetParam().run());
}

// Test names may hold only letters, digits and underscores, so the quotes, operators and spaces
// that WITH puts in a name are replaced. Names that differ only in such characters would then
// collide, and the index keeps them unique. The cast is needed because isalnum is undefined for
// negative char values.
INSTANTIATE_TEST_SUITE_P(Table, AllocatingForm, ::testing::ValuesIn(formTable()), [](const auto &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
});

// Copies the elements so that EXPECT_EQ compares them as a whole and prints them on a mismatch.
// The vector must not be null.
std::vector<double> values(const DVector *x) { return {x->data, x->data + x->length}; }
std::vector<int32_t> positions(const LVector *x) { return {x->data, x->data + x->length}; }

TEST(AllocatingForms, SpecialCases)
{
    const double one[] = {1, 2, 3};
    DVector *x = xdvfromarray(one, 3);
    // The running sums are 1, 1 + 2 = 3 and 3 + 3 = 6, and x must keep its own values.
    DVector *sums = xdvcumsum(x);
    EXPECT_EQ(values(sums), (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(values(x), (std::vector<double>{1, 2, 3}));
    DVector *single = xdvinit(5, 0, 1);
    // A difference needs two neighbours, so a single element gives an empty vector and not null.
    DVector *none = xdvcodiff(single, 0.5);
    EXPECT_EQ(none->length, 0);
    const double y_values[] = {2, 4};
    DVector *y = xdvfromarray(y_values, 2);
    // A null vector counts as zeros in the blend: halfway between 0 and 2 is 1, and between 0 and
    // 4 is 2. Only when both are null is there no result.
    DVector *half = xdvmorph(nullptr, y, 0.5);
    EXPECT_EQ(values(half), (std::vector<double>{1, 2}));
    EXPECT_EQ(xdvmorph(nullptr, nullptr, 0.5), nullptr);
    EXPECT_EQ(xdvabs(nullptr), nullptr);
    for (DVector *v : {x, sums, single, none, y, half}) xdvfree(v);
}

TEST(AllocatingForms, RandomVectorsFollowTheLibrarySequence)
{
    // Setting the same seed twice replays the sequence. The second half must therefore draw the
    // same amounts in the same order, 5, 4 and then 3 elements, or the later vectors no longer
    // match.
    axSetRandSeed(7);
    DVector *a = xdvgauss(5, 1, 2);
    FVector *u = xfvrandun(4);
    DVector *n = xdvrandn(3);
    axSetRandSeed(7);
    DVector *b = xdvalloc(5);
    dvgauss(b, 1, 2);
    FVector *v = xfvalloc(4);
    fvrandun(v);
    DVector *m = xdvalloc(3);
    // xdvrandn takes no parameters for the distribution and must equal dvgauss with 0 and 1.
    dvgauss(m, 0, 1);
    EXPECT_TRUE(sameVector(a, b));
    EXPECT_TRUE(sameVector(u, v));
    EXPECT_TRUE(sameVector(n, m));
    // Null as the first argument still gives a vector, of length 0, which has to be freed like the
    // others.
    DVector *empty = xdvrandunul(nullptr, 0, 0);
    EXPECT_EQ(empty->length, 0);
    for (DVector *d : {a, b, n, m, empty}) xdvfree(d);
    xfvfree(u);
    xfvfree(v);
}

// Entry i of order is the position that the i-th smallest element had in x before sorting.
struct SortIdxCase {
    std::vector<double> x;
    std::vector<int32_t> order;
};

TEST(IndexSort, SortsTheArgumentAndGivesThePositionsWithTheHeapSortTies)
{
    // In the first case the 1 stood at position 1, the 2 at 2 and the 3 at 0. The sort is not
    // stable: three equal elements come out as 1, 2, 0, and this exact order of ties is part of
    // what is checked.
    const SortIdxCase cases[] = {
        {{3, 1, 2}, {1, 2, 0}},
        {{5, 5, 5}, {1, 2, 0}},
        {{2, 2, 1, 1}, {3, 2, 1, 0}},
        {{4, -1, 9, 0}, {1, 3, 0, 2}},
    };
    for (const SortIdxCase &c : cases) {
        DVector *x = xdvfromarray(c.x.data(), static_cast<int>(c.x.size()));
        // The call reorders x itself, so the expected values are sorted from c.x and not from the
        // vector.
        LVector *r = xdvsortidx(x);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(positions(r), c.order);
        std::vector<double> sorted = c.x;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(values(x), sorted) << "the argument ends sorted";
        xlvfree(r);
        xdvfree(x);
    }
    // With fewer than two elements there is no index vector, and the result is null.
    for (std::vector<double> few : {std::vector<double>{7}, std::vector<double>{}}) {
        DVector *x = xdvfromarray(few.data(), static_cast<int>(few.size()));
        EXPECT_EQ(xdvsortidx(x), nullptr) << few.size() << " elements";
        xdvfree(x);
    }
    // 70000 does not fit in 16 bits, so values narrowed on the way would show up here.
    const int32_t longs[] = {70000, 5};
    LVector *l = xlvfromarray(longs, 2);
    LVector *r = xlvsortidx(l);
    EXPECT_EQ(positions(r), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(positions(l), (std::vector<int32_t>{5, 70000}));
    const int16_t shorts[] = {-3, 8, -9};
    SVector *sv = xsvfromarray(shorts, 3);
    LVector *sr = xsvsortidx(sv);
    EXPECT_EQ(positions(sr), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(sv->data[0], -9);
    EXPECT_EQ(sv->data[2], 8);
    // Comparisons with not-a-number are false, which leaves no meaningful order. Only the length
    // of the result is checked.
    const float floats[] = {NAN, 1, 0};
    FVector *f = xfvfromarray(floats, 3);
    LVector *fr = xfvsortidx(f);
    EXPECT_EQ(fr->length, 3);
    EXPECT_EQ(xdvsortidx(nullptr), nullptr);
    xlvfree(l);
    xlvfree(r);
    xsvfree(sv);
    xlvfree(sr);
    xlvfree(fr);
    xfvfree(f);
}

TEST(AllocatingForms, MedianOfASortedCopy)
{
    const double in[] = {3, 1, 2, 4};
    DVector *x = xdvfromarray(in, 4);
    // The start value cannot be mistaken for the median of 1, 2, 3, 4, which is (2 + 3) / 2 = 2.5.
    double m = -1;
    DVector *sorted = xdvmedian(x, &m);
    EXPECT_EQ(values(sorted), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(m, 2.5);
    EXPECT_EQ(values(x), (std::vector<double>{3, 1, 2, 4}));
    // Without a place for the median the call gives no sorted copy either.
    EXPECT_EQ(xdvmedian(x, nullptr), nullptr);
    DVector *empty = xdvalloc(0);
    DVector *empty_sorted = xdvmedian(empty, &m);
    // m still held 2.5 from the call before, so the 0 shows that it is written for an empty vector
    // too.
    EXPECT_EQ(m, 0);
    for (DVector *v : {x, sorted, empty, empty_sorted}) xdvfree(v);
}

TEST(LargestValues, EveryElementTypeFindsTheSamePositions)
{
    // Small whole numbers are exact in all four element types, so rounding cannot make the
    // positions differ.
    const double in[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
    DVector *x = xdvfromarray(in, 10);
    FVector *f = xfvalloc(10);
    LVector *l = xlvalloc(10);
    SVector *s = xsvalloc(10);
    for (int i = 0; i < 10; i++)
        f->data[i] = static_cast<float>(in[i]), l->data[i] = static_cast<int32_t>(in[i]),
        s->data[i] = static_cast<int16_t>(in[i]);
    for (unsigned flags : {0u, 1u, 3u}) {
        for (int dist : {0, 1, 3}) {
            LVector *rd = xdvnmax(x, 4, dist, flags), *rf = xfvnmax(f, 4, dist, flags);
            LVector *rl = xlvnmax(l, 4, dist, flags), *rs = xsvnmax(s, 4, dist, flags);
            // Makes sure that the comparisons below are not between empty results.
            EXPECT_GT(rd->length, 0);
            EXPECT_EQ(positions(rf), positions(rd)) << flags << " " << dist;
            EXPECT_EQ(positions(rl), positions(rd)) << flags << " " << dist;
            EXPECT_EQ(positions(rs), positions(rd)) << flags << " " << dist;
            for (LVector *r : {rd, rf, rl, rs}) xlvfree(r);
        }
    }
    LVector *top = xdvnmax(x, 2, 0, 0);
    // The largest value, 9, is at position 5 and the next, 6, at position 7. Positions come in
    // order of value, not of place.
    EXPECT_EQ(positions(top), (std::vector<int32_t>{5, 7}));
    xlvfree(top);
    xdvfree(x);
    xfvfree(f);
    xlvfree(l);
    xsvfree(s);
}

TEST(SmallestValues, SearchWithDistancesAndValleys)
{
    struct Case {
        int count, dist;
        unsigned flags;
        std::vector<int32_t> expected;
    };
    // A hit rules out elements up to dist places away. With distance 2, the 1 at position 1 blocks
    // 0, 2 and 3, so the next hit is 4, and asking for three still gives two. A count beyond the
    // length gives all positions by rising value, the earlier of two equal values first.
    const Case cases[] = {
        {2, 0, 0, {1, 3}}, {2, 1, 0, {1, 3}}, {2, 2, 0, {1, 4}},          {3, 2, 0, {1, 4}},
        {2, 0, 1, {1, 3}}, {0, 0, 0, {}},     {9, 0, 0, {1, 3, 0, 2, 4}},
    };
    const double values_in[] = {3, 1, 4, 1, 5};
    DVector *x = xdvfromarray(values_in, 5);
    const int16_t shorts_in[] = {3, 1, 4, 1, 5};
    SVector *s = xsvfromarray(shorts_in, 5);
    for (const Case &c : cases) {
        LVector *r = xdvnmin(x, c.count, c.dist, c.flags);
        EXPECT_EQ(positions(r), c.expected) << c.count << " " << c.dist << " " << c.flags;
        LVector *rs = xsvnmin(s, c.count, c.dist, c.flags);
        EXPECT_EQ(positions(rs), c.expected);
        xlvfree(r);
        xlvfree(rs);
    }
    const double edges[] = {1, 2, 3};
    DVector *rising = xdvfromarray(edges, 3);
    // With flag 1 an element counts only if it lies below its neighbours. In 1, 2, 3 that holds
    // for the first alone, so one position comes back though two were asked for.
    LVector *valleys = xdvnmin(rising, 2, 0, 1);
    EXPECT_EQ(positions(valleys), (std::vector<int32_t>{0}));
    // Flag value 3 also rules out the ends of the vector, which leaves nothing in a rising one.
    // The result is then an empty vector, not null.
    LVector *with_ends = xdvnmin(rising, 2, 0, 3);
    EXPECT_EQ(positions(with_ends), (std::vector<int32_t>{}));
    for (LVector *v : {valleys, with_ends}) xlvfree(v);
    xdvfree(x);
    xdvfree(rising);
    xsvfree(s);
}

} // namespace
