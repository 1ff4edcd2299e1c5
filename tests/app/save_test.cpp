// Saving: the user's file is replaced only by a complete new file (a
// temporary file beside it, synced and renamed), never left half written,
// whatever fails or kills the saving process; Save As onto the same file in
// another format writes it; versions that still read the overwritten file
// keep reading its old content.

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/wave/safe_save.h"
#include "app/wave/temp_file.h"
#include "base/file.h"
#include "base/memory.h"
#include "base/replace_file.h"
#include "tests/app/edit_harness.h"

namespace {

namespace fs = std::filesystem;

// The whole file in one read (the byte-wise helper is slow for megabytes).
std::vector<unsigned char> wholeFile(const std::string &path)
{
    std::vector<unsigned char> bytes;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return bytes;
    fseek(fp, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(ftell(fp)));
    fseek(fp, 0, SEEK_SET);
    if (fread(bytes.data(), 1, bytes.size(), fp) != bytes.size()) bytes.clear();
    fclose(fp);
    return bytes;
}

int fail_step = 0;
int failAt(int step) { return step == fail_step ? EIO : 0; }

class SaveTest : public EditHarness {
protected:
    void TearDown() override
    {
        ovSetSaveFaultHook(nullptr);
        EditHarness::TearDown();
    }
    std::string copyFixture(const std::string &name, const std::string &as)
    {
        const std::string path = input(as);
        fs::copy_file(appFixture(name), path, fs::copy_options::overwrite_existing);
        return path;
    }
    // Names in the folder other than the given ones: leftovers of a save.
    std::vector<std::string> strayFiles(const std::string &folder, const std::vector<std::string> &known)
    {
        std::vector<std::string> stray;
        for (const auto &entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) stray.push_back(name);
        }
        return stray;
    }
};

TEST_F(SaveTest, SavingWritesTheFileAndTheVersionBecomesTheUsersFile)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovDeleteWave(wave, 10, 7);
    ASSERT_NE(version, nullptr);
    version->song_info.info_mask = AX_SONG_TITLE_MASK;
    strcpy(version->song_info.title, "edited");
    const std::string target = input("saved.wav");
    ASSERT_EQ(ovWriteWave(target.c_str(), nullptr, nullptr, version, 0), 1);
    EXPECT_EQ(version->orig_flag, 1);
    EXPECT_EQ(version->modified, 0);
    EXPECT_EQ(wave->modified, 1);
    EXPECT_STREQ(version->filename, target.c_str());
    EXPECT_STREQ(version->core->orig_filename, target.c_str());
    EXPECT_EQ(versionSamples<int16_t>(version), fixtureSamples<int16_t>("edit_delete_mid.raw"));
    OvWaveRec *reopened = open(target);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(reopened), fixtureSamples<int16_t>("edit_delete_mid.raw"));
    EXPECT_STREQ(reopened->song_info.title, "edited");
    EXPECT_TRUE(strayFiles(home.path(), {"saved.wav", ".cache", ".config"}).empty());
}

TEST_F(SaveTest, TagsOfTheEditedVersionGoWithTheNewVersion)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    wave->song_info.info_mask = AX_SONG_ARTIST_MASK;
    strcpy(wave->song_info.artist, "someone");
    OvWaveRec *version = ovEraseWave(wave, 0, 3);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version->song_info.artist, "someone");
    strcpy(version->song_info.artist, "changed");
    EXPECT_STREQ(wave->song_info.artist, "someone");
}

// A tag longer than its field opens cut, and the document knows which: its
// versions carry that set with the tags, until a save writes the cut text,
// which then is the file's own.
TEST_F(SaveTest, TagsCutAtTheOpenAreKnownUntilASaveWritesThem)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    std::string long_title, kept;
    for (int i = 0; i < 43; i++) long_title += "音";
    kept = long_title.substr(0, 42 * 3);
    const std::string path = input("long.flac");
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i sine=duration=0.1 -ar 8000 "
                                "-metadata 'title=" +
                                long_title + "' -metadata artist=Someone '" + path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->song_info_cut_mask, static_cast<uint32_t>(AX_SONG_TITLE_MASK));
    EXPECT_EQ(std::string(wave->song_info.title), kept);
    OvWaveRec *version = ovEraseWave(wave, 0, 3);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->song_info_cut_mask, static_cast<uint32_t>(AX_SONG_TITLE_MASK));

    const std::string saved = input("saved.flac");
    ASSERT_EQ(ovWriteWave(saved.c_str(), nullptr, nullptr, version, 0), 1);
    EXPECT_EQ(version->song_info_cut_mask, 0u);
    EXPECT_EQ(std::string(version->song_info.title), kept);
    EXPECT_EQ(wave->song_info_cut_mask, static_cast<uint32_t>(AX_SONG_TITLE_MASK));
    OvWaveRec *reopened = open(saved);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->song_info_cut_mask, 0u);
    EXPECT_EQ(std::string(reopened->song_info.title), kept);

    OvWaveRec *plain = openFixture("edit_stereo16.wav");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->song_info_cut_mask, 0u);
}

