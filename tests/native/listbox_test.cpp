// The LISTBOX class: the notifications and their order under injected
// mouse and keyboard input (single, extended and multiple selection), the
// messages that change and read the entries, and scrolling.
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "window_test_support.h"

namespace {

// The order matters to the letter searches: "Alpha" at 0 and "Alpine" at 12 are the only entries
// with an A, and none starts with Z. Inserting or moving entries shifts the indexes the tests
// expect.
const char *const kEntries[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf",
                                "Hotel", "India", "Juliet",  "Kilo",  "Lima", "Alpine",  "Mike"};
const int kCount = int(sizeof kEntries / sizeof kEntries[0]);
// Set explicitly in makeList, because the tests turn rows into pixel positions with it; a height
// taken from the font would break them.
const int kRowHeight = 16;
const int kRows = 6; // 96 pixels of client area

// The list under test. makeList points it at the newest one, and noteHook and selection() work on
// whichever list it names, so a test using several lists destroys one before making the next.
HWND g_list;

// The notification codes in the order they came. The list lives as long as the program, so SetUp
// empties it for each test, and tests empty it again once their preparations are done.
std::vector<int> &codes()
{
    static std::vector<int> list;
    return list;
}

// Records a WM_COMMAND only when lparam carries the handle of g_list; the code is the high word of
// wparam. Commands from other controls are not noted.
bool noteHook(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != WM_COMMAND || reinterpret_cast<HWND>(lparam) != g_list) return false;
    codes().push_back(HIWORD(wparam));
    *result = 0;
    return true;
}

class ListBoxTest : public HeadlessTest {
protected:
    // The base class sets up first, since the parent window is created right after it. The hook
    // goes in last, once the parent exists.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        codes().clear();
        parent = topLevel(10, 10, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        recorderHook() = noteHook;
    }
    // Creates a list whose client area shows exactly kRows rows, with the given style added. With
    // fill false it stays empty, for tests that bring their own entries. Pumping at the end gets
    // the first painting and other pending messages out of the way before the test starts.
    HWND makeList(DWORD style, bool fill = true)
    {
        g_list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 20, 20, 150,
                                 kRows * kRowHeight, parent, reinterpret_cast<HMENU>(intptr_t(31)), nullptr,
                                 nullptr);
        SendMessageA(g_list, LB_SETITEMHEIGHT, 0, kRowHeight);
        for (int i = 0; fill && i < kCount; i++)
            SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kEntries[i]));
        nativeTestPumpUntilIdle();
        return g_list;
    }
    // Asks for each of the kCount standard entries. LB_GETSEL answers LB_ERR, a negative number,
    // for an index out of range, so the test for more than zero counts that as not selected. It
    // serves single and multiple selection lists alike.
    std::vector<int> selection()
    {
        std::vector<int> out;
        for (int i = 0; i < kCount; i++)
            if (SendMessageA(g_list, LB_GETSEL, WPARAM(i), 0) > 0) out.push_back(i);
        return out;
    }

    HWND parent = nullptr;
};

enum StepKind { kClick, kDoubleClick, kKey, kType };

struct Step {
    StepKind kind;
    int value; // entry to click, virtual key, or character
    // Held during clicks and key presses; a kType step does not use it.
    UINT modifiers;
};

// One run of input on a fresh list. The expected codes cover the steps alone, since the codes from
// the preparations are dropped before the first step.
struct InputCase {
    const char *name;
    DWORD style;
    bool focus_first; // the list has the focus before the steps
    int selected;     // LB_SETCURSEL (single) or LB_SETSEL (others) before the steps; -1 none
    std::vector<Step> steps;
    std::vector<int> expected_codes;
    std::vector<int> expected_selection;
    // Kept apart from the selection because the two can differ: Ctrl+Down after a click on entry 2
    // leaves {2} selected with the caret on 3.
    int expected_caret;
};

