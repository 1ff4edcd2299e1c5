// Every edit command once, as the user reaches it: the item chosen in the
// window's menu bar (the clipboard edits at the cursor, the value and the
// pause come from the canvas's popup menu, whose callbacks are called as
// its items would call them), dialogs answered by the scripted user, on a
// small stereo document. The new version's samples must equal numpy's
// (tools/fixtures/editor_edits.py), and undo must give the document back.
//
// The selection and the cursor are set through the window's own setters
// (ovSelectRegion, ovSetCursorPoint): selecting by keys and mouse is
// tested with the canvas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/selection.h"
#include "edit_table_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"

namespace {

using namespace edit_table;
using editor_harness::responder;

enum class Clip { none, stereo, mono };

struct EditCase {
    const char *name;  // the expected samples: edit_<name>.s16
    Clip clip;         // copied into the clipboard first
    int64_t sel_start; // -1: no selection
    int64_t sel_end;
    int64_t point;      // the cursor; -1 leaves it
    int target_channel; // -1 leaves it
    const char *item;   // the menu-bar item, or NULL for the popup's callback
    void (*popup)(AxComponent *, void *);
    std::vector<Step> answers; // the scripted user's steps in the dialog
    int channels = 2;
};

std::vector<EditCase> editCases(void)
{
    const int64_t all_end = kPoints - 1;
    return {
        {"cut", Clip::none, kSelStart, kSelEnd, -1, -1, "cutWave", nullptr, {}},
        {"copy_paste", Clip::stereo, -1, -1, kPoint, -1, nullptr, ovPasteWaveCB, {}},
        {"delete", Clip::none, kSelStart, kSelEnd, -1, -1, "deleteWave", nullptr, {}},
        {"crop", Clip::none, kSelStart, kSelEnd, -1, -1, "cropWave", nullptr, {}},
        {"erase", Clip::none, kSelStart, kSelEnd, -1, -1, "eraseWave", nullptr, {}},
        {"mix", Clip::stereo, -1, -1, kPoint, -1, nullptr, ovMixWaveCB, {}},
        // A one-channel clipboard mixes into the target channel only.
        {"mix_mono", Clip::mono, -1, -1, kPoint, 1, nullptr, ovMixWaveCB, {}},
        {"insert", Clip::stereo, -1, -1, kPoint, -1, nullptr, ovInsertWaveCB, {}},
        {"replace", Clip::stereo, kReplaceStart, kReplaceEnd, -1, -1, nullptr, ovReplaceWaveCB, {}},
        {"cat", Clip::stereo, -1, -1, -1, -1, "cat", nullptr, {}},
        {"cattop", Clip::stereo, -1, -1, -1, -1, "cattop", nullptr, {}},
        {"fade_in", Clip::none, kSelStart, kSelEnd, -1, -1, "fadeInWave", nullptr, {}},
        {"fade_out", Clip::none, kSelStart, kSelEnd, -1, -1, "fadeOutWave", nullptr, {}},
        {"amplify",
         Clip::none,
         kSelStart,
         kSelEnd,
         -1,
         -1,
         "amplifyWave",
         nullptr,
         {typeInRow("rateChangeRateCombo", "150"), pressOk()}},
        // -6 dB shows 50.1 % in the percent field, and OK takes that text.
        {"amplify_db",
         Clip::none,
         kSelStart,
         kSelEnd,
         -1,
         -1,
         "amplifyWave",
         nullptr,
         {typeInRow("rateChangedBCombo", "-6"), pressOk()}},
        {"maximize",
         Clip::none,
         0,
         all_end,
         -1,
         -1,
         "maximizeWave",
         nullptr,
         {typeInRow("rateChangeRateCombo", "90"), pressOk()}},
        {"invert", Clip::none, kSelStart, kSelEnd, -1, -1, "invertWave", nullptr, {}},
        {"swap", Clip::none, kSelStart, kSelEnd, -1, -1, "swapWaveChannel", nullptr, {}},
        {"monauralize", Clip::none, -1, -1, -1, -1, "monauralize", nullptr, {}, 1},
        {"pause",
         Clip::none,
         -1,
         -1,
         kPoint,
         -1,
         nullptr,
         ovInsertPauseDialogCB,
         {typeInRow("stringChangeText", "125"), pressOk()}},
        {"value",
         Clip::none,
         -1,
         -1,
         kValuePoint,
         kValueChannel,
         nullptr,
         ovValueChangeCB,
         {typeInRow("stringChangeText", "-4321"), pressOk()}},
    };
}

class EditWindowTest : public ::testing::Test {
protected:
    OvWindowRec *stereo = nullptr;
    OvWindowRec *mono = nullptr;

