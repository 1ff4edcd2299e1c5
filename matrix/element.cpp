// In-place matrix operations, written once over the four element types.

#include "matrix/element.h"

#include <cstdio>
#include <cstdlib>

#include "base/debug.h"
#include "matrix/lu.h"
#include "matrix/matrix_core.h"
#include "vector/complex_log.h"

namespace axmat {
namespace {

// A complex matrix becomes real: the modulus replaces the real part and the imaginary array is
// released, so 3 + 4i ends as 5. The elements are walked as one run from the first row pointer,
// which requires the rows to lie contiguously.
template <class M> void absMatrix(M *A)
{
    if (A == nullptr) return;
    int64_t n = numElems(A);
    Elem<M> *re = n > 0 ? A->data[0] : nullptr;
    if (A->imag != nullptr) {
        Elem<M> *im = A->imag[0];
        for (int64_t i = 0; i < n; i++) {
            double r = re[i], m = im[i];
            // The arithmetic is done in double for every element type, and the result is converted
            // to the element type only when stored.
            re[i] = storeTrunc<Elem<M>>(std::sqrt(std::fma(m, m, r * r)));
        }
        Traits<M>::free2(A->imag);
        A->imag = nullptr;
        return;
    }
    for (int64_t i = 0; i < n; i++) re[i] = re[i] < 0 ? negElem(re[i]) : re[i];
}

template <class M> void conjMatrix(M *A)
{
    if (A == nullptr || A->imag == nullptr) return;
    for (int64_t i = 0; i < numElems(A); i++) A->imag[0][i] = negElem(A->imag[0][i]);
}

// Swaps each pair across the diagonal once by visiting j > i only; a loop over all j would swap
// every pair back. Working in place needs a square matrix, so any other shape returns 0 unchanged.
template <class M> int transSquare(M *A, bool conj)
{
    if (A == nullptr || A->row != A->col) return 0;
    for (int i = 0; i < A->row; i++)
        for (int j = i + 1; j < A->col; j++) {
            std::swap(A->data[i][j], A->data[j][i]);
            if (A->imag != nullptr) std::swap(A->imag[i][j], A->imag[j][i]);
        }
    if (conj) conjMatrix(A);
    return 1;
}

// Diagonal k holds the elements with j - i == k, so positive k lies above the main diagonal and
// negative k below it. In a 3 x 3 matrix k = 1 keeps (0,1) and (1,2); a k beyond the matrix clears
// everything.
template <class M> void keepDiag(M *A, int k)
{
    if (A == nullptr || A->data == nullptr) return;
    for (int i = 0; i < A->row; i++)
        for (int j = 0; j < A->col; j++)
            if (j - i != k) {
                A->data[i][j] = 0;
                if (A->imag != nullptr) A->imag[i][j] = 0;
            }
}

template <class M> void identityInPlace(M *A)
{
    if (A == nullptr) return;
    clearPart(A, A->data);
    clearPart(A, A->imag);
    // On a rectangular matrix the ones run down to the end of the shorter side. The imaginary
    // array, if there is one, stays allocated, so a complex matrix remains complex.
    for (int i = 0; i < std::min(A->row, A->col) && A->data != nullptr; i++) A->data[i][i] = 1;
}

template <class M> void fillBlock(M *A, Elem<M> **part, int rows, int cols, Elem<M> value)
{
    if (part == nullptr || numElems(A) == 0) return;
    // A count that is zero, negative or too large selects the full dimension; the block starts at
    // (0,0). On a 4 x 5 matrix, rows = 2 and cols = 0 fill the first two rows completely.
    if (rows <= 0 || rows > A->row) rows = A->row;
    if (cols <= 0 || cols > A->col) cols = A->col;
    for (int i = 0; i < rows; i++) std::fill_n(part[i], cols, value);
}

// Turns a real matrix into a complex one when needed, then fills the leading block of the
// imaginary part. Elements outside a partial block are not written here.
template <class M> void initImag(M *A, int rows, int cols, Elem<M> value)
{
    if (A == nullptr) return;
    if (A->imag == nullptr) newImag(A);
    fillBlock(A, A->imag, rows, cols, value);
}

template <class M> void freeImag(M *A)
{
    if (A == nullptr || A->imag == nullptr) return;
    Traits<M>::free2(A->imag);
    A->imag = nullptr;
}

template <class M> void imagToReal(M *A)
{
    if (A == nullptr) return;
    if (A->imag == nullptr) {
        // The imaginary part of a real matrix is zero, so the result is a zero matrix and not an
        // error.
        clearPart(A, A->data);
        return;
    }
    if (A->data != nullptr) {
        Traits<M>::free2(A->data);
        // The array changes owner instead of being copied: the old real array is released first,
        // and imag is set to null below so that a single pointer refers to the storage.
        A->data = A->imag;
    } else {
        Traits<M>::free2(A->imag);
    }
    A->imag = nullptr;
}

// Exchanges the two parts, which is not a multiplication by i: 3 + 4i becomes 4 + 3i.
template <class M> void swapParts(M *A)
{
    if (A == nullptr) return;
    if (A->imag == nullptr) {
        newImag(A);
        // The new array must be zeroed before the exchange because it becomes the real part; a
        // real 3 thus turns into 0 + 3i.
        clearPart(A, A->imag);
    }
    if (A->data == nullptr) return; // nothing to exchange without elements
    std::swap(A->data, A->imag);
}

// Points the record at the caller's row array without copying any elements, and makes it real.
// Pointers that A held before are overwritten without being released, so the record should not own
// arrays at this point. Negative sizes are stored as 0.
template <class M> M *setRecord(M *A, Elem<M> **rows_array, int rows, int cols)
{
    if (A == nullptr) return nullptr;
    A->data = rows_array;
    A->imag = nullptr;
    A->row = std::max(rows, 0);
    A->col = std::max(cols, 0);
    return A;
}

// Erase of one line; along_rows: the line is a column (positions are rows).
template <class M> M *eraseLine(M *A, int line, int offset, int length, int inverse, bool column)
{
    if (A == nullptr || A->data == nullptr) return A;
    int lines = column ? A->col : A->row, size = column ? A->row : A->col;
    if (line < 0 || line >= lines) return A;
    // A length that is not positive, or that runs past the end, means everything from offset to
    // the end of the line.
    int n = length > 0 && length <= size - offset ? length : size - offset;
    auto at = [&](int p) -> Elem<M> & { return column ? A->data[p][line] : A->data[line][p]; };
    if (!inverse) {
        for (int p = std::max(offset, 0); p < offset + n && p < size; p++) at(p) = 0;
        return A;
    }
    // The inverse form keeps the range and clears what lies around it. For a line of 6 with offset
    // 2 and length 3, the normal form clears positions 2 to 4 and this one clears 0, 1 and 5.
    for (int p = 0; p < std::min(offset, size); p++) at(p) = 0;
    for (int p = std::max(offset + n, 0); p < size; p++) at(p) = 0;
    return A;
}

template <class M> void shiftPart(M *A, Elem<M> **part, int n, bool columns)
{
    int size = columns ? A->col : A->row;
    auto at = [&](int i, int j) -> Elem<M> & { return columns ? part[i][j] : part[j][i]; };
    int other = columns ? A->row : A->col;
    if (n > 0) {
        for (int j = size - 1; j >= 0; j--)
            for (int i = 0; i < other; i++) at(i, j) = j - n >= 0 ? at(i, j - n) : 0;
    } else {
        for (int j = 0; j < size; j++)
            for (int i = 0; i < other; i++) at(i, j) = j - n < size ? at(i, j - n) : 0;
    }
}

template <class M> M *shiftLines(M *A, int n, bool columns)
{
    if (A == nullptr || A->data == nullptr || n == 0) return A;
    // A shift by the whole size or more clears everything; clamping keeps
    // the index arithmetic inside the int range.
    int size = columns ? A->col : A->row;
    n = std::clamp(n, -size, size);
    shiftPart(A, A->data, n, columns);
    // Both parts move by the same clamped n, which keeps real and imaginary elements paired.
    if (A->imag != nullptr) shiftPart(A, A->imag, n, columns);
    return A;
}

// A is the destination. Just the overlapping top left area is copied, so a larger A keeps its
// remaining elements and no size has to match. Rows of A and B must not overlap in memory, because
// memcpy is used.
template <class M> void copyMatrix(M *A, M *B)
{
    if (A == nullptr || B == nullptr || A->data == nullptr || B->data == nullptr) return;
    int rows = std::min(A->row, B->row), cols = std::min(A->col, B->col);
    for (int i = 0; i < rows; i++) {
        memcpy(A->data[i], B->data[i], sizeof(Elem<M>) * cols);
        // The imaginary part is copied when both matrices have one; A neither gains nor loses its
        // imaginary array here.
        if (A->imag != nullptr && B->imag != nullptr) memcpy(A->imag[i], B->imag[i], sizeof(Elem<M>) * cols);
    }
}

// One element moved from a source to a destination under the paste rules.
template <class E> struct Cell {
    // Null marks a position outside its matrix or vector, whereas a null im with a valid re marks
    // an element of a real one.
    E *re;
    E *im;
};
// Returns 1 when the destination was written and 0 otherwise, so callers can sum the results into
// a count. dst.re must be valid; src.re may be null.
template <class E> int putCell(Cell<E> dst, Cell<E> src, bool src_cplx, bool add)
{
    if (src.re == nullptr) { // source position outside the source
        // Adding from outside the source would add zero, so nothing is written or counted. A plain
        // copy stores 0 there and counts it.
        if (add) return 0;
        *dst.re = 0;
        if (dst.im != nullptr && src_cplx) *dst.im = 0;
        return 1;
    }
    if (add) {
        *dst.re = addElem(*dst.re, *src.re);
        if (dst.im != nullptr && src.im != nullptr) *dst.im = addElem(*dst.im, *src.im);
    } else {
        *dst.re = *src.re;
        if (dst.im != nullptr && src.im != nullptr) *dst.im = *src.im;
    }
    return 1;
}

// Does the range check for the paste functions: a bad index or a matrix without elements yields a
// null cell, so the callers can run past the edges without tests of their own.
template <class M> Cell<Elem<M>> matCell(M *A, int i, int j)
{
    if (A->data == nullptr || i < 0 || j < 0 || i >= A->row || j >= A->col) return {nullptr, nullptr};
    return {&A->data[i][j], A->imag != nullptr ? &A->imag[i][j] : nullptr};
}
template <class V> Cell<std::remove_pointer_t<decltype(V::data)>> vecCell(V *x, int i)
{
    if (i < 0 || i >= x->length) return {nullptr, nullptr};
    return {&x->data[i], x->imag != nullptr ? &x->imag[i] : nullptr};
}

// Line read: x[i] = A(line at start + i), 0 outside; x's imaginary part gets
// A's or 0.
template <class M> int readLine(M *A, int line, int start, int length, Vec<M> *x, bool column)
{
    if (A == nullptr || x == nullptr) return 0;
    if (line < 0 || line >= (column ? A->col : A->row)) return 0;
    // At most x->length elements are read, and a length of 0 or less asks for all of them. Reading
    // a row of 5 from start 3 into an x of length 4 gives elements 3 and 4 followed by two zeros,
    // and returns 4.
    int n = length > 0 && length < x->length ? length : x->length;
    for (int i = 0; i < n; i++) {
        auto src = column ? matCell(A, start + i, line) : matCell(A, line, start + i);
        x->data[i] = src.re != nullptr ? *src.re : 0;
        if (x->imag != nullptr) x->imag[i] = src.im != nullptr ? *src.im : 0;
    }
    return n;
}

template <class M>
int lineToVector(M *A, int line, int start, int count, Vec<M> *x, int offset, int add, bool column)
{
    if (A == nullptr || x == nullptr) return 0;
    if (line < 0 || line >= (column ? A->col : A->row)) return 0;
    int avail = x->length - offset;
    // The count is cut to the room left in x after offset, which keeps offset + k below x->length.
    // An offset at or past the end leaves no positive count, so the loop does not run and 0 is
    // returned.
    int n = count > 0 && count < avail ? count : avail;
    int written = 0;
    for (int k = 0; k < n; k++) {
        // Skipped positions still advance k, so the source stays aligned with the destination.
        if (offset + k < 0) continue;
        auto src = column ? matCell(A, start + k, line) : matCell(A, line, start + k);
        auto dst = vecCell(x, offset + k);
        // Handled here and not in putCell because both parts are to be cleared even when A is
        // real; putCell clears the imaginary part just for a complex source.
        if (src.re == nullptr && !add) {
            *dst.re = 0;
            if (dst.im != nullptr) *dst.im = 0;
            written++;
            continue;
        }
        written += putCell(dst, src, A->imag != nullptr, add != 0);
        // A copy from a real matrix leaves no stale imaginary part behind.
        if (!add && dst.im != nullptr && src.im == nullptr) *dst.im = 0;
    }
    return written;
}

// Walk k = 0 .. count-1 into A's line at start + k from a source cell.
template <class M, class Source>
int pasteWalk(M *A, int line, int start, int count, bool column, bool src_cplx, int add, Source source)
{
    int size = column ? A->row : A->col;
    int written = 0;
    for (int k = 0; k < count; k++) {
        int d = start + k;
        // Destination positions before the line are passed over while the source index keeps
        // moving. With start = -1 and count = 3, source elements 1 and 2 land at positions 0 and
        // 1, and the result is 2. Once past the far end no later k can fit, hence the break.
        if (d < 0) continue;
        if (d >= size) break;
        auto dst = column ? matCell(A, d, line) : matCell(A, line, d);
        written += putCell(dst, source(k), src_cplx, add != 0);
    }
    return written;
}

template <class M> int vectorToLine(M *A, int line, Vec<M> *x, int start, int count, int add, bool column)
{
    if (A == nullptr || x == nullptr || A->data == nullptr) return 0;
    if (line < 0 || line >= (column ? A->col : A->row)) return 0;
    // The default count covers all of x. A larger count is allowed: the cells beyond x are null,
    // so a copy writes zeros there and an add leaves the line alone.
    if (count <= 0) count = x->length;
    return pasteWalk(A, line, start, count, column, x->imag != nullptr, add,
                     [&](int k) { return vecCell(x, k); });
}

template <class M>
int lineToLine(M *A, int line, int start, int count, M *B, int lineB, int from, int add, bool column)
{
    if (A == nullptr || B == nullptr || A->data == nullptr || B->data == nullptr) return 0;
    if (line < 0 || line >= (column ? A->col : A->row)) return 0;
    if (lineB < 0 || lineB >= (column ? B->col : B->row)) return 0;
    // The default is the full length of B's line, whatever from is. With a line of 4 and from = 1,
    // the fourth step lies outside B, so a copy stores 0 there and an add skips it.
    if (count <= 0) count = column ? B->row : B->col;
    return pasteWalk(A, line, start, count, column, B->imag != nullptr, add, [&](int k) {
        return column ? matCell(B, from + k, lineB) : matCell(B, lineB, from + k);
    });
}

template <class M>
int pasteBlock(M *A, int row0, int col0, int rows, int cols, M *B, int rstart, int cstart, int add)
{
    if (A == nullptr || B == nullptr || A->data == nullptr) return 0;
    // A size of 0 or less takes what remains of B from the start position: a 3 x 3 B with rstart =
    // 1 gives 2 rows.
    if (rows <= 0) rows = B->row - rstart;
    if (cols <= 0) cols = B->col - cstart;
    int written = 0;
    for (int c = 0; c < cols; c++)
        for (int r = 0; r < rows; r++) {
            auto dst = matCell(A, row0 + r, col0 + c);
            // Positions outside A are skipped and not counted, so a block may hang over any edge,
            // and row0 and col0 may be negative.
            if (dst.re == nullptr) continue;
            written += putCell(dst, matCell(B, rstart + r, cstart + c), B->imag != nullptr, add != 0);
        }
    return written;
}

// Compares real parts and ignores any imaginary part. A null matrix, or one without data, yields 0
// at (0,0).
template <class M> Elem<M> extreme(M *A, int *row, int *col, bool largest)
{
    Elem<M> best = 0;
    int br = 0, bc = 0;
    if (A != nullptr && A->data != nullptr) {
        // Starting from an element, not from 0, gives the right answer when all values have the
        // same sign. Non-null data is taken to hold at least one element. A NaN in this position
        // stays the result, since comparisons with NaN are false.
        best = A->data[0][0];
        for (int j = 0; j < A->col; j++)
            for (int i = 0; i < A->row; i++) {
                Elem<M> v = A->data[i][j];
                // The strict comparison keeps the first of equal values in column by column order.
                // For [[1, 5], [5, 0]] the largest is reported at row 1, column 0.
                if (largest ? v > best : v < best) best = v, br = i, bc = j;
            }
    }
    if (row != nullptr) *row = br;
    if (col != nullptr) *col = bc;
    return best;
}

// ---- double-only: scalar operator, norms, products ----

void scalarOp(DMatrix *A, const char *op, double v)
{
    const char *rest = op;
    int reverse = 0;
    // A leading '!' exchanges the operands, so "!-" means v - A and "!/" means v / A. It makes no
    // difference for '+' and '*'.
    if (rest != nullptr && rest[0] == '!') reverse = 1, rest++;
    char c = rest != nullptr ? rest[0] : '\0';
    if (c != '+' && c != '-' && c != '*' && c != '/' && c != '^') {
        // An unknown or null operation ends the process. The test comes before the element count,
        // so it applies to an empty matrix too.
        errorLine("dmscoper: unknouwn operation: %s\n", op != nullptr ? op : "(null)");
        exit(1);
    }
    int64_t n = numElems(A);
    double *re = n > 0 ? A->data[0] : nullptr;
    double *im = A->imag != nullptr && n > 0 ? A->imag[0] : nullptr;
    for (int64_t i = 0; i < n; i++) {
        double &a = re[i];
        switch (c) {
        // v is real, so adding or subtracting it leaves the imaginary part alone; the reversed
        // subtraction below has to negate that part, as v - (a + bi) = (v - a) - bi.
        case '+': a += v; break;
        case '-':
            if (!reverse) {
                a -= v;
            } else {
                a = v - a;
                if (im != nullptr) im[i] = -im[i];
            }
            break;
        case '*':
            a *= v;
            if (im != nullptr) im[i] *= v;
            break;
        case '/':
            if (!reverse) {
                // Division by zero uses 1e-10 as the divisor, so 3 / 0 gives about 3e10. Zero
                // elements are left as they are, which makes 0 / 0 equal 0.
                double d = v != 0 ? v : 1e-10;
                if (a != 0) a /= d;
                if (im != nullptr && im[i] != 0) im[i] /= d;
            } else if (a != 0 || (im != nullptr && im[i] != 0)) {
                if (im != nullptr) {
                    // Uses v / (a + bi) = v (a - bi) / (a^2 + b^2). The denominator must be saved
                    // before a is overwritten. For v = 10 and 1 + 2i, d is 5 and the result is 2 -
                    // 4i.
                    double d = a * a + im[i] * im[i];
                    a = a * v / d;
                    im[i] = -im[i] * v / d;
                } else {
                    a = v / a;
                }
            } else {
                axWarning("warning: dmscoper: divide by zero\n");
                // A zero element is divided as if it were 1e-10, after a warning, with 0 / 0
                // giving 0 as in the other direction.
                a = v == 0 ? 0 : v / 1e-10;
                if (im != nullptr) im[i] = 0;
            }
            break;
        default: // '^'
            // The choice is made per element: an element of a complex matrix with zero imaginary
            // part takes the plain pow branch, and the result there stays real.
            if (im != nullptr && im[i] != 0) {
                if (!reverse) {
                    // The power z^v is formed in place as exp(v log z): the logarithm replaces the
                    // element, is scaled by v, and the common cexp call below finishes it.
                    clog(&a, &im[i]);
                    a *= v;
                    im[i] *= v;
                } else {
                    // The reversed power v^z is exp(z ln v), with a real logarithm, so v has to be
                    // positive for a finite result.
                    double lv = std::log(v);
                    a *= lv;
                    im[i] *= lv;
                }
                cexp(&a, &im[i]);
            } else {
                a = reverse ? std::pow(v, a) : std::pow(a, v);
            }
            break;
        }
    }
}

// Sum of squared magnitudes (or of magnitudes) of one line of A.
double lineSum(DMatrix *A, int line, bool column, bool squared)
{
    double s = 0;
    int n = column ? A->row : A->col;
    for (int k = 0; k < n; k++) {
        int i = column ? k : line, j = column ? line : k;
        double re = A->data[i][j], im = A->imag != nullptr ? A->imag[i][j] : 0;
        // The squared form needs no root, which suits the Frobenius norm. For magnitudes, hypot
        // avoids the overflow that squaring large parts could cause.
        s += squared ? re * re + im * im : (A->imag != nullptr ? std::hypot(re, im) : std::fabs(re));
    }
    return s;
}

double maxLineSum(DMatrix *A, bool column)
{
    if (A == nullptr || A->data == nullptr) return 0;
    double best = 0;
    // For [[1, -2], [3, 4]] the row sums are 3 and 7 and the column sums 4 and 6, so the infinity
    // norm is 7 and the 1-norm is 6.
    for (int l = 0; l < (column ? A->col : A->row); l++) best = std::max(best, lineSum(A, l, column, false));
    return best;
}

} // namespace
} // namespace axmat

