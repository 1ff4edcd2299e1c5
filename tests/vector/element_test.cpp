/*
 * Exercises operations that change existing vectors in place: filling, pasting, erasing, copying,
 * appending, swapping buffers and shifting. ramp builds inputs whose values reveal their original
 * position, so a result shows where each element came from. Most cases are run on double vectors,
 * with other element types added where counting, wraparound or buffer handling could differ. Much
 * of the checking concerns ranges that reach past either end and vectors without an imaginary
 * part.
 */
#include "vector/element.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "vector/shift.h"
#include "vector/vector.h"

namespace {

std::vector<double> realPart(const DVector *x) { return {x->data, x->data + x->length}; }
std::vector<double> imagPart(const DVector *x) { return {x->imag, x->imag + x->length}; }

// Expects n of at least 1: n = 0 would ask for the range 1 to 0, which is rejected as a bad
// increment. ramp(2, 7) gives 7, 8.
DVector *ramp(int n, double first = 1) { return xdvinit(first, 1, first + n - 1); }

TEST(ElementRangeCount, TableOfCounts)
{
    // dv, fv and lv are the counts expected from the double, float and integer functions. lv is
    // compared only when the increment is a whole number.
    struct Case {
        double start, increment, end;
        int dv, fv, lv;
    };
    // The vector length passed in is 5. A zero increment with a zero end means that whole length,
    // while a non-zero end is the count itself. For 1, 1, 0 the double function returns 0 but the
    // others return -1, a difference the fill functions pass on.
    const Case cases[] = {
        {0, 0.1, 0.3, 4, 4, 0}, {0, 0, 0, 5, 5, 5},   {0, 0, 3, 3, 3, 3},
        {1, 1, 0, 0, -1, -1},   {10, -3, 0, 4, 4, 4},
    };
    ErrorCapture errors;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.increment << " " << c.end);
        EXPECT_EQ(dvgetinitlength(5, c.start, c.increment, c.end), c.dv);
        EXPECT_EQ(fvgetinitlength(5, static_cast<float>(c.start), static_cast<float>(c.increment),
                                  static_cast<float>(c.end)),
                  c.fv);
        if (c.increment == static_cast<int>(c.increment)) {
            EXPECT_EQ(lvgetinitlength(5, static_cast<int>(c.start), static_cast<int>(c.increment),
                                      static_cast<int>(c.end)),
                      c.lv);
        }
    }
    // One message from each of the three functions, all for the range 1, 1, 0.
    EXPECT_EQ(countOf(errors.take(), "bad increment value\n"), 3);
}

TEST(ElementFill, FillsStopAtTheShorterExtent)
{
    DVector *x = xdvinit(9, 0, 5);
    // Only three values are generated, so the last two elements keep their 9.
    EXPECT_EQ(dvinit(x, 1, 1, 3), 1);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 3, 9, 9}));
    // With increment and end both zero, the start value is written to the whole vector.
    dvinit(x, 0, 0, 0);
    EXPECT_EQ(realPart(x), (std::vector<double>(5, 0.0)));
    dvinit(x, 1, 1, 100);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 3, 4, 5}));
    xdvfree(x);
}

TEST(ElementFill, BadIncrementRulesDifferByType)
{
    ErrorCapture errors;
    DVector *d = xdvalloc(3);
    // The double fill still succeeds and allocates imag for a bad increment, whereas the float and
    // short fills return 0 and leave imag null.
    EXPECT_EQ(dviinit(d, 5, 1, 0), 1);
    EXPECT_NE(d->imag, nullptr);
    FVector *f = xfvalloc(3);
    EXPECT_EQ(fviinit(f, 5, 1, 0), 0);
    EXPECT_EQ(f->imag, nullptr);
    SVector *s = xsvalloc(3);
    EXPECT_EQ(svriinit(s, 5, 1, 0), 0);
    EXPECT_EQ(s->imag, nullptr);
    EXPECT_EQ(countOf(errors.take(), "bad increment value\n"), 3);
    EXPECT_EQ(svinit(s, 32766, 1, 32768), 1);
    EXPECT_EQ(s->data[2], -32768);
    xdvfree(d);
    xfvfree(f);
    xsvfree(s);
}

// result is the expected return value, which may exceed the number of elements actually written.
struct PasteCase {
    const char *name;
    int dst_length, dst_offset, src_offset, length, add_flag;
    std::vector<double> dst_after;
    int result;
};

