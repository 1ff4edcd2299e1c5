// Matrix records, lists and the constructors that build a matrix from a
// size, a value, a range or a vector.

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "base/debug.h"
#include "matrix/matrix_core.h"
#include "vector/element.h"

namespace axmat {

// Builds matrix records for four element types: plain and complex allocation, copies, constant,
// identity and Pascal matrices, ranges, diagonals, index graphs and lists of matrices. The work is
// done once in templates over the matrix type, and the exported functions at the end pick the type
// and pass fixed flags such as the complex or the row form. A constructor hands a new record to
// its caller, who frees it with the matching free function; unusable arguments give null in
// several of them, and for sizes below 1 a message goes through errorLine.
void errorLine(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FILE *err = axGetStdErr();
    vfprintf(err, format, args);
    fflush(err);
    va_end(args);
}

namespace {

template <class M> M *cloneMatrix(M *A)
{
    if (A == nullptr) return nullptr;
    M *B = allocMatrix<M>(A->row, A->col, A->imag != nullptr);
    if (B == nullptr) return nullptr;
    // One copy per part moves the whole matrix, which relies on its rows lying back to back from
    // row 0. An empty matrix is skipped, so row 0 is not touched.
    int64_t n = numElems(A);
    if (n > 0) memcpy(B->data[0], A->data[0], sizeof(Elem<M>) * n);
    if (n > 0 && A->imag != nullptr) memcpy(B->imag[0], A->imag[0], sizeof(Elem<M>) * n);
    return B;
}

template <class M> bool sizeOk(int row, int col)
{
    // The constant and identity constructors refuse empty sizes here, while the plain allocators
    // pass any size on.
    if (row > 0 && col > 0) return true;
    errorLine("wrong value\n");
    return false;
}

template <class M> void fillPart(M *A, Elem<M> **part, Elem<M> value)
{
    if (value == 0) {
        clearPart(A, part);
        return;
    }
    // Fills from the first row onward in one run, so the rows must be contiguous.
    std::fill_n(part[0], numElems(A), value);
}

template <class M> M *initMatrix(int row, int col, Elem<M> value, bool cplx)
{
    if (!sizeOk<M>(row, col)) return nullptr;
    M *A = allocMatrix<M>(row, col, cplx);
    fillPart(A, A->data, value);
    // The imaginary part gets the same value as the real one: 3 gives 3 + 3i everywhere.
    if (cplx) fillPart(A, A->imag, value);
    return A;
}

template <class M> M *identityMatrix(int row, int col)
{
    if (!sizeOk<M>(row, col)) return nullptr;
    M *A = allocMatrix<M>(row, col, false);
    clearPart(A, A->data);
    // Stops at the shorter side, so a 2 x 3 matrix has ones at (0, 0) and (1, 1) and a zero last
    // column.
    for (int i = 0; i < std::min(row, col); i++) A->data[i][i] = 1;
    return A;
}

template <class M> M *pascalMatrix(int n)
{
    using E = Elem<M>;
    if (n < 1) return allocMatrix<M>(n, n, false);
    M *A = allocMatrix<M>(n, n, false);
    // Entry (j, k) is the binomial coefficient of j + k over j. The diagonal is computed afresh
    // for each row, the rest of the row follows from it, and the column is its mirror.
    for (int j = 0; j < n; j++) {
        E num = 1, den = 1;
        // Builds 2j over j as a quotient of products: for j = 3, num = 6 * 5 * 4 = 120 and den = 3
        // * 2 * 1 = 6, giving 20. For j = 0 both stay 1.
        for (int t = 0; t < j; t++) {
            num *= static_cast<E>(2 * j - t);
            den *= static_cast<E>(j - t);
        }
        A->data[j][j] = num / den;
        for (int k = j + 1; k < n; k++) {
            // Steps from the left neighbour: in row 1 the 2 at k = 1 becomes 2 * 3 / 2 = 3 at k =
            // 2. Multiplying first keeps the division exact while the product is exactly
            // representable.
            A->data[j][k] = A->data[j][k - 1] * static_cast<E>(j + k) / static_cast<E>(k);
            A->data[k][j] = A->data[j][k];
        }
    }
    return A;
}

// Overloads let rangeMatrix choose the length rule by the type of its bounds. Short matrices pass
// int bounds and so share the integer rule.
inline int rangeCount(int def, double s, double i, double e) { return dvgetinitlength(def, s, i, e); }
inline int rangeCount(int def, float s, float i, float e) { return fvgetinitlength(def, s, i, e); }
inline int rangeCount(int def, int s, int i, int e) { return lvgetinitlength(def, s, i, e); }

// The range value at index r: one fused multiply-add for floating types, a
// running sum for integers (kept in 32 bits, shorts keep the low 16 bits).
template <class M, class F> M *rangeMatrix(int count_default, F start, F increment, F end, bool rows)
{
    // count_default plays two parts: it goes to the length rule as the default, and it is the
    // number of parallel lines that repeat the sequence.
    int n = rangeCount(count_default, start, increment, end);
    if (n < 0) return nullptr;
    int lines = count_default;
    M *A = rows ? allocMatrix<M>(lines, n, false) : allocMatrix<M>(n, lines, false);
    if (A == nullptr || A->data == nullptr) return A;
    if constexpr (isInteger<M>) {
        // Unsigned arithmetic makes a sum past the 32-bit range wrap instead of being undefined. A
        // short then keeps the low half, so 40000 is stored as -25536.
        uint32_t value = static_cast<uint32_t>(start);
        for (int r = 0; r < n; r++, value += static_cast<uint32_t>(increment))
            for (int c = 0; c < lines; c++)
                (rows ? A->data[c][r] : A->data[r][c]) = static_cast<Elem<M>>(static_cast<int32_t>(value));
    } else {
        for (int r = 0; r < n; r++) {
            // Computed from the index and not from the previous value, so rounding errors do not
            // build up along the range.
            Elem<M> value = std::fma(static_cast<F>(r), increment, start);
            for (int c = 0; c < lines; c++) (rows ? A->data[c][r] : A->data[r][c]) = value;
        }
    }
    return A;
}

template <class M> M *diagMatrix(Vec<M> *v, int k)
{
    if (v == nullptr || v->length <= 0) return nullptr;
    // An order beyond the int range cannot be a matrix.
    int64_t order = v->length + std::abs(static_cast<int64_t>(k));
    if (order > INT_MAX) return nullptr;
    // The matrix is just large enough for the shifted diagonal: 3 elements with k = -2 need order
    // 5.
    int n = static_cast<int>(order);
    M *A = allocMatrix<M>(n, n, v->imag != nullptr);
    if (A == nullptr || A->data == nullptr) {
        freeMatrix(A);
        return nullptr;
    }
    // Only the chosen diagonal is written below, so both parts start from zero.
    clearPart(A, A->data);
    clearPart(A, A->imag);
    for (int i = 0; i < v->length; i++) {
        // A positive k moves the diagonal right, a negative one moves it down: with k = -2,
        // element 0 goes to (2, 0) and element 1 to (3, 1).
        int r = k >= 0 ? i : i - k, c = k >= 0 ? i + k : i;
        A->data[r][c] = v->data[i];
        if (v->imag != nullptr) A->imag[r][c] = v->imag[i];
    }
    return A;
}

template <class M> M *fromIndex(LVector *idx)
{
    if (idx == nullptr) return nullptr;
    int n = idx->length;
    M *A = allocMatrix<M>(n, n, false);
    if (n <= 0) return A;
    clearPart(A, A->data);
    // Treats idx[r] as a link between r and that index and marks it in both directions, so the
    // result is symmetric. For {1, 1, -1} the ones are at (0, 1), (1, 0) and (1, 1).
    for (int r = 0; r < n; r++) {
        int c = idx->data[r];
        // An index outside the matrix marks nothing, which lets a value such as -1 mean no link.
        if (c < 0 || c >= n) continue;
        A->data[r][c] = 1;
        A->data[c][r] = 1;
    }
    return A;
}

template <class M> typename Traits<M>::List *allocList(int n)
{
    using L = typename Traits<M>::List;
    // The pointer array's byte count must fit the allocator's 32-bit size.
    int64_t bytes = static_cast<int64_t>(sizeof(M *)) * std::max(n, 1);
    if (bytes > INT_MAX) {
        if (axGetMemoryVerbose()) axError(-1, "Can't malloc %lld bytes\n", static_cast<long long>(bytes));
        return nullptr;
    }
    auto *list = static_cast<L *>(xaxMalloc(sizeof(L)));
    if (list == nullptr) return nullptr;
    // The count is kept as given, although the pointer array has at least one slot.
    list->num_matrix = n;
    list->matrix = static_cast<M **>(xaxMalloc(static_cast<int>(bytes)));
    if (list->matrix == nullptr) {
        axFree(list);
        return nullptr;
    }
    // Null slots let a partly filled list be released without following stray pointers.
    for (int i = 0; i < std::max(n, 1); i++) list->matrix[i] = nullptr;
    return list;
}

template <class M> void freeList(typename Traits<M>::List *list)
{
    if (list == nullptr) return;
    // The list owns its matrices: a matrix placed in a slot is freed here and must not be freed
    // elsewhere as well.
    for (int i = 0; i < list->num_matrix; i++) freeMatrix(list->matrix[i]);
    axFree(list->matrix);
    axFree(list);
}

} // namespace
} // namespace axmat

