// Opening documents: through the plug-in that claims the file, through the
// raw and text readers in the format of the settings, temporary versions,
// files that cannot tell their length, and the default label files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "app/wave/open_wave.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "audio/io_plugin.h"
#include "audio/wav.h"
#include "base/memory.h"
#include "tests/app/wave_harness.h"

namespace {

// All samples of a version, read through its plug-in as the engine does.
template <typename T> std::vector<T> readAll(OvWaveRec *wave)
{
    // The 16 spare values leave room for a reader that delivers more than the stated length, so
    // the surplus shows up in the comparison instead of being cut off. For 1103 points of 2
    // channels and order 1 the room is 2206 + 16 = 2222 values.
    std::vector<T> values(static_cast<size_t>(wave->total_length * wave->num_channel * wave->num_order) + 16);
    AxPlugin *plugin = ovOpenWave(wave, "r");
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr) return {};
    // The count is in samples of type T, not bytes or points, so T must be the type the plug-in
    // delivers for this version: int16_t for 16-bit data, double for doubles.
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    // Shrinking to the count read makes a short read visible as a shorter vector; an error or an
    // immediate end gives an empty one.
    values.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return values;
}

// Reinterprets the bytes of a fixture as values of T in the byte order of the machine. Bytes at
// the end that do not fill a whole T are dropped by the division.
template <typename T> std::vector<T> fixtureValues(const std::string &name)
{
    std::vector<unsigned char> bytes = fileBytes(appFixture(name));
    std::vector<T> values(bytes.size() / sizeof(T));
    memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

using OpenWaveTest = WaveHarness;

TEST_F(OpenWaveTest, AWavFileTakesItsFormatFromTheFileNotFromTheSettings)
{
    int error = 0;
    // Each setting passed here contradicts the file: 8 bits against 16, 1 channel against 2, 8000
    // Hz against 22050. A setting that leaked into the wave would fail one of the checks below.
    OvWaveRec *wave = keep(
        ovGetOrigWave(&state, appFixture("open_stereo.wav").c_str(), "big", 8, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->num_channel, 2);
    EXPECT_EQ(wave->samp_bit, 16);
    EXPECT_EQ(wave->samp_rate, 22050.0);
    // Lengths count points, one sample of each channel together, so these 1103 points are 2206
    // values in readAll.
    EXPECT_EQ(wave->total_length, 1103);
    EXPECT_EQ(wave->orig_flag, 1);
    EXPECT_STREQ(wave->file_type, "Microsoft PCM");
    EXPECT_EQ(static_cast<uint32_t>(wave->song_info_mask), static_cast<uint32_t>(AX_WAV_SONG_INFO_MASK));
    EXPECT_EQ(readAll<int16_t>(wave), fixtureValues<int16_t>("open_stereo.raw"));
}

// Readers of WAV files hand their stream blocks on to the next readers:
// readers open at once, of two files, each opened after others closed,
// read in small pieces that the blocks serve, and a seek back, each read
// their own file's samples.
TEST_F(OpenWaveTest, WavReadersThatFollowEachOtherReadTheirOwnSamples)
{
    int error = 0;
    OvWaveRec *first = keep(
        ovGetOrigWave(&state, appFixture("open_stereo.wav").c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error));
    const std::string other_path = input("other.wav");
    std::vector<int16_t> other_values(4000);
    // The cast keeps the low 16 bits, so the ramp wraps: index 0 gives -20000 and index 3999 gives
    // -3109. As 37 is odd, no value occurs twice among the 4000, and samples from a wrong place in
    // the file cannot pass for the right ones.
    for (size_t i = 0; i < other_values.size(); i++) other_values[i] = static_cast<int16_t>(i * 37 - 20000);
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = 16;
    info.num_channel = 2;
    info.samp_rate = 8000.0;
    AxPlugin *writer = axOpenFilePlugin("output_wav", other_path.c_str(), "w", AX_DEVICE_TYPE_FILE, &info,
                                        nullptr, nullptr, nullptr, &error);
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(axWritePlugin(writer, other_values.data(), static_cast<int>(other_values.size())), 4000);
    // The writer is closed before the file is opened for reading, so that the reader finds a
    // finished file. The 4000 values make 2000 stereo points.
    ASSERT_EQ(axCloseFilePlugin(writer), 1);
    OvWaveRec *other = keep(ovGetOrigWave(&state, other_path.c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    const std::vector<int16_t> first_values = fixtureValues<int16_t>("open_stereo.raw");
    // Pieces of 7 samples, so that the stream's block serves the reads.
    const auto readInPieces = [](AxPlugin *plugin, size_t count) {
        std::vector<int16_t> values(count);
        size_t done = 0;
        while (done < count) {
            // The last piece is cut to what is left: 1000 samples are read as 142 pieces of 7 and
            // one of 6. With two channels an odd piece ends in the middle of a point, so the reads
            // also cross point boundaries.
            const int n = axReadPlugin(plugin, values.data() + done,
                                       static_cast<int>(std::min<size_t>(7, count - done)));
            // An end or an error stops the loop, which would otherwise never finish; the caller
            // then sees a vector shorter than it asked for.
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        values.resize(done);
        return values;
    };
    // Repeating the sequence lets the readers of a later round follow those closed in the round
    // before.
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        AxPlugin *a = ovOpenWave(first, "r");
        AxPlugin *b = ovOpenWave(other, "r");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Reader a stops after 1000 of its file's samples and is closed with the rest unread.
        // Reader c is then opened on the same file while b, opened earlier on the other file, has
        // not read yet; leftovers of a in either would show in the comparisons.
        const std::vector<int16_t> a_head = readInPieces(a, 1000);
        EXPECT_TRUE(std::equal(a_head.begin(), a_head.end(), first_values.begin()));
        axCloseFilePlugin(a);
        AxPlugin *c = ovOpenWave(first, "r");
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(readInPieces(b, other_values.size()), other_values);
        EXPECT_EQ(readInPieces(c, first_values.size()), first_values);
        // Seeking counts points and reading counts samples: point 100 of a stereo file is sample
        // 200, where the comparison starts.
        ASSERT_EQ(axSeekPlugin(c, 100), 1);
        const std::vector<int16_t> again = readInPieces(c, 50);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), first_values.begin() + 200));
        axCloseFilePlugin(b);
        axCloseFilePlugin(c);
    }
    EXPECT_EQ(readAll<int16_t>(first), first_values);
    EXPECT_EQ(readAll<int16_t>(other), other_values);
}

// The 44-byte header of a 16-bit PCM WAV file with the given channels and
// no data, as a damaged or hostile file may state it.
std::vector<unsigned char> emptyWavHeader(uint16_t channels)
{
    std::vector<unsigned char> bytes;
    // Appends the lowest size bytes of value, lowest byte first, as WAV files store numbers:
    // put(36, 4) gives 24 00 00 00 in hex. Higher bytes are dropped silently.
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; i++) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    auto tag = [&bytes](const char *text) { bytes.insert(bytes.end(), text, text + 4); };
    const uint32_t rate = 8000;
    tag("RIFF");
    // The RIFF size counts what follows its own field: 44 bytes of header less the first 8, with
    // no data, is 36.
    put(36, 4);
    tag("WAVE");
    tag("fmt ");
    // The format fields that follow take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    put(16, 4);
    put(1, 2); // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    // Bytes per point, in a field of two bytes: from 32768 channels on the product no longer fits
    // and put would keep only its low part.
    put(channels * 2u, 2);
    put(16, 2);
    tag("data");
    put(0, 4);
    return bytes;
}

