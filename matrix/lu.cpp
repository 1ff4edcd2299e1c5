// LU decomposition, solves and inverses.

#include "matrix/lu.h"

#include <vector>

#include "base/debug.h"
#include "matrix/block_kernel.h"
#include "matrix/element.h"
#include "matrix/matrix_core.h"

namespace axmat {

// |re + i im| without overflow or underflow of the squares.
double scaledAbs(double re, double im)
{
    // The larger part is factored out, so the squared ratio is at most 1: for 3e200 and 4e200 the
    // result is 4e200 * sqrt(1.5625) = 5e200. Equal parts take the second branch, and two zeros
    // return 0 without a division.
    double a = std::fabs(re), b = std::fabs(im);
    if (a > b) return a * std::sqrt(1 + (b / a) * (b / a));
    if (b != 0) return b * std::sqrt(1 + (a / b) * (a / b));
    return 0;
}

namespace {

// A null index stands for the natural order, for factors made without row exchanges.
inline int at(const int32_t *index, int i) { return index != nullptr ? index[i] : i; }

// The steps of a block of columns at a time: the steps of the panel k0 ..
// k1 - 1 touch only its columns; the columns right of it then take them all
// as a triangular solve and one matrix product. Every element still takes
// its updates one by one in the order of the steps, so the factors are
// those of the step-by-step elimination bit for bit.
constexpr int kLuBlock = 32;

// Steps k0 .. k1 - 1 on columns up to k1; returns the first step whose
// pivot is zero (k1 when there is none).
int factorPanel(int n, double **a, int32_t *index, const double *weight, int k0, int k1, double *det)
{
    for (int k = k0; k < k1; k++) {
        int c = k;
        // Starting below zero lets even a weighted value of 0 win, so a column of zeros still
        // selects row k and is caught by the pivot test.
        double best = -1;
        for (int i = k; i < n; i++) {
            // Pivots are compared relative to the largest entry of their original row, not by raw
            // size. For rows (2, 100000) and (1, 1) the weighted values are 0.00002 and 1, so the
            // second row is chosen although 2 is larger than 1. Weights belong to the physical row
            // and need no reordering.
            double v = weight[index[i]] * std::fabs(a[index[i]][k]);
            if (v > best) best = v, c = i;
        }
        // Rows are never moved; only their numbers in index are exchanged. Each exchange flips the
        // sign of the determinant.
        if (c != k) std::swap(index[c], index[k]), *det = -*det;
        const double *p = a[index[k]];
        double u = p[k];
        *det *= u;
        axDebug(100, "lu", "det calculation: k = %ld / %ld, u = %f, det = %f\n", static_cast<long>(k),
                static_cast<long>(n), u, *det);
        // The determinant has already been multiplied by this zero. Steps before k are complete,
        // and returning k tells the caller how many it may apply to the right.
        if (u == 0) {
            axDebug(10, "lu", "k = %ld / %ld, error: u (%g) is too small in second loop\n",
                    static_cast<long>(k), static_cast<long>(n), u);
            return k;
        }
        for (int i = k + 1; i < n; i++) {
            double *r = a[index[i]];
            double f = r[k] / u;
            // The multiplier takes the place of the entry it eliminates, so L builds up below the
            // diagonal; its own diagonal of ones is not stored.
            r[k] = f;
            // Only the panel's columns are updated here. Those from k1 on wait for updateRight,
            // which reads the multipliers just stored.
            for (int j = k + 1; j < k1; j++) r[j] -= f * p[j];
        }
    }
    return k1;
}

// Steps k0 .. k1 - 1 on the columns from c0 on; rows in pivot order.
void updateRight(int n, double *const *rows, int k0, int k1, int c0)
{
    // The pivot rows of the block are solved first, each taking the steps before it. The lower
    // factor has a unit diagonal, so there is no division.
    for (int k = k0; k < k1; k++)
        for (int i = k + 1; i < k1; i++) {
            double *r = rows[i];
            const double *p = rows[k];
            double f = r[k];
            for (int j = c0; j < n; j++) r[j] -= f * p[j];
        }
    // The rows below need the finished pivot rows, so this must follow the solve above. It
    // combines their stored multipliers in columns k0 .. k1 - 1 with those rows.
    gemmUpdate(n - k1, n - c0, k1 - k0, rows + k1, k0, rows + k0, c0, rows + k1, c0, true);
}

// (ar + i ai) / (br + i bi)
inline void cdiv(double ar, double ai, double br, double bi, double *qr, double *qi)
{
    // Multiplies by the conjugate of the divisor, so the divisor must not be zero. The inputs
    // arrive by value, which lets the results go back into the variables they came from.
    double d = br * br + bi * bi;
    *qr = (ar * br + ai * bi) / d;
    *qi = (ai * br - ar * bi) / d;
}

} // namespace
} // namespace axmat

