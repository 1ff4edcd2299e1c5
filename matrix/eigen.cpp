// Eigenvalues by the double-shift QR iteration, companion matrices and
// polynomial roots.

#include "matrix/eigen.h"

#include <complex>
#include <vector>

#include "base/debug.h"
#include "matrix/element.h"
#include "matrix/house.h"
#include "matrix/matrix_core.h"
#include "vector/element.h"

using cplx = std::complex<double>;

namespace axmat {
// Finds eigenvalues by reducing a matrix to Hessenberg form and running double-shift QR sweeps on
// it, and finds polynomial roots as the eigenvalues of a companion matrix. The main loop copies
// the matrix into a Schur work record, real or complex, and iterate deflates from the bottom up,
// calling francis for a window that is still coupled and split2x2 for a window of two. Results are
// then copied back into matrix records. The separate step functions do the same kind of sweep
// directly on a caller's matrix. For roots, xdmcompan strips zero coefficients at both ends and
// rootsOf adds the trailing ones back as zeros.
double scaledAbs(double re, double im);
void reflectRows(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int c0, int c1);
void reflectCols(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int r1, int c0);

namespace {

// These overloads let one template body serve real and complex elements; for a real number the
// conjugate and the real part are the number itself.
inline double cj(double x) { return x; }
inline cplx cj(cplx x) { return std::conj(x); }
inline double mag(double x) { return std::fabs(x); }
inline double mag(cplx x) { return scaledAbs(x.real(), x.imag()); }
inline double realOf(double x) { return x; }
inline double realOf(cplx x) { return x.real(); }

inline cplx mget(const DMatrix *A, int i, int j)
{
    return {A->data[i][j], A->imag != nullptr ? A->imag[i][j] : 0.0};
}

// The working matrix H and transform Q of the iteration, row order.
template <class S> struct Schur {
    int n = 0;
    std::vector<S> h, q;
    // Must be set before load, which fills q when it is true; with false, q stays empty and the
    // sweeps skip it.
    bool withQ = false;
    // Frobenius norm of the starting matrix, used as the deflation scale where two neighbouring
    // diagonal entries are both zero.
    double hnorm = 0;
    // The index is widened before the multiplication, so i * n cannot overflow an int.
    S &H(int i, int j) { return h[static_cast<size_t>(i) * n + j]; }
    S &Q(int i, int j) { return q[static_cast<size_t>(i) * n + j]; }
};

// v of P = I - 2 v v^H with P x = alpha e1 (the sign rules of dvhouse);
// false when x is zero.
template <class S> bool house3(S *x, int r, S *alpha)
{
    double nu = 0, top = 0;
    // Dividing by the largest magnitude first keeps the squares from overflowing or vanishing.
    for (int i = 0; i < r; i++) top = std::max(top, mag(x[i]));
    if (top == 0) return false;
    for (int i = 0; i < r; i++) nu += std::norm(x[i] / top);
    nu = top * std::sqrt(nu);
    S a;
    if constexpr (std::is_same_v<S, double>) {
        // The sign opposite to x[0] makes the subtraction below add magnitudes, so no digits
        // cancel. For x = (3, 4): nu = 5, alpha = -5, x becomes (8, 4), and after division by its
        // length v is about (0.894, 0.447).
        a = x[0] < 0 ? nu : -nu;
    } else {
        double m = mag(x[0]);
        // The complex counterpart points alpha against the direction of x[0]; a zero x[0] has no
        // direction, so -nu is taken.
        a = m != 0 ? -nu * x[0] / m : cplx(-nu);
    }
    x[0] -= a;
    double mu = 0;
    for (int i = 0; i < r; i++) mu += std::norm(x[i] / nu);
    mu = nu * std::sqrt(mu);
    // Written as a negation so that a NaN length is refused too.
    if (!(mu > 0)) return false;
    for (int i = 0; i < r; i++) x[i] /= mu;
    *alpha = a;
    return true;
}

// H <- P H P on the window's rows and columns k+1 .. k+r, Q <- Q P.
template <class S> void reflect(Schur<S> &s, const S *v, int r, int k, int c0, int r1)
{
    int n = s.n;
    // The left factor runs on to the last column, past the window, because the whole triangular
    // form is wanted and not just the eigenvalues. Columns before c0 are zero in these rows or are
    // set by francis.
    for (int j = c0; j < n; j++) {
        S t = 0;
        for (int i = 0; i < r; i++) t += cj(v[i]) * s.H(k + 1 + i, j);
        t *= 2.0;
        for (int i = 0; i < r; i++) s.H(k + 1 + i, j) -= v[i] * t;
    }
    auto right = [&](S *row) {
        S t = 0;
        for (int l = 0; l < r; l++) t += row[k + 1 + l] * v[l];
        t *= 2.0;
        for (int l = 0; l < r; l++) row[k + 1 + l] -= t * cj(v[l]);
    };
    // The right factor covers all rows from the top down to r1; rows further down hold zeros in
    // these columns.
    for (int i = 0; i <= r1; i++) right(&s.H(i, 0));
    if (s.withQ)
        for (int i = 0; i < n; i++) right(&s.Q(i, 0));
}

// One double-shift step on the window lo .. hi with the shift polynomial
// z^2 + b z + c. The entries below the subdiagonal that each reflection
// annihilates are set to exactly zero.
template <class S> void francis(Schur<S> &s, int lo, int hi, S b, S c)
{
    S x[3];
    int r = std::min(3, hi - lo + 1);
    // First column of H^2 + bH + cI. Since H is Hessenberg, nothing below its third entry can be
    // non-zero, so three numbers start the sweep without forming the product.
    x[0] = s.H(lo, lo) * s.H(lo, lo) + s.H(lo, lo + 1) * s.H(lo + 1, lo) + b * s.H(lo, lo) + c;
    x[1] = s.H(lo + 1, lo) * (s.H(lo, lo) + s.H(lo + 1, lo + 1) + b);
    x[2] = r > 2 ? s.H(lo + 1, lo) * s.H(lo + 2, lo + 1) : S(0);
    if (mag(x[0]) == 0 && mag(x[1]) == 0 && mag(x[2]) == 0) {
        // No information in the shift: an even reflection keeps things moving.
        for (int i = 0; i < r; i++) x[i] = 1 / std::sqrt(static_cast<double>(r));
    }
    // The first pass, k = lo - 1, applies the shift and creates a bulge below the subdiagonal;
    // later passes push it down one column at a time until it leaves the window. For lo = 0 and hi
    // = 4, k runs from -1 to 2 with reflections of size 3, 3, 3 and 2.
    for (int k = lo - 1; k <= hi - 2; k++) {
        r = std::min(3, hi - k);
        // From the second pass on, the vector is the part of column k that the bulge has filled.
        if (k >= lo)
            for (int i = 0; i < r; i++) x[i] = s.H(k + 1 + i, k);
        S alpha;
        // A zero vector has nothing to annihilate, so this column is left as it is.
        if (!house3(x, r, &alpha)) continue;
        // The first pass starts at column lo, as the entry left of the window is already zero. The
        // bulge reaches no further than row k + r + 1, which bounds the rows to update.
        reflect(s, x, r, k, std::max(k, lo), std::min(k + r + 1, hi));
        if (k >= lo) {
            s.H(k + 1, k) = alpha;
            for (int i = 2; i <= r; i++) s.H(k + i, k) = 0;
        }
    }
}

// Turns the 2 x 2 block at p, p + 1 upper triangular when its eigenvalues
// are real (always for a complex matrix), so that each holds one
// eigenvalue of its own.
template <class S> void split2x2(Schur<S> &s, int p)
{
    S a = s.H(p, p), b = s.H(p, p + 1), c = s.H(p + 1, p), d = s.H(p + 1, p + 1);
    if (mag(c) == 0) return;
    // The eigenvalues are mean plus or minus the root of disc. For [[4, 1], [2, 3]]: half = 0.5,
    // disc = 0.25 + 2 = 2.25, root = 1.5 and mean = 3.5, so they are 5 and 2.
    S half = (a - d) / 2.0, disc = half * half + b * c;
    S root;
    if constexpr (std::is_same_v<S, double>) {
        if (disc < 0) return; // a pair of complex conjugate eigenvalues stays a block
        root = std::sqrt(disc);
    } else {
        root = std::sqrt(disc);
    }
    S mean = (a + d) / 2.0;
    // Root is added on the side of the mean's sign, so that in the real case the sum does not
    // cancel.
    S lambda = realOf(mean) >= 0 ? mean + root : mean - root;
    // Either row of the block yields an eigenvector for lambda, (b, lambda - a) or (lambda - d,
    // c). The longer one is kept because the shorter may be mostly rounding error. In the example
    // they are (1, 1) and (2, 2).
    S v0 = b, v1 = lambda - a, w0 = lambda - d, w1 = c;
    if (std::norm(w0) + std::norm(w1) > std::norm(v0) + std::norm(v1)) v0 = w0, v1 = w1;
    double len = std::sqrt(std::norm(v0) + std::norm(v1));
    if (len == 0) return;
    v0 /= len, v1 /= len;
    int n = s.n;
    // The normalised eigenvector becomes the first column of a unitary rotation, applied from the
    // left here and from the right below. This puts lambda at (p, p); the example ends as [[5,
    // -1], [0, 2]].
    for (int j = p; j < n; j++) {
        S x = s.H(p, j), y = s.H(p + 1, j);
        s.H(p, j) = cj(v0) * x + cj(v1) * y;
        s.H(p + 1, j) = -v1 * x + v0 * y;
    }
    auto cols = [&](S *row) {
        S x = row[p], y = row[p + 1];
        row[p] = v0 * x + v1 * y;
        row[p + 1] = -cj(v1) * x + cj(v0) * y;
    };
    for (int i = 0; i <= p + 1; i++) cols(&s.H(i, 0));
    if (s.withQ)
        for (int i = 0; i < n; i++) cols(&s.Q(i, 0));
    // Clears the rounding residue, so callers can test for an exact zero.
    s.H(p + 1, p) = 0;
}

// Shift polynomial of the trailing 2 x 2 at hi - 1, hi: for a real matrix
// the eigenvalue nearer the corner twice when both are real.
template <class S> void shiftOf(Schur<S> &s, int hi, S *b, S *c)
{
    S p = s.H(hi - 1, hi - 1), q = s.H(hi - 1, hi), r = s.H(hi, hi - 1), t = s.H(hi, hi);
    S tr = p + t, det = p * t - q * r;
    if constexpr (std::is_same_v<S, double>) {
        // For a trailing block [[4, 1], [2, 3]]: tr = 7, det = 10 and 49 > 40, so the roots are 5
        // and 2. The corner is 3, so 2 is taken twice, giving b = -4 and c = 4. Otherwise the
        // block's own polynomial is used, which carries a complex pair in real arithmetic.
        if (tr * tr > 4 * det) {
            double root = std::sqrt(tr * tr - 4 * det);
            double l1 = (tr + root) / 2, l2 = (tr - root) / 2;
            double l = std::fabs(l1 - t) < std::fabs(l2 - t) ? l1 : l2;
            *b = -2 * l, *c = l * l;
            return;
        }
    }
    *b = -tr, *c = det;
}

// The iteration; false when the limit came first.
template <class S> bool iterate(Schur<S> &s, int max_iterations, double tolerance)
{
    int n = s.n;
    // A limit of zero or less selects 30 sweeps per row of the matrix, shared by all eigenvalues.
    int cap = max_iterations > 0 ? max_iterations : 30 * std::max(n, 1);
    // its counts sweeps since the last deflation and times the exceptional shifts; total is never
    // reset and is what the cap applies to.
    int its = 0, total = 0;
    int hi = n - 1;
    while (hi >= 1) {
        int lo = hi;
        // Looks upward from hi for a negligible subdiagonal entry. The window lo .. hi below it is
        // uncoupled from the rest; if none is found, lo ends at 0.
        for (; lo > 0; lo--) {
            double tst = mag(s.H(lo - 1, lo - 1)) + mag(s.H(lo, lo));
            if (tst == 0) tst = s.hnorm;
            // An exact zero always splits, also where the test's scale is 0.
            if (mag(s.H(lo, lo - 1)) < tst * tolerance || mag(s.H(lo, lo - 1)) == 0) {
                if (mag(s.H(lo, lo - 1)) != 0.0)
                    axDebug(10, "xdmdsqrloop", "At step %ld (n = %ld): Deflated 1-by-1 block\n",
                            static_cast<long>(total), static_cast<long>(lo));
                // Made exactly zero because reflect skips the columns left of the window and would
                // leave a small remainder out of step.
                s.H(lo, lo - 1) = 0;
                break;
            }
        }
        if (lo == hi) {
            hi--, its = 0;
            continue;
        }
        // A window of two is finished directly and without a sweep. In a real matrix a complex
        // pair stays as a block, and hi moves past it all the same.
        if (lo == hi - 1) {
            split2x2(s, lo);
            hi -= 2, its = 0;
            continue;
        }
        // Tested after the deflations, so a matrix that finishes on its last allowed sweep still
        // counts as converged.
        if (total >= cap) {
            axDebug(50, "xdmdsqrloop", "loop end: k = %ld / %ld\n", static_cast<long>(total),
                    static_cast<long>(cap));
            return false;
        }
        its++, total++;
        S b, c;
        if (its % 10 == 0) {
            // An exceptional shift breaks the cycles some matrices fall into.
            double w = mag(s.H(hi, hi - 1)) + (hi - 2 >= lo ? mag(s.H(hi - 1, hi - 2)) : 0.0);
            S h11 = 0.75 * w + s.H(hi, hi);
            b = -2.0 * h11, c = h11 * h11 + 0.4375 * w * w;
        } else {
            shiftOf(s, hi, &b, &c);
        }
        // Windows of one and two are handled above, so the sweep gets at least three rows.
        francis(s, lo, hi, b, c);
    }
    return true;
}

template <class S> void load(Schur<S> &s, DMatrix *A, DMatrix *Q)
{
    int n = s.n = A->row;
    s.h.assign(static_cast<size_t>(n) * n, S(0));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            if constexpr (std::is_same_v<S, double>)
                s.H(i, j) = A->data[i][j];
            else
                s.H(i, j) = mget(A, i, j);
            // Collects the sum of squares; the root is taken after the loop.
            s.hnorm += std::norm(s.H(i, j));
        }
    s.hnorm = std::sqrt(s.hnorm);
    if (!s.withQ) return;
    // Q starts from the transform of the Hessenberg reduction, or from the identity, so the sweeps
    // accumulate onto it.
    s.q.assign(static_cast<size_t>(n) * n, S(0));
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            if constexpr (std::is_same_v<S, double>)
                s.Q(i, j) = Q->data[i][j];
            else
                s.Q(i, j) = mget(Q, i, j);
        }
}

