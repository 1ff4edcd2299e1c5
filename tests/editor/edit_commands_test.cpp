// Edits started from a window: the checks of the region and of the
// clipboard document, the overflow question, the labels after crop and
// delete, the copy into the clipboard window and the commands that need
// more than one channel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"

namespace {

using edit_test::ramp;
using edit_test::samplesOf;
using edit_test::waitIdle;
using edit_test::waitNewVersion;
using edit_test::writeWav16;
using editor_harness::pump;
using editor_harness::responder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

const char *const kRegionBox = "Error: Please set a region.";

class EditCommandsTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    // Starts the editor with the files; the windows by file name, idle.
    void start(const std::vector<std::string> &paths)
    {
        ASSERT_TRUE(startEditor(paths));
        for (OvWindowRec *window : menu_test::openWindows()) ASSERT_TRUE(waitIdle(window));
        responder().boxes.clear();
    }
    OvWindowRec *named(const std::string &name)
    {
        for (OvWindowRec *window : menu_test::openWindows())
            if (window->name && name == window->name) return window;
        ADD_FAILURE() << "no window " << name;
        return nullptr;
    }
    OvWindowRec *clipboard() { return ovGetTopLevelRec()->clipboard_window; }

    void selectAll(OvWindowRec *window) { ovSelectRegion(window, -1, 0, window->wave->total_length - 1); }

    // Runs a command that must refuse: the boxes it showed, with the
    // window's version unchanged and nothing running.
    std::vector<std::string> refused(OvWindowRec *window, const std::function<void()> &command)
    {
        responder().boxes.clear();
        OvWaveRec *before = window->wave;
        command();
        pump();
        EXPECT_EQ(window->wave, before);
        EXPECT_EQ(ovIsWindowProcessing(window), 0);
        return responder().boxes;
    }
};

// Labels in use, (time, end time), in time order.
std::vector<std::pair<double, double>> labelsOf(OvWaveRec *wave)
{
    std::vector<std::pair<double, double>> out;
    OvLabelsRec *labels = wave ? wave->labels : nullptr;
    if (!labels) return out;
    for (int i = 0; i < labels->num_buffer; i++)
        if (labels->label[i].time >= 0.0) out.emplace_back(labels->label[i].time, labels->label[i].end_time);
    std::sort(out.begin(), out.end());
    return out;
}

void expectLabels(OvWaveRec *wave, std::vector<std::pair<double, double>> expected, const char *what)
{
    std::sort(expected.begin(), expected.end());
    std::vector<std::pair<double, double>> got = labelsOf(wave);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << what << " label " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << what << " label " << i;
    }
}

TEST_F(EditCommandsTest, RangesAreNormalisedInEitherOrderAndClampedToTheDocument)
{
    start({writeWav16("edge.wav", 8000, 1, ramp(100))});
    OvWindowRec *window = named("edge.wav");
    struct Case {
        int64_t a, b;
        int ok;
        int64_t start, length;
    };
    const Case cases[] = {
        {10, 5, 1, 5, 6},    {5, 10, 1, 5, 6}, {-3, 4, 1, 0, 5},  {90, 500, 1, 90, 10},
        {99, 150, 1, 99, 1}, {7, 7, 0, 0, 0},  {-1, -5, 0, 0, 0}, {100, 120, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int64_t start = -9, length = -9;
        EXPECT_EQ(ovGetEdge(window, c.a, c.b, &start, &length), c.ok) << c.a << ", " << c.b;
        if (!c.ok) continue;
        EXPECT_EQ(start, c.start) << c.a << ", " << c.b;
        EXPECT_EQ(length, c.length) << c.a << ", " << c.b;
    }
    int64_t only = 0;
    EXPECT_EQ(ovGetEdge(window, 20, 10, &only, nullptr), 1);
    EXPECT_EQ(only, 10);
    EXPECT_EQ(ovGetEdge(window, 20, 10, nullptr, nullptr), 0);
    EXPECT_EQ(ovGetEdge(nullptr, 0, 10, &only, nullptr), 0);
}

// Edits of a region without one, and clipboard edits without a cursor,
// are refused with the region message; nothing starts.
TEST_F(EditCommandsTest, WithoutARegionOrPointNothingStarts)
{
    start({writeWav16("plain.wav", 8000, 1, ramp(200))});
    OvWindowRec *window = named("plain.wav");
    window->sel_st = window->sel_ed = -1;
    for (auto command : {ovCropWaveCB, ovDeleteWaveCB, ovEraseWaveCB, ovInvertWaveCB, ovFadeInWaveCB,
                         ovFadeOutWaveCB, ovCopyWaveCB}) {
        std::vector<std::string> boxes = refused(window, [&] { command(nullptr, window); });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], kRegionBox);
    }
    // A paste needs a point; the clipboard is checked after it.
    window->point = -1;
    std::vector<std::string> boxes = refused(window, [&] { ovPasteWaveCB(nullptr, window); });
    EXPECT_EQ(boxes, std::vector<std::string>{kRegionBox});
    window->point = 10;
    boxes = refused(window, [&] { ovPasteWaveCB(nullptr, window); });
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Can't find clipboard contents."});
    EXPECT_EQ(editWindow(nullptr, OV_EDIT_CROP, 0, 10, 0, 0.0, 0.0), 0);
}