using namespace axmat;

DMatrix *xdmalloc(int row, int col) { return allocMatrix<DMatrix>(row, col, false); }
FMatrix *xfmalloc(int row, int col) { return allocMatrix<FMatrix>(row, col, false); }
LMatrix *xlmalloc(int row, int col) { return allocMatrix<LMatrix>(row, col, false); }
SMatrix *xsmalloc(int row, int col) { return allocMatrix<SMatrix>(row, col, false); }
DMatrix *xdmrialloc(int row, int col) { return allocMatrix<DMatrix>(row, col, true); }
FMatrix *xfmrialloc(int row, int col) { return allocMatrix<FMatrix>(row, col, true); }
LMatrix *xlmrialloc(int row, int col) { return allocMatrix<LMatrix>(row, col, true); }
SMatrix *xsmrialloc(int row, int col) { return allocMatrix<SMatrix>(row, col, true); }
void xdmfree(DMatrix *A) { freeMatrix(A); }
void xfmfree(FMatrix *A) { freeMatrix(A); }
void xlmfree(LMatrix *A) { freeMatrix(A); }
void xsmfree(SMatrix *A) { freeMatrix(A); }
DMatrix *xdmclone(DMatrix *A) { return cloneMatrix(A); }
FMatrix *xfmclone(FMatrix *A) { return cloneMatrix(A); }
LMatrix *xlmclone(LMatrix *A) { return cloneMatrix(A); }
SMatrix *xsmclone(SMatrix *A) { return cloneMatrix(A); }