template <class S> void storeTo(std::vector<S> &v, int n, DMatrix *M)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            S x = v[static_cast<size_t>(i) * n + j];
            if constexpr (std::is_same_v<S, double>) {
                M->data[i][j] = x;
                // A real result stored in a record with an imaginary part must not leave old
                // values there.
                if (M->imag != nullptr) M->imag[i][j] = 0;
            } else {
                M->data[i][j] = x.real();
                // The complex form needs M to have an imaginary part already.
                M->imag[i][j] = x.imag();
            }
        }
}

bool isHessenberg(DMatrix *A)
{
    // The test is for exact zeros: a tiny entry below the subdiagonal counts as non-Hessenberg and
    // leads to a reduction.
    for (int i = 2; i < A->row; i++)
        for (int j = 0; j < i - 1; j++)
            if (A->data[i][j] != 0 || (A->imag != nullptr && A->imag[i][j] != 0)) return false;
    return true;
}

} // namespace
} // namespace axmat

using namespace axmat;

// Tells whether H(row, col) is negligible against the last two diagonal entries of the leading n x
// n part, so n must be at least 2. The magnitude and the threshold are handed back through value
// and tol when those are not null.
int dsqrdeflatecheck(DMatrix *H, int n, int row, int col, double *value, double *tol, double tolerance)
{
    auto m = [&](int i, int j) {
        return H->imag != nullptr ? scaledAbs(H->data[i][j], H->imag[i][j]) : std::fabs(H->data[i][j]);
    };
    double t = (m(n - 2, n - 2) + m(n - 1, n - 1)) * tolerance;
    double v = m(row, col);
    if (H->imag == nullptr)
        axDebug(100, "dsqrdeflatecheck", "|H(%ld, %ld)| = %g, tol = %g\n", static_cast<long>(row),
                static_cast<long>(col), v, t);
    if (value != nullptr) *value = v;
    if (tol != nullptr) *tol = t;
    return v < t ? 1 : 0;
}

