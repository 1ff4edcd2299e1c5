/*
 * Checks how a program's settings are built from defaults, a setup file and the command line, and
 * how they are written back at exit. A test writes a setup file if it needs one, calls start with
 * the command-line words, then reads the global records ovConfig and ovWaveState; some tests go on
 * to ovDeriveSettings, which works out the values the program runs with. Exits are recorded by the
 * harness instead of ending the process, so a test can go on after one. The records are globals
 * shared by all the tests, so loops over cases reset them before each start and run the exit
 * callbacks after it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "base/exit.h"
#include "base/folders.h"
#include "settings_harness.h"

namespace {

std::string fixture(const char *name) { return readWholeFile(std::string(AX_FIXTURE_DIR) + "/app/" + name); }

TEST_F(SettingsHarness, HelpPrintsTheWholeUsageTextAndEndsWithoutSaving)
{
    start({"-h"});
    EXPECT_EQ(printed(), fixture("usage.txt"));
    // Asking for help ends with status 1, the same as an unknown flag, and the exit is requested
    // exactly once.
    EXPECT_EQ(settingsExitStatuses(), std::vector<int>{1});
    EXPECT_FALSE(std::filesystem::exists(setupPath()));
}

TEST_F(SettingsHarness, CleanStartSavesEverySetupKeyWithItsDefault)
{
    start({});
    // An exit during the start would make the saved file meaningless, so the test stops here
    // rather than comparing it.
    ASSERT_TRUE(settingsExitStatuses().empty());
    // The setup file is compared only after this exit, because saving belongs to the exit and not
    // to the start.
    axExit(0);
    EXPECT_EQ(readWholeFile(setupPath()), fixture("setup_defaults.txt"));
}

TEST_F(SettingsHarness, SetupFileOverDefaultsCommandLineOverBoth)
{
    // The rows cover both records: window_width belongs to ovConfig, label_format to ovWaveState.
    // The last row names an unknown key, and the rows before it must still take effect.
    writeSetup("window_width 1000\n"
               "window_height 300\n"
               "wave_fg green\n"
               "label_format 5\n"
               "cqt_min_freq 55.0\n"
               "sbl_naming_rule 4\n"
               "sbl_index_from_1st True\n"
               "no_such_key 7\n");
    // Only window_width and wave_fg are given in both places, so they show which source wins: 1200
    // beats 1000 and navy beats green.
    start({"-width", "1200", "-wavefg", "navy", "-rf", "2"});
    EXPECT_EQ(ovConfig.window_width, 1200); // command line over the setup file
    EXPECT_EQ(ovConfig.window_height, 300); // setup file over the default
    EXPECT_EQ(ovConfig.freq_width, 400);    // default
    EXPECT_STREQ(ovConfig.wave_fg, "navy");
    EXPECT_EQ(ovWaveState.label_format, 5); // engine-state rows read too
    EXPECT_EQ(ovWaveState.region_label_format, 2);
    EXPECT_DOUBLE_EQ(ovWaveState.cqt_min_freq, 55.0);
    EXPECT_EQ(ovWaveState.cqt_bins_per_octave, 48); // no default: initial value stands
    EXPECT_EQ(ovConfig.sbl_naming_rule, 4);         // two separate fields
    // The word True in the setup file is read into an int field as 1.
    EXPECT_EQ(ovConfig.sbl_index_from_1st, 1);
}

TEST_F(SettingsHarness, SettingsChangedAtRunTimeReachTheSetupFile)
{
    writeSetup("time_format 1\n");
    start({});
    ovConfig.time_format = 2;
    ovWaveState.use_thread = 0;
    axExit(0);
    std::string saved = readWholeFile(setupPath());
    // The newline on each side ties the match to a whole row, so a longer key ending in
    // time_format, or a value such as 20, cannot pass for it.
    EXPECT_NE(saved.find("\ntime_format 2\n"), std::string::npos);
    EXPECT_NE(saved.find("\nuse_thread False\n"), std::string::npos);
}

// The minus form flips the current value instead of setting it: from 0, one -useplay gives 1 and a
// second gives 0 again. The plus form does not flip, so 0 stays 0.
TEST_F(SettingsHarness, BooleanFlagToggles)
{
    const struct {
        std::vector<std::string> words;
        int use_play;
    } cases[] = {
        {{}, 0},
        {{"-useplay"}, 1},
        {{"-useplay", "-useplay"}, 0},
        {{"+useplay"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words.size());
        // The flag acts on the value it finds, so a 1 left over from the previous case must not
        // reach this one.
        ovResetOptionVariables();
        start(c.words);
        EXPECT_EQ(ovConfig.use_play, c.use_play);
        axCallExitCallbacks();
    }
}

TEST_F(SettingsHarness, LabelFileAndRegionFlagAreNotFilesAndAreNeverSaved)
{
    // -label takes the next word as its value, while -reg takes none, so a.wav right after it must
    // still count as a file.
    start({"-label", "marks.txt", "-reg", "a.wav", "b.wav"});
    EXPECT_STREQ(ovLabelFile, "marks.txt");
    EXPECT_EQ(ovRegionLabelFlag, 1);
    std::vector<std::string> files;
    // Each call hands out the next file and nullptr marks the end. Only the last path component is
    // compared, so the folder part does not matter.
    for (char *file = axGetFile(options); file != nullptr; file = axGetFile(options)) {
        files.push_back(std::filesystem::path(file).filename().string());
    }
    EXPECT_EQ(files, (std::vector<std::string>{"a.wav", "b.wav"}));
    axExit(0);
    std::string saved = readWholeFile(setupPath());
    EXPECT_EQ(saved.find("marks.txt"), std::string::npos);
}

TEST_F(SettingsHarness, DisplayRangeAndDebugLevelComeFromTheCommandLine)
{
    start({"-offset", "1.5", "-length", "2.25", "-debug", "40"});
    EXPECT_DOUBLE_EQ(ovDisplayOffset, 1.5);
    EXPECT_DOUBLE_EQ(ovDisplayLength, 2.25);
    EXPECT_EQ(ovDebugLevel, 40);
}

TEST_F(SettingsHarness, OverLongValueOnTheCommandLineIsCut)
{
    // 300 characters go in and the first 191 are kept. The cut is not an error, so no exit may be
    // recorded.
    std::string long_command(300, 'x');
    start({"-play", long_command});
    EXPECT_TRUE(settingsExitStatuses().empty());
    EXPECT_EQ(std::string(ovConfig.play_command), std::string(191, 'x'));
}

TEST_F(SettingsHarness, OverLongValueInTheSetupFileIsCutAndItsLineKept)
{
    // The value is 251 characters long, a slash and 250 letters, and the setting keeps the slash
    // and 190 letters, 191 in all. The wave_bg row behind it shows that the rest of the long line
    // is not taken for another row.
    std::string line = "temp_dir /" + std::string(250, 't');
    writeSetup(line + "\nwave_bg yellow\n");
    start({});
    EXPECT_EQ(std::string(ovConfig.temp_dir), "/" + std::string(190, 't'));
    EXPECT_STREQ(ovConfig.wave_bg, "yellow");
    axExit(0);
    // The save writes the line as it was read, not the shortened setting, so the user's full value
    // survives a run that could not hold it.
    EXPECT_NE(readWholeFile(setupPath()).find(line + "\n"), std::string::npos);
}

TEST_F(SettingsHarness, UnknownFlagEndsWithTheUsage)
{
    start({"-nosuchflag"});
    EXPECT_NE(errors().find("Unknown option -nosuchflag"), std::string::npos);
    EXPECT_EQ(settingsExitStatuses(), std::vector<int>{1});
}

// One start with its setup text and command-line words, followed by the values expected in
// ovConfig after the settings are derived.
struct DerivedCase {
    const char *name;
    const char *setup;
    std::vector<std::string> words;
    const char *raw_file_format;
    double raw_samp_freq;
    int raw_num_channel;
    int raw_samp_bit;
    // Becomes 1 when the command line gives any one of format, rate, channels or bits. The same
    // values from the setup file leave it 0, and so does a rate of 0, which counts as not given.
    int raw_format_given;
    // Held to the range 0 to 3: 7 becomes 3, -2 becomes 0 and 1 stays.
    int time_format;
    // Both a keyword (cepstrum, 2050) and a display name (Group Delay, 1025) are accepted. An
    // empty or unknown name falls back to 129, the code of the default. The backslash in the setup
    // text keeps the space inside the value.
    int analysis_type_code;
    // Names are matched with their case, so HAMMING is unknown and gives the fallback 1. Rectangle
    // has the valid code 0, so 0 cannot be used to mean that no window was found.
    int window_type_code;
};

TEST_F(SettingsHarness, DerivedSettings)
{
    const DerivedCase cases[] = {
        {"defaults", "", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"format alone given", "", {"-F", "big"}, "big", 8000.0, 1, 16, 1, 3, 129, 1},
        {"rate alone given", "", {"-f", "44100"}, "raw", 44100.0, 1, 16, 1, 3, 129, 1},
        {"channels given", "", {"-c", "2"}, "raw", 8000.0, 2, 16, 1, 3, 129, 1},
        {"bits given", "", {"-b", "24"}, "raw", 8000.0, 1, 24, 1, 3, 129, 1},
        {"zero rate is not given", "", {"-f", "0"}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"fallbacks from the setup file",
         "samp_freq 48000.0\nnum_channel 2\nbits_per_sample 8\nfile_format little\n",
         {},
         "little",
         48000.0,
         2,
         8,
         0,
         3,
         129,
         1},
        {"empty file format becomes raw", "file_format \"\"\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"time format above 3", "", {"-tf", "7"}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"time format kept", "", {"-tf", "1"}, "raw", 8000.0, 1, 16, 0, 1, 129, 1},
        {"negative time format", "", {"-tf", "-2"}, "raw", 8000.0, 1, 16, 0, 0, 129, 1},
        {"analysis keyword", "analysis_type cepstrum\n", {}, "raw", 8000.0, 1, 16, 0, 3, 2050, 1},
        {"analysis display name", "analysis_type Group\\ Delay\n", {}, "raw", 8000.0, 1, 16, 0, 3, 1025, 1},
        {"unknown analysis", "analysis_type nonsense\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"empty analysis", "analysis_type \"\"\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
        {"window keyword", "window_type blackman\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 3},
        {"rectangle is code 0", "window_type Rectangle\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 0},
        {"unknown window", "window_type HAMMING\n", {}, "raw", 8000.0, 1, 16, 0, 3, 129, 1},
    };
    for (const DerivedCase &c : cases) {
        SCOPED_TRACE(c.name);
        ovResetOptionVariables();
        // Written even when the text is empty, so that rows of the previous case do not feed this
        // one.
        writeSetup(c.setup);
        startAndDerive(c.words);
        EXPECT_STREQ(ovConfig.raw_file_format, c.raw_file_format);
        EXPECT_DOUBLE_EQ(ovConfig.raw_samp_freq, c.raw_samp_freq);
        EXPECT_EQ(ovConfig.raw_num_channel, c.raw_num_channel);
        EXPECT_EQ(ovConfig.raw_samp_bit, c.raw_samp_bit);
        EXPECT_EQ(ovConfig.raw_format_given, c.raw_format_given);
        EXPECT_EQ(ovConfig.time_format, c.time_format);
        EXPECT_EQ(ovConfig.analysis_type_code, c.analysis_type_code);
        EXPECT_EQ(ovConfig.window_type_code, c.window_type_code);
        // Holds in the case that sets an empty file format too: the derivation replaces the empty
        // text.
        EXPECT_STRNE(ovConfig.file_format, "");
        EXPECT_EQ(ovConfig.use_lowlevel_thread, 1);
        axCallExitCallbacks();
    }
}

TEST_F(SettingsHarness, DerivedEngineState)
{
    const struct {
        const char *name;
        std::vector<std::string> words;
        // Both an input and an expectation: it is handed to startAndDerive and must arrive
        // unchanged in the engine state.
        int thread_safe;
        // Drops to 0 only when a play command is given and -useplay forces it. Either one alone
        // leaves playback with the device.
        int play_by_device;
        int audio_buffer_size;
    } cases[] = {
        {"defaults", {}, 1, 1, 1024},
        {"no toolkit threads", {}, 0, 1, 1024},
        {"play command alone", {"-play", "aplay %s"}, 1, 1, 1024},
        {"play command forced", {"-play", "aplay %s", "-useplay"}, 1, 0, 1024},
        {"forced without command", {"-useplay"}, 1, 1, 1024},
        {"buffer size", {"-buf", "4096"}, 1, 1, 4096},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ovResetOptionVariables();
        startAndDerive(c.words, c.thread_safe);
        EXPECT_EQ(ovWaveState.thread_safe, c.thread_safe);
        EXPECT_EQ(ovWaveState.play_by_device, c.play_by_device);
        EXPECT_EQ(ovWaveState.audio_buffer_size, c.audio_buffer_size);
        axCallExitCallbacks();
    }
}

TEST_F(SettingsHarness, TemporaryFolderFromTheSettingsOrThePrivateOne)
{
    // An ordinary file at a path later given to -temp, which therefore cannot become a folder.
    std::ofstream(home / "a_file") << "x";
    const std::string private_folder = std::string(axGetApplicationTempDir()) + "/";
    const struct {
        const char *name;
        std::vector<std::string> words;
        // The derived path ends in exactly one separator: it is added to "work" and not doubled
        // where the word already has it.
        std::string temp_dir;
    } cases[] = {
        {"none given", {}, private_folder},
        {"a new folder", {"-temp", home / "work"}, home / "work/"},
        {"an existing folder with separator", {"-temp", home.path() + "/"}, home.path() + "/"},
        {"a file", {"-temp", home / "a_file"}, private_folder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ovResetOptionVariables();
        start(c.words);
        // The derivation reports success even when the named folder is unusable, since the private
        // folder stands in for it.
        EXPECT_EQ(ovDeriveSettings(&ovConfig, &ovWaveState, 1), 1);
        EXPECT_EQ(std::string(ovWaveState.temp_dir), c.temp_dir);
        axCallExitCallbacks();
    }
    EXPECT_TRUE(std::filesystem::is_directory(home / "work"));
}

// "-temp" makes the folder it names, with the folders above it that are
// missing, private. A folder that cannot be made or written is refused
// with its path and cause on the error stream: the private folder takes
// its place for this run, and the setting stays for the next.
TEST_F(SettingsHarness, TheTemporaryFolderIsMadeWithItsParentsOrRefusedWithItsCause)
{
    std::ofstream(home / "a_file") << "x";
    std::filesystem::create_directories(home / "locked");
    // The owner may list and enter the folder but not write in it, which makes both creating a
    // subfolder and using the folder itself fail.
    std::filesystem::permissions(home / "locked",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root is not held back by permission bits, so the cases expecting "Permission denied" are
    // skipped when the tests run as root.
    const bool permissions_apply = geteuid() != 0;
    const std::string private_folder = std::string(axGetApplicationTempDir()) + "/";
    const struct {
        const char *name;
        std::string folder;
        const char *cause; // nullptr: the folder is made and used
    } cases[] = {
        {"missing parents", home / "new/deeper/work", nullptr},
        {"a parent that is a file", home / "a_file/work", "Not a directory"},
        {"a parent without write permission", home / "locked/work", "Permission denied"},
        {"a folder without write permission", home / "locked", "Permission denied"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cause != nullptr && std::string(c.cause) == "Permission denied" && !permissions_apply) continue;
        ovResetOptionVariables();
        // The error text grows from case to case, so its length is noted here and only what this
        // case adds is examined.
        const size_t errors_before = errors().size();
        start({"-temp", c.folder});
        EXPECT_EQ(ovDeriveSettings(&ovConfig, &ovWaveState, 1), 1);
        // The setting keeps the path as given even when it is refused; only the engine state
        // switches to the private folder.
        EXPECT_STREQ(ovConfig.temp_dir, c.folder.c_str());
        const std::string printed = errors().substr(errors_before);
        if (c.cause == nullptr) {
            EXPECT_EQ(std::string(ovWaveState.temp_dir), c.folder + "/");
            EXPECT_EQ(printed, "");
            // Each level that was missing is checked, not just the last, because a parent open to
            // others would also break the rule of mode 0700.
            for (const std::string &made : {home / "new", home / "new/deeper", c.folder}) {
                struct stat info {};
                EXPECT_EQ(stat(made.c_str(), &info), 0) << made;
                EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
                EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
            }
        } else {
            EXPECT_EQ(std::string(ovWaveState.temp_dir), private_folder);
            EXPECT_NE(printed.find(c.folder), std::string::npos) << printed;
            EXPECT_NE(printed.find(c.cause), std::string::npos) << printed;
        }
        axCallExitCallbacks();
    }
    // Gives the owner full rights again, so that the locked folder does not hinder later removal
    // of the test's files.
    std::filesystem::permissions(home / "locked", std::filesystem::perms::owner_all);
}

// Works on the globals directly, without a start, so the values expected are the initial ones and
// not the setup defaults: window_width goes back to 0 and wave_fg to an empty text. The link from
// ovConfig to ovWaveState is cleared first to show that the reset sets it up again.
TEST(SettingsRecord, ResetRestoresTheInitialValuesAndTheEngineStateLink)
{
    ovConfig.window_width = 1;
    strcpy(ovConfig.wave_fg, "green");
    ovConfig.wave_state = nullptr;
    ovWaveState.point_limit = 3;
    strcpy(ovLabelFile, "x.txt");
    ovResetOptionVariables();
    EXPECT_EQ(ovConfig.window_width, 0);
    EXPECT_STREQ(ovConfig.wave_fg, "");
    EXPECT_EQ(ovConfig.wave_state, &ovWaveState);
    EXPECT_EQ(ovConfig.analysis_type_code, 129);
    EXPECT_EQ(ovConfig.cqt_analysis_type_code, 2113665);
    EXPECT_EQ(ovConfig.meter_range, 60);
    EXPECT_EQ(ovWaveState.point_limit, 16384);
    EXPECT_STREQ(ovWaveState.default_label_suffix, ".txt");
    EXPECT_STREQ(ovLabelFile, "");
    EXPECT_DOUBLE_EQ(ovDisplayOffset, -1.0);
}

} // namespace
