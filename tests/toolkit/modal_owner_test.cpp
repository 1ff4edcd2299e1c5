// A dialog stands over the window that was active when it came up (on a
// desktop, a click on that window then cannot bury it), and only while it
// is up; the window under it may close meanwhile without taking the dialog
// along.
#include "toolkit_test_support.h"

namespace {

struct Seen {
    AxComponent *modal = nullptr;
    AxComponent *close_first = nullptr; // destroyed while the loop runs
    HWND owner_while_up = nullptr;
    bool alive_after_close = false;
    int calls = 0;
};

int noteOwnerAndClose(HWND, int, void *data)
{
    Seen *seen = static_cast<Seen *>(data);
    if (seen->calls++ > 0) return 0;
    HWND modal = axGetWindowHandleWin(seen->modal);
    seen->owner_while_up = GetWindow(modal, GW_OWNER);
    if (seen->close_first) {
        axDestroyComponent(seen->close_first, 0);
        seen->close_first = nullptr;
        seen->alive_after_close = IsWindow(modal) && IsWindowVisible(modal);
    }
    axPopdownWindow(seen->modal);
    return 1;
}

class ModalOwnerTest : public ToolkitTest {
protected:
    AxComponent *shownFrame(const char *name)
    {
        AxComponent *frame = axCreateFrame(name, nullptr);
        axPopupWindow(frame);
        nativeTestPumpUntilIdle();
        return frame;
    }
};

TEST_F(ModalOwnerTest, AModalFrameStandsOverTheActiveWindowWhileItIsUp)
{
    AxComponent *main = shownFrame("main");
    HWND main_window = axGetWindowHandleWin(main);
    ASSERT_EQ(GetActiveWindow(), main_window);

    Seen seen;
    seen.modal = axCreateFrame("modal", "ePopupStyle", 1, nullptr);
    nativeTestSetResponder(noteOwnerAndClose, &seen);
    for (int round = 0; round < 2; round++) { // shown for the first time, then again
        SCOPED_TRACE(round);
        seen.calls = 0;
        seen.owner_while_up = nullptr;
        axPopupWindow(seen.modal);
        EXPECT_EQ(seen.owner_while_up, main_window);
        EXPECT_EQ(GetWindow(axGetWindowHandleWin(seen.modal), GW_OWNER), nullptr);
    }
    nativeTestSetResponder(nullptr, nullptr);
}

// The filter dialog of a wave window that is closed under it: the dialog
// stays, answers, and comes up again over the next window.
TEST_F(ModalOwnerTest, TheWindowUnderAModalFrameClosesWithoutTakingItAlong)
{
    AxComponent *next = shownFrame("next");
    AxComponent *closing = shownFrame("closing");
    ASSERT_EQ(GetActiveWindow(), axGetWindowHandleWin(closing));

    Seen seen;
    seen.modal = axCreateFrame("modal", "ePopupStyle", 1, nullptr);
    HWND modal = axGetWindowHandleWin(seen.modal);
    seen.close_first = closing;
    nativeTestSetResponder(noteOwnerAndClose, &seen);
    axPopupWindow(seen.modal);
    EXPECT_TRUE(seen.alive_after_close) << "the dialog went with the window under it";
    ASSERT_TRUE(IsWindow(modal));
    EXPECT_EQ(axGetWindowHandleWin(seen.modal), modal);

    SetActiveWindow(axGetWindowHandleWin(next));
    seen.calls = 0;
    axPopupWindow(seen.modal);
    EXPECT_EQ(seen.owner_while_up, axGetWindowHandleWin(next));
    nativeTestSetResponder(nullptr, nullptr);
    EXPECT_TRUE(IsWindowEnabled(axGetWindowHandleWin(next))) << "the modal state ended";
}

// A modeless dialog stands over its window too while it is up, and a plain
// frame (a document's window) stands on its own.
TEST_F(ModalOwnerTest, AModelessDialogStandsOverTheActiveWindowAndAPlainFrameDoesNot)
{
    AxComponent *main = shownFrame("main");
    HWND main_window = axGetWindowHandleWin(main);
    AxComponent *dialog = axCreateFrame("dialog", "eWindowType", 1, nullptr);
    AxComponent *plain = axCreateFrame("plain", nullptr);
    HWND dialog_window = axGetWindowHandleWin(dialog);

    axPopupWindow(plain);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(GetWindow(axGetWindowHandleWin(plain), GW_OWNER), nullptr);

    SetActiveWindow(main_window);
    axPopupWindow(dialog);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(GetWindow(dialog_window, GW_OWNER), main_window);
    axPopdownWindow(dialog);
    EXPECT_EQ(GetWindow(dialog_window, GW_OWNER), nullptr);

    SetActiveWindow(main_window);
    axPopupWindow(dialog);
    nativeTestPumpUntilIdle();
    axDestroyComponent(main, 0);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(IsWindow(dialog_window) && IsWindowVisible(dialog_window))
        << "the dialog went with the window under it";
    EXPECT_EQ(GetWindow(dialog_window, GW_OWNER), nullptr);
}

} // namespace
