// The selection commands of the Page menu and the popup menu: the view's
// range as a toggle, everything, the channel cycle, from and to the
// cursor, and the same range given to the linked windows (in seconds,
// skipping windows of the other data type and windows that process).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/selection_commands.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"
#include "app/window/view/selection.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"

namespace {

using namespace editor_harness;

struct Sel {
    int64_t st, ed;
    int channel;
    bool operator==(const Sel &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Sel &s)
{
    return out << s.st << ".." << s.ed << " ch " << s.channel;
}

Sel selectionOf(OvWindowRec *window)
{
    return Sel{window->sel_st, window->sel_ed, window->wave->sel_channel};
}

// The pixels always follow the samples (the canvas shows what is selected).
void expectPixelsFollow(OvWindowRec *window)
{
    if (window->sel_st < 0) {
        EXPECT_EQ(window->sel_st_d, -1);
        EXPECT_EQ(window->sel_ed_d, -1);
        return;
    }
    EXPECT_EQ(window->sel_st_d, ovSampToDrawPos(window, double(window->sel_st)));
    EXPECT_GE(window->sel_ed_d, window->sel_st_d + 1);
}

class SelectionCommandsTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    std::vector<OvWindowRec *> start(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        return menu_test::openWindows();
    }

    static std::string wav(const std::string &name, int rate, int channels, int frames)
    {
        return writeWav16(name, rate, channels, std::vector<int16_t>(size_t(frames * channels), 0));
    }
};

TEST_F(SelectionCommandsTest, ViewToggleAllAndTheChannelCycle)
{
    std::vector<OvWindowRec *> open =
        start({wav("stereo.wav", 8000, 2, 8000), wav("mono.wav", 8000, 1, 4000)});
    ASSERT_EQ(open.size(), 2u);
    OvWindowRec *stereo = open[0]->wave->num_channel == 2 ? open[0] : open[1];
    OvWindowRec *mono = stereo == open[0] ? open[1] : open[0];

    // "selectRegion": the shown range, then a second time nothing.
    stereo->offset = 1000;
    stereo->length = 2500;
    ovSelectRegionCB(nullptr, stereo);
    EXPECT_EQ(selectionOf(stereo), (Sel{1000, 3499, -1}));
    expectPixelsFollow(stereo);
    ovSelectRegionCB(nullptr, stereo);
    EXPECT_EQ(selectionOf(stereo), (Sel{-1, -1, -1}));
    expectPixelsFollow(stereo);
    // Another selection is replaced by the shown range, not cleared.
    ovSelectRegion(stereo, 1, 1000, 3000);
    ovSelectRegionCB(nullptr, stereo);
    EXPECT_EQ(selectionOf(stereo), (Sel{1000, 3499, -1}));

    ovSelectAllCB(nullptr, mono);
    EXPECT_EQ(selectionOf(mono), (Sel{0, 3999, -1}));

    // "selectNextChannel" keeps the range: all -> 0 -> 1 -> all on two
    // channels, all -> 0 -> all on one.
    std::vector<int> seen;
    for (int i = 0; i < 4; i++) {
        ovSelectNextChannelCB(nullptr, stereo);
        seen.push_back(stereo->wave->sel_channel);
        EXPECT_EQ(stereo->sel_st, 1000);
        EXPECT_EQ(stereo->sel_ed, 3499);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, -1, 0}));
    seen.clear();
    for (int i = 0; i < 3; i++) {
        ovSelectNextChannelCB(nullptr, mono);
        seen.push_back(mono->wave->sel_channel);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(mono->sel_ed, 3999);

    // No window or no document: nothing happens.
    ovSelectAllCB(nullptr, nullptr);
    ovSelectNextChannelCB(nullptr, nullptr);
    ovSelectFromHereCB(nullptr, nullptr);
}

