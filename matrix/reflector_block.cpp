// Blocks of Householder reflections in the compact form I - V T V^T.

#include "matrix/reflector_block.h"

#include <algorithm>

#include "matrix/block_kernel.h"
#include "matrix/element.h"

namespace axmat {
namespace {

std::vector<double *> rowsOf(std::vector<double> &m, int rows, int cols)
{
    std::vector<double *> p(std::max(rows, 0));
    for (int i = 0; i < rows; i++) p[i] = m.data() + static_cast<size_t>(i) * cols;
    return p;
}

} // namespace

void Reflectors::reset(int order_, int offset_, int count_)
{
    order = std::max(order_, 0), offset = offset_, count = std::max(count_, 0);
    v.assign(static_cast<size_t>(count) * order, 0.0);
}

ReflectorBlock makeBlock(const Reflectors &r, int p0, int p1)
{
    ReflectorBlock k;
    int b = p1 - p0;
    k.p0 = p0, k.p1 = p1, k.r0 = p0 + r.offset, k.len = std::max(r.order - k.r0, 0);
    k.V.assign(static_cast<size_t>(k.len) * b, 0.0);
    for (int p = 0; p < b; p++) {
        const double *v = r.vector(p0 + p) + k.r0;
        for (int i = 0; i < k.len; i++) k.V[static_cast<size_t>(i) * b + p] = v[i];
    }
    // T from the inner products G = V^T V: the product of H_p0 .. H_i is
    // that of H_p0 .. H_{i-1} with column i of T = -2 T_{..i} V^T v_i.
    std::vector<double> G(static_cast<size_t>(b) * b, 0.0);
    std::vector<const double *> vt(b);
    for (int p = 0; p < b; p++) vt[p] = r.vector(p0 + p) + k.r0;
    std::vector<double> V = k.V;
    std::vector<double *> vrows = rowsOf(V, k.len, b), grows = rowsOf(G, b, b);
    gemmUpdate(b, b, k.len, vt.data(), 0, vrows.data(), 0, grows.data(), 0, false);
    k.T.assign(static_cast<size_t>(b) * b, 0.0);
    for (int i = 0; i < b; i++) {
        for (int p = 0; p < i; p++) {
            double s = 0;
            for (int q = p; q < i; q++)
                s += k.T[static_cast<size_t>(p) * b + q] * G[static_cast<size_t>(q) * b + i];
            k.T[static_cast<size_t>(p) * b + i] = -2 * s;
        }
        k.T[static_cast<size_t>(i) * b + i] = 2;
    }
    return k;
}

void applyBlock(const Reflectors &r, const ReflectorBlock &k, bool transposed, double **A, int c0, int c1)
{
    int b = k.p1 - k.p0, n = c1 - c0;
    if (b <= 0 || n <= 0 || k.len <= 0) return;
    std::vector<const double *> vt(b);
    for (int p = 0; p < b; p++) vt[p] = r.vector(k.p0 + p) + k.r0;
    std::vector<double> W(static_cast<size_t>(b) * n, 0.0);
    std::vector<double *> wrows = rowsOf(W, b, n);
    gemmUpdate(b, n, k.len, vt.data(), 0, A + k.r0, c0, wrows.data(), 0, false);
    // X W as a full product: the zeros of the triangle cost less there than
    // a loop of its own.
    std::vector<double> X(static_cast<size_t>(b) * b), XW(static_cast<size_t>(b) * n, 0.0);
    for (int i = 0; i < b; i++)
        for (int j = 0; j < b; j++)
            X[static_cast<size_t>(i) * b + j] =
                transposed ? k.T[static_cast<size_t>(j) * b + i] : k.T[static_cast<size_t>(i) * b + j];
    std::vector<double *> xrows = rowsOf(X, b, b), xwrows = rowsOf(XW, b, n);
    gemmUpdate(b, n, b, xrows.data(), 0, wrows.data(), 0, xwrows.data(), 0, false);
    std::vector<const double *> vrows(k.len);
    for (int i = 0; i < k.len; i++) vrows[i] = k.V.data() + static_cast<size_t>(i) * b;
    gemmUpdate(k.len, n, b, vrows.data(), 0, xwrows.data(), 0, A + k.r0, c0, true);
}

void formProduct(const Reflectors &r, DMatrix *Q)
{
    dmidentity(Q);
    if (r.count <= 0) return;
    // From the last block back: block p0 then meets a matrix that is still
    // the identity outside rows and columns r0 .., so it touches only that
    // corner.
    for (int p0 = (r.count - 1) / kReflectorBlock * kReflectorBlock; p0 >= 0; p0 -= kReflectorBlock) {
        ReflectorBlock k = makeBlock(r, p0, std::min(r.count, p0 + kReflectorBlock));
        applyBlock(r, k, false, Q->data, k.r0, r.order);
    }
}

} // namespace axmat
