// The front end over the built-in driver on the virtual-clock device: one
// writer per direction, a position callback that stops the output, block
// mode recording, and our player writing exactly what it plays.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "audio/driver.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "audio/sound_player.h"
#include "base/memory.h"

namespace {

// Mono 16-bit buffers of 100 samples; four of them, two primed.
const int kBufferSamples = 100;

// Drives the built-in driver on a device whose clock moves only when told to. A blocking write,
// read or sync therefore needs another thread to advance the clock, or it would never return.
class DriverVirtual : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_driver_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
        // Clears what an earlier test left in the virtual device, since it is shared by the whole
        // process.
        axClearVirtualPcm();
        driver_ = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME "/virtual");
        ASSERT_NE(driver_, nullptr);
        ASSERT_EQ(axSetAudioNumBuffer(driver_, 4), 1);
        // The size is given in bytes: 100 samples of 2 bytes make 200.
        ASSERT_EQ(axSetAudioBufferSize(driver_, kBufferSamples * 2), 1);
    }
    void TearDown() override
    {
        axCloseAudioDevice(driver_);
        axFreeAudioDriver(driver_);
    }
    // Runs the call on a thread, moving the clock of the direction on while
    // it has not returned.
    template <typename F> auto whileTheClockRuns(int direction, F call)
    {
        // The launch policy matters: a deferred call would never start under wait_for, and the
        // loop below would not end.
        auto result = std::async(std::launch::async, call);
        while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            // The number of rounds depends on thread timing, so tests using this helper should not
            // expect an exact playing position.
            axAdvanceVirtualPcm(direction, kBufferSamples);
        }
        return result.get();
    }

    AxAudioDriver *driver_ = nullptr;
};

// "w" and "wo" are both output, so the second is refused while the first is open, but "r" is the
// other direction and may join it. One close ends both, after which writing can be opened again.
TEST_F(DriverVirtual, ASecondOpenOfADirectionIsRefused)
{
    ASSERT_EQ(axOpenAudioDevice(driver_, "w"), 1);
    EXPECT_EQ(axOpenAudioDevice(driver_, "w"), 0);
    EXPECT_EQ(axOpenAudioDevice(driver_, "wo"), 0);
    EXPECT_EQ(axOpenAudioDevice(driver_, "r"), 1);
    EXPECT_EQ(axOpenAudioDevice(driver_, "x"), 0);
    EXPECT_EQ(axCloseAudioDevice(driver_), 1);
    EXPECT_EQ(axOpenAudioDevice(driver_, "w"), 1);
}

TEST_F(DriverVirtual, TheBuiltInDriverListsItsDefaultDeviceFirst)
{
    char *first = xaxGetAudioDeviceName(nullptr, 0);
    EXPECT_STREQ(first, AX_WAVE_DEVICE_DRIVER_NAME "/default");
    axFree(first);
    first = xaxGetAudioDeviceName(AX_WAVE_DEVICE_DRIVER_NAME, 0);
    EXPECT_STREQ(first, "default");
    axFree(first);
    // The number of devices is not fixed, so this is just a lower bound.
    EXPECT_GE(axGetNumAudioDevice(AX_WAVE_DEVICE_DRIVER_NAME), 2);
}

// Shared between the test and the thread that runs the callback, hence the atomics.
struct Gate {
    std::atomic<int> allowed{0}; // position callbacks answered 1 before the 0s
    std::atomic<int> calls{0};
};

// Compares the count before this call: with allowed at 3, the calls that find 0, 1 and 2 answer 1,
// and the fourth finds 3 and answers 0.
int positionGate(AxAudioDriver *, uint32_t, void *, void *, void *user_data)
{
    auto *gate = static_cast<Gate *>(user_data);
    return gate->calls++ < gate->allowed ? 1 : 0;
}

// Ten buffers are offered. The fourth callback answers 0, so the write returns early with the 400
// samples queued so far, which is a short count and not an error.
TEST_F(DriverVirtual, APositionCallbackAnsweringZeroEndsTheWrite)
{
    Gate gate;
    gate.allowed = 3;
    axSetAudioCallbackFunc(driver_, AX_AUDIO_OUTPUT_POSITION_CALLBACK, positionGate, &gate);
    ASSERT_EQ(axOpenAudioDevice(driver_, "w"), 1);
    std::vector<int16_t> samples(10 * kBufferSamples, 7);
    int written =
        whileTheClockRuns(AX_PCM_OUTPUT, [&] { return axWriteAudio(driver_, samples.data(), 1000); });
    // The buffer of the callback that answered 0 was queued; nothing after it.
    EXPECT_EQ(written, 4 * kBufferSamples);
    EXPECT_EQ(gate.calls, 4);
    // In bytes: two primed buffers and four written ones, 6 times 100 samples of 2 bytes, make
    // 1200.
    EXPECT_EQ(axGetVirtualPcmSubmittedSize(), (2 + 4) * kBufferSamples * 2);
}

