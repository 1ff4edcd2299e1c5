// Householder reflections, QR, Hessenberg reduction and balancing.

#include "matrix/house.h"

#include <complex>
#include <utility>
#include <vector>

#include "base/debug.h"
#include "matrix/block_kernel.h"
#include "matrix/element.h"
#include "matrix/matrix_core.h"
#include "matrix/reflector_block.h"
#include "vector/derived.h"
#include "vector/element.h"

using cplx = std::complex<double>;

namespace axmat {
// Defined in matrix/lu.cpp. It divides the larger part out before squaring, so entries near the
// ends of the double range keep a finite, nonzero modulus.
double scaledAbs(double re, double im);

namespace {

// A missing imaginary array reads as zero, which lets the same code serve real and complex
// vectors.
inline cplx vget(const DVector *x, int i) { return {x->data[i], x->imag != nullptr ? x->imag[i] : 0.0}; }
inline cplx mget(const DMatrix *A, int i, int j)
{
    return {A->data[i][j], A->imag != nullptr ? A->imag[i][j] : 0.0};
}
// The imaginary part is dropped when A has no imaginary array, so a caller that stores complex
// values must give A one first.
inline void mput(DMatrix *A, int i, int j, cplx v)
{
    A->data[i][j] = v.real();
    if (A->imag != nullptr) A->imag[i][j] = v.imag();
}

void divideVector(DVector *x, double d)
{
    for (int i = 0; i < x->length; i++) {
        x->data[i] /= d;
        if (x->imag != nullptr) x->imag[i] /= d;
    }
}

void zeroVector(DVector *x)
{
    for (int i = 0; i < x->length; i++) {
        x->data[i] = 0;
        if (x->imag != nullptr) x->imag[i] = 0;
    }
}

} // namespace

// Rows r0 .. r0 + len - 1 of A, columns c0 .. c1 - 1, take P = I - beta u u^H
// from the left: A -= beta u (u^H A).
namespace {

// The real forms of the two updates below: a real matrix only ever takes
// real reflections.
void reflectRowsReal(DMatrix *A, const cplx *u, int len, double beta, int r0, int c0, int c1)
{
    // The first pass gathers the row vector w = u^T A by walking along rows, since each row of A
    // is its own array. A range with c1 below c0 gives an empty w and no work.
    std::vector<double> w(std::max(c1 - c0, 0), 0.0);
    double *wp = w.data() - c0;
    for (int l = 0; l < len; l++) {
        double ul = u[l].real();
        const double *re = A->data[r0 + l];
        for (int c = c0; c < c1; c++) wp[c] += ul * re[c];
    }
    // The second pass starts only once w is complete, because it overwrites the rows that w is
    // summed from.
    for (int l = 0; l < len; l++) {
        double f = beta * u[l].real();
        double *re = A->data[r0 + l];
        for (int c = c0; c < c1; c++) re[c] -= f * wp[c];
    }
}

void reflectColsReal(DMatrix *A, const cplx *u, int len, double beta, int r0, int r1, int c0)
{
    std::vector<double> v(len);
    // The real parts are copied next to each other once, so the loops over the rows run on plain
    // doubles.
    for (int l = 0; l < len; l++) v[l] = u[l].real();
    for (int r = r0; r < r1; r++) {
        double *re = A->data[r] + c0;
        double s = 0;
        for (int l = 0; l < len; l++) s += re[l] * v[l];
        // The whole dot product is taken before the row changes; s is then beta times (row r of A)
        // u.
        s *= beta;
        for (int l = 0; l < len; l++) re[l] -= s * v[l];
    }
}

} // namespace

// The first pass forms w = u^H A, the second subtracts beta u w. With u = (1, -1)/sqrt(2), beta =
// 2 and a column (3, 1), w is sqrt(2) and the column becomes (1, 3). A real A uses only the real
// parts of u and beta, so both must be real there.
void reflectRows(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int c0, int c1)
{
    bool cx = A->imag != nullptr;
    if (!cx) {
        reflectRowsReal(A, u, len, beta.real(), r0, c0, c1);
        return;
    }
    std::vector<cplx> w(std::max(c1 - c0, 0));
    for (int l = 0; l < len; l++) {
        // The conjugate belongs to u^H; the second pass uses u itself.
        cplx ul = std::conj(u[l]);
        const double *re = A->data[r0 + l], *im = cx ? A->imag[r0 + l] : nullptr;
        for (int c = c0; c < c1; c++) w[c - c0] += ul * cplx(re[c], cx ? im[c] : 0.0);
    }
    for (int l = 0; l < len; l++) {
        cplx f = beta * u[l];
        double *re = A->data[r0 + l], *im = cx ? A->imag[r0 + l] : nullptr;
        for (int c = c0; c < c1; c++) {
            cplx d = f * w[c - c0];
            re[c] -= d.real();
            if (cx) im[c] -= d.imag();
        }
    }
}

// Columns c0 .. c0 + len - 1 of A, rows r0 .. r1 - 1, take P = I - beta u u^H
// from the right: A -= beta (A u) u^H.
void reflectCols(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int r1, int c0)
{
    bool cx = A->imag != nullptr;
    if (!cx) {
        reflectColsReal(A, u, len, beta.real(), r0, r1, c0);
        return;
    }
    for (int r = r0; r < r1; r++) {
        double *re = A->data[r], *im = cx ? A->imag[r] : nullptr;
        cplx s = 0;
        for (int l = 0; l < len; l++) s += cplx(re[c0 + l], cx ? im[c0 + l] : 0.0) * u[l];
        // Scaling s by beta before the inner loop gives one factor for the whole row; the
        // conjugate of u then comes in per column.
        s *= beta;
        for (int l = 0; l < len; l++) {
            cplx d = s * std::conj(u[l]);
            re[c0 + l] -= d.real();
            if (cx) im[c0 + l] -= d.imag();
        }
    }
}

} // namespace axmat

