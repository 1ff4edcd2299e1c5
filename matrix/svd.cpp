// Bidiagonalisation and the singular value decomposition.

#include "matrix/svd.h"

#include <climits>
#include <complex>
#include <numeric>
#include <vector>

#include "base/debug.h"
#include "matrix/block_kernel.h"
#include "matrix/element.h"
#include "matrix/house.h"
#include "matrix/lu.h"
#include "matrix/matrix_core.h"
#include "matrix/reflector_block.h"

using cplx = std::complex<double>;

namespace axmat {
void reflectRows(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int c0, int c1);
void reflectCols(DMatrix *A, const cplx *u, int len, cplx beta, int r0, int r1, int c0);

namespace {

constexpr double kCondLimit = 4503599627370496.0; // 2^52
constexpr double kDefaultTolerance = 2.220446049250313e-14;
constexpr double kTiny = 2.2250738585072014e-308;

inline cplx mget(const DMatrix *A, int i, int j)
{
    return {A->data[i][j], A->imag != nullptr ? A->imag[i][j] : 0.0};
}
inline void mput(DMatrix *A, int i, int j, cplx v)
{
    A->data[i][j] = v.real();
    if (A->imag != nullptr) A->imag[i][j] = v.imag();
}

// The reflection vector of x (length len) as dvhouse makes it.
std::vector<cplx> house(std::vector<cplx> x, bool cx)
{
    DVector *v = cx ? xdvrialloc(static_cast<int>(x.size())) : xdvalloc(static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); i++) {
        v->data[i] = x[i].real();
        if (cx) v->imag[i] = x[i].imag();
    }
    dvhouse(v);
    for (size_t i = 0; i < x.size(); i++) x[i] = cplx(v->data[i], cx ? v->imag[i] : 0.0);
    xdvfree(v);
    return x;
}

// Rotations kept for one pass over the columns: their record fits the
// second-level cache.
constexpr size_t kPendingRotations = 8192;

// Columns of U or V held as rows (re, optional im) so that rotations run
// along contiguous memory.
struct Columns {
    int rows = 0, cols = 0; // cols columns of length rows
    // Column j starts at j * stride: an odd number of cache lines apart,
    // the columns of a band of rows spread over all sets of the cache.
    int stride = 0;
    std::vector<double> re, im;
    DMatrix *M = nullptr;
    void load(DMatrix *m)
    {
        M = m != nullptr && m->data != nullptr ? m : nullptr; // nothing to turn without elements
        if (M == nullptr) return;
        rows = std::max(m->row, 0), cols = std::max(m->col, 0);
        stride = (rows + 7) / 8 * 8;
        if (stride % 16 == 0) stride += 8;
        re.assign(static_cast<size_t>(stride) * cols, 0);
        if (m->imag != nullptr) im.assign(static_cast<size_t>(stride) * cols, 0);
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++) {
                re[static_cast<size_t>(j) * stride + i] = m->data[i][j];
                if (m->imag != nullptr) im[static_cast<size_t>(j) * stride + i] = m->imag[i][j];
            }
    }
    void store()
    {
        if (M == nullptr) return;
        flush();
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++) {
                M->data[i][j] = re[static_cast<size_t>(j) * stride + i];
                if (M->imag != nullptr) M->imag[i][j] = im[static_cast<size_t>(j) * stride + i];
            }
    }
    // (col_i, col_j) <- (c col_i + s col_j, c col_j - s col_i), kept until
    // enough have come to pass over the columns once for all of them.
    std::vector<PlaneRotation> pending;
    void rotate(int i, int j, double c, double s)
    {
        if (M == nullptr) return;
        pending.push_back({i, j, c, s});
        if (pending.size() >= kPendingRotations) flush();
    }
    void flush()
    {
        if (pending.empty()) return;
        int count = static_cast<int>(pending.size());
        applyRotations(re.data(), rows, stride, pending.data(), count);
        if (!im.empty()) applyRotations(im.data(), rows, stride, pending.data(), count);
        pending.clear();
    }
    void scale(int i, cplx f)
    {
        if (M == nullptr) return;
        flush();
        for (int r = 0; r < rows; r++) {
            size_t p = static_cast<size_t>(i) * stride + r;
            cplx v = cplx(re[p], im.empty() ? 0.0 : im[p]) * f;
            re[p] = v.real();
            if (!im.empty()) im[p] = v.imag();
        }
    }
    void swap(int i, int j)
    {
        if (M == nullptr) return;
        flush();
        std::swap_ranges(re.begin() + static_cast<long>(i) * stride,
                         re.begin() + static_cast<long>(i) * stride + rows,
                         re.begin() + static_cast<long>(j) * stride);
        if (!im.empty())
            std::swap_ranges(im.begin() + static_cast<long>(i) * stride,
                             im.begin() + static_cast<long>(i) * stride + rows,
                             im.begin() + static_cast<long>(j) * stride);
    }
};