using namespace axmat;

void dmscoper(DMatrix *A, const char *op, double value)
{
    // With a null matrix the operation string is not examined, so a wrong one goes unreported.
    if (A != nullptr) scalarOp(A, op, value);
}

double dmfnorm(DMatrix *A)
{
    if (A == nullptr || A->data == nullptr) return 0;
    double s = 0;
    // Rows are summed as squares and the root is taken once at the end: [[1, 2], [2, 4]] sums to
    // 25 and gives 5.
    for (int i = 0; i < A->row; i++) s += lineSum(A, i, false, true);
    return std::sqrt(s);
}
double dmnorminf(DMatrix *A) { return maxLineSum(A, false); }
double dmnorm1(DMatrix *A) { return maxLineSum(A, true); }

// Checks no sizes; dmmtimes does that. C must not share storage with A or B, because each row of C
// is cleared before the inputs for it are read. If C has no imaginary part, the product uses the
// real parts alone.
void dmmtimescore(DMatrix *C, DMatrix *A, DMatrix *B)
{
    bool cplx = C->imag != nullptr;
    for (int k = 0; k < A->row; k++) {
        double *c = C->data[k], *ci = cplx ? C->imag[k] : nullptr;
        for (int j = 0; j < B->col; j++) {
            c[j] = 0;
            if (cplx) ci[j] = 0;
        }
        // Adds A(k, i) times row i of B to row k of C, so the inner loops run along rows of B and
        // C instead of jumping down columns.
        for (int i = 0; i < A->col; i++) {
            double ar = A->data[k][i], ai = A->imag != nullptr ? A->imag[k][i] : 0;
            const double *br = B->data[i], *bi = B->imag != nullptr ? B->imag[i] : nullptr;
            for (int j = 0; j < B->col; j++) c[j] += ar * br[j];
            if (!cplx) continue;
            // The real products are already in c; this pass subtracts the product of the imaginary
            // parts and builds the cross terms. A real B counts as having zero imaginary parts.
            for (int j = 0; j < B->col; j++) {
                double bij = bi != nullptr ? bi[j] : 0;
                c[j] -= ai * bij;
                ci[j] += ai * br[j] + ar * bij;
            }
        }
    }
}

