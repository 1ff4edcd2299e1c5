// Eigenvalues read from the quasi-triangular form, and its eigenvectors by
// back substitution through its 1 x 1 and 2 x 2 blocks.

#include <complex>
#include <vector>

#include "base/debug.h"
#include "matrix/eigen.h"
#include "matrix/element.h"
#include "matrix/matrix_core.h"
#include "vector/derived.h"
#include "vector/element.h"

using cplx = std::complex<double>;

namespace axmat {
double scaledAbs(double re, double im);

namespace {

// A matrix without an imag array reads as having zero imaginary parts, so the solvers below need a
// single complex code path for real and complex T.
inline cplx tget(const DMatrix *T, int i, int j)
{
    return {T->data[i][j], T->imag != nullptr ? T->imag[i][j] : 0.0};
}
inline cplx vget(const DVector *x, int i) { return {x->data[i], x->imag != nullptr ? x->imag[i] : 0.0}; }
inline void vput(DVector *x, int i, cplx v)
{
    x->data[i] = v.real();
    // The imaginary part is dropped silently when x has no imag array, so a caller that expects a
    // complex result has to allocate it first.
    if (x->imag != nullptr) x->imag[i] = v.imag();
}

// A divisor that (T - lambda I) makes zero, as a repeated eigenvalue does,
// is replaced by a tiny one of the scale of T: the vector then stays finite
// instead of keeping zeros where the substitution stopped.
double smallDivisor(const DMatrix *T, int m)
{
    double s = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++) s = std::max(s, std::abs(tget(T, i, j)));
    // The floor of 1e-300 keeps the scale above zero when the whole leading block is zero.
    return kEpsilon * std::max(s, 1e-300);
}
cplx nonzero(cplx d, double small) { return std::abs(d) < small ? cplx(small, 0) : d; }

bool oneByOne(DMatrix *T, int mp, double tolerance)
{
    if (mp == 0) return true;
    // An exact zero is tested first because the deflation check compares with a strict less-than:
    // with both neighbouring diagonal elements 0, a zero subdiagonal would fail it and be taken
    // for a 2 x 2 block.
    if (std::abs(tget(T, mp, mp - 1)) == 0) return true;
    return dsqrdeflatecheck(T, mp + 1, mp, mp - 1, nullptr, nullptr, tolerance) != 0;
}

// (T - lambda I) x = y on the leading m x m block, complex arithmetic.
int solveQuasi(DMatrix *T, int m, DVector *y, DVector *x, cplx lambda, double tolerance)
{
    // Back substitution from the last row up, so each row uses unknowns that are already solved.
    // With T = [[2, 1], [0, 3]], lambda = 1 and y = (3, 4), x[1] = 4 / 2 = 2 and then x[0] = (3 -
    // 1 * 2) / 1 = 1.
    double small = smallDivisor(T, m);
    for (int mp = m - 1; mp >= 0;) {
        if (oneByOne(T, mp, tolerance)) {
            cplx s = vget(y, mp);
            for (int j = mp + 1; j < m; j++) s -= tget(T, mp, j) * vget(x, j);
            vput(x, mp, s / nonzero(tget(T, mp, mp) - lambda, small));
            mp -= 1;
            continue;
        }
        cplx c = 0, c2 = 0;
        for (int j = mp + 1; j < m; j++)
            c += tget(T, mp - 1, j) * vget(x, j), c2 += tget(T, mp, j) * vget(x, j);
        cplx a = tget(T, mp - 1, mp - 1) - lambda, b = tget(T, mp - 1, mp), c21 = tget(T, mp, mp - 1);
        cplx d = tget(T, mp, mp) - lambda, w = vget(y, mp - 1) - c, z = vget(y, mp) - c2;
        // Rows mp - 1 and mp are coupled by the subdiagonal element and are solved together by
        // Cramer's rule, after the known terms c and c2 have moved to the right side.
        cplx det = nonzero(a * d - b * c21, small);
        vput(x, mp - 1, (d * w - b * z) / det);
        vput(x, mp, (a * z - c21 * w) / det);
        mp -= 2;
    }
    return 1;
}

} // namespace
} // namespace axmat

