// Label files: a table of labels through every format that holds its kind,
// the exact lines of each layout, files written by other programs
// (speech-tools' ESPS files, tab-separated files with extension lines),
// malformed files that must leave the labels alone, safe writing, and the
// default label file loaded with a sound file.

#include <gtest/gtest.h>

#include <dirent.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/open_wave.h"
#include "base/file.h"
#include "base/replace_file.h"
#include "tests/app/wave_harness.h"
#include "tests/support/process_state.h"

namespace {

using namespace std::string_literals;

struct Label {
    int channel;
    double time;
    double end_time;
    std::string data;
    std::string string;
};

std::string readText(const std::string &path)
{
    const std::vector<unsigned char> bytes = fileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The labels of a kind in time order.
std::vector<Label> labelsOf(OvWaveRec *wave, int region_flag)
{
    std::vector<Label> list;
    if (wave->labels == nullptr) return list;
    ovSortLabel(wave->labels, nullptr);
    for (int i = 0; i < wave->labels->num_buffer; i++) {
        const OvLabelRec &slot = wave->labels->label[i];
        if (slot.time < 0.0 || (slot.end_time >= 0.0) != (region_flag == 1)) continue;
        list.push_back({slot.channel, slot.time, slot.end_time, slot.data, slot.string});
    }
    return list;
}

class LabelFileTest : public WaveHarness {
protected:
    void SetUp() override
    {
        WaveHarness::SetUp();
        ovInitLabelFiles();
    }

    OvWaveRec *newWave(int channels = 2, double rate = 16000.0)
    {
        return keep(ovInitWave(&state, nullptr, input("take.wav").c_str(), "input_wav", "Microsoft PCM", 16,
                               channels, 1, rate, 1, 0));
    }

    void addAll(OvWaveRec *wave, const std::vector<Label> &labels)
    {
        for (const Label &l : labels)
            ASSERT_GE(
                ovAddChannelLabel(wave, l.channel, l.data.c_str(), l.string.c_str(), l.time, l.end_time), 0);
    }

    // What a file holds after write, as the reader gives it back.
    std::string written(OvWaveRec *wave, int format, int region_flag, const char *signal = "take")
    {
        const std::string path = input("written.txt");
        EXPECT_EQ(ovWriteLabel(wave, signal, path.c_str(), format, region_flag), 1);
        return readText(path);
    }

    std::vector<Label> readBack(const std::string &text, int format, int region_flag, int channels = 2)
    {
        const std::string path = input("read.txt");
        writeText(path, text);
        OvWaveRec *wave = newWave(channels);
        OvLabelFileStatus status;
        EXPECT_EQ(ovReadLabelEx(wave, path.c_str(), format, region_flag, &status), 1) << status.message;
        return labelsOf(wave, region_flag);
    }
};

// ---- round trips ----

std::string longText(const std::string &piece)
{
    std::string text;
    while (text.size() + piece.size() <= 511) text += piece;
    return text;
}

std::vector<Label> normalTable()
{
    return {
        {-1, 0.0, -1.0, "", ""},
        {0, 1.2345678, -1.0, "d1", "hello world"},
        {1, 2.5, -1.0, "tab\there", "back\\slash\\"},
        {-1, 3.0, -1.0, "quote \"x\" 'y' #z",
         "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xe3\x83\x86\xe3\x82\xad"},
        {-1, 4.0, -1.0, "", "only string"},
        {-1, 5.0, -1.0, "only data", ""},
        {0, 6.0, -1.0, "  lead and trail  ", "line\nfeed"},
        {-1, 7.0, -1.0, longText("x "), longText("\xe3\x81\x82 y")},
        {-1, 8.0, -1.0, "\"half", "C:\\dir\\a \"b\" #1.wav"},
        {1, 9.0, -1.0, "'single' \"double\"", "\" x \""},
        {1, 10.0, -1.0, "121", "\\"},
    };
}

std::vector<Label> regionTable()
{
    return {
        {-1, 0.0, 10.0, "", ""},
        {0, 1.0, 1.0, "same start and end", "s"},
        {1, 2.2500004, 3.75, "d", "two words"},
        {-1, 4.0, 5.5, "a\\b", "\"quoted\""},
        {-1, 6.0, 9.999, longText("\xe6\x97\xa5 "), "# not a comment"},
    };
}

double resolution(int format)
{
    switch (format) {
    case OV_LABEL_FORMAT_POINT:
    case OV_LABEL_FORMAT_POINT_WITH_DATA: return 0.5 / 16000.0;
    case OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC:
    case OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC_WITH_DATA: return 0.5e-3;
    default: return 0.5e-6;
    }
}

// What a format keeps of a label.
Label kept(const Label &label, int format)
{
    Label expected = label;
    if (format == OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC) expected.data = "";
    if (format == OV_LABEL_FORMAT_ESPS) {
        expected.channel = -1;
        expected.data = "121";
    }
    return expected;
}

void expectSame(const std::vector<Label> &got, const std::vector<Label> &table, int format)
{
    ASSERT_EQ(got.size(), table.size()) << "format " << format;
    for (size_t i = 0; i < table.size(); i++) {
        const Label expected = kept(table[i], format);
        EXPECT_EQ(got[i].channel, expected.channel) << "format " << format << " label " << i;
        EXPECT_NEAR(got[i].time, expected.time, resolution(format) * 1.0001)
            << "format " << format << " " << i;
        if (expected.end_time < 0.0)
            EXPECT_EQ(got[i].end_time, -1.0) << "format " << format << " label " << i;
        else
            EXPECT_NEAR(got[i].end_time, expected.end_time, resolution(format) * 1.0001)
                << format << " " << i;
        EXPECT_EQ(got[i].data, expected.data) << "format " << format << " label " << i;
        EXPECT_EQ(got[i].string, expected.string) << "format " << format << " label " << i;
    }
}

TEST_F(LabelFileTest, EveryFormatGivesBackTheLabelsOfItsKinds)
{
    for (int region_flag = 0; region_flag <= 1; region_flag++) {
        const std::vector<Label> table = region_flag == 1 ? regionTable() : normalTable();
        const int formats = region_flag == 1 ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS;
        for (int format = 0; format < formats; format++) {
            OvWaveRec *wave = newWave();
            addAll(wave, table);
            // The other kind must stay out of the file.
            ovAddLabel(wave, "other kind", 8.0, region_flag == 1 ? -1.0 : 8.5);
            const std::string path = input("round.txt");
            ASSERT_EQ(ovWriteLabel(wave, "take", path.c_str(), format, region_flag), 1) << format;
            OvWaveRec *back = newWave();
            OvLabelFileStatus status;
            ASSERT_EQ(ovReadLabelEx(back, path.c_str(), format, region_flag, &status), 1)
                << "format " << format << ": " << status.message << "\n"
                << readText(path);
            expectSame(labelsOf(back, region_flag), table, format);
            EXPECT_EQ(ovGetNumLabel(back), static_cast<int>(table.size()));
        }
    }
}

TEST_F(LabelFileTest, WritingAndReadingNameTheFileAndRecordTheFormatOfTheKind)
{
    OvWaveRec *wave = newWave();
    ovAddLabel(wave, "n", 1.0, -1.0);
    ovAddLabel(wave, "r", 1.0, 2.0);
    const std::string normal = input("take.txt"), region = input("take.reg");
    ASSERT_EQ(ovWriteLabel(wave, "take", normal.c_str(), OV_LABEL_FORMAT_ESPS, 0), 1);
    ASSERT_EQ(ovWriteLabel(wave, "take", region.c_str(), OV_LABEL_FORMAT_MSEC_WITH_DATA, 1), 1);
    EXPECT_EQ(ovGetNormalLabelFormat(wave->labels), OV_LABEL_FORMAT_ESPS);
    EXPECT_EQ(ovGetRegionLabelFormat(wave->labels), OV_LABEL_FORMAT_MSEC_WITH_DATA);
    EXPECT_STREQ(ovGetNormalLabelFileName(wave->labels), normal.c_str());
    EXPECT_STREQ(ovGetRegionLabelFileName(wave->labels), region.c_str());
    EXPECT_EQ(ovIsNormalLabelSaved(wave->labels), 1);
    EXPECT_EQ(ovIsRegionLabelSaved(wave->labels), 1);
    EXPECT_EQ(ovIsNormalLabelChanged(wave->labels), 0);

    // A Points file is read as points; the next save writes seconds.
    const std::string points = input("points.txt");
    writeText(points, "16000 s\n");
    OvWaveRec *other = newWave();
    ASSERT_EQ(ovReadLabel(other, points.c_str(), OV_LABEL_FORMAT_POINT, 0), 1);
    EXPECT_DOUBLE_EQ(other->labels->label[0].time, 1.0);
    EXPECT_EQ(ovGetNormalLabelFormat(other->labels), OV_LABEL_FORMAT_SEC);
    EXPECT_STREQ(ovGetNormalLabelFileName(other->labels), points.c_str());
    EXPECT_EQ(ovIsNormalLabelChanged(other->labels), 0);
}

// ---- exact layouts ----

struct LayoutCase {
    const char *name;
    int format;
    int region_flag;
    Label label;
    const char *file;
};

TEST_F(LabelFileTest, EachLayoutWritesItsLines)
{
    const LayoutCase cases[] = {
        {"seconds_channel_prefix", 0, 0, {1, 1.5, -1, "b", "a"}, "# file: take\n2:1.500000 a b\n"},
        {"time_alone_without_texts", 0, 0, {-1, 1.5, -1, "", ""}, "# file: take\n1.500000\n"},
        {"region_with_empty_texts",
         0,
         1,
         {-1, 1.0, 2.0, "", ""},
         "# file: take\n1.000000 2.000000 \"\" \"\"\n"},
        {"separated_slash_prefix", 3, 0, {1, 1.5, -1, "b", "a"}, "# file: take\n2/0:00:01.500000 a b\n"},
        {"floored_whole_milliseconds", 4, 0, {-1, 1.2345, -1, "", "s"}, "# file: take\n1235 s \"\"\n"},
        {"indexed_normal", 5, 0, {-1, 1.0, -1, "", "x"}, "0001 0:00:01.000000 x\n"},
        {"indexed_region", 5, 1, {-1, 1.0, 2.0, "", "x"}, "0001 0:00:01.000000-0:00:02.000000 x\n"},
        {"indexed_region_with_data",
         11,
         1,
         {0, 1.0, 2.0, "d", "s"},
         "1:0001 0:00:01.000000-0:00:02.000000 d s\n"},
        {"points", 2, 0, {-1, 1.0, -1, "", "s"}, "# file: take\n16000 s \"\"\n"},
        {"points_with_data", 8, 0, {-1, 1.0, -1, "", "s"}, "# file: take\n16000 \"\" s\n"},
        {"milliseconds_with_data_region",
         7,
         1,
         {-1, 0.5, 1.0, "d", "two words"},
         "# file: take\n500.000 1000.000 d two words\n"},
        {"escaped_first_column_last_as_it_stands",
         0,
         0,
         {-1, 1.0, -1, "#c", "a\"b'c\\"},
         "# file: take\n1.000000 a\\\"b\\'c\\\\ #c\n"},
        {"last_column_path_as_it_stands",
         6,
         0,
         {0, 1.0, -1, "d", "C:\\a \"b\".wav"},
         "# file: take\n1:1.000000 d C:\\a \"b\".wav\n"},
        {"indexed_string_as_it_stands",
         5,
         0,
         {-1, 1.0, -1, "", "two words"},
         "0001 0:00:01.000000 two words\n"},
        {"indexed_with_data_string_as_it_stands",
         11,
         0,
         {-1, 1.0, -1, "a b", "c 'd'"},
         "0001 0:00:01.000000 \"a b\" c 'd'\n"},
        {"separated_region_last_as_it_stands",
         9,
         1,
         {-1, 1.0, 2.0, "d", "s t"},
         "# file: take\n0:00:01.000000 0:00:02.000000 d s t\n"},
        {"last_column_that_would_be_misread_is_quoted",
         0,
         0,
         {-1, 1.0, -1, " lead", "s"},
         "# file: take\n1.000000 s \" lead\"\n"},
        {"quoted_text_in_the_last_column_keeps_its_quotes",
         6,
         0,
         {-1, 1.0, -1, "d", "\"q\""},
         "# file: take\n1.000000 d \"\\\"q\\\"\"\n"},
        {"esps",
         12,
         0,
         {-1, 1.0, -1, "7", "a"},
         "signal take\ntype 0\ncolor 121\nfont -misc-*-bold-*-*-*-15-*-*-*-*-*-*-*\nseparator ;\nnfields "
         "1\n#\n"
         "    1.000000  121 a\n"},
        {"esps_text_in_the_quoting_form",
         12,
         0,
         {-1, 2.0, -1, "", "a #b"},
         "signal take\ntype 0\ncolor 121\nfont -misc-*-bold-*-*-*-15-*-*-*-*-*-*-*\nseparator ;\nnfields "
         "1\n#\n"
         "    2.000000  121 \"a \\#b\"\n"},
        {"esps_escapes_without_blanks",
         12,
         0,
         {-1, 2.0, -1, "", "x#y'z\\"},
         "signal take\ntype 0\ncolor 121\nfont -misc-*-bold-*-*-*-15-*-*-*-*-*-*-*\nseparator ;\nnfields "
         "1\n#\n"
         "    2.000000  121 x\\#y\\'z\\\\\n"},
        {"last_column_ending_in_a_backslash_is_quoted",
         6,
         0,
         {-1, 1.0, -1, "d", "s\\"},
         "# file: take\n1.000000 d \"s\\\\\"\n"},
    };
    for (const LayoutCase &c : cases) {
        OvWaveRec *wave = newWave();
        addAll(wave, {c.label});
        EXPECT_EQ(written(wave, c.format, c.region_flag), c.file) << c.name;
    }
    OvWaveRec *wave = newWave();
    addAll(wave, {{-1, 1.0, -1, "", ""}});
    EXPECT_EQ(written(wave, 0, 0, nullptr), "# file: null\n1.000000\n");
    EXPECT_EQ(written(wave, 0, 0, "two\nlines"), "# file: two lines\n1.000000\n");
}

TEST_F(LabelFileTest, IndexedNumbersCountOnlyTheLabelsWritten)
{
    OvWaveRec *wave = newWave();
    addAll(wave, {{-1, 3.0, -1, "", "c"}, {-1, 1.0, 1.5, "", "r"}, {-1, 2.0, -1, "", "b"}});
    EXPECT_EQ(written(wave, 5, 0), "0001 0:00:02.000000 b\n0002 0:00:03.000000 c\n");
}

// ---- channels and times read by the column layout ----

struct ReadCase {
    const char *name;
    int format;
    int region_flag;
    int channels;
    const char *file;
    Label expected;
};

TEST_F(LabelFileTest, ChannelPrefixesAndTimesNeverMix)
{
    const ReadCase cases[] = {
        {"seconds_prefix", 0, 0, 2, "2:1.5 a b\n", {1, 1.5, -1, "b", "a"}},
        {"prefix_limited_to_mono", 0, 0, 1, "2:1.5 a b\n", {0, 1.5, -1, "b", "a"}},
        {"zero_prefix_is_first_channel", 0, 0, 2, "0:1.5 a\n", {0, 1.5, -1, "", "a"}},
        {"clock_time_in_seconds_format", 0, 0, 2, "0:00:01.5 a\n", {-1, 1.5, -1, "", "a"}},
        {"prefix_and_clock_time", 4, 0, 2, "2:0:01:00 a\n", {1, 60.0, -1, "", "a"}},
        {"floored_milliseconds_prefix", 4, 0, 2, "2:1235 a\n", {1, 1.235, -1, "", "a"}},
        {"floored_clock_time", 10, 0, 2, "0:00:02 d s\n", {-1, 2.0, -1, "d", "s"}},
        {"separated_colon_is_no_channel", 3, 0, 2, "1:00:01.5 a\n", {-1, 3601.5, -1, "", "a"}},
        {"separated_slash_prefix", 9, 1, 2, "2/0:00:01 0:00:02 d s t\n", {1, 1.0, 2.0, "d", "s t"}},
        {"indexed_prefix", 5, 0, 2, "2:0007 0:00:03.000000 x y\n", {1, 3.0, -1, "", "x y"}},
        {"indexed_end_ignored_for_normal", 5, 0, 2, "0001 0:00:01-0:00:02 x\n", {-1, 1.0, -1, "", "x"}},
        {"points_as_points", 8, 1, 2, "8000 24000 d s\n", {-1, 0.5, 1.5, "d", "s"}},
        {"crlf_and_comment", 0, 0, 2, "# file: x\r\n1.5 a b c\r\n", {-1, 1.5, -1, "b c", "a"}},
        {"slash_prefix_in_seconds", 0, 0, 2, "2/1.5 a b\n", {1, 1.5, -1, "b", "a"}},
        {"slash_prefix_in_milliseconds", 7, 1, 2, "1/500 1000 d s\n", {0, 0.5, 1.0, "d", "s"}},
        {"slash_prefix_before_clock_time", 4, 0, 2, "2/0:01:00 a\n", {1, 60.0, -1, "", "a"}},
        {"slash_prefix_limited_to_mono", 2, 0, 1, "3/8000 a\n", {0, 0.5, -1, "", "a"}},
        // A prefix is read as a number however many digits it has: one
        // past what an int holds is past the last channel too.
        {"ten_digits_with_leading_zeros", 0, 0, 4, "0000000003:1.5 a\n", {2, 1.5, -1, "", "a"}},
        {"prefix_past_an_int", 0, 0, 4, "4294967298:1.5 a\n", {3, 1.5, -1, "", "a"}},
        {"prefix_past_a_long", 3, 0, 4, "99999999999999999999/0:00:01.5 a\n", {3, 1.5, -1, "", "a"}},
        {"indexed_slash_prefix", 11, 0, 2, "2/0001 0:00:03 d s\n", {1, 3.0, -1, "d", "s"}},
        // A backslash before the line end joins the next line; an escaped
        // one does not.
        {"backslash_joins_next_line", 0, 0, 2, "1.5 a b\\\n c\n", {-1, 1.5, -1, "b c", "a"}},
        {"backslash_joins_crlf_line", 0, 0, 2, "1.5 a\\\r\n b\r\n", {-1, 1.5, -1, "b", "a"}},
        {"escaped_backslash_joins_nothing", 0, 0, 2, "1.5 a b\\\\\n# c\n", {-1, 1.5, -1, "b\\\\", "a"}},
        {"esps_string_is_one_column",
         12,
         0,
         2,
         "signal x\n#\n    1.0  121 \"a b\" c\n",
         {-1, 1.0, -1, "121", "a b"}},
        {"esps_escaped_string", 12, 0, 2, "signal x\n#\n    1.0  26 x\\#y\n", {-1, 1.0, -1, "26", "x#y"}},
    };
    for (const ReadCase &c : cases) {
        const std::vector<Label> got = readBack(c.file, c.format, c.region_flag, c.channels);
        ASSERT_EQ(got.size(), 1u) << c.name;
        EXPECT_EQ(got[0].channel, c.expected.channel) << c.name;
        EXPECT_NEAR(got[0].time, c.expected.time, 1e-9) << c.name;
        EXPECT_NEAR(got[0].end_time, c.expected.end_time, 1e-9) << c.name;
        EXPECT_EQ(got[0].data, c.expected.data) << c.name;
        EXPECT_EQ(got[0].string, c.expected.string) << c.name;
    }
}

TEST_F(LabelFileTest, LinesLongerThanAnOldLineBufferAreReadWhole)
{
    const std::string text(500, 'w');
    const std::vector<Label> got = readBack("1.0 s " + text + "\n2.0 t\n", 0, 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, text);
    EXPECT_EQ(got[1].string, "t");
}

// Label lines of 400 bytes (and one shorter) that fill size bytes, size
// at least 5; their labels lie at 9 s.
std::string fillerOf(size_t size)
{
    std::string text;
    while (size - text.size() > 800) text += "9 p " + std::string(395, 'x') + "\n";
    text += "9 p " + std::string(size - text.size() - 5, 'x') + "\n";
    return text;
}

// The reader takes a file in blocks of 64 KiB: a line end, a CR LF pair or
// a joining backslash read the same wherever a block ends.
TEST_F(LabelFileTest, LinesReadTheSameWhereverABlockOfTheFileEnds)
{
    const char *const tails[] = {
        "1.0 s d\\\ne\n2.0 t\n", // a joining backslash
        "1.0 s d\\\r\ne\n2.0 t\n",
        "1.0 s d\r\nbad\n2.0 t\n", // a CR LF pair: no blank line between
        "1.0 s d\r\rbad\r2.0 t\r",
        "1.0 s d\\\\\nbad\n2.0 t\n", // an escaped backslash joins nothing
    };
    constexpr size_t kBlock = 1 << 16;
    for (const char *tail : tails) {
        const std::string path = input("blocks.txt");
        writeText(path, tail);
        OvWaveRec *alone = newWave();
        OvLabelFileStatus status;
        ASSERT_EQ(ovReadLabelEx(alone, path.c_str(), 0, 0, &status), 1) << tail;
        const int bad_line = status.line;
        const std::vector<Label> expected = labelsOf(alone, 0);
        for (size_t start = kBlock - strlen(tail) - 1; start <= kBlock + 1; start++) {
            const std::string filler = fillerOf(start);
            const int filler_lines = static_cast<int>(std::count(filler.begin(), filler.end(), '\n'));
            writeText(path, filler + tail);
            OvWaveRec *wave = newWave();
            ASSERT_EQ(ovReadLabelEx(wave, path.c_str(), 0, 0, &status), 1) << tail << start;
            EXPECT_EQ(status.line, bad_line > 0 ? filler_lines + bad_line : 0) << tail << start;
            std::vector<Label> got = labelsOf(wave, 0);
            ASSERT_EQ(got.size(), expected.size() + static_cast<size_t>(filler_lines)) << tail << start;
            got.resize(expected.size());
            for (size_t i = 0; i < expected.size(); i++) {
                EXPECT_EQ(got[i].time, expected[i].time) << tail << start;
                EXPECT_EQ(got[i].string, expected[i].string) << tail << start;
                EXPECT_EQ(got[i].data, expected[i].data) << tail << start;
            }
        }
    }
}

// ---- files of other programs ----

TEST_F(LabelFileTest, TabSeparatedFilesSkipTheirBackslashExtensionLines)
{
    OvWaveRec *wave = newWave();
    ASSERT_EQ(ovReadLabel(wave, appFixture("labels_tabs.txt").c_str(), OV_LABEL_FORMAT_SEC, 1), 1);
    const std::vector<Label> got = labelsOf(wave, 1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].time, 0.5);
    EXPECT_EQ(got[0].end_time, 1.0);
    EXPECT_EQ(got[0].string, "first");
    EXPECT_EQ(got[0].data, "label");
    EXPECT_EQ(got[1].time, 1.5);
    EXPECT_EQ(got[1].end_time, 2.25);
    EXPECT_EQ(got[1].string, "second");
    EXPECT_EQ(got[2].time, 3.0);
    EXPECT_EQ(got[2].end_time, 3.0);
    EXPECT_EQ(got[2].string, "point-like");
    EXPECT_EQ(ovGetNumNormalLabel(wave), 0);
}

// HTK labels (start, end in 100 ns, name) as the fixture holds them.
std::vector<Label> htkLabels(const std::string &path)
{
    std::vector<Label> labels;
    std::istringstream lines(readText(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long long start = 0, end = 0;
        if (!(fields >> start >> end)) continue;
        std::string name;
        std::getline(fields, name);
        name.erase(0, name.find_first_not_of(" \t"));
        labels.push_back({-1, static_cast<double>(start) / 1e7, static_cast<double>(end) / 1e7, "", name});
    }
    return labels;
}

TEST_F(LabelFileTest, EspsFilesOfSpeechToolsAreReadAtTheirEndTimes)
{
    OvWaveRec *wave = newWave();
    ASSERT_EQ(ovReadLabel(wave, appFixture("labels_esps_htk.lab").c_str(), OV_LABEL_FORMAT_ESPS, 0), 1);
    const std::vector<Label> got = labelsOf(wave, 0);
    const std::vector<Label> htk = htkLabels(appFixture("labels_htk.lab"));
    ASSERT_EQ(got.size(), htk.size());
    ASSERT_EQ(htk.size(), 4u);
    for (size_t i = 0; i < htk.size(); i++) {
        EXPECT_NEAR(got[i].time, htk[i].end_time, 1e-9) << i;
        EXPECT_EQ(got[i].string, htk[i].string) << i;
        EXPECT_EQ(got[i].data, "26") << i;
        EXPECT_EQ(got[i].channel, -1) << i;
    }
}

// The lines of a fixture that pass a filter, each with its line end.
std::string linesWhere(const std::string &text, bool (*keep)(const std::string &line))
{
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line))
        if (keep(line)) kept += line + "\n";
    return kept;
}

