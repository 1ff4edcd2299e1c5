// The components of a wave window: the tree and its names, the layout of
// the wave box beside the information area, the horizontal scroll bar's
// range, the tool bar's visibility, files dropped on a window, and a
// picture of a window with its menu bar and tool bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command/tool_bar.h"
#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/life/window.h"
#include "app/window/view/scroll.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/frame.h"
#include "toolkit/graphics/xpm.h"

namespace {

using namespace editor_harness;
using menu_test::find;
using menu_test::openWindows;

// Builds wave windows, by opening files or directly from a fresh record, and compares their
// component trees, sizes, scroll ranges and tool bars with exact expected values. Tests that need
// a running editor go through startWith, which opens the files, enters the main loop and hands
// back the first window. Changes are then made in the window record, in the shared configuration
// or by messages and drops, and the results are read back through component parameters and the
// list of open windows. Posted messages and drops need the queue pumped before their effects are
// checked.
class ComponentsTest : public ::testing::Test {
protected:
    // Also runs after the two tests that never start the editor, the scroll coefficient limits and
    // the tool bar strip.
    void TearDown() override { stopEditor(); }

    // Returns null when no window opened. A function that returns a value cannot use the fatal
    // ASSERT macros, so callers check the result themselves.
    OvWindowRec *startWith(const std::vector<std::string> &files)
    {
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = openWindows();
        return open.empty() ? nullptr : open.front();
    }
    static int param(AxComponent *component, const char *key)
    {
        // The odd starting value makes a parameter that was never filled in fail the comparison,
        // where 0 could pass for a real answer. The null after the value ends the argument list.
        int value = -12345;
        axGetParams(component, key, &value, nullptr);
        return value;
    }
    static std::vector<std::string> childNames(AxComponent *parent)
    {
        // Only direct children are listed, in sibling order, so comparing the whole list catches a
        // missing, extra or moved component.
        std::vector<std::string> names;
        for (AxComponent *child = axGetChild(parent); child; child = axGetNextSibling(child))
            names.push_back(menu_test::text(axGetName(child)));
        return names;
    }
};

TEST_F(ComponentsTest, WindowHasItsNamedComponentsInOrderAndKeepsThem)
{
    OvWindowRec *window = startWith({writeWav("tree.wav", 8000, 8000)});
    ASSERT_NE(window, nullptr);
    AxComponent *frame = window->frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(axGetName(frame), "mainWindow");
    // The link runs both ways: the record holds the frame, and the frame's user data leads back to
    // the record.
    EXPECT_EQ(axGetUserData(frame), window);
    EXPECT_EQ(childNames(frame), (std::vector<std::string>{"menuBar", "tool_bar", "waveBox", "vscroll"}));
    EXPECT_EQ(childNames(window->wave_box),
              (std::vector<std::string>{"overviewCanvas", "canvas", "hscroll"}));
    EXPECT_EQ(window->wave_box, find(frame, "waveBox"));
    EXPECT_EQ(window->tool_bar, find(frame, "tool_bar"));
    EXPECT_EQ(window->hscroll, find(frame, "hscroll"));
    EXPECT_EQ(window->vscroll, find(frame, "vscroll"));
    EXPECT_EQ(
        childNames(find(frame, "menuBar")),
        (std::vector<std::string>{"fileMenu", "editMenu", "pageMenu", "viewMenu", "soundMenu", "helpMenu"}));
    // The entries later commands change are kept in the record.
    struct Kept {
        const char *name;
        AxComponent *OvWindowRec::*field;
    };
    const Kept kept[] = {
        {"drawingPluginSubMenu", &OvWindowRec::drawing_plugin_submenu},
        {"undoWave", &OvWindowRec::undo_menu_item},
        {"redoWave", &OvWindowRec::redo_menu_item},
        {"timeFormat", &OvWindowRec::time_format_submenu},
        {"logFrequencyAxisMenuItem", &OvWindowRec::log_frequency_axis_menu_item},
        {"spectrogram", &OvWindowRec::specgram_submenu},
        {"loopPlay", &OvWindowRec::loop_play_menu_item},
        {"syncPlay", &OvWindowRec::sync_play_menu_item},
        {"pauseCursorMenuItem", &OvWindowRec::pause_cursor_menu_item},
    };
    for (const Kept &k : kept) {
        // The null check comes first because find gives null for a name that is not in the tree,
        // and two nulls would pass the comparison below.
        EXPECT_NE(window->*k.field, nullptr) << k.name;
        EXPECT_EQ(window->*k.field, find(frame, k.name)) << k.name;
    }
    for (AxComponent *tool :
         {window->loop_play_tool_item, window->sync_play_tool_item, window->pause_cursor_tool_item}) {
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(axGetParent(tool), window->tool_bar);
    }
    // The canvases draw through the window; the scroll bars page and zoom.
    AxComponent *overview = find(frame, "overviewCanvas");
    AxComponent *canvas = find(frame, "canvas");
    EXPECT_EQ(overview->component.callback_data, window);
    EXPECT_EQ(canvas->component.callback_data, window);
    EXPECT_EQ(window->hscroll->component.group_id, 40);
    EXPECT_EQ(window->hscroll->component.sense_level, 20);
    EXPECT_EQ(window->vscroll->component.group_id, 40);
    // The page equals the maximum, so the thumb fills the vertical bar and the view starts at full
    // range.
    EXPECT_EQ(param(window->vscroll, "iMaximum"), 10000);
    EXPECT_EQ(param(window->vscroll, "iPageSize"), 10000);
    EXPECT_EQ(param(window->vscroll, "eOrientation"), 1);
    EXPECT_EQ(param(window->hscroll, "eOrientation"), 0);
}

TEST_F(ComponentsTest, WaveBoxLeavesRoomForTheInformationAreaButNeverShrinksBelowFifty)
{
    OvWindowRec *first = startWith({});
    ASSERT_NE(first, nullptr);
    OvConfigRec *config = first->config;
    struct Case {
        int width, info_area, info_width;
        int box_width; // the canvas and overview width
    };
    // The rows with the information area shown follow width minus info_width minus 15: 800 - 340 -
    // 15 = 445 and 600 - 100 - 15 = 485. For 360 that would be 5, so the minimum of 50 applies.
    // The limit lies between 406, where the subtraction gives 51 but 50 is expected, and 407,
    // which gives 52. Without the area the box takes the full 800.
    const Case cases[] = {
        {800, 0, 340, 800}, {800, 1, 340, 445}, {360, 1, 340, 50},
        {406, 1, 340, 50},  {407, 1, 340, 52},  {600, 1, 100, 485},
    };
    // The loop changes the running editor's own configuration, so the old width is kept and put
    // back after the last case.
    int saved = config->info_area_width;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.info_area));
        config->info_area_width = c.info_width;
        // The record is made and filled in by hand because the width and the area flag must be set
        // before the components are built from them.
        OvWindowRec *window = xovNewWindowRec(config, OV_WINDOW_TIME_DATA);
        window->width = c.width;
        window->info_area_flag = c.info_area;
        ovCreateWindowComponents(window);
        ASSERT_NE(window->wave_box, nullptr);
        EXPECT_EQ(window->wave_box->component.initial_width, c.box_width);
        EXPECT_EQ(window->wave_box->component.initial_height, config->overview_height + window->height);
        EXPECT_EQ(find(window->frame, "canvas")->component.initial_width, c.box_width);
        EXPECT_EQ(find(window->frame, "overviewCanvas")->component.initial_width, c.box_width);
        // The information box must be absent, not merely hidden, when the flag is off.
        EXPECT_EQ(find(window->frame, "infoBox") != nullptr, c.info_area == 1);
        axDestroyWindow(window->frame);
    }
    config->info_area_width = saved;
}

