// Matrix records, lists and constructors.

#include <gtest/gtest.h>

#include <climits>

#include "base/memory.h"
#include "matrix/element.h"
#include "matrix/matrix.h"
#include "matrix_helpers.h"

using namespace mtest;

// An empty matrix keeps the counts it was asked for, even negative ones, and has no elements.
// Whether it is complex still shows, because imag is non-null even though data is null.
TEST(MatrixConstruct, EmptySizesKeepCountsAndComplexity)
{
    DM a(xdmalloc(0, 5));
    EXPECT_EQ(a->row, 0);
    EXPECT_EQ(a->col, 5);
    EXPECT_EQ(a->data, nullptr);
    EXPECT_EQ(a->imag, nullptr);
    DM b(xdmalloc(-3, 2));
    EXPECT_EQ(b->row, -3);
    DM c(xdmrialloc(0, 4));
    EXPECT_EQ(c->data, nullptr);
    EXPECT_NE(c->imag, nullptr);
    DM d(xdmclone(c.get()));
    // The clone has to take complexity from imag, as data is null for real and complex empties
    // alike.
    EXPECT_NE(d->imag, nullptr);
    EXPECT_EQ(d->data, nullptr);
    EXPECT_EQ(xdmclone(nullptr), nullptr);
}

TEST(MatrixConstruct, FillsIdentityAndBadSizes)
{
    // The capture must surround exactly the three refused calls, because their messages are
    // compared as one string, one line per refusal.
    testing::internal::CaptureStderr();
    EXPECT_EQ(xdminit(0, 3, 1.0), nullptr);
    EXPECT_EQ(xlmriinit(2, -1, 1), nullptr);
    EXPECT_EQ(xsmidentity(0, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "wrong value\nwrong value\nwrong value\n");
    DM z(xdminit(2, 3, 0.0));
    // Running i to 5 through the first row pointer relies on the rows being stored back to back.
    for (int i = 0; i < 6; i++) EXPECT_EQ(z->data[0][i], 0.0);
    DM id(xdmidentity(2, 3));
    EXPECT_EQ(relDiff(id.get(), DM(make(2, 3, {1, 0, 0, 0, 1, 0})).get()), 0);
    DM ri(xdmriinit(2, 2, 1.5));
    EXPECT_EQ(at(ri.get(), 1, 1), cplx(1.5, 1.5));
}

TEST(MatrixConstruct, PascalMatrices)
{
    DM p(xdmpascal(4));
    // Each inner entry is the sum of the ones above and to the left, so the last is 10 + 10 = 20.
    EXPECT_EQ(relDiff(p.get(), DM(make(4, 4, {1, 1, 1, 1, 1, 2, 3, 4, 1, 3, 6, 10, 1, 4, 10, 20})).get()), 0);
    // Order 0 yields an empty record here, whereas the identity constructor above returns null for
    // it.
    DM e(xdmpascal(0));
    EXPECT_EQ(e->row, 0);
    EXPECT_EQ(e->data, nullptr);
    FMatrix *f = xfmpascal(3);
    EXPECT_EQ(f->data[2][2], 6.0f);
    xfmfree(f);
}

TEST(MatrixConstruct, RangeMatrices)
{
    // The arguments after the width are start, step and end, with the end included: 0, 1, 2, 3
    // make four rows.
    DM c(xdminitcols(2, 0, 1, 3));
    ASSERT_EQ(c->row, 4);
    ASSERT_EQ(c->col, 2);
    EXPECT_EQ(c->data[3][1], 3.0);
    // With a step of 0 the last argument serves as the length, giving three entries that all equal
    // the start value.
    DM r(xdminitrows(2, 0, 0, 3));
    ASSERT_EQ(r->row, 2);
    ASSERT_EQ(r->col, 3);
    EXPECT_EQ(r->data[1][2], 0.0);
    // The range is counted before narrowing, so it has two rows, and 32768 then wraps to -32768 in
    // 16 bits. This differs from the saturating stores tested further down.
    SMatrix *s = xsminitcols(1, 32767, 1, 32768);
    ASSERT_EQ(s->row, 2);
    EXPECT_EQ(s->data[0][0], 32767);
    EXPECT_EQ(s->data[1][0], -32768);
    xsmfree(s);
    // The values are 5, 3, 1; the next step would pass the end of 0, so the end itself does not
    // appear.
    LMatrix *l = xlminitrows(3, 5, -2, 0);
    ASSERT_EQ(l->col, 3);
    EXPECT_EQ(l->data[2][2], 1);
    xlmfree(l);
}

TEST(MatrixConstruct, DiagonalsFromVectors)
{
    DV v(vec({1, 2}, {3, 4}));
    // The order is the vector's length plus the offset's magnitude, 2 + 1 = 3. A positive offset
    // puts the diagonal above the main one, a negative offset below.
    DM up(xdmvdiagk(v.get(), 1));
    ASSERT_EQ(up->row, 3);
    EXPECT_EQ(at(up.get(), 0, 1), cplx(1, 3));
    EXPECT_EQ(at(up.get(), 1, 2), cplx(2, 4));
    EXPECT_EQ(at(up.get(), 1, 1), cplx(0, 0));
    DM down(xdmvdiagk(v.get(), -1));
    EXPECT_EQ(at(down.get(), 1, 0), cplx(1, 3));
    EXPECT_EQ(at(down.get(), 2, 1), cplx(2, 4));
    DV empty(xdvalloc(0));
    EXPECT_EQ(xdmvdiag(empty.get()), nullptr);
    // An order past the int range is refused, not wrapped to a record
    // without elements that the diagonal is then written into.
    EXPECT_EQ(xdmvdiagk(v.get(), INT32_MAX), nullptr);
    // The magnitude of INT32_MIN does not fit an int, so plain negation would overflow.
    EXPECT_EQ(xdmvdiagk(v.get(), INT32_MIN), nullptr);
    SVector *s = xsvalloc(3);
    // 3 + 2147483646 is 2147483649, just past the int range.
    EXPECT_EQ(xsmvdiagk(s, INT32_MAX - 1), nullptr);
    xsvfree(s);
    EXPECT_EQ(xdmvdiag(nullptr), nullptr);
}

// Entry 0 of the index names 1, so element (0, 1) is set, and symmetry requires (1, 0) as well.
TEST(MatrixConstruct, FromIndexIsSymmetricZeroOne)
{
    LVector *idx = xlvalloc(3);
    idx->data[0] = 1, idx->data[1] = 2, idx->data[2] = 0;
    DM a(xdmfromidx(idx));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            EXPECT_TRUE(a->data[i][j] == 0 || a->data[i][j] == 1);
            EXPECT_EQ(a->data[i][j], a->data[j][i]);
        }
    EXPECT_EQ(a->data[0][1], 1);
    xlvfree(idx);
}