// speech-tools read the fixture's second column as a colour and its third
// as the text; our writer gives every label the colour 121, and the texts
// with ';' or '\' are written by our quoting rules, which speech-tools do
// not share: those lines are left out.
bool isLineWeWrite(const std::string &line)
{
    return line.find("semi;colon") == std::string::npos && line.find("back\\") == std::string::npos;
}

TEST_F(LabelFileTest, EspsFilesWeWriteAreWhatSpeechToolsRead)
{
    OvWaveRec *wave = newWave();
    addAll(wave,
           {{-1, 0.5, -1, "", "plain"}, {1, 1.25, -1, "7", "two words"}, {-1, 3.0, -1, "", "say \"hi\""}});
    std::string expected = linesWhere(readText(appFixture("labels_esps_ours.lab")), isLineWeWrite);
    const size_t colour = expected.find("  7 ");
    ASSERT_NE(colour, std::string::npos);
    expected.replace(colour, 4, "  121 ");
    EXPECT_EQ(written(wave, OV_LABEL_FORMAT_ESPS, 0), expected);
    // speech-tools read each label as ending at its time, with our text.
    const std::vector<Label> htk = htkLabels(appFixture("labels_esps_ours.htk"));
    const std::vector<Label> ours = labelsOf(wave, 0);
    for (const Label &label : ours) {
        const auto same_end = [&](const Label &h) { return std::fabs(h.end_time - label.time) < 1e-9; };
        const auto match = std::find_if(htk.begin(), htk.end(), same_end);
        ASSERT_NE(match, htk.end()) << label.string;
        EXPECT_EQ(match->string, label.string);
    }
}