TEST_F(SaveTest, SaveAsOntoTheSameFileInAnotherFormatWritesIt)
{
    const std::string path = copyFixture("edit_stereo16.wav", "same.wav");
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    // Same file, same format: nothing to write.
    const auto before = fs::last_write_time(path);
    ASSERT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, wave, 0), 1);
    EXPECT_EQ(fs::last_write_time(path), before);
    // Same file, raw samples: the file is rewritten.
    ASSERT_EQ(ovWriteWave(path.c_str(), "output_raw", "little", wave, 0), 1);
    std::vector<int16_t> stored(fs::file_size(path) / 2);
    std::vector<unsigned char> bytes = fileBytes(path);
    memcpy(stored.data(), bytes.data(), bytes.size());
    EXPECT_EQ(stored.size(), 100u);
    EXPECT_EQ(wave->samp_bit, 16);
    EXPECT_NE(strstr(wave->plugin_name, "input_raw"), nullptr);
    EXPECT_EQ(versionSamples<int16_t>(wave), stored);
}

TEST_F(SaveTest, AnOlderVersionReadingTheOverwrittenFileKeepsItsSamples)
{
    const std::string path = copyFixture("edit_stereo16.wav", "doc.wav");
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> original = versionSamples<int16_t>(wave);
    OvWaveRec *version = ovDeleteWave(wave, 0, 20);
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, version, 0), 1);
    EXPECT_EQ(version->total_length, 30);
    EXPECT_NE(std::string(wave->filename), path);
    EXPECT_EQ(wave->orig_flag, 0);
    EXPECT_EQ(wave->modified, 1);
    EXPECT_EQ(versionSamples<int16_t>(wave), original);
    // Undo to it and edit again: it still reads as before.
    OvWaveRec *again = ovAmplifyWave(wave, 0, 0, 1.0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(again), original);
}

// The steps of a save a test can make fail: the engine's own (1 the
// writer's close, 2 before the sync, 3 before the rename) and the safe
// writer's sync, close and rename themselves.
struct SaveFault {
    int engine_step;
    AxReplaceStep writer_step;
};
const SaveFault save_faults[] = {{1, AX_REPLACE_SYNC}, {2, AX_REPLACE_SYNC},  {3, AX_REPLACE_SYNC},
                                 {0, AX_REPLACE_SYNC}, {0, AX_REPLACE_CLOSE}, {0, AX_REPLACE_RENAME}};

void armSaveFault(const SaveFault &fault)
{
    fail_step = fault.engine_step;
    ovSetSaveFaultHook(failAt);
    if (fault.engine_step == 0) axSetReplaceFileStepFailure(fault.writer_step, EIO);
}

void disarmSaveFaults()
{
    ovSetSaveFaultHook(nullptr);
    axSetReplaceFileStepFailure(AX_REPLACE_SYNC, 0);
}