// The block buffers are made before the length is known: a file that
// claims many channels and holds nothing must not make them grow with the
// channel count (16 MiB each here at the default length).
TEST_F(OpenWaveTest, AWideFileWithoutDataKeepsItsBlockBuffersSmall)
{
    const std::string path = input("wide.wav");
    writeValues(path, emptyWavHeader(AX_WAVE_MAX_NUM_CHANNEL));
    int error = 0;
    OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr) << error;
    // The claimed channel count has to survive the open, so the buffers below are kept small
    // without reducing the number of channels.
    EXPECT_EQ(wave->num_channel, AX_WAVE_MAX_NUM_CHANNEL);
    EXPECT_EQ(wave->total_length, 0);
    EXPECT_LE(wave->buf_alloc_size, int64_t{1} << 20);
    EXPECT_LE(wave->readbuf_size, int64_t{1} << 20);
}

TEST_F(OpenWaveTest, AFloatWavFileIsShownAsDoubles)
{
    int error = 0;
    const std::string path = std::string(AX_FIXTURE_DIR) + "/audio/wav_float32.wav";
    OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->samp_bit, 33);
    EXPECT_EQ(wave->doubles_flag, 1);
    ASSERT_EQ(wave->total_length, 24);
    // Reading the whole wave fills data and the extremes min_d and max_d, so it has to come before
    // the checks below. It returns points, while the raw file holds 24 * 2 = 48 floats.
    ASSERT_EQ(ovReadWholeThinWave(wave), 24);
    const std::vector<unsigned char> raw = fileBytes(std::string(AX_FIXTURE_DIR) + "/audio/wav_float32.raw");
    std::vector<float> sox(raw.size() / sizeof(float));
    memcpy(sox.data(), raw.data(), raw.size());
    ASSERT_EQ(sox.size(), 48u);
    const double *data = static_cast<const double *>(wave->data);
    // Every float has an exact double, so the samples are compared without a tolerance.
    for (size_t i = 0; i < sox.size(); i++) EXPECT_EQ(data[i], static_cast<double>(sox[i])) << i;
    EXPECT_EQ(wave->min_d, static_cast<double>(*std::min_element(sox.begin(), sox.end())));
    EXPECT_EQ(wave->max_d, static_cast<double>(*std::max_element(sox.begin(), sox.end())));
}

