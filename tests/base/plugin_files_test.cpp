/*
 * Checks which files the plug-in core accepts as plug-ins, in what order it lists them, and how
 * searches, search-path edits and folder reading behave. The fixture narrows the search path to
 * two subfolders of the private folder; tests fill these with copied plug-ins or junk files and
 * walk the enumeration by index until it yields NULL. The core's lists and search path outlive a
 * single call, so the order of installing, enumerating and cleaning up matters within a test.
 * Plug-ins that a test loads and strings from the xax functions are freed by that test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/plugin/plugin.h"
#include "tests/base/plugin_harness.h"
#include "tests/base/temp_home.h"

namespace {

// The search path holds the two subfolders but not the private folder itself, so install() needs
// an explicit folder here for the enumeration to see the copy.
class PluginFilesTest : public PluginTest {
protected:
    void SetUp() override
    {
        // The base class has to run first: it creates the folder that folder() returns and sets a
        // one-entry path, which the last line here replaces.
        PluginTest::SetUp();
        first = folder() + "/first";
        second = folder() + "/second";
        std::filesystem::create_directories(first);
        std::filesystem::create_directories(second);
        axSetPluginSearchPath((first + ":" + second).c_str());
    }

    // Every name of the enumeration, counted up from 0 until NULL.
    static std::vector<std::string> enumerate()
    {
        std::vector<std::string> names;
        for (int index = 0;; index++) {
            const char *name = axSearchDefaultPluginFile(index);
            if (name == nullptr) break;
            names.push_back(name);
        }
        return names;
    }

    // The enumerated names inside the private folder, in order (the
    // program's own plug-ins come first and are left out).
    std::vector<std::string> ownFiles(const std::vector<std::string> &names) const
    {
        std::vector<std::string> own;
        for (const std::string &name : names) {
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test.
            if (name.rfind(folder(), 0) == 0) own.push_back(name);
        }
        return own;
    }

    std::string first;
    std::string second;
};

// The record has static storage because the core lists this very object, not a copy: the
// enumeration test compares addresses. It must stay valid until TearDown cleans the list.
AxPluginRec linked_in_rec = {nullptr, nullptr,  "drawing 1.1", "Printer", 1,
                             2,       0x100000, nullptr,       nullptr,   "Printer",
                             nullptr, nullptr,  nullptr,       nullptr,   nullptr};

TEST_F(PluginFilesTest, EnumerationListsLoadableFilesByFolderThenTheLinkedInRecords)
{
    install("tp_reader1", "", first);
    // A record linked in after a library was loaded still follows the files.
    axFreePlugin(axLoadPlugin("tp_reader1"));
    ASSERT_EQ(axAddBuiltinPluginRec(&linked_in_rec, "Printer"), 1);
    // Installed after tp_reader1 yet expected before it, so the order within a folder cannot be
    // the order of installation.
    install("tp_good", "", first);
    install("tp_old", "", first);
    install("tp_reader0", "", second);
    // A second file with a name already found in the first folder. The expected list holds only
    // the copy from the earlier folder.
    install("tp_good", "", second);
    // Three entries that must be left out for different reasons: a wrong suffix, a right suffix on
    // something that is no library, and a folder named like a library.
    std::ofstream(first + "/notes.txt") << "not a plug-in\n";
    std::ofstream(first + "/broken.so") << "not a library\n";
    std::filesystem::create_directories(first + "/folder.so");

    std::vector<std::string> names = enumerate();
    EXPECT_EQ(ownFiles(names), (std::vector<std::string>{first + "/tp_good.so", first + "/tp_reader1.so",
                                                         second + "/tp_reader0.so"}));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Printer");
    EXPECT_EQ(names[names.size() - 2], second + "/tp_reader0.so");
    EXPECT_NE(takeMessages().find("old plugin file"), std::string::npos);
    // Enumerating alone has put tp_reader0 on the record list, without a call to axLoadPlugin().
    // The second argument selects the kind of record: 0 finds those that came from files, 1 the
    // linked-in ones.
    EXPECT_NE(axSearchPluginRecList("tp_reader0", 0), nullptr);
    EXPECT_EQ(axSearchPluginRecList("tp_reader0", 1), nullptr);
    EXPECT_EQ(axSearchPluginRecList("Printer", 1), &linked_in_rec);
}

TEST_F(PluginFilesTest, TheFileListIsCachedUntilANegativeIndexDropsIt)
{
    install("tp_good", "", first);
    std::vector<std::string> before = ownFiles(enumerate());
    EXPECT_EQ(before, std::vector<std::string>{first + "/tp_good.so"});
    install("tp_reader0", "", second);
    // The new file is on disk, but the list built by the first walk is still the one being served.
    EXPECT_EQ(ownFiles(enumerate()), before);
    EXPECT_EQ(axSearchDefaultPluginFile(-1), nullptr);
    EXPECT_EQ(axGetPluginHostData()->num_plugin_file, 0);
    EXPECT_EQ(ownFiles(enumerate()),
              (std::vector<std::string>{first + "/tp_good.so", second + "/tp_reader0.so"}));
    // This variant hands out a string the caller must free, while the pointer from
    // axSearchDefaultPluginFile() stays with the core.
    char *copy = xaxSearchPluginFile(0);
    EXPECT_STREQ(copy, axSearchDefaultPluginFile(0));
    axFree(copy);
    EXPECT_EQ(axSearchPluginFile(nullptr, 0), nullptr);
}

// The sound-file readers bring the audio library with them, which hooks
// the enumeration while it is loaded; a program without it of its own
// unloads it again with the reader.
TEST_F(PluginFilesTest, APluginThatBringsALibraryHookingTheSearchLeavesNoHookWhenUnloaded)
{
    const std::string reader = first + "/wav_reader.so";
    std::filesystem::copy_file(AX_BUILD_DIR "/bin/plugins/input_wav.so", reader);
    EXPECT_EQ(ownFiles(enumerate()), std::vector<std::string>{reader});
    axCleanupPlugins();
    // The cleanup also dropped the search path, so it has to be set again before the reader can be
    // found a second time.
    axSetPluginSearchPath(first.c_str());
    EXPECT_EQ(ownFiles(enumerate()), std::vector<std::string>{reader});
}

TEST_F(PluginFilesTest, OnlyLoadableSharedObjectsArePluginFiles)
{
    std::ofstream(first + "/notes.txt") << "text\n";
    std::filesystem::create_directories(first + "/folder.so");
    std::string upper = first + "/upper.SO";
    // install() can only produce a lower-case ".so", hence the rename. The file is expected to
    // count as a plug-in, so the suffix is matched without regard to case.
    std::filesystem::rename(install("tp_good", "upper", first), upper);
    // The install() calls run while the table is being initialized, so the files exist before the
    // loop starts. tp_old and tp_unsupported have the right suffix and are still refused, which
    // shows that the name alone does not decide.
    struct {
        std::string path;
        int expected;
    } cases[] = {
        {install("tp_good", "", first), 1}, {upper, 1},
        {install("tp_old", "", first), 0},  {install("tp_unsupported", "", first), 0},
        {first + "/notes.txt", 0},          {first + "/folder.so", 0},
        {first + "/missing.so", 0},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(axIsPluginFile(entry.path.c_str()), entry.expected) << entry.path;
    }
    EXPECT_EQ(axIsPluginFile(nullptr), 0);
}

// Claims a file by suffix, as the readers among the test plug-ins do.
int claimsFile(AxPlugin *plugin, void *data)
{
    const char *id = axGetPluginId(plugin);
    // This check must come before the cast below. The searches also visit the program's own
    // plug-ins, whose records need not have the layout of TestPluginRec.
    if (id == nullptr || std::string(id).rfind("tp_", 0) != 0) return 0;
    const char *suffix = reinterpret_cast<TestPluginRec *>(plugin->rec)->claimed_suffix;
    const std::string file = static_cast<const char *>(data);
    // The length check keeps the subtraction below from wrapping around when the file name is
    // shorter than the suffix.
    if (suffix == nullptr || file.size() < strlen(suffix)) return 0;
    return file.compare(file.size() - strlen(suffix), std::string::npos, suffix) == 0 ? 1 : 0;
}

TEST_F(PluginFilesTest, SearchesVisitPluginsInPathOrderAndPriorityPicksAmongThem)
{
    std::string reader1 = install("tp_reader1", "", first);
    install("tp_reader0", "", second);
    install("tp_good", "", second);
    char song[] = "song.tst";
    // The result is the number of plug-ins that claim the file: both readers do, tp_good does not.
    EXPECT_EQ(axSearchSpecificPlugin(claimsFile, song), 2);

    int index = 0;
    // The index is the starting position on the way in and the position of the match on the way
    // out, in the numbering of axSearchDefaultPluginFile().
    char *found = xaxSearchSpecificPluginFile(&index, claimsFile, song);
    EXPECT_STREQ(found, reader1.c_str());
    EXPECT_STREQ(axSearchDefaultPluginFile(index), reader1.c_str());
    axFree(found);

    AxPlugin *best = nullptr;
    // Each call moves next to the match it returns, and the increment then steps past it. When
    // nothing further matches, next becomes -1 and the loop ends.
    for (int next = 0;; next++) {
        AxPlugin *plugin = axSearchSpecificPlugin2(&next, claimsFile, song);
        if (plugin == nullptr) {
            EXPECT_EQ(next, -1);
            break;
        }
        // The lower value wins, and a NULL best must compare as higher than a real plug-in. The
        // swap leaves the loser in plugin for the free below: first NULL, then tp_reader1 once
        // tp_reader0 replaces it. So best keeps the one plug-in still to be freed.
        if (axGetPluginPriority(plugin) < axGetPluginPriority(best)) std::swap(plugin, best);
        axFreePlugin(plugin);
    }
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ(axGetPluginId(best), "tp_reader0");
    axFreePlugin(best);

    char other[] = "song.wav";
    index = 0;
    EXPECT_EQ(axSearchSpecificPlugin(claimsFile, other), 0);
    EXPECT_EQ(xaxSearchSpecificPluginFile(&index, claimsFile, other), nullptr);
    // Without a match the two searches differ: the file search leaves the index as it was, while
    // axSearchSpecificPlugin2() sets it to -1. With a NULL callback the latter does not touch the
    // index either.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(axSearchSpecificPlugin2(&index, claimsFile, other), nullptr);
    EXPECT_EQ(index, -1);
    index = 3;
    EXPECT_EQ(axSearchSpecificPlugin2(&index, nullptr, other), nullptr);
    EXPECT_EQ(index, 3);
}

TEST_F(PluginFilesTest, SearchPathEditsJoinWithOneSeparator)
{
    axSetPluginSearchPath("a");
    // The steps build on one another. Appending ":b" to "a" gives "a:b" and appending "c" then
    // gives "a:b:c", so a separator is added only where the list brings none. Empty and NULL lists
    // return 0 and leave the path alone.
    struct {
        bool append;
        const char *list;
        int result;
        const char *path;
    } steps[] = {
        {true, ":b", 1, "a:b"},      {true, "c", 1, "a:b:c"},     {true, "", 0, "a:b:c"},
        {true, nullptr, 0, "a:b:c"}, {false, "x:", 1, "x:a:b:c"}, {false, "y", 1, "y:x:a:b:c"},
        {false, "", 0, "y:x:a:b:c"},
    };
    for (const auto &step : steps) {
        int result = step.append ? axAppendPluginSearchPath(step.list) : axPrependPluginSearchPath(step.list);
        // Streaming a null char pointer is undefined, so the NULL step gets a printable label.
        EXPECT_EQ(result, step.result) << (step.list != nullptr ? step.list : "NULL");
        EXPECT_STREQ(axGetPluginSearchPath(), step.path);
    }
    EXPECT_NE(takeMessages().find("list not updated\n"), std::string::npos);
}

TEST_F(PluginFilesTest, TheEnvironmentOverridesTheDefaultPath)
{
    TempHome home;
    setenv("AX_PLUGIN_PATH", (":" + second).c_str(), 1);
    // NULL discards the path set by the fixture, which makes the next query read the environment
    // variable.
    EXPECT_EQ(axSetPluginSearchPath(nullptr), nullptr);
    EXPECT_EQ(std::string(axGetPluginSearchPath()), ":" + second);
    // Both folders hold a tp_good, so the name of the loaded file tells which path was used. The
    // copy under the home folder is reachable only through the default path.
    std::string in_home = install("tp_good", "", home / "ax_plugins");
    std::string in_path = install("tp_good", "", second);
    AxPlugin *plugin = axLoadPlugin("tp_good");
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(axGetPluginName(plugin), in_path.c_str());
    axFreePlugin(plugin);

    // Without this cleanup the second load could be answered from the record of the first, and the
    // path taken from the environment could remain in force.
    axCleanupPlugins();
    unsetenv("AX_PLUGIN_PATH");
    EXPECT_STREQ(axGetPluginSearchPath(),
                 "~/ax_plugins:~/.ax_plugins:/usr/local/lib/ax/plugins:/usr/lib/ax/plugins");
    plugin = axLoadPlugin("tp_good");
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(axGetPluginName(plugin), in_home.c_str());
    axFreePlugin(plugin);
}

TEST(PluginDirTest, TheFolderReaderListsEveryEntryOnce)
{
    TempHome home;
    std::ofstream(home / "one") << "1";
    std::filesystem::create_directories(home / "two");
    AxDir *dir = axOpenDir(home.path().c_str());
    std::vector<std::string> names;
    while (const char *name = axReadDir(dir)) names.push_back(name);
    EXPECT_EQ(axCloseDir(dir), 0);
    // Folder entries come in no particular order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "one", "two"}));
    EXPECT_EQ(axOpenDir(nullptr), nullptr);
    EXPECT_EQ(axCloseDir(nullptr), -1);
    // The result of opening a missing folder is not checked itself; what counts is that reading
    // from it yields NULL.
    AxDir *missing = axOpenDir((home / "missing").c_str());
    EXPECT_EQ(axReadDir(missing), nullptr);
    axCloseDir(missing);
    EXPECT_EQ(axCloseLibrary(nullptr), 0);
    EXPECT_EQ(axGetSymbolAddress(nullptr, "x"), nullptr);
}

} // namespace

namespace {

TEST_F(PluginFilesTest, FoldersAreTheProgramsThenItsPluginsThenTheSearchPath)
{
    std::vector<std::string> folders;
    for (int index = 0;; index++) {
        char *folder = xaxGetPluginFolder(index);
        if (folder == nullptr) break;
        folders.push_back(folder);
        axFree(folder);
    }
    // The count is asserted, not merely expected, because the lines below index up to 3.
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[1], folders[0] + "/plugins");
    EXPECT_EQ(folders[2], first);
    EXPECT_EQ(folders[3], second);
    EXPECT_EQ(xaxGetPluginFolder(-1), nullptr);
}

} // namespace
