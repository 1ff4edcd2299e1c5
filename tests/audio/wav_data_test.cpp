/*
 * Checks that samples read from WAV fixtures equal sox's raw decoding of the same audio, and that
 * samples written in eight codings come back unchanged. The sample buffer is plain bytes whose
 * element type follows the coding: double for IEEE float at either width, int32_t for 24-bit and
 * 32-bit PCM, int16_t for 8-bit and 16-bit PCM and both laws. When a real file is read, the header
 * call comes before the data call, because it fills the AxWaveInfo that tells the data call how to
 * decode.
 */
#include "audio/wav.h"
#include "base/g711.h"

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
    // An int keeps EOF apart from the byte 0xFF, which a char could confuse with it.
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    fclose(fp);
    return bytes;
}

// sox's decoding of a fixture as doubles: raw is "s16", "s24", "s32",
// "f32" or "f64" little-endian.
std::vector<double> soxSamples(const std::string &name, const std::string &raw)
{
    std::vector<unsigned char> b = readFixture(name);
    std::vector<double> out;
    size_t width = raw == "s16" ? 2 : raw == "s24" ? 3 : raw == "f64" ? 8 : 4;
    // Steps by whole samples, so a tail shorter than one sample is dropped: 7 bytes of "s24" give
    // two values.
    for (size_t at = 0; at + width <= b.size(); at += width) {
        if (raw == "s16") out.push_back(static_cast<int16_t>(b[at] | (b[at + 1] << 8)));
        if (raw == "s24") {
            int32_t v = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
            // Three bytes never reach the sign bit of an int32_t, so the sign is restored by hand:
            // 0xFFFFFF is 16777215, and less 16777216 it becomes -1.
            out.push_back(v >= 0x800000 ? v - 0x1000000 : v);
        }
        if (raw == "s32") {
            out.push_back(static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                               (static_cast<uint32_t>(b[at + 3]) << 24)));
        }
        if (raw == "f32") {
            float f;
            // Copying the bytes avoids a misaligned or wrongly typed read. It takes the host's own
            // byte order, so it matches the little-endian data on a little-endian host.
            memcpy(&f, &b[at], 4);
            out.push_back(f);
        }
        if (raw == "f64") {
            double d;
            memcpy(&d, &b[at], 8);
            out.push_back(d);
        }
    }
    return out;
}

// Our reading of the samples as doubles, in the buffer form of samp_bit.
std::vector<double> toDoubles(const AxWaveInfo &info, const std::vector<unsigned char> &buffer, int n)
{
    std::vector<double> out;
    // The name has to be tested before the width: a 32-bit float file also has samp_bit 32, but
    // its samples are doubles in the buffer, not int32_t.
    bool is_double = strcmp(info.file_desc, "Microsoft IEEE float") == 0;
    for (int i = 0; i < n; i++) {
        if (is_double)
            out.push_back(reinterpret_cast<const double *>(buffer.data())[i]);
        else if (info.samp_bit == 24 || info.samp_bit == 32)
            out.push_back(reinterpret_cast<const int32_t *>(buffer.data())[i]);
        else
            out.push_back(reinterpret_cast<const int16_t *>(buffer.data())[i]);
    }
    return out;
}

FILE *openFixture(const std::string &name)
{
    return fopen((std::string(AX_FIXTURE_DIR) + "/audio/" + name).c_str(), "rb");
}

struct SoxCase {
    const char *name;
    const char *raw;
};

const SoxCase kSoxCases[] = {
    {"pcm8", "s16"},    {"pcm16", "s16"},       {"pcm24", "s24"},      {"pcm32", "s32"},
    {"float32", "f32"}, {"float64", "f64"},     {"alaw", "s16"},       {"ulaw", "s16"},
    {"ext24", "s24"},   {"ext_float32", "f32"}, {"pcm24_info", "s24"},
};

TEST(WavData, SoxFilesReadAsSoxDecodesThem)
{
    for (const SoxCase &c : kSoxCases) {
        SCOPED_TRACE(c.name);
        std::string wav = std::string("wav_") + c.name + ".wav";
        std::vector<double> expected = soxSamples(std::string("wav_") + c.name + ".raw", c.raw);
        FILE *fp = openFixture(wav);
        ASSERT_NE(fp, nullptr);
        AxWaveInfo info;
        axInitWaveInfo(&info);
        ASSERT_EQ(axReadWavInfo(&info, fp), 1);
        ASSERT_EQ(info.length, static_cast<int64_t>(expected.size()));
        // Eight bytes a sample is room for the widest element, a double, whichever coding the file
        // turns out to have.
        std::vector<unsigned char> buffer(info.length * 8 + 8);
        int n = axReadWavData(&info, buffer.data(), static_cast<int>(info.length), fp);
        EXPECT_EQ(n, static_cast<int>(info.length));
        // Exact equality is fair here, since each int16_t, int32_t and float value converts to
        // double without rounding.
        EXPECT_EQ(toDoubles(info, buffer, n), expected);
        fclose(fp);
    }
}