// Walks source and destination positions in step. Positions before the source start write zeros
// when replacing but leave the destination alone when adding. Positions before the destination
// start write nothing yet are still counted: with offset -3 and length 6, the source values 4, 5,
// 6 land in elements 0 to 2 and the result is 6. The walk ends at the end of either vector.
TEST(ElementPaste, WalksOverSourceAndDestinationPositions)
{
    // dst starts as 100, 100, ...; src is 1, 2, ..., 10.
    const PasteCase cases[] = {
        {"leading zeros", 6, 0, -2, 5, 0, {0, 0, 1, 2, 3, 100}, 5},
        {"add skips negative source", 6, 0, -2, 5, 1, {100, 100, 101, 102, 103, 100}, 5},
        {"stops at destination end", 3, 1, 0, 10, 0, {100, 1, 2}, 2},
        {"negative destination counts", 4, -3, 0, 6, 0, {4, 5, 6, 100}, 6},
        {"source end", 5, 0, 8, 5, 0, {9, 10, 100, 100, 100}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DVector *dst = xdvinit(100, 0, c.dst_length);
        DVector *src = ramp(10);
        EXPECT_EQ(dvpaste(dst, c.dst_offset, src, c.src_offset, c.length, c.add_flag), c.result);
        EXPECT_EQ(realPart(dst), c.dst_after);
        xdvfree(dst);
        xdvfree(src);
    }
}

TEST(ElementPaste, IntoItselfReadsTheOriginalElements)
{
    DVector *x = ramp(6);
    // Source and destination overlap. A plain forward copy would read elements it had already
    // overwritten and give 1, 2, 1, 2, 1, 2.
    EXPECT_EQ(dvpaste(x, 2, x, 0, 4, 0), 4);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 1, 2, 3, 4}));
    // Adds the first five elements, as they were before the call, one place to the right: the last
    // becomes 4 + 3 = 7.
    dvpasteat(x, x, 1, 5, 1);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 3, 3, 3, 5, 7}));
    xdvfree(x);
}

TEST(ElementPaste, PasteAtConsumesTheSourceHead)
{
    DVector *dst = xdvinit(0, 0, 5);
    DVector *src = ramp(4);
    // Length 0 means the whole source. At offset -2 the values 1 and 2 fall before the
    // destination, so 3 and 4 arrive first, and all four positions count.
    EXPECT_EQ(dvpasteat(dst, src, -2, 0, 0), 4);
    EXPECT_EQ(realPart(dst), (std::vector<double>{3, 4, 0, 0, 0}));
    EXPECT_EQ(dvpasteat(dst, src, 3, 0, 1), 2);
    EXPECT_EQ(realPart(dst), (std::vector<double>{3, 4, 0, 1, 2}));
    xdvfree(dst);
    xdvfree(src);
}

TEST(ElementPaste, IntegerAdditionWraps)
{
    const int16_t a[] = {32767}, b[] = {1};
    SVector *x = xsvfromarray(a, 1), *y = xsvfromarray(b, 1);
    svpaste(x, 0, y, 0, 1, 1);
    EXPECT_EQ(x->data[0], -32768);
    xsvfree(x);
    xsvfree(y);
}

TEST(ElementErase, RangeAndInverse)
{
    // inverse keeps the range and clears everything else.
    struct Case {
        int offset, count, inverse;
        std::vector<double> after;
    };
    // A negative offset is treated as 0 with the count unchanged: -4 and 3 clear the first three
    // elements. A range past the end is clipped, so 8 and 5 cover only the last two.
    const Case cases[] = {
        {2, 3, 0, {1, 2, 0, 0, 0, 6, 7, 8, 9, 10}},
        {2, 3, 1, {0, 0, 3, 4, 5, 0, 0, 0, 0, 0}},
        {-4, 3, 0, {0, 0, 0, 4, 5, 6, 7, 8, 9, 10}},
        {8, 5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 9, 10}},
    };
    for (const auto &c : cases) {
        DVector *x = ramp(10);
        dverase(x, c.offset, c.count, c.inverse);
        EXPECT_EQ(realPart(x), c.after) << c.offset << " " << c.count << " " << c.inverse;
        xdvfree(x);
    }
}

