// The buffers of a version: growth that keeps content, zero-filled data,
// refused sizes, the block work arrays and the amplitude range.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"

namespace {

// Gives each test its own initialised state and builds versions of a chosen format on it; the
// tests free those versions themselves.
class SampleBufferTest : public ::testing::Test {
protected:
    OvWaveStateRec state{};
    void SetUp() override { ovInitWaveStateRec(&state); }
    OvWaveRec *make(int bits, int channels, int orders = 1)
    {
        return ovInitWave(&state, nullptr, "/a.ad", "input_raw", "raw", bits, channels, orders, 8000.0, 0, 0);
    }
};

TEST_F(SampleBufferTest, DataGrowsKeepingItsValuesAndZeroFillsTheRest)
{
    OvWaveRec *wave = make(24, 2);
    ASSERT_EQ(ovAllocData(wave, 2), 1);
    // The size is in bytes: 24-bit samples take four bytes each, so 2 points of 2 channels need
    // 16, and 100 points need 800.
    EXPECT_EQ(wave->data_alloc_size, 2 * 2 * 4);
    wave->length = 2;
    for (int i = 0; i < 4; i++) static_cast<int32_t *>(wave->data)[i] = 1000 + i;
    ASSERT_EQ(ovAllocData(wave, 100), 1);
    EXPECT_EQ(wave->data_alloc_size, 100 * 2 * 4);
    for (int i = 0; i < 4; i++) EXPECT_EQ(static_cast<int32_t *>(wave->data)[i], 1000 + i);
    // The first four values are the old content; the other 196 must read as zero, not as whatever
    // the larger block held before.
    for (int i = 4; i < 200; i++) ASSERT_EQ(static_cast<int32_t *>(wave->data)[i], 0) << i;
    // Never shrinks.
    ASSERT_EQ(ovAllocData(wave, 1), 1);
    EXPECT_EQ(wave->data_alloc_size, 100 * 2 * 4);
    ovFreeWave(wave, 1);
}

TEST_F(SampleBufferTest, SizesThatDoNotFitAreRefusedAndLeaveTheBuffer)
{
    // A point has 3 x 7 = 21 values of 8 bytes, so 168 bytes. INT64_MAX / 4 points overflow the
    // byte count, while 2^40 points still fit 64 bits and must be refused for their size alone.
    OvWaveRec *wave = make(64, 3, 7);
    const int64_t old_size = wave->buf_alloc_size;
    void *old_buf = wave->buf;
    EXPECT_EQ(ovAllocBuffer(wave, INT64_MAX / 4), 0);
    EXPECT_EQ(ovAllocBuffer(wave, static_cast<int64_t>(1) << 40), 0);
    EXPECT_EQ(ovAllocBuffer(wave, -1), 0);
    // After a refusal the old buffer and its size still belong together, so the caller can go on
    // using it.
    EXPECT_EQ(wave->buf_alloc_size, old_size);
    EXPECT_EQ(wave->buf, old_buf);
    EXPECT_EQ(ovAllocValueBuffer(wave, INT64_MAX / 8), 0);
    EXPECT_EQ(ovAllocReadBuffer(wave, -5), 0);
    ASSERT_EQ(ovAllocValueBuffer(wave, 10), 1);
    // Unlike data_alloc_size, this size counts values, not bytes: 10 points of 21 values make 210.
    EXPECT_EQ(wave->value_buf_size, 10 * 3 * 7);
    EXPECT_EQ(ovAllocData(nullptr, 1), 0);
    ovFreeWave(wave, 1);
}

TEST(SampleBufferCounts, ChannelsTimesOrdersBeyondIntAreCountedNotWrapped)
{
    // A spectrogram of many channels: 65536 x 65536 values a point.
    OvWaveRec wave{};
    wave.num_channel = 65536;
    wave.num_order = 65536;
    wave.samp_bit = 16;
    // Cut to 32 bits, 2^32 would become 0, and the counts would turn into empty allocations and
    // divisions by zero. At two bytes a value, a single point takes 2^33 bytes.
    EXPECT_EQ(ovGetValueCount(&wave, 1), static_cast<int64_t>(1) << 32);
    EXPECT_EQ(ovGetByteCount(&wave, 1), static_cast<int64_t>(1) << 33);
    // The way back has to divide by the same wide count: 3 x 2^32 values are 3 points.
    EXPECT_EQ(ovGetPointCount(&wave, static_cast<int64_t>(3) << 32), 3);
    EXPECT_EQ(ovGetPointCountOfBytes(&wave, static_cast<int64_t>(3) << 33), 3);
    // Even one point would need 8 GiB, so the allocation is refused and leaves the pointer null;
    // the record therefore has nothing to free.
    EXPECT_EQ(ovAllocData(&wave, 1), 0);
    EXPECT_EQ(wave.data, nullptr);
    EXPECT_EQ(ovInitThinWork(&wave), 0);
    EXPECT_EQ(wave.thin_min, nullptr);
}

TEST_F(SampleBufferTest, WorkArraysAreAllocatedOnceAndReset)
{
    OvWaveRec *wave = make(16, 2, 3);
    ASSERT_EQ(ovInitThinWork(wave), 1);
    int64_t *positions = wave->thin_min_pos;
    // Two channels of three orders make six slots. A position of -1 means that no extreme has been
    // found yet, since 0 is a valid position.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(wave->thin_min_pos[i], -1);
        EXPECT_EQ(wave->thin_max_pos[i], -1);
        EXPECT_EQ(wave->thin_min[i], 0.0);
        EXPECT_EQ(wave->thin_max[i], 0.0);
        // Dirties the arrays so the second call has something to reset; it must do so in place,
        // keeping the same pointer.
        wave->thin_min_pos[i] = 40;
        wave->thin_max[i] = 3.0;
    }
    ASSERT_EQ(ovInitThinWork(wave), 1);
    EXPECT_EQ(wave->thin_min_pos, positions);
    EXPECT_EQ(wave->thin_min_pos[5], -1);
    EXPECT_EQ(wave->thin_max[5], 0.0);
    ASSERT_EQ(ovInitPeakWork(wave), 1);
    EXPECT_EQ(wave->peak_max_pos[5], -1);
    ovFreeThinWork(wave);
    EXPECT_EQ(wave->thin_min_pos, nullptr);
    ovFreeWave(wave, 1);
}

