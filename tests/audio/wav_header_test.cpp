/*
 * Checks the WAV header code in both directions: headers built from an AxWaveInfo are compared
 * byte for byte with sox's or read at fixed offsets, and fixtures, whole or altered in memory, are
 * parsed back. Most tests build a byte vector, turn it into a temporary stream with fileOf and
 * look at the AxWaveInfo or AxWavHeader that results. Throughout, length counts samples over all
 * channels, not frames. A refused header must leave header_size at 0, and a refused write must
 * leave the stream empty.
 */
#include "audio/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readFixture(const std::string &name)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen((std::string(AX_FIXTURE_DIR) + "/audio/" + name).c_str(), "rb");
    if (fp == nullptr) return bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    return bytes;
}

std::vector<unsigned char> contents(FILE *fp)
{
    std::vector<unsigned char> bytes;
    // Besides going back to the first byte, this is the repositioning that C requires between
    // writing to a stream and reading from it. The stream is left at its end.
    rewind(fp);
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

uint32_t le32(const std::vector<unsigned char> &b, size_t at)
{
    // The top byte is made unsigned before the shift, because a byte of 0x80 or more moved up 24
    // bits would overflow an int. The caller makes sure that four bytes exist from the given
    // offset.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

AxWaveInfo waveInfo(const char *desc, int bits, int channels, double rate, int64_t length)
{
    AxWaveInfo info;
    // The defaults go in first so that the fields set below survive and those not set, such as
    // header_size, have a known value.
    axInitWaveInfo(&info);
    strcpy(info.file_desc, desc);
    info.samp_bit = bits;
    info.num_channel = channels;
    info.samp_rate = rate;
    info.length = length;
    return info;
}

// Writes a file from bytes and gives it back opened for reading.
FILE *fileOf(const std::vector<unsigned char> &bytes)
{
    FILE *fp = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), fp);
    // Without this a reader would start at the end of what was just written.
    rewind(fp);
    return fp;
}

void put16(std::vector<unsigned char> &b, size_t at, uint16_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}

void put32(std::vector<unsigned char> &b, size_t at, uint32_t v)
{
    // The lowest byte goes first, so 0x58464952 is stored as the characters "RIFX".
    for (int i = 0; i < 4; i++) b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct HeaderCase {
    const char *fixture;
    const char *desc;
    int bits;
    int header_size;
};

// The name is matched without regard to case, and an empty one means PCM. A PCM header is 12 + 24
// + 8 = 44 bytes. A float one has an 18-byte format body and a 12-byte "fact" chunk, so 12 + 26 +
// 12 + 8 = 58.
TEST(WavHeader, WrittenHeaderEqualsTheOneSoxWrote)
{
    // Every fixture holds 24 stereo frames at 8000 Hz.
    const HeaderCase cases[] = {
        {"wav_pcm8.wav", "Microsoft PCM", 8, 44},
        {"wav_pcm16.wav", "", 16, 44},
        {"wav_pcm24.wav", "Microsoft PCM", 24, 44},
        {"wav_pcm32.wav", "Microsoft PCM", 32, 44},
        {"wav_float32.wav", "Microsoft IEEE float", 32, 58},
        {"wav_float64.wav", "microsoft ieee FLOAT", 64, 58},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        std::vector<unsigned char> expected = readFixture(c.fixture);
        ASSERT_GT(expected.size(), static_cast<size_t>(c.header_size));
        // The samples are cut off, but the size fields in the header still describe them, so the
        // length given below must be the true 24 * 2 = 48. For 16 bits that means a data size of
        // 96 and a RIFF size of 132.
        expected.resize(c.header_size);
        AxWaveInfo info = waveInfo(c.desc, c.bits, 2, 8000.0, 48);
        FILE *fp = tmpfile();
        ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
        EXPECT_EQ(contents(fp), expected);
        EXPECT_EQ(info.header_size, c.header_size);
        EXPECT_STREQ(info.file_type, "wav");
        EXPECT_STREQ(info.file_filter, "*.wav");
        fclose(fp);
    }
}

TEST(WavHeader, SizesFollowTheLengthOverAllChannels)
{
    const int64_t L = 1000;
    AxWaveInfo pcm = waveInfo("Microsoft PCM", 16, 2, 44100.0, L);
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&pcm, fp), 1);
    std::vector<unsigned char> b = contents(fp);
    ASSERT_EQ(b.size(), 44u);
    // The RIFF size leaves out its own first 8 bytes: 2000 bytes of data and 44 - 8 = 36 of header
    // make 2036.
    EXPECT_EQ(le32(b, 4), 2 * L + 36);
    EXPECT_EQ(le32(b, 40), 2 * L);
    fclose(fp);

    AxWaveInfo fl = waveInfo("Microsoft IEEE float", 32, 2, 44100.0, L);
    fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&fl, fp), 1);
    b = contents(fp);
    ASSERT_EQ(b.size(), 58u);
    EXPECT_EQ(le32(b, 16), 18u);
    EXPECT_EQ(memcmp(&b[38], "fact", 4), 0);
    // The "fact" chunk counts frames, not samples, so 1000 stereo samples are stored as 500.
    EXPECT_EQ(le32(b, 46), L / 2);
    EXPECT_EQ(le32(b, 4), 4 * L + 50);
    fclose(fp);
}