// ---- refusals and failures ----

struct UnparsableCase {
    const char *name;
    int format;
    int region_flag;
    std::string file;
    std::vector<double> times;
    int first_line_without_a_label;
};

// A line that holds no label is passed over without a word (the status
// only names the first such line); the labels of the other lines replace
// the kind's, and a file without any leaves the kind empty and without a
// file name.
TEST_F(LabelFileTest, UnparsableLinesAreSkippedSilently)
{
    const UnparsableCase cases[] = {
        {"words_between_labels", 0, 0, "# file: t\n0.1 good\nversion two\n0.2 also\n", {0.1, 0.2}, 3},
        {"time_not_a_number", 0, 0, "# file: x\n1.0 a\nabc b\n", {1.0}, 3},
        {"time_with_trailing_text", 0, 0, "1.0abc a\n2.0 b\n", {1.0, 2.0}, 0},
        {"negative_time", 1, 0, "1.0 a\n-5 b\n", {0.001}, 2},
        {"channel_not_a_number", 0, 0, "x:1.0 a\n3.0 c\n", {3.0}, 1},
        {"separator_at_the_start", 0, 0, "/1.0 a\n:2.0 b\n3.0 c\n", {3.0}, 1},
        {"fields_past_the_seconds", 0, 0, "1:2:3:4:5 a\n", {3723.0}, 0},
        {"region_without_end_time", 0, 1, "1.0 2.0 a\n\n3.0\n", {1.0}, 3},
        {"region_end_not_a_time", 6, 1, "1.0 x a\n4.0 5.0\n", {4.0}, 1},
        {"indexed_without_time", 5, 0, "0001\n0002 0:00:02 b\n", {2.0}, 1},
        {"indexed_region_without_end", 11, 1, "0001 0:00:01.000000 d s\n", {}, 1},
        {"point_overflows", 2, 0, "1e999 a\n", {}, 1},
        {"esps_without_header_end", 12, 0, "signal x\n    1.0 121 a\n", {}, 0},
        {"esps_time_alone", 12, 0, "signal x\n#\n    1.0\n    2.0 121 b\n", {2.0}, 3},
        {"region_ending_before_it_starts", 0, 1, "2.0 1.0 a\n3.0 4.0 b\n", {3.0}, 1},
        {"clock_out_of_range_in_seconds", 0, 0, "99:99:99.9 a\n0:01:30 b\n", {90.0}, 1},
        {"clock_out_of_range", 3, 0, "0:00:60.5 a\n0:-1:30 b\n0:75 c\n0:00:01.5 d\n", {1.5}, 1},
        {"clock_end_out_of_range", 9, 1, "0:00:01 0:60:00 a\n0:00:01 0:59:59.5 b\n", {1.0}, 1},
        {"time_too_long_to_write_back", 0, 0, "1e181 a\n2.0 b\n", {2.0}, 1},
        {"clock_hours_past_an_int", 3, 0, "3333333333333333333333333 a\n0:00:01 b\n", {1.0}, 1},
        {"text_after_a_nul", 0, 0, std::string("1.0 a\0b\n2.0 c\n", 15), {2.0}, 1},
        {"nul_in_the_time", 6, 0, std::string("1\0.5 a\n2.0 c\n", 14), {2.0}, 1},
    };
    for (const UnparsableCase &c : cases) {
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, -1, "n", "old"}, {0, 2.0, 3.0, "r", "old region"}});
        ovSetNormalLabelFileName(wave->labels, "old.txt");
        ovSetRegionLabelFileName(wave->labels, "old.reg");
        const std::string path = input("bad.txt");
        writeValues(path, std::vector<char>(c.file.begin(), c.file.end()));
        OvLabelFileStatus status;
        const int read = ovReadLabelEx(wave, path.c_str(), c.format, c.region_flag, &status);
        EXPECT_EQ(read, c.times.empty() ? 0 : 1) << c.name;
        // Silent while labels were found; a file without any says why.
        if (c.times.empty()) {
            EXPECT_EQ(status.no_label, 1) << c.name;
            EXPECT_NE(strstr(status.message, path.c_str()), nullptr) << c.name << ": " << status.message;
        } else {
            EXPECT_STREQ(status.message, "") << c.name;
            EXPECT_EQ(status.no_label, 0) << c.name;
        }
        EXPECT_EQ(status.line, c.first_line_without_a_label) << c.name;
        const std::vector<Label> got = labelsOf(wave, c.region_flag);
        ASSERT_EQ(got.size(), c.times.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i].time, c.times[i], 1e-9) << c.name;
        // The other kind stays as it was.
        EXPECT_EQ(labelsOf(wave, c.region_flag == 1 ? 0 : 1).size(), 1u) << c.name;
        EXPECT_STREQ(c.region_flag == 1 ? ovGetNormalLabelFileName(wave->labels)
                                        : ovGetRegionLabelFileName(wave->labels),
                     c.region_flag == 1 ? "old.txt" : "old.reg")
            << c.name;
        const char *name = c.region_flag == 1 ? ovGetRegionLabelFileName(wave->labels)
                                              : ovGetNormalLabelFileName(wave->labels);
        if (c.times.empty())
            EXPECT_EQ(name, nullptr) << c.name;
        else
            EXPECT_STREQ(name, path.c_str()) << c.name;
    }
}

// A time whose text would not fit the time buffer would be written cut,
// as another time: the write fails and says so, and the old file stays.
TEST_F(LabelFileTest, ATimeWhoseTextWouldBeCutIsNotWritten)
{
    const std::string path = input("huge.txt");
    writeText(path, "# file: old\n");
    for (const int format :
         {OV_LABEL_FORMAT_SEC, OV_LABEL_FORMAT_MSEC, OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC}) {
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1e200, -1.0, "", "far"}});
        OvLabelFileStatus status;
        EXPECT_EQ(ovWriteLabelEx(wave, "take", path.c_str(), format, 0, &status), 0) << format;
        EXPECT_NE(strstr(status.message, "cannot be written"), nullptr) << status.message;
        EXPECT_EQ(readText(path), "# file: old\n");
    }
    // The clock reader reads hours as an int: more hours are not written.
    OvWaveRec *wave = newWave();
    addAll(wave, {{-1, 3600.0 * 3e9, -1.0, "", "far"}});
    EXPECT_EQ(ovWriteLabel(wave, "take", path.c_str(), OV_LABEL_FORMAT_SEPARATED_SEC, 0), 0);
    EXPECT_EQ(ovWriteLabel(wave, "take", path.c_str(), OV_LABEL_FORMAT_SEC, 0), 1);
}