using namespace axmat;

double scalednrm2(const double *x, int n) { return scalednrm2cplx(x, nullptr, n); }

// The largest modulus m is factored out, so every squared ratio is at most 1. For (3e200, 4e200),
// m = 4e200 and s = 1 + 0.5625, giving 4e200 * 1.25 = 5e200, where the plain squares would
// overflow.
double scalednrm2cplx(const double *re, const double *im, int n)
{
    int top = -1;
    double m = 0;
    for (int i = 0; i < n; i++) {
        double a = im != nullptr ? scaledAbs(re[i], im[i]) : std::fabs(re[i]);
        if (a > m) m = a, top = i;
    }
    // No entry was above zero, so a zero or empty vector returns here, before a division by m = 0.
    if (top < 0) return 0;
    double s = 0;
    for (int i = 0; i < n; i++) {
        // The largest entry counts as exactly 1. This also avoids m / m, which would be NaN for an
        // infinite m.
        if (i == top) {
            s += 1;
            continue;
        }
        double a = (im != nullptr ? scaledAbs(re[i], im[i]) : std::fabs(re[i])) / m;
        s += a * a;
    }
    return m * std::sqrt(s);
}

// Overwrites x with x - alpha e1 scaled to length 1. For x = (3, 4): nu = 5, alpha = -5, the first
// entry becomes 8, mu = sqrt(80), and u is about (0.894, 0.447). The factor of the reflection is
// then a fixed 2, so callers need only u.
double dvhouse(DVector *x)
{
    if (x == nullptr || x->length <= 0) return 0;
    // The two forms return different ratios: the complex one gives alpha over the old first entry,
    // the real one alpha over the new first entry of u.
    if (x->imag != nullptr) return dvcplxhouse(x);
    double nu = scalednrm2(x->data, x->length);
    double alpha = 0;
    bool ok = false;
    if (nu > 0) {
        double x0 = x->data[0];
        // alpha takes the sign opposite to x0, so x0 - alpha adds two magnitudes and loses no
        // digits to cancellation. For x0 = 0 it is -nu.
        alpha = x0 < 0 ? nu : -nu;
        x->data[0] = x0 - alpha;
        axDebug(80, "dvhouse", "alpha = %g, alpha2 = %g, x02 = %g\n", alpha, alpha / nu, x0 / nu);
        // The length of the changed vector follows from nu without a second pass: its square is
        // nu^2 - 2 alpha x0 + alpha^2. Dividing by nu first keeps the terms small; for (3, 4) the
        // root is of 1 + 2.2 = 3.2.
        double mu = nu * std::sqrt(1 + (alpha / nu) * (alpha / nu - 2 * x0 / nu));
        if (mu > 0) {
            divideVector(x, mu);
            axDebug(80, "dvhouse", "nrmx = %g, alpha = %g\n", mu, alpha);
            ok = true;
        } else {
            nu = mu;
        }
    }
    // Reached for a zero vector, and for a NaN norm too, since NaN > 0 is false.
    if (!ok) {
        axDebug(10, "dvhouse", "nrmx (%g) is too small\n", nu);
        x->data[0] = 0;
        alpha = 0;
    }
    // A zero u turns I - 2 u u^H into the identity, so callers can apply the result without a
    // special case. It also keeps the division below away from zero.
    if (x->data[0] == 0) {
        zeroVector(x);
        return 0;
    }
    return alpha / x->data[0];
}

