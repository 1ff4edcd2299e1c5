// The vector scan of a run of points against a plain search: the extremes
// of each value index, and which came first, for every sample format and
// layout, with ties, constant runs and runs shorter than the vectors.

#include <gtest/gtest.h>

#include <algorithm>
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
    // Up to a stereo spectrogram's frame of 129 orders.
    for (int v : {1, 2, 3, 4, 5, 8, 12, 258}) {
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

// Long runs, whose extremes the scan keeps per run of vectors, and runs up
// to the length whose positions the one pass keeps (16384 values) and just
// past it: a single extreme placed at the first and last value, at run and
// vector boundaries and in the tail past the last whole step; the limits of
// the type; every value at one limit.
template <typename T> void checkPlacedExtremes(T low, T high)
{
    std::mt19937 random(11);
    for (int v : {1, 2, 4, 8}) {
        for (int64_t n : {int64_t{64}, int64_t{1000}, int64_t{4097}, int64_t{16384 / v},
                          int64_t{16384 / v + 1}, int64_t{20011}}) {
            const int64_t count = n * v;
            for (int64_t at : {int64_t{0}, count - 1, count / 2, int64_t{63}, int64_t{64}, int64_t{4095},
                               int64_t{4096}, count - count % 256, count - 17, count - count % 64 - 1}) {
                if (at < 0 || at >= count) continue;
                std::vector<T> x(static_cast<size_t>(count));
                for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 201) - 100);
                x[static_cast<size_t>(at)] = high;
                x[static_cast<size_t>((at * 7 + 5) % count)] = low;
                expectScanMatchesSearch(x, n, v);
            }
            std::vector<T> x(static_cast<size_t>(count), low);
            expectScanMatchesSearch(x, n, v);
            std::fill(x.begin(), x.end(), high);
            expectScanMatchesSearch(x, n, v);
            for (size_t i = 0; i < x.size(); i++) x[i] = random() % 2 != 0 ? high : low;
            expectScanMatchesSearch(x, n, v);
        }
    }
}

// Every length up to a few hundred points, whose ends fall at every place
// of the vectors and of the groups of vectors the short scan takes (the
// last group overlapping the one before it): few levels, so that both
// extremes repeat in many groups; and each extreme placed twice at random,
// so that the first of the two must be told from a later one, in any group.
template <typename T> void checkEveryLength(T scale)
{
    std::mt19937 random(13);
    for (int v : {1, 2, 4, 8}) {
        for (int64_t n = 1; n * v <= 1200; n++) {
            const size_t count = static_cast<size_t>(n * v);
            std::vector<T> x(count);
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 3) - 1) * scale;
            expectScanMatchesSearch(x, n, v);
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 201) - 100) * scale;
            for (int copy = 0; copy < 2; copy++) {
                x[random() % count] = static_cast<T>(-101) * scale;
                x[random() % count] = static_cast<T>(101) * scale;
            }
            expectScanMatchesSearch(x, n, v);
        }
    }
}

// Peak blocks scanned together: each block's extremes, and a position of
// each that orders them as the plain search does (equal on the same point),
// inside the block.
template <typename T> void expectBlocksMatchSearch(const std::vector<T> &x, int64_t blocks, int64_t n, int v)
{
    std::vector<ValueExtremes<T>> out(static_cast<size_t>(blocks * v));
    ov_thin::blockScanFor<T>(v, n)(x.data(), blocks, n, v, out.data());
    for (int64_t b = 0; b < blocks; b++) {
        const T *block = x.data() + b * n * v;
        for (int j = 0; j < v; j++) {
            T low = block[j], high = block[j];
            int64_t low_first = 0, high_first = 0;
            for (int64_t i = 0; i < n; i++) {
                const T value = block[i * v + j];
                if (value < low) low = value, low_first = i;
                if (value > high) high = value, high_first = i;
            }
            const ValueExtremes<T> &e = out[static_cast<size_t>(b * v + j)];
            SCOPED_TRACE(testing::Message() << "n " << n << " v " << v << " block " << b << " j " << j);
            EXPECT_EQ(e.low, low);
            EXPECT_EQ(e.high, high);
            EXPECT_EQ(e.low_pos < e.high_pos, low_first < high_first);
            EXPECT_EQ(e.low_pos == e.high_pos, low_first == high_first);
            EXPECT_GE(std::min(e.low_pos, e.high_pos), 0);
            EXPECT_LT(std::max(e.low_pos, e.high_pos), n);
        }
    }
}

