// LU decomposition, solves, inverses and Cholesky factors against numpy.

#include <gtest/gtest.h>

#include <cstring>

#include "matrix/cholesky.h"
#include "matrix/lu.h"
#include "matrix_helpers.h"

using namespace mtest;

namespace {

const char *kCases[] = {"rand5", "hilb6", "spd4", "cplx4", "herm3", "one1", "sym5", "rand8"};

} // namespace

// Factors each case, multiplies the factors back together, then checks the determinant, the
// inverse and one solve. The inverse and the solve start from A again, so the factoring must leave
// A unchanged.
TEST(MatrixLu, FactorsInverseDeterminantAndSolveMatchNumpy)
{
    auto fx = loadFixture("linalg.txt");
    for (const char *name : kCases) {
        SCOPED_TRACE(name);
        std::string n(name);
        DMatrix *A = fx->get(n + ".a");
        ASSERT_NE(A, nullptr);
        LVector *idx = nullptr;
        double dr = 0, di = 0;
        // An imaginary part decides the routine. The real one reports no imaginary determinant, so
        // di keeps its 0 and cplx(dr, di) serves both.
        DM LU(A->imag != nullptr ? xdmlucplx(A, &idx, &dr, &di) : xdmlu(A, &idx, &dr));
        ASSERT_NE(LU, nullptr);
        DM L(xdmlulower(LU.get(), idx)), U(xdmluupper(LU.get(), idx));
        DM back(mul(L.get(), U.get()));
        // The product is compared with A without any row exchange, so the lower factor built from
        // idx has to carry the pivoting itself.
        EXPECT_LT(relDiff(back.get(), A), 1e-12);
        cplx det = at(fx->get(n + ".det"), 0, 0);
        EXPECT_LT(std::abs(cplx(dr, di) - det), 1e-10 * std::max(1.0, std::abs(det)));
        DM inv(xdminv(A));
        // hilb6 gets wider bounds: 1e-12 * 1e7 = 1e-5 for the inverse and 1e-11 * 1e7 = 1e-4 for
        // the solution.
        double cond = n == "hilb6" ? 1e7 : 1;
        EXPECT_LT(relDiff(inv.get(), fx->get(n + ".inv")), 1e-12 * cond);
        DMatrix *b = fx->get(n + ".b");
        DV bv(xdvalloc(b->col));
        for (int i = 0; i < b->col; i++) bv->data[i] = b->data[0][i];
        DV x(xdvmldivide(A, bv.get()));
        DMatrix *want = fx->get(n + ".x");
        for (int i = 0; i < b->col; i++)
            EXPECT_LT(std::abs(at(x.get(), i) - at(want, 0, i)),
                      1e-11 * cond * std::max(1.0, std::abs(at(want, 0, i))));
        xlvfree(idx);
    }
}

TEST(MatrixLu, PivotingRulesAndSingularMatrices)
{
    LVector *idx = nullptr;
    double det = 0;
    DM a(xdmlu(DM(make(2, 2, {0, 1, 1, 0})).get(), &idx, &det));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(idx->data[0], 1);
    EXPECT_EQ(det, -1.0);
    xlvfree(idx);
    // Row 0 scores 2 / 1e10 = 2e-10 and row 1 scores 1 / 1 = 1, as each entry is measured against
    // the largest one of its row.
    DM w(xdmlu(DM(make(2, 2, {2, 1e10, 1, 1})).get(), &idx, &det));
    EXPECT_EQ(idx->data[0], 1); // weighted pivot: row 1 although |2| > |1|
    xlvfree(idx);
    // Starting from a non-null pointer shows that the failing call itself sets idx to null. The
    // old vector is kept in stale because the call drops the pointer without freeing it.
    LVector *stale = xlvalloc(1);
    idx = stale;
    EXPECT_EQ(xdmlu(DM(make(2, 2, {1, 2, 2, 4})).get(), &idx, &det), nullptr);
    EXPECT_EQ(idx, nullptr);
    xlvfree(stale);
    EXPECT_EQ(xdvmldivide(DM(make(2, 2, {1, 2, 2, 4})).get(), DV(vec({1, 1})).get()), nullptr);
    EXPECT_EQ(xdminv(DM(make(3, 3, {1, 2, 3, 0, 0, 0, 1, 1, 1})).get()), nullptr);
    DM empty(xdmalloc(0, 0));
    EXPECT_EQ(dmlu(empty.get(), nullptr, &det), 1);
    EXPECT_EQ(det, 1.0);
}

