// The analysis engine against numpy/scipy (tools/fixtures/app_analysis.py)
// and against closed forms: every frame code of a region analysis on a sum
// of sines, a click and a chirp, each window type, the constant-Q frame
// beside the signal library's own and the known frequencies, the decibel
// floor and the normalisation flags, the FFT length rule, block spectra
// longer than 1024 taps, and the fields of the result documents.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/analysis_length.h"
#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/analysis.h"
#include "app/wave/buffer_io.h"
#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "audio/io_plugin.h"
#include "dsp/cqt.h"
#include "tests/app/wave_harness.h"
#include "vector/vector.h"

namespace {

// The rate openRaw gives its documents. One point lasts 0.125 ms, which is the factor between the
// delays in points and the milliseconds expected below.
constexpr double kRate = 8000.0;
// More than the FFT length setting of 256 that SetUp makes, so a region of this size pushes the
// transform up to 512 points.
constexpr int kPoints = 300;
constexpr int kHalf = 257; // 512 / 2 + 1
constexpr double kPi = 3.141592653589793;

// Reads a fixture as doubles in the machine's own byte order; the division drops a tail shorter
// than 8 bytes. When no bytes come back the vector is empty, and the size check in expectNear
// fails.
std::vector<double> fixtureValues(const std::string &name)
{
    std::vector<unsigned char> bytes = fileBytes(appFixture(name));
    std::vector<double> values(bytes.size() / sizeof(double));
    // An empty vector may have a null data pointer, which memcpy must not get even for a length of
    // zero.
    if (!values.empty()) memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

// Picks one channel out of interleaved values: value i of channel c lies at i * num_channel + c,
// so channel 1 of a stereo result is read from 1, 3, 5 and so on. The cast is right for documents
// held as 64-bit samples, and wave must not be null.
std::vector<double> dataOf(OvWaveRec *wave, int channel)
{
    std::vector<double> values;
    const double *data = static_cast<const double *>(wave->data);
    for (int64_t i = 0; i < wave->length; i++) values.push_back(data[i * wave->num_channel + channel]);
    return values;
}

// period > 0: values that differ by whole periods are equal (phases at
// +-pi).
void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tolerance,
                double period = 0)
{
    // A failed ASSERT leaves this helper but not the test that called it. It also keeps want[i] in
    // range in the loop.
    ASSERT_EQ(got.size(), want.size());
    size_t bad = 0, first_bad = 0;
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); i++) {
        double d = std::fabs(got[i] - want[i]);
        // Takes off the nearest whole number of periods. With a period of 2 pi, 3.1415 against
        // -3.1415 differs by 6.2830, which rounds to one period and leaves about 0.0002.
        if (period > 0) d = std::fabs(d - period * std::round(d / period));
        // The negated form counts a NaN difference as bad; d > tolerance would be false for NaN
        // and let it pass.
        if (!(d <= tolerance)) {
            if (bad++ == 0) first_bad = i;
        }
        if (d > worst) worst = d;
    }
    // The message is built only when the check fails. Then bad is above zero and first_bad names a
    // real element, so two empty vectors never come to read got[0].
    EXPECT_EQ(bad, 0u) << "largest difference " << worst << ", first bad index " << first_bad << ": got "
                       << got[first_bad] << ", want " << want[first_bad];
}

// Counts the names that do not start with a dot, which leaves out the folder's own two entries and
// hidden files. A folder that cannot be opened counts as 0.
size_t fileCount(const std::string &folder)
{
    size_t count = 0;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.') count++;
    closedir(dir);
    return count;
}

class AnalysisTest : public WaveHarness {
protected:
    // ovConfig is global, so what a test sets there would reach the tests after it; the copy is
    // put back in TearDown.
    OvConfigRec saved_config;

    void SetUp() override
    {
        // The base goes first, so that the copy saved next holds the configuration as the harness
        // leaves it.
        WaveHarness::SetUp();
        saved_config = ovConfig;
        // Fixed lengths make the expected transform sizes independent of the defaults: 300 points
        // against a setting of 256 give 512.
        ovConfig.fft_length = 256;
        ovConfig.max_fft_length = 65536;
    }
    void TearDown() override
    {
        ovConfig = saved_config;
        WaveHarness::TearDown();
    }

    // Raw files state no format, so bits, channels and kRate come from these arguments and have to
    // match how the samples were written. The error code is dropped; callers test the returned
    // pointer instead.
    OvWaveRec *openRaw(const std::string &path, int channels, int bits = 16)
    {
        int error = 0;
        return keep(getWave(&state, nullptr, path.c_str(), "input_raw", "raw", bits, channels, 1, kRate, 1, 0,
                            0, &error, 0));
    }
    // The name is the middle of the file name: "sines" opens analysis_sines.raw as one channel of
    // 16 bits.
    OvWaveRec *openSignal(const std::string &name)
    {
        return openRaw(appFixture("analysis_" + name + ".raw"), 1);
    }
    // Goes through a file, so made-up samples take the same way in as the fixtures. With more than
    // one channel they must be interleaved: 300 stereo points are 600 values.
    OvWaveRec *openSamples(const std::string &name, const std::vector<int16_t> &samples, int channels)
    {
        writeValues(input(name), samples);
        return openRaw(input(name), channels);
    }
};

// ---------------------------------------------------------------------------
// Region analyses against numpy: every frame code, every window.

struct FrameCase {
    const char *signal;
    int type;
    int window;
    // In milliseconds, as ovAnalysisWave takes it: 2 ms at 8000 Hz are 16 samples.
    // ovAnalysisWaveFrame takes samples instead.
    double lifter_ms;
    // The middle of the fixture's name, between "analysis_" and ".f64". Rows that must give the
    // same values share one fixture.
    const char *expected;
    // The largest absolute difference, in the unit of the result: decibels, radians or
    // milliseconds, depending on the code.
    double tolerance;
};