DMatrix *xdminit(int row, int col, double value) { return initMatrix<DMatrix>(row, col, value, false); }
FMatrix *xfminit(int row, int col, float value) { return initMatrix<FMatrix>(row, col, value, false); }
LMatrix *xlminit(int row, int col, int32_t value) { return initMatrix<LMatrix>(row, col, value, false); }
SMatrix *xsminit(int row, int col, int16_t value) { return initMatrix<SMatrix>(row, col, value, false); }
DMatrix *xdmriinit(int row, int col, double value) { return initMatrix<DMatrix>(row, col, value, true); }
FMatrix *xfmriinit(int row, int col, float value) { return initMatrix<FMatrix>(row, col, value, true); }
LMatrix *xlmriinit(int row, int col, int32_t value) { return initMatrix<LMatrix>(row, col, value, true); }
SMatrix *xsmriinit(int row, int col, int16_t value) { return initMatrix<SMatrix>(row, col, value, true); }
DMatrix *xdmidentity(int row, int col) { return identityMatrix<DMatrix>(row, col); }
FMatrix *xfmidentity(int row, int col) { return identityMatrix<FMatrix>(row, col); }
LMatrix *xlmidentity(int row, int col) { return identityMatrix<LMatrix>(row, col); }
SMatrix *xsmidentity(int row, int col) { return identityMatrix<SMatrix>(row, col); }