TEST(MatrixLu, ComplexRightSideOrOutputWithARealFactor)
{
    DM A(make(2, 2, {4, 1, 2, 3}));
    LVector *idx = nullptr;
    DM LU(xdmlu(A.get(), &idx, nullptr));
    DV b(vec({1, 2}, {3, -1}));
    DV x(xdvmluback(LU.get(), idx, b.get()));
    ASSERT_NE(x->imag, nullptr);
    DV ax(xdvmvtimes(A.get(), x.get()));
    for (int i = 0; i < 2; i++) EXPECT_LT(std::abs(at(ax.get(), i) - at(b.get(), i)), 1e-14);
    // A complex output matrix with a real factor: the factor's imaginary
    // part counts as zero instead of being read from nowhere.
    DM X(xdmrialloc(2, 2));
    EXPECT_EQ(dmluinv(X.get(), LU.get(), idx), 1);
    DM I(mul(A.get(), X.get()));
    EXPECT_LT(relDiff(I.get(), DM(xdmidentity(2, 2)).get()), 1e-15);
    DM ac(make(2, 2, {4, 1, 2, 3}, {1, 0, 0, 1}));
    DV xc(xdvmldivide(ac.get(), DV(vec({1, 2})).get()));
    ASSERT_NE(xc->imag, nullptr);
    xlvfree(idx);
}

namespace {

// The elimination one step at a time over whole rows, as the factors are
// defined: the blocked elimination must give these bit for bit.
double stepByStepLu(int n, double **a, int32_t *index)
{
    std::vector<double> weight(n);
    // Each weight is one over the largest magnitude in the row, so the pivot search compares
    // entries relative to their rows. A row of zeros has no such weight and ends the run with
    // determinant 0.
    for (int r = 0; r < n; r++) {
        index[r] = r;
        double u = 0;
        for (int j = 0; j < n; j++) u = std::max(u, std::fabs(a[r][j]));
        if (u == 0) return 0;
        weight[r] = 1 / u;
    }
    double det = 1;
    for (int k = 0; k < n; k++) {
        int c = k;
        // Starting below zero lets an all-zero column pick row k itself, so no exchange happens.
        // The strict comparison keeps the first of equal scores.
        double best = -1;
        for (int i = k; i < n; i++) {
            double v = weight[index[i]] * std::fabs(a[index[i]][k]);
            if (v > best) best = v, c = i;
        }
        // Rows are exchanged in index only and stay where they are in memory, which is why the
        // elimination reads them through index. Each exchange flips the determinant's sign.
        if (c != k) std::swap(index[c], index[k]), det = -det;
        const double *p = a[index[k]];
        det *= p[k];
        if (p[k] == 0) break;
        for (int i = k + 1; i < n; i++) {
            double *r = a[index[i]];
            double f = r[k] / p[k];
            // The multiplier takes the place of the entry it removes, so both factors share the
            // array. For rows {4, 1} and {2, 3}, f = 0.5 is stored and 3 becomes 3 - 0.5 * 1 =
            // 2.5.
            r[k] = f;
            for (int j = k + 1; j < n; j++) r[j] -= f * p[j];
        }
    }
    return det;
}

} // namespace

TEST(MatrixLu, BlocksOfColumnsGiveTheStepByStepFactorsBitForBit)
{
    // Orders around the 32 columns of a block; a zero column stops the
    // elimination inside a block (40), at its first step (64) or on its
    // last (63), with the steps before it still owed to the columns right
    // of the block.
    struct Case {
        int n, zero_column;
    };
    const Case cases[] = {{1, -1},  {2, -1},  {31, -1}, {32, -1}, {33, -1}, {63, -1},
                          {64, -1}, {65, -1}, {97, -1}, {70, 40}, {70, 64}, {70, 63}};
    std::mt19937 rng(5);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << ", zero column " << c.zero_column);
        DM A(randomMatrix(rng, c.n, c.n, false));
        if (c.zero_column >= 0)
            for (int i = 0; i < c.n; i++) A->data[i][c.zero_column] = 0;
        DM B(xdmclone(A.get())), original(xdmclone(A.get()));
        std::vector<int32_t> index(c.n), want_index(c.n);
        std::vector<double> weight(c.n);
        double det = lu(c.n, A->data, index.data(), weight.data());
        double want_det = stepByStepLu(c.n, B->data, want_index.data());
        // Bytes are compared because == would take 0.0 and -0.0 as equal.
        EXPECT_EQ(std::memcmp(&det, &want_det, sizeof det), 0) << det << " " << want_det;
        EXPECT_EQ(index, want_index);
        // One comparison covers all n * n entries, which relies on the rows lying one after
        // another from data[0].
        EXPECT_EQ(std::memcmp(A->data[0], B->data[0], sizeof(double) * c.n * c.n), 0);
        if (c.zero_column < 0) {
            // idx only borrows the storage of index, so it must not go to xlvfree.
            LVector idx{};
            idx.length = c.n, idx.data = index.data();
            DM L(xdmlulower(A.get(), &idx)), U(xdmluupper(A.get(), &idx));
            EXPECT_LT(relDiff(DM(mul(L.get(), U.get())).get(), original.get()), 1e-13);
        }
    }
}

