// Waveform generation: every waveform against the band-limited series
// computed by numpy (tools/fixtures/app_generate.py), the lengths made of
// delay, duration and total length, clipping, a stop that keeps what was
// made, white noise by its statistics, a named file written safely, and a
// recording from the virtual-clock input with the one audio record shared
// with playback.

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "app/wave/engine_state.h"
#include "app/wave/generate.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/file.h"
#include "tests/app/edit_harness.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as an empty one, so a caller that
    // expects no entries has to know that the folder exists.
    if (dir == nullptr) return names;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting lets two listings of one folder be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

// The cases are brace-initialized by position, so the order of the fields matters. Times are in
// seconds and the phase in degrees. A gain of 1.0 is full scale, 32768 at 16 bits, and a length_s
// of 0 lets the total follow from delay and duration.
struct GenerateCase {
    const char *fixture;
    int edit_type;
    int bits;
    int channels;
    double rate;
    double f0;
    double phase_deg;
    double gain;
    double delay_s;
    double duration_s;
    double length_s;
};

// Tests make documents through newDocument or generate. Unthreaded generations are over when
// generate returns; the tests that set use_thread call ovGenerateWaveform themselves and then
// waitForGeneration.
class GenerateTest : public EditHarness {
protected:
    void SetUp() override
    {
        EditHarness::SetUp();
        // Some tests set open failures on the virtual port and do not take them back, so the port
        // is cleared both before and after a test.
        axClearVirtualPcm();
    }
    void TearDown() override
    {
        EditHarness::TearDown();
        axClearVirtualPcm();
    }