// Points pass through seconds on their way from the file to the store and
// back. Up to 2^50 points they come back as they were at every rate; a
// point past that is refused when read (8888888888888888 changed by two
// at each save and reload) and when written.
TEST_F(LabelFileTest, PointTimesComeBackAsTheyWereOrAreRefused)
{
    constexpr int64_t kMost = int64_t{1} << 50;
    for (const double rate : {8000.0, 44100.0, 192000.0, 3.0}) {
        SCOPED_TRACE(rate);
        const std::string path = input("points.txt");
        const std::string kept = std::to_string(kMost) + " a\n" + std::to_string(kMost - 1) + " b\n";
        writeText(path, kept + std::to_string(kMost + 1) + " c\n8888888888888888 d\n");
        OvWaveRec *wave = newWave(2, rate);
        OvLabelFileStatus status;
        ASSERT_EQ(ovReadLabelEx(wave, path.c_str(), OV_LABEL_FORMAT_POINT, 0, &status), 1);
        EXPECT_EQ(status.line, 3);
        EXPECT_EQ(labelsOf(wave, 0).size(), 2u);
        const std::string written = input("written.txt");
        ASSERT_EQ(ovWriteLabel(wave, "take", written.c_str(), OV_LABEL_FORMAT_POINT, 0), 1);
        const std::string sorted =
            std::to_string(kMost - 1) + " b \"\"\n" + std::to_string(kMost) + " a \"\"\n";
        EXPECT_EQ(readText(written), "# file: take\n" + sorted);

        OvWaveRec *far = newWave(2, rate);
        addAll(far, {{-1, static_cast<double>(kMost + 2) / rate, -1.0, "", "far"}});
        EXPECT_EQ(ovWriteLabelEx(far, "take", written.c_str(), OV_LABEL_FORMAT_POINT, 0, &status), 0);
        EXPECT_NE(strstr(status.message, "cannot be written"), nullptr) << status.message;
    }
}

// A save refused for one far label among many said only that "a label
// time" could not be written: the message names the label by its text,
// its time (and its points in the formats of points) and the format's
// limit, so that the user can find it. The old file stays.
TEST_F(LabelFileTest, ARefusedSaveNamesTheLabelItsTimeAndTheLimit)
{
    constexpr int64_t kMost = int64_t{1} << 50;
    const struct {
        const char *name;
        int format;
        int region_flag;
        double rate;
        Label far;
        std::vector<std::string> said;
    } cases[] = {
        {"points, normal",
         OV_LABEL_FORMAT_POINT,
         0,
         8000.0,
         {-1, static_cast<double>(kMost + 2) / 8000.0, -1.0, "", "far"},
         {"\"far\"", "140737488355.32825 s", "1125899906842626 points at 8000 Hz",
          "\"Points\" holds at most 2^50 points (1125899906842624)"}},
        {"points with data, the end of a region",
         OV_LABEL_FORMAT_POINT_WITH_DATA,
         1,
         192000.0,
         {0, 1.0, static_cast<double>(kMost) * 2.0 / 192000.0, "d", "late end"},
         {"\"late end\"", "11728124029.610666 s", "2251799813685248 points at 192000 Hz",
          "\"Points with Data\" holds at most 2^50 points"}},
        {"seconds, a label of data alone",
         OV_LABEL_FORMAT_SEC,
         0,
         16000.0,
         {-1, 1e200, -1.0, "only data", ""},
         {"\"only data\"", "1e+200 s", "\"Seconds\"", "up to 1125899906.842624 s"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = input("far.txt");
        writeText(path, "# file: old\n");
        OvWaveRec *wave = newWave(2, c.rate);
        addAll(wave, {{-1, 0.5, c.region_flag == 1 ? 0.75 : -1.0, "", "near"}, c.far});
        OvLabelFileStatus status;
        EXPECT_EQ(ovWriteLabelEx(wave, "take", path.c_str(), c.format, c.region_flag, &status), 0);
        const std::string message = status.message;
        EXPECT_EQ(message.rfind(path + ": the label ", 0), 0u) << message;
        for (const std::string &part : c.said) EXPECT_NE(message.find(part), std::string::npos) << message;
        EXPECT_EQ(message.find("near"), std::string::npos) << message;
        EXPECT_EQ(readText(path), "# file: old\n");
    }
}

// Far times in the formats of seconds and milliseconds: a time whose text
// would change at each save and reload (8888888888888888 ms in whole
// milliseconds became ...890, then ...892) is refused when read; a far time
// whose text reads back as itself is kept, and what was read is written
// back as it was read, again and again.
TEST_F(LabelFileTest, FarTimesComeBackAsTheyWereOrAreRefused)
{
    const struct {
        int format;
        const char *kept;    // lines that stay as they are
        const char *refused; // a line whose time would drift, or none
    } cases[] = {
        {OV_LABEL_FORMAT_FLOORED_SEPARATED_SEC_WITH_DATA, "1125899906842 a \"\"\n",
         "8888888888888888 d \"\"\n"},
        {OV_LABEL_FORMAT_MSEC_WITH_DATA, "10800000000000000.000 a \"\"\n", nullptr},
        {OV_LABEL_FORMAT_SEC_WITH_DATA, "8888888888.888889 a \"\"\n10800000000000.000000 b \"\"\n", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        const std::string path = input("far.txt");
        writeText(path, std::string(c.kept) + (c.refused ? c.refused : ""));
        OvWaveRec *wave = newWave();
        OvLabelFileStatus status;
        ASSERT_EQ(ovReadLabelEx(wave, path.c_str(), c.format, 0, &status), 1);
        EXPECT_EQ(status.line, c.refused ? 2 : 0);
        const std::string once = input("once.txt"), twice = input("twice.txt");
        ASSERT_EQ(ovWriteLabel(wave, "take", once.c_str(), c.format, 0), 1);
        EXPECT_EQ(readText(once), std::string("# file: take\n") + c.kept);
        OvWaveRec *again = newWave();
        ASSERT_EQ(ovReadLabel(again, once.c_str(), c.format, 0), 1);
        ASSERT_EQ(ovWriteLabel(again, "take", twice.c_str(), c.format, 0), 1);
        EXPECT_EQ(readText(twice), readText(once));
    }
}

TEST_F(LabelFileTest, AFileWithoutLabelsEmptiesTheKindAndGivesZero)
{
    for (const char *text : {"", "# file: x\n# only comments\n\n"}) {
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, -1, "", "normal"}, {-1, 2.0, 3.0, "", "region"}});
        const std::string path = input("empty.txt");
        writeText(path, text);
        EXPECT_EQ(ovReadLabel(wave, path.c_str(), 0, 0), 0);
        EXPECT_EQ(ovGetNumNormalLabel(wave), 0);
        EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
        EXPECT_EQ(ovGetNormalLabelFileName(wave->labels), nullptr);
    }
    // Every format reads an empty file as a list without labels, not as a
    // fault of the disk: no error number, but a message that says what the
    // file held; the kind, saved before, now holds what the file holds: no
    // labels, no change to save.
    struct EmptyCase {
        int format;
        int region_flag;
        const char *text;
        const char *reason;
    } empty_cases[] = {
        {OV_LABEL_FORMAT_SEC, 0, "", "the file is empty"},
        {OV_LABEL_FORMAT_POINT, 1, "# file: x\n", "the file holds only comments, no region labels"},
        {OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC, 1, "", "the file is empty"},
        {OV_LABEL_FORMAT_ESPS, 0, "", "the file is empty"},
        {OV_LABEL_FORMAT_ESPS, 0, "signal x\ntype 0\n#\n", "the file holds only comments, no labels"},
        {OV_LABEL_FORMAT_MSEC, 0, "\n  \n", "the file holds only blank lines, no labels"},
        {OV_LABEL_FORMAT_SEC, 0, "\n# x\n\n", "the file holds only comments, no labels"},
        {OV_LABEL_FORMAT_SEPARATED_SEC, 1, "# file: x\nno label\n1:00 only one time\n",
         "no line holds region labels in the format \"Separated Seconds (hh:mm:ss.ssss)\" (line 2 is the "
         "first that does not)"},
    };
    for (const EmptyCase &c : empty_cases) {
        SCOPED_TRACE(testing::Message()
                     << "format " << c.format << " region " << c.region_flag << " \"" << c.text << "\"");
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, -1, "", "normal"}, {-1, 2.0, 3.0, "", "region"}});
        ASSERT_EQ(ovWriteLabel(wave, "take", input("saved.txt").c_str(), OV_LABEL_FORMAT_SEC, c.region_flag),
                  1);
        const std::string path = input("empty.lab");
        writeText(path, c.text);
        OvLabelFileStatus status;
        EXPECT_EQ(ovReadLabelEx(wave, path.c_str(), c.format, c.region_flag, &status), 0);
        EXPECT_EQ(status.message, path + ": " + c.reason);
        EXPECT_EQ(status.no_label, 1);
        EXPECT_EQ(status.error_number, 0);
        OvLabelsRec *labels = wave->labels;
        EXPECT_EQ(c.region_flag ? ovGetNumRegionLabel(wave) : ovGetNumNormalLabel(wave), 0);
        EXPECT_EQ(c.region_flag ? ovGetNumNormalLabel(wave) : ovGetNumRegionLabel(wave), 1);
        EXPECT_EQ(c.region_flag ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels), 0);
        EXPECT_EQ(c.region_flag ? ovIsRegionLabelSaved(labels) : ovIsNormalLabelSaved(labels), 0);
        EXPECT_EQ(c.region_flag ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels),
                  nullptr);
    }
    OvWaveRec *wave = newWave();
    OvLabelFileStatus status;
    EXPECT_EQ(ovReadLabelEx(wave, input("missing.txt").c_str(), 0, 0, &status), 0);
    EXPECT_EQ(status.error_number, ENOENT);
    EXPECT_EQ(status.no_label, 0);
    EXPECT_EQ(ovReadLabelEx(wave, home.path().c_str(), 0, 0, &status), 0);
    EXPECT_EQ(status.error_number, EISDIR) << status.message;
    EXPECT_EQ(wave->labels, nullptr);
}

