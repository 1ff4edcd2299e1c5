// Spectrogram computation: frame values against numpy references, the
// frame count and timing rule, the constant-Q spectrogram of a chirp, the
// one-value tracks, the same file from any number of threads, a run
// stopped by the user, and the frames file written in place.

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/wave/amplitude_range.h"
#include "app/wave/analysis.h"
#include "app/wave/edit_entry.h"
#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/spectrogram.h"
#include "app/wave/temp_file.h"
#include "app/wave/thin_read.h"
#include "dsp/cqt.h"
#include "tests/app/wave_harness.h"
#include "vector/vector.h"

namespace {

constexpr double kRate = 8000.0;
constexpr int kChirpPoints = 4000;
constexpr int kHamming = 1;

std::vector<float> readFloats(const std::string &path)
{
    std::vector<unsigned char> bytes = fileBytes(path);
    std::vector<float> values(bytes.size() / sizeof(float));
    memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

std::set<std::string> folderEntries(const std::string &folder)
{
    std::set<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent *entry = readdir(dir)) names.insert(entry->d_name);
    closedir(dir);
    return names;
}

class SpectrogramTest : public WaveHarness {
protected:
    OvWaveRec *openRaw(const std::string &path, int channels)
    {
        int error = 0;
        return keep(getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, channels, 1, kRate, 1, 0,
                            0, &error, 0));
    }
    // A mono 16-bit document of the given samples.
    OvWaveRec *mono(const std::string &name, const std::vector<int16_t> &samples)
    {
        writeValues(input(name), samples);
        return openRaw(input(name), 1);
    }
    OvWaveRec *spectrogram(OvWaveRec *wave, int64_t frame, int64_t shift, int type, int window, int64_t fftl,
                           double lifter_ms = 0.0, int *interrupted = nullptr)
    {
        int local = -1;
        OvWaveRec *result = ovGetSpectrogram(wave, frame, shift, type, window, fftl, lifter_ms,
                                             interrupted ? interrupted : &local);
        return keep(result);
    }
};

// Short-time spectra and the power track of a stereo chirp against numpy.
TEST_F(SpectrogramTest, FramesMatchNumpyReference)
{
    struct Case {
        const char *reference;
        int64_t frame, shift, fftl;
        int type, window;
        int64_t frames;
        int num_order;
    };
    const Case cases[] = {
        {"specgram_hamming.f32", 256, 64, 256, OV_ANALYSIS_SPECTRUM, kHamming, 63, 129},
        // An FFT length below the frame still takes the whole frame.
        {"specgram_rect_pad.f32", 200, 50, 128, OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, 80, 129},
        {"specgram_power.f32", 256, 64, 256, OV_ANALYSIS_POWER, kHamming, 63, 1},
    };
    const int stored[] = {0, 1, 10, 31, 40, 62};
    OvWaveRec *wave = openRaw(appFixture("specgram_chirp.raw"), 2);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->total_length, kChirpPoints);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reference);
        OvWaveRec *result = spectrogram(wave, c.frame, c.shift, c.type, c.window, c.fftl);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->num_channel, 2);
        EXPECT_EQ(result->num_order, c.num_order);
        EXPECT_EQ(result->total_length, c.frames);
        EXPECT_DOUBLE_EQ(result->samp_rate, kRate / static_cast<double>(c.shift));
        std::vector<float> got = readFloats(result->filename);
        ASSERT_EQ(got.size(), static_cast<size_t>(c.frames * 2 * c.num_order));
        std::vector<float> want = readFloats(appFixture(c.reference));
        ASSERT_EQ(want.size(), std::size(stored) * 2 * c.num_order);
        double worst = 0.0;
        for (size_t f = 0; f < std::size(stored); f++) {
            for (int v = 0; v < 2 * c.num_order; v++) {
                float expected = want[f * 2 * c.num_order + v];
                float actual = got[static_cast<size_t>(stored[f]) * 2 * c.num_order + v];
                // Far below the peak the two FFTs' rounding differs.
                if (expected < -60.0f) continue;
                worst = std::max(worst, std::fabs(static_cast<double>(expected - actual)));
            }
        }
        EXPECT_LT(worst, 0.01);
    }
}