int dmmtimes(DMatrix *C, DMatrix *A, DMatrix *B)
{
    if (C == nullptr || A == nullptr || B == nullptr) return 0;
    if (B->row != A->col || C->row != A->row || C->col != B->col) return 0;
    // C must be complex before the core runs, or the imaginary contributions would be left out. A
    // C that is already complex stays so, and two real factors then fill its imaginary part with
    // zeros.
    if ((A->imag != nullptr || B->imag != nullptr) && C->imag == nullptr) newImag(C);
    if (numElems(C) > 0) dmmtimescore(C, A, B);
    return 1;
}

// Outer product C(i, j) = x[i] y[j], without conjugating y. The block is overwritten, not added
// to, and elements of a larger C outside it keep their values.
void dmvvtimescore(DMatrix *C, DVector *x, DVector *y)
{
    for (int i = 0; i < x->length; i++)
        for (int j = 0; j < y->length; j++) {
            double xr = x->data[i], xi = x->imag != nullptr ? x->imag[i] : 0;
            double yr = y->data[j], yi = y->imag != nullptr ? y->imag[j] : 0;
            C->data[i][j] = xr * yr;
            if (C->imag != nullptr) {
                C->data[i][j] -= xi * yi;
                C->imag[i][j] = xi * yr + xr * yi;
            }
        }
}

