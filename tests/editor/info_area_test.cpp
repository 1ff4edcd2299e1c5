// The information area of a headless editor, worked as the user does: the
// label lists in each time format, picking and double-clicking lines, the
// texts and buttons of the label pages, the selection page's point fields,
// and keys typed into its fields that must stay there.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/view_state.h"
#include "app/window/view/zoom.h"
#include "audio/pcm/pcm_port.h"
#include "audio/pcm/virtual_port.h"
#include "base/memory.h"
#include "base/thread.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"

namespace {

using editor_harness::pumpUntil;
using editor_harness::responder;
using editor_harness::startEditor;
using editor_harness::stopEditor;
using editor_harness::waitPlayThreadDone;

constexpr int kRate = 8000;
constexpr int kPoints = 8000;

class InfoAreaTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    OvInfoAreaRec *area = nullptr;

    void start(int channels)
    {
        std::vector<int16_t> samples(static_cast<size_t>(kPoints * channels));
        for (size_t i = 0; i < samples.size(); i++)
            samples[i] = static_cast<int16_t>((i % 200) * 100 - 10000);
        const std::string path = editor_harness::writeWav16("info.wav", kRate, channels, samples);
        startEditor({"-info", "-width", "700", "-height", "200", path});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open[0];
        area = window->info_area;
        ASSERT_NE(area, nullptr);
        window->config->erase_label_prompt = 0;
    }
    void TearDown() override { stopEditor(); }

    AxComponent *named(const char *name) { return menu_test::find(window->frame, name); }
    // The text control inside a parameter field, or the component itself.
    static AxComponent *editOf(AxComponent *component)
    {
        return axIsParamField(component) ? AX_PARAM_FIELD(component)->field : component;
    }
    static std::string textOf(AxComponent *component)
    {
        const char *text = component ? axGetTextString(component) : nullptr;
        return text ? text : "(none)";
    }

    int label(int channel, const char *data, const char *string, double time, double end_time = -1.0)
    {
        const int index = ovAddChannelLabel(window->wave, channel, data, string, time, end_time);
        // As the label commands do: the label pages follow the label count.
        ovUpdateWindowSenseLevel(window);
        ovUpdateLabels(window);
        return index;
    }
    std::vector<std::string> lines(OvInfoLabelPageRec *page)
    {
        std::vector<std::string> out;
        for (int i = 0; i < axGetNumListItem(page->list); i++) {
            char *text = axGetListItem(page->list, i);
            out.push_back(text ? text : "(none)");
            axFree(text);
        }
        return out;
    }
    void showPage(OvInfoLabelPageRec *page)
    {
        axMapTabItem(area->tab_box, page == &area->region ? 1 : 2);
        menu_test::pumpWithShortcuts();
    }
    // A click (or a double click) on line i of a page's list. The headless
    // clock stands still between the steps of a test, so a click on the
    // line clicked last would make a double click with it: the clock moves
    // on first, as it does between the user's separate clicks.
    void clickLine(OvInfoLabelPageRec *page, int i, bool twice = false)
    {
        showPage(page);
        HWND hwnd = axGetWindowHandleWin(page->list);
        const int row = static_cast<int>(SendMessageA(hwnd, LB_GETITEMHEIGHT, 0, 0));
        nativeTestAdvanceClock(1000); // not a double click with the last one
        nativeTestClick(hwnd, 10, row * i + row / 2, 0);
        if (twice) nativeTestClick(hwnd, 10, row * i + row / 2, 0);
        menu_test::pumpWithShortcuts();
    }
    // Types into a field as the user does: focus, replace its text, keys
    // through the toolkit's loop (shortcuts first).
    void typeInto(AxComponent *field, const char *text, bool enter)
    {
        AxComponent *edit = editOf(field);
        SetFocus(axGetWindowHandleWin(edit));
        axSelectAllText(edit);
        nativeTestType(text);
        if (enter) nativeTestKeyPress(VK_RETURN, 0);
        menu_test::pumpWithShortcuts();
    }
    void press(const char *button, OvInfoLabelPageRec *page)
    {
        AxComponent *target = menu_test::find(page->tab, button);
        ASSERT_NE(target, nullptr) << button;
        ASSERT_TRUE(axIsSensitive(target)) << button;
        HWND hwnd = axGetWindowHandleWin(target);
        RECT r{};
        GetClientRect(hwnd, &r);
        nativeTestClick(hwnd, r.right / 2, r.bottom / 2, 0);
        menu_test::pumpWithShortcuts();
    }
    void useVirtualDevice()
    {
        strcpy(window->config->wave_state->audio_driver, "wave/virtual");
        axClearVirtualPcm();
    }
    bool playing() { return ovIsWavePlaying(window->wave) == 1; }
    void waitStopped() { EXPECT_TRUE(waitPlayThreadDone(window->wave)); }
};