// Labels just read from a file are unchanged and not yet saved by us (a
// first save may ask where to), whatever the kind was before the read.
TEST_F(LabelFileTest, LabelsJustReadAreUnchangedAndNotSaved)
{
    for (int region_flag = 0; region_flag <= 1; region_flag++) {
        SCOPED_TRACE(region_flag);
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, region_flag ? 1.5 : -1.0, "", "old"}});
        ASSERT_EQ(ovWriteLabel(wave, "take", input("old.txt").c_str(), OV_LABEL_FORMAT_SEC, region_flag), 1);
        ovAddLabel(wave, "changed since", 2.0, region_flag ? 2.5 : -1.0);
        OvLabelsRec *labels = wave->labels;
        ASSERT_EQ(region_flag ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels), 1);
        const std::string path = input("other.txt");
        writeText(path, region_flag ? "3.0 4.0 s d\n" : "3.0 s d\n");
        ASSERT_EQ(ovReadLabel(wave, path.c_str(), OV_LABEL_FORMAT_SEC, region_flag), 1);
        EXPECT_EQ(region_flag ? ovIsRegionLabelChanged(labels) : ovIsNormalLabelChanged(labels), 0);
        EXPECT_EQ(region_flag ? ovIsRegionLabelSaved(labels) : ovIsNormalLabelSaved(labels), 0);
        EXPECT_STREQ(region_flag ? ovGetRegionLabelFileName(labels) : ovGetNormalLabelFileName(labels),
                     path.c_str());
        EXPECT_EQ(ovGetNumLabel(wave), 1);
    }
}

TEST_F(LabelFileTest, EspsIsRefusedForRegionLabels)
{
    OvWaveRec *wave = newWave();
    addAll(wave, {{-1, 1.0, 2.0, "", "region"}});
    const std::string path = input("region.esps");
    OvLabelFileStatus status;
    EXPECT_EQ(ovWriteLabelEx(wave, "take", path.c_str(), OV_LABEL_FORMAT_ESPS, 1, &status), 0);
    EXPECT_NE(strstr(status.message, "ESPS"), nullptr) << status.message;
    EXPECT_EQ(axFileExists(path.c_str()), 0);
    EXPECT_EQ(ovIsRegionLabelSaved(wave->labels), 0);
    writeText(path, "signal x\n#\n    1.0 121 a\n");
    EXPECT_EQ(ovReadLabelEx(wave, path.c_str(), OV_LABEL_FORMAT_ESPS, 1, &status), 0);
    EXPECT_NE(strstr(status.message, "ESPS"), nullptr) << status.message;
    EXPECT_EQ(ovGetNumRegionLabel(wave), 1);
    EXPECT_EQ(ovWriteLabelEx(wave, "take", path.c_str(), 13, 0, &status), 0);
    EXPECT_EQ(ovReadLabelEx(wave, path.c_str(), -7, 0, &status), 0);
}

TEST_F(LabelFileTest, DefaultFormatsFromTheSetupFileAreRangeChecked)
{
    state.label_format = 42;
    state.region_label_format = OV_LABEL_FORMAT_ESPS;
    EXPECT_EQ(ovDefaultLabelFormat(&state, 0), OV_LABEL_FORMAT_SEC);
    EXPECT_EQ(ovDefaultLabelFormat(&state, 1), OV_LABEL_FORMAT_SEC);
    const std::vector<Label> normal = readBack("1.5 a\n", -1, 0);
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_EQ(normal[0].time, 1.5);
    const std::vector<Label> region = readBack("1.5 2.5 a\n", -1, 1);
    ASSERT_EQ(region.size(), 1u);
    EXPECT_EQ(region[0].end_time, 2.5);
    state.label_format = OV_LABEL_FORMAT_MSEC;
    EXPECT_EQ(readBack("1500 a\n", -1, 0)[0].time, 1.5);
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

TEST_F(LabelFileTest, AFailedWriteKeepsTheOldFileAndReportsTheCause)
{
    const std::string folder = input("labels");
    ASSERT_EQ(axCreateDir(folder.c_str(), 0700), 1);
    const std::string path = folder + "/take.txt";
    writeText(path, "# file: old\n1.000000 old \"\"\n");
    OvWaveRec *wave = newWave();
    for (int i = 0; i < 200; i++) ovAddLabel(wave, "some data to make the file long", i * 0.01, -1.0);

    // A file size limit makes the writes fail part way.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OvLabelFileStatus status;
    const int result = ovWriteLabelEx(wave, "take", path.c_str(), 0, 0, &status);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(status.error_number, EFBIG);
    EXPECT_NE(strstr(status.message, path.c_str()), nullptr) << status.message;
    EXPECT_EQ(readText(path), "# file: old\n1.000000 old \"\"\n");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"take.txt"});
    EXPECT_EQ(ovGetNormalLabelFileName(wave->labels), nullptr);
    EXPECT_EQ(ovIsNormalLabelSaved(wave->labels), 0);
    EXPECT_EQ(ovIsNormalLabelChanged(wave->labels), 1);

    // The last steps of the save fail: each is reported with its cause.
    for (AxReplaceStep step : {AX_REPLACE_SYNC, AX_REPLACE_CLOSE, AX_REPLACE_RENAME}) {
        SCOPED_TRACE(step);
        axSetReplaceFileStepFailure(step, EIO);
        EXPECT_EQ(ovWriteLabelEx(wave, "take", path.c_str(), 0, 0, &status), 0);
        axSetReplaceFileStepFailure(step, 0);
        EXPECT_EQ(status.error_number, EIO);
        EXPECT_NE(strstr(status.message, strerror(EIO)), nullptr) << status.message;
        EXPECT_EQ(readText(path), "# file: old\n1.000000 old \"\"\n");
        EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"take.txt"});
        EXPECT_EQ(ovIsNormalLabelSaved(wave->labels), 0);
    }

    EXPECT_EQ(ovWriteLabelEx(wave, "take", (input("no/such/folder") + "/x.txt").c_str(), 0, 0, &status), 0);
    EXPECT_EQ(status.error_number, ENOENT);
    EXPECT_EQ(ovWriteLabelEx(wave, "take", folder.c_str(), 0, 0, &status), 0);
    EXPECT_NE(status.error_number, 0);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"take.txt"});

    // The replacement keeps the old file's permissions.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(ovWriteLabel(wave, "take", path.c_str(), 0, 0), 1);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"take.txt"});
}

// ---- paths that name no regular file ----

// What a read of path gave, made in a child process so that a read that
// never ends fails at a deadline instead of hanging the tests: its result,
// the labels then held, the error number and the message; or "hung".
std::string readInChild(OvWaveRec *wave, const std::string &path)
{
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        alarm(20);
        OvLabelFileStatus status;
        const int read = ovReadLabelEx(wave, path.c_str(), 0, 0, &status);
        const std::string text = std::to_string(read) + " " + std::to_string(ovGetNumNormalLabel(wave)) +
                                 " " + std::to_string(status.error_number) + " " + status.message;
        const ssize_t written = write(out[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string text;
    char buffer[1024];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "hung";
    return text;
}

// Only a regular file is read: a named pipe waited for a writer for ever,
// /dev/zero was read for ever, a folder or /dev/null read as an empty
// file. Each is refused at once with its cause, and the labels stay; a
// link to a file reads the file, and names that the base library takes for
// the standard input ("-", "stdin") are files like any other.
TEST_F(LabelFileTest, OnlyARegularFileIsReadAndOthersAreRefusedAtOnce)
{
    const std::string folder = input("folder");
    ASSERT_EQ(axCreateDir(folder.c_str(), 0700), 1);
    const std::string fifo = input("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = input("labels.txt");
    writeText(file, "0.5 from the file\n");
    const std::string link = input("link.txt");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    writeText(input("-"), "0.5 dash\n");
    writeText(input("stdin"), "0.5 stdin\n");
    struct Case {
        std::string path;
        std::string expected; // result, labels, error number, message
    } cases[] = {
        {folder, "0 1 " + std::to_string(EISDIR) + " " + folder + ": it is a folder, not a file"},
        {fifo, "0 1 " + std::to_string(EINVAL) + " " + fifo + ": it is a named pipe, not a label file"},
        {"/dev/zero",
         "0 1 " + std::to_string(EINVAL) + " /dev/zero: it is a character device, not a label file"},
        {"/dev/null",
         "0 1 " + std::to_string(EINVAL) + " /dev/null: it is a character device, not a label file"},
        {input("missing.txt"),
         "0 1 " + std::to_string(ENOENT) + " " + input("missing.txt") + ": " + strerror(ENOENT)},
        {link, "1 1 0 "},
        {input("-"), "1 1 0 "},
        {input("stdin"), "1 1 0 "},
    };
    for (const Case &c : cases) {
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, -1, "", "kept"}});
        EXPECT_EQ(readInChild(wave, c.path), c.expected) << c.path;
    }
    OvWaveRec *wave = newWave();
    ASSERT_EQ(ovReadLabel(wave, link.c_str(), 0, 0), 1);
    EXPECT_EQ(labelsOf(wave, 0)[0].string, "from");
    EXPECT_STREQ(ovGetNormalLabelFileName(wave->labels), link.c_str());
}

// ---- the default label file of a sound file ----

TEST_F(LabelFileTest, ASoundFileOpensWithItsDefaultLabelFiles)
{
    const std::vector<unsigned char> sound = fileBytes(appFixture("open_stereo.wav"));
    const std::string path = input("song.wav");
    writeValues(path, sound);
    writeText(input("song.txt"), "# file: song\n1:0.010000 first \"\"\n0.020000 second d\n");
    writeText(input("song.reg"), "0.000000 0.025000 whole \"\"\n");
    strcpy(state.default_label_suffix, ".txt");
    strcpy(state.default_region_label_suffix, ".reg");
    int error = 0;
    OvWaveRec *wave = keep(ovGetOrigWave(&state, path.c_str(), "", 16, 1, 1, 8000.0, 0, 0, &error));
    ASSERT_NE(wave, nullptr);
    const std::vector<Label> normal = labelsOf(wave, 0);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(normal[0].channel, 0);
    EXPECT_EQ(normal[0].string, "first");
    EXPECT_EQ(normal[1].data, "d");
    ASSERT_EQ(labelsOf(wave, 1).size(), 1u);
    EXPECT_STREQ(ovGetNormalLabelFileName(wave->labels), input("song.txt").c_str());
    EXPECT_STREQ(ovGetRegionLabelFileName(wave->labels), input("song.reg").c_str());
    EXPECT_EQ(ovIsNormalLabelChanged(wave->labels), 0);
    EXPECT_EQ(ovIsRegionLabelChanged(wave->labels), 0);
}

} // namespace