using namespace axmat;

// Factors a in place and returns the determinant, 0 for a singular matrix. Afterwards a[index[i]]
// is the i-th pivot row: multipliers left of column i, the upper factor from column i on. The
// caller supplies n entries each for index and weight.
double lu(int n, double **a, int32_t *index, double *weight)
{
    double det = 1;
    for (int r = 0; r < n; r++) {
        index[r] = r;
        double u = 0;
        for (int j = 0; j < n; j++) u = std::max(u, std::fabs(a[r][j]));
        axDebug(100, "lu", "weight calculation: k = %ld / %ld, u = %f\n", static_cast<long>(r),
                static_cast<long>(n), u);
        // A row of zeros makes the matrix singular and would give an infinite weight. At this
        // point a is still unchanged, but index and weight are filled only for the rows before r.
        if (u == 0) {
            axDebug(10, "lu", "k = %ld / %ld, error: u (%g) is too small in first loop\n",
                    static_cast<long>(r), static_cast<long>(n), u);
            axDebug(80, "lu", "det = %g\n", 0.0);
            return 0;
        }
        weight[r] = 1 / u;
    }
    std::vector<double *> rows(n);
    // With n = 70 the panels cover columns 0 .. 31, 32 .. 63 and 64 .. 69; the last has nothing to
    // its right.
    for (int k0 = 0; k0 < n; k0 += kLuBlock) {
        int k1 = std::min(n, k0 + kLuBlock);
        int done = factorPanel(n, a, index, weight, k0, k1, &det);
        // If a zero pivot stops the panel midway, the steps finished before it still reach the
        // columns on the right. Passing done, not k1, limits the update to those.
        if (done > k0 && k1 < n) {
            // The row pointers are collected anew after each panel, because its exchanges have
            // changed index.
            for (int i = 0; i < n; i++) rows[i] = a[index[i]];
            updateRight(n, rows.data(), k0, done, k1);
        }
        if (done < k1) break;
    }
    axDebug(80, "lu", "det = %g\n", det);
    return det;
}

