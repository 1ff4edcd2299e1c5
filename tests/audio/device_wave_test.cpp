// The built-in device driver on the virtual clock: priming, the position
// in frames, the ring's waits, stop, sync and close, recording, the
// callbacks and failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

#include "audio/driver.h"
#include "audio/pcm/virtual_port.h"

namespace {

using namespace std::chrono_literals;

// Drives the wave device driver against a virtual PCM device whose clock the tests move by hand,
// so that queue lengths, positions and recorded samples can be checked exactly. The fixture
// creates the driver on the virtual device, applies the format and ring settings before opening
// it, and clears the virtual device around its tests because that state is not part of the driver.
// Calls that wait for the device run on a second thread while the test thread moves the clock;
// calls expected not to wait are made directly. The limit below bounds the waits on that second
// thread.
constexpr auto kWaitLimit = 10s;

// The buffer size is in bytes and num_buffer is the length of the ring. Samples are 16 bits wide
// here, so the defaults give 8192 / 2 = 4096 mono frames a buffer. Tests fill the fields by
// position, as in {2, 4, 400, 0}, so their order must not change.
struct DeviceSetup {
    int num_channel = 1;
    int num_buffer = 64;
    int buffer_size = 8192;
    int block_mode = 0;
};

class WaveDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { axClearVirtualPcm(); }
    void TearDown() override
    {
        // The stop has to come before the close: a close waits until what was written has played,
        // and nothing moves the clock at this point. The stop drops the queued data, so the close
        // has nothing to wait for.
        if (driver != nullptr) {
            axStopAudio(driver);
            axCloseAudioDevice(driver);
            axFreeAudioDriver(driver);
        }
        axClearVirtualPcm();
    }

    // Returns 1 once the device is open and 0 when the driver cannot be created or the open fails.
    // After a failed open the driver stays in the fixture, so it still has to be freed, by
    // TearDown or by the test.
    int open(const char *mode, DeviceSetup setup)
    {
        driver = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME "/virtual");
        if (driver == nullptr) return 0;
        axSetAudioChannel(driver, setup.num_channel);
        axSetAudioNumBuffer(driver, setup.num_buffer);
        axSetAudioBufferSize(driver, setup.buffer_size);
        axSetAudioBlockingMode(driver, setup.block_mode);
        return axOpenAudioDevice(driver, mode);
    }

    int64_t position()
    {
        // Starts at a value that is no valid position, so a failed query does not look like
        // position 0.
        int64_t value = -1;
        EXPECT_EQ(axGetAudioOutputPosition(driver, &value), 1);
        return value;
    }

    // Plays the clock on, a buffer's worth at a time, while a call that
    // waits for the device runs on another thread.
    template <typename T> T playWhile(std::future<T> &pending, int64_t step_frames)
    {
        auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
        while (pending.wait_for(0s) != std::future_status::ready &&
               std::chrono::steady_clock::now() < deadline) {
            // The clock moves only when a buffer is queued. The short wait keeps the loop from
            // spinning while the other thread fills the next one, and still lets it notice soon
            // that the call has ended.
            if (axWaitVirtualPcmQueued(AX_PCM_OUTPUT, 1, 10)) axAdvanceVirtualPcm(AX_PCM_OUTPUT, step_frames);
        }
        EXPECT_EQ(pending.wait_for(kWaitLimit), std::future_status::ready);
        return pending.get();
    }

    // Copies everything handed to the virtual output since it was last cleared, primed silence
    // included, whether or not it has played yet.
    std::vector<uint8_t> submitted()
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(axGetVirtualPcmSubmittedSize()));
        axReadVirtualPcmSubmitted(bytes.data(), 0, static_cast<int64_t>(bytes.size()));
        return bytes;
    }

    AxAudioDriver *driver = nullptr;
};

// Starting at 1 keeps the samples different from the silence around them, so dropped or shifted
// data shows in a comparison.
std::vector<int16_t> ramp(int count, int start = 1)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) samples[i] = static_cast<int16_t>(start + i);
    return samples;
}

