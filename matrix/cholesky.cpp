// Cholesky factoring, solves and inverses.

#include "matrix/cholesky.h"

#include <complex>
#include <vector>

#include "base/debug.h"
#include "matrix/matrix_core.h"

using cplx = std::complex<double>;

namespace axmat {
namespace {

// Factors a symmetric or Hermitian positive-definite matrix into triangular form and uses the
// factor to solve systems and build inverses. Real and complex input share the same code: a null
// imaginary array reads as zero and is never written. The array-level functions feed factor and
// solve, and the record-level functions check shapes, supply imaginary parts and then call the
// array-level ones. Results are 1 or 0, or a new record and null in the allocating forms, which
// free their partial result on failure.
inline cplx get(double **re, double **im, int i, int j) { return {re[i][j], im != nullptr ? im[i][j] : 0.0}; }
inline void put(double **re, double **im, int i, int j, cplx v)
{
    re[i][j] = v.real();
    if (im != nullptr) im[i][j] = v.imag();
}

// Lower: L[i][j] for j <= i; upper: U[j][i] (the same numbers, conjugated).
// One routine does both through the element accessor of the factor.
int factor(int n, double **fr, double **fi, double **ar, double **ai, bool upper)
{
    // Reads the factor as if it were lower: f(i, j) is L[i][j], or the conjugate of U[j][i], so
    // the loops below serve both forms.
    auto f = [&](int i, int j) { return upper ? std::conj(get(fr, fi, j, i)) : get(fr, fi, i, j); };
    auto setf = [&](int i, int j, cplx v) {
        if (upper)
            put(fr, fi, j, i, std::conj(v));
        else
            put(fr, fi, i, j, v);
    };
    // Row i needs just the finished rows above it. With A = [[4, 2], [2, 5]]: L00 = 2, L10 = 2 / 2
    // = 1, then s = 5 - 1 = 4 and L11 = 2. A position of A is read before the same position of the
    // factor is written, so the factor may overwrite A.
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < i; j++) {
            // Upper form: U[j][i] from A[j][i]; lower form: L[i][j] from A[i][j].
            cplx a = upper ? std::conj(get(ar, ai, j, i)) : get(ar, ai, i, j);
            for (int k = 0; k < j; k++) a -= f(i, k) * std::conj(f(j, k));
            // The diagonal was stored as a real square root, so its real part is the whole
            // divisor.
            setf(i, j, a / f(j, j).real());
        }
        double s = ar[i][i];
        for (int k = 0; k < i; k++) s -= std::norm(f(i, k));
        // A pivot of zero or less means that A is not positive definite. Rows before i are already
        // written when 0 is returned.
        if (s <= 0) {
            axWarning(ai != nullptr ? "Cholesky decomposition: sr <= 0\n"
                                    : "Cholesky decomposition: s <= 0\n");
            return 0;
        }
        setf(i, i, cplx(std::sqrt(s), 0));
    }
    return 1;
}

// Forward then backward substitution with the factor T (lower: L then L^H;
// upper: U^H then U), dividing by the real diagonal.
int solve(int n, double **tr, double **ti, const cplx *b, bool lower, cplx *x)
{
    auto low = [&](int i, int j) { return lower ? get(tr, ti, i, j) : std::conj(get(tr, ti, j, i)); };
    // This pass visits the whole diagonal, so the backward pass can divide without testing for
    // zero again.
    for (int i = 0; i < n; i++) {
        double d = tr[i][i];
        if (d == 0) return 0;
        cplx s = b[i];
        for (int j = 0; j < i; j++) s -= low(i, j) * x[j];
        x[i] = s / d;
    }
    // For L = [[2, 0], [1, 2]] and b = (8, 12) the forward pass leaves (4, 4); here x1 = 4 / 2 = 2
    // and x0 = (4 - 1 * 2) / 2 = 1.
    for (int i = n - 1; i >= 0; i--) {
        cplx s = x[i];
        for (int j = i + 1; j < n; j++) s -= std::conj(low(j, i)) * x[j];
        x[i] = s / tr[i][i];
    }
    return 1;
}

bool square(DMatrix *A) { return A != nullptr && A->row == A->col; }

} // namespace
} // namespace axmat

using namespace axmat;

int chollower(int n, double **L, double **A) { return factor(n, L, nullptr, A, nullptr, false); }
int chollowercplx(int n, double **Lr, double **Li, double **Ar, double **Ai)
{
    return factor(n, Lr, Li, Ar, Ai, false);
}
int cholupper(int n, double **U, double **A) { return factor(n, U, nullptr, A, nullptr, true); }
int choluppercplx(int n, double **Ur, double **Ui, double **Ar, double **Ai)
{
    return factor(n, Ur, Ui, Ar, Ai, true);
}