// The right edge of a component in the coordinates of one of its ancestors.
int rightEdgeIn(AxComponent *component, AxComponent *ancestor)
{
    int x = component->component.current_width;
    for (AxComponent *c = component; c && c != ancestor; c = axGetParent(c)) x += c->component.x;
    return x;
}

TEST_F(InfoAreaTest, EveryLabelButtonShowsItsWholeTitleInsideItsPage)
{
    start(1);
    label(-1, "n1", "first", 0.05);
    label(-1, "d1", "s1", 0.1, 0.2);
    for (OvInfoLabelPageRec *page : {&area->region, &area->normal}) {
        showPage(page);
        const int page_width = page->tab->component.current_width;
        for (AxComponent *box : {page->button_box, page->button_box2})
            for (AxComponent *button = axGetChild(box); button; button = axGetNextSibling(button)) {
                SCOPED_TRACE(button->component.title);
                EXPECT_LE(rightEdgeIn(button, page->tab), page_width);
                EXPECT_LE(axGetControlStringWidth(button->component.title) + 8,
                          button->component.current_width);
            }
    }
}

TEST_F(InfoAreaTest, ListsShowEveryLabelOfTheirKindInTheWindowsTimeFormat)
{
    start(2);
    label(-1, "n1", "first", 0.05);
    const int on_second = label(1, "d1", "s1", 0.1, 0.2);
    label(-1, "d2", "s2", 0.3, 0.4);
    label(0, "n2", "second", 0.5);
    ASSERT_GE(on_second, 0);

    struct Case {
        int time_format;
        std::vector<std::string> region, normal;
    } cases[] = {
        {2,
         {"2/      800 : 1600         d1  s1", "     2400 : 3200         d2  s2"},
         {"      400    n1  first", "1/     4000    n2  second"}},
        {0,
         {"2/ 0.100000 : 0.200000     d1  s1", " 0.300000 : 0.400000     d2  s2"},
         {" 0.050000    n1  first", "1/ 0.500000    n2  second"}},
        {1,
         {"2/  100.000 : 200.000      d1  s1", "  300.000 : 400.000      d2  s2"},
         {"   50.000    n1  first", "1/  500.000    n2  second"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time_format);
        window->config->time_format = c.time_format;
        EXPECT_EQ(ovUpdateLabelList(area), 1);
        EXPECT_EQ(lines(&area->region), c.region);
        EXPECT_EQ(lines(&area->normal), c.normal);
    }

    window->config->time_format = 2;
    EXPECT_EQ(ovCreateInfoArea(nullptr, window), nullptr);
    EXPECT_EQ(ovUpdateLabelList(nullptr), 0);
    // Positions in the lists and label indexes, both ways (sorted store:
    // n1, d1, d2, n2).
    int is_region = -1;
    const struct {
        int index, position, is_region;
    } positions[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {4, -1, -1}, {-1, -1, -1}};
    for (const auto &p : positions) {
        SCOPED_TRACE(p.index);
        is_region = -1;
        EXPECT_EQ(ovGetLabelListIndex(window, p.index, &is_region), p.position);
        if (p.position >= 0) {
            EXPECT_EQ(is_region, p.is_region);
            EXPECT_EQ(ovGetLabelIndexFromList(window, p.position, p.is_region), p.index);
        }
    }
    EXPECT_EQ(ovGetLabelIndexFromList(window, 2, 1), -1);
    EXPECT_EQ(ovGetLabelIndexFromList(window, -1, 0), -1);

    // Fewer labels: the surplus lines go.
    ovRemoveLabel(window->wave->labels, 1);
    ovRemoveLabel(window->wave->labels, 3);
    ovUpdateLabels(window);
    EXPECT_EQ(lines(&area->region), std::vector<std::string>{"     2400 : 3200         d2  s2"});
    EXPECT_EQ(lines(&area->normal), std::vector<std::string>{"      400    n1  first"});

    // Hidden, the area is not refilled; shown again, it catches up.
    window->info_area_flag = 0;
    ovUpdateInfoAreaWidth(window);
    label(-1, "n3", "third", 0.7);
    EXPECT_EQ(lines(&area->normal).size(), 1u);
    window->info_area_flag = 1;
    ovUpdateInfoAreaWidth(window);
    EXPECT_EQ(lines(&area->normal).size(), 2u);
}

// What a refill does to the normal list's control: the entries inserted and
// deleted (a deletion of the last entry moves no other), and its drawings.
struct ListTraffic {
    int inserts = 0, deletes = 0, deletes_not_last = 0, paints = 0;
};
WNDPROC g_list_proc;
HWND g_counted_list;
ListTraffic g_traffic;

LRESULT countListTraffic(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == LB_INSERTSTRING || message == LB_ADDSTRING) g_traffic.inserts++;
    if (message == WM_PAINT) g_traffic.paints++;
    if (message == LB_DELETESTRING) {
        g_traffic.deletes++;
        if (LRESULT(wparam) != SendMessageA(hwnd, LB_GETCOUNT, 0, 0) - 1) g_traffic.deletes_not_last++;
    }
    return CallWindowProcA(g_list_proc, hwnd, message, wparam, lparam);
}