const DWORD kSingle = LBS_NOTIFY;
// Clicks here replace the selection unless Shift or Ctrl is held, while in kMultiple each plain
// click toggles its entry.
const DWORD kExtended = LBS_NOTIFY | LBS_EXTENDEDSEL;
const DWORD kMultiple = LBS_NOTIFY | LBS_MULTIPLESEL;

// The cases behind UserInputNotifiesInWindowsOrder. Each is run on its own list, so their order
// does not matter.
std::vector<InputCase> inputCases()
{
    const int down = VK_DOWN, up = VK_UP, space = VK_SPACE;
    const UINT shift = NATIVE_TEST_SHIFT, ctrl = NATIVE_TEST_CONTROL;
    // A page moves kRows - 1 = 5 entries: from 0 to 5, and from 12 back to 7. A single selection
    // list with nothing selected goes to entry 0 on the first Down, while the multiple selection
    // list starts with its caret on 0 and so goes to 1. In the Shift+arrows case the anchor stays
    // at 2 while the caret goes 3, 4, 3, which leaves {2, 3} and reports every step.
    return {
        {"click takes the focus, then selects",
         kSingle,
         false,
         -1,
         {{kClick, 2, 0}},
         {LBN_SETFOCUS, LBN_SELCHANGE},
         {2},
         2},
        {"click on the selected entry changes nothing", kSingle, true, 2, {{kClick, 2, 0}}, {}, {2}, 2},
        {"double click selects, then reports the double click",
         kSingle,
         true,
         0,
         {{kDoubleClick, 3, 0}},
         {LBN_SELCHANGE, LBN_DBLCLK},
         {3},
         3},
        {"down arrow", kSingle, true, 2, {{kKey, down, 0}}, {LBN_SELCHANGE}, {3}, 3},
        {"up arrow at the top stays", kSingle, true, 0, {{kKey, up, 0}}, {}, {0}, 0},
        {"down arrow without a selection lands on the first entry",
         kSingle,
         true,
         -1,
         {{kKey, down, 0}},
         {LBN_SELCHANGE},
         {0},
         0},
        {"page down moves a page less one row",
         kSingle,
         true,
         0,
         {{kKey, VK_NEXT, 0}},
         {LBN_SELCHANGE},
         {kRows - 1},
         kRows - 1},
        {"page up",
         kSingle,
         true,
         12,
         {{kKey, VK_PRIOR, 0}},
         {LBN_SELCHANGE},
         {12 - (kRows - 1)},
         12 - (kRows - 1)},
        {"end", kSingle, true, 3, {{kKey, VK_END, 0}}, {LBN_SELCHANGE}, {kCount - 1}, kCount - 1},
        {"home", kSingle, true, 5, {{kKey, VK_HOME, 0}}, {LBN_SELCHANGE}, {0}, 0},
        {"a letter goes to the next entry starting with it",
         kSingle,
         true,
         0,
         {{kType, 'a', 0}},
         {LBN_SELCHANGE},
         {12},
         12},
        {"the letter search wraps round", kSingle, true, 12, {{kType, 'A', 0}}, {LBN_SELCHANGE}, {0}, 0},
        {"a letter no entry starts with", kSingle, true, 4, {{kType, 'z', 0}}, {}, {4}, 4},
        {"without LBS_NOTIFY only the focus is reported",
         0,
         false,
         -1,
         {{kClick, 1, 0}},
         {LBN_SETFOCUS},
         {1},
         1},
        {"extended: Shift click selects from the anchor",
         kExtended,
         true,
         -1,
         {{kClick, 1, 0}, {kClick, 4, shift}},
         {LBN_SELCHANGE, LBN_SELCHANGE},
         {1, 2, 3, 4},
         4},
        {"extended: Ctrl click adds",
         kExtended,
         true,
         -1,
         {{kClick, 1, 0}, {kClick, 3, ctrl}},
         {LBN_SELCHANGE, LBN_SELCHANGE},
         {1, 3},
         3},
        {"extended: plain click replaces",
         kExtended,
         true,
         -1,
         {{kClick, 1, 0}, {kClick, 3, ctrl}, {kClick, 5, 0}},
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE},
         {5},
         5},
        {"extended: Shift+arrows extend",
         kExtended,
         true,
         -1,
         {{kClick, 2, 0}, {kKey, down, shift}, {kKey, down, shift}, {kKey, up, shift}},
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE},
         {2, 3},
         3},
        {"extended: Shift+End",
         kExtended,
         true,
         -1,
         {{kClick, 5, 0}, {kKey, VK_END, shift}},
         {LBN_SELCHANGE, LBN_SELCHANGE},
         {5, 6, 7, 8, 9, 10, 11, 12, 13},
         13},
        {"extended: Ctrl+arrow moves the caret only, still reported",
         kExtended,
         true,
         -1,
         {{kClick, 2, 0}, {kKey, down, ctrl}},
         {LBN_SELCHANGE, LBN_SELCHANGE},
         {2},
         3},
        {"extended: Ctrl+Space adds the caret's entry",
         kExtended,
         true,
         -1,
         {{kClick, 2, 0}, {kKey, down, ctrl}, {kKey, space, ctrl}},
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE},
         {2, 3},
         3},
        {"multiple: clicks toggle",
         kMultiple,
         true,
         -1,
         {{kClick, 1, 0}, {kClick, 3, 0}, {kClick, 1, 0}},
         {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE},
         {3},
         1},
        {"multiple: arrows move the caret, Space toggles",
         kMultiple,
         true,
         -1,
         {{kKey, down, 0}, {kKey, space, 0}},
         {LBN_SELCHANGE, LBN_SELCHANGE},
         {1},
         1},
    };
}

