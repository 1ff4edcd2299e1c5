// The popup menu of the main canvas: built on the canvas's first draw, in
// order, every item reaching the same command as its menu-bar twin (or
// its own command where it has no twin), the clipboard window's popup
// without the Edit submenu, the selection's items greyed without a
// selection, and the label items set by the right-button press before the
// popup opens.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/selection_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/frame/canvas_setup.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/callback.h"

namespace {

using namespace editor_harness;
using menu_test::find;

// Every entry of the popup in order, submenus opened; separators as
// "-name".
std::vector<std::string> popupNames(AxComponent *menu)
{
    // The walk is depth first and the result is flat: a submenu gives its own name, then its
    // entries, then whatever follows it. Nothing marks where a submenu ends, so "editPopupMenu" is
    // followed directly by "cutWave", and "insertPause" by the next top-level separator.
    std::vector<std::string> names;
    for (AxComponent *child = axGetChild(menu); child; child = axGetNextSibling(child)) {
        std::string name = menu_test::text(axGetName(child));
        names.push_back(axIsMenuSeparator(child) ? "-" + name : name);
        if (axIsMenu(child)) {
            std::vector<std::string> inner = popupNames(child);
            names.insert(names.end(), inner.begin(), inner.end());
        }
    }
    return names;
}

// The leaves of the same walk: a submenu is replaced by its entries and separators are dropped,
// which leaves the items whose command the test compares.
std::vector<AxComponent *> popupItems(AxComponent *menu)
{
    std::vector<AxComponent *> items;
    for (AxComponent *child = axGetChild(menu); child; child = axGetNextSibling(child)) {
        if (axIsMenu(child)) {
            std::vector<AxComponent *> inner = popupItems(child);
            items.insert(items.end(), inner.begin(), inner.end());
        } else if (!axIsMenuSeparator(child)) {
            items.push_back(child);
        }
    }
    return items;
}

// What popupNames must return for an ordinary window: 46 entries, 35 of them commands. The
// clipboard check derives its own list from this one by cutting at "-popupMenuEditSeparator",
// "editPopupMenu" and "-popupMenuLabelSeparator", so these names and their order matter there too.
const std::vector<std::string> kFullPopup = {
    "playWave",
    "playWindow",
    "playFile",
    "playStop",
    "-popupMenuPlaySeparator",
    "zoomIn",
    "zoomOut",
    "zoomFullOut",
    "zoomRegion",
    "-popupMenuZoomSeparator",
    "alignWindow",
    "selectAllRegion",
    "selectFromHere",
    "selectToHere",
    "-popupMenuEditSeparator",
    "editPopupMenu",
    "cutWave",
    "copyWave",
    "-popupSubMenuClipboardSeparator",
    "paste",
    "mix",
    "insert",
    "replace",
    "-popupSubMenuEditSeparator",
    "valueChange",
    "insertPause",
    "-popupMenuLabelSeparator",
    "labelPopupMenu",
    "insertSimpleLabel",
    "insertValueLabel",
    "insertLabel",
    "changeLabel",
    "eraseLabel",
    "eraseLabelRegion",
    "selectBetweenLabels",
    "-popupMenuRegionLabelSeparator",
    "setRegionLabel",
    "setRegionLabelAsRegion",
    "catRegionLabelsRegion",
    "divideRegionLabelRegion",
    "-popupMenuAnalysisSeparator",
    "analysisPopupMenu",
    "analysisRegion",
    "analysisWide",
    "analysisNarrow",
    "analysisCQT",
};

// The items that only the popup has, with their commands, groups, levels
// and shortcuts (NULL: none).
struct OwnItem {
    const char *name;
    AxCallbackFunc callback;
    // Compared with the item's group_id and sense_level, the pair that decides with which state of
    // the window an item is greyed.
    int group, level;
    const char *shortcut;
};
// These 23 rows and the 12 items shared with the menu bar make up the 35 commands of kFullPopup. A
// new popup item needs either a twin in the bar or a row here, and not both: the test fails in
// either case.
const OwnItem kOwnItems[] = {
    {"selectFromHere", ovSelectFromHereCB, 0, 20, nullptr},
    {"selectToHere", ovSelectToHereCB, 0, 20, nullptr},
    {"paste", ovPasteWaveCB, 130, 30, "A-v"},
    {"mix", ovMixWaveCB, 130, 30, "S-m"},
    {"insert", ovInsertWaveCB, 130, 30, "S-i"},
    {"replace", ovReplaceWaveCB, 130, 40, "S-r"},
    {"valueChange", ovValueChangeCB, 70, 20, nullptr},
    {"insertPause", ovInsertPauseDialogCB, 70, 20, nullptr},
    {"insertSimpleLabel", ovInsertSimpleLabelCB, 0, 20, "S-l"},
    {"insertValueLabel", ovInsertValueLabelCB, 0, 20, nullptr},
    {"insertLabel", ovInsertLabelCB, 0, 20, nullptr},
    {"changeLabel", ovChangeLabelCB, 80, 20, nullptr},
    {"eraseLabel", ovEraseLabelCB, 80, 20, "C-d"},
    {"eraseLabelRegion", ovEraseLabelRegionCB, 80, 10, nullptr},
    {"selectBetweenLabels", ovSelectBetweenLabelsCB, 90, 10, nullptr},
    {"setRegionLabel", ovSetRegionLabelCB, 0, 30, "S-g"},
    {"setRegionLabelAsRegion", ovSetRegionLabelAsRegionCB, 100, 20, nullptr},
    {"catRegionLabelsRegion", ovCatRegionLabelsRegionCB, 100, 20, "A-t"},
    {"divideRegionLabelRegion", ovDivideRegionLabelRegionCB, 100, 10, "C-v"},
    {"analysisRegion", ovAnalysisRegionCB, 70, 30, "S-n"},
    {"analysisWide", ovAnalysisWideCB, 70, 20, nullptr},
    {"analysisNarrow", ovAnalysisNarrowCB, 70, 20, nullptr},
    {"analysisCQT", ovAnalysisCQTCB, 70, 20, nullptr},
};

// Looks a row up by the text of its name. Null means the item is not listed, which the test
// demands of an item with a twin and refuses for one without.
const OwnItem *ownItem(const std::string &name)
{
    for (const OwnItem &own : kOwnItems)
        if (name == own.name) return &own;
    return nullptr;
}

class PopupMenuTest : public ::testing::Test {
protected:
    // gtest runs this after a failed ASSERT as well, so a test that returns early still stops its
    // editor.
    void TearDown() override { stopEditor(); }

