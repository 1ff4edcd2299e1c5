// The dialog's tab order over the shapes the toolkit builds: a combo box
// whose edit part holds the focus, controls inside boxes (control
// parents), a tab control with its pages lying over it, and a hidden page.
#include <string>
#include <vector>

#include "window_test_support.h"

namespace {

class DialogFocusTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        dlg = topLevel(10, 10, 420, 360, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_CONTROLPARENT);
        // A box holding a drop-down combo box (its edit part takes the
        // focus) and a check box.
        HWND box = container(dlg, 0, 0, 400, 60);
        combo = add(box, WC_COMBOBOXA, WS_TABSTOP | CBS_DROPDOWN, 10, 10, 150, 200);
        check = add(box, "Button", WS_TABSTOP | BS_AUTOCHECKBOX, 200, 10, 150, 24);
        // The pages lie over the tab control and stand before it in the
        // window order; the second page is hidden.
        page_one = container(dlg, 14, 94, 372, 150);
        page_two = container(dlg, 14, 94, 372, 150, false);
        tabs = add(dlg, WC_TABCONTROLA, WS_TABSTOP, 10, 70, 380, 180);
        on_page_one = add(page_one, "Edit", WS_TABSTOP, 10, 10, 150, 24);
        add(page_two, "Edit", WS_TABSTOP, 10, 10, 150, 24);
        ok = add(dlg, "Button", WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 280, 80, 24);
        cancel = add(dlg, "Button", WS_TABSTOP, 100, 280, 80, 24);
    }
    HWND container(HWND parent, int x, int y, int width, int height, bool visible = true)
    {
        return CreateWindowExA(WS_EX_CONTROLPARENT, "Recorder", "", WS_CHILD | (visible ? WS_VISIBLE : 0u), x,
                               y, width, height, parent, nullptr, nullptr, nullptr);
    }
    HWND add(HWND parent, const char *class_name, DWORD style, int x, int y, int width, int height)
    {
        return CreateWindowExA(0, class_name, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                               nullptr, nullptr, nullptr);
    }
    // The edit part of the combo box.
    HWND comboEdit() { return GetWindow(combo, GW_CHILD); }
    void pumpDialog()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (IsDialogMessageA(dlg, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The focus after each of count presses, the combo box's edit part
    // counted as the combo box.
    std::vector<HWND> presses(int count, UINT modifiers)
    {
        std::vector<HWND> seen;
        for (int i = 0; i < count; i++) {
            nativeTestKeyPress(VK_TAB, modifiers);
            pumpDialog();
            HWND focus = GetFocus();
            seen.push_back(focus && GetParent(focus) == combo ? combo : focus);
        }
        return seen;
    }
    HWND dlg = nullptr, combo = nullptr, check = nullptr, tabs = nullptr, page_one = nullptr,
         page_two = nullptr, on_page_one = nullptr, ok = nullptr, cancel = nullptr;
};

TEST_F(DialogFocusTest, TheEditPartOfAComboBoxStandsForItInTheOrder)
{
    ASSERT_NE(comboEdit(), nullptr);
    EXPECT_EQ(GetNextDlgTabItem(dlg, comboEdit(), FALSE), check);
    EXPECT_EQ(GetNextDlgTabItem(dlg, comboEdit(), TRUE), cancel);
    EXPECT_EQ(GetNextDlgTabItem(dlg, check, TRUE), combo);
}

TEST_F(DialogFocusTest, ATabControlLeadsToItsShownPageAndBothDirectionsMeet)
{
    SetFocus(combo);
    ASSERT_EQ(GetParent(GetFocus()), combo) << "the combo box hands the focus to its edit part";
    const std::vector<HWND> order = {check, tabs, on_page_one, ok, cancel, combo};
    EXPECT_EQ(presses(6, 0), order);
    const std::vector<HWND> back = {cancel, ok, on_page_one, tabs, check, combo};
    EXPECT_EQ(presses(6, NATIVE_TEST_SHIFT), back);
}

TEST_F(DialogFocusTest, AFocusOutsideTheStopsMovesToTheNextStopAfterIt)
{
    // A control without a tab stop: the order goes on from where it stands.
    HWND plain = add(page_one, "Edit", 0, 10, 50, 150, 24);
    EXPECT_EQ(GetNextDlgTabItem(dlg, plain, FALSE), ok);
    EXPECT_EQ(GetNextDlgTabItem(dlg, plain, TRUE), on_page_one);
    // No control given: the first or the last stop.
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, FALSE), combo);
    EXPECT_EQ(GetNextDlgTabItem(dlg, nullptr, TRUE), cancel);
}

} // namespace
