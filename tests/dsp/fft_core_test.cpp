// The radix-2 kernels, the packed real layout and its helpers.

#include <gtest/gtest.h>

#include <cstring>

#include "dsp/fft.h"
#include "dsp/fft_kernel.h"
#include "tests/dsp/dsp_helpers.h"

using namespace dsptest;

namespace {

// Checks values that can be worked out by hand, which fixes the sign of the exponent, the scaling
// and the packed order. For 1, 2, 3, 4 the forward bin 1 is 1 - 2i - 3 + 4i = -2 + 2i.
TEST(FFTCore, SmallSignalsGiveTheDocumentedSpectra)
{
    double re[4] = {1, 2, 3, 4}, im[4] = {0, 0, 0, 0};
    ASSERT_EQ(axFFTCore(re, im, 2, 4, 0), 1);
    double want_re[4] = {10, -2, -2, -2}, want_im[4] = {0, 2, 0, -2};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(re[k], want_re[k], 1e-15) << k;
        EXPECT_NEAR(im[k], want_im[k], 1e-15) << k;
    }
    double packed[4] = {1, 2, 3, 4};
    ASSERT_EQ(axRealFFTCore(packed, 2, 4, 0), 1);
    // The packed order is bin 0, bin n/2, then real and imaginary part of the bins between. Bin 3
    // is not stored because it is the conjugate of bin 1.
    double want_packed[4] = {10, -2, -2, 2};
    for (int k = 0; k < 4; k++) EXPECT_NEAR(packed[k], want_packed[k], 1e-15) << k;

    // Forward gives 3 + 5 = 8 and 3 - 5 = -2. The inverse divides by n: (8 - 2) / 2 = 3 and (8 +
    // 2) / 2 = 5. These are exact in binary, hence the strict comparison.
    double two[2] = {3, 5};
    axRealFFTCore(two, 1, 2, 0);
    EXPECT_EQ(two[0], 8);
    EXPECT_EQ(two[1], -2);
    axRealFFTCore(two, 1, 2, 1);
    EXPECT_EQ(two[0], 3);
    EXPECT_EQ(two[1], 5);

    // Order 0 is a transform of one point, which must leave the value as it is, in the inverse
    // direction too.
    double one_re[1] = {2.5}, one_im[1] = {-1};
    axFFTCore(one_re, one_im, 0, 1, 1);
    EXPECT_EQ(one_re[0], 2.5);
    EXPECT_EQ(one_im[0], -1);
}

TEST(FFTCore, UnitImpulseGivesOnesInBothLayouts)
{
    for (int order : {3, 4, 7}) {
        int n = 1 << order;
        std::vector<double> re(n, 0.0), im(n, 0.0), packed(n, 0.0);
        re[0] = packed[0] = 1;
        axFFTCore(re.data(), im.data(), order, n, 0);
        axRealFFTCore(packed.data(), order, n, 0);
        for (int k = 0; k < n; k++) {
            EXPECT_DOUBLE_EQ(re[k], 1);
            EXPECT_DOUBLE_EQ(im[k], 0);
            // Slots 0 and 1 hold the real bins 0 and n/2, both 1. From slot 2 on, even slots are
            // real parts (1) and odd slots imaginary parts (0).
            EXPECT_DOUBLE_EQ(packed[k], k < 2 || k % 2 == 0 ? 1.0 : 0.0) << k;
        }
    }
}

// A refused call reports 0 where a successful one reports 1. The arrays hold only four values, so
// a bad order has to be caught before any element is touched.
TEST(FFTCore, BadOrdersAndNullArraysAreRefused)
{
    double re[4] = {}, im[4] = {};
    EXPECT_EQ(axFFTCore(re, im, -1, 4, 0), 0);
    // 2^31 does not fit in a signed 32-bit int, so this order has no valid length.
    EXPECT_EQ(axFFTCore(re, im, 31, 4, 0), 0);
    EXPECT_EQ(axFFTCore(re, im, 2, 3, 0), 0); // n is not 2^order
    EXPECT_EQ(axFFTCore(nullptr, im, 2, 4, 0), 0);
    EXPECT_EQ(axRealFFTCore(re, 3, 4, 0), 0);
    EXPECT_EQ(axHalfFFTCoreF(nullptr, 2, 4, 0), 0);
}

