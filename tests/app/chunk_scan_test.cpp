// The vector scan of a run of points against a plain search: the extremes
// of each value index, and which came first, for every sample format and
// layout, with ties, constant runs and runs shorter than the vectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "app/wave/chunk_scan.h"

namespace {

using ov_thin::ValueExtremes;

template <typename T> void expectScanMatchesSearch(const std::vector<T> &x, int64_t n, int v)
{
    std::vector<ValueExtremes<T>> out(static_cast<size_t>(v));
    ov_thin::scanChunk(x.data(), n, v, out.data());
    for (int j = 0; j < v; j++) {
        T low = x[j], high = x[j];
        int64_t low_first = 0, high_first = 0;
        for (int64_t i = 0; i < n; i++) {
            const T value = x[static_cast<size_t>(i * v + j)];
            if (value < low) low = value, low_first = i;
            if (value > high) high = value, high_first = i;
        }
        SCOPED_TRACE(testing::Message() << "n " << n << " v " << v << " j " << j);
        EXPECT_EQ(out[j].low, low);
        EXPECT_EQ(out[j].high, high);
        const int64_t first = std::min(low_first, high_first);
        EXPECT_EQ(std::min(out[j].low_pos, out[j].high_pos), first);
        EXPECT_EQ(out[j].low_pos < out[j].high_pos, low_first < high_first);
        EXPECT_EQ(out[j].low_pos == out[j].high_pos, low_first == high_first);
        EXPECT_LT(std::max(out[j].low_pos, out[j].high_pos), n);
    }
}

template <typename T> void checkFormat(T scale)
{
    std::mt19937 random(7);
    for (int v : {1, 2, 3, 4, 8}) {
        for (int64_t n : {1, 5, 31, 64, 200, 512, 1023}) {
            std::vector<T> x(static_cast<size_t>(n * v));
            // Few levels, so that extremes repeat.
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 9) - 4) * scale;
            expectScanMatchesSearch(x, n, v);
            for (T &value : x) value = static_cast<T>(3) * scale;
            expectScanMatchesSearch(x, n, v);
            for (size_t i = 0; i < x.size(); i++)
                x[i] = static_cast<T>(static_cast<int64_t>(i % 1000) - 500) * scale;
            expectScanMatchesSearch(x, n, v);
        }
    }
}

TEST(ChunkScan, Int16FindsTheExtremesAndTheirOrder) { checkFormat<int16_t>(60); }
TEST(ChunkScan, Int32FindsTheExtremesAndTheirOrder) { checkFormat<int32_t>(1 << 20); }
TEST(ChunkScan, DoublesFindTheExtremesAndTheirOrder) { checkFormat<double>(0.125); }

} // namespace
