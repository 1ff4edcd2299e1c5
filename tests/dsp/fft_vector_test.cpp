// Vector transforms without a record, at any length, and the time-stretched
// pulse.

#include <gtest/gtest.h>

#include <cstring>

#include "dsp/fft.h"
#include "dsp/fft_vector.h"
#include "tests/dsp/dsp_helpers.h"
#include "vector/vector.h"

using namespace dsptest;

namespace {

// One deleter with two overloads serves both aliases below. unique_ptr does not call it for a null
// pointer, so a refused transform can be wrapped directly, and a failing ASSERT that returns early
// still frees its vectors.
struct VectorDeleter {
    void operator()(DVector *x) const { xdvfree(x); }
    void operator()(FVector *x) const { xfvfree(x); }
};
using Vec = std::unique_ptr<DVector, VectorDeleter>;
using FVec = std::unique_ptr<FVector, VectorDeleter>;

Vec fromValues(const std::vector<double> &values)
{
    Vec x(xdvalloc(static_cast<int>(values.size())));
    // An empty std::vector may return a null data(), which memcpy does not accept even for a size
    // of 0.
    if (!values.empty()) memcpy(x->data, values.data(), sizeof(double) * values.size());
    return x;
}

// at must lie in 0 to n - 1, since the write below is not range-checked.
Vec impulse(int n, int at)
{
    std::vector<double> v(n, 0.0);
    v[at] = 1;
    return fromValues(v);
}

TEST(VectorFFT, AnyLengthMatchesNumpy)
{
    for (int n : referenceLengths()) {
        // Twice n values are drawn and split in pairs: even positions become the real part, odd
        // ones the imaginary part. The reference spectrum must have been computed from the same
        // pairing.
        std::vector<double> v = signal(n, 2 * n);
        Vec x(xdvrialloc(n));
        for (int i = 0; i < n; i++) x->data[i] = v[2 * i], x->imag[i] = v[2 * i + 1];
        Vec y(xdvfftn(x.get(), n));
        ASSERT_NE(y, nullptr);
        EXPECT_LE(relativeError(fftReference().at({"complex", n}),
                                [&](int k) { return std::complex<double>(y->data[k], y->imag[k]); }),
                  1e-12)
            << n;
        // In place, and back.
        ASSERT_EQ(dvfftcplx(x.get()), 1);
        // The in-place transform has to agree with the allocating one. The bound grows with
        // sqrt(n) because the magnitude of the spectrum of such a signal grows that way too.
        EXPECT_LE(maxAbsDiff(x->data, y->data, n), 1e-12 * std::sqrt(static_cast<double>(n)));
        // The inverse includes the division by n, so the round trip is compared with the input
        // without any scaling.
        ASSERT_EQ(dvifftcplx(x.get()), 1);
        for (int i = 0; i < n; i++) {
            ASSERT_NEAR(x->data[i], v[2 * i], 1e-13) << n;
            ASSERT_NEAR(x->imag[i], v[2 * i + 1], 1e-13) << n;
        }
        std::vector<double> r = signal(n, n);
        // The real transform overwrites r with a packed spectrum of n values, and packedBin
        // rebuilds complex bin k from it. The last argument selects the direction: 0 forward here,
        // 1 inverse below.
        ASSERT_EQ(axRealFFTAnyLength(r.data(), n, 0), 1);
        EXPECT_LE(
            relativeError(fftReference().at({"real", n}), [&](int k) { return packedBin(r.data(), n, k); }),
            1e-12)
            << "real " << n;
        ASSERT_EQ(axRealFFTAnyLength(r.data(), n, 1), 1);
        // r was overwritten twice, so the signal is generated again with the same arguments to
        // have something to compare with.
        std::vector<double> r0 = signal(n, n);
        EXPECT_LE(maxAbsDiff(r.data(), r0.data(), n), 1e-13) << n;
    }
}

TEST(VectorFFT, FloatFormsFollowTheDoubleOnes)
{
    // One power of two and one other length, so both kinds are run in single precision. The
    // tolerance of 1e-5 allows for float rounding.
    for (int n : {16, 1000}) {
        std::vector<double> v = signal(n, 2 * n);
        FVec x(xfvrialloc(n));
        for (int i = 0; i < n; i++)
            x->data[i] = static_cast<float>(v[2 * i]), x->imag[i] = static_cast<float>(v[2 * i + 1]);
        FVec y(xfvfftn(x.get(), n));
        EXPECT_LE(relativeError(fftReference().at({"complex", n}),
                                [&](int k) { return std::complex<double>(y->data[k], y->imag[k]); }),
                  1e-5);
        ASSERT_EQ(fvfftcplx(x.get()), 1);
        ASSERT_EQ(fvifftcplx(x.get()), 1);
        for (int i = 0; i < n; i++) EXPECT_NEAR(x->data[i], v[2 * i], 1e-5);
        // The inverse starts from y, the spectrum made by the allocating form, and checks the
        // imaginary part; the in-place round trip above checked the real part.
        FVec inv(xfvifftn(y.get(), n));
        for (int i = 0; i < n; i++) EXPECT_NEAR(inv->imag[i], v[2 * i + 1], 1e-5);
    }
}

TEST(VectorFFT, ImpulsesGiveFlatSpectra)
{
    // An impulse at index 0 has the value 1 + 0i in every bin, so magnitude and power are both 1
    // and the angle is 0. Length 6 is not a power of two, 8 is.
    for (int n : {6, 8}) {
        Vec x = impulse(n, 0);
        Vec y(xdvfftn(x.get(), n));
        Vec a(xdvfftabsn(x.get(), n));
        Vec p(xdvfftpowern(x.get(), n));
        Vec g(xdvfftanglen(x.get(), n));
        // Magnitudes are real, so the result must carry no imaginary array.
        ASSERT_EQ(a->imag, nullptr);
        for (int k = 0; k < n; k++) {
            EXPECT_NEAR(y->data[k], 1, 1e-15);
            EXPECT_NEAR(y->imag[k], 0, 1e-15);
            EXPECT_NEAR(a->data[k], 1, 1e-15);
            EXPECT_NEAR(p->data[k], 1, 1e-15);
            EXPECT_NEAR(g->data[k], 0, 1e-15);
        }
    }
}

TEST(VectorFFT, ResultsStartFromTheFirstNValuesOfX)
{
    Vec x = fromValues({1, 2, 3, 4, 5, 6});
    // Bin 0 is the sum of the values used: 1 + 2 + 3 + 4 = 10 shows that the input was cut to 4.
    // With n = 9 the sum is 21, since the three added zeros contribute nothing.
    Vec cut(xdvfftn(x.get(), 4));
    ASSERT_EQ(cut->length, 4);
    EXPECT_DOUBLE_EQ(cut->data[0], 10);
    Vec padded(xdvfftn(x.get(), 9));
    ASSERT_EQ(padded->length, 9);
    EXPECT_NEAR(padded->data[0], 21, 1e-13);
    // Null input and negative lengths give null, while a length of 0 is valid and gives an empty
    // vector.
    EXPECT_EQ(xdvfftn(nullptr, 4), nullptr);
    EXPECT_EQ(xdvfftn(x.get(), -1), nullptr);
    Vec empty(xdvfftn(x.get(), 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
}

TEST(VectorFFT, ConvolutionWithAnImpulseReturnsX)
{
    // Both lengths exceed the 7 values of x, so the result is x followed by zeros.
    for (int n : {8, 10}) {
        Vec x = fromValues(signal(5, 7));
        Vec d = impulse(1, 0);
        Vec y(xdvfftconvn(x.get(), d.get(), n));
        ASSERT_EQ(y->length, n);
        EXPECT_EQ(y->imag, nullptr);
        for (int i = 0; i < n; i++) EXPECT_NEAR(y->data[i], i < 7 ? x->data[i] : 0.0, 1e-14) << n;
        // A delayed impulse delays circularly.
        Vec d2 = impulse(3, 2);
        // Delayed by 2, x occupies positions 2 to 8. At n = 8 its last value wraps round to
        // position 0, while at n = 10 everything fits; the modulo in the check covers both.
        Vec z(xdvfftconvn(x.get(), d2.get(), n));
        for (int i = 0; i < n; i++) EXPECT_NEAR(z->data[(i + 2) % n], i < 7 ? x->data[i] : 0.0, 1e-14);
    }
}

TEST(VectorFFT, GroupDelayOfADelayedImpulseIsTheDelay)
{
    Vec x = impulse(4, 3);
    for (int n : {16, 15}) {
        // A delay of 3 samples gives a phase falling linearly with frequency, whose negative slope
        // is 3 in every bin.
        Vec g(xdvgrpdlyn(x.get(), n));
        ASSERT_EQ(g->length, n);
        for (int k = 0; k < n; k++) EXPECT_NEAR(g->data[k], 3, 1e-12);
    }
    // Against scipy for a random signal.
    for (int n : {16, 15, 100}) {
        Vec s = fromValues(signal(n, n));
        Vec g(xdvgrpdlyn(s.get(), n));
        const std::vector<double> &want = spectraReference().at({"grpdly", n});
        // Group delay involves a division by the power in the bin, so it can become very large
        // where the spectrum is nearly 0. The tolerance therefore scales with the expected value.
        for (int k = 0; k < n; k++)
            EXPECT_NEAR(g->data[k], want[k], 1e-9 * (1 + std::fabs(want[k]))) << n << " " << k;
    }
}

TEST(VectorFFT, ZeroPhaseResponseIsEvenAndCentred)
{
    Vec x = fromValues({1, 2, 3, 4});
    for (int n : {8, 7}) {
        Vec z(xdvzerophasen(x.get(), n));
        ASSERT_EQ(z->length, n);
        // The centre sits at n / 2 rounded down: 4 for n = 8 and 3 for n = 7. Adding n before the
        // modulo keeps the left index from going negative: with c = 4 and i = 7, 4 - 7 + 8 = 5.
        int c = n / 2;
        for (int i = 1; i < n; i++) EXPECT_NEAR(z->data[(c + i) % n], z->data[(c - i + n) % n], 1e-13);
        // Its amplitude spectrum is that of x.
        Vec shifted(xdvalloc(n));
        // Rotating by c brings the centre back to index 0. A circular shift alters only the phase,
        // so the magnitudes can be compared with those of x padded to n.
        for (int i = 0; i < n; i++) shifted->data[i] = z->data[(i + c) % n];
        Vec a(xdvfftabsn(shifted.get(), n)), b(xdvfftabsn(x.get(), n));
        for (int k = 0; k < n; k++) EXPECT_NEAR(a->data[k], b->data[k], 1e-12);
    }
}

TEST(VectorFFT, GroupDelayToPhase)
{
    const int n = 16;
    Vec gd(xdvinit(0, 0, n));
    for (int i = 0; i < n; i++) gd->data[i] = 2;
    Vec p(xdvgrpdlytophase(gd.get(), n, 0));
    ASSERT_EQ(p->length, n);
    // -2 pi d k / n accumulated from index 1, then the linear correction.
    std::vector<double> q(n);
    q[0] = 0;
    for (int k = 1; k < n; k++) q[k] = q[k - 1] - 2 * M_PI * 2 / n;
    // Seen circularly, the curvature at index 0 should be a whole number of turns. c becomes the
    // distance to the nearest multiple of 2 pi, spread as a ramp of c / n per bin. Here each step
    // is -pi / 4, so q[15] + q[1] = -15 pi / 4 - pi / 4 = -4 pi, already two turns, and the
    // correction is 0.
    double c = q[n - 1] + q[1] - 2 * q[0];
    c = std::floor(c / (2 * M_PI) + 0.5) * 2 * M_PI - c;
    for (int k = 0; k < n; k++) EXPECT_NEAR(p->data[k], q[k] + k * c / n, 1e-12);
    // With the last argument 1 the phase starts at pi instead of 0.
    Vec pi_start(xdvgrpdlytophase(gd.get(), n, 1));
    EXPECT_NEAR(pi_start->data[0], M_PI, 1e-15);
    double wrap = p->data[n - 1] + p->data[1] - 2 * p->data[0];
    // remainder rounds to the nearest multiple, so a wrap slightly below a whole turn gives a
    // value near 0, not one near 2 pi.
    EXPECT_NEAR(std::remainder(wrap, 2 * M_PI), 0, 1e-12);
}

// A group delay shorter than n was read past its end: it counts as zeros.
TEST(VectorFFT, GroupDelayToPhaseChecksTheInputLength)
{
    Vec gd = fromValues({1, 1, 1});
    Vec p(xdvgrpdlytophase(gd.get(), 8, 0));
    ASSERT_EQ(p->length, 8);
    Vec padded = fromValues({1, 1, 1, 0, 0, 0, 0, 0});
    Vec q(xdvgrpdlytophase(padded.get(), 8, 0));
    for (int k = 0; k < 8; k++) EXPECT_DOUBLE_EQ(p->data[k], q->data[k]);
    // A single point has no neighbour to accumulate from or correct against, so only the starting
    // value pi remains.
    Vec one(xdvgrpdlytophase(gd.get(), 1, 1));
    ASSERT_EQ(one->length, 1);
    EXPECT_DOUBLE_EQ(one->data[0], M_PI);
    EXPECT_EQ(xdvgrpdlytophase(nullptr, 8, 0), nullptr);
    FVec fgd(xfvalloc(2));
    fgd->data[0] = fgd->data[1] = 1;
    FVec fp(xfvgrpdlytophase(fgd.get(), 8, 0));
    ASSERT_EQ(fp->length, 8);
}

TEST(VectorFFT, PolarForm)
{
    EXPECT_EQ(xdvpolar(nullptr, nullptr), nullptr);
    Vec a = fromValues({-2, 3});
    // With no phase the result is the absolute value of the amplitude, so -2 becomes 2, and no
    // imaginary part is allocated.
    Vec abs(xdvpolar(a.get(), nullptr));
    EXPECT_EQ(abs->data[0], 2);
    EXPECT_EQ(abs->imag, nullptr);
    Vec ph = fromValues({0, M_PI / 2});
    Vec z(xdvpolar(a.get(), ph.get()));
    // The sign of the amplitude is dropped here too: |-2| at angle 0 gives 2, and 3 at pi / 2
    // gives 3i.
    EXPECT_NEAR(z->data[0], 2, 1e-15);
    EXPECT_NEAR(z->imag[1], 3, 1e-15);
    // With no amplitude each point has magnitude 1.
    Vec unit(xdvpolar(nullptr, ph.get()));
    EXPECT_NEAR(unit->imag[1], 1, 1e-15);
}

TEST(VectorFFT, TimeStretchedPulse)
{
    // Changing the third argument conjugates the spectrum, which reverses the pulse in time. Each
    // spectrum is also conjugate-symmetric, as that of a real signal must be.
    Vec up(xdvtspspecm(16, 64, 0, 1.0)), down(xdvtspspecm(16, 64, 1, 1.0));
    ASSERT_EQ(up->length, 64);
    for (int k = 1; k < 64; k++) {
        EXPECT_NEAR(up->data[k], down->data[k], 1e-15);
        EXPECT_NEAR(up->imag[k], -down->imag[k], 1e-15);
        EXPECT_NEAR(up->data[64 - k], up->data[k], 1e-15);
        // Bin 32 is its own mirror: written twice, the conjugate last.
        if (k != 32) {
            EXPECT_NEAR(up->imag[64 - k], -up->imag[k], 1e-15);
        }
    }
    // The angle is 16 * 4 pi / 4096 * 1024 = 16 pi, so the expected value is only rounding residue
    // close to 0.
    EXPECT_NEAR(up->imag[32], -std::sin(16 * 4 * M_PI / (64.0 * 64) * 32 * 32), 1e-15);
    // The requested 1000 is rounded up to the power of two 1024. The equivalent direct call takes
    // 125, which equals 1000 / (2 * 4).
    Vec spec(xdvtspspec(1000, 0, 1.0, 4));
    ASSERT_EQ(spec->length, 1024);
    Vec direct(xdvtspspecm(125, 1024, 0, 1.0));
    for (int k = 0; k < 1024; k++) EXPECT_EQ(spec->imag[k], direct->imag[k]);
    // The packed form holds the same bins, and the signal is its inverse.
    Vec packed(xdvtsprfftm(16, 64, 0, 0.5));
    Vec half(xdvtspspecm(16, 64, 0, 0.5));
    for (int k = 0; k <= 32; k++) {
        std::complex<double> b = packedBin(packed->data, 64, k);
        EXPECT_NEAR(b.real(), half->data[k], 1e-15);
        // Bin 32 is half the rate, where a real signal has no imaginary part, so the packed form
        // has nothing to compare. The transform of the time signal below gives 0 there for the
        // same reason.
        if (k != 32) {
            EXPECT_NEAR(b.imag(), half->imag[k], 1e-15);
        }
    }
    Vec tsp(xdvtspm(16, 64, 0, 0.5));
    Vec back(xdvfftn(tsp.get(), 64));
    for (int k = 0; k < 64; k++) {
        EXPECT_NEAR(back->data[k], half->data[k], 1e-13);
        EXPECT_NEAR(back->imag[k], k == 32 ? 0.0 : half->imag[k], 1e-13);
    }
    Vec x = fromValues({0, 1, 2, 3, 4, 5, 6, 7});
    dvtspshift(x.get(), 1, 0); // by -(4 - 1) = -3
    EXPECT_EQ(x->data[0], 3);
    // Together the two shifts make -3 - 5 = -8, a full turn of 8 values, so 0 is back at the
    // front.
    dvtspshift(x.get(), 1, 1); // by -(4 + 1) = -5
    EXPECT_EQ(x->data[0], 0);
}

// Lengths whose power-of-two transform would pass 2^30 points used to
// overflow the shift that computes it; they are refused before anything is
// read or allocated.
TEST(VectorFFT, LengthsBeyondTheLargestTransformAreRefused)
{
    double re[4] = {0}, im[4] = {0};
    float fre[4] = {0}, fim[4] = {0};
    // Bluestein needs at least 2n - 1 = 2^30 + 1 points, and the next power of two, 2^31, does not
    // fit a signed 32-bit int. The four-element buffers are enough only because the length is
    // rejected before they are touched.
    const int too_long = (1 << 29) + 1; // Bluestein needs 2^31 points
    EXPECT_EQ(axExecBluesteinFFT(re, im, too_long, 0, 0), 0);
    EXPECT_EQ(axExecBluesteinFFTF(fre, fim, too_long, 1, 0), 0);
    EXPECT_EQ(axFFTAnyLength(re, im, too_long, 0), 0);
    EXPECT_EQ(axRealFFTAnyLength(re, INT32_MAX, 0), 0);
    // Here the pulse length itself exceeds 2^30 and would have to be rounded up to 2^31.
    EXPECT_EQ(xdvtspspecm(1, (1 << 30) + 1, 0, 1.0), nullptr);
    EXPECT_EQ(xdvtsprfftm(1, INT32_MAX, 0, 1.0), nullptr);
    EXPECT_EQ(xdvtspm(1, INT32_MAX, 0, 1.0), nullptr);
}

} // namespace
