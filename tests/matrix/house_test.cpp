// Householder reflections, QR, Hessenberg reduction and balancing.

#include <gtest/gtest.h>

#include "matrix/house.h"
#include "matrix/lu.h"
#include "matrix_helpers.h"

using namespace mtest;

TEST(MatrixHouse, ReflectionVectors)
{
    DV a(vec({3, 4}));
    double w = dvhouse(a.get());
    EXPECT_NEAR(a->data[0], 8 / std::sqrt(80.0), 1e-15);
    EXPECT_NEAR(a->data[1], 4 / std::sqrt(80.0), 1e-15);
    EXPECT_NEAR(w, -5 / (8 / std::sqrt(80.0)), 1e-14);
    DV b(vec({-3, 4}));
    dvhouse(b.get());
    EXPECT_NEAR(b->data[0], -8 / std::sqrt(80.0), 1e-15);
    DV z(vec({0, 0}));
    EXPECT_EQ(dvhouse(z.get()), 0.0);
    EXPECT_EQ(z->data[0], 0.0);
    DV one(vec({2}));
    EXPECT_EQ(dvhouse(one.get()), -2.0);
    EXPECT_EQ(one->data[0], 1.0);
    double big[] = {1e200, 1e200};
    EXPECT_DOUBLE_EQ(scalednrm2(big, 2), 1e200 * std::sqrt(2.0));

    // Complex to a real multiple of e1: P x = alpha e1 with P unitary.
    DV x(vec({1, 2, -1}, {1, 0, 3}));
    DV u(xdvclone(x.get()));
    double br, bi;
    double alpha = dvcplxtorealhouse(u.get(), &br, &bi);
    cplx beta(br, bi), s = 0;
    for (int i = 0; i < 3; i++) s += std::conj(at(u.get(), i)) * at(x.get(), i);
    for (int i = 0; i < 3; i++) {
        cplx px = at(x.get(), i) - beta * at(u.get(), i) * s;
        EXPECT_LT(std::abs(px - (i == 0 ? cplx(alpha) : cplx(0))), 1e-14);
    }
}

TEST(MatrixQr, ReconstructsAndMatchesNumpy)
{
    auto fx = loadFixture("linalg.txt");
    for (const char *name :
         {"rand5", "hilb6", "sing3", "cplx4", "one1", "wide3x5", "tall6x3", "ctall5x3", "rand8"}) {
        SCOPED_TRACE(name);
        DMatrix *A = fx->get(std::string(name) + ".a");
        DM Q(xdmalloc(A->row, A->row)), R(xdmalloc(A->row, A->col));
        ASSERT_EQ(dmqr(A, Q.get(), R.get()), 1);
        EXPECT_LT(relDiff(DM(mul(Q.get(), R.get())).get(), A), 1e-13);
        EXPECT_LT(
            relDiff(DM(mul(DM(ct(Q.get())).get(), Q.get())).get(), DM(xdmidentity(A->row, A->row)).get()),
            1e-13);
        DMatrix *want = fx->get(std::string(name) + ".qr_r");
        DM Rc(xdmcut(R.get(), 0, want->row, 0, want->col));
        EXPECT_LT(relDiff(Rc.get(), want), 1e-12);
        for (int i = 0; i < R->row; i++)
            for (int j = 0; j < std::min(i, R->col); j++) EXPECT_EQ(std::abs(at(R.get(), i, j)), 0.0);
    }
}

TEST(MatrixQr, TallMatricesStopAtTheLastColumn)
{
    // m > n + 1: only n reflections exist; more would read past the columns.
    std::mt19937 rng(3);
    DM A(randomMatrix(rng, 9, 2, false));
    DM Q(xdmalloc(9, 9)), R(xdmalloc(9, 2));
    ASSERT_EQ(dmqr(A.get(), Q.get(), R.get()), 1);
    EXPECT_LT(relDiff(DM(mul(Q.get(), R.get())).get(), A.get()), 1e-14);
}

