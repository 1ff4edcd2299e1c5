// Allocating reshapes, extractions and products.

#include "matrix/reshape.h"

#include "matrix/element.h"
#include "matrix/lu.h"
#include "matrix/matrix_core.h"

namespace axmat {
namespace {

// Builds new matrices and vectors out of existing ones: transposes, cuts, joins, index remaps,
// lines, diagonals, positions of extremes, LU factors and products. The typed entries in the
// second half mostly pick a template by argument type and fix its flags, such as side or column.
// Results come about in two ways: filled on zeroed storage, where copyCell and takeCell skip cells
// outside the source so that these stay 0, or made by withOp, which clones the operand and lets an
// in-place operation change the clone. The product entries size the result themselves and leave
// the arithmetic to the core routines.
template <class M> M *zeros(int row, int col, bool cplx)
{
    // allocMatrix leaves the elements unset, and the callers here write only some of them, so both
    // parts are cleared. Without elements clearPart does nothing, and a complex result still has
    // its imaginary block.
    M *A = allocMatrix<M>(row, col, cplx);
    clearPart(A, A->data);
    clearPart(A, A->imag);
    return A;
}

// Plain transpose, or the conjugate transpose when conj is set; on a real matrix the two are the
// same.
template <class M> M *transposed(M *A, bool conj)
{
    if (A == nullptr) return nullptr;
    M *B = allocMatrix<M>(A->col, A->row, A->imag != nullptr);
    // A 0 x 5 input leaves here as a 5 x 0 matrix: the sizes are swapped, but there is no data to
    // walk.
    if (numElems(A) == 0) return B;
    for (int i = 0; i < A->row; i++)
        for (int j = 0; j < A->col; j++) {
            B->data[j][i] = A->data[i][j];
            // For integer types negElem saturates, so a 16-bit imaginary part of -32768 becomes
            // 32767 instead of overflowing.
            if (A->imag != nullptr) B->imag[j][i] = conj ? negElem(A->imag[i][j]) : A->imag[i][j];
        }
    return B;
}

// Only the source position is checked; di and dj must lie inside dst. A source cell that does not
// exist leaves the destination as it was, which is 0 for matrices from zeros.
template <class M> void copyCell(M *dst, int di, int dj, M *src, int si, int sj)
{
    if (src->data == nullptr || si < 0 || sj < 0 || si >= src->row || sj >= src->col) return;
    dst->data[di][dj] = src->data[si][sj];
    // A real source leaves the imaginary part of a complex destination untouched, so it reads as 0
    // there.
    if (dst->imag != nullptr && src->imag != nullptr) dst->imag[di][dj] = src->imag[si][sj];
}

// The window may reach past any edge of A. With row_offset -1 and row 2, result row 0 asks for
// source row -1 and stays 0, while result row 1 is source row 0.
template <class M> M *cut(M *A, int row_offset, int row, int col_offset, int col)
{
    if (A == nullptr) return nullptr;
    M *B = zeros<M>(row, col, A->imag != nullptr);
    if (B->data == nullptr) return B;
    for (int i = 0; i < row; i++)
        for (int j = 0; j < col; j++) copyCell(B, i, j, A, row_offset + i, col_offset + j);
    return B;
}

// Side by side or one above the other; the imaginary parts are kept (a
// real operand contributes zeros) so that a complex input stays complex.
template <class M> M *concat(M *A, M *B, bool side)
{
    if (A == nullptr || B == nullptr) return nullptr;
    // Only the shared dimension has to agree: the row counts when side by side, the column counts
    // when stacked.
    if (side ? A->row != B->row : A->col != B->col) return nullptr;
    int row = side ? A->row : A->row + B->row, col = side ? A->col + B->col : A->col;
    M *C = zeros<M>(row, col, A->imag != nullptr || B->imag != nullptr);
    if (C->data == nullptr) return C;
    for (int i = 0; i < A->row; i++)
        for (int j = 0; j < A->col; j++) copyCell(C, i, j, A, i, j);
    // Top left corner of B inside C. Joining 2 x 3 and 2 x 2 side by side gives 2 x 5, with B
    // starting at row 0, column 3.
    int ri = side ? 0 : A->row, cj = side ? A->col : 0;
    for (int i = 0; i < B->row; i++)
        for (int j = 0; j < B->col; j++) copyCell(C, ri + i, cj + j, B, i, j);
    return C;
}

// Cell (i, j) of the result is A(ridx[i], cidx[j]), and a NULL index keeps that dimension as it
// is. The index length sets the new size, so entries may repeat or leave out lines. The column
// index {2, 0, -1} gives column 2, column 0 and a column of zeros. A must not be NULL; the entries
// below check that.
template <class M> M *remap(M *A, LVector *ridx, LVector *cidx)
{
    int row = ridx != nullptr ? ridx->length : A->row, col = cidx != nullptr ? cidx->length : A->col;
    M *B = zeros<M>(row, col, A->imag != nullptr);
    if (B->data == nullptr) return B;
    for (int i = 0; i < row; i++)
        for (int j = 0; j < col; j++)
            copyCell(B, i, j, A, ridx != nullptr ? ridx->data[i] : i, cidx != nullptr ? cidx->data[j] : j);
    return B;
}

// Overloads that let the withOp template reach the clone function of its matrix type.
inline DMatrix *cloneOf(DMatrix *A) { return xdmclone(A); }
inline FMatrix *cloneOf(FMatrix *A) { return xfmclone(A); }
inline LMatrix *cloneOf(LMatrix *A) { return xlmclone(A); }
inline SMatrix *cloneOf(SMatrix *A) { return xsmclone(A); }

// The operation works on the clone, so A keeps its values. Its return value is dropped by the
// lambdas below, so the caller gets the clone back even if the operation reports a failure.
template <class M, class F> M *withOp(M *A, F op)
{
    M *B = cloneOf(A);
    if (B != nullptr) op(B);
    return B;
}

// Overloads that give lineVector one name for the typed row and column readers; c selects the
// column reader.
inline int readLine(DMatrix *A, int l, int s, int n, DVector *x, bool c)
{
    return c ? dvmcol(A, l, s, n, x) : dvmrow(A, l, s, n, x);
}
inline int readLine(FMatrix *A, int l, int s, int n, FVector *x, bool c)
{
    return c ? fvmcol(A, l, s, n, x) : fvmrow(A, l, s, n, x);
}
inline int readLine(LMatrix *A, int l, int s, int n, LVector *x, bool c)
{
    return c ? lvmcol(A, l, s, n, x) : lvmrow(A, l, s, n, x);
}
inline int readLine(SMatrix *A, int l, int s, int n, SVector *x, bool c)
{
    return c ? svmcol(A, l, s, n, x) : svmrow(A, l, s, n, x);
}

// Zeroed vector of the element type of A, complex exactly when A is. A negative n counts as 0 and
// gives an empty vector, which diagVector relies on for diagonals that lie outside the matrix.
template <class M> Vec<M> *newVec(M *A, int n)
{
    Vec<M> *x = Traits<M>::valloc(std::max(n, 0));
    if (A->imag != nullptr) Traits<M>::vialloc(x);
    for (int i = 0; i < x->length; i++) {
        x->data[i] = 0;
        if (x->imag != nullptr) x->imag[i] = 0;
    }
    return x;
}

// The line number and the length are checked here, but the offset goes on unchecked to the typed
// reader. Because the vector starts out zeroed, elements that the reader does not write are 0.
template <class M> Vec<M> *lineVector(M *A, int line, int offset, int length, bool column)
{
    if (A == nullptr || line < 0 || line >= (column ? A->col : A->row) || length <= 0) return nullptr;
    Vec<M> *x = newVec(A, length);
    readLine(A, line, offset, length, x, column);
    return x;
}

// The vector counterpart of copyCell. It reads the imaginary part of A whenever x has one, so x
// has to come from newVec for the same matrix.
template <class M> void takeCell(Vec<M> *x, int k, M *A, int i, int j)
{
    if (A->data == nullptr || i < 0 || j < 0 || i >= A->row || j >= A->col) return;
    x->data[k] = A->data[i][j];
    if (x->imag != nullptr) x->imag[k] = A->imag[i][j];
}

// Positive k lies above the main diagonal, negative k below it; with main set, k plays no part in
// the length and the callers pass 0.
template <class M> Vec<M> *diagVector(M *A, int k, bool main)
{
    if (A == nullptr) return nullptr;
    // In a 3 x 4 matrix k = -1 gives min(2, 4) = 2 cells, (1, 0) and (2, 1), and k = 1 gives
    // min(3, 3) = 3 cells, from (0, 1) to (2, 3). A k beyond the corner makes n zero or negative.
    int n = main    ? std::min(A->row, A->col)
            : k < 0 ? std::min(A->row + k, A->col)
                    : std::min(A->row, A->col - k);
    Vec<M> *x = newVec(A, n);
    for (int i = 0; i < x->length; i++) takeCell(x, i, A, k < 0 ? i - k : i, k < 0 ? i : i + k);
    return x;
}

// Takes one cell per column, A(idx[i], i), or one per row, A(i, idx[i]). The length follows idx
// and not A, and positions outside A give 0.
template <class M> Vec<M> *pick(M *A, LVector *idx, bool column)
{
    if (A == nullptr || idx == nullptr) return nullptr;
    Vec<M> *x = newVec(A, idx->length);
    for (int i = 0; i < x->length; i++) {
        if (column)
            takeCell(x, i, A, idx->data[i], i);
        else
            takeCell(x, i, A, i, idx->data[i]);
    }
    return x;
}

// A matrix with columns but no rows gives 0 for every column.
template <class M> LVector *extremeIdx(M *A, bool column, bool largest)
{
    if (A == nullptr) return nullptr;
    int lines = std::max(column ? A->col : A->row, 0), size = column ? A->row : A->col;
    LVector *x = xlvalloc(lines);
    for (int l = 0; l < lines; l++) {
        int best = 0;
        // Position p runs along line l: down the rows of a column or across the columns of a row.
        // Only the real part is compared, also for complex matrices.
        auto at = [&](int p) { return column ? A->data[p][l] : A->data[l][p]; };
        // The comparison is strict, so the first of equal extremes wins: the largest of {3, 7, 7}
        // is at 1. A NaN at position 0 is never replaced, since comparisons with it are false; a
        // NaN further on is never chosen.
        for (int p = 1; p < size && A->data != nullptr; p++)
            if (largest ? at(p) > at(best) : at(p) < at(best)) best = p;
        x->data[l] = best;
    }
    return x;
}

// Shared frame of the LU extractions: fn writes its factor into a zeroed matrix of the shape of
// LU. The result of fn is not looked at.
DMatrix *factor(DMatrix *LU, LVector *idx, int (*fn)(DMatrix *, DMatrix *, LVector *), bool upper)
{
    // The index may be NULL. If given, the upper factor accepts one longer than the row count,
    // while the others need the exact length.
    if (LU == nullptr || (idx != nullptr && (upper ? idx->length < LU->row : idx->length != LU->row)))
        return nullptr;
    DMatrix *X = zeros<DMatrix>(LU->row, LU->col, LU->imag != nullptr);
    fn(X, LU, idx);
    return X;
}

// Has the signature that factor expects. It writes the diagonal alone and so depends on X being
// zero elsewhere.
int luDiag(DMatrix *X, DMatrix *LU, LVector *idx)
{
    for (int i = 0; i < std::min(LU->row, LU->col); i++) {
        // The decomposition does not exchange rows, so row i of the upper factor sits in row
        // idx[i]. With the index {1, 0} the diagonal is LU(1, 0), LU(0, 1). A NULL index takes the
        // rows as stored.
        int p = idx != nullptr ? idx->data[i] : i;
        X->data[i][i] = LU->data[p][i];
        if (X->imag != nullptr) X->imag[i][i] = LU->imag[p][i];
    }
    return 1;
}

} // namespace
} // namespace axmat

