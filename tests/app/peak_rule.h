#pragma once
// The rules of the peak file and of thinned views as plain loops over the
// samples, and headerless files in each sample format the documents hold
// (16-bit values, 32-bit values, doubles), for checking the one pass and
// the merges of peak records against them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The values at data against the expected ones, naming the first that
// differs.
template <typename T> void expectValues(const void *data, const std::vector<T> &expected, const char *what)
{
    std::vector<T> got(expected.size());
    if (!got.empty()) memcpy(got.data(), data, got.size() * sizeof(T));
    const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_TRUE(differ.first == got.end())
        << what << ": value " << (differ.first - got.begin()) << " of " << got.size() << " differs";
}

// A block of points becomes two rows of v values: per value index the
// extreme that occurred first (its first point), then the other; the
// maximum first when both lie on the same point.
template <typename T>
void appendRuleRows(const std::vector<T> &x, int v, int64_t begin, int64_t end, std::vector<T> *rows)
{
    const size_t at = rows->size();
    rows->resize(at + 2 * static_cast<size_t>(v));
    for (int j = 0; j < v; j++) {
        T low = x[static_cast<size_t>(begin * v + j)], high = low;
        int64_t low_first = begin, high_first = begin;
        for (int64_t i = begin; i < end; i++) {
            const T value = x[static_cast<size_t>(i * v + j)];
            if (value < low) low = value, low_first = i;
            if (value > high) high = value, high_first = i;
        }
        const bool min_first = low_first < high_first;
        (*rows)[at + static_cast<size_t>(j)] = min_first ? low : high;
        (*rows)[at + static_cast<size_t>(v + j)] = min_first ? high : low;
    }
}

// The records of blocks of block_points points, the last one short.
template <typename T> std::vector<T> ruleRecords(const std::vector<T> &x, int v, int64_t block_points)
{
    std::vector<T> rows;
    const int64_t points = static_cast<int64_t>(x.size()) / v;
    for (int64_t begin = 0; begin < points; begin += block_points)
        appendRuleRows(x, v, begin, std::min(points, begin + block_points), &rows);
    return rows;
}

// Peak records (two points per block of 2g samples, the points g samples
// apart) merged into display blocks of 2 x thin samples: a point is placed
// at g times its index, and a display block closes after a record once
// the records reach past its end; at most out_points points.
template <typename T>
std::vector<T> ruleMerge(const std::vector<T> &records, int v, int64_t g, int64_t thin, int64_t out_points)
{
    std::vector<T> out;
    std::vector<T> block;
    std::vector<int64_t> places;
    int64_t output = 0;
    const int64_t points = static_cast<int64_t>(records.size()) / v;
    const auto close = [&]() {
        std::vector<T> rows;
        appendRuleRows(block, v, 0, static_cast<int64_t>(places.size()), &rows);
        out.insert(out.end(), rows.begin(), rows.end());
        block.clear();
        places.clear();
    };
    for (int64_t k = 0; k < points && static_cast<int64_t>(out.size()) < out_points * v; k++) {
        block.insert(block.end(), records.begin() + k * v, records.begin() + (k + 1) * v);
        places.push_back(g * k);
        if (k % 2 == 1 && g * (k + 1) - output >= 2 * thin) {
            close();
            output += 2 * thin;
        }
    }
    if (!block.empty() && static_cast<int64_t>(out.size()) < out_points * v) close();
    return out;
}

// The samples of a headerless little-endian file in the format of bits
// (16, 24, 32, 33 = float, 64 = double) as the document holds them.
struct RawSamples {
    std::vector<int16_t> int16;
    std::vector<int32_t> int32;
    std::vector<double> doubles;
};

// Writes count samples of a noisy tone of the format to path and returns
// them as the document holds them.
inline RawSamples writeRawSamples(const std::string &path, int bits, int64_t count, uint32_t seed)
{
    RawSamples samples;
    std::vector<unsigned char> bytes;
    uint32_t noise = seed;
    for (int64_t i = 0; i < count; i++) {
        noise = noise * 1664525u + 1013904223u;
        // In [-1, 1): quiet stretches, loud ones and clipped ones, whose
        // extremes repeat within blocks and from one block to the next.
        const double unit = static_cast<double>(static_cast<int>(noise >> 16) - 32768) / 32768.0;
        const int64_t stretch = (i / 700) % 3;
        const double loud = (i % 97 == 0 ? 1.0 : 0.6) * unit * (stretch == 0 ? 0.5 : 1.0);
        const double value = stretch == 2 ? std::clamp(2.0 * unit, -0.7, 0.7) : loud;
        unsigned char b[8];
        int size = 0;
        if (bits == 16) {
            const int16_t s = static_cast<int16_t>(value * 32767.0);
            samples.int16.push_back(s);
            memcpy(b, &s, size = 2);
        } else if (bits == 24 || bits == 32) {
            const int32_t s = static_cast<int32_t>(value * (bits == 24 ? 8388607.0 : 2147483647.0));
            samples.int32.push_back(s);
            memcpy(b, &s, size = bits / 8);
        } else if (bits == 33) {
            const float s = static_cast<float>(value);
            samples.doubles.push_back(static_cast<double>(s));
            memcpy(b, &s, size = 4);
        } else {
            samples.doubles.push_back(value);
            memcpy(b, &value, size = 8);
        }
        bytes.insert(bytes.end(), b, b + size);
    }
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), fp);
        fclose(fp);
    }
    return samples;
}
