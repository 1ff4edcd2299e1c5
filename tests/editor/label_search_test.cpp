// Finding labels by time, by pixel distance and by edge; the neighbours of
// a dragged region edge; erasing near a time and inside a range with the
// question; the label-support flags; and the labels of a document through
// cut, paste, crop and undo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/label_search.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/windows.h"

namespace {

using editor_harness::pump;
using editor_harness::responder;
using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr int kSamples = 4 * kRate;

struct Label {
    double time, end_time;
    int channel;
};

// Labels in use as (time, end time), in time order.
std::vector<std::pair<double, double>> timesOf(OvWaveRec *wave)
{
    std::vector<std::pair<double, double>> out;
    OvLabelsRec *labels = wave ? wave->labels : nullptr;
    if (!labels) return out;
    for (int i = 0; i < labels->num_buffer; i++)
        if (labels->label[i].time >= 0.0) out.emplace_back(labels->label[i].time, labels->label[i].end_time);
    std::sort(out.begin(), out.end());
    return out;
}

void expectTimes(OvWaveRec *wave, std::vector<std::pair<double, double>> expected, const std::string &what)
{
    std::sort(expected.begin(), expected.end());
    const std::vector<std::pair<double, double>> got = timesOf(wave);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << what << " label " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << what << " label " << i;
    }
}

class LabelSearchTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(startEditor({editor_harness::writeWav("search.wav", kRate, kSamples)}));
        menu_test::enterMainLoop();
        window = menu_test::openWindows().front();
        ASSERT_TRUE(edit_test::waitIdle(window));
        window->draw_label = 1;
        responder().boxes.clear();
    }
    void TearDown() override { stopEditor(); }

    // The store holds exactly these labels, in slot order.
    void setLabels(const std::vector<Label> &labels)
    {
        if (window->wave->labels) ovClearLabel(window->wave->labels, OV_LABEL_KIND_ALL);
        window->active_label = -1;
        for (const Label &l : labels)
            ASSERT_GE(ovAddChannelLabel(window->wave, l.channel, "", "", l.time, l.end_time), 0);
    }
    // The view where one pixel of the waveform area is ten samples.
    void tenSamplesAPixel()
    {
        window->offset = 0;
        window->length = static_cast<int64_t>(ovGetWaveformWidth(window, 1)) * 10;
        ASSERT_LT(window->length, kSamples);
        ASSERT_EQ(ovSampLengthToPixels(window, 70), 7);
    }
};

TEST_F(LabelSearchTest, NearestLabelByTimeDirectionAndKind)
{
    // Slots: 0 point 1 s, 1 region 1.5 .. 2.5 s, 2 point 2 s, 3 point 3 s.
    setLabels({{1.0, -1.0, 0}, {1.5, 2.5, -1}, {2.0, -1.0, 1}, {3.0, -1.0, -1}});
    struct Case {
        double time;
        int direction, normal_only, region_only;
        int index, end_flag;
        int64_t distance;
    };
    const Case cases[] = {
        {1.1, 0, 0, 0, 0, 0, 800},
        {1.1, 1, 0, 0, 1, 0, 3200},  // the region's start is the nearest at or after
        {2.45, 0, 0, 0, 1, 1, 400},  // a region's end counts with the end flag
        {2.45, 1, 0, 0, 3, 0, 4400}, // the region starts before: skipped despite its end
        {2.45, -1, 0, 0, 1, 1, 400},
        {2.45, 0, 1, 0, 2, 0, 3600}, // normal labels only
        {1.9, 0, 0, 1, 1, 0, 3200},  // region labels only: its start is nearer
        {2.0, 0, 0, 1, 1, 0, 4000},  // start and end as near: the start
        {3.0, 1, 0, 1, -1, -1, -1},  // no region starts at or after 3 s
        {0.5, -1, 0, 0, -1, -1, -1}, // nothing starts before 0.5 s
        {10.0, 0, 0, 0, -1, -1, -1}, // farther than the whole document
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " dir " << c.direction << " normal " << c.normal_only
                                        << " region " << c.region_only);
        int end_flag = -1;
        int64_t distance = -1;
        EXPECT_EQ(ovFindChannelLabelIndex(window, c.direction, c.normal_only, c.region_only, &end_flag,
                                          &distance, c.time),
                  c.index);
        EXPECT_EQ(end_flag, c.end_flag);
        EXPECT_EQ(distance, c.distance);
        EXPECT_EQ(ovGetChannelLabelIndex(window, c.direction, c.normal_only, c.region_only, c.time), c.index);
    }

    // Equal distances: the later slot wins unless the earlier one is active.
    setLabels({{1.0, -1.0, -1}, {1.5, -1.0, -1}});
    struct Tie {
        int active, index;
    };
    for (const Tie &t : {Tie{-1, 1}, Tie{0, 0}, Tie{1, 1}}) {
        window->active_label = t.active;
        EXPECT_EQ(ovFindChannelLabelIndex(window, 0, 0, 0, nullptr, nullptr, 1.25), t.index) << t.active;
    }
    window->active_label = -1;
    EXPECT_EQ(ovFindChannelLabelIndex(nullptr, 0, 0, 0, nullptr, nullptr, 1.0), -1);
}

