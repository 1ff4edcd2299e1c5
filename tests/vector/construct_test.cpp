/*
 * Exercises building, resizing, cutting, joining, converting and freeing vectors and vector lists.
 * Expected contents are compared as std::vector copies, so a wrong length fails as surely as a
 * wrong value. Tests that provoke diagnostics create an ErrorCapture first; it redirects the error
 * stream until its scope ends, and take() returns only the text written since the last take().
 * Vectors are released by hand at the end of each test, and the overflow test puts its global
 * hooks back before it ends.
 */
#include "vector/vector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/exit.h"
#include "base/memory.h"
#include "capture.h"
#include "vector/element.h"

namespace {

// A null data pointer with length 0 forms an empty range, so an empty vector compares equal to {}.
std::vector<double> realPart(const DVector *x) { return {x->data, x->data + x->length}; }
// Needs a non-null imag whenever length is above 0, so it fits only vectors that are expected to
// be complex.
std::vector<double> imagPart(const DVector *x) { return {x->imag, x->imag + x->length}; }

TEST(VectorConstruction, LengthConstructorsClampAndStayRealWhenEmpty)
{
    for (int n : {0, -5}) {
        DVector *x = xdvalloc(n);
        EXPECT_EQ(x->length, 0);
        EXPECT_EQ(x->data, nullptr);
        EXPECT_EQ(x->imag, nullptr);
        EXPECT_EQ(x->locked, 1);
        xdvfree(x);
    }
    // Even the constructor that normally allocates both parts leaves imag null when there are no
    // elements.
    DVector *z = xdvrialloc(0);
    EXPECT_EQ(z->imag, nullptr);
    xdvfree(z);
    SVector *s = xsvrialloc(3);
    EXPECT_NE(s->imag, nullptr);
    xsvfree(s);
}

struct DoubleRange {
    double start, increment, end;
    std::vector<double> values;
    const char *messages;
};

TEST(VectorConstruction, DoubleRangesFollowTheCountRule)
{
    // A non-zero increment gives trunc((end - start) / increment + tolerance) + 1 elements: 5, -1,
    // 0 gives 5 + 1 = 6. With a zero increment, end itself is the count, so 2.9999999999 still
    // yields three elements while 0.5 truncates to none. The fma value is the rounded product 3 *
    // 0.1, which differs from the literal 0.3 in the last bit and would fail the exact comparison.
    const DoubleRange cases[] = {
        {0, 0, 0, {}, "wrong value\n"},
        {0, 0, 2.9999999999, {0, 0, 0}, ""},
        {0, 0, 0.5, {}, "wrong value\n"},
        {5, 1, 0, {}, "bad increment value\nwrong value\n"},
        {5, -1, 0, {5, 4, 3, 2, 1, 0}, ""},
        {3, 1, 3, {3}, ""},
        {0, 0.1, 0.3, {0, 0.1, 0.2, std::fma(3.0, 0.1, 0.0)}, ""},
        {1, 0, 3, {1, 1, 1}, ""},
    };
    ErrorCapture errors;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.increment << " " << c.end);
        DVector *x = xdvinit(c.start, c.increment, c.end);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(realPart(x), c.values);
        if (c.values.empty()) {
            EXPECT_EQ(x->data, nullptr);
        }
        // Taking the text in every pass keeps one case's messages out of the next comparison.
        EXPECT_EQ(errors.take(), c.messages);
        xdvfree(x);
    }
    DVector *tenths = xdvinit(0, 0.1, 1);
    EXPECT_EQ(tenths->length, 11);
    EXPECT_DOUBLE_EQ(tenths->data[10], 1.0);
    xdvfree(tenths);
}

TEST(VectorConstruction, IntegerRangesAddAndWrap)
{
    ErrorCapture errors;
    // The span -10 divided by -3 truncates to 3, so there are four elements and the end value 0 is
    // not reached.
    LVector *down = xlvinit(10, -3, 0);
    EXPECT_EQ(std::vector<int32_t>(down->data, down->data + down->length),
              (std::vector<int32_t>{10, 7, 4, 1}));
    LVector *up = xlvinit(0, 3, 10);
    EXPECT_EQ(std::vector<int32_t>(up->data, up->data + up->length), (std::vector<int32_t>{0, 3, 6, 9}));
    LVector *none = xlvinit(0, 0, -4);
    EXPECT_EQ(none->length, 0);
    EXPECT_EQ(errors.take(), "wrong value\n");
    // The count uses the unnarrowed end, 32768 - 32767 + 1 = 2; only the stored second element
    // wraps to 16 bits.
    SVector *wrap = xsvinit(32767, 1, 32768);
    ASSERT_EQ(wrap->length, 2);
    EXPECT_EQ(wrap->data[0], 32767);
    EXPECT_EQ(wrap->data[1], -32768);
    // The span of 4294967295 does not fit in an int. Divided by INT_MAX it truncates to 2, giving
    // three elements: INT_MIN, -1 and INT_MAX - 1.
    LVector *extreme = xlvinit(INT_MIN, INT_MAX, INT_MAX);
    ASSERT_EQ(extreme->length, 3);
    EXPECT_EQ(extreme->data[1], -1);
    EXPECT_EQ(extreme->data[2], INT_MAX - 1);
    xlvfree(down);
    xlvfree(up);
    xlvfree(none);
    xsvfree(wrap);
    xlvfree(extreme);
}