int cholbackcplx(int n, double **tr, double **ti, const double *br, const double *bi, int lower, double *xr,
                 double *xi)
{
    if (n <= 0) return 1; // nothing to solve (a count below 0 is kept by the records)
    std::vector<cplx> b(n), x(n);
    for (int i = 0; i < n; i++) b[i] = {br[i], bi != nullptr ? bi[i] : 0.0};
    if (!solve(n, tr, ti, b.data(), lower != 0, x.data())) return 0;
    // Copied after the solve has succeeded, so the output keeps its old contents on failure and
    // may be the same array as b.
    for (int i = 0; i < n; i++) xr[i] = x[i].real(), xi[i] = x[i].imag();
    return 1;
}

int cholback(int n, double **T, const double *b, int lower, double *x)
{
    if (n <= 0) return 1;
    // Takes the imaginary parts, which are zero for real operands and are dropped.
    std::vector<double> xi(n);
    return cholbackcplx(n, T, nullptr, b, nullptr, lower, x, xi.data());
}

// Solves for one unit vector per column. X must not be T, because column 0 is stored before the
// next solve reads the factor again.
int cholinv(DMatrix *X, DMatrix *T, int lower)
{
    int n = T->row;
    if (n <= 0) return 1;
    std::vector<cplx> e(n), x(n);
    for (int c = 0; c < n; c++) {
        std::fill(e.begin(), e.end(), cplx(0));
        e[c] = 1;
        if (!solve(n, T->data, T->imag, e.data(), lower != 0, x.data())) return 0;
        for (int j = 0; j < n; j++) {
            X->data[j][c] = x[j].real();
            if (X->imag != nullptr) X->imag[j][c] = x[j].imag();
        }
    }
    return 1;
}

int dmcholesky(DMatrix *L, DMatrix *A, int form)
{
    if (L == nullptr || !square(A) || L->row != A->row || L->col != A->col) return 0;
    int n = A->row;
    if (n <= 0) return 1;
    if (A->imag == nullptr)
        return form == 1 ? chollower(n, L->data, A->data) : cholupper(n, L->data, A->data);
    // A complex A needs somewhere to put the imaginary half of the factor.
    if (L->imag == nullptr) newImag(L);
    return form == 1 ? chollowercplx(n, L->data, L->imag, A->data, A->imag)
                     : choluppercplx(n, L->data, L->imag, A->data, A->imag);
}

// A 0 x 0 matrix gives an empty factor.
DMatrix *xdmcholesky(DMatrix *A, int form)
{
    if (!square(A)) return nullptr;
    DMatrix *L = allocMatrix<DMatrix>(A->row, A->col, A->imag != nullptr);
    // The factoring writes one triangle, so the other has to be zeroed here.
    clearPart(L, L->data);
    clearPart(L, L->imag);
    if (dmcholesky(L, A, form)) return L;
    xdmfree(L);
    return nullptr;
}

int dvmcholback(DVector *x, DMatrix *T, DVector *b, int lower)
{
    if (x == nullptr || !square(T) || b == nullptr || b->length != T->row || x->length != T->row) return 0;
    if (T->imag != nullptr || b->imag != nullptr) {
        // A complex operand makes the solution complex, and cholbackcplx writes through x->imag
        // without a test.
        if (x->imag == nullptr) dvialloc(x);
        return cholbackcplx(T->row, T->data, T->imag, b->data, b->imag, lower, x->data, x->imag);
    }
    return cholback(T->row, T->data, b->data, lower, x->data);
}

DVector *xdvmcholback(DMatrix *T, DVector *b, int lower)
{
    if (!square(T) || b == nullptr || b->length != T->row) return nullptr;
    DVector *x = T->imag != nullptr || b->imag != nullptr ? xdvrialloc(T->row) : xdvalloc(T->row);
    if (dvmcholback(x, T, b, lower)) return x;
    xdvfree(x);
    return nullptr;
}

int dmcholinv(DMatrix *X, DMatrix *T, int lower)
{
    if (X == nullptr || !square(T) || X->row != T->row || X->col != T->col) return 0;
    // Without this, cholinv would drop the imaginary parts of the inverse.
    if (T->imag != nullptr && X->imag == nullptr) newImag(X);
    return cholinv(X, T, lower);
}

DMatrix *xdmcholinv(DMatrix *T, int lower)
{
    if (!square(T)) return nullptr;
    DMatrix *X = allocMatrix<DMatrix>(T->row, T->col, T->imag != nullptr);
    if (cholinv(X, T, lower)) return X;
    xdmfree(X);
    return nullptr;
}
