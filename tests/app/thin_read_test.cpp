// The peak file and thinned reading against numpy's computation of the
// same rules (tools/fixtures/app_peak.py), and the small cases of the
// peak file's format: the 16384-point threshold, the order of the rows,
// the private folder, and reads that do not finish.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/wave/open_wave.h"
#include "app/wave/peak_file.h"
#include "app/wave/thin_read.h"
#include "app/wave/wave_access.h"
#include "tests/app/peak_rule.h"
#include "tests/app/wave_harness.h"

namespace {

constexpr int64_t kPoints = 1000000;

// The signal of tools/fixtures/app_peak.py, stereo 16-bit.
std::vector<int16_t> peakSignal()
{
    std::vector<int16_t> x(static_cast<size_t>(kPoints) * 2);
    for (uint64_t i = 0; i < static_cast<uint64_t>(kPoints); i++) {
        for (uint64_t c = 0; c < 2; c++) {
            const uint64_t r = (1103515245ull * (2 * i + c) + 12345ull) % (1ull << 31);
            const int64_t scale = static_cast<int64_t>((i / 4096) % 32 + 1);
            x[i * 2 + c] = static_cast<int16_t>((static_cast<int64_t>(r % 2001) - 1000) * scale);
        }
    }
    for (size_t i = 51200 * 2; i < 51712 * 2; i++) x[i] = 1234;
    for (size_t i = static_cast<size_t>(kPoints - 64) * 2; i < x.size(); i++) x[i] = 0;
    x[static_cast<size_t>(kPoints - 5) * 2] = 32767;
    x[static_cast<size_t>(kPoints - 7) * 2 + 1] = -32768;
    return x;
}

struct ReadCase {
    std::string name;
    int64_t offset, length, thin, points;
    uint64_t hash;
};

struct PeakExpectation {
    int64_t records = 0;
    uint64_t hash = 0;
    std::vector<ReadCase> reads;
    std::map<int64_t, std::vector<int16_t>> records_sampled;
};

PeakExpectation loadExpectation()
{
    PeakExpectation e;
    std::ifstream in(appFixture("peak_stereo16.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "peak") {
            words >> e.records >> std::hex >> e.hash;
        } else if (kind == "read") {
            ReadCase c;
            words >> c.name >> c.offset >> c.length >> c.thin >> c.points >> std::hex >> c.hash;
            e.reads.push_back(c);
        } else if (kind == "record") {
            int64_t index;
            std::vector<int16_t> values(4);
            words >> index >> values[0] >> values[1] >> values[2] >> values[3];
            e.records_sampled[index] = values;
        }
    }
    return e;
}

uint64_t dataHash(const OvWaveRec *wave, int64_t points)
{
    return fnv1a64(wave->data,
                   static_cast<size_t>(points * wave->num_channel * wave->num_order) * sizeof(int16_t));
}

class PeakFileTest : public WaveHarness {
public:
    using WaveHarness::input;

protected:
    OvWaveRec *openSignal()
    {
        static const std::vector<int16_t> signal = peakSignal();
        const std::string path = input("signal.raw");
        writeValues(path, signal);
        int error = 0;
        return keep(ovGetOrigWave(&state, path.c_str(), "little", 16, 2, 1, 48000.0, 0, 0, &error));
    }
    OvWaveRec *openMono(const std::string &name, const std::vector<int16_t> &values)
    {
        writeValues(input(name), values);
        int error = 0;
        return keep(ovGetOrigWave(&state, input(name).c_str(), "little", 16, 1, 1, 8000.0, 0, 0, &error));
    }
};

TEST_F(PeakFileTest, TheFirstWholeReadWritesThePeakFileOfNumpysRule)
{
    const PeakExpectation expected = loadExpectation();
    ASSERT_EQ(expected.records, 1954); // 1953 whole records and the last, partial one
    OvWaveRec *wave = openSignal();
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->total_length, kPoints);
    ASSERT_EQ(ovReadWholeThinWave(wave), 2 * expected.records);
    EXPECT_EQ(wave->thin_length, 256);
    EXPECT_EQ(wave->peak_thin_length, 256);
    EXPECT_EQ(wave->peak_length, 2 * expected.records);
    ASSERT_NE(wave->peak_filename, nullptr);
    const std::vector<unsigned char> peak = fileBytes(wave->peak_filename);
    ASSERT_EQ(peak.size(), static_cast<size_t>(expected.records) * 8);
    EXPECT_EQ(fnv1a64(peak.data(), peak.size()), expected.hash);
    for (const auto &[index, values] : expected.records_sampled) {
        int16_t record[4];
        memcpy(record, peak.data() + index * 8, sizeof record);
        EXPECT_EQ(std::vector<int16_t>(record, record + 4), values) << "record " << index;
    }
    // The clips of the last, partial block are in the range and the data.
    EXPECT_EQ(wave->amp_range_valid, 1);
    EXPECT_EQ(wave->min16, -32768);
    EXPECT_EQ(wave->max16, 32767);
    EXPECT_EQ(dataHash(wave, wave->length), expected.hash);
    EXPECT_EQ(wave->peak_buf_thin_length, 256);
    EXPECT_EQ(wave->peak_buf_length, 2 * expected.records);
}

