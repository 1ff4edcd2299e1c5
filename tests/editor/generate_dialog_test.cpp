// The waveform-generation dialog driven as a user drives it: the "generate"
// menu command opens it, fields are typed and chosen with the keyboard, OK
// makes a new window whose document is the numpy reference
// (tools/fixtures/app_generate.py); the gain fields follow each other, the
// waveform decides which fields take input, nonsense is refused naming the
// field, a recording takes the virtual-clock input and is refused while
// another document plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/dialogs/generate_dialog.h"
#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/wave/edit_entry.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "audio/io_plugin.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/file.h"
#include "dialog_layout_support.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"

namespace {

using editor_harness::pump;
using editor_harness::pumpUntil;
using editor_harness::responder;
using editor_harness::waitPlayThreadDone;

using edit_test::chooseListEntry;
using edit_test::documentIdle;
using edit_test::readRaw;
using edit_test::samplesOf;

// Runs the real editor on virtual audio and hands each dialog session to a body queued as a modal
// responder step. A test first calls start, which sets the window whose menu is used, then
// runDialog, which sets the dialog the field helpers search. A press in the body takes effect only
// once the body has returned, so results are checked after runDialog. generatedWindow then polls
// until the new document is idle. The dialog object outlives a session, and several tests rely on
// the values it has kept.
class GenerateDialogTest : public ::testing::Test {
protected:
    OvWindowRec *first = nullptr;
    AxComponent *dialog = nullptr;