// The complex elimination goes step by step, each step updating all columns to its right. Success
// is returned as a flag, and the determinant goes out through det_re and det_im.
int lucplx(int n, double **re, double **im, int32_t *index, double *det_re, double *det_im, double *weight)
{
    double dr = 1, di = 0;
    int ok = 1;
    for (int r = 0; r < n && ok; r++) {
        index[r] = r;
        double u = 0;
        for (int j = 0; j < n; j++) u = std::max(u, scaledAbs(re[r][j], im[r][j]));
        if (u == 0) {
            axDebug(10, "lucplx", "k = %ld / %ld, error: u (%g) is too small in first loop\n",
                    static_cast<long>(r), static_cast<long>(n), u);
            // A zero row sets the determinant to zero; clearing ok ends this loop and skips the
            // elimination.
            dr = di = 0;
            ok = 0;
        } else {
            weight[r] = 1 / u;
        }
    }
    for (int k = 0; k < n && ok; k++) {
        int c = k;
        double best = -1;
        for (int i = k; i < n; i++) {
            double v = weight[index[i]] * scaledAbs(re[index[i]][k], im[index[i]][k]);
            if (v > best) best = v, c = i;
        }
        // An exchange negates the complex determinant, so both parts change sign.
        if (c != k) std::swap(index[c], index[k]), dr = -dr, di = -di;
        int p = index[k];
        double ur = re[p][k], ui = im[p][k];
        // The new real part waits in t because the imaginary part still needs the old one.
        double t = dr * ur - di * ui;
        di = di * ur + dr * ui;
        dr = t;
        // The test comes after the product, so the determinant already includes the zero pivot
        // when the loop stops.
        if (scaledAbs(ur, ui) == 0) {
            axDebug(10, "lucplx", "k = %ld / %ld, error: u (%g + %gi) is too small in second loop\n",
                    static_cast<long>(k), static_cast<long>(n), ur, ui);
            ok = 0;
            break;
        }
        for (int i = k + 1; i < n; i++) {
            int r = index[i];
            double fr, fi;
            cdiv(re[r][k], im[r][k], ur, ui, &fr, &fi);
            re[r][k] = fr;
            im[r][k] = fi;
            for (int j = k + 1; j < n; j++) {
                double pr = re[p][j], pi = im[p][j];
                // Subtracts the complex product of multiplier and pivot row entry. Both are read
                // into locals or kept in the pivot row, which this step does not change.
                re[r][j] -= fr * pr - fi * pi;
                im[r][j] -= fr * pi + fi * pr;
            }
        }
    }
    axDebug(80, "lucplx", "det = %f + %fj\n", dr, di);
    // The determinant is stored on failure as well, so the return value has to tell a singular
    // matrix apart.
    if (det_re != nullptr) *det_re = dr;
    if (det_im != nullptr) *det_im = di;
    return ok;
}

// Solves A x = b from the factors: forward through L, then backward through the upper factor. For
// rows (0, 2) and (1, 3) with b = (4, 5), index is {1, 0}; the forward pass gives (5, 4), the
// backward pass x1 = 4 / 2 = 2 and x0 = 5 - 3 * 2 = -1.
void luback(int n, double **a, const double *b, const int32_t *index, double *x)
{
    for (int i = 0; i < n; i++) {
        const double *r = a[at(index, i)];
        // b is read in pivot order while x is filled in natural order, so with a permutation x
        // must not share storage with b.
        double s = b[at(index, i)];
        for (int j = 0; j < i; j++) s -= r[j] * x[j];
        x[i] = s;
    }
    // The backward pass runs on x itself: entries after i are already solutions, while x[i] still
    // holds the forward result. The diagonal must have no zeros, which a successful decomposition
    // ensures.
    for (int i = n - 1; i >= 0; i--) {
        const double *r = a[at(index, i)];
        double s = x[i];
        for (int j = i + 1; j < n; j++) s -= r[j] * x[j];
        x[i] = s / r[i];
    }
}

void lubackcplx(int n, double **ar, double **ai, const double *br, const double *bi, const int32_t *index,
                double *xr, double *xi)
{
    // Same two passes as luback. A null ai or bi counts as zero, so real factors can be used with
    // a complex right side and the other way round; xi is written in either case.
    for (int i = 0; i < n; i++) {
        int r = at(index, i);
        double sr = br[r], si = bi != nullptr ? bi[r] : 0;
        for (int j = 0; j < i; j++) {
            double lr = ar[r][j], li = ai != nullptr ? ai[r][j] : 0;
            sr -= lr * xr[j] - li * xi[j];
            si -= lr * xi[j] + li * xr[j];
        }
        xr[i] = sr, xi[i] = si;
    }
    for (int i = n - 1; i >= 0; i--) {
        int r = at(index, i);
        double sr = xr[i], si = xi[i];
        for (int j = i + 1; j < n; j++) {
            double ur = ar[r][j], ui = ai != nullptr ? ai[r][j] : 0;
            sr -= ur * xr[j] - ui * xi[j];
            si -= ur * xi[j] + ui * xr[j];
        }
        cdiv(sr, si, ar[r][i], ai != nullptr ? ai[r][i] : 0, &xr[i], &xi[i]);
    }
}