TEST_F(SaveTest, AFailureAtAnyStepLeavesTheUsersFileAndReportsTheError)
{
    for (const SaveFault &fault : save_faults) {
        SCOPED_TRACE(testing::Message()
                     << "engine step " << fault.engine_step << ", writer step " << fault.writer_step);
        editReports().clear();
        const std::string path = copyFixture("edit_stereo16.wav", "keep.wav");
        const std::vector<unsigned char> before = fileBytes(path);
        OvWaveRec *wave = open(path);
        ASSERT_NE(wave, nullptr);
        OvWaveRec *version = ovEraseWave(wave, 0, 0);
        ASSERT_NE(version, nullptr);
        armSaveFault(fault);
        EXPECT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, version, 0), 0);
        disarmSaveFaults();
        EXPECT_EQ(fileBytes(path), before);
        ASSERT_EQ(editReports().errors.size(), 1u);
        EXPECT_EQ(editReports().errors[0], OV_ERROR_WRITE_FILE);
        EXPECT_EQ(version->core->process_errno, EIO);
        EXPECT_EQ(version->orig_flag, 0);
        EXPECT_EQ(versionSamples<int16_t>(wave).size(), 100u);
        EXPECT_TRUE(strayFiles(home.path(), {"keep.wav", ".cache", ".config"}).empty());
    }
}

// A version whose file gives out before its length (cut short by a full
// disk or another program) cannot be saved whole: the save fails and the
// user's file stays; an edit of it yields no version either.
TEST_F(SaveTest, AVersionWhoseFileEndsEarlyIsNotSavedOverTheUsersFile)
{
    const std::string path = copyFixture("edit_stereo16.wav", "whole.wav");
    const std::vector<unsigned char> before = fileBytes(path);
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovAmplifyWave(wave, 0, 0, 0.5);
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(truncate(version->filename, 60 * 2), 0);
    EXPECT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, version, 0), 0);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(version->orig_flag, 0);
    EXPECT_TRUE(strayFiles(home.path(), {"whole.wav", ".cache", ".config"}).empty());
    // Each reads past the cut: the whole file, a crop to the end, a pause
    // before the rest.
    const int64_t kEdits[][2] = {{OV_EDIT_AMPLIFY, 4}, {OV_EDIT_CROP, 0}, {OV_EDIT_INSERT_PAUSE, 4}};
    for (const auto &edit : kEdits) {
        SCOPED_TRACE(edit[0]);
        EXPECT_EQ(ovEditWaveRegion(version, static_cast<int>(edit[0]), 0, edit[1], nullptr, 1.0), nullptr);
        EXPECT_EQ(version->prev, nullptr);
    }
}

// The copy that keeps an overwritten file for older versions runs without
// progress reports and is never cut short by a stop: a stop asked for while
// it runs must not leave those versions reading part of their samples.
TEST_F(SaveTest, TheBackupCopyForOlderVersionsIsWholeEvenWhenAStopWasAsked)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    char copy[OV_TEMP_NAME_SIZE];
    ASSERT_EQ(ovGetTempFile(&state, OV_TEMP_FILE_EXTENSION, copy), 1);
    // The document's process flag is clear, as after a stop.
    ASSERT_EQ(wave->core->process_flag, 0);
    int overflow = 0;
    ASSERT_EQ(ovWriteWaveRegion(copy, "output_raw", "raw", nullptr, 0, wave, OV_EDIT_COPY_ALL, 0, 0.0, 0,
                                nullptr, nullptr, &overflow, 0, 0, 0, nullptr, nullptr),
              1);
    std::vector<int16_t> stored(fs::file_size(copy) / 2);
    std::vector<unsigned char> bytes = fileBytes(copy);
    memcpy(stored.data(), bytes.data(), bytes.size());
    EXPECT_EQ(stored, versionSamples<int16_t>(wave));
    remove(copy);
}

TEST_F(SaveTest, SavingThroughALinkReplacesTheFileItNamesAndKeepsItsMode)
{
    const std::string path = copyFixture("edit_stereo16.wav", "real.wav");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    const std::string link = input("link.wav");
    fs::create_symlink(path, link);
    OvWaveRec *wave = open(link);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovDeleteWave(wave, 10, 7);
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(ovWriteWave(link.c_str(), nullptr, nullptr, version, 0), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    OvWaveRec *reopened = open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(reopened), fixtureSamples<int16_t>("edit_delete_mid.raw"));
    EXPECT_TRUE(strayFiles(home.path(), {"real.wav", "link.wav", ".cache", ".config"}).empty());
}