    // The recording test expects an input ramp that begins at 0, so the virtual device is cleared
    // before a test as well as after it.
    void SetUp() override { axClearVirtualPcm(); }
    void TearDown() override
    {
        // The editor stops first, so the virtual device is not cleared under an editor that may
        // still be using it.
        editor_harness::stopEditor();
        axClearVirtualPcm();
    }
    void start(const std::vector<std::string> &files)
    {
        ASSERT_TRUE(editor_harness::startEditor(files));
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        // front() on an empty vector is undefined, hence the fatal check. An editor started with
        // no files is expected to have a window too, and several tests start it that way.
        ASSERT_FALSE(open.empty());
        first = open.front();
    }
    // The "generate" item of the window's file menu, picked; the modal
    // dialog runs body as the user's one turn at it (a body that does not
    // close it leaves it to be closed unanswered).
    void runDialog(const std::function<void()> &body)
    {
        AxComponent *item = menu_test::find(first->frame, "generate");
        ASSERT_NE(item, nullptr);
        bool ran = false;
        // The step must be queued before the command is sent, because the command enters the modal
        // loop that runs it. It captures ran and body by reference, so it has to run before
        // runDialog returns.
        responder().steps.push_back([&](AxComponent *) {
            dialog = createWaveformGenerateDialog(nullptr);
            ASSERT_NE(dialog, nullptr);
            // Set only after the dialog pointer has been checked: a fatal assertion leaves just
            // this lambda, so without a dialog the body is skipped and the check of ran below
            // fails as well.
            ran = true;
            body();
        });
        // Sends the WM_COMMAND that a menu pick produces, with the id of the item found above, so
        // the window's own command handling is what opens the dialog.
        SendMessageA(axGetWindowHandleWin(first->frame), WM_COMMAND, WPARAM(axGetComponentId(item)), 0);
        menu_test::pumpWithShortcuts();
        EXPECT_TRUE(ran) << "the menu command shows the dialog";
    }
    // Looks the name up below the dialog's frame, whichever tab is showing. Fatal gtest assertions
    // need a void function, so a missing field is recorded as a failure and nullptr still goes
    // back to the caller.
    AxComponent *field(const char *name)
    {
        AxComponent *found = findNamed(AX_DIALOG_BOX(dialog)->frame, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void showTab(int index)
    {
        axMapTabItem(field("waveformGenerateTabBox"), index);
        pump();
    }
    void type(const char *name, const char *text)
    {
        AxComponent *pf = field(name);
        if (!pf) return;
        // The named component is the whole row of title and input, so the text goes to the inner
        // field. The pump lets the dialog react, for instance by updating the other gain field,
        // before the next step reads anything.
        typeInto(AX_PARAM_FIELD(pf)->field, text);
        pump();
    }
    void choose(const char *name, const char *entry) { chooseListEntry(field(name), entry); }
    // The click is left for the dialog's own loop to deliver.
    void press(int button) { clickOn(AX_DIALOG_BOX(dialog)->buttons[button]); }
    void pressOk() { press(0); }
    void pressCancel() { press(1); }
    // The waveform fields of a generation.
    void typeWaveform(const char *waveform, const char *f0, const char *phase, const char *gain,
                      const char *delay, const char *duration, const char *length)
    {
        // The dialog may have been left on the file tab by an earlier session, so the waveform tab
        // is brought up before its fields are used. Only the percent gain is typed, as the decibel
        // field follows it.
        showTab(0);
        choose("waveformGenerateWaveformCombo", waveform);
        type("waveformGenerateF0Combo", f0);
        type("waveformGeneratePhaseCombo", phase);
        type("waveformGenerateGainCombo", gain);
        type("waveformGenerateDelayCombo", delay);
        type("waveformGenerateDurationCombo", duration);
        type("waveformGenerateLengthCombo", length);
    }
    OvWindowRec *windowOf(OvWaveRec *wave)
    {
        for (OvWindowRec *w : menu_test::openWindows())
            if (w->wave == wave) return w;
        return nullptr;
    }
    // The window of a generated document (another than the first one's),
    // once its generation ended.
    OvWindowRec *generatedWindow(bool clock = false, OvWaveRec *before = nullptr)
    {
        OvWindowRec *made = nullptr;
        bool done = pumpUntil([&] {
            // A recording gets its input only as the virtual clock is moved, so each poll pushes
            // it on by 256. Without that the wait would run out with the recording unfinished.
            if (clock) axAdvanceVirtualPcm(AX_PCM_INPUT, 256);
            // Forgotten at each poll, so that a window found earlier but no longer matching is not
            // returned.
            made = nullptr;
            // With before given, neither the first window nor any window showing that document
            // counts. Without it the first window counts too, which the named-file test needs
            // because the result lands there. The core must exist, as the edit thread is read
            // through it below, and if several windows match the last one is taken.
            for (OvWindowRec *w : menu_test::openWindows())
                if (w->wave && w->wave->core && w->wave != before && (w != first || !before)) made = w;
            return made && documentIdle(made->wave);
        });
        EXPECT_TRUE(done) << "no generated window";
        // Callers read the samples straight away, so an edit thread still on record is waited for
        // first. The pump after it handles messages that are pending by then.
        if (done && made->wave->core->edit_thread) waitThreadWin(made->wave->core->edit_thread);
        pump();
        return done ? made : nullptr;
    }
};

TEST_F(GenerateDialogTest, TypedFieldsMakeANewWindowWhoseDocumentIsTheReference)
{
    start({editor_harness::writeWav("open.wav", 8000, 800)});
    runDialog([&] {
        EXPECT_STREQ(axGetTitle(AX_DIALOG_BOX(dialog)->frame), "Waveform Generate");
        EXPECT_EQ(textOf(field("waveformGenerateWaveformCombo")), "Sine");
        EXPECT_EQ(textOf(field("waveformGenerateF0Combo")), "200");
        EXPECT_EQ(textOf(field("waveformGenerateGainCombo")), "50.0");
        // Both gain fields show the same default: 20 * log10(0.5) is -6.021 dB for 50.0 %.
        EXPECT_EQ(textOf(field("waveformGenerateGaindBCombo")), "-6.021");
        EXPECT_EQ(textOf(field("waveformGenerateDurationCombo")), "1.0");
        EXPECT_EQ(textOf(field("waveformGenerateSampRateCombo")), "8000") << "the settings' rate";
        EXPECT_EQ(textOf(field("waveformGenerateBitCombo")), "16");
        EXPECT_EQ(textOf(field("waveformGenerateChannelCombo")), "1");
        // At the 11025 Hz typed below, the delay is 220.5 samples and the duration 551.25. Neither
        // is whole, so matching the reference also depends on how they are rounded.
        typeWaveform("Sawtooth", "300", "90", "50", "0.02", "0.05", "0");
        showTab(1);
        type("waveformGenerateSampRateCombo", "11025");
        pressOk();
    });
    // Closing only hides the dialog, which is why the pointer set during the session can still be
    // used here.
    EXPECT_FALSE(axIsVisible(AX_DIALOG_BOX(dialog)->frame));
    OvWindowRec *made = generatedWindow(false, first->wave);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->wave->samp_rate, 11025.0);
    EXPECT_EQ(made->wave->num_channel, 1);
    EXPECT_EQ(samplesOf(made->wave),
              readRaw<int16_t>(std::string(AX_FIXTURE_DIR) + "/app/generate_dialog_sawtooth.raw"));
    EXPECT_EQ(made->wave->modified, 1) << "an unnamed document asks to be saved";
    EXPECT_TRUE(responder().boxes.empty());

    // The dialog keeps the last values for the next use; Cancel makes nothing.
    const size_t windows = menu_test::openWindows().size();
    runDialog([&] {
        EXPECT_EQ(textOf(field("waveformGenerateWaveformCombo")), "Sawtooth");
        EXPECT_EQ(textOf(field("waveformGenerateF0Combo")), "300");
        EXPECT_EQ(textOf(field("waveformGenerateSampRateCombo")), "11025");
        pressCancel();
    });
    EXPECT_EQ(menu_test::openWindows().size(), windows);
}

TEST_F(GenerateDialogTest, ANamedFileIsWrittenAndShown)
{
    start({});
    const std::string path = editor_harness::scratchFolder() + "/made.wav";
    runDialog([&] {
        typeWaveform("Sawtooth", "300", "90", "50", "0.02", "0.05", "0");
        showTab(1);
        type("waveformGenerateSampRateCombo", "11025");
        type("waveformGenerateFilenameField", path.c_str());
        pressOk();
    });
    // No document is passed as before: the editor started without files, and the first window is
    // itself expected to take the result.
    OvWindowRec *made = generatedWindow();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, first) << "the empty window shows the new document";
    EXPECT_STREQ(made->wave->filename, path.c_str());
    // Unlike the unnamed document of the test above, this one is already on disk and has nothing
    // left to save.
    EXPECT_EQ(made->wave->modified, 0);
    EXPECT_TRUE(axIsFile(path.c_str()));
    EXPECT_EQ(samplesOf(made->wave),
              readRaw<int16_t>(std::string(AX_FIXTURE_DIR) + "/app/generate_dialog_sawtooth.raw"));
    // The next popup starts without a file name.
    first = made;
    // The other values are kept between sessions, but a file name left over would send the next
    // generation to the same file.
    runDialog([&] {
        EXPECT_EQ(textOf(field("waveformGenerateFilenameField")), "");
        pressCancel();
    });
}

TEST_F(GenerateDialogTest, AZeroDurationFillsTheTotalLengthAfterTheDelay)
{
    start({editor_harness::writeWav("open.wav", 8000, 800)});
    runDialog([&] {
        // A duration of 0 is accepted here only because the total length is 2 s. With both at 0 it
        // is refused, as a case further down shows.
        typeWaveform("Sine", "100", "90", "50", "0.5", "0", "2");
        pressOk();
    });
    OvWindowRec *made = generatedWindow(false, first->wave);
    ASSERT_NE(made, nullptr);
    std::vector<int16_t> s = samplesOf(made->wave);
    // 2 s at 8000 Hz make 16000 samples, of which the 0.5 s delay takes the first 4000. The check
    // is fatal because fixed indices are read below.
    ASSERT_EQ(s.size(), 16000u);
    EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 4000, [](int16_t v) { return v == 0; }));
    // A phase of 90 degrees starts the sine at its peak, and 50 % of 32768 is 16384. A period of
    // 100 Hz is 80 samples, so index 15920 = 4000 + 149 * 80 is the peak opening the last period,
    // which shows that the waveform runs to the end.
    EXPECT_EQ(s[4000], 16384) << "1.5 s of waveform from the delay on";
    EXPECT_EQ(s[15920], 16384);
}