TEST_F(WaveDeviceTest, OutputIsPrimedWithSilenceAndThePositionCountsFramesAfterIt)
{
    struct Case {
        const char *name;
        DeviceSetup setup;
        // The expected counts fit half the ring, but eight buffers at most: 64 buffers give 8, 6
        // give 3 and 2 give 1.
        int prime_count;
    };
    const Case cases[] = {
        {"mono, 64 buffers", {1, 64, 8192, 0}, 8},
        {"stereo, 64 buffers", {2, 64, 8192, 0}, 8},
        {"mono, 6 buffers", {1, 6, 4000, 0}, 3},
        {"stereo, 2 buffers", {2, 2, 4000, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(open("w", c.setup), 1);
        // Two bytes a sample: the first stereo case has 8192 / 4 = 2048 frames a buffer and 8 *
        // 2048 = 16384 frames of silence.
        int64_t frames_per_buffer = c.setup.buffer_size / (2 * c.setup.num_channel);
        int64_t primed_frames = frames_per_buffer * c.prime_count;
        EXPECT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), c.prime_count);
        std::vector<uint8_t> primed = submitted();
        EXPECT_EQ(primed.size(), static_cast<size_t>(c.setup.buffer_size) * c.prime_count);
        EXPECT_EQ(std::count(primed.begin(), primed.end(), 0), static_cast<long>(primed.size()));

        std::vector<int16_t> data = ramp(100 * c.setup.num_channel);
        ASSERT_EQ(axWriteAudio(driver, data.data(), static_cast<int>(data.size())),
                  static_cast<int>(data.size()));
        EXPECT_EQ(position(), 0);
        // Stops one frame short of the end of the silence. The next step plays that frame and 60
        // of the 100 written ones, so the position goes from 0 to 60 and never counts the silence.
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, primed_frames - 1);
        EXPECT_EQ(position(), 0);
        axAdvanceVirtualPcm(AX_PCM_OUTPUT, 1 + 60);
        EXPECT_EQ(position(), 60);

        // The next round opens a new driver, so this one is closed and freed by hand. Resetting
        // the pointer keeps the fixture's own TearDown from freeing it again after the last round.
        TearDown();
        driver = nullptr;
    }
}

TEST_F(WaveDeviceTest, AWriteLongerThanTheRingWaitsForBuffersAndEverySampleReachesTheDevice)
{
    ASSERT_EQ(open("w", {2, 4, 400, 0}), 1); // 100 frames a buffer, 2 primed
    // 1234 frames are twelve full buffers and 34 frames over, while only two buffers are free
    // after priming, so the write has to wait for the clock.
    std::vector<int16_t> data = ramp(2 * 1234);
    auto writing = std::async(
        std::launch::async, [&] { return axWriteAudio(driver, data.data(), static_cast<int>(data.size())); });
    EXPECT_EQ(playWhile(writing, 100), static_cast<int>(data.size()));
    auto syncing = std::async(std::launch::async, [&] { return axSyncAudio(driver); });
    EXPECT_EQ(playWhile(syncing, 100), 1);

    // The last 34 frames go out as a short buffer without padding, so the total is 800 + 4936 +
    // 800 = 6536 bytes.
    std::vector<uint8_t> bytes = submitted();
    // Two silent buffers, the data, and the silence primed again by the sync.
    ASSERT_EQ(bytes.size(), 800 + data.size() * 2 + 800);
    EXPECT_EQ(memcmp(bytes.data() + 800, data.data(), data.size() * 2), 0);
    EXPECT_GE(axGetVirtualPcmPlayedFrames(), 2 * 100 + 1234);
}

TEST_F(WaveDeviceTest, StopDropsWhatIsQueuedAndPrimesAgain)
{
    ASSERT_EQ(open("w", {1, 8, 400, 0}), 1); // 4 primed
    std::vector<int16_t> data = ramp(800);
    // Three buffers, then a stop.
    ASSERT_EQ(axWriteAudio(driver, data.data(), 600), 600);
    // Four silent buffers and 600 / 200 = 3 buffers of data.
    EXPECT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), 7);
    axAdvanceVirtualPcm(AX_PCM_OUTPUT, 4 * 200 + 50);
    EXPECT_EQ(position(), 50);

    // A stop starts the stream over: the two buffers still waiting are dropped, four silent ones
    // take their place, and both the position and the count of written samples return to 0.
    ASSERT_EQ(axStopAudio(driver), 1);
    EXPECT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), 4);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(driver->write_count, 0);

    // The ring is whole again: a write as long as the free buffers does
    // not wait.
    ASSERT_EQ(axWriteAudio(driver, data.data(), 800), 800);
    EXPECT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), 8);
    // The stop drops the four full buffers, so the close can run on this thread without anyone
    // moving the clock. The second close finds no open device and returns 0.
    EXPECT_EQ(axStopAudio(driver), 1);
    EXPECT_EQ(axCloseAudioDevice(driver), 1);
    EXPECT_EQ(axIsVirtualPcmOpen(AX_PCM_OUTPUT, nullptr), 0);
    EXPECT_EQ(axCloseAudioDevice(driver), 0);
}

