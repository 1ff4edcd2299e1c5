// Rate conversion and FIR filtering of a document against scipy
// (tools/fixtures/app_rate.py): sweeps converted 44.1 -> 48 kHz and
// 48 -> 44.1 kHz with the conversion's own Kaiser low-pass, a stereo 16-bit
// document, a 24-tap filtering, the rate the new version is labelled with,
// the missing-filter and unreachable-rate errors, the narrowest transition,
// and the stop of a running conversion.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/rate_convert.h"
#include "app/wave/wave_core.h"
#include "base/thread.h"
#include "tests/app/edit_harness.h"
#include "vector/vector.h"

namespace {

using RateConvertTest = EditHarness;

// Counts the samples beyond the tolerance and keeps the largest difference, so a bad conversion
// gives one failure with its worst error instead of thousands. The size check must come first
// because the loop indexes both vectors by got.size(). A fatal failure here returns from this
// helper only; the calling test goes on.
template <typename T>
void expectClose(const std::vector<T> &got, const std::vector<T> &want, double tolerance)
{
    ASSERT_EQ(got.size(), want.size());
    size_t bad = 0;
    double worst = 0.0;
    for (size_t i = 0; i < got.size(); i++) {
        const double d = std::fabs(static_cast<double>(got[i]) - static_cast<double>(want[i]));
        worst = std::max(worst, d);
        if (d > tolerance) bad++;
    }
    EXPECT_EQ(bad, 0u) << "largest difference " << worst;
}

struct SweepCase {
    const char *name;
    const char *document;
    double rate;
    double rate_reached; // up x rate / down of the fixture's ratio search
    // 8820 x 37 = 326340, and 326340 / 34 = 9598.2, so 9599; 9600 x 11 / 12 is exactly 8800. The
    // first case alone therefore shows that a partial last point is kept.
    int64_t points;      // ceil(8820 x 37 / 34), ceil(9600 x 11 / 12)
    const char *expected;
};

// Both ratios are approximations: 44100 x 37 / 34 is about 47991.18 Hz instead of 48000, and 48000
// x 11 / 12 is 44000 Hz instead of 44100. That is why the label and the reached rate differ in
// each case.
const SweepCase kSweeps[] = {
    {"44.1 to 48 kHz", "rate_sweep44.wav", 48000.0, 44100.0 * 37 / 34, 9599, "rate_44to48.raw"},
    {"48 to 44.1 kHz", "rate_sweep48.wav", 44100.0, 48000.0 * 11 / 12, 8800, "rate_48to44.raw"},
};

TEST_F(RateConvertTest, ASweepConvertsAsScipysResamplePolyWithTheSameFilter)
{
    for (const SweepCase &c : kSweeps) {
        SCOPED_TRACE(c.name);
        OvWaveRec *wave = openFixture(c.document);
        ASSERT_NE(wave, nullptr);
        OvWaveRec *version = ovConvertWaveSampFreq(wave, c.rate);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->total_length, c.points) << "the whole output, no tail dropped";
        // Labelled with the rate asked for; the rate the ratio reaches is
        // kept beside it for the window's warning.
        EXPECT_DOUBLE_EQ(version->samp_rate, c.rate);
        EXPECT_DOUBLE_EQ(version->samp_rate2, c.rate_reached);
        expectClose(versionSamples<float>(version), fixtureSamples<float>(c.expected), 1e-6);
        // The new version goes in front of its source, so both links of the list have to agree:
        // next leads to the older version, prev to the newer one.
        EXPECT_EQ(version->next, wave);
        EXPECT_EQ(wave->prev, version);
        EXPECT_EQ(wave->core->process_flag, 0);
        // process_finished says that the run has ended, not that it succeeded: the stopped
        // conversion in the last test leaves it at 1 too.
        EXPECT_EQ(wave->core->process_finished, 1);
    }
}