// alpha is chosen as a real multiple w of x0, which makes u^H x real and lets the plain factor 2
// work for complex data. For x = (3i, 4): nu = 5, w = -5/3, alpha = -5i, u[0] = 8i before scaling,
// and w is returned.
double dvcplxhouse(DVector *x)
{
    if (x == nullptr || x->length <= 0) return 0;
    double nu = scalednrm2cplx(x->data, x->imag, x->length);
    if (nu > 0) {
        cplx x0 = vget(x, 0);
        double a = scaledAbs(x0.real(), x0.imag());
        // With x0 = 0 there is no phase to follow, so alpha is simply -nu and the returned ratio
        // stays 1.
        double w = 1;
        cplx alpha = -nu;
        if (a != 0) {
            w = -nu / a;
            alpha = w * x0;
            axDebug(80, "dvcplxhouse", "x0abs = %f, x0weight = %f, alpha = %f + %fi\n", a, w, alpha.real(),
                    alpha.imag());
        }
        cplx u0 = x0 - alpha;
        x->data[0] = u0.real();
        if (x->imag != nullptr) x->imag[0] = u0.imag();
        // Only the first entry changed, so the new squared length is the old one with |x0|^2 taken
        // out and |u0|^2 put in, both relative to nu.
        double mu = nu * std::sqrt(1 - std::norm(x0 / nu) + std::norm(u0 / nu));
        axDebug(80, "dvcplxhouse", "nrmx = %g, alpha = %g + %gi, x0 = %g + %gi, u0 = %g + %gi\n", mu,
                alpha.real(), alpha.imag(), x0.real(), x0.imag(), u0.real(), u0.imag());
        if (mu > 0) {
            divideVector(x, mu);
            return w;
        }
    }
    // A zero or NaN norm ends here with u = 0, which stands for the identity.
    zeroVector(x);
    return 0;
}