// Every amplitude frame of a stereo document, normalised or not, is bit
// for bit the one-frame analysis of the windowed frame that the timing
// rule centres on its point: for documents shorter than a shift, than one
// batch of frames (4064 shifts of 50 points for these 258 values a frame)
// and a shift either side of it, and long enough for several batches.
TEST_F(SpectrogramTest, AmplitudeFramesAreTheOneFrameAnalysis)
{
    struct Case {
        int64_t frame, shift, points;
    };
    const Case cases[] = {
        {200, 50, 1},      {200, 50, 49},     {200, 50, 12001},  {200, 50, 203150},
        {200, 50, 203200}, {200, 50, 203201}, {200, 50, 500001}, {160, 80, 40001},
    };
    const int64_t fftl = 256;
    std::unique_ptr<DVector, void (*)(DVector *)> windowed(xdvalloc(fftl), xdvfree);
    std::unique_ptr<DVector, void (*)(DVector *)> bins(xdvalloc(fftl), xdvfree);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "frame " << c.frame << " shift " << c.shift << " points " << c.points);
        const int64_t skip = c.frame / 2 / c.shift - 1;
        std::vector<int16_t> samples(static_cast<size_t>(c.points * 2));
        uint32_t noise = 12345;
        for (size_t i = 0; i < samples.size(); i++) {
            noise = noise * 1664525u + 1013904223u;
            double tone = 9000.0 * std::sin(0.0005 * static_cast<double>(i * i / 2));
            samples[i] = static_cast<int16_t>(tone + static_cast<int>(noise >> 22) - 512);
        }
        const std::string name =
            "frames_" + std::to_string(c.frame) + "_" + std::to_string(c.points) + ".raw";
        writeValues(input(name), samples);
        OvWaveRec *wave = openRaw(input(name), 2);
        ASSERT_NE(wave, nullptr);
        std::unique_ptr<DVector, void (*)(DVector *)> window(xovGetWindowFunction(kHamming, c.frame, nullptr),
                                                             xdvfree);
        int request = fftl, ana_length = 0;
        double stride = 0.0;
        int64_t buffer_length = 0;
        std::unique_ptr<OvAnalysisRec, void (*)(OvAnalysisRec *)> record(
            ovInitAnalysisRec(&state, OV_ANALYSIS_SPECTRUM, c.frame, c.shift, &request, &stride, &ana_length,
                              &buffer_length, kRate),
            [](OvAnalysisRec *r) { ovFreeAnalysisRec(OV_ANALYSIS_SPECTRUM, r); });
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(ana_length, fftl / 2 + 1);
        for (int normalize : {0, 1}) {
            SCOPED_TRACE(normalize);
            state.normalize_spectrum = normalize;
            OvWaveRec *result = spectrogram(wave, c.frame, c.shift, OV_ANALYSIS_SPECTRUM, kHamming, fftl);
            ASSERT_NE(result, nullptr);
            std::vector<float> got = readFloats(result->filename);
            const int64_t frames = ceilDiv(c.points, c.shift) - skip + 1;
            ASSERT_EQ(result->total_length, frames);
            ASSERT_EQ(got.size(), static_cast<size_t>(frames * 2 * ana_length));
            const double norm = ovGetAnalysisNorm(wave);
            int64_t differing = 0;
            for (int64_t j = 0; j < frames; j++) {
                for (int ch = 0; ch < 2; ch++) {
                    for (int64_t i = 0; i < fftl; i++) {
                        int64_t point = j * c.shift - c.frame / 2 + i;
                        bool inside = i < c.frame && point >= 0 && point < c.points;
                        windowed->data[i] =
                            inside ? samples[static_cast<size_t>(point * 2 + ch)] * window->data[i] : 0.0;
                    }
                    ASSERT_GE(ovAnalysisSpectrogramFrame(record.get(), &state, OV_ANALYSIS_SPECTRUM,
                                                         window.get(), windowed.get(), c.frame, 0, 0, kRate,
                                                         OV_SPECGRAM_FLOOR, norm, bins.get()),
                              0);
                    const float *stored = &got[static_cast<size_t>((j * 2 + ch) * ana_length)];
                    for (int k = 0; k < ana_length; k++)
                        differing += stored[k] != static_cast<float>(bins->data[k]) ? 1 : 0;
                }
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// Puts back one thread per core when a test is done with its count.
struct ThreadCount {
    explicit ThreadCount(int count) { ovSetSpectrogramThreads(count); }
    ~ThreadCount() { ovSetSpectrogramThreads(0); }
};

// The frames file of any number of threads is the one-thread file, byte
// for byte: documents shorter than a frame, of one frame, of frame counts
// that no thread count divides, mono and stereo, and long enough for
// several batches (about 8000 frames each here); every analysis code of
// the frame loop, amplitudes in lanes (256 points) and one frame at a
// time (64 points).
TEST_F(SpectrogramTest, ThreadsGiveTheOneThreadFileByteForByte)
{
    struct Document {
        int channels;
        int64_t points;
    };
    const Document documents[] = {{1, 1}, {2, 100}, {1, 256}, {2, 257}, {2, 12345}, {1, 40007}, {2, 300001}};
    struct Kind {
        const char *name;
        int type;
        int64_t frame, shift, fftl;
        int window;
        double lifter_ms;
    };
    const Kind kinds[] = {
        {"amplitude in lanes", OV_ANALYSIS_SPECTRUM, 256, 64, 256, kHamming, 0.0},
        {"amplitude per frame", OV_ANALYSIS_SPECTRUM, 60, 30, 64, OV_WINDOW_HANNING, 0.0},
        {"smoothed", OV_ANALYSIS_SMOOTHED_SPECTRUM, 256, 64, 512, kHamming, 2.0},
        {"power", OV_ANALYSIS_POWER, 128, 32, 128, OV_WINDOW_BLACKMAN, 0.0},
        {"cepstral F0", OV_ANALYSIS_CEPSTRUM_F0, 512, 128, 512, kHamming, 2.0},
    };
    for (const Document &d : documents) {
        std::vector<int16_t> samples(static_cast<size_t>(d.points * d.channels));
        uint32_t noise = 777;
        for (size_t i = 0; i < samples.size(); i++) {
            noise = noise * 1664525u + 1013904223u;
            double tone = 8000.0 * std::sin(0.0003 * static_cast<double>(i) * static_cast<double>(i % 5000));
            samples[i] = static_cast<int16_t>(tone + static_cast<int>(noise >> 21) - 1024);
        }
        const std::string name =
            "threads_" + std::to_string(d.channels) + "_" + std::to_string(d.points) + ".raw";
        writeValues(input(name), samples);
        OvWaveRec *wave = openRaw(input(name), d.channels);
        ASSERT_NE(wave, nullptr);
        for (const Kind &k : kinds) {
            // The long document once, to keep the run short.
            if (d.points > 100000 && k.type != OV_ANALYSIS_SPECTRUM) continue;
            SCOPED_TRACE(testing::Message()
                         << k.name << ", " << d.channels << " channels, " << d.points << " points");
            std::vector<unsigned char> one_thread;
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(threads);
                ThreadCount count(threads);
                OvWaveRec *result =
                    spectrogram(wave, k.frame, k.shift, k.type, k.window, k.fftl, k.lifter_ms);
                ASSERT_NE(result, nullptr);
                std::vector<unsigned char> bytes = fileBytes(result->filename);
                ASSERT_EQ(bytes.size(),
                          static_cast<size_t>(result->total_length * d.channels * result->num_order) *
                              sizeof(float));
                if (threads == 1)
                    one_thread = bytes;
                else
                    EXPECT_TRUE(bytes == one_thread);
            }
        }
    }
}

// The frames files of every analysis code of the frame loop keep the bytes
// they had when their hashes were taken: amplitudes in lanes (frames of the
// editor's wide and narrow bands, zero-padded or not, in decibels,
// normalised or linear) and one frame at a time, the power track, the
// smoothed spectrum and the cepstral F0 track, of mono, stereo and
// three-channel documents. Speeding up the frame loop must leave them as
// they are.
TEST_F(SpectrogramTest, FramesFilesKeepTheirBytes)
{
    struct Case {
        const char *name;
        int channels;
        int type;
        int64_t frame, shift, fftl;
        int window;
        double lifter_ms;
        int normalize, linear;
        uint64_t hash;
    };
    const Case cases[] = {
        {"lanes", 2, OV_ANALYSIS_SPECTRUM, 256, 64, 256, kHamming, 0.0, 0, 0, 0x55a2b4a066edc65dull},
        {"lanes, wide band", 2, OV_ANALYSIS_SPECTRUM, 27, 13, 256, kHamming, 0.0, 0, 0,
         0x23318bac27a26428ull},
        {"lanes, narrow band", 2, OV_ANALYSIS_SPECTRUM, 178, 64, 256, kHamming, 0.0, 0, 0,
         0xdd7a43d0c9123dccull},
        {"lanes, 2048 points", 2, OV_ANALYSIS_SPECTRUM, 1066, 384, 2048, kHamming, 0.0, 0, 0,
         0x9f7a5b034ac0e758ull},
        {"lanes, normalised", 2, OV_ANALYSIS_SPECTRUM, 256, 64, 256, OV_WINDOW_HANNING, 0.0, 1, 0,
         0xb3f600f1885e81abull},
        {"lanes, linear", 2, OV_ANALYSIS_SPECTRUM, 256, 64, 256, kHamming, 0.0, 0, 1, 0x98fdab0a5a155bacull},
        {"lanes, linear normalised", 2, OV_ANALYSIS_SPECTRUM, 256, 64, 256, kHamming, 0.0, 1, 1,
         0x73d5efcce80067a5ull},
        {"lanes, mono", 1, OV_ANALYSIS_SPECTRUM, 200, 50, 512, OV_WINDOW_BLACKMAN, 0.0, 0, 0,
         0x2c15d349c0b170b6ull},
        {"lanes, three channels", 3, OV_ANALYSIS_SPECTRUM, 160, 80, 256, kHamming, 0.0, 0, 0,
         0x4d21ad841aa040d9ull},
        {"per frame", 2, OV_ANALYSIS_SPECTRUM, 60, 30, 64, OV_WINDOW_HANNING, 0.0, 0, 0,
         0x6d73a5692443afc0ull},
        {"per frame, three channels", 3, OV_ANALYSIS_SPECTRUM, 60, 30, 64, kHamming, 0.0, 1, 0,
         0x67df3cf240570c22ull},
        {"power", 2, OV_ANALYSIS_POWER, 128, 32, 128, OV_WINDOW_BLACKMAN, 0.0, 0, 0, 0xe56dc93ed82840a7ull},
        {"power, normalised", 1, OV_ANALYSIS_POWER, 128, 32, 128, kHamming, 0.0, 1, 0, 0xffa16d6f2da3ea1cull},
        {"smoothed", 2, OV_ANALYSIS_SMOOTHED_SPECTRUM, 256, 64, 512, kHamming, 2.0, 0, 0,
         0x1c0c25c62c2025c2ull},
        {"cepstral F0", 2, OV_ANALYSIS_CEPSTRUM_F0, 512, 128, 512, kHamming, 2.0, 0, 0,
         0x7df705e307d008a5ull},
    };
    const int64_t points = 24011;
    for (int channels : {1, 2, 3}) {
        std::vector<int16_t> samples(static_cast<size_t>(points * channels));
        uint32_t noise = 2024;
        for (size_t i = 0; i < samples.size(); i++) {
            noise = noise * 1664525u + 1013904223u;
            double tone = 7000.0 * std::sin(0.0004 * static_cast<double>(i) * static_cast<double>(i % 3001));
            samples[i] = static_cast<int16_t>(tone + static_cast<int>(noise >> 21) - 1024);
        }
        writeValues(input("pinned_" + std::to_string(channels) + ".raw"), samples);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OvWaveRec *wave = openRaw(input("pinned_" + std::to_string(c.channels) + ".raw"), c.channels);
        ASSERT_NE(wave, nullptr);
        // Normalised by the largest sample, which the thin read finds.
        ASSERT_GT(ovReadWholeThinWave(wave), 0);
        state.normalize_spectrum = c.normalize;
        state.normalize_spectrum_max = c.normalize;
        state.linear_spectrum = c.linear;
        OvWaveRec *result = spectrogram(wave, c.frame, c.shift, c.type, c.window, c.fftl, c.lifter_ms);
        state.normalize_spectrum = 0;
        state.normalize_spectrum_max = 0;
        state.linear_spectrum = 0;
        ASSERT_NE(result, nullptr);
        std::vector<unsigned char> bytes = fileBytes(result->filename);
        ASSERT_EQ(bytes.size(),
                  static_cast<size_t>(result->total_length * c.channels * result->num_order) * sizeof(float));
        EXPECT_EQ(fnv1a64(bytes.data(), bytes.size()), c.hash)
            << std::hex << std::showbase << fnv1a64(bytes.data(), bytes.size());
    }
}

// Frame count max(ceil(L/shift) - skip + 1, 1) and the frame rate, for
// documents around and below half a frame.
TEST_F(SpectrogramTest, FrameCountFollowsTheTimingRule)
{
    struct Case {
        int length;
        int64_t frame, shift;
        int64_t effective_shift, skip;
    };
    const Case cases[] = {
        {1, 256, 64, 64, 1},      {100, 256, 64, 64, 1},  {127, 256, 64, 64, 1},
        {256, 256, 64, 64, 1},    {257, 256, 64, 64, 1},  {1000, 256, 10, 32, 3},
        {1000, 256, 300, 256, 0}, {1000, 200, 50, 50, 1}, {5, 256, 64, 64, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "L=" << c.length << " frame=" << c.frame << " shift=" << c.shift);
        std::vector<int16_t> samples(static_cast<size_t>(c.length), 1000);
        OvWaveRec *wave =
            mono("count_" + std::to_string(c.length) + "_" + std::to_string(c.shift) + ".raw", samples);
        ASSERT_NE(wave, nullptr);
        OvWaveRec *result = spectrogram(wave, c.frame, c.shift, OV_ANALYSIS_SPECTRUM, kHamming, 256);
        ASSERT_NE(result, nullptr);
        int64_t expected = std::max<int64_t>(ceilDiv(c.length, c.effective_shift) - c.skip + 1, 1);
        EXPECT_EQ(result->total_length, expected);
        EXPECT_DOUBLE_EQ(result->samp_rate, kRate / static_cast<double>(c.effective_shift));
        EXPECT_EQ(readFloats(result->filename).size(), static_cast<size_t>(expected * result->num_order));
    }
}

// Output frame j is centred on point j x shift: a click shows in exactly
// the frames whose span [j s - frame/2, j s + frame/2) holds it.
TEST_F(SpectrogramTest, FrameTimingCentresFrameOnItsPoint)
{
    const int64_t frame = 128, shift = 32;
    for (int64_t click : {0L, 1000L, 1023L, 1999L}) {
        SCOPED_TRACE(click);
        std::vector<int16_t> samples(2000, 0);
        samples[static_cast<size_t>(click)] = 20000;
        OvWaveRec *wave = mono("click_" + std::to_string(click) + ".raw", samples);
        OvWaveRec *result = spectrogram(wave, frame, shift, OV_ANALYSIS_POWER, OV_WINDOW_RECTANGLE, 128);
        ASSERT_NE(result, nullptr);
        std::vector<float> power = readFloats(result->filename);
        ASSERT_EQ(static_cast<int64_t>(power.size()), result->total_length);
        for (int64_t j = 0; j < static_cast<int64_t>(power.size()); j++) {
            bool inside = click >= j * shift - frame / 2 && click < j * shift + frame / 2;
            double expected = inside ? 10.0 * log10(20000.0 * 20000.0 / frame) : -100.0;
            EXPECT_NEAR(power[static_cast<size_t>(j)], expected, 1e-3) << "frame " << j;
        }
    }
}

// Silence gives the spectrogram floor, 1e-10 in amplitude: -200 dB.
TEST_F(SpectrogramTest, SilenceGivesFloor)
{
    OvWaveRec *wave = mono("silence.raw", std::vector<int16_t>(1000, 0));
    OvWaveRec *result = spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256);
    ASSERT_NE(result, nullptr);
    std::vector<float> values = readFloats(result->filename);
    ASSERT_FALSE(values.empty());
    for (float v : values) ASSERT_FLOAT_EQ(v, -200.0f);
    EXPECT_EQ(result->freq_axis, 1);
}