TEST_F(ComponentsTest, ScrollBarStepsCoverLongDocumentsInAtMost32768Steps)
{
    startWith({writeWav("short.wav", 8000, 20000), writeWav("long.wav", 8000, 100000)});
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    struct Case {
        OvWindowRec *window;
        int64_t coef;
        int maximum, page, increment;
    };
    // Whole documents shown: the page is the whole range.
    const Case cases[] = {
        {open[0], 1, 20000, 20000, 5000},
        {open[1], 4, 25000, 25000, 6250},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.window->wave, nullptr);
        // The coefficient is the number of points that one scroll step stands for: 100000 points
        // need 4, since 3 would leave 33334 steps, above 32768. The range is then 100000 / 4 =
        // 25000, and the increment a quarter of the page, 6250. The window must keep the same
        // coefficient as the one worked out from its wave.
        EXPECT_EQ(ovGetScrollCoef(c.window->wave), c.coef);
        EXPECT_EQ(c.window->scroll_coef, c.coef);
        EXPECT_EQ(param(c.window->hscroll, "iMinimum"), 0);
        EXPECT_EQ(param(c.window->hscroll, "iMaximum"), c.maximum);
        EXPECT_EQ(param(c.window->hscroll, "iPageSize"), c.page);
        EXPECT_EQ(param(c.window->hscroll, "iPageIncrement"), c.page);
        EXPECT_EQ(param(c.window->hscroll, "iIncrement"), c.increment);
        EXPECT_EQ(param(c.window->hscroll, "iValue"), 0);
    }
    // A view of 20 points of the long document: 5 steps, moved by one.
    OvWindowRec *window = open[1];
    // The bar works in steps, not points: offset 40000 / 4 is value 10000, and length 20 / 4 is a
    // page of 5, whose quarter rounds down to an increment of 1.
    window->offset = 40000;
    window->length = 20;
    ovSetWindowValue(window);
    EXPECT_EQ(param(window->hscroll, "iPageSize"), 5);
    EXPECT_EQ(param(window->hscroll, "iIncrement"), 1);
    EXPECT_EQ(param(window->hscroll, "iValue"), 10000);
    // Fewer points than one step still page by one.
    window->length = 3;
    // 3 / 4 rounds down to 0, so the page has to be raised to 1.
    ovSetWindowValue(window);
    EXPECT_EQ(param(window->hscroll, "iPageSize"), 1);
}