TEST_F(PeakFileTest, ThinnedReadsMatchNumpyAtEveryZoom)
{
    const PeakExpectation expected = loadExpectation();
    OvWaveRec *wave = openSignal();
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    for (const ReadCase &c : expected.reads) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(readThinWave(wave, c.offset, c.length, c.thin, 0, 0, 0), c.points);
        EXPECT_EQ(wave->length, c.points);
        EXPECT_EQ(wave->thin_length, c.thin);
        EXPECT_EQ(wave->offset, c.offset);
        EXPECT_EQ(dataHash(wave, c.points), c.hash);
    }
}

// A view read from the peak buffer near its end gives the points the
// buffer still holds from the view's first point, never points beyond it.
TEST_F(PeakFileTest, AViewNearTheEndOfThePeakBufferReadsOnlyWhatItHolds)
{
    OvWaveRec *wave = openSignal();
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    const int64_t thin = wave->peak_buf_thin_length;
    const int64_t held = wave->peak_buf_length;
    ASSERT_GT(thin, 1);
    ASSERT_GT(held, 64);
    const std::vector<int16_t> buffer(static_cast<const int16_t *>(wave->peak_buf),
                                      static_cast<const int16_t *>(wave->peak_buf) + held * 2);
    struct Case {
        int64_t first; // the view's first point in the buffer
        int64_t read_length;
    };
    const Case cases[] = {{held - 64, 64}, {held - 64, 4096}, {held - 2, 4096}, {held, 16}, {0, held + 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.first << " of " << held << ", " << c.read_length);
        const int64_t points = readThinWaveUsingPeak(wave, c.first / 2 * 2 * thin, thin, c.read_length, 0, 0);
        const int64_t expected = std::min(c.read_length, held - c.first);
        ASSERT_EQ(points, expected);
        if (points > 0) {
            EXPECT_EQ(wave->length, points);
        }
        const int16_t *data = static_cast<const int16_t *>(wave->data);
        const std::vector<int16_t> view(data, data + points * 2);
        EXPECT_TRUE(std::equal(view.begin(), view.end(), buffer.begin() + c.first * 2));
    }
}

template <typename T> T &rangeMin(OvWaveRec *wave)
{
    if constexpr (sizeof(T) == 2)
        return wave->min16;
    else if constexpr (sizeof(T) == 4)
        return wave->min32;
    else
        return wave->min_d;
}

template <typename T> T &rangeMax(OvWaveRec *wave)
{
    if constexpr (sizeof(T) == 2)
        return wave->max16;
    else if constexpr (sizeof(T) == 4)
        return wave->max32;
    else
        return wave->max_d;
}

// The peak file, the first whole view and the amplitude range that the
// first whole read made of the samples x, against the plain rule.
template <typename T> void expectOnePassRule(OvWaveRec *wave, const std::vector<T> &x, int v)
{
    const int64_t g = wave->peak_thin_length;
    const int64_t thin = wave->thin_length;
    ASSERT_GT(g, 1);
    ASSERT_GT(thin, 1);
    const std::vector<T> records = ruleRecords(x, v, 2 * g);
    ASSERT_EQ(wave->peak_length * v, static_cast<int64_t>(records.size()));
    const std::vector<unsigned char> peak = fileBytes(wave->peak_filename);
    ASSERT_EQ(peak.size(), records.size() * sizeof(T));
    expectValues(peak.data(), records, "peak file");
    const std::vector<T> view = ruleRecords(x, v, 2 * thin);
    ASSERT_EQ(wave->length * v, static_cast<int64_t>(view.size()));
    expectValues(wave->data, view, "first view");
    EXPECT_EQ(rangeMin<T>(wave), *std::min_element(x.begin(), x.end()));
    EXPECT_EQ(rangeMax<T>(wave), *std::max_element(x.begin(), x.end()));
}