// The power track normalised by the largest sample: 10 log10 of the mean
// square over norm^2. A silent document has norm 0, and its frames stay at
// the floor (-100 dB) instead of becoming NaN.
TEST_F(SpectrogramTest, NormalisedPowerTrack)
{
    struct Case {
        const char *name;
        int16_t value;
        double expected; // dB of the frames that lie wholly inside the document
    };
    const Case cases[] = {{"silence", 0, -100.0}, {"constant at the largest sample", 1000, 0.0}};
    state.normalize_spectrum = 1;
    state.normalize_spectrum_max = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OvWaveRec *wave = mono(std::string("norm_power_") + std::to_string(c.value) + ".raw",
                               std::vector<int16_t>(1000, c.value));
        ASSERT_NE(wave, nullptr);
        ovSetAmplitudeRange(wave, 0, c.value);
        wave->amp_range_valid = 1;
        ASSERT_DOUBLE_EQ(ovGetAnalysisNorm(wave), c.value);
        OvWaveRec *result = spectrogram(wave, 128, 32, OV_ANALYSIS_POWER, OV_WINDOW_RECTANGLE, 128);
        ASSERT_NE(result, nullptr);
        std::vector<float> power = readFloats(result->filename);
        ASSERT_GT(power.size(), 10u);
        for (size_t j = 0; j < power.size(); j++) ASSERT_TRUE(std::isfinite(power[j])) << "frame " << j;
        for (size_t j = 3; j + 4 < power.size(); j++)
            EXPECT_NEAR(power[j], c.expected, 1e-4) << "frame " << j;
    }
}

