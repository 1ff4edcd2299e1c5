// Wave windows: a new record's values, files opened into windows, titles,
// the empty window, the view region and the questions asked on closing.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "app/command/file_commands.h"
#include "app/handoff_hooks.h"
#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/scroll.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/window_hooks.h"
#include "audio/wav.h"
#include "audio/wave_info.h"
#include "editor_harness.h"
#include "toolkit/core/component.h"

namespace {

using editor_harness::responder;
using editor_harness::scratchFolder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

// Sample i counts interleaved values, not points, and the ramp repeats after 100 of them: i = 0
// and i = 100 give -15000, i = 99 gives 14700. The subtraction runs in size_t and wraps below
// zero; the cast to int16_t brings back the negative value. All values are multiples of 300, so a
// halved tone has no rounding to allow for.
int16_t toneSample(size_t i) { return static_cast<int16_t>((i % 100) * 300 - 15000); }

// The samples of a 16-bit WAV file, read back through the audio library.
std::vector<int16_t> readTone(const std::string &path)
{
    std::vector<int16_t> samples;
    FILE *fp = fopen(path.c_str(), "rb");
    // A file that can't be opened, has no readable header or isn't 16-bit comes back as an empty
    // vector, so a comparison with a non-empty expected tone fails instead of crashing.
    if (!fp) return samples;
    AxWaveInfo info;
    axInitWaveInfo(&info);
    if (axReadWavInfo(&info, fp) == 1 && info.samp_bit == 16) {
        // The header's length counts the values of all channels together, as writeTone sets it, so
        // it is the buffer size with no factor for channels.
        samples.resize(static_cast<size_t>(info.length));
        int got = axReadWavData(&info, samples.data(), static_cast<int>(samples.size()), fp);
        // Cut to what was really read: a file shorter than its header claims then differs in size
        // from the expected samples, rather than ending in zeros that look like data.
        samples.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    fclose(fp);
    return samples;
}

// A 16-bit WAV of the given channels and points, written through the audio
// library into the scratch folder (sub-folder may be empty).
std::string writeTone(const std::string &folder, const std::string &name, int channels, int points, int rate)
{
    std::string dir = scratchFolder() + (folder.empty() ? "" : "/" + folder);
    // The result isn't checked, since mkdir also fails when the folder is already there. A folder
    // that could not be made shows up in the fopen below.
    mkdir(dir.c_str(), 0700);
    std::string path = dir + "/" + name;
    AxWaveInfo info;
    axInitWaveInfo(&info);
    info.samp_bit = 16;
    info.num_channel = channels;
    info.samp_rate = rate;
    // Points times channels: 8000 points in stereo make a length of 16000. The widening comes
    // before the multiplication so that the product is formed in 64 bits.
    info.length = static_cast<int64_t>(points) * channels;
    std::vector<int16_t> samples(static_cast<size_t>(info.length));
    for (size_t i = 0; i < samples.size(); i++) samples[i] = toneSample(i);
    FILE *fp = fopen(path.c_str(), "wb");
    EXPECT_NE(fp, nullptr);
    // ASSERT macros can't be used in a function that returns a value, so the EXPECT above records
    // the failure and this line does the leaving. The path is returned even then.
    if (!fp) return path;
    EXPECT_EQ(axWriteWavHeader(&info, fp), 1);
    EXPECT_EQ(axWriteWavData(&info, samples.data(), static_cast<int>(samples.size()), fp),
              static_cast<int>(samples.size()));
    // Buffered data may reach the disk no earlier than this, so a failed write can show here
    // although the calls above reported success.
    EXPECT_EQ(fclose(fp), 0);
    return path;
}

// The wave windows of the ring in the toolkit's order, without the
// clipboard window.
std::vector<OvWindowRec *> windows()
{
    std::vector<OvWindowRec *> out;
    // The qualifier matters: unqualified, the name would mean this function, which would call
    // itself without end.
    for (OvWindowRec *window : editor_harness::windows())
        if (!ovIsClipboardWindow(window)) out.push_back(window);
    return out;
}

// Halves the window's document in the calling thread: a real new version
// whose samples live in a temporary file until it is saved.
void halveDocument(OvWindowRec *window)
{
    // The switch sits in the wave state and is not put back here, so later work on that state in
    // the same test also runs without a thread.
    window->wave->wave_state->use_thread = 0;
    // The result is a separate record covering the whole document, with modified set; the test
    // that saves it finds -7500 where the tone had -15000. A failed ASSERT below leaves this
    // helper but not the test that called it.
    OvWaveRec *halved = ovAmplifyWave(window->wave, 0, ovGetTotalLength(window->wave), 0.5);
    ASSERT_NE(halved, nullptr);
    ASSERT_EQ(halved->modified, 1);
    // The window has to hold the new version before the test goes on: the questions on closing are
    // expected because this record, unlike the one it replaces, is modified.
    window->wave = halved;
    ovSetWave(window, halved);
}

// The tone a file should hold after its amplitude was divided by the divisor. Integer division
// truncates toward zero, which for the divisors 1 and 2 used here loses nothing, as the tone's
// values are multiples of 300. n counts samples, which equals points for a mono file.
std::vector<int16_t> toneSamples(size_t n, int divisor)
{
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; i++) samples[i] = static_cast<int16_t>(toneSample(i) / divisor);
    return samples;
}

const char *titleOf(OvWindowRec *window) { return axGetTitle(window->frame); }

TEST(WindowRecordTest, ANewRecordHoldsTheInitialValues)
{
    // State and config live on the stack and the window keeps a pointer to the config, so both
    // must outlive the window; the state comes first because the config is initialised with its
    // address.
    OvWaveStateRec state;
    ovInitWaveStateRec(&state);
    OvConfigRec config;
    ovInitConfigRec(&config, &state);
    config.window_width = 0;   // falls back to 800
    config.window_height = -5; // falls back to 240
    config.display_meter = 1;
    config.use_loop_play = 1;
    config.use_sync_play = 0;
    config.pause_cursor = 1;
    config.draw_detail = 1;
    config.log_frequency_axis = 1;
    // The two info-area switches are set to differ: the wave window's expected 1 and the frequency
    // window's expected 0 show which of them each kind of window has read.
    config.display_info_area = 1;
    config.display_freq_info_area = 0;
    OvWindowRec *window = xovNewWindowRec(&config, OV_WINDOW_TIME_DATA);
    ASSERT_NE(window, nullptr);
    struct Field {
        const char *name;
        double value;
        double expected;
    } fields[] = {
        {"data_type", double(window->data_type), 0},
        {"same_file_index", double(window->same_file_index), 1},
        {"width", double(window->width), 800},
        {"height", double(window->height), 240},
        {"overview_width", double(window->overview_width), 0},
        {"meter_width", double(window->meter_width), 20},
        // 800 less the meter; the keys take at most 90 of it.
        {"draw_width", window->draw_width, 780},
        {"keys_width", window->keys_width, 90},
        {"play_point", double(window->play_point), -1},
        {"amp_min", window->amp_min, 0},
        {"amp_max", window->amp_max, -1},
        {"selecting", double(window->selecting), 0},
        {"sel_st", double(window->sel_st), -1},
        {"sel_ed", double(window->sel_ed), -1},
        {"sel_st_d", double(window->sel_st_d), -1},
        {"sel_ed_d", double(window->sel_ed_d), -1},
        {"point", double(window->point), -1},
        {"point_d", double(window->point_d), -1},
        {"point_f", window->point_f, -1},
        {"prev_point_f", window->prev_point_f, -1},
        {"target_channel", double(window->target_channel), 0},
        {"active_label", double(window->active_label), -1},
        {"offset", double(window->offset), 0},
        {"length", double(window->length), 0},
        {"cb_return", double(window->cb_return), 1},
        {"specgram_config_flag", double(window->specgram_config_flag), 0},
        {"specgram_type", double(window->specgram_type), 129},
        {"num_sub_area", double(window->num_sub_area), 0},
        {"visible_flag", double(window->visible_flag), 0},
        {"analysis_flag", double(window->analysis_flag), 0},
        {"loop_play", double(window->loop_play), 1},
        {"sync_play", double(window->sync_play), 0},
        {"pause_play", double(window->pause_play), 1},
        {"drag_selection", double(window->drag_selection), 0},
        {"draw_label", double(window->draw_label), 1},
        {"specgram_flag", double(window->specgram_flag), 0},
        {"draw_vertical_keys", double(window->draw_vertical_keys), 0},
        {"detail_flag", double(window->detail_flag), 1},
        {"log_axis", double(window->log_axis), 1},
        {"info_area_flag", double(window->info_area_flag), 1},
        {"autosave_label_flag", double(window->autosave_label_flag), 0},
        {"scroll_lock", double(window->scroll_lock), 0},
        {"num_blocked", double(window->num_blocked), 0},
        {"label_drag", double(window->label_drag), 0},
        {"label_support_flags", double(window->label_support_flags), 0x1ef},
        {"sbl_flag", double(window->sbl_flag), 0},
        {"y_sign", double(window->y_sign), 1},
    };
    // Integers of several widths and doubles share one table by going through double; the values
    // expected here are small whole numbers, which double holds exactly, so plain equality is
    // right.
    for (const Field &f : fields) EXPECT_EQ(f.value, f.expected) << f.name;
    EXPECT_EQ(window->name, nullptr);
    EXPECT_EQ(window->wave, nullptr);
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->config, &config);
    EXPECT_NE(window->window_mutex, nullptr);
    ovDestroyWindow(window);

