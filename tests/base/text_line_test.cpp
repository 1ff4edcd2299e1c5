/*
 * Exercises the text readers and writers layer by layer: logical lines with comments, joins and
 * quotes, then the columns and label/value pairs taken from them, then the counters that scan
 * whole files. Output of the quoting writer is fed back through the column reader, so the two must
 * agree on quotes and escapes. Input comes from memory streams, strings, files and a pseudo
 * terminal. The code set, the warning flag and the standard streams are process-wide, so the tests
 * that change them put them back.
 */
#include "base/text_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/debug.h"
#include "base/kanji/multibyte.h"
#include "temp_home.h"

namespace {

// A stream over a copy of text (fmemopen needs a writable buffer).
class TextStream {
public:
    // The stream reads straight from data_, so the copy has to live until the destructor has
    // closed the stream.
    explicit TextStream(const std::string &text) : data_(text)
    {
        // An empty string has no bytes to offer, so fmemopen gets a null buffer of size 1 and
        // allocates its own.
        stream_ = fmemopen(data_.empty() ? nullptr : data_.data(), data_.empty() ? 1 : data_.size(), "r");
    }
    ~TextStream() { fclose(stream_); }
    FILE *get() const { return stream_; }

private:
    std::string data_;
    FILE *stream_;
};

// Collects lines until the reader returns a negative length. A small size forces the reader to cut
// long lines.
std::vector<std::string> logicalLines(const std::string &text, int size = 256)
{
    TextStream in(text);
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(size));
    int length;
    while ((length = axFGetNLine(buffer.data(), size, in.get())) >= 0) {
        EXPECT_EQ(length, static_cast<int>(strlen(buffer.data())));
        lines.push_back(buffer.data());
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LogicalLines, Grammar)
{
    // Comments, joins and line ends are resolved here, but quotes and escape pairs stay in the
    // line for the column reader. So two backslashes before a newline both remain, and since the
    // second is itself escaped, the newline ends the line.
    struct Case {
        const char *name, *input;
        Lines lines;
    } cases[] = {
        {"comment and empty lines vanish", "# c1\n\n# c2\n", {}},
        {"comment after text keeps the blank", "key value # note\n", {"key value "}},
        {"comment right after text", "key#note\nnext\n", {"key", "next"}},
        {"backslash newline joins", "ab\\\ncd\n", {"abcd"}},
        {"escaped backslash does not join", "a\\\\\nb\n", {"a\\\\", "b"}},
        {"line ends", "a\r\nb\rc\n", {"a", "b", "c"}},
        {"joined across CRLF", "a\\\r\nb\n", {"ab"}},
        {"quoted hash", "'a # b' c\n", {"'a # b' c"}},
        {"newline inside quotes", "\"x\ny\"\nz\n", {"\"x\ny\"", "z"}},
        {"escaped hash stays escaped", "a\\#b\n", {"a\\#b"}},
        {"escaped apostrophe opens nothing", "it\\'s # x\n", {"it\\'s "}},
        {"no final line end", "last", {"last"}},
        {"tabs and blanks kept", "a\t b\n", {"a\t b"}},
    };
    for (const Case &c : cases) EXPECT_EQ(logicalLines(c.input), c.lines) << c.name;
}

// The byte that does not fit is lost; the rest of the line comes with the
// next call. The checked reader, for callers that ignore an over-long line
// whole, consumes the line.
TEST(LogicalLines, LongLineIsCutAndItsRestReadNext)
{
    // Size 8 leaves room for 7 bytes: the 7 is the byte lost, and the next call goes on with
    // 89abc.
    EXPECT_EQ(logicalLines("0123456789abc\nnext\n", 8), (Lines{"0123456", "89abc", "next"}));
    // With room for 3 bytes, c and e are lost, and the comment is still removed from the last
    // piece.
    EXPECT_EQ(logicalLines("ab'c d'ef # x\nn\n", 4), (Lines{"ab'", " d'", "f ", "n"}));
    // Seven bytes fill the buffer exactly; the line end after them does not count as a lost byte.
    EXPECT_EQ(logicalLines("0123456\nnext\n", 8), (Lines{"0123456", "next"})) << "a line that fits";
    TextStream in("0123456789\nshort\n");
    char buffer[8];
    int cut = -1;
    EXPECT_EQ(_axFGetNLineChecked(buffer, sizeof(buffer), in.get(), &cut), 7);
    EXPECT_EQ(cut, 1);
    // The rest of the long line was consumed by the call before, so this one starts at "short" and
    // resets cut to 0.
    EXPECT_EQ(_axFGetNLineChecked(buffer, sizeof(buffer), in.get(), &cut), 5);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(axFGetNLine(buffer, 0, in.get()), -1);
}

TEST(RawLines, JoinsButKeepsCommentsAndQuotes)
{
    // The unclosed apostrophe does not swallow the newline as it would in a logical line, and # is
    // plain text. "long line here" is cut after 7 bytes, loses its n and goes on with "e here".
    TextStream in("a\\\nb\r\nx # 'y\nlong line here\nend");
    char buffer[8];
    std::vector<std::string> lines;
    while (axFGetNString(buffer, sizeof(buffer), in.get()) != nullptr) lines.push_back(buffer);
    EXPECT_EQ(lines, (Lines{"ab", "x # 'y", "long li", "e here", "end"}));
    EXPECT_EQ(axFGetNString(buffer, sizeof(buffer), nullptr), nullptr);

    const char *text = "one\ntwo";
    // The result points into text just after the line that was read, so it can be passed straight
    // to the next call.
    const char *rest = axSGetNLine(buffer, sizeof(buffer), text);
    EXPECT_STREQ(buffer, "one");
    EXPECT_STREQ(rest, "two");
    rest = axSGetNLine(buffer, sizeof(buffer), rest);
    EXPECT_STREQ(buffer, "two");
    EXPECT_STREQ(rest, "");
    // After the last line the rest is an empty string, not null; only the call on that empty
    // string returns null and ends a loop.
    EXPECT_EQ(axSGetNLine(buffer, sizeof(buffer), rest), nullptr);
    // The d does not fit and is lost, so the rest starts at e.
    rest = axSGetNLine(buffer, 4, "abcdef\nz");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_STREQ(rest, "ef\nz");
}

TEST(Columns, Grammar)
{
    // The result is the number of columns in the line, or -1 if the wanted column, counted from 0,
    // does not exist. A pair of quotes makes an empty column that counts, whereas nothing between
    // two commas does not.
    struct Case {
        const char *name, *text, *separators;
        int column, result;
        const char *value;
    } cases[] = {
        {"blank and tab", "a b\tc", nullptr, 1, 3, "b"},
        {"empty CSV fields do not count", ",a,,b", ",", 0, 2, "a"},
        {"second CSV column", ",a,,b", ",", 1, 2, "b"},
        {"beyond the last column", ",a,,b", ",", 2, -1, ""},
        {"quotation groups", "'x y' z", nullptr, 0, 2, "x y"},
        {"escaped separator", "a\\,b", ",", 0, 1, "a,b"},
        {"escaped n is a newline", "a\\nb", nullptr, 0, 1, "a\nb"},
        {"empty quotation counts", "'' b", nullptr, 0, 2, ""},
        {"comment lines skipped", "# c\n\nx y # z\n", nullptr, 1, 2, "y"},
        {"joined lines", "a \\\n b", nullptr, 1, 2, "b"},
        {"escaped quote inside quotes", "\"a\\\"b\" c", nullptr, 0, 2, "a\"b"},
        {"escaped trailing blank kept", "x\\ ", nullptr, 0, 1, "x "},
        {"quoted hash and separator", "\"a # ,\"", ",", 0, 1, "a # ,"},
        {"first line only", "a\nb c", nullptr, 1, -1, ""},
        {"empty text", "", nullptr, 0, -1, ""},
    };
    for (const Case &c : cases) {
        // The junk shows that a failed call also empties the buffer.
        char buffer[32] = "junk";
        int result = c.separators != nullptr && c.separators[0] == ','
                         ? axSGetCSVNColumn(buffer, sizeof(buffer), c.column, c.text)
                         : axSGetNColumn(buffer, sizeof(buffer), c.column, c.text);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_STREQ(buffer, c.value) << c.name;
    }
}

TEST(Columns, LongColumnIsCutAndTheLineConsumed)
{
    TextStream in("abcdefg h\nnext\n");
    char buffer[4];
    // Returns 2 for the whole line although the column is cut. The rest, "defg h", is consumed, so
    // the next call starts at "next".
    EXPECT_EQ(axFGetSizedColumn(buffer, sizeof(buffer), 0, in.get()), 2);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(axFGetSizedColumn(buffer, sizeof(buffer), 0, in.get()), 1);
    EXPECT_STREQ(buffer, "nex");
    EXPECT_EQ(axFGetSizedColumn(buffer, sizeof(buffer), 0, in.get()), -1);
    // With no source of text at all the result is -1.
    EXPECT_EQ(_axGetNColumn(buffer, 4, 0, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST(Columns, WalkingColumnByColumn)
{
    char buffer[AX_LINE_SIZE];
    // The blanks after the column are passed over too, so the result points at the next column.
    const char *rest = axSGetFirstColumn(buffer, sizeof(buffer), "ab cd");
    EXPECT_STREQ(buffer, "ab");
    EXPECT_STREQ(rest, "cd");

    std::vector<std::string> fields;
    rest = "ab,\"c,d\",ef";
    // The last field leaves an empty rest rather than null, so it is still collected, and the call
    // after it ends the loop.
    while ((rest = axSGetNextCSVNColumn(buffer, sizeof(buffer), rest)) != nullptr) {
        fields.push_back(buffer);
    }
    EXPECT_EQ(fields, (Lines{"ab", "c,d", "ef"}));
    rest = axSGetNextCSVNColumn(buffer, sizeof(buffer), "cd");
    EXPECT_STREQ(buffer, "cd");
    EXPECT_STREQ(rest, "");
    EXPECT_EQ(axSGetNextCSVNColumn(buffer, sizeof(buffer), rest), nullptr);
    EXPECT_EQ(axSGetFirstColumn(buffer, sizeof(buffer), nullptr), nullptr);

    // A column cut at the buffer size is passed over whole: its rest never
    // comes back as the next column.
    char small[4];
    EXPECT_STREQ(axSGetFirstColumn(small, sizeof(small), "abcdef gh"), "gh");
    EXPECT_STREQ(small, "abc");
    // The comma inside the quotes is text. After the cut, the rest of the quoted field is skipped
    // up to its separator.
    EXPECT_STREQ(axSGetNextCSVNColumn(small, sizeof(small), "\"a,bcd\",e"), "e");
    EXPECT_STREQ(small, "a,b");
}

TEST(Writers, QuotingWriterReadsBackThroughTheColumnReader)
{
    // Text with blanks, tabs or newlines, and the empty text, is put in quotes. Quotes,
    // backslashes and # in other text get a backslash.
    struct Case {
        const char *text, *written;
    } cases[] = {
        {"a b", "\"a b\""},
        {"", "\"\""},
        {"it's", "it\\'s"},
        {"a\\b", "a\\\\b"},
        {"#x", "\\#x"},
        {"\"q r\"", "\"\\\"q r\\\"\""},
        {"tab\there", "\"tab\there\""},
        {"x\ny", "\"x\ny\""},
        {"plain", "plain"},
    };
    for (const Case &c : cases) {
        char buffer[64];
        EXPECT_EQ(axSPutString(c.text, buffer, sizeof(buffer)), static_cast<int>(strlen(c.written)))
            << c.text;
        EXPECT_STREQ(buffer, c.written);
        char column[64];
        // Reading the output as columns must find exactly one, or blanks have leaked out of the
        // quotes.
        EXPECT_EQ(axSGetNColumn(column, sizeof(column), 0, buffer), 1) << c.text;
        EXPECT_STREQ(column, c.text);
    }
    char small[4];
    // Two bytes cannot hold both quotes and the terminator, so nothing is written.
    EXPECT_EQ(axSPutString("a b", small, 2), 0);
    EXPECT_STREQ(small, "");
    // Room is kept for the closing quote: the text is cut to a, and the result can still be read
    // back.
    EXPECT_EQ(axSPutString("a b", small, 4), 3);
    EXPECT_STREQ(small, "\"a\"");
    EXPECT_EQ(axSPutString("a#", small, 3), 1) << "an escape pair that does not fit is left out";
    EXPECT_EQ(_axPutString(nullptr, small, 4, nullptr), -1);
    EXPECT_EQ(_axPutString("x", nullptr, 0, nullptr), -1);
}

TEST(Writers, EscapingWriter)
{
    // This writer does not use quotes: a newline becomes a backslash and n, the other special
    // characters get a backslash, and blanks stay bare.
    const char *text = "line\nnext \\ \" # '";
    const char *escaped = "line\\nnext \\\\ \\\" \\# \\'";
    char *data = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&data, &size);
    EXPECT_EQ(axFPutEscapedString(text, out), static_cast<int>(strlen(escaped)));
    // data and size are only reliable once the stream is flushed or closed, so both are read after
    // this.
    fclose(out);
    EXPECT_EQ(std::string(data, size), escaped);
    free(data);
    char buffer[64];
    EXPECT_EQ(axSPutEscapedString(text, buffer, sizeof(buffer)), static_cast<int>(strlen(escaped)));
    EXPECT_STREQ(buffer, escaped);
    // The pair for # needs two bytes and the terminator one more, but after a only two are left.
    // The pair is dropped whole rather than leaving a lone backslash.
    EXPECT_EQ(axSPutEscapedString("a#", buffer, 3), 1);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(axSPutEscapedString(nullptr, buffer, 3), -1);
    EXPECT_EQ(axFPutEscapedString("x", nullptr), -1);
}

TEST(LabelValue, Splitting)
{
    // The result is 2 for a label followed by a blank, even with nothing after it, 1 for a bare
    // label and -1 for a blank line. In the value, blank runs shrink to one unless escaped, and a
    // backslash with n is a newline; in the label the same pair yields just n.
    struct Case {
        const char *line;
        int result;
        const char *label, *value;
    } cases[] = {
        {"label   two  words  ", 2, "label", "two words"},
        {"label", 1, "label", ""},
        {"", -1, "", ""},
        {" \t ", -1, "", ""},
        {"key a\\ \\ b", 2, "key", "a  b"},
        {"key \\ lead", 2, "key", " lead"},
        {"key a\\nb", 2, "key", "a\nb"},
        {"k\\ny v", 2, "kny", "v"},
        {"key val # c", 2, "key", "val"},
        {"key \\#x\\\\", 2, "key", "#x\\"},
        {"key a\\\nb", 2, "key", "ab"},
        {"key a\\\tb", 2, "key", "a\tb"},
        {"key ", 2, "key", ""},
    };
    for (const Case &c : cases) {
        char label[AX_LABEL_SIZE] = "junk", value[AX_VALUE_SIZE] = "junk";
        EXPECT_EQ(axSGetLabelValue(c.line, label, value), c.result) << c.line;
        EXPECT_STREQ(label, c.label) << c.line;
        EXPECT_STREQ(value, c.value) << c.line;
    }
    char label[4], value[4];
    // Each part is cut to 3 bytes on its own; the rest of the long label does not spill into the
    // value.
    EXPECT_EQ(axSGetNLabelValue("longlabel longvalue", label, 4, value, 4), 2);
    EXPECT_STREQ(label, "lon");
    EXPECT_STREQ(value, "lon");
}

TEST(FileCounters, LinesColumnsAndNumbers)
{
    TempHome home;
    // Columns are counted in the first line that has any: 3 for "1 2 3" and 2 for "a,b", although
    // a later line has 3. A line holding only a comma has no CSV column and is not counted as a
    // CSV line. The last figure counts lines that begin with a number, so "1 2 3" adds 1.
    struct Case {
        const char *name, *text;
        int lines, columns, csv_lines, csv_columns, numbers;
    } cases[] = {
        {"blank", "# c\n1 2 3\n\nx y\n", 2, 3, 2, 1, 1},
        {"csv", "a,b\n,\n3.5,d,e\n", 3, 1, 2, 2, 1},
        {"comments only", "# a\n\n# b\n", 0, -1, 0, -1, 0},
    };
    for (const Case &c : cases) {
        std::string path = home / c.name;
        std::ofstream(path) << c.text;
        EXPECT_EQ(axCountFileLines(path.c_str()), c.lines) << c.name;
        EXPECT_EQ(axCountFileColumns(path.c_str()), c.columns) << c.name;
        EXPECT_EQ(axCountCSVFileLines(path.c_str()), c.csv_lines) << c.name;
        EXPECT_EQ(axCountCSVFileColumns(path.c_str()), c.csv_columns) << c.name;
        EXPECT_EQ(axCountFileNumbers(path.c_str()), c.numbers) << c.name;
    }
    std::string missing = home / "missing";
    // The missing files would raise warnings. The flag is switched back on below for later tests.
    axSetWarningFlag(0);
    EXPECT_EQ(axCountFileLines(missing.c_str()), -1);
    EXPECT_EQ(axCountFileColumns(missing.c_str()), -1);
    // The number counter gives 0 for a missing file, where the line and column counters give -1.
    EXPECT_EQ(axCountFileNumbers(missing.c_str()), 0);
    axSetWarningFlag(1);
}

TEST(FileCounters, FileSizeAndStandardInput)
{
    TempHome home;
    std::string path = home / "ten";
    std::ofstream(path) << "0123456789";
    // The second argument is an offset taken off the size, 10 - 3 = 7; past the end the result is
    // 0, not negative.
    EXPECT_EQ(axGetFileSize(path.c_str(), 3), 7);
    EXPECT_EQ(axGetFileSize(path.c_str(), 20), 0);
    EXPECT_EQ(axGetFileSize((home / "missing").c_str(), 0), 0);
    EXPECT_EQ(axGetFileSize(nullptr, 0), 0);

    // Keeps the real standard input so that it can be put back after the file has taken its place.
    int saved = dup(0);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    dup2(fd, 0);
    EXPECT_EQ(axGetFileSize("-", 0), 10);
    // A path whose last part is stdin also means standard input here, so 10 - 4 = 6.
    EXPECT_EQ(axGetFileSize("/any/stdin", 4), 6);
    dup2(saved, 0);
    close(fd);
    close(saved);
}

// Bytes of the Shift_JIS fixture: 表 95 5C, ソ 83 5C, 能 94 5C, 示 8E A6.
class ShiftJisText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(axSetCodeSet("CP932"), 1); }
    // Back to the default code set, so that later tests do not run under CP932.
    void TearDown() override { axSetCodeSet(nullptr); }
    FILE *open() { return fopen(AX_FIXTURE_DIR "/base/text_line_sjis.txt", "r"); }
};

TEST_F(ShiftJisText, TrailByteIsNeverABackslash)
{
    FILE *in = open();
    ASSERT_NE(in, nullptr);
    char line[64];
    // The second byte, 5C, is also the code of the backslash. Read as an escape before the newline
    // it would join the next line.
    EXPECT_EQ(axFGetNLine(line, sizeof(line), in), 2);
    EXPECT_STREQ(line, "\x95\x5c") << "no join after the trail byte";
    EXPECT_EQ(axFGetNLine(line, sizeof(line), in), 4);
    EXPECT_STREQ(line, "next");
    char column[16];
    EXPECT_EQ(axFGetNColumn(column, 0, in), 2);
    EXPECT_STREQ(column, "\x83\x5c") << "the trail byte does not escape the closing quote";
    // The length counts bytes: 3 for the label, 1 for the blank and 7 for the value.
    EXPECT_EQ(axFGetNLine(line, sizeof(line), in), 11);
    char label[AX_LABEL_SIZE], value[AX_VALUE_SIZE];
    EXPECT_EQ(axSGetLabelValue(line, label, value), 2);
    EXPECT_STREQ(value, "\x95\x5c\x8e\xa6 \x83\x5c");
    fclose(in);

    char text[16];
    EXPECT_EQ(axSPutEscapedString("\x94\x5c", text, sizeof(text)), 2);
    EXPECT_STREQ(text, "\x94\x5c") << "the trail byte is not doubled";
    EXPECT_EQ(axSPutString("\x94\x5c", text, sizeof(text)), 2);
    // If the 5C before the closing quote counted as an escape, the quotation would run on and
    // there would be no second column.
    EXPECT_EQ(axSGetNColumn(column, sizeof(column), 1, "\"\x83\x5c\" \x94\x5c"), 2);
    EXPECT_STREQ(column, "\x94\x5c");
}

TEST(ShiftJisBytes, UnderUtf8TheSameBytesAreABackslash)
{
    ASSERT_EQ(axSetCodeSet("UTF-8"), 1);
    FILE *in = fopen(AX_FIXTURE_DIR "/base/text_line_sjis.txt", "r");
    ASSERT_NE(in, nullptr);
    char line[64];
    // Here 5C is a real backslash: it joins the lines and vanishes with the newline, which leaves
    // byte 95 and "next", 5 bytes.
    EXPECT_EQ(axFGetNLine(line, sizeof(line), in), 5);
    EXPECT_STREQ(line, "\x95next");
    fclose(in);
    axSetCodeSet(nullptr);
}

// A pseudo terminal stands for the console. The input is typed only once
// the reader has switched echo off, as a user would type it.
TEST(ConsoleLines, NoStreamReadsTheConsoleWithoutEcho)
{
    // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the test
    // process.
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    // The stream takes over the descriptor, so fclose closes it and there is no close(slave).
    FILE *console = fdopen(slave, "r");
    axSetStdFiles(console, nullptr, nullptr);
    char line[32] = "";
    // -2 is neither a length nor the -1 of a failed read, so it shows a call that stored nothing.
    int length = -2;
    // The read blocks until a line is typed, so it runs in a thread of its own while this one
    // plays the user.
    std::thread reader([&] { length = axFGetNLine(line, sizeof(line), nullptr); });
    struct termios mode;
    // Waits at most 500 * 10 ms = 5 seconds. Text written earlier would still be echoed by the
    // terminal and spoil the last check.
    for (int i = 0; i < 500; i++) {
        tcgetattr(slave, &mode);
        if ((mode.c_lflag & ECHO) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);
    ASSERT_EQ(write(master, "typed # note\n", 13), 13);
    // length and line belong to the reader thread until it has been joined.
    reader.join();
    EXPECT_EQ(length, 6);
    EXPECT_STREQ(line, "typed ");
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << "echo is back after the line";
    // Echoed text would arrive at the master side, so 200 ms without input there means that none
    // was sent.
    struct pollfd echoed = {master, POLLIN, 0};
    EXPECT_EQ(poll(&echoed, 1, 200), 0) << "nothing was echoed";
    // Unregisters the stream before it is closed, so that the library does not keep a dead
    // pointer.
    axSetStdFiles(nullptr, nullptr, nullptr);
    fclose(console);
    close(master);
}

} // namespace