namespace {

// ---- texts in other codes ----

// Texts that are not UTF-8: Latin-1, broken or over-long sequences, stray
// bytes beside the quoting characters, and Shift_JIS, EUC-JP and
// half-width katakana that the reader converts once.
const char *const kForeignTexts[] = {
    "caf\xe9",
    "\xe9t\xe9 na\xefve",
    "\xa9 2024 \xae",
    "\xff\xfe",
    "\x80",
    "lone \xbf continuation",
    "cut \xe3\x81",
    "\xc0\xaf over-long",
    "\xed\xa0\x80 surrogate",
    "\xf5\x80\x80\x80",
    "\xe6\x97\xa5\xe6\x9c\xac \xff",
    "\xe9\\",
    "\xe9\\\\ \\\xe9",
    "\xe9\" quoted \xe9\"",
    "\"\xe9\"",
    "# \xe9",
    "\xfc\x5c",
    "\x81",
    "\xa4\xa2\xff",
    "\x8e",
    "\x93\xfa\x96\x7b\x8c\xea",
    "\xc6\xfc\xcb\xdc\xb8\xec",
    "\x95\x5c",
};

// Whether iconv reads the whole text in a code.
bool isValidIn(const char *code, const std::string &text)
{
    iconv_t cd = iconv_open("UTF-8", code);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text;
    std::vector<char> out(text.size() * 4 + 8);
    char *in_p = in.data(), *out_p = out.data();
    size_t in_left = in.size(), out_left = out.size();
    const bool ok = iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) && in_left == 0;
    iconv_close(cd);
    return ok;
}

using process_state::ScopedLang;

// In every format that holds a text, in either text column: a text that
// no code reads is kept byte for byte; any other is converted at most
// once. Either way, from the first reload on, a save and a reload give
// the same file and the same texts.
TEST_F(LabelFileTest, TextsInOtherCodesStayTheSameThroughEverySaveAndReload)
{
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (int region_flag = 0; region_flag <= 1; region_flag++) {
            const int formats = region_flag == 1 ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS;
            for (int format = 0; format < formats; format++) {
                for (int column = 0; column < 2; column++) {
                    if (column == 1 &&
                        (format == OV_LABEL_FORMAT_ESPS || format == OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC))
                        continue;
                    SCOPED_TRACE(testing::Message() << lang << " format " << format << " region "
                                                    << region_flag << " column " << column);
                    OvWaveRec *wave = newWave();
                    std::vector<Label> table;
                    for (const char *text : kForeignTexts) {
                        const double time = static_cast<double>(table.size() + 1);
                        table.push_back({-1, time, region_flag == 1 ? time + 0.5 : -1.0,
                                         column == 1 ? text : "d", column == 0 ? text : "s"});
                    }
                    addAll(wave, table);
                    const std::string first = written(wave, format, region_flag);
                    const std::string path = input("written.txt");
                    OvWaveRec *once = newWave();
                    ASSERT_EQ(ovReadLabel(once, path.c_str(), format, region_flag), 1) << first;
                    const std::vector<Label> read_once = labelsOf(once, region_flag);
                    ASSERT_EQ(read_once.size(), table.size()) << first;
                    const std::string second = written(once, format, region_flag);
                    OvWaveRec *twice = newWave();
                    ASSERT_EQ(ovReadLabel(twice, path.c_str(), format, region_flag), 1) << second;
                    const std::vector<Label> read_twice = labelsOf(twice, region_flag);
                    ASSERT_EQ(read_twice.size(), table.size());
                    EXPECT_EQ(written(twice, format, region_flag), second);
                    bool all_kept = true;
                    for (size_t i = 0; i < table.size(); i++) {
                        const std::string text = column == 0 ? table[i].string : table[i].data;
                        const std::string got = column == 0 ? read_once[i].string : read_once[i].data;
                        const std::string again = column == 0 ? read_twice[i].string : read_twice[i].data;
                        EXPECT_EQ(again, got) << "text " << i;
                        const bool readable = isValidIn("UTF-8", text) || isValidIn("SHIFT_JIS", text) ||
                                              isValidIn("CP932", text) || isValidIn("EUC-JP", text);
                        if (!readable || std::string(lang) == "C") {
                            EXPECT_EQ(got, text) << "text " << i;
                        }
                        all_kept = all_kept && got == text;
                    }
                    if (all_kept) {
                        EXPECT_EQ(second, first);
                    }
                }
            }
        }
    }
}

// A line whose rest does not convert as a whole may hold texts that do
// convert one by one. The writer can write such a text without the rest
// (ESPS keeps no data column), so the reader converts them one by one too:
// a reload then reads what this read gave. (Found by the label fuzzer.)
TEST_F(LabelFileTest, TextsThatConvertAloneAreReadAsTheirReloadReadsThem)
{
    ScopedLang scoped("C.UTF-8");
    struct Case {
        int format;
        const char *file;
    } cases[] = {
        {OV_LABEL_FORMAT_ESPS, "signal x\n#\n    1.0 121 \"d\xb6 x\" stri\xee\n"},
        {OV_LABEL_FORMAT_ESPS, "signal x\n#\n    1.0 \xee \"d\xb6 x\"\n"},
        {OV_LABEL_FORMAT_SEC, "1.0 \"d\xb6 x\" stri\xee\n"},
        {OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC, "0001 0:00:01.000000 \"\xb6\xee\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = input("mixed.txt");
        writeText(path, c.file);
        OvWaveRec *first = newWave();
        ASSERT_EQ(ovReadLabel(first, path.c_str(), c.format, 0), 1);
        const std::string once = written(first, c.format, 0);
        OvWaveRec *second = newWave();
        ASSERT_EQ(ovReadLabel(second, input("written.txt").c_str(), c.format, 0), 1);
        EXPECT_EQ(labelsOf(second, 0)[0].string, labelsOf(first, 0)[0].string);
        EXPECT_EQ(written(second, c.format, 0), once);
    }
}

// ---- files in Shift_JIS ----

// Text in another code by iconv, the oracle of these tests.
std::string inCode(const char *code, const std::string &text)
{
    iconv_t cd = iconv_open(code, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string in = text;
    std::vector<char> out(text.size() * 4 + 8);
    char *in_p = in.data(), *out_p = out.data();
    size_t in_left = in.size(), out_left = out.size();
    const size_t result = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    EXPECT_NE(result, static_cast<size_t>(-1)) << code << ": " << text;
    return std::string(out.data(), out.size() - out_left);
}

// Shift_JIS characters whose second byte is a backslash, 0x5C (ソ 83 5C,
// 表 95 5C, 能 94 5C), were read as escapes under a UTF-8 or C locale: one
// at a line's end joined the next line (two labels instead of three).
TEST_F(LabelFileTest, AShiftJisSecondByteIsNoBackslash)
{
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        const std::vector<Label> got =
            readBack("0.1 a\n0.2 \x83\x5c\x95\x5c\n0.3 \x94\x5c \"\x95\x5c\"\n", 0, 0);
        ASSERT_EQ(got.size(), 3u) << lang;
        EXPECT_EQ(got[1].string, "ソ表") << lang;
        EXPECT_EQ(got[2].string, "能") << lang;
        EXPECT_EQ(got[2].data, "表") << lang;
    }
}

// A short Shift_JIS text whose bytes also make one UTF-8 character and a
// stray byte (縺あ is E3 81 | 82 A0) is still Shift_JIS, alone in its file
// or beside others.
TEST_F(LabelFileTest, AShortShiftJisTextThatLooksLikeOneUtfEightCharacterStaysShiftJis)
{
    ScopedLang scoped("C.UTF-8");
    for (const char *file : {"0.1 \xe3\x81\x82\xa0\n", "0.1 \xe3\x81\x82\xa0\n0.3 \x82\xa0\x82\xa2\n"}) {
        const std::vector<Label> got = readBack(file, 0, 0);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].string, "縺あ");
    }
}

// Labels with Japanese texts written in every format, the file turned into
// Shift_JIS (CP932: with 髙, FB FC, one of its extension kanji), EUC-JP
// or left in UTF-8 by iconv, read back: the same labels, whose texts
// then save as they were first written.
TEST_F(LabelFileTest, JapaneseFilesInEachCodeReadBackInEveryFormat)
{
    const std::vector<std::string> texts = {
        "ソ", "表", "能", "ソ表 能", "\"表\"", "表n", "表\\", "a 表\\ b", "表#", "'能'", "日本語 テキスト",
    };
    struct Code {
        const char *name;
        const char *extra; // a text only this code holds
    } codes[] = {{"CP932", "髙橋 ﾃｽﾄ"}, {"EUC-JP", "漢字"}, {"UTF-8", "😀 é"}};
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (const Code &code : codes) {
            for (int region_flag = 0; region_flag <= 1; region_flag++) {
                const int formats = region_flag == 1 ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS;
                for (int format = 0; format < formats; format++) {
                    SCOPED_TRACE(testing::Message() << lang << " " << code.name << " format " << format
                                                    << " region " << region_flag);
                    std::vector<Label> table;
                    std::vector<std::string> all = texts;
                    all.push_back(code.extra);
                    for (size_t i = 0; i < all.size(); i++) {
                        const double time = static_cast<double>(i + 1);
                        table.push_back({static_cast<int>(i % 3) - 1, time,
                                         region_flag == 1 ? time + 0.5 : -1.0, all[(i + 1) % all.size()],
                                         all[i]});
                    }
                    OvWaveRec *wave = newWave();
                    addAll(wave, table);
                    const std::string utf8 = written(wave, format, region_flag);
                    const std::vector<Label> got = readBack(inCode(code.name, utf8), format, region_flag);
                    expectSame(got, table, format);
                    OvWaveRec *again = newWave();
                    addAll(again, got);
                    EXPECT_EQ(written(again, format, region_flag), utf8);
                }
            }
        }
    }
}

// Texts kept as they were read, in no code the reader knew (a C locale
// converts nothing), may be Shift_JIS bytes that make a whole file read as
// Shift_JIS. They are written as a reload reads them, so that a save and a
// reload give the same file from then on.
TEST_F(LabelFileTest, KeptShiftJisBytesAreWrittenAsAReloadReadsThem)
{
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        OvWaveRec *wave = newWave();
        addAll(wave, {{-1, 1.0, -1.0, "\x95\x5c", "\x83\x5c\x95\x5c"}, {-1, 2.0, -1.0, "", "b"}});
        const std::string once = written(wave, OV_LABEL_FORMAT_SEC, 0);
        EXPECT_EQ(once, "# file: take\n1.000000 ソ表 表\n2.000000 b \"\"\n") << lang;
        const std::vector<Label> got = readBack(once, OV_LABEL_FORMAT_SEC, 0);
        ASSERT_EQ(got.size(), 2u) << lang;
        EXPECT_EQ(got[0].string, "ソ表") << lang;
        OvWaveRec *again = newWave();
        addAll(again, got);
        EXPECT_EQ(written(again, OV_LABEL_FORMAT_SEC, 0), once) << lang;
    }
}

// ---- the whole store a file gives ----