    void SetUp() override
    {
        // Time format 2: the pause dialog takes points.
        editor_harness::startEditor({"-width", "400", "-height", "200", "-tf", "2",
                                     scratchCopy("edit_stereo.wav", "stereo.wav"),
                                     scratchCopy("edit_mono.wav", "mono.wav")});
        menu_test::enterMainLoop();
        stereo = windowWithChannels(2);
        mono = windowWithChannels(1);
        ASSERT_NE(stereo, nullptr);
        ASSERT_NE(mono, nullptr);
        ASSERT_EQ(stereo->wave->total_length, kPoints);
        ASSERT_EQ(versionSamples<int16_t>(stereo->wave), fixtureSamples<int16_t>("edit_stereo.s16"));
    }
    void TearDown() override { editor_harness::stopEditor(); }

    // Copies a region of a window into the clipboard with "copyWave".
    void copyToClipboard(OvWindowRec *from, int64_t start, int64_t end)
    {
        ovSelectRegion(from, -1, start, end);
        ASSERT_TRUE(choose(from, "copyWave"));
        OvWindowRec *clipboard = clipboardWindow();
        ASSERT_NE(clipboard, nullptr);
        ASSERT_TRUE(pumpFor([&] {
            return clipboard->wave && clipboard->wave->total_length == end - start + 1 &&
                   editor_harness::isIdle(clipboard);
        }));
        ovSelectRegion(from, -1, -1, -1);
    }

    // Runs one command on the stereo window; the new version or NULL.
    OvWaveRec *run(const EditCase &c)
    {
        if (c.clip == Clip::stereo) copyToClipboard(stereo, kCopyStart, kCopyEnd);
        if (c.clip == Clip::mono) copyToClipboard(mono, kMonoCopyStart, kMonoCopyEnd);
        if (c.sel_start >= 0) ovSelectRegion(stereo, -1, c.sel_start, c.sel_end);
        if (c.point >= 0) ovSetCursorPoint(stereo, c.point);
        if (c.target_channel >= 0) stereo->target_channel = c.target_channel;
        responder().steps = c.answers;
        OvWaveRec *before = stereo->wave;
        if (c.item) {
            EXPECT_TRUE(choose(stereo, c.item)) << c.item << " is missing or greyed";
        } else {
            c.popup(nullptr, stereo);
            menu_test::pumpWithShortcuts();
        }
        EXPECT_TRUE(waitForNewVersion(stereo, before));
        EXPECT_EQ(responder().next_step, c.answers.size()) << "the dialog did not take every answer";
        EXPECT_EQ(responder().frames_closed, 0) << "a dialog had to be closed for the user";
        return stereo->wave != before ? stereo->wave : nullptr;
    }
};

// Printed by the test's name only.
void PrintTo(const EditCase &c, std::ostream *out) { *out << c.name; }

class EditTableTest : public EditWindowTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTableTest, WritesNumpysSamplesAndUndoGivesTheDocumentBack)
{
    const EditCase &c = GetParam();
    OvWaveRec *before = stereo->wave;
    OvWaveRec *version = run(c);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->num_channel, c.channels);
    EXPECT_EQ(version->samp_bit, 16);
    EXPECT_EQ(version->samp_rate, kRate);
    EXPECT_EQ(versionSamples<int16_t>(version),
              fixtureSamples<int16_t>(std::string("edit_") + c.name + ".s16"));
    EXPECT_TRUE(responder().boxes.empty()) << responder().boxes.front();
    if (std::string(c.name) == "cut") {
        OvWindowRec *clipboard = clipboardWindow();
        ASSERT_NE(clipboard, nullptr);
        EXPECT_EQ(versionSamples<int16_t>(clipboard->wave),
                  fixtureSamples<int16_t>("edit_cut_clipboard.s16"));
    }
    // Undo: the window shows the document as it was.
    ASSERT_TRUE(choose(stereo, "undoWave"));
    EXPECT_TRUE(waitForIdle(stereo));
    EXPECT_EQ(stereo->wave, before);
    EXPECT_EQ(versionSamples<int16_t>(stereo->wave), fixtureSamples<int16_t>("edit_stereo.s16"));
}