// The click is analysed under the rectangle, which leaves its single point at full height; a
// tapered window would scale it by the window's value there.
const FrameCase kFrameCases[] = {
    // Spectra (dB) under every window type.
    {"sines", OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 0, "sines_spectrum", 1e-7},
    {"sines", OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, 0, "sines_spectrum_rectangle", 1e-7},
    {"sines", OV_ANALYSIS_SPECTRUM, OV_WINDOW_HANNING, 0, "sines_spectrum_hanning", 1e-7},
    {"sines", OV_ANALYSIS_SPECTRUM, OV_WINDOW_BLACKMAN, 0, "sines_spectrum_blackman", 1e-7},
    {"sines", OV_ANALYSIS_SPECTRUM, OV_WINDOW_GAUSS, 0, "sines_spectrum_gauss", 1e-7},
    {"chirp", OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 0, "chirp_spectrum", 1e-7},
    {"chirp", OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, 0, "chirp_spectrum_rectangle", 1e-7},
    {"chirp", OV_ANALYSIS_SPECTRUM, OV_WINDOW_HANNING, 0, "chirp_spectrum_hanning", 1e-7},
    {"chirp", OV_ANALYSIS_SPECTRUM, OV_WINDOW_BLACKMAN, 0, "chirp_spectrum_blackman", 1e-7},
    {"chirp", OV_ANALYSIS_SPECTRUM, OV_WINDOW_GAUSS, 0, "chirp_spectrum_gauss", 1e-7},
    {"click", OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, 0, "click_spectrum", 1e-7},
    // An unknown window code is the rectangle.
    {"sines", OV_ANALYSIS_SPECTRUM, 9, 0, "sines_spectrum_rectangle", 1e-7},
    // Phases, group delays, cepstra and smoothed forms.
    {"sines", OV_ANALYSIS_PHASE, OV_WINDOW_HAMMING, 0, "sines_phase", 1e-9},
    {"sines", OV_ANALYSIS_UNWRAPPED_PHASE, OV_WINDOW_HAMMING, 0, "sines_unwrapped", 1e-9},
    {"sines", OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_HAMMING, 0, "sines_grpdly", 1e-7},
    {"sines", OV_ANALYSIS_SMOOTHED_GROUP_DELAY, OV_WINDOW_HAMMING, 2, "sines_smgrpdly", 1e-7},
    {"sines", OV_ANALYSIS_TD_GROUP_DELAY, OV_WINDOW_HAMMING, 0, "sines_tdgrpdly", 1e-7},
    {"sines", OV_ANALYSIS_CEPSTRUM, OV_WINDOW_HAMMING, 0, "sines_cepstrum", 1e-9},
    {"sines", OV_ANALYSIS_SMOOTHED_SPECTRUM, OV_WINDOW_HAMMING, 2, "sines_smspectrum", 1e-7},
    // Without a lifter the smoothed spectrum is the spectrum.
    {"sines", OV_ANALYSIS_SMOOTHED_SPECTRUM, OV_WINDOW_HAMMING, 0, "sines_spectrum", 1e-7},
    {"chirp", OV_ANALYSIS_PHASE, OV_WINDOW_HAMMING, 0, "chirp_phase", 1e-9},
    {"chirp", OV_ANALYSIS_UNWRAPPED_PHASE, OV_WINDOW_HAMMING, 0, "chirp_unwrapped", 1e-9},
    {"chirp", OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_HAMMING, 0, "chirp_grpdly", 1e-7},
    {"chirp", OV_ANALYSIS_SMOOTHED_GROUP_DELAY, OV_WINDOW_HAMMING, 2, "chirp_smgrpdly", 1e-7},
    {"chirp", OV_ANALYSIS_TD_GROUP_DELAY, OV_WINDOW_HAMMING, 0, "chirp_tdgrpdly", 1e-7},
    {"chirp", OV_ANALYSIS_CEPSTRUM, OV_WINDOW_HAMMING, 0, "chirp_cepstrum", 1e-9},
    {"chirp", OV_ANALYSIS_SMOOTHED_SPECTRUM, OV_WINDOW_HAMMING, 2, "chirp_smspectrum", 1e-7},
    {"click", OV_ANALYSIS_PHASE, OV_WINDOW_RECTANGLE, 0, "click_phase", 1e-9},
    {"click", OV_ANALYSIS_UNWRAPPED_PHASE, OV_WINDOW_RECTANGLE, 0, "click_unwrapped", 1e-9},
    {"click", OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_RECTANGLE, 0, "click_grpdly", 1e-7},
    {"click", OV_ANALYSIS_SMOOTHED_GROUP_DELAY, OV_WINDOW_RECTANGLE, 2, "click_smgrpdly", 1e-7},
    {"click", OV_ANALYSIS_TD_GROUP_DELAY, OV_WINDOW_RECTANGLE, 0, "click_tdgrpdly", 1e-7},
    {"click", OV_ANALYSIS_CEPSTRUM, OV_WINDOW_RECTANGLE, 0, "click_cepstrum", 1e-9},
    {"click", OV_ANALYSIS_SMOOTHED_SPECTRUM, OV_WINDOW_RECTANGLE, 2, "click_smspectrum", 1e-7},
};

// Runs the whole path from document to result for each row. The length is compared before the
// values, and it is 257 for the cepstra too, as they are cut to the same half as the spectra.
TEST_F(AnalysisTest, EveryFrameCodeOfARegionMatchesNumpy)
{
    for (const FrameCase &c : kFrameCases) {
        SCOPED_TRACE(std::string(c.signal) + " -> " + c.expected + " (window " + std::to_string(c.window) +
                     ")");
        OvWaveRec *wave = openSignal(c.signal);
        ASSERT_NE(wave, nullptr);
        // 300 points with the FFT length setting 256: a 512-point transform.
        OvWaveRec *result = keep(ovAnalysisWave(wave, 0, kPoints, c.type, c.window, 256, c.lifter_ms));
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->length, kHalf);
        // Only the wrapped phase is compared modulo 2 pi, since rounding can put a bin near pi on
        // either side. The unwrapped phase gets no such allowance: a missing turn is just the
        // error its rows must show.
        expectNear(dataOf(result, 0), fixtureValues(std::string("analysis_") + c.expected + ".f64"),
                   c.tolerance, c.type == OV_ANALYSIS_PHASE ? 2 * kPi : 0);
    }
}

TEST_F(AnalysisTest, TheClickHasItsClosedFormPhaseAndDelay)
{
    // 20000 at point 40 of a 300-point region: X(k) = 20000 e^(-2 pi i k 40 / 512),
    // a delay of 40 - 150 points.
    OvWaveRec *wave = openSignal("click");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *unwrapped =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_UNWRAPPED_PHASE, OV_WINDOW_RECTANGLE, 256, 0));
    OvWaveRec *delay =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_GROUP_DELAY, OV_WINDOW_RECTANGLE, 256, 0));
    OvWaveRec *spectrum =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_RECTANGLE, 256, 0));
    ASSERT_TRUE(unwrapped && delay && spectrum);
    // The delay counts from the middle of the region: -110 points at 8000 Hz are -13.75 ms. A
    // single point has the same amplitude in each bin, 20000, or 86.02 dB.
    std::vector<double> phase(kHalf), ms(kHalf, (40.0 - 150.0) * 1000.0 / kRate),
        db(kHalf, 20 * std::log10(20000.0));
    // The phase counts from the start of the region, unlike the delay. It is left unwrapped,
    // reaching -40 pi or about -125.66 at bin 256, and it is compared without a period, so the
    // unwrapping itself is checked.
    for (int k = 0; k < kHalf; k++) phase[static_cast<size_t>(k)] = -2 * kPi * k * 40 / 512;
    expectNear(dataOf(unwrapped, 0), phase, 1e-9);
    expectNear(dataOf(delay, 0), ms, 1e-9);
    expectNear(dataOf(spectrum, 0), db, 1e-9);
}