TEST_F(WaveDeviceTest, CloseLetsWhatWasWrittenPlayFirst)
{
    ASSERT_EQ(open("w", {1, 8, 400, 0}), 1);
    // Two full buffers and half of a third, which the close must send to the device as well.
    std::vector<int16_t> data = ramp(500);
    ASSERT_EQ(axWriteAudio(driver, data.data(), 500), 500);
    auto closing = std::async(std::launch::async, [&] { return axCloseAudioDevice(driver); });
    EXPECT_EQ(playWhile(closing, 200), 1);
    // The clock moves in steps of 200 frames, yet the last step counts only the 100 frames that
    // were queued: 800 + 500 = 1300.
    EXPECT_EQ(axGetVirtualPcmPlayedFrames(), 4 * 200 + 500);
}

TEST_F(WaveDeviceTest, ASecondOpenOfADirectionIsRefused)
{
    // Playing and recording are separate directions of one driver: an open output refuses a second
    // "w" but not the first "r". A mode that is neither is refused too.
    ASSERT_EQ(open("w", {}), 1);
    EXPECT_EQ(axOpenAudioDevice(driver, "w"), 0);
    EXPECT_EQ(axOpenAudioDevice(driver, "x"), 0);
    EXPECT_EQ(axOpenAudioDevice(driver, "r"), 1);
    EXPECT_EQ(axOpenAudioDevice(driver, "r"), 0);
}

TEST_F(WaveDeviceTest, RecordingInBlockModeReturnsWhatHasBeenRecorded)
{
    ASSERT_EQ(open("r", {2, 8, 400, 1}), 1); // 100 stereo frames a buffer
    std::vector<int16_t> samples(1000);
    // The first read starts the recording.
    ASSERT_EQ(axReadAudio(driver, samples.data(), 0), 0);
    // 100 stereo frames are one buffer, or 200 samples. The virtual input records a running count
    // across both channels, so sample k holds the value k.
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_INPUT, 100), 100);
    ASSERT_EQ(axReadAudio(driver, samples.data(), 1000), 200);
    for (int k = 0; k < 200; k++) ASSERT_EQ(samples[k], k) << k;

    // Nothing new recorded: one buffer's worth, when it has been recorded.
    auto reading = std::async(std::launch::async, [&] { return axReadAudio(driver, samples.data(), 1000); });
    // The clock must not move before the read has looked at the position and found nothing new. If
    // it moved earlier, the read could find both buffers recorded and return 400 samples instead
    // of 200.
    ASSERT_EQ(axWaitVirtualPcmPositionAsked(AX_PCM_INPUT, 3, 10000), 1);
    EXPECT_EQ(axAdvanceVirtualPcm(AX_PCM_INPUT, 200), 200);
    ASSERT_EQ(reading.wait_for(kWaitLimit), std::future_status::ready);
    ASSERT_EQ(reading.get(), 200);
    for (int k = 0; k < 200; k++) ASSERT_EQ(samples[k], 200 + k) << k;

    // The 200 frames recorded above were 400 samples, of which the waiting read took one buffer.
    // The other half is there already, so this read needs no second thread.
    ASSERT_EQ(axReadAudio(driver, samples.data(), 1000), 200);
    for (int k = 0; k < 200; k++) ASSERT_EQ(samples[k], 400 + k) << k;
    EXPECT_EQ(driver->read_count, 600);
}