// Solves for one column of the identity at a time. The factors are read again for every column, so
// X must not be the same matrix as LU. X must have an imaginary array if LU has one, because X
// alone decides which solver runs.
DMatrix *luinv(DMatrix *X, DMatrix *LU, LVector *index)
{
    int n = LU->row;
    const int32_t *idx = index != nullptr ? index->data : nullptr;
    // One allocation holds four vectors of n entries, so freeing b releases them all. The size is
    // at least one entry even for n = 0.
    double *b = static_cast<double *>(xaxMalloc(static_cast<int>(sizeof(double)) * 4 * std::max(n, 1)));
    double *bi = b + n, *xr = b + 2 * n, *xi = b + 3 * n;
    for (int c = 0; c < n; c++) {
        // Column c of the identity, placed so that the forward pass reads
        // a 1 where index[j] == c.
        for (int j = 0; j < n; j++) b[j] = 0, bi[j] = 0;
        b[c] = 1;
        if (X->imag != nullptr) {
            // A real factor with a complex X: its imaginary part is zero.
            lubackcplx(n, LU->data, LU->imag, b, bi, idx, xr, xi);
            for (int j = 0; j < n; j++) X->data[j][c] = xr[j], X->imag[j][c] = xi[j];
        } else {
            luback(n, LU->data, b, idx, xr);
            for (int j = 0; j < n; j++) X->data[j][c] = xr[j];
        }
    }
    axFree(b);
    return X;
}

namespace axmat {
namespace {

bool indexOk(LVector *index, int n) { return index == nullptr || index->length == n; }

// Replaces A by its factors. On success the caller receives the index vector, or it is freed here
// if not wanted. On failure *index is null, det and det_im are not written, and A may already be
// partly overwritten.
int decompose(DMatrix *A, LVector **index, double *det, double *det_im, bool cplx, const char *name)
{
    int n = A->row;
    axDebug(80, name, "N = %ld\n", static_cast<long>(n));
    LVector *idx = xlvalloc(n);
    double *weight = static_cast<double *>(xaxMalloc(static_cast<int>(sizeof(double)) * std::max(n, 1)));
    int ok;
    double dr = 1, di = 0;
    if (!cplx) {
        // An empty matrix counts as factored with determinant 1, the empty product. The real case
        // has no flag of its own: a zero determinant is the failure signal.
        dr = n > 0 ? lu(n, A->data, idx->data, weight) : 1;
        ok = dr != 0;
        if (!ok) axDebug(10, name, "lu failed: ldet = %f\n", dr);
    } else {
        ok = n > 0 ? lucplx(n, A->data, A->imag, idx->data, &dr, &di, weight) : 1;
        if (!ok) axDebug(10, name, "lucplx failed: ldet = %f + %fi\n", dr, di);
    }
    axFree(weight);
    if (!ok) {
        xlvfree(idx);
        if (index != nullptr) *index = nullptr;
        return 0;
    }
    // Reached only after success, so callers can keep a preset value when the matrix is singular.
    if (det != nullptr) *det = dr;
    if (det_im != nullptr) *det_im = di;
    if (index != nullptr)
        *index = idx;
    else
        xlvfree(idx);
    return 1;
}

// Factors a copy, so A survives. On failure the copy is freed here and decompose has already
// released the index, which leaves the caller nothing to clean up.
DMatrix *cloneDecomposed(DMatrix *A, LVector **index, double *det, double *det_im, bool cplx)
{
    DMatrix *C = xdmclone(A);
    if (decompose(C, index, det, det_im, cplx, cplx ? "dmlucplx" : "dmlu")) return C;
    xdmfree(C);
    return nullptr;
}

// Tests for null as well, so callers may use A's fields once this returned true.
bool square(DMatrix *A) { return A != nullptr && A->row == A->col; }

// X row/col and the factors of LU: lower in pivot order or matrix order,
// or upper.
enum class Factor { pivlower, lower, upper };

// Copies one factor out of the packed LU and fills the rest with zeros. X must be a separate
// matrix, because rows are written while others are still to be read.
int extract(DMatrix *X, DMatrix *LU, LVector *index, Factor f)
{
    if (X == nullptr || LU == nullptr || X->row != LU->row || X->col != LU->col) return 0;
    int n = LU->row;
    // The upper factor accepts an index longer than n; the lower forms need exactly n entries.
    if (index != nullptr && (f == Factor::upper ? index->length < n : index->length != n)) return 0;
    const int32_t *idx = index != nullptr ? index->data : nullptr;
    if (X->data == nullptr) return 1;
    for (int i = 0; i < n; i++) {
        int p = at(idx, i);
        // The lower form puts each row back at its place in the matrix, so lower times upper gives
        // A itself. The pivlower form keeps pivot order, and its product is A with rows permuted.
        // For index {1, 0} and zero multipliers, pivlower is the identity and lower is the
        // exchange of two rows.
        int dst = f == Factor::lower ? p : i;
        for (int j = 0; j < X->col; j++) {
            double re = 0, im = 0;
            bool take = f == Factor::upper ? j >= i : j < i;
            if (take) re = LU->data[p][j], im = LU->imag != nullptr ? LU->imag[p][j] : 0;
            // The unit diagonal of L is not stored; that place in LU belongs to the upper factor.
            if (f != Factor::upper && j == i) re = 1;
            X->data[dst][j] = re;
            if (X->imag != nullptr) X->imag[dst][j] = im;
        }
    }
    return 1;
}

} // namespace
} // namespace axmat