    // A frequency window: its own size defaults, no meter, its own info-area
    // switch.
    config.freq_width = 0;
    // Zero makes the record fall back to a default here just as it does for the wave window, but
    // to 300 rather than 240.
    config.freq_height = 0;
    window = xovNewWindowRec(&config, OV_WINDOW_FREQUENCY_DATA);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->width, 400);
    EXPECT_EQ(window->height, 300);
    // display_meter is still 1 from above, so the zero comes from the kind of window; with no
    // meter to take off, the drawing width is the full 400.
    EXPECT_EQ(window->meter_width, 0);
    EXPECT_EQ(window->draw_width, 400);
    EXPECT_EQ(window->info_area_flag, 0);
    ovDestroyWindow(window);
}

TEST(WindowRecordTest, FrequencyFormatsAreNamedWithoutRegardToCase)
{
    OvWaveStateRec state;
    ovInitWaveStateRec(&state);
    OvConfigRec config;
    ovInitConfigRec(&config, &state);
    // The table pins down that the match is not a search for a word: "frequency" alone does not
    // count, while "text WITH frequency" does. Letter case makes no difference in either accepted
    // name.
    struct Case {
        const char *format;
        int frequency;
    } cases[] = {{"freq", 1},
                 {"FREQ", 1},
                 {"Text with Frequency", 1},
                 {"text WITH frequency", 1},
                 {"frequency", 0},
                 {"Text", 0},
                 {"", 0},
                 {"little", 0}};
    for (const Case &c : cases) {
        snprintf(config.raw_file_format, sizeof(config.raw_file_format), "%s", c.format);
        EXPECT_EQ(ovIsFrequencyFormat(&config), c.frequency) << c.format;
    }
    // Without a config the answer is a plain no, so callers need not test the pointer first.
    EXPECT_EQ(ovIsFrequencyFormat(nullptr), 0);
}