// Text with every byte outside printable ASCII (and the backslash) as \xNN.
std::string escapedText(const char *text)
{
    std::string out;
    for (const char *p = text; *p != '\0'; p++) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// ---- files in Unicode forms of other programs ----

// Text of a code in UTF-8 by iconv.
std::string fromCode(const char *code, const std::string &bytes)
{
    iconv_t cd = iconv_open("UTF-8", code);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << code;
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string in = bytes;
    std::vector<char> out(bytes.size() * 4 + 8);
    char *in_p = in.data(), *out_p = out.data();
    size_t in_left = in.size(), out_left = out.size();
    const size_t result = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    EXPECT_NE(result, static_cast<size_t>(-1)) << code;
    return std::string(out.data(), out.size() - out_left);
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
    ASSERT_EQ(fclose(fp), 0);
}

// Many editors begin a UTF-8 file with a byte-order mark. It stood before
// the first time, so that the first label was lost without a word (and a
// save then wrote the file without it). The mark is skipped, in every
// layout, and the file read as UTF-8.
TEST_F(LabelFileTest, AByteOrderMarkIsSkippedAndTheFileReadAsUtf8)
{
    const std::string kMark = "\xef\xbb\xbf";
    struct Case {
        int format;
        std::string text;
        std::vector<Label> labels;
    } cases[] = {
        {OV_LABEL_FORMAT_SEC,
         kMark + "0.5\ta\n1.0\tb\n",
         {{-1, 0.5, -1.0, "", "a"}, {-1, 1.0, -1.0, "", "b"}}},
        {OV_LABEL_FORMAT_SEC, kMark + "2:0.5 日本 語\r\n", {{1, 0.5, -1.0, "語", "日本"}}},
        {OV_LABEL_FORMAT_SEC, kMark + "# file: x\n0.25 é\n", {{-1, 0.25, -1.0, "", "é"}}},
        {OV_LABEL_FORMAT_MSEC, kMark + "1500 x", {{-1, 1.5, -1.0, "", "x"}}},
        {OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC,
         kMark + "0001 0:00:00.500000 あ い\n",
         {{-1, 0.5, -1.0, "", "あ い"}}},
    };
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << lang << " " << escapedText(c.text.c_str()));
            const std::string path = input("marked.txt");
            writeBytes(path, c.text);
            OvWaveRec *wave = newWave();
            OvLabelFileStatus status;
            ASSERT_EQ(ovReadLabelEx(wave, path.c_str(), c.format, 0, &status), 1) << status.message;
            EXPECT_EQ(status.line, 0) << "every line was a label or a comment";
            expectSame(labelsOf(wave, 0), c.labels, c.format);
        }
    }
}

// Windows programs write UTF-16 (and a few UTF-32) files with a byte-order
// mark; they were refused as holding no label in the format. They are read
// in either byte order, with or without the mark (without one, the NUL
// bytes of the first two characters, which in a label file are ASCII, tell
// the form), and give what the same file in UTF-8 gives.
TEST_F(LabelFileTest, UtfSixteenAndThirtyTwoFilesAreReadInEitherByteOrder)
{
    const std::string text = "# file: x\r\n0.5 日本語 データ\r\n2:1.25 \xf0\x9f\x98\x80 é\r\n3.0\ttab\n";
    const std::vector<Label> labels = {{-1, 0.5, -1.0, "データ", "日本語"},
                                       {1, 1.25, -1.0, "é", "\xf0\x9f\x98\x80"},
                                       {-1, 3.0, -1.0, "", "tab"}};
    struct Form {
        const char *code;
        std::string mark;
    } forms[] = {
        {"UTF-16LE", "\xff\xfe"},
        {"UTF-16BE", "\xfe\xff"},
        {"UTF-32LE", std::string("\xff\xfe\0\0", 4)},
        {"UTF-32BE", std::string("\0\0\xfe\xff", 4)},
        {"UTF-16LE", ""},
        {"UTF-16BE", ""},
        {"UTF-32LE", ""},
        {"UTF-32BE", ""},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(testing::Message()
                     << form.code << (form.mark.empty() ? " without" : " with") << " mark");
        const std::string path = input("wide.txt");
        writeBytes(path, form.mark + inCode(form.code, text));
        OvWaveRec *wave = newWave();
        OvLabelFileStatus status;
        ASSERT_EQ(ovReadLabelEx(wave, path.c_str(), OV_LABEL_FORMAT_SEC, 0, &status), 1) << status.message;
        EXPECT_EQ(status.line, 0);
        expectSame(labelsOf(wave, 0), labels, OV_LABEL_FORMAT_SEC);
        // Region labels too, and a file of only the mark holds none.
        writeBytes(path, form.mark + inCode(form.code, "0.5 0.75 区間 d\n"));
        OvWaveRec *regions = newWave();
        ASSERT_EQ(ovReadLabelEx(regions, path.c_str(), OV_LABEL_FORMAT_SEC, 1, &status), 1) << status.message;
        expectSame(labelsOf(regions, 1), {{-1, 0.5, 0.75, "d", "区間"}}, OV_LABEL_FORMAT_SEC);
        if (form.mark.empty()) continue;
        writeBytes(path, form.mark);
        EXPECT_EQ(ovReadLabelEx(newWave(), path.c_str(), OV_LABEL_FORMAT_SEC, 0, &status), 0);
        EXPECT_EQ(status.no_label, 1);
        EXPECT_STREQ(status.encoding, "");
    }
}

// A file whose bytes break the form its mark (or its NUL bytes) gives is
// refused with the form named, and the labels stay: a file cut after an
// odd byte, a lone surrogate, a code point past U+10FFFF.
TEST_F(LabelFileTest, AWideFileWhoseBytesBreakItsFormIsRefusedNamingIt)
{
    struct Case {
        std::string bytes;
        const char *code;
    } cases[] = {
        {"\xff\xfe" + inCode("UTF-16LE", "0.5 a\n") + "b", "UTF-16LE"},
        {"\xfe\xff" + inCode("UTF-16BE", "0.5 a\n") + std::string("\xdc\x00\x00\x0a", 4), "UTF-16BE"},
        {inCode("UTF-16LE", "0.5 a\n") + std::string("\x00\xd8", 2), "UTF-16LE"},
        {std::string("\xff\xfe\0\0", 4) + inCode("UTF-32LE", "0.5 a\n") + std::string("\0\0\x11\0", 4),
         "UTF-32LE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(escapedText(c.bytes.c_str()));
        const std::string path = input("broken.txt");
        writeBytes(path, c.bytes);
        OvWaveRec *wave = newWave();
        ASSERT_GE(ovAddChannelLabel(wave, -1, "", "mine", 0.125, -1.0), 0);
        OvLabelFileStatus status;
        EXPECT_EQ(ovReadLabelEx(wave, path.c_str(), OV_LABEL_FORMAT_SEC, 0, &status), 0);
        EXPECT_EQ(status.error_number, EILSEQ);
        EXPECT_STREQ(status.encoding, c.code);
        EXPECT_NE(std::string(status.message).find(std::string(path) + ": "), std::string::npos)
            << status.message;
        EXPECT_NE(std::string(status.message).find(c.code), std::string::npos) << status.message;
        ASSERT_EQ(labelsOf(wave, 0).size(), 1u);
        EXPECT_EQ(labelsOf(wave, 0)[0].string, "mine");
    }
}

// A Shift_JIS file whose only text is a kanji of Windows' extension rows
// (髙 FB FC, 﨑 FA B1, 纊 ED 40, ① 87 40) kept its bytes, no UTF-8, under
// every locale: the kanji detector knows none of them and took FB FC for
// EUC-JP, which cannot read it. Such a file is Shift_JIS as Windows writes
// it, and iconv's CP932 tells what each character is.
TEST_F(LabelFileTest, AnExtensionKanjiAloneIsReadAsWindowsShiftJis)
{
    for (const char *lang : {"C.UTF-8", "C", "ja_JP.UTF-8"}) {
        ScopedLang scoped(lang);
        for (const char *kanji : {"\xfb\xfc", "\xfa\xb1", "\xed\x40", "\x87\x40", "\xfb\xfc\xfa\xb1"}) {
            SCOPED_TRACE(testing::Message() << lang << " " << escapedText(kanji));
            const std::string expected = fromCode("CP932", kanji);
            ASSERT_FALSE(expected.empty());
            const std::vector<Label> got = readBack(std::string("0.5 ") + kanji + "\n", 0, 0);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].string, expected);
        }
    }
}

// EUC-JP kanji such as 母音 (CA EC B2 BB) look to the kanji detector like
// Shift_JIS katakana and a kanji, though Shift_JIS has no such kanji (EC
// B2): the file kept its bytes, or its texts turned into half-width
// katakana beside them. A file that only EUC-JP reads is read in it.
TEST_F(LabelFileTest, AFileThatOnlyEucJpReadsIsReadInEucJp)
{
    const std::string file = "0.1 0.4 \xca\xec\xb2\xbb a\n0.4 0.9 \xbb\xd2\xb2\xbb k\n";
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        const std::vector<Label> got = readBack(file, OV_LABEL_FORMAT_SEC, 1);
        ASSERT_EQ(got.size(), 2u) << lang;
        EXPECT_EQ(got[0].string, fromCode("EUC-JP", "\xca\xec\xb2\xbb")) << lang;
        EXPECT_EQ(got[1].string, fromCode("EUC-JP", "\xbb\xd2\xb2\xbb")) << lang;
    }
}

// Everything a read leaves: the result, the status (the file's path as
// FILE), the store's counts, names, flags and format, and every slot in
// slot order with its times in hexadecimal.
std::string storeDump(OvWaveRec *wave, int result, const OvLabelFileStatus &status, const std::string &path)
{
    std::ostringstream out;
    std::string message = status.message;
    for (size_t at; (at = message.find(path)) != std::string::npos;) message.replace(at, path.size(), "FILE");
    out << "result " << result << " line " << status.line << " errno " << status.error_number << " no_label "
        << status.no_label << " message " << escapedText(message.c_str()) << "\n";
    const OvLabelsRec *labels = wave->labels;
    if (labels == nullptr) {
        out << "no store\n";
        return out.str();
    }
    char line[160];
    snprintf(
        line, sizeof line,
        "labels %d regions %d buffer %d first_free %d changed %d %d saved %d %d format %d %d files %d %d\n",
        labels->num_label, labels->num_region_label, labels->num_buffer, labels->first_free,
        labels->label_changed, labels->region_label_changed, labels->label_saved, labels->region_label_saved,
        labels->format, labels->region_format, labels->label_filename != nullptr,
        labels->region_label_filename != nullptr);
    out << line;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &slot = labels->label[i];
        if (slot.time < 0.0) continue;
        snprintf(line, sizeof line, "%d %d %d %a %a ", i, slot.index, slot.channel, slot.time, slot.end_time);
        out << line << '[' << escapedText(slot.data) << "] [" << escapedText(slot.string) << "]\n";
    }
    return out.str();
}