TEST_F(ComponentsTest, ScrollCoefficientsAtTheStepLimit)
{
    struct Case {
        int64_t length, coef;
    };
    // The length is divided by 32768 and rounded up, and never goes below 1: 32768 still fits with
    // 1, 32769 needs 2, and 65537 is one point too many for 2. An empty wave gives 1, so dividing
    // by the coefficient stays possible.
    const Case cases[] = {{0, 1}, {1, 1}, {32767, 1}, {32768, 1}, {32769, 2}, {65536, 2}, {65537, 3}};
    for (const Case &c : cases) {
        OvWaveRec wave{};
        wave.total_length = c.length;
        EXPECT_EQ(ovGetScrollCoef(&wave), c.coef) << c.length;
    }
    // No wave counts like an empty one.
    EXPECT_EQ(ovGetScrollCoef(nullptr), 1);
}

TEST_F(ComponentsTest, EmptyWindowScrollBarHasTheNeutralRange)
{
    OvWindowRec *window = startWith({});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->wave, nullptr);
    // With no document there is no length to scale, yet the range is not zero: the page covers all
    // 100 steps, so there is nowhere to scroll.
    EXPECT_EQ(param(window->hscroll, "iMaximum"), 100);
    EXPECT_EQ(param(window->hscroll, "iPageSize"), 100);
    EXPECT_EQ(param(window->hscroll, "iIncrement"), 10);
    EXPECT_EQ(param(window->hscroll, "iValue"), 0);
}