using namespace axmat;

DMatrix *xdmtrans(DMatrix *A) { return transposed(A, false); }
FMatrix *xfmtrans(FMatrix *A) { return transposed(A, false); }
LMatrix *xlmtrans(LMatrix *A) { return transposed(A, false); }
SMatrix *xsmtrans(SMatrix *A) { return transposed(A, false); }

DMatrix *xdmctrans(DMatrix *A) { return transposed(A, true); }
FMatrix *xfmctrans(FMatrix *A) { return transposed(A, true); }
LMatrix *xlmctrans(LMatrix *A) { return transposed(A, true); }
SMatrix *xsmctrans(SMatrix *A) { return transposed(A, true); }

DMatrix *xdmcut(DMatrix *A, int row_offset, int row, int col_offset, int col)
{
    return cut(A, row_offset, row, col_offset, col);
}
FMatrix *xfmcut(FMatrix *A, int row_offset, int row, int col_offset, int col)
{
    return cut(A, row_offset, row, col_offset, col);
}
LMatrix *xlmcut(LMatrix *A, int row_offset, int row, int col_offset, int col)
{
    return cut(A, row_offset, row, col_offset, col);
}
SMatrix *xsmcut(SMatrix *A, int row_offset, int row, int col_offset, int col)
{
    return cut(A, row_offset, row, col_offset, col);
}