TEST_F(OpenWaveTest, AFileNoPluginClaimsFallsBackToTheRawFormatOfTheSettings)
{
    int error = 0;
    OvWaveRec *wave = keep(
        ovGetOrigWave(&state, appFixture("open_big.raw").c_str(), "big", 16, 2, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    // The error stays set although a wave is returned: it says that no plug-in claimed the file,
    // not that the open failed. Callers have to judge success by the wave.
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
    EXPECT_NE(strstr(wave->plugin_name, "input_raw"), nullptr);
    EXPECT_EQ(wave->num_channel, 2);
    EXPECT_EQ(wave->total_length, 80);
    // The two fixtures hold the same samples in opposite byte orders. fixtureValues copies bytes
    // as they are, so the little-endian one gives the expected values on a little-endian machine.
    EXPECT_EQ(readAll<int16_t>(wave), fixtureValues<int16_t>("open_little.raw"));
}

TEST_F(OpenWaveTest, AFileNoPluginClaimsWithoutAFormatIsNotOpened)
{
    // The same file as in the test before, but with an empty format name: there is nothing to fall
    // back to, so the result is null with the same error.
    int error = 0;
    EXPECT_EQ(ovGetOrigWave(&state, appFixture("open_big.raw").c_str(), "", 16, 2, 1, 8000.0, 0, 0, &error),
              nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
    EXPECT_EQ(ovGetOrigWave(&state, "", "big", 16, 2, 1, 8000.0, 0, 0, &error), nullptr);
}

TEST_F(OpenWaveTest, TextTypesOpenThroughTheTextReader)
{
    const std::string path = input("points.txt");
    // The first column is the time, in steps of 1/8000 s to match the rate, and the other two are
    // the channels. The time is not delivered as a sample: 3 lines give 3 points and 6 values.
    writeText(path, "0\t100\t-1\n0.000125\t-200\t2\n0.00025\t300\t-3\n");
    // Both spellings choose the text reader, and the wave then carries the full name whichever was
    // given.
    for (const char *type : {"Text with Time", "time"}) {
        SCOPED_TRACE(type);
        int error = 0;
        OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), type, 16, 2, 1, 8000.0, 0, 0, &error));
        ASSERT_NE(wave, nullptr);
        EXPECT_NE(strstr(wave->plugin_name, "input_text"), nullptr);
        EXPECT_STREQ(wave->file_type, "Text with Time");
        EXPECT_EQ(wave->total_length, 3);
        EXPECT_EQ(readAll<int16_t>(wave), (std::vector<int16_t>{100, -1, -200, 2, 300, -3}));
    }
}

