// ALSA: a smoke test on the "null" device, which alsa-lib always defines,
// and the failure of a device that does not exist.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "audio/driver.h"
#include "audio/pcm/pcm_port.h"
#include "base/debug.h"

namespace {

// alsa-lib reads ~/.asoundrc: every test of this program that reaches ALSA
// (the device list does) gets a private, empty home instead of the user's.
class PrivateHome : public ::testing::Environment {
public:
    // The folder is made before any test runs, so the three variables are in place when a test
    // first reaches ALSA. If mkdtemp fails, the method returns early and the environment stays as
    // it was.
    void SetUp() override
    {
        // A TMPDIR that is set but empty counts as unset; otherwise the template would start at
        // the root folder.
        const char *tmp = getenv("TMPDIR");
        folder = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/ax-audio-home-XXXXXX";
        // mkdtemp writes the generated name over the X characters in place, so folder must hold
        // the whole template first and holds the real path afterwards.
        if (mkdtemp(folder.data()) == nullptr) return;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    }
    // The plug-in loader keeps its records in the cache folder inside it.
    void TearDown() override
    {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the run.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    std::string folder;
};

// The initializer runs before main, which registers the environment in time for RUN_ALL_TESTS.
// GoogleTest takes ownership of the object and deletes it.
const ::testing::Environment *const private_home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct DoneCount {
    std::mutex lock; // guards done and statuses
    std::condition_variable changed;
    int done = 0;
    std::vector<int32_t> statuses;
};

// Dereferences user_data, so a port opened with a null one must not get a buffer.
void countDone(AxPcmPort *, AxPcmBuffer *buffer, void *user_data)
{
    auto *count = static_cast<DoneCount *>(user_data);
    std::lock_guard<std::mutex> hold(count->lock);
    count->done++;
    count->statuses.push_back(buffer->status);
    count->changed.notify_all();
}

TEST(AlsaPort, TheNullDevicePlaysEveryBuffer)
{
    DoneCount count;
    AxPcmFormat format = {16, 2, 44100};
    AxPcmPort *port = axOpenPcmPort(AX_PCM_OUTPUT, "null", &format, countDone, &count);
    if (port == nullptr) GTEST_SKIP() << "alsa-lib cannot open its \"null\" PCM device here";

    // 441 stereo frames are 882 samples, or 1764 bytes: 10 ms at 44100 Hz. All three buffers point
    // to this one block.
    std::vector<int16_t> samples(2 * 441, 1000);
    // Sized once, so that the addresses given to the port stay put.
    std::vector<AxPcmBuffer> buffers(3);
    for (int i = 0; i < 3; i++) {
        int32_t bytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
        buffers[i] = AxPcmBuffer{samples.data(), bytes, bytes, 0, i};
        ASSERT_EQ(axSubmitPcmBuffer(port, &buffers[i]), 1);
    }
    {
        std::unique_lock<std::mutex> hold(count.lock);
        // The predicate also covers buffers that were done before the wait began, and the time
        // limit turns a lost buffer into a failure instead of a hang.
        ASSERT_TRUE(count.changed.wait_for(hold, std::chrono::seconds(10), [&] { return count.done == 3; }));
        EXPECT_EQ(count.statuses, std::vector<int32_t>(3, AX_PCM_DONE));
    }
    int64_t frames = -1;
    EXPECT_EQ(axGetPcmPosition(port, &frames), 1);
    // The position counts frames, not samples: 1323 here, where the three buffers hold 2646
    // samples.
    EXPECT_EQ(frames, 3 * 441);
    EXPECT_EQ(axResetPcmPort(port), 1);
    axClosePcmPort(port);
}

TEST(AlsaPort, TheDriverOpensWritesSyncsAndClosesTheNullDevice)
{
    AxPcmFormat format = {16, 1, 8000};
    AxPcmPort *probe = axOpenPcmPort(AX_PCM_OUTPUT, "null", &format, countDone, nullptr);
    if (probe == nullptr) GTEST_SKIP() << "alsa-lib cannot open its \"null\" PCM device here";
    // The probe only decides whether to skip, and is closed before the driver opens the same
    // device.
    axClosePcmPort(probe);

    AxAudioDriver *driver = axCreateAudioDriver(AX_WAVE_DEVICE_DRIVER_NAME "/null");
    ASSERT_NE(driver, nullptr);
    axSetAudioBufferSize(driver, 1600);
    axSetAudioNumBuffer(driver, 8);
    ASSERT_EQ(axOpenAudioDevice(driver, "w"), 1);
    std::vector<int16_t> samples(8000, -1234);
    EXPECT_EQ(axWriteAudio(driver, samples.data(), 8000), 8000);
    EXPECT_EQ(axSyncAudio(driver), 1);
    EXPECT_EQ(axStopAudio(driver), 1);
    EXPECT_EQ(axCloseAudioDevice(driver), 1);
    axFreeAudioDriver(driver);
}

TEST(AlsaPort, AnUnknownDeviceFailsWithAClearMessageAndNoRawAlsaText)
{
    // The capture redirects the descriptor below stderr, so messages that go through this stream
    // land in the captured text.
    axSetStdFiles(stdin, stdout, stderr);
    AxPcmFormat format = {16, 1, 8000};
    testing::internal::CaptureStderr();
    AxPcmPort *port = axOpenPcmPort(AX_PCM_OUTPUT, "no_such_pcm_device", &format, countDone, nullptr);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(port, nullptr);
    // After the expected failure this passes null, so the test also covers closing a port that was
    // never opened.
    axClosePcmPort(port);
    EXPECT_NE(printed.find("can't open sound device \"no_such_pcm_device\""), std::string::npos) << printed;
    // alsa-lib's default error handler starts its lines on stderr with this text.
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

} // namespace
