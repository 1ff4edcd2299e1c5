#pragma once
// Shared helpers of the signal-processing tests: the generator the fixture
// script uses for its inputs, the fixture readers and error measures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dsptest {

// count values in [-1, 1), the same as signal() of tools/fixtures/dsp_fft.py.
inline std::vector<double> signal(uint64_t seed, int count)
{
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    std::vector<double> out(count);
    for (int i = 0; i < count; i++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out[i] = static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0;
    }
    return out;
}

struct Bin {
    int k;
    std::complex<double> value;
};

// The sampled bins of fft_reference.txt by kind ("complex", "real") and length.
inline const std::map<std::pair<std::string, int>, std::vector<Bin>> &fftReference()
{
    static std::map<std::pair<std::string, int>, std::vector<Bin>> table = [] {
        std::map<std::pair<std::string, int>, std::vector<Bin>> t;
        std::ifstream in(AX_FIXTURE_DIR "/dsp/fft_reference.txt");
        std::string kind;
        int n, count;
        while (in >> kind >> n >> count) {
            auto &bins = t[{kind, n}];
            for (int i = 0; i < count; i++) {
                Bin b;
                double re, im;
                in >> b.k >> re >> im;
                b.value = {re, im};
                bins.push_back(b);
            }
        }
        return t;
    }();
    return table;
}

inline std::vector<int> referenceLengths()
{
    std::vector<int> lengths;
    for (auto &[key, bins] : fftReference())
        if (key.first == "complex") lengths.push_back(key.second);
    return lengths;
}

// Blocks of spectra_reference.txt by name and length.
inline const std::map<std::pair<std::string, int>, std::vector<double>> &spectraReference()
{
    static std::map<std::pair<std::string, int>, std::vector<double>> table = [] {
        std::map<std::pair<std::string, int>, std::vector<double>> t;
        std::ifstream in(AX_FIXTURE_DIR "/dsp/spectra_reference.txt");
        std::string name;
        int n;
        while (in >> name >> n) {
            auto &values = t[{name, n}];
            values.resize(n);
            for (int i = 0; i < n; i++) in >> values[i];
        }
        return t;
    }();
    return table;
}

// Largest error over the sampled bins relative to the largest reference bin.
template <class GetBin> double relativeError(const std::vector<Bin> &bins, GetBin get)
{
    double scale = 0, error = 0;
    for (const Bin &b : bins) scale = std::max(scale, std::abs(b.value));
    for (const Bin &b : bins) error = std::max(error, std::abs(get(b.k) - b.value));
    return scale > 0 ? error / scale : error;
}

// Reads bin k of a packed spectrum of n values.
template <class T> std::complex<double> packedBin(const T *data, int n, int k)
{
    if (k == 0) return {static_cast<double>(data[0]), 0.0};
    if (n % 2 == 0) {
        if (k == n / 2) return {static_cast<double>(data[1]), 0.0};
        return {static_cast<double>(data[2 * k]), static_cast<double>(data[2 * k + 1])};
    }
    return {static_cast<double>(data[2 * k - 1]), static_cast<double>(data[2 * k])};
}

inline double maxAbsDiff(const double *a, const double *b, int n)
{
    double e = 0;
    for (int i = 0; i < n; i++) e = std::max(e, std::fabs(a[i] - b[i]));
    return e;
}

} // namespace dsptest
