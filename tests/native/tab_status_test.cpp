// The tab control, the status bar and tool tips: notifications and their
// order under mouse and keys, status parts and texts, and tool tips shown
// and hidden on the virtual clock.
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// Drives tab controls, status bars, tool tips and scroll bars headlessly and checks their answers,
// pixels and the notifications their parent gets. The hook tabHook stores each WM_NOTIFY as a
// TabNote, its code paired with the selection at that moment, and replies as g_refuse_change and
// g_callback_text tell it. Tests that count notes prepare a control, clear the list, act, pump the
// queue and then compare. Tool tip tests extend the same fixture and move a virtual clock instead
// of waiting.
struct TabNote {
    UINT code;
    int selection; // TCM_GETCURSEL while the parent hears of it
};

// The hook is a plain function without access to the fixture, so it shares this one list with the
// tests by reference. The list outlives a test and has to be cleared by hand.
std::vector<TabNote> &tabNotes()
{
    static std::vector<TabNote> list;
    return list;
}

bool g_refuse_change;
// The hook hands out this string's own buffer, so the text must stay unchanged while a tool tip
// may still read it.
std::string g_callback_text;

// Returns true for a message it has answered through result, and false for those it leaves alone.
bool tabHook(HWND, UINT message, WPARAM, LPARAM lparam, LRESULT *result)
{
    if (message != WM_NOTIFY) return false;
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lparam);
    // Asked from inside the notification, before the sender goes on, so it shows whether the
    // selection has already moved. For notes from a tool tip the value means nothing, and those
    // tests read only the code.
    int selection = int(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0));
    tabNotes().push_back({header->code, selection});
    *result = 0;
    // TRUE as the answer to TCN_SELCHANGING forbids the change; the 0 set above allows it.
    if (header->code == TCN_SELCHANGING && g_refuse_change) *result = TRUE;
    if (header->code == TTN_GETDISPINFOA) {
        // The larger structure may be read only once the code is known, since other notifications
        // pass less data behind the same header.
        NMTTDISPINFOA *info = reinterpret_cast<NMTTDISPINFOA *>(lparam);
        info->lpszText = const_cast<char *>(g_callback_text.c_str());
    }
    return true;
}

// Leaves out TCN_KEYDOWN, so that a click and a key press can be compared with the same list. A
// right arrow that sends TCN_KEYDOWN, TCN_SELCHANGING and TCN_SELCHANGE comes back as the last
// two.
std::vector<UINT> tabCodes()
{
    std::vector<UINT> out;
    for (const TabNote &n : tabNotes())
        if (n.code != TCN_KEYDOWN) out.push_back(n.code);
    return out;
}

class TabStatusTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The list and the flag are globals, so what an earlier test left in them would still be
        // there.
        tabNotes().clear();
        g_refuse_change = false;
        nativeSetControlTheme(0);
        parent = topLevel(10, 10, 420, 320, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        recorderHook() = tabHook;
    }
    // For a child window the menu argument carries the control's id, widened to pointer size
    // first. The result is not checked here and may be null.
    HWND control(const char *class_name, DWORD style, int x, int y, int width, int height, int id,
                 const char *text = "")
    {
        return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                               parent, reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    // Inserts the names in order and expects each index back, so three names give tabs 0, 1 and 2.
    // The first insertion also selects tab 0, which the tests count on.
    HWND tabs(std::initializer_list<const char *> names)
    {
        HWND tab = control(WC_TABCONTROLA, WS_TABSTOP, 10, 10, 380, 200, 11);
        int index = 0;
        for (const char *name : names) {
            TCITEMA item = {};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<char *>(name);
            item.lParam = 100 + index;
            EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, WPARAM(index), LPARAM(&item)), index);
            index++;
        }
        return tab;
    }
    // Asks the control for the tab's rectangle and clicks its middle, so no test depends on how
    // wide a text is drawn. ASSERT_TRUE leaves only this helper: for a bad index the click is
    // skipped and the caller carries on.
    void clickTab(HWND tab, int index)
    {
        RECT r = {};
        ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r)));
        nativeTestClick(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        pump();
    }
    // The buffer starts empty, so a failed request reads as an empty text. At most 63 characters
    // come back.
    std::string tabText(HWND tab, int index)
    {
        char text[64] = "";
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = int(sizeof text);
        SendMessageA(tab, TCM_GETITEMA, WPARAM(index), LPARAM(&item));
        return text;
    }
    void pump() { nativeTestPumpUntilIdle(); }

    HWND parent = nullptr;
};