TEST(MatrixQr, BlocksOfReflectionsAcrossTheirBoundaries)
{
    // Reflections go in blocks of 32: shapes with one short of, exactly and
    // one past a block of steps (m - 1 of them for a square matrix), and
    // tall and wide ones whose steps end inside a block.
    const int shapes[][2] = {{32, 32}, {33, 33}, {34, 34}, {65, 65}, {66, 66},
                             {80, 33}, {70, 40}, {33, 70}, {40, 100}};
    std::mt19937 rng(21);
    for (auto &s : shapes) {
        int m = s[0], n = s[1];
        SCOPED_TRACE(testing::Message() << m << " x " << n);
        DM A(randomMatrix(rng, m, n, false));
        DM Q(xdmalloc(m, m)), R(xdmalloc(m, n));
        ASSERT_EQ(dmqr(A.get(), Q.get(), R.get()), 1);
        EXPECT_LT(relDiff(DM(mul(Q.get(), R.get())).get(), A.get()), 1e-14);
        EXPECT_LT(relDiff(DM(mul(DM(ct(Q.get())).get(), Q.get())).get(), DM(xdmidentity(m, m)).get()), 1e-14);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < std::min(i, n); j++) ASSERT_EQ(R->data[i][j], 0.0) << i << ", " << j;
        // A Q of another shape takes the reflections as they come: its
        // leading m x m block is the transpose of the square Q.
        DM Qw(xdmalloc(m, m + 2)), Rw(xdmalloc(m, n));
        ASSERT_EQ(dmqr(A.get(), Qw.get(), Rw.get()), 1);
        EXPECT_EQ(relDiff(Rw.get(), R.get()), 0.0);
        DM lead(xdmcut(Qw.get(), 0, m, 0, m));
        EXPECT_LT(relDiff(DM(ct(lead.get())).get(), Q.get()), 1e-14);
        for (int i = 0; i < m; i++) EXPECT_EQ(Qw->data[i][m] + Qw->data[i][m + 1], 0.0);
    }
}

TEST(MatrixHessenberg, ReconstructsAndMatchesScipy)
{
    auto fx = loadFixture("linalg.txt");
    for (const char *name : {"rand5", "hilb6", "sym5", "rand8", "cplx4", "one1"}) {
        SCOPED_TRACE(name);
        DMatrix *A = fx->get(std::string(name) + ".a");
        DMatrix *Q = nullptr;
        DM H(xdmhess(A, &Q));
        DM q(Q);
        EXPECT_LT(relDiff(DM(mul(DM(mul(q.get(), H.get())).get(), DM(ct(q.get())).get())).get(), A), 1e-13);
        for (int i = 2; i < H->row; i++)
            for (int j = 0; j < i - 1; j++) EXPECT_EQ(std::abs(at(H.get(), i, j)), 0.0);
        if (DMatrix *want = fx->get(std::string(name) + ".hess")) {
            EXPECT_LT(relDiff(H.get(), want), 1e-12);
        }
        // Without a transform matrix the same form comes out.
        DM H2(xdmclone(A));
        ASSERT_EQ(dmhess(H2.get(), nullptr), 1);
        EXPECT_EQ(relDiff(H2.get(), H.get()), 0.0);
    }
}

TEST(MatrixBalance, PowersOfTwoAndZeroSums)
{
    DMatrix *D = nullptr;
    DM B(xdmbalance(DM(make(2, 2, {1, 100, 0.01, 1})).get(), &D));
    DM d(D);
    EXPECT_EQ(relDiff(B.get(), DM(make(2, 2, {1, 0.78125, 1.28, 1})).get()), 0.0);
    EXPECT_EQ(d->data[0][0], 128.0);
    EXPECT_EQ(d->data[1][1], 1.0);
    // Triangular and 1 x 1 matrices have zero off-diagonal sums: the
    // balancing must end and leave them alone.
    DM t(make(3, 3, {1, 2, 3, 0, 4, 5, 0, 0, 6}));
    DM tb(xdmclone(t.get())), td(xdmalloc(3, 3));
    EXPECT_EQ(dmbalance(tb.get(), td.get()), 1);
    DM back(mul(DM(mul(td.get(), tb.get())).get(), DM(xdminv(td.get())).get()));
    EXPECT_EQ(relDiff(back.get(), t.get()), 0.0); // exact: powers of two
    DM u(make(2, 2, {1, 0, 0, 2}));
    EXPECT_EQ(dmbalance(u.get(), nullptr), 1);
    DM inf(make(2, 2, {1, INFINITY, 1, 1}));
    EXPECT_EQ(dmbalance(inf.get(), nullptr), 1); // ends
    DM one(make(1, 1, {-7}));
    EXPECT_EQ(dmbalance(one.get(), nullptr), 1);
    EXPECT_EQ(one->data[0][0], -7.0);
}
