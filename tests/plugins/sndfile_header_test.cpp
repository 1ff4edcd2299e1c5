// Headers that libsndfile takes on trust or reads wrongly: AIFF rates that
// are no rates, sound data placed past the end of the file, and extensible
// W64 headers of float and G.711 samples. Each is opened as users open it,
// by claim through the host, and says what is wrong instead of reading as
// some other sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "tests/plugins/plugin_harness.h"

namespace {

std::vector<unsigned char> fromHex(const std::string &hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<unsigned char> bigEndian32(uint32_t value)
{
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// A copy of a fixture with bytes put at an offset from the start of the
// first chunk named (its id; "" for the file's start), cut to keep bytes
// when keep >= 0.
std::string changedCopy(const TempFolder &folder, const char *fixture, const std::string &chunk,
                        size_t offset, const std::vector<unsigned char> &bytes, long keep = -1)
{
    std::vector<unsigned char> data = fileBytes(fixturePath(fixture));
    size_t at = offset;
    if (!chunk.empty()) {
        const std::string text(data.begin(), data.end());
        at += text.find(chunk);
    }
    std::copy(bytes.begin(), bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    if (keep >= 0) data.resize(static_cast<size_t>(keep));
    const std::string path = folder.file((std::string("changed_") + (strrchr(fixture, '/') + 1)).c_str());
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr) return path;
    fwrite(data.data(), 1, data.size(), fp);
    fclose(fp);
    return path;
}

struct Opened {
    std::string cause; // "" when it opened
    double rate = 0;
    int code = 0;
    int64_t length = 0;
    std::vector<double> samples;
};

Opened openByClaim(const std::string &path)
{
    AxWaveInfo wave;
    axInitWaveInfo(&wave);
    int error = 1;
    Opened opened;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, path.c_str(), "r", 0, &wave, nullptr, nullptr, nullptr, &error);
    if (plugin == nullptr) {
        opened.cause = axGetFilePluginErrorText();
        return opened;
    }
    opened.rate = wave.samp_rate;
    opened.code = wave.samp_bit;
    opened.length = wave.length;
    opened.samples.resize(static_cast<size_t>(wave.length));
    const int n = axReadPluginDouble(plugin, opened.samples.data(), static_cast<int>(wave.length));
    opened.samples.resize(static_cast<size_t>(n > 0 ? n : 0));
    axCloseFilePlugin(plugin);
    return opened;
}

const char *const kAiffFixtures[] = {"plugins/short.aiff", "plugins/short.aifc"};

// The rate in COMM is an 80-bit float, 8 bytes into the chunk's data.
TEST(SndfileHeaders, AiffRateIsTakenAsTheHeaderStatesItAndNoRateIsRefusedByName)
{
    TempFolder folder;
    struct Case {
        const char *name;
        const char *extended; // the 80-bit value, big-endian
        const char *cause;    // "" when it opens
        double rate;
    };
    const Case cases[] = {
        {"zero", "00000000000000000000", "sampling rate 0 Hz: a file may have 1 to 2147483647 Hz", 0},
        {"infinity", "7FFF8000000000000000", "sampling rate inf Hz: a file may have 1 to 2147483647 Hz", 0},
        {"NaN", "7FFFC000000000000000", "sampling rate nan Hz: a file may have 1 to 2147483647 Hz", 0},
        {"half a hertz", "3FFE8000000000000000", "sampling rate 0.5 Hz: a file may have 1 to 2147483647 Hz",
         0},
        {"2^31", "401E8000000000000000", "sampling rate 2147483648 Hz: a file may have 1 to 2147483647 Hz",
         0},
        {"one hertz", "3FFF8000000000000000", "", 1},
        {"44100", "400EAC44000000000000", "", 44100},
        {"22254.545 (whole hertz)", "400DADDD1745D1745D17", "", 22254},
        {"1.5e9 (beyond the library's clamp)", "401DB2D05E0000000000", "", 1.5e9},
    };
    for (const char *fixture : kAiffFixtures) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << fixture << " rate " << c.name);
            const Opened opened = openByClaim(changedCopy(folder, fixture, "COMM", 16, fromHex(c.extended)));
            EXPECT_EQ(opened.cause, c.cause);
            if (c.cause[0] != '\0') continue;
            EXPECT_EQ(opened.rate, c.rate);
            EXPECT_EQ(opened.length, 16);
        }
    }
}

