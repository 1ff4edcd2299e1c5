// Runs the GTK back end's menu programs under Xvfb, without and with a
// window manager.
#include "tests/support/xvfb_smoke.h"

// GTEST_SKIP leaves the test at once, so the program is started only where xvfb-run is on the
// path.
TEST(GtkBackend, AClickOpensAPullDownAndTheKeyboardChoosesUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK menu test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_MENU_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-menu",
                                "gtk-menu-screen.png");
}

// Needs openbox as well as xvfb-run, and skips if either is absent. Its folder and screenshot name
// differ from the test above, so neither run overwrites the other's picture.
TEST(GtkBackend, MenusTakeThePointerWhereTheWindowManagerPutTheirWindowsUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run") || !xvfb_smoke::onPath("openbox"))
        GTEST_SKIP() << "xvfb-run or openbox is not installed: the window manager's menu test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_MENU_WM_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-menu-wm",
                                "gtk-menu-wm-screen.png");
}
