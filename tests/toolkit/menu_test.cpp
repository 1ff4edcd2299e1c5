// Menus built through the toolkit: one item reached by mouse, by mnemonic,
// by its shortcut and from a popup menu runs its callback once each way;
// greyed items and their shortcuts do nothing; check and radio items
// toggle; shortcut texts become labels and accelerators; a changed
// shortcut replaces the old one and a destroyed item takes its shortcut
// along.
#include <functional>
#include <string>
#include <vector>

#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/status_bar.h"
#include "toolkit/win/menu_win.h"
#include "toolkit/win/window_proc.h"
#include "toolkit_test_support.h"

namespace {

std::vector<std::string> g_calls;

// The callback shared by the items here. It logs the item's callback data and, where there is a
// toggle state, adds it: wrap gives "wrap=1" once checked, a plain item just "open". The data must
// therefore be a C string that lives as long as the item.
void record(AxComponent *component, void *data)
{
    std::string call = static_cast<const char *>(data);
    int state = -1;
    if (axGetToggleState(component, &state)) call += "=" + std::to_string(state);
    g_calls.push_back(call);
}

// scriptResponder runs one step each time a menu loop waits. g_step is the index of the next, so a
// test that opens a second menu sets it back to 0.
std::vector<std::function<void()>> g_steps;
size_t g_step;
int g_waits; // times a menu loop waited for input

// At depth 0 it does nothing and returns 0. At any other depth it counts the wait and acts, with
// the next step or, once the script is used up, with Escape.
int scriptResponder(HWND, int depth, void *)
{
    if (depth == 0) return 0;
    g_waits++;
    if (g_step < g_steps.size()) {
        g_steps[g_step++]();
        return 1;
    }
    // Without this a menu still open after the script, as when the steps only read the status bar,
    // would wait for input for ever.
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

// The toolkit's own handling of each message: accelerators first.
void pump(void)
{
    MSG msg;
    for (int n = 0; n < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); n++) {
        if (msg.message == WM_QUIT) continue;
        // A message taken as an accelerator goes no further: TranslateMessage would make a
        // character of the same key press, and the window could act on it a second time.
        if (axTranslateAllAcceleratorWin(&msg)) continue;
        TranslateMessage(&msg);
        // The loop of a menu bar runs inside the window procedure, so this call returns only when
        // the menu has closed, with the script played.
        DispatchMessageA(&msg);
    }
}

std::string entryText(AxComponent *item)
{
    char text[128] = "";
    HMENU menu = AX_PRIMITIVE(axGetParent(item))->menu;
    GetMenuStringA(menu, UINT(axGetComponentId(item)), text, int(sizeof text), MF_BYCOMMAND);
    return text;
}

// Each test gets a shown, active frame with the pull-downs File and View and a child canvas with a
// popup menu. Two shortcuts are registered at the start, Ctrl+O for open and F5 for greyed; the
// tests that count accelerators build on that.
class MenuToolkitTest : public ToolkitTest {
public:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_calls.clear();
        g_steps.clear();
        g_step = 0;
        g_waits = 0;
        nativeTestSetResponder(scriptResponder, nullptr);
        frame = axCreateFrame("menus", "iWidth", 400, "iHeight", 300, nullptr);
        ASSERT_TRUE(frame);
        canvas = makeChild(testCanvasClass(), "Canvas", frame, arg("iWidth", 300), arg("iHeight", 200));
        bar = axCreateMenuBar(frame, "bar", nullptr);
        file = axCreatePulldownMenu(bar, "file", "STitle", "&File", nullptr);
        open = axCreateMenuItem(file, "open", "STitle", "&Open", "SShortcut", "A-o", "FCallbackFunc", record,
                                "PCallbackData", "open", nullptr);
        greyed = axCreateMenuItem(file, "greyed", "STitle", "&Greyed", "SShortcut", "F5", "FCallbackFunc",
                                  record, "PCallbackData", "greyed", nullptr);
        axCreateMenuSeparator(file, "separator", nullptr);
        wrap = axCreateCheckBoxMenuItem(file, "wrap", "STitle", "&Wrap", "FCallbackFunc", record,
                                        "PCallbackData", "wrap", nullptr);
        recent = axCreateSubMenu(file, "recent", "STitle", "&Recent", nullptr);
        one = axCreateMenuItem(recent, "one", "STitle", "&One", "FCallbackFunc", record, "PCallbackData",
                               "one", nullptr);
        view = axCreatePulldownMenu(bar, "view", "STitle", "&View", nullptr);
        low = axCreateRadioButtonMenuItem(view, "low", "STitle", "&Low", "bSet", 1, "FCallbackFunc", record,
                                          "PCallbackData", "low", nullptr);
        high = axCreateRadioButtonMenuItem(view, "high", "STitle", "&High", "bRadioEnd", 1, "FCallbackFunc",
                                           record, "PCallbackData", "high", nullptr);
        popup = axCreatePopupMenu(canvas, "popup", nullptr);
        // It has the same callback data as open, which lets the table of ways expect one result
        // whether the choice came from the bar or from the popup.
        again = axCreateMenuItem(popup, "again", "STitle", "Open &again", "FCallbackFunc", record,
                                 "PCallbackData", "open", nullptr);
        ASSERT_TRUE(canvas && bar && file && open && greyed && wrap && recent && one && view && low && high &&
                    popup && again);
        axSetSensitive(greyed, 0);
        axPopupWindow(frame);
        hwnd = axGetWindowHandleWin(frame);
        SetActiveWindow(hwnd);
        SetFocus(hwnd);
        pump();
    }