TEST_F(RateConvertTest, EveryChannelOfAStereo16BitDocumentConvertsOnItsOwn)
{
    OvWaveRec *wave = openFixture("rate_stereo48.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovConvertWaveSampFreq(wave, 44100.0);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->num_channel, 2);
    EXPECT_EQ(version->samp_bit, 16);
    EXPECT_EQ(version->total_length, 8800);
    // scipy rounds half up too; a sum in another order may land across .5.
    expectClose(versionSamples<int16_t>(version), fixtureSamples<int16_t>("rate_stereo48to44.raw"), 1.0);
}

TEST_F(RateConvertTest, FilteringKeepsEveryPointAndTakesOutHalfTheFiltersLength)
{
    OvWaveRec *wave = openFixture("rate_sweep44.wav");
    ASSERT_NE(wave, nullptr);
    std::vector<double> taps = fixtureSamples<double>("rate_filter24.raw");
    // Checked before the samples are compared, so that an incomplete filter fixture is reported as
    // such and not as a filtering error.
    ASSERT_EQ(taps.size(), 24u);
    DVector *filter = xdvalloc(static_cast<int>(taps.size()));
    ASSERT_NE(filter, nullptr);
    // The vector is allocated with as many points as there are taps, so the copy of 24 doubles
    // fills it exactly.
    memcpy(filter->data, taps.data(), taps.size() * sizeof(double));
    OvWaveRec *version = ovFilterWave(wave, filter);
    // In the direct call the filter still belongs to the caller. It is freed before the assertion
    // on the version, so a failed filtering does not leak it.
    xdvfree(filter);
    ASSERT_NE(version, nullptr);
    // A full convolution with 24 taps would give 23 points more than the input; the version keeps
    // the input's length instead.
    EXPECT_EQ(version->total_length, wave->total_length);
    EXPECT_DOUBLE_EQ(version->samp_rate, wave->samp_rate);
    expectClose(versionSamples<float>(version), fixtureSamples<float>("rate_filtered44.raw"), 1e-6);
}

TEST_F(RateConvertTest, AThreadedFilteringOwnsItsFilterOnceHandedOver)
{
    state.thread_safe = 1;
    state.use_thread = 1;
    OvWaveRec *wave = openFixture("rate_sweep44.wav");
    ASSERT_NE(wave, nullptr);
    std::vector<double> taps = fixtureSamples<double>("rate_filter24.raw");
    DVector *filter = xdvalloc(static_cast<int>(taps.size()));
    ASSERT_NE(filter, nullptr);
    memcpy(filter->data, taps.data(), taps.size() * sizeof(double));
    int running = 0;
    // A null result would also fit a failed edit. The running flag tells the two apart: at 1 the
    // work goes on in a thread, and the version arrives later through the finish report.
    EXPECT_EQ(editWave(wave, OV_EDIT_FILTERING, 0, 0, 0, filter, nullptr, nullptr, 1.0, 0, 0, nullptr,
                       nullptr, 1, &running),
              nullptr);
    ASSERT_EQ(running, 1);
    // The dialog's filter may go at once; the worker filters with its copy.
    xdvfree(filter);
    AxThread *thread = nullptr;
    // Polls for the end of the worker, with 10000 tries and a sleep of 1 ms between them, so it
    // gives up after 10 seconds or more. The thread handle is taken once both the busy flag and
    // the process flag are 0, which also ends the loop.
    for (int i = 0; i < 10000 && thread == nullptr; i++) {
        ovLockMutex(wave);
        if (wave->core->edit_thread_busy == 0 && wave->core->process_flag == 0)
            thread = wave->core->edit_thread;
        // Unlocked before the sleep, so the worker can take the mutex between two looks at the
        // flags.
        ovUnlockMutex(wave);
        if (thread == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(thread, nullptr) << "the edit thread did not end";
    // The reports and the finished version are read after this wait, when the worker no longer
    // runs beside the test.
    waitThreadWin(thread);
    ASSERT_EQ(editReports().finishes, 1);
    OvWaveRec *version = editReports().finished_version;
    ASSERT_NE(version, nullptr);
    expectClose(versionSamples<float>(version), fixtureSamples<float>("rate_filtered44.raw"), 1e-6);
}

TEST_F(RateConvertTest, RatioSearchAndConvertedLength)
{
    struct Case {
        double from, to;
        int up, down;
        double reached;
    };
    const Case cases[] = {
        {44100, 22050, 1, 2, 22050},
        {44100, 48000, 37, 34, 44100.0 * 37 / 34},
        {48000, 44100, 11, 12, 44000},
        {8000, 16000, 2, 1, 16000},
    };
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    for (const Case &c : cases) {
        // Overwriting the rate on the open record lets one document stand for each source rate,
        // since the ratio search starts from this field.
        wave->samp_rate = c.from;
        int up = 0, down = 0;
        double reached = 0.0;
        ASSERT_EQ(ovGetSampFreqConvRatio(wave, c.to, &up, &down, &reached), 1);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(down, c.down);
        EXPECT_DOUBLE_EQ(reached, c.reached);
    }
    // A target of 0 Hz has no ratio and returns 0, here with null for the three results.
    EXPECT_EQ(ovGetSampFreqConvRatio(wave, 0.0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ovGetConvertedLength(50, 2, 1), 100);
    EXPECT_EQ(ovGetConvertedLength(9600, 11, 12), 8800);
    EXPECT_EQ(ovGetConvertedLength(8820, 37, 34), 9599);
    EXPECT_EQ(ovGetConvertedLength(0, 37, 34), 0);
}

TEST_F(RateConvertTest, ADocumentShorterThanOneBlockConvertsWhole)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->total_length, 50);
    // Doubling the rate gives the ratio 2 / 1, so 50 points become 100. The 50 points are far
    // below the block limit of 1024, so the output depends on a partly filled block being
    // converted to its end.
    OvWaveRec *version = ovConvertWaveSampFreq(wave, 2 * wave->samp_rate);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->total_length, 100);
    EXPECT_DOUBLE_EQ(version->samp_rate, 2 * wave->samp_rate);
}

TEST_F(RateConvertTest, NoFilterOrAnUnreachableRateFailsWithItsErrorAndNoVersion)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(ovFilterWave(wave, nullptr), nullptr);
    EXPECT_EQ(ovConvertWaveSampFreq(wave, 0.0), nullptr);
    // A sidelobe of 5 dB gives a filter of one tap or less: none.
    state.sidelobe = 5.0;
    EXPECT_EQ(ovConvertWaveSampFreq(wave, 16000.0), nullptr);
    // The newest version has no prev; still null here, it shows that none of the three failures
    // linked a version to the document.
    EXPECT_EQ(wave->prev, nullptr);
    // The errors stand in the order of the calls: the null filter, the rate of 0, then the filter
    // that the low sidelobe makes too short.
    const std::vector<int> errors{OV_ERROR_SAMP_FREQ_CONV_FILTER, OV_ERROR_SAMP_FREQ_CONV,
                                  OV_ERROR_SAMP_FREQ_CONV_FILTER};
    EXPECT_EQ(editReports().errors, errors);
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_result, OV_ERROR_SAMP_FREQ_CONV_FILTER);
}

