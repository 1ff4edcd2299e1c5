/*
 * Drives the editing dialogs of a running editor the way a user would and checks the samples and
 * texts that come out, many of them against rows of a tab-separated fixture. A typical test opens
 * a WAV file made from such a row, queues steps that will act on the dialog, keeps the current
 * version's pointer, and then starts the command. Edits finish on worker threads and put a new
 * version in front of the old one, so a test either waits for that version or lets a fixed time
 * pass to show that none appears. The queue must be filled before the command, because the dialog
 * runs inside it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "editor_harness.h"
#include "menu_test_support.h"

#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/preference_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "audio/io_plugin.h"
#include "base/memory.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/slider.h"

namespace {

using namespace editor_harness;

// The fixture's lines: name -> values.
const std::map<std::string, std::vector<std::string>> &reference(void)
{
    // Parsed once, on first use, and shared by the tests. If the file cannot be opened the table
    // stays empty, and the failure appears in referenceRow under the name that was asked for.
    static const std::map<std::string, std::vector<std::string>> table = [] {
        std::map<std::string, std::vector<std::string>> out;
        std::ifstream in(std::string(AX_FIXTURE_DIR) + "/editor/edit_dialogs.tsv");
        std::string line;
        while (std::getline(in, line)) {
            size_t tab = line.find('\t');
            // Lines without a tab, such as blank ones, carry no row and are passed over.
            if (tab == std::string::npos) continue;
            // Values are separated by whitespace, so a single value cannot contain a space;
            // compound values join their parts with ':' instead.
            std::istringstream values(line.substr(tab + 1));
            std::vector<std::string> row;
            for (std::string v; values >> v;) row.push_back(v);
            // If a name occurs twice, the later line replaces the earlier one.
            out[line.substr(0, tab)] = row;
        }
        return out;
    }();
    return table;
}

// An unknown name is recorded as a failure and gives an empty row. That failure matters: a loop
// over an empty row runs zero times and would check nothing.
std::vector<std::string> referenceRow(const std::string &name)
{
    auto it = reference().find(name);
    EXPECT_NE(it, reference().end()) << name;
    return it == reference().end() ? std::vector<std::string>{} : it->second;
}

// std::stoi throws on a value that does not start with a number, so rows read this way must hold
// integers.
std::vector<int> referenceSamples(const std::string &name)
{
    std::vector<int> out;
    for (const std::string &v : referenceRow(name)) out.push_back(std::stoi(v));
    return out;
}

// Empty parts between separators are kept, but a separator at the very end adds none: "a::b" gives
// three parts, "a:b:" gives two.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

// A 16-bit mono WAV file of these samples in the scratch folder.
std::string writeSamples(const std::string &name, int rate, const std::vector<int> &samples)
{
    // The range constructor narrows each int to 16 bits, so the samples must lie within
    // -32768..32767 to reach the file unchanged.
    return writeWav16(name, rate, 1, std::vector<int16_t>(samples.begin(), samples.end()));
}

// Every sample of a version as the engine's reader gives it.
std::vector<int> versionSamples(OvWaveRec *wave)
{
    // The 16 spare values leave room for a reader that delivers more than the version's length
    // says; the surplus then shows up in the comparison instead of being cut off.
    std::vector<int16_t> values(static_cast<size_t>(wave->total_length * wave->num_channel) + 16);
    AxPlugin *plugin = ovOpenWave(wave, "r");
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void; the next line does the early return.
    EXPECT_NE(plugin, nullptr);
    if (!plugin) return {};
    int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    std::vector<int> out;
    // Only the count the reader reported is copied, so the spare room never appears in the result,
    // and a count of zero or below gives an empty list.
    for (int i = 0; i < n; i++) out.push_back(values[static_cast<size_t>(i)]);
    return out;
}

// The parameter field of that name below root (its Box carries the same
// name), and the control inside it.
AxComponent *paramFieldNamed(AxComponent *root, const char *name)
{
    if (!root) return nullptr;
    // The name may be null, so it is tested before strcmp. The type test is what passes over the
    // Box of the same name and lets the search go on below it.
    if (root->object.name && strcmp(root->object.name, name) == 0 && axIsParamField(root)) return root;
    // Depth first in sibling order: the first match wins, and a subtree is searched completely
    // before the next sibling.
    for (AxComponent *c = root->component.first_child; c; c = c->component.next_sibling)
        if (AxComponent *found = paramFieldNamed(c, name)) return found;
    return nullptr;
}

// Goes through the parameter field to the control the user types into or selects from. A missing
// field is recorded as a failure under its name and gives null.
AxComponent *control(AxComponent *frame, const char *name)
{
    AxComponent *field = paramFieldNamed(frame, name);
    EXPECT_NE(field, nullptr) << name;
    return field ? AX_PARAM_FIELD(field)->field : nullptr;
}

int trackValue(AxComponent *frame)
{
    // No test expects -1, so a slider value that was never written shows as a mismatch.
    int value = -1;
    axGetSliderValue(control(frame, "rateChangeTrackBar"), &value);
    return value;
}

// Replaces a field's text by typing: emptied first, so that a selection
// the focus change undid never leaves old text before the new.
void retype(AxComponent *field, const char *text)
{
    axSetTextString(field, "");
    typeInto(field, text);
}

// Looks for a part of the text in the message boxes recorded so far. Neither script nor choose
// empties that list, so a test with several rounds clears it itself when an earlier message would
// disturb a later check.
bool sawBox(const std::string &text)
{
    for (const std::string &box : responder().boxes)
        if (box.find(text) != std::string::npos) return true;
    return false;
}

// Holds the one editor window a test works on and the helpers around it: open starts the editor,
// script and choose run a dialog, newVersionAfter and settle wait for the outcome.
class EditDialogsTest : public ::testing::Test {
protected:
    // Set by open and null until then; the editor owns the window, the fixture only refers to it.
    OvWindowRec *window = nullptr;

    // GoogleTest calls this even after a fatal assertion, so a failed test does not leave its
    // editor running for the next one.
    void TearDown() override { stopEditor(); }

    // Must return void because it uses fatal assertions. The default rate of 8000 makes one
    // millisecond 8 points, which the pause tests count on.
    void open(const std::vector<int> &samples, int rate = 8000)
    {
        std::string path = writeSamples("doc.wav", rate, samples);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(startEditor({path}));
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        // Exactly one window is required, so that front() is certain to be the one showing
        // doc.wav.
        ASSERT_EQ(open.size(), 1u);
        window = open.front();
        ASSERT_NE(window->wave, nullptr);
    }

    // The scripted user for the next dialogs.
    void script(std::vector<std::function<void(AxComponent *)>> steps)
    {
        // Replaces whatever an earlier dialog left in the queue; next_step has to go back to 0
        // with it, or the new steps would be entered in the middle. Tests also read next_step
        // afterwards to see how many steps were used.
        responder().steps = std::move(steps);
        responder().next_step = 0;
    }

    // Chooses a menu item as the user does: its command reaches the frame.
    void choose(const char *name)
    {
        AxComponent *entry = menu_test::find(window->frame, name);
        ASSERT_NE(entry, nullptr) << name;
        // For a menu command the low word of WPARAM is the item's id, while the high word and
        // LPARAM are zero; the mask keeps larger ids from spilling into the high word. SendMessage
        // returns only when the command has been handled, so the tests can read what the steps
        // captured right after choose.
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }

    // True when the window moved on from old to a new version. Edits run
    // on worker threads: a loaded machine gets more than the harness's
    // usual two seconds.
    // The window shows the version after old and its worker has let go of
    // the document, so the next edit is not refused as still running.
    bool newVersionAfter(OvWaveRec *old)
    {
        // Requiring next to be old means exactly one version was added: after two edits, next
        // would be the version in between.
        auto moved = [&] {
            return window->wave != old && window->wave && window->wave->next == old &&
                   editor_harness::isIdle(window);
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The messages are pumped on this thread while the worker runs; the short sleep keeps the
        // loop from taking the processor time the worker needs.
        while (!moved() && std::chrono::steady_clock::now() < deadline) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Evaluated afresh, so running out of time gives false and a change made by the last pump
        // still counts.
        return moved();
    }

    // Gives an edit wrongly started time to show itself.
    void settle(void)
    {
        // That nothing happens cannot be waited for as a condition, so this always takes the full
        // half second; the caller then compares window->wave with the pointer it kept.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The end of the selection is the last point itself, not one past it: 100 points are selected
    // as 0..99.
    void selectAll(void)
    {
        window->sel_st = 0;
        window->sel_ed = window->wave->total_length - 1;
    }

    // Shared body of the two maximize tests, which must end alike whether the amplitude range is
    // known beforehand or reset. The fixture's loud samples peak at half of full scale, so the
    // dialog should open at 50.0 %, which is 20*log10(0.5), about -6.02 dB, with the track bar at
    // 50.
    void maximizeToFullScale(bool forget_range)
    {
        open(referenceSamples("loud"));
        if (forget_range) ovResetAmplitudeRange(window->wave);
        std::string shown_percent, shown_db;
        int shown_track = -1;
        // The opening values are read before anything is typed, because typing a percent also
        // moves the other two controls. The captured locals outlive the dialog, which has ended
        // when choose returns.
        script({[&](AxComponent *frame) {
                    shown_percent = textOf(control(frame, "rateChangeRateCombo"));
                    shown_db = textOf(control(frame, "rateChangedBCombo"));
                    shown_track = trackValue(frame);
                    retype(control(frame, "rateChangeRateCombo"), "100");
                },
                [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
        // Kept before the command, since window->wave itself changes once the edit is done.
        OvWaveRec *before = window->wave;
        choose("maximizeWave");
        EXPECT_EQ(shown_percent, "50.0");
        EXPECT_EQ(shown_db, "-6.020");
        EXPECT_EQ(shown_track, 50);
        ASSERT_TRUE(newVersionAfter(before));
        EXPECT_EQ(versionSamples(window->wave), referenceSamples("loud_maximized"));
        EXPECT_TRUE(responder().boxes.empty()) << ::testing::PrintToString(responder().boxes);
    }
};

// Each value in the row is a percent and its expected text joined by ':'. The function needs no
// editor, so this is a plain TEST without the fixture class.
TEST(PercentageTodBString, MatchesTheDecibelsOfNumpy)
{
    for (const std::string &pair : referenceRow("db_text")) {
        std::vector<std::string> parts = split(pair, ':');
        ASSERT_EQ(parts.size(), 2u);
        char buffer[OV_DB_STRING_SIZE];
        EXPECT_STREQ(percentageTodBString(buffer, std::stod(parts[0])), parts[1].c_str()) << pair;
    }
    // A negative percent and NaN have no logarithm; both must give the text for the bottom of the
    // range.
    char buffer[OV_DB_STRING_SIZE];
    EXPECT_STREQ(percentageTodBString(buffer, -5.0), "-Inf");
    EXPECT_STREQ(percentageTodBString(buffer, std::nan("")), "-Inf");
}

// The three controls of the amplify dialog follow whichever the user
// changes; OK takes the percent text even beyond the track bar.
TEST_F(EditDialogsTest, AmplifyControlsKeepInStepAndOkUsesThePercentText)
{
    open(referenceSamples("quiet"));
    // The selection covers every point, so the outcome can be compared with the whole quiet_times4
    // row.
    selectAll();
    std::string percent_after_db, db_after_percent, percent_after_percent;
    int track_after_db = -1, track_after_percent = -1;
    std::vector<std::string> table_failures;
    std::vector<std::function<void(AxComponent *)>> steps;
    // Every row of the table: dB typed, percent text and track bar.
    for (const std::string &row : referenceRow("db_to_percent")) {
        std::vector<std::string> parts = split(row, ':');
        // The parts are captured by value because the loop's variable is gone when the step runs.
        // The number is typed in the long form of std::to_string, so "-6" goes in as "-6.000000".
        steps.push_back([parts](AxComponent *frame) {
            retype(control(frame, "rateChangedBCombo"), std::to_string(std::stod(parts[0])).c_str());
        });
        // Reading has a step of its own, after the typing step has returned to the dialog.
        // Mismatches are collected rather than checked here, so one run reports every bad row
        // together.
        steps.push_back([parts, &table_failures](AxComponent *frame) {
            std::string percent = textOf(control(frame, "rateChangeRateCombo"));
            int track = trackValue(frame);
            if (percent != parts[1] || track != std::stoi(parts[2]))
                table_failures.push_back(parts[0] + " dB gave " + percent + " % and track " +
                                         std::to_string(track));
        });
    }
    // "-Inf" in any case is the bottom of the range.
    std::string percent_after_inf;
    int track_after_inf = -1;
    steps.push_back([](AxComponent *frame) { retype(control(frame, "rateChangedBCombo"), "-inf"); });
    steps.push_back([&](AxComponent *frame) {
        percent_after_inf = textOf(control(frame, "rateChangeRateCombo"));
        track_after_inf = trackValue(frame);
    });
    // A traceable value: 10^(-6/20) is 0.5012, so the percent text must read 50.1 and the track
    // bar 50.
    steps.push_back([](AxComponent *frame) { retype(control(frame, "rateChangedBCombo"), "-6"); });
    steps.push_back([&](AxComponent *frame) {
        percent_after_db = textOf(control(frame, "rateChangeRateCombo"));
        track_after_db = trackValue(frame);
        // 400 lies beyond the track bar, which must stop at 300, and the dB text then shows the
        // level of 300 %. The percent text stays at 400, and that is the rate OK must use.
        retype(control(frame, "rateChangeRateCombo"), "400");
    });
    steps.push_back([&](AxComponent *frame) {
        track_after_percent = trackValue(frame);
        db_after_percent = textOf(control(frame, "rateChangedBCombo"));
        percent_after_percent = textOf(control(frame, "rateChangeRateCombo"));
        clickNamed(frame, "_OkButton");
    });
    script(steps);
    OvWaveRec *before = window->wave;
    choose("amplifyWave");
    EXPECT_TRUE(table_failures.empty()) << ::testing::PrintToString(table_failures);
    EXPECT_EQ(percent_after_inf, "0.0");
    EXPECT_EQ(track_after_inf, 0);
    EXPECT_EQ(percent_after_db, "50.1");
    EXPECT_EQ(track_after_db, 50);
    EXPECT_EQ(track_after_percent, 300);
    char level[OV_DB_STRING_SIZE];
    EXPECT_EQ(db_after_percent, percentageTodBString(level, 300.0));
    EXPECT_EQ(percent_after_percent, "400");
    ASSERT_TRUE(newVersionAfter(before));
    EXPECT_EQ(versionSamples(window->wave), referenceSamples("quiet_times4"));
}

// A percent text that is no rate keeps the dialog open with the message;
// Cancel then leaves the document alone.
TEST_F(EditDialogsTest, AmplifyRefusesARateThatIsNoNumber)
{
    open(referenceSamples("quiet"));
    selectAll();
    // "-20", "inf" and "nan" are all texts a parser such as strtod turns into a number, so
    // refusing them takes a check of the value as well as of the syntax.
    std::vector<std::string> bad = {"abc", "-20", "inf", "nan"};
    std::vector<std::function<void(AxComponent *)>> steps;
    for (const std::string &text : bad) {
        steps.push_back(
            [text](AxComponent *frame) { retype(control(frame, "rateChangeRateCombo"), text.c_str()); });
        // A refused OK leaves the dialog open, so all four texts are tried in one dialog: four
        // pairs of steps, then Cancel as the ninth.
        steps.push_back([](AxComponent *frame) { clickNamed(frame, "_OkButton"); });
    }
    steps.push_back([](AxComponent *frame) { clickNamed(frame, "_CancelButton"); });
    script(steps);
    OvWaveRec *before = window->wave;
    choose("amplifyWave");
    settle();
    EXPECT_EQ(window->wave, before);
    // The messages are counted, not just looked for, so that each bad text must have caused
    // exactly one.
    int messages = 0;
    for (const std::string &box : responder().boxes)
        if (box.find("The value of `Amplify Rate' is invalid.") != std::string::npos) messages++;
    EXPECT_EQ(messages, static_cast<int>(bad.size())) << ::testing::PrintToString(responder().boxes);
    EXPECT_EQ(responder().frames_closed, 0) << "the script closed a dialog it should not have met";
}

// The dialog opens at the current peak in percent; 100 % scales the peak
// to the largest sample value.
TEST_F(EditDialogsTest, MaximizeOpensAtThePeakAndScalesItToFullScale) { maximizeToFullScale(false); }

// A range not computed yet (it reads as 0 .. -1) is computed first.
TEST_F(EditDialogsTest, MaximizeComputesAnUnknownRangeFirst) { maximizeToFullScale(true); }

// A peak of zero cannot be scaled up to anything. The queued OK step is there to be left unused:
// next_step staying at 0 shows that no dialog opened.
TEST_F(EditDialogsTest, MaximizeOfSilenceOnlyReportsIt)
{
    open(std::vector<int>(100, 0));
    script({[](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    OvWaveRec *before = window->wave;
    choose("maximizeWave");
    settle();
    EXPECT_TRUE(sawBox("Maximum value is too small.")) << ::testing::PrintToString(responder().boxes);
    EXPECT_EQ(responder().next_step, 0u) << "no dialog after the message";
    EXPECT_EQ(window->wave, before);
}

// The first round accepts the dialog as it opens, at the wave's own 16 bits, and expects no new
// version; the second picks 8 and expects one.
TEST_F(EditDialogsTest, BitConversionStartsOnlyForOtherBits)
{
    open(referenceSamples("loud"));
    std::string shown;
    script({[&](AxComponent *frame) {
        shown = textOf(control(frame, "bitComboBox"));
        clickNamed(frame, "_OkButton");
    }});
    OvWaveRec *before = window->wave;
    choose("bitConv");
    settle();
    EXPECT_EQ(shown, "16");
    EXPECT_EQ(window->wave, before) << "the wave's own bits start nothing";

    script({[](AxComponent *frame) {
                AxComponent *combo = control(frame, "bitComboBox");
                SetFocus(handleOf(combo));
                axSelectListItem(combo, "8");
            },
            [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    choose("bitConv");
    ASSERT_TRUE(newVersionAfter(before));
    EXPECT_EQ(ovGetSampBit(window->wave), 8);
    std::vector<int> original = referenceSamples("loud");
    std::vector<int> converted = versionSamples(window->wave);
    // Fatal, because the loop below indexes both lists by the length of the first.
    ASSERT_EQ(converted.size(), original.size());
    // An 8-bit wave has 256 levels over the 65536 of 16 bits, so one level is 256 wide and a
    // converted sample may be off by up to that much.
    for (size_t i = 0; i < original.size(); i++) EXPECT_NEAR(converted[i], original[i], 256) << i;
}

// A document of bits the list does not hold (12) sees its own bits in the
// combo, as an entry of their own that OK accepts without converting; the
// next document sees the plain list again.
TEST_F(EditDialogsTest, BitConversionShowsBitsOutsideTheList)
{
    open(referenceSamples("loud"));
    OvWaveRec *before = window->wave;
    // What one opening of the dialog showed: the combo's text and its list entries in order.
    struct Seen {
        std::string shown;
        std::vector<std::string> entries;
    };
    // Builds a step that records the combo into the given Seen and presses OK. The Seen must live
    // until the command has returned, as the step keeps only its address.
    auto look = [](Seen *seen) {
        return [seen](AxComponent *frame) {
            AxComponent *combo = control(frame, "bitComboBox");
            seen->shown = textOf(combo);
            seen->entries.clear();
            for (int i = 0; i < axGetNumListItem(combo); i++) {
                char *entry = axGetListItem(combo, i);
                seen->entries.push_back(entry ? entry : "");
                // The entry's text belongs to the caller and is released here, after it has been
                // copied into the list.
                axFree(entry);
            }
            clickNamed(frame, "_OkButton");
        };
    };
    Seen odd, plain;
    // Only the recorded bit count is changed; the samples stay as they were opened, and the count
    // is set back to 16 for the second look.
    before->samp_bit = 12;
    script({look(&odd)});
    choose("bitConv");
    settle();
    EXPECT_EQ(odd.shown, "12");
    // The extra 12 stands in its numeric place between 8 and 16. The second look must find the
    // list without it, which shows that the entry was not left behind in a shared list.
    EXPECT_EQ(odd.entries, (std::vector<std::string>{"8", "12", "16", "24", "32", "32 (float)", "64"}));
    EXPECT_EQ(window->wave, before) << "the document's own bits start nothing";
    EXPECT_TRUE(responder().boxes.empty()) << ::testing::PrintToString(responder().boxes);

    before->samp_bit = 16;
    script({look(&plain)});
    choose("bitConv");
    settle();
    EXPECT_EQ(plain.shown, "16");
    EXPECT_EQ(plain.entries, (std::vector<std::string>{"8", "16", "24", "32", "32 (float)", "64"}));
    EXPECT_EQ(window->wave, before);
}

// Each invalid field is named; valid ones are kept in the settings; no
// conversion while any field is invalid. Then valid fields convert.
TEST_F(EditDialogsTest, RateConversionChecksEveryFieldBeforeConverting)
{
    open(referenceSamples("loud"));
    OvWaveStateRec *state = window->wave->wave_state;
    ASSERT_NE(state, nullptr);
    // Copied before the dialog runs, to show afterwards that the rejected "abc" did not touch the
    // stored cutoff.
    const double cutoff = state->cutoff;
    // Good and bad fields are mixed on purpose: rate, transition and gain are valid, while cutoff,
    // sidelobe, tolerance and buffer length are not. The buffer length is a whole number, which is
    // why 4096.5 is among the bad ones.
    script({[](AxComponent *frame) {
                retype(control(frame, "sampFreqField"), "4000");
                retype(control(frame, "cutoffField"), "abc");
                retype(control(frame, "transitionField"), "0.05");
                retype(control(frame, "sidelobeField"), "inf");
                retype(control(frame, "gainField"), "0.8");
                retype(control(frame, "toleranceField"), "-1");
                retype(control(frame, "bufferLengthField"), "4096.5");
            },
            [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    OvWaveRec *before = window->wave;
    choose("sampFreqConv");
    settle();
    EXPECT_EQ(window->wave, before) << "no conversion with an invalid field";
    for (const char *title : {"Normalized Cutoff", "Sidelobe", "Tolerance", "Buffer Length"})
        EXPECT_TRUE(sawBox(std::string("The value of `") + title + "' is invalid."))
            << title << ::testing::PrintToString(responder().boxes);
    EXPECT_FALSE(sawBox("`Gain'"));
    EXPECT_EQ(state->cutoff, cutoff);
    // The valid fields are stored even though the conversion did not start.
    EXPECT_DOUBLE_EQ(state->transition, 0.05);
    EXPECT_DOUBLE_EQ(state->sfc_gain, 0.8);

    // Emptied so that the last check of this test sees only messages from the second round.
    responder().boxes.clear();
    std::string shown_rate, shown_gain;
    script({[&](AxComponent *frame) {
                shown_rate = textOf(control(frame, "sampFreqField"));
                shown_gain = textOf(control(frame, "gainField"));
                retype(control(frame, "sampFreqField"), "4000");
                retype(control(frame, "cutoffField"), "0.95");
                retype(control(frame, "sidelobeField"), "80");
                retype(control(frame, "toleranceField"), "1.0");
                retype(control(frame, "bufferLengthField"), "16384");
                retype(control(frame, "gainField"), "1.0");
            },
            [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    choose("sampFreqConv");
    // The rate field opens at the document's rate again, not at the 4000 typed in the refused
    // round; the gain, being a stored setting, comes back as entered.
    EXPECT_EQ(shown_rate, "8000");
    EXPECT_EQ(shown_gain, "0.8") << "the field keeps what the user entered";
    ASSERT_TRUE(newVersionAfter(before));
    EXPECT_DOUBLE_EQ(ovGetSampRate(window->wave), 4000.0);
    // Going from 8000 to 4000 halves the number of points; one point either way is allowed for
    // rounding at the ends.
    EXPECT_NEAR(static_cast<double>(window->wave->total_length), 100.0, 1.0);
    EXPECT_EQ(state->sfc_buffer_length, 16384);
    EXPECT_FALSE(sawBox("invalid")) << ::testing::PrintToString(responder().boxes);
}

// A rate no sound file can carry, or one that makes the two-second
// document longer than its 32-bit point counts hold, is refused in the
// dialog with the message (the document is marked busy meanwhile, so
// that a missing check starts nothing).
TEST_F(EditDialogsTest, RateConversionRefusesARateNoFileCanCarry)
{
    open(std::vector<int>(16000, 100));
    // The first rate is itself above 2147483647, the largest signed 32-bit value. The second fits,
    // but 16000 points at 8000 become 16000 * 250000 = 4000000000 points, which do not.
    for (const char *typed : {"3000000000", "2000000000"}) {
        SCOPED_TRACE(typed);
        responder().boxes.clear();
        script({[typed](AxComponent *frame) { retype(control(frame, "sampFreqField"), typed); },
                [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
        OvWaveRec *before = window->wave;
        before->core->process_flag = 1;
        choose("sampFreqConv");
        // The dialog has ended once choose returns, so the mark is taken off here; left on, the
        // document would stay busy for the next round and for closing the editor.
        before->core->process_flag = 0;
        settle();
        EXPECT_EQ(window->wave, before);
        EXPECT_TRUE(sawBox("The value of `Sampling Frequency' is invalid."))
            << ::testing::PrintToString(responder().boxes);
    }
}

// First a value outside the 16-bit range (40000 against a maximum of 32767), which must change
// nothing, then a valid one. The callback is called directly instead of through a menu item.
TEST_F(EditDialogsTest, ChangeValueAtTheCursor)
{
    std::vector<int> samples = referenceSamples("loud");
    open(samples);
    window->point = 10;
    window->target_channel = 0;
    std::string shown;
    // A value the samples cannot hold is refused with the message.
    script({[&](AxComponent *frame) {
                shown = textOf(control(frame, "stringChangeText"));
                retype(control(frame, "stringChangeText"), "40000");
            },
            [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    OvWaveRec *before = window->wave;
    ovValueChangeCB(nullptr, window);
    settle();
    EXPECT_EQ(shown, std::to_string(samples[10]));
    EXPECT_EQ(window->wave, before);
    EXPECT_TRUE(sawBox("The value of `Value' is invalid.")) << ::testing::PrintToString(responder().boxes);

    script({[](AxComponent *frame) { retype(control(frame, "stringChangeText"), "-1234"); },
            [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
    ovValueChangeCB(nullptr, window);
    ASSERT_TRUE(newVersionAfter(before));
    // The whole list is compared, so the edit must change point 10 and leave every other sample
    // alone.
    samples[10] = -1234;
    EXPECT_EQ(versionSamples(window->wave), samples);
}

// The pause's text is read in the window's time format: points as they
// are, seconds and milliseconds at the document's rate.
TEST_F(EditDialogsTest, InsertPauseCountsInTheTimeFormat)
{
    // One row for each time format, at 8000 points a second: 0.01 s is 80 points, 5 ms is 40, and
    // 0:00:00.002 is 16.
    struct Case {
        int time_format;
        const char *typed;
        const char *unit;
        int64_t points;
    } cases[] = {
        {2, "100", "points", 100},
        {0, "0.01", "sec", 80},
        {1, "5", "msec", 40},
        {3, "0:00:00.002", "sec", 16},
    };
    std::vector<int> samples = referenceSamples("quiet");
    open(samples);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        window->config->time_format = c.time_format;
        // Set anew in every round, so each pause goes in at point 50 wherever the previous edit
        // left the cursor.
        window->point = 50;
        std::string unit;
        script({[&](AxComponent *frame) {
                    AxComponent *field = paramFieldNamed(frame, "stringChangeText");
                    ASSERT_NE(field, nullptr);
                    // A field without a unit has a null text, which must not be assigned to a
                    // std::string.
                    unit = AX_PARAM_FIELD(field)->dimension_text ? AX_PARAM_FIELD(field)->dimension_text : "";
                    retype(AX_PARAM_FIELD(field)->field, c.typed);
                },
                [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
        OvWaveRec *before = window->wave;
        ovInsertPauseDialogCB(nullptr, window);
        EXPECT_EQ(unit, c.unit);
        ASSERT_TRUE(newVersionAfter(before));
        // The expected samples get the same zeros before index 50 and are carried into the next
        // round, since each edit works on the version the last one made.
        samples.insert(samples.begin() + 50, static_cast<size_t>(c.points), 0);
        EXPECT_EQ(versionSamples(window->wave), samples);
    }

    // A negative length is refused with the message; 0 does nothing.
    window->config->time_format = 2;
    for (const char *typed : {"-5", "0", "later"}) {
        std::string shown;
        script({[typed](AxComponent *frame) { retype(control(frame, "stringChangeText"), typed); },
                [&shown](AxComponent *frame) {
                    // Read just before OK, to show that the text reached the field as typed and
                    // the outcome really belongs to it.
                    shown = textOf(control(frame, "stringChangeText"));
                    clickNamed(frame, "_OkButton");
                }});
        OvWaveRec *before = window->wave;
        window->point = 50;
        ovInsertPauseDialogCB(nullptr, window);
        settle();
        EXPECT_EQ(shown, typed);
        // Both steps were used, so the dialog did open and OK was pressed; without this, an
        // unchanged document would prove little.
        EXPECT_EQ(responder().next_step, 2u) << typed;
        EXPECT_EQ(window->wave, before) << typed;
    }
    EXPECT_TRUE(sawBox("The value of `Pause Length' is invalid."))
        << ::testing::PrintToString(responder().boxes);
}

// A pause that would make the document longer than its 32-bit point
// counts can hold is a typing slip: the message, and no edit. The
// document is marked busy meanwhile, so that a missing check starts
// nothing that would fill the disk.
TEST_F(EditDialogsTest, InsertPauseRefusesALengthNoDocumentCanHold)
{
    std::vector<int> samples = referenceSamples("quiet");
    open(samples);
    window->config->time_format = 2;
    // The first length is beyond 32 bits on its own. The second is exactly the largest signed
    // 32-bit value and becomes too long only when the document's existing points are added, so the
    // check has to look at the sum.
    for (const char *typed : {"1000000000000", "2147483647"}) {
        SCOPED_TRACE(typed);
        responder().boxes.clear();
        script({[typed](AxComponent *frame) { retype(control(frame, "stringChangeText"), typed); },
                [](AxComponent *frame) { clickNamed(frame, "_OkButton"); }});
        OvWaveRec *before = window->wave;
        window->point = 50;
        before->core->process_flag = 1;
        ovInsertPauseDialogCB(nullptr, window);
        before->core->process_flag = 0;
        settle();
        EXPECT_EQ(window->wave, before);
        EXPECT_TRUE(sawBox("The value of `Pause Length' is invalid."))
            << ::testing::PrintToString(responder().boxes);
    }
}

} // namespace