// The cepstral F0 track of a pulse train finds its period.
TEST_F(SpectrogramTest, CepstralF0TrackFindsPulsePeriod)
{
    std::vector<int16_t> samples(4000, 0);
    for (size_t i = 0; i < samples.size(); i += 40) samples[i] = 16000; // 200 Hz
    OvWaveRec *wave = mono("pulses.raw", samples);
    OvWaveRec *result = spectrogram(wave, 512, 128, OV_ANALYSIS_CEPSTRUM_F0, kHamming, 512, 2.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->num_order, 1);
    EXPECT_EQ(result->freq_axis, 0);
    std::vector<float> f0 = readFloats(result->filename);
    ASSERT_GT(f0.size(), 20u);
    // Frames that lie wholly inside the signal.
    for (size_t j = 4; j + 4 < f0.size(); j++) EXPECT_NEAR(f0[j], 200.0f, 1e-3) << "frame " << j;
}

TEST_F(SpectrogramTest, CepstrumF0PeakRule)
{
    OvWaveRec *wave = mono("f0.raw", std::vector<int16_t>(10, 0));
    DVector *cepstrum = xdvalloc(64);
    std::fill_n(cepstrum->data, 64, 0.0);
    cepstrum->data[2] = 5.0; // below start: not seen
    cepstrum->data[20] = 0.4;
    cepstrum->data[40] = 0.4; // a tie: the first peak wins
    EXPECT_DOUBLE_EQ(ovGetCepstrumF0(wave, cepstrum, 8, 0, 0.15), kRate / 20.0);
    EXPECT_DOUBLE_EQ(ovGetCepstrumF0(wave, cepstrum, 8, 20, 0.15), 0.0);
    EXPECT_DOUBLE_EQ(ovGetCepstrumF0(wave, cepstrum, 21, 64, 0.15), kRate / 40.0);
    EXPECT_DOUBLE_EQ(ovGetCepstrumF0(wave, cepstrum, 8, 0, 0.5), 0.0);
    xdvfree(cepstrum);
}