int dmvvtimes(DMatrix *C, DVector *x, DVector *y)
{
    // Although an outer product could take any two lengths, this function demands equal ones; C
    // may be larger than needed but not smaller.
    if (C == nullptr || x == nullptr || y == nullptr || x->length != y->length) return 0;
    if (C->row < x->length || C->col < y->length) return 0;
    if ((x->imag != nullptr || y->imag != nullptr) && C->imag == nullptr) newImag(C);
    dmvvtimescore(C, x, y);
    return 1;
}

namespace axmat {
namespace {
// y[i] = sum_j M(i, j) x[j] with M read directly (rows) or transposed.
void matVec(DVector *y, DMatrix *A, DVector *x, bool transposed)
{
    // For A = [[1, 2], [3, 4]] and x = (1, 1), the direct form gives (3, 7) and the transposed
    // form (4, 6). The transpose is a plain one, without conjugation.
    int rows = transposed ? A->col : A->row, inner = transposed ? A->row : A->col;
    // Sizes that differ are cut to the common part instead of being rejected: surplus elements of
    // x are ignored and surplus elements of y keep their old values. y must not be x, since x is
    // read again for each result.
    int n = std::min(rows, y->length), m = std::min(inner, x->length);
    bool cplx = y->imag != nullptr;
    for (int i = 0; i < n; i++) {
        double sr = 0, si = 0;
        for (int j = 0; j < m; j++) {
            int r = transposed ? j : i, c = transposed ? i : j;
            double ar = A->data[r][c], ai = A->imag != nullptr ? A->imag[r][c] : 0;
            double xr = x->data[j], xi = x->imag != nullptr ? x->imag[j] : 0;
            sr += ar * xr;
            if (cplx) sr -= ai * xi, si += ai * xr + ar * xi;
        }
        y->data[i] = sr;
        if (cplx) y->imag[i] = si;
    }
}
} // namespace
} // namespace axmat