// Every sample format, one to four values per point, lengths whose last
// peak block and display block leave part of a vector, read blocks that
// split a peak block (three values per point): the pass against the rule,
// at the point limit given.
void expectEveryFormatFollowsTheRule(PeakFileTest *test, OvWaveStateRec *state, int limit)
{
    state->point_limit = limit;
    for (int bits : {16, 24, 32, 33, 64}) {
        for (int channels : {1, 2, 3, 4}) {
            const int64_t points = channels == 2 ? 300077 : 60013;
            SCOPED_TRACE(testing::Message() << bits << " bits, " << channels << " channels");
            const std::string path = test->input("format.raw");
            const RawSamples x = writeRawSamples(path, bits, points * channels, 5u + bits + channels);
            int error = 0;
            const std::unique_ptr<OvWaveRec, void (*)(OvWaveRec *)> kept(
                ovGetOrigWave(state, path.c_str(), "little", bits, channels, 1, 8000.0, 0, 0, &error),
                [](OvWaveRec *w) { ovFreeWave(w, 1); });
            OvWaveRec *wave = kept.get();
            ASSERT_NE(wave, nullptr);
            ASSERT_EQ(wave->total_length, points);
            ASSERT_GT(ovReadWholeThinWave(wave), 0);
            ASSERT_EQ(ovHasPeakFile(wave), 1);
            if (bits == 16)
                expectOnePassRule(wave, x.int16, channels);
            else if (bits <= 32)
                expectOnePassRule(wave, x.int32, channels);
            else
                expectOnePassRule(wave, x.doubles, channels);
        }
    }
}

TEST_F(PeakFileTest, TheOnePassGivesThePlainRuleInEveryFormat)
{
    expectEveryFormatFollowsTheRule(this, &state, 0);
}

// A small point limit makes display blocks of many peak blocks, which the
// pass takes together; the clipped stretches put equal extremes in several
// of them, where the first must stay.
TEST_F(PeakFileTest, DisplayBlocksOfManyPeakBlocksFollowThePlainRule)
{
    expectEveryFormatFollowsTheRule(this, &state, 40);
}

TEST_F(PeakFileTest, ARangeReadOfAFreshDocumentMakesThePeakFileFirst)
{
    const PeakExpectation expected = loadExpectation();
    OvWaveRec *wave = openSignal();
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadThinWaveRange(wave, 0, 200001, 50000), 0);
    EXPECT_EQ(ovHasPeakFile(wave), 1);
    const std::vector<unsigned char> peak = fileBytes(wave->peak_filename);
    EXPECT_EQ(fnv1a64(peak.data(), peak.size()), expected.hash);
    EXPECT_EQ(wave->offset, 200001);
    EXPECT_EQ(wave->range_length, 50000);
}