TEST(WavHeader, FormatNameChoosesTheTag)
{
    AxWaveInfo info = waveInfo("microsoft a-law", 8, 1, 8000.0, 10);
    FILE *fp = tmpfile();
    ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
    std::vector<unsigned char> b = contents(fp);
    ASSERT_EQ(b.size(), 44u);
    // Byte 20 is the low byte of the format tag. The A-law header written here has 44 bytes,
    // whereas sox's A-law fixture has 58, so the two can't be compared byte for byte.
    EXPECT_EQ(b[20], 6);
    // Writing also changes the caller's structure: the name is replaced by its standard spelling.
    EXPECT_STREQ(info.file_desc, "Microsoft A-law");
    fclose(fp);

    EXPECT_EQ(axGetWavFormatTag("Digistd format."), 21);
    EXPECT_EQ(axGetWavFormatTag("MICROSOFT U-LAW"), 7);
    // A null or empty name counts as PCM, tag 1, while a name that isn't recognised gives 0. The
    // writer depends on that difference to accept the first and refuse the second.
    EXPECT_EQ(axGetWavFormatTag(nullptr), 1);
    EXPECT_EQ(axGetWavFormatTag(""), 1);
    EXPECT_EQ(axGetWavFormatTag("Ogg Vorbis"), 0);
    EXPECT_STREQ(axGetWavFormatName(5), "Unknown");
    EXPECT_STREQ(axGetWavFormatName(0), "Microsoft Official Unknown");
    EXPECT_STREQ(axGetWavFormatName(22), "Digifix format.");
}