// c f + s g = r >= 0 and c g - s f = 0.
void rot(double f, double g, double *c, double *s, double *r)
{
    auto sign = [](double t) { return t >= 0 ? 1.0 : -1.0; };
    if (f == 0) {
        *c = 0, *s = sign(g), *r = std::fabs(g);
    } else if (std::fabs(g) < std::fabs(f)) {
        double t = g / f, h = std::sqrt(1 + t * t);
        *c = sign(f) / h, *s = t * *c, *r = std::fabs(f) * h;
    } else {
        double t = f / g, h = std::sqrt(1 + t * t);
        *s = sign(g) / h, *c = t * *s, *r = std::fabs(g) * h;
    }
}

// The real bidiagonal of order k with its transforms: A = U B V^H. e has k
// entries; e[k-1] is the element right of the last row of a wide matrix.
struct Bidiagonal {
    int k = 0;
    std::vector<double> d, e;
    Columns U, V;
};

// A zero d[i] with i < hi: row i is cleared by rotations against the rows
// below it.
void clearRow(Bidiagonal &b, int i, int hi)
{
    double f = b.e[i];
    b.e[i] = 0;
    for (int j = i + 1; j <= hi && f != 0; j++) {
        double c, s, r;
        rot(b.d[j], f, &c, &s, &r);
        b.d[j] = r;
        if (j < hi) f = -s * b.e[j], b.e[j] *= c;
        b.U.rotate(j, i, c, s);
    }
}

// Element f in column col, rows lo .. j0 of which row j0 holds it: cleared by
// rotations of column col against the columns j0, j0 - 1, .. lo.
void clearColumn(Bidiagonal &b, int j0, int lo, int col, double f)
{
    for (int j = j0; j >= lo && f != 0; j--) {
        double c, s, r;
        rot(b.d[j], f, &c, &s, &r);
        b.d[j] = r;
        if (j > lo) f = -s * b.e[j - 1], b.e[j - 1] *= c;
        b.V.rotate(j, col, c, s);
    }
}

// One implicit QR sweep over lo .. hi with the shift mu (0: zero shift).
void sweep(Bidiagonal &b, int lo, int hi, double mu)
{
    std::vector<double> &d = b.d, &e = b.e;
    double f = d[lo] * d[lo] - mu, g = d[lo] * e[lo];
    for (int k = lo; k < hi; k++) {
        double c, s, r;
        rot(f, g, &c, &s, &r);
        if (k > lo) e[k - 1] = r;
        f = c * d[k] + s * e[k];
        e[k] = c * e[k] - s * d[k];
        g = s * d[k + 1];
        d[k + 1] *= c;
        b.V.rotate(k, k + 1, c, s);
        rot(f, g, &c, &s, &r);
        d[k] = r;
        f = c * e[k] + s * d[k + 1];
        d[k + 1] = c * d[k + 1] - s * e[k];
        if (k < hi - 1) g = s * e[k + 1], e[k + 1] *= c;
        b.U.rotate(k, k + 1, c, s);
    }
    e[hi - 1] = f;
}