// A real alpha with a complex x needs a complex beta, found as 1 + num / conj(num) with num = x^H
// u / nu^2 before u is scaled. For x = (3i, 4): alpha = -5, u[0] = 5 + 3i, num = 1 - 0.6i and beta
// is about 1.471 - 0.882i. Applying P then gives (-5, 0).
double dvcplxtorealhouse(DVector *x, double *beta_re, double *beta_im)
{
    // The fallback is the identity: u = 0 with beta = 2. An imaginary array is added if x has
    // none, so x is complex after a failure as well.
    auto fail = [&]() {
        if (x->imag == nullptr) dvialloc(x);
        zeroVector(x);
        if (beta_re != nullptr) *beta_re = 2;
        if (beta_im != nullptr) *beta_im = 0;
        return 0.0;
    };
    // On a null or empty vector the two beta outputs are not written, so a caller must pass at
    // least one entry or set them itself.
    if (x == nullptr || x->length <= 0) return 0;
    double nu = scalednrm2cplx(x->data, x->imag, x->length);
    // Written as a negated comparison so that a NaN norm also takes the fallback.
    if (!(nu > 0)) return fail();
    cplx x0 = vget(x, 0);
    // Only the real part of the first entry is changed, and its sign alone decides alpha; the
    // imaginary part stays in u[0].
    double alpha = x0.real() < 0 ? nu : -nu;
    x->data[0] = x0.real() - alpha;
    cplx xh = x0 / nu, uh = vget(x, 0) / nu;
    double mu = nu * std::sqrt(1 - std::norm(xh) + std::norm(uh));
    axDebug(80, "dvcplxtorealhouse", "nrmx = %g, alpha = %g, x0 = %g + %gi, u0 = %g + %gi\n", mu, alpha,
            x0.real(), x0.imag(), uh.real() * nu, uh.imag() * nu);
    if (!(mu > 0)) return fail();
    cplx cu = std::conj(xh) * uh;
    // The first term is the share of the tail, which x and u have in common; the second is the
    // product of the first entries.
    cplx num(1 - std::norm(xh) + cu.real(), cu.imag());
    double d = std::norm(num);
    cplx beta(1 + (num.real() * num.real() - num.imag() * num.imag()) / d, 2 * num.real() * num.imag() / d);
    axDebug(80, "dvcplxtorealhouse", "num = %g + %gi, den = %g + %gi, beta = %g + %gi\n", num.real(),
            num.imag(), num.real(), -num.imag(), beta.real(), beta.imag());
    if (beta_re != nullptr) *beta_re = beta.real();
    if (beta_im != nullptr) *beta_im = beta.imag();
    // beta was worked out from ratios to nu, and dividing by mu makes u a unit vector to go with
    // it.
    divideVector(x, mu);
    return alpha;
}

// Works on a clone, so x keeps its contents and the caller owns the returned vector.
DVector *xdvhouse(DVector *x, double *value)
{
    if (x == nullptr) return nullptr;
    DVector *u = xdvclone(x);
    double v = dvhouse(u);
    if (value != nullptr) *value = v;
    return u;
}

// Writes only the leading n x n corner, n being the length of u; a larger P keeps the rest of its
// entries. The factor is fixed at 2, which fits u from dvhouse and dvcplxhouse, not a u that comes
// with a complex beta.
int dmhousemat(DMatrix *P, DVector *u)
{
    if (P == nullptr || u == nullptr) return 0;
    int n = u->length;
    if (P->row < n || P->col < n) return 0;
    if (u->imag != nullptr && P->imag == nullptr) newImag(P);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            mput(P, i, j, (i == j ? 1.0 : 0.0) - 2.0 * vget(u, i) * std::conj(vget(u, j)));
    return 1;
}

// The result is complex exactly when u is, and belongs to the caller.
DMatrix *xdmhousemat(DVector *u)
{
    if (u == nullptr) return nullptr;
    DMatrix *P = allocMatrix<DMatrix>(u->length, u->length, u->imag != nullptr);
    dmhousemat(P, u);
    return P;
}

namespace axmat {
namespace {

std::vector<cplx> toCplx(const DVector *v)
{
    std::vector<cplx> u(v->length);
    for (int i = 0; i < v->length; i++) u[i] = vget(v, i);
    return u;
}

// Column c of A from row r0 into v (length set to the rest of the column).
void columnInto(DVector *v, DMatrix *A, int c, int r0, int rows)
{
    // The length shrinks as r0 grows while the storage stays, so v must have been allocated for
    // the longest column. dmqr and dmhess put the full length back before they free it.
    v->length = rows - r0;
    for (int i = 0; i < v->length; i++) {
        cplx a = mget(A, r0 + i, c);
        v->data[i] = a.real();
        if (v->imag != nullptr) v->imag[i] = a.imag();
    }
}

} // namespace
} // namespace axmat

