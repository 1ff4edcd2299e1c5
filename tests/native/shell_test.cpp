// Shell services of the native layer: re-parenting, the desktop's DPI and
// dark preference as messages, and the program's activation.
#include <cstring>

#include "native/shell/shell_internal.h"
#include "window_test_support.h"

namespace {

// Drives the shell functions on a headless window tree and checks return values, recorded window
// messages and the resulting window state. The fixture adds nothing to HeadlessTest, whose helpers
// make the windows and record what they receive. The message tests act first, then filter the
// record by message type with recordedOf and look at count, receiver and parameters. The theme
// test needs no window, so it is a plain table of inputs and answers.
class ShellTest : public HeadlessTest {};

TEST_F(ShellTest, SetParentMovesAChildUnderAnotherWindow)
{
    HWND top = topLevel(0, 0, 300, 200);
    HWND a = child(top, 1, 10, 10, 100, 100);
    HWND b = child(top, 2, 150, 10, 100, 100);
    HWND moved = child(a, 3, 5, 6, 20, 20);
    // Success returns the previous parent, so nullptr can stand for a refusal below.
    EXPECT_EQ(SetParent(moved, b), a);
    EXPECT_EQ(GetParent(moved), b);
    EXPECT_TRUE(IsChild(b, moved));
    EXPECT_FALSE(IsChild(a, moved));
    POINT origin = {0, 0};
    // Only the offset inside the parent is kept: a and b lie 140 pixels apart, so the child moves
    // on the screen while its position stays 5, 6.
    MapWindowPoints(moved, b, &origin, 1);
    EXPECT_EQ(origin.x, 5); // the same place in the new parent
    EXPECT_EQ(origin.y, 6);
    // Refused: a window under its own subtree, a top-level window, dead handles.
    EXPECT_EQ(SetParent(b, moved), nullptr);
    EXPECT_EQ(SetParent(top, b), nullptr);
    // Destroying b takes its child moved along, but a is only a sibling and stays alive. The
    // refusal that follows is therefore due to the dead new parent.
    DestroyWindow(b);
    EXPECT_EQ(SetParent(a, b), nullptr);
}

TEST_F(ShellTest, DesktopChangesAreAnnouncedToTopLevelWindows)
{
    HWND top = topLevel(0, 0, 200, 100);
    HWND inner = child(top, 1, 0, 0, 50, 50);
    // One message for two calls also needs the preference to be off when the test starts.
    nativeTestSetDesktopDark(1);
    nativeTestSetDesktopDark(1); // no change: no second message
    std::vector<RecordedMessage> settings = recordedOf({WM_SETTINGCHANGE});
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].hwnd, top);
    // The text is read through lparam after the send has returned, so the string must outlive the
    // message.
    EXPECT_STREQ(reinterpret_cast<const char *>(settings[0].lparam), "ImmersiveColorSet");
    EXPECT_EQ(nativeDesktopPrefersDark(), 1);
    nativeTestSetDesktopDark(0);
    EXPECT_EQ(nativeDesktopPrefersDark(), 0);
    nativeTestChangeDpi(144);
    std::vector<RecordedMessage> dpi = recordedOf({WM_DPICHANGED});
    ASSERT_EQ(dpi.size(), 1u);
    EXPECT_EQ(dpi[0].hwnd, top);
    // The low word holds the horizontal DPI and the high word the vertical one; both must carry
    // the new value.
    EXPECT_EQ(LOWORD(dpi[0].wparam), 144);
    EXPECT_EQ(HIWORD(dpi[0].wparam), 144);
    EXPECT_EQ(nativeDisplayDpi(), 144);
    nativeTestChangeDpi(96);
    (void)inner;
}