TEST_F(TabStatusTest, ClassesAnswerTheirWin32Names)
{
    // Spelled out instead of using the header's constants, so the registered names themselves are
    // checked.
    const char *names[] = {"SysTabControl32", "msctls_statusbar32", "tooltips_class32"};
    for (const char *name : names) {
        HWND hwnd = control(name, 0, 0, 0, 50, 20, 7);
        ASSERT_NE(hwnd, nullptr) << name;
        char got[64] = "";
        GetClassNameA(hwnd, got, int(sizeof got));
        EXPECT_STREQ(got, name);
    }
}

enum TabAction { kClick, kKey, kSetCurSel, kSetCurFocus };

struct TabCase {
    const char *name;
    int start; // selection before
    TabAction action;
    UINT key; // or the tab index for clicks and messages
    UINT modifiers;
    bool refuse; // the parent refuses TCN_SELCHANGING
    // Compared with tabCodes(), so key notes are not listed. An empty list means the parent was
    // neither asked nor told.
    std::vector<UINT> codes;
    int selection_after;
};

TEST_F(TabStatusTest, SelectionChangesAskFirstAndTellAfterwards)
{
    const UINT ask = TCN_SELCHANGING, tell = TCN_SELCHANGE;
    // Arrow keys stop at both ends while Ctrl+Tab goes round: with three tabs it leads from 2 to
    // 0, and with Shift from 0 back to 2. In "click refused" the parent is asked once, answers
    // TRUE, and the selection stays 0 with no TCN_SELCHANGE.
    const TabCase cases[] = {
        {"click another tab", 0, kClick, 2, 0, false, {ask, tell}, 2},
        {"click the selected tab", 1, kClick, 1, 0, false, {}, 1},
        {"click refused", 0, kClick, 1, 0, true, {ask}, 0},
        {"right arrow", 0, kKey, VK_RIGHT, 0, false, {ask, tell}, 1},
        {"right arrow at the end", 2, kKey, VK_RIGHT, 0, false, {}, 2},
        {"left arrow", 2, kKey, VK_LEFT, 0, false, {ask, tell}, 1},
        {"left arrow at the start", 0, kKey, VK_LEFT, 0, false, {}, 0},
        {"down arrow", 0, kKey, VK_DOWN, 0, false, {ask, tell}, 1},
        {"home", 2, kKey, VK_HOME, 0, false, {ask, tell}, 0},
        {"end", 0, kKey, VK_END, 0, false, {ask, tell}, 2},
        {"ctrl tab", 1, kKey, VK_TAB, NATIVE_TEST_CONTROL, false, {ask, tell}, 2},
        {"ctrl tab wraps", 2, kKey, VK_TAB, NATIVE_TEST_CONTROL, false, {ask, tell}, 0},
        {"ctrl shift tab wraps back",
         0,
         kKey,
         VK_TAB,
         NATIVE_TEST_CONTROL | NATIVE_TEST_SHIFT,
         false,
         {ask, tell},
         2},
        {"plain tab is not ours", 0, kKey, VK_TAB, 0, false, {}, 0},
        {"arrow refused", 0, kKey, VK_RIGHT, 0, true, {ask}, 0},
        {"TCM_SETCURSEL is silent", 0, kSetCurSel, 2, 0, false, {}, 2},
        {"TCM_SETCURFOCUS notifies", 0, kSetCurFocus, 1, 0, false, {ask, tell}, 1},
    };
    for (const TabCase &c : cases) {
        SCOPED_TRACE(c.name);
        HWND tab = tabs({"One", "Two", "Three"});
        SendMessageA(tab, TCM_SETCURSEL, WPARAM(c.start), 0);
        SetFocus(tab);
        pump();
        // Selecting the start tab and taking the focus are preparation, so their notes are
        // dropped. The refusal is switched on only afterwards, to affect nothing but the action
        // itself.
        tabNotes().clear();
        g_refuse_change = c.refuse;
        switch (c.action) {
        case kClick: clickTab(tab, int(c.key)); break;
        case kKey: nativeTestKeyPress(c.key, c.modifiers); break;
        case kSetCurSel: SendMessageA(tab, TCM_SETCURSEL, c.key, 0); break;
        case kSetCurFocus: SendMessageA(tab, TCM_SETCURFOCUS, c.key, 0); break;
        }
        pump();
        // Switched off before the checks, so neither they nor the next row meet a parent that
        // still refuses.
        g_refuse_change = false;
        EXPECT_EQ(tabCodes(), c.codes);
        EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), c.selection_after);
        // The parent sees the old selection while asked, the new one after.
        for (const TabNote &n : tabNotes()) {
            if (n.code == TCN_SELCHANGING) {
                EXPECT_EQ(n.selection, c.start);
            }
            if (n.code == TCN_SELCHANGE) {
                EXPECT_EQ(n.selection, c.selection_after);
            }
        }
        // Every row puts its control at the same place with the same id, so the old one has to go
        // first.
        DestroyWindow(tab);
    }
}

