// The scratch file of an edit is written by a thread of its own while the
// region loop reads on: it holds the bytes the loop's own writes would
// have made, and a write that fails there is reported with its cause.

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/wave/edit_output.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_core.h"
#include "tests/app/edit_harness.h"

namespace {

int heldBytesOf(int bits) { return bits == 16 ? 2 : bits == 33 || bits == 64 ? 8 : 4; }

// Values in the form the loop holds them for each sample code, with the
// extremes that the storage form clips or rounds.
std::vector<char> heldValues(int bits, int64_t count)
{
    std::vector<char> bytes(static_cast<size_t>(count * heldBytesOf(bits)));
    char *at = bytes.data();
    auto append = [&at](const auto &v) {
        memcpy(at, &v, sizeof v);
        at += sizeof v;
    };
    for (int64_t i = 0; i < count; i++) {
        const int64_t wave = (i * 7919) % 65536 - 32768;
        switch (bits) {
        case 16: append(static_cast<int16_t>(wave)); break;
        case 24:
            append(static_cast<int32_t>(i % 97 == 0 ? (1 << 30) - static_cast<int32_t>(i) : wave * 300));
            break;
        case 32: append(static_cast<int32_t>(wave * 65537)); break;
        case 33:
        case 64:
            append(i % 101 == 0  ? std::numeric_limits<double>::quiet_NaN()
                   : i % 89 == 0 ? 1e300
                                 : static_cast<double>(wave) / 3.0);
            break;
        default: break;
        }
    }
    return bytes;
}

// Hands values over in pieces of uneven sizes, as the loops do, so that
// pieces straddle the writer's chunks. False when a write failed.
bool writeInPieces(OvEditOutputRec *output, const std::vector<char> &held, int bits)
{
    static const int64_t kPieces[] = {1, 777, 65536, 300001, 3, 131072};
    const int size = heldBytesOf(bits);
    const int64_t total = static_cast<int64_t>(held.size()) / size;
    int64_t done = 0;
    for (size_t k = 0; done < total; k++) {
        const int64_t n = std::min(kPieces[k % std::size(kPieces)], total - done);
        if (!ovWriteEditRaw(output, held.data() + done * size, n)) return false;
        done += n;
    }
    return true;
}

std::vector<std::string> folderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (struct dirent *entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<char> wholeFile(const std::string &path)
{
    std::vector<char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    char block[1 << 16];
    size_t n;
    while ((n = fread(block, 1, sizeof block, fp)) > 0) bytes.insert(bytes.end(), block, block + n);
    fclose(fp);
    return bytes;
}

OvEditOutputRec outputTo(FILE *raw, int bits)
{
    return OvEditOutputRec{raw, bits, nullptr, nullptr, 0, 0, nullptr, nullptr, 0};
}

class EditOutputTest : public EditHarness {};

TEST_F(EditOutputTest, TheWriterThreadWritesTheBytesTheCallersOwnWritesMake)
{
    for (int bits : {16, 24, 32, 33, 64}) {
        SCOPED_TRACE(bits);
        // Several of the writer's chunks and a part of one.
        const std::vector<char> held = heldValues(bits, (5 << 20) / heldBytesOf(bits) + 12345);
        std::vector<char> files[2];
        for (int threaded = 0; threaded <= 1; threaded++) {
            const std::string path = input("scratch" + std::to_string(bits) + "_" + std::to_string(threaded));
            FILE *raw = fopen(path.c_str(), "wb");
            ASSERT_NE(raw, nullptr);
            OvEditOutputRec output = outputTo(raw, bits);
            if (threaded) {
                ASSERT_EQ(ovStartEditWriter(&output), 1);
            }
            EXPECT_TRUE(writeInPieces(&output, held, bits));
            EXPECT_EQ(ovStopEditWriter(&output), 0);
            EXPECT_EQ(output.writer, nullptr);
            EXPECT_EQ(output.failed, 0);
            ASSERT_EQ(fclose(raw), 0);
            files[threaded] = wholeFile(path);
        }
        EXPECT_FALSE(files[0].empty());
        EXPECT_TRUE(files[0] == files[1]) << "sizes " << files[0].size() << " and " << files[1].size();
    }
}

TEST_F(EditOutputTest, AFullDiskFailsTheWritesWithItsCause)
{
    for (int threaded = 0; threaded <= 1; threaded++) {
        SCOPED_TRACE(threaded ? "on the writer thread" : "in the caller");
        FILE *raw = fopen("/dev/full", "wb");
        if (raw == nullptr) GTEST_SKIP() << "no /dev/full here";
        setvbuf(raw, nullptr, _IOFBF, 1 << 16);
        OvEditOutputRec output = outputTo(raw, 16);
        if (threaded) {
            ASSERT_EQ(ovStartEditWriter(&output), 1);
        }
        const std::vector<char> held = heldValues(16, 3 << 20);
        EXPECT_FALSE(writeInPieces(&output, held, 16) && ovStopEditWriter(&output) == 0);
        EXPECT_EQ(ovStopEditWriter(&output), ENOSPC);
        EXPECT_EQ(output.failed, 1);
        EXPECT_EQ(output.error, ENOSPC);
        // Nothing more is taken once a write failed.
        EXPECT_FALSE(ovWriteEditRaw(&output, held.data(), 1));
        fclose(raw);
    }
}

TEST_F(EditOutputTest, AnEditWhoseScratchFileCannotGrowFailsWithTheCauseAndLeavesNoFile)
{
    state.process_buffer_length = 8192;
    // A mono 16-bit document of 3 MB: the scratch file passes the limit
    // several of the writer's chunks in.
    std::vector<int16_t> values(static_cast<size_t>(3 << 20) / 2);
    for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>(i * 31);
    const std::string doc = input("long.raw");
    writeValues(doc, values);
    int error = 0;
    OvWaveRec *wave =
        getWave(&state, nullptr, doc.c_str(), "input_raw", "raw", 16, 1, 1, 8000.0, 1, 0, 0, &error, 0);
    ASSERT_NE(wave, nullptr);
    chains.push_back(wave);
    const std::vector<std::string> before = folderEntries(state.temp_dir);

    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OvWaveRec *version = ovDeleteWave(wave, 1000, 8000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(version, nullptr);
    EXPECT_EQ(editReports().errors, std::vector<int>{OV_ERROR_WRITE_FILE});
    EXPECT_EQ(wave->core->process_errno, EFBIG);
    EXPECT_EQ(wave->prev, nullptr);
    EXPECT_EQ(folderEntries(state.temp_dir), before);
    // The same edit without the limit makes the version the failed one
    // would have been.
    version = ovDeleteWave(wave, 1000, 8000);
    ASSERT_NE(version, nullptr);
    std::vector<int16_t> expected(values.begin(), values.begin() + 1000);
    expected.insert(expected.end(), values.begin() + 9000, values.end());
    EXPECT_TRUE(versionSamples<int16_t>(version) == expected);
}

} // namespace