    // An empty document as the generation window makes it.
    OvWaveRec *newDocument(int bits, int channels, double rate, double length_s, double delay_s,
                           double duration_s, int64_t *delay, int64_t *duration)
    {
        // The lengths go in as seconds and come back as integer counts through delay and duration;
        // callers pass these on to ovGenerateWaveform unchanged.
        OvWaveRec *wave = xovNewGenerateWave(&state, bits, channels, rate, 0, length_s, delay_s, duration_s,
                                             delay, duration);
        // The document is listed before anything is generated into it. After a failed generate,
        // which returns NULL, chains.back() is therefore still the way to its process_result.
        if (wave != nullptr) chains.push_back(wave);
        return wave;
    }
    // Generates into a temporary document (or filename); the document, or
    // NULL when the generation failed.
    OvWaveRec *generate(const GenerateCase &c, const char *filename = nullptr)
    {
        int64_t delay = 0;
        int64_t duration = 0;
        OvWaveRec *wave =
            newDocument(c.bits, c.channels, c.rate, c.length_s, c.delay_s, c.duration_s, &delay, &duration);
        if (wave == nullptr) return nullptr;
        int done = ovGenerateWaveform(filename, nullptr, nullptr, wave, c.edit_type, delay, duration, c.f0,
                                      c.phase_deg * 2.0 * M_PI / 360.0, c.gain);
        // Both signs are needed: the return value and an empty error list. The list is not emptied
        // here, so an error reported earlier in the same test also makes this return NULL.
        return done == 1 && editReports().errors.empty() ? wave : nullptr;
    }
    // One channel of the document's samples.
    template <typename T> std::vector<T> channel(OvWaveRec *wave, int which)
    {
        std::vector<T> all = versionSamples<T>(wave);
        std::vector<T> one;
        // Samples are interleaved by channel: with two channels, which = 1 takes the values at 1,
        // 3, 5 and so on.
        for (size_t i = static_cast<size_t>(which); i < all.size();
             i += static_cast<size_t>(wave->num_channel))
            one.push_back(all[i]);
        return one;
    }
    // Polls until the worker has ended, for at least 20 seconds (200000 rounds of 100
    // microseconds) before it fails. With clock set it also feeds the virtual input, which a
    // recording needs to get on. FAIL leaves this helper but not the test that called it.
    void waitForGeneration(OvWaveRec *wave, bool clock = false)
    {
        for (int i = 0; i < 200000; i++) {
            // The flags and the thread pointer are read under one lock, so that they belong to the
            // same moment.
            ovLockMutex(wave);
            bool done = wave->core->process_flag == 0 && wave->core->edit_thread_busy == 0;
            AxThread *thread = wave->core->edit_thread;
            ovUnlockMutex(wave);
            // Idle flags without a thread do not count as the end. The wait for the thread comes
            // after the unlock, so the worker can still take the mutex on its way out.
            if (done && thread != nullptr) {
                waitThreadWin(thread);
                return;
            }
            if (clock) axAdvanceVirtualPcm(AX_PCM_INPUT, 64);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        FAIL() << "the generation did not end";
    }
};

// At 8000 Hz this is 80 samples of silence, 400 of sine and 320 of silence again, 800 in all.
const GenerateCase kSine = {
    "generate_sine.raw", OV_EDIT_GENERATE_SINE, 16, 1, 8000, 440, 30, 0.8, 0.01, 0.05, 0.1};
// With no delay and no total length the 0.1 s give 800 samples. The stop test lengthens a copy of
// this case and compares its beginning with the same fixture.
const GenerateCase kSquare = {
    "generate_square.raw", OV_EDIT_GENERATE_SQUARE, 16, 1, 8000, 300, 0, 0.5, 0, 0.1, 0};

TEST_F(GenerateTest, EveryWaveformIsTheBandLimitedSeriesOfNumpy)
{
    const GenerateCase cases[] = {
        kSine,
        kSquare,
        {"generate_triangle.raw", OV_EDIT_GENERATE_TRIANGLE, 16, 1, 8000, 250, 90, 0.7, 0.02, 0.06, 0.1},
        {"generate_sawtooth.raw", OV_EDIT_GENERATE_SAWTOOTH, 16, 1, 8000, 200, 45, 0.6, 0, 0.1, 0},
        {"generate_square_high.raw", OV_EDIT_GENERATE_SQUARE, 16, 1, 8000, 2500, 0, 0.7, 0, 0.05, 0},
        // Every channel holds the same values.
        {"generate_sine.raw", OV_EDIT_GENERATE_SINE, 16, 2, 8000, 440, 30, 0.8, 0.01, 0.05, 0.1},
        {"generate_sawtooth.raw", OV_EDIT_GENERATE_SAWTOOTH, 16, 2, 8000, 200, 45, 0.6, 0, 0.1, 0},
    };
    for (const GenerateCase &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " channels " + std::to_string(c.channels));
        OvWaveRec *wave = generate(c);
        ASSERT_NE(wave, nullptr);
        const std::vector<int16_t> expected = fixtureSamples<int16_t>(c.fixture);
        // total_length counts sample frames, not values, so the two-channel cases have the length
        // of the one-channel fixture.
        EXPECT_EQ(wave->total_length, static_cast<int64_t>(expected.size()));
        for (int ch = 0; ch < c.channels; ch++) EXPECT_EQ(channel<int16_t>(wave, ch), expected) << ch;
        EXPECT_EQ(wave->modified, 1) << "a temporary document asks to be saved";
        EXPECT_EQ(wave->orig_flag, 0);
        EXPECT_EQ(wave->overflow, 0);
    }
}

TEST_F(GenerateTest, TwentyFourBitDocumentsUseTheirOwnFullScale)
{
    OvWaveRec *wave = generate({"", OV_EDIT_GENERATE_SINE, 24, 1, 8000, 1000, 60, 0.9, 0.005, 0.02, 0.03});
    ASSERT_NE(wave, nullptr);
    // Samples of 24 bits are held in 32-bit integers, in the document as in the fixture.
    EXPECT_EQ(versionSamples<int32_t>(wave), fixtureSamples<int32_t>("generate_sine24.raw"));
}

