// The WAV plug-ins as the application meets them: found on the plug-in
// search path and driven through the I/O plug-in host.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wav.h"
#include "base/memory.h"

namespace {

std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/audio/" + name; }

std::vector<unsigned char> fileBytes(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives the same empty vector as an empty file.
    if (fp == nullptr) return bytes;
    // An int rather than a char, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    return bytes;
}

// Gives each test its own temporary folder and keeps the plug-in search off the user's folders;
// the plug-ins are then found by the host and not loaded by the test.
class WavHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the plug-ins folder beside the test program: the user's
        // folders stay out of the search.
        setenv("AX_PLUGIN_PATH", "/nonexistent/ax_wav_test_plugins", 1);
        axSetPluginSearchPath(nullptr);
        const char *tmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp writes the final name over the six X
        // characters, so dir_ itself has to hold the template.
        dir_ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/wav_host_XXXXXX";
        ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    }
    void TearDown() override
    {
        // A test that writes nothing leaves no out.wav, and the failed unlink is ignored. rmdir
        // removes just an empty folder, so a test that creates a file of another name must delete
        // it itself.
        unlink(file("out.wav").c_str());
        rmdir(dir_.c_str());
    }
    std::string file(const char *name) const { return dir_ + "/" + name; }

    std::string dir_;
};

// Zeroes the format fields that axInitWaveInfo may have filled with defaults, so that the format a
// test finds after an open must have come from the file.
AxWaveInfo cleared()
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = 0;
    info.num_channel = 0;
    info.samp_rate = 0.0;
    return info;
}

TEST_F(WavHostTest, OpeningAWavFileFindsTheReader)
{
    AxWaveInfo info = cleared();
    AxSongInfo song;
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, fixture("wav_pcm24_info.wav").c_str(), "r",
                                        AX_DEVICE_TYPE_FILE, &info, &song, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    // The host reports success as 1 here, and error started at 0, so an untouched variable would
    // fail the check.
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(axGetPluginId(plugin), "wav");
    EXPECT_EQ(axIsInputPlugin(plugin), 1);
    EXPECT_STREQ(info.file_type, "wav");
    EXPECT_STREQ(info.file_desc, "Microsoft PCM");
    EXPECT_STREQ(info.file_filter, "*.wav");
    EXPECT_EQ(info.samp_bit, 24);
    EXPECT_EQ(info.num_channel, 1);
    EXPECT_EQ(info.samp_rate, 8000.0);
    EXPECT_EQ(info.length, 23);
    EXPECT_EQ(song.info_mask, AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_COMMENT_MASK);
    EXPECT_STREQ(song.title, "Odd");
    uint32_t mask = 0;
    EXPECT_EQ(axGetPluginSongInfoMask(plugin, &mask), 1);
    EXPECT_EQ(mask, AX_WAV_SONG_INFO_MASK);
    EXPECT_EQ(axCloseFilePlugin(plugin), 1);
}

TEST_F(WavHostTest, SeekingByPointsReadsTheFrameInStereo)
{
    AxWaveInfo info = cleared();
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, fixture("wav_float32.wav").c_str(), "r", AX_DEVICE_TYPE_FILE,
                                        &info, nullptr, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    // Code 33 marks 32-bit floating point samples, which keeps them apart from 32-bit integers
    // with code 32.
    EXPECT_EQ(info.samp_bit, 33);
    // The length counts samples over both channels: 48 samples are 24 stereo frames, numbered 0 to
    // 23.
    EXPECT_EQ(info.length, 48);
    std::vector<unsigned char> raw = fileBytes(fixture("wav_float32.raw"));
    const float *sox = reinterpret_cast<const float *>(raw.data());
    double frame[2];
    // A step into the file, one back to its start and one to the last frame, so a seek that only
    // moves forward would fail.
    for (int point : {7, 0, 23}) {
        SCOPED_TRACE(point);
        // The seek counts frames while the read counts samples: point 7 is followed by a read of 2
        // samples, which are numbers 14 and 15 of the raw file.
        ASSERT_EQ(axSeekPlugin(plugin, point), 1);
        ASSERT_EQ(axReadPlugin(plugin, frame, 2), 2);
        // The plug-in hands out 32-bit floats as doubles. Widening a float is exact, so the
        // comparison needs no tolerance.
        EXPECT_EQ(frame[0], sox[2 * point]);
        EXPECT_EQ(frame[1], sox[2 * point + 1]);
    }
    EXPECT_EQ(axGetPluginTotalLength(plugin), 48);
    EXPECT_EQ(axCloseFilePlugin(plugin), 1);
}