// Applies the same shift rule as shiftOf to the end of the leading n x n part, reading real parts
// only. nonreal becomes 0 when tr^2 > 4 det and 1 otherwise; n must be at least 2.
void dsqrpolyreal(DMatrix *H, int n, double *b, double *c, int *nonreal)
{
    double p = H->data[n - 2][n - 2], q = H->data[n - 2][n - 1], r = H->data[n - 1][n - 2],
           s = H->data[n - 1][n - 1];
    double tr = p + s, det = p * s - q * r;
    axDebug(80, "dsqrpolyreal", "n = %ld, trHH = %f, detHH = %f\n", static_cast<long>(n), tr, det);
    int flag = 0;
    if (tr * tr > 4 * det) {
        double root = std::sqrt(tr * tr - 4 * det);
        double l1 = (tr + root) / 2, l2 = (tr - root) / 2;
        double l = std::fabs(l1 - s) < std::fabs(l2 - s) ? l1 : l2;
        *b = -2 * l, *c = l * l;
        axDebug(80, "dsqrpolyreal", "real eigenvalues: b = %f, c = %f\n", *b, *c);
    } else {
        *b = -tr, *c = det;
        flag = 1;
        axDebug(80, "dsqrpolyreal", "complex eigenvalues: b = %f, c = %f\n", *b, *c);
    }
    if (nonreal != nullptr) *nonreal = flag;
}

