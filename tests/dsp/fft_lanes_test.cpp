// Real transforms in lanes: every lane holds, bit for bit, what the record's
// one-signal transform and amplitude give its signal (the transform and
// the amplitude one after the other or in one step), and the records the
// lanes cannot serve are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/cpu_lanes.h"
#include "dsp/fft.h"
#include "dsp/fft_lanes.h"
#include "dsp/spectrum.h"
#include "tests/dsp/dsp_helpers.h"

using namespace dsptest;

namespace {

struct FFTDeleter {
    void operator()(AxFFTRec *rec) const { axFreeFFT(rec); }
};
using FFTHandle = std::unique_ptr<AxFFTRec, FFTDeleter>;

// The signals of the lanes: noise of several scales, a lane of zeros, a
// lane of subnormals and huge values, a windowed tone.
std::vector<std::vector<double>> laneSignals(int lanes, int n)
{
    std::vector<std::vector<double>> signals;
    for (int l = 0; l < lanes; l++) {
        std::vector<double> x = signal(static_cast<uint64_t>(100 + l), n);
        for (int i = 0; i < n; i++) {
            switch (l % 4) {
            case 0: x[i] *= 32767.0; break;
            case 1: x[i] = l == 1 ? 0.0 : x[i] * 1e-310; break;
            case 2: x[i] = (i % 7 == 0 ? 1e300 : -3.0) * x[i]; break;
            default: x[i] = 9000.0 * std::sin(0.3 * i) * (0.54 - 0.46 * std::cos(2 * M_PI * i / n)); break;
            }
        }
        signals.push_back(x);
    }
    return signals;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FFTLanes, EveryLaneIsTheOneSignalTransformBitForBit)
{
    for (int order = 7; order <= 12; order++) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        FFTHandle rec(axNewFFT(order, 33));
        ASSERT_NE(rec, nullptr);
        const int widest = axRealFFTLanes(rec.get());
        ASSERT_TRUE(widest == 2 || widest == 4 || widest == 8) << widest;
        for (int lanes = 2; lanes <= widest; lanes *= 2) {
            SCOPED_TRACE(lanes);
            const std::vector<std::vector<double>> signals = laneSignals(lanes, n);
            std::vector<double> packed(static_cast<size_t>(n * lanes));
            for (int i = 0; i < n; i++)
                for (int l = 0; l < lanes; l++) packed[static_cast<size_t>(i * lanes + l)] = signals[l][i];
            const std::vector<double> signal_lanes = packed;
            ASSERT_EQ(axExecRealFFTInLanes(rec.get(), packed.data(), lanes), 1);
            std::vector<double> amplitudes(static_cast<size_t>((n / 2 + 1) * lanes));
            ASSERT_EQ(axRealFFTToHalfAmplitudeInLanes(packed.data(), amplitudes.data(), n, lanes), 1);
            // Straight to the amplitudes, the signals left as they are.
            std::vector<double> input = signal_lanes;
            std::vector<double> straight(amplitudes.size());
            ASSERT_EQ(axExecRealFFTAmplitudeInLanes(rec.get(), input.data(), straight.data(), lanes), 1);
            EXPECT_TRUE(input == signal_lanes);

            int differing = 0;
            for (int l = 0; l < lanes; l++) {
                DVector *x = xdvalloc(n);
                std::copy(signals[l].begin(), signals[l].end(), x->data);
                ASSERT_EQ(dvrfft(rec.get(), x), 1);
                std::vector<double> half(static_cast<size_t>(n / 2 + 1));
                ASSERT_EQ(axRealFFTToHalfPower(x->data, half.data(), n, 0.5), 1);
                for (int i = 0; i < n; i++)
                    differing += sameBits(packed[static_cast<size_t>(i * lanes + l)], x->data[i]) ? 0 : 1;
                for (int k = 0; k <= n / 2; k++) {
                    differing += sameBits(amplitudes[static_cast<size_t>(k * lanes + l)], half[k]) ? 0 : 1;
                    differing += sameBits(straight[static_cast<size_t>(k * lanes + l)], half[k]) ? 0 : 1;
                }
                xdvfree(x);
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// Frames into lanes through the window and back out as floats, at every
// width the processor has: lengths that no width divides, zeros past the
// window, and lanes left out on the way back.
TEST(FFTLanes, FramesGoIntoLanesAndComeBackAsFloats)
{
    const int widest = axWidestDoubleLanes();
    for (int lanes = 2; lanes <= widest; lanes *= 2) {
        for (int length : {1, 7, 8, 160, 203}) {
            SCOPED_TRACE(testing::Message() << lanes << " lanes, length " << length);
            const int n = length + 13;
            std::vector<std::vector<double>> frames;
            std::vector<const double *> starts;
            for (int l = 0; l < lanes; l++) frames.push_back(signal(static_cast<uint64_t>(7 + l), length));
            for (int l = 0; l < lanes; l++) starts.push_back(frames[l].data());
            const std::vector<double> window = signal(99, length);
            std::vector<double> in_lanes(static_cast<size_t>(n * lanes), -1.0);
            ASSERT_EQ(axWindowInLanes(starts.data(), window.data(), length, n, lanes, in_lanes.data()), 1);
            int differing = 0;
            for (int i = 0; i < n; i++)
                for (int l = 0; l < lanes; l++) {
                    const double want = i < length ? frames[l][i] * window[i] : 0.0;
                    differing += sameBits(in_lanes[static_cast<size_t>(i * lanes + l)], want) ? 0 : 1;
                }
            EXPECT_EQ(differing, 0);

            std::vector<std::vector<float>> out(static_cast<size_t>(lanes), std::vector<float>(n, 5.0f));
            std::vector<float *> outs;
            for (int l = 0; l < lanes; l++) outs.push_back(l == 1 ? nullptr : out[l].data());
            ASSERT_EQ(axLanesToFloats(in_lanes.data(), n, lanes, outs.data()), 1);
            for (int l = 0; l < lanes; l++)
                for (int i = 0; i < n; i++) {
                    const float want =
                        l == 1 ? 5.0f : static_cast<float>(in_lanes[static_cast<size_t>(i * lanes + l)]);
                    differing += std::memcmp(&out[l][i], &want, sizeof want) == 0 ? 0 : 1;
                }
            EXPECT_EQ(differing, 0);
        }
    }
    const double *none[8] = {};
    double out[16];
    EXPECT_EQ(axWindowInLanes(none, out, 1, 2, 2, out), 0);
    EXPECT_EQ(axLanesToFloats(out, 2, 3, nullptr), 0);
}

TEST(FFTLanes, RecordsTheLanesCannotServeAreRefused)
{
    // Lengths outside 128 .. 4096, Bluestein's method and a batch.
    for (int order : {1, 6, 13, -200, -1000}) {
        SCOPED_TRACE(order);
        FFTHandle rec(axNewFFT(order, 33));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(axRealFFTLanes(rec.get()), 0);
        std::vector<double> data(static_cast<size_t>(rec->fftl * 8), 1.0);
        std::vector<double> out(static_cast<size_t>((rec->fftl / 2 + 1) * 8));
        for (int lanes : {2, 4, 8}) {
            EXPECT_EQ(axExecRealFFTInLanes(rec.get(), data.data(), lanes), 0);
            EXPECT_EQ(axExecRealFFTAmplitudeInLanes(rec.get(), data.data(), out.data(), lanes), 0);
        }
    }
    FFTHandle batched(axInitBatchedFFT(8, 2, 33));
    ASSERT_NE(batched, nullptr);
    EXPECT_EQ(axRealFFTLanes(batched.get()), 0);
    EXPECT_EQ(axRealFFTLanes(nullptr), 0);

    // A lane count other than the record's.
    FFTHandle rec(axNewFFT(8, 33));
    const int lanes = axRealFFTLanes(rec.get());
    std::vector<double> data(256 * 16, 0.0), out(129 * 16, 0.0);
    for (int other : {0, 1, 3, 16, 2 * lanes}) {
        EXPECT_EQ(axExecRealFFTInLanes(rec.get(), data.data(), other), 0) << other;
        EXPECT_EQ(axExecRealFFTAmplitudeInLanes(rec.get(), data.data(), out.data(), other), 0) << other;
    }
    EXPECT_EQ(axExecRealFFTInLanes(rec.get(), nullptr, lanes), 0);
    EXPECT_EQ(axExecRealFFTAmplitudeInLanes(rec.get(), nullptr, out.data(), lanes), 0);
    EXPECT_EQ(axExecRealFFTAmplitudeInLanes(rec.get(), data.data(), nullptr, lanes), 0);
    EXPECT_EQ(axRealFFTToHalfAmplitudeInLanes(data.data(), out.data(), 255, lanes), 0);
    EXPECT_EQ(axRealFFTToHalfAmplitudeInLanes(data.data(), out.data(), 256, 3), 0);
}

} // namespace