TEST_F(PeakFileTest, ThePeakFileIsPrivateToTheProcess)
{
    OvWaveRec *wave = openMono("short.raw", std::vector<int16_t>(1000, 3));
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    ASSERT_NE(wave->peak_filename, nullptr);
    const std::string name = wave->peak_filename;
    EXPECT_EQ(name.rfind(state.temp_dir, 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".axk");
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(state.temp_dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PeakFileTest, UpTo16384PointsThePeakFileIsACopyOfTheSamples)
{
    std::vector<int16_t> values(16385);
    for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    OvWaveRec *at = openMono("at.raw", std::vector<int16_t>(values.begin(), values.end() - 1));
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(ovReadWholeThinWave(at), 16384);
    EXPECT_EQ(at->peak_thin_length, 1);
    EXPECT_EQ(at->peak_length, 16384);
    EXPECT_EQ(fileBytes(at->peak_filename), fileBytes(input("at.raw")));

    OvWaveRec *over = openMono("over.raw", values);
    ASSERT_NE(over, nullptr);
    ASSERT_GT(ovReadWholeThinWave(over), 0);
    EXPECT_EQ(over->peak_thin_length, 2);
    // 4096 records of four points and the last point as a record of its own.
    EXPECT_EQ(fileBytes(over->peak_filename).size(), 4097u * 2 * sizeof(int16_t));
    EXPECT_EQ(over->peak_length, 2 * 4097);
}

template <typename T> std::vector<T> peakValues(const OvWaveRec *wave)
{
    const std::vector<unsigned char> bytes = fileBytes(wave->peak_filename);
    std::vector<T> values(bytes.size() / sizeof(T));
    memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// 40000 points give blocks of 6 points (g = 3), in each sample format.
template <typename T>
void expectRecordsInOrder(PeakFileTest *test, OvWaveStateRec *state, int samp_bit, T unit)
{
    std::vector<T> values(40000, 0);
    const std::vector<int> blocks = {5,  100, 3,  -50, 7,  8,  // maximum first
                                     0,  -7,  0,  9,   9,  -7, // minimum first, later equal values
                                     42, 42,  42, 42,  42, 42, // constant
                                     1,  1,   1,  1,   1,  1};
    for (size_t i = 0; i < blocks.size(); i++) values[i] = static_cast<T>(blocks[i]) * unit;
    values.back() = static_cast<T>(-3) * unit;
    const std::string path = test->input("order.raw");
    writeValues(path, values);
    int error = 0;
    OvWaveRec *wave = ovGetOrigWave(state, path.c_str(), "little", samp_bit, 1, 1, 8000.0, 0, 0, &error);
    ASSERT_NE(wave, nullptr);
    EXPECT_GT(ovReadWholeThinWave(wave), 0);
    EXPECT_EQ(wave->peak_thin_length, 3);
    const std::vector<T> peak = peakValues<T>(wave);
    ASSERT_EQ(peak.size(), 6667u * 2);
    std::vector<T> expected;
    for (int value : {100, -50, -7, 9, 42, 42, 1, 1, 0, 0}) expected.push_back(static_cast<T>(value) * unit);
    EXPECT_EQ(std::vector<T>(peak.begin(), peak.begin() + 10), expected);
    // The last block holds 4 points, the last of them -3.
    EXPECT_EQ(std::vector<T>(peak.end() - 2, peak.end()), (std::vector<T>{T(0), T(T(-3) * unit)}));
    ovFreeWave(wave, 1);
}

TEST_F(PeakFileTest, ARecordHoldsTheExtremesInTheOrderTheyOccur)
{
    {
        SCOPED_TRACE("16-bit");
        expectRecordsInOrder<int16_t>(this, &state, 16, 1);
    }
    {
        SCOPED_TRACE("32-bit");
        expectRecordsInOrder<int32_t>(this, &state, 32, 1 << 20);
    }
    {
        SCOPED_TRACE("doubles");
        expectRecordsInOrder<double>(this, &state, 64, 0.01);
    }
}

// A read callback that ends the read at its first progress report.
int g_progress_calls = 0;
int stopAtFirstProgress(OvWaveRec *, int, int64_t position, void *)
{
    g_progress_calls++;
    return position >= 0 ? 0 : 1;
}

// A read callback that refuses the start of a read.
std::vector<int64_t> g_refused_positions;
int refuseTheStart(OvWaveRec *, int, int64_t position, void *)
{
    g_refused_positions.push_back(position);
    return position == OV_PROCESS_STARTED ? 0 : 1;
}

// A read whose start the callback refuses reads nothing, and still tells
// the callback that it ended (the window made itself busy at the start):
// from the audio file and from the peak file alike.
TEST_F(PeakFileTest, ARefusedStartReadsNothingAndStillReportsTheEnd)
{
    OvWaveRec *wave = openMono("refused.raw", std::vector<int16_t>(40000, 5));
    ASSERT_NE(wave, nullptr);
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    ASSERT_EQ(wave->peak_thin_length, 3);
    ovSetReadFunc(&state, refuseTheStart);
    int16_t out[64];
    const std::function<int64_t()> reads[] = {
        [&] { return readThinWave(wave, 0, 1000, 1, 0, 1, 0); },
        [&] { return readPeakFile(wave, 0, 6, 8, out, 1, 0); },
    };
    for (const auto &read : reads) {
        g_refused_positions.clear();
        EXPECT_EQ(read(), 0);
        EXPECT_EQ(g_refused_positions, (std::vector<int64_t>{OV_PROCESS_STARTED, OV_PROCESS_FINISHED}));
    }
    ovSetReadFunc(&state, nullptr);
}

TEST_F(PeakFileTest, AReadEndedEarlyKeepsNoPeakFileAndNoRange)
{
    OvWaveRec *wave = openSignal();
    ASSERT_NE(wave, nullptr);
    ovSetReadFunc(&state, stopAtFirstProgress);
    g_progress_calls = 0;
    const int64_t points = ovReadWholeThinWave(wave);
    ovSetReadFunc(&state, nullptr);
    EXPECT_GT(g_progress_calls, 1);
    EXPECT_GT(points, 0);
    EXPECT_LT(points, 3908);
    EXPECT_EQ(ovHasPeakFile(wave), 0);
    EXPECT_EQ(wave->amp_range_valid, 0);
    // The next read starts over and finishes the peak file.
    EXPECT_EQ(ovReadWholeThinWave(wave), 3908);
    EXPECT_EQ(ovHasPeakFile(wave), 1);
}

enum OddKind { Cut, Emptied, Folder, Fifo };

// Cuts the file to half its size, empties it, or puts a folder or a FIFO
// in its place.
bool spoilPeakFile(const std::string &path, OddKind kind)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    switch (kind) {
    case Cut: return truncate(path.c_str(), info.st_size / 2) == 0;
    case Emptied: return truncate(path.c_str(), 0) == 0;
    case Folder: return unlink(path.c_str()) == 0 && mkdir(path.c_str(), 0700) == 0;
    case Fifo: return unlink(path.c_str()) == 0 && mkfifo(path.c_str(), 0600) == 0;
    }
    return false;
}

// The peak file is only a file in the temporary folder: cut short,
// emptied, or replaced by a folder or a FIFO, a read from it gives what it
// holds (or nothing) at once, never more than the range and never a wait
// for a writer.
TEST_F(PeakFileTest, AnOddPeakFileGivesWhatItHoldsWithoutWaiting)
{
    std::vector<int16_t> values(200000);
    for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>(i % 2001 - 1000);
    for (OddKind kind : {Cut, Emptied, Folder, Fifo}) {
        SCOPED_TRACE(kind);
        OvWaveRec *wave = openMono("odd" + std::to_string(kind) + ".raw", values);
        ASSERT_NE(wave, nullptr);
        ASSERT_GT(ovReadWholeThinWave(wave), 0);
        ASSERT_EQ(wave->peak_thin_length, 256);
        const std::string peak = wave->peak_filename;
        const int64_t whole = 2 * ((200000 + 1023) / 1024);
        ASSERT_TRUE(spoilPeakFile(peak, kind));
        // A thinning coarser than the peak buffer's reads the peak file.
        auto reading =
            std::async(std::launch::async, [&] { return readThinWave(wave, 0, 200000, 512, 0, 0, 0); });
        const bool in_time = reading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        while (reading.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            const int fd = open(peak.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
        }
        const int64_t points = reading.get();
        EXPECT_TRUE(in_time);
        EXPECT_LE(points, kind == Cut ? whole / 2 + 2 : 0);
        EXPECT_EQ(points > 0, kind == Cut);
        remove(peak.c_str());
    }
}

TEST_F(PeakFileTest, BadArgumentsAreRefused)
{
    EXPECT_EQ(ovReadWholeThinWave(nullptr), -1);
    EXPECT_EQ(readThinWave(nullptr, 0, 10, 0, 0, 0, 0), -1);
    OvWaveRec *wave = openMono("small.raw", std::vector<int16_t>(100, 1));
    ASSERT_NE(wave, nullptr);
    int16_t out[8];
    EXPECT_EQ(readPeakFile(wave, 0, 1, 4, out, 0, 0), -1); // no peak file yet
    ASSERT_GT(ovReadWholeThinWave(wave), 0);
    EXPECT_EQ(readPeakFile(wave, 0, 1, 4, out, 0, 0), 4);
    EXPECT_EQ(readThinWave(wave, 200, 10, 0, 0, 0, 0), 0);
}

} // namespace
