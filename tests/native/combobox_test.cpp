// The COMBOBOX class: the notifications and their order when the user
// opens, walks, picks from and closes the drop-down list by mouse and
// keyboard; CBN_SELCHANGE arriving while the edit part still shows the old
// text; the edit part's own notifications; and the CB_ messages.
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "window_test_support.h"

namespace {

// The tests refer to these by position, 0 to 3, and the letter search needs two entries starting
// with B, so order and spelling matter.
const char *const kEntries[] = {"Red", "Green", "Blue", "Black"};

// The combo box under test. noteHook compares senders with it, and makeCombo sets it only once the
// window has been created.
HWND g_combo;

// One notification as the parent received it.
struct Note {
    int code;
    std::string text; // the combo box's text when the parent heard of it
};

// Shared by the hook, which appends, and the tests, which read and clear it. It outlives a single
// test, so SetUp empties it.
std::vector<Note> &notes()
{
    static std::vector<Note> list;
    return list;
}

std::string windowText(HWND hwnd)
{
    char text[64] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    return text;
}

// Records the combo box's WM_COMMAND messages and reports them as handled; everything else,
// including commands of the other button, goes on to the usual handling. The text is read inside
// the hook because a later read would miss what the box showed at the moment of notification.
bool noteHook(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message != WM_COMMAND || reinterpret_cast<HWND>(lparam) != g_combo) return false;
    notes().push_back({HIWORD(wparam), windowText(g_combo)});
    *result = 0;
    return true;
}

std::vector<int> codes()
{
    std::vector<int> out;
    for (const Note &n : notes()) out.push_back(n.code);
    return out;
}

// Gives each test a parent window with the recording hook installed and a button beside the combo
// box that can take the focus. The tests create the combo box themselves, as its style varies.
class ComboBoxTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        notes().clear();
        parent = topLevel(10, 10, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        other = CreateWindowExA(0, "Button", "x", WS_CHILD | WS_VISIBLE, 300, 20, 60, 20, parent,
                                reinterpret_cast<HMENU>(intptr_t(52)), nullptr, nullptr);
        recorderHook() = noteHook;
    }
    HWND makeCombo(DWORD style)
    {
        // The 120 is the height with the list dropped down; closed, the window is only as high as
        // its field.
        g_combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, 20, 20, 150,
                                  120, parent, reinterpret_cast<HMENU>(intptr_t(51)), nullptr, nullptr);
        for (const char *entry : kEntries)
            SendMessageA(g_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        // Every test starts from "Red" at index 0, on which the expected texts and selections are
        // based.
        SendMessageA(g_combo, CB_SETCURSEL, 0, 0);
        nativeTestPumpUntilIdle();
        return g_combo;
    }
    HWND list()
    {
        // The structure's size has to be filled in before the call. The handle is asked for afresh
        // each time because every combo box has its own list.
        COMBOBOXINFO info = {sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
        GetComboBoxInfo(g_combo, &info);
        return info.hwndList;
    }
    void clickEntry(int index)
    {
        // Aims at the middle of the entry in the list's own coordinates: with a height of 16,
        // entry 2 is clicked at y = 2 * 16 + 8 = 40. This holds only while the list is open and
        // not scrolled.
        int height = int(SendMessageA(g_combo, CB_GETITEMHEIGHT, 0, 0));
        nativeTestClick(list(), 10, index * height + height / 2, 0);
    }

    HWND parent = nullptr;
    HWND other = nullptr;
};

// kKey and kAltKey take a virtual key as their value, kType a character and kClickEntry an index;
// the other clicks ignore it.
enum StepKind { kKey, kAltKey, kType, kClickCombo, kClickButton, kClickEntry, kClickOutside };

struct Step {
    StepKind kind;
    int value;
};

// One run of input steps and the state it must end in. With focus_first the focus is set before
// recording starts; without it, the CBN_SETFOCUS caused by the first click belongs to the expected
// codes.
struct ComboCase {
    const char *name;
    DWORD style;
    bool focus_first;
    std::vector<Step> steps;
    std::vector<int> expected_codes;
    std::string expected_text;
    int expected_selection;
    bool expected_dropped;
};