// A named output (an extract, an edit into a file) may replace the very
// file the document's versions read, the edited one among them: they keep
// reading what they held, as they do when a save replaces it.
TEST_F(SaveTest, ANamedOutputOverTheDocumentsOwnFileLeavesItsVersionsTheirSamples)
{
    const std::string path = copyFixture("edit_stereo16.wav", "own.wav");
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    const std::vector<int16_t> original = versionSamples<int16_t>(wave);
    OvWaveRec *extract = ovExtractWaveFile(wave, 10, 20, path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(extract, nullptr);
    chains.push_back(extract);
    EXPECT_EQ(versionSamples<int16_t>(extract).size(), 40u);
    EXPECT_EQ(versionSamples<int16_t>(wave), original);
    EXPECT_EQ(wave->orig_flag, 0);
    EXPECT_EQ(wave->modified, 1);

    // An edit into the file an older version reads.
    const std::string second_path = copyFixture("edit_stereo16.wav", "second.wav");
    OvWaveRec *doc = open(second_path);
    ASSERT_NE(doc, nullptr);
    const std::vector<int16_t> doc_samples = versionSamples<int16_t>(doc);
    OvWaveRec *amplified = ovAmplifyWave(doc, 0, 0, 0.5);
    ASSERT_NE(amplified, nullptr);
    EXPECT_NE(editWave(amplified, OV_EDIT_ERASE, 0, 0, 4, nullptr, second_path.c_str(), nullptr, 0, 0, 0,
                       nullptr, nullptr, 0, nullptr),
              nullptr);
    EXPECT_EQ(versionSamples<int16_t>(doc), doc_samples);
}

// An extract of an edited version (whose samples are in the engine's raw
// scratch file) to a named sound file is written in the file's format, as
// one of the version it came from.
TEST_F(SaveTest, AnExtractOfAnEditedVersionWritesTheNamedFilesFormat)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovAmplifyWave(wave, 0, 0, 0.5);
    ASSERT_NE(version, nullptr);
    const std::string path = input("part.wav");
    OvWaveRec *extract = ovExtractWaveFile(version, 10, 20, path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(extract, nullptr) << (editReports().errors.empty() ? 0 : editReports().errors[0]);
    chains.push_back(extract);
    const std::vector<int16_t> all = versionSamples<int16_t>(version);
    OvWaveRec *reopened = open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(reopened), std::vector<int16_t>(all.begin() + 20, all.begin() + 60));
}

TEST_F(SaveTest, AnExtractToANamedFileReplacesItWholeOrNotAtAll)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    const std::string path = copyFixture("edit_src_stereo16.wav", "named.wav");
    const std::vector<unsigned char> before = fileBytes(path);
    for (const SaveFault &fault : save_faults) {
        SCOPED_TRACE(testing::Message()
                     << "engine step " << fault.engine_step << ", writer step " << fault.writer_step);
        editReports().clear();
        armSaveFault(fault);
        EXPECT_EQ(ovExtractWaveFile(wave, 10, 20, path.c_str(), nullptr, nullptr, nullptr), nullptr);
        disarmSaveFaults();
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_TRUE(strayFiles(home.path(), {"named.wav", ".cache", ".config"}).empty());
        ASSERT_EQ(editReports().errors.size(), 1u);
        EXPECT_EQ(editReports().errors[0], OV_ERROR_WRITE_FILE);
        EXPECT_EQ(wave->core->process_errno, EIO);
    }
    OvWaveRec *extract = ovExtractWaveFile(wave, 10, 20, path.c_str(), nullptr, nullptr, nullptr);
    ASSERT_NE(extract, nullptr);
    chains.push_back(extract);
    EXPECT_NE(extract->core, wave->core);
    EXPECT_STREQ(extract->core->orig_filename, path.c_str());
    OvWaveRec *reopened = open(path);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(reopened), fixtureSamples<int16_t>("edit_crop_mid.raw"));
}

std::string renamed_target;
// What the GUI does with -6: asks for another name, stores it and restarts.
int chooseAnotherName(OvWaveRec *wave, int, int error, int, void *)
{
    recordError(wave, 0, error, 0, nullptr);
    if (error != AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND) return 0;
    ovLockMutex(wave);
    axFree(wave->new_filename);
    wave->new_filename = xaxStrClone(renamed_target.c_str());
    wave->core->restart_flag = 1;
    ovUnlockMutex(wave);
    return 1;
}