TEST_F(SampleBufferTest, AmplitudeRangeLivesInTheVersionFormat)
{
    struct Case {
        int bits;
        double min, max;
        double stored_min, stored_max;
    };
    // The range is rounded half up like a sample but not clipped: at 24 bits 8388607.6 becomes
    // 8388608, one beyond the limit for samples. At 64 bits it stays as given.
    const Case cases[] = {
        {16, -1000.5, 2000.4, -1000.0, 2000.0},
        {24, -8388608.0, 8388607.6, -8388608.0, 8388608.0},
        {64, -0.75, 0.5, -0.75, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        OvWaveRec *wave = make(c.bits, 1);
        EXPECT_EQ(ovIsAmplitudeRangeValid(wave), 0);
        ovSetAmplitudeRange(wave, c.min, c.max);
        EXPECT_EQ(ovIsAmplitudeRangeValid(wave), 0); // not yet computed over the file
        // Setting the two values does not make the range valid; this flag does, and the test
        // raises it by hand.
        wave->amp_range_valid = 1;
        EXPECT_EQ(ovIsAmplitudeRangeValid(wave), 1);
        EXPECT_EQ(ovGetMinAmplitude(wave), c.stored_min);
        EXPECT_EQ(ovGetMaxAmplitude(wave), c.stored_max);
        EXPECT_EQ(ovGetAbsMaxAmplitude(wave), std::max(-c.stored_min, c.stored_max));

        OvWaveRec *scaled = make(c.bits, 1);
        // A negative factor swaps the ends: -1000 to 2000 times -0.5 gives -1000 to 500, the new
        // minimum coming from the old maximum. The result is valid at once, taking that over from
        // its source.
        ovScaleAmplitudeRange(scaled, wave, -0.5);
        EXPECT_EQ(ovGetMinAmplitude(scaled), ovGetClippedValue(c.bits, nullptr, -0.5 * c.stored_max));
        EXPECT_EQ(ovGetMaxAmplitude(scaled), ovGetClippedValue(c.bits, nullptr, -0.5 * c.stored_min));
        EXPECT_EQ(ovIsAmplitudeRangeValid(scaled), 1);
        ovResetAmplitudeRange(wave);
        EXPECT_EQ(ovIsAmplitudeRangeValid(wave), 0);
        ovFreeWave(scaled, 1);
        ovFreeWave(wave, 1);
    }
}

TEST_F(SampleBufferTest, MinimumAndMaximumOfOneChannelWithTheirFirstPositions)
{
    OvWaveRec *wave = make(16, 2);
    // The channels alternate: channel 0 is 5, -3, 7, -3, 7 and channel 1 is 0, 9, -2, 9, 4.
    // Repeated extremes show that the first position wins, counted in points: -3 is found at 1,
    // not 3.
    const int16_t values[] = {5, 0, -3, 9, 7, -2, -3, 9, 7, 4};
    // Relies on the buffer the version already has from make(), which must hold these 20 bytes.
    memcpy(wave->buf, values, sizeof values);
    wave->buf_length = 5;
    double min = 0, max = 0;
    int64_t min_pos = -1, max_pos = -1;
    ASSERT_EQ(ovGetMinMaxOfBuffer(wave, 0, 0, &min, &max, &min_pos, &max_pos), 1);
    EXPECT_EQ(min, -3.0);
    EXPECT_EQ(min_pos, 1);
    EXPECT_EQ(max, 7.0);
    EXPECT_EQ(max_pos, 2);
    ASSERT_EQ(ovGetMinMaxOfValues(wave, 1, 0, values, 5, &min, &max, &min_pos, &max_pos), 1);
    EXPECT_EQ(min, -2.0);
    EXPECT_EQ(min_pos, 2);
    EXPECT_EQ(max, 9.0);
    EXPECT_EQ(max_pos, 1);
    // With no points there is no extreme to report, so the call returns 0.
    EXPECT_EQ(ovGetMinMaxOfValues(wave, 0, 0, values, 0, &min, &max, &min_pos, &max_pos), 0);
    ovFreeWave(wave, 1);
}

} // namespace