TEST_F(GenerateDialogTest, TheGainFieldsFollowEachOther)
{
    start({});
    struct Case {
        const char *field, *text, *other, *expected;
    };
    // The expected texts come from percent = 100 * 10^(dB / 20) and its inverse: -6 dB gives 50.1
    // and 25 % gives -12.041. Zero gain has no finite logarithm and is shown as -Inf, which is
    // also accepted as typed text. The last case checks that the decibel field comes back from
    // -Inf to a number.
    const Case cases[] = {
        {"waveformGenerateGaindBCombo", "-6", "waveformGenerateGainCombo", "50.1"},
        {"waveformGenerateGainCombo", "25", "waveformGenerateGaindBCombo", "-12.041"},
        {"waveformGenerateGaindBCombo", "-Inf", "waveformGenerateGainCombo", "0.0"},
        {"waveformGenerateGainCombo", "0", "waveformGenerateGaindBCombo", "-Inf"},
        {"waveformGenerateGainCombo", "100", "waveformGenerateGaindBCombo", "0.000"},
    };
    runDialog([&] {
        for (const Case &c : cases) {
            type(c.field, c.text);
            EXPECT_EQ(textOf(field(c.other)), c.expected) << c.field << " " << c.text;
            // If the update ran back into its source, the typed -6 would become 50.1 % and then
            // return as -6.003, rewriting the text under the user's hands.
            EXPECT_EQ(textOf(field(c.field)), c.text) << "the typed field keeps its text";
        }
        pressCancel();
    });
}