void dvmvtimescore(DVector *y, DMatrix *A, DVector *x) { matVec(y, A, x, false); }
void dvvmtimescore(DVector *y, DVector *x, DMatrix *A) { matVec(y, A, x, true); }

int dvmvtimes(DVector *y, DMatrix *A, DVector *x)
{
    if (y == nullptr || A == nullptr || x == nullptr) return 0;
    if ((A->imag != nullptr || x->imag != nullptr) && y->imag == nullptr) dvialloc(y);
    // A matrix without elements still counts as success and leaves the values of y unwritten.
    if (A->data != nullptr) dvmvtimescore(y, A, x);
    return 1;
}

int dvvmtimes(DVector *y, DVector *x, DMatrix *A)
{
    if (y == nullptr || A == nullptr || x == nullptr) return 0;
    if ((A->imag != nullptr || x->imag != nullptr) && y->imag == nullptr) dvialloc(y);
    if (A->data != nullptr) dvvmtimescore(y, x, A);
    return 1;
}

void dmabs(DMatrix *A) { absMatrix(A); }
void fmabs(FMatrix *A) { absMatrix(A); }
void lmabs(LMatrix *A) { absMatrix(A); }
void smabs(SMatrix *A) { absMatrix(A); }

void dmconj(DMatrix *A) { conjMatrix(A); }
void fmconj(FMatrix *A) { conjMatrix(A); }
void lmconj(LMatrix *A) { conjMatrix(A); }
void smconj(SMatrix *A) { conjMatrix(A); }