TEST_F(DriverVirtual, APositionCallbackAnsweringZeroEndsTheWait)
{
    Gate gate;
    // High enough that the write below is not cut short; the gate closes later.
    gate.allowed = 1000;
    axSetAudioCallbackFunc(driver_, AX_AUDIO_OUTPUT_POSITION_CALLBACK, positionGate, &gate);
    ASSERT_EQ(axOpenAudioDevice(driver_, "w"), 1);
    std::vector<int16_t> samples(2 * kBufferSamples, 7);
    ASSERT_EQ(axWriteAudio(driver_, samples.data(), 2 * kBufferSamples), 2 * kBufferSamples);
    // The two primed buffers and the two just written fill all four, so the sync has something to
    // wait for.
    ASSERT_EQ(axGetVirtualPcmQueued(AX_PCM_OUTPUT), 4);

    auto sync = std::async(std::launch::async, [&] { return axSyncAudio(driver_); });
    // With the clock at rest the sync must still be waiting after 50 ms; otherwise the end seen
    // below would prove nothing.
    EXPECT_EQ(sync.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // The gate must close before the clock moves, because the finished buffer brings the next
    // callback. An end by callback still counts as success, so the sync answers 1.
    gate.allowed = 0;
    axAdvanceVirtualPcm(AX_PCM_OUTPUT, kBufferSamples);
    EXPECT_EQ(sync.get(), 1);
    // The rest never played: the sync ended at the callback's word.
    EXPECT_LT(axGetVirtualPcmPlayedFrames(), 4 * kBufferSamples);
}

// In block mode a read returns what is there and does not wait for the full 1000 samples. With
// nothing recorded yet, it waits for one buffer.
TEST_F(DriverVirtual, BlockModeReadsWhatHasBeenRecorded)
{
    ASSERT_EQ(axSetAudioBlockingMode(driver_, 1), 1);
    ASSERT_EQ(axOpenAudioDevice(driver_, "r"), 1);
    std::vector<int16_t> got(1000);
    auto first = std::async(std::launch::async, [&] { return axReadAudio(driver_, got.data(), 1000); });
    // The read runs on another thread, so the clock may move only after the device has started.
    // Moving it earlier could let the time pass before there is a recording.
    ASSERT_EQ(axWaitVirtualPcmStarted(5000), 1);
    axAdvanceVirtualPcm(AX_PCM_INPUT, kBufferSamples);
    // Nothing was recorded when the read began: one buffer's worth.
    ASSERT_EQ(first.get(), kBufferSamples);
    // The device records a rising count, so the samples show their own position. The second read
    // must go on at 100, and a lost or repeated buffer would show at once.
    for (int i = 0; i < kBufferSamples; i++) ASSERT_EQ(got[i], i);

    // Three buffers fit into the four of the device, so nothing is lost although no read is
    // waiting meanwhile.
    axAdvanceVirtualPcm(AX_PCM_INPUT, 3 * kBufferSamples);
    ASSERT_EQ(axReadAudio(driver_, got.data(), 1000), 3 * kBufferSamples);
    for (int i = 0; i < 3 * kBufferSamples; i++) ASSERT_EQ(got[i], kBufferSamples + i);
    EXPECT_EQ(driver_->read_count, 4 * kBufferSamples);
}

// Returns the payload of the "data" chunk of a WAV file, or nothing when the file cannot be opened
// or has no such chunk. Leaving out the header lets files with different headers be compared by
// their samples.
std::vector<unsigned char> wavData(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    // Chunks begin after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. A
    // format chunk of 16 bytes at 12 puts the next chunk at 12 + 8 + 16 = 36, and its payload at
    // 44.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        // The size is little-endian. The top byte is widened to unsigned first, since shifting it
        // by 24 as an int could reach the sign bit.
        uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                        static_cast<uint32_t>(bytes[at + 7]) << 24;
        if (memcmp(&bytes[at], "data", 4) == 0)
            return {bytes.begin() + at + 8, bytes.begin() + at + 8 + size};
        // Chunks are padded to an even length, and the pad byte is not part of the size: a size of
        // 5 moves on by 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// Plays into a WAV file in a fresh directory. TearDown removes just the played file, so a test
// that makes others must delete them itself, or rmdir fails.
class PlayerToFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_driver_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
        const char *tmp = getenv("TMPDIR");
        dir_ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/player_XXXXXX";
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
        out_ = dir_ + "/played.wav";
    }
    void TearDown() override
    {
        unlink(out_.c_str());
        rmdir(dir_.c_str());
    }
    std::string dir_, out_;
};