// What the scripted user does with each modal question in turn: a message
// box gets a button, a save chooser gets a path (an empty one cancels).
using Answer = std::variant<int, std::string>;
// One run of questions and answers. The next field walks through the answers in the order the
// questions appear, whatever their kind, while boxes and choosers log the two kinds apart, so a
// test can count them separately.
struct Script {
    std::vector<Answer> answers;
    size_t next = 0;
    std::vector<std::string> boxes;
    std::vector<std::string> choosers;
};
// A global, because the responder is a plain function with no object of its own; useScript
// registers it with a null context pointer.
Script g_script;

// Called for an open modal dialog: it takes the next answer, logs the question under its kind and
// then presses the button or enters the path. The result is that of the answering call, or 0 if no
// dialog could be read.
int scriptedUser(HWND, int, void *)
{
    NativeTestDialog dialog;
    if (!nativeTestGetDialog(&dialog)) return 0;
    // A question beyond the script gets a default Answer, which is the int 0. Both branches below
    // turn that into a cancel, so an unforeseen question ends without a choice being made and
    // still appears in the log.
    const Answer answer =
        g_script.next < g_script.answers.size() ? g_script.answers[g_script.next++] : Answer{};
    if (dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX) {
        g_script.boxes.push_back(std::string(dialog.title ? dialog.title : "") + ": " +
                                 (dialog.text ? dialog.text : ""));
        // get_if gives null when the scripted answer is a path, so an answer of the wrong kind,
        // like a 0, becomes Cancel. The answer is used up all the same, and the ones after it keep
        // their order.
        const int *button = std::get_if<int>(&answer);
        return nativeTestAnswerMessageBox(button && *button ? *button : IDCANCEL);
    }
    g_script.choosers.push_back(dialog.title ? dialog.title : "");
    const std::string *path = std::get_if<std::string>(&answer);
    // A button number given to a chooser ends here too, as does the deliberately empty path with
    // which a test dismisses the chooser.
    if (!path || path->empty()) return nativeTestCancelDialog();
    return nativeTestAnswerFile(path->c_str(), -1);
}

// Tests start the editor themselves, since the files to open differ, and TearDown stops it. It
// runs even when an ASSERT has ended a test early, so one failure does not leave an editor running
// for the next test.
class WindowLifeCycleTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    // Looked up afresh at each call through the first window, so it works only while a window is
    // open; before startEditor it is null.
    OvConfigRec *config() { return windows().empty() ? nullptr : windows()[0]->config; }
    OvTopLevelRec *top() { return ovGetTopLevelRec(); }
    void useScript(std::vector<Answer> answers)
    {
        // Replacing the whole record empties the logs and returns to the first answer, so the
        // counts a test checks afterwards cover just the questions since this call. Tests call it
        // after startEditor and after opening the document under test.
        g_script = Script{};
        g_script.answers = std::move(answers);
        nativeTestSetResponder(scriptedUser, nullptr);
    }
};