TEST_F(GenerateDialogTest, TheWaveformDecidesWhichFieldsTakeInput)
{
    start({});
    // The order must match the columns of sensitive below, since both are read with the same
    // index.
    const char *const names[] = {"waveformGenerateF0Combo",     "waveformGeneratePhaseCombo",
                                 "waveformGenerateGaindBCombo", "waveformGenerateGainCombo",
                                 "waveformGenerateDelayCombo",  "waveformGenerateDurationCombo",
                                 "waveformGenerateLengthCombo"};
    struct Case {
        const char *waveform;
        int sensitive[7]; // f0, phase, gain dB, gain %, delay, duration, length
    };
    // All rows run in one session, so the order matters: Recording first switches most fields off,
    // and the later waveforms have to switch them on again. White Noise comes after Sawtooth and
    // must turn frequency and phase back off.
    const Case cases[] = {
        {"Recording", {0, 0, 0, 0, 0, 1, 1}},   {"Silence", {0, 0, 0, 0, 1, 1, 1}},
        {"Sine", {1, 1, 1, 1, 1, 1, 1}},        {"Square", {1, 1, 1, 1, 1, 1, 1}},
        {"Triangle", {1, 1, 1, 1, 1, 1, 1}},    {"Sawtooth", {1, 1, 1, 1, 1, 1, 1}},
        {"White Noise", {0, 0, 1, 1, 1, 1, 1}},
    };
    runDialog([&] {
        for (const Case &c : cases) {
            choose("waveformGenerateWaveformCombo", c.waveform);
            for (int i = 0; i < 7; i++)
                EXPECT_EQ(axIsSensitive(field(names[i])) != 0, c.sensitive[i] != 0)
                    << c.waveform << " " << names[i];
            EXPECT_TRUE(axIsSensitive(field("waveformGenerateSampRateCombo"))) << c.waveform;
        }
        pressCancel();
    });
}

