// The chain of versions seen from a window: undo and redo restore each
// version's samples and select the region of the edit, a new edit drops
// the redo versions, and the undo limit cuts the chain without freeing a
// version that another window shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "base/memory.h"
#include "edit_test_support.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"

namespace {

using edit_test::chainOf;
using edit_test::ramp;
using edit_test::samplesOf;
using edit_test::waitIdle;
using edit_test::waitNewVersion;
using editor_harness::startEditor;
using editor_harness::stopEditor;

constexpr int kRate = 8000;
constexpr size_t kPoints = 400;

class UndoChainTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    std::vector<int16_t> original;

    void SetUp() override
    {
        original = ramp(kPoints);
        const std::string path = edit_test::writeWav16("chain.wav", kRate, 1, original);
        ASSERT_TRUE(startEditor({path}));
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        ASSERT_TRUE(waitIdle(window));
    }
    void TearDown() override { stopEditor(); }

    // An edit of the selection a .. b through editWindow; the new version.
    OvWaveRec *edit(int edit_type, int64_t a, int64_t b, double value = 0.0)
    {
        OvWaveRec *before = window->wave;
        EXPECT_EQ(editWindow(window, edit_type, a, b, 0, value, 0.0), 1);
        EXPECT_TRUE(waitNewVersion(window, before));
        return window->wave;
    }
};

// Erase [10, 19], invert [30, 39], delete [50, 59] in turn; each version's
// samples are those of the plain computation, and undo and redo walk them
// with the region of the edit between two versions selected.
TEST_F(UndoChainTest, UndoAndRedoWalkTheChainAndSelectTheEditRegion)
{
    std::vector<std::vector<int16_t>> expected{original};
    std::vector<int16_t> v = original;
    for (int i = 10; i <= 19; i++) v[i] = 0;
    expected.push_back(v);
    for (int i = 30; i <= 39; i++) v[i] = static_cast<int16_t>(-v[i]);
    expected.push_back(v);
    v.erase(v.begin() + 50, v.begin() + 60);
    expected.push_back(v);
    struct Step {
        int type;
        int64_t a, b;
        double value;
    };
    const Step steps[] = {
        {OV_EDIT_ERASE, 10, 19, 0.0}, {OV_EDIT_AMPLIFY, 39, 30, -1.0}, {OV_EDIT_DELETE, 50, 59, 0.0}};
    std::vector<OvWaveRec *> versions{window->wave};
    EXPECT_EQ(ovIsUndoPossible(window->wave), 0);
    for (const Step &s : steps) versions.push_back(edit(s.type, s.a, s.b, s.value));
    ASSERT_EQ(chainOf(window->wave), versions);
    for (size_t i = 0; i < versions.size(); i++)
        EXPECT_EQ(samplesOf(versions[i]), expected[i]) << "version " << i;
    EXPECT_EQ(ovIsUndoPossible(window->wave), 1);
    EXPECT_EQ(ovIsRedoPossible(window->wave), 0);
    EXPECT_EQ(axIsSensitive(window->undo_menu_item), 1);
    EXPECT_EQ(axIsSensitive(window->redo_menu_item), 0);

    // Undo: back to each older version, the region of the edit undone
    // selected.
    for (int k = 2; k >= 0; k--) {
        ovUndoWaveCB(nullptr, window);
        ASSERT_EQ(window->wave, versions[k]);
        EXPECT_EQ(samplesOf(window->wave), expected[k]);
        EXPECT_EQ(window->sel_st, steps[k].a < steps[k].b ? steps[k].a : steps[k].b) << "undo to " << k;
        EXPECT_EQ(window->sel_ed, steps[k].a < steps[k].b ? steps[k].b : steps[k].a) << "undo to " << k;
    }
    EXPECT_EQ(ovIsUndoPossible(window->wave), 0);
    EXPECT_EQ(ovUndoRedoWave(window, 0), 0) << "nothing older";
    EXPECT_EQ(window->wave, versions[0]);
    EXPECT_EQ(axIsSensitive(window->undo_menu_item), 0);
    EXPECT_EQ(axIsSensitive(window->redo_menu_item), 1);

    // Redo: forward again, the same regions selected.
    for (int k = 1; k <= 3; k++) {
        ovRedoWaveCB(nullptr, window);
        ASSERT_EQ(window->wave, versions[k]);
        EXPECT_EQ(samplesOf(window->wave), expected[k]);
        EXPECT_EQ(window->sel_st, 10 + 20 * (k - 1)) << "redo to " << k;
        EXPECT_EQ(window->sel_ed, 19 + 20 * (k - 1)) << "redo to " << k;
    }
    EXPECT_EQ(ovUndoRedoWave(window, 1), 0) << "nothing newer";
    EXPECT_EQ(window->wave, versions[3]);
}