TEST_F(GenerateTest, ASquareAboveAQuarterOfTheRateIsItsScaledFundamental)
{
    const double gain = 0.7;
    OvWaveRec *square = generate({"", OV_EDIT_GENERATE_SQUARE, 16, 1, 8000, 2500, 0, gain, 0, 0.05, 0});
    // The fundamental of a square wave is 4/pi times its amplitude, here 0.7 * 1.2732 = 0.891,
    // still below clipping. The next harmonic, 3 * 2500 = 7500 Hz, lies above half the rate (4000
    // Hz), so the band-limited square has nothing else left.
    OvWaveRec *sine =
        generate({"", OV_EDIT_GENERATE_SINE, 16, 1, 8000, 2500, 0, gain * 4.0 / M_PI, 0, 0.05, 0});
    ASSERT_TRUE(square != nullptr && sine != nullptr);
    std::vector<int16_t> a = versionSamples<int16_t>(square);
    std::vector<int16_t> b = versionSamples<int16_t>(sine);
    ASSERT_EQ(a.size(), b.size());
    // A difference of one step is allowed because the two amplitudes are computed in different
    // ways and may round apart.
    for (size_t i = 0; i < a.size(); i++) EXPECT_LE(std::abs(a[i] - b[i]), 1) << i;
}

TEST_F(GenerateTest, AOneSecondSineAtHalfGainPeaksAtHalfFullScale)
{
    // 1000 Hz at 8000 Hz gives eight points a period, the third and seventh of them exactly on the
    // peaks: 0.5 * 32768 = 16384.
    OvWaveRec *wave = generate({"", OV_EDIT_GENERATE_SINE, 16, 1, 8000, 1000, 0, 0.5, 0, 1.0, 0});
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> s = versionSamples<int16_t>(wave);
    ASSERT_EQ(s.size(), 8000u);
    EXPECT_EQ(*std::max_element(s.begin(), s.end()), 16384);
    EXPECT_EQ(*std::min_element(s.begin(), s.end()), -16384);
    // The display was made on the way: the range and the peak file.
    EXPECT_EQ(wave->amp_range_valid, 1);
    EXPECT_EQ(wave->max16, 16384);
    EXPECT_EQ(wave->min16, -16384);
    EXPECT_GT(wave->peak_length, 0);
}

TEST_F(GenerateTest, DelayDurationAndTotalLengthMakeTheDocument)
{
    // total and silent_head are in samples at 8000 Hz: a delay of 0.5 s is 4000, and with 1.0 s of
    // sound the total is 12000.
    struct Lengths {
        double delay_s, duration_s, length_s;
        int64_t total, silent_head;
    };
    const Lengths cases[] = {
        {0.5, 1.0, 0.0, 12000, 4000},  // the total follows delay + duration
        {0.5, 1.0, 1.0, 12000, 4000},  // a shorter total is raised
        {0.25, 0.5, 2.0, 16000, 2000}, // a longer one ends in silence
    };
    for (const Lengths &c : cases) {
        SCOPED_TRACE(c.length_s);
        OvWaveRec *wave = generate(
            {"", OV_EDIT_GENERATE_SINE, 16, 1, 8000, 100, 90, 0.5, c.delay_s, c.duration_s, c.length_s});
        ASSERT_NE(wave, nullptr);
        std::vector<int16_t> s = versionSamples<int16_t>(wave);
        ASSERT_EQ(static_cast<int64_t>(s.size()), c.total);
        const auto head = s.begin() + c.silent_head;
        // Where the total is just delay plus duration, tail equals the end and the check for
        // silence runs over an empty range. In the last case it starts at 2000 + 4000 = 6000 and
        // covers 10000 samples.
        const auto tail = head + 8000 * c.duration_s;
        EXPECT_TRUE(std::all_of(s.begin(), head, [](int16_t v) { return v == 0; }));
        // The waveform starts at the delay with its phase (a cosine here).
        EXPECT_EQ(*head, 16384);
        EXPECT_TRUE(std::all_of(tail, s.end(), [](int16_t v) { return v == 0; }));
    }
}