TEST(VectorConstruction, FloatRangeCountsInSinglePrecision)
{
    FVector *x = xfvinit(0.0f, 0.1f, 0.3f);
    // Repeats the count in float arithmetic, because the rounding of 0.3f / 0.1f decides the
    // result. The tolerance is smaller than the spacing of floats near 3, so it cannot change the
    // quotient here.
    int expected = static_cast<int>(std::trunc((0.3f - 0.0f) / 0.1f + static_cast<float>(1e-10))) + 1;
    EXPECT_EQ(x->length, expected);
    for (int i = 0; i < x->length; i++) EXPECT_EQ(x->data[i], std::fma(static_cast<float>(i), 0.1f, 0.0f));
    xfvfree(x);
}

int recorded_exit = 0;
// Stands in for process exit: it stores the status and returns, so the failing allocation can
// carry on and the test can inspect both.
int recordExit(int status)
{
    recorded_exit = status;
    return 0;
}

TEST(VectorConstruction, OverflowingByteSizesFail)
{
    ErrorCapture errors;
    axSetMemoryVerbose(0);
    // 536870911 elements of 8 bytes need 4294967288 bytes, more than an int can hold. The short
    // case below exceeds INT_MAX by exactly one byte.
    EXPECT_EQ(xdvalloc(INT_MAX / 4), nullptr);
    EXPECT_EQ(xsvalloc(INT_MAX / 2 + 1), nullptr);
    EXPECT_EQ(xdvinit(0, 0, 3e8), nullptr);
    DVector *x = xdvalloc(2);
    // A failed resize returns nullptr but leaves x and its length as they were, so x must still be
    // freed.
    EXPECT_EQ(xdvrealloc(x, INT_MAX / 2), nullptr);
    EXPECT_EQ(x->length, 2);
    xdvfree(x);
    EXPECT_EQ(xdvsalloc(INT_MAX / 4), nullptr);
    axSetMemoryVerbose(1);

    // Must be installed before the next call, since with memory verbosity 1 a failed allocation
    // prints a message and passes -1 to the exit function.
    axSetExitFunc(recordExit);
    recorded_exit = 0;
    EXPECT_EQ(xfvalloc(INT_MAX / 2), nullptr);
    EXPECT_EQ(recorded_exit, -1);
    EXPECT_NE(errors.take().find("Can't malloc"), std::string::npos);
    axSetExitFunc(nullptr);
}

TEST(VectorConstruction, CutReadsZerosOutsideTheSource)
{
    const double values[] = {1, 2, 3};
    DVector *x = xdvfromarray(values, 3);
    // Reads positions -2 to 2: two zeros from before the source, then 1, 2, 3.
    DVector *head = xdvcut(x, -2, 5);
    EXPECT_EQ(realPart(head), (std::vector<double>{0, 0, 1, 2, 3}));
    DVector *tail = xdvcut(x, 2, 3);
    EXPECT_EQ(realPart(tail), (std::vector<double>{3, 0, 0}));
    DVector *none = xdvcut(x, 1, -4);
    EXPECT_EQ(none->length, 0);
    // Makes x complex only now, so the earlier cuts cover a real source and the next one a complex
    // source.
    dvriinit(x, 1, 1, 3);
    DVector *cplx = xdvcut(x, 2, 2);
    EXPECT_EQ(imagPart(cplx), (std::vector<double>{3, 0}));
    for (DVector *v : {x, head, tail, none, cplx}) xdvfree(v);
}