// A refill keeps the lines that did not change, deletes surplus lines from
// the end and draws the list once, however many lines it changes: a list
// of 10,000 labels took seconds to fill, a million minutes, each line
// replaced (and the list drawn) one by one.
TEST_F(InfoAreaTest, RefillsChangeOnlyChangedLinesAndDrawTheListOnce)
{
    start(1);
    window->config->time_format = 0;
    showPage(&area->normal);
    g_counted_list = axGetWindowHandleWin(area->normal.list);
    g_list_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(g_counted_list, GWLP_WNDPROC));
    SetWindowLongPtrA(g_counted_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countListTraffic));
    constexpr int kLabels = 300;
    OvLabelsRec *labels = nullptr;

    struct Step {
        const char *what;
        void (*change)(OvWindowRec *window);
        ListTraffic expected;
    } steps[] = {
        {"first fill",
         [](OvWindowRec *w) {
             for (int i = 0; i < kLabels; i++)
                 ovAddChannelLabel(w->wave, -1, "d", "s", 0.001 + i * 0.003, -1.0);
         },
         {kLabels, 0, 0, 1}},
        {"nothing changed", [](OvWindowRec *) {}, {0, 0, 0, 0}},
        {"one text",
         [](OvWindowRec *w) {
             const OvLabelRec &l = w->wave->labels->label[150];
             ovChangeChannelLabel(w->wave, 150, l.channel, "d", "changed", l.time, l.end_time);
         },
         {1, 1, 1, 1}},
        {"one label gone", [](OvWindowRec *w) { ovRemoveLabel(w->wave->labels, 100); }, {0, 1, 1, 1}},
        {"one label before all",
         [](OvWindowRec *w) { ovAddChannelLabel(w->wave, -1, "d", "first", 0.0, -1.0); },
         {1, 0, 0, 1}},
        {"every line (the time format)",
         [](OvWindowRec *w) { w->config->time_format = 1; },
         {kLabels, kLabels, 0, 1}},
        {"the last hundred gone",
         [](OvWindowRec *w) {
             for (int i = 0; i < 100; i++) ovRemoveLabel(w->wave->labels, kLabels - 1 - i);
         },
         {0, 100, 0, 1}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change(window);
        labels = window->wave->labels;
        ASSERT_NE(labels, nullptr);
        g_traffic = {};
        ovUpdateLabels(window);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(g_traffic.inserts, step.expected.inserts);
        EXPECT_EQ(g_traffic.deletes, step.expected.deletes);
        EXPECT_EQ(g_traffic.deletes_not_last, step.expected.deletes_not_last);
        EXPECT_LE(g_traffic.paints, step.expected.paints);
        // The same lines as a list filled from nothing.
        const std::vector<std::string> kept = lines(&area->normal);
        axDeleteAllListItem(area->normal.list);
        ovUpdateLabelList(area);
        EXPECT_EQ(kept, lines(&area->normal));
        EXPECT_EQ(static_cast<int>(kept.size()), ovGetNumNormalLabel(window->wave));
    }
}