// A matrix that is rejected leaves *index null, the same as a failed decomposition, so the caller
// can test one pointer in both cases.
int dmlu(DMatrix *A, LVector **index, double *det)
{
    if (!square(A) || A->imag != nullptr) {
        if (index != nullptr) *index = nullptr;
        return 0;
    }
    return decompose(A, index, det, nullptr, false, "dmlu");
}

// Needs an imaginary array, since lucplx reads it for every entry. A rejected matrix leaves *index
// as it was.
int dmlucplx(DMatrix *A, LVector **index, double *det_re, double *det_im)
{
    if (!square(A) || A->imag == nullptr) return 0;
    return decompose(A, index, det_re, det_im, true, "dmlucplx");
}

// Uses the caller's weight and index vectors and allocates nothing itself, which suits repeated
// factoring of one size. Both must have exactly as many entries as A has rows and are overwritten;
// det is set only on success.
int dmluwb(DMatrix *A, DVector *weight, LVector *index, double *det)
{
    if (!square(A) || A->imag != nullptr || weight == nullptr || index == nullptr) return 0;
    if (weight->length != A->row || index->length != A->row) return 0;
    axDebug(80, "dmluwb", "N = %ld\n", static_cast<long>(A->row));
    double d = A->row > 0 ? lu(A->row, A->data, index->data, weight->data) : 1;
    if (d == 0) return 0;
    if (det != nullptr) *det = d;
    return 1;
}

int dmlucplxwb(DMatrix *A, DVector *weight, LVector *index, double *det_re, double *det_im)
{
    if (!square(A) || A->imag == nullptr || weight == nullptr || index == nullptr) return 0;
    if (weight->length != A->row || index->length != A->row) return 0;
    axDebug(80, "dmlucplxwb", "N = %ld\n", static_cast<long>(A->row));
    if (A->row <= 0) {
        if (det_re != nullptr) *det_re = 1;
        if (det_im != nullptr) *det_im = 0;
        return 1;
    }
    // lucplx writes the determinant itself, so here the outputs are set for a singular matrix too,
    // unlike in dmluwb.
    return lucplx(A->row, A->data, A->imag, index->data, det_re, det_im, weight->data);
}

DMatrix *xdmlu(DMatrix *A, LVector **index, double *det)
{
    if (!square(A) || A->imag != nullptr) {
        if (index != nullptr) *index = nullptr;
        return nullptr;
    }
    return cloneDecomposed(A, index, det, nullptr, false);
}

DMatrix *xdmlucplx(DMatrix *A, LVector **index, double *det_re, double *det_im)
{
    if (!square(A) || A->imag == nullptr) return nullptr;
    return cloneDecomposed(A, index, det_re, det_im, true);
}