TEST_F(WaveDeviceTest, RecordingWithoutBlockModeFillsTheWholeRequest)
{
    ASSERT_EQ(open("r", {1, 4, 100, 0}), 1); // 50 frames a buffer
    // 175 samples are three and a half buffers of 50, so the read needs a fourth buffer and leaves
    // 25 samples of it behind.
    std::vector<int16_t> samples(175);
    auto reading = std::async(std::launch::async, [&] { return axReadAudio(driver, samples.data(), 175); });
    // The read on the other thread starts the recording, so the clock waits for that start.
    ASSERT_EQ(axWaitVirtualPcmStarted(10000), 1);
    // The ring holds four buffers; the reader hands them back as it goes.
    int64_t recorded = 0;
    auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    while (reading.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
        if (axWaitVirtualPcmQueued(AX_PCM_INPUT, 1, 10)) recorded += axAdvanceVirtualPcm(AX_PCM_INPUT, 50);
    }
    ASSERT_EQ(reading.get(), 175);
    EXPECT_GE(recorded, 200) << "four buffers to fill the request";
    for (int k = 0; k < 175; k++) ASSERT_EQ(samples[k], k) << k;
    // The rest of the fourth buffer is read next.
    ASSERT_EQ(axReadAudio(driver, samples.data(), 25), 25);
    for (int k = 0; k < 25; k++) ASSERT_EQ(samples[k], 175 + k) << k;
}

// The plain fields are read only after the call that runs the callback has returned. The sample
// count is atomic because one thread writes or syncs while another moves the clock.
struct CallbackLog {
    int position_calls = 0;
    int64_t last_position = -1;
    int answer = 1;
    std::atomic<int64_t> data_samples{0};
};

// For a position call, data points to the position in frames and the answer decides whether the
// driver goes on. The other call registered here passes a sample count through data2.
int logCallback(AxAudioDriver *, uint32_t call_type, void *data, void *data2, void *user_data)
{
    auto *log = static_cast<CallbackLog *>(user_data);
    if (call_type == AX_AUDIO_OUTPUT_POSITION_CALLBACK) {
        log->position_calls++;
        log->last_position = *static_cast<int64_t *>(data);
        return log->answer;
    }
    log->data_samples += *static_cast<int32_t *>(data2);
    return 1;
}

TEST_F(WaveDeviceTest, APositionCallbackAnsweringZeroEndsTheWriteAndTheWait)
{
    CallbackLog log;
    log.answer = 0;
    ASSERT_EQ(open("w", {1, 8, 400, 0}), 1);
    EXPECT_EQ(axSetAudioCallbackFunc(driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK, logCallback, &log),
              AX_AUDIO_OUTPUT_POSITION_CALLBACK);
    EXPECT_EQ(driver->supported_call_type, AX_AUDIO_OUTPUT_POSITION_CALLBACK);
    std::vector<int16_t> data = ramp(1000);
    // The callback is asked once the first buffer of 200 samples has been handed over, so those
    // count as written and the other 800 are not sent.
    EXPECT_EQ(axWriteAudio(driver, data.data(), 1000), 200);
    EXPECT_EQ(log.position_calls, 1);
    EXPECT_EQ(log.last_position, 0);

    // Nothing plays, yet the sync returns at once.
    auto syncing = std::async(std::launch::async, [&] { return axSyncAudio(driver); });
    ASSERT_EQ(syncing.wait_for(kWaitLimit), std::future_status::ready);
    EXPECT_EQ(syncing.get(), 1);
    EXPECT_EQ(log.position_calls, 1);
}

TEST_F(WaveDeviceTest, CallbacksReportThePositionWhileWritingAndThePlayedData)
{
    CallbackLog log;
    ASSERT_EQ(open("w", {2, 4, 400, 0}), 1); // 2 primed buffers of 100 frames
    axSetAudioCallbackFunc(driver, AX_AUDIO_OUTPUT_POSITION_CALLBACK | AX_AUDIO_OUTPUT_DATA_CALLBACK,
                           logCallback, &log);
    std::vector<int16_t> data = ramp(2 * 300);
    auto writing = std::async(std::launch::async, [&] { return axWriteAudio(driver, data.data(), 600); });
    EXPECT_EQ(playWhile(writing, 100), 600);
    // One call for each buffer of data: 600 samples at 200 a buffer.
    EXPECT_EQ(log.position_calls, 3);
    int64_t played = axGetVirtualPcmPlayedFrames();
    EXPECT_GE(log.last_position, 0);
    // The clock may have moved on after the last call, so the reported position is only bounded:
    // it cannot exceed the frames played less the 200 of silence.
    EXPECT_LE(log.last_position, std::max<int64_t>(played - 200, 0));
    auto syncing = std::async(std::launch::async, [&] { return axSyncAudio(driver); });
    EXPECT_EQ(playWhile(syncing, 100), 1);
    // Every played buffer, primed silence included, in samples.
    EXPECT_GE(log.data_samples, 2 * 200 + 600);
    EXPECT_EQ(log.data_samples, 2 * axGetVirtualPcmPlayedFrames());
}