namespace {

// Q = P_1^H P_2^H ... P_s^H, applied to the identity from the last
// reflection back: reflection k then meets a matrix that is still the
// identity outside rows and columns k.., so it touches only that corner.
void accumulateQBackward(DMatrix *Q, const std::vector<std::vector<cplx>> &us, const std::vector<cplx> &betas,
                         int m)
{
    // Q must start as the identity, because the limits k .. m - 1 in the loop below skip entries
    // that are known to be still those of the identity.
    dmidentity(Q);
    for (int k = static_cast<int>(us.size()) - 1; k >= 0; k--)
        reflectRows(Q, us[k].data(), m - k, std::conj(betas[k]), k, k, m);
}

// Columns p0 .. p1 - 1 of R take their reflections one by one, held as
// contiguous columns from row p0 down meanwhile.
void qrPanel(DMatrix *R, Reflectors &refl, int m, int p0, int p1)
{
    int b = p1 - p0, len = m - p0;
    // The panel is stored column after column, while R is an array of rows. Each reflection reads
    // and writes whole columns, which are contiguous here.
    std::vector<double> panel(static_cast<size_t>(b) * len);
    // The pointer is shifted back by p0, so columns can be indexed with the row numbers of R; only
    // rows p0 and below may be touched.
    auto column = [&](int c) { return panel.data() + static_cast<size_t>(c - p0) * len - p0; };
    for (int i = p0; i < m; i++)
        for (int c = p0; c < p1; c++) column(c)[i] = R->data[i][c];
    for (int k = p0; k < p1; k++) {
        axDebug(100, "dmqr", "k = %ld\n", static_cast<long>(k));
        double *u = refl.vector(k);
        std::copy(column(k) + k, column(k) + m, u + k);
        // v is a view on the storage of reflection k and owns nothing. Its imaginary pointer is
        // null, so dvhouse takes the real path and writes u in place, where the block code later
        // finds it.
        DVector v{};
        v.length = m - k, v.data = u + k;
        dvhouse(&v);
        // Starting at c = k sends column k through its own reflection, which puts alpha on the
        // diagonal.
        for (int c = k; c < p1; c++) {
            double *x = column(c);
            double w = dotInEights(u + k, x + k, m - k);
            for (int l = k; l < m; l++) x[l] -= 2.0 * u[l] * w;
        }
        // Entries below the diagonal are exactly zero after the reflection.
        std::fill(column(k) + k + 1, column(k) + m, 0.0);
    }
    for (int i = p0; i < m; i++)
        for (int c = p0; c < p1; c++) R->data[i][c] = column(c)[i];
}

// The real QR: the reflections of a block of columns reach the columns
// right of it (and a Q that is not square) together, as one block.
void qrReal(DMatrix *R, DMatrix *Q, int m, int steps, bool square_q)
{
    Reflectors refl;
    refl.reset(m, 0, steps);
    // Each panel must be factored after the blocks before it were applied, because its columns
    // have to carry all earlier reflections before new ones are derived from them.
    for (int p0 = 0; p0 < steps; p0 += kReflectorBlock) {
        int p1 = std::min(steps, p0 + kReflectorBlock);
        qrPanel(R, refl, m, p0, p1);
        ReflectorBlock block = makeBlock(refl, p0, p1);
        // Columns left of p1 already took these reflections inside qrPanel, so the block starts at
        // p1; starting earlier would apply them twice.
        applyBlock(refl, block, true, R->data, p1, R->col);
        if (!square_q) applyBlock(refl, block, true, Q->data, 0, Q->col);
    }
    if (square_q) formProduct(refl, Q);
}

} // namespace