// A request of 64 is below the region's 300 points. The result must still have 257 values and
// equal the spectrum made with 256: the request is a lower bound and does not cut the region.
TEST_F(AnalysisTest, ACallersShortFFTLengthStillTakesTheWholeRegion)
{
    OvWaveRec *wave = openSignal("sines");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *result =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 64, 0));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->length, kHalf);
    expectNear(dataOf(result, 0), fixtureValues("analysis_sines_spectrum.f64"), 1e-7);
}

TEST_F(AnalysisTest, ARegionInsideALongerDocumentIsReadFromItsOffset)
{
    // The sines at point 1000 of a 2000-point document that is full scale
    // around them: any point read from elsewhere shows.
    std::vector<unsigned char> bytes = fileBytes(appFixture("analysis_sines.raw"));
    // Besides checking the fixture, this bounds the memcpy below: 600 bytes from index 1000 stay
    // inside the 2000 samples.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kPoints * 2));
    std::vector<int16_t> samples(2000);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>(i % 7 == 0 ? 32767 : -32768);
    memcpy(&samples[1000], bytes.data(), bytes.size());
    OvWaveRec *wave = openSamples("long.raw", samples, 1);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *result =
        keep(ovAnalysisWave(wave, 1000, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 256, 0));
    ASSERT_NE(result, nullptr);
    expectNear(dataOf(result, 0), fixtureValues("analysis_sines_spectrum.f64"), 1e-7);
}

// ---------------------------------------------------------------------------
// Frames computed directly, with closed-form answers.

struct FrameRun {
    // The four pointers belong to this object and are freed with it. A test fills frame after
    // construction, passes the parts to ovAnalysisWaveFrame and reads the answer through half().
    OvAnalysisRec *record = nullptr;
    DVector *frame = nullptr;
    DVector *result = nullptr;
    DVector *window = nullptr;
    int type;
    // Goes in as the length asked for and comes back as the transform length in use.
    int fftl = 0;

    FrameRun(OvWaveStateRec *state, int analysis_type, int request, int window_length) : type(analysis_type)
    {
        int ana = 0;
        int64_t buffer = 0;
        fftl = request;
        // Has to come before the allocations, because it may change fftl and the two vectors must
        // be as long as the final transform. The two other lengths it reports are not needed here.
        record = ovInitAnalysisRec(state, type, window_length, 0, &fftl, nullptr, &ana, &buffer, kRate);
        frame = xdvalloc(fftl);
        result = xdvalloc(fftl);
        window = xovGetWindowFunction(OV_WINDOW_RECTANGLE, window_length, nullptr);
        // Points that a test does not set must be zero, as they are the padding between the signal
        // and the end of the transform.
        for (int i = 0; i < fftl; i++) frame->data[i] = 0.0, result->data[i] = 0.0;
    }
    ~FrameRun()
    {
        // Freed under the code the record was made with, even if a test ran other codes on it.
        ovFreeAnalysisRec(type, record);
        xdvfree(frame);
        xdvfree(result);
        xdvfree(window);
    }
    std::vector<double> half() const
    {
        // The vectors are a whole transform long, but the answer is the first fftl / 2 + 1 values:
        // 257 of 512.
        return std::vector<double>(result->data, result->data + fftl / 2 + 1);
    }
};

TEST_F(AnalysisTest, SmoothedFormsKeepTheSignOfLogAmplitudesAndDelays)
{
    // x = a + b z^-1 with a = 0.5, b = 0.25: |X| lies in 0.25 .. 0.75 (all
    // log amplitudes negative) and the group delay
    // (b^2 + ab cos w) / (a^2 + b^2 + 2ab cos w) is negative near Nyquist.
    // Their cepstra decay as 2^-k, so a lifter of 16 keeps them to 1e-5.
    const double a = 0.5, b = 0.25;
    const int fftl = 512, lifter = 16;
    std::vector<double> db(fftl / 2 + 1), ms(fftl / 2 + 1);
    for (int k = 0; k <= fftl / 2; k++) {
        const double w = 2 * kPi * k / fftl;
        // The squared amplitude takes a factor of 10 in place of 20. At bin 0 the amplitude is
        // 0.75 or -2.50 dB, at bin 256 it is 0.25 or -12.04 dB.
        db[static_cast<size_t>(k)] = 10 * std::log10(a * a + b * b + 2 * a * b * std::cos(w));
        const double gd = (b * b + a * b * std::cos(w)) / (a * a + b * b + 2 * a * b * std::cos(w));
        // Half the 300-point window comes off, as the delay is measured from its middle. At bin 0
        // gd is 1/3, giving -18.708 ms; at bin 256 it is -1, giving -18.875 ms.
        ms[static_cast<size_t>(k)] = (gd - 150) * 1000 / kRate;
    }
    struct Case {
        int type;
        const std::vector<double> *expected;
    } cases[] = {{OV_ANALYSIS_SMOOTHED_SPECTRUM, &db}, {OV_ANALYSIS_SMOOTHED_GROUP_DELAY, &ms}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        FrameRun run(&state, c.type, fftl, kPoints);
        ASSERT_NE(run.record, nullptr);
        run.frame->data[0] = a;
        run.frame->data[1] = b;
        // The frame is set by hand, so just its first two points differ from zero. The lifter is
        // in samples here, and the return value is the number of values written.
        EXPECT_EQ(ovAnalysisWaveFrame(run.record, &state, c.type, run.window, run.frame, kPoints, lifter, 0,
                                      kRate, OV_ANALYSIS_FLOOR, 1.0, run.result),
                  fftl / 2 + 1);
        // The lifter cuts the tail of the cepstrum, so the smoothed curve is close to the closed
        // form but not equal to it. With 2^-16 at about 1.5e-5, this tolerance leaves room for the
        // cut.
        expectNear(run.half(), *c.expected, 1e-4);
    }
}

