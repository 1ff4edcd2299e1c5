// What crosses the plug-in boundary: block reads into the version's format
// (with one channel kept), block writes, and the value buffer that edits
// fill, for one to three channels and the four storage forms.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/wave/buffer_io.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_buffer.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "tests/app/wave_mock_plugin.h"

namespace {

// Drives the wave buffers against in-memory plug-ins and compares bytes or values on either side
// of the boundary. Write tests fill a buffer, send it through the writer and check the bytes the
// memory instance received, while read tests give the instance source bytes and inspect what lands
// in the wave. The tests share one state record, and googletest builds a new fixture for each
// test, so nothing carries over between them. Each test pairs the plug-in it loads with a wave
// from make, and frees both at the end.
class BufferIoTest : public ::testing::Test {
protected:
    OvWaveStateRec state{};
    void SetUp() override { ovInitWaveStateRec(&state); }
    // Only sample form, channels and orders vary between tests; the rest of the header is fixed.
    // The returned wave belongs to the test, which releases it with ovFreeWave.
    OvWaveRec *make(int bits, int channels, int orders = 1)
    {
        return ovInitWave(&state, nullptr, "/a.ad", "input_raw", "raw", bits, channels, orders, 8000.0, 0, 0);
    }
};

// A storage form: the plug-in's code and float flag, the version's bits.
struct Form {
    const char *name;
    // Used twice: to load the plug-in and as the bits of the wave, so both sides agree on the form
    // unless a test mixes them on purpose.
    int code;
    bool float_data;
};
const Form kForms[] = {
    {"16-bit integers", 16, false},
    {"32-bit integers on the 24-bit scale", 24, false},
    {"floats on the plug-in side, doubles in the version", 33, true},
    {"doubles", 64, false},
};

// The value of point p, channel c in the tests' fixtures: exact in every
// form, including floats.
double valueAt(int p, int c) { return 1000.0 * p - 100.0 * c - 0.25; }

// What the plug-in must receive: the values rounded half up for integers.
std::vector<unsigned char> expectedBytes(const Form &form, int points, int channels)
{
    std::vector<int16_t> s;
    std::vector<int32_t> l;
    std::vector<float> f;
    std::vector<double> d;
    for (int p = 0; p < points; p++) {
        for (int c = 0; c < channels; c++) {
            double v = valueAt(p, c);
            // The integer is written out instead of being rounded from v, so the expectation does
            // not depend on rounding code. For point 1, channel 0 the value is 999.75, which
            // rounds to 1000, whereas truncation would give 999.
            s.push_back(static_cast<int16_t>(1000 * p - 100 * c));
            l.push_back(static_cast<int32_t>(1000 * p - 100 * c));
            f.push_back(static_cast<float>(v));
            d.push_back(v);
        }
    }
    if (form.code == 16) return bytesOf(s);
    if (form.code == 24) return bytesOf(l);
    // Code 33 is the one form whose two sides differ: the wave works in doubles but the plug-in
    // must be handed floats.
    return form.float_data ? bytesOf(f) : bytesOf(d);
}

TEST_F(BufferIoTest, ValueBufferReachesTheWriterInItsFormForOneToThreeChannels)
{
    for (const Form &form : kForms) {
        for (int channels = 1; channels <= 3; channels++) {
            SCOPED_TRACE(testing::Message() << form.name << ", " << channels << " channels");
            AxPlugin *writer = loadMemoryPlugin(form.code, form.float_data);
            ASSERT_NE(writer, nullptr);
            OvWaveRec *wave = make(form.code, channels);
            ASSERT_EQ(ovAllocValueBuffer(wave, 5), 1);
            int overflow = 0;
            for (int p = 0; p < 5; p++) {
                for (int c = 0; c < channels; c++) {
                    // Points are filled with channels interleaved, the same order in which
                    // expectedBytes lists them. The values lie between -200.25 and 3999.75, so
                    // even 16 bits hold them and overflow must stay 0.
                    ASSERT_EQ(ovSetValueBufValue(writer, wave, c, 0, p, &overflow, valueAt(p, c)), 1);
                }
            }
            EXPECT_EQ(overflow, 0);
            EXPECT_EQ(ovWriteValueBuf(writer, wave, 5, 0), 5);
            EXPECT_EQ(memoryInstance(writer)->written, expectedBytes(form, 5, channels));
            ovFreeWave(wave, 1);
            freeMemoryPlugin(writer);
        }
    }
}

TEST_F(BufferIoTest, OneChannelLayoutAndOrdersInTheValueBuffer)
{
    AxPlugin *writer = loadMemoryPlugin(16, false);
    OvWaveRec *wave = make(16, 2, 3);
    ASSERT_EQ(ovAllocValueBuffer(wave, 2), 1);
    int overflow = 0;
    // Point 1, channel 1, order 2 of two channels of three orders: slot 11.
    EXPECT_EQ(ovSetValueBufValue(writer, wave, 1, 2, 1, &overflow, 7.0), 1);
    EXPECT_EQ(static_cast<int16_t *>(wave->value_buf)[11], 7);
    // Channel -1: one channel of three orders, so point 1, order 2 is slot 5.
    EXPECT_EQ(ovSetValueBufValue(writer, wave, -1, 2, 1, &overflow, 9.0), 1);
    EXPECT_EQ(static_cast<int16_t *>(wave->value_buf)[5], 9);
    // The buffer holds points 0 and 1, so index 2 is the first one past the end; it and a negative
    // index return 0.
    EXPECT_EQ(ovSetValueBufValue(writer, wave, 1, 0, 2, &overflow, 1.0), 0);
    EXPECT_EQ(ovSetValueBufValue(writer, wave, 0, 0, -1, &overflow, 1.0), 0);

    for (int i = 0; i < 6; i++) static_cast<int16_t *>(wave->value_buf)[i] = static_cast<int16_t>(i + 1);
    // The last argument selects the one-channel layout: 2 points of 1 channel and 3 orders are 6
    // values, not the 12 of the full layout.
    EXPECT_EQ(ovWriteValueBuf(writer, wave, 2, 1), 2);
    EXPECT_EQ(memoryInstance(writer)->written, bytesOf(std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
    // More points than the buffer holds is a failure, not a partial write.
    EXPECT_EQ(ovWriteValueBuf(writer, wave, 3, 0), -3);
    ovFreeWave(wave, 1);
    freeMemoryPlugin(writer);
}

TEST_F(BufferIoTest, IndexesFarBeyondTheValueBufferAreRefusedWithoutWrapping)
{
    AxPlugin *writer = loadMemoryPlugin(16, false);
    OvWaveRec *wave = make(16, 2, 3);
    ASSERT_EQ(ovAllocValueBuffer(wave, 2), 1);
    struct Case {
        int channel;
        int order;
        int64_t index;
    };
    // Each index times the values of a point passes the 64-bit range.
    const Case cases[] = {
        {1, 2, INT64_MAX / 2 + 1}, {0, 0, INT64_MAX / 6 + 1}, {-1, 2, INT64_MAX / 3 + 1},
        {-1, 0, INT64_MAX},        {1, 2, INT64_MAX},
    };
    int overflow = 0;
    for (const Case &c : cases) {
        EXPECT_EQ(ovSetValueBufValue(writer, wave, c.channel, c.order, c.index, &overflow, 1.0), 0)
            << c.channel << " " << c.index;
    }
    ovFreeWave(wave, 1);
    freeMemoryPlugin(writer);
}

// The writer's 16 bits set the limits and the stored form, although the wave itself has 24. The
// range is symmetric, so -32767 passes unchanged while -32768 is raised to -32767 and counts as an
// overflow.
TEST_F(BufferIoTest, ValueBufferClipsToTheWritersBitsAndReportsOnlyChanges)
{
    AxPlugin *writer = loadMemoryPlugin(16, false);
    OvWaveRec *wave = make(24, 1); // an edit converting 24 bits to 16
    ASSERT_EQ(ovAllocValueBuffer(wave, 3), 1);
    int overflow = 0;
    ovSetValueBufValue(writer, wave, 0, 0, 0, &overflow, -32767.0);
    EXPECT_EQ(overflow, 0);
    ovSetValueBufValue(writer, wave, 0, 0, 1, &overflow, 50000.0);
    EXPECT_EQ(overflow, 1);
    // Cleared so that the next check passes only if that call raises the flag itself.
    overflow = 0;
    ovSetValueBufValue(writer, wave, 0, 0, 2, &overflow, -32768.0);
    EXPECT_EQ(overflow, 1);
    EXPECT_EQ(ovWriteValueBuf(writer, wave, 3, 0), 3);
    EXPECT_EQ(memoryInstance(writer)->written, bytesOf(std::vector<int16_t>{-32767, 32767, -32767}));
    ovFreeWave(wave, 1);
    freeMemoryPlugin(writer);
}

// Reads the block buffer by the wave's own sample size, since the plug-in's form may differ:
// floats arrive here as doubles.
double compactedValue(OvWaveRec *wave, int p)
{
    switch (ovGetSampleBytes(wave)) {
    case 2: return static_cast<int16_t *>(wave->buf)[p];
    case 4: return static_cast<int32_t *>(wave->buf)[p];
    default: return static_cast<double *>(wave->buf)[p];
    }
}

TEST_F(BufferIoTest, BlockReadKeepsOneChannelWhenAsked)
{
    for (const Form &form : kForms) {
        SCOPED_TRACE(form.name);
        AxPlugin *reader = loadMemoryPlugin(form.code, form.float_data);
        memoryInstance(reader)->source = expectedBytes(form, 6, 3);
        OvWaveRec *wave = make(form.code, 3);
        // Eight points are requested but the source has six, so the count of points actually read
        // comes back.
        EXPECT_EQ(ovReadBuffer(reader, wave, 1, 8), 6);
        EXPECT_EQ(wave->buf_length, 6);
        // After compaction the buffer holds one value per point.
        for (int p = 0; p < 6; p++) {
            // Integer forms carry the rounded value, so point 2 of channel 1 is 1900; the floating
            // forms keep the fraction, 1899.75.
            double expected = form.code <= 24 ? 1000.0 * p - 100.0 : valueAt(p, 1);
            EXPECT_EQ(compactedValue(wave, p), expected) << p;
        }
        ovFreeWave(wave, 1);
        freeMemoryPlugin(reader);
    }
}

TEST_F(BufferIoTest, BlockReadOfAllChannelsAndItsRefusals)
{
    AxPlugin *reader = loadMemoryPlugin(33, true);
    memoryInstance(reader)->source = bytesOf(std::vector<float>{0.5f, -0.25f, 0.125f, 1.0f});
    OvWaveRec *wave = make(33, 2);
    // The fill value 99.0 does not occur in the source, so a slot the read missed would show.
    std::vector<double> buffer(4, 99.0);
    EXPECT_EQ(ovLoadIntoBuffer(reader, wave, -1, 2, buffer.data()), 2);
    EXPECT_EQ(buffer, (std::vector<double>{0.5, -0.25, 0.125, 1.0}));
    // Channels count from 0, so 2 is one past the last of a two-channel wave. A negative point
    // count and a null plug-in are refused with -1 as well.
    EXPECT_EQ(ovLoadIntoBuffer(reader, wave, 2, 2, buffer.data()), -1);
    EXPECT_EQ(ovLoadIntoBuffer(reader, wave, 0, -1, buffer.data()), -1);
    EXPECT_EQ(ovLoadIntoBuffer(nullptr, wave, 0, 2, buffer.data()), -1);
    ovFreeWave(wave, 1);
    freeMemoryPlugin(reader);

    // A plug-in handing 32-bit integers to a 16-bit version would be misread.
    AxPlugin *wide = loadMemoryPlugin(24, false);
    // Sixteen bytes are four whole 32-bit values, enough for the four points requested, so a lack
    // of data cannot explain the refusal.
    memoryInstance(wide)->source.assign(16, 0);
    OvWaveRec *narrow = make(16, 1);
    EXPECT_EQ(ovReadBuffer(wide, narrow, -1, 4), -1);
    EXPECT_EQ(narrow->buf_length, 0);
    ovFreeWave(narrow, 1);
    freeMemoryPlugin(wide);
}

TEST_F(BufferIoTest, DataAndBufferWritesSendTheirPoints)
{
    AxPlugin *writer = loadMemoryPlugin(33, true);
    OvWaveRec *wave = make(33, 2);
    ASSERT_EQ(ovAllocData(wave, 3), 1);
    // ovWriteData takes no count, so the test sets the length itself after allocating room for
    // three points.
    wave->length = 3;
    auto *data = static_cast<double *>(wave->data);
    for (int i = 0; i < 6; i++) data[i] = 0.5 * i;
    EXPECT_EQ(ovWriteData(writer, wave), 3);
    EXPECT_EQ(memoryInstance(writer)->written,
              bytesOf(std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}));
    ovFreeWave(wave, 1);
    freeMemoryPlugin(writer);

    writer = loadMemoryPlugin(16, false);
    wave = make(16, 2);
    auto *buf = static_cast<int16_t *>(wave->buf);
    for (int i = 0; i < 8; i++) buf[i] = static_cast<int16_t>(i - 4);
    // Starting at point 1 with two channels skips two values; two points then cover elements 2 to
    // 5, which hold -2 to 1.
    EXPECT_EQ(ovWriteBuffer(writer, wave, 1, 2), 2);
    EXPECT_EQ(memoryInstance(writer)->written, bytesOf(std::vector<int16_t>{-2, -1, 0, 1}));
    // Past the buffer's end: refused as a whole.
    EXPECT_EQ(ovWriteBuffer(writer, wave, 8190, 4), -4);
    ovFreeWave(wave, 1);
    freeMemoryPlugin(writer);
}

} // namespace