// Returns 0, with nothing written, on a null argument or a Q or R that is too small. A itself is
// only read: the elimination runs on the copy in R.
int dmqr(DMatrix *A, DMatrix *Q, DMatrix *R)
{
    if (A == nullptr || Q == nullptr || R == nullptr) return 0;
    int m = A->row, n = A->col;
    if (Q->row < m || Q->col < m || R->row < m || R->col < n) return 0;
    bool cx = A->imag != nullptr;
    if (cx) {
        ensureImagZero(Q);
        ensureImagZero(R);
    }
    // A square Q is built from the kept reflections afterwards; any other
    // shape takes them as they come and is left untransposed.
    const bool square_q = Q->row == Q->col;
    if (!square_q) dmidentity(Q);
    dmcopy(R, A);
    // A tall matrix has no columns to reflect past its last one.
    int steps = std::min(cx ? m : m - 1, n);
    // A real column of one entry is already triangular, so m - 1 steps do. The complex case also
    // takes k = m - 1, which turns the last diagonal entry real. An empty matrix gives steps = -1,
    // raised to 0 here.
    if (!cx) {
        qrReal(R, Q, m, std::max(steps, 0), square_q);
        return 1;
    }
    DVector *v = xdvrialloc(std::max(m, 1));
    std::vector<std::vector<cplx>> us;
    std::vector<cplx> betas;
    for (int k = 0; k < steps; k++) {
        axDebug(100, "dmqr", "k = %ld\n", static_cast<long>(k));
        // Column k is read from R, not from A, since it must include the reflections of the
        // earlier steps.
        columnInto(v, R, k, k, m);
        double br, bi;
        dvcplxtorealhouse(v, &br, &bi);
        cplx beta(br, bi);
        std::vector<cplx> u = toCplx(v);
        // Columns left of k are zero from row k down, so the reflection would not change them and
        // starts at k.
        reflectRows(R, u.data(), m - k, beta, k, k, R->col);
        if (square_q) {
            us.push_back(std::move(u));
            betas.push_back(beta);
        } else {
            reflectRows(Q, u.data(), m - k, beta, k, 0, Q->col);
        }
        // Entries below the diagonal are exactly zero after the reflection.
        for (int i = k + 1; i < m; i++) mput(R, i, k, 0);
    }
    v->length = std::max(m, 1);
    xdvfree(v);
    if (square_q) accumulateQBackward(Q, us, betas, m);
    return 1;
}

// Each step applies P from the left and from the right, a similarity that keeps the eigenvalues. x
// needs room for n - 1 entries, and an imaginary array if A has one, or the complex part of the
// column would be lost.
void dmhesscore(DMatrix *A, DMatrix *B, DVector *x, DMatrix *Q)
{
    (void)B; // the reflections are applied in place
    int n = A->row;
    if (Q != nullptr) dmidentity(Q);
    // Column j has something to clear only below its subdiagonal entry, so the last two columns
    // need no step; for n = 4 only j = 0 and 1 run.
    for (int j = 0; j + 2 < n; j++) {
        axDebug(80, "dmhesscore", "j = %ld, xlen = %ld\n", static_cast<long>(j),
                static_cast<long>(n - j - 1));
        // The reflection starts one row below the diagonal. The update from the right then changes
        // columns j + 1 and up only, and leaves the zeros just made in column j alone.
        columnInto(x, A, j, j + 1, n);
        dvhouse(x);
        std::vector<cplx> u = toCplx(x);
        int len = n - j - 1;
        reflectRows(A, u.data(), len, 2.0, j + 1, 0, n);
        reflectCols(A, u.data(), len, 2.0, 0, n, j + 1);
        // Multiplying Q from the right in step order builds P_0 P_1 ..., the Q of A0 = Q H Q^H.
        if (Q != nullptr) reflectCols(Q, u.data(), len, 2.0, 0, Q->row, j + 1);
        // The reflection leaves rounding residue here; later code can rely on exact zeros.
        for (int i = j + 2; i < n; i++) mput(A, i, j, 0);
    }
}

int dmhess(DMatrix *A, DMatrix *Q)
{
    if (A == nullptr || A->row != A->col) return 0;
    int n = A->row;
    if (Q != nullptr && (Q->row < n || Q->col < n)) return 0;
    if (Q != nullptr && A->imag != nullptr) ensureImagZero(Q);
    // x gets an imaginary array just when A has one, since that is what makes dvhouse choose the
    // complex form.
    DVector *x = A->imag != nullptr ? xdvrialloc(std::max(n, 1)) : xdvalloc(std::max(n, 1));
    if (n > 0) dmhesscore(A, nullptr, x, Q);
    x->length = std::max(n, 1);
    xdvfree(x);
    return 1;
}

