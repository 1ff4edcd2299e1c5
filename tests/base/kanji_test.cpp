/*
 * Converts the same Japanese texts between ISO-2022-JP, EUC-JP, Shift_JIS and UTF-8 and compares
 * the bytes with fixture files, over pairs of codes, buffer sizes, earlier calls and threads. The
 * converter keeps settings for the whole process, such as the default codes and the half-width
 * option, so a test that depends on one sets it first, and the order of calls within a test
 * matters. An option that cannot be taken back is tried in a child process. Tests of the locale
 * run with its variables cleared and put back afterwards.
 */
#include "base/kanji/kanji.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/exit.h"
#include "base/kanji/kanji_filter.h"
#include "base/thread.h"

namespace {

// Opened as binary so that the bytes arrive unchanged. A missing file is reported with EXPECT and
// reads as empty, because ASSERT cannot be used in a function that returns a value.
std::string readFixture(const std::string &name)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/base/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Code {
    int code;
    const char *suffix;
};

// The order counts: CutsNeverSplitACharacter takes EUC-JP and UTF-8 from here by index. The suffix
// picks the fixture that holds the text in that code.
const Code kCodes[] = {{AX_KANJI_CODE_JIS, ".jis"},
                       {AX_KANJI_CODE_EUC, ".eucjp"},
                       {AX_KANJI_CODE_SJIS, ".sjis"},
                       {AX_KANJI_CODE_UTF8, ".utf8"}};

// The buffer is filled with 0x7F instead of zeros, so only a terminator written by the conversion
// can end the result in the right place. Without a result pointer a return of -1 fails the test
// here; with one, the caller judges the code. size counts the terminator, so at most size - 1
// bytes of text come back.
std::string convert(const std::string &text, int icode, int ocode, int *result = nullptr, int size = 4096)
{
    std::vector<char> buffer(static_cast<size_t>(size), '\x7f');
    int code = axConvertKanjiCode(text.c_str(), buffer.data(), size, icode, ocode);
    if (result != nullptr) *result = code;
    if (result == nullptr) {
        EXPECT_NE(code, -1) << icode << " -> " << ocode;
    }
    return buffer.data();
}

// Each variable of the locale environment, restored at the end of a test.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) {
            const char *value = getenv(kNames[i]);
            // A variable that was set but empty is not the same as one that was unset, so this is
            // kept apart from the value and TearDown can restore either state.
            saved_[i] = value != nullptr;
            if (value != nullptr) values_[i] = value;
            unsetenv(kNames[i]);
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; i++) {
            if (saved_[i]) {
                setenv(kNames[i], values_[i].c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }
    static constexpr const char *kNames[3] = {"LANG", "LC_ALL", "LC_CTYPE"};
    bool saved_[3] = {};
    std::string values_[3];
};

TEST(KanjiConversion, EveryCodeToEveryOtherMatchesAnIndependentCodec)
{
    for (const Code &from : kCodes) {
        std::string source = readFixture(std::string("kanji_text") + from.suffix);
        for (const Code &to : kCodes) {
            std::string expected = readFixture(std::string("kanji_text") + to.suffix);
            int result = -2;
            EXPECT_EQ(convert(source, from.code, to.code, &result), expected)
                << from.suffix << " -> " << to.suffix;
            // The return value names the code the text was read as, not the one it was written in.
            EXPECT_EQ(result, from.code) << from.suffix << " -> " << to.suffix;
        }
    }
}

// Each step feeds the next, so a character lost on the way through Shift_JIS, EUC-JP or
// ISO-2022-JP shows when the final UTF-8 is compared with the start.
TEST(KanjiConversion, RoundTripThroughAllCodes)
{
    std::string utf8 = readFixture("kanji_text.utf8");
    std::string sjis = convert(utf8, AX_KANJI_CODE_UTF8, AX_KANJI_CODE_SJIS);
    std::string euc = convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC);
    std::string jis = convert(euc, AX_KANJI_CODE_EUC, AX_KANJI_CODE_JIS);
    EXPECT_EQ(convert(jis, AX_KANJI_CODE_JIS, AX_KANJI_CODE_UTF8), utf8);
}

