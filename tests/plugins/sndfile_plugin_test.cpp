/*
 * Drives the input_sndfile and output_sndfile plug-ins directly through DirectPlugin, without the
 * host, and compares what they read and write with sound whose samples are known. Reading is
 * judged against samples that sox decoded; writing is judged by reading the file back with the
 * input plug-in, with ffmpeg or with sox. A writer goes through configure, open, write and close
 * in that order, and where the file is read back the writer's block ends first. Lengths, reads and
 * writes count samples over all channels, while seeking counts frames. The helpers above the tests
 * make the samples at a given sample code, or measure how far a lossy decoding strays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/wave_info.h"
#include "tests/plugins/plugin_harness.h"
#include "tests/support/ffmpeg_decode.h"

namespace {

// The reference samples that sox wrote: 24-bit little-endian.
std::vector<int32_t> soxInt24(const char *name)
{
    // The division drops a trailing piece shorter than three bytes, so callers check the number of
    // values themselves.
    const std::vector<unsigned char> bytes = fileBytes(fixturePath(name));
    std::vector<int32_t> values(bytes.size() / 3);
    for (size_t i = 0; i < values.size(); i++) {
        // The three bytes make an unsigned number, so the upper half of the range is shifted down
        // to restore the sign: FF FF FF gives 16777215, and less 16777216 that is -1. The result
        // stays at 24-bit scale, as the reader delivers code 24 in an int32_t.
        const int32_t v = bytes[3 * i] | (bytes[3 * i + 1] << 8) | (bytes[3 * i + 2] << 16);
        values[i] = v >= 0x800000 ? v - 0x1000000 : v;
    }
    return values;
}

// Little-endian 16-bit samples. The cast restores the sign: bytes 00 80 make 32768, which becomes
// -32768.
std::vector<int16_t> soxInt16(const char *name)
{
    const std::vector<unsigned char> bytes = fileBytes(fixturePath(name));
    std::vector<int16_t> values(bytes.size() / 2);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return values;
}

// What an opened reader reports. The total counts samples, not frames: 2205 stereo frames give
// 4410.
struct OpenedFormat {
    int code = 0;
    int channels = 0;
    double rate = 0;
    int64_t total = 0;
    std::string type;
};

OpenedFormat formatOf(const DirectPlugin &reader)
{
    OpenedFormat f;
    reader.rec()->get_samp_bit(reader.instance(), &f.code);
    reader.rec()->get_num_channel(reader.instance(), &f.channels);
    reader.rec()->get_samp_rate(reader.instance(), &f.rate);
    f.total = reader.totalLength();
    // The plug-in reports its type as an index into its own list of names; comparing the name
    // keeps the tests independent of the list's order.
    f.type = reader.rec()->file_type_list[reader.rec()->get_file_type(reader.instance())];
    return f;
}

// Reads everything in calls of an awkward size, so that frames are torn.
template <typename T> std::vector<T> readAll(const DirectPlugin &reader, int chunk)
{
    std::vector<T> values;
    std::vector<T> buffer(static_cast<size_t>(chunk));
    int32_t n;
    // A negative result ends the loop just as 0 does, so a failed read shows up only as a short
    // vector; callers must compare the size or the contents. T has to fit the reader's sample
    // code: int32_t for 24, float for 33.
    while ((n = reader.read(buffer.data(), chunk)) > 0)
        values.insert(values.end(), buffer.begin(), buffer.begin() + n);
    return values;
}

TEST(SndfilePlugins, LosslessFilesMadeBySoxReadBackEqual)
{
    const std::vector<int32_t> reference = soxInt24("plugins/stereo24.s24");
    ASSERT_EQ(reference.size(), 2205u * 2);
    for (const auto &[name, type] : {std::pair{"plugins/stereo24.flac", "flac"},
                                     {"plugins/stereo24.aiff", "aiff"},
                                     {"plugins/stereo24.wav", "wav"}}) {
        SCOPED_TRACE(name);
        DirectPlugin reader("input_sndfile");
        ASSERT_TRUE(reader.ok());
        EXPECT_EQ(reader.rec()->is_supported(fixturePath(name).c_str()), 1);
        ASSERT_EQ(reader.open(fixturePath(name), "r"), 1);
        const OpenedFormat f = formatOf(reader);
        EXPECT_EQ(f.code, 24);
        EXPECT_EQ(f.channels, 2);
        EXPECT_EQ(f.rate, 44100.0);
        EXPECT_EQ(f.total, static_cast<int64_t>(reference.size()));
        EXPECT_EQ(f.type, type);
        // Seven is odd, so with two channels the first call ends after the left sample of the
        // fourth frame and the next must go on with the right one.
        EXPECT_EQ(readAll<int32_t>(reader, 7), reference);
        // This seek comes after the reader has reached the end, so it must also recover from
        // there. It takes a frame, while the position counts samples: frame 1000 starts at sample
        // 2000, and after reading two the position is 2002.
        ASSERT_EQ(reader.seek(1000), 1);
        int32_t pair[2] = {};
        EXPECT_EQ(reader.read(pair, 2), 2);
        EXPECT_EQ(pair[0], reference[2000]);
        EXPECT_EQ(pair[1], reference[2001]);
        EXPECT_EQ(reader.rec()->get_current_position(reader.instance()), 2002);
    }
}

TEST(SndfilePlugins, OggVorbisReadsCloseToSoxDecoding)
{
    const std::vector<int16_t> reference = soxInt16("plugins/mono16_ogg.s16");
    DirectPlugin reader("input_sndfile");
    ASSERT_EQ(reader.open(fixturePath("plugins/mono16.ogg"), "r"), 1);
    const OpenedFormat f = formatOf(reader);
    EXPECT_EQ(f.code, 33);
    EXPECT_EQ(f.type, "ogg");
    EXPECT_EQ(f.rate, 22050.0);
    const std::vector<float> values = readAll<float>(reader, 1000);
    // The sizes must agree before the loop, which indexes the reference by the decoded length.
    ASSERT_EQ(values.size(), reference.size());
    double worst = 0;
    for (size_t i = 0; i < values.size(); i++)
        worst = std::max(worst, std::fabs(values[i] - reference[i] / 32768.0));
    // The reference was rounded to 16 bits, so equality cannot be asked. The bound is about 6.5
    // steps of 1/32768.
    EXPECT_LT(worst, 2e-4);
}

TEST(SndfilePlugins, TagsOfSoxAreSongInformation)
{
    DirectPlugin reader("input_sndfile");
    ASSERT_EQ(reader.open(fixturePath("plugins/tagged.flac"), "r"), 1);
    AxSongInfo song;
    ASSERT_EQ(reader.rec()->get_song_info(reader.instance(), &song), 1);
    EXPECT_STREQ(song.title, "Morning Light");
    EXPECT_STREQ(song.artist, "The Testers");
    EXPECT_STREQ(song.album, "Fixtures");
    EXPECT_EQ(song.track, 7);
    // The mask must match exactly: a field that the file lacks may not be flagged as present.
    EXPECT_EQ(song.info_mask,
              AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK | AX_SONG_TRACK_MASK);
}

// One file to write. The extension picks the format, since the writer is configured without a type
// name; the code is the sample code it is handed.
struct WriteCase {
    const char *file;
    int code;
};

// Builds count samples in the memory layout of a sample code: int16_t for 8 and 16, int32_t for 24
// and 32, float for 33, double for anything else. Code 24 keeps its own scale, up to 8388607, and
// is not shifted to the top of the 32 bits.
std::vector<unsigned char> samplesFor(int code, int count)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](const auto &values) {
        const auto *p = reinterpret_cast<const unsigned char *>(values.data());
        // Copies the raw bytes whatever the element type, so one comparison of bytes serves all
        // the codes.
        bytes.assign(p, p + values.size() * sizeof(values[0]));
    };
    std::vector<double> wave(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) wave[static_cast<size_t>(i)] = std::sin(i * 0.37) * 0.9;
    // Puts one sample at negative full scale, which the sine at 0.9 would not reach.
    wave[0] = -1.0;
    if (code == 8 || code == 16) {
        std::vector<int16_t> v;
        // An 8-bit sample travels in the upper byte of an int16_t: -1.0 becomes -127 * 256 =
        // -32512. The lower byte has to be zero, or the samples could not come back equal from an
        // 8-bit file.
        for (double x : wave)
            v.push_back(
                static_cast<int16_t>(std::lround(x * (code == 8 ? 127 : 32767)) * (code == 8 ? 256 : 1)));
        put(v);
    } else if (code == 24 || code == 32) {
        std::vector<int32_t> v;
        for (double x : wave)
            v.push_back(static_cast<int32_t>(std::lround(x * (code == 24 ? 8388607.0 : 2147483647.0))));
        put(v);
    } else if (code == 33) {
        std::vector<float> v(wave.begin(), wave.end());
        put(v);
    } else {
        put(wave);
    }
    return bytes;
}

TEST(SndfilePlugins, WrittenFilesReadBackEqualInEveryLosslessFormat)
{
    TempFolder folder;
    const WriteCase cases[] = {{"a.flac", 8},  {"a.flac", 16}, {"a.flac", 24}, {"a.aiff", 8}, {"a.aiff", 16},
                               {"a.aiff", 24}, {"a.aiff", 32}, {"a.aiff", 33}, {"a.au", 16},  {"a.au", 64},
                               {"a.caf", 33},  {"a.w64", 24},  {"a.rf64", 32}, {"a.wav", 8}};
    const int channels = 3;
    const int count = 301 * channels;
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " code " << c.code);
        const std::string file = folder.file(c.file);
        std::vector<unsigned char> samples = samplesFor(c.code, count);
        // Bytes per sample in memory, not in the file: 4 for code 24, though the sample has only
        // 24 bits.
        const int bytes = static_cast<int>(samples.size() / count);
        {
            DirectPlugin writer("output_sndfile");
            ASSERT_TRUE(writer.ok());
            EXPECT_EQ(writer.rec()->is_supported(file.c_str()), 1);
            ASSERT_EQ(writer.configure(nullptr, c.code, channels, 32000.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            // Calls that tear frames apart, as the host's fixed buffers do.
            for (int done = 0; done < count;) {
                // 100 is no multiple of three channels, so the first call ends one sample into
                // frame 33. The 903 samples go in nine calls of 100 and one of 3.
                const int n = std::min(count - done, 100);
                ASSERT_EQ(writer.write(samples.data() + static_cast<size_t>(done) * bytes, n), n);
                done += n;
            }
            ASSERT_EQ(writer.close(), 1);
        }
        DirectPlugin reader("input_sndfile");
        ASSERT_EQ(reader.open(file, "r"), 1);
        const OpenedFormat f = formatOf(reader);
        EXPECT_EQ(f.code, c.code);
        EXPECT_EQ(f.channels, channels);
        EXPECT_EQ(f.rate, 32000.0);
        ASSERT_EQ(f.total, count);
        std::vector<unsigned char> back(samples.size());
        EXPECT_EQ(reader.read(back.data(), count), count);
        // Compares bytes rather than values, so floats must come back bit for bit.
        EXPECT_EQ(back, samples);
    }
}

TEST(SndfilePlugins, LossyFormatsWrittenReadBackClose)
{
    TempFolder folder;
    DirectPlugin lister("output_sndfile");
    std::vector<std::string> writable;
    // The list of types ends with a null pointer.
    for (int i = 0; lister.rec()->file_type_list[i] != nullptr; i++)
        writable.push_back(lister.rec()->file_type_list[i]);
    std::vector<float> source(24000);
    for (size_t i = 0; i < source.size(); i++)
        source[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 48000.0));
    for (const char *type : {"ogg", "mp3"}) {
        // Whether ogg and mp3 can be written depends on the installed library, so a type it lacks
        // is passed over and does not fail the test.
        if (std::find(writable.begin(), writable.end(), type) == writable.end()) continue;
        SCOPED_TRACE(type);
        const std::string file = folder.file((std::string("lossy.") + type).c_str());
        {
            DirectPlugin writer("output_sndfile");
            ASSERT_EQ(writer.configure(nullptr, 33, 1, 48000.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            EXPECT_EQ(writer.write(source.data(), static_cast<int>(source.size())),
                      static_cast<int>(source.size()));
            ASSERT_EQ(writer.close(), 1);
        }
        DirectPlugin reader("input_sndfile");
        ASSERT_EQ(reader.open(file, "r"), 1);
        EXPECT_EQ(formatOf(reader).type, type);
        const std::vector<float> back = readAll<float>(reader, 4096);
        // The count must match exactly: delay or padding that an encoder adds may not appear as
        // extra samples.
        ASSERT_EQ(back.size(), source.size());
        double worst = 0;
        // Leaves out 1000 samples at either end. Adding to i, instead of subtracting from the
        // unsigned size, keeps the condition right for a short vector too.
        for (size_t i = 1000; i + 1000 < back.size(); i++)
            worst = std::max(worst, static_cast<double>(std::fabs(back[i] - source[i])));
        // No shift is searched for here, so the bound also checks alignment: at 440 Hz and
        // amplitude 0.5 a shift of one sample costs up to 0.029, and two cost 0.058, which fails.
        EXPECT_LT(worst, 0.05);
    }
}

TEST(SndfilePlugins, OggOpusIsRefusedWithItsReasonAndLeavesNoFile)
{
    TempFolder folder;
    DirectPlugin writer("output_sndfile");
    if (writer.rec()->is_supported(folder.file("a.opus").c_str()) != 1) GTEST_SKIP() << "no Opus here";
    ASSERT_EQ(writer.configure(nullptr, 16, 2, 48000.0), 1);
    EXPECT_NE(writer.open(folder.file("a.opus"), "w"), 1);
    const char *text = nullptr;
    // The instance must still hold the reason after the open has failed.
    ASSERT_EQ(writer.rec()->get_other_info(writer.instance(), AX_PLUGIN_INFO_ERROR_TEXT, &text), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("burst of noise"), std::string::npos) << text;
    // The folder was made for this test, so anything in it would be a remnant of the refused file.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(folder.file("a.opus")).parent_path()));
}

// A tone and a sweep rising from 300 Hz to 3 kHz (0.3 of a lower rate), at
// 0.6: the
// tone on the first channel and the sweep on the second, or their mean on
// one channel (a lone tone would let the lag search take a whole period).
std::vector<double> lossySource(int frames, int channels, int rate)
{
    std::vector<double> values;
    const double seconds = static_cast<double>(frames) / rate;
    // At 8000 Hz the sweep ends at 2400 Hz, and 4096 frames last 0.512 s, so it climbs by about
    // 4100 Hz per second.
    const double climb = (std::min(0.3 * rate, 3000.0) - 300.0) / seconds; // Hz per second
    for (int i = 0; i < frames; i++) {
        const double t = static_cast<double>(i) / rate;
        const double tone = 0.6 * std::sin(2 * M_PI * 440.0 * t);
        // The phase is the integral of the rising frequency, hence the half: without it the sweep
        // would climb twice as fast and end far above its limit.
        const double sweep = 0.6 * std::sin(2 * M_PI * (300.0 * t + climb * t * t / 2));
        if (channels == 2) {
            values.push_back(tone);
            values.push_back(sweep);
        } else {
            values.push_back((tone + sweep) / 2);
        }
    }
    return values;
}

// The samples at a sample code, as the host hands them to a plug-in.
std::vector<unsigned char> atCode(const std::vector<double> &values, int code)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](const auto &v) {
        const auto *p = reinterpret_cast<const unsigned char *>(v.data());
        bytes.assign(p, p + v.size() * sizeof(v[0]));
    };
    if (code <= 16) {
        std::vector<int16_t> v;
        for (double x : values)
            v.push_back(
                static_cast<int16_t>(code == 8 ? std::lround(x * 127) * 256 : std::lround(x * 32767)));
        put(v);
    } else if (code <= 32) {
        const double full = code == 24 ? 8388607.0 : 2147483647.0;
        std::vector<int32_t> v;
        for (double x : values) v.push_back(static_cast<int32_t>(std::lround(x * full)));
        put(v);
    } else if (code == 33) {
        put(std::vector<float>(values.begin(), values.end()));
    } else {
        put(values);
    }
    return bytes;
}

// The shift of a decoding against its source: the least squared
// difference over 2,048 frames from the middle, within 1,024 frames.
int64_t lagOf(const std::vector<double> &source, const std::vector<float> &decoded, int channels)
{
    const auto frames = static_cast<int64_t>(source.size()) / channels;
    const auto got = static_cast<int64_t>(decoded.size()) / channels;
    // The source must hold at least 2,048 frames, or this start would be negative. With 4,096
    // frames it is 1024, so the window still fits a decoding of equal length at both extreme lags.
    const int64_t from = frames / 2 - 1024;
    int64_t best_lag = 0;
    // Negative means that no lag has been measured yet, as a sum of squares cannot be. If no
    // window fits the decoding, the result stays 0.
    double best = -1;
    for (int64_t lag = -1024; lag <= 1024; lag++) {
        // Skips lags whose window would reach outside the decoding. A positive lag means that the
        // decoding runs late.
        if (from + lag < 0 || from + lag + 2048 > got) continue;
        // Every fourth frame: enough to tell neighbouring lags apart.
        double error = 0;
        for (int64_t f = from; f < from + 2048; f += 4) {
            for (int c = 0; c < channels; c++) {
                const double d = decoded[static_cast<size_t>((f + lag) * channels + c)] -
                                 source[static_cast<size_t>(f * channels + c)];
                error += d * d;
            }
        }
        if (best < 0 || error < best) {
            best = error;
            best_lag = lag;
        }
    }
    return best_lag;
}

// The signal-to-noise ratio of a decoding against its source, in dB; the
// first and last 50 ms are left out (encoder delay and end padding).
double snrOf(const std::vector<double> &source, const std::vector<float> &decoded, int channels, int rate)
{
    const auto frames = static_cast<int64_t>(source.size()) / channels;
    const auto got = static_cast<int64_t>(decoded.size()) / channels;
    const int64_t lag = lagOf(source, decoded, channels);
    const int64_t edge = rate / 20;
    double signal = 0;
    double noise = 0;
    // Stops where the shifted decoding ends, so frames missing there are not counted as noise.
    for (int64_t f = edge; f < frames - edge && f + lag < got; f++) {
        for (int c = 0; c < channels; c++) {
            const double s = source[static_cast<size_t>(f * channels + c)];
            const double d = decoded[static_cast<size_t>((f + lag) * channels + c)] - s;
            signal += s * s;
            noise += d * d;
        }
    }
    // The lower limit on the noise avoids a division by zero for an exact decoding. If no frame
    // was compared, the signal is 0 and the result is minus infinity, which no floor accepts.
    // Noise with a hundredth of the signal's energy gives 20 dB.
    return 10 * std::log10(signal / std::max(noise, 1e-30));
}

// Writes the samples at a sample code into a new file; 1 when it was written.
int writeThrough(const std::string &file, int code, int channels, int rate, const std::vector<double> &source)
{
    std::vector<unsigned char> samples = atCode(source, code);
    const int count = static_cast<int>(source.size());
    DirectPlugin writer("output_sndfile");
    // The file is opened only if the writer accepted the format. The rate passes as whole hertz
    // and the count below is in samples, not frames.
    if (writer.configure(nullptr, code, channels, rate) != 1 || writer.open(file, "w") != 1) return 0;
    const bool whole = writer.write(samples.data(), count) == count;
    // close stands first so that it runs even after a short write.
    return writer.close() == 1 && whole ? 1 : 0;
}

// The least signal-to-noise ratio a lossy file must keep, in dB. MP3 at its
// best variable quality gives some 65 dB here (8-bit sources carry their
// own noise), at the default quality 29 to 46 dB; Vorbis keeps its default
// quality, some 30 dB.
double floorOf(const char *type, int code)
{
    if (strcmp(type, "mp3") != 0) return 25.0;
    // Rounding to steps of 1/127 alone limits 8-bit sources to about 45 dB for the tone at 0.6,
    // and to about 42 dB for the mean on one channel, so the floor of the other depths would be
    // out of reach.
    return code == 8 ? 30.0 : 45.0;
}

// Every depth, rate class (MPEG 2.5, 2 and 1) and channel count the editor
// hands a lossy writer: the encoder's settings must keep each close to its
// source, whatever the depth it came from.
TEST(SndfilePlugins, LossyFilesDecodeByFfmpegCloseToTheirSourceAtEveryDepth)
{
    TempFolder folder;
    DirectPlugin lister("output_sndfile");
    std::vector<std::string> writable;
    for (int i = 0; lister.rec()->file_type_list[i] != nullptr; i++)
        writable.push_back(lister.rec()->file_type_list[i]);
    const int codes[] = {8, 16, 24, 32, 33, 64};
    for (const char *type : {"mp3", "ogg"}) {
        if (std::find(writable.begin(), writable.end(), type) == writable.end()) continue;
        for (const auto &[rate, channels] :
             {std::pair{8000, 1}, {8000, 2}, {22050, 1}, {22050, 2}, {48000, 1}, {48000, 2}}) {
            SCOPED_TRACE(testing::Message() << type << " rate " << rate << " channels " << channels);
            // The lag search needs 2,048 frames and 1,024 either side.
            const int frames = std::max(rate / 2, 4096);
            // Half a second of sound, except at 8000 Hz, where 4000 frames are too few and 4096
            // are taken.
            const std::vector<double> source = lossySource(frames, channels, rate);
            std::vector<std::string> files;
            for (int code : codes) {
                // The code is part of the name, so the six files exist side by side and are
                // decoded together; the next rate and channel count writes over them.
                files.push_back(folder.file(("lossy" + std::to_string(code) + "." + type).c_str()));
                ASSERT_EQ(writeThrough(files.back(), code, channels, rate, source), 1) << code;
            }
            const std::vector<std::vector<float>> decoded = test_ffmpeg::decodeAll(files, channels, rate);
            for (size_t i = 0; i < files.size(); i++) {
                SCOPED_TRACE(testing::Message() << "code " << codes[i]);
                ASSERT_FALSE(decoded[i].empty());
                const double snr = snrOf(source, decoded[i], channels, rate);
                EXPECT_GT(snr, floorOf(type, codes[i]));
                float peak = 0;
                for (float v : decoded[i]) peak = std::max(peak, std::fabs(v));
                // The source never exceeds 0.6. The peak is taken over the whole decoding, so it
                // also catches bursts in the edges that the signal-to-noise ratio leaves out.
                EXPECT_LT(peak, 0.8f);
            }
        }
    }
}

TEST(SndfilePlugins, EightBitSamplesAreCutTowardZeroAsSoxReadsThem)
{
    TempFolder folder;
    // An even count: an odd AIFF sound chunk gets a pad byte.
    std::vector<int16_t> values = {-32768, -32513, -257, -256, -255, -129,  -1,
                                   0,      1,      255,  256,  511,  32767, -32767};
    // AIFF stores 8-bit samples signed and WAV stores them unsigned, so the cut has to hold in
    // both forms.
    for (const char *name : {"a.aiff", "a.wav"}) {
        SCOPED_TRACE(name);
        const std::string file = folder.file(name);
        {
            DirectPlugin writer("output_sndfile");
            ASSERT_EQ(writer.configure(nullptr, 8, 1, 8000.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            const int count = static_cast<int>(values.size());
            ASSERT_EQ(writer.write(values.data(), count), count);
            ASSERT_EQ(writer.close(), 1);
        }
        const std::string raw = folder.file("back.raw");
        // sox serves as the independent reader and must be installed. The quotes keep a path with
        // spaces in one piece.
        ASSERT_EQ(std::system(("sox '" + file + "' -t raw -e signed -b 16 '" + raw + "'").c_str()), 0);
        const std::vector<unsigned char> bytes = fileBytes(raw);
        ASSERT_EQ(bytes.size(), 2 * values.size());
        for (size_t i = 0; i < values.size(); i++) {
            const auto back = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
            // Integer division cuts toward zero: -257 gives -256, -255 gives 0 and 511 gives 256.
            // A plain arithmetic shift would round down instead and turn -1 into -256.
            EXPECT_EQ(back, values[i] / 256 * 256) << values[i];
        }
    }
}

TEST(SndfilePlugins, TagsRoundTripThroughFlac)
{
    TempFolder folder;
    const std::string file = folder.file("tags.flac");
    // Cleared because the whole struct is compared below, including the bytes behind the end of
    // each string.
    AxSongInfo song = {};
    song.info_mask = AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK | AX_SONG_ALBUM_MASK | AX_SONG_GENRE_MASK |
                     AX_SONG_RELEASE_MASK | AX_SONG_COMMENT_MASK | AX_SONG_COPYRIGHT_MASK |
                     AX_SONG_TRACK_MASK;
    // The last three bytes are one character in UTF-8, which checks that text beyond ASCII
    // survives.
    strcpy(song.title, "Dawn \xe3\x81\x82");
    strcpy(song.artist, "Someone");
    strcpy(song.album, "Collected");
    strcpy(song.genre, "Ambient");
    strcpy(song.release, "2024");
    strcpy(song.comment, "made in a test");
    strcpy(song.copyright, "none");
    song.track = 12;
    {
        DirectPlugin writer("output_sndfile");
        ASSERT_EQ(writer.configure("flac", 16, 1, 8000.0), 1);
        // The tags are handed over before the file is opened.
        ASSERT_EQ(writer.rec()->set_song_info(writer.instance(), &song), 1);
        ASSERT_EQ(writer.open(file, "w"), 1);
        int16_t data[16] = {1, 2, 3};
        EXPECT_EQ(writer.write(data, 16), 16);
        ASSERT_EQ(writer.close(), 1);
    }
    DirectPlugin reader("input_sndfile");
    ASSERT_EQ(reader.open(file, "r"), 1);
    AxSongInfo back;
    ASSERT_EQ(reader.rec()->get_song_info(reader.instance(), &back), 1);
    // Covers the mask, the track and the unused bytes of the text fields, so the reader must leave
    // those bytes zero too.
    EXPECT_EQ(memcmp(&back, &song, sizeof song), 0);
    EXPECT_STREQ(back.title, song.title);
}

TEST(SndfilePlugins, WriterRefusesWhatTheFormatCannotHold)
{
    TempFolder folder;
    DirectPlugin writer("output_sndfile");
    ASSERT_EQ(writer.configure(nullptr, 33, 1, 8000.0), 1);
    // FLAC holds integer samples only, so float samples are refused with the code for the sample
    // format. The same writer is then tried again with an extension it does not know.
    EXPECT_EQ(writer.open(folder.file("float.flac"), "w"), AX_PLUGIN_ERROR_SAMP_BIT);
    EXPECT_EQ(writer.open(folder.file("unknown.xyz"), "w"), AX_PLUGIN_ERROR_FILE_TYPE);
    EXPECT_FALSE(std::filesystem::exists(folder.file("float.flac")));
    // The writer judges by the name alone: the file need not exist, case does not matter and a
    // bare extension is enough, but the dot is required, as "flac" below shows.
    for (const char *name : {"x.flac", ".flac", "/a/b.AIFF", "x.ogg"})
        EXPECT_EQ(writer.rec()->is_supported(name), 1) << name;
    for (const char *name : {"x.txt", "flac", "x.raw"})
        EXPECT_EQ(writer.rec()->is_supported(name), 0) << name;

    DirectPlugin reader("input_sndfile");
    // The reader, unlike the writer, needs a file it can recognise: headerless samples, a missing
    // file, "-" and a device are all declined.
    EXPECT_EQ(reader.rec()->is_supported(fixturePath("base/g711_codes.u8").c_str()), 0);
    EXPECT_EQ(reader.rec()->is_supported(folder.file("missing.flac").c_str()), 0);
    EXPECT_EQ(reader.rec()->is_supported("-"), 0);
    EXPECT_EQ(reader.rec()->is_supported("/dev/null"), 0);
    EXPECT_EQ(reader.rec()->header.priority, 1u);
    EXPECT_STREQ(reader.rec()->header.id, writer.rec()->header.id);
}

TEST(SndfilePlugins, TypeListsFollowTheInstalledLibrary)
{
    DirectPlugin reader("input_sndfile");
    DirectPlugin writer("output_sndfile");
    std::vector<std::string> read_types;
    for (int i = 0; reader.rec()->file_type_list[i] != nullptr; i++)
        read_types.push_back(reader.rec()->file_type_list[i]);
    // mp3 and opus are not demanded here, since the lists depend on the installed library.
    for (const char *type : {"aiff", "au", "flac", "ogg", "caf", "w64", "rf64", "sndfile"}) {
        EXPECT_NE(std::find(read_types.begin(), read_types.end(), type), read_types.end()) << type;
    }
    EXPECT_EQ(read_types.back(), "sndfile");
    for (int i = 0; writer.rec()->file_type_list[i] != nullptr; i++) {
        // The reader's last entry, "sndfile", may not be offered for writing. Names and
        // descriptions are parallel lists, so each name needs a description at the same index.
        EXPECT_NE(strcmp(writer.rec()->file_type_list[i], "sndfile"), 0);
        EXPECT_NE(writer.rec()->file_desc_list[i], nullptr);
    }
}

} // namespace