// Applies the reflection in v, of factor 2, to rows and then columns j .. j + length - 1 of H.
// Using it on both sides keeps the eigenvalues, and Q takes the column half to record the
// transform.
void dsqrstepcore(DMatrix *H, DMatrix *Q, int n, DMatrix *W, DVector *v, DVector *vbar, int j)
{
    (void)W, (void)vbar;
    int len = v->length;
    std::vector<cplx> u(len);
    for (int i = 0; i < len; i++) u[i] = cplx(v->data[i], v->imag != nullptr ? v->imag[i] : 0.0);
    reflectRows(H, u.data(), len, 2.0, j, 0, n);
    reflectCols(H, u.data(), len, 2.0, 0, n, j);
    if (Q != nullptr) reflectCols(Q, u.data(), len, 2.0, 0, Q->row, j);
}

// One double-shift sweep on the leading n x n part of a Hessenberg H, in place. v is working
// space: its length and contents are overwritten, so it needs room for three elements.
void dsqrstep(DMatrix *H, DMatrix *Q, int n, DMatrix *W, DVector *v, DVector *vbar, int *nonreal)
{
    if (H == nullptr || n < 2) return;
    bool cx = H->imag != nullptr;
    cplx b, c;
    int flag = 1;
    // A complex matrix whose last two diagonal entries are practically real goes through the real
    // shift rule; otherwise the complex trace and determinant supply the polynomial, and flag
    // stays 1.
    if (cx &&
        (std::fabs(H->imag[n - 2][n - 2]) >= kEpsilon || std::fabs(H->imag[n - 1][n - 1]) >= kEpsilon)) {
        cplx p = mget(H, n - 2, n - 2), s = mget(H, n - 1, n - 1);
        b = -(p + s);
        c = p * s - mget(H, n - 2, n - 1) * mget(H, n - 1, n - 2);
    } else {
        double br, cr;
        dsqrpolyreal(H, n, &br, &cr, &flag);
        b = br, c = cr;
    }
    if (nonreal != nullptr) *nonreal = flag;
    std::vector<cplx> x(3);
    int r = std::min(n, 3);
    x[0] = mget(H, 0, 0) * mget(H, 0, 0) + mget(H, 0, 1) * mget(H, 1, 0) + b * mget(H, 0, 0) + c;
    x[1] = mget(H, 1, 0) * (mget(H, 0, 0) + mget(H, 1, 1) + b);
    x[2] = r > 2 ? mget(H, 1, 0) * mget(H, 2, 1) : 0.0;
    for (int j = 0; j + 1 < n; j++) {
        // Three rows are taken while they fit. For n = 4 the sizes are 3, 3 and 2 at j = 0, 1 and
        // 2.
        r = std::min(j + 3, n) - j;
        if (j > 0)
            for (int l = 0; l < r; l++) x[l] = j + l < n ? mget(H, j + l, j - 1) : 0.0;
        v->length = r;
        // The vector must be able to carry imaginary parts before a complex column is copied into
        // it.
        if (cx && v->imag == nullptr) dvialloc(v);
        for (int l = 0; l < r; l++) {
            v->data[l] = x[l].real();
            if (v->imag != nullptr) v->imag[l] = x[l].imag();
        }
        dvhouse(v);
        dsqrstepcore(H, Q, n, W, v, vbar, j);
        // The reflection has annihilated these entries up to rounding; exact zeros keep H
        // Hessenberg for the next sweep.
        if (j > 0)
            for (int l = 1; l < r; l++) {
                H->data[j + l][j - 1] = 0;
                if (cx) H->imag[j + l][j - 1] = 0;
            }
        if (r < 3 && j > 0) break;
    }
}