// The clipboard document of a paste: a one-channel one pastes into any
// document, another number of channels is refused; a rate within 100 Hz
// pastes, one further off is refused; a document being processed is in
// use.
TEST_F(EditCommandsTest, TheClipboardDocumentMustFitTheTarget)
{
    const std::string stereo = writeWav16("stereo.wav", 8000, 2, ramp(400));
    const std::string mono = writeWav16("mono.wav", 8000, 1, ramp(200));
    const std::string three = writeWav16("three.wav", 8000, 3, ramp(600));
    const char *channels = "Error: The number of channels is different from clipboard's one.";
    const char *rate = "Error: The sampling frequency is different from clipboard's one.";
    struct Case {
        std::string source;
        std::string target;
        const char *box; // nullptr: the paste runs
    };
    const Case cases[] = {
        {mono, stereo, nullptr},
        {stereo, three, channels},
        {stereo, mono, channels},
        {writeWav16("r8100.wav", 8100, 1, ramp(200)), mono, nullptr},
        {writeWav16("r7900.wav", 7900, 1, ramp(200)), mono, nullptr},
        {writeWav16("r8101.wav", 8101, 1, ramp(200)), mono, rate},
    };
    // Two sittings of few windows: the menus of every window follow each
    // copy.
    for (const Case &c : cases) {
        if (&c == &cases[0]) start({stereo, mono, three});
        if (&c == &cases[3]) {
            stopEditor();
            start({mono, cases[3].source, cases[4].source, cases[5].source});
        }
        const std::string source_name = c.source.substr(c.source.rfind('/') + 1);
        const std::string target_name = c.target.substr(c.target.rfind('/') + 1);
        SCOPED_TRACE(source_name + " into " + target_name);
        OvWindowRec *source = named(source_name);
        OvWindowRec *target = named(target_name);
        selectAll(source);
        responder().boxes.clear();
        ASSERT_EQ(ovCopyRegionToClipboard(source, source->sel_st, source->sel_ed), 1)
            << (responder().boxes.empty() ? "" : responder().boxes[0]) << " block "
            << ovGetTopLevelRec()->block_flag;
        ASSERT_TRUE(waitIdle(clipboard()));
        target->point = 5;
        if (c.box) {
            std::vector<std::string> boxes = refused(target, [&] { ovPasteWaveCB(nullptr, target); });
            EXPECT_EQ(boxes, std::vector<std::string>{c.box});
            continue;
        }
        responder().boxes.clear();
        OvWaveRec *before = target->wave;
        ovPasteWaveCB(nullptr, target);
        EXPECT_TRUE(waitNewVersion(target, before));
        EXPECT_TRUE(responder().boxes.empty());
        // The end of the paste's progress frees the clipboard again.
        EXPECT_TRUE(editor_harness::pumpUntil([] { return ovGetTopLevelRec()->block_flag == 0; }));
    }
    // A clipboard document that is being processed is in use.
    OvWindowRec *target = named("mono.wav");
    OvWaveCoreRec *core = clipboard()->wave->core;
    core->process_flag = 1;
    target->point = 0;
    std::vector<std::string> boxes = refused(target, [&] { ovInsertWaveCB(nullptr, target); });
    core->process_flag = 0;
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Error: The clipboard is in use.\nPlease wait until the processing is completed."});
}