// Conjugate transpose in place, for square matrices; on a real matrix it equals the plain
// transpose.
int dmctrans(DMatrix *A) { return transSquare(A, true); }
int fmctrans(FMatrix *A) { return transSquare(A, true); }
int lmctrans(LMatrix *A) { return transSquare(A, true); }
int smctrans(SMatrix *A) { return transSquare(A, true); }

int dmtrans(DMatrix *A) { return transSquare(A, false); }
int fmtrans(FMatrix *A) { return transSquare(A, false); }
int lmtrans(LMatrix *A) { return transSquare(A, false); }
int smtrans(SMatrix *A) { return transSquare(A, false); }

void dmdiag(DMatrix *A) { keepDiag(A, 0); }
void fmdiag(FMatrix *A) { keepDiag(A, 0); }
void lmdiag(LMatrix *A) { keepDiag(A, 0); }
void smdiag(SMatrix *A) { keepDiag(A, 0); }

void dmdiagk(DMatrix *A, int k) { keepDiag(A, k); }
void fmdiagk(FMatrix *A, int k) { keepDiag(A, k); }
void lmdiagk(LMatrix *A, int k) { keepDiag(A, k); }
void smdiagk(SMatrix *A, int k) { keepDiag(A, k); }

void dmidentity(DMatrix *A) { identityInPlace(A); }
void fmidentity(FMatrix *A) { identityInPlace(A); }
void lmidentity(LMatrix *A) { identityInPlace(A); }
void smidentity(SMatrix *A) { identityInPlace(A); }

void dminit(DMatrix *A, int rows, int cols, double value)
{
    // The null test has to be here because A->data is read to form the argument, before fillBlock
    // could test anything.
    if (A != nullptr) fillBlock(A, A->data, rows, cols, value);
}
void fminit(FMatrix *A, int rows, int cols, float value)
{
    if (A != nullptr) fillBlock(A, A->data, rows, cols, value);
}
void lminit(LMatrix *A, int rows, int cols, int32_t value)
{
    if (A != nullptr) fillBlock(A, A->data, rows, cols, value);
}
void sminit(SMatrix *A, int rows, int cols, int16_t value)
{
    if (A != nullptr) fillBlock(A, A->data, rows, cols, value);
}

void dmiinit(DMatrix *A, int rows, int cols, double value) { initImag(A, rows, cols, value); }
void fmiinit(FMatrix *A, int rows, int cols, float value) { initImag(A, rows, cols, value); }
void lmiinit(LMatrix *A, int rows, int cols, int32_t value) { initImag(A, rows, cols, value); }
void smiinit(SMatrix *A, int rows, int cols, int16_t value) { initImag(A, rows, cols, value); }

void dmialloc(DMatrix *A)
{
    // Requests a new array whether or not A already has one, whereas dmiinit does so just for a
    // real matrix.
    if (A != nullptr) newImag(A);
}
void fmialloc(FMatrix *A)
{
    if (A != nullptr) newImag(A);
}
void lmialloc(LMatrix *A)
{
    if (A != nullptr) newImag(A);
}
void smialloc(SMatrix *A)
{
    if (A != nullptr) newImag(A);
}

void dmifree(DMatrix *A) { freeImag(A); }
void fmifree(FMatrix *A) { freeImag(A); }
void lmifree(LMatrix *A) { freeImag(A); }
void smifree(SMatrix *A) { freeImag(A); }

// Drops the imaginary part and keeps the real values unchanged; dmabs also ends with a real matrix
// but stores the modulus.
void dmtoreal(DMatrix *A) { freeImag(A); }
void fmtoreal(FMatrix *A) { freeImag(A); }
void lmtoreal(LMatrix *A) { freeImag(A); }
void smtoreal(SMatrix *A) { freeImag(A); }

void dmimag(DMatrix *A) { imagToReal(A); }
void fmimag(FMatrix *A) { imagToReal(A); }
void lmimag(LMatrix *A) { imagToReal(A); }
void smimag(SMatrix *A) { imagToReal(A); }

void dmriswap(DMatrix *A) { swapParts(A); }
void fmriswap(FMatrix *A) { swapParts(A); }
void lmriswap(LMatrix *A) { swapParts(A); }
void smriswap(SMatrix *A) { swapParts(A); }

DMatrix *dmset(DMatrix *A, double **rows_array, int rows, int cols)
{
    return setRecord(A, rows_array, rows, cols);
}
FMatrix *fmset(FMatrix *A, float **rows_array, int rows, int cols)
{
    return setRecord(A, rows_array, rows, cols);
}
LMatrix *lmset(LMatrix *A, int32_t **rows_array, int rows, int cols)
{
    return setRecord(A, rows_array, rows, cols);
}
SMatrix *smset(SMatrix *A, int16_t **rows_array, int rows, int cols)
{
    return setRecord(A, rows_array, rows, cols);
}