TEST(ElementCopy, PartsAndMissingParts)
{
    DVector *dst = xdvinit(0, 0, 3);
    DVector *src = ramp(5);
    dviinit(src, 10, 1, 14);
    // Copies the real part only as far as dst reaches, and does not make dst complex although src
    // is.
    dvcopy(dst, src);
    EXPECT_EQ(realPart(dst), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(dst->imag, nullptr);
    dvrcopyi(dst, src);
    EXPECT_EQ(imagPart(dst), (std::vector<double>{1, 2, 3}));
    dvicopyr(dst, src);
    EXPECT_EQ(realPart(dst), (std::vector<double>{10, 11, 12}));
    DVector *empty_real = xdvalloc(0);
    // The source has no imaginary part, so the destination's real part is cleared instead of
    // keeping 10, 11, 12.
    dvicopyr(dst, empty_real);
    EXPECT_EQ(realPart(dst), (std::vector<double>{0, 0, 0}));
    DVector *plain = ramp(3);
    dvicopy(plain, src);
    EXPECT_EQ(imagPart(plain), (std::vector<double>{10, 11, 12}));
    for (DVector *v : {dst, src, empty_real, plain}) xdvfree(v);
}

TEST(ElementAppend, ComplexSourceGivesLeadingImaginaryZeros)
{
    DVector *x = ramp(3);
    DVector *src = ramp(2, 7);
    dviinit(src, 1, 1, 2);
    // x becomes complex here, so its three existing elements need imaginary zeros ahead of the
    // appended 1, 2.
    dvappend(x, src);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 3, 7, 8}));
    EXPECT_EQ(imagPart(x), (std::vector<double>{0, 0, 0, 1, 2}));
    // Source and destination are the same vector, so both its length and its buffers change during
    // the call; the second half must still equal the original five elements.
    dvappend(x, x);
    EXPECT_EQ(x->length, 10);
    EXPECT_EQ(x->data[9], 8);
    EXPECT_EQ(x->imag[9], 2);
    xdvfree(x);
    xdvfree(src);
}

TEST(ElementRaw, GetAndSetArrays)
{
    DVector *x = ramp(4);
    // im starts at 9 so that the zeros written for a real vector can be told from untouched
    // memory.
    double re[4] = {}, im[4] = {9, 9, 9, 9};
    // Ten elements are requested, but only three remain from offset 1, so the four-element arrays
    // are not overrun.
    EXPECT_EQ(dvgetridata(x, 1, re, im, 10), 3);
    EXPECT_EQ(re[2], 4);
    EXPECT_EQ(im[2], 0);
    const double in_re[] = {5, 6}, in_im[] = {7, 8};
    EXPECT_EQ(dvsetridata(x, 2, in_re, in_im, 2), 2);
    EXPECT_EQ(realPart(x)[3], 6);
    EXPECT_EQ(x->imag[3], 8);
    xdvfree(x);
}

TEST(ElementIndexNumbers, SkipPositionsOutsideTheVector)
{
    DVector *x = xdvinit(0, 0, 3);
    const int32_t positions[] = {-1, 0, 99, 2};
    LVector *idx = xlvfromarray(positions, 4);
    // The result 1 signals success, not a count: two elements are set and two positions are
    // skipped.
    EXPECT_EQ(dvidxnums(x, idx, 5), 1);
    EXPECT_EQ(realPart(x), (std::vector<double>{5, 0, 5}));
    EXPECT_EQ(dvriidxnums(x, idx, 1, 2), 1);
    EXPECT_EQ(x->imag[2], 2);
    // Works because dvriidxnums has just given x an imaginary part; on the real vector below the
    // same call returns 0.
    EXPECT_EQ(dvsetielem(x, 1, 4), 1);
    EXPECT_EQ(x->imag[1], 4);
    DVector *real = xdvalloc(2);
    EXPECT_EQ(dvsetielem(real, 0, 1), 0);
    EXPECT_EQ(dvsetelem(real, 2, 1), 0);
    EXPECT_EQ(dvsetelem(real, -1, 1), 0);
    xdvfree(x);
    xdvfree(real);
    xlvfree(idx);
}