TEST_F(SelectionCommandsTest, FromHereAndToHereKeepTheOtherEndOrReachTheWaveEnd)
{
    std::vector<OvWindowRec *> open = start({wav("from_to.wav", 8000, 2, 1000)});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    struct Case {
        const char *what;
        void (*command)(AxComponent *, void *);
        Sel before;
        int64_t point;
        Sel after;
    };
    const Sel none{-1, -1, -1};
    const Case cases[] = {
        {"from, no selection", ovSelectFromHereCB, none, 300, {300, 999, -1}},
        {"from, inside", ovSelectFromHereCB, {100, 500, 1}, 300, {300, 500, 1}},
        {"from, before the start", ovSelectFromHereCB, {100, 500, 1}, 50, {50, 500, 1}},
        {"from, past the end", ovSelectFromHereCB, {100, 500, 0}, 700, {700, 999, -1}},
        {"from, at the end", ovSelectFromHereCB, {100, 500, 0}, 500, {500, 999, -1}},
        {"from, last sample", ovSelectFromHereCB, none, 999, none},
        {"to, no selection", ovSelectToHereCB, none, 300, {0, 300, -1}},
        {"to, past the end", ovSelectToHereCB, {100, 500, 1}, 700, {100, 700, 1}},
        {"to, inside", ovSelectToHereCB, {100, 500, 0}, 300, {100, 300, 0}},
        {"to, before the start", ovSelectToHereCB, {100, 500, 1}, 50, {0, 50, -1}},
        {"to, at the start", ovSelectToHereCB, {100, 500, 1}, 100, {0, 100, -1}},
        {"to, first sample", ovSelectToHereCB, none, 0, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ovSelectRegion(window, -1, -1, -1);
        if (c.before.st >= 0) ovSelectRegion(window, c.before.channel, c.before.st, c.before.ed);
        ASSERT_EQ(selectionOf(window).st, c.before.st);
        ovUpdatePoint(window, c.point);
        c.command(nullptr, window);
        Sel got = selectionOf(window);
        if (c.after.st < 0) got.channel = -1; // a cleared selection leaves the channel as it was
        EXPECT_EQ(got, c.after);
        expectPixelsFollow(window);
        EXPECT_EQ(window->point, c.point) << "the cursor stays";
    }
}

TEST_F(SelectionCommandsTest, SameRegionGoesToLinkedWindowsOfTheSameKindThatAreIdle)
{
    std::vector<OvWindowRec *> open =
        start({wav("source.wav", 8000, 1, 8000), wav("double_rate.wav", 16000, 2, 6000),
               wav("frequency.wav", 8000, 1, 8000), wav("busy.wav", 8000, 1, 8000)});
    ASSERT_EQ(open.size(), 4u);
    auto named = [&open](const std::string &file) -> OvWindowRec * {
        for (OvWindowRec *window : open)
            if (window->wave && std::string(window->wave->filename).find(file) != std::string::npos)
                return window;
        return nullptr;
    };
    OvWindowRec *source = named("source.wav");
    OvWindowRec *double_rate = named("double_rate.wav");
    OvWindowRec *frequency = named("frequency.wav");
    OvWindowRec *busy = named("busy.wav");
    ASSERT_TRUE(source && double_rate && frequency && busy);
    frequency->data_type = OV_WINDOW_FREQUENCY_DATA;
    ovSelectRegion(double_rate, 1, 10, 20);

    // Without a selection nothing is given.
    ovSelectAllRegionCB(nullptr, source);
    EXPECT_EQ(selectionOf(double_rate), (Sel{10, 20, 1}));

    ovSelectRegion(source, -1, 2000, 4000); // 0.25 s .. 0.5 s
    busy->wave->core->process_flag = 1;
    ovSelectAllRegionCB(nullptr, source);
    busy->wave->core->process_flag = 0;
    EXPECT_EQ(selectionOf(source), (Sel{2000, 4000, -1}));
    // 0.25 s .. 0.5 s at twice the rate, the end clamped to the shorter wave.
    EXPECT_EQ(selectionOf(double_rate), (Sel{4000, 5999, -1}));
    EXPECT_EQ(frequency->sel_st, -1) << "other data type";
    EXPECT_EQ(busy->sel_st, -1) << "processing";
    frequency->data_type = OV_WINDOW_TIME_DATA;
}

} // namespace