// Some results are less obvious. Typing b twice moves from Red to Blue and on to Black, as the
// search starts behind the current entry. In the edit part the focus selects "Red", so a replaces
// it, b makes "ab" and Backspace leaves "a", while the list selection stays at 0. Closing with F4
// accepts, but without CBN_SELCHANGE when the entry has not changed.
std::vector<ComboCase> comboCases()
{
    const DWORD list_only = CBS_DROPDOWNLIST, edit = CBS_DROPDOWN;
    return {
        {"down arrow while closed selects the next entry",
         list_only,
         true,
         {{kKey, VK_DOWN}},
         {CBN_SELCHANGE},
         "Green",
         1,
         false},
        {"up arrow on the first entry does nothing", list_only, true, {{kKey, VK_UP}}, {}, "Red", 0, false},
        {"end and home",
         list_only,
         true,
         {{kKey, VK_END}, {kKey, VK_HOME}},
         {CBN_SELCHANGE, CBN_SELCHANGE},
         "Red",
         0,
         false},
        {"down arrow in the edit part", edit, true, {{kKey, VK_DOWN}}, {CBN_SELCHANGE}, "Green", 1, false},
        {"F4 opens, down walks, Return accepts",
         list_only,
         true,
         {{kKey, 0x73}, {kKey, VK_DOWN}, {kKey, VK_RETURN}},
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         "Green",
         1,
         false},
        {"Alt+Down opens, Escape cancels",
         edit,
         true,
         {{kAltKey, VK_DOWN}, {kKey, VK_ESCAPE}},
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         "Red",
         0,
         false},
        {"F4 twice opens and closes",
         edit,
         true,
         {{kKey, 0x73}, {kKey, 0x73}},
         {CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP},
         "Red",
         0,
         false},
        {"a click opens a select-only box",
         list_only,
         false,
         {{kClickCombo, 0}},
         {CBN_SETFOCUS, CBN_DROPDOWN},
         "Red",
         0,
         true},
        {"picking an entry",
         list_only,
         true,
         {{kClickCombo, 0}, {kClickEntry, 2}},
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         "Blue",
         2,
         false},
        {"picking an entry into the edit part",
         edit,
         true,
         {{kClickButton, 0}, {kClickEntry, 3}},
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP},
         "Black",
         3,
         false},
        {"a click in the edit part does not open", edit, true, {{kClickCombo, 0}}, {}, "Red", 0, false},
        {"a click elsewhere cancels",
         list_only,
         true,
         {{kClickCombo, 0}, {kClickOutside, 0}},
         {CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP},
         "Red",
         0,
         false},
        {"a letter selects the next entry starting with it",
         list_only,
         true,
         {{kType, 'b'}, {kType, 'b'}},
         {CBN_SELCHANGE, CBN_SELCHANGE},
         "Black",
         3,
         false},
        {"typing replaces the selected text of the edit part",
         edit,
         true,
         {{kType, 'a'}, {kType, 'b'}, {kKey, VK_BACK}},
         {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE},
         "a",
         0,
         false},
    };
}

TEST_F(ComboBoxTest, UserInputNotifiesInOrder)
{
    for (const ComboCase &c : comboCases()) {
        SCOPED_TRACE(c.name);
        makeCombo(c.style);
        if (c.focus_first) SetFocus(g_combo);
        nativeTestPumpUntilIdle();
        // Drops what creation and focusing reported, so that only the steps below are compared.
        notes().clear();
        RECT client;
        GetClientRect(g_combo, &client);
        for (const Step &s : c.steps) {
            switch (s.kind) {
            case kKey: nativeTestKeyPress(UINT(s.value), 0); break;
            case kAltKey: nativeTestKeyPress(UINT(s.value), NATIVE_TEST_ALT); break;
            case kType: {
                char text[2] = {char(s.value), 0};
                nativeTestType(text);
                break;
            }
            case kClickCombo: nativeTestClick(g_combo, 10, client.bottom / 2, 0); break;
            // Four pixels from the right edge lies on the drop-down button, whereas kClickCombo at
            // x = 10 lands in the text part.
            case kClickButton: nativeTestClick(g_combo, client.right - 4, client.bottom / 2, 0); break;
            case kClickEntry: clickEntry(s.value); break;
            // The combo box spans x 20 to 170 and, dropped, y 20 to 140, so this point misses both
            // the field and the open list.
            case kClickOutside: nativeTestClick(parent, 200, 250, 0); break;
            }
            // Each step must have taken full effect before the next, as a click on an entry needs
            // the list to be open already.
            nativeTestPumpUntilIdle();
        }
        EXPECT_EQ(codes(), c.expected_codes);
        EXPECT_EQ(windowText(g_combo), c.expected_text);
        EXPECT_EQ(SendMessageA(g_combo, CB_GETCURSEL, 0, 0), c.expected_selection);
        EXPECT_EQ(SendMessageA(g_combo, CB_GETDROPPEDSTATE, 0, 0) != 0, c.expected_dropped);
        // The list window itself is checked too, not just the state the combo box reports.
        EXPECT_EQ(IsWindowVisible(list()) != 0, c.expected_dropped);
        DestroyWindow(g_combo);
    }
}