TEST(MatrixCholesky, FactorsMatchNumpyAndSolve)
{
    auto fx = loadFixture("linalg.txt");
    for (const char *name : {"spd4", "herm3", "one1"}) {
        SCOPED_TRACE(name);
        std::string n(name);
        DMatrix *A = fx->get(n + ".a");
        DM L(xdmcholesky(A, 1));
        ASSERT_NE(L, nullptr);
        EXPECT_LT(relDiff(L.get(), fx->get(n + ".chl")), 1e-13);
        DM U(xdmcholesky(A, 2)); // any form but 1 is the upper one
        DM back(mul(DM(ct(U.get())).get(), U.get()));
        EXPECT_LT(relDiff(back.get(), A), 1e-13);
        // The lower factor is asked for with 2 to show that a nonzero flag other than 1 selects it
        // as well.
        for (int lower : {0, 2}) {
            DMatrix *T = lower ? L.get() : U.get();
            DV b(vec(std::vector<double>(A->row, 1.0), std::vector<double>(A->row, 0.5)));
            DV x(xdvmcholback(T, b.get(), lower));
            DV ax(xdvmvtimes(A, x.get()));
            for (int i = 0; i < A->row; i++) EXPECT_LT(std::abs(at(ax.get(), i) - at(b.get(), i)), 1e-12);
            DM inv(xdmcholinv(T, lower));
            EXPECT_LT(relDiff(inv.get(), DM(xdminv(A)).get()), 1e-12);
        }
    }
}

TEST(MatrixCholesky, KnownFactorsAndIndefiniteInput)
{
    DM L(xdmcholesky(DM(make(2, 2, {4, 2, 2, 3})).get(), 1));
    EXPECT_LT(relDiff(L.get(), DM(make(2, 2, {2, 0, 1, std::sqrt(2.0)})).get()), 1e-16);
    // A complex output with a real factor: the factor's imaginary part
    // counts as zero.
    DM X(xdmrialloc(2, 2));
    ASSERT_EQ(dmcholinv(X.get(), L.get(), 1), 1);
    DM I(mul(DM(make(2, 2, {4, 2, 2, 3})).get(), X.get()));
    EXPECT_LT(relDiff(I.get(), DM(xdmidentity(2, 2)).get()), 1e-15);
    DM U(xdmcholesky(DM(makeC(2, 2, {2, cplx(0, 1), cplx(0, -1), 2})).get(), 0));
    DM want(makeC(2, 2, {std::sqrt(2.0), cplx(0, 1 / std::sqrt(2.0)), 0, std::sqrt(1.5)}));
    EXPECT_LT(relDiff(U.get(), want.get()), 1e-15);
    ErrorCapture err;
    // The first root is 1 and the entry below it 2, which leaves 1 - 2 * 2 = -3 under the second
    // root, hence the message.
    EXPECT_EQ(xdmcholesky(DM(make(2, 2, {1, 2, 2, 1})).get(), 1), nullptr);
    EXPECT_EQ(err.take(), "Cholesky decomposition: s <= 0\n");
}

// Records keep counts of 0 or below; the solves and inverses of such a
// factor have nothing to do and must not size work space from the count.
TEST(MatrixCholesky, FactorsWithoutElements)
{
    for (int n : {0, -3}) {
        DM T(xdmalloc(n, n));
        DM X(xdmcholinv(T.get(), 1));
        ASSERT_NE(X, nullptr);
        EXPECT_EQ(X->row, n);
        DM Y(xdmalloc(n, n));
        EXPECT_EQ(dmcholinv(Y.get(), T.get(), 0), 1);
        // Null vectors are passed on purpose: with a count of 0 or below the solve must report
        // success without touching them.
        EXPECT_EQ(cholback(n, T->data, nullptr, 1, nullptr), 1);
    }
}