TEST_F(SaveTest, ANameNoWriterTakesIsAskedAgainAndTheSaveRunsWithTheNewName)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovEraseWave(wave, 0, 5);
    ASSERT_NE(version, nullptr);
    state.error_func = chooseAnotherName;
    renamed_target = input("renamed.wav");
    const std::string unknown = input("saved.nosuchformat");
    EXPECT_EQ(ovWriteWave(unknown.c_str(), nullptr, nullptr, version, 0), 1);
    EXPECT_FALSE(fs::exists(unknown));
    ASSERT_EQ(editReports().errors.size(), 1u);
    EXPECT_EQ(editReports().errors[0], AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
    EXPECT_STREQ(version->filename, renamed_target.c_str());
    OvWaveRec *reopened = open(renamed_target);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(versionSamples<int16_t>(reopened), versionSamples<int16_t>(version));
}

TEST_F(SaveTest, AFolderWithoutRoomRefusesTheSaveBeforeWriting)
{
    const std::string folder = input("small");
    fs::create_directory(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here; the injected failures cover the write path";
    }
    // Unmounted however the test ends, after the documents on it are freed.
    struct Unmount {
        std::string folder;
        ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    const std::string path = folder + "/doc.wav";
    fs::copy_file(appFixture("edit_stereo16.wav"), path);
    const std::vector<unsigned char> before = fileBytes(path);
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovEraseWave(wave, 0, 0);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, version, 0), 0);
    EXPECT_EQ(fileBytes(path), before);
    ASSERT_EQ(editReports().errors.size(), 1u);
    EXPECT_EQ(editReports().errors[0], OV_ERROR_NO_DISK_SPACE) << strerror(version->core->process_errno);
    EXPECT_TRUE(strayFiles(folder, {"doc.wav"}).empty());
    ovFreeWaveHistory(wave);
    chains.clear();
}

// The room asked of the folder is what the edit writes: for the paste
// family the whole document and the source, whatever the channel argument
// (which travels where other edits pass a length).
TEST_F(SaveTest, AnInsertIntoANamedFileAsksForRoomForTheWholeResult)
{
    const std::string folder = input("small");
    fs::create_directory(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1536k") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    struct Unmount {
        std::string folder;
        ~Unmount() { umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    // 1.6 MB of stereo samples: more than the folder holds.
    const std::string path = input("big.raw");
    writeValues(path, std::vector<int16_t>(800000, 7));
    int error = 0;
    OvWaveRec *wave =
        getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, 2, 1, 8000.0, 1, 0, 0, &error, 0);
    ASSERT_NE(wave, nullptr);
    chains.push_back(wave);
    OvWaveRec *source = openFixture("edit_src_mono16.wav");
    ASSERT_NE(source, nullptr);
    const std::string target = folder + "/out.raw";
    EXPECT_EQ(editWave(wave, OV_EDIT_INSERT, 0, 10, 1, source, target.c_str(), "output_raw", 0, 0, 0, "raw",
                       nullptr, 0, nullptr),
              nullptr);
    ASSERT_EQ(editReports().errors.size(), 1u);
    EXPECT_EQ(editReports().errors[0], OV_ERROR_NO_DISK_SPACE) << strerror(wave->core->process_errno);
    EXPECT_TRUE(strayFiles(folder, {}).empty());
}

TEST_F(SaveTest, AReadOnlyFolderGivesAClearErrorAndAnUntouchedFile)
{
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    const std::string folder = input("locked");
    fs::create_directory(folder);
    const std::string path = folder + "/doc.wav";
    fs::copy_file(appFixture("edit_stereo16.wav"), path);
    OvWaveRec *wave = open(path);
    ASSERT_NE(wave, nullptr);
    OvWaveRec *version = ovEraseWave(wave, 0, 0);
    ASSERT_NE(version, nullptr);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ovWriteWave(path.c_str(), nullptr, nullptr, version, 0), 0);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_EQ(editReports().errors.size(), 1u);
    EXPECT_EQ(editReports().errors[0], OV_ERROR_WRITE_FILE);
    EXPECT_EQ(version->core->process_errno, EACCES);
    EXPECT_EQ(versionSamples<int16_t>(wave).size(), 100u);
}

// Where a saving child stops to be killed, in the order a save passes them.
enum KillPoint { kBegun, kWriting, kWritten, kSyncing, kRenaming, kSaved };
int kill_point = kSaved;
int report_fd = -1;

