// The slot wrappers: what they forward, and their defaults for plug-ins
// of another kind, missing slots and handles without an instance.

#include <gtest/gtest.h>

#include <string>

#include "audio/io_plugin.h"
#include "base/memory.h"
#include "tests/audio/io_mock_plugins.h"

namespace {

// Copies before freeing and turns null into "(null)". The unnamed namespace keeps it apart from
// the function of the same name in the open tests when both are linked into one program.
std::string takeString(char *text)
{
    std::string s = text != nullptr ? text : "(null)";
    axFree(text);
    return s;
}

// Owns the handles that its tests load. A test must not free a handle from load() itself, or
// TearDown would free it a second time.
class SlotsTest : public MockPluginTest {
protected:
    AxPlugin *load(const char *name)
    {
        AxPlugin *plugin = axLoadPlugin(name);
        EXPECT_NE(plugin, nullptr) << name;
        loaded_.push_back(plugin);
        return plugin;
    }
    // googletest runs this even when an ASSERT leaves the test body early, so the handles are
    // released then too.
    void TearDown() override
    {
        for (AxPlugin *plugin : loaded_) axFreePlugin(plugin);
    }

private:
    std::vector<AxPlugin *> loaded_;
};

// A read-write plug-in counts as output and not as input. The device type is 0 for the file
// plug-ins and -1 for a plug-in of another kind or a null handle.
TEST_F(SlotsTest, KindTests)
{
    struct Case {
        const char *name;
        int io, input, output, device;
    };
    const Case cases[] = {{MOCK_READER, 1, 1, 0, 0},
                          {MOCK_WRITER, 1, 0, 1, 0},
                          {MOCK_RW, 1, 0, 1, 0},
                          {MOCK_OTHER, 0, 0, 0, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxPlugin *plugin = load(c.name);
        EXPECT_EQ(axIsIoPlugin(plugin), c.io);
        EXPECT_EQ(axIsInputPlugin(plugin), c.input);
        EXPECT_EQ(axIsOutputPlugin(plugin), c.output);
        EXPECT_EQ(axGetPluginDeviceType(plugin), c.device);
    }
    EXPECT_EQ(axIsIoPlugin(nullptr), 0);
    EXPECT_EQ(axGetPluginDeviceType(nullptr), -1);
}

// A plug-in without slots, and one of another kind, give every default.
// The kind follows the record's type text as it stands at each call, in
// any spelling that names the same type and version.
TEST(SlotKinds, KindFollowsTheTypeSpelling)
{
    struct Case {
        const char *type;
        int io, input, output;
    };
    // The type must match as a whole word, so "inputs 1.3" fails, and the version as a number, so
    // 1.03 equals 1.3 while 1.2 fails. Extra spaces and trailing text do no harm, but a missing
    // version does.
    const Case cases[] = {{"input 1.3", 1, 1, 0},   {"input  1.3", 1, 1, 0}, {"input 1.03", 1, 1, 0},
                          {"input 1.3 x", 1, 1, 0}, {"output 1.3", 1, 0, 1}, {"rw 1.1", 1, 0, 1},
                          {"input 1.2", 0, 0, 0},   {"input", 0, 0, 0},      {"inputs 1.3", 0, 0, 0},
                          {"rw", 0, 0, 0},          {"", 0, 0, 0},           {nullptr, 0, 0, 0}};
    AxIoPluginRec rec{};
    AxPlugin plugin{};
    plugin.rec = &rec.header;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type != nullptr ? c.type : "(null)");
        // The same record changes its type between the calls, so a kind remembered from an earlier
        // call would fail the next case.
        rec.header.type = c.type;
        EXPECT_EQ(axIsIoPlugin(&plugin), c.io);
        EXPECT_EQ(axIsInputPlugin(&plugin), c.input);
        EXPECT_EQ(axIsOutputPlugin(&plugin), c.output);
    }
}

