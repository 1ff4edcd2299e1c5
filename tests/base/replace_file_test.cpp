#include "base/replace_file.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "temp_home.h"

// Every fsync of this program comes here first, so that a test sees the
// syncs that are made, not only those the code says it makes.
namespace {
std::vector<std::pair<dev_t, ino_t>> *g_real_syncs = nullptr;
} // namespace

extern "C" int fsync(int fd)
{
    using Sync = int (*)(int);
    static const Sync real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    if (g_real_syncs != nullptr && fstat(fd, &info) == 0) g_real_syncs->push_back({info.st_dev, info.st_ino});
    return real(fd);
}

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

ino_t inodeOf(const std::string &path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

bool exists(const std::string &path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// A save under way in a child process: it has begun replacing its target
// and written part of the new contents, told the new file's name, and
// waits for a byte to commit.
struct ChildSave {
    pid_t pid = -1;
    int go = -1; // the parent's end of the pipe that lets it commit
    std::string temp;
};

ChildSave startChildSave(const std::string &target, const std::string &text)
{
    int told[2];
    int go[2];
    ChildSave child;
    if (pipe2(told, O_CLOEXEC) != 0) return child;
    if (pipe2(go, O_CLOEXEC) != 0) return child;
    child.pid = fork();
    if (child.pid == 0) {
        close(told[0]);
        close(go[1]);
        AxReplaceFile file;
        if (axBeginReplaceFile(&file, target.c_str(), 0666) != 1) _exit(1);
        if (axWriteReplaceFile(&file, text.data(), text.size()) != 1) _exit(1);
        const std::string line = file.temp + '\n';
        if (write(told[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(1);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1) _exit(1);
        _exit(axCommitReplaceFile(&file) == 1 ? 0 : 1);
    }
    close(told[1]);
    close(go[0]);
    child.go = go[1];
    char c = 0;
    while (read(told[0], &c, 1) == 1 && c != '\n') child.temp += c;
    close(told[0]);
    return child;
}

// As kill -9 while the child writes.
void killChildSave(ChildSave &child)
{
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    close(child.go);
}

// Lets the child commit; its exit status, 0 when the commit succeeded.
int finishChildSave(ChildSave &child)
{
    int status = -1;
    EXPECT_EQ(write(child.go, "c", 1), 1);
    waitpid(child.pid, &status, 0);
    close(child.go);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ReplaceFileTest : public testing::Test {
protected:
    void TearDown() override
    {
        axSetReplaceFileWriteFailure(-1, 0);
        axSetReplaceFileStepFailure(AX_REPLACE_SYNC, 0);
        axSetReplaceFileCallHook(nullptr);
    }
    TempHome home;
};

// A failure at the sync, the close or the rename of the commit is
// reported with its cause, removes the new file and keeps the old one,
// through both ways of writing.
TEST_F(ReplaceFileTest, AFailedStepOfTheCommitKeepsTheOldFileAndItsCause)
{
    const std::string text(600 * 1024, 'n');
    struct Step {
        AxReplaceStep step;
        int error;
    };
    const Step steps[] = {{AX_REPLACE_SYNC, EIO}, {AX_REPLACE_CLOSE, EDQUOT}, {AX_REPLACE_RENAME, EXDEV}};
    for (const Step &s : steps) {
        for (bool stream : {false, true}) {
            SCOPED_TRACE(testing::Message() << "step " << s.step << (stream ? ", stream" : ", in one go"));
            const std::string target = home / "target";
            writeText(target, "old");
            axSetReplaceFileStepFailure(s.step, s.error);
            int error = 0;
            const int ok =
                stream ? replaceThroughStream(target, text, &error)
                       : axReplaceFileContents(target.c_str(), text.data(), text.size(), 0666, &error);
            axSetReplaceFileStepFailure(s.step, 0);
            EXPECT_EQ(ok, 0);
            EXPECT_EQ(error, s.error);
            EXPECT_EQ(readText(target), "old");
            EXPECT_EQ(entriesIn(home.path()), 1);
        }
    }
}

// A rename the file system refuses: the target became a folder that holds
// a file while the new file was written.
TEST_F(ReplaceFileTest, ARefusedRenameIsAFailureWithItsCause)
{
    const std::string target = home / "target";
    writeText(target, "old");
    AxReplaceFile file;
    ASSERT_EQ(axBeginReplaceFile(&file, target.c_str(), 0666), 1);
    ASSERT_EQ(axWriteReplaceFile(&file, "new", 3), 1);
    ASSERT_EQ(unlink(target.c_str()), 0);
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    writeText(target + "/inside", "kept");
    EXPECT_EQ(axCommitReplaceFile(&file), 0);
    EXPECT_EQ(file.error, EISDIR);
    EXPECT_EQ(readText(target + "/inside"), "kept");
    EXPECT_EQ(entriesIn(home.path()), 1);
}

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

// A failed block write leaves the stream in error, and its bookkeeping
// does not count the failure as bytes written (which made a later copy
// run past the stream's buffer).
TEST_F(ReplaceFileTest, AFailedBlockWriteLeavesTheStreamInError)
{
    const std::string text(600 * 1024, 'n');
    const size_t fail_at[] = {0, 1, 300 * 1024, 512 * 1024};
    int number = 0;
    for (size_t at : fail_at) {
        SCOPED_TRACE(at);
        const std::string target = home / ("short" + std::to_string(number++));
        AxReplaceFile file;
        ASSERT_EQ(axBeginReplaceFile(&file, target.c_str(), 0666), 1);
        FILE *stream = axReplaceFileStream(&file);
        ASSERT_NE(stream, nullptr);
        axSetReplaceFileWriteFailure(static_cast<int64_t>(at), ENOSPC);
        const size_t done = fwrite(text.data(), 1, text.size(), stream);
        const int flushed = fflush(stream);
        axSetReplaceFileWriteFailure(-1, 0);
        // The failure shows in the count, or at the flush when the block
        // that fails is still in the buffer.
        EXPECT_TRUE(done < text.size() || flushed == EOF) << done;
        EXPECT_NE(ferror(stream), 0);
        EXPECT_EQ(file.error, ENOSPC);
        axAbandonReplaceFile(&file);
        EXPECT_FALSE(exists(target));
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

// A save killed while it wrote leaves its new file; the next save of the
// same target removes it, and a file of the same form that nobody locks,
// but keeps the one a save under way in another process holds. Names that
// are too long for the form keep their beginning and a hash.
TEST_F(ReplaceFileTest, TheNextSaveRemovesTheNewFilesOfKilledSavesOnly)
{
    const std::string names[] = {"a.wav", std::string(251, 'n') + ".wav", [] {
                                     std::string umlauts;
                                     for (int i = 0; i < 125; i++) umlauts += "\xc3\xa4";
                                     return umlauts + ".wav";
                                 }()};
    int number = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        const std::string folder = home / ("case" + std::to_string(number++));
        mkdir(folder.c_str(), 0755);
        const std::string target = folder + "/" + name;
        writeText(target, "old");

        ChildSave live = startChildSave(target, "live");
        ASSERT_FALSE(live.temp.empty());
        ChildSave killed = startChildSave(target, "killed");
        ASSERT_FALSE(killed.temp.empty());
        killChildSave(killed);
        const std::string temp_name = std::filesystem::path(killed.temp).filename();
        EXPECT_LE(temp_name.size(), 255u);
        EXPECT_EQ(temp_name[0], '.');
        if (name == "a.wav") {
            EXPECT_TRUE(std::regex_match(temp_name, std::regex(R"(\.a\.wav\.saving-[A-Za-z0-9]{6}\.wav)")));
        }
        // The same form made without a lock: its random part just before the suffix.
        std::string unlocked = killed.temp;
        unlocked.replace(unlocked.size() - 10, 6, "Dead01");
        writeText(unlocked, "unlocked");
        ASSERT_TRUE(exists(killed.temp));
        ASSERT_TRUE(exists(live.temp));

        int error = 0;
        EXPECT_EQ(axReplaceFileContents(target.c_str(), "new", 3, 0666, &error), 1) << strerror(error);
        EXPECT_FALSE(exists(killed.temp));
        EXPECT_FALSE(exists(unlocked));
        EXPECT_TRUE(exists(live.temp));
        EXPECT_EQ(readText(target), "new");

        EXPECT_EQ(finishChildSave(live), 0);
        EXPECT_EQ(readText(target), "live");
        EXPECT_EQ(entriesIn(folder), 1);
    }
}

// The open of a file removes the new files its killed saves left, beside
// the file a link names, and keeps a save under way and other files.
TEST_F(ReplaceFileTest, AnOpenRemovesTheNewFilesOfKilledSavesOnly)
{
    const std::string folder = home / "real";
    mkdir(folder.c_str(), 0755);
    const std::string target = folder + "/take.wav";
    writeText(target, "old");
    const std::string link = home / "link.wav";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    writeText(folder + "/other.wav", "other");

    ChildSave live = startChildSave(target, "live");
    ChildSave killed = startChildSave(target, "killed");
    ChildSave other = startChildSave(folder + "/other.wav", "other killed");
    ASSERT_FALSE(live.temp.empty());
    ASSERT_FALSE(killed.temp.empty());
    ASSERT_FALSE(other.temp.empty());
    killChildSave(killed);
    killChildSave(other);

    axRemoveDeadReplaceFiles(link.c_str());
    EXPECT_FALSE(exists(killed.temp));
    EXPECT_TRUE(exists(live.temp));
    EXPECT_TRUE(exists(other.temp));
    EXPECT_EQ(readText(target), "old");

    EXPECT_EQ(finishChildSave(live), 0);
    EXPECT_EQ(readText(target), "live");
    for (const char *nothing : {"", "/no/such/file.wav"}) axRemoveDeadReplaceFiles(nothing);
    axRemoveDeadReplaceFiles(folder.c_str());
    EXPECT_TRUE(exists(other.temp));
}

// Only names of exactly a target's form go at its save: never another
// target's (one whose name begins with this one's), a name that differs in
// a character, a link or a folder.
TEST_F(ReplaceFileTest, ASaveRemovesNothingButItsOwnTargetsNewFiles)
{
    const char *const targets[] = {"a.wav", "a.wav.x.wav", "a"};
    struct Entry {
        const char *name;
        char kind;   // 'f' file, 'l' link to "victim", 'd' folder
        int removed; // index in targets of the save that removes it, or -1
    };
    const Entry entries[] = {
        {".a.wav.saving-Dead01.wav", 'f', 0},
        {".a.wav.x.wav.saving-Dead01.wav", 'f', 1},
        {".a.saving-Dead01", 'f', 2},
        {".a.saving-Dead01.wav", 'f', -1},
        {".a.wav.saving-Dead01", 'f', -1},
        {".a.wav.saving-Dead1.wav", 'f', -1},
        {".a.wav.saving-Dead012.wav", 'f', -1},
        {".a.wav.saving-Dea.01.wav", 'f', -1},
        {".a.wav.saving-Dea-01.wav", 'f', -1},
        {".a.wav.saving-Dead01.wav~", 'f', -1},
        {".a.wav.saving-Dead01.WAV", 'f', -1},
        {".a.wav.Saving-Dead01.wav", 'f', -1},
        {"a.wav.saving-Dead01.wav", 'f', -1},
        {"..a.wav.saving-Dead01.wav", 'f', -1},
        {".a.wav.x.saving-Dead01.x", 'f', -1},
        {".b.wav.saving-Dead01.wav", 'f', -1},
        {"a.wav.Dead01", 'f', -1},
        {"a.wav.Dead01.wav", 'f', -1},
        {".a.wav.saving-Link01.wav", 'l', -1},
        {".a.wav.saving-Fold01.wav", 'd', -1},
    };
    const std::string folder = home.path();
    writeText(folder + "/victim", "victim");
    for (const Entry &entry : entries) {
        const std::string path = folder + "/" + entry.name;
        int made = 0;
        if (entry.kind == 'f') writeText(path, "left");
        if (entry.kind == 'l') made = symlink("victim", path.c_str());
        if (entry.kind == 'd') made = mkdir(path.c_str(), 0755);
        ASSERT_EQ(made, 0) << entry.name;
    }
    for (int saved = 0; saved < 3; saved++) {
        SCOPED_TRACE(targets[saved]);
        int error = 0;
        ASSERT_EQ(axReplaceFileContents((folder + "/" + targets[saved]).c_str(), "new", 3, 0666, &error), 1);
        for (const Entry &entry : entries) {
            const bool gone = entry.removed >= 0 && entry.removed <= saved;
            EXPECT_EQ(exists(folder + "/" + entry.name), !gone) << entry.name;
        }
        EXPECT_EQ(readText(folder + "/victim"), "victim");
    }
}

// A plug-in writes the engine's new file by name: that file is written in
// place, also when its mode lets the owner write only, and stays locked by
// the engine's writer until its commit.
TEST_F(ReplaceFileTest, AWriterOfAnotherWritersNewFileWritesItInPlace)
{
    for (mode_t mode : {0644, 0200}) {
        SCOPED_TRACE(mode);
        const std::string folder = home / std::to_string(mode);
        mkdir(folder.c_str(), 0755);
        const std::string target = folder + "/doc.wav";
        writeText(target, "old");
        chmod(target.c_str(), mode);
        AxReplaceFile outer;
        ASSERT_EQ(axBeginReplaceFile(&outer, target.c_str(), 0666), 1);
        AxReplaceFile inner;
        ASSERT_EQ(axBeginReplaceFile(&inner, outer.temp.c_str(), 0666), 1) << strerror(inner.error);
        EXPECT_EQ(inner.temp, outer.temp);
        EXPECT_EQ(axWriteReplaceFile(&inner, "new", 3), 1);
        EXPECT_EQ(axCommitReplaceFile(&inner), 1);
        EXPECT_EQ(entriesIn(folder), 2);
        int other = open(outer.temp.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
        close(other);
        EXPECT_EQ(axCommitReplaceFile(&outer), 1);
        EXPECT_EQ(modeOf(target) & 07777, mode);
        chmod(target.c_str(), 0644);
        EXPECT_EQ(readText(target), "new");
        EXPECT_EQ(entriesIn(folder), 1);
    }
}

// A scratch file the process lent to its writers is written in place: no
// second file appears beside it, it keeps its inode, whatever it held goes,
// and a failed write leaves it to the process. Every other file, also the
// user's beside it or the scratch file once given back, is replaced
// through a new file as before.
TEST_F(ReplaceFileTest, OnlyALentScratchFileIsWrittenInPlace)
{
    const std::string old(700 * 1024, 'o');
    const std::string text(600 * 1024, 'n'); // more than one stream block, less than old
    struct Case {
        const char *name;
        const char *target; // "scratch" (lent), "link" (to it) or "doc"
        bool given_back;    // the lending ended before the write
        int error;          // a full disk after 300 KiB when ENOSPC
        bool in_place;
    };
    const Case cases[] = {
        {"lent scratch file", "scratch", false, 0, true},
        {"link to the lent scratch file", "link", false, 0, true},
        {"user's file beside the lent one", "doc", false, 0, false},
        {"scratch file given back", "scratch", true, 0, false},
        {"full disk in the lent scratch file", "scratch", false, ENOSPC, true},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = home / ("scratch" + std::to_string(number++));
        mkdir(folder.c_str(), 0700);
        writeText(folder + "/scratch", old);
        writeText(folder + "/doc", old);
        ASSERT_EQ(symlink("scratch", (folder + "/link").c_str()), 0);
        int lent = axLendScratchFile((folder + "/scratch").c_str());
        ASSERT_GE(lent, 0) << strerror(errno);
        if (c.given_back) axReturnScratchFile(lent);
        const std::string target = folder + "/" + c.target;
        const ino_t inode = inodeOf(target);

        AxReplaceFile file;
        ASSERT_EQ(axBeginReplaceFile(&file, target.c_str(), 0666), 1) << strerror(file.error);
        FILE *stream = axReplaceFileStream(&file);
        ASSERT_NE(stream, nullptr);
        axSetReplaceFileWriteFailure(c.error != 0 ? 300 * 1024 : -1, c.error);
        fwrite(text.data(), 1, text.size(), stream);
        EXPECT_EQ(file.temp.empty(), c.in_place);
        EXPECT_EQ(entriesIn(folder), c.in_place ? 3 : 4);
        EXPECT_EQ(axCommitReplaceFile(&file), c.error == 0 ? 1 : 0);
        axSetReplaceFileWriteFailure(-1, 0);
        EXPECT_EQ(file.error, c.error);
        if (!c.given_back) axReturnScratchFile(lent);

        EXPECT_EQ(entriesIn(folder), 3);
        EXPECT_TRUE(isLink(folder + "/link"));
        EXPECT_EQ(inodeOf(target) == inode, c.in_place);
        if (c.error == 0) {
            EXPECT_EQ(readText(target), text);
        }
        if (std::string(c.target) == "doc") {
            EXPECT_EQ(readText(folder + "/scratch"), old);
        }
    }
    // Only a regular file is lent, and never through a link.
    writeText(home / "real", "x");
    ASSERT_EQ(symlink("real", (home / "to-real").c_str()), 0);
    for (const char *name : {"to-real", "missing", "."}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(axLendScratchFile((home / name).c_str()), -1);
    }
}

// A call of a commit as the call hook saw it, with the file or folder it
// synced (none for the rename).
struct SeenCall {
    AxReplaceCall call;
    dev_t device;
    ino_t inode;
    bool operator==(const SeenCall &) const = default;
};

std::vector<SeenCall> *g_seen_calls = nullptr;

void recordCall(AxReplaceCall call, int fd)
{
    struct stat info {};
    if (fd >= 0) {
        EXPECT_EQ(fstat(fd, &info), 0);
    }
    g_seen_calls->push_back({call, info.st_dev, info.st_ino});
}

// The call expected on path (a file or folder as it is after the save;
// empty for the rename).
SeenCall expectedCall(AxReplaceCall call, const std::string &path)
{
    struct stat info {};
    if (!path.empty()) {
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    }
    return {call, info.st_dev, info.st_ino};
}

std::ostream &operator<<(std::ostream &out, const SeenCall &seen)
{
    return out << "{call " << seen.call << ", inode " << seen.inode << "}";
}

// A commit syncs the new file, renames it over the target and then syncs
// the folder that holds the target (the one a link leads to), so that the
// contents and the rename both outlast a crash. A writer of another
// writer's new file syncs that file and leaves its rename to the owner;
// what is written in place is synced by nobody.
TEST_F(ReplaceFileTest, ACommitSyncsTheFileThenRenamesThenSyncsTheFolder)
{
    using Expected = std::vector<std::pair<AxReplaceCall, std::string>>;
    struct Case {
        const char *name;
        // Saves "target" (or what the case names) in folder; the calls it
        // expects, with the paths they are expected on.
        std::function<Expected(const std::string &folder)> save;
    };
    const std::string text(600 * 1024, 'n');
    const auto durable = [](const std::string &file, const std::string &folder) {
        return Expected{
            {AX_REPLACE_FILE_SYNCED, file}, {AX_REPLACE_RENAMED, ""}, {AX_REPLACE_FOLDER_SYNCED, folder}};
    };
    const Case cases[] = {
        {"new file in one go",
         [&](const std::string &f) {
             EXPECT_EQ(axReplaceFileContents((f + "/target").c_str(), "new", 3, 0666, nullptr), 1);
             return durable(f + "/target", f);
         }},
        {"old file through the stream",
         [&](const std::string &f) {
             writeText(f + "/target", "old");
             int error = 0;
             EXPECT_EQ(replaceThroughStream(f + "/target", text, &error), 1);
             return durable(f + "/target", f);
         }},
        {"link to a file in another folder",
         [&](const std::string &f) {
             mkdir((f + "/real").c_str(), 0755);
             writeText(f + "/real/doc", "old");
             EXPECT_EQ(symlink("real/doc", (f + "/target").c_str()), 0);
             int error = 0;
             EXPECT_EQ(replaceThroughStream(f + "/target", text, &error), 1);
             return durable(f + "/real/doc", f + "/real");
         }},
        {"another writer's new file, then that writer's commit",
         [&](const std::string &f) {
             writeText(f + "/target", "old");
             AxReplaceFile outer;
             EXPECT_EQ(axBeginReplaceFile(&outer, (f + "/target").c_str(), 0666), 1);
             AxReplaceFile inner;
             EXPECT_EQ(axBeginReplaceFile(&inner, outer.temp.c_str(), 0666), 1);
             EXPECT_EQ(axWriteReplaceFile(&inner, "new", 3), 1);
             EXPECT_EQ(axCommitReplaceFile(&inner), 1);
             EXPECT_EQ(axCommitReplaceFile(&outer), 1);
             Expected calls = durable(f + "/target", f);
             calls.insert(calls.begin(), {AX_REPLACE_FILE_SYNCED, f + "/target"});
             return calls;
         }},
        {"a device",
         [&](const std::string &) {
             EXPECT_EQ(axReplaceFileContents("/dev/null", "x", 1, 0666, nullptr), 1);
             return Expected{};
         }},
        {"a lent scratch file",
         [&](const std::string &f) {
             writeText(f + "/target", "old");
             const int lent = axLendScratchFile((f + "/target").c_str());
             EXPECT_GE(lent, 0);
             EXPECT_EQ(axReplaceFileContents((f + "/target").c_str(), "new", 3, 0666, nullptr), 1);
             axReturnScratchFile(lent);
             return Expected{};
         }},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = home / ("durable" + std::to_string(number++));
        mkdir(folder.c_str(), 0755);
        std::vector<SeenCall> seen;
        std::vector<std::pair<dev_t, ino_t>> synced;
        g_seen_calls = &seen;
        g_real_syncs = &synced;
        axSetReplaceFileCallHook(recordCall);
        const Expected expected = c.save(folder);
        axSetReplaceFileCallHook(nullptr);
        g_real_syncs = nullptr;
        g_seen_calls = nullptr;
        std::vector<SeenCall> wanted;
        std::vector<std::pair<dev_t, ino_t>> wanted_syncs;
        for (const auto &[call, path] : expected) {
            wanted.push_back(expectedCall(call, path));
            if (call != AX_REPLACE_RENAMED)
                wanted_syncs.push_back({wanted.back().device, wanted.back().inode});
        }
        EXPECT_EQ(seen, wanted);
        EXPECT_EQ(synced, wanted_syncs) << "the syncs the system was asked for";
    }
}

} // namespace
