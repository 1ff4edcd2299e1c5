// Eigenvalues, polynomial roots and eigenvectors.

#include <gtest/gtest.h>

#include "matrix/eigen.h"
#include "matrix/house.h"
#include "matrix_helpers.h"

using namespace mtest;

namespace {

// These tests check eigenvalues, polynomial roots and eigenvectors in two ways: against stored
// reference values, and by identities the results must satisfy, such as A v = lambda v or A Q = Q
// T. Matrices come from the fixture files, from generators with fixed seeds, or from small
// literals worked out by hand. Where the order of the results is not part of the contract they are
// compared as sets. Results go straight into owning wrappers, and eigenvector lists handed back
// through a pointer are wrapped right after the call, so an assertion that returns early still
// frees them.
struct ListDeleter {
    void operator()(DVectors *l) const { xdvsfree(l); }
};
using DL = std::unique_ptr<DVectors, ListDeleter>;

// Coefficients run from the highest power down, so {2, -4} is 2z - 4. The temporary vector lives
// until the end of the full expression, which is long enough for the call that reads it.
DV roots(const std::vector<double> &p) { return DV(xdvroots(DV(vec(p)).get(), 0)); }

// |A v - lambda v| for every eigenpair, relative to the size of A.
void checkEigenpairs(DMatrix *A, double tol)
{
    DVectors *list = nullptr;
    DV e(xdmeigdsqr(A, 0, &list, 0));
    DL l(list);
    // A fatal assertion leaves only this helper; the calling test goes on with its next matrix.
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(l->num_vector, A->row);
    // The floor of 1 keeps the bound above zero: for the zero matrix tol * scale would otherwise
    // be 0, and EXPECT_LT would fail even with an exact residual of 0.
    double scale = std::max(1.0, dmfnorm(A));
    for (int k = 0; k < e->length; k++) {
        DVector *v = l->vector[k];
        ASSERT_NE(v, nullptr);
        double norm = 0;
        // std::norm is the squared magnitude, so the sum is the squared length, which is 1 exactly
        // when the length is 1.
        for (int i = 0; i < v->length; i++) norm += std::norm(at(v, i));
        EXPECT_NEAR(norm, 1.0, 1e-12);
        DV av(xdvmvtimes(A, v));
        for (int i = 0; i < A->row; i++)
            EXPECT_LT(std::abs(at(av.get(), i) - at(e.get(), k) * at(v, i)), tol * scale) << "k = " << k;
    }
}

} // namespace

TEST(MatrixEigen, EigenvaluesMatchNumpy)
{
    auto fx = loadFixture("linalg.txt");
    for (const std::string &name : fx->order) {
        // The length test comes first because size() - 4 would wrap around for a shorter name and
        // make substr throw. An entry "x.eig" holds the eigenvalues expected for the matrix "x.a".
        if (name.size() < 4 || name.substr(name.size() - 4) != ".eig") continue;
        SCOPED_TRACE(name);
        DMatrix *A = fx->get(name.substr(0, name.size() - 4) + ".a");
        DV e(xdmeigdsqr(A, 0, nullptr, 0));
        ASSERT_NE(e, nullptr);
        std::string why;
        EXPECT_TRUE(sameSet(values(e.get()), rowValues(fx->get(name)), 1e-9, &why)) << why;
    }
}

TEST(MatrixEigen, RandomSymmetricMatricesKeepTheirInvariants)
{
    // Without the Hessenberg reduction most of these come out wrong.
    std::mt19937 rng(7);
    for (int t = 0; t < 50; t++) {
        DM G(randomMatrix(rng, 5, 5, false));
        DM A(xdmtrans(G.get()));
        dmpaste(A.get(), 0, 0, G.get(), 0, 0, 1); // A = G^T + G
        DV e(xdmeigdsqr(A.get(), 0, nullptr, 0));
        ASSERT_NE(e, nullptr);
        // The eigenvalues of a matrix add up to its trace. For a real symmetric matrix they are
        // also real, and their squares add up to the squared Frobenius norm, so no reference
        // values are needed.
        double trace = 0, sum = 0, sq = 0, im = 0;
        for (int i = 0; i < 5; i++) trace += A->data[i][i];
        for (int i = 0; i < 5; i++) {
            sum += e->data[i], sq += e->data[i] * e->data[i];
            // A missing imaginary part counts as all real, so the check accepts either no array or
            // an array of zeros.
            if (e->imag != nullptr) im = std::max(im, std::fabs(e->imag[i]));
        }
        EXPECT_NEAR(sum, trace, 1e-12 * dmfnorm(A.get()));
        EXPECT_NEAR(sq, dmfnorm(A.get()) * dmfnorm(A.get()), 1e-11 * sq);
        EXPECT_EQ(im, 0.0);
    }
}