TEST(WavHeader, UndescribableFormatsWriteNothing)
{
    struct Refusal {
        const char *what;
        AxWaveInfo info;
    };
    // Each case breaks one property of a writable format. In the last one, 2^31 samples of 2 bytes
    // make 2^32 bytes, one more than a 32-bit size can hold.
    const Refusal cases[] = {
        {"no channels", waveInfo("", 16, 0, 8000.0, 10)},
        {"4 bits", waveInfo("", 4, 1, 8000.0, 10)},
        {"12 bits", waveInfo("", 12, 1, 8000.0, 10)},
        {"no rate", waveInfo("", 16, 1, 0.0, 10)},
        {"ADPCM", waveInfo("Microsoft ADPCM", 16, 1, 8000.0, 10)},
        {"unknown name", waveInfo("Ogg Vorbis", 16, 1, 8000.0, 10)},
        {"over 4 GiB", waveInfo("", 16, 2, 8000.0, static_cast<int64_t>(1) << 31)},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        // The writer changes the structure it is given, so it works on a copy of the constant
        // case.
        AxWaveInfo info = c.info;
        FILE *fp = tmpfile();
        EXPECT_EQ(axWriteWavHeader(&info, fp), 0);
        // Nothing may reach the stream, so every check has to come before the first byte is
        // written.
        EXPECT_TRUE(contents(fp).empty());
        EXPECT_EQ(info.header_size, 0);
        fclose(fp);
    }
    EXPECT_EQ(axWriteWavHeader(nullptr, stdout), 0);

    // The largest data that fits the 32-bit RIFF size still goes; one byte
    // more needs a pad byte that no longer fits.
    AxWavHeader header;
    memset(&header, 0, sizeof(header));
    header.format = {AX_WAVE_FORMAT_PCM, 1, 8000, 0, 0, 8, 0, 0, 0, 0};
    FILE *fp = tmpfile();
    // 0xFFFFFFFF - 37 is even and needs no pad byte, and with the 36 header bytes it gives
    // 0xFFFFFFFE. One byte more would give exactly 0xFFFFFFFF, but that data size is odd, and its
    // pad byte takes the sum past 32 bits.
    EXPECT_EQ(axWriteWavHeaderSized(&header, 0xFFFFFFFFLL - 37, fp), 44);
    EXPECT_EQ(header.riff_size, 0xFFFFFFFEu);
    EXPECT_EQ(axWriteWavHeaderSized(&header, 0xFFFFFFFFLL - 36, fp), 0);
    fclose(fp);
}

struct InfoCase {
    const char *fixture;
    const char *desc;
    int bits;
    int channels;
    int64_t length;
    int64_t header_size;
};

// The extensible headers take 80 bytes: 12 for RIFF, 8 + 40 for the format, 12 for "fact" and 8
// for the data chunk's head. The last case has 23 mono samples of 3 bytes, an odd data size of 69,
// so the length has to come from the chunk size and not from a padded one.
TEST(WavHeader, ReadInfoOfSoxFiles)
{
    const InfoCase cases[] = {
        {"wav_pcm8.wav", "Microsoft PCM", 8, 2, 48, 44},
        {"wav_pcm16.wav", "Microsoft PCM", 16, 2, 48, 44},
        {"wav_pcm24.wav", "Microsoft PCM", 24, 2, 48, 44},
        {"wav_pcm32.wav", "Microsoft PCM", 32, 2, 48, 44},
        {"wav_float32.wav", "Microsoft IEEE float", 32, 2, 48, 58},
        {"wav_float64.wav", "Microsoft IEEE float", 64, 2, 48, 58},
        {"wav_alaw.wav", "Microsoft A-law", 8, 2, 48, 58},
        {"wav_ulaw.wav", "Microsoft U-law", 8, 2, 48, 58},
        {"wav_ext24.wav", "Microsoft PCM", 24, 2, 48, 80},
        {"wav_ext_float32.wav", "Microsoft IEEE float", 32, 3, 72, 80},
        {"wav_pcm24_info.wav", "Microsoft PCM", 24, 1, 23, 44},
    };
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.fixture);
        FILE *fp = fileOf(readFixture(c.fixture));
        AxWaveInfo info;
        axInitWaveInfo(&info);
        ASSERT_EQ(axReadWavInfo(&info, fp), 1);
        EXPECT_STREQ(info.file_type, "wav");
        EXPECT_STREQ(info.file_desc, c.desc);
        EXPECT_STREQ(info.file_filter, "*.wav");
        EXPECT_EQ(info.samp_bit, c.bits);
        EXPECT_EQ(info.num_channel, c.channels);
        EXPECT_EQ(info.samp_rate, 8000.0);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.header_size, c.header_size);
        // The rate covers all channels: 24-bit stereo at 8000 Hz gives 384000 bits a second.
        EXPECT_EQ(info.bit_rate, 8000 * c.bits * c.channels);
        fclose(fp);
    }
}

