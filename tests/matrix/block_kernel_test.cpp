// The matrix product of the blocked factorisations against the plain loop.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "matrix/block_kernel.h"

namespace {

// rows x cols with a gap after each row, as a block of a wider matrix.
struct Rows {
    int stride;
    std::vector<double> store;
    std::vector<double *> rows;
    Rows(std::mt19937 &rng, int r, int c) : stride(c + 1), store(static_cast<size_t>(r) * stride)
    {
        std::normal_distribution<double> g;
        for (double &v : store) v = g(rng);
        point();
    }
    Rows(const Rows &other) : stride(other.stride), store(other.store) { point(); }
    void point()
    {
        rows.clear();
        for (size_t i = 0; i < store.size(); i += stride) rows.push_back(store.data() + i);
    }
};

} // namespace

TEST(MatrixBlockKernel, EveryVectorWidthGivesThePlainLoopBitForBit)
{
    // Shapes with every remainder of the tiles (4 rows, 2 vectors) and of
    // the cache blocks (64 columns, 256 products), at column offsets.
    struct Shape {
        int m, n, k;
    };
    const Shape shapes[] = {{1, 1, 1},    {3, 5, 2},  {4, 16, 8},   {5, 17, 3},
                            {7, 33, 300}, {9, 70, 5}, {8, 129, 260}};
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
                if (!axmat::gemmUpdateLanes(lanes, s.m, s.n, s.k, a.rows.data(), ac, b.rows.data(), bc,
                                            got.rows.data(), cc, subtract))
                    continue;
                EXPECT_EQ(std::memcmp(got.store.data(), want.store.data(), sizeof(double) * got.store.size()),
                          0);
            }
        }
    EXPECT_FALSE(axmat::gemmUpdateLanes(3, 1, 1, 1, nullptr, 0, nullptr, 0, nullptr, 0, true));
}
