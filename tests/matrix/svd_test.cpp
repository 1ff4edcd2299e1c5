// Bidiagonalisation, singular value decomposition and condition numbers.

#include <gtest/gtest.h>

#include "matrix/svd.h"
#include "matrix_helpers.h"

using namespace mtest;

namespace {

// U S V^H of the decomposition of A, checked against A and the reference.
void checkSvd(DMatrix *A, DMatrix *want_sv)
{
    DMatrix *U = nullptr, *V = nullptr;
    DM S(xdmsvd(A, 0, &U, &V, 0));
    DM u(U), v(V);
    ASSERT_NE(S, nullptr);
    EXPECT_LT(relDiff(DM(mul(DM(mul(u.get(), S.get())).get(), DM(ct(v.get())).get())).get(), A), 1e-12);
    EXPECT_LT(relDiff(DM(mul(DM(ct(u.get())).get(), u.get())).get(), DM(xdmidentity(A->row, A->row)).get()),
              1e-12);
    EXPECT_LT(relDiff(DM(mul(DM(ct(v.get())).get(), v.get())).get(), DM(xdmidentity(A->col, A->col)).get()),
              1e-12);
    int k = std::min(A->row, A->col);
    for (int i = 0; i < k; i++) {
        EXPECT_GE(S->data[i][i], 0.0);
        if (i > 0) {
            EXPECT_LE(S->data[i][i], S->data[i - 1][i - 1]);
        }
        if (want_sv != nullptr) {
            EXPECT_NEAR(S->data[i][i], want_sv->data[0][i], 1e-12 * want_sv->data[0][0]);
        }
    }
    for (int i = 0; i < S->row; i++)
        for (int j = 0; j < S->col; j++)
            if (i != j) {
                EXPECT_EQ(std::abs(at(S.get(), i, j)), 0.0);
            }
}

} // namespace

TEST(MatrixSvd, DecompositionsMatchNumpy)
{
    auto fx = loadFixture("linalg.txt");
    for (const std::string &name : fx->order) {
        if (name.size() < 2 || name.substr(name.size() - 2) != ".a") continue;
        SCOPED_TRACE(name);
        std::string base = name.substr(0, name.size() - 2);
        checkSvd(fx->get(name), fx->get(base + ".sv"));
    }
}