TEST_F(RateConvertTest, ATransitionOfZeroConvertsWithTheNarrowestWidth)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    // A Kaiser filter grows longer as its transition narrows, so a width of 0 would ask for an
    // endless one. The conversion has to use a smallest width instead and still deliver the full
    // 100 points without an error.
    state.transition = 0.0;
    OvWaveRec *version = ovConvertWaveSampFreq(wave, 2 * wave->samp_rate);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->total_length, 100);
    EXPECT_TRUE(editReports().errors.empty());
}

TEST_F(RateConvertTest, AStopEndsTheConversionWithinOneBlock)
{
    OvWaveRec *wave = openFixture("rate_sweep48.wav");
    ASSERT_NE(wave, nullptr);
    // The stop arrives with the report of position 0, before the first block.
    editReports().stop_at_position = 0;
    EXPECT_EQ(ovConvertWaveSampFreq(wave, 44100.0), nullptr);
    EXPECT_EQ(wave->prev, nullptr);
    // A stopped run counts as neither finished nor failed over to a version: it returns null,
    // links nothing and sends no finish report.
    EXPECT_EQ(editReports().finishes, 0);
    int64_t furthest = 0;
    for (int64_t p : editReports().positions) furthest = std::max(furthest, p);
    // The sweep has 9600 points, nearly ten blocks, so a position within the first 1024 tells an
    // early stop from a run to the end.
    EXPECT_LE(furthest, 1024) << "an input block is at most 1024 points";
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_finished, 1);
}

} // namespace
