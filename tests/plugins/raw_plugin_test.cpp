/*
 * Drives the raw reader and writer directly, with real files in a temporary folder. The first
 * tests write or prepare known samples, check the stored bytes and read them back through
 * input_raw, covering sample codes, byte orders, seeking and companding. The others cover which
 * names and settings are refused, and how the writer treats the file already at the target. In
 * these tests a written file counts as finished only after close, so its contents are checked
 * after that call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "base/replace_file.h"
#include "tests/plugins/plugin_harness.h"

namespace {

// Six frames of two channels make 12 samples, the number of values in every list of samplesOf; the
// three must change together.
const int kFrames = 6;
const int kChannels = 2;

// Samples of one code in the form the plug-ins exchange, as raw bytes, led
// by a value whose big-endian bytes the case gives.
std::vector<unsigned char> samplesOf(int code)
{
    std::vector<unsigned char> out;
    // Flattens a vector of any sample type to its bytes in host order, so that cases with
    // different types can share one buffer: 12 values of int16_t give 24 bytes, 12 of double give
    // 96.
    auto put = [&out](const auto &values) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(values.data());
        out.assign(bytes, bytes + values.size() * sizeof(values[0]));
    };
    switch (code) {
    // 8-bit samples travel as 16-bit values, but the file keeps one byte of each. All values here
    // are multiples of 256, so the dropped low byte is zero and the samples can come back equal:
    // 0x1200 is stored as 0x12.
    case 8:
        put(std::vector<int16_t>{0x1200, -32768, 32512, -256, 0, 256, 0x7f00, -0x7f00, 512, -512, 0, 0x4000});
        break;
    case 16:
        put(std::vector<int16_t>{0x1234, -32768, 32767, -1, 0, 1, 12345, -12345, 255, -256, 7, -7});
        break;
    // 24-bit samples travel in 32-bit integers but take three bytes in the file, so the values
    // stay between -8388608 and 8388607.
    case 24:
        put(std::vector<int32_t>{0x123456, -8388608, 8388607, -1, 0, 1, 0x7f0000, -0x7f0001, 255, -256, 7,
                                 -7});
        break;
    case 32:
        put(std::vector<int32_t>{0x12345678, INT32_MIN, INT32_MAX, -1, 0, 1, 0x7f000000, -0x7f000001, 65535,
                                 -65536, 7, -7});
        break;
    // Code 33 travels as float. The values beyond 1.0 and the smallest denormal must come back bit
    // for bit, so clipping or rescaling would show.
    case 33:
        put(std::vector<float>{1.0f, -1.0f, 0.1f, -0.25f, 0.0f, 1e-30f, 3.5f, -1e20f, 0.999f, -0.999f,
                               std::numeric_limits<float>::denorm_min(), 2.0f});
        break;
    // rawCases sends only code 64 here.
    default:
        put(std::vector<double>{1.0, -1.0, 0.1, -0.25, 0.0, 1e-300, 3.5, -1e200, 0.999, -0.999,
                                std::numeric_limits<double>::denorm_min(), 2.0});
        break;
    }
    return out;
}

struct RawCase {
    int code;
    const char *type;
    std::vector<unsigned char> first_big; // the first sample's bytes in big-endian order
};

// Tells whether the file's byte order is the opposite of the host's. "raw" means host order and
// "swap" its opposite, while "big" and "little" depend on the machine: on a little-endian host
// "big" is swapped and "little" is not.
bool storesSwapped(const char *type)
{
    const bool little = std::endian::native == std::endian::little;
    if (strcmp(type, "swap") == 0) return true;
    if (strcmp(type, "big") == 0) return little;
    if (strcmp(type, "little") == 0) return !little;
    return false;
}

std::vector<unsigned char> expectedFirstBytes(const RawCase &c)
{
    std::vector<unsigned char> bytes = c.first_big;
    const bool little = std::endian::native == std::endian::little;
    // A native file is big-endian exactly when swapping it gives little.
    const bool big_in_file = storesSwapped(c.type) == little;
    // For code 16 on a little-endian host, "big" keeps 12 34, while "raw" is not swapped and so is
    // reversed to 34 12.
    if (!big_in_file) std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::vector<RawCase> rawCases()
{
    // The length of each list is also the size of one stored sample, from which the round-trip
    // test works out the file size.
    const std::vector<std::pair<int, std::vector<unsigned char>>> firsts = {
        {8, {0x12}},
        {16, {0x12, 0x34}},
        {24, {0x12, 0x34, 0x56}},
        {32, {0x12, 0x34, 0x56, 0x78}},
        {33, {0x3f, 0x80, 0x00, 0x00}},
        {64, {0x3f, 0xf0, 0, 0, 0, 0, 0, 0}},
    };
    std::vector<RawCase> cases;
    // Six codes in four byte orders give 24 cases.
    for (const auto &[code, first] : firsts) {
        for (const char *type : {"raw", "swap", "little", "big"}) cases.push_back({code, type, first});
    }
    return cases;
}

TEST(RawPlugins, WrittenSamplesReadBackEqualForEveryCodeAndByteOrder)
{
    TempFolder folder;
    for (const RawCase &c : rawCases()) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " type " << c.type);
        const std::string file = folder.file("samples.raw");
        std::vector<unsigned char> samples = samplesOf(c.code);
        const int count = kFrames * kChannels;
        {
            // The inner scope destroys the writer before the file is examined, so the reader works
            // on what was really stored.
            DirectPlugin writer("output_raw");
            ASSERT_TRUE(writer.ok());
            ASSERT_EQ(writer.configure(c.type, c.code, kChannels, 44100.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            EXPECT_EQ(writer.write(samples.data(), count), count);
            ASSERT_EQ(writer.close(), 1);
        }
        const std::vector<unsigned char> bytes = fileBytes(file);
        const std::vector<unsigned char> first = expectedFirstBytes(c);
        // Checks the stored sample size: code 24 must give 3 * 12 = 36 bytes, not the 48 that the
        // samples take in memory.
        ASSERT_EQ(bytes.size(), first.size() * count);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));

        DirectPlugin reader("input_raw");
        ASSERT_TRUE(reader.ok());
        ASSERT_EQ(reader.configure(c.type, c.code, kChannels, 44100.0), 1);
        ASSERT_EQ(reader.open(file, "r"), 1);
        EXPECT_EQ(reader.totalLength(), count);
        std::vector<unsigned char> back(samples.size() + 16, 0xee);
        // Asks for four samples more than the file holds; the reader must return the 12 that
        // exist, and 0 on the next call.
        EXPECT_EQ(reader.read(back.data(), count + 4), count);
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), back.begin()));
        EXPECT_EQ(reader.read(back.data(), count), 0);
        reader.close();
    }
}

TEST(RawPlugins, SeekTakesSamplePointsAndLengthCountsWholeFrames)
{
    TempFolder folder;
    const std::string file = folder.file("frames.raw");
    std::vector<int16_t> samples(20);
    // Each value is 100 times its index, so a value read back shows which sample it came from.
    for (int i = 0; i < 20; i++) samples[i] = static_cast<int16_t>(i * 100);
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char *>(samples.data()),
                                     reinterpret_cast<unsigned char *>(samples.data()) + 40);
    bytes.push_back(0x55); // a torn last sample
    FILE *fp = fopen(file.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);

    DirectPlugin reader("input_raw");
    ASSERT_EQ(reader.configure("raw", 16, 2, 8000.0), 1);
    ASSERT_EQ(reader.open(file, "r"), 1);
    // The 41 bytes hold 20 whole 16-bit samples, or 10 stereo frames. The odd byte must not count.
    EXPECT_EQ(reader.totalLength(), 20);
    // Seeking counts frames: frame 3 starts at sample 3 * 2 = 6, so the pair read is 600 and 700.
    // The position afterwards counts samples, 6 + 2 = 8.
    ASSERT_EQ(reader.seek(3), 1);
    int16_t pair[2] = {};
    EXPECT_EQ(reader.read(pair, 2), 2);
    EXPECT_EQ(pair[0], 600);
    EXPECT_EQ(pair[1], 700);
    EXPECT_EQ(reader.rec()->get_current_position(reader.instance()), 8);
    // Frame 10 is the end of the file, a valid place to seek to but with nothing left to read.
    // Frame 11 lies past it and is refused.
    EXPECT_EQ(reader.seek(10), 1);
    EXPECT_EQ(reader.read(pair, 2), 0);
    EXPECT_EQ(reader.seek(11), 0);
    EXPECT_EQ(reader.seek(-1), 0);
}

// Builds each value from its low byte and then its high byte, whatever the host's order: 34 12
// gives 0x1234 and 00 80 gives -32768. An odd last byte is dropped.
std::vector<int16_t> shortsOf(const std::vector<unsigned char> &bytes)
{
    std::vector<int16_t> values(bytes.size() / 2);
    for (size_t i = 0; i < values.size(); i++)
        values[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return values;
}

// The paths are relative to the fixture folder.
struct LawCase {
    const char *type;
    const char *encoded; // sox's encoding of g711_linear.s16
    const char *decoded; // sox's decoding of the 256 codes
};

TEST(RawPlugins, CompandedFilesMatchSoxBothWays)
{
    ASSERT_EQ(std::endian::native, std::endian::little);
    const std::vector<int16_t> linear = shortsOf(fileBytes(fixturePath("base/g711_linear.s16")));
    // fileBytes returns nothing for a missing fixture, and without this check the test would go on
    // with no samples.
    ASSERT_FALSE(linear.empty());
    TempFolder folder;
    for (const LawCase &c : {LawCase{"ulaw", "base/g711_linear.ul", "base/g711_mulaw.s16"},
                             LawCase{"alaw", "base/g711_linear.al", "base/g711_alaw.s16"}}) {
        SCOPED_TRACE(c.type);
        const std::string file = folder.file("law.raw");
        {
            DirectPlugin writer("output_raw");
            ASSERT_EQ(writer.configure(c.type, 16, 1, 8000.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            // The write slot takes a pointer to non-const data, so each pass hands it a copy and
            // linear stays as it was loaded.
            std::vector<int16_t> data = linear;
            EXPECT_EQ(writer.write(data.data(), static_cast<int>(data.size())),
                      static_cast<int>(data.size()));
            ASSERT_EQ(writer.close(), 1);
        }
        EXPECT_EQ(fileBytes(file), fileBytes(fixturePath(c.encoded)));

        DirectPlugin reader("input_raw");
        // The reader is asked for 8 bits, yet must report 16 once the file is open, because
        // companded codes are handed out as decoded 16-bit samples.
        ASSERT_EQ(reader.configure(c.type, 8, 1, 8000.0), 1);
        ASSERT_EQ(reader.open(fixturePath("base/g711_codes.u8"), "r"), 1);
        int code = 0;
        reader.rec()->get_samp_bit(reader.instance(), &code);
        EXPECT_EQ(code, 16);
        // One byte is one sample here, so the 256 codes give a length of 256.
        ASSERT_EQ(reader.totalLength(), 256);
        std::vector<int16_t> decoded(256);
        EXPECT_EQ(reader.read(decoded.data(), 256), 256);
        EXPECT_EQ(decoded, shortsOf(fileBytes(fixturePath(c.decoded))));
    }
}

TEST(RawPlugins, ReaderClaimsNoFileAndWriterClaimsTheRawSuffix)
{
    DirectPlugin reader("input_raw");
    DirectPlugin writer("output_raw");
    ASSERT_TRUE(reader.ok() && writer.ok());
    // The reader must refuse even a.raw, so a raw file is never claimed by its name.
    for (const char *name : {"a.raw", "a.wav", "noise", ""})
        EXPECT_EQ(reader.rec()->is_supported(name), 0) << name;
    // The suffix matches in either case and may be the whole name, but the dot is required: "raw"
    // alone is refused.
    EXPECT_EQ(writer.rec()->is_supported("/x/take.RAW"), 1);
    EXPECT_EQ(writer.rec()->is_supported(".raw"), 1);
    EXPECT_EQ(writer.rec()->is_supported("take.wav"), 0);
    EXPECT_EQ(writer.rec()->is_supported("raw"), 0);
    EXPECT_STREQ(reader.rec()->header.id, writer.rec()->header.id);
    EXPECT_EQ(reader.rec()->header.priority, 4u);
    EXPECT_TRUE(reader.rec()->header.flags & AX_PLUGIN_FLAG_THREAD_SAFE);
}

TEST(RawPlugins, RefusesFormatsItCannotStore)
{
    DirectPlugin reader("input_raw");
    ASSERT_TRUE(reader.ok());
    void *in = reader.instance();
    // None of these is among the six codes that the round-trip test stores.
    for (int code : {0, 4, 12, 20, 48, 65}) EXPECT_EQ(reader.rec()->set_samp_bit(in, code), 0) << code;
    EXPECT_EQ(reader.rec()->set_num_channel(in, 0), 0);
    EXPECT_EQ(reader.rec()->set_samp_rate(in, 0.0), 0);
    // Every ordered comparison with NaN is false, so a check written as rate <= 0 would let it
    // through.
    EXPECT_EQ(reader.rec()->set_samp_rate(in, std::numeric_limits<double>::quiet_NaN()), 0);
    // The tests here use six type names, which fit indexes 0 to 5. The -1 below is what typeIndex
    // gives for an unknown name.
    EXPECT_EQ(reader.rec()->set_file_type(in, 6), 0);
    EXPECT_EQ(reader.rec()->set_file_type(in, -1), 0);
    EXPECT_EQ(reader.open("/nonexistent/folder/x.raw", "r"), 0);
}

TEST(RawPlugins, UnfinishedWriteLeavesTheTargetAlone)
{
    TempFolder folder;
    const std::string file = folder.file("keep.raw");
    FILE *fp = fopen(file.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fputs("precious", fp);
    fclose(fp);
    {
        // The writer leaves this scope without close, so its destructor frees the instance in the
        // middle of a write.
        DirectPlugin writer("output_raw");
        ASSERT_EQ(writer.configure("raw", 16, 1, 8000.0), 1);
        ASSERT_EQ(writer.open(file, "w"), 1);
        int16_t data[4] = {1, 2, 3, 4};
        EXPECT_EQ(writer.write(data, 4), 4);
    }
    const std::vector<unsigned char> kept = fileBytes(file);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
    int entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path())) {
        (void)entry;
        entries++;
    }
    // Only the target may remain; a leftover file from the abandoned write would make the count 2.
    EXPECT_EQ(entries, 1);
    DirectPlugin writer("output_raw");
    EXPECT_EQ(writer.open(folder.file("missing/x.raw"), "w"), 0);
}

TEST(RawPlugins, WriterReplacesTheFileBehindALinkAndWritesDevicesInPlace)
{
    TempFolder folder;
    const std::string real = folder.file("real.raw");
    const std::string link = folder.file("link.raw");
    FILE *fp = fopen(real.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    std::filesystem::create_symlink(real, link);
    int16_t data[3] = {1, 2, 3};
    // The link must be followed to its target, and the device must be written directly, not
    // replaced by a regular file.
    for (const std::string &target : {link, std::string("/dev/null")}) {
        SCOPED_TRACE(target);
        DirectPlugin writer("output_raw");
        ASSERT_EQ(writer.configure("raw", 16, 1, 8000.0), 1);
        ASSERT_EQ(writer.open(target, "w"), 1);
        EXPECT_EQ(writer.write(data, 3), 3);
        EXPECT_EQ(writer.close(), 1);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Three 16-bit samples are 6 bytes. Finding them in real.raw while link.raw is still a link
    // shows that the target was rewritten and not the link.
    EXPECT_EQ(fileBytes(real).size(), 6u);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A user's file is written to a new file beside it that takes its place
// at the close; the engine's scratch file, lent to the writers, is written
// in place and keeps its inode.
TEST(RawPlugins, WriterReplacesAUsersFileButWritesALentScratchFileInPlace)
{
    TempFolder folder;
    const std::string file = folder.file("frames.raw");
    const std::string parent = std::filesystem::path(file).parent_path().string();
    int16_t data[4] = {1, 2, 3, 4};
    // Both passes start from the same old contents; lending the file is the only difference
    // between them.
    for (bool scratch : {false, true}) {
        SCOPED_TRACE(scratch ? "lent scratch file" : "user's file");
        FILE *fp = fopen(file.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        fputs("previous contents", fp);
        fclose(fp);
        struct stat before {};
        ASSERT_EQ(stat(file.c_str(), &before), 0);
        const int lent = scratch ? axLendScratchFile(file.c_str()) : -1;
        // The lend must succeed in the scratch pass, while the other pass keeps -1.
        ASSERT_EQ(lent >= 0, scratch);
        {
            DirectPlugin writer("output_raw");
            ASSERT_EQ(writer.configure("raw", 16, 1, 8000.0), 1);
            ASSERT_EQ(writer.open(file, "w"), 1);
            EXPECT_EQ(writer.write(data, 4), 4);
            int entries = 0;
            for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(parent)) entries++;
            // Counted while the writer is still open: a user's file has the new file beside it,
            // making 2, and a lent file stands alone.
            EXPECT_EQ(entries, scratch ? 1 : 2);
            EXPECT_EQ(writer.close(), 1);
        }
        axReturnScratchFile(lent);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        // The new file exists while the old one is still there, so the two cannot share an inode
        // number. An equal number therefore means the file was written in place.
        EXPECT_EQ(after.st_ino == before.st_ino, scratch);
        const std::vector<unsigned char> bytes = fileBytes(file);
        // The old text is 17 bytes and the samples are 8, so writing in place must also cut off
        // the old tail.
        ASSERT_EQ(bytes.size(), sizeof data);
        EXPECT_EQ(memcmp(bytes.data(), data, sizeof data), 0);
    }
}

} // namespace
