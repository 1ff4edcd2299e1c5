// Opening files through I/O plug-ins: the choice of the plug-in, the
// error codes, the caller's callback and the read-back of the wave info.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "base/debug.h"
#include "base/memory.h"
#include "tests/audio/io_mock_plugins.h"

namespace {

// One call of the callback. It keeps only whether a handle was passed, not the handle itself, so
// an entry can still be examined after the open has failed and returned nullptr.
struct Call {
    bool has_plugin;
    int kind;
    int64_t value;
};

// Collects the calls that logCall receives during one open. A call of kind 0 carries an error code
// as its value; a call of kind 1 is the option step, whose return value decides whether the open
// goes on.
struct CallLog {
    std::vector<Call> calls;
    // The answer to a kind 1 call: 1 lets the open continue, 0 cancels it.
    int option_answer = 1;
    // Picks out the kind 0 calls. An open that gets as far as the option step also logs a kind 1
    // call, so tests of later failures count errors() while tests of earlier failures can count
    // calls directly.
    std::vector<Call> errors() const
    {
        std::vector<Call> out;
        for (const Call &c : calls)
            if (c.kind == 0) out.push_back(c);
        return out;
    }
};

// The data argument must point to a CallLog that lives until the open returns. Tests that pass no
// callback pass a null data pointer along with it.
int logCall(AxPlugin *plugin, int kind, int64_t value, void *data)
{
    auto *log = static_cast<CallLog *>(data);
    log->calls.push_back({plugin != nullptr, kind, value});
    return kind == 1 ? log->option_answer : 1;
}

// axInitWaveInfo runs first so that the fields not set here, such as length, buffer_size and the
// description, have defined values before a test changes them or hands the struct to an open.
AxWaveInfo waveInfo(const char *type, int bits, int channels, double rate)
{
    AxWaveInfo info;
    axInitWaveInfo(&info);
    axStrCopy(info.file_type, sizeof info.file_type, type);
    info.samp_bit = bits;
    info.num_channel = channels;
    info.samp_rate = rate;
    return info;
}

// Takes over the string and frees it after copying. A null pointer becomes "(null)", so a
// comparison can tell a missing string from an empty one and std::string is never built from null.
std::string takeString(char *text)
{
    std::string s = text != nullptr ? text : "(null)";
    axFree(text);
    return s;
}

// Adds nothing to the base fixture, whose SetUp gives each test a fresh g_mock, so knobs turned in
// one test do not leak into the next.
class OpenTest : public MockPluginTest {};

// A failed search for reading is told through the error value alone; the next test shows that the
// same failure for writing also reaches the callback.
TEST_F(OpenTest, ReadingAFileNoPluginClaimsFailsWithoutCallback)
{
    CallLog log;
    int error = 1;
    // A null plug-in name leaves the choice to the file name and the mode.
    AxPlugin *plugin = axOpenFilePlugin(nullptr, "/tmp/no-such-file.unclaimed", "r", 0, nullptr, nullptr,
                                        logCall, &log, &error);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(OpenTest, WritingAFileNoPluginClaimsReportsOnceWithoutPlugin)
{
    CallLog log;
    int error = 1;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, "/tmp/out.unclaimed", "w", 0, nullptr, nullptr, logCall, &log, &error);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_FALSE(log.calls[0].has_plugin);
    EXPECT_EQ(log.calls[0].kind, 0);
    EXPECT_EQ(log.calls[0].value, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
}

// An empty and a null mode end with error 0 and a silent callback. The error starts at 7, so
// reading 0 shows that it was really written.
TEST_F(OpenTest, WithoutAModeNothingIsOpened)
{
    // The cast is needed because a bare nullptr has another type than the string literal, and the
    // list could not deduce one element type.
    for (const char *mode : {"", static_cast<const char *>(nullptr)}) {
        CallLog log;
        int error = 7;
        EXPECT_EQ(axOpenFilePlugin(MOCK_READER, "a.mocka", mode, 0, nullptr, nullptr, logCall, &log, &error),
                  nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(log.calls.empty());
    }
}

// The reader and the writer share the id "mock", so the input check is what shows that mode "rb"
// chose the reader. The mode arrives in the slot as "rb", not cut down to "r".
TEST_F(OpenTest, ThePluginThatClaimsTheFileOpensItAndHandsTheWholeMode)
{
    int error = 0;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, "song.mocka", "rb", 0, nullptr, nullptr, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(axGetPluginId(plugin), "mock");
    EXPECT_EQ(axIsInputPlugin(plugin), 1);
    EXPECT_EQ(mockInstance(plugin)->mode, "rb");
    EXPECT_EQ(axCloseFilePlugin(plugin), 1);
}

// These three failures come before there is a usable instance, so the callback gets a null handle,
// unlike a format refusal or a failed open slot.
TEST_F(OpenTest, LoadAndInstanceFailuresAreReportedWithoutPlugin)
{
    // MOCK_SINGLE allows one instance at a time. This handle holds it during the whole loop, which
    // is what makes the second case fail as not instantiatable; freeing it earlier would let that
    // open proceed.
    AxPlugin *holder = axLoadPlugin(MOCK_SINGLE);
    ASSERT_EQ(axInitPluginInstance(holder), 1);
    struct Case {
        const char *name;
        int error;
    };
    const Case cases[] = {{"no_such_plugin_here", AX_PLUGIN_ERROR_LOAD_FAILED},
                          {MOCK_SINGLE, AX_PLUGIN_ERROR_NOT_INSTANTIATABLE},
                          {MOCK_BROKEN, AX_PLUGIN_ERROR_INSTANTIATE_FAILED}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        int error = 1;
        EXPECT_EQ(axOpenFilePlugin(c.name, "x.mocka", "r", 0, nullptr, nullptr, logCall, &log, &error),
                  nullptr);
        EXPECT_EQ(error, c.error);
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_FALSE(log.calls[0].has_plugin);
        EXPECT_EQ(log.calls[0].value, c.error);
    }
    axFreePlugin(holder);
}

// MOCK_OTHER loads, but its record is of the drawing kind, so the open stops with its own error
// code instead of calling into slots it does not have.
TEST_F(OpenTest, APluginOfAnotherKindCannotOpen)
{
    int error = 1;
    EXPECT_EQ(axOpenFilePlugin(MOCK_OTHER, "x.mocka", "r", 0, nullptr, nullptr, nullptr, nullptr, &error),
              nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_NOT_IO_PLUGIN);
}

// Only 1 counts as success. 0, a negative number and even the positive 42 give a null result, and
// the plug-in's number arrives unchanged both in the error and in the callback.
TEST_F(OpenTest, TheOpenResultOfThePluginIsPassedOn)
{
    for (int result : {0, -3, 42}) {
        SCOPED_TRACE(result);
        g_mock.open_result = result;
        CallLog log;
        int error = 1;
        EXPECT_EQ(axOpenFilePlugin(MOCK_READER, "x.mocka", "r", 0, nullptr, nullptr, logCall, &log, &error),
                  nullptr);
        EXPECT_EQ(error, result);
        // Counts errors only, because opening MOCK_READER with a callback also logs the kind 1
        // option call.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_TRUE(log.errors()[0].has_plugin);
        EXPECT_EQ(log.errors()[0].value, result);
    }
}

// Channels, bits and rate can each be refused, and a later refusal replaces an earlier one in that
// order. With bits and rate both refused the code is the one for the rate; with channels and bits
// it is the one for the bits. The callback still hears of it once.
TEST_F(OpenTest, AWriterRefusingFormatReportsTheLastRefusal)
{
    struct Case {
        const char *what;
        bool channels, bits, rate;
        int error;
    };
    const Case cases[] = {
        {"channels", true, false, false, AX_PLUGIN_ERROR_NUM_CHANNEL},
        {"bits", false, true, false, AX_PLUGIN_ERROR_SAMP_BIT},
        {"rate", false, false, true, AX_PLUGIN_ERROR_SAMP_RATE},
        {"bits and rate", false, true, true, AX_PLUGIN_ERROR_SAMP_RATE},
        {"channels and bits", true, true, false, AX_PLUGIN_ERROR_SAMP_BIT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All three knobs are set in each round, so a refusal from the previous case cannot
        // remain.
        g_mock.refuse_channels = c.channels;
        g_mock.refuse_bits = c.bits;
        g_mock.refuse_rate = c.rate;
        AxWaveInfo info = waveInfo("", 24, 2, 44100.0);
        CallLog log;
        int error = 1;
        EXPECT_EQ(axOpenFilePlugin(nullptr, "out.mocka", "w", 0, &info, nullptr, logCall, &log, &error),
                  nullptr);
        EXPECT_EQ(error, c.error);
        // A single call in the whole log means that the refusal ends the open before the option
        // step, which would have added a kind 1 call.
        ASSERT_EQ(log.calls.size(), 1u);
        EXPECT_TRUE(log.calls[0].has_plugin);
        EXPECT_EQ(log.calls[0].kind, 0);
        EXPECT_EQ(log.calls[0].value, c.error);
    }
}

// For reading, the asked format is no more than a wish, since the file decides the real one. The
// same refusals that stop a writer leave the error at 1 here.
TEST_F(OpenTest, AReaderRefusingTheAskedFormatStillOpens)
{
    g_mock.refuse_bits = true;
    g_mock.refuse_rate = true;
    AxWaveInfo info = waveInfo("", 24, 2, 44100.0);
    int error = 0;
    AxPlugin *plugin =
        axOpenFilePlugin(nullptr, "in.mocka", "r", 0, &info, nullptr, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(error, 1);
    axCloseFilePlugin(plugin);
}

// An unknown type such as "zzz" falls back to the first type, mka. An empty type is looked up by
// its description instead, ignoring case, so "mock b" finds mkb. That type has no filter of its
// own and reports "*".
TEST_F(OpenTest, AReaderThatDoesNotKnowTheTypeOpensAndReportsItsOwn)
{
    struct Case {
        const char *asked_type;
        const char *asked_desc;
        const char *type, *desc, *filter;
    };
    const Case cases[] = {
        {"zzz", "", "mka", "Mock A", "*.mka"},
        {"mkb", "", "mkb", "Mock B", "*"},
        {"", "mock b", "mkb", "Mock B", "*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.asked_type) + "/" + c.asked_desc);
        AxWaveInfo info = waveInfo(c.asked_type, 0, 0, 0.0);
        axStrCopy(info.file_desc, sizeof info.file_desc, c.asked_desc);
        int error = 0;
        AxPlugin *plugin =
            axOpenFilePlugin(MOCK_READER, "in.mocka", "r", 0, &info, nullptr, nullptr, nullptr, &error);
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(error, 1);
        EXPECT_STREQ(info.file_type, c.type);
        EXPECT_STREQ(info.file_desc, c.desc);
        EXPECT_STREQ(info.file_filter, c.filter);
        axCloseFilePlugin(plugin);
    }
}

// Writing cannot fall back to another type as reading does, because the file would then hold
// something the caller did not ask for.
TEST_F(OpenTest, AWriterThatDoesNotKnowTheTypeFails)
{
    AxWaveInfo info = waveInfo("zzz", 16, 1, 8000.0);
    CallLog log;
    int error = 1;
    EXPECT_EQ(axOpenFilePlugin(nullptr, "out.mocka", "w", 0, &info, nullptr, logCall, &log, &error), nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_FILE_TYPE);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0].value, AX_PLUGIN_ERROR_FILE_TYPE);

    // A device has no file type to refuse.
    AxPlugin *device = axOpenFilePlugin(MOCK_WRITER, "out.mocka", "w", AX_DEVICE_TYPE_AUDIO, &info, nullptr,
                                        nullptr, nullptr, &error);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(error, 1);
    axCloseFilePlugin(device);
}

// The type name "help" prints the list and then fails like an unknown type, with one error call.
// Returning to the test at all proves that the process was not ended.
TEST_F(OpenTest, HelpListsTheTypesAndFailsWithoutEndingTheProgram)
{
    FILE *capture = tmpfile();
    ASSERT_NE(capture, nullptr);
    FILE *saved_out = axGetStdOut();
    // Only the output stream is replaced; input and error streams are passed back as they are.
    axSetStdFiles(axGetStdIn(), capture, axGetStdErr());
    AxWaveInfo info = waveInfo("help", 16, 1, 8000.0);
    CallLog log;
    int error = 1;
    AxPlugin *plugin =
        axOpenFilePlugin(MOCK_READER, "in.mocka", "r", 0, &info, nullptr, logCall, &log, &error);
    // Restored before the checks, so that an assertion that leaves the test early cannot leave
    // later output going to the temporary file.
    axSetStdFiles(axGetStdIn(), saved_out, axGetStdErr());

    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_FILE_TYPE);
    ASSERT_EQ(log.errors().size(), 1u);
    // The stream was just written to, and C requires repositioning before it may be read; the text
    // also has to be read from its start.
    rewind(capture);
    char text[256] = {};
    size_t n = fread(text, 1, sizeof text - 1, capture);
    fclose(capture);
    EXPECT_EQ(std::string(text, n), "Supported file types:\n  mka (Mock A)\n  mkb (Mock B)\n");
}

// With option_answer 0 the open ends with error 0. A cancel is not reported as an error: the log
// holds the kind 1 call and no kind 0 call after it.
TEST_F(OpenTest, CancellingInTheOptionCallbackFailsWithNotOpened)
{
    CallLog log;
    log.option_answer = 0;
    int error = 1;
    AxPlugin *plugin =
        axOpenFilePlugin(MOCK_READER, "in.mocka", "r", 0, nullptr, nullptr, logCall, &log, &error);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(g_mock.set_options_calls, 1);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].kind, 1);
    EXPECT_NE(log.calls[0].value, 0);
}

// The arguments are writable arrays because the call takes char pointers, which string literals
// cannot supply. The value "7" must turn up as the number 7 in the instance.
TEST_F(OpenTest, OptionStringsReachThePluginBeforeTheOpen)
{
    char gain_flag[] = "-gain", gain_value[] = "7";
    char *args[] = {gain_flag, gain_value};
    int error = 0;
    AxPlugin *plugin =
        axOpenFilePluginArg(MOCK_READER, "in.mocka", "r", 0, nullptr, nullptr, 2, args, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(mockInstance(plugin)->gain, 7);
    EXPECT_EQ(g_mock.set_options_calls, 1);
    axCloseFilePlugin(plugin);
}

// The asked format, 16 bits, mono and 8000, differs from the file's in each value, so the checks
// can pass only if the open overwrites info.
TEST_F(OpenTest, AReaderReportsWhatItFoundInTheFile)
{
    g_mock.file_code = 24;
    g_mock.channels = 2;
    g_mock.rate = 48000.0;
    // 24-bit samples travel as 32-bit ones, four bytes each, so 4000 bytes make the expected
    // length of 1000. It is not halved for the two channels.
    g_mock.source.assign(4 * 1000, 0);
    AxWaveInfo info = waveInfo("", 16, 1, 8000.0);
    AxSongInfo song;
    axInitSongInfo(&song);
    // Tags already in the struct must not survive a read. The mask marks the artist as set, yet
    // the artist has to come back empty because the plug-in supplies a title only.
    song.info_mask = AX_SONG_ARTIST_MASK;
    strcpy(song.artist, "stale");
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, "in.mocka", "r", 0, &info, &song, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(info.samp_bit, 24);
    EXPECT_EQ(info.num_channel, 2);
    EXPECT_EQ(info.samp_rate, 48000.0);
    EXPECT_EQ(info.length, 1000);
    EXPECT_STREQ(info.file_type, "mka");
    EXPECT_STREQ(info.file_desc, "Mock A");
    EXPECT_STREQ(info.file_filter, "*.mka");
    EXPECT_STREQ(song.title, "Mock Title");
    EXPECT_STREQ(song.artist, "");
    axCloseFilePlugin(plugin);
}

// MOCK_RW lists types only. The type name then stands in for the description, while a missing
// filter leaves the caller's file_filter alone, hence "kept".
TEST_F(OpenTest, APluginWithoutDescriptionsOrFiltersReportsItsType)
{
    AxWaveInfo info = waveInfo("mkb", 0, 0, 0.0);
    strcpy(info.file_filter, "kept");
    int error = 0;
    AxPlugin *plugin =
        axOpenFilePlugin(MOCK_RW, "in.mocka", "r", 0, &info, nullptr, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_STREQ(info.file_type, "mkb");
    EXPECT_STREQ(info.file_desc, "mkb");
    EXPECT_STREQ(info.file_filter, "kept");
    EXPECT_EQ(takeString(xaxGetPluginFileDescription(plugin, 1)), "mkb");
    EXPECT_EQ(takeString(xaxGetPluginFileFilter(plugin)), "(null)");
    axCloseFilePlugin(plugin);
}

// The caller's length travels to the plug-in as the total length, 500, and info.length is then set
// to 0, as a newly opened output has no length to report. A caller who still needs the number must
// save it before opening.
TEST_F(OpenTest, AWriterGetsTheFormatTagsAndLengthButReportsNoLength)
{
    AxWaveInfo info = waveInfo("mkb", 24, 2, 44100.0);
    info.length = 500;
    info.buffer_size = 4096;
    AxSongInfo song;
    axInitSongInfo(&song);
    song.info_mask = AX_SONG_TITLE_MASK;
    strcpy(song.title, "Written");
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(nullptr, "out.mocka", "w", 0, &info, &song, nullptr, nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    MockInstance *inst = mockInstance(plugin);
    EXPECT_EQ(inst->total_length, 500);
    EXPECT_EQ(inst->buffer_size, 4096);
    EXPECT_EQ(inst->samp_bit, 24);
    EXPECT_TRUE(inst->song_set);
    EXPECT_STREQ(inst->song.title, "Written");
    EXPECT_EQ(info.length, 0);
    EXPECT_STREQ(info.file_type, "mkb");
    // The 500 handed over cannot be read back through this call, which gives -1 for a writer.
    EXPECT_EQ(axGetPluginTotalLength(plugin), -1);
    EXPECT_EQ(axCloseFilePlugin(plugin), 1);
}

// The named plug-in is used because none claims the suffix. Without a name there is nothing to
// fall back to, and the error of the search remains.
TEST_F(OpenTest, DefaultOpeningFallsBackToTheNamedPlugin)
{
    int error = 0;
    AxPlugin *plugin = axOpenFilePluginDefault(MOCK_READER, "in.unclaimed", "r", 0, nullptr, nullptr, nullptr,
                                               nullptr, &error);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(error, 1);
    EXPECT_STREQ(axGetPluginId(plugin), "mock");
    axCloseFilePlugin(plugin);

    plugin =
        axOpenFilePluginDefaultArg(nullptr, "in.unclaimed", "r", 0, nullptr, nullptr, 0, nullptr, &error);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SUITABLE_NOT_FOUND);
}

// The fallback is meant for files that no plug-in claims. Here .mocka is claimed, so the caller
// gets the refusal of the rate and not the not-found code.
TEST_F(OpenTest, DefaultOpeningKeepsARefusalOfTheClaimingPlugin)
{
    g_mock.refuse_rate = true;
    AxWaveInfo info = waveInfo("", 16, 1, 44100.0);
    int error = 0;
    EXPECT_EQ(axOpenFilePluginDefault(MOCK_RW, "out.mocka", "w", 0, &info, nullptr, nullptr, nullptr, &error),
              nullptr);
    EXPECT_EQ(error, AX_PLUGIN_ERROR_SAMP_RATE);
}

// A null handle gives 0, and so does a plug-in without a close slot. The second handle must not be
// used or freed after the call, as axCloseFilePlugin is the last use of a handle throughout these
// tests.
TEST_F(OpenTest, ClosingReportsBothSteps)
{
    EXPECT_EQ(axCloseFilePlugin(nullptr), 0);
    AxPlugin *bare = axLoadPlugin(MOCK_BARE);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(axCloseFilePlugin(bare), 0); // no close slot
}

// The priority argument works both ways: it says where the search starts and returns where it
// ended. Starting at -3 finds prio_zero at 0, and starting at 1 passes over it and finds prio_one.
TEST_F(OpenTest, ALowerPriorityWinsWhateverTheOrder)
{
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(0, "a.prio", "r")), MOCK_PRIO_ZERO);
    struct Case {
        int start, found_at;
        const char *name;
    };
    const Case cases[] = {{-3, 0, MOCK_PRIO_ZERO},
                          {0, 0, MOCK_PRIO_ZERO},
                          {1, 1, MOCK_PRIO_ONE},
                          {2, 5, "(null)"},
                          {7, 7, "(null)"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        int priority = c.start;
        EXPECT_EQ(takeString(xaxFindSuitablePlugin(0, "a.prio", "r", &priority)), c.name);
        EXPECT_EQ(priority, c.found_at);
    }
}

// MOCK_RW claims .mocka as well, but the plain reader and writer are the ones chosen. Mode "a", an
// empty mode and the audio device type find nothing for this name.
TEST_F(OpenTest, TheChoiceFollowsModeAndDeviceType)
{
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(0, "a.mocka", "r")), MOCK_READER);
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(0, "a.mocka", "w")), MOCK_WRITER);
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(0, "a.mocka", "a")), "(null)");
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(0, "a.mocka", "")), "(null)");
    EXPECT_EQ(takeString(xaxFindSuitablePluginFile(AX_DEVICE_TYPE_AUDIO, "a.mocka", "r")), "(null)");
}

// The relation works in both directions between mock_in and mock_out. A plug-in without such a
// partner, one of another kind, an empty name and an unknown name all give null.
TEST_F(OpenTest, TheRelatedPluginHasTheSameIdAndTheOtherDirection)
{
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile(MOCK_READER)), MOCK_WRITER);
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile(MOCK_WRITER)), MOCK_READER);
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile(MOCK_RW)), "(null)");
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile(MOCK_OTHER)), "(null)");
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile("")), "(null)");
    EXPECT_EQ(takeString(xaxFindRelatedPluginFile("no_such_plugin_here")), "(null)");
}

} // namespace