DMatrix *xdmhcat(DMatrix *A, DMatrix *B) { return concat(A, B, true); }
FMatrix *xfmhcat(FMatrix *A, FMatrix *B) { return concat(A, B, true); }
LMatrix *xlmhcat(LMatrix *A, LMatrix *B) { return concat(A, B, true); }
SMatrix *xsmhcat(SMatrix *A, SMatrix *B) { return concat(A, B, true); }

DMatrix *xdmvcat(DMatrix *A, DMatrix *B) { return concat(A, B, false); }
FMatrix *xfmvcat(FMatrix *A, FMatrix *B) { return concat(A, B, false); }
LMatrix *xlmvcat(LMatrix *A, LMatrix *B) { return concat(A, B, false); }
SMatrix *xsmvcat(SMatrix *A, SMatrix *B) { return concat(A, B, false); }

// The result has as many columns as idx has entries. A NULL index is refused here, because remap
// would take it to mean all columns in order.
DMatrix *xdmcolremap(DMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, nullptr, idx);
}
FMatrix *xfmcolremap(FMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, nullptr, idx);
}
LMatrix *xlmcolremap(LMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, nullptr, idx);
}
SMatrix *xsmcolremap(SMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, nullptr, idx);
}

DMatrix *xdmrowremap(DMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, idx, nullptr);
}
FMatrix *xfmrowremap(FMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, idx, nullptr);
}
LMatrix *xlmrowremap(LMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, idx, nullptr);
}
SMatrix *xsmrowremap(SMatrix *A, LVector *idx)
{
    return A == nullptr || idx == nullptr ? nullptr : remap(A, idx, nullptr);
}