const std::string kSource = AX_FIXTURE_DIR "/audio/wav_pcm16.wav";

TEST_F(PlayerToFile, OurPlayerWritesExactlyTheSamplesOfTheFile)
{
    // Nothing stands before the slash, so no driver is named; the part after it is the device,
    // here a file to write.
    std::string driver = "/file:" + out_;
    ASSERT_EQ(axPlaySoundFileThroughDriver(driver.c_str(), kSource.c_str(), nullptr), 1);
    std::vector<unsigned char> played = wavData(out_);
    // Two unreadable files would compare equal as two empty vectors, so the played data must be
    // shown to exist first.
    EXPECT_FALSE(played.empty());
    EXPECT_EQ(played, wavData(kSource));
}

TEST_F(PlayerToFile, HeaderlessSamplesPlayWithTheGivenFormat)
{
    std::vector<int16_t> samples;
    // A ramp that runs through most of the 16-bit range and wraps: 32752 at i = 1696 is followed
    // by -32747. Swapped bytes, lost samples or a change of level would break the comparison.
    for (int i = 0; i < 3000; i++) samples.push_back(static_cast<int16_t>(i * 37 - 30000));
    std::string raw = dir_ + "/samples.raw";
    FILE *fp = fopen(raw.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(samples.data(), 2, samples.size(), fp);
    fclose(fp);
    std::string driver = "/file:" + out_;
    EXPECT_EQ(axPlayRawSoundFileThroughDriver(driver.c_str(), raw.c_str(), 2, 11025, nullptr), 1);
    std::vector<unsigned char> played = wavData(out_);
    std::vector<unsigned char> expected(reinterpret_cast<unsigned char *>(samples.data()),
                                        reinterpret_cast<unsigned char *>(samples.data() + samples.size()));
    EXPECT_EQ(played, expected);

    // A stop flag that is already set makes the play answer 0, the same as a failure.
    std::atomic<bool> stop{true};
    EXPECT_EQ(axPlayRawSoundFileThroughDriver(driver.c_str(), raw.c_str(), 2, 11025, &stop), 0);
    unlink(raw.c_str());
}

// Opening a named pipe to read would wait for a writer that never comes.
TEST_F(PlayerToFile, HeaderlessSamplesFromANamedPipeAreRefusedAtOnce)
{
    std::string fifo = dir_ + "/samples.raw";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string driver = "/file:" + out_;
    // Runs on its own thread so that a hang shows as a timeout and not as a stuck test. Both get
    // and the destructor of a std::async future wait for the call to end, so a player caught in
    // the open has to be released before the test can go on.
    std::future<int> played = std::async(std::launch::async, [&] {
        return axPlayRawSoundFileThroughDriver(driver.c_str(), fifo.c_str(), 2, 11025, nullptr);
    });
    if (played.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        int writer = open(fifo.c_str(), O_WRONLY); // lets the waiting open return
        close(writer);
        ADD_FAILURE() << "the player waited for a writer of the named pipe";
    }
    EXPECT_EQ(played.get(), 0);
    unlink(fifo.c_str());
}

// Checks the built program from outside, through the shell. The single quotes keep paths with
// blanks in one argument, and a zero from system means that the program ran and exited with 0.
TEST_F(PlayerToFile, TheCommandLinePlayerWritesExactlyTheSamplesOfTheFile)
{
    std::string command =
        std::string("'") + AX_BUILD_DIR "/bin/orvane-play' --device 'file:" + out_ + "' '" + kSource + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(wavData(out_), wavData(kSource));

    // This run has its virtual device in a process of its own, out of reach of the clock calls
    // used above, so just the exit status is checked.
    command = std::string("'") + AX_BUILD_DIR "/bin/orvane-play' --device virtual '" + kSource + "'";
    EXPECT_EQ(system(command.c_str()), 0);
}

} // namespace