TEST_F(ComponentsTest, ToolBarStripParsesAndHoldsEighteenIcons)
{
    AxXpmPicture picture;
    std::string error;
    // Transparent pixels are given the value 0xFFFFFFFF here, and the count below takes that same
    // value as blank, so the two must stay equal.
    ASSERT_EQ(axParseXpm(ovGetToolBarImage(), 0xFFFFFFFF, &picture, &error), 1) << error;
    // The icons stand side by side in one strip, 18 of 16 pixels each, which makes the 288 in the
    // XPM header.
    EXPECT_EQ(picture.width, 16 * OV_TOOL_BAR_NUM_BITMAP);
    EXPECT_EQ(picture.height, 16);
    EXPECT_STREQ(ovGetToolBarImage()[0], "288 16 257 2");
    // Every icon the bar uses shows something; the unused ones are blank.
    int count = 0;
    const OvToolEntry *entries = ovGetToolBarEntries(&count);
    // Entries with a negative icon have no picture and are left out, which also keeps the index
    // within the vector.
    std::vector<int> used(OV_TOOL_BAR_NUM_BITMAP, 0);
    for (int i = 0; i < count; i++)
        if (entries[i].icon >= 0) used[size_t(entries[i].icon)] = 1;
    for (int icon = 0; icon < OV_TOOL_BAR_NUM_BITMAP; icon++) {
        int drawn = 0;
        // Icon i starts at column i * 16 of the strip. For icon 2, row 1, column 3 the pixel is 1
        // * 288 + 32 + 3 = 323.
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                drawn += picture.pixels[size_t(y * picture.width + icon * 16 + x)] != 0xFFFFFFFF;
        // This works in both directions: a used icon that is blank fails, and so does a drawn icon
        // that no entry uses. A new picture therefore needs its entry in the same change.
        EXPECT_EQ(drawn > 0, used[size_t(icon)] == 1) << "icon " << icon;
    }
}

TEST_F(ComponentsTest, NoToolBarSettingHidesNewWindowsBarsAndTheFrameToggleFlipsAll)
{
    startWith({writeWav("a.wav", 8000, 800), writeWav("b.wav", 8000, 800)});
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    OvConfigRec *config = open[0]->config;
    ASSERT_EQ(config->no_tool_bar, 0);
    for (OvWindowRec *w : open) EXPECT_TRUE(axIsVisible(w->tool_bar));
    // The frame's tool-bar toggle hides every window's bar and remembers it.
    PostMessageA(axGetWindowHandleWin(open[1]->frame), AX_FRAME_MESSAGE, 0, 0);
    // The message was only posted, so nothing has changed until the queue is pumped.
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(config->no_tool_bar, 1);
    for (OvWindowRec *w : open) EXPECT_FALSE(axIsVisible(w->tool_bar));
    // A window made now starts without a visible bar.
    OvWindowRec *window = xovNewWindowRec(config, OV_WINDOW_TIME_DATA);
    ovCreateWindowComponents(window);
    ASSERT_NE(window->tool_bar, nullptr);
    EXPECT_FALSE(axIsVisible(window->tool_bar));
    // Building the bar again does nothing.
    AxComponent *bar = window->tool_bar;
    // The call must keep the existing component; a second bar would replace the pointer compared
    // below.
    ovCreateToolBar(window);
    EXPECT_EQ(window->tool_bar, bar);
    axDestroyWindow(window->frame);
    // Sent to the other window this time: either frame flips the one shared setting, and both bars
    // follow it.
    PostMessageA(axGetWindowHandleWin(open[0]->frame), AX_FRAME_MESSAGE, 0, 0);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(config->no_tool_bar, 0);
    for (OvWindowRec *w : open) EXPECT_TRUE(axIsVisible(w->tool_bar));
}

std::vector<std::string> windowNames(void)
{
    std::vector<std::string> names;
    for (OvWindowRec *w : openWindows()) names.push_back(menu_test::text(w->name));
    return names;
}

// Drops the files on the window's frame as one drop, then pumps the queue so that callers see the
// finished result. The pointers passed on belong to the strings in files, which outlive the call.
// The result tells whether the drop was taken, not whether a file opened.
int dropOn(OvWindowRec *window, const std::vector<std::string> &files)
{
    std::vector<const char *> names;
    for (const std::string &file : files) names.push_back(file.c_str());
    int done = nativeTestDropFiles(axGetWindowHandleWin(window->frame), 20, 20,
                                   static_cast<int>(names.size()), names.data());
    menu_test::pumpWithShortcuts();
    return done;
}