// The eigenvalue of the trailing 2 x 2 of B^T B nearer its last diagonal.
double wilkinson(const Bidiagonal &b, int lo, int hi)
{
    double dm = b.d[hi - 1], dn = b.d[hi], em = b.e[hi - 1];
    double ep = hi - 1 > lo ? b.e[hi - 2] : 0;
    double a = dm * dm + ep * ep, c = dn * dn + em * em, bb = dm * em;
    double t = (a - c) / 2, h = std::hypot(t, bb);
    if (h == 0) return c;
    return c - bb * bb / (t + (t >= 0 ? h : -h));
}

double threshold(const Bidiagonal &b, int max_iteration, double tolerance)
{
    int k = b.k;
    double lambda = std::fabs(b.d[k - 1]), l = lambda;
    for (int i = k - 2; i >= 0; i--) {
        l = l * std::fabs(b.d[i]) / (std::fabs(b.e[i]) + l);
        if (std::isnan(l)) l = 0;
        lambda = std::min(lambda, l);
    }
    double mu = std::fabs(b.d[0]), m = mu;
    for (int i = 0; i + 1 < k; i++) {
        m = m * std::fabs(b.d[i + 1]) / (m + std::fabs(b.e[i]));
        if (std::isnan(m)) m = 0;
        mu = std::min(mu, m);
    }
    double lower = std::min(lambda, mu);
    double thresh = std::max(lower * tolerance, max_iteration * kTiny);
    axDebug(80, "svdcalcthresh", "lambda = %g, mu = %g, sigmaLower = %g, tolerance = %g, thresh = %g\n",
            lambda, mu, lower, tolerance, thresh);
    return thresh;
}

// Drives b to diagonal form; the number of sweeps, or -1.
int iterate(Bidiagonal &b, int max_iteration, double tolerance)
{
    int k = b.k;
    if (k == 0) return 1;
    // 500 k^2 passes the int range from k = 2073 on.
    if (max_iteration < 1)
        max_iteration = static_cast<int>(std::min<int64_t>(500 * static_cast<int64_t>(k) * k, INT_MAX));
    if (!(tolerance > 0)) tolerance = kDefaultTolerance;
    double anorm = 0;
    for (int i = 0; i < k; i++) anorm = std::max({anorm, std::fabs(b.d[i]), std::fabs(b.e[i])});
    // Not-a-number or infinite elements never converge: no sweeps for them.
    for (int i = 0; i < k; i++)
        if (!std::isfinite(b.d[i]) || !std::isfinite(b.e[i])) {
            axWarning("svd: too many iterations: %ld\n", static_cast<long>(max_iteration) + 1);
            return -1;
        }
    // A wide matrix's element right of the last row goes first.
    if (b.e[k - 1] != 0) {
        double f = b.e[k - 1];
        b.e[k - 1] = 0;
        clearColumn(b, k - 1, 0, k, f);
    }
    double thresh = threshold(b, max_iteration, tolerance);
    double dzero = kEpsilon * anorm;
    int sweeps = 0;
    int hi = k - 1;
    while (hi > 0) {
        for (int i = 0; i < hi; i++)
            if (std::fabs(b.e[i]) <=
                std::max(thresh, tolerance * (std::fabs(b.d[i]) + std::fabs(b.d[i + 1]))))
                b.e[i] = 0;
        if (b.e[hi - 1] == 0) {
            hi--;
            continue;
        }
        int lo = hi - 1;
        while (lo > 0 && b.e[lo - 1] != 0) lo--;
        int zero = -1;
        for (int i = lo; i <= hi && zero < 0; i++)
            if (std::fabs(b.d[i]) <= dzero) zero = i;
        if (zero >= 0) {
            b.d[zero] = 0;
            if (zero < hi)
                clearRow(b, zero, hi);
            else {
                double f = b.e[hi - 1];
                b.e[hi - 1] = 0;
                clearColumn(b, hi - 1, lo, hi, f);
            }
            continue;
        }
        if (++sweeps > max_iteration) {
            axWarning("svd: too many iterations: %ld\n", static_cast<long>(max_iteration) + 1);
            return -1;
        }
        axDebug(80, "svdbidiag", "iteration = %ld / %ld\n", static_cast<long>(sweeps),
                static_cast<long>(max_iteration));
        double mu = wilkinson(b, lo, hi);
        // A shift that would swamp the smallest value loses its digits.
        double dmin = std::fabs(b.d[lo]);
        for (int i = lo; i <= hi; i++) dmin = std::min(dmin, std::fabs(b.d[i]));
        if (mu <= 0 || (dmin > 0 && mu / (dmin * dmin) < kEpsilon)) mu = 0;
        sweep(b, lo, hi, mu);
    }
    return std::max(sweeps, 1);
}

