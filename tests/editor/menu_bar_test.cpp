// The menu bar and tool bar of a wave window against the golden list of
// labels (English and Japanese), the clipboard window's reduced bars, the
// toggles' initial states and their menu and tool-bar twins, and the
// commands that work already: close and quit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/config.h"
#include "app/strings/string_tables.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/controls/toolbar.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"

namespace {

using namespace editor_harness;
using menu_test::Entry;
using menu_test::find;
using menu_test::openWindows;

// Rows are matched to the bars by position, so a menu entry that is added or moved needs its row
// at the same place in this table.
const std::string kGolden = std::string(AX_FIXTURE_DIR) + "/editor/menu_labels.tsv";

// Menu entries come first and tool-bar entries are appended to the same list, which fixes the
// order the golden table has to follow. A window with no tool bar gives its menu entries alone.
std::vector<Entry> barsOf(OvWindowRec *window)
{
    std::vector<Entry> entries;
    menu_test::walkMenu(find(window->frame, "menuBar"), &entries);
    if (window->tool_bar) menu_test::walkToolBar(window->tool_bar, &entries);
    return entries;
}

// Compares a window's bars with the golden list in one language.
void expectGolden(OvWindowRec *window, bool japanese)
{
    std::vector<menu_test::GoldenRow> golden = menu_test::readGolden(kGolden);
    std::vector<Entry> bars = barsOf(window);
    // An empty table matched against empty bars would pass the name comparison and leave the loop
    // nothing to check, so it is a failure of its own.
    ASSERT_FALSE(golden.empty());
    std::vector<std::string> golden_names, bar_names;
    for (const menu_test::GoldenRow &row : golden) golden_names.push_back(row.name);
    for (const Entry &entry : bars) bar_names.push_back(entry.name);
    // The whole lists of names are compared before any details. One missing, extra or moved entry
    // is then reported once instead of shifting every later row, and equal lengths keep bars[i] in
    // range in the loop below.
    ASSERT_EQ(bar_names, golden_names);
    for (size_t i = 0; i < golden.size(); i++) {
        const menu_test::GoldenRow &row = golden[i];
        const Entry &entry = bars[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(entry.kind, row.kind);
        EXPECT_EQ(entry.group, row.group);
        EXPECT_EQ(entry.level, row.level);
        // The title is the only column that depends on the language; name, kind, group and level
        // must be the same in both.
        EXPECT_EQ(entry.title, japanese ? row.japanese : row.english);
    }
}

// Reads the state of a menu toggle or of a tool-bar check button, which need different getters, so
// that a test can compare the twins through one call.
int toggleOf(AxComponent *component)
{
    // Tests expect 0 or 1, so a getter that leaves the value untouched shows up as a mismatch
    // instead of passing for "off".
    int state = -1;
    if (axIsCheckToolItem(component))
        axGetCheckToolItemState(component, &state);
    else
        axGetToggleState(component, &state);
    return state;
}

// Clicks a tool button as a user would, with the mouse at its centre: the component's id gives the
// button's index, the index its rectangle. A button from 24 to 48 across is clicked at 36.
void clickTool(AxComponent *item)
{
    HWND bar = axGetWindowHandleWin(axGetParent(item));
    // The bar finds a rectangle by button index, not by command id, so the id is converted first.
    LRESULT index = SendMessageA(bar, TB_COMMANDTOINDEX, WPARAM(axGetComponentId(item)), 0);
    RECT r = {};
    ASSERT_TRUE(SendMessageA(bar, TB_GETITEMRECT, WPARAM(index), LPARAM(&r)));
    nativeTestClick(bar, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    // Callers read flags and toggles as soon as this returns, so the messages the click caused are
    // worked off here.
    menu_test::pumpWithShortcuts();
}

// A shortcut typed into a window: the toolkit's accelerators take it.
void typeShortcut(OvWindowRec *window, UINT key, UINT modifiers)
{
    // The key press names no window. Activating and focusing the frame first is what directs the
    // shortcut to the right one when several are open.
    HWND hwnd = axGetWindowHandleWin(window->frame);
    SetActiveWindow(hwnd);
    SetFocus(hwnd);
    nativeTestKeyPress(key, modifiers);
    menu_test::pumpWithShortcuts();
}

class MenuBarTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a test that returns early still leaves no editor
        // behind for the next one.
        stopEditor();
        // The language is set for the toolkit as a whole, not for one window, so a Japanese test
        // would otherwise pass it on to the tests that expect English.
        axSetInternalLanguage("");
    }
    // Starts the editor on this many files, named menu0.wav, menu1.wav and so on, and gives the
    // first open window. The result is null when none opened, which callers that use it check with
    // ASSERT_NE.
    OvWindowRec *startWithFiles(int count)
    {
        std::vector<std::string> files;
        for (int i = 0; i < count; i++)
            files.push_back(writeWav("menu" + std::to_string(i) + ".wav", 8000, 4000));
        startEditor(files);
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = openWindows();
        // Calling front() on an empty vector is undefined, hence the test before it.
        return open.empty() ? nullptr : open.front();
    }
};

TEST_F(MenuBarTest, EveryItemAndToolButtonCarriesItsEnglishLabelGroupAndLevel)
{
    OvWindowRec *window = startWithFiles(1);
    ASSERT_NE(window, nullptr);
    expectGolden(window, false);
}

TEST_F(MenuBarTest, JapaneseTablesGiveEveryItemAndToolButtonItsJapaneseLabel)
{
    OvWindowRec *window = startWithFiles(1);
    ASSERT_NE(window, nullptr);
    // The language a Japanese locale settles on; the tables are merged
    // again as at a start in that locale.
    axFreeStringTable();
    axSetInternalLanguage("ja_JP.utf8");
    ovAddStringTables();
    axInitStringTable();
    // The first window got its texts before the switch of language, so a second one is built on
    // the same settings and compared instead.
    OvWindowRec *japanese = xovNewWindowRec(window->config, OV_WINDOW_TIME_DATA);
    ovCreateWindowComponents(japanese);
    ASSERT_NE(japanese->frame, nullptr);
    expectGolden(japanese, true);
    // The test made this window itself and destroys it before TearDown stops the editor. This line
    // is reached even if expectGolden fails, because a fatal failure there leaves only that
    // function.
    axDestroyWindow(japanese->frame);
}

// Within one menu an access key picks one entry: the menu bar, each of its
// menus and submenus and each popup menu of a wave window and of the
// clipboard window give every key once, in English and in Japanese.
TEST_F(MenuBarTest, EveryMenuGivesEachAccessKeyToOneEntryInEitherLanguage)
{
    for (const char *language : {"", "ja_JP.utf8"}) {
        SCOPED_TRACE(*language ? language : "English");
        // Set before the editor starts, so that both windows build their menus in this language.
        axSetInternalLanguage(language);
        OvWindowRec *window = startWithFiles(1);
        ASSERT_NE(window, nullptr);
        // The clipboard window's popup menu is looked up under its canvas, so the window is opened
        // first through the menu command's own callback.
        ovPopupClipboardWindowCB(nullptr, window->config);
        menu_test::pumpWithShortcuts();
        OvTopLevelRec *top = ovGetTopLevelRec();
        ASSERT_TRUE(top && top->clipboard_window && top->clipboard_window->canvas);
        for (OvWindowRec *shown : {window, top->clipboard_window}) {
            std::string which = shown == window ? "wave window" : "clipboard window";
            AxComponent *bar = find(shown->frame, "menuBar");
            AxComponent *popup = find(shown->canvas, "popupMenu");
            ASSERT_TRUE(bar && popup) << which;
            menu_test::checkAccessKeys(bar, which + " menu bar");
            menu_test::checkAccessKeys(popup, which + " popup");
        }
        // The texts are those of the language asked for.
        EXPECT_STREQ(find(window->frame, "fileMenu")->component.title, *language ? "ファイル(&F)" : "&File");
        // Each round needs a fresh start, as the menus keep the language they were built in.
        // TearDown calls stopEditor once more after the last round, so a repeated call has to be
        // harmless.
        stopEditor();
        axSetInternalLanguage("");
    }
}

TEST_F(MenuBarTest, ShortcutsHelpPagesAndCallbackDataOfSampleItems)
{
    OvWindowRec *window = startWithFiles(1);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char *name;
        const char *shortcut; // as set: NULL for none
        const char *help;     // NULL for none
        const void *data;
    };
    // Held as an untyped pointer so that one column can expect either the window or the settings.
    // The "clipboard" item carries the settings, the same argument ovPopupClipboardWindowCB is
    // given in the access key test.
    const void *config = window->config;
    const Case cases[] = {
        {"open", "A-o", "menu/file_menu.html#file_open", window},
        {"generate", "", "menu/file_menu.html#file_generate", window},
        {"clearLabel", "", "menu/file_menu.html#file_label_clear", window},
        {"saveRegionLabel", "A-g", "menu/file_menu.html#file_region_label_save", window},
        {"Quit", "A-q", "menu/file_menu.html#file_exit", window},
        {"saveByNormalLabel", "", nullptr, window},
        {"clipboard", "", "menu/edit_menu.html#edit_clipboard_window", config},
        {"selectRegion", "C-Space", "menu/page_menu.html#page_select", window},
        {"timeFormatSec", "", "menu/view_menu.html#time_sec", window},
        {"cqtSpectrogram", "", "menu/view_menu.html#view_cqt_spectrogram", window},
        {"syncPlay", "F", "menu/sound_menu.html#sound_sync_play", window},
        {"pauseCursorMenuItem", "0", "menu/sound_menu.html#pause_cursor", window},
        {"displayHelp", "", nullptr, nullptr},
        {"info", "", nullptr, nullptr},
        {"fileMenu", nullptr, "menu/file_menu.html", nullptr},
        {"labelMenu", nullptr, "menu/file_menu.html#file_label", nullptr},
        {"helpMenu", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AxComponent *item = find(window->frame, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(menu_test::text(item->component.help_path), menu_test::text(c.help));
        // Menus are compared by help path only; the null shortcut and data in their rows are
        // placeholders that are not read. A row for a plain item needs a real string as shortcut,
        // empty for none.
        if (axIsMenu(item)) continue;
        EXPECT_EQ(menu_test::text(AX_MENU_ITEM(item)->shortcut), c.shortcut);
        EXPECT_EQ(item->component.callback_data, c.data);
    }
    // Checked on both menus, so that a flag set on every menu would fail as well as one set on
    // none.
    EXPECT_EQ(AX_MENU(find(window->frame, "helpMenu"))->help, 1);
    EXPECT_EQ(AX_MENU(find(window->frame, "fileMenu"))->help, 0);
}

TEST_F(MenuBarTest, ClipboardWindowLeavesOutFileAndClipboardCommands)
{
    startWithFiles(1);
    OvTopLevelRec *top = ovGetTopLevelRec();
    // Nothing pops the clipboard window up in this test: its record, frame and bars must exist
    // from the editor's start alone.
    ASSERT_TRUE(top && top->clipboard_window);
    OvWindowRec *clipboard = top->clipboard_window;
    const char *absent[] = {"open",
                            "save",
                            "saveAs",
                            "extractAutosaveWave",
                            "saveByNormalLabel",
                            "saveByRegionLabel",
                            "editClipboardSeparator",
                            "cutWave",
                            "copyWave",
                            "cat",
                            "cattop",
                            "clipboard"};
    // EXPECT lets the loop go on, so one run names every command that should have been left out.
    for (const char *name : absent) EXPECT_EQ(find(clipboard->frame, name), nullptr) << name;
    AxComponent *open_new = find(clipboard->frame, "openNew");
    ASSERT_NE(open_new, nullptr);
    EXPECT_EQ(open_new->component.sense_level, 10);
    // The rest of the bar is there.
    for (const char *name :
         {"generate", "close", "Quit", "undoWave", "amplifyWave", "playWave", "pluginInfo"})
        EXPECT_NE(find(clipboard->frame, name), nullptr) << name;

    std::vector<Entry> tools;
    menu_test::walkToolBar(clipboard->tool_bar, &tools);
    std::vector<std::string> names;
    for (const Entry &tool : tools) names.push_back(tool.name);
    // Comparing vectors checks the order too: toolIcon17 must follow toolIcon1 directly, and any
    // extra button fails.
    EXPECT_EQ(names, (std::vector<std::string>{"toolIcon1", "toolIcon17", "toolIcon16", "toolIcon15",
                                               "toolIcon7", "toolIcon8", "toolIcon9", "toolIcon10",
                                               "toolIcon11", "toolIcon12", "toolIcon13", "toolIcon14"}));
    EXPECT_EQ(tools.front().level, "10");
    // The -2 is neither of the two values expected here, 0 and -1, so a parameter that was not set
    // cannot pass by falling back to it.
    EXPECT_EQ(axGetIntParam(clipboard->tool_bar, "iToolBarGroupIndex", -2), 0);
    OvWindowRec *window = openWindows().front();
    EXPECT_EQ(axGetIntParam(window->tool_bar, "iToolBarGroupIndex", -2), -1);
}

TEST_F(MenuBarTest, TogglesStartFromTheSettingsAndTheWindow)
{
    OvWindowRec *first = startWithFiles(1);
    ASSERT_NE(first, nullptr);
    OvConfigRec *config = first->config;
    struct Case {
        const char *name;
        // Applied between the making of the window record and of its components, since the toggles
        // take their first state when they are created. A lambda that captures nothing converts to
        // this plain function pointer.
        void (*set)(OvWindowRec *, OvConfigRec *);
        const char *item;
        int state;
    };
    // The time formats 0 to 3 each switch on an item of their own. Format 1 appears twice, to show
    // that timeFormatMsec is on and that timeFormatSec is then off.
    const Case cases[] = {
        {"seconds", [](OvWindowRec *, OvConfigRec *c) { c->time_format = 0; }, "timeFormatSec", 1},
        {"milliseconds", [](OvWindowRec *, OvConfigRec *c) { c->time_format = 1; }, "timeFormatMsec", 1},
        {"milliseconds clear seconds", [](OvWindowRec *, OvConfigRec *c) { c->time_format = 1; },
         "timeFormatSec", 0},
        {"points", [](OvWindowRec *, OvConfigRec *c) { c->time_format = 2; }, "timeFormatPoint", 1},
        {"separated", [](OvWindowRec *, OvConfigRec *c) { c->time_format = 3; }, "timeFormatSeparatedSec", 1},
        {"no spectrogram", [](OvWindowRec *, OvConfigRec *) {}, "noSpectrogram", 1},
        {"no wide spectrogram", [](OvWindowRec *, OvConfigRec *) {}, "wideSpectrogram", 0},
        {"info area on", [](OvWindowRec *w, OvConfigRec *) { w->info_area_flag = 1; }, "displayInfoArea", 1},
        {"info area off", [](OvWindowRec *w, OvConfigRec *) { w->info_area_flag = 0; }, "displayInfoArea", 0},
        {"detail", [](OvWindowRec *w, OvConfigRec *) { w->detail_flag = 1; }, "drawDetail", 1},
        {"labels hidden", [](OvWindowRec *w, OvConfigRec *) { w->draw_label = 0; }, "drawLabel", 0},
        {"log axis", [](OvWindowRec *w, OvConfigRec *) { w->log_axis = 1; }, "logFrequencyAxisMenuItem", 1},
        {"piano keys", [](OvWindowRec *, OvConfigRec *c) { c->draw_piano_keys_for_specgram = 1; },
         "spectrogramDrawKeys", 1},
        {"loop play", [](OvWindowRec *w, OvConfigRec *) { w->loop_play = 1; }, "loopPlay", 1},
        {"sync play off", [](OvWindowRec *w, OvConfigRec *) { w->sync_play = 0; }, "syncPlay", 0},
        {"pause cursor", [](OvWindowRec *w, OvConfigRec *) { w->pause_play = 1; }, "pauseCursorMenuItem", 1},
    };
    // The settings are shared with the first window and some cases change them. Copying them back
    // after each case keeps, say, time format 3 from reaching the cases that follow.
    OvConfigRec saved = *config;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OvWindowRec *window = xovNewWindowRec(config, OV_WINDOW_TIME_DATA);
        c.set(window, config);
        ovCreateWindowComponents(window);
        AxComponent *item = find(window->frame, c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(toggleOf(item), c.state);
        axDestroyWindow(window->frame);
        *config = saved;
    }
}

TEST_F(MenuBarTest, LoopSyncAndPauseTogglesOfMenuAndToolBarMoveTogether)
{
    OvWindowRec *window = startWithFiles(1);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char *menu_item;
        // Pointers to members let the table name a field without a window; window->*c.tool then
        // reads it from the one under test.
        AxComponent *OvWindowRec::*tool;
        int OvWindowRec::*flag;
        UINT key;
        UINT modifiers;
    };
    const Case cases[] = {
        {"loopPlay", &OvWindowRec::loop_play_tool_item, &OvWindowRec::loop_play, 'O', NATIVE_TEST_SHIFT},
        {"syncPlay", &OvWindowRec::sync_play_tool_item, &OvWindowRec::sync_play, 'F', 0},
        {"pauseCursorMenuItem", &OvWindowRec::pause_cursor_tool_item, &OvWindowRec::pause_play, '0', 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.menu_item);
        AxComponent *item = find(window->frame, c.menu_item);
        AxComponent *tool = window->*c.tool;
        ASSERT_TRUE(item && tool);
        // Expectations are relative to the starting state: a flag at 0 must go to 1 with the
        // shortcut and back to 0 with the click.
        int before = window->*c.flag;
        // A greyed item would ignore its shortcut and look like a broken toggle, so this is ruled
        // out first, with the group's current level in the message.
        ASSERT_TRUE(axIsSensitive(item)) << axGetGroupCurrentLevel(item, int(item->component.group_id));
        ASSERT_EQ(toggleOf(item), before);
        ASSERT_EQ(toggleOf(tool), before);
        // The menu's shortcut flips the flag and the tool button follows.
        typeShortcut(window, c.key, c.modifiers);
        // The negation yields only 0 or 1, so the flag must hold exactly one of these, not just
        // any nonzero value for "on".
        EXPECT_EQ(window->*c.flag, !before);
        EXPECT_EQ(toggleOf(item), !before);
        EXPECT_EQ(toggleOf(tool), !before);
        // The tool button flips it back and the menu item follows.
        clickTool(tool);
        // Back at the starting value, the window is also ready for the next case.
        EXPECT_EQ(window->*c.flag, before);
        EXPECT_EQ(toggleOf(item), before);
        EXPECT_EQ(toggleOf(tool), before);
    }
}

TEST_F(MenuBarTest, CloseShortcutClosesOneOfTwoWindowsAndIsGreyedForTheLast)
{
    startWithFiles(2);
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
    typeShortcut(open[1], 'W', NATIVE_TEST_CONTROL);
    ASSERT_EQ(openWindows().size(), 1u);
    // The list taken earlier still holds a pointer to the closed window, so only open[0] may be
    // used from here on.
    EXPECT_EQ(openWindows().front(), open[0]);
    EXPECT_EQ(ovGetNumWindow(), 1);
    // A single window: "close" is greyed, so its shortcut does nothing.
    AxComponent *close = find(open[0]->frame, "close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(axIsSensitive(close));
    typeShortcut(open[0], 'W', NATIVE_TEST_CONTROL);
    EXPECT_EQ(openWindows().size(), 1u);
    EXPECT_NE(find(open[0]->frame, "Quit"), nullptr);
    EXPECT_TRUE(axIsSensitive(find(open[0]->frame, "Quit")));
}

TEST_F(MenuBarTest, FrameCloseRequestClosesThatWindowOnly)
{
    startWithFiles(2);
    std::vector<OvWindowRec *> open = openWindows();
    ASSERT_EQ(open.size(), 2u);
    // Posting only queues the request; the window closes while the messages are pumped. The first
    // window is closed here, where the shortcut test closes the second.
    PostMessageA(axGetWindowHandleWin(open[0]->frame), WM_CLOSE, 0, 0);
    menu_test::pumpWithShortcuts();
    ASSERT_EQ(openWindows().size(), 1u);
    EXPECT_EQ(openWindows().front(), open[1]);
}

using MenuBarDeathTest = MenuBarTest;

TEST_F(MenuBarDeathTest, QuitClosesEveryWindowAndEndsTheProgram)
{
    // In this style GoogleTest starts the program again for the child process and runs the test
    // there up to the statement, so the statement starts its own editor and relies on no earlier
    // window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 0 for a proper quit, 3 when the three windows did
    // not open, 4 when the program was still running after the shortcut.
    EXPECT_EXIT(
        {
            startWithFiles(3);
            if (openWindows().size() != 3) exit(3);
            responder().box_answers = {IDYES}; // the toolkit's "really quit?"
            typeShortcut(openWindows()[1], 'Q', NATIVE_TEST_CONTROL);
            exit(4); // quit did not end the program
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MenuBarTest, QuitAnsweredNoKeepsEveryWindow)
{
    startWithFiles(2);
    ASSERT_EQ(openWindows().size(), 2u);
    // The answer has to be in place before the key is typed, because the question is asked while
    // typeShortcut pumps the messages.
    responder().box_answers = {IDNO};
    typeShortcut(openWindows()[0], 'Q', NATIVE_TEST_CONTROL);
    // One question covers the whole program, not one for each of the two windows.
    EXPECT_EQ(responder().boxes.size(), 1u);
    EXPECT_EQ(openWindows().size(), 2u);
    EXPECT_EQ(ovGetNumWindow(), 2);
}

} // namespace