TEST(MatrixSvd, RandomShapesRealAndComplex)
{
    std::mt19937 rng(11);
    const int shapes[][2] = {{1, 1}, {1, 4}, {4, 1}, {2, 7}, {7, 2}, {6, 6}, {12, 9}, {9, 12}, {20, 20}};
    for (auto &s : shapes)
        for (bool cx : {false, true}) {
            SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << (cx ? " complex" : " real"));
            DM A(randomMatrix(rng, s[0], s[1], cx));
            checkSvd(A.get(), nullptr);
        }
    // Repeated and zero singular values.
    DM R(make(4, 4, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    checkSvd(R.get(), nullptr);
}

TEST(MatrixSvd, BlocksOfReflectionsAndBandsOfRotations)
{
    // U and V are built from the reflections 32 at a time, and the
    // rotations reach them a band of rows at a time: orders around both.
    const int shapes[][2] = {{31, 31}, {32, 32}, {33, 33}, {34, 34}, {65, 65}, {80, 33}, {33, 80}, {40, 100}};
    std::mt19937 rng(17);
    for (auto &s : shapes) {
        SCOPED_TRACE(testing::Message() << s[0] << " x " << s[1]);
        DM A(randomMatrix(rng, s[0], s[1], false));
        checkSvd(A.get(), nullptr);
        // Without U and V the values are the same to the last bit.
        DMatrix *U = nullptr, *V = nullptr;
        DM S(xdmsvd(A.get(), 0, &U, &V, 0));
        DM u(U), v(V), alone(xdmclone(A.get()));
        ASSERT_EQ(dmsvd(alone.get(), 0, nullptr, nullptr, 0), 1);
        EXPECT_EQ(relDiff(alone.get(), S.get()), 0.0);
    }
}

TEST(MatrixSvd, BidiagonalTransformsLargerThanTheMatrix)
{
    // U and V may have more rows and columns than A needs: their leading
    // blocks take the transforms, the rest stays the identity.
    std::mt19937 rng(19);
    const int m = 40, n = 35;
    DM A(randomMatrix(rng, m, n, false));
    DM B(xdmclone(A.get())), U(xdmalloc(m + 2, m + 3)), V(xdmalloc(n + 1, n + 1));
    ASSERT_EQ(dmbidiag(B.get(), U.get(), V.get()), 1);
    DM u(xdmcut(U.get(), 0, m, 0, m)), v(xdmcut(V.get(), 0, n, 0, n));
    EXPECT_LT(relDiff(DM(mul(DM(mul(u.get(), B.get())).get(), DM(ct(v.get())).get())).get(), A.get()), 1e-13);
    EXPECT_LT(relDiff(DM(mul(DM(ct(u.get())).get(), u.get())).get(), DM(xdmidentity(m, m)).get()), 1e-13);
    for (int i = 0; i < m + 2; i++)
        for (int j = 0; j < m + 3; j++)
            if (i >= m || j >= m) {
                EXPECT_EQ(U->data[i][j], i == j ? 1.0 : 0.0) << i << ", " << j;
            }
    for (int i = 0; i < n + 1; i++)
        for (int j = 0; j < n + 1; j++)
            if (i >= n || j >= n) {
                EXPECT_EQ(V->data[i][j], i == j ? 1.0 : 0.0) << i << ", " << j;
            }
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            if (j != i && j != i + 1) {
                EXPECT_EQ(B->data[i][j], 0.0) << i << ", " << j;
            }
}

TEST(MatrixSvd, NormsAndConditionNumbers)
{
    EXPECT_EQ(dmnorm2(DM(xdmidentity(2, 2)).get()), 1.0);
    DM a(make(2, 2, {1, 1, 0, 1}));
    DM S(xdmclone(a.get()));
    ASSERT_EQ(dmsvd(S.get(), 0, nullptr, nullptr, 0), 1);
    EXPECT_NEAR(S->data[0][0], (1 + std::sqrt(5.0)) / 2, 1e-15);
    EXPECT_NEAR(S->data[1][1], (std::sqrt(5.0) - 1) / 2, 1e-15);
    EXPECT_NEAR(dmcond(a.get()), (3 + std::sqrt(5.0)) / 2, 1e-13);
    EXPECT_EQ(dmcondp(DM(make(2, 2, {1, 2, 2, 4})).get(), 2), 4503599627370496.0);
    EXPECT_EQ(dmcondp(DM(make(2, 2, {1, 2, 2, 4})).get(), 1), 4503599627370496.0);
    DM n(make(2, 2, {1, -2, 3, 4}));
    EXPECT_EQ(dmnorm(n.get(), 3), -1.0);
    EXPECT_EQ(dmnorm(n.get(), 1), 6.0);
    EXPECT_EQ(dmnorm(n.get(), -1), 7.0);
    DM d(make(3, 3, {3, 0, 0, 0, -2, 0, 0, 0, 1e-300}));
    EXPECT_EQ(dmnorm2(d.get()), 3.0); // an already diagonal form, negative entry
    EXPECT_EQ(dmsvsum(d.get(), 0), 5.0);
    EXPECT_NEAR(dmnorm2(DM(make(1, 3, {3, 0, 4})).get()), 5.0, 1e-15); // wide
}

TEST(MatrixSvd, EmptyMatricesAndIterationLimit)
{
    DM e(xdmalloc(0, 3));
    EXPECT_EQ(dmnorm2(e.get()), 0.0);
    DMatrix *U = nullptr, *V = nullptr;
    DM S(xdmsvd(e.get(), 0, &U, &V, 0));
    EXPECT_NE(S, nullptr);
    xdmfree(U), xdmfree(V);
    std::mt19937 rng(5);
    DM A(randomMatrix(rng, 6, 6, false));
    ErrorCapture err;
    EXPECT_EQ(xdmsvd(A.get(), 1, &U, &V, 0), nullptr);
    EXPECT_EQ(U, nullptr);
    EXPECT_EQ(err.take(), "svd: too many iterations: 2\n");
    DM nan(make(2, 2, {1, NAN, 2, 3}));
    EXPECT_EQ(dmnorm2(nan.get()), -1.0); // refused at once, not after 500 k^2 sweeps
    err.take();
    DM B(xdmbidiag(A.get(), nullptr, nullptr));
    EXPECT_EQ(svdbidiag(B.get(), 1, 0, nullptr, nullptr, 0), -1);
}

// The default sweep limit 500 k^2 no longer fits an int at k = 2100; an
// already diagonal matrix of that order still converges at once.
TEST(MatrixSvd, DefaultLimitOfLargeOrders)
{
    const int n = 2100;
    DM A(xdminit(n, n, 0.0));
    for (int i = 0; i < n; i++) A->data[i][i] = i + 1;
    ASSERT_EQ(dmsvdcore(A.get(), 0, nullptr, nullptr, 0), 1);
    EXPECT_EQ(A->data[0][0], n);
    EXPECT_EQ(A->data[n - 1][n - 1], 1.0);
}

// Transforms whose records hold no elements are left alone, whatever
// counts they keep.
TEST(MatrixSvd, TransformsWithoutElements)
{
    DM A(xdmalloc(-3, 2));
    DM U(xdmalloc(-3, 2));
    EXPECT_EQ(dmsvd(A.get(), 0, U.get(), nullptr, 0), 1);
    DMatrix *u = nullptr, *v = nullptr;
    DM S(xdmsvd(A.get(), 0, &u, &v, 0));
    EXPECT_NE(S, nullptr);
    xdmfree(u), xdmfree(v);
}
