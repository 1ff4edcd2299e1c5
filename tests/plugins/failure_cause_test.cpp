// Failures that say why: the cause that the host keeps for an opening, a
// read, a write or a close that failed, for the files users actually meet.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wav.h"
#include "base/replace_file.h"
#include "tests/plugins/plugin_harness.h"

namespace {

void writeBytes(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
}

void put16(std::string *out, uint32_t v)
{
    for (int i = 0; i < 2; i++) *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put32(std::string *out, uint32_t v)
{
    for (int i = 0; i < 4; i++) *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A PCM WAV file of 8-bit samples with the given header fields and data.
std::string wavFile(uint32_t channels, uint32_t rate, const std::string &data)
{
    std::string out = "RIFF";
    put32(&out, 36 + static_cast<uint32_t>(data.size()));
    out += "WAVEfmt ";
    put32(&out, 16);
    put16(&out, 1);
    put16(&out, channels);
    put32(&out, rate);
    put32(&out, rate * channels);
    put16(&out, channels);
    put16(&out, 8);
    out += "data";
    put32(&out, static_cast<uint32_t>(data.size()));
    return out + data;
}

std::string openCause(const std::string &path, const char *mode)
{
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    if (mode[0] == 'w') {
        wave.samp_bit = 16;
        wave.num_channel = 1;
        wave.samp_rate = 8000;
    }
    int error = 1;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, path.c_str(), mode, 0, &wave, nullptr, nullptr, nullptr, &error);
    if (plugin != nullptr) {
        axCloseFilePlugin(plugin);
        return "opened";
    }
    return axGetFilePluginErrorText();
}

TEST(FailureCause, EachKindOfUnopenableFileHasItsOwnCause)
{
    TempFolder folder;
    writeBytes(folder.file("empty.wav"), "");
    writeBytes(folder.file("header.wav"), wavFile(1, 8000, "").substr(0, 20));
    writeBytes(folder.file("rate0.wav"), wavFile(1, 0, std::string(8, '\x80')));
    writeBytes(folder.file("ratemax.wav"), wavFile(1, 0xFFFFFFFFu, std::string(8, '\x80')));
    writeBytes(folder.file("wide.wav"), wavFile(0xFFFF, 8000, ""));
    writeBytes(folder.file("noise.bin"), std::string(100, '\x01'));
    mkdir(folder.file("folder.wav").c_str(), 0755);
    struct Case {
        const char *file;
        const char *mode;
        const char *cause;
        int unknown_format = 0;
    };
    const Case cases[] = {
        {"missing.wav", "r", "No such file or directory"},
        {"folder.wav", "r", "it is a folder, not a file"},
        {"empty.wav", "r", "the file is empty", 1},
        {"header.wav", "r", "damaged WAV header: Fmt chunk is cut short."},
        {"rate0.wav", "r", "sampling rate 0 Hz: a file may have 1 to 2147483647 Hz"},
        {"ratemax.wav", "r", "sampling rate 4294967295 Hz: a file may have 1 to 2147483647 Hz"},
        {"wide.wav", "r", "65535 channels: a file may have 1 to 1024"},
        {"noise.bin", "r", "no plug-in knows the format of the file", 1},
        {"out.qqq", "w", "no plug-in writes files with the suffix \".qqq\""},
        {"no/such/folder.wav", "w", "No such file or directory"},
        {"folder.wav", "w", "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(openCause(folder.file(c.file), c.mode), c.cause);
        // Only a readable file of unknown format may be read in a raw format.
        EXPECT_EQ(axIsFilePluginFormatUnknown(), c.unknown_format);
    }
}

// Runs open on another thread with a deadline. A reader left waiting on the
// named pipe at fifo is let go by writers coming and going, so that the
// test ends either way.
template <typename Open> auto openInTime(const std::string &fifo, Open open, bool *in_time)
{
    auto opening = std::async(std::launch::async, open);
    *in_time = opening.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (opening.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    return opening.get();
}

struct OpenResult {
    int error = 1;
    std::string cause;
    int64_t length = -1; // when opened
};

// Opens to read: by claim (plugin NULL), or by name with a raw format.
OpenResult openToRead(const std::string &path, const char *plugin)
{
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    if (plugin != nullptr) {
        snprintf(wave.file_type, sizeof wave.file_type, "little");
        wave.samp_bit = 16;
        wave.num_channel = 1;
        wave.samp_rate = 8000;
    }
    OpenResult result;
    AxPlugin *in =
        axOpenFilePlugin(plugin, path.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &result.error);
    if (in == nullptr) {
        result.cause = axGetFilePluginErrorText();
        return result;
    }
    result.length = wave.length;
    axCloseFilePlugin(in);
    return result;
}

// Only a regular file is read as a sound file: a named pipe (also behind a
// link), a device or a folder is refused at once, by claim and by name, as
// a file no plug-in takes, and says what it is. Nothing waits for a writer.
TEST(FailureCause, OnlyARegularFileIsReadAndNothingWaitsForAWriter)
{
    TempFolder folder;
    const std::string fifo = folder.file("pipe.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink(fifo.c_str(), folder.file("link.wav").c_str()), 0);
    ASSERT_EQ(mkdir(folder.file("folder.wav").c_str(), 0700), 0);
    writeBytes(folder.file("empty.wav"), "");
    const char *const pipe_cause = "it is a named pipe, not a sound file";
    struct Case {
        std::string path;
        const char *claimed_cause; // opened by claim
        const char *raw_cause;     // opened by name; NULL: it opens
    };
    const Case cases[] = {
        {fifo, pipe_cause, pipe_cause},
        {folder.file("link.wav"), pipe_cause, pipe_cause},
        {"/dev/null", "it is a character device, not a sound file",
         "it is a character device, not a sound file"},
        {folder.file("folder.wav"), "it is a folder, not a file", "it is a folder, not a file"},
        {folder.file("empty.wav"), "the file is empty", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        bool in_time = false;
        OpenResult claimed = openInTime(
            fifo, [&] { return openToRead(c.path, nullptr); }, &in_time);
        EXPECT_TRUE(in_time);
        EXPECT_EQ(claimed.error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
        EXPECT_EQ(claimed.cause, c.claimed_cause);

        OpenResult raw = openInTime(
            fifo, [&] { return openToRead(c.path, "input_raw"); }, &in_time);
        EXPECT_TRUE(in_time);
        if (c.raw_cause == nullptr) {
            EXPECT_EQ(raw.error, 1);
            EXPECT_EQ(raw.length, 0);
        } else {
            EXPECT_EQ(raw.error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
            EXPECT_EQ(raw.cause, c.raw_cause);
        }

        EXPECT_EQ(openInTime(
                      fifo, [&] { return axIsWavFile(c.path.c_str()); }, &in_time),
                  0);
        EXPECT_TRUE(in_time);
    }
    // The raw and text readers on their own refuse a named pipe without
    // waiting too.
    for (const auto &[name, type] : {std::pair{"input_raw", "little"}, {"input_text", "text"}}) {
        SCOPED_TRACE(name);
        DirectPlugin reader(name);
        ASSERT_TRUE(reader.ok());
        ASSERT_EQ(reader.configure(type, 16, 1, 8000), 1);
        bool in_time = false;
        EXPECT_EQ(openInTime(
                      fifo, [&] { return reader.open(fifo, "r"); }, &in_time),
                  0);
        EXPECT_TRUE(in_time);
    }
}

// A full disk: every writer says so and leaves the old file in place.
TEST(FailureCause, FullDiskIsNamedByEveryWriterAndKeepsTheOldFile)
{
    TempFolder folder;
    for (const char *name : {"out.wav", "out.raw", "out.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        writeBytes(path, "old");
        AxWaveInfo wave;
        axInitWaveInfo(&wave);
        wave.samp_bit = 16;
        wave.num_channel = 1;
        wave.samp_rate = 8000;
        int error = 1;
        AxPlugin *out =
            axOpenFilePlugin(nullptr, path.c_str(), "w", 0, &wave, nullptr, nullptr, nullptr, &error);
        ASSERT_NE(out, nullptr);
        axSetReplaceFileWriteFailure(1000, ENOSPC);
        std::vector<int16_t> samples(100000, 1000);
        const bool written = axWritePlugin(out, samples.data(), static_cast<int>(samples.size())) ==
                             static_cast<int>(samples.size());
        const bool closed = axCloseFilePlugin(out) == 1;
        axSetReplaceFileWriteFailure(-1, 0);
        EXPECT_FALSE(written && closed);
        EXPECT_STREQ(axGetFilePluginErrorText(), strerror(ENOSPC));
        const std::vector<unsigned char> bytes = fileBytes(path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
    }
}

// Reads the whole file through the host: the samples read, or -1 when a
// read failed (its cause in *cause).
int64_t readThrough(const std::string &path, int64_t *stated, std::string *cause)
{
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    int error = 1;
    AxPlugin *in = axOpenFilePlugin(nullptr, path.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error);
    if (in == nullptr) {
        *cause = axGetFilePluginErrorText();
        return -1;
    }
    *stated = wave.length;
    std::vector<double> buffer(8192);
    int64_t total = 0;
    int n;
    while ((n = axReadPluginDouble(in, buffer.data(), static_cast<int>(buffer.size()))) > 0) total += n;
    if (n < 0) *cause = axGetPluginErrorText(in);
    axCloseFilePlugin(in);
    return n < 0 ? -1 : total;
}

// A decoder stops at damage as at the end of the data: a cut or damaged
// FLAC fails instead of reading as a shorter sound, and a header that
// leaves the length out gets it counted.
TEST(FailureCause, DamagedFlacFailsAndAnUnstatedLengthIsCounted)
{
    TempFolder folder;
    const std::vector<unsigned char> flac = fileBytes(fixturePath("plugins/stereo24.flac"));
    ASSERT_GT(flac.size(), 4000u);
    std::string bytes(flac.begin(), flac.end());
    int64_t stated = 0;
    std::string cause;
    ASSERT_EQ(readThrough(fixturePath("plugins/stereo24.flac"), &stated, &cause), 2205 * 2);

    writeBytes(folder.file("half.flac"), bytes.substr(0, bytes.size() / 2));
    writeBytes(folder.file("noise.flac"),
               bytes.substr(0, bytes.size() / 2) + std::string(bytes.size() / 2, '\x5a'));
    for (const char *name : {"half.flac", "noise.flac"}) {
        SCOPED_TRACE(name);
        cause.clear();
        EXPECT_EQ(readThrough(folder.file(name), &stated, &cause), -1);
        EXPECT_NE(cause, "");
    }

    // The total sample count: the low 36 bits of STREAMINFO bytes 10..17.
    std::string unstated = bytes;
    unstated[8 + 13] = static_cast<char>(unstated[8 + 13] & 0xF0);
    for (int i = 14; i < 18; i++) unstated[8 + i] = 0;
    writeBytes(folder.file("unstated.flac"), unstated);
    EXPECT_EQ(readThrough(folder.file("unstated.flac"), &stated, &cause), 2205 * 2);
    EXPECT_EQ(stated, 2205 * 2);
}

} // namespace