// In XOR mode the selection is inverted in place on the overview: it shows
// once selected and again after a delete and its undo.
TEST_F(SelectionCommandsTest, OverviewShowsTheSelectionThroughEditAndUndo)
{
    std::vector<int16_t> samples(8000, 0);
    std::vector<OvWindowRec *> open = start({writeWav16("xor.wav", 8000, 1, samples)});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    ASSERT_NE(window->overview_canvas, nullptr);
    ovGetTopLevelRec()->rubber_band_selection = 1;
    ovDrawWave(window);
    ovDrawOverview(window, 1);
    menu_test::pumpWithShortcuts();
    // Silence: a flat line at the middle, the background a quarter higher.
    const int64_t inside = 3500, outside = 7000;
    const COLORREF plain =
        nativeTestGetPixel(axGetWindowHandleWin(window->overview_canvas),
                           ovSampToOverviewDisp(window, double(inside)), window->overview_draw_height / 4);
    auto marked = [&](int64_t samp) {
        return nativeTestGetPixel(axGetWindowHandleWin(window->overview_canvas),
                                  ovSampToOverviewDisp(window, double(samp)),
                                  window->overview_draw_height / 4) != plain;
    };

    ovSelectRegion(window, -1, 2000, 5000);
    menu_test::pumpWithShortcuts();
    EXPECT_TRUE(marked(inside)) << "selected";
    EXPECT_FALSE(marked(outside)) << "selected";

    OvWaveRec *before = window->wave;
    ovDeleteWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, before));
    menu_test::pumpWithShortcuts();
    OvWaveRec *deleted = window->wave;
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(edit_test::waitNewVersion(window, deleted));
    menu_test::pumpWithShortcuts();
    ASSERT_EQ(window->sel_st, 2000);
    EXPECT_TRUE(marked(inside)) << "undone";
    EXPECT_FALSE(marked(outside)) << "undone";
}

namespace {

std::vector<COLORREF> overviewPixels(OvWindowRec *window)
{
    HWND hwnd = axGetWindowHandleWin(window->overview_canvas);
    std::vector<COLORREF> out;
    for (int y = 0; y < window->overview_draw_height; y++)
        for (int x = 0; x < window->overview_width; x++) out.push_back(nativeTestGetPixel(hwnd, x, y));
    return out;
}

// Pixels of the overview that differ from a redraw from scratch.
int overviewStray(OvWindowRec *window)
{
    const std::vector<COLORREF> before = overviewPixels(window);
    ovDrawOverview(window, 1);
    menu_test::pumpWithShortcuts();
    const std::vector<COLORREF> after = overviewPixels(window);
    int differ = 0;
    for (size_t i = 0; i < before.size(); i++) differ += before[i] != after[i];
    return differ;
}

} // namespace

// The overview's XOR mark of a selection covers the same columns however
// it was put there (a selection, a canvas redraw, a redraw of the
// overview), so that each inversion is undone by its pair.
TEST_F(SelectionCommandsTest, OverviewMarkMatchesACleanRedrawAfterEachStep)
{
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i % 80) * 200 - 8000);
    std::vector<OvWindowRec *> open = start({writeWav16("xor.wav", 8000, 1, samples)});
    ASSERT_EQ(open.size(), 1u);
    OvWindowRec *window = open[0];
    ASSERT_NE(window->overview_canvas, nullptr);
    ovGetTopLevelRec()->rubber_band_selection = 1;
    ovDrawWave(window);
    ovDrawOverview(window, 1);
    menu_test::pumpWithShortcuts();

    const struct {
        int64_t st, ed;
    } cases[] = {{2000, 5000}, {123, 4567}, {7001, 7999}, {10, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.st);
        ovSelectRegion(window, -1, c.st, c.ed);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(overviewStray(window), 0) << "selected";
        ovDrawWave(window);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(overviewStray(window), 0) << "canvas redrawn";
    }
    ovClearRegion(window);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(overviewStray(window), 0) << "cleared";
}