TEST_F(UndoChainTest, VersionMovesFreeTheValueBufferOfTheVersionLeft)
{
    OvWaveRec *first = window->wave;
    OvWaveRec *second = edit(OV_EDIT_ERASE, 0, 9);
    OvWaveRec *cursor = second;
    EXPECT_EQ(ovRedoVersion(&cursor), 0);
    EXPECT_EQ(cursor, second);
    second->value_buf = xaxMalloc(64);
    second->value_buf_size = 8;
    EXPECT_EQ(ovUndoVersion(&cursor), 1);
    EXPECT_EQ(cursor, first);
    EXPECT_EQ(second->value_buf, nullptr);
    EXPECT_EQ(ovRedoVersion(&cursor), 1);
    EXPECT_EQ(cursor, second);
    EXPECT_EQ(ovUndoVersion(nullptr), 0);
    EXPECT_EQ(ovIsUndoPossible(nullptr), 0);
    EXPECT_EQ(ovIsRedoPossible(nullptr), 0);
}

TEST_F(UndoChainTest, ANewEditDropsTheRedoVersions)
{
    OvWaveRec *first = window->wave;
    edit(OV_EDIT_ERASE, 0, 9);
    edit(OV_EDIT_ERASE, 20, 29);
    ovUndoWaveCB(nullptr, window);
    ovUndoWaveCB(nullptr, window);
    ASSERT_EQ(window->wave, first);
    EXPECT_EQ(ovIsRedoPossible(window->wave), 1);
    OvWaveRec *other = edit(OV_EDIT_FADE_IN, 100, 199);
    EXPECT_EQ(ovIsRedoPossible(window->wave), 0);
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{first, other}));
    EXPECT_EQ(axIsSensitive(window->redo_menu_item), 0);
    ovRedoWaveCB(nullptr, window);
    EXPECT_EQ(window->wave, other);
}

// With an undo limit of 2 the chain keeps the current version and the one
// before it; a version that a second window shows leaves the chain but
// stays whole for that window.
TEST_F(UndoChainTest, TheUndoLimitKeepsAVersionAnotherWindowShows)
{
    OvWaveStateRec *state = window->config->wave_state;
    state->undo_limit = 2;
    OvWaveRec *v0 = window->wave;
    OvWaveRec *v1 = edit(OV_EDIT_ERASE, 0, 9);
    // A second window on the first version of the same chain; the edits
    // still report to the first window.
    OvWindowRec *second = ovCreateWaveWindow(v0, window->config, OV_WINDOW_TIME_DATA, -1.0, -1.0);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitIdle(second));
    ovSetWaveWindow(window->wave, window);
    EXPECT_EQ(v0->shown, 1);
    EXPECT_EQ(v1->shown, 1);

    OvWaveRec *v2 = edit(OV_EDIT_ERASE, 20, 29);
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v0, v1, v2}));
    OvWaveRec *v3 = edit(OV_EDIT_ERASE, 40, 49);
    // v0 is two steps behind v2: out of the chain, kept for the second
    // window with its samples.
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v1, v2, v3}));
    EXPECT_EQ(v0->next, nullptr);
    EXPECT_EQ(v0->prev, nullptr);
    EXPECT_EQ(second->wave, v0);
    EXPECT_EQ(samplesOf(v0), original);
    // v1, which no window shows any more, goes with the next edit.
    OvWaveRec *v4 = edit(OV_EDIT_ERASE, 60, 69);
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v2, v3, v4}));
    ovUndoWaveCB(nullptr, window);
    ovUndoWaveCB(nullptr, window);
    EXPECT_EQ(window->wave, v2);
    EXPECT_EQ(ovIsUndoPossible(window->wave), 0);
    // The second window's document is the kept version alone; closing it
    // frees that version and leaves the first window's chain.
    ovCloseWindowAlways(second, 0);
    editor_harness::pump();
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v2, v3, v4}));
    EXPECT_EQ(samplesOf(v4).size(), kPoints);
}