TEST_F(InfoAreaTest, PointFieldsSetTheSelectionAndIgnoreNumbersOutOfRule)
{
    start(1);
    window->config->time_format = 0;
    ovSelectRegion(window, -1, 500, 700);
    EXPECT_EQ(textOf(area->start_point_text), "500");
    EXPECT_EQ(textOf(area->end_point_text), "700");
    EXPECT_EQ(textOf(area->length_point_text), "200");
    EXPECT_EQ(textOf(area->start_time_text), "0.062500 ");
    EXPECT_EQ(textOf(area->end_time_text), "0.087500 ");
    EXPECT_EQ(textOf(area->length_time_text), "0.025000 ");

    const struct {
        const char *field, *typed;
        int64_t st, ed;
    } cases[] = {
        {"selectionLengthPointText", "100", 500, 600},
        {"selectionLengthPointText", "0", 500, 700},
        {"selectionLengthPointText", "-5", 500, 700},
        {"selectionStartPointText", "700", 500, 700},
        {"selectionStartPointText", "900", 500, 700},
        {"selectionStartPointText", "450", 450, 700},
        {"selectionStartPointText", "0", 0, 700},
        {"selectionStartPointText", "-1", 500, 700},
        {"selectionEndPointText", "500", 500, 700},
        {"selectionEndPointText", "400", 500, 700},
        {"selectionEndPointText", "900", 500, 900},
        {"selectionEndPointText", "x", 500, 700},
        // Numbers past the end select up to the last sample.
        {"selectionLengthPointText", "9223372036854775807", 500, kPoints - 1},
        {"selectionEndPointText", "99999999999999999999", 500, kPoints - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        ovSelectRegion(window, -1, 500, 700);
        typeInto(named(c.field), c.typed, true);
        EXPECT_EQ(window->sel_st, c.st);
        EXPECT_EQ(window->sel_ed, c.ed);
    }

    // Keystrokes alone do not select: a half-typed number is no request.
    ovSelectRegion(window, -1, 500, 700);
    typeInto(area->start_point_text, "650", false);
    EXPECT_EQ(window->sel_st, 500);

    // Without a selection the start number stays; end and length follow.
    ovSelectRegion(window, -1, 500, 700);
    ovClearRegion(window);
    ovUpdateInfoAreaSelection(window);
    EXPECT_EQ(textOf(area->start_point_text), "500");
    EXPECT_EQ(textOf(area->end_point_text), "500");
    EXPECT_EQ(textOf(area->length_point_text), "0");
    axSetTextString(editOf(area->start_point_text), "");
    ovUpdateInfoAreaSelection(window);
    EXPECT_EQ(textOf(area->start_point_text), "0");
}

// Delete and Crop leave no selection: the page must say so, not keep the
// length of the region that is gone.
TEST_F(InfoAreaTest, SelectionPageShowsNoSelectionAfterDeleteOrCrop)
{
    start(1);
    window->config->time_format = 0;
    const struct {
        const char *name;
        void (*command)(AxComponent *, void *);
    } edits[] = {{"delete", ovDeleteWaveCB}, {"crop", ovCropWaveCB}};
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.name);
        ovSelectRegion(window, -1, 500, 2499);
        ASSERT_EQ(textOf(area->length_point_text), "1999");
        OvWaveRec *before = window->wave;
        edit.command(nullptr, window);
        ASSERT_TRUE(pumpUntil([&] { return window->wave != before && editor_harness::isIdle(window); }));
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(window->sel_st, -1);
        EXPECT_EQ(textOf(area->start_point_text), "500");
        EXPECT_EQ(textOf(area->end_point_text), "500");
        EXPECT_EQ(textOf(area->length_point_text), "0");
        EXPECT_EQ(textOf(area->length_time_text), "0.000000 ");
    }
}

