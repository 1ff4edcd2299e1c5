// Sample data through I/O plug-ins: raw reads and writes, seeking, doubles
// written with scaling and clipping, and overlapped reading into doubles.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio/io_plugin.h"
#include "tests/audio/io_mock_plugins.h"

namespace {

// Handles obtained through load stay in loaded_ until TearDown frees them, so a pointer from
// mockInstance can be used through the whole test body.
class DataTest : public MockPluginTest {
protected:
    // Gives a fresh handle with its sample code set. The code has to come before any transfer,
    // because the mock derives its element width from it. A plug-in that refuses the code, or has
    // no slot for it, fails the expectation here.
    AxPlugin *load(const char *name, int code)
    {
        AxPlugin *plugin = axLoadPlugin(name);
        EXPECT_NE(plugin, nullptr) << name;
        loaded_.push_back(plugin);
        EXPECT_EQ(axSetPluginSampleBit(plugin, code), 1);
        return plugin;
    }
    // A reader opened on g_mock.source at this code.
    AxPlugin *openReader(const char *name, int code)
    {
        // openFile in the mock overwrites the instance's code with file_code in read mode, so the
        // code passed to load alone would not survive the open. g_mock.source must also be filled
        // before this call, since the total length is worked out at open.
        g_mock.file_code = code;
        AxPlugin *plugin = load(name, code);
        EXPECT_EQ(axOpenPlugin(plugin, "in.mocka", "r"), 1);
        return plugin;
    }
    void TearDown() override
    {
        for (AxPlugin *plugin : loaded_) axFreePlugin(plugin);
    }

private:
    std::vector<AxPlugin *> loaded_;
};

TEST_F(DataTest, RawReadsWritesAndSeeksReachTheirSlots)
{
    g_mock.source = rawBytes(std::vector<int16_t>{1, 2, 3, 4, 5});
    AxPlugin *reader = openReader(MOCK_READER, 16);
    int16_t got[8] = {};
    EXPECT_EQ(axReadPlugin(reader, got, 3), 3);
    // Asks for 8 samples, but only two of the five are left, so the mock copies two and got + 3
    // does not run past the array.
    EXPECT_EQ(_axReadPlugin(reader, got + 3, 8), 2);
    EXPECT_EQ(std::vector<int16_t>(got, got + 5), (std::vector<int16_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(axReadPlugin(reader, got, 3), 0);
    EXPECT_EQ(axGetPluginTotalLength(reader), 5);
    // A sample point: the plug-in multiplies by its channels.
    EXPECT_EQ(axSeekPlugin(reader, 1234), 1);
    EXPECT_EQ(mockInstance(reader)->seek_position, 1234);
    EXPECT_EQ(axWritePlugin(reader, got, 1), -1);

    // The writer is used without being opened: the mock's write slot needs just the sample code.
    AxPlugin *writer = load(MOCK_WRITER, 16);
    EXPECT_EQ(axWritePlugin(writer, got, 2), 2);
    // Zero and negative lengths give 0 without reaching the slot, which is why write_lengths below
    // holds the single entry 2.
    EXPECT_EQ(axWritePlugin(writer, got, 0), 0);
    EXPECT_EQ(axWritePlugin(writer, got, -4), 0);
    EXPECT_EQ(mockInstance(writer)->write_lengths, (std::vector<int>{2}));
    // The directions fail differently: a read on a writer gives -1, a seek gives 0.
    EXPECT_EQ(axReadPlugin(writer, got, 1), -1);
    EXPECT_EQ(axSeekPlugin(writer, 1), 0);
}

// The read-write slot list begins with the write, flush and length setters and has its read slots
// after them, while the input list begins with the read slot. Reading, seeking and writing on one
// handle shows that each call picks the right entry.
TEST_F(DataTest, ReadWritePluginsUseTheirOwnSlotOffsets)
{
    // This plug-in carries code 33 as 4-byte floats, so the 8 source bytes count as two samples.
    g_mock.source = rawBytes(std::vector<float>{0.5f, -0.25f});
    AxPlugin *rw = openReader(MOCK_RW, 33);
    float got[2] = {};
    EXPECT_EQ(axReadPlugin(rw, got, 2), 2);
    EXPECT_EQ(got[1], -0.25f);
    EXPECT_EQ(axSeekPlugin(rw, 9), 1);
    EXPECT_EQ(mockInstance(rw)->seek_position, 9);
    EXPECT_EQ(axGetPluginTotalLength(rw), 2);
    EXPECT_EQ(axWritePlugin(rw, got, 2), 2);
    EXPECT_EQ(fromRaw<float>(mockInstance(rw)->written), (std::vector<float>{0.5f, -0.25f}));
    EXPECT_EQ(axFlushPlugin(rw), 1);
}

TEST_F(DataTest, ByteFormsCountInDataWidth)
{
    // Code 24 travels in 32-bit integers, so ten samples make 40 bytes.
    g_mock.source = rawBytes(std::vector<int32_t>(10, 7));
    AxPlugin *reader = openReader(MOCK_READER, 24);
    int32_t got[10];
    // 42 / 4 gives 10 whole elements, and the result is turned back into bytes: 40. The two odd
    // bytes are dropped.
    EXPECT_EQ(_axReadPluginInByte(reader, got, 42), 40);
    EXPECT_EQ(_axReadPluginInByte(reader, got, 40), 0);
    AxPlugin *writer = load(MOCK_WRITER, 8);
    // Code 8 travels in 16-bit integers, so 7 bytes hold 3 samples: the slot sees 3 and the caller
    // gets 6.
    EXPECT_EQ(_axWritePluginInByte(writer, got, 7), 6);
    EXPECT_EQ(mockInstance(writer)->write_lengths, (std::vector<int>{3}));
}

// Expected integers: value times the full scale of the transfer format,
// rounded half up and held in that format's range.
TEST_F(DataTest, DoublesAreScaledRoundedAndClippedPerCode)
{
    // The last two inputs show the rounding direction: at 16 bits they scale to 1.5 and -1.5 and
    // become 2 and -1, since half goes towards plus infinity. 1.0 scales to 32768, one above the
    // range, and is held at 32767, while -1.0 fits exactly as -32768.
    const std::vector<double> in = {0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 1.5 / 32768, -1.5 / 32768};
    const std::vector<int16_t> as16 = {16384, -16384, 32767, -32768, 32767, -32768, 2, -1};
    struct IntCase {
        int code;
        std::vector<int32_t> expected;
    };
    // The last two inputs scale to whole numbers here: 1.5 / 32768 * 8388608 is 384, and at 32
    // bits it is 98304. The lowest 32-bit value is written as -2147483647 - 1 because 2147483648
    // does not fit an int.
    const IntCase int32_cases[] = {
        {24, {4194304, -4194304, 8388607, -8388608, 8388607, -8388608, 384, -384}},
        {32,
         {1073741824, -1073741824, 2147483647, (-2147483647 - 1), 2147483647, (-2147483647 - 1), 98304,
          -98304}},
    };
    // Code 8 shares the 16-bit expectations because its samples are carried at the full 16-bit
    // scale.
    for (int code : {8, 16}) {
        SCOPED_TRACE(code);
        AxPlugin *writer = load(MOCK_WRITER, code);
        std::vector<double> data = in;
        EXPECT_EQ(axWritePluginDouble(writer, data.data(), static_cast<int>(data.size())),
                  static_cast<int>(data.size()));
        EXPECT_EQ(fromRaw<int16_t>(mockInstance(writer)->written), as16);
    }
    for (const IntCase &c : int32_cases) {
        SCOPED_TRACE(c.code);
        AxPlugin *writer = load(MOCK_WRITER, c.code);
        std::vector<double> data = in;
        EXPECT_EQ(axWritePluginDouble(writer, data.data(), static_cast<int>(data.size())),
                  static_cast<int>(data.size()));
        EXPECT_EQ(fromRaw<int32_t>(mockInstance(writer)->written), c.expected);
    }
}

TEST_F(DataTest, FloatCodesTravelAsFloatsOnlyWhenThePluginAsks)
{
    std::vector<double> data = {0.5, -0.25, 1.5, -1.5};
    // This plug-in sets the float-data flag, so the doubles are narrowed to 4-byte floats and held
    // within -1.0 to 1.0.
    AxPlugin *float_writer = load(MOCK_FLOAT_WRITER, 33);
    EXPECT_EQ(axWritePluginDouble(float_writer, data.data(), 4), 4);
    EXPECT_EQ(fromRaw<float>(mockInstance(float_writer)->written),
              (std::vector<float>{0.5f, -0.25f, 1.0f, -1.0f}));

    // Without that flag both codes reach the slot as 8-byte doubles. Just the first two values,
    // which lie in range, are written.
    for (int code : {33, 64}) {
        SCOPED_TRACE(code);
        AxPlugin *writer = load(MOCK_WRITER, code);
        EXPECT_EQ(axWritePluginDouble(writer, data.data(), 2), 2);
        EXPECT_EQ(fromRaw<double>(mockInstance(writer)->written), (std::vector<double>{0.5, -0.25}));
    }
}

// The weight applies before the integer scale: 0.75 * 0.5 * 32768 is 12288. The last check shows
// that weighting leaves the caller's samples unchanged.
TEST_F(DataTest, WeightScalesBeforeRounding)
{
    std::vector<double> data = {0.5, -0.5, 0.75};
    AxPlugin *writer = load(MOCK_WRITER, 16);
    EXPECT_EQ(axWritePluginDoubleWeighted(writer, data.data(), 3, 0.5), 3);
    EXPECT_EQ(fromRaw<int16_t>(mockInstance(writer)->written), (std::vector<int16_t>{8192, -8192, 12288}));
    EXPECT_EQ(data, (std::vector<double>{0.5, -0.5, 0.75}));
}

TEST_F(DataTest, DoubleWritesGoOutInChunksOfTheConversionBuffer)
{
    struct Case {
        int code;
        int length;
        std::vector<int> chunks;
    };
    // Each full chunk is 8192 bytes: 4096 samples of 2 bytes, 2048 of 4 or 1024 of 8. The last
    // chunk holds the rest, as in 10000 - 2 * 4096 = 1808. The 64-bit case fills one chunk exactly
    // and must not cause an empty write after it.
    const Case cases[] = {{16, 10000, {4096, 4096, 1808}}, {24, 5000, {2048, 2048, 904}}, {64, 1024, {1024}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        AxPlugin *writer = load(MOCK_WRITER, c.code);
        std::vector<double> data(c.length, 0.125);
        EXPECT_EQ(axWritePluginDouble(writer, data.data(), c.length), c.length);
        EXPECT_EQ(mockInstance(writer)->write_lengths, c.chunks);
    }
}

TEST_F(DataTest, DoubleWritesStopAtAFailedWrite)
{
    struct Case {
        const char *what;
        int limit, fail_from, fail_result;
        int total;
        size_t calls;
    };
    // The 10000 samples make chunks of 4096, 4096 and 1808. With a limit of 1000 each call accepts
    // 1000, giving 3000 in 3 calls: the unwritten part of a chunk is not offered again. A result
    // of zero or less ends the loop; the total so far is returned, or the slot's own result if
    // nothing was written.
    const Case cases[] = {
        {"short writes go on", 1000, 0, 0, 3000, 3},
        {"a zero write ends the loop", 0, 2, 0, 4096, 2},
        {"a failure before anything was written", 0, 1, -1, -1, 1},
        {"nothing written at all", 0, 1, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All three settings are assigned in every round, so nothing carries over from the case
        // before.
        g_mock.write_limit = c.limit;
        g_mock.fail_from_write = c.fail_from;
        g_mock.fail_result = c.fail_result;
        AxPlugin *writer = load(MOCK_WRITER, 16);
        std::vector<double> data(10000, 0.0);
        EXPECT_EQ(axWritePluginDouble(writer, data.data(), 10000), c.total);
        // The mock notes a call before it decides to fail it, so the failing call is counted too.
        EXPECT_EQ(mockInstance(writer)->write_lengths.size(), c.calls);
    }
}

TEST_F(DataTest, DoubleWritesRefuseBadArguments)
{
    double data[1] = {0.0};
    EXPECT_EQ(axWritePluginDouble(nullptr, data, 1), -1);
    AxPlugin *writer = load(MOCK_WRITER, 16);
    EXPECT_EQ(axWritePluginDoubleWeighted(writer, data, 0, 2.0), 0);
    EXPECT_TRUE(mockInstance(writer)->write_lengths.empty());
    // Loaded directly because load expects the sample code to be accepted, and this record has no
    // slot for that. It is therefore not in loaded_ and must be freed here.
    AxPlugin *other = axLoadPlugin(MOCK_OTHER);
    EXPECT_EQ(axWritePluginDouble(other, data, 1), -1);
    axFreePlugin(other);
}

// Each writer converts in its own buffer: two threads writing through two
// handles of one plug-in never see each other's samples.
TEST_F(DataTest, ConcurrentDoubleWritersKeepTheirOwnData)
{
    AxPlugin *first = load(MOCK_WRITER, 16);
    AxPlugin *second = load(MOCK_WRITER, 16);
    auto writeAll = [](AxPlugin *plugin, double value) {
        // Each thread has its own source vector, and 200000 samples take 49 chunks, which leaves
        // many chances for a shared buffer to mix 8192 with -8192.
        std::vector<double> data(200000, value);
        axWritePluginDouble(plugin, data.data(), static_cast<int>(data.size()));
    };
    std::thread a(writeAll, first, 0.25);
    std::thread b(writeAll, second, -0.25);
    // Both joins must come before the comparisons, which read the vectors the threads were
    // appending to.
    a.join();
    b.join();
    EXPECT_EQ(fromRaw<int16_t>(mockInstance(first)->written), std::vector<int16_t>(200000, 8192));
    EXPECT_EQ(fromRaw<int16_t>(mockInstance(second)->written), std::vector<int16_t>(200000, -8192));
}

// Every width is normalised by its transfer format and weighted.
TEST_F(DataTest, DoubleReadsNormaliseAndWeighEveryWidth)
{
    struct Case {
        const char *name;
        int code;
        std::vector<unsigned char> source;
    };
    // Each source encodes 0.5 and -0.25 in its transfer format, such as 4194304 / 8388608 for code
    // 24. Code 33 appears twice because the plain reader supplies doubles and the read-write
    // plug-in floats. The values are exact in binary, so plain equality works.
    const Case cases[] = {
        {MOCK_READER, 8, rawBytes(std::vector<int16_t>{16384, -8192})},
        {MOCK_READER, 16, rawBytes(std::vector<int16_t>{16384, -8192})},
        {MOCK_READER, 24, rawBytes(std::vector<int32_t>{4194304, -2097152})},
        {MOCK_READER, 32, rawBytes(std::vector<int32_t>{1073741824, -536870912})},
        {MOCK_READER, 33, rawBytes(std::vector<double>{0.5, -0.25})},
        {MOCK_READER, 64, rawBytes(std::vector<double>{0.5, -0.25})},
        {MOCK_RW, 33, rawBytes(std::vector<float>{0.5f, -0.25f})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code));
        g_mock.source = c.source;
        AxPlugin *reader = openReader(c.name, c.code);
        double plain[2], weighted[2];
        EXPECT_EQ(axReadPluginDouble(reader, plain, 2), 2);
        EXPECT_EQ(plain[0], 0.5);
        EXPECT_EQ(plain[1], -0.25);
        // Rewinds by hand, because the mock's seek slot just records the position and does not
        // move the read offset.
        mockInstance(reader)->read_offset = 0;
        EXPECT_EQ(axReadPluginDoubleWeighted(reader, weighted, 2, 4.0), 2);
        // 0.5 * 4.0 gives 2.0: weighted reads are not clipped to the range of -1.0 to 1.0.
        EXPECT_EQ(weighted[0], 2.0);
        EXPECT_EQ(weighted[1], -1.0);
    }
}

// Samples 1, 2, 3 ... at 16 bits; "old" marks what the buffer held before.
TEST_F(DataTest, OverlappedReadsKeepZeroOrShiftTheHead)
{
    struct Case {
        const char *what;
        int prev, shift, length;
        int result;
        std::vector<double> expected; // in units of 1/32768; 100+i is old element i
    };
    // With prev 6 and shift 4, old elements 4 and 5 move to the front and length - 2 = 4 samples
    // are read behind them; the result counts both parts, 6. A negative prev puts that many zeros
    // in front, limited to length. When the head fills the buffer, nothing is left to read and the
    // result is 0. The cases giving -1 have no expected contents, so the buffer is not compared.
    const Case cases[] = {
        {"plain read", 0, 0, 4, 4, {1, 2, 3, 4}},
        {"negative prev zero-fills the head", -2, 0, 6, 6, {0, 0, 1, 2, 3, 4}},
        {"the tail moves to the front", 6, 4, 6, 6, {104, 105, 1, 2, 3, 4}},
        {"no overlap when the shift covers the data", 3, 3, 4, 4, {1, 2, 3, 4}},
        {"a shift past the data keeps nothing", 3, 5, 4, 4, {1, 2, 3, 4}},
        {"a zero head over the whole buffer gives the empty read's result", -9, 0, 4, 0, {0, 0, 0, 0}},
        {"a head kept over the whole buffer gives the empty read's result", 4, 0, 4, 0, {100, 101, 102, 103}},
        {"previous data longer than the buffer", 8, 2, 6, -1, {}},
        {"negative shift", 2, -1, 6, -1, {}},
        {"negative length", 0, 0, -1, -1, {}},
    };
    std::vector<int16_t> source;
    for (int i = 1; i <= 100; i++) source.push_back(static_cast<int16_t>(i));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_mock.source = rawBytes(source);
        AxPlugin *reader = openReader(MOCK_READER, 16);
        std::vector<double> buffer(8);
        // Dividing by 32768 is exact for doubles, so multiplying back below gives precisely 100 +
        // i.
        for (size_t i = 0; i < buffer.size(); i++) buffer[i] = (100.0 + static_cast<double>(i)) / 32768;
        EXPECT_EQ(axReadPluginShiftDouble(reader, c.prev, c.shift, buffer.data(), c.length), c.result);
        for (size_t i = 0; i < c.expected.size(); i++) EXPECT_EQ(buffer[i] * 32768, c.expected[i]) << i;
    }
}

TEST_F(DataTest, OverlappedRawReadsMoveDataWidthElements)
{
    g_mock.source = rawBytes(std::vector<int32_t>{1, 2, 3, 4, 5, 6});
    AxPlugin *reader = openReader(MOCK_READER, 24);
    std::vector<int32_t> buffer = {10, 11, 12, 13};
    // Keeps 11, 12, 13 and reads one new element. The next call treats that result as its previous
    // data, drops two elements and reads 2 and 3.
    EXPECT_EQ(axReadPluginShift(reader, 4, 1, buffer.data(), 4), 4);
    EXPECT_EQ(buffer, (std::vector<int32_t>{11, 12, 13, 1}));
    EXPECT_EQ(axReadPluginShift(reader, 4, 2, buffer.data(), 4), 4);
    EXPECT_EQ(buffer, (std::vector<int32_t>{13, 1, 2, 3}));
    EXPECT_EQ(axReadPluginShiftDoubleWeighted(reader, 0, 0, nullptr, 4, 1.0), -1);
}

TEST_F(DataTest, OverlappedReadsAtTheEndGiveTheReadResult)
{
    g_mock.source = rawBytes(std::vector<int16_t>{1, 2});
    AxPlugin *reader = openReader(MOCK_READER, 16);
    double buffer[4] = {};
    EXPECT_EQ(axReadPluginShiftDouble(reader, 0, 0, buffer, 4), 2);
    // Two old elements are kept, but the read behind them finds the end. The result is then the
    // read's 0, not a count that includes the kept head.
    EXPECT_EQ(axReadPluginShiftDouble(reader, 4, 2, buffer, 4), 0);
    EXPECT_EQ(axReadPluginDouble(load(MOCK_WRITER, 16), buffer, 4), -1);
}

} // namespace