// Reads the bidiagonal of B (real or complex) into b, turning the complex
// phases into U and V so that b is real and non-negative off the diagonal.
void readBidiagonal(Bidiagonal &b, DMatrix *B, DMatrix *U, DMatrix *V)
{
    int m = B->row, n = B->col, k = std::min(m, n);
    b.k = std::max(k, 0);
    b.d.assign(b.k, 0), b.e.assign(b.k, 0);
    b.U.load(U), b.V.load(V);
    std::vector<cplx> d(b.k), e(b.k);
    for (int i = 0; i < b.k; i++) {
        d[i] = mget(B, i, i);
        if (i + 1 < n) e[i] = mget(B, i, i + 1);
    }
    for (int i = 0; i < b.k; i++) {
        if (B->imag != nullptr && d[i] != 0.0) {
            cplx ph = d[i] / std::abs(d[i]);
            d[i] = std::abs(d[i]);
            e[i] *= std::conj(ph);
            b.U.scale(i, ph);
        }
        if (B->imag != nullptr && e[i] != 0.0) {
            cplx ps = e[i] / std::abs(e[i]);
            e[i] = std::abs(e[i]);
            if (i + 1 < b.k) d[i + 1] *= std::conj(ps);
            b.V.scale(i + 1, std::conj(ps));
        }
        b.d[i] = d[i].real(), b.e[i] = e[i].real();
    }
}

void writeBidiagonal(const Bidiagonal &b, DMatrix *B)
{
    clearPart(B, B->data);
    clearPart(B, B->imag);
    for (int i = 0; i < b.k; i++) {
        B->data[i][i] = b.d[i];
        if (i + 1 < B->col) B->data[i][i + 1] = b.e[i];
    }
}

// Non-negative values in descending order, the columns following them.
void orderValues(Bidiagonal &b)
{
    for (int i = 0; i < b.k; i++)
        if (b.d[i] < 0) {
            b.d[i] = -b.d[i];
            b.V.scale(i, -1.0);
        }
    for (int i = 0; i < b.k; i++) {
        int top = i;
        for (int j = i + 1; j < b.k; j++)
            if (b.d[j] > b.d[top]) top = j;
        if (top == i) continue;
        std::swap(b.d[i], b.d[top]);
        b.U.swap(i, top);
        b.V.swap(i, top);
    }
}

int svdOfBidiagonal(DMatrix *B, int max_iteration, DMatrix *U, DMatrix *V, double tolerance, bool order)
{
    Bidiagonal b;
    readBidiagonal(b, B, U, V);
    int result = iterate(b, max_iteration, tolerance);
    if (result > 0 && order) orderValues(b);
    writeBidiagonal(b, B);
    b.U.store(), b.V.store();
    return result;
}

// Singular values of a clone of A on its diagonal, or NULL.
DMatrix *valuesOf(DMatrix *A)
{
    DMatrix *S = xdmclone(A);
    if (dmsvd(S, 0, nullptr, nullptr, 0.0)) return S;
    xdmfree(S);
    return nullptr;
}

} // namespace
} // namespace axmat

using namespace axmat;