TEST_F(WindowLifeCycleTest, EachFileOpensIntoACountedWindowShowingItsDocument)
{
    const std::string a = writeTone("", "voice.wav", 2, 8000, 8000);
    const std::string b = writeTone("", "drums.wav", 1, 4410, 44100);
    ASSERT_TRUE(startEditor({a, b}));
    std::vector<OvWindowRec *> list = windows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
    EXPECT_EQ(top()->empty_window, nullptr);
    struct Expect {
        const char *name;
        int64_t points;
        int channels;
        const char *title_start;
    } expected[] = {
        {"voice.wav", 8000, 2, "voice.wav  (Sampling Frequency: 8000.0 Hz  Data Format: "},
        {"drums.wav", 4410, 1, "drums.wav  (Sampling Frequency: 44100.0 Hz  Data Format: "},
    };
    for (const Expect &e : expected) {
        OvWindowRec *window = nullptr;
        // Found by name, so the test does not depend on the order in which the two windows stand
        // in the ring.
        for (OvWindowRec *w : list)
            if (w->name && std::string(w->name) == e.name) window = w;
        ASSERT_NE(window, nullptr) << e.name;
        ASSERT_NE(window->wave, nullptr);
        EXPECT_EQ(ovGetTotalLength(window->wave), e.points);
        EXPECT_EQ(ovGetNumChannel(window->wave), e.channels);
        EXPECT_EQ(window->offset, 0);
        // The view counts points and not samples: the stereo file shows 8000, though it holds
        // 16000 values.
        EXPECT_EQ(window->length, e.points);
        EXPECT_EQ(window->visible_flag, 1);
        EXPECT_EQ(window->wave->core->owner_window, window);
        ASSERT_NE(window->first_sub_area, nullptr);
        EXPECT_EQ(window->first_sub_area->wave, window->wave);
        // With one document and nothing else shown, the first sub-area takes the window's full
        // height.
        EXPECT_DOUBLE_EQ(window->first_sub_area->height_d, window->height);
        const std::string title = titleOf(window);
        // Searching backwards from position 0 can match only there, so this is a test for a
        // prefix. The format name that follows the prefix is left open, and the next check picks
        // up again at the bit count.
        EXPECT_EQ(title.rfind(e.title_start, 0), 0u) << title;
        EXPECT_NE(title.find("  16 Bits/Sample)"), std::string::npos) << title;
    }
}

