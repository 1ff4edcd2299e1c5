// Spectra on FFT records and the packed-spectrum conversions.

#include <gtest/gtest.h>

#include <cstring>

#include "dsp/fft.h"
#include "dsp/spectrum.h"
#include "tests/dsp/dsp_helpers.h"
#include "vector/vector.h"

using namespace dsptest;

namespace {

// The two overloads let one deleter serve both pointer types, so vectors and records are released
// even when an assertion leaves a test early.
struct Deleter {
    void operator()(DVector *x) const { xdvfree(x); }
    void operator()(AxFFTRec *rec) const { axFreeFFT(rec); }
};
using Vec = std::unique_ptr<DVector, Deleter>;
using Record = std::unique_ptr<AxFFTRec, Deleter>;

Vec fromValues(const std::vector<double> &values)
{
    Vec x(xdvalloc(static_cast<int>(values.size())));
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!values.empty()) memcpy(x->data, values.data(), sizeof(double) * values.size());
    return x;
}

TEST(Spectrum, DocumentedValuesOfASmallSignal)
{
    Record rec(axInitFFT(2, 64));
    // The conversions below overwrite their argument, so each needs its own copy of the signal.
    Vec p = fromValues({1, 2, 3, 4}), a = fromValues({1, 2, 3, 4}), g = fromValues({1, 2, 3, 4});
    ASSERT_EQ(dvfftpower(rec.get(), p.get()), 1);
    ASSERT_EQ(dvfftabs(rec.get(), a.get()), 1);
    ASSERT_EQ(dvfftangle(rec.get(), g.get()), 1);
    // The transform of 1, 2, 3, 4 is 10, -2+2i, -2, -2-2i. Bin 1 therefore has power 4 + 4 = 8,
    // amplitude sqrt(8) and phase 3 pi / 4, and bin 3 is its conjugate.
    double power[4] = {100, 8, 4, 8}, amp[4] = {10, std::sqrt(8.0), 2, std::sqrt(8.0)};
    double angle[4] = {0, 3 * M_PI / 4, M_PI, -3 * M_PI / 4};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(p->data[k], power[k], 1e-13);
        EXPECT_NEAR(a->data[k], amp[k], 1e-13);
        EXPECT_NEAR(g->data[k], angle[k], 1e-13);
        EXPECT_NEAR(p->data[k], a->data[k] * a->data[k], 1e-12);
    }
    Vec packed = fromValues({1, 2, 3, 4});
    ASSERT_EQ(dvfftspec(rec.get(), packed.get(), 3), 1);
    EXPECT_DOUBLE_EQ(packed->data[1], -2);
    // A negative DC-only signal: phase pi at DC, 0 elsewhere.
    Vec dc = fromValues({-1, -1, -1, -1});
    dvfftangle(rec.get(), dc.get());
    EXPECT_NEAR(dc->data[0], M_PI, 1e-15);
    // The equal samples cancel exactly in the other bins, so their phase is compared with 0
    // without a tolerance.
    for (int k = 1; k < 4; k++) EXPECT_EQ(dc->data[k], 0);
}

TEST(Spectrum, PowerAndPhaseMatchNumpyForEvenOddAndBluesteinLengths)
{
    for (int n : {16, 15, 100}) {
        // A negative argument is a length in points, while a positive one is an order: -16 and 4
        // both mean 16 points. Lengths 15 and 100 are not powers of two.
        Record rec(axInitFFT(-n, 64));
        Vec p = fromValues(signal(n, n)), g = fromValues(signal(n, n));
        ASSERT_EQ(dvfftpower(rec.get(), p.get()), 1);
        ASSERT_EQ(dvfftangle(rec.get(), g.get()), 1);
        const auto &power = spectraReference().at({"power", n});
        const auto &phase = spectraReference().at({"phase", n});
        for (int k = 0; k < n; k++) {
            // The bound is relative for large bins and absolute near zero, where a purely relative
            // one could not be met.
            EXPECT_NEAR(p->data[k], power[k], 1e-12 * (1 + power[k])) << n << " " << k;
            // Phases a full turn apart are equal. Taking the remainder lets pi match -pi, which
            // rounding can swap at a bin on the negative real axis.
            EXPECT_NEAR(std::remainder(g->data[k] - phase[k], 2 * M_PI), 0, 1e-11) << n << " " << k;
        }
        // The group delay through the record agrees with scipy too.
        Vec d = fromValues(signal(n, n));
        Vec gd(xdvfftgrpdly(rec.get(), d.get()));
        ASSERT_NE(gd, nullptr);
        const auto &delay = spectraReference().at({"grpdly", n});
        for (int k = 0; k < n; k++) EXPECT_NEAR(gd->data[k], delay[k], 1e-9 * (1 + std::fabs(delay[k]))) << n;
    }
}