namespace axmat {
namespace {

void complexBidiagonal(DMatrix *A, DMatrix *U, DMatrix *V)
{
    int m = A->row, n = A->col;
    if (U != nullptr) dmidentity(U);
    if (V != nullptr) dmidentity(V);
    for (int j = 0; j < std::min(m, n); j++) {
        int xlen = m - j;
        axDebug(80, "dmbidiagcore", "first: j = %ld, xlen = %ld\n", static_cast<long>(j),
                static_cast<long>(xlen));
        if (xlen >= 2) {
            std::vector<cplx> col(xlen);
            for (int i = 0; i < xlen; i++) col[i] = mget(A, j + i, j);
            std::vector<cplx> u = house(col, true);
            reflectRows(A, u.data(), xlen, 2.0, j, j, n);
            if (U != nullptr) reflectCols(U, u.data(), xlen, 2.0, 0, U->row, j);
            for (int i = j + 1; i < m; i++) mput(A, i, j, 0);
        }
        int rlen = n - j - 1;
        if (j < n - 2) {
            axDebug(80, "dmbidiagcore", "second: j = %ld, offset = %ld, xlen = %ld\n", static_cast<long>(j),
                    static_cast<long>(j + 1), static_cast<long>(rlen));
            std::vector<cplx> row(rlen);
            for (int c = 0; c < rlen; c++) row[c] = std::conj(mget(A, j, j + 1 + c));
            std::vector<cplx> u = house(row, true);
            reflectCols(A, u.data(), rlen, 2.0, j, m, j + 1);
            if (V != nullptr) reflectCols(V, u.data(), rlen, 2.0, 0, V->row, j + 1);
            for (int c = j + 2; c < n; c++) mput(A, j, c, 0);
        }
    }
}

// x (n entries) becomes the unit vector of its reflection, as dvhouse makes it.
void houseInPlace(double *x, int n)
{
    DVector v{};
    v.length = n, v.data = x;
    dvhouse(&v);
}

// Step j of the real bidiagonalisation: column j takes its reflection from
// the left, row j from the right; their vectors are left in u (from entry
// j on) and v (from entry j + 1 on). Each row takes the left reflection and
// then the right one while it is at hand, so that the rows below j are
// passed over twice a step instead of four times.
void realBidiagonalStep(DMatrix *A, int j, double *u, double *v, std::vector<double> &w)
{
    int m = A->row, n = A->col;
    double **a = A->data;
    bool from_left = m - j >= 2, from_right = j < n - 2;
    axDebug(80, "dmbidiagcore", "first: j = %ld, xlen = %ld\n", static_cast<long>(j),
            static_cast<long>(m - j));
    if (from_left) {
        for (int i = j; i < m; i++) u[i] = a[i][j];
        houseInPlace(u + j, m - j);
        std::fill(w.begin() + j, w.begin() + n, 0.0);
        for (int l = j; l < m; l++) addScaledRow(w.data() + j, a[l] + j, u[l], n - j);
    }
    auto reflectLeft = [&](double *r, int l) {
        subtractScaledRow(r + j, w.data() + j, 2.0 * u[l], n - j);
        // Entries below the diagonal are exactly zero after the reflection.
        if (l > j) r[j] = 0;
    };
    if (from_left) reflectLeft(a[j], j);
    if (from_right) {
        axDebug(80, "dmbidiagcore", "second: j = %ld, offset = %ld, xlen = %ld\n", static_cast<long>(j),
                static_cast<long>(j + 1), static_cast<long>(n - j - 1));
        std::copy(a[j] + j + 1, a[j] + n, v + j + 1);
        houseInPlace(v + j + 1, n - j - 1);
    }
    for (int l = j; l < m; l++) {
        double *r = a[l];
        if (from_left && l > j) reflectLeft(r, l);
        if (from_right) {
            double s = dotInEights(r + j + 1, v + j + 1, n - j - 1) * 2.0;
            subtractScaledRow(r + j + 1, v + j + 1, s, n - j - 1);
        }
    }
    if (from_right) std::fill(a[j] + j + 2, a[j] + n, 0.0);
}

} // namespace
} // namespace axmat