// Block lengths that are whole groups of vectors (the grouped scan) and
// others (the scan of one chunk each); values of few levels, so that the
// first hits of both extremes often share a group; extremes placed twice at
// random, at group edges and at the limits of the type; constant blocks.
template <typename T> void checkBlocks(T scale, T low_limit, T high_limit)
{
    std::mt19937 random(17);
    for (int v : {1, 2, 3, 4, 8}) {
        for (int64_t n : {int64_t{16}, int64_t{32}, int64_t{40}, int64_t{64}, int64_t{512}, int64_t{1000}}) {
            const int64_t blocks = 1 + static_cast<int64_t>(random() % 6);
            const size_t count = static_cast<size_t>(blocks * n * v);
            std::vector<T> x(count);
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 3) - 1) * scale;
            expectBlocksMatchSearch(x, blocks, n, v);
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 201) - 100) * scale;
            for (int copy = 0; copy < 2 * static_cast<int>(blocks); copy++) {
                x[random() % count] = low_limit;
                x[random() % count] = high_limit;
            }
            expectBlocksMatchSearch(x, blocks, n, v);
            for (T &value : x) value = static_cast<T>(static_cast<int>(random() % 201) - 100) * scale;
            for (size_t at = 0; at + 1 < count; at += 64) {
                x[at] = high_limit;
                x[at + 1] = low_limit;
            }
            expectBlocksMatchSearch(x, blocks, n, v);
            std::fill(x.begin(), x.end(), static_cast<T>(2) * scale);
            expectBlocksMatchSearch(x, blocks, n, v);
        }
    }
}

TEST(ChunkScan, BlocksGiveEachBlocksExtremesInTheirOrder)
{
    checkBlocks<int16_t>(1, INT16_MIN, INT16_MAX);
    checkBlocks<int16_t>(300, -30001, 30001);
    checkBlocks<int32_t>(1 << 20, INT32_MIN, INT32_MAX);
    checkBlocks<double>(0.125, -1.0, 1.0);
}

// The longest block whose groups the grouped scan counts (32768 groups of
// 64 values), and one group more: the extremes in the last group and in
// the first.
TEST(ChunkScan, BlocksOfTheMostGroupsKeepTheirOrder)
{
    for (int64_t n : {int64_t{32768 * 64}, int64_t{32769 * 64}}) {
        std::vector<int16_t> x(static_cast<size_t>(n), 5);
        x[static_cast<size_t>(n - 3)] = INT16_MIN;
        x[7] = INT16_MAX;
        expectBlocksMatchSearch(x, 1, n, 1);
        x[7] = 5;
        x[static_cast<size_t>(n - 1)] = INT16_MAX;
        expectBlocksMatchSearch(x, 1, n, 1);
    }
}

TEST(ChunkScan, EveryLengthFindsTheFirstOfRepeatedExtremes)
{
    checkEveryLength<int16_t>(1);
    checkEveryLength<int16_t>(300);
    checkEveryLength<int32_t>(1 << 20);
    checkEveryLength<double>(0.125);
}

TEST(ChunkScan, LongRunsFindPlacedExtremesAndLimits)
{
    checkPlacedExtremes<int16_t>(INT16_MIN, INT16_MAX);
    // 24-bit samples live in 32-bit values.
    checkPlacedExtremes<int32_t>(-(1 << 23), (1 << 23) - 1);
    checkPlacedExtremes<int32_t>(INT32_MIN, INT32_MAX);
    checkPlacedExtremes<double>(-1.0, 1.0);
    checkPlacedExtremes<double>(-1e300, 1e300);
}

TEST(ChunkScan, Int16FindsTheExtremesAndTheirOrder) { checkFormat<int16_t>(60); }
TEST(ChunkScan, Int32FindsTheExtremesAndTheirOrder) { checkFormat<int32_t>(1 << 20); }
TEST(ChunkScan, DoublesFindTheExtremesAndTheirOrder) { checkFormat<double>(0.125); }

} // namespace