// Cutting the whole file copies it and then refuses the delete.
TEST_F(EditCommandsTest, CutOfTheWholeFileCopiesAndRefusesTheDelete)
{
    const std::vector<int16_t> samples = ramp(300);
    start({writeWav16("whole.wav", 8000, 1, samples)});
    OvWindowRec *window = named("whole.wav");
    selectAll(window);
    std::vector<std::string> boxes = refused(window, [&] { ovCutWaveCB(nullptr, window); });
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Can't delete the whole file."});
    ASSERT_FALSE(ovIsWindowWaveNone(clipboard()));
    EXPECT_EQ(samplesOf(clipboard()->wave), samples);
    EXPECT_EQ(samplesOf(window->wave), samples);
}

// An amplification that may overflow asks first; No starts nothing, Yes
// runs it and reports the overflow that happened.
TEST_F(EditCommandsTest, InvertOfTheMostNegativeSampleAsksTheOverflowQuestion)
{
    std::vector<int16_t> samples = ramp(200);
    samples[77] = -32768;
    start({writeWav16("low.wav", 8000, 1, samples)});
    OvWindowRec *window = named("low.wav");
    const std::string question = "Warning: Overflow may happen. \nContinue?";
    ovSelectRegion(window, -1, 0, 199);
    EXPECT_EQ(ovConfirmAmplify(window, 0.5), 1);
    EXPECT_EQ(ovConfirmAmplify(window, 1.0), 1);
    EXPECT_TRUE(responder().boxes.empty()) << "factors within (-1, 1] never ask";

    responder().box_answers = {IDNO};
    std::vector<std::string> boxes = refused(window, [&] { ovInvertWaveCB(nullptr, window); });
    EXPECT_EQ(boxes, std::vector<std::string>{question});

    responder().box_answers = {IDYES};
    responder().next_answer = 0;
    responder().boxes.clear();
    OvWaveRec *before = window->wave;
    ovInvertWaveCB(nullptr, window);
    ASSERT_TRUE(waitNewVersion(window, before));
    pump();
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{question, "Warning: Overflow happened."}));
    EXPECT_EQ(window->wave->overflow, 0) << "the flag is cleared once shown";
    std::vector<int16_t> inverted = samplesOf(window->wave);
    ASSERT_EQ(inverted.size(), samples.size());
    EXPECT_EQ(inverted[77], 32767);
    EXPECT_EQ(inverted[3], -samples[3]);

    // Half the level never asks.
    responder().boxes.clear();
    before = window->wave;
    ASSERT_EQ(editWindow(window, OV_EDIT_AMPLIFY, 0, 199, 0, 0.5, 0.0), 1);
    ASSERT_TRUE(waitNewVersion(window, before));
    EXPECT_TRUE(responder().boxes.empty());
}

// A version whose amplitude range no read has found yet is measured before
// the question is decided.
TEST_F(EditCommandsTest, TheOverflowQuestionMeasuresAnUnknownRange)
{
    std::vector<int16_t> loud(100, 1000);
    loud[40] = 20000;
    std::vector<int16_t> quiet(100, 1000);
    start({writeWav16("loud.wav", 8000, 1, loud), writeWav16("quiet.wav", 8000, 1, quiet)});
    for (const char *name : {"loud.wav", "quiet.wav"}) {
        OvWindowRec *window = named(name);
        ovResetAmplitudeRange(window->wave);
        responder().boxes.clear();
        responder().box_answers = {IDNO};
        responder().next_answer = 0;
        const int go = ovConfirmAmplify(window, 2.0);
        const bool asked = !responder().boxes.empty();
        EXPECT_EQ(asked, std::string(name) == "loud.wav") << name;
        EXPECT_EQ(go, asked ? 0 : 1) << name;
        EXPECT_EQ(ovIsAmplitudeRangeValid(window->wave), 1) << name;
    }
}