using namespace axmat;

// Computes -ts / td as -ts conj(td) / |td|^2. For ts = 1 and td = 2i, tds is 4 and the result is 0
// + 0.5i. A divisor of modulus below kEpsilon gives 0 instead of a huge quotient.
void calcQuasiEigenVectorSpecialElement(double *re, double *im, double ts_re, double ts_im, double td_re,
                                        double td_im)
{
    double tds = td_re * td_re + td_im * td_im;
    axDebug(100, "calcQuasiEigenVectorSpecialElement",
            "ts = %f + %fi, td = %f + %fi, tds = %f, sqrt(tds) = %f\n", ts_re, ts_im, td_re, td_im, tds,
            std::sqrt(tds));
    if (std::sqrt(tds) < kEpsilon) {
        *re = 0, *im = 0;
        return;
    }
    *re = (-(ts_re * td_re + ts_im * td_im)) / tds;
    *im = -(ts_im * td_re - ts_re * td_im) / tds;
}

int solveQuasiTriangleLinearEquations(DMatrix *T, int m, DVector *y, DVector *x, double lambda,
                                      double tolerance)
{
    if (T == nullptr || y == nullptr || x == nullptr) return 0;
    return solveQuasi(T, m, y, x, lambda, tolerance);
}

int solveQuasiTriangleLinearEquationsCplx(DMatrix *T, int m, DVector *y, DVector *x, double lambda_re,
                                          double lambda_im, double tolerance)
{
    if (T == nullptr || y == nullptr || x == nullptr || x->imag == nullptr) return 0;
    return solveQuasi(T, m, y, x, cplx(lambda_re, lambda_im), tolerance);
}

int solve2x2LinearEquationsCplx(DMatrix *T, int row, int col, double *x1_re, double *x1_im, double *x2_re,
                                double *x2_im, double lambda_re, double lambda_im, double y1_re, double y1_im,
                                double y2_re, double y2_im)
{
    cplx l(lambda_re, lambda_im), y1(y1_re, y1_im), y2(y2_re, y2_im);
    cplx a11 = tget(T, row, col) - l, a12 = tget(T, row, col + 1), a21 = tget(T, row + 1, col);
    cplx a22 = tget(T, row + 1, col + 1) - l;
    cplx det = a11 * a22 - a12 * a21;
    // A singular system returns 0 and leaves the four outputs unwritten; unlike solveQuasi, no
    // small divisor is put in its place.
    if (det == 0.0) return 0;
    cplx x1 = (a22 * y1 - a12 * y2) / det, x2 = (a11 * y2 - a21 * y1) / det;
    *x1_re = x1.real(), *x1_im = x1.imag(), *x2_re = x2.real(), *x2_im = x2.imag();
    return 1;
}

// Forms x = Q y when both are given, otherwise works on x as it stands, then scales x to unit
// length. y must be a different vector from x, because all of y is read again for every row
// written.
void normalizeEigenVector(DMatrix *Q, DVector *y, DVector *x, int flag)
{
    if (x == nullptr) return;
    if (Q != nullptr && y != nullptr) {
        if ((Q->imag != nullptr || y->imag != nullptr) && x->imag == nullptr) dvialloc(x);
        int rows = std::min(Q->row, x->length), cols = std::min(Q->col, y->length);
        for (int i = 0; i < rows; i++) {
            cplx s = 0;
            for (int j = 0; j < cols; j++) s += tget(Q, i, j) * vget(y, j);
            vput(x, i, s);
        }
    }
    double a = 0;
    int top = 0;
    double topv = -1;
    for (int i = 0; i < x->length; i++) {
        double m2 = std::norm(vget(x, i));
        a += m2;
        if (m2 > topv) topv = m2, top = i;
    }
    a = std::sqrt(a);
    // A zero vector is divided by 1e-10 and so stays zero instead of turning into NaN.
    if (a == 0) a = 1e-10;
    if (flag == 0 && x->imag != nullptr) {
        cplx xt = vget(x, top);
        double theta = xt != 0.0 ? std::atan2(xt.imag(), xt.real()) : 0.0;
        // One factor scales to unit length and turns the phase so that the largest element becomes
        // real and positive, which fixes the otherwise free phase. For (3i, 4i), a = 5 and theta =
        // pi/2 give (0.6, 0.8).
        cplx f = std::polar(1.0 / a, -theta);
        for (int i = 0; i < x->length; i++) vput(x, i, vget(x, i) * f);
        // Clears the rounding residue the rotation leaves in an element that is real by
        // construction.
        x->imag[top] = 0;
        return;
    }
    for (int i = 0; i < x->length; i++) vput(x, i, vget(x, i) / a);
}