// Works on a copy, so A is unchanged, and the caller owns both the returned matrix and *Q. When
// the limit is reached, the partly reduced matrix is still returned, with *converged at 0.
DMatrix *xdmdsqrloopex(DMatrix *A, int max_iterations, DMatrix **Q, double tolerance, int *converged)
{
    // Set first, so that the early return below also reports failure.
    if (converged != nullptr) *converged = 0;
    if (A == nullptr || A->row != A->col) return nullptr;
    int n = A->row;
    bool cx = A->imag != nullptr;
    // The negated test also replaces a NaN tolerance by the default.
    if (!(tolerance > 0)) tolerance = 1e-12;
    axDebug(50, "xdmdsqrloop", "tolerance = %f\n", tolerance);
    // A general matrix is reduced to Hessenberg form first; the iteration
    // keeps that form.
    DMatrix *q = Q != nullptr ? allocMatrix<DMatrix>(n, n, cx) : nullptr;
    DMatrix *H = xdmclone(A);
    if (!isHessenberg(H))
        dmhess(H, q);
    else if (q != nullptr)
        dmidentity(q);
    bool ok;
    if (cx) {
        Schur<cplx> s;
        s.withQ = q != nullptr;
        load(s, H, q);
        ok = iterate(s, max_iterations, tolerance);
        storeTo(s.h, n, H);
        if (q != nullptr) storeTo(s.q, n, q);
    } else {
        Schur<double> s;
        s.withQ = q != nullptr;
        load(s, H, q);
        ok = iterate(s, max_iterations, tolerance);
        storeTo(s.h, n, H);
        if (q != nullptr) storeTo(s.q, n, q);
    }
    if (!ok) axWarning("xdmdsqrloop: no convergence within the iteration limit\n");
    if (Q != nullptr) *Q = q;
    if (converged != nullptr) *converged = ok ? 1 : 0;
    return H;
}