// In the child: tells the parent where it is and waits there for its kill,
// at the first point at or after the one asked for.
void stopForKill(int reached)
{
    if (reached < kill_point) return;
    const char byte = static_cast<char>(reached);
    if (write(report_fd, &byte, 1) != 1) _exit(2);
    for (;;) pause();
}

// The first report (position 0) comes once the new file is open; later
// ones come while it is written, as often as the progress interval lets
// them (a quick save has none, and stops at the next point instead).
int stopInProgress(OvWaveRec *, int, int64_t position, int, void *)
{
    if (position >= 0) stopForKill(position == 0 ? kBegun : kWriting);
    return 1;
}

int stopAtStep(int step)
{
    stopForKill(step == 1 ? kWritten : step == 2 ? kSyncing : kRenaming);
    return 0;
}

// A child saves a document of a megabyte over the target and is killed
// -9 at each point of the save in turn: the target is the whole old file
// until the rename, then the whole new one. A killed save leaves one new
// file beside the target, which the next save removes.
TEST_F(SaveTest, AKilledSaveLeavesEitherTheOldOrTheNewFile)
{
    const int kPoints = 1 << 18; // 1 MB of stereo 16-bit
    std::vector<int16_t> values(static_cast<size_t>(kPoints) * 2);
    for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>(i * 31);
    const std::string source = input("big.raw");
    writeValues(source, values);
    int error = 0;
    OvWaveRec *wave =
        getWave(&state, nullptr, source.c_str(), "input_raw", "raw", 16, 2, 1, 48000.0, 1, 0, 0, &error, 0);
    ASSERT_NE(wave, nullptr);
    chains.push_back(wave);
    state.process_buffer_length = 8192;
    state.edit_func = nullptr;

    const std::string folder = input("target");
    fs::create_directory(folder);
    const std::string target = folder + "/doc.wav";
    const std::string old_path = input("old.wav");
    ASSERT_EQ(ovWriteWave(old_path.c_str(), nullptr, nullptr, wave, 0), 1);
    const std::vector<unsigned char> new_bytes = wholeFile(old_path);
    // The old file: the same document cut short.
    ASSERT_NE(ovCropWave(wave, 0, 1000), nullptr);
    ASSERT_EQ(ovWriteWave(target.c_str(), nullptr, nullptr, wave->prev, 0), 1);
    const std::vector<unsigned char> old_bytes = wholeFile(target);
    ASSERT_NE(old_bytes, new_bytes);

    // The saves run in children, so that this process's document stays
    // unsaved. The point reached, or -1 when the child never got there.
    auto saveInChild = [&](int point) {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return -1;
        pid_t pid = fork();
        if (pid == 0) {
            // A child left waiting goes with this process, whatever ends it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(report[0]);
            report_fd = report[1];
            kill_point = point;
            state.edit_func = stopInProgress;
            ovSetSaveFaultHook(stopAtStep);
            if (ovWriteWave(target.c_str(), nullptr, nullptr, wave, 0) != 1) _exit(1);
            stopForKill(kSaved);
        }
        close(report[1]);
        pollfd told = {report[0], POLLIN, 0};
        char reached = -1;
        bool heard = poll(&told, 1, 60000) == 1 && read(report[0], &reached, 1) == 1;
        close(report[0]);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return heard ? static_cast<int>(reached) : -1;
    };
    for (int point = kBegun; point <= kSaved; point++) {
        SCOPED_TRACE(point);
        FILE *fp = fopen(target.c_str(), "wb");
        ASSERT_NE(fp, nullptr);
        fwrite(old_bytes.data(), 1, old_bytes.size(), fp);
        fclose(fp);
        const int reached = saveInChild(point);
        ASSERT_GE(reached, point);
        EXPECT_TRUE(wholeFile(target) == (reached == kSaved ? new_bytes : old_bytes));
        const std::vector<std::string> left = strayFiles(folder, {"doc.wav"});
        ASSERT_EQ(left.size(), reached == kSaved ? 0u : 1u);
        for (const std::string &name : left) EXPECT_EQ(name.rfind(".doc.wav.", 0), 0u) << name;
        // The next save completes and leaves nothing beside the file.
        ASSERT_EQ(saveInChild(kSaved), kSaved);
        EXPECT_TRUE(wholeFile(target) == new_bytes);
        EXPECT_TRUE(strayFiles(folder, {"doc.wav"}).empty());
    }
}

} // namespace