// A stays as it is; the caller owns H and, if asked for, *Q. When A is null or not square, *Q is
// not written.
DMatrix *xdmhess(DMatrix *A, DMatrix **Q)
{
    if (A == nullptr || A->row != A->col) return nullptr;
    DMatrix *H = xdmclone(A);
    DMatrix *q = nullptr;
    if (Q != nullptr) {
        q = allocMatrix<DMatrix>(A->row, A->row, A->imag != nullptr);
        *Q = q;
    }
    dmhess(H, q);
    return H;
}

// Sweeps over all rows until one whole sweep changes nothing. Scaling row i alters the sums of the
// other rows, so a single pass is not enough.
int dmbalance(DMatrix *A, DMatrix *D)
{
    if (A == nullptr || A->row != A->col) return 0;
    int n = A->row;
    if (D != nullptr && (D->row < n || D->col < n)) return 0;
    if (D != nullptr) dmidentity(D);
    auto mag = [&](int i, int j) {
        return A->imag != nullptr ? scaledAbs(A->data[i][j], A->imag[i][j]) : std::fabs(A->data[i][j]);
    };
    for (int k = 0, changed = 1; changed; k++) {
        changed = 0;
        axDebug(100, "dmbalance", "k = %ld\n", static_cast<long>(k));
        for (int i = 0; i < n; i++) {
            // c sums the moduli of column i and r those of row i, both without the diagonal entry.
            double c = 0, r = 0;
            for (int j = 0; j < n; j++)
                if (j != i) c += mag(j, i), r += mag(i, j);
            axDebug(100, "dmbalance", "k = %ld, i = %ld, original: c = %f, r = %f, s = %f\n",
                    static_cast<long>(k), static_cast<long>(i), c, r, c + r);
            // A zero or infinite sum has no power of two that balances it.
            if (c == 0 || r == 0 || !std::isfinite(c + r)) continue;
            // f is the power of two that brings the sums within a factor of about two. With c = 1
            // and r = 100 the first loop runs three times and ends at c2 = 8, r2 = 12.5, f = 8;
            // the second loop does not run.
            double c2 = c, r2 = r, f = 1;
            while (c2 < r2 / 2) r2 /= 2, c2 *= 2, f *= 2;
            while (c2 >= 2 * r2) r2 *= 2, c2 /= 2, f /= 2;
            axDebug(100, "dmbalance", "k = %ld, i = %ld, updated: c = %f, r = %f, f = %f\n",
                    static_cast<long>(k), static_cast<long>(i), c2, r2, f);
            // Scaling happens only if it cuts the sum by more than 5 percent, which keeps tiny
            // gains from driving further sweeps. In the example 101 * 0.95 = 95.95 exceeds 20.5,
            // so row i is scaled.
            if ((c + r) * 0.95 > c2 + r2) {
                axDebug(80, "dmbalance", "k = %ld, i = %ld, not converged\n", static_cast<long>(k),
                        static_cast<long>(i));
                if (D != nullptr) D->data[i][i] *= f;
                for (int j = 0; j < n; j++) {
                    // The diagonal entry would be multiplied and divided by the same f, so it is
                    // left out.
                    if (j == i) continue;
                    A->data[j][i] *= f;
                    A->data[i][j] /= f;
                    if (A->imag != nullptr) A->imag[j][i] *= f, A->imag[i][j] /= f;
                }
                changed = 1;
            } else {
                axDebug(80, "dmbalance", "k = %ld, i = %ld, converged\n", static_cast<long>(k),
                        static_cast<long>(i));
            }
        }
    }
    return 1;
}

// Balances a clone, so A is unchanged; the caller owns the result and *D. D needs no imaginary
// array, as its entries are real powers of two.
DMatrix *xdmbalance(DMatrix *A, DMatrix **D)
{
    if (A == nullptr || A->row != A->col) return nullptr;
    DMatrix *B = xdmclone(A);
    DMatrix *d = nullptr;
    if (D != nullptr) {
        d = xdmalloc(A->row, A->row);
        *D = d;
    }
    dmbalance(B, d);
    return B;
}
