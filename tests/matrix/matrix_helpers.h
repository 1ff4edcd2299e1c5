/*
 * Wraps the library's C-style records for use in tests. The builders, products and transposes hand
 * back raw pointers that the caller owns and normally puts into a DM or DV, whose deleters free
 * them; matrices looked up in a Fixture stay the fixture's and must not be freed or outlive it.
 * Real and complex records are read alike through at(), on which the comparisons and value lists
 * rest. ErrorCapture redirects the library's error stream for as long as it lives.
 */
#pragma once
// Shared helpers of the matrix tests: building matrices from literals,
// reading the reference fixtures, products and comparisons.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/debug.h"
#include "matrix/element.h"
#include "matrix/matrix.h"
#include "matrix/reshape.h"
#include "vector/derived.h"
#include "vector/vector.h"

namespace mtest {

using cplx = std::complex<double>;

struct MatrixDeleter {
    void operator()(DMatrix *A) const { xdmfree(A); }
};
using DM = std::unique_ptr<DMatrix, MatrixDeleter>;
struct VectorDeleter {
    void operator()(DVector *x) const { xdvfree(x); }
};
using DV = std::unique_ptr<DVector, VectorDeleter>;

inline DMatrix *make(int rows, int cols, const std::vector<double> &re, const std::vector<double> &im = {})
{
    // A non-empty im makes the matrix complex. The values fill it row by row through data[0], so
    // {4, 1, 2, 3} as 2 x 2 puts 2 at [1][0]; each list given must hold rows * cols values.
    DMatrix *A = im.empty() ? xdmalloc(rows, cols) : xdmrialloc(rows, cols);
    for (int i = 0; i < rows * cols; i++) {
        A->data[0][i] = re[i];
        if (!im.empty()) A->imag[0][i] = im[i];
    }
    return A;
}

inline DMatrix *makeC(int rows, int cols, const std::vector<cplx> &v)
{
    DMatrix *A = xdmrialloc(rows, cols);
    for (int i = 0; i < rows * cols; i++) A->data[0][i] = v[i].real(), A->imag[0][i] = v[i].imag();
    return A;
}

inline DVector *vec(const std::vector<double> &re, const std::vector<double> &im = {})
{
    DVector *x = xdvalloc(static_cast<int>(re.size()));
    if (!im.empty()) dvialloc(x);
    for (size_t i = 0; i < re.size(); i++) {
        x->data[i] = re[i];
        if (!im.empty()) x->imag[i] = im[i];
    }
    return x;
}

inline cplx at(const DMatrix *A, int i, int j)
{
    return {A->data[i][j], A->imag != nullptr ? A->imag[i][j] : 0.0};
}
inline cplx at(const DVector *x, int i) { return {x->data[i], x->imag != nullptr ? x->imag[i] : 0.0}; }

// Random real or complex matrix with entries in N(0, 1).
inline DMatrix *randomMatrix(std::mt19937 &rng, int rows, int cols, bool complex)
{
    std::normal_distribution<double> g;
    DMatrix *A = complex ? xdmrialloc(rows, cols) : xdmalloc(rows, cols);
    for (int i = 0; i < rows * cols; i++) {
        A->data[0][i] = g(rng);
        if (complex) A->imag[0][i] = g(rng);
    }
    return A;
}

// Largest |A - B| over all elements relative to max(1, largest |B|).
inline double relDiff(const DMatrix *A, const DMatrix *B)
{
    // Infinity fails any upper bound a test sets, so a wrong shape shows up as a failed comparison
    // instead of a read out of range.
    if (A->row != B->row || A->col != B->col) return INFINITY;
    // With s starting at 1 the result is absolute for small B and relative for large: an error of
    // 1e-10 against a largest entry of 100 gives 1e-12.
    double d = 0, s = 1;
    for (int i = 0; i < A->row; i++)
        for (int j = 0; j < A->col; j++) {
            d = std::max(d, std::abs(at(A, i, j) - at(B, i, j)));
            s = std::max(s, std::abs(at(B, i, j)));
        }
    return d / s;
}

inline DMatrix *mul(DMatrix *A, DMatrix *B) { return xdmmtimes(A, B); }
inline DMatrix *ct(DMatrix *A) { return xdmctrans(A); }

// Captures what the library writes on its error stream (warnings too).
class ErrorCapture {
public:
    ErrorCapture()
    {
        stream_ = open_memstream(&text_, &size_);
        axSetStdFiles(stdin, stdout, stream_);
        axSetWarningFlag(1);
    }
    ~ErrorCapture()
    {
        // The library gets other streams before this one is closed, so it never holds a closed
        // stream. The buffer is freed last because fclose still updates it.
        axSetStdFiles(nullptr, nullptr, nullptr);
        fclose(stream_);
        free(text_);
    }
    std::string take()
    {
        // Only a flush brings text_ and size_ up to date; the buffer may also have moved since the
        // last call.
        fflush(stream_);
        std::string result(text_ + consumed_, size_ - consumed_);
        // The next call returns only what is written from here on.
        consumed_ = size_;
        return result;
    }

private:
    char *text_ = nullptr;
    size_t size_ = 0;
    size_t consumed_ = 0;
    FILE *stream_ = nullptr;
};

struct Fixture {
    std::map<std::string, DMatrix *> m;
    std::vector<std::string> order;
    ~Fixture()
    {
        for (auto &kv : m) xdmfree(kv.second);
    }
    DMatrix *get(const std::string &name) const
    {
        auto it = m.find(name);
        return it != m.end() ? it->second : nullptr;
    }
};

inline std::unique_ptr<Fixture> loadFixture(const std::string &file)
{
    auto fx = std::make_unique<Fixture>();
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/matrix/" + file);
    std::string line;
    while (std::getline(in, line)) {
        // A header reads "m name rows cols complex", followed by the values, with real and
        // imaginary parts alternating if the last field is nonzero. The line end left over after
        // the last value comes back as an empty line and is skipped here.
        if (line.empty() || line[0] != 'm') continue;
        std::istringstream hs(line.substr(2));
        std::string name;
        int r, c, z;
        hs >> name >> r >> c >> z;
        DMatrix *A = z ? xdmrialloc(r, c) : xdmalloc(r, c);
        for (int i = 0; i < r * c; i++) {
            in >> A->data[0][i];
            if (z) in >> A->imag[0][i];
        }
        fx->m[name] = A;
        // The map sorts by name, so the order of the file is kept separately.
        fx->order.push_back(name);
    }
    return fx;
}

// Whether two lists of complex numbers are equal as multisets within tol
// relative to max(1, |value|): greedy matching of nearest partners.
inline bool sameSet(std::vector<cplx> a, std::vector<cplx> b, double tol, std::string *why = nullptr)
{
    if (a.size() != b.size()) return false;
    for (const cplx &x : a) {
        size_t best = b.size();
        double bd = INFINITY;
        for (size_t k = 0; k < b.size(); k++)
            if (std::abs(b[k] - x) < bd) bd = std::abs(b[k] - x), best = k;
        // best stays at b.size() when no distance compares below infinity, as with a NaN.
        if (best == b.size() || bd > tol * std::max(1.0, std::abs(x))) {
            if (why != nullptr) {
                std::ostringstream os;
                os << "no partner for " << x << " (nearest off by " << bd << ")";
                *why = os.str();
            }
            return false;
        }
        // A partner is used up once matched, so repeated values need as many partners: {1, 1}
        // against {1, 2} fails at the second 1.
        b.erase(b.begin() + static_cast<long>(best));
    }
    return true;
}

inline std::vector<cplx> values(const DVector *x)
{
    std::vector<cplx> v;
    for (int i = 0; i < x->length; i++) v.push_back(at(x, i));
    return v;
}
inline std::vector<cplx> rowValues(const DMatrix *A)
{
    std::vector<cplx> v;
    for (int j = 0; j < A->col; j++) v.push_back(at(A, 0, j));
    return v;
}

} // namespace mtest