// The half spectrum is the full one's first bins bit for bit, for odd and
// even lengths, on the vectorised powers and the general one, in double
// (the widest lanes the processor has) and float (narrow lanes).
TEST(Spectrum, HalfPowerIsTheFullPowersFirstHalf)
{
    for (int n : {2, 9, 10, 18, 34, 256, 257, 2048}) {
        for (double power : {1.0, 0.5, 1.5}) {
            // The full conversion overwrites its input, hence the copy. The half spectrum has n /
            // 2 + 1 bins, which is 5 for length 9 and 6 for length 10.
            std::vector<double> spec = signal(n + 50, n), full = spec, half(n / 2 + 1);
            ASSERT_EQ(axRealFFTToHalfPower(spec.data(), half.data(), n, power), 1);
            ASSERT_EQ(axRealFFTToPower(full.data(), n, power), 1);
            for (int k = 0; k <= n / 2; k++) EXPECT_EQ(half[k], full[k]) << n << " " << power << " " << k;
            std::vector<float> spec_f(spec.begin(), spec.end()), full_f = spec_f, half_f(n / 2 + 1);
            const auto power_f = static_cast<float>(power);
            ASSERT_EQ(axRealFFTToHalfPowerF(spec_f.data(), half_f.data(), n, power_f), 1);
            ASSERT_EQ(axRealFFTToPowerF(full_f.data(), n, power_f), 1);
            for (int k = 0; k <= n / 2; k++) EXPECT_EQ(half_f[k], full_f[k]) << n << " " << power << " " << k;
        }
    }
}

TEST(Spectrum, ArrayConversionsRoundTrip)
{
    for (int n : {8, 9}) {
        std::vector<double> spec = signal(n + 50, n), power = spec, half(n / 2 + 1);
        axRealFFTToHalfPower(spec.data(), half.data(), n, 1.0);
        axRealFFTToPower(power.data(), n, 1.0);
        for (int k = 0; k <= n / 2; k++) EXPECT_DOUBLE_EQ(half[k], power[k]);
        // The full form mirrors the lower bins into the upper ones. For n = 8 this pairs 1 to 3
        // with 7 to 5, leaving out bins 0 and 4, which have no partner; for n = 9 it pairs 1 to 4
        // with 8 to 5.
        for (int k = 1; k < (n + 1) / 2; k++) EXPECT_EQ(power[n - k], power[k]);
        // Back to amplitudes with zero imaginary parts.
        std::vector<double> packed = power;
        axPowerToRealFFT(packed.data(), n, 1.0);
        for (int k = 0; k <= n / 2; k++)
            EXPECT_NEAR(packedBin(packed.data(), n, k).real(), std::sqrt(power[k]), 1e-15);
        std::vector<double> cubed = spec;
        axRealFFTToPower(cubed.data(), n, 1.5);
        // The exponent applies to the squared magnitude, so 1.5 yields the cube of the amplitude.
        EXPECT_NEAR(cubed[1], std::pow(power[1], 1.5), 1e-14);
        std::vector<float> f(spec.begin(), spec.end());
        axRealFFTToAngleF(f.data(), n);
        std::vector<double> angle = spec;
        axRealFFTToAngle(angle.data(), n);
        for (int k = 0; k < n; k++) EXPECT_NEAR(f[k], angle[k], 1e-6);
    }
}

TEST(Spectrum, ConvolutionGroupDelayAndZeroPhase)
{
    Record rec(axInitFFT(3, 64));
    std::vector<double> s = signal(4, 8);
    Vec x = fromValues(s), d = fromValues({1});
    // A one-sample impulse is the identity of convolution. It is shorter than the 8 points, so
    // this also needs the missing values to count as zeros.
    ASSERT_EQ(dvfftconv(rec.get(), x.get(), d.get()), 1);
    EXPECT_LE(maxAbsDiff(x->data, s.data(), 8), 1e-14);
    Vec shifted = fromValues({0, 0, 1});
    Vec y(xdvfftconv(rec.get(), x.get(), shifted.get()));
    // The convolution is circular: a delay of 2 moves s[6] and s[7] round to the first two places.
    for (int i = 0; i < 8; i++) EXPECT_NEAR(y->data[(i + 2) % 8], s[i], 1e-14);

    Vec delayed = fromValues({0, 0, 0, 0, 0, 1, 0, 0});
    Vec gd(xdvfftgrpdly(rec.get(), delayed.get()));
    // An impulse at index 5 delays all frequencies alike, so each bin must read 5.
    for (int k = 0; k < 8; k++) EXPECT_NEAR(gd->data[k], 5, 1e-12);
    Vec zero = fromValues({0, 0, 0, 0, 0, 0, 0, 0});
    dvfftgrpdly(rec.get(), zero.get());
    // A zero spectrum would make the group delay 0 / 0; the result has to be 0 and not NaN.
    for (int k = 0; k < 8; k++) EXPECT_EQ(zero->data[k], 0);

    // Five values are the half spectrum of 8 points, 8 / 2 + 1. A flat spectrum with zero phase is
    // an impulse at index 0, and the vector has to grow from 5 to at least 8 values to hold it.
    Vec ones = fromValues({1, 1, 1, 1, 1});
    ASSERT_EQ(dvifftzerophase(rec.get(), ones.get()), 1);
    ASSERT_GE(ones->length, 8);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(ones->data[i], i == 0 ? 1.0 : 0.0, 1e-15);
}