TEST_F(ComponentsTest, DroppedFilesOpenInNewWindowsInOrder)
{
    OvWindowRec *window = startWith({writeWav("first.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    std::string second = writeWav("second.wav", 8000, 800);
    std::string third = writeWav("\xe9\x9f\xb3.wav", 8000, 800); // a name beyond ASCII
    ASSERT_TRUE(dropOn(window, {second, third}));
    // The window's name must hold the same three bytes as the file's, so the name has to come
    // through the drop and the opening unchanged.
    EXPECT_EQ(windowNames(), (std::vector<std::string>{"first.wav", "second.wav", "\xe9\x9f\xb3.wav"}));
    EXPECT_EQ(ovGetNumWindow(), 3);
    EXPECT_TRUE(responder().boxes.empty());
}

TEST_F(ComponentsTest, FileDroppedOnTheEmptyWindowFillsIt)
{
    OvWindowRec *window = startWith({});
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->wave, nullptr);
    ASSERT_TRUE(dropOn(window, {writeWav("fill.wav", 8000, 800)}));
    ASSERT_EQ(openWindows().size(), 1u);
    // The same record must now hold the wave: the empty window is filled, not closed and replaced
    // by another.
    EXPECT_EQ(openWindows().front(), window);
    EXPECT_NE(window->wave, nullptr);
    EXPECT_EQ(windowNames(), (std::vector<std::string>{"fill.wav"}));
}

TEST_F(ComponentsTest, DropWhileAProcessRunsWarnsAndOpensNothing)
{
    OvWindowRec *window = startWith({writeWav("busy.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    // Raises the count of running processes without starting one; the matching -1 must follow, or
    // the editor would go on refusing.
    ovAddNumProcess(1);
    // The drop itself still succeeds; it is the opening that is refused, with a single warning
    // box.
    ASSERT_TRUE(dropOn(window, {writeWav("later.wav", 8000, 800)}));
    ovAddNumProcess(-1);
    EXPECT_EQ(openWindows().size(), 1u);
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(responder().boxes[0], "Warning: This operation is not allowed while processing.");
}

TEST_F(ComponentsTest, DroppedFileThatIsMissingIsReportedAndTheOthersStillOpen)
{
    OvWindowRec *window = startWith({writeWav("here.wav", 8000, 800)});
    ASSERT_NE(window, nullptr);
    std::string missing = scratchFolder() + "/missing.wav";
    // The missing file comes first on purpose: there.wav can open only if the failure does not end
    // the work on the rest of the list.
    ASSERT_TRUE(dropOn(window, {missing, writeWav("there.wav", 8000, 800)}));
    EXPECT_EQ(windowNames(), (std::vector<std::string>{"here.wav", "there.wav"}));
    ASSERT_EQ(responder().boxes.size(), 1u);
    // Only the file's name is looked for, so the wording of the message may change.
    EXPECT_NE(responder().boxes[0].find("missing.wav"), std::string::npos);
}

TEST_F(ComponentsTest, WindowPictureShowsTheMenuBarAndToolBar)
{
    OvWindowRec *window = startWith({writeWav("picture.wav", 8000, 8000)});
    ASSERT_NE(window, nullptr);
    std::string path = std::string(AX_BUILD_DIR) + "/editor_window_menu_bar.png";
    HWND hwnd = axGetWindowHandleWin(window->frame);
    ASSERT_TRUE(nativeTestSaveWindowPng(hwnd, path.c_str()));
    // The tool bar's check buttons and pictures are drawn: the bar is not
    // one flat colour.
    AxComponent *bar = window->tool_bar;
    HWND bar_hwnd = axGetWindowHandleWin(bar);
    RECT r = {};
    ASSERT_TRUE(GetClientRect(bar_hwnd, &r));
    std::vector<COLORREF> seen;
    // Samples every second pixel along the bar's middle row and collects the distinct colours. At
    // least five are needed, which a plain background with a simple border would hardly reach.
    for (int x = 0; x < r.right; x += 2) {
        COLORREF pixel = nativeTestGetPixel(bar_hwnd, x, r.bottom / 2);
        if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
    }
    EXPECT_GT(seen.size(), 4u);
}

} // namespace
