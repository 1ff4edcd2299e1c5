// In-place element operations and the allocating reshapes.

#include <gtest/gtest.h>

#include "base/debug.h"
#include "matrix/element.h"
#include "matrix/lu.h"
#include "matrix/reshape.h"
#include "matrix_helpers.h"

using namespace mtest;

// These tests run the in-place element operations and the allocating reshapes on matrices small
// enough to work out by hand. Most values are small integers that doubles hold exactly, so results
// are mostly compared for equality without a tolerance. Much of the coverage lies at the edges:
// offsets outside the source, shapes that do not fit, ties, and real operands mixed with complex
// ones. Matrices and double vectors sit in owning wrappers, while integer vectors and matrices are
// raw pointers that each test frees itself.
TEST(MatrixElement, ScalarOperator)
{
    DM a(xdminit(2, 3, 0.0));
    dmscoper(a.get(), "+", 1);
    EXPECT_EQ(a->data[1][2], 1.0);
    DM c(make(1, 1, {2}, {3}));
    // A leading "!" swaps the operands: 1 - (2 + 3i) = -1 - 3i.
    dmscoper(c.get(), "!-", 1);
    EXPECT_EQ(at(c.get(), 0, 0), cplx(-1, -3));
    DM d(make(1, 2, {0, 4}));
    // Dividing by 0 acts like dividing by 1e-10: 4 becomes 4e10 and 0 stays 0.
    dmscoper(d.get(), "/", 0);
    EXPECT_EQ(d->data[0][0], 0.0);
    EXPECT_DOUBLE_EQ(d->data[0][1], 4e10);
    DM e(make(1, 2, {0, 4}));
    ErrorCapture err;
    // Swapped, the elements are the divisors: 1/0 gives 1e10 with a warning and 1/4 gives 0.25.
    // The whole captured text is compared, so the warning must appear once although there are two
    // elements.
    dmscoper(e.get(), "!/", 1);
    EXPECT_EQ(err.take(), "warning: dmscoper: divide by zero\n");
    EXPECT_DOUBLE_EQ(e->data[0][0], 1e10);
    EXPECT_DOUBLE_EQ(e->data[0][1], 0.25);
    DM p(make(2, 2, {1, 2, 3, 4}));
    // With the operands swapped the scalar is the base, giving 2^1 to 2^4.
    dmscoper(p.get(), "!^", 2);
    EXPECT_EQ(relDiff(p.get(), DM(make(2, 2, {2, 4, 8, 16})).get()), 0);
}

TEST(MatrixElementDeath, UnknownScalarOperatorEndsTheProcess)
{
    DM a(xdminit(1, 1, 1.0));
    // The call runs in a child process, so its exit does not end the test run. The pattern has to
    // match the message letter for letter, including its spelling.
    EXPECT_EXIT(dmscoper(a.get(), "%", 1), testing::ExitedWithCode(1), "dmscoper: unknouwn operation: %");
}

