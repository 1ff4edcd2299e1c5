#include "base/sample_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SampleFormat, BytesAndFactorsByBitCount)
{
    struct Case {
        int bits, bytes, is_float;
        double factor;
    } cases[] = {{4, 2, 0, 1},        {8, 2, 0, 128},      {16, 2, 0, 32768},        {20, 2, 0, 32768},
                 {24, 4, 0, 8388608}, {28, 4, 0, 8388608}, {32, 4, 0, 2147483648.0}, {33, 4, 1, 1},
                 {48, 4, 1, 1},       {64, 8, 1, 1}};
    for (const Case &c : cases) {
        int is_float = -1;
        EXPECT_EQ(axGetSampleByteFromBits(c.bits, &is_float), c.bytes) << c.bits;
        EXPECT_EQ(is_float, c.is_float) << c.bits;
        EXPECT_EQ(axGetDoubleNormalizeFactor(c.bits), c.factor) << c.bits;
    }
    EXPECT_EQ(axGetSampleByteFromBits(16, nullptr), 2);
}

TEST(SampleFormat, ClippingWritesSaturate)
{
    const double in[] = {1.5, -2.0, 0.5};
    int16_t s16[3];
    axDoubleToSamplesClip(in, 3, s16, 16, 32768.0);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    EXPECT_EQ(s16[2], 16384);

    int32_t s24[3];
    axNormalizedDoubleToSamplesClip(in, 3, s24, 24, 1.0);
    EXPECT_EQ(s24[0], 8388607);
    EXPECT_EQ(s24[1], -8388608);

    float f[3];
    axDoubleToSamplesClip(in, 3, f, 33, 1.0);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], -1.0f);
}

TEST(SampleFormat, FullScalePositiveNeverWrapsToNegativePeak)
{
    const double full[] = {1.0, 0x7FFFFFFF / 65536.0, 8388607 / 256.0};
    int16_t s16[3];
    axNormalizedDoubleToSamples(full, 1, s16, 16, 1.0);
    axDoubleToSamples(full + 1, 2, s16 + 1, 16, 1.0);
    for (int16_t v : s16) EXPECT_EQ(v, 32767);

    const double one = 1.0;
    int32_t s32;
    axNormalizedDoubleToSamples(&one, 1, &s32, 32, 1.0);
    EXPECT_EQ(s32, INT32_MAX);
}

TEST(SampleFormat, NormalizedReadAndRoundTrip)
{
    const int16_t s16[] = {-32768, 0, 16384, 32767};
    double d[4];
    EXPECT_EQ(axSamplesToNormalizedDouble(s16, 4, d, 16, 1.0), 4);
    EXPECT_EQ(d[0], -1.0);
    EXPECT_EQ(d[2], 0.5);

    int16_t back[4];
    axNormalizedDoubleToSamples(d, 4, back, 16, 1.0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(back[i], s16[i]);

    const int32_t s24[] = {-8388608, 8388607, 123456};
    double d24[3];
    int32_t b24[3];
    axSamplesToNormalizedDouble(s24, 3, d24, 24, 1.0);
    axNormalizedDoubleToSamplesClip(d24, 3, b24, 24, 1.0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(b24[i], s24[i]);
}

TEST(SampleFormat, DoublesWithUnitWeightAreCopiedUnclipped)
{
    const double in[] = {2.0, -3.0};
    double out[2];
    axDoubleToSamplesClip(in, 2, out, 64, 1.0);
    EXPECT_EQ(out[0], 2.0);
    axDoubleToSamplesClip(in, 2, out, 64, 0.5);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], -1.0);
}

TEST(SampleFormat, NullOrEmptyWritesNothing)
{
    double d[1] = {0};
    int16_t s[1] = {5};
    EXPECT_EQ(axSamplesToDouble(nullptr, 1, d, 16, 1.0), 0);
    EXPECT_EQ(axDoubleToSamples(d, 0, s, 16, 1.0), 0);
    EXPECT_EQ(axDoubleToSamplesClip(d, 1, nullptr, 16, 1.0), 0);
    EXPECT_EQ(s[0], 5);
}

} // namespace
