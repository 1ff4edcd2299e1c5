// The file device: what the driver plays lands in a WAV file, sample for
// sample, written under a temporary name and renamed at close.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "audio/driver.h"
#include "audio/pcm/pcm_port.h"
#include "audio/wav.h"

namespace {

// Plays known samples into a file in a fresh temporary folder, then reads the file back and
// compares header and data. The tests go either through the driver, set up by openDriver, or
// straight to a port, and both write to the same target path. They close the device before they
// open the target, because the file has its final name only then. listFolder serves the checks for
// left-over files as well as the cleanup after each test.
class FilePortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tmp = getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/pcm_file_XXXXXX";
        // A fatal failure here skips the test body but not TearDown. folder is still empty then,
        // so TearDown finds nothing to list or remove.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The space checks that everything after "file:" is taken as the path.
        target = folder + "/played sound.wav";
    }
    void TearDown() override
    {
        // unlink removes files only and rmdir needs an empty folder, so a test must not leave
        // subfolders here.
        for (const std::string &name : listFolder()) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    // Returns the names in the order readdir gives them, which is unspecified, so a comparison
    // with a fixed vector holds only for up to one file. A folder that cannot be opened gives an
    // empty list.
    std::vector<std::string> listFolder()
    {
        std::vector<std::string> names;
        DIR *dir = opendir(folder.c_str());
        if (dir == nullptr) return names;
        while (dirent *entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    // Creates and sets up the driver without opening the device. The caller opens it, closes it
    // and frees the driver; null means that it could not be created.
    AxAudioDriver *openDriver(int samp_bit, int num_channel, double samp_rate)
    {
        std::string name = std::string(AX_WAVE_DEVICE_DRIVER_NAME "/file:") + target;
        AxAudioDriver *driver = axCreateAudioDriver(name.c_str());
        if (driver == nullptr) return nullptr;
        axSetAudioSampleBit(driver, samp_bit);
        axSetAudioChannel(driver, num_channel);
        axSetAudioSampleRate(driver, samp_rate);
        axSetAudioNumBuffer(driver, 4);
        axSetAudioBufferSize(driver, 400);
        return driver;
    }

    std::string folder;
    std::string target;
};

TEST_F(FilePortTest, TheFileHoldsExactlyThePlayedSamples)
{
    struct Case {
        const char *name;
        int samp_bit;
        int num_channel;
        double samp_rate;
        // Counted over all channels: 2 * 777 samples are 777 stereo frames.
        int samples;
    };
    const Case cases[] = {
        {"16-bit stereo", 16, 2, 22050.0, 2 * 777},
        {"8-bit mono, odd length", 8, 1, 8000.0, 1001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An older file of that name is replaced.
        FILE *old = fopen(target.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        fputs("older contents", old);
        fclose(old);

        int samp_byte = c.samp_bit / 8;
        std::vector<uint8_t> data(static_cast<size_t>(c.samples) * samp_byte);
        // The bytes run 3, 10, 17 and so on modulo 256. As 7 is odd, they repeat only after 256
        // bytes, so lost, doubled or shifted data shows up in the comparison.
        for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7 + 3);
        AxAudioDriver *driver = openDriver(c.samp_bit, c.num_channel, c.samp_rate);
        ASSERT_NE(driver, nullptr);
        ASSERT_EQ(axOpenAudioDevice(driver, "w"), 1);
        // Two writes check that the data joins without a gap. In the stereo case the first one has
        // 777 samples and so ends in the middle of a frame; in the mono case 1001 splits into 500
        // and 501.
        int half = c.samples / 2;
        EXPECT_EQ(axWriteAudio(driver, data.data(), half), half);
        EXPECT_EQ(axWriteAudio(driver, data.data() + half * samp_byte, c.samples - half), c.samples - half);
        EXPECT_EQ(axSyncAudio(driver), 1);
        int64_t position = -1;
        EXPECT_EQ(axGetAudioOutputPosition(driver, &position), 1);
        EXPECT_EQ(axCloseAudioDevice(driver), 1);
        axFreeAudioDriver(driver);
        // Just the target may remain: a second name would be a temporary file left behind by the
        // close.
        EXPECT_EQ(listFolder(), std::vector<std::string>{"played sound.wav"});

        FILE *fp = fopen(target.c_str(), "rb");
        ASSERT_NE(fp, nullptr);
        AxWavHeader header;
        int64_t header_size = readWavHeader(&header, fp, 1, 0);
        // Besides the size, the test relies on the stream standing at the first sample after this
        // call, since the fread below does not seek.
        ASSERT_EQ(header_size, AX_WAV_PCM_HEADER_SIZE);
        EXPECT_EQ(header.format.format_tag, AX_WAVE_FORMAT_PCM);
        EXPECT_EQ(header.format.num_channel, c.num_channel);
        EXPECT_EQ(header.format.samp_rate, static_cast<uint32_t>(c.samp_rate));
        EXPECT_EQ(header.format.bits_per_sample, c.samp_bit);
        ASSERT_EQ(header.data_size, data.size());
        std::vector<uint8_t> stored(data.size());
        ASSERT_EQ(fread(stored.data(), 1, stored.size(), fp), stored.size());
        EXPECT_EQ(stored, data);
        // Only the pad byte of an odd-sized chunk follows.
        int rest = 0;
        while (fgetc(fp) != EOF) rest++;
        // The mono case has 1001 data bytes and so one pad byte; the stereo case has 3108 and
        // none.
        EXPECT_EQ(rest, static_cast<int>(data.size() % 2));
        fclose(fp);
    }
}

TEST_F(FilePortTest, FloatSamplesMakeAFloatFile)
{
    // 33 is the sample code for 32-bit float, not a bit count.
    AxPcmFormat format = {33, 1, 48000};
    std::string name = "file:" + target;
    std::promise<int32_t> written;
    // A lambda without captures converts to the plain function pointer that the port takes, so the
    // promise travels through user_data. A promise takes one value only, so this call-back serves
    // exactly one buffer.
    auto done = [](AxPcmPort *, AxPcmBuffer *buffer, void *user_data) {
        static_cast<std::promise<int32_t> *>(user_data)->set_value(buffer->status);
    };
    AxPcmPort *port = axOpenPcmPort(AX_PCM_OUTPUT, name.c_str(), &format, done, &written);
    ASSERT_NE(port, nullptr);
    float samples[3] = {0.5f, -1.0f, 0.25f};
    AxPcmBuffer buffer = {samples, sizeof(samples), sizeof(samples), 0, 0};
    ASSERT_EQ(axSubmitPcmBuffer(port, &buffer), 1);
    // Taking the future after the submit loses nothing: the promise keeps a value that was set
    // earlier.
    auto status = written.get_future();
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(status.get(), AX_PCM_DONE);
    int64_t frames = -1;
    EXPECT_EQ(axGetPcmPosition(port, &frames), 1);
    EXPECT_EQ(frames, 3);
    axClosePcmPort(port);

    FILE *fp = fopen(target.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    AxWavHeader header;
    EXPECT_EQ(readWavHeader(&header, fp, 1, 0), AX_WAV_FLOAT_HEADER_SIZE);
    EXPECT_EQ(axGetWaveFormatCodingTag(&header.format), AX_WAVE_FORMAT_IEEE_FLOAT);
    ASSERT_EQ(header.data_size, sizeof(samples));
    float stored[3];
    ASSERT_EQ(fread(stored, sizeof(float), 3, fp), 3u);
    // Compares the bits, so a conversion or rounding on the way to the file would show.
    EXPECT_EQ(memcmp(stored, samples, sizeof(samples)), 0);
    fclose(fp);
}

TEST_F(FilePortTest, AnUnwritableFolderOrRecordingFailsAndLeavesNothing)
{
    AxPcmFormat format = {16, 1, 8000};
    auto done = [](AxPcmPort *, AxPcmBuffer *, void *) {};
    // The missing folder lies inside the test folder, so the last check would also notice if the
    // open had created it.
    std::string missing = "file:" + folder + "/no such folder/x.wav";
    EXPECT_EQ(axOpenPcmPort(AX_PCM_OUTPUT, missing.c_str(), &format, done, nullptr), nullptr);
    std::string name = "file:" + target;
    EXPECT_EQ(axOpenPcmPort(AX_PCM_INPUT, name.c_str(), &format, done, nullptr), nullptr);
    // The prefix without a path is refused too.
    EXPECT_EQ(axOpenPcmPort(AX_PCM_OUTPUT, "file:", &format, done, nullptr), nullptr);
    EXPECT_TRUE(listFolder().empty());
}

// Programs started while a sound is being played into a file (a play
// command, a player) do not inherit the file being written.
TEST_F(FilePortTest, TheFileBeingWrittenIsClosedOnExec)
{
    AxPcmFormat format = {16, 1, 8000};
    auto done = [](AxPcmPort *, AxPcmBuffer *, void *) {};
    std::string name = "file:" + target;
    AxPcmPort *port = axOpenPcmPort(AX_PCM_OUTPUT, name.c_str(), &format, done, nullptr);
    ASSERT_NE(port, nullptr);
    int found = 0;
    // On Linux this folder has one symbolic link for each open descriptor of the process, named by
    // its number.
    DIR *fds = opendir("/proc/self/fd");
    ASSERT_NE(fds, nullptr);
    while (dirent *entry = readdir(fds)) {
        char link[4096];
        std::string path = std::string("/proc/self/fd/") + entry->d_name;
        // readlink adds no terminator, so one byte is kept free for it. The entries "." and ".."
        // are not links and fail here, which skips them.
        ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = '\0';
        // Matching by the folder finds the file whatever its temporary name is.
        if (strncmp(link, folder.c_str(), folder.size()) != 0) continue;
        found++;
        EXPECT_NE(fcntl(atoi(entry->d_name), F_GETFD) & FD_CLOEXEC, 0) << link;
    }
    closedir(fds);
    // Without this count the test would pass even if the loop had met no file of the folder.
    EXPECT_EQ(found, 1);
    axClosePcmPort(port);
}

} // namespace