// Redo versions that another window shows are kept the same way when a
// new edit drops the others.
TEST_F(UndoChainTest, ANewEditKeepsARedoVersionAnotherWindowShows)
{
    OvWaveRec *v0 = window->wave;
    OvWaveRec *v1 = edit(OV_EDIT_ERASE, 0, 9);
    const std::vector<int16_t> v1_samples = samplesOf(v1);
    ovUndoWaveCB(nullptr, window);
    ASSERT_EQ(window->wave, v0);
    OvWindowRec *second = ovCreateWaveWindow(v1, window->config, OV_WINDOW_TIME_DATA, -1.0, -1.0);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitIdle(second));
    ovSetWaveWindow(window->wave, window);
    OvWaveRec *v2 = edit(OV_EDIT_ERASE, 100, 109);
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v0, v2}));
    EXPECT_EQ(second->wave, v1);
    EXPECT_EQ(v1->next, nullptr);
    EXPECT_EQ(samplesOf(v1), v1_samples);
    // The kept version is a modified document: closing asks, No discards.
    editor_harness::responder().box_answers = {IDNO};
    ovCloseWindowAlways(second, 0);
    editor_harness::pump();
    EXPECT_EQ(chainOf(window->wave), (std::vector<OvWaveRec *>{v0, v2}));
}

// Where selections are drawn in XOR mode, undo restores the edit's region
// as the selection: the overview strip on screen shows it as a clean
// drawing of the strip does, not the strip as it was before the region
// was inverted into it.
TEST_F(UndoChainTest, UndoShowsTheRestoredSelectionOnTheOverviewStripInXorMode)
{
    menu_test::enterMainLoop();
    ovGetTopLevelRec()->rubber_band_selection = 1;
    ovDrawWave(window);
    editor_harness::pump();
    ASSERT_NE(window->overview_canvas, nullptr);
    HWND strip = axGetWindowHandleWin(window->overview_canvas);
    auto screen = [&] {
        std::vector<COLORREF> out;
        for (int y = 0; y < window->overview_draw_height; y++)
            for (int x = 0; x < window->overview_width; x++) out.push_back(nativeTestGetPixel(strip, x, y));
        return out;
    };
    edit(OV_EDIT_ERASE, 100, 299);
    ovSelectRegion(window, -1, -1, -1);
    editor_harness::pump();
    ovUndoWaveCB(nullptr, window);
    ASSERT_TRUE(waitIdle(window));
    editor_harness::pump();
    ASSERT_EQ(window->sel_st, 100);
    ASSERT_EQ(window->sel_ed, 299);
    const std::vector<COLORREF> shown = screen();
    ovDrawOverview(window, 1);
    editor_harness::pump();
    const std::vector<COLORREF> clean = screen();
    ASSERT_EQ(shown.size(), clean.size());
    int differ = 0;
    for (size_t i = 0; i < shown.size(); i++) differ += shown[i] != clean[i];
    EXPECT_EQ(differ, 0) << "pixels of the strip that miss the restored selection";
}

} // namespace