void dmbidiagcore(DMatrix *A, DMatrix *B, DVector *x, DMatrix *U, DMatrix *V, DMatrix *W)
{
    (void)B, (void)x, (void)W; // the reflections are applied in place
    if (A->imag != nullptr) {
        complexBidiagonal(A, U, V);
        return;
    }
    // U and V are built from the kept reflections afterwards, a block of
    // them at a time; without them one vector of each side is enough.
    int m = A->row, n = A->col, k = std::min(m, n);
    Reflectors left, right;
    left.reset(m, 0, U != nullptr ? k : 1), right.reset(n, 1, V != nullptr ? k : 1);
    std::vector<double> w(std::max(n, 0));
    for (int j = 0; j < k; j++)
        realBidiagonalStep(A, j, left.vector(U != nullptr ? j : 0), right.vector(V != nullptr ? j : 0), w);
    if (U != nullptr) formProduct(left, U);
    if (V != nullptr) formProduct(right, V);
}

int dmbidiag(DMatrix *A, DMatrix *U, DMatrix *V)
{
    if (A == nullptr) return 0;
    int m = A->row, n = A->col;
    if (U != nullptr && (U->row < m || U->col < m)) return 0;
    if (V != nullptr && (V->row < n || V->col < n)) return 0;
    if (A->imag != nullptr) {
        if (U != nullptr) ensureImagZero(U);
        if (V != nullptr) ensureImagZero(V);
    }
    if (numElems(A) > 0) dmbidiagcore(A, nullptr, nullptr, U, V, nullptr);
    return 1;
}

DMatrix *xdmbidiag(DMatrix *A, DMatrix **U, DMatrix **V)
{
    if (A == nullptr) return nullptr;
    bool cx = A->imag != nullptr;
    DMatrix *u = U != nullptr ? allocMatrix<DMatrix>(A->row, A->row, cx) : nullptr;
    DMatrix *v = V != nullptr ? allocMatrix<DMatrix>(A->col, A->col, cx) : nullptr;
    if (U != nullptr) *U = u;
    if (V != nullptr) *V = v;
    DMatrix *B = xdmclone(A);
    dmbidiag(B, u, v);
    return B;
}

double svdcalcthresh(DMatrix *B, int k, int max_iteration, int complex_flag, double tolerance)
{
    if (B == nullptr || k <= 0) return max_iteration * kTiny;
    Bidiagonal b;
    b.k = k;
    for (int i = 0; i < k; i++) {
        b.d.push_back(std::abs(mget(B, i, i)));
        b.e.push_back(i + 1 < B->col ? std::abs(mget(B, i, i + 1)) : 0);
    }
    (void)complex_flag;
    return threshold(b, max_iteration, tolerance);
}

void svdvsweep(DMatrix *B, int start, int end, DMatrix *U, DMatrix *V)
{
    axDebug(80, "svdvsweep", "start = %ld, end = %ld\n", static_cast<long>(start), static_cast<long>(end));
    if (B == nullptr || start < 0 || end <= start) return;
    Bidiagonal b;
    readBidiagonal(b, B, U, V);
    if (end >= b.k) return;
    sweep(b, start, end, 0);
    writeBidiagonal(b, B);
    b.U.store(), b.V.store();
    axDebug(80, "svdvsweep", "done\n");
}

void svdvsweepcplx(DMatrix *B, int start, int end, DMatrix *U, DMatrix *V) { svdvsweep(B, start, end, U, V); }

void svdphasefix(DMatrix *U, DMatrix *V)
{
    if (V == nullptr || V->imag == nullptr || V->data == nullptr) return;
    for (int i = 0; i < V->col; i++) {
        cplx v0 = mget(V, 0, i);
        if (std::fabs(v0.imag()) >= kEpsilon) {
            cplx w = std::conj(v0) / std::abs(v0);
            for (int r = 0; r < V->row; r++) mput(V, r, i, mget(V, r, i) * w);
            if (U != nullptr && U->imag != nullptr && i < U->col)
                for (int r = 0; r < U->row; r++) mput(U, r, i, mget(U, r, i) * w);
        }
        V->imag[0][i] = 0;
    }
}