TEST(FFTCore, PowersOfTwoMatchNumpy)
{
    for (int order = 0; order <= 16; order++) {
        int n = 1 << order;
        // The seed n and the alternating real and imaginary parts belong to the reference data;
        // changing either here would compare spectra of different signals.
        std::vector<double> v = signal(n, 2 * n), re(n), im(n);
        for (int i = 0; i < n; i++) re[i] = v[2 * i], im[i] = v[2 * i + 1];
        ASSERT_EQ(axFFTCore(re.data(), im.data(), order, n, 0), 1);
        // at() throws if the fixture has no entry for this length, so a new order needs reference
        // bins first.
        double e = relativeError(fftReference().at({"complex", n}),
                                 [&](int k) { return std::complex<double>(re[k], im[k]); });
        EXPECT_LE(e, 1e-12) << "complex n = " << n;

        // The interleaved form gives the same spectrum.
        std::vector<double> pairs(v);
        axHalfFFTCore(pairs.data(), order, n, 0);
        // Below 32 points the step is 1 and all bins are compared; at 65536 points it is 4096,
        // which leaves 16 bins. The tolerance grows with n because the unscaled sums do.
        for (int k = 0; k < n; k += std::max(1, n / 16)) {
            EXPECT_NEAR(pairs[2 * k], re[k], 1e-12 * n);
            EXPECT_NEAR(pairs[2 * k + 1], im[k], 1e-12 * n);
        }

        std::vector<double> x = signal(n, n);
        axRealFFTCore(x.data(), order, n, 0);
        e = relativeError(fftReference().at({"real", n}), [&](int k) { return packedBin(x.data(), n, k); });
        EXPECT_LE(e, 1e-12) << "real n = " << n;
    }
}

// Forward then inverse must return the input without any scaling by the caller, since the inverse
// already includes the factor 1/n. The double and float kernels run on the same signal.
TEST(FFTCore, RoundTripsReturnTheInput)
{
    for (int order : {1, 2, 5, 10, 13}) {
        int n = 1 << order;
        // Here the first n values are the real parts and the next n the imaginary parts; no
        // fixture is involved, so the layout is free.
        std::vector<double> v = signal(order + 100, 2 * n);
        std::vector<double> re(v.begin(), v.begin() + n), im(v.begin() + n, v.end());
        std::vector<double> re0 = re, im0 = im;
        axFFTCore(re.data(), im.data(), order, n, 0);
        axFFTCore(re.data(), im.data(), order, n, 1);
        EXPECT_LE(maxAbsDiff(re.data(), re0.data(), n), 1e-14);
        EXPECT_LE(maxAbsDiff(im.data(), im0.data(), n), 1e-14);
        std::vector<double> x = re0;
        axRealFFTCore(x.data(), order, n, 0);
        axRealFFTCore(x.data(), order, n, 1);
        EXPECT_LE(maxAbsDiff(x.data(), re0.data(), n), 1e-14);

        std::vector<float> fre(re0.begin(), re0.end()), fim(im0.begin(), im0.end()), fx(fre);
        axFFTCoreF(fre.data(), fim.data(), order, n, 0);
        axFFTCoreF(fre.data(), fim.data(), order, n, 1);
        axRealFFTCoreF(fx.data(), order, n, 0);
        axRealFFTCoreF(fx.data(), order, n, 1);
        for (int i = 0; i < n; i++) {
            // The float results are compared with the double originals, so the bound covers the
            // conversion to float as well as the rounding of two transforms.
            EXPECT_NEAR(fre[i], re0[i], 1e-5);
            EXPECT_NEAR(fim[i], im0[i], 1e-5);
            EXPECT_NEAR(fx[i], re0[i], 1e-5);
        }
    }
}