    // Starts the editor on one second of silence, 8000 frames of the given number of channels, and
    // returns the first open window. The result is null when no window came up, so callers assert
    // on it before using it.
    OvWindowRec *startWithFile(int channels)
    {
        std::vector<int16_t> samples(size_t(8000 * channels), 0);
        startEditor({writeWav16("popup.wav", 8000, channels, samples)});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        return open.empty() ? nullptr : open.front();
    }
};

TEST_F(PopupMenuTest, EveryItemReachesTheCommandOfItsMenuBarTwinOrItsOwn)
{
    OvWindowRec *window = startWithFile(1);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->canvas, nullptr) << "the first draw remembers the canvas";
    // The popup is a child of the canvas, not of the frame, so it can be found once the first draw
    // has built it.
    AxComponent *popup = find(window->canvas, "popupMenu");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menu_test::text(popup->component.help_path), "menu/popup_menu.html");
    EXPECT_EQ(popupNames(popup), kFullPopup);

    AxComponent *bar = find(window->frame, "menuBar");
    // Counts the items that took the twin branch; the total is checked after the loop.
    int twins = 0;
    for (AxComponent *item : popupItems(popup)) {
        std::string name = axGetName(item);
        SCOPED_TRACE(name);
        EXPECT_EQ(item->component.callback_data, window);
        // rfind with start position 0 can match at the very beginning and nowhere else, so this is
        // a prefix test: each item must point at an anchor of its own on the popup's help page.
        EXPECT_EQ(menu_test::text(item->component.help_path).rfind("menu/popup_menu.html#popup_", 0), 0u);
        // The search is limited to the menu bar because the popup's entry has the same name; what
        // comes back is the bar's item or null.
        AxComponent *twin = find(bar, name);
        if (twin) {
            twins++;
            EXPECT_EQ(ownItem(name), nullptr) << "an item of the popup alone has a twin";
            EXPECT_EQ(item->component.callback_func, twin->component.callback_func);
            EXPECT_EQ(item->component.callback_data, twin->component.callback_data);
            EXPECT_EQ(item->component.group_id, twin->component.group_id);
            EXPECT_EQ(item->component.sense_level, twin->component.sense_level);
            // Both shortcuts go through text(), so they are compared by their characters and not
            // as pointers.
            EXPECT_EQ(menu_test::text(AX_MENU_ITEM(item)->shortcut),
                      menu_test::text(AX_MENU_ITEM(twin)->shortcut));
            continue;
        }
        const OwnItem *own = ownItem(name);
        // ASSERT and not EXPECT, since the row is dereferenced on the next lines.
        ASSERT_NE(own, nullptr) << "an item with neither twin nor command of its own";
        EXPECT_EQ(item->component.callback_func, own->callback);
        EXPECT_EQ(item->component.group_id, own->group);
        EXPECT_EQ(item->component.sense_level, own->level);
        EXPECT_EQ(menu_test::text(AX_MENU_ITEM(item)->shortcut), menu_test::text(own->shortcut));
    }
    EXPECT_EQ(twins, 12); // play x4, zoom x4, align, same region, cut, copy

    // A second draw builds nothing again.
    ovDrawWaveCB(window->canvas, window);
    // The pointer taken before the second draw is used on purpose: the same menu must still hold
    // each entry once, not twice.
    EXPECT_EQ(popupNames(popup), kFullPopup);
    // Counting the menus directly under the canvas catches a second popup built beside the first,
    // which the check of the first popup's entries could not notice.
    int popups = 0;
    for (AxComponent *child = axGetChild(window->canvas); child; child = axGetNextSibling(child))
        popups += axIsMenu(child) ? 1 : 0;
    EXPECT_EQ(popups, 1);

    // The clipboard window, once shown and drawn: no Edit submenu and no
    // separator before it; the rest as in every window.
    ovPopupClipboardWindowCB(nullptr, window->config);
    // The clipboard window gets its canvas and popup from its own first draw, so the events must
    // run before either is looked up.
    menu_test::pumpWithShortcuts();
    OvTopLevelRec *top = ovGetTopLevelRec();
    ASSERT_TRUE(top && top->clipboard_window);
    ASSERT_NE(top->clipboard_window->canvas, nullptr);
    AxComponent *clip_popup = find(top->clipboard_window->canvas, "popupMenu");
    ASSERT_NE(clip_popup, nullptr);
    // Cuts 12 of the 46 names: the Edit separator, the submenu and its ten entries. That leaves
    // 34.
    std::vector<std::string> expected;
    bool in_edit = false;
    for (const std::string &name : kFullPopup) {
        if (name == "-popupMenuEditSeparator") continue;
        // The flag changes before the push is decided, so "editPopupMenu" itself is dropped while
        // "-popupMenuLabelSeparator", which ends the cut, is kept.
        if (name == "editPopupMenu") in_edit = true;
        if (name == "-popupMenuLabelSeparator") in_edit = false;
        if (!in_edit) expected.push_back(name);
    }
    EXPECT_EQ(popupNames(clip_popup), expected);
}