TEST_F(ListBoxTest, UserInputNotifiesInWindowsOrder)
{
    for (const InputCase &c : inputCases()) {
        SCOPED_TRACE(c.name);
        makeList(c.style);
        if (c.selected >= 0) {
            // A single selection list refuses LB_SETSEL, so the style decides which message makes
            // the starting selection.
            if (c.style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL))
                SendMessageA(g_list, LB_SETSEL, TRUE, c.selected);
            else
                SendMessageA(g_list, LB_SETCURSEL, WPARAM(c.selected), 0);
        }
        // Taking the focus here reports LBN_SETFOCUS before the codes are cleared, so only cases
        // that start without the focus expect to see it.
        if (c.focus_first) SetFocus(g_list);
        nativeTestPumpUntilIdle();
        // Must come after the pump, or notifications still under way from the preparations would
        // count as results of the steps.
        codes().clear();
        for (const Step &s : c.steps) {
            // The middle of the entry's row, for example 3 * 16 + 8 = 56 for entry 3. This holds
            // only while the list is not scrolled, and the entry must be below kRows to lie inside
            // the client area. Key and character steps do not use it.
            int y = s.value * kRowHeight + kRowHeight / 2;
            switch (s.kind) {
            case kClick: nativeTestClick(g_list, 20, y, s.modifiers); break;
            // Both clicks go out at the same point with no pumping between them, so that they
            // count as a pair. The first selects and the second reports the double click.
            case kDoubleClick:
                nativeTestClick(g_list, 20, y, s.modifiers);
                nativeTestClick(g_list, 20, y, s.modifiers);
                break;
            case kKey: nativeTestKeyPress(UINT(s.value), s.modifiers); break;
            case kType: {
                // nativeTestType takes a string, so the single character gets a terminator.
                char text[2] = {char(s.value), 0};
                nativeTestType(text);
                break;
            }
            }
            // Lets each step take full effect before the next, as a later step may build on the
            // caret or anchor the earlier one left.
            nativeTestPumpUntilIdle();
        }
        EXPECT_EQ(codes(), c.expected_codes);
        EXPECT_EQ(selection(), c.expected_selection);
        EXPECT_EQ(SendMessageA(g_list, LB_GETCARETINDEX, 0, 0), c.expected_caret);
        DestroyWindow(g_list);
    }
}