INSTANTIATE_TEST_SUITE_P(Commands, EditTableTest, ::testing::ValuesIn(editCases()),
                         [](const ::testing::TestParamInfo<EditCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(EditWindowTest, BitConversionTo24BitsMultipliesEverySampleBy256)
{
    EditCase c{"bits24",  Clip::none, -1,
               -1,        -1,         -1,
               "bitConv", nullptr,    {keyInRow("bitComboBox", VK_DOWN), pressOk()}};
    OvWaveRec *version = run(c);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->samp_bit, 24);
    EXPECT_EQ(version->num_channel, 2);
    EXPECT_EQ(versionSamples<int32_t>(version), fixtureSamples<int32_t>("edit_bits24.s32"));
}

// The converted document is compared with the band-limited signal itself
// at the new rate, not with a second converter: the low-pass filter (an
// 80 dB Kaiser design) ripples by about 1e-4 of the 12000 peak in the pass
// band, about 1.2 steps, and input and output each round by half a step;
// 3 steps hold all of that, while a wrong gain, a filter that cuts the
// sines or a shift by one point is off by hundreds. The converter keeps
// half its filter back at the end: the version is shorter than twice the
// document by at most a few hundred points.
TEST_F(EditWindowTest, RateConversionTo16kHzGivesTheSignalAtTheNewRate)
{
    EditCase c{"rate16k",
               Clip::none,
               -1,
               -1,
               -1,
               -1,
               "sampFreqConv",
               nullptr,
               {typeInRow("sampFreqField", "16000"), pressOk()}};
    OvWaveRec *version = run(c);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->samp_rate, 16000.0);
    EXPECT_EQ(version->num_channel, 2);
    EXPECT_TRUE(responder().boxes.empty()) << "the rate 16000 is reached exactly";
    const std::vector<int16_t> got = versionSamples<int16_t>(version);
    const std::vector<int16_t> expected = fixtureSamples<int16_t>("edit_rate16k.s16");
    ASSERT_LE(got.size(), expected.size());
    ASSERT_GE(got.size(), expected.size() - 2 * 400);
    int worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < got.size(); i++) {
        int d = std::abs(got[i] - expected[i]);
        if (d > worst) worst = d, worst_at = i;
    }
    EXPECT_LE(worst, 3) << "at point " << worst_at / 2 << " channel " << worst_at % 2;
}

// The rows of the amplify dialog as the user reads them: the track bar's
// row has no title of its own and must not show its component name.
TEST_F(EditWindowTest, AmplifyDialogShowsNoComponentNameAsATitle)
{
    std::string track_title = "(not seen)", percent_title, db_title;
    auto title = [](AxComponent *frame, const char *row) {
        AxComponent *found = findNamed(frame, row);
        AxComponent *label = found ? AX_PARAM_FIELD(found)->title : nullptr;
        if (!label) return std::string("(no row)");
        return std::string(label->component.title ? label->component.title : "");
    };
    responder().steps = {[&](AxComponent *frame) {
                             track_title = title(frame, "rateChangeTrackBar");
                             percent_title = title(frame, "rateChangeRateCombo");
                             db_title = title(frame, "rateChangedBCombo");
                         },
                         [](AxComponent *frame) { clickNamed(frame, "_CancelButton"); }};
    ovSelectRegion(stereo, -1, kSelStart, kSelEnd);
    ASSERT_TRUE(choose(stereo, "amplifyWave"));
    EXPECT_EQ(percent_title, "Amplify Rate");
    EXPECT_EQ(db_title, "Rate in Decibel");
    EXPECT_EQ(track_title.find("rateChange"), std::string::npos) << track_title;
}

} // namespace