// Here k is the lower row of the 2 x 2 block, so k must be at least 1. The block's two elements
// are fixed first, then rows 0 .. k - 2 follow from them; elements below k stay 0.
void calcQuasiEigenVector(DMatrix *T, DMatrix *Q, int k, DVector *work, DVector *eigvec, double lambda_re,
                          double lambda_im, double tolerance)
{
    int n = work->length;
    if (work->imag == nullptr) dvialloc(work);
    for (int i = 0; i < n; i++) work->data[i] = work->imag[i] = 0;
    cplx l(lambda_re, lambda_im);
    cplx t22 = tget(T, k - 1, k - 1) - l, t33 = tget(T, k, k) - l;
    double re, im;
    // One block element is set to 1 and the other follows from one row of (T - lambda I) v = 0.
    // The upper row divides by t22; when that is near zero, the lower row is used and divides by
    // t33.
    if (std::abs(t22) < kEpsilon) {
        vput(work, k - 1, 1.0);
        cplx ts = tget(T, k, k - 1);
        calcQuasiEigenVectorSpecialElement(&re, &im, ts.real(), ts.imag(), t33.real(), t33.imag());
        vput(work, k, cplx(re, im));
    } else {
        vput(work, k, 1.0);
        cplx ts = tget(T, k - 1, k);
        calcQuasiEigenVectorSpecialElement(&re, &im, ts.real(), ts.imag(), t22.real(), t22.imag());
        vput(work, k - 1, cplx(re, im));
    }
    if (eigvec->imag == nullptr) dvialloc(eigvec);
    // The columns of the block move to the right side; eigvec serves as scratch space for it until
    // the result is written.
    for (int i = 0; i + 1 < k; i++)
        vput(eigvec, i, -(tget(T, i, k - 1) * vget(work, k - 1) + tget(T, i, k) * vget(work, k)));
    solveQuasi(T, k - 1, eigvec, work, l, tolerance);
    if (Q == nullptr)
        for (int i = 0; i < n; i++) vput(eigvec, i, vget(work, i));
    normalizeEigenVector(Q, work, eigvec, 0);
}

void calcEigenVectors(DMatrix *T, DMatrix *Q, DVector *e, int k, DVector *y, int pair, int conjugate,
                      DVectors *list, double tolerance)
{
    int n = T->row;
    auto zeros = [&](bool cx) {
        DVector *v = cx ? xdvrialloc(n) : xdvalloc(n);
        for (int i = 0; i < n; i++) vput(v, i, 0.0);
        return v;
    };
    if (pair) {
        list->vector[k] = zeros(true);
        calcQuasiEigenVector(T, Q, k, y, list->vector[k], e->data[k], e->imag[k], tolerance);
        // T is real for such a pair, so the vector of the conjugate eigenvalue is the conjugate
        // vector and needs no second solve.
        if (conjugate) {
            list->vector[k - 1] = xdvconj(list->vector[k]);
        } else {
            list->vector[k - 1] = zeros(true);
            calcQuasiEigenVector(T, Q, k, y, list->vector[k - 1], e->data[k - 1], e->imag[k - 1], tolerance);
        }
        return;
    }
    bool cx = T->imag != nullptr;
    DVector *x = list->vector[k] = zeros(cx);
    if (cx && y->imag == nullptr) dvialloc(y);
    if (e->length == 1) {
        x->data[0] = 1;
        return;
    }
    cplx lambda = vget(e, k);
    if (k > 0) {
        // With x[k] = -1, the rows above k of (T - lambda I) x = 0 become a system whose right
        // side is column k of T. For T = [[1, 2], [0, 3]] and k = 1, x[0] = 2 / (1 - 3) = -1,
        // giving (-1, -1).
        for (int i = 0; i < k; i++) vput(y, i, tget(T, i, k));
        solveQuasi(T, k, y, x, lambda, tolerance);
    }
    x->data[k] = -1;
    DVector *copy = xdvclone(x);
    normalizeEigenVector(Q, copy, x, cx ? 0 : 1);
    xdvfree(copy);
}