    // Presses and releases a button, 0 for left and 1 for right. It takes screen coordinates
    // because GetMenuItemRect and GetWindowRect give those, and turns them into the frame's client
    // coordinates for the simulated mouse.
    void clickScreen(POINT screen, int button = 0)
    {
        ScreenToClient(hwnd, &screen);
        nativeTestMouseButton(hwnd, screen.x, screen.y, button, 1, 0);
        nativeTestMouseButton(hwnd, screen.x, screen.y, button, 0, 0);
    }
    // Clicks the middle of an entry: with left 10 and right 50, at x = 30. window is the frame for
    // the menu bar and null for a pull-down or popup, which is clicked from a step while it is
    // open.
    void clickEntry(HWND window, AxComponent *menu, UINT position)
    {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(window, AX_PRIMITIVE(menu)->menu, position, &r));
        clickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    AxComponent *frame = nullptr, *canvas = nullptr, *bar = nullptr, *file = nullptr, *open = nullptr;
    AxComponent *greyed = nullptr, *wrap = nullptr, *recent = nullptr, *one = nullptr, *view = nullptr;
    AxComponent *low = nullptr, *high = nullptr, *popup = nullptr, *again = nullptr;
    HWND hwnd = nullptr;
};

// Each way has a start that runs outside a menu loop and steps that run inside one. For "Alt,
// Return" the start brings up the bar with File highlighted, the first Return opens that menu and
// the second chooses its first entry, open. The accelerator opens no menu and so has no steps.
TEST_F(MenuToolkitTest, EveryWayToChooseAnItemRunsItsCallbackOnce)
{
    struct Way {
        const char *name;
        std::function<void()> start;
        std::vector<std::function<void()>> steps;
    };
    MenuToolkitTest *t = this;
    const Way ways[] = {
        {"mouse", [t] { t->clickEntry(t->hwnd, t->bar, 0); }, {[t] { t->clickEntry(nullptr, t->file, 0); }}},
        {"mnemonic", [] { nativeTestKeyPress('F', NATIVE_TEST_ALT); }, {[] { nativeTestKeyPress('O', 0); }}},
        {"Alt, Return",
         [] { nativeTestKeyPress(VK_MENU, 0); },
         {[] { nativeTestKeyPress(VK_RETURN, 0); }, [] { nativeTestKeyPress(VK_RETURN, 0); }}},
        {"accelerator", [] { nativeTestKeyPress('O', NATIVE_TEST_CONTROL); }, {}},
        {"popup menu",
         [t] {
             RECT r;
             GetWindowRect(axGetWindowHandleWin(t->canvas), &r);
             t->clickScreen(POINT{r.left + 20, r.top + 20}, 1);
         },
         {[t] { t->clickEntry(nullptr, t->popup, 0); }}},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        g_calls.clear();
        g_steps = way.steps;
        // Without the reset, the index left by the way before would skip steps of this one.
        g_step = 0;
        way.start();
        pump();
        EXPECT_EQ(g_calls, std::vector<std::string>{"open"});
        EXPECT_EQ(g_step, way.steps.size());
    }
}