TEST_F(PopupMenuTest, SelectionItemsAreGreyedWithoutASelection)
{
    OvWindowRec *window = startWithFile(1);
    ASSERT_NE(window, nullptr);
    AxComponent *popup = find(window->canvas, "popupMenu");
    ASSERT_NE(popup, nullptr);
    // A missing item gives -1, which equals neither expected value, so a renamed item fails the
    // check instead of passing as greyed.
    auto sensitive = [popup](const char *name) {
        AxComponent *item = find(popup, name);
        return item ? axIsSensitive(item) : -1;
    };
    EXPECT_EQ(sensitive("zoomRegion"), 0);
    EXPECT_EQ(sensitive("setRegionLabel"), 0);
    // These two need no selection. They show that the popup as a whole is not greyed when the
    // checks above read 0.
    EXPECT_EQ(sensitive("zoomIn"), 1);
    EXPECT_EQ(sensitive("selectFromHere"), 1);
    // No events are pumped between the selection and the checks, so the items have to change
    // within the call itself.
    ovSelectRegion(window, -1, 100, 2000);
    EXPECT_EQ(sensitive("zoomRegion"), 1);
    EXPECT_EQ(sensitive("setRegionLabel"), 1);
    // Clearing the selection must grey the items again; greying them just once, when the popup is
    // built, would not pass.
    ovSelectRegion(window, -1, -1, -1);
    EXPECT_EQ(sensitive("zoomRegion"), 0);
    EXPECT_EQ(sensitive("setRegionLabel"), 0);
}