// Most wrappers answer 0 here. Those whose 0 could be a real result, such as an index, a position,
// a length or a count of samples moved, answer -1, and strings come back as null.
TEST_F(SlotsTest, MissingSlotsGiveTheDefaults)
{
    for (const char *name : {MOCK_BARE, MOCK_OTHER}) {
        SCOPED_TRACE(name);
        AxPlugin *plugin = load(name);
        int value = 5;
        int32_t bytes = 5;
        double rate = 5.0;
        AxSongInfo song{};
        EXPECT_EQ(axIsSupportedByPlugin(plugin, "a.mocka"), 0);
        EXPECT_EQ(axSetPluginFileTypeIndex(plugin, 0), 0);
        EXPECT_EQ(axGetPluginFileTypeIndex(plugin), -1);
        EXPECT_EQ(axSetPluginSongInfo(plugin, &song), 0);
        EXPECT_EQ(axGetPluginSongInfo(plugin, &song), 0);
        EXPECT_EQ(axQueryPluginValue(plugin), 0);
        EXPECT_EQ(axGetPluginNumDevice(plugin, &value), 0);
        EXPECT_EQ(axGetPluginDeviceName(plugin, 0), nullptr);
        EXPECT_EQ(axSelectPluginDevice(plugin, 0), 0);
        EXPECT_EQ(axSetPluginBufferSize(plugin, 10), 0);
        EXPECT_EQ(axGetPluginBufferSize(plugin, &bytes), 0);
        EXPECT_EQ(axSetPluginIndexedValues(plugin, 1, 2), 0);
        EXPECT_EQ(axGetPluginIndexedValues(plugin, &value, &value), 0);
        EXPECT_EQ(axSetPluginSampleBit(plugin, 16), 0);
        EXPECT_EQ(axGetPluginSampleBit(plugin, &value), 0);
        EXPECT_EQ(axSetPluginNumChannel(plugin, 1), 0);
        EXPECT_EQ(axGetPluginNumChannel(plugin, &value), 0);
        EXPECT_EQ(axSetPluginSampleRate(plugin, 8000.0), 0);
        EXPECT_EQ(axGetPluginSampleRate(plugin, &rate), 0);
        EXPECT_EQ(axSetPluginOtherInfo(plugin, "key", &value), 0);
        EXPECT_EQ(axGetPluginOtherInfo(plugin, "key", &value), 0);
        // A missing open slot gives -1, unlike the 0 returned when the slot exists but no instance
        // can be made.
        EXPECT_EQ(axOpenPlugin(plugin, "a.mocka", "r"), -1);
        EXPECT_EQ(axClosePlugin(plugin), 0);
        EXPECT_EQ(axQueryPluginStatus(plugin), -1);
        EXPECT_EQ(axGetPluginCurrentPosition(plugin), -1);
        EXPECT_EQ(axStopPlugin(plugin), 0);
        EXPECT_EQ(axPluginControlFirst(plugin), 0);
        EXPECT_EQ(axPluginControlSecond(plugin), 0);
        EXPECT_EQ(axFlushPlugin(plugin), 0);
        EXPECT_EQ(axSetPluginTotalLength(plugin, 10), 0);
        EXPECT_EQ(axGetPluginFileTypeString(plugin, 0), nullptr);
        EXPECT_EQ(takeString(axGetPluginFileType(plugin, 0)), "(null)");
        EXPECT_EQ(takeString(xaxGetPluginFileFilter(plugin)), "(null)");
        EXPECT_EQ(axReadPlugin(plugin, &value, 1), -1);
        EXPECT_EQ(axWritePlugin(plugin, &value, 1), -1);
        EXPECT_EQ(axSeekPlugin(plugin, 3), 0);
        EXPECT_EQ(axGetPluginTotalLength(plugin), -1);
        // The call fails, yet it still stores 16, so the caller has a usable width even when it
        // ignores the return value.
        int bits = 0;
        EXPECT_EQ(axGetPluginDataSampleBit(plugin, &bits), 0);
        EXPECT_EQ(bits, 16);
    }
}

// The first handle keeps the only instance that MOCK_SINGLE allows. Each wrapper on the second one
// returns its failure value, 0 for open and -1 for read, and leaves the instance null.
TEST_F(SlotsTest, AHandleThatCannotGetAnInstanceIsNotCalled)
{
    AxPlugin *first = load(MOCK_SINGLE);
    ASSERT_EQ(axInitPluginInstance(first), 1);
    AxPlugin *second = load(MOCK_SINGLE);
    int code = 0;
    EXPECT_EQ(axOpenPlugin(second, "a.mocka", "r"), 0);
    EXPECT_EQ(axGetPluginSampleBit(second, &code), 0);
    EXPECT_EQ(axReadPlugin(second, &code, 1), -1);
    EXPECT_EQ(second->instance, nullptr);
}

