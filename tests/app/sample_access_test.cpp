// Sample ranges and clipping at every width class, and single-value access
// to a version's buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/wave_rec.h"

namespace {

// Widths fall into classes: up to 16 bits share the 16-bit scale, even 8 bits, then come the
// 24-bit and 32-bit scales. For these the full scale is a power of two, such as 32768, and the
// largest value is one less. From 33 bits on both are 1.0. The widths 20, 28 and 33 catch a lookup
// that knows the usual sizes alone.
TEST(SampleRanges, LargestValueAndFullScaleByWidth)
{
    struct Case {
        int bits;
        double largest;
        double full_scale;
    };
    const Case cases[] = {
        {8, 32767.0, 32768.0},
        {16, 32767.0, 32768.0},
        {20, 8388607.0, 8388608.0},
        {24, 8388607.0, 8388608.0},
        {28, 2147483647.0, 2147483648.0},
        {32, 2147483647.0, 2147483648.0},
        {33, 1.0, 1.0},
        {64, 1.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(ovGetMaxSampleValue(c.bits), c.largest);
        EXPECT_EQ(ovGetFullScaleValue(c.bits), c.full_scale);
    }
}

// Each width class keeps its own scale (17 to 24 bits the 24-bit one, 25 to
// 32 bits the 32-bit one), and clipping is symmetric: -32768 is beyond the
// 16-bit limit -32767, as 32767.4 is beyond 32767.
TEST(SampleRanges, ClippingIsSymmetricAtTheLargestValueOfTheWidthClass)
{
    struct Case {
        int bits;
        double value;
        double expected;
        int overflow;
    };
    // Values are rounded half up, so 1.5 becomes 2 and -1.5 becomes -1. The limit is compared
    // before rounding: -32767.4 would round to -32767, yet it raises the flag, while 32766.6
    // rounds up to 32767 without it. In the 25 and 28-bit cases 10000000 passes because the 24-bit
    // limit of 8388607 no longer applies. From 33 bits on a value is neither rounded nor clipped,
    // even at 1.0e300.
    const Case cases[] = {
        {8, 40000.0, 32767.0, 1},
        {8, -32768.0, -32767.0, 1},
        {16, 40000.0, 32767.0, 1},
        {16, -32768.0, -32767.0, 1},
        {16, -32767.0, -32767.0, 0},
        {16, -32767.4, -32767.0, 1},
        {16, -40000.0, -32767.0, 1},
        {16, 1.5, 2.0, 0},
        {16, -1.5, -1.0, 0},
        {16, 32766.6, 32767.0, 0},
        {16, 32767.4, 32767.0, 1},
        {20, 40000.0, 40000.0, 0},
        {20, -500000.0, -500000.0, 0},
        {20, 9000000.0, 8388607.0, 1},
        {20, -8388608.0, -8388607.0, 1},
        {24, 8388607.0, 8388607.0, 0},
        {24, 8388608.0, 8388607.0, 1},
        {24, -8388607.0, -8388607.0, 0},
        {24, -8388608.0, -8388607.0, 1},
        {25, 10000000.0, 10000000.0, 0},
        {28, -8388608.0, -8388608.0, 0},
        {28, 10000000.0, 10000000.0, 0},
        {28, 3.0e9, 2147483647.0, 1},
        {32, -2147483647.0, -2147483647.0, 0},
        {32, -2147483648.0, -2147483647.0, 1},
        {32, 2147483646.6, 2147483647.0, 0},
        {32, -3.0e9, -2147483647.0, 1},
        {33, 1.0e10, 1.0e10, 0},
        {33, -0.123456789, -0.123456789, 0},
        {64, 1.0e300, 1.0e300, 0},
        {64, 2.5, 2.5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.value);
        // Cleared for each case, because clipping raises the flag but does not lower it.
        int overflow = 0;
        EXPECT_EQ(ovGetClippedValue(c.bits, &overflow, c.value), c.expected);
        EXPECT_EQ(overflow, c.overflow);
        // The flag pointer may be null; the clipped value must not depend on it.
        EXPECT_EQ(ovGetClippedValue(c.bits, nullptr, c.value), c.expected);
    }
}

// The value 5.0 fits, so the call has no overflow of its own to report and must leave the earlier
// 1 alone. A caller can pass one flag through a whole loop and test it at the end, but has to
// clear it before the next run.
TEST(SampleRanges, AnOverflowFlagOnceSetStaysSet)
{
    int overflow = 1;
    EXPECT_EQ(ovGetClippedValue(16, &overflow, 5.0), 5.0);
    EXPECT_EQ(overflow, 1);
}

// This range is wider at the bottom than the one clipping keeps: -32768 is in range here, although
// clipping moves it to -32767 and flags it. At the top 32767 is in and 32768, the full scale, is
// out. From 33 bits on no tested value is out of range, not even 1.0e300.
TEST(SampleRanges, OutOfRangeFollowsTheSameScale)
{
    struct Case {
        int bits;
        double value;
        int out;
    };
    const Case cases[] = {
        {16, -32768.0, 0},     {16, 32767.0, 0},   {16, 32768.0, 1},      {16, -32769.0, 1},
        {20, 40000.0, 0},      {20, 8388608.0, 1}, {20, -8388608.0, 0},   {24, -8388608.0, 0},
        {24, -8388609.0, 1},   {28, 8388608.0, 0}, {28, 2147483648.0, 1}, {32, -2147483648.0, 0},
        {32, 2147483648.0, 1}, {33, 1.0e300, 0},   {64, -1.0e300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.value);
        EXPECT_EQ(ovIsOutOfRange(c.bits, c.value), c.out);
    }
}

class SampleAccessTest : public ::testing::Test {
protected:
    OvWaveStateRec state{};
    // The state has to be initialised before make() hands it to ovInitWave.
    void SetUp() override { ovInitWaveStateRec(&state); }
    // The versions are built with the plugin name "input_raw", because one without a plugin gives
    // no values, as a later test shows. Each test frees what it makes.
    OvWaveRec *make(int bits, int channels, int orders)
    {
        return ovInitWave(&state, nullptr, "/a.ad", "input_raw", "raw", bits, channels, orders, 8000.0, 0, 0);
    }
};

TEST_F(SampleAccessTest, StoredValuesComeBackAtTheirChannelOrderAndPoint)
{
    // One width for each storage class, so the same indexing is tried with different sample sizes.
    for (int bits : {16, 24, 32, 64}) {
        SCOPED_TRACE(bits);
        OvWaveRec *wave = make(bits, 3, 2);
        ASSERT_EQ(ovAllocData(wave, 4), 1);
        wave->length = 4;
        for (int p = 0; p < 4; p++) {
            for (int c = 0; c < 3; c++) {
                for (int o = 0; o < 2; o++) {
                    // The digits of a value name its place: 321 is point 3, channel 2, order 1. A
                    // mix-up of the indexes therefore shows in the number read back, and the
                    // largest value still fits 16 bits.
                    ASSERT_EQ(ovSetValue(wave, c, o, p, 4, wave->data, 100 * p + 10 * c + o), 1);
                }
            }
        }
        double value = -1.0;
        EXPECT_EQ(ovGetDataValue(wave, 2, 1, 3, &value), 1);
        EXPECT_EQ(value, 321.0);
        EXPECT_EQ(ovGetDataValue(wave, 1, 0, 2, &value), 1);
        EXPECT_EQ(value, 210.0);
        // Out-of-range channel and order count as 0.
        EXPECT_EQ(ovGetDataValue(wave, 7, -1, 2, &value), 1);
        // Channel 7 and order -1 both fall back to 0, which leaves 200 for point 2.
        EXPECT_EQ(value, 200.0);
        // The end of the range gives nothing.
        EXPECT_EQ(ovGetDataValue(wave, 0, 0, 4, &value), 0);
        // A refused read also sets the result to 0.0, so the 200 of the previous read does not
        // linger.
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(ovSetValue(wave, 0, 0, 4, 4, wave->data, 1.0), 0);
        // Replaces the 10 stored at channel 1, order 0, point 0, which the next read confirms.
        EXPECT_EQ(ovSetDataValue(wave, 1, 0, -7.0), 1);
        EXPECT_EQ(ovGetDataValue(wave, 1, 0, 0, &value), 1);
        EXPECT_EQ(value, -7.0);
        EXPECT_EQ(wave->overflow, 0);
        ovFreeWave(wave, 1);
    }
}

TEST_F(SampleAccessTest, StoringClipsToTheWaveFormatAndFlagsTheVersion)
{
    struct Case {
        int bits;
        double value;
        double stored;
        int overflow;
    };
    // The limits are those of the width class: -9.0e6 is beyond 8388607 and gets clipped at 24
    // bits, while 1.0e7 passes unchanged at 28 bits, where the limit is 2147483647.
    const Case cases[] = {
        {16, -32768.0, -32767.0, 1}, {16, 40000.0, 32767.0, 1}, {20, 40000.0, 40000.0, 0},
        {24, -9.0e6, -8388607.0, 1}, {28, 1.0e7, 1.0e7, 0},     {32, 2.2e9, 2147483647.0, 1},
        {64, 1.0e6, 1.0e6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.value);
        // A new version for each case starts with its overflow flag down, so a clipped value in
        // one case cannot colour the next.
        OvWaveRec *wave = make(c.bits, 1, 1);
        ASSERT_EQ(ovAllocBuffer(wave, 2), 1);
        wave->buf_length = 2;
        EXPECT_EQ(ovSetBufferValue(wave, 0, 0, 1, c.value), 1);
        EXPECT_EQ(ovGetBufferValue(wave, 0, 0, 1), c.stored);
        EXPECT_EQ(wave->overflow, c.overflow);
        ovFreeWave(wave, 1);
    }
}

TEST_F(SampleAccessTest, NoValuesFromAWaveWithoutPlugin)
{
    OvWaveRec *wave = ovInitWave(&state, nullptr, "/a", nullptr, "", 16, 1, 1, 8000.0, 1, 0);
    // Data and length are in place, so position 0 is within range and the missing plugin is what
    // makes the read fail.
    ASSERT_EQ(ovAllocData(wave, 2), 1);
    wave->length = 2;
    double value = 5.0;
    EXPECT_EQ(ovGetDataValue(wave, 0, 0, 0, &value), 0);
    EXPECT_EQ(value, 0.0);
    ovFreeWave(wave, 1);
}

TEST_F(SampleAccessTest, PeakBufferValuesAreFoundByTheirBlock)
{
    OvWaveRec *wave = make(16, 1, 1);
    ASSERT_EQ(ovAllocPeakBuffer(wave, 4), 1);
    auto *peak = static_cast<int16_t *>(wave->peak_buf);
    for (int i = 0; i < 4; i++) peak[i] = static_cast<int16_t>(i * 10);
    wave->peak_buf_length = 4;
    // Each peak value stands for 256 points. Position 600 falls into block 600 / 256 = 2, which
    // holds 20; position 1024 falls into block 4, one past the last, and is refused.
    wave->peak_buf_thin_length = 256;
    double value = -1.0;
    EXPECT_EQ(ovGetPeakBufferValue(wave, 0, 0, 600, &value), 1);
    EXPECT_EQ(value, 20.0);
    EXPECT_EQ(ovGetPeakBufferValue(wave, 0, 0, 1024, &value), 0);
    ovFreePeakBuffer(wave);
    // Freeing clears the block length as well, so the read that follows has to be refused before
    // it divides a position by it.
    EXPECT_EQ(wave->peak_buf_thin_length, 0);
    EXPECT_EQ(ovGetPeakBufferValue(wave, 0, 0, 0, &value), 0);
    ovFreeWave(wave, 1);
}

} // namespace
