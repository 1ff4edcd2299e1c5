// Sorting and order statistics: numpy sorts and medians over the element
// types, pairs of complex elements kept together, and the heap sort's tie
// tables.

#include "vector/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "math_helpers.h"

namespace {

// Runs the vector sorts and medians on cases from a text fixture, then on small inputs written in
// the tests, and finally drives the heap sort directly. readSortFixture turns lines into SortCase
// records; one test takes the records of kind R, another those of kind C, and both count what they
// saw, so that a missing fixture fails instead of passing with nothing checked. The sorts work in
// place, so a test that needs unsorted input again builds a second vector. The heap sort tests
// pass their own compare and swap callbacks and check the permutation left in an index array.
struct SortCase {
    char kind;
    std::vector<double> values, sorted;
    double median;
};

// Reads lines such as "R 3 3 1 2 | 1 2 3 | 2": kind, count, values, sorted values, median. Here
// the values become {3, 1, 2}, the sorted list {1, 2, 3} and the median 2. An unreadable file
// gives an empty list.
std::vector<SortCase> readSortFixture()
{
    std::vector<SortCase> cases;
    FILE *f = fopen(AX_FIXTURE_DIR "/vector/sort_cases.txt", "r");
    if (f == nullptr) return cases;
    char line[8192];
    while (fgets(line, sizeof(line), f) != nullptr) {
        if (line[0] == '#') continue;
        SortCase c;
        int n = 0, used = 0;
        // %n stores how many characters were read and does not add to the return value, so 2 means
        // that both kind and count were found.
        if (sscanf(line, "%c %d%n", &c.kind, &n, &used) != 2) continue;
        const char *at = line + used;
        std::vector<double> fields[3];
        int field = 0;
        double v;
        // Ends at a third bar or at the first text that is no number, which at the end of a line
        // is the newline.
        while (field < 3) {
            while (*at == ' ') at++;
            if (*at == '|') {
                field++, at++;
                continue;
            }
            // %lf also reads "nan" and "inf", so the fixture can hold both.
            if (sscanf(at, "%lf%n", &v, &used) != 1) break;
            fields[field].push_back(v);
            at += used;
        }
        if (fields[2].size() != 1) continue;
        c.values = fields[0], c.sorted = fields[1], c.median = fields[2][0];
        cases.push_back(c);
    }
    fclose(f);
    return cases;
}

// Equal, with not-a-number equal to itself.
void expectSame(const std::vector<double> &got, const std::vector<double> &expected, const char *what)
{
    // A failed ASSERT leaves just this helper, not the calling test, but it keeps the loop from
    // indexing past the shorter vector.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i;
        else
            EXPECT_EQ(got[i], expected[i]) << what << " at " << i;
    }
}

// Converts to the element type before calling make. The temporary array dies on return, so make
// has to copy the elements.
template <class V, class E> V *fromValues(V *(*make)(const E *, int), const std::vector<double> &values)
{
    std::vector<E> e(values.begin(), values.end());
    return make(e.data(), static_cast<int>(e.size()));
}

TEST(Sorting, RealCasesMatchNumpyOverTheElementTypes)
{
    int seen = 0;
    for (const auto &c : readSortFixture()) {
        if (c.kind != 'R') continue;
        seen++;
        SCOPED_TRACE(testing::Message() << "n = " << c.values.size());
        DVector *x = vec(c.values);
        dvsort(x);
        expectSame(re(x), c.sorted, "dvsort");
        // A fresh vector, because x is already sorted; the check after the median shows that
        // dvmedian sorts its argument in place.
        DVector *m = vec(c.values);
        EXPECT_EQ(dvmedian(m), c.median);
        expectSame(re(m), c.sorted, "after dvmedian");
        FVector *f = fromValues<FVector, float>(xfvfromarray, c.values);
        EXPECT_EQ(fvmedian(f), static_cast<float>(c.median));
        // Compares floats with the doubles of the fixture exactly, so the values of an R case must
        // be representable as float.
        expectSame(re(f), c.sorted, "fvsort");
        bool finite =
            std::all_of(c.values.begin(), c.values.end(), [](double v) { return std::isfinite(v); });
        // Integers have no infinity or not-a-number, and converting either to one is undefined, so
        // such cases skip the integer vectors.
        if (finite) {
            LVector *l = fromValues<LVector, int32_t>(xlvfromarray, c.values);
            SVector *s = fromValues<SVector, int16_t>(xsvfromarray, c.values);
            EXPECT_EQ(lvmedian(l), c.median);
            EXPECT_EQ(svmedian(s), c.median);
            expectSame(re(l), c.sorted, "lvsort");
            expectSame(re(s), c.sorted, "svsort");
            xlvfree(l);
            xsvfree(s);
        }
        xdvfree(x);
        xdvfree(m);
        xfvfree(f);
    }
    EXPECT_GE(seen, 7);
}

