// The peak buffer that the first whole read builds from the peak records
// as it makes them is the one that reading the peak file back gives, at a
// display thinning equal to the peak file's and at one that is no multiple
// of it.

#include <cstring>
#include <vector>

#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "tests/app/peak_rule.h"
#include "tests/app/wave_harness.h"

namespace {

using PeakBufferTest = WaveHarness;

TEST_F(PeakBufferTest, TheBufferBuiltInThePassEqualsTheOneReadBack)
{
    struct Case {
        int64_t points;
        int point_limit;
    };
    for (const Case c : {Case{300000, 16384}, Case{300000, 1000}, Case{300000, 333}, Case{5000, 16384}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points, limit " << c.point_limit);
        state.point_limit = c.point_limit;
        std::vector<int16_t> values(static_cast<size_t>(c.points) * 2);
        uint32_t noise = 7;
        for (size_t i = 0; i < values.size(); i++) {
            noise = noise * 1664525u + 1013904223u;
            values[i] = static_cast<int16_t>(static_cast<int>(noise >> 16) - 32768);
        }
        const std::string path = input("buffer.raw");
        writeValues(path, values);
        int error = 0;
        OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "little", 16, 2, 1, 8000.0, 0, 0, &error));
        ASSERT_NE(wave, nullptr);
        ASSERT_GT(ovReadWholeThinWave(wave), 0);
        ASSERT_EQ(ovHasPeakFile(wave), 1);
        const int64_t built_length = wave->peak_buf_length;
        const int64_t built_thin = wave->peak_buf_thin_length;
        ASSERT_GT(built_length, 0);
        std::vector<int16_t> built(static_cast<size_t>(built_length) * 2);
        memcpy(built.data(), wave->peak_buf, built.size() * sizeof(int16_t));
        memset(wave->peak_buf, 0x55, built.size() * sizeof(int16_t));
        ASSERT_EQ(readPeakBuffer(wave, 0), built_length);
        EXPECT_EQ(wave->peak_buf_thin_length, built_thin);
        std::vector<int16_t> read_back(static_cast<size_t>(built_length) * 2);
        memcpy(read_back.data(), wave->peak_buf, read_back.size() * sizeof(int16_t));
        EXPECT_EQ(built, read_back);
    }
}

// The peak file goes out in blocks far larger than the file system's: a
// file of a whole block and a part holds every record, the last one too.
TEST_F(PeakBufferTest, APeakFileOfMoreThanOneWriteBlockHoldsEveryRecord)
{
    const int64_t points = 5000000 + 77;
    std::vector<int16_t> values(static_cast<size_t>(points) * 2);
    uint32_t noise = 11;
    for (size_t i = 0; i < values.size(); i++) {
        noise = noise * 1664525u + 1013904223u;
        values[i] = static_cast<int16_t>(static_cast<int>(noise >> 16) - 32768);
    }
    const std::string path = input("long.raw");
    writeValues(path, values);
    int error = 0;
    OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "little", 16, 2, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    ASSERT_EQ(ovHasPeakFile(wave), 1);
    const std::vector<int16_t> records = ruleRecords(values, 2, 2 * wave->peak_thin_length);
    ASSERT_GT(records.size() * sizeof(int16_t), size_t{1} << 16);
    const std::vector<unsigned char> bytes = fileBytes(wave->peak_filename);
    ASSERT_EQ(bytes.size(), records.size() * sizeof(int16_t));
    EXPECT_EQ(memcmp(bytes.data(), records.data(), bytes.size()), 0);
}

// The peak buffer built in the pass, the one read back from the peak file
// and thinned reads of the peak file at factors that are no multiple of
// the file's: the records of the samples x merged by the plain rule.
template <typename T> void expectMergeRule(OvWaveRec *wave, const std::vector<T> &x, int v)
{
    const int64_t g = wave->peak_thin_length;
    ASSERT_GT(g, 1);
    const std::vector<T> records = ruleRecords(x, v, 2 * g);
    const int64_t length = wave->peak_buf_length;
    const int64_t thin = wave->peak_buf_thin_length;
    const std::vector<T> merged = ruleMerge(records, v, g, thin, length);
    ASSERT_EQ(length * v, static_cast<int64_t>(merged.size()));
    expectValues(wave->peak_buf, merged, "built peak buffer");
    memset(wave->peak_buf, 0x55, merged.size() * sizeof(T));
    ASSERT_EQ(readPeakBuffer(wave, 0), length);
    expectValues(wave->peak_buf, merged, "peak buffer read back");
    for (const int64_t factor : {g + 1, 3 * g - 5, 7 * g + 3}) {
        SCOPED_TRACE(testing::Message() << "thinning " << factor);
        const int64_t read_length = static_cast<int64_t>(x.size()) / v / factor + 2;
        std::vector<T> out(static_cast<size_t>(read_length * v));
        const int64_t points = readPeakFile(wave, 0, factor, read_length, out.data(), 0, 0);
        const std::vector<T> expected = ruleMerge(records, v, g, factor, read_length);
        ASSERT_EQ(points * v, static_cast<int64_t>(expected.size()));
        expectValues(out.data(), expected, "thinned read");
    }
}

TEST_F(PeakBufferTest, BuiltAndReadBackMergesFollowThePlainRuleInEveryFormat)
{
    for (int bits : {16, 24, 32, 33, 64}) {
        for (int channels : {1, 2, 3}) {
            for (int point_limit : {1000, 333}) {
                SCOPED_TRACE(testing::Message()
                             << bits << " bits, " << channels << " channels, limit " << point_limit);
                state.point_limit = point_limit;
                const int64_t points = 100003;
                const std::string path = input("merge.raw");
                const RawSamples x = writeRawSamples(path, bits, points * channels, 3u * bits + channels);
                int error = 0;
                OvWaveRec *wave = keep(
                    ovGetOrigWave(&state, path.c_str(), "little", bits, channels, 1, 8000.0, 0, 0, &error));
                ASSERT_NE(wave, nullptr);
                ASSERT_GT(ovReadWholeThinWave(wave), 0);
                ASSERT_EQ(ovHasPeakFile(wave), 1);
                if (bits == 16)
                    expectMergeRule(wave, x.int16, channels);
                else if (bits <= 32)
                    expectMergeRule(wave, x.int32, channels);
                else
                    expectMergeRule(wave, x.doubles, channels);
            }
        }
    }
}

} // namespace