TEST_F(WaveDeviceTest, DeviceFailuresAreReported)
{
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_OPEN);
    EXPECT_EQ(open("w", {1, 8, 400, 0}), 0);
    // The failed open left a driver behind, and the next open overwrites the pointer.
    axFreeAudioDriver(driver);
    driver = nullptr;

    axSetVirtualPcmFailures(0);
    ASSERT_EQ(open("w", {1, 8, 400, 0}), 1);
    std::vector<int16_t> data = ramp(200);
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_SUBMIT);
    // 200 samples fill exactly one buffer, so the submit happens, and fails, within this call.
    EXPECT_EQ(axWriteAudio(driver, data.data(), 200), -1);

    // A buffer the device failed on did not play: the next write and the
    // sync say so.
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_PLAY);
    axAdvanceVirtualPcm(AX_PCM_OUTPUT, 200);
    EXPECT_EQ(axWriteAudio(driver, data.data(), 200), -1);
    axSetVirtualPcmFailures(0);
    // The stop also clears the failure remembered from the lost buffer; the write after it
    // succeeds.
    ASSERT_EQ(axStopAudio(driver), 1);
    ASSERT_EQ(axWriteAudio(driver, data.data(), 200), 200);
    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_PLAY);
    auto syncing = std::async(std::launch::async, [&] { return axSyncAudio(driver); });
    EXPECT_EQ(playWhile(syncing, 200), 0);

    axSetVirtualPcmFailures(AX_VIRTUAL_FAIL_POSITION);
    int64_t value;
    EXPECT_EQ(axGetAudioOutputPosition(driver, &value), 0);
}

TEST_F(WaveDeviceTest, TheDeviceListOffersDefaultFirstAndVirtual)
{
    driver = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME);
    ASSERT_NE(driver, nullptr);
    int count = 0;
    ASSERT_EQ(axGetAudioDriverNumDevice(driver, &count), 1);
    ASSERT_GE(count, 2);
    char *first = xaxGetAudioDriverDeviceName(driver, 0);
    EXPECT_STREQ(first, "default");
    free(first);
    // The virtual device is last in the list, at count - 1, and the index just past the end is
    // refused.
    EXPECT_EQ(axSelectAudioDevice(driver, count - 1), 1);
    EXPECT_EQ(axSelectAudioDevice(driver, count), 0);
    // The selected virtual device opens.
    EXPECT_EQ(axOpenAudioDevice(driver, "w"), 1);
    EXPECT_EQ(axIsVirtualPcmOpen(AX_PCM_OUTPUT, nullptr), 1);
}

} // namespace

namespace {

TEST(WaveDeviceSettings, TheDeviceTakesAtMostSixteenBitsAndAtLeastTwoBuffers)
{
    AxAudioDriver *driver = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME);
    ASSERT_NE(driver, nullptr);
    // The first number is the code of the application's data, the second the width the device is
    // given. Anything wider than 16 bits is narrowed for the device, while data_samp_bit keeps the
    // application's code for the conversion.
    const int codes[][2] = {{8, 8}, {16, 16}, {24, 16}, {32, 16}, {33, 16}, {64, 16}};
    for (const auto &code : codes) {
        EXPECT_EQ(axSetAudioSampleBit(driver, code[0]), 1);
        EXPECT_EQ(driver->samp_bit, code[1]) << code[0];
        EXPECT_EQ(driver->data_samp_bit, code[0]);
    }
    EXPECT_EQ(axSetAudioNumBuffer(driver, 3), 1);
    EXPECT_EQ(driver->num_buffer, 3);
    // A ring of one buffer is raised to two and the call still succeeds, so the caller has to read
    // the field to learn the real number.
    EXPECT_EQ(axSetAudioNumBuffer(driver, 1), 1);
    EXPECT_EQ(driver->num_buffer, 2);
    // The call returns the requested types unchanged, but supported_call_type keeps only those the
    // device can deliver: of 7, the bit with value 2 is dropped and 5 remains.
    EXPECT_EQ(axSetAudioCallbackFunc(driver, 7, nullptr, nullptr), 7u);
    EXPECT_EQ(driver->supported_call_type, 5u);
    axFreeAudioDriver(driver);
}

} // namespace