// Each real part moves with its imaginary part; equal real parts are
// ordered by their imaginary parts, as numpy orders complex values.
TEST(Sorting, ComplexElementsMoveAsPairs)
{
    int seen = 0;
    for (const auto &c : readSortFixture()) {
        if (c.kind != 'C') continue;
        seen++;
        // The fixture interleaves the parts: 3 1 1 2 is two elements, with real parts {3, 1} and
        // imaginary parts {1, 2}.
        int n = static_cast<int>(c.values.size()) / 2;
        DVector *x = xdvrialloc(n);
        LVector *l = xlvrialloc(n);
        for (int i = 0; i < n; i++) {
            x->data[i] = c.values[2 * i], x->imag[i] = c.values[2 * i + 1];
            l->data[i] = static_cast<int32_t>(x->data[i]), l->imag[i] = static_cast<int32_t>(x->imag[i]);
        }
        // Taken before dvsort reorders x, so that dvmedian starts from unsorted pairs.
        DVector *copy = xdvrialloc(n);
        for (int i = 0; i < n; i++) copy->data[i] = x->data[i], copy->imag[i] = x->imag[i];
        dvsort(x);
        lvsort(l);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(x->data[i], c.sorted[2 * i]) << i;
            EXPECT_EQ(x->imag[i], c.sorted[2 * i + 1]) << i;
            EXPECT_EQ(l->data[i], c.sorted[2 * i]) << i;
            EXPECT_EQ(l->imag[i], c.sorted[2 * i + 1]) << i;
        }
        EXPECT_EQ(dvmedian(copy), c.median);
        xdvfree(x);
        xdvfree(copy);
        xlvfree(l);
    }
    EXPECT_GE(seen, 3);

    // Sorting the two parts independently would leave the imaginary parts as {1, 2}; moving pairs
    // gives {2, 1}.
    DVector *x = cvec({{3, 1}, {1, 2}});
    dvsort(x);
    EXPECT_EQ(re(x), (std::vector<double>{1, 3}));
    EXPECT_EQ(im(x), (std::vector<double>{2, 1}));
    xdvfree(x);
}

TEST(Sorting, NotANumberAndSignedZerosHaveFixedPlaces)
{
    const double nan = std::nan("");
    DVector *x = vec({nan, 0.0, 1, -0.0, nan, -1, 0.0, -0.0});
    dvsort(x);
    const std::vector<double> expected = {-1, -0.0, -0.0, 0.0, 0.0, 1, nan, nan};
    expectSame(re(x), expected, "dvsort");
    // -0.0 == 0.0 holds, so expectSame cannot tell the zeros apart. The sign bits show the
    // negative ones at places 1 and 2, before the positive ones at 3 and 4.
    for (int i = 1; i <= 4; i++) EXPECT_EQ(std::signbit(x->data[i]), i <= 2) << i;
    FVector *f = fvec({NAN, 2, NAN, -2});
    fvsort(f);
    expectSame(re(f), {-2, 2, nan, nan}, "fvsort");
    DVector *c = cvec({{nan, 1}, {1, nan}, {1, 0}, {nan, -1}});
    dvsort(c);
    expectSame(re(c), {1, 1, nan, nan}, "complex real parts");
    // Not-a-number sorts last in either part: (1, 0), (1, nan), then the elements with a nan real
    // part by their imaginary parts, -1 before 1.
    expectSame(im(c), {0, nan, -1, 1}, "complex imaginary parts");
    xdvfree(x);
    xdvfree(c);
    xfvfree(f);
}