TEST_F(AnalysisTest, TheF0CodeGivesTheCepstrumAndThePowerCodeIsNoFrame)
{
    std::vector<int16_t> raw(kPoints);
    std::vector<unsigned char> bytes = fileBytes(appFixture("analysis_sines.raw"));
    ASSERT_EQ(bytes.size(), raw.size() * 2);
    memcpy(raw.data(), bytes.data(), bytes.size());
    std::vector<double> cepstra[2];
    const int types[] = {OV_ANALYSIS_CEPSTRUM, OV_ANALYSIS_CEPSTRUM_F0};
    for (int t = 0; t < 2; t++) {
        FrameRun run(&state, types[t], 512, kPoints);
        DVector *hamming = xovGetWindowFunction(OV_WINDOW_HAMMING, kPoints, nullptr);
        // The window is applied here, before the call, although the call takes the window as well.
        // The result must equal the fixture of a region analysis under the same window, so
        // applying it again inside would fail the comparison.
        for (int i = 0; i < kPoints; i++) run.frame->data[i] = raw[static_cast<size_t>(i)] * hamming->data[i];
        EXPECT_EQ(ovAnalysisWaveFrame(run.record, &state, types[t], hamming, run.frame, kPoints, 0, 0, kRate,
                                      OV_SPECGRAM_FLOOR, 1.0, run.result),
                  kHalf);
        cepstra[t] = run.half();
        xdvfree(hamming);
    }
    // A tolerance of zero asks for equal values: for a single frame, the F0 code has to give
    // exactly what the cepstrum code gives.
    expectNear(cepstra[1], cepstra[0], 0.0);
    expectNear(cepstra[0], fixtureValues("analysis_sines_cepstrum.f64"), 1e-9);

    // One record made for spectra serves all the refusals below; the code passed to the call is
    // what must be turned down, with -1 in place of a count.
    FrameRun run(&state, OV_ANALYSIS_SPECTRUM, 512, kPoints);
    // The cast keeps the braced list all int, so that its type can be deduced.
    for (int code : {static_cast<int>(OV_ANALYSIS_POWER), 7, 0})
        EXPECT_EQ(ovAnalysisWaveFrame(run.record, &state, code, run.window, run.frame, kPoints, 0, 0, kRate,
                                      OV_ANALYSIS_FLOOR, 1.0, run.result),
                  -1)
            << code;
    // Vectors shorter than the transform are refused, not overrun.
    DVector *short_frame = xdvalloc(100);
    EXPECT_EQ(ovAnalysisWaveFrame(run.record, &state, OV_ANALYSIS_SPECTRUM, run.window, short_frame, kPoints,
                                  0, 0, kRate, OV_ANALYSIS_FLOOR, 1.0, run.result),
              -1);
    xdvfree(short_frame);
}

// ---------------------------------------------------------------------------
// Decibels, floors and normalisation.

TEST_F(AnalysisTest, SilenceFallsToTheFloorOfEachKindOfRun)
{
    // A region analysis floors at 1e-30 (-600 dB), a spectrogram frame at
    // 1e-10 (-200 dB).
    OvWaveRec *wave = openSamples("silence.raw", std::vector<int16_t>(kPoints, 0), 1);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *result =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 256, 0));
    ASSERT_NE(result, nullptr);
    expectNear(dataOf(result, 0), std::vector<double>(kHalf, -600.0), 1e-9);

    // The constructor leaves the frame all zero, so this run is silent without further filling.
    FrameRun run(&state, OV_ANALYSIS_SPECTRUM, 512, kPoints);
    EXPECT_EQ(ovAnalysisWaveFrame(run.record, &state, OV_ANALYSIS_SPECTRUM, run.window, run.frame, kPoints, 0,
                                  0, kRate, OV_SPECGRAM_FLOOR, 1.0, run.result),
              kHalf);
    expectNear(run.half(), std::vector<double>(kHalf, -200.0), 1e-9);
}

struct ScaleCase {
    const char *name;
    // The table gives these as plain numbers and not through the named constants, so renumbering a
    // constant would not carry over to it.
    int type;
    // The first two are set in the engine state before the call; force_db is an argument of the
    // call and wins over linear.
    int linear, normalize, force_db;
    // The value that counts as 0 dB, or as 1 in linear form. Zero is allowed and has its own rows.
    double norm;
    // The expected return value: 1 when the vector was rewritten, 0 when it was left as it came.
    int changed;
    std::vector<double> expected; // of {0, 1e-40, 0.5, 32768}
};

TEST_F(AnalysisTest, DecibelAndNormalisationFlagsAsATable)
{
    // 90.31 dB for 32768, and -6.02 dB for 0.5 below.
    const double full = 20 * std::log10(32768.0);
    const double half = 20 * std::log10(0.5);
    // The floor comes before the normalisation: 1e-40 would be -800 dB, is raised to -600 and then
    // becomes -690.31 with a norm of 32768. A norm of 0 counts as 1e-10, or -200 dB, so taking it
    // off adds 200 and the floor lands at -400. In linear form a norm of 0 divides nothing.
    const ScaleCase cases[] = {
        {"dB", 129, 0, 0, 0, 32768, 1, {-600, -600, half, full}},
        {"dB normalised", 129, 0, 1, 0, 32768, 1, {-600 - full, -600 - full, half - full, 0}},
        {"dB normalised by 1 is plain dB", 129, 0, 1, 0, 1, 1, {-600, -600, half, full}},
        {"dB normalised by 0 counts 1e-10", 129, 0, 1, 0, 0, 1, {-400, -400, half + 200, full + 200}},
        {"linear stays", 129, 1, 0, 0, 32768, 0, {0, 1e-40, 0.5, 32768}},
        {"linear normalised", 129, 1, 1, 0, 32768, 1, {0, 1e-40 / 32768, 0.5 / 32768, 1}},
        {"linear normalised by 0 stays", 129, 1, 1, 0, 0, 0, {0, 1e-40, 0.5, 32768}},
        {"forced dB beats linear", 129, 1, 0, 1, 32768, 1, {-600, -600, half, full}},
        {"smoothed spectrum is amplitude", 262273, 0, 0, 0, 1, 1, {-600, -600, half, full}},
        {"constant-Q is amplitude", 2113665, 0, 0, 0, 1, 1, {-600, -600, half, full}},
        {"phase untouched", 513, 0, 1, 1, 32768, 0, {0, 1e-40, 0.5, 32768}},
        {"cepstrum untouched", 2050, 0, 1, 1, 32768, 0, {0, 1e-40, 0.5, 32768}},
        {"group delay untouched", 1025, 0, 0, 1, 1, 0, {0, 1e-40, 0.5, 32768}},
    };
    for (const ScaleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are set for each row, so that no row depends on the one before it.
        state.linear_spectrum = c.linear;
        state.normalize_spectrum = c.normalize;
        DVector *v = xdvalloc(4);
        const double input[] = {0, 1e-40, 0.5, 32768};
        memcpy(v->data, input, sizeof(input));
        EXPECT_EQ(ovScaleAmplitudeSpectrum(&state, c.type, v, c.force_db, OV_ANALYSIS_FLOOR, c.norm),
                  c.changed);
        std::vector<double> got(v->data, v->data + 4), want = c.expected;
        for (size_t i = 0; i < 4; i++) {
            // Relative for the ordinary values, with a tiny absolute part for an expected 0, where
            // the relative part vanishes. The absolute part stays far below 1e-40, so a small
            // linear value that was lost to 0 still fails.
            const double tolerance = std::fabs(want[i]) * 1e-12 + 1e-50;
            EXPECT_NEAR(got[i], want[i], tolerance) << i;
        }
        xdvfree(v);
    }
}