TEST_F(InfoAreaTest, KeysTypedIntoFieldsStayThereAndOtherShortcutsStillWork)
{
    start(1);
    label(-1, "n1", "first", 0.1);
    // An edit to undo: crop to the first half.
    ovSelectRegion(window, -1, 0, 4000);
    OvWaveRec *original = window->wave;
    ovCropWaveCB(nullptr, window);
    ASSERT_TRUE(pumpUntil([&] { return window->wave != original && !ovIsWindowProcessing(window); }));
    menu_test::pumpWithShortcuts();
    OvWaveRec *cropped = window->wave;
    ASSERT_LT(cropped->total_length, kPoints);
    const int pause = window->pause_play;
    const int64_t length = window->length;

    for (AxComponent *field : {area->start_point_text, area->normal.string_text}) {
        SCOPED_TRACE(axGetName(field));
        if (field == area->normal.string_text) clickLine(&area->normal, 0);
        typeInto(field, "f0F", false);
        EXPECT_NE(textOf(field).find("f0F"), std::string::npos);
        nativeTestKeyPress('Z', NATIVE_TEST_CONTROL);
        nativeTestKeyPress(VK_DELETE, 0);
        nativeTestKeyPress(VK_HOME, 0);
        menu_test::pumpWithShortcuts();
        EXPECT_EQ(window->pause_play, pause) << "\"0\" toggles the pause cursor";
        EXPECT_EQ(window->wave, cropped) << "Ctrl+Z undoes";
        EXPECT_EQ(window->length, length) << "\"F\" with Shift zooms full out";
    }
    // A read-only time field keeps the editing keys too: Delete there must
    // not delete the selected samples, nor Ctrl+Z undo.
    ovSelectRegion(window, -1, 100, 200);
    SetFocus(axGetWindowHandleWin(editOf(area->start_time_text)));
    nativeTestKeyPress(VK_DELETE, 0);
    nativeTestKeyPress(VK_BACK, 0);
    nativeTestKeyPress('Z', NATIVE_TEST_CONTROL);
    menu_test::pumpWithShortcuts();
    EXPECT_FALSE(ovIsWindowProcessing(window));
    EXPECT_EQ(window->wave, cropped);
    // A shortcut no text field uses still reaches the window from the
    // label text: Ctrl+I hides the information area.
    SetFocus(axGetWindowHandleWin(area->normal.string_text));
    nativeTestKeyPress('I', NATIVE_TEST_CONTROL);
    menu_test::pumpWithShortcuts();
    EXPECT_EQ(window->info_area_flag, 0);
    // Outside the fields the keys are the window's again.
    SetFocus(axGetWindowHandleWin(window->canvas));
    nativeTestKeyPress('Z', NATIVE_TEST_CONTROL);
    menu_test::pumpWithShortcuts();
    EXPECT_TRUE(pumpUntil([&] { return window->wave != cropped && !ovIsWindowProcessing(window); }));
}