TEST_F(TabStatusTest, KeysReachTheParentFirstAsKeyDownNotes)
{
    HWND tab = tabs({"One", "Two"});
    SetFocus(tab);
    pump();
    tabNotes().clear();
    nativeTestKeyPress(VK_RIGHT, 0);
    pump();
    // Read from the full list, because tabCodes() would drop the key note. One press from tab 0 to
    // tab 1 gives the key note plus the pair for the selection change.
    ASSERT_EQ(tabNotes().size(), 3u);
    EXPECT_EQ(tabNotes()[0].code, TCN_KEYDOWN);
    // Without this flag a dialog would use the arrow keys to move the focus and the tabs would not
    // see them.
    EXPECT_EQ(SendMessageA(tab, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TabStatusTest, InsertingAndDeletingKeepTheSelectedTab)
{
    HWND tab = tabs({"One", "Two"});
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0); // the first tab is selected
    SendMessageA(tab, TCM_SETCURSEL, 1, 0);
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char *>("Zero");
    // At the front: the selected tab "Two" moves to index 2.
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, LPARAM(&item)), 0);
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(tabText(tab, 0), "Zero");
    EXPECT_EQ(tabText(tab, 2), "Two");
    // Past the end: appended.
    item.pszText = const_cast<char *>("Last");
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 99, LPARAM(&item)), 3);
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 4);
    // As an unsigned number -1 would lie far past the end and be appended like 99. It is refused,
    // so the index counts as signed.
    EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, WPARAM(-1), LPARAM(&item)), -1);
    // Deleting before the selection moves it down; deleting it clears it.
    EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 0, 0));
    // Zero, One, Two, Last with index 2 selected becomes One, Two, Last with index 1, which is
    // still "Two". The next deletion removes that tab itself.
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(SendMessageA(tab, TCM_DELETEITEM, 5, 0));
    // Index 7 is past the two tabs left and nothing was selected before, so the answer is -1 and
    // no tab gets selected.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_TRUE(SendMessageA(tab, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 0);
    // A long text is cut to the caller's buffer.
    HWND other = tabs({"A rather long title"});
    // Filled beforehand so that a call that writes nothing cannot pass. The size of 5 includes the
    // terminator, which leaves four characters of the title.
    char small[5] = "????";
    item.mask = TCIF_TEXT;
    item.pszText = small;
    item.cchTextMax = int(sizeof small);
    ASSERT_TRUE(SendMessageA(other, TCM_GETITEMA, 0, LPARAM(&item)));
    EXPECT_STREQ(small, "A ra");
}