// The extension kanji of CP932 (髙 FB FC) and its NEC row 13 (① 87 40),
// which the way through JIS turned into 〓, convert to and from UTF-8 as
// iconv's CP932 has them, when the code is given and when it is detected.
TEST(KanjiConversion, Cp932ExtensionsConvertToAndFromUTF8)
{
    const std::string sjis = "\x92\x86\xfb\xfc\x87\x40";
    const std::string utf8 = "中髙①";
    for (const int icode : {AX_KANJI_CODE_SJIS, AX_KANJI_CODE_UNKNOWN}) {
        int result = -2;
        EXPECT_EQ(convert(sjis, icode, AX_KANJI_CODE_UTF8, &result), utf8) << icode;
        EXPECT_EQ(result, AX_KANJI_CODE_SJIS) << icode;
    }
    EXPECT_EQ(convert(utf8, AX_KANJI_CODE_UTF8, AX_KANJI_CODE_SJIS), sjis);
}

TEST(KanjiDetection, EachCodeIsRecognised)
{
    for (const char *stem : {"kanji_text", "kanji_halfwidth"}) {
        for (const Code &from : kCodes) {
            std::string source = readFixture(std::string(stem) + from.suffix);
            // An unknown input code makes the automatic call detect the code, and it is set again
            // before each text so that none starts from an earlier answer. The X0201 form of
            // EUC-JP also widens half-width katakana, which is why the half-width texts are
            // compared with the "full" fixture below.
            axSetKanjiCode(AX_KANJI_CODE_UNKNOWN, AX_KANJI_CODE_EUC_X0201);
            char buffer[512];
            EXPECT_EQ(axConvertKanjiCodeAuto(source.c_str(), buffer, sizeof(buffer)), from.code)
                << stem << from.suffix;
            EXPECT_EQ(axGetDetectedKanjiCode(), from.code) << stem << from.suffix;
            bool halfwidth = std::string(stem) == "kanji_halfwidth";
            std::string expected = readFixture(halfwidth ? "kanji_halfwidth_full.eucjp" : "kanji_text.eucjp");
            EXPECT_EQ(std::string(buffer), expected) << stem << from.suffix;
        }
    }
}

TEST(KanjiDetection, ScoringSeparatesShiftJISFromEUCJP)
{
    // The bytes A1 to DF are half-width katakana in Shift_JIS but also halves of EUC-JP
    // characters, so the first two rows can be read either way and only a judgement of likelihood
    // separates them. The lead bytes 82 and 95 fall outside EUC-JP's range for two-byte
    // characters. Plain ASCII fits all the codes and gives none.
    struct Case {
        const char *text;
        int code;
    } cases[] = {
        {"\xa4\xa2\xa4\xa4\xa4\xa6", AX_KANJI_FILTER_EUC},  // あいう in EUC-JP
        {"\xb6\xc0\xb6\xc5", AX_KANJI_FILTER_SJIS},         // ｶﾀｶﾅ in Shift_JIS
        {"\x82\xa0\x95\x5c", AX_KANJI_FILTER_SJIS},         // あ表
        {"\xc6\xfc\xcb\xdc", AX_KANJI_FILTER_EUC},          // 日本
        {"\xe6\x97\xa5\xe6\x9c\xac", AX_KANJI_FILTER_UTF8}, // 日本
        {"abc \x1b$BF|K\\\x1b(B", AX_KANJI_FILTER_JIS},     {"plain ASCII", AX_KANJI_FILTER_NONE},
    };
    for (const Case &c : cases) EXPECT_EQ(axKanjiFilterDetect(c.text), c.code) << c.text;
}