TEST(Sorting, ShortAndNullVectorsAreLeftAlone)
{
    dvsort(nullptr);
    EXPECT_EQ(dvmedian(nullptr), 0);
    DVector *one = vec({5}), *empty = xdvalloc(0);
    dvsort(one);
    EXPECT_EQ(re(one), std::vector<double>{5});
    EXPECT_EQ(dvmedian(one), 5);
    EXPECT_EQ(dvmedian(empty), 0);
    // The mean of the two middle integers keeps its fraction: (1 + 2) / 2 is 1.5.
    LVector *l = lvec({1, 2});
    EXPECT_EQ(lvmedian(l), 1.5);
    // The sum 65534 does not fit in 16 bits, so the mean must be formed in a wider type.
    SVector *s = svec({32767, 32767});
    EXPECT_EQ(svmedian(s), 32767);
    xdvfree(one);
    xdvfree(empty);
    xlvfree(l);
    xsvfree(s);
}

// The heap sort's order of equal values is part of its contract: the index
// sorts built on it return these permutations.
TEST(HeapSort, TieTables)
{
    // index[i] is the original place of the value that ends at i. For {5, 3, 5, 1} it is {3, 1, 2,
    // 0}: the 5 from place 2 comes before the one from place 0, so the sort is not stable.
    struct Case {
        std::vector<double> values;
        std::vector<double> sorted;
        std::vector<int> index;
    };
    const Case cases[] = {
        {{3, 1, 2}, {1, 2, 3}, {1, 2, 0}},
        {{5, 3, 5, 1}, {1, 3, 5, 5}, {3, 1, 2, 0}},
        {{5, 5, 5}, {5, 5, 5}, {1, 2, 0}},
        {{2, 2, 1, 1}, {1, 1, 2, 2}, {3, 2, 1, 0}},
        {{7}, {7}, {0}},
        {{}, {}, {}},
    };
    for (const auto &c : cases) {
        std::vector<double> values = c.values;
        std::vector<int> index(values.size());
        for (size_t i = 0; i < index.size(); i++) index[i] = static_cast<int>(i);
        axHeapSort(values.data(), index.data(), static_cast<int>(values.size()), dvsortidxcmp, dvsortidxswap);
        EXPECT_EQ(values, c.sorted);
        EXPECT_EQ(index, c.index);

        std::vector<int16_t> shorts(c.values.begin(), c.values.end());
        // The previous call left the index permuted, so it goes back to 0, 1, 2 and so on before
        // the next element type.
        for (size_t i = 0; i < index.size(); i++) index[i] = static_cast<int>(i);
        axHeapSort(shorts.data(), index.data(), static_cast<int>(shorts.size()), svsortidxcmp, svsortidxswap);
        EXPECT_EQ(index, c.index);
        std::vector<float> floats(c.values.begin(), c.values.end());
        for (size_t i = 0; i < index.size(); i++) index[i] = static_cast<int>(i);
        axHeapSort(floats.data(), index.data(), static_cast<int>(floats.size()), fvsortidxcmp, fvsortidxswap);
        EXPECT_EQ(index, c.index);
    }
    // 70000 needs more than 16 bits; cut to 16 it would become 4464, which the check of the values
    // would show.
    std::vector<int32_t> longs = {70000, 5};
    std::vector<int> index = {0, 1};
    axHeapSort(longs.data(), index.data(), 2, lvsortidxcmp, lvsortidxswap);
    EXPECT_EQ(index, (std::vector<int>{1, 0}));
    EXPECT_EQ(longs, (std::vector<int32_t>{5, 70000}));
}

// Shared by both callbacks below, so a single zero proves that neither ran.
int callback_calls = 0;
int countingCompare(const void *, int, int)
{
    callback_calls++;
    return 0;
}
void countingSwap(void *, void *, int, int) { callback_calls++; }

TEST(HeapSort, NoCallbackBelowTwoElements)
{
    // With no callback made, the null data and index are not handed on to be read.
    axHeapSort(nullptr, nullptr, 0, countingCompare, countingSwap);
    axHeapSort(nullptr, nullptr, 1, countingCompare, countingSwap);
    EXPECT_EQ(callback_calls, 0);
}

} // namespace