TEST_F(InfoAreaTest, PickingALineActivatesScrollsAndDoubleClickPlaysOrStops)
{
    start(2);
    // The virtual device from the start: a play that a single pick started
    // would still run when the pick is looked at.
    useVirtualDevice();
    const int early = label(-1, "d0", "s0", 0.1, 0.2);
    const int late = label(1, "d1", "late", 0.75, 0.8);
    ASSERT_GE(early, 0);
    ASSERT_GE(late, 0);
    ovZoomInCB(nullptr, window);
    ovZoomInCB(nullptr, window);
    menu_test::pumpWithShortcuts();
    ASSERT_LT(window->length, kPoints / 2);

    clickLine(&area->region, 1);
    EXPECT_FALSE(playing()) << "a single click only picks";
    const int index = ovGetLabelIndexFromList(window, 1, 1);
    EXPECT_EQ(window->active_label, index);
    EXPECT_EQ(window->point, 6000);
    EXPECT_EQ(window->offset, 6000 - window->length / 2) << "the label in the middle";
    EXPECT_EQ(textOf(area->region.data_text), "d1");
    EXPECT_EQ(textOf(area->region.string_text), "late");
    EXPECT_TRUE(axIsSensitive(area->region.update_button));
    EXPECT_TRUE(axIsSensitive(area->region.string_text));
    EXPECT_FALSE(axIsSensitive(area->normal.update_button));
    EXPECT_FALSE(axIsSensitive(area->normal.string_text));

    // Making a label active elsewhere picks its line.
    window->active_label = ovGetLabelIndexFromList(window, 0, 1);
    EXPECT_EQ(ovSelectLabelList(area), 1);
    EXPECT_EQ(axGetSelectedListIndex(area->region.list), 0);
    EXPECT_EQ(textOf(area->region.string_text), "s0");
    window->active_label = -1;
    EXPECT_EQ(ovSelectLabelList(area), 0);

    // With link_region_label a pick selects the label's range.
    window->config->link_region_label = 1;
    clickLine(&area->region, 1);
    EXPECT_FALSE(playing()) << "a second single click on the line only picks it again";
    EXPECT_EQ(window->sel_st, 6000);
    EXPECT_EQ(window->sel_ed, 6400);
    EXPECT_EQ(window->wave->sel_channel, 1);
    window->config->link_region_label = 0;

    // A double click plays the label's range; another one stops it.
    clickLine(&area->region, 1, true);
    ASSERT_TRUE(pumpUntil([&] { return playing(); }));
    clickLine(&area->region, 1, true);
    waitStopped();
    EXPECT_FALSE(playing());

    // The selection page's button plays the selection, and stops it.
    ovSelectRegion(window, -1, 100, 900);
    axMapTabItem(area->tab_box, 0);
    menu_test::pumpWithShortcuts();
    HWND play = axGetWindowHandleWin(area->play_button);
    nativeTestClick(play, 5, 5, 0);
    menu_test::pumpWithShortcuts();
    ASSERT_TRUE(pumpUntil([&] { return playing(); }));
    nativeTestClick(play, 5, 5, 0);
    menu_test::pumpWithShortcuts();
    waitStopped();
}