// The list has no LBS_NOTIFY, yet both focus changes must be reported. The codes are not cleared
// after makeList, so creating and filling the list must not notify either.
TEST_F(ListBoxTest, FocusIsReportedAlwaysAndMessagesNeverNotify)
{
    makeList(0);
    HWND other = CreateWindowExA(0, "Button", "x", WS_CHILD | WS_VISIBLE, 200, 20, 60, 20, parent,
                                 reinterpret_cast<HMENU>(intptr_t(32)), nullptr, nullptr);
    SetFocus(g_list);
    SendMessageA(g_list, LB_SETCURSEL, 4, 0);
    // The search starts before the first entry and ignores case, so "ki" finds "Kilo" at 10.
    SendMessageA(g_list, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("ki"));
    SetFocus(other);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(codes(), std::vector<int>({LBN_SETFOCUS, LBN_KILLFOCUS}));
    // Shows that the messages did change the selection, and that the silence above is not just
    // because nothing happened.
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), 10);
}

TEST_F(ListBoxTest, ClickBelowTheLastEntrySelectsNothing)
{
    makeList(kSingle, false);
    SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("only"));
    SetFocus(g_list);
    nativeTestPumpUntilIdle();
    codes().clear();
    // y is 48, in the fourth row: inside the client area but below the only entry. The click must
    // not fall back to the last entry.
    nativeTestClick(g_list, 20, 3 * kRowHeight, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(codes().empty());
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Follows one small list through its changes. Each check depends on the entries the earlier lines
// left, so a line added or moved shifts the indexes after it.
TEST_F(ListBoxTest, EntriesAreAddedInsertedDeletedAndRead)
{
    makeList(0, false);
    // Answers the index of the new entry, which in an unsorted list is the old count.
    auto add = [](const char *text) {
        return SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    };
    auto insert = [](int index, const char *text) {
        return SendMessageA(g_list, LB_INSERTSTRING, WPARAM(index), reinterpret_cast<LPARAM>(text));
    };
    EXPECT_EQ(add("one"), 0);
    EXPECT_EQ(add("three"), 1);
    EXPECT_EQ(insert(1, "two"), 1);
    EXPECT_EQ(insert(3, "four"), 3);  // at the count: appends
    EXPECT_EQ(insert(-1, "five"), 4); // -1: appends
    // Past the count of 5 an insertion is refused rather than appended, and the count below stays
    // at 5.
    EXPECT_EQ(insert(9, "nowhere"), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCOUNT, 0, 0), 5);
    // LB_GETTEXT is not told the size of the buffer, so it must hold the longest entry and its
    // terminator.
    char text[32] = "";
    EXPECT_EQ(SendMessageA(g_list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_STREQ(text, "three");
    EXPECT_EQ(SendMessageA(g_list, LB_GETTEXTLEN, 1, 0), 3);
    // The entries are 0 to 4, so the count itself is already out of range.
    EXPECT_EQ(SendMessageA(g_list, LB_GETTEXTLEN, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_GETTEXT, 7, reinterpret_cast<LPARAM>(text)), LB_ERR);

    // Searches ignore case; the exact search wants the whole text.
    auto find = [](UINT message, int start, const char *what) {
        // The search begins after the start entry; -1 therefore begins at the first.
        return SendMessageA(g_list, message, WPARAM(start), reinterpret_cast<LPARAM>(what));
    };
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "THREE"), 2);
    EXPECT_EQ(find(LB_FINDSTRINGEXACT, -1, "thr"), LB_ERR);
    EXPECT_EQ(find(LB_FINDSTRING, -1, "f"), 3);
    EXPECT_EQ(find(LB_FINDSTRING, 3, "f"), 4); // starts after the given entry
    EXPECT_EQ(find(LB_FINDSTRING, 4, "f"), 3); // and wraps round

    // The selection follows the entries it points at.
    EXPECT_EQ(SendMessageA(g_list, LB_SETCURSEL, 3, 0), 3);
    // Deleting "one" above the selected "four" moves the selection from 3 to 2. Deleting entry 2,
    // the selected one itself, then leaves no selection instead of passing it to a neighbour.
    EXPECT_EQ(SendMessageA(g_list, LB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(g_list, LB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_DELETESTRING, 3, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(g_list, LB_SETCURSEL, 8, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), 1); // a refused index keeps it
    // Index -1 clears the selection but still answers LB_ERR, so the return value cannot tell it
    // from a refused index; only LB_GETCURSEL can.
    EXPECT_EQ(SendMessageA(g_list, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), LB_ERR);

    EXPECT_EQ(SendMessageA(g_list, LB_SETITEMDATA, 1, 77), LB_OKAY);
    EXPECT_EQ(SendMessageA(g_list, LB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageA(g_list, LB_SETITEMDATA, 9, 77), LB_ERR);
    SendMessageA(g_list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Counts the WM_PAINT messages the list box gets (subclassed).
WNDPROC g_list_proc;
// Set back to zero at the start of each fill().
int g_paints;

// Passes every message on to the list's own procedure, so that the list behaves as it would
// without the counting.
LRESULT countPaints(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) g_paints++;
    return CallWindowProcA(g_list_proc, hwnd, message, wparam, lparam);
}

// The upper end of the scroll range is the index of the last entry, so it shows which entry count
// the bar knows of: 13 for the 14 standard entries.
int scrollRange(HWND list)
{
    SCROLLINFO info = {sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &info);
    return info.nMax;
}

// A list filled entry by entry, each change followed by UpdateWindow as the
// toolkit does, is drawn for every entry unless redrawing is held; held,
// it is drawn once, when redrawing resumes, with its scroll bar then.
TEST_F(ListBoxTest, HeldRedrawDrawsTheListOnceWhenItResumes)
{
    makeList(0);
    // The old procedure has to be stored before the new one goes in, because countPaints calls it
    // from its first message on.
    g_list_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(g_list, GWLP_WNDPROC));
    SetWindowLongPtrA(g_list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countPaints));
    // Scrolls to the end, top entry 14 - 6 = 8, so that scrolling back to the top at the end of
    // the test is a visible change.
    SendMessageA(g_list, LB_SETTOPINDEX, WPARAM(kCount - kRows), 0);
    nativeTestPumpUntilIdle();
    const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
    // The pixel must be white beforehand, or the later comparisons would not tell a selected row
    // from an unselected one.
    ASSERT_EQ(nativeTestGetPixel(g_list, 100, kRowHeight / 2), white);
    // Makes 2 * count changes and leaves the number of entries as it was. Insertion is at the top
    // and deletion at index kCount, so the old entries are pushed down and removed: after fill(50)
    // the list holds 14 times "Zulu". UpdateWindow paints at once when something is invalid, so
    // changes are not merged into one painting.
    auto fill = [](int count) {
        g_paints = 0;
        for (int i = 0; i < count; i++) {
            SendMessageA(g_list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("Zulu"));
            UpdateWindow(g_list);
        }
        for (int i = 0; i < count; i++) {
            SendMessageA(g_list, LB_DELETESTRING, WPARAM(kCount), 0);
            UpdateWindow(g_list);
        }
    };

    fill(50);
    EXPECT_EQ(g_paints, 100); // drawn for every change

    SendMessageA(g_list, WM_SETREDRAW, FALSE, 0);
    // The held state can also be read from the window style, and goes from there when redrawing
    // resumes.
    EXPECT_NE(GetWindowLongA(g_list, GWL_STYLE) & LBS_NOREDRAW, 0);
    fill(50);
    // One entry more than before, so that the scroll range has something to catch up with: 13
    // while held, 14 afterwards.
    SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Zulu"));
    SendMessageA(g_list, LB_SETCURSEL, 0, 0);
    UpdateWindow(g_list);
    // Pumping as well as updating shows that no painting was merely put off to the message loop.
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_paints, 0);
    EXPECT_EQ(scrollRange(g_list), kCount - 1);                        // the bar waits too
    EXPECT_EQ(nativeTestGetPixel(g_list, 100, kRowHeight / 2), white); // the selection not drawn
    EXPECT_EQ(SendMessageA(g_list, LB_GETCOUNT, 0, 0), kCount + 1);    // the entries do not

    SendMessageA(g_list, WM_SETREDRAW, TRUE, 0);
    EXPECT_EQ(GetWindowLongA(g_list, GWL_STYLE) & LBS_NOREDRAW, 0);
    UpdateWindow(g_list);
    nativeTestPumpUntilIdle();
    // One painting for all the messages sent while held: 50 insertions, 50 deletions, one addition
    // and one selection.
    EXPECT_EQ(g_paints, 1);
    EXPECT_EQ(scrollRange(g_list), kCount);
    // The selection made while held shows: the first entry, scrolled to.
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_NE(nativeTestGetPixel(g_list, 100, kRowHeight / 2), white);
}

// Plain byte order would put "Bravo" before "alpha", since capitals come first in ASCII; the mixed
// case makes the two orders differ.
TEST_F(ListBoxTest, SortedListsInsertInOrderIgnoringCase)
{
    makeList(LBS_SORT, false);
    for (const char *text : {"delta", "Bravo", "alpha", "charlie"})
        SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    std::vector<std::string> got;
    for (int i = 0; i < 4; i++) {
        char text[32] = "";
        SendMessageA(g_list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        got.push_back(text);
    }
    EXPECT_EQ(got, std::vector<std::string>({"alpha", "Bravo", "charlie", "delta"}));
}

TEST_F(ListBoxTest, SelectionListsAnswerOnlyInMultipleSelectionLists)
{
    makeList(0);
    EXPECT_EQ(SendMessageA(g_list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(g_list, LB_SETSEL, TRUE, 1), LB_ERR);
    // g_list is about to name another list, and the handle of this one would be lost.
    DestroyWindow(g_list);

    makeList(LBS_EXTENDEDSEL);
    SendMessageA(g_list, LB_SETSEL, TRUE, 2);
    // Adds entries 5 to 7, both ends included, to entry 2 selected before: four in all.
    SendMessageA(g_list, LB_SELITEMRANGEEX, 5, 7);
    EXPECT_EQ(SendMessageA(g_list, LB_GETSELCOUNT, 0, 0), 4);
    int items[8] = {};
    // wparam is the room in the array. With room for 3 of the 4 selected entries, the first three
    // in list order are given and 7 is left out.
    EXPECT_EQ(SendMessageA(g_list, LB_GETSELITEMS, 3, reinterpret_cast<LPARAM>(items)), 3);
    EXPECT_EQ(std::vector<int>(items, items + 3), std::vector<int>({2, 5, 6}));
    // Index -1 stands for all entries, both for clearing and for selecting.
    SendMessageA(g_list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageA(g_list, LB_GETSELCOUNT, 0, 0), 0);
    SendMessageA(g_list, LB_SETSEL, TRUE, -1);
    EXPECT_EQ(SendMessageA(g_list, LB_GETSELCOUNT, 0, 0), kCount);
}

// Each stage starts from the top entry the one before it left, so the order of the stages matters.
TEST_F(ListBoxTest, KeysWheelAndScrollBarKeepTheCaretInView)
{
    makeList(kSingle);
    SetFocus(g_list);
    nativeTestKeyPress(VK_END, 0);
    nativeTestPumpUntilIdle();
    // The last entry comes into view at the bottom, so the top one is 14 - 6 = 8. The scroll bar
    // must agree: with a range up to 13 and a page of 6, 8 is its last position.
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), kCount - kRows);
    SCROLLINFO info = {sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(g_list, SB_VERT, &info));
    EXPECT_EQ(info.nMax, kCount - 1);
    EXPECT_EQ(int(info.nPage), kRows);
    EXPECT_EQ(info.nPos, kCount - kRows);

    nativeTestKeyPress(VK_HOME, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 0);

    // One notch moves three rows, from top entry 0 to 3.
    nativeTestWheel(g_list, 20, 20, -1, 0, 0); // towards the user: down
    nativeTestPumpUntilIdle();
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 3);

    RECT client;
    GetClientRect(g_list, &client);
    // The scroll bar lies right of the client area, so an x beyond client.right reaches it; 3
    // pixels above the bottom is within its lower arrow. Each arrow click moves one row.
    nativeTestClick(g_list, client.right + 4, client.bottom - 3, 0); // the down arrow
    nativeTestPumpUntilIdle();
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 4);
    nativeTestClick(g_list, client.right + 4, 2, 0); // the up arrow
    nativeTestPumpUntilIdle();
    EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), 0); // scrolling selects nothing

    // A click on the visible rows picks the entry under the pointer.
    nativeTestClick(g_list, 20, kRowHeight + 2, 0);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(SendMessageA(g_list, LB_GETCURSEL, 0, 0), 4);
}