TEST_F(AnalysisTest, NormalisationTakesTheFormatsFullScaleOrTheLargestSample)
{
    const std::vector<double> plain = fixtureValues("analysis_sines_spectrum.f64");
    ASSERT_EQ(plain.size(), static_cast<size_t>(kHalf));
    struct Case {
        const char *name;
        int linear, normalize_max;
        double norm;
    } cases[] = {{"dB by full scale", 0, 0, 32768},
                 {"dB by the largest sample", 0, 1, 7000},
                 {"linear by full scale", 1, 0, 32768},
                 {"linear by the largest sample", 1, 1, 7000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state.normalize_spectrum = 1;
        state.linear_spectrum = c.linear;
        state.normalize_spectrum_max = c.normalize_max;
        OvWaveRec *wave = openSignal("sines");
        ASSERT_NE(wave, nullptr);
        // The range is planted, not measured from the samples. 7000 can therefore come only from
        // here, and 32768 only from the full scale of the 16-bit format.
        ovSetAmplitudeRange(wave, -5000, 7000);
        EXPECT_DOUBLE_EQ(ovGetAnalysisNorm(wave), c.norm);
        OvWaveRec *result =
            keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 256, 0));
        ASSERT_NE(result, nullptr);
        std::vector<double> want(plain.size());
        // The expected values are derived from the plain decibel fixture: the linear rows undo the
        // logarithm and divide, the decibel rows subtract. A plain value of 90.31 dB would become
        // 1 or 0 dB by full scale.
        for (size_t i = 0; i < plain.size(); i++)
            want[i] = c.linear ? std::pow(10.0, plain[i] / 20) / c.norm : plain[i] - 20 * std::log10(c.norm);
        std::vector<double> got = dataOf(result, 0);
        // Linear values can be far below 1 and decibels far above it, so the tolerance has a
        // relative and an absolute part.
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_NEAR(got[i], want[i], std::fabs(want[i]) * 1e-9 + 1e-9) << i;
    }
}

// ---------------------------------------------------------------------------
// FFT length rule.

struct ErrorSeen {
    // Counted as well as recorded, because a second report would overwrite the first without a
    // trace.
    int count = 0;
    int error = 0;
    void *window = nullptr;
};
// The callback is a plain function without captures, so it leaves what it saw at namespace scope
// for the test to read.
ErrorSeen g_error_seen;

int recordAnalysisError(OvWaveRec *, int, int error, int, void *window)
{
    g_error_seen.count++;
    g_error_seen.error = error;
    g_error_seen.window = window;
    return 0;
}

TEST_F(AnalysisTest, FFTLengthIsThePowerOfTwoCoveringFrameAndSettingWithinTheLimit)
{
    // The handler is replaced in the global ovWaveState, since ovGetAnalysisFFTLength takes no
    // state. Until it is put back at the end, the test uses EXPECT checks alone: an ASSERT that
    // returned early would leave the recorder installed.
    const OvErrorFunc saved = ovWaveState.error_func;
    ovWaveState.error_func = recordAnalysisError;
    // Not a window at all, just an address to recognise: the test checks that the same pointer
    // comes back in the report.
    OvWindowRec *window = reinterpret_cast<OvWindowRec *>(&g_error_seen);
    // The larger of setting and frame is rounded up to a power of two, with 2 as the least: 257
    // gives 512, and a setting of 1000 gives 1024. A setting of 4096 over a limit of 1024 is
    // refused even for a frame of 10. The frame of 2^40 would be 0 if cut to 32 bits, and would
    // then pass as 256.
    struct Case {
        int fft_length, max_fft_length;
        int64_t frame;
        int expected;
    } cases[] = {
        {256, 65536, 0, 256},
        {256, 65536, 1, 256},
        {256, 65536, 256, 256},
        {256, 65536, 257, 512},
        {256, 65536, 300, 512},
        {1000, 65536, 300, 1024},
        {1, 65536, 1, 2},
        {0, 65536, 0, 2},
        {256, 65536, 65536, 65536},
        {256, 65536, 65537, -1},
        {256, 1024, 1025, -1},
        {4096, 1024, 10, -1},
        {256, 65536, int64_t{1} << 40, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.fft_length) + "/" + std::to_string(c.max_fft_length) + " frame " +
                     std::to_string(c.frame));
        ovConfig.fft_length = c.fft_length;
        ovConfig.max_fft_length = c.max_fft_length;
        // Cleared for each row, or the count of one refusal would carry over into the next.
        g_error_seen = ErrorSeen{};
        EXPECT_EQ(ovGetAnalysisFFTLength(window, c.frame), c.expected);
        // Only a refusal reports, once, with the window whose frame shows it.
        EXPECT_EQ(g_error_seen.count, c.expected < 0 ? 1 : 0);
        if (c.expected < 0) {
            EXPECT_EQ(g_error_seen.error, OV_ERROR_ANALYSIS_TOO_LONG);
            EXPECT_EQ(g_error_seen.window, static_cast<void *>(window));
        }
    }
    ovWaveState.error_func = saved;
}

TEST_F(AnalysisTest, AnalysisRecordsReportTheirLengths)
{
    // Lengths are rounded up to a power of two, at least 2. The last row goes past the limit of
    // 65536 set in SetUp: the limit belongs to ovGetAnalysisFFTLength and is not applied when a
    // record is made.
    struct Case {
        int request, fftl;
    } cases[] = {{300, 512}, {512, 512}, {1, 2}, {70000, 131072}};
    for (const Case &c : cases) {
        // Passed by address and overwritten: 300 goes in and 512 comes out, while ana gets the
        // values per frame and buffer the points to supply.
        int length = c.request, ana = 0;
        int64_t buffer = 0;
        OvAnalysisRec *record =
            ovInitAnalysisRec(&state, OV_ANALYSIS_SPECTRUM, 300, 0, &length, nullptr, &ana, &buffer, kRate);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(length, c.fftl);
        EXPECT_EQ(ana, c.fftl / 2 + 1);
        EXPECT_EQ(buffer, c.fftl);
        EXPECT_NE(record->fft_record, nullptr);
        EXPECT_EQ(record->cqt_record, nullptr);
        ovFreeAnalysisRec(OV_ANALYSIS_SPECTRUM, record);
    }
    // Constant-Q block mode: the buffer is the block push length, the
    // stride comes back from the transform.
    int bins = 48, ana = 0;
    int64_t buffer = 0;
    double stride = 0;
    OvAnalysisRec *record =
        ovInitAnalysisRec(&state, OV_ANALYSIS_CQT_ERB, 0, 4096, &bins, &stride, &ana, &buffer, kRate);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->cqt_record, nullptr);
    EXPECT_EQ(record->fft_record, nullptr);
    EXPECT_EQ(buffer, axGetCQTBlockPushLength(record->cqt_record));
    EXPECT_EQ(ana, axGetCQTNumBins(record->cqt_record));
    // stride starts at 0, so a positive value shows that the call wrote it.
    EXPECT_GT(stride, 0.0);
    // Freed under the wrong code it still goes whole (the leak checker
    // watches).
    ovFreeAnalysisRec(OV_ANALYSIS_SPECTRUM, record);
}

// ---------------------------------------------------------------------------
// Window vectors.

