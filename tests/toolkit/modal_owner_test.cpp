// A modal frame stands over the window that was active when it came up (on
// a desktop, a click on that window then cannot bury it), and only while
// its loop runs.
#include "toolkit_test_support.h"

namespace {

struct Seen {
    AxComponent *modal = nullptr;
    HWND owner_while_up = nullptr;
    int calls = 0;
};

int noteOwnerAndClose(HWND, int, void *data)
{
    Seen *seen = static_cast<Seen *>(data);
    if (seen->calls++ > 0) return 0;
    seen->owner_while_up = GetWindow(axGetWindowHandleWin(seen->modal), GW_OWNER);
    axPopdownWindow(seen->modal);
    return 1;
}

using ModalOwnerTest = ToolkitTest;

TEST_F(ModalOwnerTest, AModalFrameStandsOverTheActiveWindowWhileItIsUp)
{
    AxComponent *main = axCreateFrame("main", nullptr);
    axPopupWindow(main);
    nativeTestPumpUntilIdle();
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

} // namespace