TEST_F(TabStatusTest, HitTestAndDisplayRectangle)
{
    HWND tab = tabs({"One", "Two"});
    RECT second = {};
    SendMessageA(tab, TCM_GETITEMRECT, 1, LPARAM(&second));
    // Three pixels inside the tab's corner, taken from the measured rectangle so that the point
    // hits whatever the tab's width.
    TCHITTESTINFO hit = {{second.left + 3, second.top + 3}, 0};
    EXPECT_EQ(SendMessageA(tab, TCM_HITTEST, 0, LPARAM(&hit)), 1);
    EXPECT_EQ(hit.flags, UINT(TCHT_ONITEMLABEL));
    // Still inside the 380 by 200 control but below the tab row, so no tab is hit.
    hit.pt = POINT{300, 150};
    EXPECT_EQ(SendMessageA(tab, TCM_HITTEST, 0, LPARAM(&hit)), -1);
    EXPECT_EQ(hit.flags, UINT(TCHT_NOWHERE));
    // The display area lies below the tab row, and the two directions of
    // TCM_ADJUSTRECT undo each other.
    RECT area = {0, 0, 380, 200};
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    // Together the two bounds keep the display area clear of the tabs and no lower than the pages
    // that are placed in it.
    EXPECT_GE(area.top, second.bottom);
    EXPECT_LE(area.top, 25); // pages are placed 25 pixels down
    SendMessageA(tab, TCM_ADJUSTRECT, TRUE, LPARAM(&area));
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 380);
}

TEST_F(TabStatusTest, StatusPartsTextsAndTips)
{
    // Created with no position and no size: the bar has to work out both from its parent.
    HWND bar = control(STATUSCLASSNAMEA, SBARS_SIZEGRIP, 0, 0, 0, 0, 12);
    // The bar sits along the bottom of its parent, as wide as it.
    RECT client = {}, own = {};
    GetClientRect(parent, &client);
    GetWindowRect(bar, &own);
    // The lower left corner is taken from the screen rectangle and converted, so it can be
    // compared with the parent's client area. A rectangle's bottom is exclusive, hence equal to
    // client.bottom and not one less.
    POINT corner = {own.left, own.bottom};
    ScreenToClient(parent, &corner);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, client.bottom);
    EXPECT_EQ(own.right - own.left, client.right);
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 1); // one part at start

    // Each number is the right edge of a part, and -1 runs to the end of the bar. The parts cover
    // 0 to 100, 100 to 150, and 150 to the full width.
    const int edges[] = {100, 150, -1};
    EXPECT_TRUE(SendMessageA(bar, SB_SETPARTS, 3, LPARAM(edges)));
    // One entry more than there are parts: the answer is the number of parts, not the room
    // offered.
    int got[4] = {};
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 4, LPARAM(got)), 3);
    EXPECT_EQ(got[1], 150);
    EXPECT_EQ(got[2], -1);
    RECT last = {};
    ASSERT_TRUE(SendMessageA(bar, SB_GETRECT, 2, LPARAM(&last)));
    EXPECT_EQ(last.left, 150);
    EXPECT_EQ(last.right, client.right);

    // The low byte of part_and_type is the part and the next byte the way it is drawn. A null text
    // is accepted and empties the part. Part 3 does not exist, as the three parts are 0 to 2, so
    // setting it fails and reading it gives nothing.
    struct TextCase {
        WPARAM part_and_type;
        const char *text;
        BOOL accepted;
        const char *read_back;
    } texts[] = {
        {0, "Ready", TRUE, "Ready"},
        {1 | SBT_NOBORDERS, "x", TRUE, "x"},
        {2, nullptr, TRUE, ""},
        {3, "beyond", FALSE, ""},
    };
    for (const TextCase &t : texts) {
        EXPECT_EQ(SendMessageA(bar, SB_SETTEXTA, t.part_and_type, LPARAM(t.text)), t.accepted);
        char buffer[32] = "";
        // Reading takes the part alone, so the drawing bits are masked off. The answer holds the
        // text length in its low word and the drawing type in its high word.
        LRESULT answer = SendMessageA(bar, SB_GETTEXTA, t.part_and_type & 0xFF, LPARAM(buffer));
        EXPECT_STREQ(buffer, t.read_back);
        EXPECT_EQ(LOWORD(answer), strlen(t.read_back));
        if (t.accepted) {
            // The type keeps its bit position inside the high word: for part 1 the word equals
            // SBT_NOBORDERS itself, not shifted down.
            EXPECT_EQ(HIWORD(answer), t.part_and_type & 0xFF00);
        }
        EXPECT_EQ(LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, t.part_and_type & 0xFF, 0)),
                  strlen(t.read_back));
    }
    SendMessageA(bar, SB_SETTIPTEXTA, 0, LPARAM("the tip"));
    char tip[4] = "";
    // The low word is the part, the high word the buffer size. Four bytes leave room for "the" and
    // the terminator.
    SendMessageA(bar, SB_GETTIPTEXTA, MAKEWPARAM(0, sizeof tip), LPARAM(tip));
    EXPECT_STREQ(tip, "the");
    // Fewer parts keep the texts of those that stay; too many are refused.
    const int one[] = {-1};
    SendMessageA(bar, SB_SETPARTS, 1, LPARAM(one));
    char first[16] = "";
    SendMessageA(bar, SB_GETTEXTA, 0, LPARAM(first));
    EXPECT_STREQ(first, "Ready");
    // One entry more than the limit. This call and the one with no parts must both fail and leave
    // the single part as it was.
    std::vector<int> many(SB_MAX_PARTS + 1, -1);
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, many.size(), LPARAM(many.data())));
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, LPARAM(one)));
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 1);
    // The parent grows: the bar follows when told.
    SetWindowPos(parent, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    // The message carries a zero size, so the new width of the bar can only come from the parent's
    // client area.
    SendMessageA(bar, WM_SIZE, 0, 0);
    GetClientRect(parent, &client);
    GetWindowRect(bar, &own);
    EXPECT_EQ(own.right - own.left, client.right);
}

