// The matrix product of the blocked factorisations against the plain loop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "matrix/block_kernel.h"

namespace {

// rows x cols with a gap after each row, as a block of a wider matrix.
struct Rows {
    // Members are initialised in declaration order and the size of store is computed from stride,
    // so stride has to stay declared first.
    int stride;
    std::vector<double> store;
    // These point into this object's own store and go stale if store is reallocated or replaced.
    std::vector<double *> rows;
    // For r = 3 and c = 4 the stride is 5 and store holds 15 values. The gap entries get random
    // values too, so a kernel that writes past a row's end changes something the comparison can
    // see.
    Rows(std::mt19937 &rng, int r, int c) : stride(c + 1), store(static_cast<size_t>(r) * stride)
    {
        std::normal_distribution<double> g;
        for (double &v : store) v = g(rng);
        point();
    }
    // A default copy would duplicate the row pointers and leave them aimed at the other object's
    // store, so that filling the expected result would also change the starting matrix.
    Rows(const Rows &other) : stride(other.stride), store(other.store) { point(); }
    void point()
    {
        rows.clear();
        for (size_t i = 0; i < store.size(); i += stride) rows.push_back(store.data() + i);
    }
};

} // namespace

// The plain triple loop produces the expected matrix from a copy of c, then each vector width
// starts from another copy of the same c. Since c itself stays unchanged, all widths are held
// against one reference.
TEST(MatrixBlockKernel, EveryVectorWidthGivesThePlainLoopBitForBit)
{
    // Shapes with every remainder of the tiles (4 rows, 2 vectors) and of
    // the cache blocks (64 columns, 256 products), at column offsets.
    struct Shape {
        int m, n, k;
    };
    // The larger shapes cross the cache blocks: 129 columns are 2 * 64 + 1, and 260 products are
    // 256 + 4. The 9 rows leave one over after two tiles of 4.
    const Shape shapes[] = {{1, 1, 1},    {3, 5, 2},  {4, 16, 8},   {5, 17, 3},
                            {7, 33, 300}, {9, 70, 5}, {8, 129, 260}};
    // The three offsets differ, so using one matrix's offset for another reads or writes the wrong
    // columns.
    const int ac = 2, bc = 3, cc = 1;
    std::mt19937 rng(9);
    for (const Shape &s : shapes)
        for (bool subtract : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << s.m << " x " << s.n << " x " << s.k << (subtract ? " -" : " +"));
            Rows a(rng, s.m, s.k + ac), b(rng, s.k, s.n + bc), c(rng, s.m, s.n + cc);
            Rows want = c;
            for (int i = 0; i < s.m; i++)
                for (int j = 0; j < s.n; j++) {
                    // Products go into the target one at a time in order of p. Floating-point
                    // addition is not associative, so summing them separately and adding the total
                    // at the end could round to different bits.
                    double &w = want.rows[i][cc + j];
                    for (int p = 0; p < s.k; p++) {
                        if (subtract)
                            w -= a.rows[i][ac + p] * b.rows[p][bc + j];
                        else
                            w += a.rows[i][ac + p] * b.rows[p][bc + j];
                    }
                }
            for (int lanes : {2, 4, 8}) {
                SCOPED_TRACE(testing::Message() << lanes << " lanes");
                Rows got = c;
                // A width the kernel declines is skipped rather than failed, so a run may compare
                // fewer than three widths.
                if (!axmat::gemmUpdateLanes(lanes, s.m, s.n, s.k, a.rows.data(), ac, b.rows.data(), bc,
                                            got.rows.data(), cc, subtract))
                    continue;
                // The whole store is compared, including the column before cc and the gap after
                // each row, so stray writes fail as well. Comparing bytes also tells 0.0 from
                // -0.0, which == does not.
                EXPECT_EQ(std::memcmp(got.store.data(), want.store.data(), sizeof(double) * got.store.size()),
                          0);
            }
        }
    // With null arrays, an unsupported width has to be refused before any element is touched.
    EXPECT_FALSE(axmat::gemmUpdateLanes(3, 1, 1, 1, nullptr, 0, nullptr, 0, nullptr, 0, true));
}