TEST_F(GenerateTest, SilenceIsZeroThroughout)
{
    OvWaveRec *wave = generate({"", OV_EDIT_GENERATE_SILENCE, 16, 2, 8000, 100, 0, 1.0, 0.1, 0.2, 0});
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> s = versionSamples<int16_t>(wave);
    // 0.1 s and 0.2 s make 2400 frames, each with two values.
    EXPECT_EQ(s.size(), 2u * 2400);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(GenerateTest, WhiteNoiseHasTheGainAsDeviationInEveryChannel)
{
    const double gain = 0.1;
    OvWaveRec *wave = generate({"", OV_EDIT_GENERATE_NOISE, 16, 2, 8000, 100, 0, gain, 0.25, 2.0, 0});
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> left = channel<int16_t>(wave, 0);
    ASSERT_EQ(left.size(), 18000u);
    // Since both channels are equal, the statistics of the left one hold for both.
    EXPECT_EQ(channel<int16_t>(wave, 1), left);
    EXPECT_TRUE(std::all_of(left.begin(), left.begin() + 2000, [](int16_t v) { return v == 0; }));
    const std::vector<double> noise(left.begin() + 2000, left.end());
    const double n = static_cast<double>(noise.size());
    const double mean = std::accumulate(noise.begin(), noise.end(), 0.0) / n;
    double square = 0.0;
    for (double v : noise) square += (v - mean) * (v - mean);
    const double sd = std::sqrt(square / (n - 1));
    // The deviation is 3276.8, so full scale lies ten deviations out and clipping does not distort
    // the figures.
    const double expected_sd = 32768.0 * gain;
    // Five standard errors of the mean: 5 * 3276.8 / sqrt(16000) is about 130 steps. The noise is
    // judged by wide bounds, not by fixed values.
    EXPECT_LT(std::abs(mean), 5.0 * expected_sd / std::sqrt(n));
    EXPECT_NEAR(sd, expected_sd, 0.05 * expected_sd);
    // Not one value repeated all along: noise, not a constant.
    EXPECT_GT(std::count_if(noise.begin(), noise.end(), [&](double v) { return v != noise[0]; }), 15000);
}

TEST_F(GenerateTest, FullGainClipsAtTheTopAndSetsTheOverflowFlag)
{
    // A quarter of the rate puts the points on the peaks: 32768 clips to
    // 32767 and -32768 to -32767.
    OvWaveRec *wave = generate({"", OV_EDIT_GENERATE_SINE, 16, 1, 8000, 2000, 0, 1.0, 0, 0.01, 0});
    ASSERT_NE(wave, nullptr);
    std::vector<int16_t> s = versionSamples<int16_t>(wave);
    EXPECT_EQ(s[1], 32767);
    EXPECT_EQ(s[3], -32767);
    EXPECT_EQ(wave->overflow, 1);
}

TEST_F(GenerateTest, AStoppedGenerationKeepsWhatWasMadeAndEndsAsFinished)
{
    // Long enough that the first report gets through before the end.
    GenerateCase c = kSquare;
    // 300 s at 8000 Hz are 2400000 samples, the length a complete run would have; the check below
    // wants less than that.
    c.duration_s = 300.0;
    editReports().stop_at_position = 1;
    OvWaveRec *wave = generate(c);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(editReports().stop_requests, 1);
    EXPECT_GT(wave->total_length, 0);
    EXPECT_LT(wave->total_length, 2400000);
    EXPECT_EQ(editReports().finishes, 1);
    EXPECT_EQ(editReports().finished_version, wave);
    std::vector<int16_t> made = versionSamples<int16_t>(wave);
    EXPECT_EQ(static_cast<int64_t>(made.size()), wave->total_length);
    std::vector<int16_t> expected = fixtureSamples<int16_t>(kSquare.fixture);
    // The stop may come at any length, so only the part that both hold is compared.
    const size_t n = std::min(made.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + n, made.begin()));
}

