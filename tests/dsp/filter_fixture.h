/*
 * Supplies the filter tests with expected values and with conversions between DVector and
 * std::vector. A test builds its inputs with vec, runs the library, then compares values() of the
 * result with ref() through maxAbsDiff. The reference table is shared by all callers and never
 * changes once loaded.
 */
#pragma once
// Reader of tests/fixtures/dsp_filter/reference.txt (see
// tools/fixtures/dsp_filter_reference.py) and small vector helpers.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vector/vector.h"

namespace filtertest {

inline const std::vector<double> &ref(const std::string &name)
{
    // Parsed once, on the first call. Each line holds a name, a count and that many numbers; a
    // repeated name keeps the last line.
    static const std::map<std::string, std::vector<double>> table = [] {
        std::map<std::string, std::vector<double>> t;
        std::ifstream in(AX_FIXTURE_DIR "/dsp_filter/reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string key;
            int n;
            ls >> key >> n;
            std::vector<double> v(n);
            for (auto &e : v) ls >> e;
            t[key] = v;
        }
        return t;
    }();
    static const std::vector<double> empty;
    auto it = table.find(name);
    // An unknown name fails the test but still returns a valid empty vector.
    EXPECT_NE(it, table.end()) << name;
    return it != table.end() ? it->second : empty;
}

inline DVector *vec(const std::vector<double> &v)
{
    DVector *x = xdvalloc(static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); i++) x->data[i] = v[i];
    return x;
}

inline std::vector<double> values(const DVector *x)
{
    if (x == nullptr) return {};
    return std::vector<double>(x->data, x->data + x->length);
}

inline double maxAbsDiff(const std::vector<double> &a, const std::vector<double> &b)
{
    // A length mismatch gives infinity, which fails any upper bound.
    if (a.size() != b.size()) return INFINITY;
    double m = 0.0;
    for (size_t i = 0; i < a.size(); i++) m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

} // namespace filtertest