TEST(ElementBuffers, AdoptDetachAndSwap)
{
    DVector *x = ramp(3);
    double *old = x->data;
    // Passing a null pointer detaches the buffer without ending its life, which is why old can be
    // handed back below.
    dvsetrptr(x, nullptr, 0);
    EXPECT_EQ(x->data, nullptr);
    EXPECT_EQ(x->length, 0);
    dvsetrptr(x, old, 3);
    dviinit(x, 4, 1, 6);
    dvsetiptr(x, nullptr, 3);
    EXPECT_EQ(x->imag, nullptr);
    // With no imaginary part present, the swap leaves zeros in the real part and moves the old
    // real values to imag.
    dvriswap(x);
    EXPECT_EQ(realPart(x), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(imagPart(x), (std::vector<double>{1, 2, 3}));
    dvimag(x);
    EXPECT_EQ(x->imag, nullptr);
    EXPECT_EQ(realPart(x), (std::vector<double>{1, 2, 3}));
    xdvfree(x);
}

// Handing a vector its own buffer again (to shorten it, say) keeps the
// buffer alive in every element type.
template <class V, class A, class F>
void readoptOwnBuffers(A alloc, void (*set_real)(V *, decltype(V::data), int),
                       void (*set_imag)(V *, decltype(V::data), int), F release)
{
    V *x = alloc(4);
    for (int i = 0; i < 4; i++)
        x->data[i] = x->imag[i] = static_cast<std::remove_pointer_t<decltype(V::data)>>(i + 1);
    // Passes the pointer the vector already holds. A setter that released its current buffer
    // before storing the new one would leave data dangling. Both parts get length 2 because they
    // share one length field.
    set_real(x, x->data, 2);
    set_imag(x, x->imag, 2);
    ASSERT_NE(x->data, nullptr);
    ASSERT_NE(x->imag, nullptr);
    EXPECT_EQ(x->length, 2);
    EXPECT_EQ(x->data[1], 2);
    EXPECT_EQ(x->imag[1], 2);
    release(x);
}

TEST(ElementBuffers, ReadoptingTheOwnBufferKeepsIt)
{
    readoptOwnBuffers<DVector>(xdvrialloc, dvsetrptr, dvsetiptr, xdvfree);
    readoptOwnBuffers<FVector>(xfvrialloc, fvsetrptr, fvsetiptr, xfvfree);
    readoptOwnBuffers<LVector>(xlvrialloc, lvsetrptr, lvsetiptr, xlvfree);
    readoptOwnBuffers<SVector>(xsvrialloc, svsetrptr, svsetiptr, xsvfree);
}

TEST(ElementConj, IntegerNegationWraps)
{
    SVector *x = xsvinit(1, 1, 2);
    svialloc(x);
    x->imag[0] = -32768;
    x->imag[1] = 5;
    svconj(x);
    EXPECT_EQ(x->imag[0], -32768);
    EXPECT_EQ(x->imag[1], -5);
    xsvfree(x);
}

// Slot i holds a vector filled with i + 1, so its first element identifies it after a shift. The
// caller frees the list.
DVectors *listOfRamps()
{
    DVectors *list = xdvsalloc(4);
    for (int i = 0; i < 4; i++) list->vector[i] = xdvinit(i + 1, 0, 2);
    return list;
}

// Reports an empty slot as -1, which keeps it distinct from the 0 of a cleared vector. Vectors
// present must have at least one element.
std::vector<double> firsts(const DVectors *list)
{
    std::vector<double> result;
    for (int i = 0; i < list->num_vector; i++)
        result.push_back(list->vector[i] != nullptr ? list->vector[i]->data[0] : -1);
    return result;
}

TEST(ElementLists, ShiftsByCopyingAndByMoving)
{
    struct Case {
        int n;
        bool move;
        std::vector<double> after;
    };
    // Copying shifts the contents between vectors that stay in their slots, so vacated ones read
    // 0. Moving shifts the pointers, so vacated slots become null and read -1. A move by 9 exceeds
    // the four slots and empties them all.
    const Case cases[] = {
        {1, false, {0, 1, 2, 3}},    {-1, false, {2, 3, 4, 0}},  {0, false, {1, 2, 3, 4}},
        {1, true, {-1, 1, 2, 3}},    {-2, true, {3, 4, -1, -1}}, {0, true, {1, 2, 3, 4}},
        {9, true, {-1, -1, -1, -1}},
    };
    for (const auto &c : cases) {
        DVectors *list = listOfRamps();
        if (c.move)
            dvsshiftptr(list, c.n);
        else
            dvsshift(list, c.n);
        EXPECT_EQ(firsts(list), c.after) << c.n << (c.move ? " moving" : " copying");
        xdvsfree(list);
    }
}

TEST(ElementShift, ShiftsBothPartsWithZeroFill)
{
    DVector *x = ramp(5);
    dviinit(x, 1, 1, 5);
    dvshift(x, 2);
    EXPECT_EQ(realPart(x), (std::vector<double>{0, 0, 1, 2, 3}));
    EXPECT_EQ(imagPart(x), (std::vector<double>{0, 0, 1, 2, 3}));
    // The 3 now at index 4 moves to index 0, and the other places are filled with zeros.
    dvshift(x, -4);
    EXPECT_EQ(realPart(x), (std::vector<double>{3, 0, 0, 0, 0}));
    dvshift(x, 0);
    // A shift larger than the length clears the vector, while the shift by 0 before it changes
    // nothing.
    dvshift(x, 99);
    EXPECT_EQ(realPart(x), (std::vector<double>(5, 0.0)));
    xdvfree(x);
}

} // namespace
