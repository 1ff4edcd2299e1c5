// Sample conversions between the application's data and a device that
// plays and records 16 bits (or 8): rounding half up, saturation at the
// 16-bit range, widening on reading, and the double forms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/driver.h"
#include "tests/audio/driver_fake.h"

namespace {

// Checks how the driver layer converts samples, using a fake device that keeps the bytes it is
// given and serves reads from a byte array. A test picks the application's sample code, writes or
// reads through the public calls, and compares the fake's bytes or the returned buffer with values
// worked out by hand. The device side stays at 16 bits unless a test changes the fake's
// max_samp_bit, which has to happen before the sample code is set. The fake's state is global, so
// tests clear the written bytes or rewind the read offset between steps.
class DriverConversion : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver_ = makeFakeDriver();
        ASSERT_NE(driver_, nullptr);
    }
    void TearDown() override { axFreeAudioDriver(driver_); }
    std::vector<int16_t> played() const
    {
        // Reads the device's bytes as 16-bit samples, so it fits only while the device side is 16
        // bits wide.
        std::vector<int16_t> out(g_fake.written.size() / 2);
        memcpy(out.data(), g_fake.written.data(), out.size() * 2);
        return out;
    }

    AxAudioDriver *driver_ = nullptr;
};

// The code is what axSetAudioSampleBit takes. 24-bit data sits in 32-bit integers, so one element
// type serves both widths.
struct IntCase {
    const char *name;
    int code;
    std::vector<int32_t> data;
    std::vector<int16_t> expected;
};

TEST_F(DriverConversion, WideIntegersNarrowRoundingHalfUpAndSaturating)
{
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    // A device step is 65536 in 32-bit data and 256 in 24-bit data. Halves go up, not away from
    // zero: 98304 is 1.5 steps and gives 2, -98304 is -1.5 and gives -1, and -32769 lies just
    // below -0.5 and gives -1. At the top, 2147450880 is 32767.5 steps, which would round to 32768
    // and is held at 32767.
    const std::vector<IntCase> cases = {
        {"32-bit steps and halves",
         32,
         {65536, 98304, -98304, 32767, 32768, -32768, -32769},
         {1, 2, -1, 0, 1, 0, -1}},
        {"32-bit full scale", 32, {max, min, max - 32768, 2147450880}, {32767, -32768, 32767, 32767}},
        {"24-bit steps and halves", 24, {256, 384, -384, 127, 128, -129}, {1, 2, -1, 0, 1, -1}},
        {"24-bit full scale", 24, {8388607, -8388608, 8388480}, {32767, -32768, 32767}},
        {"24-bit data beyond 24 bits", 24, {max, min, 16777216}, {32767, -32768, 32767}},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_fake.written.clear();
        ASSERT_EQ(axSetAudioSampleBit(driver_, c.code), 1);
        EXPECT_EQ(driver_->samp_bit, 16);
        EXPECT_EQ(driver_->data_samp_bit, c.code);
        EXPECT_EQ(axWriteAudio(driver_, c.data.data(), static_cast<int>(c.data.size())),
                  static_cast<int>(c.data.size()));
        EXPECT_EQ(played(), c.expected);
    }
}

TEST_F(DriverConversion, FloatsAndDoublesNarrowRoundingHalfUpAndSaturating)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Full scale is 32768 steps, so 1.0 lands one past the range and is held at 32767, while -1.0
    // fits exactly. Half a step up gives 1, half a step down gives 0, and a NaN plays as silence.
    const std::vector<double> values = {
        1.0, -1.0, 0.5, -0.5, 1.5, -2.0, 0.5 / 32768, -0.5 / 32768, 32767.0 / 32768, nan};
    const std::vector<int16_t> expected = {32767, -32768, 16384, -16384, 32767, -32768, 1, 0, 32767, 0};

    ASSERT_EQ(axSetAudioSampleBit(driver_, 33), 1);
    // These values keep their exact size as floats, so both forms share one list of expected
    // samples.
    std::vector<float> floats(values.begin(), values.end());
    EXPECT_EQ(axWriteAudio(driver_, floats.data(), static_cast<int>(floats.size())),
              static_cast<int>(floats.size()));
    EXPECT_EQ(played(), expected);

    g_fake.written.clear();
    ASSERT_EQ(axSetAudioSampleBit(driver_, 64), 1);
    EXPECT_EQ(axWriteAudio(driver_, values.data(), static_cast<int>(values.size())),
              static_cast<int>(values.size()));
    EXPECT_EQ(played(), expected);
}