// Both styles report the same three changes: the press on entry 1, the move to entry 3 and the
// move below the list. They differ in what stays selected, the last entry alone or everything from
// the anchor at 1.
TEST_F(ListBoxTest, DraggingFollowsThePointerAndScrollsPastTheEdge)
{
    struct DragCase {
        DWORD style;
        std::vector<int> expected_codes;
        std::vector<int> expected_selection;
    } cases[] = {
        {kSingle, {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}, {kRows}},
        {kExtended, {LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}, {1, 2, 3, 4, 5, 6}},
    };
    for (const DragCase &c : cases) {
        makeList(c.style);
        SetFocus(g_list);
        nativeTestPumpUntilIdle();
        codes().clear();
        nativeTestMouseButton(g_list, 20, kRowHeight + 4, 0, 1, 0);
        nativeTestPumpUntilIdle();
        nativeTestMouseMove(g_list, 20, 3 * kRowHeight + 4, 0);
        nativeTestPumpUntilIdle();
        // y is 126, below the client height of 96. The list scrolls by one, which brings entry 6
        // into the last row and makes 1 the top entry.
        nativeTestMouseMove(g_list, 20, kRows * kRowHeight + 30, 0); // below: one more row
        nativeTestPumpUntilIdle();
        // Letting go where the pointer already is must not report a fourth change, and must
        // release the mouse capture.
        nativeTestMouseButton(g_list, 20, kRows * kRowHeight + 30, 0, 0, 0);
        nativeTestPumpUntilIdle();
        EXPECT_EQ(codes(), c.expected_codes);
        EXPECT_EQ(selection(), c.expected_selection);
        EXPECT_EQ(SendMessageA(g_list, LB_GETTOPINDEX, 0, 0), 1);
        EXPECT_EQ(GetCapture(), nullptr);
        DestroyWindow(g_list);
    }
}