TEST_F(OpenWaveTest, An8BitTemporaryVersionIsReopenedAs16BitData)
{
    const std::string path = input("edit.ad");
    // 128 and 7 are no multiples of 256, so they would be lost if the samples were reduced to 8
    // bits on the way. The 7 values take 14 bytes, and a length of 7 rather than 14 shows that two
    // bytes are read for each point.
    const std::vector<int16_t> values = {0, 256, -256, 32512, -32768, 128, 7};
    writeValues(path, values);
    int error = 0;
    OvWaveRec *wave =
        keep(getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 8, 1, 1, 8000.0, 0, 0, 0, &error, 0));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->samp_bit, 8);
    EXPECT_EQ(wave->orig_flag, 0);
    EXPECT_EQ(wave->total_length, 7);
    EXPECT_EQ(readAll<int16_t>(wave), values);
}

// What output_raw writes, input_raw reads back as the same values.
struct RoundTripCase {
    const char *name;
    int samp_bit;
};

// GoogleTest finds this function by the type of the parameter and prints the name in messages
// instead of the raw bytes of the struct.
void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class RawRoundTripTest : public WaveHarness, public ::testing::WithParamInterface<RoundTripCase> {};

// Writes values as three channels, reopens the file as a temporary version and compares. The size
// of values must be a multiple of 3, and T must fit samp_bit as chosen in the test below. An
// ASSERT here leaves only this function, not the test that calls it.
template <typename T>
void expectRoundTrip(OvWaveStateRec *state, const std::string &path, int samp_bit,
                     const std::vector<T> &values, std::vector<OvWaveRec *> *waves)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    strcpy(info.file_type, "raw");
    info.samp_bit = samp_bit;
    info.num_channel = 3;
    info.samp_rate = 44100.0;
    int error = 0;
    AxPlugin *writer = axOpenFilePlugin("output_raw", path.c_str(), "w", AX_DEVICE_TYPE_FILE, &info, nullptr,
                                        nullptr, nullptr, &error);
    ASSERT_NE(writer, nullptr) << error;
    // The cast is needed because the write call takes a pointer to non-const data.
    ASSERT_EQ(axWritePlugin(writer, const_cast<T *>(values.data()), static_cast<int>(values.size())),
              static_cast<int>(values.size()));
    ASSERT_EQ(axCloseFilePlugin(writer), 1);
    OvWaveRec *wave = getWave(state, nullptr, path.c_str(), "input_raw", "raw", samp_bit, 3, 1, 44100.0, 0, 0,
                              0, &error, 0);
    ASSERT_NE(wave, nullptr);
    // The wave is handed to the caller's list before the remaining checks, so a failed comparison
    // does not lose track of it.
    waves->push_back(wave);
    EXPECT_EQ(wave->total_length, static_cast<int64_t>(values.size()) / 3);
    EXPECT_EQ(readAll<T>(wave), values);
}