// Offered for the floating types, since the recurrence divides.
DMatrix *xdmpascal(int n) { return pascalMatrix<DMatrix>(n); }
FMatrix *xfmpascal(int n) { return pascalMatrix<FMatrix>(n); }

DMatrix *xdminitcols(int col, double start, double increment, double end)
{
    return rangeMatrix<DMatrix>(col, start, increment, end, false);
}
FMatrix *xfminitcols(int col, float start, float increment, float end)
{
    return rangeMatrix<FMatrix>(col, start, increment, end, false);
}
LMatrix *xlminitcols(int col, int start, int increment, int end)
{
    return rangeMatrix<LMatrix>(col, start, increment, end, false);
}
// The bounds are int although the elements are short, so the sequence runs in 32 bits and is
// narrowed when stored.
SMatrix *xsminitcols(int col, int start, int increment, int end)
{
    return rangeMatrix<SMatrix>(col, start, increment, end, false);
}
DMatrix *xdminitrows(int row, double start, double increment, double end)
{
    return rangeMatrix<DMatrix>(row, start, increment, end, true);
}
FMatrix *xfminitrows(int row, float start, float increment, float end)
{
    return rangeMatrix<FMatrix>(row, start, increment, end, true);
}
LMatrix *xlminitrows(int row, int start, int increment, int end)
{
    return rangeMatrix<LMatrix>(row, start, increment, end, true);
}
SMatrix *xsminitrows(int row, int start, int increment, int end)
{
    return rangeMatrix<SMatrix>(row, start, increment, end, true);
}

// The main diagonal is the case k = 0, where the order equals the vector length.
DMatrix *xdmvdiag(DVector *v) { return diagMatrix<DMatrix>(v, 0); }
FMatrix *xfmvdiag(FVector *v) { return diagMatrix<FMatrix>(v, 0); }
LMatrix *xlmvdiag(LVector *v) { return diagMatrix<LMatrix>(v, 0); }
SMatrix *xsmvdiag(SVector *v) { return diagMatrix<SMatrix>(v, 0); }
DMatrix *xdmvdiagk(DVector *v, int k) { return diagMatrix<DMatrix>(v, k); }
FMatrix *xfmvdiagk(FVector *v, int k) { return diagMatrix<FMatrix>(v, k); }
LMatrix *xlmvdiagk(LVector *v, int k) { return diagMatrix<LMatrix>(v, k); }
SMatrix *xsmvdiagk(SVector *v, int k) { return diagMatrix<SMatrix>(v, k); }

DMatrix *xdmfromidx(LVector *idx) { return fromIndex<DMatrix>(idx); }
FMatrix *xfmfromidx(LVector *idx) { return fromIndex<FMatrix>(idx); }
LMatrix *xlmfromidx(LVector *idx) { return fromIndex<LMatrix>(idx); }
SMatrix *xsmfromidx(LVector *idx) { return fromIndex<SMatrix>(idx); }

DMatrices *xdmsalloc(int n) { return allocList<DMatrix>(n); }
FMatrices *xfmsalloc(int n) { return allocList<FMatrix>(n); }
LMatrices *xlmsalloc(int n) { return allocList<LMatrix>(n); }
SMatrices *xsmsalloc(int n) { return allocList<SMatrix>(n); }
void xdmsfree(DMatrices *list) { freeList<DMatrix>(list); }
void xfmsfree(FMatrices *list) { freeList<FMatrix>(list); }
void xlmsfree(LMatrices *list) { freeList<LMatrix>(list); }
void xsmsfree(SMatrices *list) { freeList<SMatrix>(list); }