// AIFF keeps an offset to the data in SSND, 8 bytes into the chunk; AU
// keeps where its data begin at byte 4 of the file.
TEST(SndfileHeaders, SoundDataPastTheEndOfTheFileAreRefusedNotReadAsNoSamples)
{
    TempFolder folder;
    // Where the data of the fixtures begin.
    const long aiff_data = 54;
    const long au_data = 28;
    struct Case {
        const char *fixture;
        const char *chunk;
        size_t offset;
        uint32_t value;
        long keep; // bytes kept; -1 for all
        const char *cause;
        int64_t length = 0; // when it opens
    };
    const Case cases[] = {
        {"plugins/short.aiff", "SSND", 8, 1000, -1,
         "the sound data begin at byte 1054, past the end of the file (86 bytes)"},
        {"plugins/short.aifc", "SSND", 8, 1000, -1,
         "the sound data begin at byte 1086, past the end of the file (118 bytes)"},
        {"plugins/short.au", "", 4, 1000, -1,
         "the sound data begin at byte 1000, past the end of the file (60 bytes)"},
        {"plugins/short.aiff", "SSND", 8, 0, aiff_data,
         "the file ends before the sound data its header states: cut short"},
        {"plugins/short.au", "", 4, au_data, au_data,
         "the file ends before the sound data its header states: cut short"},
        {"plugins/short.aiff", "SSND", 8, 0, aiff_data + 1,
         "the file ends before the sound data its header states: cut short"},
        // Cut inside the data: what is there is read, as the WAV reader and
        // sox read it.
        {"plugins/short.aiff", "SSND", 8, 0, aiff_data + 10, "", 5},
        {"plugins/short.au", "", 4, au_data, au_data + 10, "", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fixture << " offset " << c.value << " kept " << c.keep);
        const Opened opened =
            openByClaim(changedCopy(folder, c.fixture, c.chunk, c.offset, bigEndian32(c.value), c.keep));
        EXPECT_EQ(opened.cause, c.cause);
        if (c.cause[0] == '\0') {
            EXPECT_EQ(opened.length, c.length);
        }
    }
}

// ffmpeg writes float samples with an extensible header; they read back as
// the very floats it was given, in W64 as in WAV.
TEST(SndfileHeaders, ExtensibleFloatFilesReadAsTheirFloats)
{
    const std::vector<unsigned char> bytes = fileBytes(fixturePath("plugins/float_source.f32"));
    std::vector<float> source(bytes.size() / sizeof(float));
    memcpy(source.data(), bytes.data(), source.size() * sizeof(float));
    ASSERT_EQ(source.size(), 48u);
    struct Case {
        const char *fixture;
        int code;
    };
    for (const Case &c : {Case{"plugins/float32.w64", 33}, Case{"plugins/float64.w64", 64},
                          Case{"plugins/float32.wav", 33}, Case{"plugins/float64.wav", 64}}) {
        SCOPED_TRACE(c.fixture);
        const Opened opened = openByClaim(fixturePath(c.fixture));
        ASSERT_EQ(opened.cause, "");
        EXPECT_EQ(opened.code, c.code);
        EXPECT_EQ(opened.rate, 8000.0);
        ASSERT_EQ(opened.samples.size(), source.size());
        for (size_t i = 0; i < source.size(); i++) EXPECT_EQ(opened.samples[i], source[i]) << i;
    }
}

// ffmpeg gives G.711 data of more than two channels an extensible header;
// they decode as ffmpeg decodes them.
TEST(SndfileHeaders, ExtensibleG711FilesDecodeAsG711)
{
    for (const char *name : {"plugins/mulaw6", "plugins/alaw6"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = fileBytes(fixturePath((std::string(name) + ".s16").c_str()));
        std::vector<int16_t> decoded(bytes.size() / 2);
        memcpy(decoded.data(), bytes.data(), decoded.size() * 2);
        ASSERT_EQ(decoded.size(), 16u * 6);
        const Opened opened = openByClaim(fixturePath((std::string(name) + ".w64").c_str()));
        ASSERT_EQ(opened.cause, "");
        EXPECT_EQ(opened.code, 16);
        ASSERT_EQ(opened.samples.size(), decoded.size());
        // The host hands 16-bit samples on at full scale 1.
        for (size_t i = 0; i < decoded.size(); i++) EXPECT_EQ(opened.samples[i] * 32768, decoded[i]) << i;
    }
}

} // namespace