DMatrix *dmcolerase(DMatrix *A, int col, int offset, int length, int inverse)
{
    // The last argument selects a column, so offset and length count rows here; in the row
    // versions they count columns.
    return eraseLine(A, col, offset, length, inverse, true);
}
FMatrix *fmcolerase(FMatrix *A, int col, int offset, int length, int inverse)
{
    return eraseLine(A, col, offset, length, inverse, true);
}
LMatrix *lmcolerase(LMatrix *A, int col, int offset, int length, int inverse)
{
    return eraseLine(A, col, offset, length, inverse, true);
}
SMatrix *smcolerase(SMatrix *A, int col, int offset, int length, int inverse)
{
    return eraseLine(A, col, offset, length, inverse, true);
}

DMatrix *dmrowerase(DMatrix *A, int row, int offset, int length, int inverse)
{
    return eraseLine(A, row, offset, length, inverse, false);
}
FMatrix *fmrowerase(FMatrix *A, int row, int offset, int length, int inverse)
{
    return eraseLine(A, row, offset, length, inverse, false);
}
LMatrix *lmrowerase(LMatrix *A, int row, int offset, int length, int inverse)
{
    return eraseLine(A, row, offset, length, inverse, false);
}
SMatrix *smrowerase(SMatrix *A, int row, int offset, int length, int inverse)
{
    return eraseLine(A, row, offset, length, inverse, false);
}

// A positive n moves the contents to the right, or down in the row versions, and zeros enter at
// the opposite edge.
DMatrix *dmshiftcol(DMatrix *A, int n) { return shiftLines(A, n, true); }
FMatrix *fmshiftcol(FMatrix *A, int n) { return shiftLines(A, n, true); }
LMatrix *lmshiftcol(LMatrix *A, int n) { return shiftLines(A, n, true); }
SMatrix *smshiftcol(SMatrix *A, int n) { return shiftLines(A, n, true); }

DMatrix *dmshiftrow(DMatrix *A, int n) { return shiftLines(A, n, false); }
FMatrix *fmshiftrow(FMatrix *A, int n) { return shiftLines(A, n, false); }
LMatrix *lmshiftrow(LMatrix *A, int n) { return shiftLines(A, n, false); }
SMatrix *smshiftrow(SMatrix *A, int n) { return shiftLines(A, n, false); }

void dmcopy(DMatrix *A, DMatrix *B) { copyMatrix(A, B); }
void fmcopy(FMatrix *A, FMatrix *B) { copyMatrix(A, B); }
void lmcopy(LMatrix *A, LMatrix *B) { copyMatrix(A, B); }
void smcopy(SMatrix *A, SMatrix *B) { copyMatrix(A, B); }

int dvmcol(DMatrix *A, int col, int start, int length, DVector *x)
{
    // Reading fills x from its first element; dvpastemcol can also start at an offset within x and
    // add to what is there.
    return readLine(A, col, start, length, x, true);
}
int fvmcol(FMatrix *A, int col, int start, int length, FVector *x)
{
    return readLine(A, col, start, length, x, true);
}
int lvmcol(LMatrix *A, int col, int start, int length, LVector *x)
{
    return readLine(A, col, start, length, x, true);
}
int svmcol(SMatrix *A, int col, int start, int length, SVector *x)
{
    return readLine(A, col, start, length, x, true);
}

int dvmrow(DMatrix *A, int row, int start, int length, DVector *x)
{
    return readLine(A, row, start, length, x, false);
}
int fvmrow(FMatrix *A, int row, int start, int length, FVector *x)
{
    return readLine(A, row, start, length, x, false);
}
int lvmrow(LMatrix *A, int row, int start, int length, LVector *x)
{
    return readLine(A, row, start, length, x, false);
}
int svmrow(SMatrix *A, int row, int start, int length, SVector *x)
{
    return readLine(A, row, start, length, x, false);
}

int dvpastemcol(DMatrix *A, int col, int start, int count, DVector *x, int offset, int add)
{
    return lineToVector(A, col, start, count, x, offset, add, true);
}
int fvpastemcol(FMatrix *A, int col, int start, int count, FVector *x, int offset, int add)
{
    return lineToVector(A, col, start, count, x, offset, add, true);
}
int lvpastemcol(LMatrix *A, int col, int start, int count, LVector *x, int offset, int add)
{
    return lineToVector(A, col, start, count, x, offset, add, true);
}
int svpastemcol(SMatrix *A, int col, int start, int count, SVector *x, int offset, int add)
{
    return lineToVector(A, col, start, count, x, offset, add, true);
}

int dvpastemrow(DMatrix *A, int row, int start, int count, DVector *x, int offset, int add)
{
    return lineToVector(A, row, start, count, x, offset, add, false);
}
int fvpastemrow(FMatrix *A, int row, int start, int count, FVector *x, int offset, int add)
{
    return lineToVector(A, row, start, count, x, offset, add, false);
}
int lvpastemrow(LMatrix *A, int row, int start, int count, LVector *x, int offset, int add)
{
    return lineToVector(A, row, start, count, x, offset, add, false);
}
int svpastemrow(SMatrix *A, int row, int start, int count, SVector *x, int offset, int add)
{
    return lineToVector(A, row, start, count, x, offset, add, false);
}

int dmpastevcol(DMatrix *A, int col, DVector *x, int start, int count, int add)
{
    // start is a position in the matrix line; the vector is read from its first element.
    return vectorToLine(A, col, x, start, count, add, true);
}
int fmpastevcol(FMatrix *A, int col, FVector *x, int start, int count, int add)
{
    return vectorToLine(A, col, x, start, count, add, true);
}
int lmpastevcol(LMatrix *A, int col, LVector *x, int start, int count, int add)
{
    return vectorToLine(A, col, x, start, count, add, true);
}
int smpastevcol(SMatrix *A, int col, SVector *x, int start, int count, int add)
{
    return vectorToLine(A, col, x, start, count, add, true);
}