TEST_F(ComboBoxTest, SelectionChangeArrivesBeforeTheEditPartChanges)
{
    for (DWORD style : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
        makeCombo(style);
        SetFocus(g_combo);
        nativeTestPumpUntilIdle();
        notes().clear();
        // Down moves the closed box from Red to Green, then F4 opens the list, giving notes 0 and
        // 1. The click on entry 3 adds notes 2 to 4.
        nativeTestKeyPress(VK_DOWN, 0);
        nativeTestKeyPress(0x73, 0);
        nativeTestPumpUntilIdle();
        clickEntry(3);
        nativeTestPumpUntilIdle();
        ASSERT_EQ(codes(),
                  std::vector<int>({CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
        // Each CBN_SELCHANGE must still see the old text: Red before Green, Green before Black. By
        // CBN_SELENDOK, note 3, the new text is in place. The select-only style has no edit part,
        // so its text during the change is left open.
        if (style == CBS_DROPDOWN) {
            EXPECT_EQ(notes()[0].text, "Red");
            EXPECT_EQ(notes()[2].text, "Green");
        }
        EXPECT_EQ(notes()[3].text, "Black");
        EXPECT_EQ(windowText(g_combo), "Black");
        DestroyWindow(g_combo);
    }
}

TEST_F(ComboBoxTest, FocusIsReportedOnceAcrossTheEditPart)
{
    // The notes are not cleared after this call, so the exact comparison at the end also demands
    // that filling the box and setting its selection notify nothing.
    makeCombo(CBS_DROPDOWN);
    SetFocus(g_combo);
    nativeTestPumpUntilIdle();
    nativeTestClick(g_combo, 10, 5, 0); // into the edit part: no change of focus
    nativeTestPumpUntilIdle();
    SetFocus(other);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(codes(), std::vector<int>({CBN_SETFOCUS, CBN_KILLFOCUS}));
}

TEST_F(ComboBoxTest, MessagesReachTheListAndTheSelectionField)
{
    makeCombo(CBS_DROPDOWN);
    EXPECT_EQ(SendMessageA(g_combo, CB_GETCOUNT, 0, 0), 4);
    // The list is now Red, Pink, Green, Blue, Black, which the indices below refer to.
    EXPECT_EQ(SendMessageA(g_combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Pink")), 1);
    char text[32] = "";
    EXPECT_EQ(SendMessageA(g_combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, "Pink");
    EXPECT_EQ(SendMessageA(g_combo, CB_GETLBTEXTLEN, 2, 0), 5);
    // The search ignores case, and -1 makes it start at the first entry.
    EXPECT_EQ(SendMessageA(g_combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("BLUE")), 3);
    EXPECT_EQ(SendMessageA(g_combo, CB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(windowText(g_combo), "Blue");
    EXPECT_EQ(SendMessageA(g_combo, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(g_combo, CB_DELETESTRING, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(g_combo, CB_DELETESTRING, 0, 0), 4);
    // The refused index 9 left the selection at Blue, index 3; deleting Red in front of it moved
    // it down to 2.
    EXPECT_EQ(SendMessageA(g_combo, CB_GETCURSEL, 0, 0), 2);
    SendMessageA(g_combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(g_combo, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(windowText(g_combo), "");
    EXPECT_TRUE(notes().empty()); // messages notify nothing

    // The window keeps the field's height; the height given is the
    // dropped one.
    RECT window, dropped;
    GetWindowRect(g_combo, &window);
    EXPECT_LT(window.bottom - window.top, 40);
    SendMessageA(g_combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    EXPECT_EQ(dropped.bottom - dropped.top, 120);
    char name[32] = "";
    // The class was asked for as "COMBOBOX"; the name returned is the spelling it was registered
    // with.
    GetClassNameA(g_combo, name, int(sizeof name));
    EXPECT_STREQ(name, "ComboBox");
}

TEST_F(ComboBoxTest, ReadOnlyEditPartTakesNoTyping)
{
    makeCombo(CBS_DROPDOWN);
    COMBOBOXINFO info = {sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    ASSERT_TRUE(GetComboBoxInfo(g_combo, &info));
    ASSERT_NE(info.hwndItem, g_combo);
    ASSERT_NE(info.hwndList, nullptr);
    // Sent to the edit part directly, which hwndItem gives when it differs from the combo box.
    SendMessageA(info.hwndItem, 0x00CF /* EM_SETREADONLY */, TRUE, 0);
    SetFocus(g_combo);
    nativeTestType("xyz");
    nativeTestPumpUntilIdle();
    EXPECT_EQ(windowText(g_combo), "Red");

    makeCombo(CBS_DROPDOWNLIST);
    ASSERT_TRUE(GetComboBoxInfo(g_combo, &info));
    EXPECT_EQ(info.hwndItem, g_combo); // no edit part
    // Without an edit part, setting the text selects the matching entry regardless of case, here
    // Blue at 2; a text that matches none is refused.
    EXPECT_EQ(SendMessageA(g_combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("blue")), TRUE);
    EXPECT_EQ(SendMessageA(g_combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(g_combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("none")), CB_ERR);
}

TEST_F(ComboBoxTest, DestroyingTheComboBoxTakesItsListAlong)
{
    makeCombo(CBS_DROPDOWNLIST);
    // Taken while the combo box exists, since list() has to ask it for the handle.
    HWND popup = list();
    ASSERT_TRUE(IsWindow(popup));
    SetFocus(g_combo);
    nativeTestKeyPress(0x73, 0);
    nativeTestPumpUntilIdle();
    DestroyWindow(g_combo);
    EXPECT_FALSE(IsWindow(popup));
    // Destroying the box with its list open must not leave the mouse captured either.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBoxTest, AnOpenListTakesReturnAndEscapeFromTheDialog)
{
    // A default button gives the dialog something to do with Return, so the last check can tell an
    // open list from a closed one.
    HWND ok = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 300,
                              60, 60, 20, parent, reinterpret_cast<HMENU>(intptr_t(IDOK)), nullptr, nullptr);
    ASSERT_TRUE(ok);
    for (DWORD style : {DWORD(CBS_DROPDOWN), DWORD(CBS_DROPDOWNLIST)}) {
        makeCombo(style);
        SetFocus(g_combo);
        SendMessageA(g_combo, CB_SHOWDROPDOWN, TRUE, 0);
        MSG msg = {GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}, 0};
        // FALSE means the dialog left the key alone. The message is not dispatched here, so the
        // list stays open for the Escape check.
        EXPECT_FALSE(IsDialogMessageA(parent, &msg));
        msg.wParam = VK_ESCAPE;
        EXPECT_FALSE(IsDialogMessageA(parent, &msg));
        msg.wParam = VK_TAB;
        EXPECT_TRUE(IsDialogMessageA(parent, &msg)); // Tab still moves on, closing the list
        nativeTestPumpUntilIdle();
        EXPECT_EQ(SendMessageA(g_combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
        // Tab moved the focus away, so it is set again and the message is rebuilt with the window
        // that now has it.
        SetFocus(g_combo);
        msg = MSG{GetFocus(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}, 0};
        EXPECT_TRUE(IsDialogMessageA(parent, &msg)); // closed: the default button's
        DestroyWindow(g_combo);
    }
}

} // namespace