// Tries the greyed item through its mnemonic and its shortcut, then enables it and presses the
// shortcut again. That last call shows that the earlier silence came from the greying and not from
// a missing accelerator.
TEST_F(MenuToolkitTest, GreyedItemsAndTheirShortcutsDoNothing)
{
    EXPECT_EQ(GetMenuState(AX_PRIMITIVE(file)->menu, UINT(axGetComponentId(greyed)), MF_BYCOMMAND) &
                  MF_GRAYED,
              UINT(MF_GRAYED));
    g_steps = {[] { nativeTestKeyPress('G', 0); }};
    nativeTestKeyPress('F', NATIVE_TEST_ALT);
    pump();
    nativeTestKeyPress(0x74 /* F5 */, 0);
    pump();
    // The same holds for an item of a popup menu, which no menu bar greys.
    axSetParams(again, "SShortcut", "S-a", nullptr);
    axSetSensitive(again, 0);
    nativeTestKeyPress('A', NATIVE_TEST_SHIFT);
    pump();
    EXPECT_TRUE(g_calls.empty());
    axSetSensitive(greyed, 1);
    nativeTestKeyPress(0x74, 0);
    pump();
    EXPECT_EQ(g_calls, std::vector<std::string>{"greyed"});
}

TEST_F(MenuToolkitTest, CheckAndRadioItemsToggleWithTheirMarks)
{
    HMENU file_menu = AX_PRIMITIVE(file)->menu, view_menu = AX_PRIMITIVE(view)->menu;
    // Reads the mark from the native menu and not the toolkit's own state, so the two can be
    // checked against each other.
    auto checked = [](HMENU menu, AxComponent *item) {
        return (GetMenuState(menu, UINT(axGetComponentId(item)), MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_FALSE(checked(file_menu, wrap));
    EXPECT_TRUE(checked(view_menu, low));
    g_steps = {[] { nativeTestKeyPress('W', 0); }};
    nativeTestKeyPress('F', NATIVE_TEST_ALT);
    pump();
    g_steps = {[] { nativeTestKeyPress('W', 0); }};
    // The first opening moved the index to 1. Left there, the second would find a one-step script
    // used up and get Escape instead of W.
    g_step = 0;
    nativeTestKeyPress('F', NATIVE_TEST_ALT);
    pump();
    // The application's callback sees the new state.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"wrap=1", "wrap=0"}));
    EXPECT_FALSE(checked(file_menu, wrap));
    g_calls.clear();
    g_steps = {[] { nativeTestKeyPress('H', 0); }};
    g_step = 0;
    nativeTestKeyPress('V', NATIVE_TEST_ALT);
    pump();
    // One entry only: clearing low, the other radio item, runs no callback.
    EXPECT_EQ(g_calls, std::vector<std::string>{"high=1"});
    EXPECT_TRUE(checked(view_menu, high));
    EXPECT_FALSE(checked(view_menu, low));
    int state = -1;
    axGetToggleState(low, &state);
    EXPECT_EQ(state, 0);
    axSetToggleState(wrap, 1);
    EXPECT_TRUE(checked(file_menu, wrap));
}

TEST_F(MenuToolkitTest, EntriesShowTheirLabelsAndKeepTheirPlaces)
{
    // Win32 menus put the text after the tab in a column of its own. Label and shortcut share one
    // string, so a change to either has to write both again.
    EXPECT_EQ(entryText(open), "&Open\tCtrl+O");
    EXPECT_EQ(entryText(greyed), "&Greyed\tF5");
    // Renaming keeps the shortcut's label.
    axSetParams(open, "STitle", "&Open...", nullptr);
    EXPECT_EQ(entryText(open), "&Open...\tCtrl+O");
    // A hidden item loses its entry; shown again it goes back before the
    // next item, label and all.
    HMENU menu = AX_PRIMITIVE(file)->menu;
    // File has five children, open, greyed, separator, wrap and recent, so hiding one goes from 5
    // entries to 4.
    int count = GetMenuItemCount(menu);
    axUnmapComponent(open);
    EXPECT_EQ(GetMenuItemCount(menu), count - 1);
    axMapComponent(open);
    // Place 0, before greyed; an entry merely appended would come last.
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(axGetComponentId(open)));
    EXPECT_EQ(entryText(open), "&Open...\tCtrl+O");
    // An item created after the separator lands after it.
    AxComponent *late = axCreateMenuItem(file, "late", "STitle", "Late", nullptr);
    EXPECT_EQ(GetMenuItemID(menu, GetMenuItemCount(menu) - 1), UINT(axGetComponentId(late)));
    // Renaming a pull-down renames its bar entry.
    axSetParams(file, "STitle", "&Document", nullptr);
    char text[32] = "";
    GetMenuStringA(AX_PRIMITIVE(bar)->menu, 0, text, int(sizeof text), MF_BYPOSITION);
    EXPECT_STREQ(text, "&Document");
    EXPECT_TRUE(axIsMenu(file) && axIsSubMenu(recent) && !axIsSubMenu(file) && axIsMenuBar(bar));
    EXPECT_TRUE(axIsMenuItem(wrap) && axIsCheckBoxMenuItem(wrap) && axIsRadioButtonMenuItem(low));
    EXPECT_FALSE(axIsMenuItem(file));
    // A menu bar needs a window; a tray popup a main frame.
    EXPECT_EQ(axCreateMenuBar(canvas, "inner", nullptr), nullptr);
    EXPECT_EQ(axCreateTaskTrayPopup(frame, "tray", nullptr), nullptr);
    EXPECT_EQ(axCreateMenuItem(nullptr, "orphan", nullptr), nullptr);
}

// The pixels of the menu strip of a window, row by row.
std::vector<COLORREF> menuStripPixels(HWND window, HMENU bar)
{
    // The height comes from the bar's first entry, the width from the client area. Without a
    // rectangle for that entry the result is empty, which a caller has to rule out before
    // comparing two strips, as two empty ones are equal.
    RECT entry;
    if (!GetMenuItemRect(window, bar, 0, &entry)) return {};
    POINT top{0, entry.top}, bottom{0, entry.bottom};
    // A menu bar lies above the client area, so in client coordinates its rows are negative: a bar
    // of 20 pixels right above it gives y from -20 to -1, with client.right pixels in each row.
    ScreenToClient(window, &top);
    ScreenToClient(window, &bottom);
    RECT client;
    GetClientRect(window, &client);
    std::vector<COLORREF> pixels;
    for (int y = top.y; y < bottom.y; y++)
        for (int x = 0; x < client.right; x++) pixels.push_back(nativeTestGetPixel(window, x, y));
    return pixels;
}

// The bar of a shown window, after its pull-downs grew, a new one joined
// and one was renamed, looks as the bar of a window built with that menu
// from the start.
TEST_F(MenuToolkitTest, AShownBarShowsWhatItsMenusHoldAfterTheyChange)
{
    axCreateMenuItem(view, "zoom", "STitle", "&Zoom", nullptr);
    axCreateMenuSeparator(view, "line", nullptr);
    AxComponent *extra = axCreatePulldownMenu(bar, "extra", "STitle", "E&xtra", nullptr);
    axCreateMenuItem(extra, "more", "STitle", "&More", nullptr);
    axCreateMenuItem(file, "last", "STitle", "&Last", nullptr);
    axSetParams(file, "STitle", "&Document", nullptr);
    pump();

    AxComponent *fresh = axCreateFrame("fresh", "iWidth", 400, "iHeight", 300, nullptr);
    ASSERT_TRUE(fresh);
    AxComponent *fresh_bar = axCreateMenuBar(fresh, "bar", nullptr);
    for (const char *title : {"&Document", "&View", "E&xtra"}) {
        AxComponent *menu = axCreatePulldownMenu(fresh_bar, "menu", "STitle", title, nullptr);
        // What a pull-down holds does not show in the strip, so one entry each is enough; only the
        // titles, their order and the frame's size have to match.
        axCreateMenuItem(menu, "item", "STitle", "&Item", nullptr);
    }
    axPopupWindow(fresh);
    pump();
    HWND fresh_hwnd = axGetWindowHandleWin(fresh);
    std::vector<COLORREF> expected = menuStripPixels(fresh_hwnd, AX_PRIMITIVE(fresh_bar)->menu);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(menuStripPixels(hwnd, AX_PRIMITIVE(bar)->menu), expected);
    axDestroyComponent(fresh, 0);
}

TEST_F(MenuToolkitTest, AChangedShortcutReplacesTheOldOneAndADestroyedItemTakesItsOwn)
{
    AxPrimitiveArch *w = AX_PRIMITIVE(frame);
    axSetParams(open, "SShortcut", "A-k", nullptr);
    EXPECT_EQ(entryText(open), "&Open\tCtrl+K");
    nativeTestKeyPress('O', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_TRUE(g_calls.empty());
    nativeTestKeyPress('K', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_EQ(g_calls, std::vector<std::string>{"open"});
    int used = 0;
    // Entries are counted by a key other than 0 and not by num_accel, because a slot given up may
    // stay in the table with key 0.
    for (int i = 0; i < w->num_accel; i++) used += w->accel_entries[i].key != 0;
    EXPECT_EQ(used, 2); // Ctrl+K and F5
    axDestroyComponent(open, 0);
    g_calls.clear();
    nativeTestKeyPress('K', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_TRUE(g_calls.empty());
    used = 0;
    for (int i = 0; i < w->num_accel; i++) used += w->accel_entries[i].key != 0;
    EXPECT_EQ(used, 1);
}

TEST_F(MenuToolkitTest, SeventeenShortcutsGrowTheTableAndAllWork)
{
    AxComponent *extra = axCreatePulldownMenu(bar, "extra", "STitle", "E&xtra", nullptr);
    std::vector<std::string> names;
    // All names exist before the first is handed out: the c_str() pointers serve as callback data,
    // and a vector still growing could move the strings away from under them.
    for (int i = 0; i < 15; i++) names.push_back("x" + std::to_string(i));
    for (int i = 0; i < 15; i++) {
        std::string shortcut = "S-" + std::string(1, char('A' + i));
        axCreateMenuItem(extra, names[size_t(i)].c_str(), "SShortcut", shortcut.c_str(), "FCallbackFunc",
                         record, "PCallbackData", names[size_t(i)].c_str(), nullptr);
    }
    AxPrimitiveArch *w = AX_PRIMITIVE(frame);
    // The fifteen made here join the fixture's Ctrl+O and F5.
    EXPECT_EQ(w->num_accel, 17);
    EXPECT_EQ(w->max_accel, 32);
    // 'A' + 14 is 'O', so this press and the next differ only in the modifier. Both are queued
    // before the one pump, so each key has to be matched with the modifier that was down when it
    // was pressed.
    nativeTestKeyPress('A' + 14, NATIVE_TEST_SHIFT);
    nativeTestKeyPress('O', NATIVE_TEST_CONTROL);
    pump();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"x14", "open"}));
}

TEST_F(MenuToolkitTest, ALeftButtonPopupIgnoresTheRightButton)
{
    axSetParams(popup, "ePopupButton", 0, nullptr);
    RECT r;
    GetWindowRect(axGetWindowHandleWin(canvas), &r);
    // The step is in place before the right click, so a popup opened by the wrong button would use
    // it up and raise g_step.
    g_steps = {[this] { clickEntry(nullptr, popup, 0); }};
    clickScreen(POINT{r.left + 20, r.top + 20}, 1);
    pump();
    EXPECT_EQ(g_step, 0u);
    clickScreen(POINT{r.left + 20, r.top + 20}, 0);
    pump();
    EXPECT_EQ(g_calls, std::vector<std::string>{"open"});
}

// Reads the status bar from inside the menu loop: once on measure, then, after a move down, on
// plain. plain has no description, so the text of measure must go and not linger.
TEST_F(MenuToolkitTest, TheHighlightedItemsDescriptionShowsInTheStatusBar)
{
    AxComponent *status = axCreateStatusBar(frame, "status", nullptr);
    AxComponent *tools = axCreatePulldownMenu(bar, "tools", "STitle", "&Tools", nullptr);
    axCreateMenuItem(tools, "measure", "STitle", "&Measure", "SDescription", "Measures the selection",
                     nullptr);
    axCreateMenuItem(tools, "plain", "STitle", "&Plain", nullptr);
    ASSERT_TRUE(status && tools);
    HWND status_hwnd = axGetWindowHandleWin(status);
    auto text = [status_hwnd] {
        char buffer[64] = "";
        // SB_GETTEXTA takes no buffer size, so the texts used here must stay under 64 characters.
        // The 0 is the first part of the bar.
        SendMessageA(status_hwnd, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer);
    };
    std::vector<std::string> seen;
    g_steps = {[&] { seen.push_back(text()); }, [&] { nativeTestKeyPress(VK_DOWN, 0); },
               [&] { seen.push_back(text()); }};
    nativeTestKeyPress('T', NATIVE_TEST_ALT);
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"Measures the selection", ""}));
    EXPECT_EQ(text(), "");
}