int dmpastevrow(DMatrix *A, int row, DVector *x, int start, int count, int add)
{
    return vectorToLine(A, row, x, start, count, add, false);
}
int fmpastevrow(FMatrix *A, int row, FVector *x, int start, int count, int add)
{
    return vectorToLine(A, row, x, start, count, add, false);
}
int lmpastevrow(LMatrix *A, int row, LVector *x, int start, int count, int add)
{
    return vectorToLine(A, row, x, start, count, add, false);
}
int smpastevrow(SMatrix *A, int row, SVector *x, int start, int count, int add)
{
    return vectorToLine(A, row, x, start, count, add, false);
}

// Here start and count come before colB, while the float and integer versions take colB first. All
// of them are int, so a call with the wrong order still compiles.
int dmpastecol(DMatrix *A, int col, DMatrix *B, int start, int count, int colB, int add)
{
    return lineToLine(A, col, start, count, B, colB, 0, add, true);
}
int fmpastecol(FMatrix *A, int col, FMatrix *B, int colB, int start, int count, int add)
{
    return lineToLine(A, col, start, count, B, colB, 0, add, true);
}
int lmpastecol(LMatrix *A, int col, LMatrix *B, int colB, int start, int count, int add)
{
    return lineToLine(A, col, start, count, B, colB, 0, add, true);
}
int smpastecol(SMatrix *A, int col, SMatrix *B, int colB, int start, int count, int add)
{
    return lineToLine(A, col, start, count, B, colB, 0, add, true);
}

int dmpasterow(DMatrix *A, int row, DMatrix *B, int rowB, int start, int count, int add)
{
    return lineToLine(A, row, start, count, B, rowB, 0, add, false);
}
int fmpasterow(FMatrix *A, int row, FMatrix *B, int rowB, int start, int count, int add)
{
    return lineToLine(A, row, start, count, B, rowB, 0, add, false);
}
int lmpasterow(LMatrix *A, int row, LMatrix *B, int rowB, int start, int count, int add)
{
    return lineToLine(A, row, start, count, B, rowB, 0, add, false);
}
int smpasterow(SMatrix *A, int row, SMatrix *B, int rowB, int start, int count, int add)
{
    return lineToLine(A, row, start, count, B, rowB, 0, add, false);
}

// Differs from lmpastecol in that reading can begin at source_start inside B's column instead of
// at its first row.
int lmpastecolfrom(LMatrix *A, int col, int start, int count, LMatrix *B, int colB, int source_start, int add)
{
    return lineToLine(A, col, start, count, B, colB, source_start, add, true);
}
int lmpasterowfrom(LMatrix *A, int row, int start, int count, LMatrix *B, int rowB, int source_start, int add)
{
    return lineToLine(A, row, start, count, B, rowB, source_start, add, false);
}
int smpastecolfrom(SMatrix *A, int col, int start, int count, SMatrix *B, int colB, int source_start, int add)
{
    return lineToLine(A, col, start, count, B, colB, source_start, add, true);
}
int smpasterowfrom(SMatrix *A, int row, int start, int count, SMatrix *B, int rowB, int source_start, int add)
{
    return lineToLine(A, row, start, count, B, rowB, source_start, add, false);
}

int dmpastem(DMatrix *A, int row0, int col0, int rows, int cols, DMatrix *B, int rstart, int cstart, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, rstart, cstart, add);
}
int fmpastem(FMatrix *A, int row0, int col0, int rows, int cols, FMatrix *B, int rstart, int cstart, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, rstart, cstart, add);
}
int lmpastem(LMatrix *A, int row0, int col0, int rows, int cols, LMatrix *B, int rstart, int cstart, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, rstart, cstart, add);
}
int smpastem(SMatrix *A, int row0, int col0, int rows, int cols, SMatrix *B, int rstart, int cstart, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, rstart, cstart, add);
}

int dmpaste(DMatrix *A, int row0, int col0, DMatrix *B, int rows, int cols, int add)
{
    // Pastes from the top left corner of B; rows and cols of 0 or less therefore mean all of B.
    return pasteBlock(A, row0, col0, rows, cols, B, 0, 0, add);
}
int fmpaste(FMatrix *A, int row0, int col0, FMatrix *B, int rows, int cols, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, 0, 0, add);
}
int lmpaste(LMatrix *A, int row0, int col0, LMatrix *B, int rows, int cols, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, 0, 0, add);
}
int smpaste(SMatrix *A, int row0, int col0, SMatrix *B, int rows, int cols, int add)
{
    return pasteBlock(A, row0, col0, rows, cols, B, 0, 0, add);
}

double dmmax(DMatrix *A, int *row, int *col) { return extreme(A, row, col, true); }
float fmmax(FMatrix *A, int *row, int *col) { return extreme(A, row, col, true); }
int32_t lmmax(LMatrix *A, int *row, int *col) { return extreme(A, row, col, true); }
int16_t smmax(SMatrix *A, int *row, int *col) { return extreme(A, row, col, true); }

double dmmin(DMatrix *A, int *row, int *col) { return extreme(A, row, col, false); }
float fmmin(FMatrix *A, int *row, int *col) { return extreme(A, row, col, false); }
int32_t lmmin(LMatrix *A, int *row, int *col) { return extreme(A, row, col, false); }
int16_t smmin(SMatrix *A, int *row, int *col) { return extreme(A, row, col, false); }