TEST_F(LabelSearchTest, NearCursorWithinEightPixelsAndErase)
{
    tenSamplesAPixel();
    // A point at sample 8000 and a region from sample 12000 to 16000.
    setLabels({{1.0, -1.0, -1}, {1.5, 2.0, 0}});
    struct Case {
        int draw_label;
        int region_only;
        double time;
        int index, end_flag;
    };
    const Case cases[] = {
        {1, 0, 1.0 + 70.0 / kRate, 0, 0},  // 7 pixels
        {1, 0, 1.0 - 70.0 / kRate, 0, 0},  // 7 pixels before
        {1, 0, 1.0 + 80.0 / kRate, -1, 0}, // 8 pixels: not less than 8
        {1, 0, 1.0 + 90.0 / kRate, -1, 0}, // 9 pixels
        {1, 0, 2.0 - 30.0 / kRate, 1, 1},  // near the region's end
        {1, 1, 1.0, -1, 0},                // the region's start is 4000 samples away
        {1, 1, 1.5 + 20.0 / kRate, 1, 0},
        {0, 0, 1.0, -1, 0}, // hidden labels are never found
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " draw " << c.draw_label << " region " << c.region_only);
        window->draw_label = c.draw_label;
        int end_flag = 0;
        EXPECT_EQ(ovFindLabelIndexNearTime(window, c.region_only, &end_flag, c.time), c.index);
        EXPECT_EQ(end_flag, c.end_flag);
    }
    window->draw_label = 1;

    // Erasing near a time removes the found label and drops the active
    // index that pointed at it.
    window->active_label = 1;
    EXPECT_EQ(ovEraseLabelNearTime(window, 1.0 + 90.0 / kRate), 0);
    EXPECT_EQ(ovEraseLabelNearTime(window, 2.0), 1);
    EXPECT_EQ(window->active_label, -1);
    expectTimes(window->wave, {{1.0, -1.0}}, "after erasing the region");
    EXPECT_EQ(window->wave->labels->num_region_label, 0);
    EXPECT_EQ(ovEraseLabelNearTime(window, 1.0), 1);
    EXPECT_EQ(ovIsLabelNone(window->wave), 1);
    EXPECT_EQ(ovEraseLabelNearTime(window, 1.0), 0);
}