// The option off keeps half-width katakana; on (3, 4, 5) widens them and
// joins the voiced marks.
TEST(KanjiConversion, HalfWidthKatakanaOption)
{
    std::string sjis = readFixture("kanji_halfwidth.sjis");
    std::string euc = readFixture("kanji_halfwidth.eucjp");
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_SJIS_X0201),
              readFixture("kanji_halfwidth_full.sjis"));
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_JIS_X0201),
              readFixture("kanji_halfwidth_full.jis"));
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC_X0201),
              readFixture("kanji_halfwidth_full.eucjp"));
    EXPECT_EQ(convert(readFixture("kanji_halfwidth.utf8"), AX_KANJI_CODE_UTF8, AX_KANJI_CODE_SJIS_X0201),
              readFixture("kanji_halfwidth_full.sjis"));

    // The calls above left the option on. Plain Shift_JIS as output turns it off, and the next two
    // expectations rest on that, so this line must stay ahead of them.
    EXPECT_EQ(convert(euc, AX_KANJI_CODE_EUC, AX_KANJI_CODE_SJIS), sjis);
    // Codes 0 and 1 keep the option as the last call left it (off here).
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_JIS), readFixture("kanji_halfwidth.jis"));
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC), euc);
    // Turns the option on without converting. The conversion below has the same arguments as the
    // one before it and now gives the full-width text.
    axSetKanjiCode(AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC_X0201);
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC),
              readFixture("kanji_halfwidth_full.eucjp"));

    // UTF-8 output keeps them, whatever the option.
    EXPECT_EQ(convert(euc, AX_KANJI_CODE_EUC, AX_KANJI_CODE_UTF8), readFixture("kanji_halfwidth.utf8"));
    EXPECT_EQ(convert(readFixture("kanji_halfwidth.jis"), AX_KANJI_CODE_JIS, AX_KANJI_CODE_UTF8),
              readFixture("kanji_halfwidth.utf8"));
}

// Every cut ends on a character boundary (and back in ASCII for
// ISO-2022-JP): converting it back gives a prefix of the text. Both when
// the text is copied (same code) and when it is converted.
TEST(KanjiConversion, CutsNeverSplitACharacter)
{
    std::string utf8 = readFixture("kanji_text.utf8");
    for (const Code &from : {kCodes[3], kCodes[1]}) {
        std::string source = readFixture(std::string("kanji_text") + from.suffix);
        for (const Code &to : kCodes) {
            SCOPED_TRACE(std::string(from.suffix) + " -> " + to.suffix);
            std::string full = readFixture(std::string("kanji_text") + to.suffix);
            size_t previous = 0;
            // Runs from room for the terminator alone to room for the whole text with its
            // terminator, so every possible cut is tried and the last round must give the complete
            // text.
            for (int size = 1; size <= static_cast<int>(full.size()) + 1; size++) {
                std::string cut = convert(source, from.code, to.code, nullptr, size);
                ASSERT_LT(cut.size(), static_cast<size_t>(size)) << size;
                std::string back = convert(cut, to.code, AX_KANJI_CODE_UTF8);
                ASSERT_EQ(utf8.compare(0, back.size(), back), 0) << size;
                // More room must never give less text.
                EXPECT_GE(back.size(), previous);
                previous = back.size();
                // The last escape in the cut must be ESC ( B, the return to ASCII; ending on any
                // other would leave text joined on later to be read as kanji. A cut without an
                // escape has nothing to check.
                size_t shift = cut.rfind('\x1b');
                if (shift != std::string::npos) {
                    EXPECT_EQ(cut.substr(shift, 3), "\x1b(B") << size;
                }
            }
            EXPECT_EQ(previous, utf8.size());
        }
    }
}

// Detection with -1 never takes over the input an earlier conversion
// assumed (Shift_JIS after a conversion from Shift_JIS or through UTF-8):
// EUC-JP text is read as EUC-JP whatever ran before.
TEST(KanjiDetection, DetectionDoesNotDependOnEarlierConversions)
{
    const std::string euc = readFixture("kanji_text.eucjp");
    const std::string sjis = readFixture("kanji_text.sjis");
    const std::string utf8 = readFixture("kanji_text.utf8");
    // The lambdas hold references to the fixture strings above, which outlive them.
    const struct {
        const char *name;
        std::function<void()> before;
    } earlier[] = {
        {"Shift_JIS to EUC-JP", [&] { convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC); }},
        {"UTF-8 to EUC-JP", [&] { convert(utf8, AX_KANJI_CODE_UTF8, AX_KANJI_CODE_EUC); }},
        {"Shift_JIS to ISO-2022-JP", [&] { convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_JIS); }},
    };
    const struct {
        int ocode;
        const std::string &expected;
    } outputs[] = {{AX_KANJI_CODE_SJIS, sjis}, {AX_KANJI_CODE_UTF8, utf8}};
    for (const auto &e : earlier) {
        for (const auto &o : outputs) {
            SCOPED_TRACE(testing::Message() << e.name << ", then to " << o.ocode);
            // Repeated for each output, so that the detection always comes right after this
            // conversion and not after the detection of the round before.
            e.before();
            int result = -2;
            EXPECT_EQ(convert(euc, AX_KANJI_CODE_UNKNOWN, o.ocode, &result), o.expected);
            EXPECT_EQ(result, AX_KANJI_CODE_EUC);
        }
    }
}

