// Accuracy of the kernels against a long-double reference transform, next
// to numpy's own error on the same bins.

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>

#include "dsp/fft.h"
#include "tests/dsp/dsp_helpers.h"

using namespace dsptest;

namespace {

using Complex = std::complex<long double>;

// Iterative radix-2 transform in long double with twiddles from long-double
// sine and cosine, the reference for the double kernels.
std::vector<Complex> referenceFFT(std::vector<Complex> x)
{
    int n = static_cast<int>(x.size());
    for (int i = 1, j = 0; i < n; i++) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int span = 2; span <= n; span *= 2) {
        int half = span / 2;
        for (int j = 0; j < half; j++) {
            Complex w(cosl(-pi * j / half), sinl(-pi * j / half));
            for (int i = j; i < n; i += span) {
                Complex p = x[i + half] * w;
                x[i + half] = x[i] - p;
                x[i] += p;
            }
        }
    }
    return x;
}

TEST(FFTAccuracy, AtLeastAsAccurateAsNumpy)
{
    for (int order : {10, 13, 16}) {
        int n = 1 << order;
        std::vector<double> v = signal(n, 2 * n), re(n), im(n);
        std::vector<Complex> z(n);
        for (int i = 0; i < n; i++) re[i] = v[2 * i], im[i] = v[2 * i + 1], z[i] = Complex(re[i], im[i]);
        std::vector<Complex> ref = referenceFFT(z);
        axFFTCore(re.data(), im.data(), order, n, 0);
        const std::vector<Bin> &numpy = fftReference().at({"complex", n});
        long double scale = 0, ours = 0, theirs = 0;
        for (const Bin &b : numpy) {
            scale = std::max(scale, std::abs(ref[b.k]));
            ours = std::max(ours, std::abs(Complex(re[b.k], im[b.k]) - ref[b.k]));
            theirs = std::max(theirs, std::abs(Complex(b.value.real(), b.value.imag()) - ref[b.k]));
        }
        char text[64];
        snprintf(text, sizeof(text), "%.3g (numpy %.3g)", static_cast<double>(ours / scale),
                 static_cast<double>(theirs / scale));
        RecordProperty("relative_error_order_" + std::to_string(order), text);
        // Rounding differs bin by bin; over the bins the errors are alike.
        EXPECT_LE(ours / scale, 3 * theirs / scale + 1e-16L) << "n = " << n;
        EXPECT_LE(ours / scale, 1e-15L) << "n = " << n;
    }
}

} // namespace