TEST_F(GenerateDialogTest, NonsenseIsRefusedNamingTheFieldAndMakesNoWindow)
{
    start({editor_harness::writeWav("open.wav", 8000, 800)});
    struct Case {
        const char *f0, *phase, *gain, *delay, *duration, *length, *field;
    };
    // Each row is built around one bad field, so the name in the message is unambiguous. NaN makes
    // ordinary range comparisons false and infinity passes a bare lower bound, so both need to be
    // caught explicitly. The duration of 1e9 s is a finite number, but at 8000 Hz it asks for 8e12
    // samples per channel.
    const Case cases[] = {
        {"9000", "0", "50", "0", "1", "0", "Frequency"}, // above the rate of 8000
        {"0", "0", "50", "0", "1", "0", "Frequency"},
        {"abc", "0", "50", "0", "1", "0", "Frequency"},
        {"200", "0", "50", "0", "0", "0", "Duration"}, // nothing to fill
        {"200", "0", "50", "0", "-1", "0", "Duration"},
        {"200", "0", "50", "0", "1e9", "0", "Duration"}, // years of sound
        {"200", "0", "50", "nan", "1", "0", "Delay"},
        {"200", "0", "50", "0", "1", "inf", "Total Length"},
        {"200", "0", "inf", "0", "1", "0", "Gain (%)"},
        {"200", "x", "50", "0", "1", "0", "Phase"},
    };
    for (const Case &c : cases) {
        // The responder collects boxes across sessions, and the check for exactly one below would
        // fail from the second case on if they were kept.
        responder().boxes.clear();
        runDialog([&] {
            typeWaveform("Sine", c.f0, c.phase, c.gain, c.delay, c.duration, c.length);
            pressOk();
        });
        pump();
        ASSERT_EQ(responder().boxes.size(), 1u) << c.field;
        EXPECT_NE(responder().boxes[0].find(std::string("The value of `") + c.field + "' is invalid."),
                  std::string::npos)
            << responder().boxes[0];
        EXPECT_EQ(menu_test::openWindows().size(), 1u) << c.field;
    }
}

TEST_F(GenerateDialogTest, ANonsenseRateIsNamedItselfNotTheFrequency)
{
    start({editor_harness::writeWav("open.wav", 8000, 800)});
    // (A rate of 0 or less leaves every frequency above it: that one names
    // the frequency, checked first.)
    for (const char *rate : {"abc", "nan", "inf"}) {
        responder().boxes.clear();
        runDialog([&] {
            typeWaveform("Sine", "200", "0", "50", "0", "1", "0");
            showTab(1);
            type("waveformGenerateSampRateCombo", rate);
            pressOk();
        });
        pump();
        ASSERT_EQ(responder().boxes.size(), 1u) << rate;
        EXPECT_NE(responder().boxes[0].find("The value of `Sampling Frequency' is invalid."),
                  std::string::npos)
            << rate << ": " << responder().boxes[0];
        EXPECT_EQ(menu_test::openWindows().size(), 1u) << rate;
    }
}

TEST_F(GenerateDialogTest, ARecordingTakesTheInputAndIsRefusedWhileAnotherDocumentPlays)
{
    start({editor_harness::writeWav("open.wav", 8000, 8000)});
    OvWaveStateRec *state = first->config->wave_state;
    // Selects the virtual driver before the dialog opens, so that the recording is fed by the
    // clock generatedWindow advances rather than by a real device.
    strcpy(state->audio_driver, "wave/virtual");

    runDialog([&] {
        typeWaveform("Recording", "200", "0", "50", "0", "0.1", "0");
        showTab(1);
        type("waveformGenerateSampRateCombo", "8000");
        choose("waveformGenerateChannelCombo", "2");
        pressOk();
    });
    OvWindowRec *made = generatedWindow(true, first->wave);
    ASSERT_NE(made, nullptr);
    // 0.1 s at 8000 Hz is 800 frames, and two channels make 1600 samples. The ramp counts samples,
    // not frames: the first frame holds 0 and 1, the second 2 and 3.
    std::vector<int16_t> expected(1600);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(samplesOf(made->wave), expected) << "the input's ramp, every channel in turn";
    EXPECT_TRUE(responder().boxes.empty());

    // While the first document plays, the device is taken.
    ASSERT_EQ(ovPlayWave(first->wave, 0, 0, 0, 1), 1);
    // The device may be claimed only some time after ovPlayWave has returned, so the test waits
    // for the claim. Pressing OK earlier could find the device still free.
    ASSERT_TRUE(pumpUntil([] { return ovIsAudioRecordClaimed() == 1; }));
    const size_t windows_before = menu_test::openWindows().size();
    // OK alone is enough, because the dialog still holds the Recording settings accepted in the
    // session above.
    runDialog([&] { pressOk(); });
    pump();
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("The audio device is in use by another document"), std::string::npos)
        << responder().boxes[0];
    EXPECT_EQ(menu_test::openWindows().size(), windows_before);
    EXPECT_EQ(ovGetAudioRec()->wave, first->wave) << "the play keeps the device";
    // The play is stopped and its thread waited for here, so that it is over before TearDown stops
    // the editor.
    ovStopProcess(first->wave);
    EXPECT_TRUE(waitPlayThreadDone(first->wave));
}

} // namespace