TEST(MatrixConstruct, ListsOwnTheirMatrices)
{
    DMatrices *l = xdmsalloc(0);
    EXPECT_EQ(l->num_matrix, 0);
    xdmsfree(l);
    l = xdmsalloc(3);
    // Storing the pointer hands the matrix to the list, so it must not be freed separately.
    l->matrix[1] = xdmalloc(2, 2);
    xdmsfree(l); // leak checker: the entry is freed, the NULL entries skipped
    xdmsfree(nullptr);
    // A count whose pointer array does not fit the allocator is refused,
    // never a short array written past its end.
    axSetMemoryVerbose(0);
    // With 8-byte pointers this asks for 2,400,000,000 bytes, more than INT32_MAX.
    EXPECT_EQ(xdmsalloc(300000000), nullptr);
    EXPECT_EQ(xsmsalloc(INT32_MAX), nullptr);
    // The setting outlasts this test, so it is turned back on for those that follow.
    axSetMemoryVerbose(1);
}

TEST(MatrixIntegers, StoresSaturateAtTheElementRange)
{
    LMatrix *l = xlmriinit(1, 2, INT32_MIN);
    // The first element stays complex and the second becomes purely real, so the magnitude is
    // tested both ways.
    l->imag[0][1] = 0;
    // Conjugation negates the imaginary part, and 2^31 is one more than INT32_MAX, so the store is
    // clamped.
    lmconj(l);
    EXPECT_EQ(l->imag[0][0], INT32_MAX);
    lmabs(l);
    EXPECT_EQ(l->imag, nullptr);
    EXPECT_EQ(l->data[0][0], INT32_MAX); // |(-2^31)(1 + i)| does not fit
    EXPECT_EQ(l->data[0][1], INT32_MAX); // |-2^31| does not fit either
    xlmfree(l);

    SMatrix *a = xsminit(1, 1, 30000), *b = xsminit(1, 1, 30000);
    // The final 1 makes the paste add to the target: 30000 + 30000 = 60000, which is cut to 32767.
    smpaste(a, 0, 0, b, 0, 0, 1);
    EXPECT_EQ(a->data[0][0], INT16_MAX);
    SMatrix *c = xsmriinit(1, 1, -30000);
    // Unlike lmabs, which works in place, this returns a new matrix, so both c and m have to be
    // freed.
    SMatrix *m = xsmabs(c);
    EXPECT_EQ(m->data[0][0], INT16_MAX); // 42426 in double, cut to the range
    xsmfree(a), xsmfree(b), xsmfree(c), xsmfree(m);
}