TEST_F(DriverConversion, DataInTheDeviceCodePassesUnchanged)
{
    const std::vector<int16_t> samples = {0, 1, -1, 32767, -32768};
    ASSERT_EQ(axSetAudioSampleBit(driver_, 16), 1);
    EXPECT_EQ(axWriteAudio(driver_, samples.data(), 5), 5);
    EXPECT_EQ(g_fake.written, bytesOf(samples));

    g_fake.written.clear();
    const std::vector<unsigned char> bytes = {0, 128, 255, 1};
    ASSERT_EQ(axSetAudioSampleBit(driver_, 8), 1);
    EXPECT_EQ(axWriteAudio(driver_, bytes.data(), 4), 4);
    EXPECT_EQ(g_fake.written, bytes);

    g_fake.written.clear();
    // With a device that takes floats nothing is converted, so 1.5 passes without being clipped.
    g_fake.max_samp_bit = 33;
    const std::vector<float> floats = {1.5f, -0.25f};
    ASSERT_EQ(axSetAudioSampleBit(driver_, 33), 1);
    EXPECT_EQ(axWriteAudio(driver_, floats.data(), 2), 2);
    EXPECT_EQ(g_fake.written, bytesOf(floats));
}

TEST_F(DriverConversion, ReadsWidenSixteenBitDeviceSamples)
{
    // Widening multiplies by the step of the wider code: 32767 becomes 32767 * 256 = 8388352 in 24
    // bits and 32767 * 65536 = 2147418112 in 32. Floats and doubles are the sample divided by
    // 32768, so the top stays just below 1.0.
    const std::vector<int16_t> device = {-32768, 16384, 1, 0, 32767};
    g_fake.source = bytesOf(device);
    ASSERT_EQ(axSetAudioSampleBit(driver_, 33), 1);
    std::vector<float> floats(5);
    EXPECT_EQ(axReadAudio(driver_, floats.data(), 5), 5);
    EXPECT_EQ(floats, (std::vector<float>{-1.0f, 0.5f, 1.0f / 32768, 0.0f, 32767.0f / 32768}));

    g_fake.read_offset = 0;
    ASSERT_EQ(axSetAudioSampleBit(driver_, 64), 1);
    std::vector<double> doubles(5);
    EXPECT_EQ(axReadAudio(driver_, doubles.data(), 5), 5);
    EXPECT_EQ(doubles, (std::vector<double>{-1.0, 0.5, 1.0 / 32768, 0.0, 32767.0 / 32768}));

    g_fake.read_offset = 0;
    ASSERT_EQ(axSetAudioSampleBit(driver_, 24), 1);
    std::vector<int32_t> ints(5);
    EXPECT_EQ(axReadAudio(driver_, ints.data(), 5), 5);
    EXPECT_EQ(ints, (std::vector<int32_t>{-8388608, 4194304, 256, 0, 8388352}));

    g_fake.read_offset = 0;
    ASSERT_EQ(axSetAudioSampleBit(driver_, 32), 1);
    EXPECT_EQ(axReadAudio(driver_, ints.data(), 5), 5);
    EXPECT_EQ(ints, (std::vector<int32_t>{-2147483647 - 1, 1073741824, 65536, 0, 2147418112}));
    // Four reads of five samples; changing the sample code does not reset the count.
    EXPECT_EQ(driver_->read_count, 20);
}

TEST_F(DriverConversion, DoublesPlayClippedAtTheDeviceRange)
{
    const std::vector<double> values = {1.0, -1.0, 0.5, 2.0, -0.25};
    EXPECT_EQ(axWriteAudioDouble(driver_, values.data(), 5), 5);
    EXPECT_EQ(played(), (std::vector<int16_t>{32767, -32768, 16384, 32767, -8192}));

    g_fake.written.clear();
    // The weight is applied before clipping: 2.0 * 0.5 is 1.0 and only then held at 32767.
    EXPECT_EQ(axWriteAudioDoubleWeighted(driver_, values.data(), 5, 0.5), 5);
    EXPECT_EQ(played(), (std::vector<int16_t>{16384, -16384, 8192, 32767, -4096}));
    // Neither double form adds to the count that axWriteAudio keeps.
    EXPECT_EQ(driver_->write_count, 0);

    g_fake.written.clear();
    g_fake.max_samp_bit = 8;
    ASSERT_EQ(axSetAudioSampleBit(driver_, 8), 1);
    EXPECT_EQ(axWriteAudioDouble(driver_, values.data(), 5), 5);
    // Eight-bit samples are unsigned with silence at 128: 0.5 gives 128 + 64 = 192, -0.25 gives
    // 128 - 32 = 96, and 1.0 would give 256 and is held at 255.
    EXPECT_EQ(g_fake.written, (std::vector<unsigned char>{255, 0, 192, 255, 96}));
}