// Crop keeps the labels inside, shifted to start at 0; delete removes
// those inside and moves later ones back; each once. The old version keeps
// its labels for undo.
TEST_F(EditCommandsTest, CropAndDeleteMoveTheLabelsOnce)
{
    const int rate = 1000;
    start({writeWav16("crop.wav", rate, 1, ramp(5000)), writeWav16("delete.wav", rate, 1, ramp(5000))});

    OvWindowRec *crop = named("crop.wav");
    const std::vector<std::pair<double, double>> crop_labels{
        {0.5, -1.0}, {0.5, 1.5}, {2.0, -1.0}, {2.5, 4.0}};
    for (auto [time, end] : crop_labels) ovAddLabel(crop->wave, "", time, end);
    OvWaveRec *before = crop->wave;
    ovSelectRegion(crop, -1, 1000, 2999);
    ovCropWaveCB(nullptr, crop);
    ASSERT_TRUE(waitNewVersion(crop, before));
    expectLabels(crop->wave, {{0.0, 0.5}, {1.0, -1.0}, {1.5, 2.0}}, "after crop");
    expectLabels(before, crop_labels, "the version before the crop");
    EXPECT_EQ(crop->sel_st, -1) << "no selection after a crop";
    EXPECT_EQ(crop->wave->total_length, 2000);

    OvWindowRec *del = named("delete.wav");
    const std::vector<std::pair<double, double>> delete_labels{{1.5, -1.0}, {2.0, -1.0}, {0.5, 1.5},
                                                               {1.5, 3.0},  {0.5, 3.0},  {1.2, 1.8}};
    for (auto [time, end] : delete_labels) ovAddLabel(del->wave, "", time, end);
    before = del->wave;
    ovSelectRegion(del, -1, 1000, 1999);
    ovDeleteWaveCB(nullptr, del);
    ASSERT_TRUE(waitNewVersion(del, before));
    expectLabels(del->wave, {{0.5, 1.0}, {0.5, 2.0}, {1.0, -1.0}, {1.0, 2.0}}, "after delete");
    EXPECT_EQ(del->wave->labels->num_region_label, 3);
    EXPECT_EQ(del->wave->labels->num_label, 4);
    expectLabels(before, delete_labels, "the version before the delete");
    EXPECT_EQ(del->sel_st, -1) << "no selection after a delete";

    // Undo gives the old labels back with the old version.
    ovUndoWaveCB(nullptr, del);
    EXPECT_EQ(del->wave, before);
    expectLabels(del->wave, delete_labels, "after undo");
}

// Copy puts the region's samples and labels (shifted to start at 0) into
// the clipboard window; a region enclosing the range is not copied.
TEST_F(EditCommandsTest, CopyPutsTheRegionAndItsLabelsIntoTheClipboardWindow)
{
    const int rate = 1000;
    const std::vector<int16_t> samples = ramp(4000);
    start({writeWav16("copy.wav", rate, 1, samples)});
    OvWindowRec *window = named("copy.wav");
    for (auto [time, end] :
         std::vector<std::pair<double, double>>{{0.5, 1.5}, {0.5, 3.0}, {1.25, -1.0}, {3.5, -1.0}})
        ovAddLabel(window->wave, "", time, end);
    ovSelectRegion(window, -1, 2000, 1000);
    ovCopyWaveCB(nullptr, window);
    pump();
    OvWindowRec *clip = clipboard();
    ASSERT_FALSE(ovIsWindowWaveNone(clip));
    EXPECT_EQ(samplesOf(clip->wave), std::vector<int16_t>(samples.begin() + 1000, samples.begin() + 2001));
    expectLabels(clip->wave, {{0.0, 0.5}, {0.25, -1.0}}, "clipboard");
    EXPECT_EQ(clip->wave->core->owner_window, clip);
    EXPECT_TRUE(responder().boxes.empty());
    // The source is untouched.
    EXPECT_EQ(ovIsUndoPossible(window->wave), 0);
    EXPECT_EQ(labelsOf(window->wave).size(), 4u);
}