TEST_F(LabelSearchTest, EdgesAtATimeAndTheNeighboursOfADraggedEdge)
{
    const double f = 1.0 / kRate;
    // Edge search at 2 s: slot 1 starts there, slot 3 ends there; slot 0
    // (active) ends there too but is skipped; points never count.
    setLabels({{1.0, 2.0, -1}, {2.0, 4.0, -1}, {2.0, -1.0, -1}, {0.5, 2.0 + 0.1 * f, 0}, {2.5, 2.8, -1}});
    window->active_label = 0;
    int index = -1, start_hit = -1, end_hit = -1;
    ASSERT_EQ(ovFindLabelEdgeNearTime(window, &index, &start_hit, &end_hit, 2.0), 1);
    EXPECT_EQ(std::vector<int>({index, start_hit, end_hit}), std::vector<int>({1, 1, 0}));
    ASSERT_EQ(ovFindLabelEdgeNearTime(window, &index, &start_hit, &end_hit, 2.0), 1);
    EXPECT_EQ(std::vector<int>({index, start_hit, end_hit}), std::vector<int>({3, 0, 1}));
    EXPECT_EQ(ovFindLabelEdgeNearTime(window, &index, &start_hit, &end_hit, 2.0), 0);
    index = -1;
    EXPECT_EQ(ovFindLabelEdgeNearTime(window, &index, &start_hit, &end_hit, 2.0 + 0.2 * f), 1) << "slot 3";
    EXPECT_EQ(index, 3);
    EXPECT_EQ(ovFindLabelEdgeNearTime(window, &index, &start_hit, &end_hit, 2.0 + 0.2 * f), 0)
        << "slot 1 starts more than an eighth of a sample away";

    struct Case {
        const char *what;
        std::vector<Label> labels;
        int move_flag, index;
        double target;
        int result;
        std::vector<std::pair<double, double>> after;
    };
    const Case cases[] = {
        {"end of [1, 2] to 3: a start on the edge follows, a region inside is pushed one sample past 3 s",
         {{1.0, 2.0, -1}, {2.0, 4.0, -1}, {2.5, 2.8, 0}, {0.2, 0.5, -1}},
         1,
         0,
         3.0,
         1,
         {{1.0, 2.0}, {3.0, 4.0}, {3.0 + f, 3.0 + 2 * f}, {0.2, 0.5}}},
        {"end of [1, 2] to 5: the follower's start passes its end and the two swap",
         {{1.0, 2.0, -1}, {2.0, 4.0, -1}},
         1,
         0,
         5.0,
         1,
         {{1.0, 2.0}, {4.0, 5.0}}},
        {"start of [2, 3] to 1: an end on the edge follows and swaps, an end inside is pushed before 1 s",
         {{2.0, 3.0, -1}, {1.5, 2.0, -1}, {0.5, 1.5, 1}, {3.5, 3.9, -1}},
         0,
         0,
         1.0,
         1,
         {{2.0, 3.0}, {1.0, 1.5}, {0.5, 1.0 - f}, {3.5, 3.9}}},
        {"start of [0.5, 1] to 0: the pushed region stops at 0",
         {{0.5, 1.0, -1}, {0.0, 0.3, -1}},
         0,
         0,
         0.0,
         1,
         {{0.5, 1.0}, {0.0, 0.0}}},
        {"a point label is not dragged",
         {{1.0, -1.0, -1}, {1.0, 2.0, -1}},
         1,
         0,
         3.0,
         0,
         {{1.0, -1.0}, {1.0, 2.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setLabels(c.labels);
        window->active_label = c.index;
        EXPECT_EQ(ovReplaceIdenticalLabelIndex(window, c.move_flag, c.index, c.target), c.result);
        // Slot order is kept: no sort while an edge is dragged.
        ASSERT_EQ(static_cast<size_t>(window->wave->labels->num_label), c.after.size());
        for (size_t i = 0; i < c.after.size(); i++) {
            EXPECT_NEAR(window->wave->labels->label[i].time, c.after[i].first, 1e-12) << i;
            EXPECT_NEAR(window->wave->labels->label[i].end_time, c.after[i].second, 1e-12) << i;
        }
    }
}

TEST_F(LabelSearchTest, EraseInARangeAsksFirst)
{
    const std::string question = "Erase Label: Really erase the label?\nYou can't undo this processing.";
    const std::vector<Label> labels = {{0.5, -1.0, -1}, {1.2, -1.0, 0}, {1.5, 3.0, -1}, {3.5, -1.0, -1}};
    struct Case {
        const char *what;
        int64_t start, length;
        int prompt;
        std::vector<int> answers;
        int result;
        std::vector<std::string> boxes;
        size_t left;
    };
    const Case cases[] = {
        {"nothing starts inside",
         4800,
         2400,
         1,
         {},
         0,
         {"Error: Can't find labels in the selected region."},
         4},
        {"Cancel keeps them", 8000, 8000, 1, {IDCANCEL}, 0, {question}, 4},
        {"OK erases what starts inside", 8000, 8000, 1, {IDOK}, 1, {question}, 2},
        {"no question when the settings say so", 8000, 8000, 0, {}, 1, {}, 2},
        {"a range ending on a label's start leaves it", 4000, 5600, 1, {IDOK}, 1, {question}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setLabels(labels);
        window->active_label = 1;
        window->config->erase_label_prompt = c.prompt;
        responder().boxes.clear();
        responder().box_answers = c.answers;
        responder().next_answer = 0;
        EXPECT_EQ(ovEraseLabelsInRegion(window, c.start, c.length), c.result);
        pump();
        EXPECT_EQ(responder().boxes, c.boxes);
        EXPECT_EQ(timesOf(window->wave).size(), c.left);
        if (c.result == 1 && c.start == 8000) {
            expectTimes(window->wave, {{0.5, -1.0}, {3.5, -1.0}}, c.what);
            EXPECT_EQ(window->active_label, -1) << "the active label went";
        }
    }
    window->config->erase_label_prompt = 1;
}

TEST_F(LabelSearchTest, SupportFlagsOfferToClearWhatDoesNotFit)
{
    const int all = OV_LABEL_SUPPORT_DEFAULT;
    const std::string normal_box =
        "Clear Normal Labels: Invalid number of normal labels in this mode.\nClear all normal labels?";
    const std::string region_box =
        "Clear Region Labels: Invalid number of region labels in this mode.\nClear all region labels?";
    const std::string both_box = "Clear Labels: Invalid number of labels in this mode.\nClear all labels?";
    const std::vector<Label> two_points = {{1.0, -1.0, -1}, {2.0, -1.0, -1}};
    const std::vector<Label> mixed = {{1.0, -1.0, -1}, {2.0, -1.0, -1}, {0.5, 1.5, 0}};
    struct Case {
        const char *what;
        std::vector<Label> labels;
        int flags;
        std::vector<int> answers;
        int result;
        std::vector<std::string> boxes;
        size_t normals_left, regions_left;
    };
    const Case cases[] = {
        {"no labels: set without a question", {}, 0, {}, 1, {}, 0, 0},
        {"everything fits", mixed, all, {}, 1, {}, 2, 1},
        {"one normal label only, No",
         two_points,
         all & ~OV_LABEL_SUPPORT_MULTIPLE_NORMAL,
         {IDNO},
         0,
         {normal_box},
         2,
         0},
        {"one normal label only, Yes",
         mixed,
         all & ~OV_LABEL_SUPPORT_MULTIPLE_NORMAL,
         {IDYES},
         1,
         {normal_box},
         0,
         1},
        {"no all-channel normal labels",
         two_points,
         all & ~OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL,
         {IDYES},
         1,
         {normal_box},
         0,
         0},
        {"no single-channel regions",
         mixed,
         all & ~OV_LABEL_SUPPORT_CHANNEL_REGION,
         {IDYES},
         1,
         {region_box},
         2,
         0},
        {"neither kind fits",
         mixed,
         all & ~OV_LABEL_SUPPORT_MULTIPLE_NORMAL & ~OV_LABEL_SUPPORT_CHANNEL_REGION,
         {IDYES},
         1,
         {both_box},
         0,
         0},
        {"single-channel normal labels allowed without the flag for them when there are none",
         two_points,
         all & ~OV_LABEL_SUPPORT_CHANNEL_NORMAL,
         {},
         1,
         {},
         2,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setLabels(c.labels);
        window->label_support_flags = all;
        responder().boxes.clear();
        responder().box_answers = c.answers;
        responder().next_answer = 0;
        EXPECT_EQ(ovSetLabelSupportFlags(window, c.flags), c.result);
        EXPECT_EQ(window->label_support_flags, c.result == 1 ? c.flags : all);
        EXPECT_EQ(responder().boxes, c.boxes);
        EXPECT_EQ(static_cast<size_t>(ovGetNumNormalLabel(window->wave)), c.normals_left);
        EXPECT_EQ(static_cast<size_t>(ovGetNumRegionLabel(window->wave)), c.regions_left);
    }
}

// The label updates after a crop, a delete and an extraction, called
// directly with the ranges of their examples: what goes, what moves, what
// shrinks, and what an extraction leaves out.
class LabelRangeEditTest : public ::testing::Test {
protected:
    OvWindowRec *source = nullptr;
    OvWindowRec *destination = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(startEditor({editor_harness::writeWav("range_a.wav", kRate, kSamples),
                                 editor_harness::writeWav("range_b.wav", kRate, kSamples)}));
        menu_test::enterMainLoop();
        const std::vector<OvWindowRec *> windows = menu_test::openWindows();
        ASSERT_EQ(windows.size(), 2u);
        source = windows[0];
        destination = windows[1];
        ASSERT_TRUE(edit_test::waitIdle(source));
        ASSERT_TRUE(edit_test::waitIdle(destination));
    }
    void TearDown() override { stopEditor(); }

    static void setLabels(OvWindowRec *window, const std::vector<Label> &labels)
    {
        if (window->wave->labels) ovClearLabel(window->wave->labels, OV_LABEL_KIND_ALL);
        window->active_label = -1;
        for (const Label &l : labels)
            ASSERT_GE(ovAddChannelLabel(window->wave, l.channel, "d", "s", l.time, l.end_time), 0);
    }
};

TEST_F(LabelRangeEditTest, CropDeleteAndExtractMoveLabelsAsTheirExamplesSay)
{
    using Times = std::vector<std::pair<double, double>>;
    const std::vector<Label> labels = {
        {0.5, -1.0, -1}, {1.5, -1.0, -1}, {2.0, -1.0, 1}, {3.0, -1.0, -1}, {0.5, 1.5, -1},
        {2.5, 4.0, 0},   {1.5, 3.0, -1},  {0.5, 3.0, -1}, {1.2, 1.8, -1},  {0.2, 1.0, -1},
    };
    struct Case {
        const char *what;
        int (*edit)(OvWindowRec *, int64_t, int64_t);
        int64_t start, length;
        Times after;
    };
    const Case cases[] = {
        {"crop to [1 s, 3 s)",
         ovCropLabel,
         kRate,
         2 * kRate,
         // 0.5 s and 3 s go, 1.5 s and 2 s move back a second; [0.5, 1.5]
         // starts at 0, [2.5, 4] ends at the new end, [0.2, 1.0] ends
         // where the crop begins and goes.
         {{0.5, -1.0}, {1.0, -1.0}, {0.0, 0.5}, {1.5, 2.0}, {0.5, 2.0}, {0.0, 2.0}, {0.2, 0.8}}},
        {"delete of [1 s, 2 s)",
         ovShiftLabelAfterDelete,
         kRate,
         kRate,
         // 1.5 s goes, 2 s and 3 s move back; [0.5, 1.5] shrinks to 1 s,
         // [1.5, 3] keeps its rest from 1 s, [0.5, 3] loses the second,
         // [1.2, 1.8] lay inside and goes.
         {{0.5, -1.0}, {1.0, -1.0}, {2.0, -1.0}, {0.5, 1.0}, {1.5, 3.0}, {1.0, 2.0}, {0.5, 2.0}, {0.2, 1.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setLabels(source, labels);
        source->wave->labels->label_changed = source->wave->labels->region_label_changed = 0;
        EXPECT_EQ(c.edit(source, c.start, c.length), 1);
        expectTimes(source->wave, c.after, c.what);
        EXPECT_EQ(source->wave->labels->label_changed, 1);
        EXPECT_EQ(source->wave->labels->region_label_changed, 1);
    }

    // Extracting [1 s, 2 s]: starts inside are copied from 0 (a point at
    // the last point is not), a region entering from before starts at 0,
    // one leaving is cut at the range's end, one enclosing the range is
    // not copied.
    setLabels(source, labels);
    setLabels(destination, {});
    EXPECT_EQ(ovExtractLabel(destination, source, kRate, kRate + 1), 1);
    expectTimes(destination->wave, {{0.5, -1.0}, {0.0, 0.5}, {0.5, 1.0}, {0.2, 0.8}}, "the extract");
    OvLabelsRec *copied = destination->wave->labels;
    for (int i = 0; i < copied->num_buffer; i++) {
        if (copied->label[i].time < 0.0) continue;
        EXPECT_STREQ(copied->label[i].data, "d");
        EXPECT_STREQ(copied->label[i].string, "s");
    }
    setLabels(destination, {});
    EXPECT_EQ(ovExtractLabel(destination, source, 0, kRate / 10), 0) << "nothing starts in [0, 0.1 s)";
    EXPECT_EQ(ovIsLabelNone(destination->wave), 1);

    // Without a store nothing changes and the result says so.
    setLabels(destination, {});
    OvLabelsRec *store = destination->wave->labels;
    destination->wave->labels = nullptr;
    EXPECT_EQ(ovCropLabel(destination, 0, kRate), 0);
    EXPECT_EQ(ovShiftLabelAfterDelete(destination, 0, kRate), 0);
    destination->wave->labels = store;
}

// Cut removes the labels of the range and moves later ones back, and the
// clipboard gets the range's labels from 0; a paste carries the labels over
// unchanged; crop keeps what lies inside from 0; undo gives each earlier
// set back.
class LabelEditCommands : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }
};

TEST_F(LabelEditCommands, LabelsFollowCutPasteCropAndUndo)
{
    const int rate = 1000;
    ASSERT_TRUE(startEditor({edit_test::writeWav16("labels.wav", rate, 1, edit_test::ramp(5000))}));
    OvWindowRec *window = menu_test::openWindows().front();
    ASSERT_TRUE(edit_test::waitIdle(window));
    const std::vector<std::pair<double, double>> original{
        {0.5, -1.0}, {1.5, -1.0}, {2.5, -1.0}, {0.8, 1.2}, {1.8, 3.5}};
    for (auto [time, end] : original) ovAddLabel(window->wave, "", time, end);

    OvWaveRec *first = window->wave;
    ovSelectRegion(window, -1, 1000, 1999);
    ovCutWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, first));
    expectTimes(window->wave, {{0.5, -1.0}, {1.5, -1.0}, {0.8, 1.0}, {1.0, 2.5}}, "after the cut");
    OvWindowRec *clipboard = ovGetTopLevelRec()->clipboard_window;
    ASSERT_FALSE(ovIsWindowWaveNone(clipboard));
    expectTimes(clipboard->wave, {{0.5, -1.0}, {0.0, 0.2}, {0.8, 0.999}}, "the clipboard");

    OvWaveRec *cut = window->wave;
    EXPECT_TRUE(editor_harness::pumpUntil([] { return ovGetTopLevelRec()->block_flag == 0; }));
    window->point = 500;
    ovPasteWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, cut));
    expectTimes(window->wave, {{0.5, -1.0}, {1.5, -1.0}, {0.8, 1.0}, {1.0, 2.5}}, "after the paste");
    EXPECT_TRUE(editor_harness::pumpUntil([] { return ovGetTopLevelRec()->block_flag == 0; }));

    ovUndoWaveCB(nullptr, window);
    EXPECT_EQ(window->wave, cut);
    expectTimes(window->wave, {{0.5, -1.0}, {1.5, -1.0}, {0.8, 1.0}, {1.0, 2.5}}, "undo of the paste");
    ovUndoWaveCB(nullptr, window);
    EXPECT_EQ(window->wave, first);
    expectTimes(window->wave, original, "undo of the cut");

    ovSelectRegion(window, -1, 1000, 2999);
    ovCropWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, first));
    expectTimes(window->wave, {{0.5, -1.0}, {1.5, -1.0}, {0.0, 0.2}, {0.8, 2.0}}, "after the crop");
    ovUndoWaveCB(nullptr, window);
    EXPECT_EQ(window->wave, first);
    expectTimes(window->wave, original, "undo of the crop");
}

} // namespace