// X is filled in place and must match LU in shape. A null index means that the rows are in natural
// order.
int dmluinv(DMatrix *X, DMatrix *LU, LVector *index)
{
    if (X == nullptr || !square(LU) || X->row != LU->row || X->col != LU->col) return 0;
    if (!indexOk(index, LU->row)) return 0;
    // Complex factors have a complex inverse, and luinv picks its solver by X, so the array must
    // exist before the call.
    if (LU->imag != nullptr && X->imag == nullptr) newImag(X);
    luinv(X, LU, index);
    return 1;
}

DMatrix *xdmluinv(DMatrix *LU, LVector *index)
{
    if (!square(LU) || !indexOk(index, LU->row)) return nullptr;
    int n = LU->row;
    DMatrix *X = LU->imag != nullptr ? xdmrialloc(n, n) : xdmalloc(n, n);
    return luinv(X, LU, index);
}

// Factors a clone and inverts from that, leaving A unchanged. Null is returned for a matrix that
// is not square or is singular; both temporaries are freed before the result is handed over.
DMatrix *xdminv(DMatrix *A)
{
    if (!square(A)) return nullptr;
    LVector *index = nullptr;
    DMatrix *C = cloneDecomposed(A, &index, nullptr, nullptr, A->imag != nullptr);
    if (C == nullptr) return nullptr;
    DMatrix *X = xdmluinv(C, index);
    xdmfree(C);
    xlvfree(index);
    return X;
}

int dmlupivlower(DMatrix *X, DMatrix *LU, LVector *index) { return extract(X, LU, index, Factor::pivlower); }
int dmlulower(DMatrix *X, DMatrix *LU, LVector *index) { return extract(X, LU, index, Factor::lower); }
int dmluupper(DMatrix *X, DMatrix *LU, LVector *index) { return extract(X, LU, index, Factor::upper); }

DMatrix *xdmlupivlower(DMatrix *LU, LVector *index)
{
    if (LU == nullptr || (index != nullptr && index->length != LU->row)) return nullptr;
    DMatrix *X = LU->imag != nullptr ? xdmrialloc(LU->row, LU->col) : xdmalloc(LU->row, LU->col);
    dmlupivlower(X, LU, index);
    return X;
}

int dvmluback(DVector *x, DMatrix *LU, LVector *index, DVector *b)
{
    if (x == nullptr || !square(LU) || b == nullptr) return 0;
    int n = LU->row;
    if (b->length != n || x->length != n || !indexOk(index, n)) return 0;
    const int32_t *idx = index != nullptr ? index->data : nullptr;
    // Either a complex matrix or a complex right side makes the solution complex, so x gets its
    // imaginary array before the solve.
    if (LU->imag != nullptr || b->imag != nullptr) {
        if (x->imag == nullptr) dvialloc(x);
        lubackcplx(n, LU->data, LU->imag, b->data, b->imag, idx, x->data, x->imag);
    } else {
        luback(n, LU->data, b->data, idx, x->data);
    }
    return 1;
}

DVector *xdvmluback(DMatrix *LU, LVector *index, DVector *b)
{
    if (!square(LU) || b == nullptr || b->length != LU->row || !indexOk(index, LU->row)) return nullptr;
    // The same test as in dvmluback, so the new vector already has the shape that the solve needs.
    DVector *x = LU->imag != nullptr || b->imag != nullptr ? xdvrialloc(LU->row) : xdvalloc(LU->row);
    dvmluback(x, LU, index, b);
    return x;
}

// Solves A x = b for a single right side without changing A or b. To solve for several, keep the
// factors and call xdvmluback for each, since the factoring is repeated on every call here.
DVector *xdvmldivide(DMatrix *A, DVector *b)
{
    if (!square(A)) return nullptr;
    LVector *index = nullptr;
    DMatrix *C = cloneDecomposed(A, &index, nullptr, nullptr, A->imag != nullptr);
    if (C == nullptr) {
        axDebug(10, "xdvmldivide", "xdmlu return NULL\n");
        return nullptr;
    }
    // Gives null if b is null or has the wrong length. The factors and index are freed afterwards
    // in that case too, because the result is checked by the caller, not here.
    DVector *x = xdvmluback(C, index, b);
    xdmfree(C);
    xlvfree(index);
    return x;
}