TEST_F(InfoAreaTest, EnterInATextStoresItMarksTheLabelsChangedAndMovesToTheNextLine)
{
    start(1);
    window->config->time_format = 0;
    label(-1, "a", "one", 0.1);
    label(-1, "b", "two", 0.2);
    label(-1, "c", "three", 0.3);
    window->wave->labels->label_changed = 0;
    window->wave->labels->region_label_changed = 0;

    clickLine(&area->normal, 0);
    // Enter without a change changes nothing but still moves on.
    typeInto(area->normal.string_text, "one", true);
    EXPECT_EQ(window->wave->labels->label_changed, 0);
    EXPECT_EQ(axGetSelectedListIndex(area->normal.list), 1);

    typeInto(area->normal.string_text, "ニ番目", true);
    EXPECT_STREQ(window->wave->labels->label[1].string, "ニ番目");
    EXPECT_EQ(window->wave->labels->label_changed, 1) << "the close prompt asks for the labels";
    EXPECT_EQ(window->wave->labels->region_label_changed, 0);
    EXPECT_EQ(axGetSelectedListIndex(area->normal.list), 2);
    EXPECT_EQ(window->active_label, 2);
    EXPECT_EQ(textOf(area->normal.string_text), "three");
    EXPECT_EQ(lines(&area->normal)[1], " 0.200000     b  ニ番目");

    typeInto(area->normal.data_text, "C", true);
    EXPECT_STREQ(window->wave->labels->label[2].data, "C");
    EXPECT_STREQ(window->wave->labels->label[2].string, "three");
    EXPECT_EQ(axGetSelectedListIndex(area->normal.list), 2) << "the last line stays";
}

TEST_F(InfoAreaTest, ButtonsActOnThePickedLabel)
{
    start(1);
    label(-1, "a", "A", 0.1, 0.2);
    label(-1, "b", "B", 0.3, 0.4);
    label(-1, "c", "C", 0.5, 0.6);
    window->wave->labels->region_label_changed = 0;
    OvInfoLabelPageRec *page = &area->region;

    // No line picked: the buttons are greyed.
    EXPECT_FALSE(axIsSensitive(page->update_button));
    clickLine(page, 1);
    axSetTextString(page->data_text, "bb");
    axSetTextString(page->string_text, "BB");
    press("updateButton", page);
    EXPECT_STREQ(window->wave->labels->label[1].data, "bb");
    EXPECT_STREQ(window->wave->labels->label[1].string, "BB");
    EXPECT_EQ(window->wave->labels->region_label_changed, 1);

    press("selectButton", page);
    EXPECT_EQ(window->sel_st, 2400);
    EXPECT_EQ(window->sel_ed, 3200);

    press("prevButton", page);
    EXPECT_EQ(window->active_label, 0);
    press("prevButton", page);
    EXPECT_EQ(axGetSelectedListIndex(page->list), 0) << "no line before the first";
    press("nextButton", page);
    press("nextButton", page);
    EXPECT_EQ(window->active_label, 2);
    press("nextButton", page);
    EXPECT_EQ(axGetSelectedListIndex(page->list), 2);

    // The label dialog opens on the picked label.
    std::string title;
    responder().steps.push_back([&](AxComponent *frame) {
        title = frame->component.title ? frame->component.title : "";
        axPopdownWindow(frame);
    });
    press("editButton", page);
    EXPECT_EQ(title, "Change Label");

    // Concatenate joins the picked label with the one before it.
    press("catButton", page);
    ASSERT_EQ(ovGetNumRegionLabel(window->wave), 2);
    EXPECT_EQ(lines(page).size(), 2u);
    EXPECT_DOUBLE_EQ(ovGetLabelEndTime(window->wave, 1), 0.6);
    EXPECT_DOUBLE_EQ(ovGetLabelTime(window->wave, 1), 0.3);

    clickLine(page, 0);
    press("eraseButton", page);
    EXPECT_EQ(ovGetNumRegionLabel(window->wave), 1);
    EXPECT_EQ(lines(page).size(), 1u);
    EXPECT_EQ(axGetSelectedListIndex(page->list), -1);
    EXPECT_FALSE(axIsSensitive(page->update_button)) << "nothing picked after the erase";

    // Play plays the active label and stops it.
    useVirtualDevice();
    clickLine(page, 0);
    press("playButton", page);
    ASSERT_TRUE(pumpUntil([&] { return playing(); }));
    press("playButton", page);
    waitStopped();
}

} // namespace