// Either index may be NULL, but not both.
DMatrix *xdmremap(DMatrix *A, LVector *ridx, LVector *cidx)
{
    return A == nullptr || (ridx == nullptr && cidx == nullptr) ? nullptr : remap(A, ridx, cidx);
}
FMatrix *xfmremap(FMatrix *A, LVector *ridx, LVector *cidx)
{
    return A == nullptr || (ridx == nullptr && cidx == nullptr) ? nullptr : remap(A, ridx, cidx);
}
LMatrix *xlmremap(LMatrix *A, LVector *ridx, LVector *cidx)
{
    return A == nullptr || (ridx == nullptr && cidx == nullptr) ? nullptr : remap(A, ridx, cidx);
}
SMatrix *xsmremap(SMatrix *A, LVector *ridx, LVector *cidx)
{
    return A == nullptr || (ridx == nullptr && cidx == nullptr) ? nullptr : remap(A, ridx, cidx);
}

// Gives a matrix; xdvmdiag returns the diagonal as a vector instead.
DMatrix *xdmdiag(DMatrix *A)
{
    return withOp(A, [](auto *B) { dmdiag(B); });
}
FMatrix *xfmdiag(FMatrix *A)
{
    return withOp(A, [](auto *B) { fmdiag(B); });
}
LMatrix *xlmdiag(LMatrix *A)
{
    return withOp(A, [](auto *B) { lmdiag(B); });
}
SMatrix *xsmdiag(SMatrix *A)
{
    return withOp(A, [](auto *B) { smdiag(B); });
}

DMatrix *xdmdiagk(DMatrix *A, int k)
{
    return withOp(A, [k](auto *B) { dmdiagk(B, k); });
}
FMatrix *xfmdiagk(FMatrix *A, int k)
{
    return withOp(A, [k](auto *B) { fmdiagk(B, k); });
}
LMatrix *xlmdiagk(LMatrix *A, int k)
{
    return withOp(A, [k](auto *B) { lmdiagk(B, k); });
}
SMatrix *xsmdiagk(SMatrix *A, int k)
{
    return withOp(A, [k](auto *B) { smdiagk(B, k); });
}

DMatrix *xdmabs(DMatrix *A)
{
    return withOp(A, [](auto *B) { dmabs(B); });
}
FMatrix *xfmabs(FMatrix *A)
{
    return withOp(A, [](auto *B) { fmabs(B); });
}
LMatrix *xlmabs(LMatrix *A)
{
    return withOp(A, [](auto *B) { lmabs(B); });
}
SMatrix *xsmabs(SMatrix *A)
{
    return withOp(A, [](auto *B) { smabs(B); });
}