// A Bluestein record's spectra hold fftl_specified values per item, fewer
// than the record's stride: the product must not ask for fftl of them.
TEST(Spectrum, ConvolutionOnABluesteinRecord)
{
    for (int n : {6, 7}) {
        Record rec(axInitFFT(-n, 64));
        // Make sure the record really takes the Bluestein path; otherwise the stride would equal
        // the length and the test would show nothing.
        ASSERT_EQ(axIsBluesteinFFT(rec.get()), 1);
        std::vector<double> s = signal(n, n);
        Vec x = fromValues(s), impulse = fromValues({1}), delay = fromValues({0, 1});
        ASSERT_EQ(dvfftconv(rec.get(), x.get(), impulse.get()), 1) << n;
        EXPECT_LE(maxAbsDiff(x->data, s.data(), n), 1e-14);
        Vec y(xdvfftconv(rec.get(), x.get(), delay.get()));
        ASSERT_NE(y, nullptr) << n;
        for (int i = 0; i < n; i++) EXPECT_NEAR(y->data[(i + 1) % n], s[i], 1e-14);
        Vec a = fromValues(std::vector<double>(n, 2.0)), b = fromValues(std::vector<double>(n, 3.0));
        ASSERT_EQ(dvrfftmultiply(rec.get(), a.get(), b.get()), 1);
        // Vectors of exactly n values were accepted just above, so one fewer marks the boundary at
        // which the product must be refused.
        Vec too_short = fromValues(std::vector<double>(n - 1, 1.0));
        EXPECT_EQ(dvrfftmultiply(rec.get(), a.get(), too_short.get()), 0);
    }
}

TEST(Spectrum, AllocatingTransformsAndBatches)
{
    // Two items of 5 points at the stride 16 of their Bluestein transform.
    Record rec(axInitBatchedFFT(-5, 2, 64));
    // The stride is the power of two that holds 2 * 5 - 1 = 9 values, so the second item starts at
    // 16 and not at 5.
    ASSERT_EQ(rec->fftl, 16);
    Vec x = fromValues(signal(9, 32));
    Vec y(xdvrfft(rec.get(), x.get()));
    ASSERT_NE(y, nullptr);
    Vec back(xdvirfft(rec.get(), y.get()));
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < 5; i++) EXPECT_NEAR(back->data[k * 16 + i], x->data[k * 16 + i], 1e-14);
    Record plain(axInitFFT(4, 64));
    Vec five = fromValues(signal(10, 5));
    Vec c(xdvfft(plain.get(), five.get()));
    ASSERT_EQ(c->length, 16);
    EXPECT_EQ(five->length, 5);
    Vec ic(xdvifft(plain.get(), c.get()));
    // The five input samples were extended with zeros to the record's 16 points, so the inverse
    // returns them followed by eleven zeros. The source vector itself must keep its length of 5.
    for (int i = 0; i < 16; i++) EXPECT_NEAR(ic->data[i], i < 5 ? five->data[i] : 0.0, 1e-15);
    Record odd(axInitFFT(-12, 64));
    Vec twelve = fromValues(signal(11, 12));
    Vec d(xdvfft(odd.get(), twelve.get()));
    // The result has the 12 points asked for, not the longer length a Bluestein transform works on
    // internally.
    ASSERT_EQ(d->length, 12);
    Vec id(xdvifft(odd.get(), d.get()));
    for (int i = 0; i < 12; i++) EXPECT_NEAR(id->data[i], twelve->data[i], 1e-14);
    EXPECT_EQ(xdvfft(nullptr, x.get()), nullptr);
    EXPECT_EQ(xdvfft(plain.get(), nullptr), nullptr);
    // The power of a batch item by item.
    Record pow2(axInitBatchedFFT(3, 2, 64));
    // The second item is an impulse, whose power is 1 in all bins. Values leaking in from the
    // first item, or a single transform over all 16, would spoil that.
    Vec batch = fromValues({1, 2, 3, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(dvfftpower(pow2.get(), batch.get()), 1);
    for (int k = 0; k < 8; k++) EXPECT_NEAR(batch->data[8 + k], 1, 1e-15);
}

TEST(Spectrum, EmptyAndMissingVectors)
{
    Record rec(axInitFFT(2, 64));
    Vec empty(xdvalloc(0));
    EXPECT_EQ(dvfftpower(rec.get(), empty.get()), 1);
    // A vector without samples is treated as silence and extended to the record's 4 points.
    EXPECT_EQ(empty->length, 4);
    EXPECT_EQ(dvfft(rec.get(), nullptr), 0);
    EXPECT_EQ(dvrfftmultiply(rec.get(), nullptr, empty.get()), 0);
    Vec short_vector = fromValues({1});
    // After the power call the vector named empty holds four values, so it is the one-value
    // operand that causes the refusal here.
    EXPECT_EQ(dvrfftmultiply(rec.get(), empty.get(), short_vector.get()), 0);
    EXPECT_EQ(dvifftzerophase(nullptr, empty.get()), 0);
    EXPECT_EQ(xdvfftgrpdly(rec.get(), nullptr), nullptr);
}

} // namespace