TEST(WavHeader, BrokenHeadersAreRefused)
{
    const std::vector<unsigned char> good = readFixture("wav_pcm16.wav");
    // The offsets patched below are valid for this exact layout, a 44-byte header followed by 96
    // bytes of samples.
    ASSERT_EQ(good.size(), 44u + 96u);
    struct Broken {
        const char *what;
        size_t at;
        int width;
        uint32_t value;
    };
    // Each case spoils a single field, so the refusal can be traced to it. Chunk names are given
    // as little-endian numbers, and adding 1 changes the first letter: "WAVE" becomes "XAVE". A
    // block of 3 bytes can't be shared evenly by two channels, and the last two tags are known
    // ones that don't go with 16 bits.
    const Broken cases[] = {
        {"no RIFF", 0, 4, 0x58464952},
        {"no WAVE", 8, 4, 0x45564157 + 1},
        {"no fmt", 12, 4, 0x20746d67},
        {"short fmt", 16, 4, 14},
        {"ADPCM", 20, 2, 2},
        {"no channels", 22, 2, 0},
        {"4 bits", 34, 2, 4},
        {"block align 3", 32, 2, 3},
        {"no data", 36, 4, 0x61746164 + 1},
        {"16-bit float", 20, 2, 3},
        {"16-bit A-law", 20, 2, 6},
    };
    for (const Broken &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = good;
        // The width matters because neighbouring fields are 2 bytes each: a 4-byte write of the
        // tag at 20 would also zero the channel count at 22.
        if (c.width == 2)
            put16(bytes, c.at, static_cast<uint16_t>(c.value));
        else
            put32(bytes, c.at, c.value);
        FILE *fp = fileOf(bytes);
        AxWaveInfo info;
        axInitWaveInfo(&info);
        EXPECT_EQ(axReadWavInfo(&info, fp), 0);
        EXPECT_EQ(info.header_size, 0);
        fclose(fp);
    }
}

TEST(WavHeader, SamplesTakeTheWidthOfTheirBytesInTheFrame)
{
    // 12 significant bits in 16-bit frames read as 16-bit samples.
    std::vector<unsigned char> bytes = readFixture("wav_pcm16.wav");
    // Only the bits field changes. The block stays at 4 bytes for two channels, so each sample
    // still takes 2 bytes.
    put16(bytes, 34, 12);
    FILE *fp = fileOf(bytes);
    AxWaveInfo info;
    axInitWaveInfo(&info);
    ASSERT_EQ(axReadWavInfo(&info, fp), 1);
    EXPECT_EQ(info.samp_bit, 16);
    EXPECT_EQ(info.length, 48);
    fclose(fp);
}

TEST(WavHeader, CutShortFileGivesTheFramesThatAreThere)
{
    std::vector<unsigned char> bytes = readFixture("wav_pcm16.wav");
    bytes.resize(44 + 4 * 10 + 3); // ten whole stereo frames and a piece
    FILE *fp = fileOf(bytes);
    AxWaveInfo info;
    axInitWaveInfo(&info);
    ASSERT_EQ(axReadWavInfo(&info, fp), 1);
    // The header still promises 96 bytes, but 43 are there. 43 / 4 gives 10 whole frames, or 20
    // samples, and the last 3 bytes are ignored.
    EXPECT_EQ(info.length, 20);
    fclose(fp);
}

TEST(WavHeader, ChunksBeforeTheFormatAndOddChunksAreSteppedOver)
{
    // "JUNK" of 3 bytes and its pad byte, then the sox header's chunks.
    std::vector<unsigned char> sox = readFixture("wav_pcm16.wav");
    std::vector<unsigned char> bytes(sox.begin(), sox.begin() + 12);
    const unsigned char junk[] = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // The size field of the chunk says 3, yet 4 bytes follow it. A reader that skipped just 3
    // would take the pad byte for the start of the next chunk's name. The RIFF size isn't raised
    // for the 12 added bytes, so the reader has to cope with a total that is too small.
    bytes.insert(bytes.end(), junk, junk + sizeof(junk));
    bytes.insert(bytes.end(), sox.begin() + 12, sox.end());
    FILE *fp = fileOf(bytes);
    AxWavHeader header;
    EXPECT_EQ(readWavHeader(&header, fp, 1, 0), 44 + 12);
    EXPECT_EQ(header.format.num_channel, 2);
    EXPECT_EQ(header.data_size, 96u);
    fclose(fp);
}

