/*
 * Checks how a plug-in name is resolved to a file and how loads share one record per plug-in.
 * Tests copy plug-ins into the private folder, load them by various names, and compare records,
 * reference counts and captured messages. A record stays listed after its last user frees it, so a
 * later load finds it by name until axCleanupPlugins() runs. Loads that are refused must leave no
 * record behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/folders.h"
#include "base/memory.h"
#include "base/plugin/plugin.h"
#include "tests/base/plugin_harness.h"

namespace {

using LoaderTest = PluginTest;

// Yields an empty string when getcwd() fails, for instance because the path does not fit the
// buffer.
std::string currentFolder()
{
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "";
}

TEST_F(LoaderTest, LoadingTheSameNameTwiceSharesOneRecordAndRunsInitOnce)
{
    std::string path = install("tp_good");
    AxPlugin *first = axLoadPlugin("tp_good");
    AxPlugin *second = axLoadPlugin("tp_good");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rec, second->rec);
    EXPECT_NE(first->handle, nullptr);
    // Only the load that opened the library carries its handle; the second AxPlugin merely refers
    // to the shared record.
    EXPECT_EQ(second->handle, nullptr);
    EXPECT_EQ(testRec(first)->init_calls, 1);
    EXPECT_EQ(axGetPluginRefCount(first), 2);
    EXPECT_STREQ(axGetPluginName(second), path.c_str());
    EXPECT_EQ(axIsPluginInMemory(first), 1);

    // Kept apart because the AxPlugin objects are about to be freed, while the record lives on.
    AxPluginRec *rec = first->rec;
    axFreePlugin(first);
    axFreePlugin(second);
    // Two loads gave a count of 2, yet two frees leave 1, not 0: the record stays listed. The next
    // load therefore brings the count back to 2 without running init again.
    EXPECT_EQ(axGetPluginRefCount(rec), 1);
    AxPlugin *again = axLoadPlugin("tp_good");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rec, rec);
    EXPECT_EQ(axGetPluginRefCount(again), 2);
    EXPECT_EQ(testRec(again)->init_calls, 1);
    axFreePlugin(again);
}

TEST_F(LoaderTest, FullPathFileNameAndBareNameDenoteOnePlugin)
{
    std::string path = install("tp_good");
    AxPlugin *by_path = axLoadPlugin(path.c_str());
    ASSERT_NE(by_path, nullptr);
    // The last name points to a folder that does not exist. It still matches, because the listed
    // plug-in is recognised by its base name.
    for (const char *name : {"tp_good", "tp_good.so", "/no/such/folder/tp_good.so"}) {
        AxPlugin *plugin = axLoadPlugin(name);
        ASSERT_NE(plugin, nullptr) << name;
        EXPECT_EQ(plugin->rec, by_path->rec) << name;
        axFreePlugin(plugin);
    }
    EXPECT_EQ(testRec(by_path)->init_calls, 1);
    EXPECT_STREQ(axSearchPluginRecList("tp_good", 0)->id, "tp_good");
    EXPECT_EQ(axSearchPluginRecList("tp_good", 1), nullptr);
    axFreePlugin(by_path);
}

struct Refusal {
    const char *plugin;
    const char *message;
};

TEST_F(LoaderTest, LibrariesWithBadVersionsOrFailingInitAreRefused)
{
    // tp_init_fails appears twice because one failed load reports twice, first from allocPlugin
    // and then from its caller. Each row loads anew and looks for one of the messages.
    const Refusal cases[] = {
        {"tp_old", "checkPluginVersion: old plugin file\n"},
        {"tp_unsupported", "checkPluginVersion: unsupported plugin file\n"},
        {"tp_init_fails", "allocPlugin: init failed\n"},
        {"tp_init_fails", "axLoadPlugin: allocPlugin error\n"},
    };
    std::string before = currentFolder();
    for (const Refusal &refusal : cases) {
        install(refusal.plugin);
        // Drops earlier output, so that a message found below can only stem from this load.
        takeMessages();
        EXPECT_EQ(axLoadPlugin(refusal.plugin), nullptr) << refusal.plugin;
        EXPECT_NE(takeMessages().find(refusal.message), std::string::npos) << refusal.message;
        EXPECT_EQ(axSearchPluginRecList(refusal.plugin, 0), nullptr) << refusal.plugin;
        // A refused load must not leave the process in another working folder.
        EXPECT_EQ(currentFolder(), before);
    }
}

TEST_F(LoaderTest, AnUnknownNameGoesToTheSystemLoaderAndReportsItsMessage)
{
    // A name found nowhere on the search path comes back with the suffix but without a folder,
    // which leaves the lookup to the system loader.
    char *name = xgetExactPluginName("no_such_plugin");
    EXPECT_STREQ(name, "no_such_plugin.so");
    axFree(name);
    EXPECT_EQ(axLoadPlugin("no_such_plugin"), nullptr);
    std::string messages = takeMessages();
    EXPECT_NE(messages.find("axOpenLibrary: load library error: no_such_plugin.so"), std::string::npos)
        << messages;
    EXPECT_EQ(xgetExactPluginName(""), nullptr);
    EXPECT_EQ(xgetExactPluginName(nullptr), nullptr);
}

TEST_F(LoaderTest, AbsoluteNamesFindTheSuffixedFileOrFallBackToTheBaseName)
{
    std::string path = install("tp_good");
    // Cuts off the three characters of ".so".
    std::string without_suffix = path.substr(0, path.size() - 3);
    // An absolute name is tried as given, then with the suffix. If neither exists, its base name
    // is looked up on the search path, which finds tp_good in the private folder; "missing" is not
    // there either and ends as plain "missing.so".
    struct {
        std::string name;
        std::string found;
    } cases[] = {
        {path, path},
        {without_suffix, path},
        {"/no/such/folder/tp_good", path},
        {"/no/such/folder/missing", "missing.so"},
    };
    for (const auto &entry : cases) {
        char *found = xgetExactPluginName(entry.name.c_str());
        EXPECT_STREQ(found, entry.found.c_str()) << entry.name;
        axFree(found);
    }
}

TEST_F(LoaderTest, EarlierSearchPathEntriesWin)
{
    std::string first = folder() + "/first";
    std::string second = folder() + "/second";
    std::string in_first = install("tp_good", "", first);
    std::string in_second = install("tp_good", "", second);
    for (const auto &order :
         {std::pair{first + ":" + second, in_first}, std::pair{second + ":" + first, in_second}}) {
        // Drops the tp_good record of the previous round, which would otherwise be reused by name
        // whatever the new order. It also clears the path, so the path is set afterwards.
        axCleanupPlugins();
        axSetPluginSearchPath(order.first.c_str());
        AxPlugin *plugin = axLoadPlugin("tp_good");
        ASSERT_NE(plugin, nullptr);
        EXPECT_STREQ(axGetPluginName(plugin), order.second.c_str());
        axFreePlugin(plugin);
    }
}

TEST_F(LoaderTest, AlreadyListedPluginsAreReusedWithoutTouchingTheDisk)
{
    std::string path = install("tp_good");
    AxPlugin *first = axLoadPlugin(path.c_str());
    ASSERT_NE(first, nullptr);
    // With the file gone, a search of the disk would find nothing, so the second load can succeed
    // only through the record list. The library already loaded stays usable after its file is
    // unlinked.
    std::filesystem::remove(path);
    AxPlugin *second = axLoadPlugin("tp_good");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->rec, first->rec);
    axFreePlugin(second);
    axFreePlugin(first);
}

} // namespace
