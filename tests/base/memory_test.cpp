/*
 * Tests the allocation wrappers, the matrix allocators built as one block, and the bounded,
 * escaping and Pascal string helpers. Allocation failure has two outcomes, selected by a
 * process-wide verbose setting: a null result, or a message and exit code 255. The fatal outcome
 * is observed in child processes, where memory is limited on purpose. The string tests mainly fix
 * what happens at the edge of a buffer and on null or empty input.
 */
#include "base/memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

#include "base/exit.h"

namespace {

TEST(Allocation, NonPositiveSizesGiveOneByte)
{
    for (int size : {0, -5}) {
        auto *block = static_cast<char *>(xaxMalloc(size));
        ASSERT_NE(block, nullptr);
        block[0] = 'x';
        axFree(block);
    }
    // Growing from null acts as a first allocation, and shrinking to 0 still returns a block that
    // must be freed, unlike the C library's realloc, which may return null there.
    auto *grown = static_cast<char *>(xaxRealloc(nullptr, 10));
    ASSERT_NE(grown, nullptr);
    memset(grown, 1, 10);
    grown = static_cast<char *>(xaxRealloc(grown, 0));
    ASSERT_NE(grown, nullptr);
    axFree(grown);
    axFree(nullptr);
}

TEST(Allocation, StringClonesAndConcatenation)
{
    EXPECT_EQ(xaxStrClone(nullptr), nullptr);
    char *copy = xaxCloneString("abc");
    EXPECT_STREQ(copy, "abc");
    axFree(copy);
    struct Case {
        // A null first string counts as empty, so the result is still a fresh block owned by the
        // caller.
        const char *first, *second, *expected;
    } cases[] = {{"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"", "cd", "cd"}, {"ab", "", "ab"}};
    for (const Case &c : cases) {
        char *text = xaxStrConcat(c.first, c.second);
        EXPECT_STREQ(text, c.expected);
        axFree(text);
    }
}

TEST(MatrixAllocation, RowsPointIntoOneBlock)
{
    double **m = xaxDMatAlloc(3, 4);
    ASSERT_NE(m, nullptr);
    // The rows lie one after another, so row i starts i * 4 elements after row 0 and the whole
    // matrix can be walked from m[0]. One axDMatFree call releases it.
    for (int i = 0; i < 3; i++) EXPECT_EQ(m[i], m[0] + i * 4);
    m[2][3] = 1.0;
    axDMatFree(m);

    int16_t **tiny = xaxSMatAlloc(0, 0);
    ASSERT_NE(tiny, nullptr);
    // Even a 0 by 0 matrix has one element that can be written.
    tiny[0][0] = 5;
    axSMatFree(tiny);
}

TEST(MatrixAllocation, OverflowingSizeFailsInsteadOfAllocatingOneByte)
{
    // With verbose off, failure returns null instead of ending the program. It must be turned on
    // again below, because the tests that follow expect the fatal path.
    axSetMemoryVerbose(0);
    // 70000 * 70000 is 4,900,000,000, more than an int can hold. INT_MAX * INT_MAX would wrap to
    // exactly 1 in 32 bits, so an unchecked product would ask for a tiny block and succeed.
    EXPECT_EQ(xaxDMatAlloc(70000, 70000), nullptr);
    EXPECT_EQ(xaxCMatAlloc(INT_MAX, INT_MAX), nullptr);
    axSetMemoryVerbose(1);
}

TEST(MatrixAllocation, OverflowIsFatalWhenVerbose)
{
    EXPECT_EXIT({ xaxLMatAlloc(70000, 70000); }, ::testing::ExitedWithCode(255), "");
}

// The death test's child starts afresh (no stream slots set, as in a tool
// that never sets them) with an allocator that cannot give 1.5 GiB: the
// sanitizers' allocators are told so through their options, a plain build
// through the address-space limit.
void appendOption(const char *variable, const char *option)
{
    const char *old = getenv(variable);
    // Sanitizer options are separated by colons; options already set by the caller are kept and
    // the new one goes last.
    std::string value = old != nullptr && old[0] != '\0' ? std::string(old) + ":" + option : option;
    setenv(variable, value.c_str(), 1);
}

void limitAddressSpace()
{
    // The initial value matters if getrlimit fails: the soft limit then reads as 1 GiB, the test
    // below is false, and nothing is changed.
    struct rlimit limit = {.rlim_cur = 1ull << 30, .rlim_max = RLIM_INFINITY};
    getrlimit(RLIMIT_AS, &limit);
    // Only the soft limit is lowered, and only if it is higher. Sanitizer builds are skipped
    // because they reserve far more address space than this for their own use.
    if (limit.rlim_cur > (1ull << 30) && getenv("AX_UNDER_SANITIZER") == nullptr) {
        limit.rlim_cur = 1ull << 30;
        setrlimit(RLIMIT_AS, &limit);
    }
}

TEST(AllocationDeathTest, FailureThatEndsTheProgramSaysWhatItAskedFor)
{
    // This style runs the test binary again for each child. The environment set below therefore
    // reaches the sanitizer runtime, which reads its options at startup.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    setenv("AX_UNDER_SANITIZER", "1", 1);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    setenv("AX_UNDER_SANITIZER", "1", 1);
#endif
#endif
    appendOption("ASAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=64");
    appendOption("TSAN_OPTIONS", "allocator_may_return_null=1:max_allocation_size_mb=64");
    // 1.5 GiB fits in an int, so the request passes as a valid size and fails in the allocator,
    // being above both the 1 GiB address limit and the 64 MB sanitizer limit.
    constexpr int kAsked = 1610612736;
    EXPECT_EXIT(
        {
            limitAddressSpace();
            xaxMalloc(kAsked);
        },
        ::testing::ExitedWithCode(255), "Can't malloc 1610612736 bytes");
    EXPECT_EXIT(
        {
            limitAddressSpace();
            xaxRealloc(xaxMalloc(16), kAsked);
        },
        ::testing::ExitedWithCode(255), "Can't realloc 1610612736 bytes");
    // No memory limit is needed, as the size itself is refused. The message gives the full
    // product, 70000 * 70000 * 4 bytes, not a wrapped value.
    EXPECT_EXIT({ xaxLMatAlloc(70000, 70000); }, ::testing::ExitedWithCode(255),
                "Can't malloc 19600000000 bytes");
}

TEST(BoundedStrings, CopyCases)
{
    char buf[16] = "untouched";
    EXPECT_EQ(axStrCopy(nullptr, 4, "abc"), nullptr);
    // A size of 0 returns null and leaves the buffer as it was, while a size of 1 writes the
    // terminator alone.
    EXPECT_EQ(axStrCopy(buf, 0, "abc"), nullptr);
    EXPECT_STREQ(buf, "untouched");
    EXPECT_STREQ(axStrCopy(buf, 1, "abc"), "");
    EXPECT_STREQ(axStrCopy(buf, 4, "abcdef"), "abc");
    EXPECT_STREQ(axStrCopy(buf, 16, nullptr), "");
    EXPECT_STREQ(axStrCopy(buf, 16, "whole"), "whole");
}

TEST(BoundedStrings, CatCases)
{
    char buf[6] = "abc";
    // The size is that of the whole buffer, not the space left: six bytes hold "abc", two more
    // characters and the terminator. The later calls find it full and change nothing.
    EXPECT_STREQ(axStrCat(buf, 6, "defg"), "abcde");
    EXPECT_STREQ(axStrCat(buf, 6, "more"), "abcde");
    EXPECT_STREQ(axStrCat(buf, 6, nullptr), "abcde");
    EXPECT_EQ(axStrCat(nullptr, 6, "x"), nullptr);
}

TEST(BoundedStrings, CaseInsensitiveCompare)
{
    EXPECT_EQ(axStrCaseCmp("HELLO", "hello"), 0);
    EXPECT_LT(axStrCaseCmp("apple", "Banana"), 0);
    EXPECT_GT(axStrCaseCmp("abcd", "abc"), 0);
    EXPECT_LT(axStrCaseCmp("abc", "abcd"), 0);
    EXPECT_EQ(axStrNCaseCmp("ABCxyz", "abcQQQ", 3), 0);
    // A length of 0 does not make the strings equal, unlike strncasecmp, which returns 0 there.
    EXPECT_NE(axStrNCaseCmp("xbc", "abc", 0), 0);
    EXPECT_EQ(axStrNCaseCmp("abc", "abc", 10), 0);
}

TEST(BoundedStrings, BlankTests)
{
    EXPECT_EQ(axIsBlankString(" \t"), 1);
    // Blank means at least one character and nothing but blanks, so an empty string does not
    // qualify.
    EXPECT_EQ(axIsBlankString(""), 0);
    EXPECT_EQ(axIsBlankString(nullptr), 0);
    EXPECT_EQ(axIsBlankString(" a "), 0);
    EXPECT_STREQ(axSkipBlank(" \t x"), "x");
}

TEST(Escapes, EscapeAndUnescapeTable)
{
    struct Case {
        const char *name, *src, *chars;
        int size;
        const char *escaped;
        // The return value counts the backslashes added. An escaped pair is written whole or not
        // at all: "ab", the pair and the terminator need 5 bytes, so with 4 the quote is dropped
        // and the count is 0.
        int added;
    } cases[] = {
        {"quotes", "say \"hi\"", "\"", 64, "say \\\"hi\\\"", 2},
        {"backslash", "a\\b", "\\", 64, "a\\\\b", 1},
        {"pair that does not fit is left out", "ab\"", "\"", 4, "ab", 0},
        {"nothing to escape", "plain", "#", 64, "plain", 0},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(axEscapeString(out, c.size, c.src, c.chars), c.added) << c.name;
        EXPECT_STREQ(out, c.escaped) << c.name;
    }
    char out[8];
    EXPECT_EQ(axEscapeString(out, 8, "", "x"), -1);
    EXPECT_EQ(axEscapeString(out, 8, "a", nullptr), -1);
    EXPECT_EQ(axEscapeString(nullptr, 8, "a", "a"), -1);
}

TEST(Escapes, UnescapeRoundTripsAndEdgeRules)
{
    char escaped[64], back[64];
    const char *src = "tab\"#'\\end";
    axEscapeString(escaped, 64, src, "\"#'\\");
    axUnescapeString(back, 64, escaped, "\"#'\\");
    EXPECT_STREQ(back, src);

    // A null set removes the backslash before any character, even one at the end of the text. With
    // a set given, backslashes before other characters stay, as does a trailing one. The result is
    // the number removed, or -1 for empty input.
    EXPECT_EQ(axUnescapeString(back, 64, "a\\\\b", nullptr), 1);
    EXPECT_STREQ(back, "a\\b");
    EXPECT_EQ(axUnescapeString(back, 64, "keep\\n", "\""), 0);
    EXPECT_STREQ(back, "keep\\n");
    EXPECT_EQ(axUnescapeString(back, 64, "end\\", nullptr), 1);
    EXPECT_STREQ(back, "end");
    EXPECT_EQ(axUnescapeString(back, 64, "end\\", "\""), 0);
    EXPECT_STREQ(back, "end\\");
    EXPECT_EQ(axUnescapeString(back, 64, "", nullptr), -1);
}

TEST(PascalStrings, ConvertCopyAndAppend)
{
    unsigned char p[256], q[256];
    char c[256];
    axCToPString("hello", p);
    EXPECT_EQ(p[0], 5);
    axPToCString(p, c);
    EXPECT_STREQ(c, "hello");
    // The argument order differs: axPStrCopy takes the source first, axPStrCat the destination
    // first.
    axPStrCopy(p, q);
    axPStrCat(q, p);
    axPToCString(q, c);
    EXPECT_STREQ(c, "hellohello");

    // The length is held in the first byte, so 255 characters is the limit: the copy cuts 300 down
    // to that, and appending to a full string leaves the length unchanged.
    std::string long_text(300, 'x');
    axCToPString(long_text.c_str(), p);
    EXPECT_EQ(p[0], 255);
    axPStrCat(p, q);
    EXPECT_EQ(p[0], 255);
}

} // namespace