DMatrix *xdmcolerase(DMatrix *A, int col, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { dmcolerase(B, col, offset, length, inverse); });
}
FMatrix *xfmcolerase(FMatrix *A, int col, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { fmcolerase(B, col, offset, length, inverse); });
}
LMatrix *xlmcolerase(LMatrix *A, int col, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { lmcolerase(B, col, offset, length, inverse); });
}
SMatrix *xsmcolerase(SMatrix *A, int col, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { smcolerase(B, col, offset, length, inverse); });
}

DMatrix *xdmrowerase(DMatrix *A, int row, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { dmrowerase(B, row, offset, length, inverse); });
}
FMatrix *xfmrowerase(FMatrix *A, int row, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { fmrowerase(B, row, offset, length, inverse); });
}
LMatrix *xlmrowerase(LMatrix *A, int row, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { lmrowerase(B, row, offset, length, inverse); });
}
SMatrix *xsmrowerase(SMatrix *A, int row, int offset, int length, int inverse)
{
    return withOp(A, [=](auto *B) { smrowerase(B, row, offset, length, inverse); });
}

// NULL when the column does not exist or the length is 0 or less.
DVector *xdvmcol(DMatrix *A, int col, int offset, int length)
{
    return lineVector(A, col, offset, length, true);
}
FVector *xfvmcol(FMatrix *A, int col, int offset, int length)
{
    return lineVector(A, col, offset, length, true);
}
LVector *xlvmcol(LMatrix *A, int col, int offset, int length)
{
    return lineVector(A, col, offset, length, true);
}
SVector *xsvmcol(SMatrix *A, int col, int offset, int length)
{
    return lineVector(A, col, offset, length, true);
}

DVector *xdvmrow(DMatrix *A, int row, int offset, int length)
{
    return lineVector(A, row, offset, length, false);
}
FVector *xfvmrow(FMatrix *A, int row, int offset, int length)
{
    return lineVector(A, row, offset, length, false);
}
LVector *xlvmrow(LMatrix *A, int row, int offset, int length)
{
    return lineVector(A, row, offset, length, false);
}
SVector *xsvmrow(SMatrix *A, int row, int offset, int length)
{
    return lineVector(A, row, offset, length, false);
}

DVector *xdvmdiag(DMatrix *A) { return diagVector(A, 0, true); }
FVector *xfvmdiag(FMatrix *A) { return diagVector(A, 0, true); }
LVector *xlvmdiag(LMatrix *A) { return diagVector(A, 0, true); }
SVector *xsvmdiag(SMatrix *A) { return diagVector(A, 0, true); }

DVector *xdvmdiagk(DMatrix *A, int k) { return diagVector(A, k, false); }
FVector *xfvmdiagk(FMatrix *A, int k) { return diagVector(A, k, false); }
LVector *xlvmdiagk(LMatrix *A, int k) { return diagVector(A, k, false); }
SVector *xsvmdiagk(SMatrix *A, int k) { return diagVector(A, k, false); }

DVector *xdvmcolpick(DMatrix *A, LVector *idx) { return pick(A, idx, true); }
FVector *xfvmcolpick(FMatrix *A, LVector *idx) { return pick(A, idx, true); }
LVector *xlvmcolpick(LMatrix *A, LVector *idx) { return pick(A, idx, true); }
SVector *xsvmcolpick(SMatrix *A, LVector *idx) { return pick(A, idx, true); }

DVector *xdvmrowpick(DMatrix *A, LVector *idx) { return pick(A, idx, false); }
FVector *xfvmrowpick(FMatrix *A, LVector *idx) { return pick(A, idx, false); }
LVector *xlvmrowpick(LMatrix *A, LVector *idx) { return pick(A, idx, false); }
SVector *xsvmrowpick(SMatrix *A, LVector *idx) { return pick(A, idx, false); }

// One row number, counted from 0, for each column of A.
LVector *xdmcolmaxidx(DMatrix *A) { return extremeIdx(A, true, true); }
LVector *xfmcolmaxidx(FMatrix *A) { return extremeIdx(A, true, true); }
LVector *xlmcolmaxidx(LMatrix *A) { return extremeIdx(A, true, true); }
LVector *xsmcolmaxidx(SMatrix *A) { return extremeIdx(A, true, true); }