TEST(MatrixEigen, RootsOfRandomPolynomialsMatchNumpy)
{
    auto fx = loadFixture("roots.txt");
    int checked = 0;
    for (int i = 0; i < 200; i++) {
        DMatrix *p = fx->get("p" + std::to_string(i) + ".p");
        ASSERT_NE(p, nullptr);
        DV pv(xdvalloc(p->col));
        // The fixture keeps each polynomial as the first row of a matrix, while the root finder
        // takes a vector.
        for (int j = 0; j < p->col; j++) pv->data[j] = p->data[0][j];
        DV r(xdvroots(pv.get(), 0));
        ASSERT_NE(r, nullptr) << "polynomial " << i;
        std::string why;
        EXPECT_TRUE(sameSet(values(r.get()), rowValues(fx->get("p" + std::to_string(i) + ".r")), 1e-9, &why))
            << "polynomial " << i << ": " << why;
        checked++;
    }
    EXPECT_EQ(checked, 200);
}

TEST(MatrixEigen, SmallAndSpecialPolynomials)
{
    DV r1 = roots({2, -4}); // degree 1: its companion has zero off-diagonal sums
    ASSERT_NE(r1, nullptr);
    ASSERT_EQ(r1->length, 1);
    EXPECT_NEAR(r1->data[0], 2.0, 1e-15);
    DV r2 = roots({1, -3, 2});
    EXPECT_TRUE(sameSet(values(r2.get()), {2.0, 1.0}, 1e-14));
    DV r3 = roots({1, 0, 1});
    EXPECT_TRUE(sameSet(values(r3.get()), {cplx(0, 1), cplx(0, -1)}, 1e-15));
    // A leading zero coefficient lowers the degree: 0z^2 + z - 2 has the single root 2.
    DV r4 = roots({0, 1, -2});
    ASSERT_EQ(r4->length, 1);
    EXPECT_NEAR(r4->data[0], 2.0, 1e-15);
    // A trailing zero coefficient is a root at 0: z^2 - z = z(z - 1).
    DV r5 = roots({1, -1, 0});
    EXPECT_TRUE(sameSet(values(r5.get()), {1.0, 0.0}, 1e-15));
    // The zero polynomial gives null, unlike a nonzero constant, which gives an empty vector.
    EXPECT_EQ(roots({0, 0}), nullptr);
    DV r10 = roots({1, 0}); // z: one root at 0, not two
    ASSERT_EQ(r10->length, 1);
    EXPECT_EQ(r10->data[0], 0.0);
    DV r11 = roots({0, 5}); // a constant has no roots
    ASSERT_NE(r11, nullptr);
    EXPECT_EQ(r11->length, 0);
    DV r6 = roots({1, -2, 1}); // a double root splits by about sqrt(eps) at most
    EXPECT_TRUE(sameSet(values(r6.get()), {1.0, 1.0}, 1e-7));
    DV r7 = roots({1, -6, 11, -6}); // a 2 x 2 block with two real roots
    EXPECT_TRUE(sameSet(values(r7.get()), {1.0, 2.0, 3.0}, 1e-12));
    DV r8 = roots({1, 0, 0, 0, -1}); // roots of unity
    EXPECT_TRUE(sameSet(values(r8.get()), {1.0, -1.0, cplx(0, 1), cplx(0, -1)}, 1e-13));
    DV r9 = roots({1, -10, 35, -50, 24});
    EXPECT_TRUE(sameSet(values(r9.get()), {1.0, 2.0, 3.0, 4.0}, 1e-11));
}

