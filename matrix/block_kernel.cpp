// The kernels of the blocked factorisations: the matrix product, plane
// rotations of columns and the row operations of reflections. A tile of C
// stays in vector registers while the products of one column of A and one
// row of B go into it. Each lane does exactly the scalar loop's arithmetic
// (no fused multiply-add), so the 2-, 4- and 8-lane builds agree bit for
// bit; the one asked for is the widest the processor offers.

#include "matrix/block_kernel.h"

#include <algorithm>
#include <cstring>

// Updates C by plus or minus A times B, applies plane rotations to pairs of columns, and forms dot
// products and scaled row sums. Each kernel is a template over a vector type, forced inline into a
// small wrapper whose target attribute sets the instruction set its body is compiled for. The
// public functions at the end keep the widest supported wrapper in a function-local static, chosen
// on first use. The forms ending in Lanes look up a requested width at each call and report false
// when it can't be had.
#define AX_KERNEL_INLINE inline __attribute__((always_inline))

namespace axmat {
namespace {

// Compiler vector types of 2, 4 and 8 doubles. Arithmetic on them works lane by lane, and a scalar
// operand is spread over all lanes.
typedef double V2 __attribute__((vector_size(16)));
typedef double V4 __attribute__((vector_size(32)));
typedef double V8 __attribute__((vector_size(64)));

// Vectors go by reference only: a vector wider than the default target's
// registers may not cross a call.
template <class V> AX_KERNEL_INLINE void load(V &v, const double *p) { std::memcpy(&v, p, sizeof v); }
// Copying through memcpy asks for no alignment, which matters because a row may start at any
// column offset.
template <class V> AX_KERNEL_INLINE void store(double *p, const V &v) { std::memcpy(p, &v, sizeof v); }

// Each matrix is a table of row pointers plus a first column: element (i, p) of A is a[i][ac + p].
// C must not share elements with A or B, since later tiles read A and B after earlier tiles have
// stored into C.
struct Operands {
    const double *const *a;
    int ac;
    const double *const *b;
    int bc;
    double *const *c;
    int cc;
};

// Rows of C a tile holds: with 2 vectors of each row, 4 rows fill 8 of the
// 16 registers of SSE2 and AVX2, 6 rows 12 of AVX-512's 32.
template <class V> constexpr int kTileRows = sizeof(V) == 64 ? 6 : 4;
// A block of B this wide and this deep stays in the second-level cache
// while every row of C passes it.
constexpr int kBlockCols = 32;
// 128 rows of 32 doubles make 128 * 32 * 8 = 32768 bytes.
constexpr int kBlockDepth = 128;

// Rows i .. i + R - 1 of C, columns j .. j + N lanes - 1, products p0 .. p1 - 1.
template <class V, int R, int N, bool kSub>
AX_KERNEL_INLINE void tile(const Operands &o, int i, int j, int p0, int p1)
{
    constexpr int L = sizeof(V) / sizeof(double);
    // The tile is loaded once, updated for each p and stored once, so C costs no memory traffic
    // inside the product loop.
    V acc[R][N];
    const double *arow[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; r++) {
        arow[r] = o.a[i + r] + o.ac;
#pragma GCC unroll 4
        for (int v = 0; v < N; v++) load(acc[r][v], o.c[i + r] + o.cc + j + v * L);
    }
    // Products are added one at a time in ascending p, the order scalarColumn uses too. An element
    // of C therefore gets the same rounding whichever tile shape covers it.
    for (int p = p0; p < p1; p++) {
        const double *brow = o.b[p] + o.bc + j;
        V bv[N];
#pragma GCC unroll 4
        for (int v = 0; v < N; v++) load(bv[v], brow + v * L);
#pragma GCC unroll 8
        for (int r = 0; r < R; r++) {
            double s = arow[r][p];
#pragma GCC unroll 4
            for (int v = 0; v < N; v++) {
                if constexpr (kSub)
                    acc[r][v] -= s * bv[v];
                else
                    acc[r][v] += s * bv[v];
            }
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < R; r++)
#pragma GCC unroll 4
        for (int v = 0; v < N; v++) store(o.c[i + r] + o.cc + j + v * L, acc[r][v]);
}

// Updates a single element of C, for the columns at the right edge that don't fill a vector.
template <bool kSub> AX_KERNEL_INLINE void scalarColumn(const Operands &o, int i, int j, int p0, int p1)
{
    double s = o.c[i][o.cc + j];
    const double *arow = o.a[i] + o.ac;
    for (int p = p0; p < p1; p++) {
        if constexpr (kSub)
            s -= arow[p] * o.b[p][o.bc + j];
        else
            s += arow[p] * o.b[p][o.bc + j];
    }
    o.c[i][o.cc + j] = s;
}

// R rows from i, columns j0 .. j1 - 1.
template <class V, int R, bool kSub>
AX_KERNEL_INLINE void rowStrip(const Operands &o, int i, int j0, int j1, int p0, int p1)
{
    constexpr int L = sizeof(V) / sizeof(double);
    // Columns go to double-width tiles, then single ones, then scalars. With 4 lanes and columns 0
    // to 14, one double tile takes 0 to 7, one single tile 8 to 11, and scalarColumn 12 to 14.
    int j = j0;
    for (; j + 2 * L <= j1; j += 2 * L) tile<V, R, 2, kSub>(o, i, j, p0, p1);
    for (; j + L <= j1; j += L) tile<V, R, 1, kSub>(o, i, j, p0, p1);
    for (; j < j1; j++)
        for (int r = 0; r < R; r++) scalarColumn<kSub>(o, i + r, j, p0, p1);
}

template <class V, bool kSub> AX_KERNEL_INLINE void product(int m, int n, int k, const Operands &o)
{
    // Depth is the outermost loop and runs upwards, so each block continues from the C stored by
    // the block before. For k = 300 the blocks are 0 to 127, 128 to 255 and 256 to 299.
    for (int p0 = 0; p0 < k; p0 += kBlockDepth) {
        int p1 = std::min(k, p0 + kBlockDepth);
        for (int j0 = 0; j0 < n; j0 += kBlockCols) {
            int j1 = std::min(n, j0 + kBlockCols);
            // Rows left over from the full tiles go in pairs, then singly. With 8 lanes and m =
            // 11, rows 0 to 5 form one tile, 6 and 7 then 8 and 9 are pairs, and row 10 is alone.
            int i = 0;
            for (; i + kTileRows<V> <= m; i += kTileRows<V>)
                rowStrip<V, kTileRows<V>, kSub>(o, i, j0, j1, p0, p1);
            for (; i + 2 <= m; i += 2) rowStrip<V, 2, kSub>(o, i, j0, j1, p0, p1);
            for (; i < m; i++) rowStrip<V, 1, kSub>(o, i, j0, j1, p0, p1);
        }
    }
}

// Turns the run-time flag into a template argument, so the inner loop has no branch on the sign.
template <class V> AX_KERNEL_INLINE void productEither(int m, int n, int k, const Operands &o, bool subtract)
{
    if (subtract)
        product<V, true>(m, n, k, o);
    else
        product<V, false>(m, n, k, o);
}

void product2(int m, int n, int k, const Operands &o, bool subtract)
{
    productEither<V2>(m, n, k, o, subtract);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void product4(int m, int n, int k, const Operands &o, bool subtract)
{
    productEither<V4>(m, n, k, o, subtract);
}

__attribute__((target("avx512f"))) void product8(int m, int n, int k, const Operands &o, bool subtract)
{
    productEither<V8>(m, n, k, o, subtract);
}
#endif

using Product = void (*)(int, int, int, const Operands &, bool);

// Gives null for a width the processor or the platform lacks, and for any number other than 2, 4
// or 8. Calling product4 or product8 without this check could execute an illegal instruction.
Product productOfLanes(int lanes)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (lanes == 8 && __builtin_cpu_supports("avx512f")) return product8;
    if (lanes == 4 && __builtin_cpu_supports("avx2")) return product4;
#endif
    return lanes == 2 ? product2 : nullptr;
}

// The processor is asked once, before the first product.
Product widestProduct()
{
    for (int lanes : {8, 4})
        if (Product p = productOfLanes(lanes)) return p;
    return product2;
}

// A band of rows takes the rotations as N vectors of each column, N
// independent chains. The column just turned into b stays in registers
// when the next rotation turns it again (a sweep of neighbouring columns,
// or one column against several in turn), so that the chain does not wait
// for its own stores.
template <class V, int N>
AX_KERNEL_INLINE void rotateBands(double *data, int rows, int stride, const PlaneRotation *rot, int count)
{
    // A band is 8, 16 or 32 rows for 2, 4 or 8 lanes with N = 4. All rotations run over one band
    // before the next begins; this is allowed because a rotation never mixes rows.
    constexpr int L = sizeof(V) / sizeof(double), kRows = N * L;
    // The index is widened before the multiplication, so a large matrix doesn't overflow int.
    auto column = [&](int i, int r0) { return data + static_cast<long>(i) * stride + r0; };
    int r0 = 0;
    for (; r0 + kRows <= rows; r0 += kRows) {
        int k = 0;
        while (k < count) {
            V x[N], y[N];
            double *a = column(rot[k].i, r0), *b = column(rot[k].j, r0);
#pragma GCC unroll 8
            for (int v = 0; v < N; v++) load(x[v], a + v * L), load(y[v], b + v * L);
            for (;;) {
                double c = rot[k].c, s = rot[k].s;
#pragma GCC unroll 8
                for (int v = 0; v < N; v++) {
                    // The new a goes into a temporary because the new b still needs the old x.
                    // With c = 0.6, s = 0.8, x = 3 and y = 4, a becomes 1.8 + 3.2 = 5 and b
                    // becomes 2.4 - 2.4 = 0.
                    V na = c * x[v] + s * y[v];
                    y[v] = c * y[v] - s * x[v];
                    // Column a is written back at once, while b lives only in y until the chain
                    // ends. Within a chain, b is thus the one column whose memory is out of date.
                    store(a + v * L, na);
                }
                k++;
                // A rotation with i equal to j ends the chain. Continuing would load the column
                // held in y from its out-of-date memory.
                bool next = k < count && rot[k].i != rot[k].j;
                // For rotations (0, 1) then (1, 2), column 1 moves from y to x and only column 2
                // is loaded. Column 1 needs no store here, since the next step writes it as a.
                if (next && rot[k].i == rot[k - 1].j) {
                    b = column(rot[k].j, r0);
#pragma GCC unroll 8
                    for (int v = 0; v < N; v++) x[v] = y[v], load(y[v], b + v * L);
                    a = column(rot[k].i, r0);
                } else if (next && rot[k].j == rot[k - 1].j) {
                    // For rotations (0, 2) then (1, 2), column 2 stays in y and only the new
                    // partner is loaded.
                    a = column(rot[k].i, r0);
#pragma GCC unroll 8
                    for (int v = 0; v < N; v++) load(x[v], a + v * L);
                } else {
#pragma GCC unroll 8
                    // No column carries over, so b is written back before the outer loop loads the
                    // next pair from memory.
                    for (int v = 0; v < N; v++) store(b + v * L, y[v]);
                    break;
                }
            }
        }
    }
    // Rows below the last full band are turned one by one, with the rotations in the same order.
    // With 4 lanes and 37 rows, the bands cover rows 0 to 31 and this loop rows 32 to 36.
    for (int k = 0; k < count; k++) {
        double *a = column(rot[k].i, 0), *b = column(rot[k].j, 0);
        double c = rot[k].c, s = rot[k].s;
        for (int r = r0; r < rows; r++) {
            double x = a[r], y = b[r];
            a[r] = c * x + s * y;
            b[r] = c * y - s * x;
        }
    }
}

void rotate2(double *data, int rows, int stride, const PlaneRotation *rot, int count)
{
    rotateBands<V2, 4>(data, rows, stride, rot, count);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void rotate4(double *data, int rows, int stride, const PlaneRotation *rot,
                                             int count)
{
    rotateBands<V4, 4>(data, rows, stride, rot, count);
}

__attribute__((target("avx512f"))) void rotate8(double *data, int rows, int stride, const PlaneRotation *rot,
                                                int count)
{
    rotateBands<V8, 4>(data, rows, stride, rot, count);
}
#endif

using Rotate = void (*)(double *, int, int, const PlaneRotation *, int);

Rotate rotateOfLanes(int lanes)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (lanes == 8 && __builtin_cpu_supports("avx512f")) return rotate8;
    if (lanes == 4 && __builtin_cpu_supports("avx2")) return rotate4;
#endif
    return lanes == 2 ? rotate2 : nullptr;
}

Rotate widestRotate()
{
    // Widths are tried from the widest down, and the 2-lane form needs no processor check.
    for (int lanes : {8, 4})
        if (Rotate r = rotateOfLanes(lanes)) return r;
    return rotate2;
}

// The row operations of the reflections, in vectors of V.
template <class V> AX_KERNEL_INLINE double dotRows(const double *a, const double *b, int n)
{
    // N is chosen so that N * L is 8 at every width, giving eight partial sums whether they sit in
    // 4, 2 or 1 vectors.
    constexpr int L = sizeof(V) / sizeof(double), N = 8 / L;
    V acc[N] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
#pragma GCC unroll 4
        for (int v = 0; v < N; v++) {
            V x, y;
            load(x, a + i + v * L), load(y, b + i + v * L);
            acc[v] += x * y;
        }
    double s[8];
    for (int v = 0; v < N; v++) store(s + v * L, acc[v]);
    // The eight sums are joined in this fixed order at every width. Regrouping them would change
    // the rounding and break the agreement between the builds.
    double t = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
    // The tail is added in order after the joined sums: for n = 19 the vectors take 0 to 15 and
    // this loop 16 to 18.
    for (; i < n; i++) t += a[i] * b[i];
    return t;
}

// Adds f times x to y, or subtracts it. Each element stands alone, so width doesn't affect the
// result; x may be y itself, but rows that overlap with a shift would give values depending on the
// width.
template <class V, bool kSub> AX_KERNEL_INLINE void scaledRow(double *y, const double *x, double f, int n)
{
    constexpr int L = sizeof(V) / sizeof(double);
    int i = 0;
    for (; i + L <= n; i += L) {
        V a, b;
        load(a, y + i), load(b, x + i);
        if constexpr (kSub)
            a -= f * b;
        else
            a += f * b;
        store(y + i, a);
    }
    for (; i < n; i++) {
        if constexpr (kSub)
            y[i] -= f * x[i];
        else
            y[i] += f * x[i];
    }
}

// Generates the three row functions for one width. ATTRIBUTE is empty for 2 lanes, which use the
// default target.
#define AX_ROW_KERNELS(LANES, V, ATTRIBUTE)                                                                  \
    ATTRIBUTE double dot##LANES(const double *a, const double *b, int n) { return dotRows<V>(a, b, n); }     \
    ATTRIBUTE void add##LANES(double *y, const double *x, double f, int n)                                   \
    {                                                                                                        \
        scaledRow<V, false>(y, x, f, n);                                                                     \
    }                                                                                                        \
    ATTRIBUTE void subtract##LANES(double *y, const double *x, double f, int n)                              \
    {                                                                                                        \
        scaledRow<V, true>(y, x, f, n);                                                                      \
    }

AX_ROW_KERNELS(2, V2, )
#if defined(__x86_64__)
AX_ROW_KERNELS(4, V4, __attribute__((target("avx2"))))
AX_ROW_KERNELS(8, V8, __attribute__((target("avx512f"))))
#endif

} // namespace

const RowKernels *rowKernelsOfLanes(int lanes)
{
    // The tables are static, so the returned pointer stays valid and callers may keep it.
    static const RowKernels k2{dot2, add2, subtract2};
#if defined(__x86_64__)
    static const RowKernels k4{dot4, add4, subtract4}, k8{dot8, add8, subtract8};
    __builtin_cpu_init();
    if (lanes == 8 && __builtin_cpu_supports("avx512f")) return &k8;
    if (lanes == 4 && __builtin_cpu_supports("avx2")) return &k4;
#endif
    return lanes == 2 ? &k2 : nullptr;
}

namespace {

const RowKernels &rowKernels()
{
    // The search runs once, under the language's thread-safe static initialisation. It can't yield
    // null, because the 2-lane table is always there.
    static const RowKernels *widest = [] {
        for (int lanes : {8, 4})
            if (const RowKernels *k = rowKernelsOfLanes(lanes)) return k;
        return rowKernelsOfLanes(2);
    }();
    return *widest;
}

} // namespace

void gemmUpdate(int m, int n, int k, const double *const *a, int ac, const double *const *b, int bc,
                double *const *c, int cc, bool subtract)
{
    // An empty product leaves C as it is, also when only k is zero.
    if (m <= 0 || n <= 0 || k <= 0) return;
    static const Product run = widestProduct();
    run(m, n, k, Operands{a, ac, b, bc, c, cc}, subtract);
}

// A length of zero or less gives 0.
double dotInEights(const double *a, const double *b, int n) { return rowKernels().dot(a, b, n); }

void addScaledRow(double *y, const double *x, double f, int n) { rowKernels().add(y, x, f, n); }

void subtractScaledRow(double *y, const double *x, double f, int n) { rowKernels().subtract(y, x, f, n); }

// Rotations take effect in array order, and the order matters when they share a column.
void applyRotations(double *data, int rows, int stride, const PlaneRotation *rotations, int count)
{
    if (rows <= 0 || count <= 0) return;
    static const Rotate run = widestRotate();
    run(data, rows, stride, rotations, count);
}

bool applyRotationsLanes(int lanes, double *data, int rows, int stride, const PlaneRotation *rotations,
                         int count)
{
    // Support is checked before the sizes, so a call with no rows or no rotations still tells
    // whether the width is available, without touching data.
    Rotate run = rotateOfLanes(lanes);
    if (run == nullptr) return false;
    if (rows > 0 && count > 0) run(data, rows, stride, rotations, count);
    return true;
}

bool gemmUpdateLanes(int lanes, int m, int n, int k, const double *const *a, int ac, const double *const *b,
                     int bc, double *const *c, int cc, bool subtract)
{
    // The width is looked up anew here, independent of the choice gemmUpdate keeps.
    Product run = productOfLanes(lanes);
    if (run == nullptr) return false;
    if (m > 0 && n > 0 && k > 0) run(m, n, k, Operands{a, ac, b, bc, c, cc}, subtract);
    return true;
}

} // namespace axmat