TEST_F(MenuToolkitTest, ClosingTheMenuPutsBackTheStatusTextOfBefore)
{
    AxComponent *status = axCreateStatusBar(frame, "status", nullptr);
    AxComponent *tools = axCreatePulldownMenu(bar, "tools", "STitle", "&Tools", nullptr);
    axCreateMenuItem(tools, "measure", "STitle", "&Measure", "SDescription", "Measures the selection",
                     nullptr);
    ASSERT_TRUE(status && tools);
    HWND status_hwnd = axGetWindowHandleWin(status);
    auto text = [status_hwnd] {
        char buffer[64] = "";
        SendMessageA(status_hwnd, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer);
    };
    axSetStatusHelpText(frame, "Ready: 44100 Hz");
    char help[8] = "";
    // The result is the full length, 15, whatever fits; the 8-byte buffer gets 7 characters and
    // the terminator.
    EXPECT_EQ(axGetStatusHelpText(frame, help, int(sizeof help)), 15);
    EXPECT_STREQ(help, "Ready: "); // cut to fit
    std::vector<std::string> seen;
    g_step = 0;
    g_steps = {[&] { seen.push_back(text()); }}; // then Escape until the menu is gone
    nativeTestKeyPress('T', NATIVE_TEST_ALT);
    pump();
    EXPECT_EQ(seen, std::vector<std::string>{"Measures the selection"});
    EXPECT_EQ(text(), "Ready: 44100 Hz");
    // Each opening starts again from what the bar shows then.
    axSetStatusHelpText(frame, "Stopped");
    seen.clear();
    g_step = 0;
    g_steps = {[&] { seen.push_back(text()); }}; // then Escape until the menu is gone
    nativeTestKeyPress('T', NATIVE_TEST_ALT);
    pump();
    EXPECT_EQ(seen, std::vector<std::string>{"Measures the selection"});
    // A text kept from the first opening would show "Ready: 44100 Hz" here.
    EXPECT_EQ(text(), "Stopped");
    EXPECT_EQ(axGetStatusHelpText(keeper, nullptr, 0), -1); // no status bar
}