TEST(MatrixEigen, ComplexPolynomials)
{
    // The first list holds the real parts and the second the imaginary ones, so the coefficients
    // are 1, -3i and -2: minus the sum i + 2i, and the product i * 2i.
    DV p(vec({1, 0, -2}, {0, -3, 0})); // (z - i)(z - 2i)
    DV r(xdvroots(p.get(), 0));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(sameSet(values(r.get()), {cplx(0, 1), cplx(0, 2)}, 1e-13));
}

TEST(MatrixEigen, OneDoubleShiftStepIsASimilarity)
{
    std::mt19937 rng(17);
    for (bool cx : {false, true}) {
        DM A(randomMatrix(rng, 6, 6, cx));
        // H0 stays untouched as the reference, since the step overwrites its own copy in H.
        DM H0(xdmhess(A.get(), nullptr));
        DM H(xdmclone(H0.get()));
        DM Q(cx ? xdmrialloc(6, 6) : xdmalloc(6, 6));
        dmidentity(Q.get());
        DV v(cx ? xdvrialloc(3) : xdvalloc(3));
        // Starting from -1 shows whether the step wrote the flag at all.
        int nonreal = -1;
        dsqrstep(H.get(), Q.get(), 6, nullptr, v.get(), nullptr, &nonreal);
        v->length = 3;
        EXPECT_NE(nonreal, -1);
        // With Q started as the identity, H = Q^-1 H0 Q is the same as H0 Q = Q H, which can be
        // checked without inverting Q.
        EXPECT_LT(relDiff(DM(mul(H0.get(), Q.get())).get(), DM(mul(Q.get(), H.get())).get()), 1e-13);
        // The step must restore Hessenberg form with stored zeros below the first subdiagonal, not
        // small rounding residues, hence the exact comparison.
        for (int i = 2; i < 6; i++)
            for (int j = 0; j < i - 1; j++) EXPECT_EQ(std::abs(at(H.get(), i, j)), 0.0);
    }
}

TEST(MatrixEigen, IterationLimitIsReported)
{
    std::mt19937 rng(9);
    DM A(randomMatrix(rng, 8, 8, false));
    ErrorCapture err;
    // The second argument limits the iterations. One is too few for this 8 x 8 matrix, so the
    // result is null and a message is written. Calls elsewhere pass 0 and expect full results, so
    // 0 does not mean no iterations.
    EXPECT_EQ(xdmeigdsqr(A.get(), 1, nullptr, 0), nullptr);
    EXPECT_NE(err.take().find("no convergence"), std::string::npos);
    // Starts at 1 so that the 0 below must come from the call. Unlike the eigenvalue function,
    // this one still returns its unfinished matrix.
    int converged = 1;
    DM T(xdmdsqrloopex(A.get(), 1, nullptr, 0, &converged));
    EXPECT_EQ(converged, 0);
    EXPECT_NE(T, nullptr);
    DM one(make(1, 1, {5}));
    DV e(xdmeigdsqr(one.get(), 0, nullptr, 0));
    ASSERT_EQ(e->length, 1);
    EXPECT_EQ(e->data[0], 5.0);
}

TEST(MatrixEigen, SchurFormAndTransform)
{
    std::mt19937 rng(21);
    for (bool cx : {false, true}) {
        DM A(randomMatrix(rng, 7, 7, cx));
        DMatrix *Q = nullptr;
        DM T(xdmdsqrloop(A.get(), 0, &Q, 0));
        // The transform comes back through a raw pointer, and q takes ownership of it.
        DM q(Q);
        EXPECT_LT(relDiff(DM(mul(A.get(), q.get())).get(), DM(mul(q.get(), T.get())).get()), 1e-12);
        for (int i = 2; i < 7; i++)
            for (int j = 0; j < i - 1; j++) EXPECT_EQ(std::abs(at(T.get(), i, j)), 0.0);
        for (int i = 0; i + 2 < 7; i++) // no two subdiagonals in a row
            EXPECT_TRUE(T->data[i + 1][i] == 0 || T->data[i + 2][i + 1] == 0);
        if (cx) {
            // A real matrix may keep 2 x 2 blocks for conjugate pairs, but a complex one must come
            // out fully triangular.
            for (int i = 0; i + 1 < 7; i++) EXPECT_EQ(std::abs(at(T.get(), i + 1, i)), 0.0);
        }
    }
}