TEST_F(WavHostTest, AFileWrittenThroughTheHostReadsBack)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = 24;
    info.num_channel = 2;
    info.samp_rate = 44100.0;
    AxSongInfo song;
    axInitSongInfoV2(&song);
    song.info_mask = AX_SONG_TITLE_MASK | AX_SONG_COMMENT_MASK;
    strcpy(song.title, "Host");
    strcpy(song.comment, "written through the host");
    int error = 0;
    std::string path = file("out.wav");
    AxPlugin *out = axOpenFilePlugin(nullptr, path.c_str(), "w", AX_DEVICE_TYPE_FILE, &info, &song, nullptr,
                                     nullptr, &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(axGetPluginId(out), "wav");
    EXPECT_EQ(axIsOutputPlugin(out), 1);
    EXPECT_STREQ(info.file_desc, "Microsoft PCM");
    double samples[10];
    // Steps of 1/8 from -0.625 to 0.5, which 24-bit samples hold exactly; the values read back can
    // therefore be compared for equality.
    for (int i = 0; i < 10; i++) samples[i] = (i - 5) / 8.0;
    ASSERT_EQ(axWritePluginDouble(out, samples, 10), 10);
    // The close has to come before the file is opened again, since the writer finishes the file
    // there.
    EXPECT_EQ(axCloseFilePlugin(out), 1);

    AxWaveInfo back = cleared();
    AxSongInfo tags;
    AxPlugin *in = axOpenFilePlugin(nullptr, path.c_str(), "r", AX_DEVICE_TYPE_FILE, &back, &tags, nullptr,
                                    nullptr, &error);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(back.samp_bit, 24);
    EXPECT_EQ(back.num_channel, 2);
    EXPECT_EQ(back.samp_rate, 44100.0);
    EXPECT_EQ(back.length, 10);
    EXPECT_EQ(axEqSongInfoV2(&tags, &song), 1);
    double read[10];
    ASSERT_EQ(axReadPluginDouble(in, read, 10), 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(read[i], samples[i]) << i;
    EXPECT_EQ(axCloseFilePlugin(in), 1);
}

TEST_F(WavHostTest, ReaderAndWriterArePaired)
{
    // The returned name belongs to the caller, who releases it with axFree.
    char *related = xaxFindRelatedPluginFile("input_wav");
    ASSERT_NE(related, nullptr);
    EXPECT_NE(strstr(related, "output_wav"), nullptr);
    axFree(related);
    related = xaxFindRelatedPluginFile("output_wav");
    ASSERT_NE(related, nullptr);
    EXPECT_NE(strstr(related, "input_wav"), nullptr);
    axFree(related);

    int priority = 0;
    char *name = xaxFindSuitablePlugin(AX_DEVICE_TYPE_FILE, fixture("wav_ulaw.wav").c_str(), "r", &priority);
    ASSERT_NE(name, nullptr);
    EXPECT_NE(strstr(name, "input_wav"), nullptr);
    EXPECT_EQ(priority, 0);
    axFree(name);
    // The raw file holds samples without a WAV header, so no plug-in takes it. The result is null
    // and leaves nothing to free.
    name = xaxFindSuitablePlugin(AX_DEVICE_TYPE_FILE, fixture("wav_pcm16.raw").c_str(), "r", nullptr);
    EXPECT_EQ(name, nullptr);
}

} // namespace