TEST(DesktopTheme, DarkWhenTheDesktopOrAForcedThemeAsksForIt)
{
    // A forced name that is not empty decides alone. Otherwise the preference or a desktop name
    // ending in "dark" is enough, in either case of letters, as "Yaru-DARK" shows. Both names may
    // be nullptr.
    struct Case {
        int prefer_dark;
        const char *forced; // GTK_THEME
        const char *desktop;
        int dark;
    };
    const Case cases[] = {
        {0, nullptr, "Adwaita", 0},
        {1, nullptr, "Adwaita", 1},
        {0, nullptr, "Adwaita-dark", 1},
        {0, nullptr, "Yaru-DARK", 1},
        {0, nullptr, nullptr, 0},
        {0, "", "Adwaita-dark", 1},        // an empty variable forces nothing
        {0, "Adwaita:dark", "Adwaita", 1}, // the variant after the colon
        {0, "Adwaita-dark", "Adwaita", 1},
        {1, "Adwaita", "Adwaita", 0},      // a forced light theme wins over the preference
        {0, "Adwaita", "Adwaita-dark", 0}, // and over the desktop's theme
        {0, "Darkly", "Adwaita", 0},       // "dark" only at the end counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(nativeShellThemeIsDark(c.prefer_dark, c.forced, c.desktop), c.dark)
            << c.prefer_dark << " " << (c.forced ? c.forced : "(none)") << " "
            << (c.desktop ? c.desktop : "(none)");
}

TEST_F(ShellTest, ActivationOfTheProgramIsAnnounced)
{
    HWND a = topLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = topLevel(50, 50, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Starts with no active window and an empty record, so activation caused by creating the
    // windows is not counted.
    SetActiveWindow(nullptr);
    recordedMessages().clear();
    SetActiveWindow(a);
    SetActiveWindow(b); // between our own windows: no announcement
    SetActiveWindow(nullptr);
    std::vector<RecordedMessage> app = recordedOf({WM_ACTIVATEAPP});
    ASSERT_EQ(app.size(), 4u); // active to both windows, then inactive to both
    // The messages come in pairs, one for each window: 0 and 1 belong to the activation, 2 and 3
    // to the deactivation.
    EXPECT_EQ(app[0].wparam, WPARAM(TRUE));
    EXPECT_EQ(app[2].wparam, WPARAM(FALSE));
}

TEST_F(ShellTest, CopiedDataReachesTheWindowProcedure)
{
    HWND top = topLevel(0, 0, 100, 100);
    char text[] = "\"/a b.wav\"";
    // The size counts the terminator, 11 bytes for 10 characters, because the text is compared as
    // a C string afterwards.
    COPYDATASTRUCT data{1000, DWORD(sizeof(text)), text};
    SendMessageA(top, WM_COPYDATA, 0, LPARAM(&data));
    std::vector<RecordedMessage> copied = recordedOf({WM_COPYDATA});
    ASSERT_EQ(copied.size(), 1u);
    const COPYDATASTRUCT *got = reinterpret_cast<const COPYDATASTRUCT *>(copied[0].lparam);
    EXPECT_EQ(got->dwData, 1000u);
    EXPECT_STREQ(static_cast<const char *>(got->lpData), text);
}

TEST_F(ShellTest, DroppedFilesGoToTheNearestWindowThatAcceptsThem)
{
    HWND top = topLevel(0, 0, 300, 200);
    HWND inner = child(top, 1, 20, 30, 100, 100);
    const char *names[] = {"/tmp/a b.wav", "/tmp/\xC3\xB1.wav"};
    EXPECT_EQ(nativeTestDropFiles(inner, 5, 6, 2, names), 0); // nobody accepts files
    DragAcceptFiles(top, TRUE);
    EXPECT_EQ(nativeTestDropFiles(inner, 5, 6, 2, names), 1);
    nativeTestPumpUntilIdle();
    std::vector<RecordedMessage> drops = recordedOf({WM_DROPFILES});
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].hwnd, top);
    HDROP drop = reinterpret_cast<HDROP>(drops[0].wparam);
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    // A null buffer asks for the length without the terminator; index 0xFFFFFFFF above asks for
    // the number of files.
    EXPECT_EQ(DragQueryFileA(drop, 0, nullptr, 0), 12u);
    char small[5];
    // Five bytes hold four characters and the terminator, and the result counts only the
    // characters copied.
    EXPECT_EQ(DragQueryFileA(drop, 0, small, sizeof(small)), 4u);
    EXPECT_STREQ(small, "/tmp");
    char name[64];
    EXPECT_EQ(DragQueryFileA(drop, 1, name, sizeof(name)), 11u);
    EXPECT_STREQ(name, "/tmp/\xC3\xB1.wav");
    POINT point;
    EXPECT_TRUE(DragQueryPoint(drop, &point));
    // The drop is given in inner's client coordinates but reported in those of top, which receives
    // it. Without a border on inner, 5, 6 becomes 25, 36.
    POINT expected = {5, 6};
    MapWindowPoints(inner, top, &expected, 1);
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    DragFinish(drop);
    // A finished drop is no longer a drop.
    EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0), 0u);
    DragFinish(drop);
}

} // namespace
