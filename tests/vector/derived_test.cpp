/*
 * Checks the functions that return a new vector or list derived from existing ones. cvec builds
 * complex inputs, and re and im copy the parts out for comparison. Several tests read the source
 * again after the call, because the result must own separate storage. Sources and results are
 * therefore freed independently.
 */
#include "vector/derived.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "vector/element.h"
#include "vector/vector.h"

namespace {

// Takes its length from re, so im must have at least as many values. The caller frees the result.
DVector *cvec(std::vector<double> re, std::vector<double> im)
{
    DVector *x = xdvrialloc(static_cast<int>(re.size()));
    for (size_t i = 0; i < re.size(); i++) {
        x->data[i] = re[i];
        x->imag[i] = im[i];
    }
    return x;
}

std::vector<double> re(const DVector *x) { return {x->data, x->data + x->length}; }
std::vector<double> im(const DVector *x) { return {x->imag, x->imag + x->length}; }

TEST(DerivedConstructors, CopiesPartsAndConjugates)
{
    DVector *x = cvec({1, 3}, {2, -4});
    DVector *clone = xdvclone(x);
    // Changing the clone and then reading x shows that the two do not share a buffer.
    clone->data[0] = 9;
    EXPECT_EQ(x->data[0], 1);
    EXPECT_EQ(im(clone), (std::vector<double>{2, -4}));
    DVector *conj = xdvconj(x);
    EXPECT_EQ(im(conj), (std::vector<double>{-2, 4}));
    DVector *real = xdvreal(x);
    EXPECT_EQ(real->imag, nullptr);
    EXPECT_EQ(re(real), (std::vector<double>{1, 3}));
    DVector *imag = xdvimag(x);
    EXPECT_EQ(imag->imag, nullptr);
    EXPECT_EQ(re(imag), (std::vector<double>{2, -4}));
    // A real vector counts as having an imaginary part of zeros, which is also what riswap puts in
    // the real part below.
    DVector *zeros = xdvimag(real);
    EXPECT_EQ(re(zeros), (std::vector<double>{0, 0}));
    DVector *swapped = xdvriswap(x);
    EXPECT_EQ(re(swapped), (std::vector<double>{2, -4}));
    EXPECT_EQ(im(swapped), (std::vector<double>{1, 3}));
    DVector *swapped_real = xdvriswap(real);
    EXPECT_EQ(re(swapped_real), (std::vector<double>{0, 0}));
    EXPECT_EQ(im(swapped_real), (std::vector<double>{1, 3}));
    EXPECT_EQ(xdvclone(nullptr), nullptr);
    for (DVector *v : {x, clone, conj, real, imag, zeros, swapped, swapped_real}) xdvfree(v);
}

TEST(DerivedConstructors, IndexSetsAndComplexRanges)
{
    DVector *x = xdvinit(0, 0, 4);
    // Positions 7 and -1 lie outside the four elements and are skipped, so only elements 1 and 3
    // are set.
    const int32_t positions[] = {1, 7, -1, 3};
    LVector *idx = xlvfromarray(positions, 4);
    DVector *set = xdvidxnums(x, idx, 5);
    EXPECT_EQ(re(set), (std::vector<double>{0, 5, 0, 5}));
    EXPECT_EQ(re(x), (std::vector<double>{0, 0, 0, 0}));
    DVector *both = xdvriidxnums(x, idx, 1, 2);
    EXPECT_EQ(im(both)[3], 2);
    // Here a zero increment makes 3 the element count, and imag is allocated even though its
    // values are all zero.
    DVector *zeros = xdvriinit(0, 0, 3);
    EXPECT_EQ(im(zeros), (std::vector<double>{0, 0, 0}));
    DVector *ramp = xdvriinit(1, 1, 3);
    EXPECT_EQ(re(ramp), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(im(ramp), (std::vector<double>{1, 2, 3}));
    LVector *lramp = xlvriinit(1, 2, 5);
    EXPECT_EQ(lramp->imag[2], 5);

    ErrorCapture errors;
    // The first two messages are those xdvinit gives for an empty range. The third reports the
    // increment once more, and the result still stays real.
    DVector *bad = xdvriinit(5, 1, 0);
    EXPECT_EQ(bad->length, 0);
    EXPECT_EQ(bad->imag, nullptr);
    EXPECT_EQ(errors.take(), "bad increment value\nwrong value\nbad increment value\n");
    for (DVector *v : {x, set, both, zeros, ramp, bad}) xdvfree(v);
    xlvfree(idx);
    xlvfree(lramp);
}

TEST(DerivedConstructors, ShortConjugateKeepsTheMostNegativeValue)
{
    SVector *x = xsvrialloc(1);
    x->data[0] = 1;
    // Negating -32768 gives 32768, which does not fit in 16 bits and wraps back to -32768.
    x->imag[0] = -32768;
    SVector *conj = xsvconj(x);
    EXPECT_EQ(conj->imag[0], -32768);
    xsvfree(x);
    xsvfree(conj);
}

TEST(DerivedConstructors, ListCloneKeepsEmptySlots)
{
    DVectors *list = xdvsalloc(2);
    // Slot 1 stays null, so the clone has to copy the gap as well as the vector.
    list->vector[0] = xdvinit(1, 1, 3);
    DVectors *copy = xdvsclone(list);
    ASSERT_EQ(copy->num_vector, 2);
    EXPECT_NE(copy->vector[0], list->vector[0]);
    EXPECT_EQ(re(copy->vector[0]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(copy->vector[1], nullptr);
    xdvsfree(list);
    xdvsfree(copy);
}

} // namespace