// With no converged argument, a run that hit the limit shows up only as the warning.
DMatrix *xdmdsqrloop(DMatrix *A, int max_iterations, DMatrix **Q, double tolerance)
{
    return xdmdsqrloopex(A, max_iterations, Q, tolerance, nullptr);
}

// Coefficients come highest power first. For (0, 2, -6, 4, 0) one zero is stripped at each end,
// and 2, -6, 4 give the first row (3, -2) over a subdiagonal 1, a matrix with eigenvalues 1 and 2.
DMatrix *xdmcompan(DVector *p, int *leading, int *trailing, double tolerance)
{
    if (p == nullptr) return nullptr;
    if (!(tolerance > 0)) tolerance = kEpsilon;
    auto m = [&](int i) {
        return p->imag != nullptr ? scaledAbs(p->data[i], p->imag[i]) : std::fabs(p->data[i]);
    };
    int offset = 0, last = p->length - 1;
    while (offset < p->length && m(offset) < tolerance) offset++;
    // With no coefficient above the tolerance there is no polynomial: both counts report the full
    // length and the result is null.
    if (offset >= p->length) {
        axDebug(80, "xdmcompan", "offset = %ld, length = %ld\n", static_cast<long>(offset),
                static_cast<long>(p->length));
        if (leading != nullptr) *leading = p->length;
        if (trailing != nullptr) *trailing = p->length;
        return nullptr;
    }
    while (m(last) < tolerance) last--;
    // The backward scan stops at offset at the latest, since that coefficient passed the test, so
    // length is at least 1.
    int length = last - offset + 1;
    axDebug(80, "xdmcompan", "offset = %ld, length = %ld\n", static_cast<long>(offset),
            static_cast<long>(length));
    DMatrix *C;
    if (length > 1) {
        int n = length - 1;
        C = allocMatrix<DMatrix>(n, n, p->imag != nullptr);
        clearPart(C, C->data);
        clearPart(C, C->imag);
        cplx lead(p->data[offset], p->imag != nullptr ? p->imag[offset] : 0.0);
        for (int j = 0; j < n; j++) {
            cplx v =
                -cplx(p->data[offset + j + 1], p->imag != nullptr ? p->imag[offset + j + 1] : 0.0) / lead;
            C->data[0][j] = v.real();
            if (C->imag != nullptr) C->imag[0][j] = v.imag();
        }
        for (int i = 1; i < n; i++) C->data[i][i - 1] = 1;
    } else {
        // A lone constant has no companion matrix; a 1 x 1 zero stands in for it, and xdvroots
        // recognises this case by the counts.
        C = xdminit(1, 1, 0.0);
    }
    if (leading != nullptr) *leading = offset;
    if (trailing != nullptr) *trailing = p->length - length - offset;
    return C;
}