// Loading alone makes no instance; the first slot call does, and later calls reach the same one,
// so the 24 set here can be read back.
TEST_F(SlotsTest, WrappersMakeTheInstanceOnFirstUse)
{
    AxPlugin *plugin = load(MOCK_WRITER);
    ASSERT_EQ(plugin->instance, nullptr);
    EXPECT_EQ(axSetPluginSampleBit(plugin, 24), 1);
    ASSERT_NE(plugin->instance, nullptr);
    int code = 0;
    EXPECT_EQ(axGetPluginSampleBit(plugin, &code), 1);
    EXPECT_EQ(code, 24);
    // A null result pointer gives 0, although the slot exists and has just answered.
    EXPECT_EQ(axGetPluginSampleBit(plugin, nullptr), 0);
    EXPECT_EQ(axFlushPlugin(plugin), 1);
    EXPECT_EQ(axSetPluginTotalLength(plugin, 77), 1);
    EXPECT_EQ(mockInstance(plugin)->total_length, 77);
}

// An empty or null name means the first type, index 0, and an unknown one gives -1. The lookup by
// record needs no handle, and both forms must agree.
TEST_F(SlotsTest, FileTypeLookupIgnoresCaseAndMatchesDescriptions)
{
    AxPlugin *plugin = load(MOCK_READER);
    // The cast relies on the handle's rec pointing at the header at the start of an AxIoPluginRec,
    // so it is valid for I/O plug-ins only.
    auto *rec = reinterpret_cast<AxIoPluginRec *>(plugin->rec);
    struct Case {
        const char *name;
        int index;
    };
    const Case cases[] = {{"mka", 0}, {"MKB", 1}, {"mock b", 1}, {"", 0}, {nullptr, 0}, {"wav", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "NULL");
        EXPECT_EQ(axFindPluginRecFileTypeIndex(rec, c.name), c.index);
        EXPECT_EQ(axFindPluginFileTypeIndex(plugin, c.name), c.index);
    }
    EXPECT_EQ(axFindPluginRecFileTypeIndex(nullptr, "mka"), -1);
}

// Index -1 means the current type, and an index past the last type gives null. The raw filter of
// mkb is null as well, while the functions that build a new string put "*" in its place, as in
// "Mock B (*)".
TEST_F(SlotsTest, FileTypeStringsOfTheCurrentType)
{
    AxPlugin *plugin = load(MOCK_READER);
    EXPECT_EQ(axSetPluginFileType(plugin, "Mock B"), 1);
    EXPECT_EQ(axGetPluginFileTypeIndex(plugin), 1);
    EXPECT_STREQ(axGetPluginFileTypeString(plugin, -1), "mkb");
    EXPECT_STREQ(axGetPluginFileDescriptionString(plugin, -1), "Mock B");
    EXPECT_EQ(axGetPluginFileFilterString(plugin, -1), nullptr);
    EXPECT_STREQ(axGetPluginFileFilterString(plugin, 0), "*.mka");
    EXPECT_EQ(axGetPluginFileTypeString(plugin, 2), nullptr);
    EXPECT_EQ(axGetPluginFileDescriptionString(plugin, 5), nullptr);
    // The second argument selects what is returned: 0 the type name, 1 its description.
    EXPECT_EQ(takeString(axGetPluginFileType(plugin, 0)), "mkb");
    EXPECT_EQ(takeString(axGetPluginFileType(plugin, 1)), "Mock B");
    EXPECT_EQ(takeString(xaxGetPluginFileDescription(plugin, 0)), "Mock B");
    EXPECT_EQ(takeString(xaxGetPluginFileDescription(plugin, 1)), "Mock B (*)");
    EXPECT_EQ(takeString(xaxGetPluginFileFilter(plugin)), "*");

    EXPECT_EQ(axSetPluginFileType(plugin, ""), 1);
    EXPECT_EQ(takeString(xaxGetPluginFileDescription(plugin, 1)), "Mock A (*.mka)");
    EXPECT_EQ(takeString(xaxGetPluginFileFilter(plugin)), "*.mka");
    // A failed change returns -1 and leaves the current type as it was, here index 0 from the
    // empty name.
    EXPECT_EQ(axSetPluginFileType(plugin, "wav"), -1);
    EXPECT_EQ(axGetPluginFileTypeIndex(plugin), 0);
}