DVector *xdmeigdsqr(DMatrix *A, int max_iterations, DVectors **eigenvectors, double tolerance)
{
    if (eigenvectors != nullptr) *eigenvectors = nullptr;
    if (A == nullptr || A->row != A->col) return nullptr;
    // Written as a negated comparison so that NaN also gets the default.
    if (!(tolerance > 0)) tolerance = 1e-12;
    int n = A->row;
    DMatrix *T, *Q = nullptr;
    if (n < 2) {
        T = xdmclone(A);
    } else {
        int converged = 0;
        T = xdmdsqrloopex(A, max_iterations, eigenvectors != nullptr ? &Q : nullptr, tolerance, &converged);
        if (!converged) {
            xdmfree(T), xdmfree(Q);
            return nullptr;
        }
    }
    int len = std::max(std::min(T->row, T->col), 0);
    DVector *e = xdvalloc(len);
    if (T->imag != nullptr) dvialloc(e);
    for (int i = 0; i < len; i++) vput(e, i, tget(T, i, i));
    DVectors *list = nullptr;
    DVector *y = nullptr;
    if (eigenvectors != nullptr) {
        list = *eigenvectors = xdvsalloc(len);
        y = T->imag != nullptr ? xdvrialloc(std::max(n, 1)) : xdvalloc(std::max(n, 1));
        y->length = n;
    }
    for (int k = 0; k < len; k++) {
        axDebug(100, "xdmeigdsqr", "k = %ld, tolerance = %g\n", static_cast<long>(k), tolerance);
        int pair = 0, conjugate = 0;
        // Only a real matrix keeps 2 x 2 blocks: its complex conjugate pairs.
        if (T->imag == nullptr && k + 1 < len && T->data[k + 1][k] != 0) {
            pair = 1, conjugate = 1;
            double b, c;
            // A view on the rows of T, not a copy, sized so that its trailing 2 x 2 is the block
            // at k, k + 1. It owns nothing and must not be freed.
            DMatrix sub{k + 2, k + 2, T->data, nullptr};
            dsqrpolyreal(&sub, k + 2, &b, &c, nullptr);
            if (e->imag == nullptr) {
                dvialloc(e);
                for (int i = 0; i < len; i++) e->imag[i] = 0;
            }
            // The roots of z^2 + b z + c are sigma +- i omega: b = -2 and c = 5 give 1 +- 2i.
            // Clamping at 0 keeps a slightly negative rounding result from becoming NaN.
            double sigma = -b / 2, omega = std::sqrt(std::max(c - sigma * sigma, 0.0));
            axDebug(10, "xdmeigdsqr", "sigma = %f + %fi\n", sigma, omega);
            vput(e, k, cplx(sigma, omega));
            vput(e, k + 1, cplx(sigma, -omega));
            // Moves k to the lower row of the block, which is what calcEigenVectors expects for a
            // pair, and makes the loop skip that row.
            k++;
        }
        if (list != nullptr) {
            if (pair && y->imag == nullptr) dvialloc(y);
            calcEigenVectors(T, Q, e, k, y, pair, conjugate, list, tolerance);
        }
    }
    axDebug(80, "xdmeigdsqr", "loop done: k = %ld, e->length = %ld\n", static_cast<long>(len),
            static_cast<long>(e->length));
    xdmfree(T), xdmfree(Q);
    if (y != nullptr) xdvfree(y);
    return e;
}
