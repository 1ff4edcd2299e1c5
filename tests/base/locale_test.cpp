/*
 * Tests locale names, the process-wide code set, multibyte string search, and conversion between
 * Shift_JIS, UTF-8 and UTF-16. Locale names are checked first as plain strings, then through the
 * environment, where the chosen name decides the code set. That code set is shared state: it
 * changes how the search functions split bytes into characters and what the default encoding of a
 * converter means, so tests that pick one use the CodeSetTest fixture. The codec tests read the
 * same text from fixture files in several encodings and compare the results in both directions.
 */
#include "base/kanji/locale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "base/kanji/converter.h"
#include "base/kanji/multibyte.h"
#include "base/kanji/utf.h"
#include "base/memory.h"

namespace {

// A file that cannot be opened records a failure but does not stop the test, which goes on with an
// empty string. Binary mode keeps line ends as stored, since callers compare the contents byte for
// byte.
std::string readFixture(const char *name)
{
    std::ifstream in(std::string(AX_FIXTURE_DIR) + "/base/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string utf16Fixture(const char *name)
{
    // The bytes are copied without swapping, so the little-endian fixtures match only on a
    // little-endian host. The division drops an odd last byte, and the copy length is taken from
    // the rounded size, so it stays inside both buffers.
    std::string bytes = readFixture(name);
    std::u16string text(bytes.size() / 2, u'\0');
    memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

// Restores the environment's code set after a test that picks its own.
class CodeSetTest : public ::testing::Test {
protected:
    // GoogleTest calls this even after a failed ASSERT has left the test body early, so a code set
    // chosen there does not carry over into the next test.
    void TearDown() override { axSetCodeSet(nullptr); }
};

TEST(LocaleNames, SpellingsOfOneLocaleAreEqual)
{
    // Names are equal when they stand for the same locale, not when they share a language: "ja"
    // means ja_JP.eucJP, so it differs from ja_JP.SJIS. Two nulls are equal, a null and a name are
    // not, and an unknown name such as xx_YY still equals itself.
    struct Case {
        const char *a, *b;
        int equal;
    } cases[] = {
        {"ja_JP.UTF-8", "ja_JP.utf8", 1},
        {"ja", "ja_JP.SJIS", 0},
        {nullptr, nullptr, 1},
        {"ja", nullptr, 0},
        {nullptr, "ja", 0},
        {"xx_YY", "xx_YY", 1},
        {"japanese", "Japanese_Japan.932", 1},
        {"POSIX", "C", 1},
        {"C.UTF-8", "C.utf8", 1},
        {"en_US.utf8", "en_US.UTF-8", 1},
        {"en_US.utf8", "en_US", 0},
        {"de", "de_DE.88591", 1},
        {"ja_JP", "Jp_JP", 1},
        {"ja_JP.eucjp", "ja_JP.ujis", 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axEqLang(c.a, c.b), c.equal) << (c.a ? c.a : "NULL") << " " << (c.b ? c.b : "NULL");
    }
}

TEST(LocaleNames, CanonicalNames)
{
    // A null expectation means that the name has no canonical form. Case counts for the short
    // names here: "ja" resolves but "JA" does not.
    struct Case {
        const char *name, *canonical;
    } cases[] = {
        {"ja", "ja_JP.eucJP"},
        {"ja_JP.eucJP", "ja_JP.eucJP"},
        {"en_US", "en_US.ISO8859-1"},
        {"C.utf8", "C.utf8"},
        {"ja_JP.UTF-8", "ja_JP.utf8"},
        {"sh_YU", "sh_YU.ISO8859-2"},
        {"sr_YU", "sr_YU.ISO8859-5"},
        {"JA", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
        {"xx_YY", nullptr},
    };
    for (const Case &c : cases) {
        const char *canonical = axGetCanonicalLocale(c.name);
        if (c.canonical == nullptr) {
            EXPECT_EQ(canonical, nullptr) << c.name;
        } else {
            EXPECT_STREQ(canonical, c.canonical) << c.name;
        }
    }
}

TEST(LocaleNames, LanguageAndCharsetParts)
{
    // The two parts are found independently: xx_YY yields the language "xx" but no charset, while
    // "xyz" yields neither. The charset may also come from the locale rather than from the text,
    // as de_AT gives ISO8859-1 with no suffix. POSIX and C count as English.
    struct Case {
        const char *name;
        int has_language;
        const char *language;
        int has_charset;
        const char *charset;
    } cases[] = {
        {"POSIX", 1, "en", 0, ""},
        {"Japanese_Japan.932", 1, "ja", 1, "SJIS"},
        {"xx_YY", 1, "xx", 0, ""},
        {"xyz", 0, "", 0, ""},
        {"", 0, "", 0, ""},
        {"C.UTF-8", 1, "en", 1, "utf8"},
        {"de_AT", 1, "de", 1, "ISO8859-1"},
        {"th_TH", 1, "th", 1, "TACTIS"},
    };
    for (const Case &c : cases) {
        char buffer[32] = "";
        EXPECT_EQ(axGetLocaleLanguage(c.name, buffer, sizeof(buffer)), c.has_language) << c.name;
        if (c.has_language) {
            EXPECT_STREQ(buffer, c.language) << c.name;
        }
        // Clearing the buffer keeps the language found above from being read as the charset.
        buffer[0] = '\0';
        EXPECT_EQ(axGetLocaleCharset(c.name, buffer, sizeof(buffer)), c.has_charset) << c.name;
        if (c.has_charset) {
            EXPECT_STREQ(buffer, c.charset) << c.name;
        }
    }
    // A buffer that is too small still counts as success: two bytes hold "j" and the terminator,
    // and the return value stays 1, so it does not reveal the truncation.
    char small[2];
    EXPECT_EQ(axGetLocaleLanguage("ja", small, sizeof(small)), 1);
    EXPECT_STREQ(small, "j");
}

TEST(LocaleNames, UTFAndJapaneseTests)
{
    // The UTF answer does not simply follow the suffix: de_DE.UTF-8 gives 0 here, although the
    // same name in LANG selects the UTF-8 code set in CodeSetFollowsTheLocaleName. Likewise
    // ja_JP.jis7 does not count as Japanese.
    struct Case {
        const char *name;
        int utf, japanese;
    } cases[] = {
        {"en_US.UTF-8", 1, 0}, {"C.UTF-8", 1, 0},     {"ja_JP.UTF-8", 1, 1}, {"ja_JP.jis7", 0, 0},
        {"japanese", 0, 1},    {"ja", 0, 1},          {"en_US", 0, 0},       {"", 0, 0},
        {nullptr, 0, 0},       {"de_DE.UTF-8", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(axIsUTFLang(c.name), c.utf) << (c.name ? c.name : "NULL");
        EXPECT_EQ(axIsJapaneseLocale(c.name), c.japanese) << (c.name ? c.name : "NULL");
    }
}

TEST_F(CodeSetTest, CodeSetFollowsTheLocaleName)
{
    // A name without a suffix takes the charset of its locale, so "ja" gives EUC-JP while
    // "japanese" gives CP932. A modifier such as @euro is ignored, and both "C" and an unknown
    // name end up at UTF-8.
    struct Case {
        const char *lang, *code_set;
    } cases[] = {
        {"ja_JP.SJIS", "CP932"},
        {"japanese", "CP932"},
        {"ja_JP.eucJP", "EUC-JP"},
        {"ja", "EUC-JP"},
        {"ja_JP.UTF-8", "UTF-8"},
        {"de_DE.UTF-8", "UTF-8"},
        {"C", "UTF-8"},
        {"en_US", "ISO-8859-1"},
        {"fr_FR.ISO-8859-15@euro", "ISO-8859-15"},
        {"xx_YY.nonsense", "UTF-8"},
    };
    const char *saved[] = {getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG")};
    std::string kept[3];
    // The values are copied because a pointer from getenv may become invalid once setenv or
    // unsetenv changes the variable. Afterwards the saved pointers serve only to tell an unset
    // variable from an empty one.
    for (int i = 0; i < 3; i++) kept[i] = saved[i] ? saved[i] : "";
    // LC_ALL and LC_CTYPE take precedence over LANG, so either one would hide the value set in the
    // loop.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    for (const Case &c : cases) {
        setenv("LANG", c.lang, 1);
        // Passing null makes the library read the environment again; without this call the new
        // LANG would have no effect on axGetCodeSet.
        ASSERT_EQ(axSetCodeSet(nullptr), 1);
        EXPECT_STREQ(axGetCodeSet(), c.code_set) << c.lang;
    }
    // The variables are put back before TearDown runs, because its axSetCodeSet(nullptr) reads
    // them.
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (int i = 0; i < 3; i++) {
        if (saved[i] != nullptr) {
            setenv(names[i], kept[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
    EXPECT_EQ(axSetCodeSet("no-such-set"), 0);
}

// 表 is 0x95 0x5C and ソ 0x83 0x5C in Shift_JIS: their second byte is '\'.
TEST_F(CodeSetTest, ShiftJISTrailByteIsNeverABackslash)
{
    ASSERT_EQ(axSetCodeSet("SJIS"), 1);
    // The literal is split because a hex escape takes every hex digit that follows, so "\x5cb"
    // would be one escape. The bytes are a, 95 5C, b, 83 5C, which puts b at index 3 and the trail
    // bytes at 2 and 5.
    const char text[] = "a\x95\x5c"
                        "b\x83\x5c";
    EXPECT_EQ(axStrChrMB(text, '\\'), nullptr);
    EXPECT_EQ(axStrRChrMB(text, '\\'), nullptr);
    EXPECT_EQ(axStrChrMB(text, 'b'), text + 3);
    // The real backslashes are at 3 and 10, and the 5C at index 5 belongs to the character that
    // starts at 4. A bytewise search from the right would still find 10, but one from the left for
    // a later separator would stop at 5.
    const char path[] = "dir\\\x95\x5c.txt\\x";
    EXPECT_EQ(axStrChrMB(path, '\\'), path + 3);
    EXPECT_EQ(axStrRChrMB(path, '\\'), path + 10);
    EXPECT_EQ(axStrRChrMB(path, '.'), path + 6);
    EXPECT_EQ(axStrChrMB("", 'a'), nullptr);
    // Unlike strchr, a search for the terminator finds nothing.
    EXPECT_EQ(axStrChrMB(text, '\0'), nullptr);

    EXPECT_EQ(axIsMBCharPair(0x95, 0x5C), 1);
    EXPECT_EQ(axIsMBCharPair(0x41, 0x5C), 0);
    EXPECT_EQ(axIsMBCharPair(0xA1, 0x40), 0); // half-width katakana is one byte
    EXPECT_EQ(_axIsTrailByteAt(text, 2), 1);
    EXPECT_EQ(_axIsTrailByteAt(text, 1), 0);
    EXPECT_EQ(_axIsTrailByteAt(text, 5), 1);

    // The escapes of the string helpers see the same characters.
    char escaped[32];
    // With no backslash seen as a character of its own, nothing is escaped and the text comes out
    // unchanged.
    axEscapeString(escaped, sizeof(escaped), text, "\\");
    EXPECT_STREQ(escaped, text);
}

TEST_F(CodeSetTest, TrailBytesOfEUCJPAndUTF8)
{
    ASSERT_EQ(axSetCodeSet("EUC-JP"), 1);
    // Holds characters of two bytes (B0 A1), two bytes led by 8E, and three bytes led by 8F, with
    // ASCII letters after them at 2, 5 and 9. Index 8 is the third byte of the 8F character, so a
    // scan that took each character for two bytes would go wrong there.
    const char euc[] = "\xb0\xa1x\x8e\xb6y\x8f\xa2\xafz";
    EXPECT_EQ(axStrChrMB(euc, 'x'), euc + 2);
    EXPECT_EQ(axStrChrMB(euc, '\xa1'), nullptr);
    EXPECT_EQ(axStrChrMB(euc, '\xb6'), nullptr);
    EXPECT_EQ(axStrChrMB(euc, '\xaf'), nullptr);
    EXPECT_EQ(axStrChrMB(euc, 'z'), euc + 9);
    EXPECT_EQ(_axIsTrailByteAt(euc, 8), 1);
    EXPECT_EQ(axIsMBCharPair(0xB0, 0xA1), 1);

    ASSERT_EQ(axSetCodeSet("UTF-8"), 1);
    const char utf8[] = "\xe6\x97\xa5/\xe6\x9c\xac";
    EXPECT_EQ(axStrRChrMB(utf8, '/'), utf8 + 3);
    EXPECT_EQ(axStrChrMB(utf8, '\x97'), nullptr);
    EXPECT_EQ(_axIsTrailByteAt(utf8, 2), 1);
    EXPECT_EQ(_axIsTrailByteAt(utf8, 3), 0);
    EXPECT_EQ(axIsMBCharPair(0xE6, 0x97), 1);

    // In a single-byte code set the same bytes are separate characters, so 0x97, hidden inside a
    // UTF-8 character above, is now found at index 1.
    ASSERT_EQ(axSetCodeSet("ISO-8859-1"), 1);
    EXPECT_EQ(axIsMBCharPair(0xE6, 0x97), 0);
    EXPECT_EQ(axStrChrMB(utf8, '\x97'), utf8 + 1);
}

TEST(UTF8Lead, TrailCounts)
{
    // A continuation byte (80 to BF) is reported as no lead, yet the count is still set to 0;
    // starting from -1 shows that it was written. FC and FE pass with five trail bytes, so a
    // result of 1 does not mean that the sequence is valid UTF-8.
    struct Case {
        int lead, result, count;
    } cases[] = {{0x41, 1, 0}, {0x80, 0, 0}, {0xBF, 0, 0}, {0xC3, 1, 1},
                 {0xE6, 1, 2}, {0xF0, 1, 3}, {0xFC, 1, 5}, {0xFE, 1, 5}};
    for (const Case &c : cases) {
        int count = -1;
        EXPECT_EQ(axGetUTF8TrailCount(c.lead, &count), c.result) << c.lead;
        EXPECT_EQ(count, c.count) << c.lead;
    }
}

std::u16string decode(const std::string &utf8)
{
    // With a null buffer the call only measures, and the byte count it returns includes the
    // terminator: "abcdef" needs 14 bytes, or seven units. The second call fills the buffer, and
    // the resize drops the terminator so that the result compares equal to plain text.
    int bytes = axUTF8ToUnicode16(utf8.c_str(), nullptr, 0);
    std::u16string out(static_cast<size_t>(bytes) / 2, u'\0');
    axUTF8ToUnicode16(utf8.c_str(), out.data(), bytes);
    out.resize(out.size() - 1);
    return out;
}

std::string encode(const std::u16string &utf16)
{
    // Measures and then fills, as decode does, but in bytes: two three-byte characters need 7 with
    // the terminator.
    int bytes = axUnicode16ToUTF8(utf16.c_str(), nullptr, 0);
    std::string out(static_cast<size_t>(bytes), '\0');
    axUnicode16ToUTF8(utf16.c_str(), out.data(), bytes);
    out.resize(out.size() - 1);
    return out;
}

TEST(UTFCodecs, JapaneseAndNonBMPTextsMatchAnIndependentCodec)
{
    for (const char *stem : {"kanji_text", "kanji_nonbmp"}) {
        std::string utf8 = readFixture((std::string(stem) + ".utf8").c_str());
        std::u16string utf16 = utf16Fixture((std::string(stem) + ".utf16le").c_str());
        EXPECT_TRUE(decode(utf8) == utf16) << stem;
        EXPECT_EQ(encode(utf16), utf8) << stem;
    }
}

TEST(UTFCodecs, InvalidUTF8BecomesReplacementCharacters)
{
    // A sequence that starts well and is cut short becomes one U+FFFD, so E6 97 gives one. Where
    // the second byte can't follow its lead, each byte is replaced separately: ED A0 80 gives
    // three and F4 90 80 80 gives four.
    struct Case {
        const char *input;
        std::u16string expected;
    } cases[] = {
        {"a\x80"
         "b",
         u"a\uFFFDb"},             // stray continuation byte
        {"a\xe6\x97", u"a\uFFFD"}, // cut at the end of the text
        {"\xe6\x97"
         "b",
         u"\uFFFDb"},                                      // cut before an ASCII byte
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                     // overlong '/'
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate (CESU-8)
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xff", u"\uFFFD"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
    };
    for (const Case &c : cases) EXPECT_TRUE(decode(c.input) == c.expected) << c.input;
}

TEST(UTFCodecs, BufferLimitsNeverSplitACharacter)
{
    // Two three-byte characters into four bytes: the first and the terminator.
    char narrow[4];
    // The return value is the number of bytes written with the terminator, here 3 + 1, not the 7
    // that the whole text would need.
    EXPECT_EQ(axUnicode16ToUTF8(u"\u65e5\u672c", narrow, sizeof(narrow)), 4);
    EXPECT_STREQ(narrow, "\xe6\x97\xa5");
    EXPECT_EQ(axUnicode16ToUTF8(u"\u65e5\u672c", nullptr, 0), 7);
    EXPECT_EQ(axUnicode16ToUTF8(nullptr, narrow, 4), -1);
    // The literals are split so that the b does not become part of the hex escape before it. A
    // lone surrogate is encoded as U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(encode(u"a\xd800"
                     "b"),
              "a\xef\xbf\xbd"
              "b"); // lone surrogate

    // Room for two units and the terminator: the surrogate pair does not fit.
    char16_t wide[3];
    // Sizes and results are in bytes: the buffer has six, or three units. The "a", the pair and
    // the terminator would need four units, so only "a" and its terminator are written, which
    // makes 4 bytes.
    EXPECT_EQ(axUTF8ToUnicode16("a\xf0\x9f\x98\x80", wide, sizeof(wide)), 4);
    EXPECT_TRUE(std::u16string(wide) == u"a");
    EXPECT_EQ(axUTF8ToUnicode16("abcdef", wide, sizeof(wide)), 6);
    EXPECT_TRUE(std::u16string(wide) == u"ab");
    EXPECT_EQ(axUTF8ToUnicode16("abcdef", nullptr, 0), 14);
    EXPECT_EQ(axConvertUTF8ToUnicode16(nullptr, wide, 6), -1);
}

TEST(UTF16Strings, LengthCopyAndClone)
{
    EXPECT_EQ(axWStrLen(nullptr), 0);
    EXPECT_EQ(axWStrLen(u"abc"), 3);
    char16_t buffer[3];
    // The size counts units including the terminator, so 3 leaves room for "ab" and 1 for an empty
    // string. With a size of 0 there is no room even for the terminator, and the result is null.
    EXPECT_TRUE(std::u16string(axWStrCopy(buffer, 3, u"abcd")) == u"ab");
    EXPECT_TRUE(std::u16string(axWStrCopy(buffer, 1, u"abcd")) == u"");
    EXPECT_TRUE(std::u16string(axWStrCopy(buffer, 3, nullptr)) == u"");
    EXPECT_EQ(axWStrCopy(buffer, 0, u"a"), nullptr);
    EXPECT_EQ(axWStrCopy(nullptr, 3, u"a"), nullptr);
    // Cloning null gives an allocated empty string that must be freed, whereas xaxStrClone returns
    // null for it.
    char16_t *copy = xaxWStrClone(nullptr);
    EXPECT_TRUE(std::u16string(copy) == u"");
    axFree(copy);
}

TEST(Converters, EncodingNames)
{
    // Spellings differing in case or hyphens map to one name, and null or an empty name means the
    // 8-bit code page, ACP. A null expectation marks an unsupported encoding.
    struct Case {
        const char *name, *supported;
    } cases[] = {{nullptr, "ACP"},    {"", "ACP"},        {"sjis", "SJIS"},   {"Shift-JIS", "SJIS"},
                 {"cp932", "SJIS"},   {"MSCODE", "SJIS"}, {"utf8", "UTF-8"},  {"UTF-16", "UTF-16"},
                 {"utf16", "UTF-16"}, {"EUC", nullptr},   {"latin1", nullptr}};
    for (const Case &c : cases) {
        const char *supported = axGetSupportedEncoding(c.name);
        if (c.supported == nullptr) {
            EXPECT_EQ(supported, nullptr) << c.name;
        } else {
            EXPECT_STREQ(supported, c.supported) << (c.name ? c.name : "NULL");
        }
    }
    // Null and "" both name the default code page, and a converter with that on both sides is
    // refused, although SJIS to SJIS is accepted further down.
    EXPECT_EQ(axOpenConverter(nullptr, ""), nullptr);
    EXPECT_EQ(axOpenConverter("EUC", "UTF-8"), nullptr);
    EXPECT_EQ(axOpenConverter("UTF-8", "EUC"), nullptr);
    EXPECT_EQ(xaxConvert(nullptr, "a"), nullptr);
}

// The result is a separate allocation that outlives the converter and is released with axFree. It
// is read up to the first zero byte, so this helper suits 8-bit targets; UTF-16 output goes
// through convertToUTF16.
std::string convert(const char *from, const char *to, const void *text)
{
    AxConverter *converter = axOpenConverter(from, to);
    EXPECT_NE(converter, nullptr);
    auto *result = static_cast<char *>(xaxConvert(converter, text));
    axCloseConverter(converter);
    EXPECT_NE(result, nullptr);
    std::string out = result ? result : "";
    axFree(result);
    return out;
}

std::u16string convertToUTF16(const char *from, const char *text)
{
    AxConverter *converter = axOpenConverter(from, "UTF-16");
    auto *result = static_cast<char16_t *>(xaxConvert(converter, text));
    axCloseConverter(converter);
    std::u16string out = result ? result : u"";
    axFree(result);
    return out;
}

TEST_F(CodeSetTest, ConvertersMatchFixturesOfEveryEncoding)
{
    std::string utf8 = readFixture("kanji_text.utf8");
    std::string sjis = readFixture("kanji_text.sjis");
    std::u16string utf16 = utf16Fixture("kanji_text.utf16le");
    EXPECT_EQ(convert("UTF-8", "SJIS", utf8.c_str()), sjis);
    EXPECT_EQ(convert("SJIS", "UTF-8", sjis.c_str()), utf8);
    EXPECT_TRUE(convertToUTF16("SJIS", sjis.c_str()) == utf16);
    EXPECT_TRUE(convertToUTF16("UTF-8", utf8.c_str()) == utf16);
    EXPECT_EQ(convert("UTF-16", "UTF-8", utf16.c_str()), utf8);
    EXPECT_EQ(convert("UTF-16", "CP932", utf16.c_str()), sjis);

    // The 8-bit code page is the locale's: Shift_JIS on a Japanese system.
    ASSERT_EQ(axSetCodeSet("CP932"), 1);
    EXPECT_EQ(convert("UTF-8", "", utf8.c_str()), sjis);
    EXPECT_EQ(convert(nullptr, "UTF8", sjis.c_str()), utf8);
    ASSERT_EQ(axSetCodeSet("UTF-8"), 1);
    EXPECT_EQ(convert("UTF-8", "", utf8.c_str()), utf8);
    EXPECT_EQ(convert("SJIS", "SJIS", sjis.c_str()), sjis);
}

TEST_F(CodeSetTest, UnmappableAndInvalidCharactersAreReplaced)
{
    // An emoji has no Shift_JIS form; a lone lead byte is no character.
    EXPECT_EQ(convert("UTF-8", "SJIS",
                      "a\xf0\x9f\x98\x80"
                      "b"),
              "a?b");
    EXPECT_EQ(convert("SJIS", "UTF-8", "a\x95"), "a\xef\xbf\xbd");
    EXPECT_EQ(convert("UTF-8", "UTF-16", ""), "");
}

} // namespace