TEST_F(AnalysisTest, WindowVectorsAreTheNamedShapesWithTheirMeanPower)
{
    // 8-point windows, written out from their definitions.
    const int n = 8;
    // Indexed by window code, so the order in which the loop fills them has to follow the codes.
    std::vector<double> shapes[5];
    for (int i = 0; i < n; i++) {
        // x runs from 0 to 2 pi over n - 1 = 7 steps, which puts both end points on the curve; c
        // is the centre, 3.5.
        const double x = 2 * kPi * i / (n - 1), c = (n - 1) / 2.0;
        shapes[0].push_back(1.0);
        shapes[1].push_back(0.54 - 0.46 * std::cos(x));
        // This shape counts from 1 and divides by n + 1 = 9, so its ends are not zero: the first
        // point is about 0.117. The shapes built on x divide by 7.
        shapes[2].push_back(0.5 - 0.5 * std::cos(2 * kPi * (i + 1) / (n + 1)));
        shapes[3].push_back(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x));
        // Both ends lie 2.5 standard deviations from the centre, where the value is exp(-3.125),
        // about 0.044.
        shapes[4].push_back(std::exp(-0.5 * std::pow(2.5 * (i - c) / c, 2)));
    }
    // Code 5 is one past the last shape and must give the rectangle, like the unknown code in the
    // frame table.
    for (int type = 0; type < 6; type++) {
        SCOPED_TRACE(type);
        const std::vector<double> &want = shapes[type < 5 ? type : 0];
        // A mean of squares cannot be negative, so a value that was never written shows.
        double mean_power = -1;
        DVector *w = xovGetWindowFunction(type, n, &mean_power);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->length, n);
        expectNear(std::vector<double>(w->data, w->data + n), want, 1e-15);
        double sum = 0;
        for (double v : want) sum += v * v;
        EXPECT_NEAR(mean_power, sum / n, 1e-15);
        xdvfree(w);
    }
    EXPECT_EQ(xovGetWindowFunction(OV_WINDOW_HAMMING, 0, nullptr), nullptr);
    // With one point the Hamming formula would divide by n - 1 = 0; the answer must be a plain 1.
    // The length of 0 above gives no vector.
    DVector *one = xovGetWindowFunction(OV_WINDOW_HAMMING, 1, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->data[0], 1.0);
    xdvfree(one);
}

// ---------------------------------------------------------------------------
// Constant-Q region analysis.

TEST_F(AnalysisTest, ConstantQFrameMatchesTheSignalLibraryAndPeaksAtTheTones)
{
    // 2048 points of 440 Hz and 1250 Hz (a third of its level).
    const int points = 2048;
    std::vector<int16_t> samples(points);
    // The two levels add up to at most 12000, so the sum fits 16 bits without clipping.
    for (int i = 0; i < points; i++)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(
            9000 * std::sin(2 * kPi * 440 * i / kRate) + 3000 * std::sin(2 * kPi * 1250 * i / kRate)));
    OvWaveRec *wave = openSamples("tones.raw", samples, 1);
    ASSERT_NE(wave, nullptr);
    for (int type : {static_cast<int>(OV_ANALYSIS_CQT), static_cast<int>(OV_ANALYSIS_CQT_ERB)}) {
        SCOPED_TRACE(type);
        OvWaveRec *result = keep(ovAnalysisWave(wave, 0, points, type, OV_WINDOW_HAMMING, 0, 0));
        ASSERT_NE(result, nullptr);

        // The same transform straight from the signal library.
        AxCQTConfig config;
        // Sets the defaults, so it comes before the fields that the test changes. Those fields
        // have to agree with what the region analysis uses, or the comparison to 1e-9 below fails.
        axInitCQTConfig(&config, 3);
        config.samp_freq = kRate;
        config.min_freq = 27.5;
        config.bins_per_octave = 48;
        config.whole_input_length = points;
        config.block_length = 0;
        // Only the second code gets a gamma; the first keeps what the initialiser set.
        if (type == OV_ANALYSIS_CQT_ERB) config.gamma = axCalcCQTGamma(48);
        config.flags = 0x4108C;
        AxCQTRec *cqt = axInitCQT(&config);
        ASSERT_NE(cqt, nullptr);
        const int bins = axGetCQTNumBins(cqt);
        // Sized by the field of config and not by points; should it be longer, the loop below
        // fills the rest with zeros.
        DVector *input = xdvalloc(config.whole_input_length);
        for (int i = 0; i < input->length; i++)
            input->data[i] = i < points ? samples[static_cast<size_t>(i)] : 0;
        DVector *column = xdvalloc(bins);
        // One column is enough: a region analysis shows the transform at the middle of its region,
        // here point 1024 of 2048.
        ASSERT_EQ(axExecCQTWholeInput(cqt, input, points / 2, column, nullptr), 1);
        DVector *axis = xaxGetCQTFreqAxis(cqt);
        ASSERT_EQ(result->length, bins);
        std::vector<double> want(static_cast<size_t>(bins));
        // The same floor as a region analysis, 1e-30 or -600 dB; it also keeps a zero out of the
        // logarithm.
        for (int k = 0; k < bins; k++)
            want[static_cast<size_t>(k)] = 20 * std::log10(std::max(column->data[k], 1e-30));
        expectNear(dataOf(result, 0), want, 1e-9);

        // The result's axis: DC first, the constant-Q bins, Nyquist last.
        ASSERT_NE(result->custom_x_axis, nullptr);
        EXPECT_EQ(result->custom_axis_flag, 1);
        ASSERT_EQ(result->custom_x_axis->length, bins);
        EXPECT_EQ(result->custom_x_axis->data[0], 0.0);
        EXPECT_EQ(result->custom_x_axis->data[bins - 1], kRate / 2);
        for (int k = 0; k < bins; k++) EXPECT_DOUBLE_EQ(result->custom_x_axis->data[k], axis->data[k]);

        // The two strongest local maxima lie within a quarter tone of the tones.
        std::vector<double> got = dataOf(result, 0);
        std::vector<std::pair<double, double>> peaks;
        // The first and last bins have a single neighbour and are left out. A strict test on the
        // left and >= on the right count a flat top once, at its first bin.
        for (int k = 1; k + 1 < bins; k++)
            if (got[static_cast<size_t>(k)] > got[static_cast<size_t>(k - 1)] &&
                got[static_cast<size_t>(k)] >= got[static_cast<size_t>(k + 1)])
                peaks.emplace_back(got[static_cast<size_t>(k)], result->custom_x_axis->data[k]);
        // Reverse iterators give falling order, and the level is the first of each pair, so the
        // strongest peaks come first.
        std::sort(peaks.rbegin(), peaks.rend());
        ASSERT_GE(peaks.size(), 2u);
        std::vector<double> found = {peaks[0].second, peaks[1].second};
        // Put back in order of frequency, so that the lower one meets 440 Hz whichever of the two
        // is stronger.
        std::sort(found.begin(), found.end());
        // Twelve times the base-2 logarithm of the ratio is the distance in semitones; half a
        // semitone around 440 Hz spans about 427.5 to 452.9 Hz.
        EXPECT_LT(std::fabs(12 * std::log2(found[0] / 440.0)), 0.5) << found[0];
        EXPECT_LT(std::fabs(12 * std::log2(found[1] / 1250.0)), 0.5) << found[1];
        EXPECT_EQ(ovGetDataTypeName(result), std::string("Amplitude"));
        EXPECT_EQ(result->freq_axis, 0);

        xdvfree(input);
        xdvfree(column);
        xdvfree(axis);
        axFreeCQT(cqt);
    }
}