// Adds a button to hover over and a tool tip window owned by the parent. Tools are registered with
// the parent as their owner, so notes about showing and hiding reach tabHook and the same list.
class ToolTipTest : public TabStatusTest {
protected:
    void SetUp() override
    {
        TabStatusTest::SetUp();
        button = control("Button", BS_PUSHBUTTON, 20, 20, 100, 30, 21, "Hover");
        // TTS_ALWAYSTIP lets the tip appear even when the parent is not the active window, so the
        // tests need not activate it.
        tip = CreateWindowExA(WS_EX_TOOLWINDOW, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, 0, 0, 10, 10, parent,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(tip, nullptr);
        pump();
    }
    // TTF_IDISHWND makes the tool's window handle its id, and TTF_SUBCLASS lets the tip watch that
    // window's messages itself, so no test has to relay the mouse. Returns FALSE when the tip
    // turns the tool down, as for one already added.
    BOOL addTool(HWND tool, const char *text)
    {
        TOOLINFOA info = {sizeof(TOOLINFOA), TTF_IDISHWND | TTF_SUBCLASS, parent, UINT_PTR(tool), {},
                          nullptr,           const_cast<char *>(text),    0,      nullptr};
        return BOOL(SendMessageA(tip, TTM_ADDTOOLA, 0, LPARAM(&info)));
    }
    // Moves the virtual clock and then pumps, so that whatever has fallen due is handled before
    // the caller looks. No real time passes.
    void wait(uint64_t ms)
    {
        nativeTestAdvanceClock(ms);
        pump();
    }
    bool shown() { return IsWindowVisible(tip) != 0; }
    HWND button = nullptr;
    HWND tip = nullptr;
};

TEST_F(ToolTipTest, ShowsAfterTheHoverDelayAndHidesOnLeaveClickAndTime)
{
    ASSERT_TRUE(addTool(button, "Presses the button"));
    EXPECT_FALSE(addTool(button, "twice")); // one tool per window and id
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    enum Step { kMoveOn, kMoveOff, kWait, kClick, kDeactivate, kActivate };
    // For kMoveOn value is a shift in pixels, for kWait a time in milliseconds; the other steps
    // ignore it. The waits pin both limits exactly: hidden after 499 and shown with 1 more, 500 in
    // all, then shown after 4999 and gone with 1 more, 5000 in all.
    struct Case {
        Step step;
        int value;
        bool shown_after;
        std::vector<UINT> codes; // notifications to the tool's window
    } script[] = {
        {kMoveOn, 0, false, {}},        {kWait, 499, false, {}},
        {kWait, 1, true, {TTN_SHOW}},   {kMoveOn, 5, true, {}}, // moving on the same tool keeps it
        {kMoveOff, 0, true, {}},                                // left the tool: noticed on the next poll
        {kWait, 100, false, {TTN_POP}}, {kMoveOn, 0, false, {}},
        {kWait, 500, true, {TTN_SHOW}}, {kClick, 0, false, {TTN_POP}}, // a press hides it
        {kWait, 2000, false, {}},                                      // and it stays hidden on the same tool
        {kMoveOff, 0, false, {}},       {kWait, 200, false, {}},
        {kMoveOn, 0, false, {}},        {kWait, 500, true, {TTN_SHOW}},
        {kWait, 4999, true, {}},        {kWait, 1, false, {TTN_POP}}, // the automatic pop time
        {kMoveOff, 0, false, {}},       {kWait, 200, false, {}},
        {kDeactivate, 0, false, {}},    {kMoveOn, 0, false, {}},
        {kWait, 1000, false, {}}, // inactive: nothing shows
        {kActivate, 0, false, {}},      {kMoveOff, 0, false, {}},
        {kWait, 200, false, {}},        {kMoveOn, 0, false, {}},
        {kWait, 500, true, {TTN_SHOW}},
    };
    int step = 0;
    // The rows share one tip, one pointer and one clock, so each starts from the state the
    // previous one left and their order matters.
    for (const Case &c : script) {
        SCOPED_TRACE(step++);
        // Cleared for every row, so a note counts only for the step that caused it.
        tabNotes().clear();
        switch (c.step) {
        case kMoveOn: nativeTestMouseMove(button, 10 + c.value, 10, 0); break;
        // The button covers 20 to 120 across and 20 to 50 down in the parent, so this point is
        // well off it.
        case kMoveOff: nativeTestMouseMove(parent, 300, 250, 0); break;
        case kWait: nativeTestAdvanceClock(uint64_t(c.value)); break;
        case kClick: nativeTestClick(button, 10, 10, 0); break;
        case kDeactivate: SendMessageA(tip, TTM_ACTIVATE, FALSE, 0); break;
        // After this step the script moves off the button and on again before it waits, so the
        // delay runs from a fresh hover.
        case kActivate: SendMessageA(tip, TTM_ACTIVATE, TRUE, 0); break;
        }
        pump();
        EXPECT_EQ(shown(), c.shown_after);
        std::vector<UINT> codes;
        for (const TabNote &n : tabNotes())
            if (n.code == TTN_SHOW || n.code == TTN_POP) codes.push_back(n.code);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(ToolTipTest, TextsFromTheToolAndFromTheOwner)
{
    ASSERT_TRUE(addTool(button, "first"));
    // Names the tool by its owner and id alone, without the flags used when it was added; that
    // must be enough to find it.
    TOOLINFOA info = {sizeof(TOOLINFOA),
                      0,
                      parent,
                      UINT_PTR(button),
                      {},
                      nullptr,
                      const_cast<char *>("second"),
                      0,
                      nullptr};
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, LPARAM(&info));
    char text[32] = "";
    // The same field is input for the update and output here, where it points to the buffer to
    // fill. The size travels in wparam, and the answer is the text length, 6 for "second".
    info.lpszText = text;
    EXPECT_EQ(SendMessageA(tip, TTM_GETTEXTA, sizeof text, LPARAM(&info)), 6);
    EXPECT_STREQ(text, "second");
    // A tool whose text comes from its owner on request.
    HWND other = control("Button", BS_PUSHBUTTON, 200, 20, 100, 30, 22, "Other");
    // LPSTR_TEXTCALLBACKA is a marker and not a string. The tip has to ask with TTN_GETDISPINFOA,
    // and tabHook answers with g_callback_text, which is therefore set before the pointer arrives.
    ASSERT_TRUE(addTool(other, LPSTR_TEXTCALLBACKA));
    g_callback_text = "asked for";
    nativeTestMouseMove(other, 10, 10, 0);
    pump();
    wait(500);
    EXPECT_TRUE(shown());
    bool asked = false;
    // Checks only that the owner was asked, not how often.
    for (const TabNote &n : tabNotes()) asked |= n.code == TTN_GETDISPINFOA;
    EXPECT_TRUE(asked);
    // Deleting the tool under the pointer hides the tip and gives the
    // button its own procedure back.
    info = TOOLINFOA{sizeof(TOOLINFOA), 0, parent, UINT_PTR(other), {}, nullptr, nullptr, 0, nullptr};
    SendMessageA(tip, TTM_DELTOOLA, 0, LPARAM(&info));
    EXPECT_FALSE(shown());
    // Two tools were added and one deleted, so the button's own tool is the one left.
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_EQ(GetPropA(other, "axToolTip"), nullptr);
    // A watched window may go before its tool tip.
    DestroyWindow(button);
    // The point lies where the destroyed button was, and the wait is twice the usual delay. Its
    // tool was not removed first, yet no tip may appear.
    nativeTestMouseMove(parent, 30, 30, 0);
    wait(1000);
    EXPECT_FALSE(shown());
}

TEST_F(ToolTipTest, DelayTimesAreSettable)
{
    // The time goes into the low word of lparam. With 50 set, 49 milliseconds must show nothing
    // and 1 more must show the tip.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(50, 0));
    EXPECT_EQ(SendMessageA(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 50);
    ASSERT_TRUE(addTool(button, "quick"));
    nativeTestMouseMove(button, 10, 10, 0);
    pump();
    wait(49);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_TRUE(shown());
    // Hides the tip at once: the clock does not move and nothing is pumped before the check.
    SendMessageA(tip, TTM_POP, 0, 0);
    EXPECT_FALSE(shown());
}

} // namespace

namespace {

// The arrow buttons of a scroll bar carry arrow glyphs in both themes.
TEST_F(TabStatusTest, ScrollBarArrowButtonsShowTheirArrows)
{
    HWND horizontal = control("ScrollBar", SBS_HORZ, 10, 10, 200, 17, 31);
    HWND vertical = control("ScrollBar", SBS_VERT, 250, 10, 17, 200, 32);
    // A page of 10 in a range of 0 to 100 leaves room to scroll; a page that covered the range
    // would disable the bar and its arrows.
    SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
    SetScrollInfo(horizontal, SB_CTL, &info, TRUE);
    SetScrollInfo(vertical, SB_CTL, &info, TRUE);
    for (int dark : {0, 1}) {
        SCOPED_TRACE(dark);
        nativeSetControlTheme(dark);
        // Pumped so that the repaint in the new theme is done before pixels are read.
        pump();
        // The colour to compare with comes from half way along the bar, away from both arrow
        // buttons.
        COLORREF face = nativeTestGetPixel(horizontal, 100, 2);
        // The middle of each arrow button differs from the face; the glyph
        // points the right way (its tip column is narrower than its base).
        EXPECT_NE(nativeTestGetPixel(horizontal, 8, 8), face);
        // 191 mirrors 8 on a bar 200 pixels long: 199 minus 8.
        EXPECT_NE(nativeTestGetPixel(horizontal, 191, 8), face);
        EXPECT_NE(nativeTestGetPixel(vertical, 8, 8), face);
        EXPECT_NE(nativeTestGetPixel(vertical, 8, 191), face);
        // Counts the pixels in one column that differ from the face. Rows 1 to 15 leave out the
        // outer rows of the 17 pixel high bar, where an edge would be counted as part of the
        // glyph.
        auto column = [&](HWND bar, int x) {
            int count = 0;
            for (int y = 1; y < 16; y++) count += nativeTestGetPixel(bar, x, y) != face;
            return count;
        };
        // Both columns lie two pixels from the button's middle at 8, so fewer glyph pixels at 6
        // than at 10 means the tip is on the left. The other button is measured the same way
        // around 191.
        EXPECT_LT(column(horizontal, 6), column(horizontal, 10));    // pointing left
        EXPECT_GT(column(horizontal, 189), column(horizontal, 193)); // pointing right
    }
    // The theme is set without naming a window, so it is put back for whatever runs next.
    nativeSetControlTheme(0);
}

} // namespace
