/*
 * Drives the text writer and the text reader directly as plug-ins, comparing what lands in a
 * temporary file with what was sent and what comes back. The helpers configure a plug-in before
 * they open it, because type, code and channel count come from the caller and both sides have to
 * be given the same ones. Some tests make a round trip through writer and reader. Others pin the
 * exact text written, or feed the reader handmade text to check its grammar, its refusals and its
 * seeking. The last two also call the plug-in record's functions on an instance without a harness
 * helper.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/plugins/plugin_harness.h"

namespace {

std::string textOf(const std::string &path)
{
    std::vector<unsigned char> bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Text goes through fputs, which stops at the first NUL, so content holding NUL bytes cannot be
// written with this. A failed ASSERT leaves only this helper, and the calling test runs on.
void writeText(const std::string &path, const std::string &text)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    fputs(text.c_str(), fp);
    fclose(fp);
}

// T has to match the sample code: int16_t for 16, int32_t for 24, float for 33, double for 64. The
// values must not be empty, since the first write below takes at least one.
template <typename T>
void writeThroughText(const std::string &file, const char *type, int code, int channels, double rate,
                      std::vector<T> values)
{
    DirectPlugin writer("output_text");
    ASSERT_TRUE(writer.ok());
    ASSERT_EQ(writer.configure(type, code, channels, rate), 1);
    ASSERT_EQ(writer.open(file, "w"), 1);
    // Two calls that split a point: the writer keeps the torn half.
    const int first = static_cast<int>(values.size()) / 2 + 1;
    // Four values on two channels give first = 3, so the second point arrives half in each call;
    // six on three channels give 4, one value into the second point. With two values first is 2,
    // and the second call writes nothing and must return 0.
    EXPECT_EQ(writer.write(values.data(), first), first);
    EXPECT_EQ(writer.write(values.data() + first, static_cast<int>(values.size()) - first),
              static_cast<int>(values.size()) - first);
    ASSERT_EQ(writer.close(), 1);
}

// Gives an empty vector when the set-up, the open or a full read fails, so a comparison with the
// expected samples fails too. The total length counts values over all channels, not points, and
// therefore sizes the buffer directly.
template <typename T>
std::vector<T> readThroughText(const std::string &file, const char *type, int code, int channels)
{
    DirectPlugin reader("input_text");
    std::vector<T> values;
    if (reader.configure(type, code, channels, 8000.0) != 1 || reader.open(file, "r") != 1) return values;
    values.resize(static_cast<size_t>(reader.totalLength()));
    if (reader.read(values.data(), static_cast<int>(values.size())) != static_cast<int>(values.size()))
        values.clear();
    return values;
}

TEST(TextPlugins, WrittenSamplesReadBackEqualWithEveryLeadingColumn)
{
    TempFolder folder;
    const std::string file = folder.file("points.txt");
    for (const char *type : {"text", "time", "freq"}) {
        SCOPED_TRACE(type);
        const std::vector<int16_t> shorts = {-32768, 32767, 0, -1, 123, -456};
        writeThroughText(file, type, 16, 2, 44100.0, shorts);
        EXPECT_EQ(readThroughText<int16_t>(file, type, 16, 2), shorts);

        // These are the limits of 24 bits, -2^23 and 2^23 - 1, carried in 32-bit integers. Three
        // channels make two points of the six values.
        const std::vector<int32_t> longs = {-8388608, 8388607, 1, -1, 65536, 0};
        writeThroughText(file, type, 24, 3, 48000.0, longs);
        EXPECT_EQ(readThroughText<int32_t>(file, type, 24, 3), longs);

        // The comparison is exact, so the text must carry enough digits to restore each float bit
        // for bit; 0.1f has no finite binary form and the last value is the largest float.
        const std::vector<float> floats = {0.1f, -1.0f, 1e-30f, 3.40282347e38f};
        writeThroughText(file, type, 33, 1, 8000.0, floats);
        EXPECT_EQ(readThroughText<float>(file, type, 33, 1), floats);

        const std::vector<double> doubles = {0.1, -1.0 / 3.0, 1e-300, 2.5e300};
        writeThroughText(file, type, 64, 2, 8000.0, doubles);
        EXPECT_EQ(readThroughText<double>(file, type, 64, 2), doubles);
    }
}

TEST(TextPlugins, LeadingColumnHoldsTimeOrFrequencyOfEachPoint)
{
    TempFolder folder;
    const std::string file = folder.file("columns.txt");
    // At a rate of 4 each point lasts 1 / 4 s, so the three points stand at 0, 0.25 and 0.5.
    writeThroughText(file, "time", 16, 2, 4.0, std::vector<int16_t>{1, -2, 3, 4, 5, 6});
    EXPECT_EQ(textOf(file), "0\t1\t-2\n0.25\t3\t4\n0.5\t5\t6\n");
    // Three points span 0 to half the rate, 4000, which makes the step 4000 / 2 = 2000.
    writeThroughText(file, "freq", 16, 1, 8000.0, std::vector<int16_t>{7, 8, 9});
    EXPECT_EQ(textOf(file), "0\t7\n2000\t8\n4000\t9\n");
    writeThroughText(file, "text", 16, 1, 8000.0, std::vector<int16_t>{7, 8});
    EXPECT_EQ(textOf(file), "7\n8\n");
}

TEST(TextPlugins, ReaderFollowsTheTextLineGrammar)
{
    TempFolder folder;
    const std::string file = folder.file("hand.txt");
    writeText(file, "# recorded by hand\r\n"
                    "time left right\n"
                    "\n"
                    "0.0  100 -100   # first\n"
                    "0.5\t200\\\n"
                    " -200\n"
                    "1.0 300\n");
    // The heading line gives no point, and the backslash joins -200 to the line of 0.5. The last
    // line has one value for two channels, so the missing one reads as 0.
    EXPECT_EQ(readThroughText<int16_t>(file, "time", 16, 2),
              (std::vector<int16_t>{100, -100, 200, -200, 300, 0}));
    // The same file read as plain text has no leading column to skip: the first number of each
    // line becomes the sample and the rest is ignored. A fourth value would show that the
    // continued line had been taken as its own.
    EXPECT_EQ(readThroughText<double>(file, "text", 64, 1), (std::vector<double>{0.0, 0.5, 1.0}));
    // Values beyond the code's range saturate.
    writeText(file, "70000\n-70000\n1e12\n");
    EXPECT_EQ(readThroughText<int16_t>(file, "text", 16, 1), (std::vector<int16_t>{32767, -32768, 32767}));
}

// What the reader says of a file: "" when it opens, with its length.
std::string openCause(const std::string &file, const char *type, int64_t *length)
{
    DirectPlugin reader("input_text");
    if (reader.configure(type, 16, 1, 8000.0) != 1) return "not configured";
    if (reader.open(file, "r") == 1) {
        *length = reader.totalLength();
        return "";
    }
    const char *text = nullptr;
    // The cause is asked for while the instance that failed to open still exists, and is copied
    // into the returned string before the reader is destroyed. length stays untouched on this
    // path.
    reader.rec()->get_other_info(reader.instance(), AX_PLUGIN_INFO_ERROR_TEXT, &text);
    return text != nullptr ? text : "no cause";
}

// A file with no sample value in it says so instead of reading as an empty
// sound (an empty file is what the writer makes of an empty sound), and a
// byte order mark does not hide the first value.
TEST(TextPlugins, TextIsReadForEveryValueItHoldsAndRefusedWithoutOne)
{
    TempFolder folder;
    const std::string file = folder.file("values.txt");
    const char *const no_value = "the text holds no sample value: no line begins with a number";
    const char *const binary = "the file holds NUL bytes: it is binary data or UTF-16, not text";
    struct Case {
        const char *name;
        std::string text;
        const char *type;
        const char *cause;
        int64_t length = 0; // when it opens
    };
    // An empty cause means the file must open. Texts with NUL bytes are given their size, 16 and
    // 8, as a plain literal would end at the first NUL. Literals are split where the next
    // character would otherwise be taken into the escape, as the 1 after \xBF.
    const Case cases[] = {
        {"empty", "", "text", "", 0},
        {"comments and blank lines", "# made by hand\n\n   # nothing yet\r\n\n", "text", no_value},
        {"line ends only", "\r\n\r\n\n", "text", no_value},
        {"words", "left right\nnone here\n", "text", no_value},
        {"Japanese words", "\xe9\x9f\xb3\xe5\xa3\xb0\n\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\n", "text",
         no_value},
        {"emoji", "\xf0\x9f\x8e\xb5 \xf0\x9f\x8e\xb6\n", "text", no_value},
        {"times only", "0.0\n0.5\n", "time",
         "the text holds no sample value: no line begins with a time and a number"},
        {"frequencies only", "0\n4000\n", "freq",
         "the text holds no sample value: no line begins with a frequency and a number"},
        {"binary with number lines",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\n12\n-3\n",
                     16),
         "text", binary},
        {"UTF-16 text",
         std::string("1\0\n\0"
                     "2\0\n\0",
                     8),
         "text", binary},
        {"a value after a Japanese comment", "# \xe9\x9f\xb3\xe5\xa3\xb0\n5\n", "text", "", 1},
        {"a value among words", "title\n7\nend\n", "text", "", 1},
        {"a UTF-8 byte order mark before the first value",
         "\xEF\xBB\xBF"
         "1\n2\n",
         "text", "", 2},
        {"a UTF-8 byte order mark only", "\xEF\xBB\xBF", "text", no_value},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written here with fwrite and the string's own size, which keeps the NUL bytes that
        // writeText would stop at.
        FILE *fp = fopen(file.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        fwrite(c.text.data(), 1, c.text.size(), fp);
        fclose(fp);
        int64_t length = -1;
        EXPECT_EQ(openCause(file, c.type, &length), c.cause);
        if (c.cause[0] == '\0') {
            EXPECT_EQ(length, c.length);
        }
    }
}

// The reader and the writer take the three text types and any sample code,
// and give back the code as it was set: the text stores the values, not a
// code of its own.
TEST(TextPlugins, TheFormatSlotsTakeTheTextTypesAndGiveTheCodeBack)
{
    for (const char *name : {"input_text", "output_text"}) {
        SCOPED_TRACE(name);
        DirectPlugin plugin(name);
        ASSERT_TRUE(plugin.ok());
        const AxIoPluginRec *rec = plugin.rec();
        void *in = plugin.instance();
        // File types are numbered 0 to 2, so the values just outside on both sides are refused.
        for (int bad : {-1, 3}) EXPECT_EQ(rec->set_file_type(in, bad), 0) << bad;
        for (int type = 0; type < 3; type++) {
            ASSERT_EQ(rec->set_file_type(in, type), 1);
            EXPECT_EQ(rec->get_file_type(in), type);
            for (int code : {8, 16, 24, 32, 33, 64}) {
                ASSERT_EQ(rec->set_samp_bit(in, code), 1);
                int got = 0;
                EXPECT_EQ(rec->get_samp_bit(in, &got), 1);
                EXPECT_EQ(got, code) << type;
            }
        }
        EXPECT_EQ(rec->set_file_type(in, 3), 0);
        // A refused type leaves the earlier one in place: the loop ended on 2.
        EXPECT_EQ(rec->get_file_type(in), 2);
        // 4096 channels is the highest count accepted.
        EXPECT_EQ(rec->set_num_channel(in, 4097), 0);
        ASSERT_EQ(rec->set_num_channel(in, 4096), 1);
        EXPECT_EQ(rec->set_samp_rate(in, -1.0), 0);
        ASSERT_EQ(rec->set_samp_rate(in, 22050.0), 1);
        int channels = 0;
        double rate = 0.0;
        EXPECT_EQ(rec->get_num_channel(in, &channels), 1);
        EXPECT_EQ(rec->get_samp_rate(in, &rate), 1);
        EXPECT_EQ(channels, 4096);
        EXPECT_EQ(rate, 22050.0);
    }
}

TEST(TextPlugins, SeekTakesSamplePointsAndTheReaderClaimsNoFile)
{
    TempFolder folder;
    const std::string file = folder.file("seek.txt");
    writeText(file, "1 2\n3 4\n5 6\n");
    DirectPlugin reader("input_text");
    ASSERT_EQ(reader.configure("text", 16, 2, 8000.0), 1);
    ASSERT_EQ(reader.open(file, "r"), 1);
    EXPECT_EQ(reader.totalLength(), 6);
    // Positions are points counted from 0, so 2 is the third line, 5 and 6; counted in values it
    // would land on 3 and 4.
    ASSERT_EQ(reader.seek(2), 1);
    int16_t pair[2] = {};
    EXPECT_EQ(reader.read(pair, 2), 2);
    EXPECT_EQ(pair[0], 5);
    EXPECT_EQ(pair[1], 6);
    EXPECT_EQ(reader.read(pair, 2), 0);
    // The file has three points, so 4 lies beyond its end and is refused.
    EXPECT_EQ(reader.seek(4), 0);
    // Even a file it has just read is not claimed, so the text type has to be chosen explicitly.
    // The writer does claim names, by their extension in either case.
    EXPECT_EQ(reader.rec()->is_supported(file.c_str()), 0);

    DirectPlugin writer("output_text");
    EXPECT_EQ(writer.rec()->is_supported("a.TXT"), 1);
    EXPECT_EQ(writer.rec()->is_supported("a.raw"), 0);
    EXPECT_STREQ(writer.rec()->header.id, reader.rec()->header.id);
}

} // namespace