// Swap and monauralize need two channels: on a one-channel document they
// do nothing at all; on a stereo one they run.
TEST_F(EditCommandsTest, SwapAndMonauralizeNeedMoreThanOneChannel)
{
    std::vector<int16_t> stereo(200);
    for (size_t i = 0; i < stereo.size(); i++) stereo[i] = static_cast<int16_t>(i % 2 ? -100 * i : 10 * i);
    start({writeWav16("one.wav", 8000, 1, ramp(100)), writeWav16("two.wav", 8000, 2, stereo)});
    OvWindowRec *one = named("one.wav");
    selectAll(one);
    for (auto command : {ovSwapWaveChannelCB, ovMonauralizeCB}) {
        std::vector<std::string> boxes = refused(one, [&] { command(nullptr, one); });
        EXPECT_TRUE(boxes.empty());
    }

    OvWindowRec *two = named("two.wav");
    selectAll(two);
    OvWaveRec *before = two->wave;
    ovSwapWaveChannelCB(nullptr, two);
    ASSERT_TRUE(waitNewVersion(two, before));
    std::vector<int16_t> swapped = samplesOf(two->wave);
    ASSERT_EQ(swapped.size(), stereo.size());
    for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
        EXPECT_EQ(swapped[i], stereo[i + 1]);
        EXPECT_EQ(swapped[i + 1], stereo[i]);
    }
    before = two->wave;
    ovMonauralizeCB(nullptr, two);
    ASSERT_TRUE(waitNewVersion(two, before));
    EXPECT_EQ(two->wave->num_channel, 1);
    EXPECT_EQ(two->wave->total_length, 100);
}

// The end of an edit without a version tells the user; an extraction's end
// is not the window's business.
TEST_F(EditCommandsTest, AnEditEndingWithoutAVersionIsReported)
{
    start({writeWav16("fail.wav", 8000, 1, ramp(100))});
    OvWindowRec *window = named("fail.wav");
    OvWaveRec *before = window->wave;
    EXPECT_EQ(ovEditFinish(window, nullptr, 0, OV_EDIT_ERASE), 0);
    EXPECT_EQ(responder().boxes, std::vector<std::string>{"Error: Can't edit this file."});
    responder().boxes.clear();
    EXPECT_EQ(ovEditFinish(window, nullptr, 0, OV_EDIT_EXTRACT), 0);
    EXPECT_EQ(ovEditFinish(nullptr, before, 0, OV_EDIT_ERASE), 0);
    EXPECT_TRUE(responder().boxes.empty());
    EXPECT_EQ(window->wave, before);
}

// A rate conversion keeps the view and the selection at the same times.
TEST_F(EditCommandsTest, ARateConversionKeepsTheSelectionAtItsTimes)
{
    start({writeWav16("rate.wav", 8000, 1, ramp(800))});
    OvWindowRec *window = named("rate.wav");
    ovSelectRegion(window, -1, 100, 199);
    OvWaveRec *before = window->wave;
    ASSERT_EQ(ovSampFreqConvWave(window, 16000.0), 1);
    ASSERT_TRUE(waitNewVersion(window, before));
    EXPECT_DOUBLE_EQ(window->wave->samp_rate, 16000.0);
    EXPECT_EQ(window->sel_st, 200);
    EXPECT_EQ(window->sel_ed, 398);
    EXPECT_TRUE(responder().boxes.empty()) << "the rate asked for was reached";

    // A rate the conversion cannot reach exactly: the version keeps the
    // rate asked for and the rate reached is told.
    before = window->wave;
    ASSERT_EQ(ovSampFreqConvWave(window, 15997.0), 1);
    ASSERT_TRUE(waitNewVersion(window, before));
    EXPECT_DOUBLE_EQ(window->wave->samp_rate, 15997.0) << "labelled with the rate asked for";
    const double reached = window->wave->samp_rate2;
    EXPECT_NE(reached, 15997.0);
    char expected[160];
    snprintf(expected, sizeof expected,
             "Warning: The converted sampling frequency isn't accurate.\nThe sampling frequency is: %.2f",
             reached);
    EXPECT_EQ(responder().boxes, std::vector<std::string>{expected});
}

// A value change sets one sample of one channel.
TEST_F(EditCommandsTest, AValueChangeSetsOneSample)
{
    std::vector<int16_t> stereo = ramp(200);
    start({writeWav16("value.wav", 8000, 2, stereo)});
    OvWindowRec *window = named("value.wav");
    OvWaveRec *before = window->wave;
    ASSERT_EQ(ovChangeWaveValue(window, 1, 10, 1234.0), 1);
    ASSERT_TRUE(waitNewVersion(window, before));
    stereo[2 * 10 + 1] = 1234;
    EXPECT_EQ(samplesOf(window->wave), stereo);
}

} // namespace