// ---------------------------------------------------------------------------
// Block spectra.

TEST_F(AnalysisTest, BlockSpectraAreSizedByTheirBlock)
{
    // Two taps: 1 at 0 and 0.5 at d give |X(w)|^2 = 1.25 + cos(w d). A
    // block of 3000 taps with d = 2000 needs a 4096-point transform; one of
    // 24 taps the 1024-point minimum.
    struct Case {
        // The last two rows sit on either side of a power of two: 1024 taps fit a 1024-point
        // transform, 1025 need 2048. Their second tap is the last of the block, so losing even one
        // tap would flatten the spectrum.
        int count, delay, fftl;
    } cases[] = {{3000, 2000, 4096}, {24, 20, 1024}, {1024, 1023, 1024}, {1025, 1024, 2048}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<double> taps(static_cast<size_t>(c.count), 0.0);
        taps[0] = 1.0;
        taps[static_cast<size_t>(c.delay)] = 0.5;
        OvWaveRec *result = keep(ovGetBlockSpectrum(&state, taps.data(), c.count, 2.0, 0));
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->length, c.fftl / 2 + 1);
        EXPECT_EQ(result->total_length, c.fftl / 2 + 1);
        EXPECT_EQ(result->num_channel, 1);
        EXPECT_EQ(result->num_order, 1);
        EXPECT_EQ(result->samp_bit, 64);
        EXPECT_EQ(result->samp_rate, 2.0);
        EXPECT_EQ(result->detail_flag, 1);
        EXPECT_EQ(result->core->data_type, OV_DATA_TYPE_SOUND) << "a block spectrum gets no data type";
        std::vector<double> want(static_cast<size_t>(c.fftl / 2 + 1));
        // The power lies between 0.25 and 2.25, or -6.02 and 3.52 dB, so the floor plays no part.
        for (int k = 0; k <= c.fftl / 2; k++)
            want[static_cast<size_t>(k)] = 10 * std::log10(1.25 + std::cos(2 * kPi * k * c.delay / c.fftl));
        expectNear(dataOf(result, 0), want, 1e-8);
    }
    // The decibels are forced even where the settings ask for linear values.
    state.linear_spectrum = 1;
    std::vector<double> one = {1.0};
    OvWaveRec *flat = keep(ovGetBlockSpectrum(&state, one.data(), 1, 2.0, 0));
    ASSERT_NE(flat, nullptr);
    // A single tap of 1 has amplitude 1 at all 513 bins, which is 0 dB; linear output would give 1
    // and fail.
    expectNear(dataOf(flat, 0), std::vector<double>(513, 0.0), 1e-12);
    EXPECT_EQ(ovGetBlockSpectrum(nullptr, one.data(), 1, 2.0, 0), nullptr);
}

// ---------------------------------------------------------------------------
// Result documents.

TEST_F(AnalysisTest, ResultDocumentsCarryTheirFormatAndTheSelectedChannel)
{
    // Left the click, right the sines.
    std::vector<unsigned char> click = fileBytes(appFixture("analysis_click.raw"));
    std::vector<unsigned char> sines = fileBytes(appFixture("analysis_sines.raw"));
    ASSERT_EQ(click.size(), static_cast<size_t>(kPoints * 2));
    std::vector<int16_t> stereo(2 * kPoints);
    // Interleaves by copying two bytes at a time: sample i starts at byte 2i of each mono file and
    // goes to index 2i for the click and 2i + 1 for the sines.
    for (int i = 0; i < kPoints; i++) {
        memcpy(&stereo[static_cast<size_t>(2 * i)], &click[static_cast<size_t>(2 * i)], 2);
        memcpy(&stereo[static_cast<size_t>(2 * i + 1)], &sines[static_cast<size_t>(2 * i)], 2);
    }
    OvWaveRec *wave = openSamples("stereo.raw", stereo, 2);
    ASSERT_NE(wave, nullptr);
    // Set on the source so that the check on the result below can see it carried over.
    wave->detail_flag = 1;
    const std::vector<double> sines_db = fixtureValues("analysis_sines_spectrum.f64");

    OvWaveRec *both = keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 256, 0));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->num_channel, 2);
    EXPECT_EQ(both->num_order, 1);
    EXPECT_EQ(both->samp_bit, 64);
    EXPECT_EQ(both->samp_rate, kRate);
    EXPECT_EQ(both->length, kHalf);
    EXPECT_EQ(both->total_length, kHalf);
    EXPECT_EQ(both->detail_flag, 1);
    EXPECT_EQ(both->orig_flag, 0);
    EXPECT_EQ(both->freq_axis, 0);
    EXPECT_EQ(both->custom_x_axis, nullptr);
    // The result needs a core of its own, because its data type is written there and must not
    // change that of the source.
    EXPECT_NE(both->core, wave->core);
    EXPECT_EQ(both->core->data_type, OV_ANALYSIS_SPECTRUM);
    EXPECT_EQ(std::string(ovGetDataTypeName(both)), "Amplitude");
    EXPECT_EQ(std::string(both->plugin_name), "input_raw");
    EXPECT_EQ(std::string(both->file_type), "raw");
    // Only the sines are compared: the click's spectrum fixture was made under the rectangle, not
    // the Hamming window used here.
    expectNear(dataOf(both, 1), sines_db, 1e-7);
    // The source must be free again once the run is over, or the next analysis of it would be
    // refused.
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_finished, 1);

    // The temporary file holds what the document holds.
    AxPlugin *reader = ovOpenWave(both, "r");
    ASSERT_NE(reader, nullptr);
    // Made with the stored format, 64 bits and 2 channels, so that its buffer can be read as
    // interleaved doubles below.
    OvWaveRec *copy = keep(ovInitWave(&state, nullptr, nullptr, "input_raw", "raw", 64, 2, 1, kRate, 0, 0));
    ASSERT_EQ(ovReadBuffer(reader, copy, -1, kHalf), kHalf);
    axCloseFilePlugin(reader);
    for (int c = 0; c < 2; c++) {
        std::vector<double> stored(kHalf), held = dataOf(both, c);
        for (int k = 0; k < kHalf; k++)
            stored[static_cast<size_t>(k)] = static_cast<const double *>(copy->buf)[2 * k + c];
        // Doubles go to the file and back without conversion loss, so the values must be equal.
        expectNear(stored, held, 0.0);
    }

    // Channels count from 0, so this is the right one. The result then has one channel, and the
    // sines move from index 1 to index 0.
    wave->sel_channel = 1;
    OvWaveRec *right =
        keep(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, OV_WINDOW_HAMMING, 256, 0));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->num_channel, 1);
    expectNear(dataOf(right, 0), sines_db, 1e-7);
}