// Twiddles from a float recurrence drift by about 1e-4 at 64k points; the
// float kernel keeps the float rounding of its arithmetic only.
TEST(FFTCore, FloatKernelStaysAccurateAtLongLengths)
{
    int order = 16, n = 1 << order;
    std::vector<double> v = signal(n, 2 * n);
    std::vector<float> re(n), im(n);
    for (int i = 0; i < n; i++)
        re[i] = static_cast<float>(v[2 * i]), im[i] = static_cast<float>(v[2 * i + 1]);
    axFFTCoreF(re.data(), im.data(), order, n, 0);
    double e = relativeError(fftReference().at({"complex", n}),
                             [&](int k) { return std::complex<double>(re[k], im[k]); });
    // This bound is fifty times below the 1e-4 drift of a float recurrence, so twiddles computed
    // that way would fail.
    EXPECT_LE(e, 2e-6);
}

// Past the shared twiddle table the top stages compute their own twiddles.
TEST(FFTCore, TransformsLongerThanTheTwiddleTable)
{
    int order = 21, n = 1 << order;
    std::vector<double> re(n, 0.0), im(n, 0.0);
    re[3] = 1; // X[k] = e^(-2 pi i 3k / n)
    axFFTCore(re.data(), im.data(), order, n, 0);
    // The step is odd, so the sampled bins do not all fall on multiples of a power of two, where
    // twiddles are simplest. About 2100 bins are checked.
    for (int k = 0; k < n; k += 997) {
        // Reducing 3k modulo n keeps the angle within one turn, so cos and sin get a small
        // argument. For k = 699894, 3k = 2099682 becomes 2530.
        double a = -2 * M_PI * static_cast<double>((3 * static_cast<int64_t>(k)) % n) / n;
        ASSERT_NEAR(re[k], std::cos(a), 1e-13) << k;
        ASSERT_NEAR(im[k], std::sin(a), 1e-13) << k;
    }
    std::vector<double> x = signal(order, n), packed = x;
    axRealFFTCore(packed.data(), order, n, 0);
    axRealFFTCore(packed.data(), order, n, 1);
    EXPECT_LE(maxAbsDiff(packed.data(), x.data(), n), 1e-13);
}

TEST(FFTCore, PackedResultEqualsTheComplexKernelAtEveryLowerBin)
{
    int order = 5, n = 32;
    std::vector<double> x = signal(7, n), re = x, im(n, 0.0);
    axFFTCore(re.data(), im.data(), order, n, 0);
    axRealFFTCore(x.data(), order, n, 0);
    // Both ends are included: bins 0 and 16 come from slots 0 and 1 with imaginary part 0, while
    // bin 5, for example, comes from slots 10 and 11.
    for (int k = 0; k <= n / 2; k++) {
        std::complex<double> p = packedBin(x.data(), n, k);
        EXPECT_NEAR(p.real(), re[k], 1e-13) << k;
        EXPECT_NEAR(p.imag(), im[k], 1e-13) << k;
    }
}

// The split double kernel runs its first stages on vectors across
// neighbouring blocks; the interleaved kernel (stride 2) keeps the plain
// loops with the same sums. Both must give the same bits, forward and
// inverse, at every order whose stages the vectorised ones serve, with a
// last lone block or not.
TEST(FFTCore, VectorisedStagesGiveTheInterleavedKernelsBits)
{
    for (int order = 1; order <= 14; order++) {
        const int n = 1 << order;
        for (int inverse : {0, 1}) {
            for (int seed : {3, 11}) {
                SCOPED_TRACE(testing::Message()
                             << "order " << order << " inverse " << inverse << " seed " << seed);
                std::vector<double> re = signal(seed, n), im = signal(seed + 1, n), pairs(2 * n);
                for (int k = 0; k < n; k++) pairs[2 * k] = re[k], pairs[2 * k + 1] = im[k];
                axdsp::complexKernel<double, 1>(re.data(), im.data(), order, inverse);
                // With stride 2 both pointers walk the same array, the imaginary one starting a
                // single element later.
                axdsp::complexKernel<double, 2>(pairs.data(), pairs.data() + 1, order, inverse);
                int differing = 0;
                for (int k = 0; k < n; k++) {
                    // Comparing bytes is stricter than ==, as 0.0 and -0.0 count as different.
                    // Counting the mismatches gives one failure per case rather than one per bin.
                    differing += std::memcmp(&re[k], &pairs[2 * k], sizeof(double)) != 0;
                    differing += std::memcmp(&im[k], &pairs[2 * k + 1], sizeof(double)) != 0;
                }
                EXPECT_EQ(differing, 0);
            }
        }
    }
}