// The constant-Q spectrogram of a chirp: the loudest channel of every
// column follows the chirp's frequency at the column's time.
TEST_F(SpectrogramTest, CQTSpectrogramFollowsChirp)
{
    state.cqt_bins_per_octave = 12;
    state.cqt_min_freq = 110.0;
    state.cqt_min_freq_based_on_musical_note = 1;
    // The push length, columns and stride the run will use.
    int request = state.cqt_bins_per_octave, ana = 0;
    int64_t push = 0;
    double stride = 0.0;
    int half = axCalcCQTMinBlockLength(12, 1, 1, 110.0, 0.0, state.cqt_block_margin_factor, kRate) / 2;
    OvAnalysisRec *record =
        ovInitAnalysisRec(&state, OV_ANALYSIS_CQT, half, half, &request, &stride, &ana, &push, kRate);
    ASSERT_NE(record, nullptr);
    int64_t columns = axGetCQTBlockResultLength(record->cqt_record);
    ovFreeAnalysisRec(OV_ANALYSIS_CQT, record);
    ASSERT_GT(push, 0);
    ASSERT_GT(stride, 0.0);

    const int64_t length = 4 * push;
    const double f0 = 200.0, f1 = 2000.0, duration = static_cast<double>(length) / kRate;
    auto frequency = [&](double t) { return f0 + (f1 - f0) * t / duration; };
    std::vector<int16_t> samples(static_cast<size_t>(length));
    for (int64_t i = 0; i < length; i++) {
        double t = static_cast<double>(i) / kRate;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lround(12000.0 * sin(2 * M_PI * (f0 * t + (f1 - f0) / (2 * duration) * t * t))));
    }
    OvWaveRec *wave = mono("cqt_chirp.raw", samples);
    OvWaveRec *result = spectrogram(wave, 0, 0, OV_ANALYSIS_CQT, kHamming, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->num_order, ana);
    EXPECT_EQ(result->total_length, length / push * columns);
    EXPECT_NEAR(result->samp_rate, kRate / stride, 1e-9);
    ASSERT_EQ(result->custom_axis_flag, 1);
    ASSERT_NE(result->custom_x_axis, nullptr);
    const DVector *axis = result->custom_x_axis;
    ASSERT_EQ(axis->length, ana);
    EXPECT_DOUBLE_EQ(axis->data[0], 0.0);
    EXPECT_DOUBLE_EQ(axis->data[axis->length - 1], kRate / 2.0);
    EXPECT_EQ(result->freq_axis, 1);

    std::vector<float> values = readFloats(result->filename);
    ASSERT_EQ(static_cast<int64_t>(values.size()), result->total_length * ana);
    int checked = 0;
    double total_error = 0.0;
    for (int64_t j = 0; j < result->total_length; j++) {
        double t = static_cast<double>(j) * stride / kRate;
        // Away from the document's ends, where the block edges lie.
        if (t < 0.1 * duration || t > 0.9 * duration) continue;
        const float *column = values.data() + j * ana;
        int loudest = static_cast<int>(std::max_element(column + 1, column + ana - 1) - column);
        double ratio = axis->data[loudest] / frequency(t);
        // Semitones; a column late or early by one block would be off by
        // several at every frequency of this sweep.
        double error = log2(ratio) * 12.0;
        EXPECT_NEAR(error, 0.0, 2.0) << "column " << j << " at " << t << " s";
        total_error += std::fabs(error);
        ++checked;
    }
    ASSERT_GT(checked, 4);
    EXPECT_LT(total_error / checked, 0.75);

    // A partial last block adds only the columns of the points it holds.
    samples.resize(static_cast<size_t>(length + push / 2));
    OvWaveRec *longer = mono("cqt_partial.raw", samples);
    OvWaveRec *partial = spectrogram(longer, 0, 0, OV_ANALYSIS_CQT, kHamming, 0);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->total_length, 4 * columns + columns * (push / 2) / push);
    std::vector<float> partial_values = readFloats(partial->filename);
    ASSERT_EQ(static_cast<int64_t>(partial_values.size()), partial->total_length * ana);
    // Columns that see no point beyond the shorter document are equal.
    for (size_t i = 0; i < static_cast<size_t>(3 * columns * ana); i += 7)
        ASSERT_NEAR(partial_values[i], values[i], 1e-3) << i;
}

// A run stopped from the progress callback: NULL, interrupted, no file
// left behind, the document free again.
OvWaveRec *g_stop_wave = nullptr;
int64_t g_stop_at = 0;

int stopAtPosition(OvWaveRec *wave, int, int64_t position, int edit_type, void *)
{
    if (edit_type == OV_SPECGRAM_EDIT_TYPE && wave == g_stop_wave && position == g_stop_at)
        ovProcessStop(wave);
    return 1;
}

TEST_F(SpectrogramTest, StoppedRunRemovesItsFileAndFreesDocument)
{
    OvWaveRec *wave = openRaw(appFixture("specgram_chirp.raw"), 2);
    ASSERT_NE(wave, nullptr);
    std::set<std::string> before = folderEntries(state.temp_dir);
    state.edit_func = stopAtPosition;
    g_stop_wave = wave;
    // At the start, and at the first frame's report.
    for (int64_t at : {static_cast<int64_t>(OV_PROCESS_STARTED), int64_t{0}}) {
        SCOPED_TRACE(at);
        g_stop_at = at;
        int interrupted = 0;
        EXPECT_EQ(spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256, 0.0, &interrupted),
                  nullptr);
        EXPECT_EQ(interrupted, 1);
        EXPECT_EQ(wave->core->process_flag, 0);
        EXPECT_EQ(wave->core->process_finished, 1);
        EXPECT_EQ(folderEntries(state.temp_dir), before);
    }
    state.edit_func = nullptr;
    g_stop_wave = nullptr;
    // The document can be analysed again.
    int interrupted = -1;
    EXPECT_NE(spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256, 0.0, &interrupted), nullptr);
    EXPECT_EQ(interrupted, 0);
}

// A stop asked for while the workers analyse a batch ends the run at that
// batch: no later batch is read or reported, the file goes and the
// document is free again. Each report here outlasts the least interval, so
// that every batch's start is reported.
int g_reports_after_stop = 0;
bool g_stop_sent = false;

int stopAtSecondBatch(OvWaveRec *wave, int, int64_t position, int edit_type, void *)
{
    if (edit_type != OV_SPECGRAM_EDIT_TYPE || wave != g_stop_wave || position < 0) return 1;
    if (g_stop_sent) {
        g_reports_after_stop++;
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(OV_SPECGRAM_PROGRESS_INTERVAL_MS + 10));
    if (position > 0) {
        ovProcessStop(wave);
        g_stop_sent = true;
    }
    return 1;
}