TEST(MatrixEigenvectors, RandomRealAndComplexMatrices)
{
    std::mt19937 rng(33);
    for (int t = 0; t < 50; t++) {
        // Sizes run through 1 to 12 and odd t gives a complex matrix: t = 0 is a real 1 x 1, t =
        // 13 a complex 2 x 2.
        int n = 1 + t % 12;
        DM A(randomMatrix(rng, n, n, t % 2 == 1));
        SCOPED_TRACE(testing::Message() << "matrix " << t << ", n = " << n);
        checkEigenpairs(A.get(), 1e-10);
    }
    auto fx = loadFixture("linalg.txt");
    for (const char *name : {"sym5", "hilb6", "sing3", "herm3"}) {
        SCOPED_TRACE(name);
        checkEigenpairs(fx->get(std::string(name) + ".a"), 1e-10);
    }
}

TEST(MatrixEigenvectors, QuasiTriangularForms)
{
    DM T(make(2, 2, {1, 2, 0, 3}));
    DVectors *list = nullptr;
    DV e(xdmeigdsqr(T.get(), 0, &list, 0));
    DL l(list);
    ASSERT_EQ(e->length, 2);
    // The eigenvalues are 1 and 3 in either order, so the index of 3 is looked up. Its vector
    // solves -2x + 2y = 0, so both elements are equal, 1/sqrt(2) at unit length, with the sign
    // left free.
    int k3 = std::fabs(e->data[0] - 3) < 1e-12 ? 0 : 1;
    DVector *v = l->vector[k3];
    EXPECT_NEAR(std::fabs(v->data[0]), 1 / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(v->data[0], v->data[1], 1e-15);

    DM R(make(2, 2, {0, -1, 1, 0}));
    // The first list already belongs to l, so the pointer is cleared before it is used again.
    list = nullptr;
    DV er(xdmeigdsqr(R.get(), 0, &list, 0));
    DL lr(list);
    ASSERT_NE(er->imag, nullptr);
    EXPECT_EQ(at(er.get(), 0), cplx(0, 1));
    EXPECT_EQ(at(er.get(), 1), cplx(0, -1));
    double h = 1 / std::sqrt(2.0);
    // For -i the vector is (1, i)/sqrt(2): the matrix maps (1, i) to (-i, 1), which is -i times
    // (1, i). The vector for +i is its conjugate.
    EXPECT_LT(std::abs(at(lr->vector[1], 0) - cplx(h, 0)), 1e-15);
    EXPECT_LT(std::abs(at(lr->vector[1], 1) - cplx(0, h)), 1e-15);
    EXPECT_EQ(at(lr->vector[0], 1), std::conj(at(lr->vector[1], 1)));
}

// A window whose elements are all zero has no scale for the deflation test;
// its zero subdiagonal must still split it instead of iterating to the limit.
TEST(MatrixEigenvectors, ZeroAndDegenerateMatrices)
{
    struct Case {
        int n;
        std::vector<double> re, im;
    };
    // The second case is zero with an explicit imaginary part, so it enters as a complex matrix.
    // {1, 1, 0, 1} and the triangular case with a diagonal of ones have fewer independent
    // eigenvectors than rows; the check still holds because it tests each pair alone and does not
    // ask for independence.
    const std::vector<Case> cases = {
        {3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, {}},
        {3, {2, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {2, {1, 1, 0, 1}, {}},
        {3, {1, 2, 3, 0, 1, 4, 0, 0, 1}, {}},
        {4, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 3}, {}},
    };
    for (const Case &c : cases) {
        DM A(make(c.n, c.n, c.re, c.im));
        SCOPED_TRACE(c.n);
        checkEigenpairs(A.get(), 1e-12);
    }
    DM Z(xdminit(5, 5, 0.0));
    DV e(xdmeigdsqr(Z.get(), 0, nullptr, 0));
    ASSERT_NE(e, nullptr);
    for (int k = 0; k < 5; k++) EXPECT_EQ(e->data[k], 0.0);
    // z^3 must give all three roots at 0, not one for the repeated value.
    DV r(xdvroots(DV(vec({1, 0, 0, 0})).get(), 0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->length, 3);
}
