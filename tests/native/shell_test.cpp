// Shell services of the native layer: re-parenting, the desktop's DPI and
// dark preference as messages, and the program's activation.
#include <cstring>

#include "window_test_support.h"

namespace {

class ShellTest : public HeadlessTest {};

TEST_F(ShellTest, SetParentMovesAChildUnderAnotherWindow)
{
    HWND top = topLevel(0, 0, 300, 200);
    HWND a = child(top, 1, 10, 10, 100, 100);
    HWND b = child(top, 2, 150, 10, 100, 100);
    HWND moved = child(a, 3, 5, 6, 20, 20);
    EXPECT_EQ(SetParent(moved, b), a);
    EXPECT_EQ(GetParent(moved), b);
    EXPECT_TRUE(IsChild(b, moved));
    EXPECT_FALSE(IsChild(a, moved));
    POINT origin = {0, 0};
    MapWindowPoints(moved, b, &origin, 1);
    EXPECT_EQ(origin.x, 5); // the same place in the new parent
    EXPECT_EQ(origin.y, 6);
    // Refused: a window under its own subtree, a top-level window, dead handles.
    EXPECT_EQ(SetParent(b, moved), nullptr);
    EXPECT_EQ(SetParent(top, b), nullptr);
    DestroyWindow(b);
    EXPECT_EQ(SetParent(a, b), nullptr);
}

TEST_F(ShellTest, DesktopChangesAreAnnouncedToTopLevelWindows)
{
    HWND top = topLevel(0, 0, 200, 100);
    HWND inner = child(top, 1, 0, 0, 50, 50);
    nativeTestSetDesktopDark(1);
    nativeTestSetDesktopDark(1); // no change: no second message
    std::vector<RecordedMessage> settings = recordedOf({WM_SETTINGCHANGE});
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].hwnd, top);
    EXPECT_STREQ(reinterpret_cast<const char *>(settings[0].lparam), "ImmersiveColorSet");
    EXPECT_EQ(nativeDesktopPrefersDark(), 1);
    nativeTestSetDesktopDark(0);
    EXPECT_EQ(nativeDesktopPrefersDark(), 0);
    nativeTestChangeDpi(144);
    std::vector<RecordedMessage> dpi = recordedOf({WM_DPICHANGED});
    ASSERT_EQ(dpi.size(), 1u);
    EXPECT_EQ(dpi[0].hwnd, top);
    EXPECT_EQ(LOWORD(dpi[0].wparam), 144);
    EXPECT_EQ(HIWORD(dpi[0].wparam), 144);
    EXPECT_EQ(nativeDisplayDpi(), 144);
    nativeTestChangeDpi(96);
    (void)inner;
}

TEST_F(ShellTest, ActivationOfTheProgramIsAnnounced)
{
    HWND a = topLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = topLevel(50, 50, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetActiveWindow(nullptr);
    recordedMessages().clear();
    SetActiveWindow(a);
    SetActiveWindow(b); // between our own windows: no announcement
    SetActiveWindow(nullptr);
    std::vector<RecordedMessage> app = recordedOf({WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 4u); // active to both windows, then inactive to both
    EXPECT_EQ(app[0].wparam, WPARAM(TRUE));
    EXPECT_EQ(app[2].wparam, WPARAM(FALSE));
}

TEST_F(ShellTest, CopiedDataReachesTheWindowProcedure)
{
    HWND top = topLevel(0, 0, 100, 100);
    char text[] = "\"/a b.wav\"";
    COPYDATASTRUCT data{1000, DWORD(sizeof(text)), text};
    SendMessageA(top, WM_COPYDATA, 0, LPARAM(&data));
    std::vector<RecordedMessage> copied = recordedOf({WM_COPYDATA});
    ASSERT_EQ(copied.size(), 1u);
    const COPYDATASTRUCT *got = reinterpret_cast<const COPYDATASTRUCT *>(copied[0].lparam);
    EXPECT_EQ(got->dwData, 1000u);
    EXPECT_STREQ(static_cast<const char *>(got->lpData), text);
}

} // namespace