// A "data" chunk met before "fmt " is stepped over like any other chunk:
// the samples are those of the first "data" chunk after the format.
TEST(WavHeader, DataBeforeTheFormatIsSteppedOver)
{
    std::vector<unsigned char> sox = readFixture("wav_pcm16.wav");
    // The fixture is cut at its chunk borders: 12 bytes of RIFF head, 8 + 16 of format, then the
    // data chunk with its own 8-byte head. The pieces can then be joined in any order.
    const std::vector<unsigned char> riff(sox.begin(), sox.begin() + 12);
    const std::vector<unsigned char> format(sox.begin() + 12, sox.begin() + 36);
    const std::vector<unsigned char> data(sox.begin() + 36, sox.end());
    const std::vector<unsigned char> early = {'d', 'a', 't', 'a', 4, 0, 0, 0, 1, 2, 3, 4};
    struct Case {
        const char *what;
        std::vector<std::vector<unsigned char>> chunks;
        int64_t header_size;
        uint32_t data_size;
        const char *failure;
    } cases[] = {
        {"data, fmt, data", {early, format, data}, 12 + 12 + 24 + 8, 96, ""},
        {"fmt, data", {format, data}, 44, 96, ""},
        {"data, fmt", {early, format}, 0, 0, "Sorry, missing data chunk"},
        {"data alone", {data}, 0, 0, "Can't find fmt chunk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = riff;
        for (const std::vector<unsigned char> &chunk : c.chunks)
            bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        // The total changes with the chunks chosen, so the RIFF size is set again: the first case
        // has 152 bytes and stores 144.
        put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
        FILE *fp = fileOf(bytes);
        AxWavHeader header;
        EXPECT_EQ(readWavHeader(&header, fp, 1, 0), c.header_size);
        // The error text is kept outside the header structure, so it is looked at before another
        // call can change it. After a success it must be empty.
        EXPECT_STREQ(axGetWavErrorText(), c.failure);
        if (c.header_size > 0) {
            EXPECT_EQ(header.data_size, c.data_size);
            AxWaveInfo info;
            axInitWaveInfo(&info);
            ASSERT_EQ(axReadWavInfo(&info, fp), 1);
            // Seeking to header_size shows that it is the offset of the first sample byte, here 56
            // when the early chunk is present and 44 when it isn't.
            ASSERT_EQ(fseeko(fp, info.header_size, SEEK_SET), 0);
            std::vector<int16_t> samples(48);
            ASSERT_EQ(axReadWavData(&info, samples.data(), 48, fp), 48);
            for (int i = 0; i < 48; i++) {
                // The first 8 bytes of the piece are the chunk's name and size, so sample 0 is at
                // 8 and sample 47 ends at 103, the last byte.
                EXPECT_EQ(samples[i], static_cast<int16_t>(data[8 + 2 * i] | (data[9 + 2 * i] << 8))) << i;
            }
        }
        fclose(fp);
    }
}

TEST(WavHeader, IsWavFileOpensAndChecks)
{
    std::string dir = AX_FIXTURE_DIR;
    EXPECT_EQ(axIsWavFile((dir + "/audio/wav_ulaw.wav").c_str()), 1);
    EXPECT_EQ(axIsWavFile((dir + "/audio/wav_ext_float32.wav").c_str()), 1);
    // This file can be opened but has no RIFF header. The result is 0 for that, for a missing file
    // and for a null name alike, so a caller can't tell these apart by it.
    EXPECT_EQ(axIsWavFile((dir + "/audio/wav_pcm16.raw").c_str()), 0);
    EXPECT_EQ(axIsWavFile((dir + "/audio/no_such_file.wav").c_str()), 0);
    EXPECT_EQ(axIsWavFile(nullptr), 0);
}

} // namespace