// The right button's press sets the label groups from the label nearest
// the cursor before the popup opens: what the open popup shows.
TEST_F(PopupMenuTest, RightPressSetsTheLabelItemsForTheLabelUnderTheCursorBeforeThePopupOpens)
{
    OvWindowRec *window = startWithFile(1); // one second at 8000 Hz
    ASSERT_NE(window, nullptr);
    // An end of -1.0 makes a label at a single point, while 0.6 to 0.8 makes a region label. The
    // cases below need one of each kind.
    ASSERT_GE(ovAddLabel(window->wave, "point", 0.2, -1.0), 0);
    ASSERT_GE(ovAddLabel(window->wave, "region", 0.6, 0.8), 0);
    // The labels went straight into the document and not through a menu command, so the window's
    // levels are brought up to date by hand.
    ovUpdateWindowSenseLevel(window);
    menu_test::pumpWithShortcuts();
    AxComponent *popup = find(window->canvas, "popupMenu");
    ASSERT_NE(popup, nullptr);
    HWND canvas = axGetWindowHandleWin(window->canvas);
    int width = 0, height = 0;
    axGetClientSize(window->canvas, &width, &height);

    struct Case {
        const char *where;
        double seconds;
        int label_item;  // "changeLabel": group 80 at level 20
        int region_item; // "setRegionLabelAsRegion": group 100 at level 20
    };
    // The order counts. The press on the point label leaves the region group as it was, so its
    // expected 1 is carried over from the region label before it; directly after "far from labels"
    // it would be 0. The last case shows that both groups go back.
    const Case cases[] = {
        {"far from labels", 0.4, 0, 0},
        {"on the region label", 0.6, 1, 1},
        {"on the point label: the region group stays", 0.2, 1, 1},
        {"far again", 0.95, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        const int x = ovSecToDrawPos(window, c.seconds);
        // The pointer moves first because the press picks the label nearest the cursor, and the
        // cursor gets its place from this move.
        nativeTestMouseMove(canvas, x, height / 2, 0);
        menu_test::pumpWithShortcuts();
        // The pointer sits on a whole pixel, so the time read back is rounded; a hundredth of a
        // second allows for that.
        EXPECT_NEAR(window->point_f, c.seconds, 0.01) << "the cursor follows the pointer";
        // Starting at -1 tells a popup that did not open from one that opened with its items
        // greyed.
        int label_item = -1, region_item = -1, opened = 0;
        Responder &r = responder();
        // The step runs while the popup is up, so it reads what the user would see at that moment,
        // and then sends Escape to close the menu.
        r.menu_steps = {[&] {
            opened++;
            label_item = axIsSensitive(find(popup, "changeLabel"));
            region_item = axIsSensitive(find(popup, "setRegionLabelAsRegion"));
            nativeTestKeyPress(VK_ESCAPE, 0);
        }};
        // The list of steps is new for each case, so the index into it has to go back to its
        // start.
        r.next_menu_step = 0;
        nativeTestMouseButton(canvas, x, height / 2, 1, 1, 0);
        menu_test::pumpWithShortcuts();
        nativeTestMouseButton(canvas, x, height / 2, 1, 0, 0);
        menu_test::pumpWithShortcuts();
        // The step counts its own runs. Zero would mean no popup, and then the two values below
        // would still be -1.
        EXPECT_EQ(opened, 1) << "the right button opens the popup once";
        EXPECT_EQ(label_item, c.label_item);
        EXPECT_EQ(region_item, c.region_item);
        EXPECT_EQ(ovIsWindowProcessing(window), 0) << "the right button plays nothing";
    }
}

} // namespace