TEST_F(AnalysisTest, RefusedRunsLeaveNothingBehind)
{
    OvWaveRec *wave = openSignal("sines");
    ASSERT_NE(wave, nullptr);
    // Counted after the source is open, so whatever opening it created is in both counts and only
    // the runs can change the number.
    const size_t files = fileCount(state.temp_dir);

    // An analysis result (many orders) is no source.
    OvWaveRec *multi = keep(
        ovInitWave(&state, nullptr, input("multi.raw").c_str(), "input_raw", "raw", 64, 1, 4, kRate, 0, 0));
    EXPECT_EQ(ovAnalysisWave(multi, 0, 10, OV_ANALYSIS_SPECTRUM, 0, 256, 0), nullptr);
    // A document that is processing is left alone.
    wave->core->process_flag = 1;
    wave->core->process_finished = 0;
    EXPECT_EQ(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_SPECTRUM, 0, 256, 0), nullptr);
    // The flags belong to the process that is under way; a refused run that cleared them would
    // make the document look free.
    EXPECT_EQ(wave->core->process_flag, 1);
    EXPECT_EQ(wave->core->process_finished, 0);
    // Released by hand, as nothing is really running. Otherwise the calls below would be refused
    // for being busy and not for their own arguments.
    wave->core->process_flag = 0;
    wave->core->process_finished = 1;
    // Codes the frame analysis does not know, empty and misplaced regions.
    EXPECT_EQ(ovAnalysisWave(wave, 0, kPoints, OV_ANALYSIS_POWER, 0, 256, 0), nullptr);
    EXPECT_EQ(ovAnalysisWave(wave, 0, kPoints, 5, 0, 256, 0), nullptr);
    EXPECT_EQ(ovAnalysisWave(wave, 0, 0, OV_ANALYSIS_SPECTRUM, 0, 256, 0), nullptr);
    // The source holds 300 points, so a region that starts at 310 lies wholly past its end.
    EXPECT_EQ(ovAnalysisWave(wave, kPoints + 10, 10, OV_ANALYSIS_SPECTRUM, 0, 256, 0), nullptr);
    EXPECT_EQ(ovAnalysisWave(nullptr, 0, 10, OV_ANALYSIS_SPECTRUM, 0, 256, 0), nullptr);
    // Every failure freed its result and the temporary file with it, and
    // the document is free again.
    EXPECT_EQ(fileCount(state.temp_dir), files);
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_finished, 1);
    EXPECT_EQ(wave->core->process_result, 1);
}

// ---------------------------------------------------------------------------
// The one mapping of analysis codes to result axes.

TEST(AnalysisTypes, FrequencyAxisAndDataTypeOfEveryCodeAsATable)
{
    // freq_axis for a spectrogram (many values per point) and for a
    // one-value result (region analyses, tracks); the data-type row name
    // (NULL: no row).
    struct Case {
        int code;
        // Expected for 257 values per point. With one value per point the axis is 0 whatever the
        // code.
        int spectrogram_axis;
        const char *type_name;
        int cqt;
        int frame;
    } cases[] = {
        {OV_ANALYSIS_SPECTRUM, 1, "Amplitude", 0, 1},
        {OV_ANALYSIS_SMOOTHED_SPECTRUM, 1, "Smoothed Amplitude", 0, 1},
        {OV_ANALYSIS_PHASE, 1, "Phase", 0, 1},
        {OV_ANALYSIS_UNWRAPPED_PHASE, 1, "Unwrapped Phase", 0, 1},
        {OV_ANALYSIS_GROUP_DELAY, 1, "Group Delay", 0, 1},
        {OV_ANALYSIS_SMOOTHED_GROUP_DELAY, 1, "Smoothed Group Delay", 0, 1},
        {OV_ANALYSIS_TD_GROUP_DELAY, 0, nullptr, 0, 1},
        {OV_ANALYSIS_CEPSTRUM, 0, "Cepstrum", 0, 1},
        {OV_ANALYSIS_CQT, 1, "Amplitude", 1, 1},
        {OV_ANALYSIS_CQT_ERB, 1, "Amplitude", 1, 1},
        {OV_ANALYSIS_POWER, 0, "Power", 0, 0},
        {OV_ANALYSIS_CEPSTRUM_F0, 0, "F0", 0, 1},
        {OV_DATA_TYPE_SOUND, 0, "Amplitude", 0, 0},
    };
    // These tests run without the harness, so the state is set up here and each document is freed
    // directly.
    OvWaveStateRec state;
    ovInitWaveStateRec(&state);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ovGetAnalysisFreqAxis(c.code, 257), c.spectrogram_axis);
        EXPECT_EQ(ovGetAnalysisFreqAxis(c.code, 1), 0);
        EXPECT_EQ(ovIsCQTAnalysisType(c.code), c.cqt);
        EXPECT_EQ(ovIsFrameAnalysisType(c.code), c.frame);
        for (int orders : {1, 16}) {
            OvWaveRec *wave =
                ovInitWave(&state, nullptr, nullptr, "input_raw", "raw", 33, 1, orders, kRate, 0, 0);
            ASSERT_NE(wave, nullptr);
            // Starts from the opposite of the expected value, so a call that leaves the field
            // alone fails.
            wave->freq_axis = 1 - ovGetAnalysisFreqAxis(c.code, orders);
            EXPECT_EQ(ovSetAnalysisResultType(wave, c.code), c.type_name != nullptr ? 1 : 0);
            // Checked for all codes: the one without a data-type row makes the call return 0, yet
            // its axis must still be set.
            EXPECT_EQ(wave->freq_axis, orders > 1 ? c.spectrogram_axis : 0);
            // May be null, and a std::string must not be built from null; both sides therefore use
            // a placeholder text, which also makes a failure readable.
            const char *name = ovGetDataTypeName(wave);
            EXPECT_EQ(name != nullptr ? std::string(name) : "(none)",
                      c.type_name != nullptr ? std::string(c.type_name) : "(none)");
            ovFreeWave(wave, 1);
        }
    }
    EXPECT_EQ(ovSetAnalysisResultType(nullptr, OV_ANALYSIS_SPECTRUM), 0);
}

TEST(AnalysisTypes, LifterLengthRoundsHalfUp)
{
    // The product of rate and milliseconds over 1000, rounded: 44.1 gives 44, 2.5 goes up to 3 and
    // 2.4999 down to 2. A negative length gives 0, the same as no lifter.
    struct Case {
        double rate, ms;
        int samples;
    } cases[] = {{8000, 2, 16},     {44100, 1, 44}, {1000, 2.5, 3},
                 {1000, 2.4999, 2}, {8000, 0, 0},   {8000, -1, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ovGetLifterSamples(c.rate, c.ms), c.samples) << c.rate << " " << c.ms;
}

} // namespace