TEST(WavData, WrittenDataReadsBackInEveryCoding)
{
    struct Coding {
        const char *desc;
        int bits;
    };
    const Coding codings[] = {
        {"Microsoft PCM", 8},   {"Microsoft PCM", 16},        {"Microsoft PCM", 24},
        {"Microsoft PCM", 32},  {"Microsoft IEEE float", 32}, {"Microsoft IEEE float", 64},
        {"Microsoft A-law", 8}, {"Microsoft U-law", 8},
    };
    // Values that every linear coding keeps exactly; the laws keep the
    // values that they decode to.
    const double values[] = {0, 256, -256, 4096, -4096, 32512, -32768, 1024};
    const int n = 8;
    for (const Coding &c : codings) {
        SCOPED_TRACE(std::string(c.desc) + " " + std::to_string(c.bits));
        AxWaveInfo info;
        axInitWaveInfo(&info);
        strcpy(info.file_desc, c.desc);
        info.samp_bit = c.bits;
        info.num_channel = 2;
        info.length = n;
        // Both this buffer and the one read back start as zeros, so comparing them whole also
        // works for the 16-bit form, which fills just the first 16 of the 64 bytes.
        std::vector<unsigned char> buffer(n * 8);
        for (int i = 0; i < n; i++) {
            int v = static_cast<int>(values[i]);
            // Index 10 is the first letter after "Microsoft ": P, I, A or U. The laws lose
            // precision, so each value is first replaced by what its code decodes to, which a
            // second pass should then keep.
            if (c.desc[10] == 'A') v = axALawToLinear(axLinearToALaw(v));
            if (c.desc[10] == 'U') v = axMuLawToLinear(axLinearToMuLaw(v));
            // The laws have 8 bits and so share the int16_t form with 8-bit and 16-bit PCM. Floats
            // are scaled to -1.0 up to 0.9921875 (32512 / 32768), exact even in 32 bits. The
            // integer factors fill the range without overflow: -32768 * 256 is the lowest 24-bit
            // value and -32768 * 65536 the lowest 32-bit one.
            if (c.bits == 8 || c.bits == 16)
                (reinterpret_cast<int16_t *>(buffer.data()))[i] = static_cast<int16_t>(v);
            else if (c.desc[10] == 'I')
                (reinterpret_cast<double *>(buffer.data()))[i] = values[i] / 32768.0;
            else
                (reinterpret_cast<int32_t *>(buffer.data()))[i] =
                    static_cast<int32_t>(values[i]) * (c.bits == 24 ? 256 : 65536);
        }
        FILE *fp = tmpfile();
        ASSERT_EQ(axWriteWavHeader(&info, fp), 1);
        ASSERT_EQ(axWriteWavData(&info, buffer.data(), n, fp), n);
        // A fresh structure makes the coding and width come from the file rather than from the
        // writer's copy.
        AxWaveInfo read;
        axInitWaveInfo(&read);
        // The stream still stands at the end of the written data, so this call has to find the
        // header at the start by itself.
        ASSERT_EQ(axReadWavInfo(&read, fp), 1);
        EXPECT_EQ(read.length, n);
        std::vector<unsigned char> back(n * 8);
        ASSERT_EQ(axReadWavData(&read, back.data(), n, fp), n);
        EXPECT_EQ(back, buffer);
        fclose(fp);
    }
}

TEST(WavData, UnknownCodingsAreRefused)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    int16_t buffer[4] = {};
    // 64 bits is a valid width for IEEE float but not for PCM, so the name and the width have to
    // be judged together.
    info.samp_bit = 64;
    strcpy(info.file_desc, "Microsoft PCM");
    EXPECT_EQ(axReadWavData(&info, buffer, 4, stdin), -1);
    EXPECT_EQ(axWriteWavData(&info, buffer, 4, stdout), -1);
    info.samp_bit = 12;
    EXPECT_EQ(axReadWavData(&info, buffer, 4, stdin), -1);
}

} // namespace