TEST(MatrixElement, FillsShiftsAndParts)
{
    DM a(xdminit(3, 3, 1.0));
    // Only the leading 2 x 2 part is filled, so element (2, 2) keeps its 1.
    dminit(a.get(), 2, 2, 0);
    EXPECT_EQ(a->data[1][1], 0.0);
    EXPECT_EQ(a->data[2][2], 1.0);
    // Sizes of 0 mean the whole matrix; the product test below fills its operands this way.
    dminit(a.get(), 0, 0, 5);
    EXPECT_EQ(a->data[0][0], 5.0);

    DM r(make(2, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}));
    // A positive count moves columns to the right and zeros enter on the left, so column 2 now
    // holds the old column 1. A negative count moves them left.
    dmshiftcol(r.get(), 1);
    EXPECT_EQ(at(r.get(), 0, 0), cplx(0, 0));
    EXPECT_EQ(at(r.get(), 0, 2), cplx(2, 2));
    DM t(make(4, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    dmshiftcol(t.get(), -1);
    EXPECT_EQ(relDiff(t.get(), DM(make(4, 3, {2, 3, 0, 2, 3, 0, 2, 3, 0, 2, 3, 0})).get()), 0);
    dmshiftrow(t.get(), 5);
    EXPECT_EQ(dmfnorm(t.get()), 0.0);

    DM c(make(1, 1, {1}, {2}));
    // The imaginary part becomes the real data and the imaginary array goes away. The swap that
    // follows has to create one again to turn 2 into 2i.
    dmimag(c.get());
    EXPECT_EQ(c->imag, nullptr);
    EXPECT_EQ(c->data[0][0], 2.0);
    dmriswap(c.get());
    EXPECT_EQ(at(c.get(), 0, 0), cplx(0, 2));

    DM h(make(2, 2, {1, 2, 0, 4}, {1, 0, 3, 0}));
    EXPECT_EQ(dmctrans(h.get()), 1);
    EXPECT_EQ(relDiff(h.get(), DM(make(2, 2, {1, 0, 2, 4}, {-1, -3, 0, 0})).get()), 0);
    DM w(xdminit(2, 3, 1.0));
    // Transposing in place needs a square matrix; a 2 x 3 one is refused with 0.
    EXPECT_EQ(dmtrans(w.get()), 0);

    DM e(xdminit(3, 1, 1.0));
    dmcolerase(e.get(), 0, 1, 1, 0);
    EXPECT_EQ(e->data[1][0] + e->data[0][0] + e->data[2][0], 2.0);
    DM f(xdminit(3, 1, 1.0));
    // The last argument inverts the choice: the named row survives and the rest of the column is
    // cleared.
    dmcolerase(f.get(), 0, 1, 1, 1);
    EXPECT_EQ(f->data[1][0], 1.0);
    EXPECT_EQ(f->data[0][0] + f->data[2][0], 0.0);
}

TEST(MatrixElement, CopiesAndPastes)
{
    DM big(make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    DM small(make(2, 2, {0, 0, 0, 0}, {7, 7, 7, 7}));
    // The copy stops at the smaller shape, and a real source leaves the target's imaginary parts
    // alone, hence 5 + 7i.
    dmcopy(small.get(), big.get());
    EXPECT_EQ(at(small.get(), 1, 1), cplx(5, 7));

    DV x(xdvalloc(3));
    // Reading starts at row -1, which lies outside and yields 0, followed by rows 0 and 1 of the
    // column.
    EXPECT_EQ(dvmcol(big.get(), 0, -1, 0, x.get()), 3);
    EXPECT_EQ(x->data[0], 0.0);
    EXPECT_EQ(x->data[1], 1.0);
    EXPECT_EQ(x->data[2], 4.0);

    DV y(vec({10, 10, 10}));
    EXPECT_EQ(dvpastemcol(big.get(), 0, 2, 0, y.get(), 0, 1), 1); // rows 3, 4 are outside
    EXPECT_EQ(y->data[0], 17.0);
    EXPECT_EQ(y->data[1], 10.0);

    DM a(xdminit(3, 3, 0.0));
    // The corner of big lands on (1, 1), so only a 2 x 2 part fits and 4 elements are counted.
    EXPECT_EQ(dmpastem(a.get(), 1, 1, 0, 0, big.get(), 0, 0, 0), 4);
    EXPECT_EQ(a->data[2][2], 5.0);
    EXPECT_EQ(a->data[1][1], 1.0);
    EXPECT_EQ(dmpastecol(a.get(), 0, big.get(), 0, 0, 2, 0), 3);
    EXPECT_EQ(a->data[2][0], 9.0);
    // y holds 17, 10, 10 by now. Starting at column -1 drops the 17 off the left edge, and the two
    // tens land in columns 0 and 1.
    EXPECT_EQ(dmpastevrow(a.get(), 0, y.get(), -1, 0, 0), 2);
    EXPECT_EQ(a->data[0][0], 10.0);
}

TEST(MatrixElement, NormsProductsAndExtremes)
{
    DM a(make(2, 2, {1, -2, 3, 4}));
    // The 1-norm is the largest column sum, 2 + 4 = 6; the infinity norm is the largest row sum, 3
    // + 4 = 7. Both add magnitudes, so -2 counts as 2.
    EXPECT_EQ(dmnorm1(a.get()), 6.0);
    EXPECT_EQ(dmnorminf(a.get()), 7.0);
    EXPECT_DOUBLE_EQ(dmfnorm(a.get()), std::sqrt(30.0));
    DM l(xdmalloc(2, 3)), r(xdmalloc(3, 2)), wrong(xdmalloc(2, 3)), right(xdmalloc(2, 2));
    dminit(l.get(), 0, 0, 1), dminit(r.get(), 0, 0, 2);
    // A 2 x 3 times 3 x 2 product is 2 x 2, so a 2 x 3 target is refused. In the right one each
    // element is 3 * 1 * 2 = 6.
    EXPECT_EQ(dmmtimes(wrong.get(), l.get(), r.get()), 0);
    EXPECT_EQ(dmmtimes(right.get(), l.get(), r.get()), 1);
    EXPECT_EQ(right->data[1][1], 6.0);
    DM c(xdminit(3, 3, 9.0));
    DV u(vec({1, 2})), v(vec({3, 4}));
    // The outer product fills only the leading 2 x 2 part, so (2, 2) keeps its 9.
    EXPECT_EQ(dmvvtimes(c.get(), u.get(), v.get()), 1);
    EXPECT_EQ(c->data[1][1], 8.0);
    EXPECT_EQ(c->data[2][2], 9.0);
    DM m(make(2, 2, {1, 5, 5, 2}));
    int i = -1, j = -1;
    // The two fives tie, and the one at row 1, column 0 is reported.
    EXPECT_EQ(dmmax(m.get(), &i, &j), 5.0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 0);
    DM cp(make(1, 2, {1, 2}, {1, 0}));
    DM prod(xdmmtimes(cp.get(), DM(make(2, 1, {0, 1}, {1, 0})).get()));
    EXPECT_EQ(at(prod.get(), 0, 0), cplx(1, 1) * cplx(0, 1) + cplx(2, 0));
}

TEST(MatrixReshape, CutsCatsAndRemaps)
{
    DM a(make(2, 2, {1, 2, 3, 4}));
    // The cut takes three rows from row -1 on; the row outside the source comes out as zeros.
    DM cut(xdmcut(a.get(), -1, 3, 0, 2));
    EXPECT_EQ(relDiff(cut.get(), DM(make(3, 2, {0, 0, 1, 2, 3, 4})).get()), 0);
    DM ca(make(2, 1, {1, 2}, {5, 6}));
    DM h(xdmhcat(ca.get(), a.get()));
    ASSERT_NE(h->imag, nullptr); // the imaginary parts are kept
    EXPECT_EQ(at(h.get(), 1, 0), cplx(2, 6));
    EXPECT_EQ(at(h.get(), 1, 2), cplx(4, 0));
    DM v(xdmvcat(a.get(), DM(make(1, 2, {7, 8}, {1, -1})).get()));
    EXPECT_EQ(at(v.get(), 2, 1), cplx(8, -1));
    EXPECT_EQ(xdmhcat(a.get(), DM(xdmalloc(3, 1)).get()), nullptr);

    DM b(make(2, 3, {1, 2, 3, 4, 5, 6}));
    LVector *idx = xlvalloc(3);
    // Index 1 picks a real column, while -1 and 5 lie outside b and give columns of zeros.
    idx->data[0] = 1, idx->data[1] = -1, idx->data[2] = 5;
    DM cr(xdmcolremap(b.get(), idx));
    EXPECT_EQ(relDiff(cr.get(), DM(make(2, 3, {2, 0, 0, 5, 0, 0})).get()), 0);
    EXPECT_EQ(xdmremap(b.get(), nullptr, nullptr), nullptr);
    xlvfree(idx);

    DM sq(make(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A diagonal wholly outside the matrix gives an empty vector, not null. Diagonal -1 is the one
    // below the main, 4 and 8.
    DV d5(xdvmdiagk(sq.get(), 5));
    EXPECT_EQ(d5->length, 0);
    DV dm(xdvmdiagk(sq.get(), -1));
    ASSERT_EQ(dm->length, 2);
    EXPECT_EQ(dm->data[1], 8.0);
    DV row(xdvmrow(DM(make(1, 2, {5, 6})).get(), 0, -1, 3));
    EXPECT_EQ(row->data[0], 0.0);
    EXPECT_EQ(row->data[2], 6.0);
    // On a tie the first index wins, for the maximum here and for the minimum below.
    LVector *mx = xdmcolmaxidx(DM(make(3, 1, {3, 5, 5})).get());
    EXPECT_EQ(mx->data[0], 1);
    xlvfree(mx);
    LVector *mn = xdmrowminidx(DM(make(1, 3, {2, 1, 1})).get());
    EXPECT_EQ(mn->data[0], 1);
    xlvfree(mn);
    DM ct(xdmctrans(DM(make(2, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6})).get()));
    EXPECT_EQ(at(ct.get(), 2, 1), cplx(6, -6));
    EXPECT_EQ(xdmvvtimes(DV(vec({1, 2})).get(), DV(vec({1, 2, 3})).get()), nullptr);
    // A row vector of ones times b gives the column sums 5, 7, 9; b times a column of ones gives
    // the row sums 6 and 15.
    DV vm(xdvvmtimes(DV(vec({1, 1})).get(), b.get()));
    ASSERT_EQ(vm->length, 3);
    EXPECT_EQ(vm->data[2], 9.0);
    DV mv(xdvmvtimes(b.get(), DV(vec({1, 1, 1})).get()));
    ASSERT_EQ(mv->length, 2);
    EXPECT_EQ(mv->data[1], 15.0);
    LMatrix *li = xlmriinit(1, 1, 3);
    li->imag[0][0] = 4;
    // |3 + 4i| = 5, and the result has no imaginary array.
    LMatrix *la = xlmabs(li);
    EXPECT_EQ(la->data[0][0], 5);
    EXPECT_EQ(la->imag, nullptr);
    xlmfree(li), xlmfree(la);
}

// A line pasted from a real matrix into a complex vector in copy mode
// gives the vector's imaginary elements 0; add mode leaves them.
TEST(MatrixElement, LinePastedFromARealMatrixClearsImaginaryParts)
{
    DM A(make(2, 1, {5, 6}));
    DV x(vec({1, 2, 3}, {7, 8, 9}));
    // In copy mode the count includes the row outside A, because that element is written as 0; add
    // mode skips such rows, as the count of 1 for y in CopiesAndPastes shows.
    EXPECT_EQ(dvpastemcol(A.get(), 0, 0, 0, x.get(), 0, 0), 3);
    EXPECT_EQ(at(x.get(), 0), cplx(5, 0));
    EXPECT_EQ(at(x.get(), 1), cplx(6, 0));
    EXPECT_EQ(at(x.get(), 2), cplx(0, 0)); // row 2 is outside A
    DV y(vec({1, 2}, {7, 8}));
    EXPECT_EQ(dvpastemrow(A.get(), 1, 0, 0, y.get(), 0, 1), 1);
    EXPECT_EQ(at(y.get(), 0), cplx(7, 7));
}

// Shifts by the whole size or more clear everything, down to INT_MIN.
TEST(MatrixElement, ShiftsByExtremeCounts)
{
    // INT32_MIN has no positive counterpart in 32 bits, so a shift that simply negates its count
    // would overflow here.
    for (int n : {INT32_MIN, -3, 3, INT32_MAX}) {
        DM A(make(2, 3, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}));
        dmshiftcol(A.get(), n);
        dmshiftrow(A.get(), n);
        for (int i = 0; i < 6; i++) {
            // Indexing the first row up to 5 reaches the second one too, which relies on the rows
            // lying one after another in memory.
            EXPECT_EQ(A->data[0][i], 0.0);
            EXPECT_EQ(A->imag[0][i], 0.0);
        }
    }
}