TEST_F(GenerateTest, ANamedFileIsWrittenThroughItsWriterAndBecomesTheDocument)
{
    const std::string path = input("tone.wav");
    OvWaveRec *wave = generate(kSine, path.c_str());
    ASSERT_NE(wave, nullptr);
    EXPECT_STREQ(wave->filename, path.c_str());
    // A named file is its own original and has nothing to save, the reverse of a temporary
    // document, which has orig_flag 0 and modified 1.
    EXPECT_EQ(wave->orig_flag, 1);
    EXPECT_EQ(wave->modified, 0);
    EXPECT_STREQ(wave->core->orig_filename, path.c_str());
    // The file opens as a document of its own.
    OvWaveRec *reopened = open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->samp_rate, 8000.0);
    EXPECT_EQ(versionSamples<int16_t>(reopened), fixtureSamples<int16_t>(kSine.fixture));
}

TEST_F(GenerateTest, AFailedGenerationLeavesTheUsersFileAsItWas)
{
    strcpy(state.audio_driver, "wave/virtual");
    // A recording with a device that will not open fails for a reason that has nothing to do with
    // the file.
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_OPEN);
    const std::string path = input("take.wav");
    writeText(path, "precious\n");
    OvWaveRec *wave =
        generate({"", OV_EDIT_GENERATE_RECORDING, 16, 1, 8000, 100, 0, 1, 0, 0.1, 0}, path.c_str());
    EXPECT_EQ(wave, nullptr);
    ASSERT_EQ(editReports().errors, std::vector<int>{OV_ERROR_GENERATE_FAILED});
    // The reported error is the general one; process_result keeps the cause.
    EXPECT_EQ(chains.back()->core->process_result, OV_ERROR_AUDIO_DEVICE);
    const std::vector<unsigned char> kept = fileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious\n");
    EXPECT_EQ(editReports().finishes, 0);
}

TEST_F(GenerateTest, AFailedGenerationLeavesNoFileBehind)
{
    strcpy(state.audio_driver, "wave/virtual");
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_OPEN);
    const GenerateCase take = {"", OV_EDIT_GENERATE_RECORDING, 16, 1, 8000, 100, 0, 1, 0, 0.1, 0};
    // A temporary document: its engine file goes with it.
    const std::vector<std::string> temp_before = folderEntries(state.temp_dir);
    EXPECT_EQ(generate(take), nullptr);
    EXPECT_EQ(chains.back()->core->process_result, OV_ERROR_AUDIO_DEVICE);
    // The listing is compared with the one taken before, so other files in the folder do not
    // matter.
    EXPECT_EQ(folderEntries(state.temp_dir), temp_before);
    // A named file: nothing is left beside where it would have been.
    const std::string folder = input("takes");
    ASSERT_EQ(axCreateDir(folder.c_str(), 0700), 1);
    EXPECT_EQ(generate(take, (folder + "/take.wav").c_str()), nullptr);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{});
    EXPECT_EQ(folderEntries(state.temp_dir), temp_before);
}

TEST_F(GenerateTest, AFileThatCannotBeWrittenIsReportedAsAFailureNotAStop)
{
    const std::string path = input("no/such/folder/tone.wav");
    EXPECT_EQ(generate(kSine, path.c_str()), nullptr);
    // A stop closes the window silently; a failure must say so.
    EXPECT_EQ(editReports().errors, std::vector<int>{OV_ERROR_GENERATE_FAILED});
    EXPECT_EQ(chains.back()->core->process_result, OV_ERROR_WRITE_FILE);
    EXPECT_FALSE(axIsFile(path.c_str()));
}