TEST_F(SpectrogramTest, StopEndsTheRunAtTheBatchInHand)
{
    // Three batches of about 4000 frames.
    std::vector<int16_t> samples(static_cast<size_t>(2 * 600001));
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
    writeValues(input("stop_batches.raw"), samples);
    OvWaveRec *wave = openRaw(input("stop_batches.raw"), 2);
    ASSERT_NE(wave, nullptr);
    std::set<std::string> before = folderEntries(state.temp_dir);
    ThreadCount count(4);
    state.edit_func = stopAtSecondBatch;
    g_stop_wave = wave;
    g_stop_sent = false;
    g_reports_after_stop = 0;
    int interrupted = 0;
    EXPECT_EQ(spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256, 0.0, &interrupted), nullptr);
    state.edit_func = nullptr;
    g_stop_wave = nullptr;
    EXPECT_TRUE(g_stop_sent);
    EXPECT_EQ(g_reports_after_stop, 0);
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_finished, 1);
    EXPECT_EQ(folderEntries(state.temp_dir), before);
}

// The frames file is the engine's own scratch file, written in place:
// while the frames are written no second file appears beside it (to be
// renamed over it), and the result reads that same file. The peak file
// made of the frames as they are written is the result's.
OvWaveRec *g_listed_wave = nullptr;
std::string g_listed_folder;
std::set<std::string> g_listed_before;
std::set<std::string> g_added_during;
std::set<ino_t> g_inodes_during;
std::set<std::string> g_peaks_during;

int listFolderWhileWriting(OvWaveRec *wave, int, int64_t position, int edit_type, void *)
{
    if (edit_type != OV_SPECGRAM_EDIT_TYPE || wave != g_listed_wave || position < 0) return 1;
    for (const std::string &name : folderEntries(g_listed_folder)) {
        struct stat info {};
        if (g_listed_before.count(name) || lstat((g_listed_folder + "/" + name).c_str(), &info) != 0)
            continue;
        if (std::filesystem::path(name).extension() == OV_PEAK_FILE_EXTENSION) {
            g_peaks_during.insert(name);
            continue;
        }
        g_added_during.insert(name);
        g_inodes_during.insert(info.st_ino);
    }
    return 1;
}

TEST_F(SpectrogramTest, FramesAreWrittenInPlaceIntoTheirScratchFile)
{
    OvWaveRec *wave = openRaw(appFixture("specgram_chirp.raw"), 2);
    ASSERT_NE(wave, nullptr);
    g_listed_folder = state.temp_dir;
    g_listed_before = folderEntries(g_listed_folder);
    g_added_during.clear();
    g_inodes_during.clear();
    g_peaks_during.clear();
    g_listed_wave = wave;
    state.edit_func = listFolderWhileWriting;
    OvWaveRec *result = spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256);
    state.edit_func = nullptr;
    g_listed_wave = nullptr;
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->filename, nullptr);
    const std::string name = std::filesystem::path(result->filename).filename().string();
    EXPECT_EQ(g_added_during, std::set<std::string>{name});
    struct stat info {};
    ASSERT_EQ(stat(result->filename, &info), 0);
    EXPECT_EQ(g_inodes_during, std::set<ino_t>{info.st_ino});
    ASSERT_NE(result->peak_filename, nullptr);
    EXPECT_EQ(g_peaks_during, std::set<std::string>{std::filesystem::path(result->peak_filename).filename()});
}

// Each progress report redraws the window in the GUI thread: reports come
// at most once per OV_SPECGRAM_PROGRESS_INTERVAL_MS, whatever the frames
// cost, and the start and the end are always reported. The callback here
// is slow, as a redraw of a long document is; n spaced reports need at
// least (n - 1) intervals, so the bound holds on any machine.
int g_positions_reported = 0;
int g_ends_reported = 0;

int slowProgress(OvWaveRec *, int, int64_t position, int edit_type, void *)
{
    if (edit_type != OV_SPECGRAM_EDIT_TYPE) return 1;
    if (position == OV_PROCESS_STARTED || position == OV_PROCESS_FINISHED) {
        g_ends_reported++;
        return 1;
    }
    g_positions_reported++;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return 1;
}

TEST_F(SpectrogramTest, ProgressIsReportedByTimeNotPerFrame)
{
    OvWaveRec *wave = openRaw(appFixture("specgram_chirp.raw"), 2);
    ASSERT_NE(wave, nullptr);
    state.edit_func = slowProgress;
    g_positions_reported = 0;
    g_ends_reported = 0;
    const auto start = std::chrono::steady_clock::now();
    OvWaveRec *result = spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256);
    const auto elapsed_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    state.edit_func = nullptr;
    ASSERT_NE(result, nullptr);
    ASSERT_GT(result->total_length, 20);
    EXPECT_EQ(g_ends_reported, 2);
    EXPECT_GE(g_positions_reported, 1);
    EXPECT_LE(g_positions_reported, (elapsed_ms + 1) / OV_SPECGRAM_PROGRESS_INTERVAL_MS + 1)
        << result->total_length << " frames in " << elapsed_ms << " ms";
}

TEST_F(SpectrogramTest, RefusesWhatItCannotAnalyse)
{
    OvWaveRec *wave = mono("refuse.raw", std::vector<int16_t>(1000, 100));
    int interrupted = -1;
    EXPECT_EQ(spectrogram(nullptr, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256, 0.0, &interrupted), nullptr);
    EXPECT_EQ(interrupted, 0);
    EXPECT_EQ(spectrogram(wave, 0, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256), nullptr);
    EXPECT_EQ(spectrogram(wave, 256, 0, OV_ANALYSIS_SPECTRUM, kHamming, 256), nullptr);
    // An unknown analysis code writes nothing and fails.
    std::set<std::string> before = folderEntries(state.temp_dir);
    EXPECT_EQ(spectrogram(wave, 256, 64, 0x8001, kHamming, 256), nullptr);
    EXPECT_EQ(folderEntries(state.temp_dir), before);
    EXPECT_EQ(wave->core->process_flag, 0);
    // A document that is already processing is left alone.
    wave->core->process_flag = 1;
    EXPECT_EQ(spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256), nullptr);
    EXPECT_EQ(wave->core->process_flag, 1);
    wave->core->process_flag = 0;
    // A spectrogram (many values per point) is no sound to analyse.
    OvWaveRec *result = spectrogram(wave, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(spectrogram(result, 256, 64, OV_ANALYSIS_SPECTRUM, kHamming, 256), nullptr);
}