// Every title shows whole before its value, in both languages, and the
// rows of a tab stay in the dialog after the user typed into one of them.
TEST_F(GenerateDialogTest, EveryTitleShowsWholeAndEveryRowStaysAfterTyping)
{
    // The first eight rows belong to the waveform tab and the last four to the file tab. The loop
    // below depends on this order: tab 0 covers indices 0 to 7, tab 1 covers 8 to 11.
    const char *const names[] = {
        "waveformGenerateWaveformCombo", "waveformGenerateF0Combo",      "waveformGeneratePhaseCombo",
        "waveformGenerateGaindBCombo",   "waveformGenerateGainCombo",    "waveformGenerateDelayCombo",
        "waveformGenerateDurationCombo", "waveformGenerateLengthCombo",  "waveformGenerateBitCombo",
        "waveformGenerateSampRateCombo", "waveformGenerateChannelCombo", "waveformGenerateFilenameField",
    };
    for (const char *locale : {"", "ja_JP.utf8"}) {
        SCOPED_TRACE(locale);
        nativeTestSetDisplay(1024, 768, 1.0);
        start({editor_harness::writeWav("fit.wav", 8000, 800)});
        dialog_layout::useLanguage(locale);
        runDialog([&] {
            AxComponent *frame = AX_DIALOG_BOX(dialog)->frame;
            for (int tab = 0; tab < 2; tab++) {
                showTab(tab);
                for (int i = tab * 8; i < (tab == 0 ? 8 : 12); i++) {
                    AxComponent *row = field(names[i]);
                    if (!row) continue;
                    AxComponent *title = AX_PARAM_FIELD(row)->title;
                    // Compares the width the title text needs with the width its control was
                    // given, so a title that would be cut fails even when the control itself lies
                    // inside the dialog.
                    EXPECT_LE(axGetControlStringWidth(row->component.title), title->component.current_width)
                        << names[i] << ": " << row->component.title;
                    EXPECT_TRUE(dialog_layout::insideClientOf(AX_PARAM_FIELD(row)->field, frame)) << names[i];
                }
            }
            // The loop above ended on the file tab, so the waveform tab has to come back before
            // its rows are checked. Typing may lay the rows out again, hence the second look at
            // their positions.
            showTab(0);
            type("waveformGenerateF0Combo", "440");
            for (int i = 0; i < 8; i++) {
                AxComponent *row = field(names[i]);
                if (!row) continue;
                EXPECT_TRUE(dialog_layout::insideClientOf(AX_PARAM_FIELD(row)->field, frame))
                    << names[i] << " after typing";
            }
            pressCancel();
        });
        dialog_layout::useLanguage("");
        // Each round starts its own editor, so this one must be stopped before the next start.
        // Both first and dialog are set anew by start and runDialog.
        editor_harness::stopEditor();
    }
}