int svdbidiag(DMatrix *B, int max_iteration, int complex_flag, DMatrix *U, DMatrix *V, double tolerance)
{
    if (B == nullptr) return -1;
    int result = svdOfBidiagonal(B, max_iteration, U, V, tolerance, false);
    if (result > 0 && complex_flag && V != nullptr && U != nullptr && U->imag != nullptr) svdphasefix(U, V);
    return result;
}

int dmsvdcore(DMatrix *B, int max_iteration, DMatrix *U, DMatrix *V, double tolerance)
{
    if (B == nullptr) return 0;
    if (B->imag != nullptr) {
        if (U != nullptr) ensureImagZero(U);
        if (V != nullptr) ensureImagZero(V);
    }
    int result = svdOfBidiagonal(B, max_iteration, U, V, tolerance, true);
    if (result <= 0) return 0;
    if (B->imag != nullptr) {
        // The values are real now.
        clearPart(B, B->imag);
    }
    return 1;
}

int dmsvd(DMatrix *A, int max_iteration, DMatrix *U, DMatrix *V, double tolerance)
{
    if (!dmbidiag(A, U, V)) return 0;
    return dmsvdcore(A, max_iteration, U, V, tolerance);
}

DMatrix *xdmsvd(DMatrix *A, int max_iteration, DMatrix **U, DMatrix **V, double tolerance)
{
    if (A == nullptr) return nullptr;
    bool cx = A->imag != nullptr;
    DMatrix *u = U != nullptr ? allocMatrix<DMatrix>(A->row, A->row, cx) : nullptr;
    DMatrix *v = V != nullptr ? allocMatrix<DMatrix>(A->col, A->col, cx) : nullptr;
    DMatrix *S = xdmclone(A);
    if (dmsvd(S, max_iteration, u, v, tolerance)) {
        if (U != nullptr) *U = u;
        if (V != nullptr) *V = v;
        return S;
    }
    xdmfree(S), xdmfree(u), xdmfree(v);
    if (U != nullptr) *U = nullptr;
    if (V != nullptr) *V = nullptr;
    return nullptr;
}

double dmnorm2(DMatrix *A)
{
    if (A == nullptr) return -1;
    if (numElems(A) == 0) return 0;
    DMatrix *S = valuesOf(A);
    double r = S != nullptr ? S->data[0][0] : -1;
    xdmfree(S);
    return r;
}

double dmnorm(DMatrix *A, int p)
{
    switch (p) {
    case -1: return dmnorminf(A);
    case 0: return dmfnorm(A);
    case 1: return dmnorm1(A);
    case 2: return dmnorm2(A);
    default: return -1;
    }
}

double dmcondp(DMatrix *A, int p)
{
    if (A == nullptr || numElems(A) == 0) return kCondLimit;
    if (p != 2) {
        DMatrix *inv = xdminv(A);
        if (inv == nullptr) return kCondLimit;
        double c = dmnorm(inv, p) * dmnorm(A, p);
        xdmfree(inv);
        return c;
    }
    DMatrix *S = valuesOf(A);
    if (S == nullptr) {
        axDebug(10, "dmcondp", "xdmsvd failed\n");
        return kCondLimit;
    }
    int k = std::min(A->row, A->col);
    double smax = S->data[0][0], smin = S->data[k - 1][k - 1];
    axDebug(80, "dmcondp", "minsvd = %g, S->data[0][0] = %g\n", smin, smax);
    xdmfree(S);
    double cn = smin == 0 ? kCondLimit : smax / smin;
    axDebug(80, "dmcondp", "cn = %g\n", cn);
    return cn;
}

double dmcond(DMatrix *A) { return dmcondp(A, 2); }

double dmsvsum(DMatrix *A, double tolerance)
{
    if (A == nullptr) return -1;
    if (numElems(A) == 0) return 0;
    DMatrix *S = valuesOf(A);
    if (S == nullptr) return -1;
    if (!(tolerance > 0)) tolerance = std::max(A->row, A->col) * kEpsilon;
    double sum = 0;
    for (int i = 0; i < std::min(A->row, A->col) && S->data[i][i] > tolerance; i++) sum += S->data[i][i];
    xdmfree(S);
    return sum;
}
