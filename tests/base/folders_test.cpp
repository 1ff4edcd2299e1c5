/*
 * Checks the folder functions against a throwaway home directory: a test changes environment
 * variables, asks for a folder and compares the path, and often the state on disk, with what it
 * expects. Answers are kept between calls, so a variable changed after the first request counts
 * only once _axResetFolders has run. The reset also ends the use of the private temporary folder
 * as a process exit would, and the next axGetApplicationTempDir then acts as a fresh start that
 * clears what dead processes left. The tests that fork build on this, with children that are
 * killed or that exit normally.
 */
#include "base/folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/exit.h"
#include "base/memory.h"
#include "base/path.h"
#include "base/setup.h"
#include "temp_home.h"

namespace {

// Takes ownership of text: it copies the characters and frees the original, so an allocated result
// can be used directly inside an expectation. Null becomes "(null)" because building a std::string
// from a null pointer is undefined.
std::string taken(char *text)
{
    std::string result = text != nullptr ? text : "(null)";
    axFree(text);
    return result;
}

// Gives only the permission bits. A path that cannot be examined gives 0, so a comparison with
// 0700 also fails when the folder was never created.
unsigned modeOf(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Sets the application id afresh: company and version otherwise outlive
// a one-word id.
void useApplicationId(const char *id)
{
    axSetApplicationId("//");
    axSetApplicationId(id);
}

// The application id belongs to the process, not to the fixture, so it is set before and after
// each test. VersionFolder leaves a company in it that would otherwise change the paths the later
// tests expect. The home member is built before SetUp runs and destroyed after TearDown.
class FoldersTest : public ::testing::Test {
protected:
    TempHome home;
    void SetUp() override { useApplicationId("orvane"); }
    void TearDown() override { useApplicationId("orvane"); }
};

TEST_F(FoldersTest, HomeIsTheEnvironmentElseThePasswordEntry)
{
    EXPECT_STREQ(axGetHomeDir(), home.path().c_str());
    EXPECT_EQ(taken(xaxGetHomeDir()), home.path());
    // With HOME gone and the kept answer dropped, the password entry is the remaining source.
    unsetenv("HOME");
    _axResetFolders();
    struct passwd *entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // The entry may end in slashes, which the folder function does not return. Stripping stops at
    // one character, so "/home/u/" becomes "/home/u" but "/" stays "/".
    std::string expected = entry->pw_dir;
    while (expected.size() > 1 && expected.back() == '/') expected.pop_back();
    EXPECT_EQ(axGetHomeDir(), expected);
}

TEST_F(FoldersTest, ProgramFolderComesFromTheRunningProgram)
{
    // /proc/self/exe links to the running executable, so the expected folder does not depend on
    // the working directory or on how the test was started.
    std::string program = std::filesystem::canonical("/proc/self/exe").parent_path();
    EXPECT_EQ(axGetDefaultDir(), program);
    EXPECT_STREQ(axGetApplicationLibDir(), axGetDefaultDir());
}

TEST_F(FoldersTest, SystemTemporaryFolder)
{
    EXPECT_STREQ(axGetTempDir(), "/tmp");
    // The trailing slash is deliberate: the result is expected without it.
    setenv("TMPDIR", (home.path() + "/").c_str(), 1);
    _axResetFolders();
    EXPECT_EQ(taken(xaxGetTempDir()), home.path());
    // A TMPDIR that names no existing folder is passed over for /tmp.
    setenv("TMPDIR", (home / "missing").c_str(), 1);
    _axResetFolders();
    EXPECT_STREQ(axGetTempDir(), "/tmp");
}

TEST_F(FoldersTest, ApplicationFolderIsUnderTheConfigHome)
{
    std::string expected = home / ".config/orvane";
    EXPECT_EQ(axGetApplicationDir(nullptr), expected);
    // Nothing in this test makes the folder, so the mode also proves that asking for it created
    // it.
    EXPECT_EQ(modeOf(expected), 0700u);
    EXPECT_EQ(taken(xaxGetApplicationDir(nullptr)), expected);

    setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    _axResetFolders();
    EXPECT_EQ(axGetApplicationDir(nullptr), home / "cfg/orvane");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    _axResetFolders();
    EXPECT_EQ(axGetApplicationDir(nullptr), expected) << "a relative XDG value is ignored";
}

TEST_F(FoldersTest, CreateApplicationDirWithCompany)
{
    char buf[AX_PATH_SIZE];
    int flag = -1;
    // With create 0 the path and the flag are still filled in; only the disk is left alone. The
    // later call with create 1 gives the same path and makes it.
    EXPECT_EQ(axCreateApplicationDir(buf, sizeof(buf), &flag, "app", "maker", 0), 1);
    EXPECT_EQ(std::string(buf), home / ".config/maker/app");
    EXPECT_EQ(flag, 1);
    EXPECT_FALSE(std::filesystem::exists(buf)) << "create 0 makes nothing";
    EXPECT_EQ(axCreateApplicationDir(buf, sizeof(buf), &flag, "app", "maker", 1), 1);
    EXPECT_EQ(modeOf(buf), 0700u);

    // A regular file stands where the company folder would go, so nothing can be made below it.
    // buf still holds the path of the last success, which is how the check sees that a failure
    // writes nothing.
    std::ofstream(home / ".config/blocked") << "a file";
    EXPECT_EQ(axCreateApplicationDir(buf, sizeof(buf), &flag, "app", "blocked", 1), 0);
    EXPECT_EQ(std::string(buf), home / ".config/maker/app") << "buf left alone";

    // Here the file takes the place of the application's own folder, with no company. The call
    // succeeds with home as the folder, and flag drops to 0 to tell this fallback from a real
    // application folder.
    std::ofstream(home / ".config/taken") << "a file";
    EXPECT_EQ(axCreateApplicationDir(buf, sizeof(buf), &flag, "taken", "", 1), 1);
    EXPECT_EQ(std::string(buf), home.path()) << "fallback is home";
    EXPECT_EQ(flag, 0);

    // "/.config/app" alone has 12 characters, so eight bytes cannot hold the path whatever home
    // is.
    char small[8];
    EXPECT_EQ(axCreateApplicationDir(small, sizeof(small), &flag, "app", "", 0), 0)
        << "a folder name that does not fit is refused, not cut";
}

TEST_F(FoldersTest, VersionFolder)
{
    useApplicationId("maker/orvane/2.1");
    // use_version goes in as a request and comes back as the answer: it stays 1 here, where the id
    // has a version, and turns 0 below, where the id ends in a slash with nothing after it.
    // is_appdata starts at -1 so that the 1 can only come from the call.
    int is_appdata = -1, use_version = 1;
    const char *dir = axSetupApplicationDir(&is_appdata, &use_version);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(std::string(dir), home / ".config/maker/orvane");
    EXPECT_EQ(is_appdata, 1);
    EXPECT_EQ(use_version, 1);
    EXPECT_EQ(axGetApplicationDir(&use_version), home / ".config/maker/orvane/2.1");
    EXPECT_TRUE(std::filesystem::is_directory(home / ".config/maker/orvane/2.1"));
    int no_version = 0;
    EXPECT_EQ(axGetApplicationDir(&no_version), home / ".config/maker/orvane");

    useApplicationId("maker/orvane/");
    use_version = 1;
    axSetupApplicationDir(&is_appdata, &use_version);
    EXPECT_EQ(use_version, 0);
}

TEST_F(FoldersTest, ApplicationTemporaryFolderIsPrivatePerProcess)
{
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    _axResetFolders();
    std::string temp = axGetApplicationTempDir();
    // Only the parent is compared, because the last part of the path differs from process to
    // process.
    EXPECT_EQ(std::filesystem::path(temp).parent_path(), home / "cache/orvane/tmp");
    EXPECT_EQ(modeOf(temp), 0700u);
    EXPECT_EQ(taken(xaxGetApplicationTempDir()), temp) << "computed once";

    // A regular file as the cache home makes it impossible to create folders below it, which
    // forces the fallback to TMPDIR.
    std::ofstream(home / "not_a_folder") << "x";
    setenv("XDG_CACHE_HOME", (home / "not_a_folder").c_str(), 1);
    setenv("TMPDIR", home.path().c_str(), 1);
    _axResetFolders();
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the private folder goes with the reset";
    std::string fallback = axGetApplicationTempDir();
    EXPECT_EQ(std::filesystem::path(fallback).parent_path(), home.path());
    // The temporary folder is shared with other programs, so the application name moves into the
    // folder name itself. rfind with position 0 is a test for "starts with".
    EXPECT_EQ(std::filesystem::path(fallback).filename().string().rfind("orvane-", 0), 0u);
    EXPECT_EQ(modeOf(fallback), 0700u);

    // A folder set by hand must exist, and it is then used as it is, with no private folder made
    // inside it.
    EXPECT_EQ(axSetApplicationTempDir((home / "missing").c_str()), 0);
    EXPECT_EQ(axSetApplicationTempDir(home.path().c_str()), 1);
    EXPECT_EQ(axGetApplicationTempDir(), home.path());
}

// A child process that makes its private folder, leaves a partial file in
// it, tells the folder through a pipe and waits to be killed.
struct TempFolderChild {
    pid_t pid = -1;
    std::string folder;
};

// Call it after _axResetFolders and before the parent asks for its own folder, or the child
// inherits the parent's folder instead of making one. The child never returns from here: it pauses
// until killed, or leaves with _exit so that the parent's exit handlers do not run in it. An empty
// folder in the result means that the pipe, the fork or the child failed.
TempFolderChild startTempFolderChild()
{
    int ends[2];
    if (pipe(ends) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        std::string folder = axGetApplicationTempDir();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before the parent learns the path.
        std::ofstream(folder + "/orvane1_1.axk") << "partial peaks";
        folder += '\n';
        if (write(ends[1], folder.data(), folder.size()) != static_cast<ssize_t>(folder.size())) _exit(1);
        for (;;) pause();
    }
    // While the parent holds a write end, read cannot report end of file, and a child that died
    // early would leave the loop below waiting forever.
    close(ends[1]);
    TempFolderChild child{pid, ""};
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n') child.folder += c;
    close(ends[0]);
    return child;
}

// SIGKILL cannot be caught, so no exit routine of the child gets to remove its folder. waitpid
// then makes sure the process is gone before the test goes on. Use it only on a child that
// started: kill with pid -1 signals every process it may.
void killChild(const TempFolderChild &child)
{
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
}

TEST_F(FoldersTest, PrivateFoldersOfKilledProcessesAreRemovedAtStart)
{
    for (bool in_cache : {true, false}) {
        SCOPED_TRACE(in_cache ? "cache folder" : "system temporary folder");
        if (in_cache) {
            setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        } else {
            // The second pass blocks the cache with a regular file, so the private folders go to
            // TMPDIR.
            std::ofstream(home / "not_a_folder") << "x";
            setenv("XDG_CACHE_HOME", (home / "not_a_folder").c_str(), 1);
            setenv("TMPDIR", (home / "tmp").c_str(), 1);
            std::filesystem::create_directories(home / "tmp");
        }
        _axResetFolders();
        TempFolderChild killed = startTempFolderChild();
        TempFolderChild living = startTempFolderChild();
        ASSERT_FALSE(killed.folder.empty());
        ASSERT_FALSE(living.folder.empty());
        ASSERT_NE(killed.folder, living.folder);
        killChild(killed);
        ASSERT_TRUE(std::filesystem::exists(killed.folder + "/orvane1_1.axk"));
        // A link that looks like a private folder is never followed.
        const std::string parent = std::filesystem::path(killed.folder).parent_path();
        // The link must be named as a private folder is named in that place, or the sweep would
        // pass it over for its name alone.
        const std::string prefix = in_cache ? "" : "orvane-";
        std::filesystem::create_directories(home / "elsewhere");
        // The target gets a .lock file too, to look like an abandoned folder. If the sweep went
        // through the link, keep would be gone.
        std::ofstream(home / "elsewhere/.lock");
        std::ofstream(home / "elsewhere/keep") << "x";
        std::filesystem::create_directory_symlink(home / "elsewhere", parent + "/" + prefix + "linked");

        // The first request after the reset counts as this process's start, so this call does the
        // sweep that the next checks look at.
        std::string own = axGetApplicationTempDir();
        EXPECT_NE(own, killed.folder);
        EXPECT_FALSE(std::filesystem::exists(killed.folder)) << "the killed process's folder goes";
        EXPECT_TRUE(std::filesystem::exists(living.folder + "/orvane1_1.axk"))
            << "a living process keeps its own";
        EXPECT_TRUE(std::filesystem::exists(home / "elsewhere/keep"));
        killChild(living);
        // remove takes away the link itself and leaves its target, which the next line deletes.
        // Both go so that the second pass can build them again.
        std::filesystem::remove(parent + "/" + prefix + "linked");
        std::filesystem::remove_all(home / "elsewhere");
        _axResetFolders();
        EXPECT_TRUE(std::filesystem::exists(living.folder)) << "removed at the next start, not before";
        axGetApplicationTempDir();
        EXPECT_FALSE(std::filesystem::exists(living.folder));
    }
}

TEST_F(FoldersTest, PrivateFolderGoesAtExitUnlessFilesRemain)
{
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    _axResetFolders();
    std::string empty = axGetApplicationTempDir();
    _axResetFolders();
    EXPECT_FALSE(std::filesystem::exists(empty));
    // The reset gives up the folder although the process lives on, so a folder with files in it
    // counts as abandoned at the next request. An empty one went at once, as checked above.
    std::string kept = axGetApplicationTempDir();
    std::ofstream(kept + "/orvane1_2.ad") << "left behind";
    _axResetFolders();
    EXPECT_TRUE(std::filesystem::exists(kept + "/orvane1_2.ad")) << "a finished process's files wait";
    axGetApplicationTempDir();
    EXPECT_FALSE(std::filesystem::exists(kept)) << "and go with the next start";
}

// A child forked without a new program shares its parent's private folder
// but does not own it: the child's exit leaves it to the parent.
TEST_F(FoldersTest, AForkedChildThatExitsLeavesItsParentsPrivateFolder)
{
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    _axResetFolders();
    // The folder has to exist before the fork, so that the child inherits the knowledge of it and
    // could remove it by mistake.
    const std::string own = axGetApplicationTempDir();
    const pid_t pid = fork();
    // _exit would skip the exit handlers, and it is the child's exit cleanup that is on trial.
    if (pid == 0) axExit(0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(std::filesystem::exists(own)) << "the child's exit leaves it";
    _axResetFolders();
    EXPECT_FALSE(std::filesystem::exists(own)) << "the parent's removes it";
}

TEST_F(FoldersTest, SpecialFoldersFollowXdgUserDirs)
{
    EXPECT_EQ(taken(xaxGetSpecialDir(0)), home.path()) << "no user dirs: home";
    std::filesystem::create_directories(home / "Docs/Sounds");
    std::filesystem::create_directories(home / "Docs/src");
    std::filesystem::create_directories(home / "Tunes");
    std::filesystem::create_directories(home / "Pictures");
    std::filesystem::create_directories(home / ".config");
    // Three forms of entry: a path from $HOME, an absolute path with a trailing slash, and a
    // folder that does not exist. No reset follows the request above, so the new entries count
    // only if that first answer was not kept.
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                   << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                   << "XDG_MUSIC_DIR=\"" << home.path() << "/Tunes/\"\n"
                                                   << "XDG_VIDEOS_DIR=\"$HOME/NoSuchFolder\"\n";
    // Type 20 comes back without the slash its entry has. Types 10 and 11 give the Pictures folder
    // under home although the file has no entry for it, and 25 and 99 end at the documents folder.
    struct Case {
        int type;
        std::string expected;
    } cases[] = {
        {0, home / "Docs"},      {1, home / "Docs/src"},     {2, home / "Docs"},
        {20, home / "Tunes"},    {21, home / "Docs/Sounds"}, {10, home / "Pictures"},
        {11, home / "Pictures"}, {25, home / "Docs"},        {99, home / "Docs"},
    };
    for (const Case &c : cases) EXPECT_EQ(taken(xaxGetSpecialDir(c.type)), c.expected) << c.type;
}

TEST_F(FoldersTest, SubFoldersAndSearchLists)
{
    char buf[AX_PATH_SIZE];
    EXPECT_EQ(axMakeSubDir(buf, sizeof(buf), home.path().c_str(), "sub", 1), 1);
    EXPECT_EQ(std::string(buf), home / "sub");
    EXPECT_EQ(modeOf(buf), 0700u);
    EXPECT_EQ(axMakeSubDir(buf, sizeof(buf), home.path().c_str(), "", 1), 0);
    EXPECT_EQ(axMakeTempDirName(buf, sizeof(buf), home.path().c_str(), nullptr, nullptr, 1, 1), 1);
    EXPECT_EQ(std::string(buf), home / "tmp");
    EXPECT_TRUE(std::filesystem::is_directory(buf));
    // With both numbers 0 the base comes back unchanged, and it need not exist.
    EXPECT_EQ(axMakeTempDirName(buf, sizeof(buf), "/x", nullptr, nullptr, 0, 0), 1);
    EXPECT_STREQ(buf, "/x");

    // Linux file systems commonly limit one name to 255 bytes, so 300 cannot be made. The check
    // below looks for a shortened name made in its place.
    std::string long_name(300, 'd');
    EXPECT_EQ(axMakeSubDir(buf, sizeof(buf), home.path().c_str(), long_name.c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(home / long_name.substr(0, 200)))
        << "a cut name must not be created";

    // Both tmp and sub exist by now; tmp wins because it is listed first. The null pointer ends
    // the list.
    const char *names[] = {"none", "tmp", "sub", nullptr};
    char dir[AX_PATH_SIZE];
    // dir is input and output: it goes in as the base and comes back as the folder found. The
    // second search therefore starts in home/tmp.
    strcpy(dir, home.path().c_str());
    EXPECT_EQ(axSearchDirList(names, dir, sizeof(dir)), 1);
    EXPECT_EQ(std::string(dir), home / "tmp");
    const char *absent[] = {"none", nullptr};
    EXPECT_EQ(axSearchDirList(absent, dir, sizeof(dir)), 0);
}

// A stand-in xdg-open that records its arguments, one a line.
TEST_F(FoldersTest, BrowserRunsXdgOpenWithoutAShell)
{
    std::string bin = home / "bin", log = home / "args";
    std::filesystem::create_directories(bin);
    // The script writes to a .part file and then renames it, so once the log exists it is
    // complete. With one argument a line, an argument split at a space would show as two lines.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << log << ".part\"\nmv \""
                                     << log << ".part\" \"" << log << "\"\n";
    chmod((bin + "/xdg-open").c_str(), 0700);
    const char *old_path = getenv("PATH");
    std::string saved_path = old_path != nullptr ? old_path : "";
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);

    auto openedWith = [&](const char *base, const char *relative) {
        std::filesystem::remove(log);
        EXPECT_EQ(axExecBrowser(base, relative), 1);
        // The call returns before the script has finished, so this waits up to 500 times 10 ms,
        // five seconds. After that the missing log reads as an empty string and the comparison
        // fails.
        for (int i = 0; i < 500 && !std::filesystem::exists(log); i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(log);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(openedWith("/doc/", "help page.html"), "/doc/help page.html\n");
    EXPECT_EQ(openedWith("a;b $(rm -rf x)", nullptr), "a;b $(rm -rf x)\n");
    // A leading dash would be taken for an option, so the name is expected with "./" in front.
    EXPECT_EQ(openedWith("--version", ""), "./--version\n");
    EXPECT_EQ(axExecBrowser("", "x"), 0);
    setenv("PATH", saved_path.c_str(), 1);
}

} // namespace