TEST_F(MenuToolkitTest, AShortcutWinsOverAMnemonicAndAltIsNotLeftBehind)
{
    // Alt+F, also the File menu's mnemonic, on an entry of the menu bar or
    // of a popup menu; a greyed entry's shortcut does nothing.
    struct Case {
        const char *name;
        AxComponent *item;
        bool sensitive;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"menu bar", wrap, true, {"wrap=1"}},
        {"greyed in the menu bar", greyed, false, {}},
        {"greyed in a popup menu", again, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        g_waits = 0;
        axSetParams(c.item, "SShortcut", "C-f", nullptr);
        axSetSensitive(c.item, c.sensitive ? 1 : 0);
        nativeTestKeyPress('F', NATIVE_TEST_ALT);
        pump();
        EXPECT_EQ(g_calls, c.calls);
        // Neither the mnemonic nor the release of Alt opened a menu loop.
        EXPECT_EQ(g_waits, 0);
        // Shows that g_waits does move when a menu loop starts, without which the 0 above would
        // prove little.
        nativeTestKeyPress(VK_MENU, 0); // Alt alone does
        pump();
        EXPECT_GT(g_waits, 0);
        // The empty text takes the shortcut away. If wrap kept it, Alt+F would still run wrap in
        // the next case, where no call is expected.
        axSetParams(c.item, "SShortcut", "", nullptr);
    }
}

