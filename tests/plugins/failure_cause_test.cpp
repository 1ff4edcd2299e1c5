// Failures that say why: the cause that the host keeps for an opening, a
// read, a write or a close that failed, for the files users actually meet.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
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
    };
    const Case cases[] = {
        {"missing.wav", "r", "No such file or directory"},
        {"folder.wav", "r", "it is a folder, not a file"},
        {"empty.wav", "r", "the file is empty"},
        {"header.wav", "r", "damaged WAV header: Fmt chunk is cut short."},
        {"rate0.wav", "r", "sampling rate 0 Hz: a file may have 1 to 2147483647 Hz"},
        {"ratemax.wav", "r", "sampling rate 4294967295 Hz: a file may have 1 to 2147483647 Hz"},
        {"wide.wav", "r", "65535 channels: a file may have 1 to 1024"},
        {"noise.bin", "r", "no plug-in knows the format of the file"},
        {"out.qqq", "w", "no plug-in writes files with the suffix \".qqq\""},
        {"no/such/folder.wav", "w", "No such file or directory"},
        {"folder.wav", "w", "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(openCause(folder.file(c.file), c.mode), c.cause);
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
