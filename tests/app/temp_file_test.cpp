// Temporary names of edit results and peak files, the temporary folder and
// backup names.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/wave/engine_state.h"
#include "app/wave/temp_file.h"
#include "app/wave/wave_rec.h"
#include "base/file.h"
#include "base/folders.h"
#include "base/memory.h"
#include "tests/base/temp_home.h"

namespace {

// GoogleTest builds a new fixture object for each test, so a folder set in one test's state does
// not carry over into the next.
class TempFileTest : public ::testing::Test {
protected:
    TempHome home;
    OvWaveStateRec state{};
    void SetUp() override { ovInitWaveStateRec(&state); }
};

// Failure is folded into the returned string as a "failed:" prefix, so the helper can be used
// inside comparisons and worker threads. A successful call also leaves the named file on disk,
// which several tests rely on.
std::string nextName(OvWaveStateRec *state, const char *extension = nullptr)
{
    char name[OV_TEMP_NAME_SIZE];
    if (ovGetTempFile(state, extension, name) != 1) return std::string("failed:") + name;
    return name;
}

// The counter after "orvane<pid>_".
long counterOf(const std::string &name)
{
    // The last match is taken, so the same text in a folder name does not mislead the search.
    // std::stol stops at the dot, so a name ending in "_7.ad" gives 7, and a name without the mark
    // gives -1.
    const std::string mark = "orvane" + std::to_string(getpid()) + "_";
    size_t at = name.rfind(mark);
    if (at == std::string::npos) return -1;
    return std::stol(name.substr(at + mark.size()));
}

// ASSERT_NE returns only from this helper, so a failed open is recorded but the calling test
// carries on.
void touch(const std::string &path)
{
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
}

TEST_F(TempFileTest, NamesFollowTheFormatAndTheCounterRisesByOne)
{
    const std::string folder = home / "work";
    ASSERT_EQ(ovSetTempDir(&state, folder.c_str()), 1);
    EXPECT_EQ(std::string(state.temp_dir), folder + "/");
    EXPECT_TRUE(axIsDir(folder.c_str()));

    const std::string first = nextName(&state);
    const std::string second = nextName(&state, ".axk");
    // The expected names are built from the counter of the first one, so no starting value is
    // assumed. If first holds 4, second must hold 5, although its extension differs.
    const std::string prefix = folder + "/orvane" + std::to_string(getpid()) + "_";
    EXPECT_EQ(first, prefix + std::to_string(counterOf(first)) + ".ad");
    EXPECT_EQ(second, prefix + std::to_string(counterOf(first) + 1) + ".axk");
}

TEST_F(TempFileTest, TheNamedFileIsCreatedPrivateAndEmpty)
{
    ASSERT_EQ(ovSetTempDir(&state, (home / "work").c_str()), 1);
    const std::string name = nextName(&state);
    struct stat info;
    // lstat does not follow links, so a symbolic link at this name would fail the regular file
    // check.
    ASSERT_EQ(lstat(name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
}

// A name already taken (by a file or a planted link) is skipped, and
// whatever a link points to stays untouched.
TEST_F(TempFileTest, ATakenNameIsSkippedAndALinkIsNeverFollowed)
{
    const std::string folder = home / "work";
    ASSERT_EQ(ovSetTempDir(&state, folder.c_str()), 1);
    const std::string probe = nextName(&state);
    const long next = counterOf(probe) + 1;
    const std::string prefix = folder + "/orvane" + std::to_string(getpid()) + "_";
    const std::string victim = home / "victim";
    std::ofstream(victim) << "keep";
    // With a probe counter of 7, the link takes 8 and the plain file takes 9, so the next name
    // must carry 10.
    ASSERT_EQ(symlink(victim.c_str(), (prefix + std::to_string(next) + ".ad").c_str()), 0);
    touch(prefix + std::to_string(next + 1) + ".ad");

    EXPECT_EQ(nextName(&state), prefix + std::to_string(next + 2) + ".ad");
    std::string kept;
    std::ifstream(victim) >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(TempFileTest, NamesAreUniqueUnderEightThreads)
{
    ASSERT_EQ(ovSetTempDir(&state, (home / "work").c_str()), 1);
    constexpr int kThreads = 8;
    constexpr int kNames = 200;
    std::vector<std::vector<std::string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // t is captured by value because the loop goes on changing it. Each thread appends only to
        // its own inner vector, and the outer one is already full size, so the lists need no lock
        // and only state is contended.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kNames; i++) names[t].push_back(nextName(&state));
        });
    }
    for (std::thread &thread : threads) thread.join();
    std::set<std::string> all;
    for (const auto &list : names) {
        for (const std::string &name : list) {
            EXPECT_EQ(name.rfind("failed:", 0), std::string::npos);
            all.insert(name);
        }
    }
    // The set drops duplicates, so a single repeated name would bring the size below 8 * 200 =
    // 1600.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kNames));
    for (const std::string &name : all) ASSERT_TRUE(axIsFile(name.c_str())) << name;
}

TEST_F(TempFileTest, WithoutAFolderNamesGoToThePrivateFolderNotTheCurrentOne)
{
    ASSERT_EQ(state.temp_dir[0], '\0');
    const std::string name = nextName(&state);
    const std::string private_folder = axGetApplicationTempDir();
    ASSERT_FALSE(private_folder.empty());
    EXPECT_EQ(name.rfind(private_folder + "/orvane", 0), 0u) << name;
    // A slash at position 0 means the path is absolute and does not depend on the current
    // directory.
    EXPECT_EQ(name.find('/'), 0u);
}

TEST_F(TempFileTest, AnOverLongNameFailsInsteadOfBeingCut)
{
    // 249 characters of folder and separator leave room for no name.
    std::string deep = home.path();
    while (deep.size() < 260) deep += "/abcdefgh";
    // The path is cut to 248 characters, and the separator added by ovSetTempDir brings it to the
    // 249 checked below.
    deep.resize(248);
    std::filesystem::create_directories(deep);
    ASSERT_EQ(ovSetTempDir(&state, deep.c_str()), 1);
    ASSERT_EQ(strlen(state.temp_dir), 249u) << state.temp_dir;
    char name[OV_TEMP_NAME_SIZE];
    // Old text is put in the buffer so that the empty string afterwards proves the failed call
    // cleared it.
    strcpy(name, "stale");
    EXPECT_EQ(ovGetTempFile(&state, nullptr, name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(TempFileTest, AnUnusableFolderFallsBackToThePrivateFolder)
{
    const std::string file = home / "plain";
    touch(file);
    const std::string private_folder = std::string(axGetApplicationTempDir()) + "/";
    struct Case {
        const char *name;
        std::string path;
    };
    const Case cases[] = {
        {"a file, not a folder", file},
        {"an empty path", ""},
        {"a folder name that does not fit", "/" + std::string(300, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the field keeps a case from passing on the value left by the one before. The
        // fallback still counts as success, so the call returns 1.
        state.temp_dir[0] = '\0';
        EXPECT_EQ(ovSetTempDir(&state, c.path.c_str()), 1);
        EXPECT_EQ(std::string(state.temp_dir), private_folder);
    }
}

TEST_F(TempFileTest, BackupNamesGrowTildesUntilFree)
{
    const std::string file = home / "song.wav";
    touch(file);
    touch(file + "~");
    char *backup = ovMakeBackupFile(file.c_str());
    ASSERT_NE(backup, nullptr);
    // "song.wav~" is already taken, so a second tilde is added. The file is moved rather than
    // copied, which is why the original path must be gone afterwards.
    EXPECT_EQ(std::string(backup), file + "~~");
    EXPECT_FALSE(axExist(file.c_str()));
    EXPECT_TRUE(axIsFile(backup));
    // The caller owns the returned name and releases it with axFree.
    axFree(backup);
    // The source was moved away above, so there is nothing left to back up. The next call passes a
    // folder, which is refused with a null result too.
    EXPECT_EQ(ovMakeBackupFile(file.c_str()), nullptr);
    EXPECT_EQ(ovMakeBackupFile(home.path().c_str()), nullptr);
}

TEST_F(TempFileTest, RemovingThePeakFileForgetsIt)
{
    ASSERT_EQ(ovSetTempDir(&state, (home / "work").c_str()), 1);
    OvWaveRec *wave = ovInitWave(&state, nullptr, "/a.wav", "input_wav", "", 16, 1, 1, 8000.0, 1, 0);
    const std::string peak = nextName(&state, OV_PEAK_FILE_EXTENSION);
    // The record gets its own heap copy, not a pointer into the local string.
    wave->peak_filename = xaxStrClone(peak.c_str());
    wave->peak_length = 1000;
    wave->peak_thin_length = 512;
    EXPECT_EQ(ovRemovePeakFile(wave), 1);
    EXPECT_FALSE(axExist(peak.c_str()));
    EXPECT_EQ(wave->peak_filename, nullptr);
    EXPECT_EQ(wave->peak_length, 0);
    // The thin length goes back to 256, not to zero. Starting from 512 makes that reset visible.
    EXPECT_EQ(wave->peak_thin_length, 256);
    ovFreeWave(wave, 1);
}

} // namespace