// The list is created as "LISTBOX" but answers the class name in the spelling Windows uses. With
// DLGC_WANTARROWS it keeps the arrow keys for itself in a dialog, where they would otherwise move
// the focus.
TEST_F(ListBoxTest, AnswersItsWindowsClassName)
{
    makeList(0);
    char name[32] = "";
    GetClassNameA(g_list, name, int(sizeof name));
    EXPECT_STREQ(name, "ListBox");
    EXPECT_EQ(SendMessageA(g_list, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(ListBoxTest, SelectedRowIsPaintedInTheAccent)
{
    makeList(kSingle);
    SendMessageA(g_list, LB_SETCURSEL, 1, 0);
    SetFocus(g_list);
    nativeTestPumpUntilIdle();
    // Entry 1 is read at the middle of its row, y 24, and entry 3 at y 56. x 100 is to the right
    // of these short texts, so that the background is compared and not the letters.
    COLORREF selected = nativeTestGetPixel(g_list, 100, kRowHeight + kRowHeight / 2);
    COLORREF plain = nativeTestGetPixel(g_list, 100, 3 * kRowHeight + kRowHeight / 2);
    EXPECT_EQ(plain, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(selected, RGB(0x00, 0x78, 0xD7));
}

// An entry wider than the list is cut after a whole character and ends
// in an ellipsis inside the row, so that the user sees there is more; an
// entry that fits is drawn whole. The row looks as an entry of the cut
// text itself.
TEST_F(ListBoxTest, AnEntryWiderThanTheListEndsInAnEllipsisInsideTheRow)
{
    const char *const kEllipsis = "\xe2\x80\xa6";
    // One long entry of single bytes, one with characters of several bytes, where a cut could fall
    // inside a character, and one that fits.
    const std::string entries[] = {
        "0:00:05.000000  This is a very long label text that goes on and on",
        "0:00:05.000000  \xe3\x81\x84\xe3\x81\xa8\xe3\x81\xa6\xe3\x82\x82\xe9\x95\xb7\xe3\x81\x84"
        "\xe3\x83\xa9\xe3\x83\x99\xe3\x83\xab\xe3\x81\xae\xe6\x96\x87\xe5\xad\x97",
        "Alpha",
    };
    // Filled by rowPixels and still used after that list is destroyed, so rowPixels has to run
    // before the room is worked out.
    RECT client = {};
    // Draws the entry alone in a fresh list and returns its row, line by line from the top, so
    // that pixel (x, y) is at y * client.right + x.
    auto rowPixels = [&](const std::string &entry) {
        makeList(0, false);
        SendMessageA(g_list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        nativeTestPumpUntilIdle();
        GetClientRect(g_list, &client);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kRowHeight; y++)
            for (int x = 0; x < client.right; x++) pixels.push_back(nativeTestGetPixel(g_list, x, y));
        DestroyWindow(g_list);
        return pixels;
    };
    for (const std::string &entry : entries) {
        SCOPED_TRACE(entry);
        const std::vector<COLORREF> drawn = rowPixels(entry);
        // The cut the row should show: the most whole characters that fit
        // with the ellipsis, the text starting 3 pixels in and 2 pixels
        // kept free at the right.
        HDC dc = GetDC(parent);
        // The measuring must use the font the list draws with, or the expected cut would be in
        // another place. The old font is put back before the context is released.
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        auto width = [&](const std::string &text) {
            SIZE size = {};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
            return static_cast<int>(size.cx);
        };
        // A client area 150 pixels wide, for example, would leave 145 for the text.
        const int room = client.right - 3 - 2;
        std::string expected = entry;
        if (width(entry) > room) {
            // The ellipsis alone remains when not even one character fits beside it.
            expected = kEllipsis;
            for (size_t end = 1; end < entry.size(); end++) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so a cut before one would
                // split it. In e3 81 84 both later bytes are skipped, and the next cut tried comes
                // after all three.
                if ((static_cast<unsigned char>(entry[end]) & 0xC0) == 0x80) continue;
                // The first cut that is too wide ends the search, and expected keeps the one
                // before it.
                if (width(entry.substr(0, end) + kEllipsis) > room) break;
                expected = entry.substr(0, end) + kEllipsis;
            }
        }
        SelectObject(dc, old);
        ReleaseDC(parent, dc);
        // Makes sure that the two long entries really were too wide; otherwise each would be
        // compared with itself and the test would show nothing.
        EXPECT_EQ(expected == entry, entry == "Alpha");
        // Compared as a plain truth value, so a failure prints the expected text and not thousands
        // of pixel values.
        EXPECT_TRUE(drawn == rowPixels(expected)) << "the row differs from \"" << expected << "\"";
        // No ink in the last columns of the row.
        for (int y = 0; y < kRowHeight; y++)
            for (int x = client.right - 2; x < client.right; x++)
                EXPECT_EQ(drawn[static_cast<size_t>(y * client.right + x)], RGB(0xFF, 0xFF, 0xFF))
                    << x << "," << y;
    }
}

} // namespace