// One shortcut text and what it must become. flags are the Win32 accelerator flags, 1 for a
// virtual key, 4 Shift, 8 Ctrl and 0x10 Alt, so Ctrl with a key is 9 and Alt 0x11; key is the
// virtual-key code. With ok 0 the fields after it are not compared.
struct ShortcutCase {
    const char *text;
    int swap;
    int ok;
    int flags;
    int key;
    const char *label;
};

TEST(MenuShortcuts, TextsBecomeKeysAndLabels)
{
    // "A-" gives Ctrl, "C-" and "M-" give Alt and "S-" gives Shift, one prefix at most: "A-S-x" is
    // refused. Small prefixes work only through the swap: "a-x" fails as it stands and gives Alt+X
    // when swapped. "A--" is Ctrl with the minus key, whereas a lone "-" fails.
    const ShortcutCase cases[] = {
        {"A-c", 0, 1, 9, 0x43, "Ctrl+C"},
        {"A-c", 1, 1, 0x11, 0x43, "Alt+C"},
        {"C-Space", 0, 1, 0x11, 0x20, "Alt+Space"},
        {"M-x", 0, 1, 0x11, 0x58, "Alt+X"},
        {"S-p", 0, 1, 5, 0x50, "Shift+P"},
        {"F5", 0, 1, 1, 0x74, "F5"},
        {"F12", 0, 1, 1, 0x7B, "F12"},
        {"F13", 0, 0, 0, 0, ""},
        {"x", 0, 1, 1, 0x58, "X"},
        {"7", 0, 1, 1, 0x37, "7"},
        {"BackSpace", 0, 1, 1, 0x08, "Backspace"},
        {"A-RET", 0, 1, 9, 0x0D, "Ctrl+Return"},
        {"S-PRIOR", 0, 1, 5, 0x21, "Shift+Prior"},
        {"A-Delete", 0, 1, 9, 0x2E, "Ctrl+Delete"},
        {"a-x", 0, 0, 0, 0, ""},
        {"a-x", 1, 1, 0x11, 0x58, "Alt+X"},
        {"c-x", 1, 1, 9, 0x58, "Ctrl+X"},
        {"A-S-x", 0, 0, 0, 0, ""},
        {"A-", 0, 0, 0, 0, ""},
        {"A--", 0, 1, 9, 0xBD, "Ctrl+-"},
        {"-", 0, 0, 0, 0, ""},
        {"-x", 0, 0, 0, 0, ""},
        {"return", 0, 0, 0, 0, ""},
        {"X-c", 0, 0, 0, 0, ""},
    };
    for (const ShortcutCase &c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.swap ? " swapped" : ""));
        // axSwapShortcutPrefixWin changes the text in place, so it needs a writable copy and not
        // the literal.
        char text[64];
        snprintf(text, sizeof text, "%s", c.text);
        if (c.swap) axSwapShortcutPrefixWin(text);
        int flags = 0, key = 0;
        char label[32] = "";
        EXPECT_EQ(axGetShortcutKeyWin(text, &flags, &key, label), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(key, c.key);
        EXPECT_STREQ(label, c.label);
    }
}

} // namespace