TEST_F(GenerateTest, ANameNoWriterTakesFailsAfterTheSuffixErrorWithoutPassingForDone)
{
    // The answer 1 means a new name is pending; none is, so the generation
    // must not count as made.
    state.error_func = [](OvWaveRec *wave, int in_thread, int error, int edit_type, void *window) {
        // The harness still records the error; generate and the checks below read its list.
        recordError(wave, in_thread, error, edit_type, window);
        return error == AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND ? 1 : 0;
    };
    const std::string path = input("tone.nosuchformat");
    EXPECT_EQ(generate(kSine, path.c_str()), nullptr);
    // The order counts: first the suffix error, then the failure of the whole generation.
    EXPECT_EQ(editReports().errors,
              (std::vector<int>{AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND, OV_ERROR_GENERATE_FAILED}));
    EXPECT_EQ(editReports().finishes, 0);
    EXPECT_FALSE(axIsFile(path.c_str()));
}

TEST_F(GenerateTest, ARecordingHoldsWhatTheInputDeliveredInEveryChannel)
{
    strcpy(state.audio_driver, "wave/virtual");
    state.thread_safe = 1;
    // The recording runs in a worker thread, which leaves this thread free to advance the input's
    // clock.
    state.use_thread = 1;
    int64_t delay = 0;
    int64_t duration = 0;
    OvWaveRec *wave = newDocument(16, 2, 8000, 0, 0, 0.1, &delay, &duration);
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(ovGenerateWaveform(nullptr, nullptr, nullptr, wave, OV_EDIT_GENERATE_RECORDING, delay, duration,
                                 0, 0, 0),
              1);
    waitForGeneration(wave, true);
    EXPECT_TRUE(editReports().errors.empty());
    ASSERT_EQ(editReports().finishes, 1);
    // The ramp counts every sample of every channel.
    std::vector<int16_t> expected(1600);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(versionSamples<int16_t>(wave), expected);
    // 0.1 s at 8000 Hz are 800 frames; the two channels make the 1600 values of the ramp.
    EXPECT_EQ(wave->total_length, 800);
    EXPECT_FALSE(axIsVirtualPcmOpen(AX_PCM_INPUT, nullptr)) << "the input is closed after the take";
    EXPECT_EQ(ovGetAudioRec()->wave, nullptr) << "the audio record is free again";
}

TEST_F(GenerateTest, ARecordingWhileAnotherDocumentPlaysIsRefused)
{
    // Made before use_thread is set, so the sine is complete when generate returns and can be
    // played at once.
    OvWaveRec *playing = generate(kSine);
    ASSERT_NE(playing, nullptr);
    strcpy(state.audio_driver, "wave/virtual");
    state.thread_safe = 1;
    state.use_thread = 1;
    state.play_read_length = 256;
    int64_t delay = 0;
    int64_t duration = 0;
    ASSERT_EQ(ovPlayWave(playing, 0, 0, 0, 1), 1);
    // Playback may claim the audio record some time after ovPlayWave returns. The recording must
    // not start before that, or it could get the record itself.
    for (int i = 0; i < 5000 && ovIsAudioRecordClaimed() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(ovGetAudioRec()->wave, playing);

    OvWaveRec *wave = newDocument(16, 1, 8000, 0, 0, 0.1, &delay, &duration);
    ASSERT_NE(wave, nullptr);
    ovGenerateWaveform(nullptr, nullptr, nullptr, wave, OV_EDIT_GENERATE_RECORDING, delay, duration, 0, 0, 0);
    // No clock is needed: the refusal comes before any input is read.
    waitForGeneration(wave);
    EXPECT_EQ(editReports().errors, std::vector<int>{OV_ERROR_GENERATE_FAILED});
    EXPECT_EQ(wave->core->process_result, OV_ERROR_AUDIO_BUSY);
    EXPECT_EQ(ovGetAudioRec()->wave, playing) << "the play keeps the device";

    ovStopProcess(playing);
    // The stop is a request. The output's clock is moved on until the play has ended, so that the
    // play thread does not wait for a device that stands still.
    for (int i = 0; i < 200000 && ovIsWavePlaying(playing) == 1; i++) {
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 64);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // The thread must be gone before TearDown takes away the document and the port it uses.
    if (playing->core->play_thread != nullptr) waitThreadWin(playing->core->play_thread);
}

} // namespace