namespace axmat {
namespace {
// Leading zero coefficients lower the degree and give no roots; each
// trailing zero coefficient is a root at 0.
DVector *rootsOf(DMatrix *C, int trailing)
{
    // A null C stands for a constant polynomial and begins with an empty vector, so the result
    // holds just the trailing zeros.
    DVector *e = C != nullptr ? xdmeigdsqr(C, 1000, nullptr, 0) : xdvalloc(0);
    int extra = std::max(trailing, 0);
    if (e != nullptr && extra > 0) {
        int old = e->length;
        // The vector may move when it grows, so the returned pointer replaces e, and the new tail
        // is filled explicitly.
        e = xdvrealloc(e, old + extra);
        for (int i = old; i < e->length; i++) {
            e->data[i] = 0;
            if (e->imag != nullptr) e->imag[i] = 0;
        }
    }
    return e;
}
} // namespace
} // namespace axmat

DVector *xdvroots(DVector *p, double tolerance)
{
    int lead = 0, trail = 0;
    DMatrix *C = xdmcompan(p, &lead, &trail, tolerance);
    if (C == nullptr) return nullptr;
    // For (1, 0, 0) the counts are 0 and 2, which leaves 3 - 0 - 2 = 1 coefficient, and the answer
    // is two roots at 0.
    if (p->length - lead - trail == 1) {
        // A non-zero constant is left: no roots but the trailing zeros.
        xdmfree(C);
        return rootsOf(nullptr, trail);
    }
    // Balancing evens out row and column sizes without changing the eigenvalues, which helps when
    // coefficients differ widely.
    dmbalance(C, nullptr);
    DVector *e = rootsOf(C, trail);
    xdmfree(C);
    return e;
}

// Takes a companion matrix and the trailing count as xdmcompan gives them. C is not freed here and
// stays with the caller.
DVector *xdvcompanroots(DMatrix *C, int leading, int trailing)
{
    if (C == nullptr) return nullptr;
    (void)leading;
    return rootsOf(C, trailing);
}