LVector *xdmcolminidx(DMatrix *A) { return extremeIdx(A, true, false); }
LVector *xfmcolminidx(FMatrix *A) { return extremeIdx(A, true, false); }
LVector *xlmcolminidx(LMatrix *A) { return extremeIdx(A, true, false); }
LVector *xsmcolminidx(SMatrix *A) { return extremeIdx(A, true, false); }

// One column number, counted from 0, for each row of A.
LVector *xdmrowmaxidx(DMatrix *A) { return extremeIdx(A, false, true); }
LVector *xfmrowmaxidx(FMatrix *A) { return extremeIdx(A, false, true); }
LVector *xlmrowmaxidx(LMatrix *A) { return extremeIdx(A, false, true); }
LVector *xsmrowmaxidx(SMatrix *A) { return extremeIdx(A, false, true); }

LVector *xdmrowminidx(DMatrix *A) { return extremeIdx(A, false, false); }
LVector *xfmrowminidx(FMatrix *A) { return extremeIdx(A, false, false); }
LVector *xlmrowminidx(LMatrix *A) { return extremeIdx(A, false, false); }
LVector *xsmrowminidx(SMatrix *A) { return extremeIdx(A, false, false); }
DMatrix *xdmludiag(DMatrix *LU, LVector *idx) { return factor(LU, idx, luDiag, false); }
DMatrix *xdmlulower(DMatrix *LU, LVector *idx) { return factor(LU, idx, dmlulower, false); }
DMatrix *xdmluupper(DMatrix *LU, LVector *idx) { return factor(LU, idx, dmluupper, true); }

DMatrix *xdmscoper(DMatrix *A, const char *op, double value)
{
    return withOp(A, [=](DMatrix *B) { dmscoper(B, op, value); });
}

DMatrix *xdmmtimes(DMatrix *A, DMatrix *B)
{
    if (A == nullptr || B == nullptr || B->row != A->col) return nullptr;
    // The elements are not cleared here, so the result relies on dmmtimescore to write all of
    // them. A 2 x 3 by 3 x 4 product gets a 2 x 4 matrix, complex as soon as one operand is.
    DMatrix *C = allocMatrix<DMatrix>(A->row, B->col, A->imag != nullptr || B->imag != nullptr);
    if (numElems(C) > 0) dmmtimescore(C, A, B);
    return C;
}

// Outer product for vectors of equal length n, giving n x n. Two empty vectors give a matrix
// without elements, not NULL.
DMatrix *xdmvvtimes(DVector *x, DVector *y)
{
    if (x == nullptr || y == nullptr || x->length != y->length) return nullptr;
    DMatrix *C = allocMatrix<DMatrix>(x->length, y->length, x->imag != nullptr || y->imag != nullptr);
    if (numElems(C) > 0) dmvvtimescore(C, x, y);
    return C;
}

DVector *xdvmvtimes(DMatrix *A, DVector *x)
{
    if (A == nullptr || x == nullptr) return nullptr;
    DVector *y = A->imag != nullptr || x->imag != nullptr ? xdvrialloc(std::max(A->row, 0))
                                                          : xdvalloc(std::max(A->row, 0));
    // The comma splits this into two steps: the real part is always set, the imaginary part only
    // if there is one. The casts to void give both branches the same type. Clearing first means
    // that a matrix without elements yields a zero vector.
    for (int i = 0; i < y->length; i++) y->data[i] = 0, y->imag != nullptr ? (void)(y->imag[i] = 0) : (void)0;
    if (A->data != nullptr) dvmvtimescore(y, A, x);
    return y;
}

// Row vector times matrix, so the result has one element per column of A: a 2 x 3 matrix gives
// length 3, where xdvmvtimes gives 2.
DVector *xdvvmtimes(DVector *x, DMatrix *A)
{
    if (A == nullptr || x == nullptr) return nullptr;
    DVector *y = A->imag != nullptr || x->imag != nullptr ? xdvrialloc(std::max(A->col, 0))
                                                          : xdvalloc(std::max(A->col, 0));
    for (int i = 0; i < y->length; i++) y->data[i] = 0, y->imag != nullptr ? (void)(y->imag[i] = 0) : (void)0;
    if (A->data != nullptr) dvvmtimescore(y, x, A);
    return y;
}
