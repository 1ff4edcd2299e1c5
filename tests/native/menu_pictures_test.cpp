// An open pull-down (check and radio marks, a greyed entry, a separator, a
// cascade arrow, shortcut texts) drawn headless in the light and the dark
// theme and compared with stored pictures: exactly, except where
// anti-aliased text may shift an edge pixel a little.
//
// With AX_WRITE_MENU_FIXTURES set to a folder the test writes the pictures
// there instead (tools/fixtures/native_menus.sh).
#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "window_test_support.h"

namespace {

using test_png::channelDistance;
using test_png::Picture;
using test_png::readPng;

// EnumWindows runs this once per top-level window, and "#32768" is the system's window class for
// menus. Returning TRUE keeps the enumeration going, so with several popups open the last one
// visited is kept. The caller starts with a null handle, which then still means that no popup was
// found.
BOOL findPopup(HWND hwnd, LPARAM found)
{
    char name[16] = "";
    if (GetClassNameA(hwnd, name, int(sizeof name)) > 0 && std::string(name) == "#32768")
        *reinterpret_cast<HWND *>(found) = hwnd;
    return TRUE;
}

struct Shot {
    std::string popup_path;
    std::string frame_path;
    HWND frame;
    // Set once both pictures are written, so a further wait does not save them again. A failed
    // attempt leaves it false, and the test stops on that.
    bool saved;
};

// Saves the open pull-down (and the frame with its bar beside it), then
// closes the menu.
int saveResponder(HWND, int depth, void *data)
{
    Shot *shot = static_cast<Shot *>(data);
    // Waits at depth 0 save nothing and press no key, so pumping before the menu opens does not
    // spend the shot.
    if (depth == 0) return 0;
    if (!shot->saved) {
        HWND popup = nullptr;
        EnumWindows(findPopup, reinterpret_cast<LPARAM>(&popup));
        shot->saved = popup && nativeTestSaveWindowPng(popup, shot->popup_path.c_str()) == 1 &&
                      nativeTestSaveWindowPng(shot->frame, shot->frame_path.c_str()) == 1;
    }
    // Pressed even when saving failed: the menu loop then ends and the test reports the failure
    // instead of hanging.
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

class MenuPicturesTest : public HeadlessTest {
protected:
    void TearDown() override
    {
        // The theme outlasts the window and the test's loop ends on the dark one. TearDown also
        // runs after a failed ASSERT, so later tests start light.
        nativeSetControlTheme(0);
        HeadlessTest::TearDown();
    }
};

TEST_F(MenuPicturesTest, AnOpenPullDownMatchesItsStoredPictures)
{
    HWND frame = topLevel(40, 40, 360, 220, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 20, "&One");
    AppendMenuA(file, MF_STRING, 10, "&Open...\tCtrl+O");
    AppendMenuA(file, MF_STRING | MF_CHECKED, 11, "&Wrap lines");
    AppendMenuA(file, MF_STRING | MF_GRAYED, 12, "&Print\tCtrl+P");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING, 13, "&Low");
    AppendMenuA(file, MF_STRING, 14, "&High");
    // Entries 13 to 14 form the group and 14 gets the mark, which puts a radio bullet beside the
    // ordinary check mark of entry 11.
    CheckMenuRadioItem(file, 13, 14, 14, MF_BYCOMMAND);
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_STRING, 30, "&Help");
    ASSERT_TRUE(SetMenu(frame, bar));
    SetActiveWindow(frame);
    nativeTestPumpUntilIdle();

    const char *write_to = getenv("AX_WRITE_MENU_FIXTURES");
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    std::string scratch = ::testing::TempDir() + "menu-" + std::to_string(getpid()) + ".png";
    Picture drawn[2];
    for (int dark = 0; dark < 2; dark++) {
        const char *name = dark ? "menu-dark.png" : "menu-light.png";
        SCOPED_TRACE(name);
        nativeSetControlTheme(dark);
        nativeTestPumpUntilIdle();
        bool writing = write_to && *write_to;
        Shot shot{writing ? std::string(write_to) + "/" + name : scratch,
                  std::string(AX_BUILD_DIR) + "/menu-frame-" + (dark ? "dark" : "light") + ".png", frame,
                  false};
        // Must be in place before Alt+F, because the pictures are taken while the open menu waits
        // for input.
        nativeTestSetResponder(saveResponder, &shot);
        nativeTestKeyPress('F', NATIVE_TEST_ALT);
        nativeTestPumpUntilIdle();
        ASSERT_TRUE(shot.saved);
        drawn[dark] = readPng(shot.popup_path);
        if (writing) continue;
        Picture stored = readPng(std::string(AX_FIXTURE_DIR) + "/native/menus/" + name);
        // An empty stored picture has to stop the test here; the loop below would otherwise
        // compare no pixels and pass.
        ASSERT_GT(stored.width, 0);
        ASSERT_EQ(drawn[dark].width, stored.width);
        ASSERT_EQ(drawn[dark].height, stored.height);
        int differing = 0, far = 0;
        for (size_t i = 0; i < stored.pixels.size(); i++) {
            int distance = channelDistance(drawn[dark].pixels[i], stored.pixels[i]);
            differing += distance > 0;
            far += distance > 96;
        }
        // Two limits work together: for 30000 pixels, up to 300 may differ at all, but at most 30
        // of them by more than 96.
        EXPECT_LE(differing, int(stored.pixels.size() / 100));
        EXPECT_LE(far, int(stored.pixels.size() / 1000));
    }
    unlink(scratch.c_str());
    // The themes are told apart.
    ASSERT_EQ(drawn[0].pixels.size(), drawn[1].pixels.size());
    int changed = 0;
    for (size_t i = 0; i < drawn[0].pixels.size(); i++)
        changed += channelDistance(drawn[0].pixels[i], drawn[1].pixels[i]) > 96;
    EXPECT_GT(changed, int(drawn[0].pixels.size() / 2));
}

} // namespace
