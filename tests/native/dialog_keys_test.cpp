// Dialog keyboard navigation over a dialog of buttons, a check box, a
// radio group, a label with its track bar and a tab control: Tab order,
// arrows within groups, Return, Escape, mnemonics and Ctrl+Tab, as a
// table of keys and what each must do.
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

// WM_COMMAND (id, code) and tab notifications heard by the dialog.
std::vector<std::string> &heard()
{
    // The list outlives a single test, so SetUp empties it, and the key table empties it again
    // before each key.
    static std::vector<std::string> list;
    return list;
}

// Claims WM_COMMAND and WM_NOTIFY with a result of 0, even a notification it does not record. For
// other messages it returns false and leaves the result untouched.
bool dialogHook(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    if (message == WM_COMMAND) {
        // The low word is the control id and the high word the notification code, so a click on
        // Cancel (id 2, BN_CLICKED is 0) is written as "command 2 0".
        heard().push_back("command " + std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam)));
    } else if (message == WM_NOTIFY) {
        const NMHDR *header = reinterpret_cast<const NMHDR *>(lparam);
        // TCN_SELCHANGE arrives after the selection has moved, so asking the control gives the new
        // page, counted from 0: turning from "One" to "Two" records "tab 1".
        if (header->code == TCN_SELCHANGE)
            heard().push_back("tab " + std::to_string(SendMessageA(header->hwndFrom, TCM_GETCURSEL, 0, 0)));
    } else {
        return false;
    }
    *result = 0;
    return true;
}

// The values 1 and 2 equal IDOK and IDCANCEL. Escape is reported as a command with IDCANCEL, so
// the table's "command 2 0" depends on Cancel having that id.
enum Id {
    kOk = 1,
    kCancel = 2,
    kLoud = 10,
    kLeft = 11,
    kRight = 12,
    kGain = 13,
    kTrack = 14,
    kTabs = 15,
    kPlain = 16
};