TEST_P(RawRoundTripTest, IsBitExact)
{
    const int bits = GetParam().samp_bit;
    const std::string path = input("round_trip.ad");
    if (bits <= 16) {
        expectRoundTrip<int16_t>(&state, path, bits, {0, 1, -1, 32767, -32768, 12345, -54, 3, 9}, &waves);
    } else if (bits <= 32) {
        // Samples of 24 bits travel in an int32_t as plain values, so their range ends at 8388607.
        // The lowest value is written as -top - 1 because negating 2147483648 would not fit an
        // int32_t: -2147483647 - 1 does.
        const int32_t top = bits == 24 ? 8388607 : 2147483647;
        expectRoundTrip<int32_t>(&state, path, bits, {0, 1, -1, top, -top - 1, 123456, -7654, 3, 9}, &waves);
    } else {
        // 0.1 and 0.3333333333333333 need the full precision of a double, and 1e-300 would become
        // 0 in a float, so a detour through floats would be noticed.
        expectRoundTrip<double>(&state, path, bits,
                                {0.0, 0.1, -0.25, 1.0, -1.0, 1e-300, 0.3333333333333333, 3, 9}, &waves);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RawRoundTripTest,
                         ::testing::Values(RoundTripCase{"bits16", 16}, RoundTripCase{"bits24", 24},
                                           RoundTripCase{"bits32", 32}, RoundTripCase{"doubles", 64}),
                         [](const ::testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

// An in-process reader that cannot tell its length, as a stream would be.
struct UnknownLengthSource {
    int64_t points = 0;
    int64_t position = 0;
};
UnknownLengthSource g_unknown;

// Each instance is this one global source, and the callbacks ignore the pointer they are given.
// Two readers open at once would therefore move the same position.
void *unknownInit(const char *) { return &g_unknown; }
int unknownFree(void *) { return 1; }
int unknownOpen(void *, const char *, const char *)
{
    // Opening rewinds, so samples are delivered from the first again after a pass that ran to the
    // end. The number of points stays as the test set it.
    g_unknown.position = 0;
    return 1;
}
int unknownClose(void *) { return 1; }
int unknownGetBits(void *, int *code)
{
    *code = 16;
    return 1;
}
int unknownGetChannels(void *, int *count)
{
    *count = 1;
    return 1;
}
// The setters accept any format and ignore it; the getters go on reporting 16 bits and one
// channel.
int unknownSetBits(void *, int) { return 1; }
int unknownSetChannels(void *, int) { return 1; }
int unknownSetRate(void *, double) { return 1; }
// Delivers at most length samples and fewer near the end, then 0. As the length is reported as
// unknown, this 0 is how a caller learns where the data ends. Each sample is its position modulo
// 1000, so position 49999 gives 999.
int32_t unknownRead(void *, void *data, int32_t length)
{
    int16_t *out = static_cast<int16_t *>(data);
    int32_t n = 0;
    for (; n < length && g_unknown.position < g_unknown.points; n++, g_unknown.position++)
        out[n] = static_cast<int16_t>(g_unknown.position % 1000);
    return n;
}
int unknownSeek(void *, int64_t point)
{
    g_unknown.position = point;
    return 1;
}
int64_t unknownTotalLength(void *) { return -1; }
// Only index 0 is accepted, the single entry of the type list, which ends with a null pointer.
int unknownSetType(void *, int index) { return index == 0 ? 1 : 0; }
int unknownGetType(void *) { return 0; }
const char *g_unknown_types[] = {"raw", nullptr};

AxIoPluginRec makeUnknownLengthReader()
{
    // The empty braces zero the record, so callbacks not assigned below are null pointers.
    AxIoPluginRec rec = {};
    rec.header.type = AX_INPUT_PLUGIN_TYPE;
    rec.header.id = "unknown_length";
    rec.header.version = 1;
    rec.header.priority = 4;
    rec.header.description = "reader of unknown length";
    rec.header.init_instance = unknownInit;
    rec.header.free_instance = unknownFree;
    rec.device_type = AX_DEVICE_TYPE_FILE;
    rec.file_type_list = g_unknown_types;
    rec.set_file_type = unknownSetType;
    rec.get_file_type = unknownGetType;
    rec.set_samp_bit = unknownSetBits;
    rec.get_samp_bit = unknownGetBits;
    rec.set_num_channel = unknownSetChannels;
    rec.get_num_channel = unknownGetChannels;
    rec.set_samp_rate = unknownSetRate;
    rec.open = unknownOpen;
    rec.close = unknownClose;
    // The three callbacks are matched by position: read, seek, total length.
    rec.direction.input = {unknownRead, unknownSeek, unknownTotalLength};
    return rec;
}

// The record is registered by its address, so it lives as long as the process rather than inside
// the test.
AxIoPluginRec g_unknown_reader = makeUnknownLengthReader();

TEST_F(OpenWaveTest, AFileThatCannotTellItsLengthIsCountedToItsEnd)
{
    // The flag is static so that a repeated run of this test in one process does not register the
    // same reader twice.
    static bool registered = false;
    if (!registered) registered = axAddBuiltinPluginRec(&g_unknown_reader.header, "unknown_length") == 1;
    ASSERT_TRUE(registered);
    const std::string path = input("stream.bin");
    // The reader never looks into this file; its single byte has no bearing on the length found.
    writeText(path, "x");
    // Set before the open, which counts the samples. 50000 points exceed three blocks of 16384,
    // which hold 49152, so counting has to go on past several full blocks.
    g_unknown.points = 50000;
    int error = 0;
    OvWaveRec *wave = keep(getWave(&state, nullptr, path.c_str(), "unknown_length", "raw", 16, 1, 1, 8000.0,
                                   1, 0, 0, &error, 0));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->total_length, 50000);
    // The whole document reaches the display, not only its first 16384 points.
    ASSERT_GT(readThinWave(wave, 49000, 1000, 1, 0, 0, 0), 0);
    // The read starts at point 49000, so element 999 is point 49999, the last of the document.
    EXPECT_EQ(static_cast<int16_t *>(wave->data)[999], 49999 % 1000);
}

TEST_F(OpenWaveTest, ReopeningForWritingUsesTheRelatedWriter)
{
    int error = 0;
    OvWaveRec *wave = keep(
        ovGetOrigWave(&state, appFixture("open_big.raw").c_str(), "big", 16, 2, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    const std::string copy = input("copy.raw");
    // The wave owns its name, so the old one is freed and replaced by a fresh copy. The change has
    // to come before the open for writing, or the writer would be opened on the fixture itself.
    axFree(wave->filename);
    wave->filename = xaxStrClone(copy.c_str());
    AxPlugin *writer = ovOpenWave(wave, "w");
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(axIsOutputPlugin(writer), 1);
    EXPECT_NE(strstr(axGetPluginName(writer), "output_raw"), nullptr);
    axCloseFilePlugin(writer);
    EXPECT_EQ(ovOpenWave(wave, nullptr), nullptr);
    axFree(wave->filename);
    // From here on the failures are checked: no mode, above, then an empty name and no wave each
    // give a null plug-in.
    wave->filename = xaxStrClone("");
    EXPECT_EQ(ovOpenWave(wave, "r"), nullptr);
    EXPECT_EQ(ovOpenWave(nullptr, "r"), nullptr);
}

// The label store's reader, stood in for by a recorder.
std::vector<std::pair<std::string, int>> g_label_reads;

// Stands in for the real reader: it notes name and region flag in the order of the calls and
// reports success. A format other than -1 fails the running test.
int recordLabelRead(OvWaveRec *, const char *name, int format, int region_flag)
{
    EXPECT_EQ(format, -1);
    g_label_reads.emplace_back(name, region_flag);
    return 1;
}

struct LabelCase {
    const char *name;
    // An empty suffix means that no file of that kind is looked for.
    const char *suffix;
    const char *region_suffix;
    std::vector<std::pair<std::string, int>> expected; // base names and region flags
};

void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }

class DefaultLabelTest : public WaveHarness, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(DefaultLabelTest, LoadsTheLabelFilesBesideTheSoundFile)
{
    const LabelCase &c = GetParam();
    std::vector<int16_t> samples(10, 0);
    writeValues(input("take.raw"), samples);
    writeText(input("take.txt"), "0.0 0.1 a\n");
    writeText(input("take.reg"), "0.0 0.1 b\n");
    strcpy(state.default_label_suffix, c.suffix);
    strcpy(state.default_region_label_suffix, c.region_suffix);
    // The record is global and would still hold the calls of an earlier test.
    g_label_reads.clear();
    ovSetDefaultLabelReader(recordLabelRead);
    int error = 0;
    OvWaveRec *wave =
        keep(ovGetOrigWave(&state, input("take.raw").c_str(), "raw", 16, 1, 1, 8000.0, 0, 0, &error));
    // The recorder is removed before the first ASSERT, which leaves the test when it fails and
    // would otherwise keep the recorder installed for later tests.
    ovSetDefaultLabelReader(nullptr);
    ASSERT_NE(wave, nullptr);
    std::vector<std::pair<std::string, int>> expected;
    // The cases name files without a folder, because the test's folder is known only here; the
    // paths are completed before comparing. The comparison includes the order, normal labels
    // before region labels.
    for (const auto &entry : c.expected) expected.emplace_back(input(entry.first), entry.second);
    EXPECT_EQ(g_label_reads, expected);
}

// The suffix replaces that of take.raw. With ".txt" and ".reg" both files are read, flagged 0 and
// 1; equal suffixes read take.txt once, as normal labels; ".lab" names a file that does not exist;
// ".raw" leads back to the sound file itself, which is not read as labels.
INSTANTIATE_TEST_SUITE_P(
    Suffixes, DefaultLabelTest,
    ::testing::Values(LabelCase{"normal", ".txt", "", {{"take.txt", 0}}},
                      LabelCase{"same_suffix_only_once", ".txt", ".txt", {{"take.txt", 0}}},
                      LabelCase{"normal_and_region", ".txt", ".reg", {{"take.txt", 0}, {"take.reg", 1}}},
                      LabelCase{"region_only", "", ".reg", {{"take.reg", 1}}},
                      LabelCase{"missing_file_skipped", ".lab", ".reg", {{"take.reg", 1}}},
                      LabelCase{"own_name_skipped", ".raw", "", {}}),
    [](const ::testing::TestParamInfo<LabelCase> &info) { return info.param.name; });

TEST_F(OpenWaveTest, TemporaryVersionsLoadNoLabels)
{
    writeValues(input("take.raw"), std::vector<int16_t>(10, 0));
    writeText(input("take.txt"), "0.0 0.1 a\n");
    g_label_reads.clear();
    ovSetDefaultLabelReader(recordLabelRead);
    int error = 0;
    keep(getWave(&state, nullptr, input("take.raw").c_str(), "input_raw", "raw", 16, 1, 1, 8000.0, 0, 0, 0,
                 &error, 0));
    // The flag is cleared only now, so that the first open skips the labels because it makes a
    // temporary version and the second, of an original, because of the flag.
    state.load_default_label = 0;
    keep(ovGetOrigWave(&state, input("take.raw").c_str(), "raw", 16, 1, 1, 8000.0, 0, 0, &error));
    ovSetDefaultLabelReader(nullptr);
    EXPECT_TRUE(g_label_reads.empty());
}

// A save of the file that was killed left its new file, which nobody
// locks: opening the file removes it; a temporary version's open does not
// look.
TEST_F(OpenWaveTest, OpeningAFileRemovesTheNewFileOfItsKilledSave)
{
    writeValues(input("take.raw"), std::vector<int16_t>(10, 0));
    const std::string left = input(".take.raw.saving-Kill01.raw");
    writeValues(left, std::vector<int16_t>(1000, 0));
    int error = 0;
    keep(getWave(&state, nullptr, input("take.raw").c_str(), "input_raw", "raw", 16, 1, 1, 8000.0, 0, 0, 0,
                 &error, 0));
    // The temporary version has to be opened and checked first, since the open of the original
    // below deletes the file. access returns 0 while the file exists.
    EXPECT_EQ(access(left.c_str(), F_OK), 0);
    ASSERT_NE(keep(ovGetOrigWave(&state, input("take.raw").c_str(), "raw", 16, 1, 1, 8000.0, 0, 0, &error)),
              nullptr);
    EXPECT_NE(access(left.c_str(), F_OK), 0);
}

// Runs open with a deadline; a reader blocked on the FIFO at path is
// released by writers coming and going until it returns.
template <typename Open> auto openInTime(const std::string &path, Open open, bool *in_time)
{
    // The async policy gives open a thread of its own. A deferred call would never become ready
    // and both waits would fail to end.
    auto opening = std::async(std::launch::async, open);
    *in_time = opening.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    while (opening.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // Opening a FIFO for writing without blocking fails while no reader waits; once one does,
        // it succeeds and lets the reader's open return, and the close then gives it an end of
        // file. Without this the final get would hang on a blocked reader. The loop is skipped
        // when open returned in time.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
    }
    return opening.get();
}

// A document is read again whenever its samples are needed, so only a
// regular file can be one: a FIFO or a folder is refused at once (opening
// a FIFO to read waits for a writer), as a file no plug-in claims; an
// empty or damaged file is that too, and the raw format of the settings
// reads what it holds.
TEST_F(OpenWaveTest, OddFilesAreRefusedOrReadRawWithoutHanging)
{
    const std::string fifo = input("fifo.wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = input("folder.wav");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string empty = input("empty.wav");
    writeText(empty, "");
    // A RIFF header cut after 16 bytes: 8 points of raw 16-bit data.
    const std::string cut = input("cut.wav");
    const char header[] = "RIFF\x24\0\0\0WAVEfmt ";
    // The literal has a terminating zero after its 16 characters, so the length is given by hand.
    writeValues(cut, std::vector<char>(header, header + 16));
    struct Case {
        const char *name;
        std::string path;
        const char *file_type;
        bool opened;
        int64_t points;
    };
    const Case cases[] = {
        {"a FIFO", fifo, "", false, 0},          {"a FIFO with a raw format", fifo, "little", false, 0},
        {"a folder", folder, "", false, 0},      {"a folder with a raw format", folder, "little", false, 0},
        {"an empty file", empty, "", false, 0},  {"an empty file read raw", empty, "little", true, 0},
        {"a cut WAV header", cut, "", false, 0}, {"a cut WAV header read raw", cut, "little", true, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        bool in_time = false;
        // The lambda refers to variables of this loop pass. That holds because openInTime does not
        // return before the thread has finished, even after a missed deadline.
        OvWaveRec *wave = keep(openInTime(
            c.path,
            [&] {
                return getWave(&state, nullptr, c.path.c_str(), nullptr, c.file_type, 16, 1, 1, 8000.0, 1, 0,
                               0, &error, 0);
            },
            &in_time));
        EXPECT_TRUE(in_time);
        // The error is the same for the cases that do open: the raw format is used only after no
        // plug-in claimed the file.
        EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
        ASSERT_EQ(wave != nullptr, c.opened);
        if (!wave) continue;
        EXPECT_EQ(wave->total_length, c.points);
        // A whole read of an empty document need not return a positive count, so that result is
        // taken as length 0; otherwise the length after reading must still be the expected one.
        EXPECT_EQ(ovReadWholeThinWave(wave) > 0 ? ovGetTotalLength(wave) : 0, c.points);
    }
}

// The file of an open document replaced by a FIFO: reading it fails at
// once instead of waiting for a writer.
TEST_F(OpenWaveTest, ADocumentWhoseFileBecameAFifoIsNotRead)
{
    const std::string path = input("take.raw");
    writeValues(path, std::vector<int16_t>(100, 7));
    int error = 0;
    OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "little", 16, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    // The name is removed first because mkfifo fails on an existing path. The wave still carries
    // this name, so its next read meets the FIFO.
    ASSERT_EQ(unlink(path.c_str()), 0);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    bool in_time = false;
    const auto read = [&] { return readThinWave(wave, 0, 100, 1, 0, 0, 0); };
    EXPECT_EQ(openInTime(path, read, &in_time), -1);
    EXPECT_TRUE(in_time);
}

// The engine's error callback, recording what reached it.
int g_error_code = 0;
int recordError(OvWaveRec *wave, int in_thread, int error, int edit_type, void *window)
{
    EXPECT_EQ(wave, nullptr);
    EXPECT_EQ(in_thread, 5);
    EXPECT_EQ(edit_type, -1);
    g_error_code = error;
    return 1;
}

TEST_F(OpenWaveTest, PlugInErrorsDuringTheOpenReachTheErrorCallback)
{
    // The 5 and the -1 are marks that recordError expects back as in_thread and edit_type, which
    // shows that the context's values reach the callback.
    OvOpenContextRec context = {&state, nullptr, 5, -1};
    // With no error function set, the error is answered with 0; the same call after ovSetErrorFunc
    // gives 1 and delivers the code.
    EXPECT_EQ(ovOpenFileCallback(nullptr, 0, -13, &context), 0);
    ovSetErrorFunc(&state, recordError);
    EXPECT_EQ(ovOpenFileCallback(nullptr, 0, -13, &context), 1);
    EXPECT_EQ(g_error_code, -13);
    // A question without a document to ask about is answered yes.
    EXPECT_EQ(ovOpenFileCallback(nullptr, 1, 0, &context), 1);
    EXPECT_EQ(ovOpenFileCallback(nullptr, 7, 0, &context), 1);
}

} // namespace
