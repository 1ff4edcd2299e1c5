/*
 * Checks the functions that split, edit and expand path names. The first group works on text
 * alone, often in a caller's buffer. The tests on ExactNameTest run inside a temporary home with a
 * known working directory, because their results depend on both. Strings handed out by the library
 * are released by the caller, through taken() or directly with axFree.
 */
#include "base/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/memory.h"
#include "temp_home.h"

namespace {

// Constructing a std::string from null is undefined, so null is mapped to a printable word first.
std::string orNull(const char *text) { return text != nullptr ? text : "(null)"; }

// Copies the text before releasing it, so the caller gets a value with no tie to the library's
// memory.
std::string taken(char *text)
{
    std::string result = orNull(text);
    axFree(text);
    return result;
}

TEST(PathText, BaseNameAndSuffix)
{
    // A suffix is looked for in the last part only: "/a.d/b" has none, and of "b.tar.gz" only
    // ".gz" counts. A name that starts with its only dot is a suffix as a whole. A backslash is an
    // ordinary character, and a path that ends in a slash has no base name.
    struct Case {
        const char *path, *base, *suffix;
    } cases[] = {
        {"/a/b.wav", "b.wav", ".wav"}, {"b.wav", "b.wav", ".wav"},
        {"/a/", nullptr, nullptr},     {"", nullptr, nullptr},
        {"/a.d/b", "b", nullptr},      {"/a/b.tar.gz", "b.tar.gz", ".gz"},
        {"a\\b.c", "a\\b.c", ".c"},    {"/x/.orvane", ".orvane", ".orvane"},
        {"dir.x/", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        std::string path = c.path;
        EXPECT_EQ(orNull(axGetBaseName(path.data())), orNull(c.base)) << c.path;
        EXPECT_EQ(orNull(axGetSuffix(path.data())), orNull(c.suffix)) << c.path;
    }
    EXPECT_EQ(axGetBaseName(static_cast<char *>(nullptr)), nullptr);
    EXPECT_EQ(taken(xaxGetBaseName("/a/b")), "b");
    EXPECT_EQ(xaxGetBaseName(""), nullptr);
}

TEST(PathText, StripBaseNameKeepsTheRoot)
{
    // Cutting at the last slash keeps it when it is the root, so "/b" gives "/" and not an empty
    // text. Without a slash there is no directory and the result is null. In "a/b/" only the
    // trailing slash goes.
    struct Case {
        const char *path, *result;
    } cases[] = {
        {"/a/b", "/a"}, {"/b", "/"}, {"b", nullptr}, {"a\\b/c", "a\\b"}, {"a/b/", "a/b"},
    };
    for (const Case &c : cases) {
        std::string path = c.path;
        char *result = axStripBaseName(path.data());
        EXPECT_EQ(orNull(result), orNull(c.result)) << c.path;
    }
}

TEST(PathText, ReplaceAndRemoveSuffix)
{
    // "*.aif" and ".aif" mean the same. A bare "*" or ".*" keeps the old suffix, whereas null or
    // "" removes it. A name without a suffix gets the new one appended, and the dot in "a.d" is
    // not taken for one.
    struct Case {
        const char *path, *suffix, *result;
    } cases[] = {
        {"a/b.wav", "*.aif", "a/b.aif"}, {"a/b.wav", ".aif", "a/b.aif"}, {"a/b.wav", "*", "a/b.wav"},
        {"a/b.wav", ".*", "a/b.wav"},    {"a/b.wav", nullptr, "a/b"},    {"a/b.wav", "", "a/b"},
        {"a.d/b", ".txt", "a.d/b.txt"},
    };
    for (const Case &c : cases) {
        // axReplaceSuffix is given no size, so the buffer is a full AX_PATH_SIZE; the literal is
        // copied because it is edited in place.
        char path[AX_PATH_SIZE];
        strcpy(path, c.path);
        EXPECT_EQ(axReplaceSuffix(path, c.suffix), 1) << c.path << " " << orNull(c.suffix);
        EXPECT_STREQ(path, c.result);
    }
    char empty[4] = "";
    EXPECT_EQ(axReplaceSuffix(empty, ".x"), 0);

    char suffix[AX_PATH_SIZE];
    char path[] = "/x/take.one.WAV";
    EXPECT_EQ(axRemoveSuffix(path, suffix), 1);
    EXPECT_STREQ(path, "/x/take.one");
    EXPECT_STREQ(suffix, ".WAV");
    char plain[] = "/x.d/take";
    // Having no suffix is still a success: the second buffer is set to an empty text, replacing
    // the ".WAV" left from the call before.
    EXPECT_EQ(axRemoveSuffix(plain, suffix), 1);
    EXPECT_STREQ(suffix, "");
    EXPECT_EQ(axRemoveSuffix(nullptr, suffix), 0);
}

TEST(PathText, ReplacedSuffixThatDoesNotFitLeavesThePath)
{
    // Without its suffix the path has 7 characters. ".flac" makes 12 plus a terminator, which fits
    // in 16; ".longest1" makes 16 plus a terminator, one byte too many, and the path stays as it
    // was.
    char path[16] = "/a/name.wav";
    EXPECT_EQ(axReplaceSuffixN(path, sizeof(path), ".flac"), 1);
    EXPECT_STREQ(path, "/a/name.flac");
    EXPECT_EQ(axReplaceSuffixN(path, sizeof(path), ".longest1"), 0);
    EXPECT_STREQ(path, "/a/name.flac");
}

TEST(PathText, SuffixComparisonIgnoresCase)
{
    EXPECT_EQ(axEqSuffix("a/x.WAV", "b.wav"), 1);
    EXPECT_EQ(axEqSuffix("a/x.wav", "b.aif"), 0);
    // Two names that both lack a suffix do not count as equal.
    EXPECT_EQ(axEqSuffix("a.d/x", "b.d/y"), 0);
    EXPECT_EQ(axEqSuffix(nullptr, "b.wav"), 0);
}

TEST(PathText, Separators)
{
    // Appending never doubles a slash, and turns an empty path into "/". A backslash is not a
    // separator, so it is neither accepted as one nor removed.
    struct Case {
        const char *path, *appended, *removed;
    } cases[] = {{"", "/", ""}, {"a", "a/", "a"}, {"a/", "a/", "a"}, {"a\\", "a\\/", "a\\"}};
    for (const Case &c : cases) {
        char path[16];
        strcpy(path, c.path);
        EXPECT_EQ(axAppendDirSeparator(path), 1);
        EXPECT_STREQ(path, c.appended);
        strcpy(path, c.path);
        EXPECT_EQ(axRemoveDirSeparator(path), 1);
        EXPECT_STREQ(path, c.removed);
    }
    EXPECT_EQ(axAppendDirSeparator(nullptr), 0);
    EXPECT_EQ(axRemoveDirSeparator(nullptr), 0);
}

TEST(PathText, OnlyALeadingSlashMakesAPathAbsolute)
{
    EXPECT_EQ(axIsAbsolutePath("/x"), 1);
    EXPECT_EQ(axIsAbsolutePath("x/y"), 0);
    EXPECT_EQ(axIsAbsolutePath("c:/x"), 0);
    EXPECT_EQ(axIsAbsolutePath("\\x"), 0);
    EXPECT_EQ(axIsAbsolutePath(nullptr), 0);
}

// Puts each test in a "work" directory inside the temporary home, so that "~", ".." and relative
// names have known answers. The old directory is restored in TearDown, which runs before the
// members, and with them the home, are destroyed.
class ExactNameTest : public ::testing::Test {
protected:
    TempHome home;
    std::string work, saved;
    void SetUp() override
    {
        char *old = getcwd(nullptr, 0);
        saved = old;
        free(old);
        work = home / "work";
        mkdir(work.c_str(), 0700);
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(saved.c_str()), 0); }
};

TEST_F(ExactNameTest, ExpandsHomeDotsAndRelativeNames)
{
    // Only a leading "~", "." or ".." is resolved; "a/../b" keeps its dots. "~foo/bar" drops the
    // first part and is taken relative to the working directory. Empty and null names both stand
    // for that directory, and a drive letter or backslash has no special meaning.
    struct Case {
        const char *path;
        std::string exact;
    } cases[] = {
        {"~/x.wav", home / "x.wav"},
        {"~", home.path()},
        {"~foo/bar", work + "/bar"},
        {"..", home.path()},
        {"../x", home / "x"},
        {".", work},
        {"./x", work + "/x"},
        {"./", work},
        {"/abs/x", "/abs/x"},
        {"rel/x", work + "/rel/x"},
        {"", work},
        {"a/../b", work + "/a/../b"},
        {"c:/x", work + "/c:/x"},
        {"\\x", work + "/\\x"},
    };
    for (const Case &c : cases) EXPECT_EQ(taken(xaxGetExactName(c.path)), c.exact) << c.path;
    EXPECT_EQ(taken(xaxGetExactName(nullptr)), work);
}

TEST_F(ExactNameTest, LongNamesAreNeverCut)
{
    std::string name(400, 'n');
    EXPECT_EQ(taken(xaxGetExactName(name.c_str())), work + "/" + name);
}

TEST_F(ExactNameTest, DirNameOfAbsoluteName)
{
    EXPECT_EQ(taken(xaxGetDirName("/a/b")), "/a");
    EXPECT_EQ(taken(xaxGetDirName("/b")), "/");
    // A bare file name is made absolute first, so its directory is the working directory.
    EXPECT_EQ(taken(xaxGetDirName("take.wav")), work);
}

TEST_F(ExactNameTest, PathLists)
{
    // The results are made while the table is filled, and each is released in the loop below.
    // Empty elements vanish when lists are joined: "a" before ":c" gives "a:c". An index past the
    // end, or an empty or null list, gives null.
    struct Case {
        char *result;
        const char *expected;
    } cases[] = {
        {xaxPrependPathList("a", "b:c"), "a:b:c"},  {xaxPrependPathList("a", ":c"), "a:c"},
        {xaxPrependPathList("a", nullptr), "a"},    {xaxPrependPathList("a", ""), "a"},
        {xaxAppendPathList("a", "b"), "b:a"},       {xaxAppendPathList("a", "b:"), "b:a"},
        {xaxAppendPathList("a", nullptr), "a"},     {xaxGetPathListItem("/x:/y", 1), "/y"},
        {xaxGetPathListItem("/x:y", 1), nullptr},   {xaxGetPathListItem("/x:/y", 2), nullptr},
        {xaxGetPathListItem("", 0), nullptr},       {xaxGetPathListItem(nullptr, 0), nullptr},
        {xaxGetPathListItem("~/p:/q", 0), nullptr},
    };
    std::string relative = work + "/y";
    std::string homed = home / "p";
    // Two answers depend on the temporary directory and are filled in by position, so these
    // indexes must follow any change in the order of the table. Both strings have to outlive the
    // loop, since only their pointers are stored.
    cases[8].expected = relative.c_str();
    cases[12].expected = homed.c_str();
    for (Case &c : cases) {
        EXPECT_EQ(orNull(c.result), orNull(c.expected));
        axFree(c.result);
    }
}

} // namespace