TEST_F(WindowLifeCycleTest, TheTitleNamesRateFormatAndBits)
{
    ASSERT_TRUE(startEditor({writeTone("", "tone.wav", 1, 800, 8000)}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    ASSERT_NE(window->wave, nullptr);
    // The cases point file_type at arrays on this test's stack, so the record's own pointer is
    // kept and put back before the test ends. The loop uses EXPECT, which carries on after a
    // failure, so the restoring lines are reached.
    char *own_type = window->wave->file_type;
    const int own_bits = window->wave->samp_bit;
    char wav[] = "WAV", empty[] = "";
    // The rows cover what changes the text: a star after the name when modified, a sample size of
    // 33 shown as "32 (float)", and an empty type shown as "None".
    struct Case {
        char *file_type;
        int bits;
        int modified;
        const char *title;
    } cases[] = {
        {wav, 16, 0, "tone.wav  (Sampling Frequency: 8000.0 Hz  Data Format: WAV  16 Bits/Sample)"},
        {wav, 24, 1, "tone.wav *  (Sampling Frequency: 8000.0 Hz  Data Format: WAV  24 Bits/Sample)"},
        {wav, 33, 0, "tone.wav  (Sampling Frequency: 8000.0 Hz  Data Format: WAV  32 (float) Bits/Sample)"},
        {empty, 8, 0, "tone.wav  (Sampling Frequency: 8000.0 Hz  Data Format: None  8 Bits/Sample)"},
    };
    for (const Case &c : cases) {
        window->wave->file_type = c.file_type;
        window->wave->samp_bit = c.bits;
        window->wave->modified = c.modified;
        ovSetWindowTitle(window);
        EXPECT_STREQ(titleOf(window), c.title);
    }
    window->wave->file_type = own_type;
    window->wave->samp_bit = own_bits;
    window->wave->modified = 0;
}

TEST_F(WindowLifeCycleTest, TheVerticalScrollBarShowsTheAmplitudeRangeInTheDataRange)
{
    ASSERT_TRUE(startEditor({writeTone("", "tone.wav", 1, 800, 8000)}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    ASSERT_NE(window->wave, nullptr);
    ASSERT_NE(window->vscroll, nullptr);
    // Ten thousandths of the data range -2000 .. 2000: 2.5 per amplitude
    // step, so that halves show the rounding.
    window->wave->min16 = -2000;
    window->wave->max16 = 2000;
    // With 4000 steps in the data range the page is 2.5 times the amplitude span, and the value is
    // 2.5 times the distance from the top: for -1000 .. 1000 that is 2000 * 2.5 = 5000 and (2000 -
    // 1000) * 2.5 = 2500. The expected increment is a quarter of the page without its fraction, so
    // 5000 gives 1250 and 3 gives 0; the automatic range has 1000 instead. That range is marked by
    // a maximum below the minimum, 0 and -1, as in a new record.
    struct Case {
        double amp_min, amp_max;
        int page_size, value, increment;
    } cases[] = {
        {0.0, -1.0, 10000, 0, 1000},                         // automatic
        {-2000, 2000, 10000, 0, 2500},                       // the whole range
        {-1000, 1000, 5000, 2500, 1250}, {0, 1, 3, 4998, 0}, // 2.5 and 4997.5, rounded half up
        {1999, 2000, 3, 0, 0},                               // at the top
    };
    for (const Case &c : cases) {
        window->amp_min = c.amp_min;
        window->amp_max = c.amp_max;
        ovUpdateVscroll(window);
        int maximum = 0, page_size = 0, page_increment = 0, value = 0, increment = 0;
        // A variable argument list: the targets must really be ints, as the compiler can't check
        // them against the names, and the closing nullptr ends the list.
        axGetParams(window->vscroll, "iMaximum", &maximum, "iPageSize", &page_size, "iPageIncrement",
                    &page_increment, "iValue", &value, "iIncrement", &increment, nullptr);
        SCOPED_TRACE(c.amp_max);
        EXPECT_EQ(maximum, 10000);
        EXPECT_EQ(page_size, c.page_size);
        EXPECT_EQ(page_increment, c.page_size);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(increment, c.increment);
    }
    window->amp_min = 0.0;
    window->amp_max = -1.0;
}

TEST_F(WindowLifeCycleTest, FilesOfOneNameAreToldApartByAnIndex)
{
    const std::string first = writeTone("one", "take.wav", 1, 800, 8000);
    const std::string second = writeTone("two", "take.wav", 1, 800, 8000);
    ASSERT_TRUE(startEditor({first, second}));
    ASSERT_EQ(windows().size(), 2u);
    std::vector<std::string> starts;
    // Thirteen characters are just enough to tell the two apart: "take.wav" and "  (Sa" are 8 + 5,
    // "take.wav<2>" and two spaces are 11 + 2.
    for (OvWindowRec *w : windows()) starts.push_back(std::string(titleOf(w)).substr(0, 13));
    // Sorting removes any dependence on window order; a space sorts before "<", so the title
    // without an index comes first.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts[0], "take.wav  (Sa");
    EXPECT_EQ(starts[1], "take.wav<2>  ");

    // A modified document says so after its display name.
    OvWindowRec *window = windows()[0];
    window->wave->modified = 1;
    ovSetWindowTitle(window);
    const std::string title = titleOf(window);
    // Either window may be the first in the ring, so the expected name follows its index. An index
    // of 1 is not shown, and the star comes after the index, not between it and the name.
    const std::string display = window->same_file_index < 2 ? "take.wav *  (" : "take.wav<2> *  (";
    EXPECT_EQ(title.rfind(display, 0), 0u) << title;
    window->wave->modified = 0;
}

TEST_F(WindowLifeCycleTest, AMissingFileIsReportedAndLeavesOnlyTheEmptyWindow)
{
    const std::string missing = scratchFolder() + "/nowhere.wav";
    // A file that can't be found does not make the start fail: the editor comes up and reports it
    // in a message box, which the harness's own responder logs, as no script is set here.
    ASSERT_TRUE(startEditor({missing}));
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(responder().boxes[0], "Error: Can't find file: " + missing);
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    EXPECT_EQ(window->wave, nullptr);
    EXPECT_STREQ(window->name, "orvane");
    EXPECT_STREQ(titleOf(window), "orvane");
    EXPECT_EQ(top()->empty_window, window);
    // The empty window counts as a window, so the number is 1 and not 0.
    EXPECT_EQ(ovGetNumWindow(), 1);
}

TEST_F(WindowLifeCycleTest, TheNextOpenFillsTheEmptyWindow)
{
    ASSERT_TRUE(startEditor({}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *empty = windows()[0];
    ASSERT_EQ(top()->empty_window, empty);
    // Without a document no second empty window is made.
    EXPECT_EQ(ovCreateWaveWindow(nullptr, config(), 0, -1, -1), nullptr);

    const std::string path = writeTone("", "song.wav", 1, 1600, 8000);
    ovCreateWindow(path.c_str(), "", 0, config(), -1.0, -1.0);
    ASSERT_EQ(windows().size(), 1u);
    // The same pointer shows that the record was reused in place, not closed and replaced by a new
    // one. Tests below rely on this when they keep one window pointer over several documents.
    EXPECT_EQ(windows()[0], empty);
    EXPECT_EQ(ovGetNumWindow(), 1);
    EXPECT_EQ(top()->empty_window, nullptr);
    ASSERT_NE(empty->wave, nullptr);
    EXPECT_STREQ(empty->name, "song.wav");
    EXPECT_EQ(empty->length, 1600);

    // The next file gets a window of its own.
    ovCreateWindow(path.c_str(), "", 0, config(), -1.0, -1.0);
    EXPECT_EQ(windows().size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
}

TEST_F(WindowLifeCycleTest, TheRequestedRegionIsClampedToTheDocument)
{
    const std::string path = writeTone("", "second.wav", 1, 8000, 8000);
    ASSERT_TRUE(startEditor({path}));
    // At 8000 points a second, 0.5 s is point 4000 and 0.25 s is 2000 points. An offset of 2.0 s
    // would be point 16000, beyond the 8000 there are, and falls back to 0. From 0.75 s, point
    // 6000, a length of 5 s is cut to the 2000 points that remain. Negative values ask for the
    // default.
    struct Case {
        double offset_s, length_s;
        int64_t offset, length;
    } cases[] = {
        {-1.0, -1.0, 0, 8000},   // the whole file
        {0.5, 0.25, 4000, 2000}, // points from seconds, rounded
        {2.0, -1.0, 0, 8000},    // an offset past the end starts at 0
        {0.75, 5.0, 6000, 2000}, // a length past the end stops there
    };
    for (const Case &c : cases) {
        ovCreateWindow(path.c_str(), "", 0, config(), c.offset_s, c.length_s);
        // The first window already holds a document, so each case adds another window, and the
        // newest stands last in the ring.
        OvWindowRec *window = windows().back();
        EXPECT_EQ(window->offset, c.offset) << c.offset_s << " " << c.length_s;
        EXPECT_EQ(window->length, c.length) << c.offset_s << " " << c.length_s;
    }
}

// A document with no file of its own, as generation or recording leaves
// one: its file is a temporary the user never named.
OvWindowRec *openUntitled(OvConfigRec *config, const std::string &temporary)
{
    int error = 0;
    // A record that can't be made is reported with its error number and turned into a null window,
    // which the caller's comparison then rejects.
    OvWaveRec *wave = getWave(config->wave_state, nullptr, temporary.c_str(), nullptr, nullptr, 16, 1, 1,
                              8000.0, 0, 0, 0, &error, 0);
    EXPECT_NE(wave, nullptr) << error;
    return wave ? ovCreateWaveWindow(wave, config, 0, -1.0, -1.0) : nullptr;
}

TEST_F(WindowLifeCycleTest, ClosingAsksBeforeAnUnsavedDocumentIsLost)
{
    const std::string save_to = scratchFolder() + "/named.wav";
    // Boxes counts message boxes alone: "untitled, Yes" has two answers but one box, as the second
    // goes to the save chooser. A closed value of 0 means that the close was refused and the
    // document is still in the window.
    struct Case {
        const char *name;
        bool untitled;
        bool edited;
        std::vector<Answer> answers;
        size_t boxes;
        int closed;
        int saved_divisor; // samples found in the file afterwards: tone / divisor; 0: no file
    } cases[] = {
        {"unchanged file: no question", false, false, {}, 0, 1, 1},
        {"edited, Yes saves", false, true, {IDYES}, 1, 1, 2},
        {"edited, No discards", false, true, {IDNO}, 1, 1, 1},
        {"edited, Cancel keeps", false, true, {IDCANCEL}, 1, 0, 1},
        {"untitled, No discards", true, false, {IDNO}, 1, 1, 0},
        {"untitled, Cancel keeps", true, false, {IDCANCEL}, 1, 0, 0},
        {"untitled, Yes asks for a name", true, false, {IDYES, save_to}, 1, 1, 1},
        {"untitled, Yes then no name keeps", true, false, {IDYES, std::string()}, 1, 0, 0},
    };
    // One editor for all cases: each starts from the empty window, which the
    // next document fills, and ends with the window empty again.
    ASSERT_TRUE(startEditor({}));
    ASSERT_EQ(windows().size(), 1u);
    OvWindowRec *window = windows()[0];
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh for each case, because "edited, Yes saves" leaves the halved tone in the
        // file while the case after it expects the full one.
        const std::string path = writeTone("", "work.wav", 1, 800, 8000);
        // Without this the file saved under the chosen name would still be there for the next
        // case, which expects that nothing was written.
        unlink(save_to.c_str());
        if (c.untitled) {
            ASSERT_EQ(openUntitled(config(), writeTone("", "temporary.wav", 1, 800, 8000)), window);
            EXPECT_STREQ(window->name, "Untitled");
        } else {
            ovCreateWindow(path.c_str(), "", 0, config(), -1.0, -1.0);
            ASSERT_STREQ(window->name, "work.wav");
        }
        if (c.edited) halveDocument(window);
        // Set after the document was opened and edited, so that the log holds the questions of the
        // close alone.
        useScript(c.answers);
        EXPECT_EQ(ovCloseWindow(window, 0, 1), c.closed);
        ASSERT_EQ(g_script.boxes.size(), c.boxes);
        if (c.boxes) {
            const std::string name = c.untitled ? "Untitled" : "work.wav";
            EXPECT_EQ(g_script.boxes[0], "Save Changes: Do you want to save changes to \n\"" + name + "\"?");
        }
        ASSERT_EQ(windows().size(), 1u);
        EXPECT_EQ(ovGetNumWindow(), 1);
        if (c.closed) {
            // The record outlives the close: it gives up its document and becomes the empty window
            // again, which is why the pointer can be used here and in the next case.
            EXPECT_EQ(window->wave, nullptr);
            EXPECT_STREQ(window->name, "orvane");
            EXPECT_EQ(top()->empty_window, window);
        } else {
            EXPECT_NE(window->wave, nullptr);
            // A refused close leaves the document in place, so it is discarded now; otherwise the
            // next case would open a second window instead of filling this one. The file check
            // below therefore also shows that this No wrote nothing.
            useScript({IDNO});
            EXPECT_EQ(ovCloseWindow(window, 0, 1), 1);
        }
        const std::string written = c.untitled ? save_to : path;
        // A mono file of 800 points holds 800 samples. After "edited, Yes" they must be half the
        // tone (divisor 2); after "edited, No" the file on disk must still be the full tone
        // (divisor 1), as the halving stayed in the open document.
        if (c.saved_divisor)
            EXPECT_EQ(readTone(written), toneSamples(800, c.saved_divisor));
        else
            EXPECT_NE(access(written.c_str(), F_OK), 0);
    }
}

TEST_F(WindowLifeCycleTest, ChangedLabelsAreOfferedForSavingOnClosing)
{
    const std::string path = writeTone("", "speech.wav", 1, 8000, 8000);
    ASSERT_TRUE(startEditor({}));
    OvWindowRec *window = windows()[0];
    struct Case {
        const char *name;
        int answer;
        int closed;
        bool saved;
        bool chooser_cancelled = false;
    } cases[] = {
        {"Cancel keeps the window", IDCANCEL, 0, false},
        {"No closes without a label file", IDNO, 1, false},
        {"Yes, then cancelling the chooser keeps the window", IDYES, 0, false, true},
        {"Yes writes the labels under the name offered beside the sound", IDYES, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ovCreateWindow(path.c_str(), "", 0, config(), -1.0, -1.0);
        ASSERT_NE(window->wave, nullptr);
        char label_file[OV_LABEL_FILE_NAME_SIZE];
        ASSERT_TRUE(ovGetLabelFileName(window->wave->wave_state, label_file, path.c_str(), 1, 1, 0));
        // Removed first, so that a label file found after the close can only have been written by
        // it.
        unlink(label_file);
        // The samples stay as they were, so the single question expected below is due to the label
        // and not to the sound.
        ASSERT_GE(ovAddLabel(window->wave, "vowel", 0.25, -1.0), 0);
        // A kind never saved goes through the save chooser.
        if (c.answer == IDYES)
            useScript({c.answer, c.chooser_cancelled ? std::string() : std::string(label_file)});
        else
            useScript({c.answer});
        EXPECT_EQ(ovCloseWindow(window, 0, 1), c.closed);
        EXPECT_EQ(g_script.choosers.size(), c.answer == IDYES ? 1u : 0u);
        ASSERT_EQ(g_script.boxes.size(), 1u);
        EXPECT_EQ(g_script.boxes[0].rfind("Save Changes: Do you want to save changes", 0), 0u)
            << g_script.boxes[0];
        if (!c.closed) {
            // Empties the window for the next case. As with sounds, the check on the file follows
            // this, so a No that wrote labels would be noticed.
            useScript({IDNO});
            EXPECT_EQ(ovCloseWindow(window, 0, 1), 1);
        }
        EXPECT_EQ(access(label_file, F_OK) == 0, c.saved) << label_file;
        // The saving case is the last row, and what follows leaves its document open in the
        // window. A row added after it would not start from an empty window, as the others do.
        if (!c.saved) continue;
        // Read back into the document opened again: the one label is there.
        ovCreateWindow(path.c_str(), "", 0, config(), -1.0, -1.0);
        ASSERT_NE(window->wave, nullptr);
        ASSERT_EQ(ovReadLabel(window->wave, label_file, -1, 0), 1);
        ASSERT_EQ(ovGetNumLabel(window->wave), 1);
        EXPECT_NEAR(ovGetLabelTime(window->wave, 0), 0.25, 1e-6);
    }
}

// The close prompt reaches the label writer through a hook start-up
// installs: without it the save counts as failed, never as done.
TEST_F(WindowLifeCycleTest, WithoutTheLabelWriterAClosingWindowKeepsItsLabels)
{
    const std::string path = writeTone("", "hooks.wav", 1, 8000, 8000);
    ASSERT_TRUE(startEditor({path}));
    OvWindowRec *window = windows()[0];
    ASSERT_GE(ovAddLabel(window->wave, "kept", 0.5, -1.0), 0);
    // A copy by value, so it keeps the members as they were and can be put back whole after the
    // table is changed.
    const OvWindowHooks installed = ovGetWindowHooks();
    ASSERT_NE(installed.save_label, nullptr);
    OvWindowHooks without = installed;
    without.save_label = nullptr;
    ovSetWindowHooks(&without);
    // The Yes answers the offer to save. With no writer the save fails and a second box comes up,
    // which takes the No, and the window still stays open.
    useScript({IDYES, IDNO});
    EXPECT_EQ(ovCloseWindow(window, 0, 1), 0);
    // Put back before the next ASSERT: one that failed earlier would leave the test with the
    // writer still missing for the tests that follow in this process.
    ovSetWindowHooks(&installed);
    ASSERT_EQ(g_script.boxes.size(), 2u);
    EXPECT_EQ(ovGetNumLabel(window->wave), 1);
    useScript({IDNO});
    EXPECT_EQ(ovCloseWindow(window, 0, 1), 1);
}

TEST_F(WindowLifeCycleTest, InstallingTheWindowHooksKeepsATestsOwnMembers)
{
    ASSERT_TRUE(startEditor({}));
    const OvWindowHooks installed = ovGetWindowHooks();
    OvWindowHooks own{};
    // A lambda without captures converts to the plain function pointer the member needs. It isn't
    // called here; just its address is compared.
    own.save_label = [](OvWindowRec *, int, int) { return 7; };
    ovSetWindowHooks(&own);
    // Installing fills the members that are null and leaves the one already set, so the table ends
    // up as a mix of the test's own hook and the usual ones.
    ovInstallWindowHooks();
    const OvWindowHooks &now = ovGetWindowHooks();
    EXPECT_EQ(now.save_label, own.save_label);
    EXPECT_EQ(now.create_components, installed.create_components);
    EXPECT_EQ(now.update_info_area_selection, installed.update_info_area_selection);
    ovSetWindowHooks(&installed);
}

TEST_F(WindowLifeCycleTest, OpeningOverAModifiedDocumentAsksFirst)
{
    const std::string path = writeTone("", "edit.wav", 1, 800, 8000);
    ASSERT_TRUE(startEditor({path}));
    OvWindowRec *window = windows()[0];
    halveDocument(window);
    // One answer for each of the two calls: Cancel must give 0, do not go on, and No must give 1,
    // the document may be replaced. The function merely asks; discarding is left to its caller.
    useScript({IDCANCEL, IDNO});
    EXPECT_EQ(ovConfirmDiscardWindowWave(window), 0);
    EXPECT_EQ(ovConfirmDiscardWindowWave(window), 1);
    EXPECT_EQ(g_script.boxes.size(), 2u);
    // The document is still there after the questions.
    ASSERT_NE(window->wave, nullptr);
    EXPECT_EQ(window->wave->modified, 1);
}

TEST_F(WindowLifeCycleTest, ClosingOneOfTwoWindowsLeavesTheOther)
{
    const std::string a = writeTone("", "a.wav", 1, 800, 8000);
    const std::string b = writeTone("", "b.wav", 1, 800, 8000);
    ASSERT_TRUE(startEditor({a, b}));
    ASSERT_EQ(windows().size(), 2u);
    OvWindowRec *first = windows()[0];
    OvWindowRec *second = windows()[1];
    EXPECT_EQ(ovCloseWindowAlways(first, 1), 1);
    editor_harness::pump();
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0], second);
    EXPECT_EQ(ovGetNumWindow(), 1);
    // The last window has no next one: the result is null and not the window itself, so a walk
    // through the ring comes to an end.
    EXPECT_EQ(ovGetNextWindow(second), nullptr);

    // With keep_last the last window stays as the empty window; closing that
    // quits.
    EXPECT_EQ(ovCloseWindow(second, 1, 1), 1);
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(second->wave, nullptr);
    EXPECT_STREQ(titleOf(second), "orvane");
    EXPECT_EQ(ovGetNumWindow(), 1);
    // The statement runs in a child process, since it ends the process with code 0. The editor in
    // this process is untouched by it and is stopped by TearDown as usual.
    EXPECT_EXIT(ovCloseWindowAlways(second, 0), ::testing::ExitedWithCode(0), "");
}

} // namespace

TEST_F(WindowLifeCycleTest, AWindowWhoseDocumentIsBeingProcessedIsNotClosed)
{
    // Quit stays enabled while a process runs; the worker must not lose the
    // document it is writing, so that window stays and says why. A quit is
    // refused at once, from any window, before its question and before any
    // other window closes: the user's windows do not go for nothing.
    ASSERT_TRUE(startEditor(
        {editor_harness::writeWav("busy.wav", 8000, 800), editor_harness::writeWav("idle.wav", 8000, 800)}));
    ASSERT_EQ(windows().size(), 2u);
    OvWindowRec *busy = windows()[0];
    OvWindowRec *idle = windows()[1];
    // A running process is imitated by hand: the flag marks the document as busy and the sense
    // level puts the window into its processing state. Both are undone below before the last
    // close.
    busy->wave->core->process_flag = 1;
    ovSetProcessSenseLevel(busy, 1);
    // Three refusals are expected, one for the direct close and one for each of the two quits, and
    // each shows one box that needs its OK.
    useScript({IDOK, IDOK, IDOK});
    EXPECT_EQ(ovCloseWindowAlways(busy, 1), 0);
    ASSERT_EQ(windows(), (std::vector<OvWindowRec *>{busy, idle}));
    // Quitting from the idle window must be refused as well: the check is on all open documents,
    // not just that of the window the command came from.
    for (OvWindowRec *from : {idle, busy}) {
        ovQuitCB(nullptr, from);
        ASSERT_EQ(windows(), (std::vector<OvWindowRec *>{busy, idle}));
    }
    EXPECT_NE(busy->wave, nullptr);
    EXPECT_NE(idle->wave, nullptr);
    // Exactly three boxes also shows that neither quit asked its own question before refusing.
    ASSERT_EQ(g_script.boxes.size(), 3u);
    for (const std::string &box : g_script.boxes)
        EXPECT_NE(box.find("This operation is not allowed while processing."), std::string::npos) << box;
    // Once the process has ended the window closes as usual.
    busy->wave->core->process_flag = 0;
    ovSetProcessSenseLevel(busy, 0);
    EXPECT_EQ(ovCloseWindow(busy, 0, 1), 1);
    EXPECT_EQ(windows(), (std::vector<OvWindowRec *>{idle}));
}