// A file of many shapes of line, the same for every run: times in each
// form the formats read or refuse, channel prefixes, quoted and escaped
// columns, joins and every line end, bytes of other codes.
std::string variedLines(int count)
{
    static const char *const firsts[] = {
        "1.5",
        "0",
        "12.000000",
        ".25",
        "3.",
        "1.2.3",
        "1e2",
        "0x1p3",
        "-2",
        "+4",
        "inf",
        "nan",
        "2:1.5",
        "9/1.5",
        "1:02:03.5",
        "0:00:07.250000",
        "5:61:00",
        "0001",
        "1:0002",
        "1234567890123456789012",
        "0.1000000000000000055511151231257827",
        "4503599627370497.5",
        "\"7.5\"",
        "8.5\\",
        "abc",
        "",
        "  3.5",
        "16000",
        "2.2250738585072014e-308",
        "1:",
        "/3",
        "7:8:9:10",
    };
    static const char *const middles[] = {
        "",
        " 2.5",
        " 0:00:02.000000-0:00:03.000000",
        " 0:00:01.5-x",
        " \"q r\"",
        " a",
        " 10.000000",
        "\t\"\"",
        " 'x y'",
        " #c",
        " \\\"",
        " \xe6\x97\xa5",
        " \x83\x5c",
        " \xe9",
        " 121",
    };
    static const char *const rests[] = {
        "",       " text",         " two words  ", " \"quoted last\"", " \"a\" \"b\"", " tail\\\\",  " x\\",
        " \\n z", " \xe3\x83\x86", " \x95\x5c",    " caf\xe9",         "\t\ttabs",     " \"\" \"\"",
    };
    static const char *const ends[] = {"\n", "\n", "\n", "\r\n", "\r", "\\\n", "\n\n", "\n# note\n"};
    uint32_t state = 12345;
    const auto next = [&state](size_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<size_t>(state >> 8) % n;
    };
    std::string text = "# file: varied\n";
    for (int i = 0; i < count; i++) {
        text += firsts[next(std::size(firsts))];
        text += middles[next(std::size(middles))];
        text += rests[next(std::size(rests))];
        text += ends[next(std::size(ends))];
    }
    return text;
}

// Lines far longer than a label's text and than a block of the reader,
// joins across them, and columns past every buffer.
std::string longLines()
{
    std::string text = "# file: long\n";
    text += "1.0 s " + std::string(70000, 'a') + "\n";
    text += "2.0 " + std::string(3000, 'b') + " d\n";
    text += "3.0 \"" + std::string(600, 'c') + " c\" \"" + std::string(700, 'e') + "\"\n";
    text += "4.0 j " + std::string(40000, 'f') + "\\\n" + std::string(40000, 'g') + "\n";
    text += std::string(5000, ' ') + "5.0 blanks\n";
    text += "6.0 t " + std::string(520, 'h') + "\xe3\x83\x86\xe3\x83\x86\n";
    text += "7.0 \"" + std::string(3000, 'i') + "\\\"\" u\n";
    text += std::string(100000, '9') + " digits\n";
    text += "8.0 last";
    return text;
}

// Every file read in every format of both kinds, under a UTF-8 and a C
// locale, on a two-channel wave at 16 kHz.
template <typename NewWave> std::string readingsOf(NewWave new_wave, const std::string &path)
{
    std::string dump;
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (int region_flag = 0; region_flag <= 1; region_flag++) {
            const int formats = region_flag == 1 ? OV_NUM_REGION_LABEL_FORMATS : OV_NUM_LABEL_FORMATS;
            for (int format = 0; format < formats; format++) {
                OvWaveRec *wave = new_wave();
                OvLabelFileStatus status;
                const int result = ovReadLabelEx(wave, path.c_str(), format, region_flag, &status);
                dump += std::string("== ") + lang + " region " + std::to_string(region_flag) + " format " +
                        std::to_string(format) + "\n";
                dump += storeDump(wave, result, status, path);
            }
        }
    }
    return dump;
}

// The stores that files of every shape gave when they were recorded, kept
// as fixtures: a faster reader must give each of them exactly.
TEST_F(LabelFileTest, FilesOfEveryShapeGiveTheStoresTheyAlwaysGave)
{
    const std::string folder = appFixture("label_read/");
    const char *const files[] = {
        "plain",
        "crlf",
        "shift_jis",
        "euc_jp",
        "mixed_bytes",
        "esps",
        "indexed",
        "points",
        "empty",
        "only_comments",
        "only_blanks",
        "no_labels",
        "ends_in_backslash",
    };
    struct Generated {
        const char *name;
        std::string text;
    } generated[] = {{"varied", variedLines(200)}, {"long", longLines()}};
    std::vector<std::pair<std::string, std::string>> inputs; // name, path
    for (const char *name : files) inputs.emplace_back(name, folder + name + ".lab");
    for (const Generated &g : generated) {
        const std::string path = input(std::string(g.name) + ".lab");
        writeText(path, g.text);
        inputs.emplace_back(g.name, path);
    }
    for (const auto &[name, path] : inputs) {
        SCOPED_TRACE(name);
        const std::string got = readingsOf([this] { return newWave(); }, path);
        const std::string expected_path = folder + name + ".dump";
        const std::string expected = readText(expected_path);
        ASSERT_FALSE(expected.empty()) << expected_path;
        if (got == expected) continue;
        // The first line that differs tells more than the whole dump.
        std::istringstream got_lines(got), expected_lines(expected);
        std::string got_line, expected_line, section;
        while (std::getline(expected_lines, expected_line)) {
            std::getline(got_lines, got_line);
            if (expected_line.rfind("== ", 0) == 0) section = expected_line;
            if (got_line != expected_line) break;
        }
        ADD_FAILURE() << section << "\nexpected: " << expected_line << "\ngot:      " << got_line;
    }
}

// A file of many labels is read by other means than a small one (texts
// side by side in large blocks); it must give what its pieces give. The
// pieces are whole copies of one file of varied lines, so the labels of the
// whole are those of one copy over and over. (In ASCII: the code of a file
// with other bytes is judged by a sample of its first lines, which a
// larger file may change.)
TEST_F(LabelFileTest, AFileOfManyLabelsReadsAsItsPiecesDo)
{
    // Two line ends: a piece may end in a joining backslash.
    std::string piece = variedLines(200) + "\n\n";
    for (char &c : piece)
        if (static_cast<unsigned char>(c) >= 0x80) c = 'z';
    constexpr int kCopies = 300;
    std::string whole;
    for (int i = 0; i < kCopies; i++) whole += piece;
    const std::string piece_path = input("piece.lab"), whole_path = input("whole.lab");
    writeText(piece_path, piece);
    writeText(whole_path, whole);
    const struct {
        int format;
        int region_flag;
    } cases[] = {{OV_LABEL_FORMAT_SEC, 0},
                 {OV_LABEL_FORMAT_SEC, 1},
                 {OV_LABEL_FORMAT_SEPARATED_SEC_WITH_DATA, 0},
                 {OV_LABEL_FORMAT_INDEXED_SEPARATED_SEC, 1},
                 {OV_LABEL_FORMAT_POINT, 0},
                 {OV_LABEL_FORMAT_ESPS, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " region " << c.region_flag);
        OvWaveRec *one = newWave();
        OvLabelFileStatus one_status, all_status;
        const int one_result = ovReadLabelEx(one, piece_path.c_str(), c.format, c.region_flag, &one_status);
        OvWaveRec *all = newWave();
        ASSERT_EQ(ovReadLabelEx(all, whole_path.c_str(), c.format, c.region_flag, &all_status), one_result);
        EXPECT_EQ(all_status.line, one_status.line);
        if (one_result == 0) continue;
        const OvLabelsRec *a = one->labels;
        const OvLabelsRec *b = all->labels;
        ASSERT_EQ(b->num_label, a->num_label * kCopies);
        ASSERT_EQ(b->num_region_label, a->num_region_label * kCopies);
        for (int i = 0; i < b->num_label; i++) {
            const OvLabelRec &got = b->label[i];
            const OvLabelRec &expected = a->label[i % a->num_label];
            ASSERT_EQ(got.index, i);
            ASSERT_EQ(got.channel, expected.channel) << i;
            ASSERT_EQ(std::memcmp(&got.time, &expected.time, sizeof got.time), 0) << i;
            ASSERT_EQ(std::memcmp(&got.end_time, &expected.end_time, sizeof got.time), 0) << i;
            ASSERT_STREQ(got.data, expected.data) << i;
            ASSERT_STREQ(got.string, expected.string) << i;
        }
    }
}

// A file of UTF-8 texts beside a few bytes of no code is no Shift_JIS
// file, though every line of it reads in Shift_JIS (UTF-8 bytes do pair up
// as Shift_JIS characters): the reader took it for one as a whole, so that
// a saved file read back with other texts than it was written with. A file
// read, written and read again gives the labels of the first read, and the
// same file when written again. (The first file was found by the label
// fuzzer.)
TEST_F(LabelFileTest, UtfEightTextsBesideStrayBytesReadBackAsWritten)
{
    const std::string files[] = {
        "# file\n01235 a b\n0:02 t0 \x83\\\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0"
        "\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0"
        "0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0"
        "\xb0\xb0\xb0\xb0.10\ncW a\n00.4 \x83\\\x95: x\xf6\xcf\xd1\xce a"s,
        "# file: take\n1.000000 \xe3\x82\xbd\xef\xbd\xb0\xef\xbd\xb0 \"\"\n2.000000 x\xf6\xcf\xd1\xce \"\"\n"s,
        "1.\xff\xff\xff\xff~I bH12C. "
        "\xbf\xd1\x9e\xff\xff\xff\\\xe9\\\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0\xb0.10\n"
        "cW a\n00.4 \x83\\\x95: x\xf6\xcf\xd1le: take\n16000 s d\xd6\" x\"\n0)* cH\\\"(x\"n\n"s,
    };
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (const std::string &file : files) {
            SCOPED_TRACE(testing::Message() << lang << " " << escapedText(file.c_str()));
            const std::string path = input("mixed.txt");
            writeText(path, file);
            OvWaveRec *first = newWave(1);
            ASSERT_EQ(ovReadLabel(first, path.c_str(), OV_LABEL_FORMAT_SEC, 0), 1);
            const std::string once = written(first, OV_LABEL_FORMAT_SEC, 0);
            OvWaveRec *second = newWave(1);
            ASSERT_EQ(ovReadLabel(second, input("written.txt").c_str(), OV_LABEL_FORMAT_SEC, 0), 1);
            const std::vector<Label> got = labelsOf(second, 0), expected = labelsOf(first, 0);
            ASSERT_EQ(got.size(), expected.size());
            // A C locale keeps Shift_JIS bytes as they are; the first save
            // writes them as a reload reads them.
            for (size_t i = 0; i < got.size() && std::string(lang) != "C"; i++) {
                EXPECT_EQ(escapedText(got[i].string.c_str()), escapedText(expected[i].string.c_str())) << i;
                EXPECT_EQ(escapedText(got[i].data.c_str()), escapedText(expected[i].data.c_str())) << i;
            }
            EXPECT_EQ(written(second, OV_LABEL_FORMAT_SEC, 0), once);
        }
    }
}

} // namespace