TEST_F(DriverConversion, DoublesReadFromTheDeviceCode)
{
    g_fake.source = bytesOf(std::vector<int16_t>{-32768, 16384, 0});
    std::vector<double> buffer(3);
    // Reading does not clip: full scale times a weight of 2.0 comes back as -2.0.
    EXPECT_EQ(axReadAudioDoubleWeighted(driver_, buffer.data(), 3, 2.0), 3);
    EXPECT_EQ(buffer, (std::vector<double>{-2.0, 1.0, 0.0}));

    g_fake.max_samp_bit = 8;
    ASSERT_EQ(axSetAudioSampleBit(driver_, 8), 1);
    g_fake.source = {0, 128, 255};
    g_fake.read_offset = 0;
    EXPECT_EQ(axReadAudioDouble(driver_, buffer.data(), 3), 3);
    EXPECT_EQ(buffer, (std::vector<double>{-1.0, 0.0, 127.0 / 128}));
}

TEST_F(DriverConversion, LongWritesGoInChunksOfTheConversionBuffer)
{
    ASSERT_EQ(axSetAudioSampleBit(driver_, 32), 1);
    std::vector<int32_t> data(5000, 65536);
    EXPECT_EQ(axWriteAudio(driver_, data.data(), 5000), 5000);
    // The conversion buffer holds 4096 samples, so 5000 go out as 4096 and 904.
    EXPECT_EQ(g_fake.write_counts, (std::vector<int32_t>{4096, 904}));
    EXPECT_EQ(played(), std::vector<int16_t>(5000, 1));
    EXPECT_EQ(driver_->write_count, 5000);

    g_fake.write_counts.clear();
    g_fake.fail_from_write = 2;
    // The second chunk fails, so the result is the 4096 samples the device took. The failed
    // attempt is in the list of writes too, hence two entries.
    EXPECT_EQ(axWriteAudio(driver_, data.data(), 5000), 4096);
    EXPECT_EQ(g_fake.write_counts.size(), 2u);

    // A device that fails at once: its failure reaches the caller.
    g_fake.write_counts.clear();
    g_fake.fail_from_write = 1;
    g_fake.failed_write_result = -1;
    driver_->write_count = 0;
    // With nothing written yet the device's own -1 is returned, no second chunk is tried, and the
    // count stays at 0.
    EXPECT_EQ(axWriteAudio(driver_, data.data(), 5000), -1);
    EXPECT_EQ(g_fake.write_counts.size(), 1u);
    EXPECT_EQ(driver_->write_count, 0);
    g_fake.write_counts.clear();
    g_fake.fail_from_write = 2;
    EXPECT_EQ(axWriteAudio(driver_, data.data(), 5000), 4096) << "a later failure keeps what was written";
}

TEST_F(DriverConversion, ByteCountsConvertToSamplesOfTheApplication)
{
    ASSERT_EQ(axSetAudioSampleBit(driver_, 32), 1);
    std::vector<int32_t> data(10, 65536);
    // Bytes are counted in the application's format: 40 bytes are ten 32-bit samples, and the
    // result is 40 although the device received only 20 bytes.
    EXPECT_EQ(axWriteAudioInByte(driver_, data.data(), 40), 40);
    EXPECT_EQ(played().size(), 10u);
    // 24-bit data lives in 32 bits: 12 bytes are three samples, not four.
    g_fake.written.clear();
    ASSERT_EQ(axSetAudioSampleBit(driver_, 24), 1);
    // The fourth value must not be played; it would appear if 24-bit samples were counted as three
    // bytes each.
    std::vector<int32_t> wide = {256, 512, 768, 0x7F7F7F7F};
    EXPECT_EQ(axWriteAudioInByte(driver_, wide.data(), 12), 12);
    EXPECT_EQ(played(), (std::vector<int16_t>{1, 2, 3}));
    g_fake.source = bytesOf(std::vector<int16_t>{1, 2, 3, 4});
    // The -1 in the last place shows that the read stops after three samples although the device
    // has a fourth.
    wide.assign(4, -1);
    EXPECT_EQ(axReadAudioInByte(driver_, wide.data(), 12), 12);
    EXPECT_EQ(wide, (std::vector<int32_t>{256, 512, 768, -1}));
    // A missing buffer, a negative count and a missing driver each give -1.
    EXPECT_EQ(axWriteAudio(driver_, nullptr, 1), -1);
    EXPECT_EQ(axWriteAudio(driver_, data.data(), -1), -1);
    EXPECT_EQ(axReadAudio(nullptr, data.data(), 1), -1);
}

} // namespace