// The writer's own answer holds title and artist. MOCK_BARE has no slot to ask and still succeeds
// with the album mask, so a missing slot is not a failure here; another kind of plug-in or a null
// mask pointer is.
TEST_F(SlotsTest, SongInfoMaskAsksThePluginFirst)
{
    uint32_t mask = 0;
    EXPECT_EQ(axGetPluginSongInfoMask(load(MOCK_WRITER), &mask), 1);
    EXPECT_EQ(mask, AX_SONG_TITLE_MASK | AX_SONG_ARTIST_MASK);
    EXPECT_EQ(axGetPluginSongInfoMask(load(MOCK_READER), &mask), 1);
    EXPECT_EQ(mask, AX_SONG_TITLE_MASK);
    EXPECT_EQ(axGetPluginSongInfoMask(load(MOCK_BARE), &mask), 1);
    EXPECT_EQ(mask, AX_SONG_ALBUM_MASK);
    EXPECT_EQ(axGetPluginSongInfoMask(load(MOCK_OTHER), &mask), 0);
    EXPECT_EQ(axGetPluginSongInfoMask(load(MOCK_READER), nullptr), 0);
}

// A plug-in that does not tell which tags it cut has cut none.
TEST_F(SlotsTest, SongInfoCutMaskIsThePluginsAnswerOrNone)
{
    uint32_t mask = 0xFFFFFFFFu;
    EXPECT_EQ(axGetPluginSongInfoCutMask(load(MOCK_WRITER), &mask), 1);
    EXPECT_EQ(mask, AX_SONG_COMMENT_MASK);
    // Filled with ones again so that the expected 0 must have been written by the call and is not
    // left over.
    mask = 0xFFFFFFFFu;
    EXPECT_EQ(axGetPluginSongInfoCutMask(load(MOCK_READER), &mask), 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(axGetPluginSongInfoCutMask(load(MOCK_OTHER), &mask), 0);
    EXPECT_EQ(axGetPluginSongInfoCutMask(load(MOCK_READER), nullptr), 0);
    EXPECT_EQ(axGetPluginSongInfoCutMask(nullptr, &mask), 0);
}

// The full-name check needs a name and gives 0 for null. The suffix check gives 0 for "/x/song",
// which has no suffix to pass on.
TEST_F(SlotsTest, SuffixSupportPassesOnlyTheSuffix)
{
    AxPlugin *plugin = load(MOCK_READER);
    EXPECT_EQ(axIsSupportedByPlugin(plugin, "/x/song.mocka"), 1);
    EXPECT_EQ(axIsSupportedByPlugin(plugin, nullptr), 0);
    EXPECT_EQ(axIsSuffixSupportedByPlugin(plugin, "/x/song.mockb"), 1);
    EXPECT_EQ(axIsSuffixSupportedByPlugin(plugin, "/x/song"), 0);
}

// 8-bit data travel as 16-bit; floats only to plug-ins that ask for them.
TEST_F(SlotsTest, DataWidthFollowsTheTransferFormat)
{
    struct Case {
        const char *name;
        int code, bits;
    };
    // A 24-bit code is widened to 32 bits, thus 4 bytes a sample. Code 33 shows the difference
    // between the writers: 64 bits for the plain one, 32 for the one that takes float data. Code
    // 64 is 64 bits for both.
    const Case cases[] = {{MOCK_WRITER, 8, 16},        {MOCK_WRITER, 16, 16},      {MOCK_WRITER, 24, 32},
                          {MOCK_WRITER, 32, 32},       {MOCK_WRITER, 33, 64},      {MOCK_WRITER, 64, 64},
                          {MOCK_FLOAT_WRITER, 33, 32}, {MOCK_FLOAT_WRITER, 64, 64}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code));
        // Each case loads a handle of its own, so the sample format set in one case does not carry
        // over to the next.
        AxPlugin *plugin = load(c.name);
        axSetPluginSampleBit(plugin, c.code);
        int bits = 0, bytes = 0;
        EXPECT_EQ(axGetPluginDataSampleBit(plugin, &bits), 1);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(axGetPluginDataSampleByte(plugin, &bytes), 1);
        EXPECT_EQ(bytes, c.bits / 8);
    }
    EXPECT_EQ(axGetPluginDataSampleBit(load(MOCK_WRITER), nullptr), 0);
}

} // namespace
