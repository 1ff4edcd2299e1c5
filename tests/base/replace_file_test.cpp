#include "base/replace_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "temp_home.h"

namespace {

void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t modeOf(const std::string &path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode;
}

bool isLink(const std::string &path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Names in the folder other than the ones the case made: a left-over
// temporary file shows up here.
int entriesIn(const std::string &folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder)) count++;
    return count;
}

// Replaces path with text through the stream, as the writers do.
int replaceThroughStream(const std::string &path, const std::string &text, int *error)
{
    AxReplaceFile file;
    if (axBeginReplaceFile(&file, path.c_str(), 0666) != 1) {
        *error = file.error;
        return 0;
    }
    FILE *stream = axReplaceFileStream(&file);
    if (stream == nullptr || fwrite(text.data(), 1, text.size(), stream) != text.size()) {
        *error = file.error;
        axAbandonReplaceFile(&file);
        return 0;
    }
    int ok = axCommitReplaceFile(&file);
    *error = file.error;
    return ok;
}

// What the process may do as an ordinary user: a root process drops to
// "nobody" in a child, so that folder permissions apply.
int replaceAsUser(const std::string &path, const std::string &text)
{
    if (geteuid() != 0) {
        int error = 0;
        return replaceThroughStream(path, text, &error) == 1 ? 0 : error;
    }
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        int error = 0;
        _exit(replaceThroughStream(path, text, &error) == 1 ? 0 : error);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReplaceFileTest : public testing::Test {
protected:
    void TearDown() override { axSetReplaceFileWriteFailure(-1, 0); }
    TempHome home;
};

TEST_F(ReplaceFileTest, EachKindOfTargetEndsAsItShould)
{
    const std::string text(600 * 1024, 'n'); // more than one stream block
    struct Case {
        const char *name;
        void (*make)(const std::string &folder); // makes "target" in folder
        int error;                               // 0: the write succeeds
        const char *then;                        // "target" afterwards
    };
    const Case cases[] = {
        {"new file", [](const std::string &) {}, 0, "new"},
        {"regular file", [](const std::string &f) { writeText(f + "/target", "old"); }, 0, "new"},
        {"link: its file is replaced and the link stays",
         [](const std::string &f) {
             writeText(f + "/real", "old");
             ASSERT_EQ(symlink("real", (f + "/target").c_str()), 0);
         },
         0, "link"},
        {"dangling link: its file is made",
         [](const std::string &f) { ASSERT_EQ(symlink("real", (f + "/target").c_str()), 0); }, 0, "link"},
        {"0600 file keeps its mode",
         [](const std::string &f) {
             writeText(f + "/target", "old");
             chmod((f + "/target").c_str(), 0600);
         },
         0, "new"},
        {"folder", [](const std::string &f) { mkdir((f + "/target").c_str(), 0755); }, EISDIR, "folder"},
        {"full disk",
         [](const std::string &f) {
             writeText(f + "/target", "old");
             axSetReplaceFileWriteFailure(300 * 1024, ENOSPC);
         },
         ENOSPC, "old"},
        {"full disk at the last block",
         [](const std::string &f) {
             writeText(f + "/target", "old");
             axSetReplaceFileWriteFailure(600 * 1024 - 1, ENOSPC);
         },
         ENOSPC, "old"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = home / ("case" + std::to_string(number++));
        mkdir(folder.c_str(), 0755);
        c.make(folder);
        const int made = entriesIn(folder);
        const std::string target = folder + "/target";
        const mode_t mode_before = modeOf(target);

        int error = -1;
        EXPECT_EQ(replaceThroughStream(target, text, &error), c.error == 0 ? 1 : 0);
        EXPECT_EQ(error, c.error);
        axSetReplaceFileWriteFailure(-1, 0);

        const std::string then = c.then;
        if (then == "new") {
            EXPECT_EQ(readText(target), text);
            EXPECT_EQ(entriesIn(folder), 1);
        } else if (then == "link") {
            EXPECT_TRUE(isLink(target));
            EXPECT_EQ(readText(folder + "/real"), text);
            EXPECT_EQ(entriesIn(folder), 2);
        } else if (then == "old") {
            EXPECT_EQ(readText(target), "old");
            EXPECT_EQ(entriesIn(folder), made);
        } else {
            EXPECT_EQ(entriesIn(folder), made);
        }
        if (then == "new" && mode_before != 0) {
            EXPECT_EQ(modeOf(target) & 07777, mode_before & 07777);
        }
    }
}

TEST_F(ReplaceFileTest, NewFileTakesTheModeLessTheUmask)
{
    mode_t old_mask = umask(027);
    int error = 0;
    EXPECT_EQ(axReplaceFileContents((home / "a").c_str(), "x", 1, 0666, &error), 1);
    EXPECT_EQ(axReplaceFileContents((home / "b").c_str(), "x", 1, 0600, &error), 1);
    umask(old_mask);
    EXPECT_EQ(modeOf(home / "a") & 07777, 0640u);
    EXPECT_EQ(modeOf(home / "b") & 07777, 0600u);
}

TEST_F(ReplaceFileTest, PipeIsWrittenInPlaceAndStaysAPipe)
{
    const std::string fifo = home / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readText(fifo); });
    int error = 0;
    EXPECT_EQ(replaceThroughStream(fifo, "through the pipe", &error), 1);
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_EQ(entriesIn(home.path()), 1);
}

TEST_F(ReplaceFileTest, DeviceIsWrittenInPlace)
{
    int error = 0;
    EXPECT_EQ(axReplaceFileContents("/dev/null", "nothing", 7, 0666, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
}

TEST_F(ReplaceFileTest, ReadOnlyFolderRefusesAndKeepsTheOldFile)
{
    const std::string folder = home / "locked";
    mkdir(folder.c_str(), 0777);
    writeText(folder + "/target", "old");
    chmod((folder + "/target").c_str(), 0666);
    chmod(folder.c_str(), 0555);
    chmod(home.path().c_str(), 0755);
    EXPECT_EQ(replaceAsUser(folder + "/target", "new"), EACCES);
    EXPECT_EQ(readText(folder + "/target"), "old");
    EXPECT_EQ(entriesIn(folder), 1);
}

TEST_F(ReplaceFileTest, AbandonedFileLeavesTheTargetAsItWas)
{
    writeText(home / "target", "old");
    AxReplaceFile file;
    ASSERT_EQ(axBeginReplaceFile(&file, (home / "target").c_str(), 0666), 1);
    FILE *stream = axReplaceFileStream(&file);
    ASSERT_NE(stream, nullptr);
    fputs("half of it", stream);
    axAbandonReplaceFile(&file);
    EXPECT_EQ(readText(home / "target"), "old");
    EXPECT_EQ(entriesIn(home.path()), 1);
    EXPECT_EQ(axCommitReplaceFile(&file), 0);
}

} // namespace