// The reference turns two whole columns per rotation, strictly in list order. Rotations that share
// a column do not commute, so a banded kernel must keep that order within each band to reach the
// same bits.
TEST(MatrixBlockKernel, RotationsByBandsGiveWholeColumnRotationsBitForBit)
{
    // Sweeps of neighbouring columns (the next rotation shares the column
    // just turned, either way round), a column turned against several
    // others in turn, and unrelated pairs, on heights around the bands.
    const int cols = 12;
    std::vector<axmat::PlaneRotation> rotations;
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> angle(0, 6.283185307179586);
    auto add = [&](int i, int j) {
        double t = angle(rng);
        rotations.push_back({i, j, std::cos(t), std::sin(t)});
    };
    for (int k = 0; k + 1 < cols; k++) add(k, k + 1);
    for (int k = 1; k < 6; k++) add(k, 0);
    for (int k = 8; k > 2; k--) add(k, k - 1);
    for (int n = 0; n < 20; n++) add(static_cast<int>(rng() % cols), static_cast<int>(rng() % 6 + 6));
    for (int k = 0; k + 1 < cols; k++) add(k + 1, k);
    for (int rows : {1, 7, 8, 31, 32, 33, 70}) {
        SCOPED_TRACE(testing::Message() << rows << " rows");
        // Columns lie one after another with three spare entries each: for 7 rows the stride is 10
        // and column 2 starts at index 20. The spare entries are compared too.
        int stride = rows + 3;
        std::normal_distribution<double> g;
        std::vector<double> start(static_cast<size_t>(stride) * cols);
        for (double &v : start) v = g(rng);
        std::vector<double> want = start;
        for (const axmat::PlaneRotation &q : rotations)
            for (int r = 0; r < rows; r++) {
                double &a = want[static_cast<size_t>(q.i) * stride + r],
                       &b = want[static_cast<size_t>(q.j) * stride + r];
                // Both old values are saved first, because a is overwritten before b is computed
                // from it.
                double x = a, y = b;
                a = q.c * x + q.s * y;
                b = q.c * y - q.s * x;
            }
        for (int lanes : {2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes");
            std::vector<double> got = start;
            if (!axmat::applyRotationsLanes(lanes, got.data(), rows, stride, rotations.data(),
                                            static_cast<int>(rotations.size())))
                continue;
            EXPECT_EQ(std::memcmp(got.data(), want.data(), sizeof(double) * got.size()), 0);
        }
    }
}

// Checks the dot product and the scaled row addition and subtraction, with lengths below, at and
// just past multiples of 8, and with empty rows.
TEST(MatrixBlockKernel, RowOperationsAtEveryVectorWidth)
{
    std::mt19937 rng(6);
    std::normal_distribution<double> g;
    for (int n : {0, 1, 7, 8, 9, 16, 23, 64, 101}) {
        SCOPED_TRACE(testing::Message() << n << " entries");
        std::vector<double> x(n), y(n);
        for (double &v : x) v = g(rng);
        for (double &v : y) v = g(rng);
        // Eight running sums are kept whatever the lane count, which fixes one order of additions
        // for every width. For n = 23 the body covers 16 entries and the last 7 are handled
        // singly.
        double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int body = n / 8 * 8;
        for (int i = 0; i < body; i++) s[i % 8] += x[i] * y[i];
        // The pairing of the partial sums is part of the expected result; a kernel that combines
        // them in another order can differ in the last bit. The tail is added only after this.
        double want_dot = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
        for (int i = body; i < n; i++) want_dot += x[i] * y[i];
        const double f = 0.37;
        std::vector<double> want_add = y, want_sub = y;
        for (int i = 0; i < n; i++) want_add[i] += f * x[i], want_sub[i] -= f * x[i];
        for (int lanes : {2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes");
            const axmat::RowKernels *k = axmat::rowKernelsOfLanes(lanes);
            if (k == nullptr) continue;
            // For n = 0 the result has to be positive zero, since the comparison is by bytes.
            double dot = k->dot(x.data(), y.data(), n);
            EXPECT_EQ(std::memcmp(&dot, &want_dot, sizeof dot), 0) << dot << " " << want_dot;
            std::vector<double> add = y, sub = y;
            k->add(add.data(), x.data(), f, n);
            k->subtract(sub.data(), x.data(), f, n);
            EXPECT_EQ(add, want_add);
            EXPECT_EQ(sub, want_sub);
        }
    }
    EXPECT_EQ(axmat::rowKernelsOfLanes(3), nullptr);
}