// The frames file gets the free-space check a save gets: a run whose
// frames do not fit in the temporary folder is refused before it writes,
// telling the folder, its free room and what the frames need; a run that
// fits is made there.
TEST_F(SpectrogramTest, FramesThatDoNotFitInTheTemporaryFolderAreRefused)
{
    const std::string folder = input("small");
    std::filesystem::create_directory(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    struct Unmount {
        std::string folder;
        ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    OvWaveRec *wave = openRaw(appFixture("specgram_chirp.raw"), 2);
    ASSERT_NE(wave, nullptr);
    struct Case {
        int type;
        int64_t frame;
        int64_t shift;
    };
    const Case cases[] = {
        {OV_ANALYSIS_SPECTRUM, 256, 8}, // about 516 kB
        {OV_ANALYSIS_CQT, 0, 0},        // about 1.4 MB
        {OV_ANALYSIS_POWER, 256, 8},    // about 4 kB
        {OV_ANALYSIS_SPECTRUM, 256, 256},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.frame << "/" << c.shift);
        // The size of the frames file, made in the usual folder.
        ASSERT_EQ(ovSetTempDir(&state, ""), 1);
        OvWaveRec *made = spectrogram(wave, c.frame, c.shift, c.type, kHamming, 256);
        ASSERT_NE(made, nullptr);
        const int64_t frame_bytes = static_cast<int64_t>(made->num_channel) * made->num_order * 4;
        const int64_t bytes = made->total_length * frame_bytes;

        ASSERT_EQ(ovSetTempDir(&state, folder.c_str()), 1);
        const std::set<std::string> before = folderEntries(folder);
        int interrupted = -1;
        OvSpectrogramRoom room;
        room.needed = -1;
        OvWaveRec *result =
            keep(ovGetSpectrogramEx(wave, c.frame, c.shift, c.type, kHamming, 256, 0.0, &interrupted, &room));
        EXPECT_EQ(interrupted, 0);
        EXPECT_EQ(wave->core->process_flag, 0);
        if (bytes < 32 * 1024) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(room.needed, 0);
            continue;
        }
        EXPECT_EQ(result, nullptr);
        EXPECT_GE(room.needed, bytes);
        // At most the frames the run reads ahead and the last partial ones more.
        EXPECT_LE(room.needed, bytes + 4 * frame_bytes);
        EXPECT_LE(room.available, 64 * 1024);
        EXPECT_EQ(room.folder, folder);
        EXPECT_EQ(folderEntries(folder), before);
    }
}

} // namespace

namespace {

// The first position a spectrogram run reports after its start.
int64_t g_first_position = -1;

int noteFirstPosition(OvWaveRec *, int, int64_t position, int edit_type, void *)
{
    if (edit_type == OV_SPECGRAM_EDIT_TYPE && position >= 0 && g_first_position < 0)
        g_first_position = position;
    return 1;
}

} // namespace

// After a region edit, the new version's spectrogram made from the old
// one's (its frames before the edit point copied, the rest computed) is
// the file a run from scratch makes, byte for byte; the frames are taken
// over only when the old spectrogram was made the same way, and a run that
// takes them over starts after them.
TEST_F(SpectrogramTest, FramesKeptFromAnEarlierVersionGiveTheFromScratchFile)
{
    struct Kind {
        const char *name;
        int type;
        int64_t frame, shift, fftl;
        int window;
        double lifter_ms;
    };
    const Kind kinds[] = {
        {"amplitude in lanes", OV_ANALYSIS_SPECTRUM, 256, 64, 256, kHamming, 0.0},
        {"amplitude per frame", OV_ANALYSIS_SPECTRUM, 60, 30, 64, OV_WINDOW_HANNING, 0.0},
        {"smoothed", OV_ANALYSIS_SMOOTHED_SPECTRUM, 256, 64, 512, kHamming, 2.0},
        {"power", OV_ANALYSIS_POWER, 128, 32, 128, OV_WINDOW_BLACKMAN, 0.0},
    };
    enum Edit { Delete, Erase, Amplify };
    const int64_t points = 200003;
    std::vector<int16_t> samples(static_cast<size_t>(points * 2));
    uint32_t noise = 4242;
    for (size_t i = 0; i < samples.size(); i++) {
        noise = noise * 1664525u + 1013904223u;
        samples[i] = static_cast<int16_t>(
            6000.0 * std::sin(0.001 * static_cast<double>(i % 7001) * static_cast<double>(i % 13)) +
            static_cast<int>(noise >> 22) - 512);
    }
    writeValues(input("kept.raw"), samples);
    OvWaveRec *wave = openRaw(input("kept.raw"), 2);
    ASSERT_NE(wave, nullptr);
    // The amplitude range the window reads at the open, which normalises the
    // spectra as the edited versions' ranges do theirs: frames normalised
    // otherwise are not taken over.
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    for (const Kind &k : kinds) {
        OvWaveRec *earlier = spectrogram(wave, k.frame, k.shift, k.type, k.window, k.fftl, k.lifter_ms);
        ASSERT_NE(earlier, nullptr);
        // Inside the first frame, in the middle, near the end.
        for (int64_t offset : {k.frame / 3, points / 2 + 17, points - 50}) {
            for (Edit edit : {Delete, Erase, Amplify}) {
                SCOPED_TRACE(testing::Message() << k.name << ", offset " << offset << ", edit " << edit);
                // Each edit drops the one before it, the newer version of the document.
                OvWaveRec *version = edit == Delete  ? ovDeleteWave(wave, offset, 40)
                                     : edit == Erase ? ovEraseWave(wave, offset, 40)
                                                     : ovAmplifyWave(wave, offset, 40, 0.5);
                ASSERT_NE(version, nullptr);
                std::vector<unsigned char> scratch;
                {
                    ThreadCount count(1);
                    OvWaveRec *result =
                        spectrogram(version, k.frame, k.shift, k.type, k.window, k.fftl, k.lifter_ms);
                    ASSERT_NE(result, nullptr);
                    scratch = fileBytes(result->filename);
                }
                for (int threads : {1, 3}) {
                    SCOPED_TRACE(threads);
                    ThreadCount count(threads);
                    state.edit_func = noteFirstPosition;
                    g_first_position = -1;
                    int interrupted = -1;
                    OvWaveRec *result =
                        keep(ovGetSpectrogramKeeping(version, k.frame, k.shift, k.type, k.window, k.fftl,
                                                     k.lifter_ms, &interrupted, nullptr, earlier, offset));
                    state.edit_func = nullptr;
                    ASSERT_NE(result, nullptr);
                    EXPECT_TRUE(fileBytes(result->filename) == scratch);
                    // Frames kept: the run starts past the first frames.
                    EXPECT_EQ(g_first_position > 0, offset >= points / 2) << g_first_position;
                    EXPECT_EQ(ovIsSpectrogramOf(result, version, k.frame, k.shift, k.type, k.window, k.fftl,
                                                k.lifter_ms),
                              1);
                }
            }
        }
        // Made another way, the earlier frames are not taken over.
        OvWaveRec *version = ovDeleteWave(wave, points / 2, 40);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(ovIsSpectrogramOf(earlier, wave, k.frame, k.shift, k.type, OV_WINDOW_RECTANGLE, k.fftl,
                                    k.lifter_ms),
                  0);
        state.edit_func = noteFirstPosition;
        g_first_position = -1;
        int interrupted = -1;
        OvWaveRec *result =
            keep(ovGetSpectrogramKeeping(version, k.frame, k.shift, k.type, OV_WINDOW_RECTANGLE, k.fftl,
                                         k.lifter_ms, &interrupted, nullptr, earlier, points / 2));
        state.edit_func = nullptr;
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(g_first_position, 0);
    }
    while (wave->prev) ovFreeWave(wave->prev, 1);
}