TEST(KanjiConversion, EqualCodesCopyAndCutAtACharacter)
{
    std::string sjis = readFixture("kanji_text.sjis");
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_SJIS), sjis);
    // 日本 is 93 FA 96 7B: five bytes of room keep only 日本.
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_SJIS, nullptr, 6), "\x93\xfa\x96\x7b");
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_SJIS, nullptr, 5), "\x93\xfa\x96\x7b");
    // Four bytes leave room for three besides the terminator: one character and half of the next.
    // The half is dropped.
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_SJIS, nullptr, 4), "\x93\xfa");
    std::string jis = readFixture("kanji_text.jis");
    // ESC $ B takes three bytes, 日 two, ESC ( B three and the terminator one, nine in all. A
    // second character would need eleven, so ten bytes keep only the first.
    EXPECT_EQ(convert(jis, AX_KANJI_CODE_JIS, AX_KANJI_CODE_JIS, nullptr, 10), "\x1b$BF|\x1b(B");

    // Shift_JIS to UTF-8 needs no filtering: the text's own UTF-8 form.
    int result = -2;
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_UTF8, &result), readFixture("kanji_text.utf8"));
    EXPECT_EQ(result, AX_KANJI_CODE_SJIS);
}

TEST(KanjiConversion, BadArgumentsLeaveTheDestinationAlone)
{
    char buffer[8] = "keep";
    // A null source, no room and a null destination each give -1, and the first two must not touch
    // the buffer.
    EXPECT_EQ(axConvertKanjiCode(nullptr, buffer, sizeof(buffer), 2, 1), -1);
    EXPECT_EQ(axConvertKanjiCode("a", buffer, 0, 2, 1), -1);
    EXPECT_EQ(axConvertKanjiCode("a", nullptr, 8, 2, 1), -1);
    EXPECT_STREQ(buffer, "keep");
    // Bytes that are no character become the geta mark.
    EXPECT_EQ(convert("a\x81", AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC), "a\xa2\xae");
}

