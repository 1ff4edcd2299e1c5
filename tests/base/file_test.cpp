/*
 * Checks the file helpers against real files in a temporary home folder and against temporary or
 * in-memory streams. The path tests cover existence, folder creation, removal and renaming; the
 * stream tests cover the standard-name shortcuts, close-on-exec, 64-bit seeks and block-buffered
 * reads. The last test covers the byte-swapped integers that one of the seek calls also accepts.
 * Tests that fill the library's stream slots clear them again before closing the streams.
 */
#include "base/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/debug.h"
#include "temp_home.h"

namespace {

void writeText(const std::string &path, const std::string &text)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any check looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string &path)
{
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FileTests, KindsOfPaths)
{
    TempHome home;
    writeText(home / "f", "12345");
    struct Case {
        const char *path;
        int exists, is_file, is_dir;
        // A value of -1 means the reported size is not checked, as for the folder and the missing
        // path.
        int64_t size;
    } cases[] = {
        {"f", 1, 1, 0, 5},
        {"", 1, 0, 1, -1},
        {"missing", 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        // The empty path in the table stands for the home folder itself; truly empty paths are
        // tried in the loop further down.
        std::string path = c.path[0] != '\0' ? home / c.path : home.path();
        EXPECT_EQ(axExist(path.c_str()), c.exists) << path;
        EXPECT_EQ(axFileExists(path.c_str()), c.exists) << path;
        EXPECT_EQ(axIsFile(path.c_str()), c.is_file) << path;
        EXPECT_EQ(axIsDir(path.c_str()), c.is_dir) << path;
        // Starting at -1 exposes a call that reports success without filling in the result, since
        // the expected values are 0 and 1.
        int is_dir = -1;
        int64_t size = -1;
        EXPECT_EQ(axGetFileInfo(path.c_str(), &is_dir, &size), c.exists);
        if (c.exists) {
            EXPECT_EQ(is_dir, c.is_dir);
        }
        if (c.size >= 0) {
            EXPECT_EQ(size, c.size);
        }
    }
    for (const char *empty : {static_cast<const char *>(nullptr), ""}) {
        EXPECT_EQ(axExist(empty), 0);
        EXPECT_EQ(axIsDir(empty), 0);
        EXPECT_EQ(axGetFileInfo(empty, nullptr, nullptr), 0);
        EXPECT_EQ(axCreateDir(empty, 0700), 0);
        EXPECT_EQ(axRemoveFile(empty), 0);
    }
}

TEST(FileTests, CreatedFoldersHaveTheGivenMode)
{
    TempHome home;
    std::string dir = home / "private";
    EXPECT_EQ(axCreateDir(dir.c_str(), 0700), 1);
    struct stat info;
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(axCreateDir(dir.c_str(), 0700), 1) << "an existing folder counts";

    // The trailing slash must be tolerated, and the folders created on the way get the same mode
    // as the last one, which is checked on a/b.
    std::string deep = home / "a/b/c/";
    EXPECT_EQ(axCreateDirRecursive(deep.c_str(), 0700), 1);
    EXPECT_EQ(axIsDir((home / "a/b/c").c_str()), 1);
    ASSERT_EQ(stat((home / "a/b").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A regular file blocks creation both as a parent and as the target itself: an existing path
    // counts as success only if it is a folder.
    writeText(home / "plain", "x");
    EXPECT_EQ(axCreateDirRecursive((home / "plain/sub").c_str(), 0700), 0);
    EXPECT_EQ(axCreateDir((home / "plain").c_str(), 0700), 0);
    EXPECT_EQ(axRemoveDir((home / "a/b/c").c_str()), 1);
    // Removing c leaves b inside a, so this removal has to fail.
    EXPECT_EQ(axRemoveDir((home / "a").c_str()), 0) << "not empty";
    EXPECT_EQ(axRemoveFile((home / "plain").c_str()), 1);
    EXPECT_EQ(axRemoveFile((home / "plain").c_str()), 0);
}

TEST(FileTests, RenameNeverReplacesAnExistingFile)
{
    TempHome home;
    std::string from = home / "from", to = home / "to", fresh = home / "fresh";
    writeText(from, "new");
    writeText(to, "old");
    // A plain POSIX rename would replace the target, so the refusal must come from the helper, and
    // both files must keep their contents.
    EXPECT_EQ(axRenameFile(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(readText(to), "old");
    EXPECT_EQ(readText(from), "new");
    EXPECT_EQ(axRenameFile(from.c_str(), fresh.c_str()), 1);
    EXPECT_EQ(readText(fresh), "new");
    EXPECT_EQ(axExist(from.c_str()), 0);
    EXPECT_EQ(axRenameFile(fresh.c_str(), ""), 0);
    EXPECT_EQ(axRenameFile(nullptr, to.c_str()), 0);
}

TEST(FileStreams, DashAndStandardNamesGiveTheLibraryStreams)
{
    char *out_data = nullptr;
    size_t out_size = 0;
    FILE *in = tmpfile(), *out = open_memstream(&out_data, &out_size);
    axSetStdFiles(in, out, stderr);
    struct Case {
        const char *path, *mode;
        FILE *expected;
    } cases[] = {
        {"-", "r", in}, {"stdin", "w", in}, {"-", "w", out}, {"/x/stdout", "r", out}, {"dir/-", "rb", in},
    };
    for (const Case &c : cases) {
        FILE *stream = axOpenFile(c.path, c.mode);
        EXPECT_EQ(stream, c.expected) << c.path << " " << c.mode;
        EXPECT_EQ(axCloseFile(stream), 0);
    }
    EXPECT_EQ(fputs("still open", out), 1) << "closing a slot must not close it";
    axSetStdFiles(nullptr, nullptr, nullptr);
    fclose(out);
    fclose(in);
    free(out_data);
}

TEST(FileStreams, FilesAreClosedOnExecAndFailuresWarn)
{
    TempHome home;
    std::string path = home / "data";
    FILE *stream = axOpenFile(path.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // The flag keeps the descriptor from staying open in a program started through exec.
    EXPECT_NE(fcntl(fileno(stream), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(axCloseFile(stream), 0);

    char *err_data = nullptr;
    size_t err_size = 0;
    FILE *err = open_memstream(&err_data, &err_size);
    // Only the error slot is needed to catch the warning. The flag is set as well because another
    // test may have left it off.
    axSetStdFiles(nullptr, nullptr, err);
    axSetWarningFlag(1);
    EXPECT_EQ(axOpenFile((home / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(axOpenFile(path.c_str(), ""), nullptr);
    EXPECT_EQ(axOpenFile("", "r"), nullptr);
    fflush(err);
    // Error code 2 is ENOENT, so the warning must carry the errno of the failed open as well as
    // the full path.
    EXPECT_NE(
        std::string(err_data, err_size).find("Can't open file: " + (home / "missing") + " (error code = 2)"),
        std::string::npos);
    axSetStdFiles(nullptr, nullptr, nullptr);
    fclose(err);
    free(err_data);
}

TEST(FileStreams, SeeksBeyondFourGigabytes)
{
    FILE *stream = tmpfile();
    // 5000000000 is above 2^32 (4294967296), so an offset cut to 32 bits would land elsewhere.
    // Seeking past the end of the empty file is allowed and writes nothing.
    const int64_t far = 5000000000LL;
    EXPECT_EQ(axSeekFile64(stream, far, SEEK_SET), 0);
    EXPECT_EQ(axTellFile(stream), far);
    int64_t stored = 0;
    axSetInt64Swapped(far + 8, &stored, 1);
    // Proves that the stored form really differs, so the seek below can succeed only by swapping
    // it back.
    EXPECT_NE(stored, far + 8);
    EXPECT_EQ(axSeekFile64Swapped(stream, &stored, 1, SEEK_SET), 0);
    EXPECT_EQ(axTellFile(stream), far + 8);
    fclose(stream);
}

// A block stream moved with nothing read ahead reads on from exactly there,
// in blocks and in small reads, after a read that filled its buffer and
// after a seek back into what was read.
TEST(FileStreams, BlockSeeksReadOnFromTheOffset)
{
    FILE *stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    // Declared in this scope so that it outlives the fclose at the end, as memory used for a
    // stream's buffer must.
    std::vector<char> block(AX_FILE_BLOCK_BYTES);
    ASSERT_EQ(axSetFileBlockBuffer(stream, block.data()), 1);
    // Reading from two blocks in takes one block and 100 bytes more, ending at three blocks + 100,
    // within the spare 1000.
    std::vector<unsigned char> bytes(3 * AX_FILE_BLOCK_BYTES + 1000);
    // i * 7 alone repeats every 256 bytes. Adding i / 251 shifts the pattern, so a read that is
    // off by 256 bytes does not match.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), stream), bytes.size());
    // C requires a reposition or flush between writing to a stream and reading from it.
    ASSERT_EQ(fseeko(stream, 0, SEEK_SET), 0);
    char header[44];
    ASSERT_EQ(fread(header, 1, sizeof header, stream), sizeof header);
    std::vector<unsigned char> got(AX_FILE_BLOCK_BYTES);
    // The first 44 is where the header read stopped; the others jump to an odd offset, back again,
    // and to an exact block boundary.
    for (int64_t offset : {int64_t{44}, int64_t{300001}, int64_t{44}, int64_t{2 * AX_FILE_BLOCK_BYTES}}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(axSeekFileForBlocks(stream, offset), 1);
        EXPECT_EQ(axTellFile(stream), offset);
        ASSERT_EQ(fread(got.data(), 1, got.size(), stream), got.size());
        EXPECT_EQ(0, memcmp(got.data(), bytes.data() + offset, got.size()));
        ASSERT_EQ(fread(got.data(), 1, 100, stream), 100u);
        EXPECT_EQ(0, memcmp(got.data(), bytes.data() + offset + AX_FILE_BLOCK_BYTES, 100));
        EXPECT_EQ(axTellFile(stream), offset + AX_FILE_BLOCK_BYTES + 100);
    }
    EXPECT_EQ(axSeekFileForBlocks(stream, -1), 0);
    EXPECT_EQ(axSeekFileForBlocks(nullptr, 0), 0);
    fclose(stream);
}

TEST(SwappedValues, KeepTheStoredByteOrder)
{
    int64_t stored = 0;
    axSetInt64Swapped2(0x0102030405060708LL, &stored, 1);
    EXPECT_EQ(stored, 0x0807060504030201LL);
    EXPECT_EQ(axGetInt64Swapped(&stored, 1), 0x0102030405060708LL);
    EXPECT_EQ(axGetInt64Swapped(&stored, 0), 0x0807060504030201LL);
    // The sum is made on the real value and stored swapped again: 0x0708 - 8 gives 0x0700 in the
    // low bytes. Adding to the raw stored bits would give another result.
    axAddInt64Swapped(&stored, -8, 1);
    EXPECT_EQ(axGetInt64Swapped(&stored, 1), 0x0102030405060700LL);
    int64_t plain = 10;
    axAddInt64Swapped(&plain, 5, 0);
    EXPECT_EQ(plain, 15);
    intptr_t pointer = static_cast<intptr_t>(0x1122334455667788LL);
    // The literal is too large for a signed 64-bit type, so it is cast to compare as the same
    // negative intptr_t.
    EXPECT_EQ(axGetPointerSwapped(&pointer, 1), static_cast<intptr_t>(0x8877665544332211LL));
}

} // namespace