TEST(VectorConstruction, CatAndComplexPairFillMissingPartsWithZeros)
{
    const double a[] = {1, 2}, b[] = {3};
    DVector *x = xdvfromarray(a, 2);
    DVector *y = xdvfromarray(b, 1);
    dviinit(y, 5, 0, 1);
    DVector *xy = xdvcat(x, y);
    EXPECT_EQ(realPart(xy), (std::vector<double>{1, 2, 3}));
    // x has no imaginary part, so its two positions are filled with zeros ahead of the 5 from y.
    EXPECT_EQ(imagPart(xy), (std::vector<double>{0, 0, 5}));

    EXPECT_EQ(xdvcplx(nullptr, nullptr), nullptr);
    DVector *re_only = xdvcplx(x, nullptr);
    EXPECT_EQ(realPart(re_only), (std::vector<double>{1, 2}));
    EXPECT_EQ(imagPart(re_only), (std::vector<double>{0, 0}));
    DVector *four = xdvinit(1, 1, 4), *six = xdvinit(10, 1, 15);
    // Lengths 4 and 6 give a pair of length 4; the surplus of the longer input is dropped.
    DVector *pair = xdvcplx(four, six);
    EXPECT_EQ(realPart(pair), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(imagPart(pair), (std::vector<double>{10, 11, 12, 13}));
    for (DVector *v : {x, y, xy, re_only, four, six, pair}) xdvfree(v);
}

TEST(VectorConstruction, ReallocZeroesRegrownElements)
{
    DVector *x = xdvinit(1, 1, 5);
    EXPECT_EQ(xdvrealloc(x, 2), x);
    EXPECT_EQ(x->length, 2);
    // The third and fourth elements held 3 and 4 before the shrink; they must come back as zeros,
    // not as leftovers.
    xdvrealloc(x, 4);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 0, 0}));
    xdvfree(x);
    DVector *fresh = xdvrealloc(nullptr, 3);
    EXPECT_EQ(realPart(fresh), (std::vector<double>{0, 0, 0}));
    xdvfree(fresh);
}

TEST(VectorConstruction, ConversionsTruncateAndShortsKeepTheLow16Bits)
{
    // 40000.9 truncates to 40000 and wraps to 40000 - 65536 = -25536. 1e12 is beyond int range,
    // and the expected -1 equals the low 16 bits of INT_MAX, not those of 1e12, which are 4096.
    const double values[] = {40000.9, -1.7, 2.5, -40000.0, -2.9, 0.1, 32768.0, 1e12};
    DVector *x = xdvfromarray(values, 8);
    SVector *s = xdvtosv(x);
    EXPECT_EQ(std::vector<int16_t>(s->data, s->data + 8),
              (std::vector<int16_t>{-25536, -1, 2, 25536, -2, 0, -32768, -1}));
    LVector *l = xdvtolv(x);
    EXPECT_EQ(l->data[4], -2);
    FVector *f = xdvtofv(x);
    EXPECT_EQ(f->data[5], 0.1f);
    dviinit(x, -3.5, 0, 8);
    SVector *sc = xdvtosv(x);
    ASSERT_NE(sc->imag, nullptr);
    EXPECT_EQ(sc->imag[0], -3);
    DVector *back = xsvtodv(s);
    EXPECT_EQ(back->data[6], -32768.0);
    LVector *widened = xsvtolv(s);
    EXPECT_EQ(widened->data[6], -32768);
    FVector *sf = xsvtofv(s);
    EXPECT_EQ(sf->data[0], -25536.0f);
    xdvfree(x);
    xsvfree(s);
    xlvfree(l);
    xfvfree(f);
    xsvfree(sc);
    xdvfree(back);
    xlvfree(widened);
    xfvfree(sf);
}

TEST(VectorConstruction, ImaginaryAllocationDiscardsOldValues)
{
    DVector *x = xdvrialloc(3);
    double *old = x->imag;
    for (int i = 0; i < 3; i++) old[i] = 7;
    dvialloc(x);
    ASSERT_NE(x->imag, nullptr);
    dvtoreal(x);
    EXPECT_EQ(x->imag, nullptr);
    xdvfree(x);
}

TEST(VectorConstruction, WrapAdoptsTheCallersBuffer)
{
    // Comes from the library's own allocator because the vector takes ownership and xlvfree
    // releases it; the test must not free it separately.
    auto *buffer = static_cast<int32_t *>(xaxMalloc(3 * sizeof(int32_t)));
    buffer[2] = 9;
    LVector *x = xlvwrap(buffer, 3);
    EXPECT_EQ(x->data, buffer);
    EXPECT_EQ(x->data[2], 9);
    xlvfree(x);
}

TEST(VectorLists, GrowButNeverShrinkAndFreeTheirVectors)
{
    DVectors *empty = xdvsalloc(0);
    EXPECT_EQ(empty->num_vector, 0);
    EXPECT_NE(empty->vector, nullptr);
    xdvsfree(empty);

    DVectors *list = xdvsalloc(3);
    // The list owns what is put in its slots, so xdvsfree releases this vector too.
    list->vector[1] = xdvalloc(4);
    // Asking for fewer slots keeps all three, so no vector held in a later slot is lost. Growing
    // adds null slots.
    EXPECT_EQ(xdvsrealloc(list, 1), list);
    EXPECT_EQ(list->num_vector, 3);
    xdvsrealloc(list, 5);
    EXPECT_EQ(list->num_vector, 5);
    EXPECT_EQ(list->vector[4], nullptr);
    EXPECT_NE(list->vector[1], nullptr);
    xdvsfree(list);
    xdvsfree(nullptr);
    xdvfree(nullptr);
}

} // namespace