// Going to the file tab and back shows every row of the waveform tab
// again, the last ("Total Length") included, whole (its combo box not cut
// by a row or page too low for it) and above the buttons,
// in both languages, on a 1024 x 768 screen at 96 and at 192 dots per inch.
// The dialog leaves room on that screen for the title bars of its owner
// and its own; if it did not, the window manager would give it only the
// screen's height, as it is given here.
TEST_F(GenerateDialogTest, EveryWaveformRowComesBackAfterTheFileTab)
{
    const char *const names[] = {
        "waveformGenerateWaveformCombo", "waveformGenerateF0Combo",     "waveformGeneratePhaseCombo",
        "waveformGenerateGaindBCombo",   "waveformGenerateGainCombo",   "waveformGenerateDelayCombo",
        "waveformGenerateDurationCombo", "waveformGenerateLengthCombo",
    };
    for (double scale : {1.0, 2.0})
        for (const char *locale : {"", "ja_JP.utf8"}) {
            SCOPED_TRACE(std::string(locale) + " at scale " + std::to_string(scale));
            nativeTestSetDisplay(1024, 768, scale);
            // The room kept for the two title bars grows with the scale: 100 pixels at 1.0 and 200
            // at 2.0, leaving the dialog at most 668 and 568 of the 768 pixels.
            const int title_bars = static_cast<int>(100 * scale);
            dialog_layout::useLanguage(locale);
            start({editor_harness::writeWav("back.wav", 8000, 800)});
            dialog_layout::useLanguage(locale);
            runDialog([&] {
                AxComponent *frame = AX_DIALOG_BOX(dialog)->frame;
                RECT outer{};
                GetWindowRect(handleOf(frame), &outer);
                const int width = outer.right - outer.left, height = outer.bottom - outer.top;
                EXPECT_LE(width, 1024) << "the dialog is wider than the screen";
                EXPECT_LE(height, 768 - title_bars) << "the dialog is too high for the screen";
                // Puts the dialog below the reserved strip and cuts it to the screen. At scale 1.0
                // a height of 700 would become 668, with the bottom edge at 768, while a dialog
                // that fits keeps its size.
                SetWindowPos(handleOf(frame), nullptr, 0, title_bars, std::min(width, 1024),
                             std::min(height, 768 - title_bars), SWP_NOZORDER);
                pump();
                RECT ok{};
                // Read only after the move has been pumped, because GetWindowRect gives screen
                // coordinates and the row rectangles below are compared with this one.
                GetWindowRect(handleOf(AX_DIALOG_BOX(dialog)->buttons[0]), &ok);
                // The second round catches a layout that survives the first return to the tab but
                // drifts or shrinks when it is repeated.
                for (int round = 0; round < 2; round++) {
                    showTab(1);
                    showTab(0);
                    for (const char *name : names) {
                        AxComponent *row = field(name);
                        if (!row) continue;
                        for (AxComponent *part : {AX_PARAM_FIELD(row)->title, AX_PARAM_FIELD(row)->field}) {
                            HWND hwnd = handleOf(part);
                            RECT r{};
                            GetWindowRect(hwnd, &r);
                            EXPECT_TRUE(IsWindowVisible(hwnd) && r.bottom > r.top)
                                << name << ", round " << round;
                            EXPECT_TRUE(dialog_layout::insideClientOf(part, frame))
                                << name << ", round " << round;
                            // Nor is it cut by its row or its page.
                            EXPECT_TRUE(dialog_layout::insideAncestors(hwnd, r))
                                << name << " at " << dialog_layout::describe(r) << ", round " << round;
                            // Screen y grows downwards and a RECT's bottom is exclusive, so a row
                            // that ends exactly where the OK button starts still passes.
                            EXPECT_LE(r.bottom, ok.top) << name << " reaches the buttons, round " << round;
                        }
                    }
                }
                pressCancel();
            });
            dialog_layout::useLanguage("");
            editor_harness::stopEditor();
        }
    // The display set in the loop is not undone by TearDown, so a large unscaled screen is put
    // back for the tests that follow.
    nativeTestSetDisplay(1920, 1080, 1.0);
}