TEST(FFTCore, PackAndUnpackRoundTripForEvenAndOddLengths)
{
    for (int n : {1, 2, 7, 8, 9, 16}) {
        // A conjugate-symmetric spectrum.
        std::vector<double> v = signal(n + 30, 2 * n), re(n), im(n);
        for (int k = 0; k < n; k++) re[k] = v[k], im[k] = v[n + k];
        // The packed form has no slot for the imaginary part of bin 0, nor of bin n/2 when n is
        // even. They must be zero here or the round trip would lose them.
        im[0] = 0;
        if (n % 2 == 0) im[n / 2] = 0;
        // Mirrors the lower bins into the upper ones: for n = 8, bins 1 to 3 fill 7 to 5; for n =
        // 9, bins 1 to 4 fill 8 to 5. Unpacking rebuilds the upper half from this symmetry.
        for (int k = 1; k < (n + 1) / 2; k++) re[n - k] = re[k], im[n - k] = -im[k];
        std::vector<double> packed(n), re2(n), im2(n);
        ASSERT_EQ(axPackRealFFT(re.data(), im.data(), packed.data(), n), 1);
        ASSERT_EQ(axUnpackRealFFT(packed.data(), re2.data(), im2.data(), n), 1);
        // Packing only moves values and unpacking at most flips a sign, so the comparison is
        // exact.
        EXPECT_EQ(re2, re) << n;
        EXPECT_EQ(im2, im) << n;
        // In place both ways.
        std::vector<double> data = re;
        // data starts as the real parts, is overwritten by the packed spectrum, and becomes the
        // real parts again after unpacking.
        axPackRealFFTInPlace(data.data(), im.data(), n);
        EXPECT_EQ(data, packed);
        axUnpackRealFFTInPlace(data.data(), im2.data(), n);
        EXPECT_EQ(data, re);
    }
    // An odd length has no bin n/2, so slot 1 already holds the real part of bin 1 and slot 2 its
    // imaginary part. Bin 4 is the conjugate of bin 1, which gives 2 and -3.
    double odd[5] = {1, 2, 3, 4, 5}, re[5], im[5];
    axUnpackRealFFT(odd, re, im, 5);
    EXPECT_EQ(re[1], 2);
    EXPECT_EQ(im[1], 3);
    EXPECT_EQ(re[4], 2);
    EXPECT_EQ(im[4], -3);
}

TEST(FFTCore, PackedProductIsTheComplexProductPerBin)
{
    for (int n : {8, 9}) {
        // The product overwrites its first argument, so c is a copy and a stays available for the
        // expected values.
        std::vector<double> a = signal(1, n), b = signal(2, n), c = a;
        axMultiplyPackedSpectrum(c.data(), b.data(), n);
        for (int k = 0; k <= n / 2; k++) {
            std::complex<double> want = packedBin(a.data(), n, k) * packedBin(b.data(), n, k);
            // Slots 0 and 1 of an even length are two separate real bins, not one complex pair,
            // and must be multiplied one by one. For n = 8 that concerns bins 0 and 4, for n = 9
            // only bin 0.
            if (k == 0 || (n % 2 == 0 && k == n / 2))
                want = packedBin(a.data(), n, k).real() * packedBin(b.data(), n, k).real();
            EXPECT_NEAR(std::abs(packedBin(c.data(), n, k) - want), 0, 1e-15) << n << " " << k;
        }
    }
}

} // namespace
