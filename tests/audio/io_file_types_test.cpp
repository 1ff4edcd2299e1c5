// The host-wide file-type list that the file dialogs walk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "base/exit.h"
#include "tests/audio/io_mock_plugins.h"

namespace {

struct Entry {
    std::string plugin, type, description, filter;
    bool operator==(const Entry &) const = default;
};

// Every file type of that plug-in type, in list order.
std::vector<Entry> walkFileTypes(const char *plugin_type, int device_type)
{
    std::vector<Entry> entries;
    char name[256], type[32], description[128], filter[32];
    for (int i = 0; axSearchPluginFileType(i, plugin_type, device_type, name, type, description, filter) == 1;
         i++)
        entries.push_back({name, type, description, filter});
    return entries;
}

std::vector<Entry> entriesOf(const std::vector<Entry> &all, const std::string &plugin)
{
    std::vector<Entry> out;
    for (const Entry &e : all)
        if (e.plugin == plugin) out.push_back(e);
    return out;
}

int countNames(const char *plugin_type, int device_type, const std::string &plugin)
{
    int count = 0;
    char name[256];
    for (int i = 0; axSearchPluginName(i, plugin_type, device_type, name) == 1; i++)
        if (plugin == name) count++;
    return count;
}

class FileTypesTest : public MockPluginTest {};

TEST_F(FileTypesTest, EachTypeOfEachPluginIsListedOnce)
{
    std::vector<Entry> readers = walkFileTypes("input 1.3", AX_DEVICE_TYPE_FILE);
    EXPECT_EQ(entriesOf(readers, MOCK_READER), (std::vector<Entry>{{MOCK_READER, "mka", "Mock A", "*.mka"},
                                                                   {MOCK_READER, "mkb", "Mock B", ""}}));
    EXPECT_TRUE(entriesOf(readers, MOCK_WRITER).empty());
    EXPECT_TRUE(entriesOf(readers, MOCK_BARE).empty());
    EXPECT_EQ(entriesOf(walkFileTypes("output 1.3", AX_DEVICE_TYPE_FILE), MOCK_WRITER).size(), 2u);
    EXPECT_EQ(entriesOf(walkFileTypes("output", AX_DEVICE_TYPE_FILE), MOCK_WRITER).size(), 2u);
    EXPECT_TRUE(walkFileTypes("input 1.3", AX_DEVICE_TYPE_AUDIO).empty());
    EXPECT_TRUE(walkFileTypes("input 1.2", AX_DEVICE_TYPE_FILE).empty());
}

// n types give n + 1 names; a plug-in without types or of another kind one.
TEST_F(FileTypesTest, NameSearchCountsEveryNode)
{
    EXPECT_EQ(countNames("input 1.3", AX_DEVICE_TYPE_FILE, MOCK_READER), 3);
    EXPECT_EQ(countNames("input 1.3", AX_DEVICE_TYPE_FILE, MOCK_BARE), 1);
    EXPECT_EQ(countNames("drawing 1.1", -1, MOCK_OTHER), 1);
    EXPECT_TRUE(entriesOf(walkFileTypes("drawing 1.1", -1), MOCK_OTHER).empty());
}

TEST_F(FileTypesTest, BuffersAreOptionalAndThePastTheEndIndexGivesZero)
{
    size_t count = walkFileTypes("input 1.3", AX_DEVICE_TYPE_FILE).size();
    EXPECT_EQ(axSearchPluginFileType(0, "input 1.3", AX_DEVICE_TYPE_FILE, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(axSearchPluginFileType(static_cast<int>(count), "input 1.3", AX_DEVICE_TYPE_FILE, nullptr,
                                     nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(
        axSearchPluginFileType(-1, "input 1.3", AX_DEVICE_TYPE_FILE, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(
        axSearchPluginFileTypeFromHostData(nullptr, 0, "input 1.3", 0, nullptr, nullptr, nullptr, nullptr),
        0);
}

// The list is built once; the exit routine frees it.
TEST_F(FileTypesTest, TheListIsKeptUntilExit)
{
    std::vector<Entry> before = walkFileTypes("input 1.3", AX_DEVICE_TYPE_FILE);
    EXPECT_EQ(walkFileTypes("input 1.3", AX_DEVICE_TYPE_FILE), before);
}

} // namespace

namespace {

int countInputFileTypes()
{
    int count = 0;
    while (axSearchPluginFileType(count, "input 1.3", AX_DEVICE_TYPE_FILE, nullptr, nullptr, nullptr,
                                  nullptr) == 1)
        count++;
    return count;
}

// Run in a child process: the exit routine releases every plug-in.
void listTwiceAroundTheExitRoutine()
{
    int before = countInputFileTypes();
    axCallExitCallbacks();
    int after = countInputFileTypes();
    std::exit(before > 0 && after == before ? 0 : 1);
}

TEST(FileTypeList, IsBuiltAgainWhenUsedAfterTheExitRoutineFreedIt)
{
    // A new process, not a fork of this one: a plug-in library that an
    // earlier test of this process loaded may stay loaded, with the state
    // it had, past the exit routine.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(listTwiceAroundTheExitRoutine(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