namespace {

// What a window's first read of a spectrogram's whole file makes of it:
// the amplitude range, the peak file and the peak buffer.
struct PeakData {
    double min = 0.0, max = 0.0;
    int range_valid = 0;
    int64_t peak_thin = 0, peak_points = 0, buffer_thin = 0, buffer_points = 0;
    std::vector<unsigned char> file;
    std::vector<unsigned char> buffer;
    bool operator==(const PeakData &) const = default;
};

PeakData peakDataOf(OvWaveRec *wave)
{
    PeakData data;
    data.min = wave->min_d;
    data.max = wave->max_d;
    data.range_valid = ovIsAmplitudeRangeValid(wave);
    data.peak_thin = wave->peak_thin_length;
    data.peak_points = wave->peak_length;
    data.buffer_thin = wave->peak_buf_thin_length;
    data.buffer_points = wave->peak_buf_length;
    if (wave->peak_filename != nullptr) data.file = fileBytes(wave->peak_filename);
    const auto *buffer = static_cast<const unsigned char *>(wave->peak_buf);
    if (buffer != nullptr)
        data.buffer.assign(buffer, buffer + wave->peak_buf_length * wave->num_channel * wave->num_order * 8);
    return data;
}

// The same read of the frames file, made now.
PeakData peakDataReadBack(OvWaveRec *wave)
{
    ovResetAmplitudeRange(wave);
    ovRemovePeakFile(wave);
    ovFreePeakBuffer(wave);
    EXPECT_GT(ovReadWholeThinWave(wave), 0);
    return peakDataOf(wave);
}

} // namespace

// A run makes the amplitude range and the peak data of its frames while it
// writes them, which a window otherwise read gigabytes back for: they are
// those of the read, from scratch and with frames taken over from an
// earlier version (its peak records too, when it has them), with one
// thread and several.
TEST_F(SpectrogramTest, TheRangeAndPeakDataOfARunAreThoseOfItsFramesReadBack)
{
    struct Kind {
        const char *name;
        int type;
        int64_t frame, shift, fftl;
    };
    const Kind kinds[] = {
        {"amplitude", OV_ANALYSIS_SPECTRUM, 256, 64, 256},
        {"power", OV_ANALYSIS_POWER, 128, 32, 128},
    };
    const int64_t points = 120001;
    std::vector<int16_t> samples(static_cast<size_t>(points * 2));
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(
            8000.0 * std::sin(0.0007 * static_cast<double>(i % 9001) * static_cast<double>(i % 17)));
    writeValues(input("peaks.raw"), samples);
    OvWaveRec *wave = openRaw(input("peaks.raw"), 2);
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    for (const Kind &k : kinds) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << k.name << ", threads " << threads);
            ThreadCount count(threads);
            OvWaveRec *earlier = spectrogram(wave, k.frame, k.shift, k.type, kHamming, k.fftl);
            ASSERT_NE(earlier, nullptr);
            const PeakData made = peakDataOf(earlier);
            ASSERT_EQ(made.range_valid, 1);
            ASSERT_FALSE(made.file.empty());
            EXPECT_TRUE(made == peakDataReadBack(earlier)) << "from scratch";
            OvWaveRec *version = ovDeleteWave(wave, points / 2 + 5, 300);
            ASSERT_NE(version, nullptr);
            for (bool records : {true, false}) {
                SCOPED_TRACE(records ? "with the earlier peak records" : "without them");
                if (!records) ovRemovePeakFile(earlier);
                int interrupted = -1;
                OvWaveRec *result =
                    keep(ovGetSpectrogramKeeping(version, k.frame, k.shift, k.type, kHamming, k.fftl, 0.0,
                                                 &interrupted, nullptr, earlier, points / 2 + 5));
                ASSERT_NE(result, nullptr);
                const PeakData kept = peakDataOf(result);
                ASSERT_EQ(kept.range_valid, 1);
                EXPECT_TRUE(kept == peakDataReadBack(result));
            }
        }
    }
    while (wave->prev) ovFreeWave(wave->prev, 1);
}