TEST_F(LocaleEnvironment, LocaleKanjiCodes)
{
    // The encoding part decides where there is one, whatever the language: C and en_US with UTF-8
    // give 10. Japanese without an encoding counts as Shift_JIS, and other names without one give
    // -1.
    struct Case {
        const char *locale;
        int code;
    } cases[] = {
        {"ja", 2},
        {"ja_JP.SJIS", 2},
        {"Japanese_Japan.932", 2},
        {"ja_JP.eucJP", 1},
        {"japanese-EUC", 1},
        {"ja_JP.jis7", 0},
        {"ja_JP.UTF-8", 10},
        {"ja_JP.utf8", 10},
        {"C.UTF-8", 10},
        {"en_US.UTF-8", 10},
        {"en_US", -1},
        {"C", -1},
        {"", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(axGetLocaleKanjiCode(c.locale), c.code) << c.locale;

    setenv("LC_ALL", "ja_JP.SJIS", 1);
    EXPECT_EQ(axGetLocaleKanjiCode(nullptr), 2);
    // LC_ALL is still set here, so the new answer shows that LANG is looked at first, the reverse
    // of the usual POSIX order.
    setenv("LANG", "ja_JP.eucJP", 1);
    EXPECT_EQ(axGetLocaleKanjiCode(nullptr), 1);

    // The codes that widen half-width katakana, 3 to 5, share the names of their plain forms.
    // Numbers outside the known codes, such as 7 and -1, give "US".
    struct Name {
        int code;
        const char *encoding;
    } names[] = {{0, "ISO-2022-JP"}, {4, "ISO-2022-JP"}, {1, "EUCJP"}, {5, "EUCJP"}, {2, "SJIS"},
                 {3, "SJIS"},        {10, "UTF-8"},      {7, "US"},    {-1, "US"}};
    for (const Name &n : names) EXPECT_STREQ(axGetKanjiCodeEncoding(n.code), n.encoding) << n.code;
}

TEST_F(LocaleEnvironment, InPlaceConversionFromAndToTheLocaleCode)
{
    std::string euc = readFixture("kanji_text.eucjp");
    std::string utf8 = readFixture("kanji_text.utf8");
    // The text is converted in place and may grow: a kanji of two bytes in EUC-JP takes three in
    // UTF-8. The buffer is therefore much larger than the text, and its full size is what the
    // calls are given.
    std::vector<char> buffer(512);

    setenv("LANG", "ja_JP.UTF-8", 1);
    strcpy(buffer.data(), euc.c_str());
    EXPECT_EQ(
        axConvertKanjiToLocaleCode(buffer.data(), static_cast<int>(buffer.size()), AX_KANJI_CODE_UNKNOWN),
        AX_KANJI_CODE_EUC);
    EXPECT_EQ(std::string(buffer.data()), utf8);
    // Reads the buffer in the locale's code, so the code returned is UTF-8. The text goes back to
    // EUC-JP, which the next step takes as its input.
    EXPECT_EQ(axConvertKanjiFromLocaleCode(buffer.data(), static_cast<int>(buffer.size()), AX_KANJI_CODE_EUC),
              AX_KANJI_CODE_UTF8);
    EXPECT_EQ(std::string(buffer.data()), euc);

    setenv("LANG", "ja_JP.SJIS", 1);
    EXPECT_EQ(axConvertKanjiToLocaleCode(buffer.data(), static_cast<int>(buffer.size()), AX_KANJI_CODE_EUC),
              AX_KANJI_CODE_EUC);
    EXPECT_EQ(std::string(buffer.data()), readFixture("kanji_text.sjis"));

    // This locale names no Japanese code, so both directions give -1 and leave the Shift_JIS text
    // of the step before in the buffer.
    setenv("LANG", "en_US", 1);
    EXPECT_EQ(axConvertKanjiToLocaleCode(buffer.data(), static_cast<int>(buffer.size()), AX_KANJI_CODE_EUC),
              -1);
    EXPECT_EQ(axConvertKanjiFromLocaleCode(buffer.data(), static_cast<int>(buffer.size()), AX_KANJI_CODE_EUC),
              -1);
    EXPECT_EQ(std::string(buffer.data()), readFixture("kanji_text.sjis"));
}

TEST(KanjiOptions, OptionsSelectOutputAndMimeDecoding)
{
    // Arrays instead of literals, because argv holds pointers to non-const char.
    char program[] = "prog", output_sjis[] = "-s", file[] = "file", mime[] = "-m";
    char *argv[] = {program, output_sjis, file, mime};
    // The plain word "file" between the options does not stop the reading: -s before it and -m
    // after it both take effect in the conversion below.
    EXPECT_EQ(axSetKanjiOptions(4, argv), 4);
    EXPECT_EQ(axSetKanjiOptions(0, argv), 0);
    char buffer[64];
    // 日本語 in an ISO-2022-JP encoded word, then plain text.
    EXPECT_EQ(axConvertKanjiCodeAuto("=?ISO-2022-JP?B?GyRCRnxLXDhsGyhC?= =?ISO-2022-JP?Q?=1B$B$+=1B(B?= x",
                                     buffer, sizeof(buffer)),
              AX_KANJI_CODE_JIS);
    // The space between the two encoded words is dropped, as MIME headers require, so か follows
    // 日本語 directly. The space before the plain x is text and stays. The bytes are Shift_JIS
    // because of -s.
    EXPECT_STREQ(buffer, "\x93\xfa\x96\x7b\x8c\xea\x82\xa9 x");
    // MIME decoding would stay on for later tests in this process. With it off, the encoded word
    // is plain ASCII: it is copied as it stands and no code is detected.
    axSetKanjiMimeDecode(0);
    EXPECT_EQ(axConvertKanjiCodeAuto("=?ISO-2022-JP?B?GyRC?=", buffer, sizeof(buffer)),
              AX_KANJI_CODE_UNKNOWN);
    EXPECT_STREQ(buffer, "=?ISO-2022-JP?B?GyRC?=");
}

// The option stays on for the process: it is tried in a child.
void convertWithoutConversion()
{
    char program[] = "prog", no_conversion[] = "-t";
    char *argv[] = {program, no_conversion};
    axSetKanjiOptions(2, argv);
    char buffer[16];
    int result =
        axConvertKanjiCode("\x82\xa0", buffer, sizeof(buffer), AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC);
    // The exit status is the only way the result gets back to the parent test: 0 only if the input
    // code was returned and the bytes came through unchanged.
    exit(result == AX_KANJI_CODE_SJIS && strcmp(buffer, "\x82\xa0") == 0 ? 0 : 1);
}

TEST(KanjiOptions, NoConversionOptionCopies)
{
    EXPECT_EXIT(convertWithoutConversion(), ::testing::ExitedWithCode(0), "");
}

// One job belongs to one thread. failures needs no lock because only that thread writes it, and
// the test reads it after waiting for the thread to end.
struct Job {
    std::string source, expected;
    int icode, ocode;
    int failures = 0;
};

unsigned convertMany(void *arg)
{
    // The thread works on its own job and a buffer on its own stack, so a wrong result points to
    // state shared inside the converter. A hundred rounds give the threads time to overlap.
    auto *job = static_cast<Job *>(arg);
    for (int i = 0; i < 100; i++) {
        char buffer[512];
        axConvertKanjiCode(job->source.c_str(), buffer, sizeof(buffer), job->icode, job->ocode);
        if (job->expected != buffer) job->failures++;
    }
    return 0;
}

TEST(KanjiConversion, ThreadsConvertAtTheSameTime)
{
    // The four jobs use different pairs of codes, so tables or state mixed up between threads
    // would show as wrong bytes. The array must outlive the threads, which hold pointers into it.
    Job jobs[] = {
        {readFixture("kanji_text.utf8"), readFixture("kanji_text.sjis"), AX_KANJI_CODE_UTF8,
         AX_KANJI_CODE_SJIS},
        {readFixture("kanji_text.eucjp"), readFixture("kanji_text.jis"), AX_KANJI_CODE_EUC,
         AX_KANJI_CODE_JIS},
        {readFixture("kanji_text.jis"), readFixture("kanji_text.utf8"), AX_KANJI_CODE_JIS,
         AX_KANJI_CODE_UTF8},
        {readFixture("kanji_halfwidth.sjis"), readFixture("kanji_halfwidth_full.eucjp"), AX_KANJI_CODE_SJIS,
         AX_KANJI_CODE_EUC_X0201},
    };
    AxThread *threads[4];
    for (int i = 0; i < 4; i++) threads[i] = axCreateThread(0, 0, convertMany, &jobs[i]);
    // Each thread is waited for before it is destroyed, and all of them before the failures are
    // read.
    for (AxThread *thread : threads) {
        waitThreadWin(thread);
        axDestroyThread(thread);
    }
    for (const Job &job : jobs) EXPECT_EQ(job.failures, 0) << job.icode << " -> " << job.ocode;
}

TEST(KanjiConversion, ConversionWorksAgainAfterTheExitRoutine)
{
    std::string sjis = readFixture("kanji_text.sjis");
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC), readFixture("kanji_text.eucjp"));
    // Runs the exit routines while the process goes on. The conversion before it makes sure the
    // converter has been in use, and the same one after it shows that it can start again.
    axCallExitCallbacks();
    EXPECT_EQ(convert(sjis, AX_KANJI_CODE_SJIS, AX_KANJI_CODE_EUC), readFixture("kanji_text.eucjp"));
}

} // namespace