// The order of the add calls in SetUp is the window order, and Tab, the arrows and the label's
// mnemonic all follow it. A control added elsewhere than at the end changes what the tests expect.
class DialogKeysTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        heard().clear();
        dlg = topLevel(10, 10, 420, 320, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        recorderHook() = dialogHook;
        // WS_GROUP opens a group that runs up to the next control with that style: the check box
        // alone, the two radio buttons, the label with its track bar, the tab control, then Plain,
        // OK and Cancel.
        add(kLoud, "Button", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, "&Loud");
        add(kLeft, "Button", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, "L&eft");
        add(kRight, "Button", BS_AUTORADIOBUTTON | WS_TABSTOP, "&Right");
        // A label cannot take the focus, so its mnemonic goes to the next control; the track bar
        // must therefore be added directly after it.
        add(kGain, "Static", WS_GROUP, "&Gain");
        add(kTrack, TRACKBAR_CLASSA, WS_TABSTOP, "");
        HWND tabs = add(kTabs, WC_TABCONTROLA, WS_TABSTOP | WS_GROUP, "");
        for (const char *name : {"One", "Two", "Three"}) {
            TCITEMA item = {};
            // Index 99 lies past the end, so each page is appended and the three get the indexes
            // 0, 1 and 2.
            item.mask = TCIF_TEXT;
            item.pszText = const_cast<char *>(name);
            SendMessageA(tabs, TCM_INSERTITEMA, 99, LPARAM(&item));
        }
        add(kPlain, "Button", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, "Plain");
        add(kOk, "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, "&OK");
        add(kCancel, "Button", BS_PUSHBUTTON | WS_TABSTOP, "&Cancel");
        // BM_SETCHECK sets the state without a click, so the dialog hears no command for it.
        SendMessageA(item(kLeft), BM_SETCHECK, BST_CHECKED, 0);
    }
    HWND add(int id, const char *class_name, DWORD style, const char *text)
    {
        // Rows are 28 apart, counted from the ids added so far: the first control stands at 10,
        // the fourth at 10 + 28 * 3 = 94.
        int y = 10 + 28 * int(ids.size());
        HWND hwnd = CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 24, dlg,
                                    reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
        ids.push_back(id);
        return hwnd;
    }
    HWND item(int id) { return GetDlgItem(dlg, id); }
    void pumpDialog()
    {
        MSG msg;
        // Runs until the queue is empty, so messages posted while a key is handled are also done
        // before the caller checks anything. A message taken by IsDialogMessageA must not be
        // dispatched a second time.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageA(dlg, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    HWND dlg = nullptr;
    std::vector<int> ids;
};

struct KeyStep {
    const char *what;
    UINT key;
    UINT modifiers;
    int focus_after;                // control id
    std::vector<std::string> heard; // what the dialog heard
};

TEST_F(DialogKeysTest, KeysMoveFocusPressButtonsAndTurnPages)
{
    const UINT shift = NATIVE_TEST_SHIFT, ctrl = NATIVE_TEST_CONTROL, alt = NATIVE_TEST_ALT;
    // One running sequence: each step starts from the focus, checks and page the previous one
    // left. The page goes 0, 1, 0 and then wraps to 2, so a step cannot be moved or dropped alone.
    const KeyStep steps[] = {
        {"tab to the first radio", VK_TAB, 0, kLeft, {}},
        {"tab to the second radio", VK_TAB, 0, kRight, {}},
        {"tab skips the label", VK_TAB, 0, kTrack, {}},
        {"tab to the tab control", VK_TAB, 0, kTabs, {}},
        {"tab to the plain button", VK_TAB, 0, kPlain, {}},
        {"tab to OK", VK_TAB, 0, kOk, {}},
        {"tab to Cancel", VK_TAB, 0, kCancel, {}},
        {"tab wraps to the check box", VK_TAB, 0, kLoud, {}},
        {"shift tab wraps back", VK_TAB, shift, kCancel, {}},
        {"return on a focused push button presses it", VK_RETURN, 0, kCancel, {"command 2 0"}},
        {"escape cancels", VK_ESCAPE, 0, kCancel, {"command 2 0"}},
        {"alt mnemonic of a check box", 'L', alt, kLoud, {"command 10 0"}},
        {"return elsewhere presses the default button", VK_RETURN, 0, kLoud, {"command 1 0"}},
        {"plain letter mnemonic from a button", 'R', 0, kRight, {"command 12 0"}},
        {"arrow up within the radio group", VK_UP, 0, kLeft, {"command 11 0"}},
        {"arrow wraps within the group", VK_UP, 0, kRight, {"command 12 0"}},
        {"label mnemonic focuses the control after it", 'G', alt, kTrack, {}},
        {"ctrl tab turns the page", VK_TAB, ctrl, kTrack, {"tab 1"}},
        {"ctrl shift tab turns back", VK_TAB, ctrl | shift, kTrack, {"tab 0"}},
        {"ctrl shift tab wraps", VK_TAB, ctrl | shift, kTrack, {"tab 2"}},
        {"the track bar keeps its arrows", VK_RIGHT, 0, kTrack, {}},
        {"unknown mnemonic does nothing", 'Z', alt, kTrack, {}},
        {"mnemonic of a push button", 'O', alt, kOk, {"command 1 0"}},
    };
    // The first Tab must start from the check box to land on the first radio button.
    SetFocus(item(kLoud));
    for (const KeyStep &s : steps) {
        SCOPED_TRACE(s.what);
        heard().clear();
        nativeTestKeyPress(s.key, s.modifiers);
        pumpDialog();
        // With no focus window the id would be 0, which no control here has, so a lost focus fails
        // the step.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.focus_after);
        // Compares the whole list, so an empty expectation also proves that the key sent no
        // command and turned no page.
        EXPECT_EQ(heard(), s.heard);
    }
    // The check box was clicked once by its mnemonic, the radio group ends
    // on "Right", and the radio buttons kept each other exclusive.
    EXPECT_EQ(SendMessageA(item(kLoud), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(item(kLeft), BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessageA(item(kRight), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(DialogKeysTest, GroupsEndAtTheNextGroupStart)
{
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kLeft), FALSE), item(kRight));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kRight), FALSE), item(kLeft));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kLeft), TRUE), item(kRight));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kOk), FALSE), item(kCancel));
    // Cancel is the last child; the search wraps to the start of its own group, not to the first
    // control of the dialog.
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kCancel), FALSE), item(kPlain));
    // A disabled member is passed over; a lone control stays where it is.
    EnableWindow(item(kOk), FALSE);
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kPlain), FALSE), item(kCancel));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, item(kLoud), FALSE), item(kLoud));
    // The tab order passes over the disabled OK button just as the group order does.
    EXPECT_EQ(GetNextDlgTabItem(dlg, item(kPlain), FALSE), item(kCancel));
    EXPECT_EQ(GetNextDlgGroupItem(nullptr, item(kLoud), FALSE), nullptr);
}

} // namespace
