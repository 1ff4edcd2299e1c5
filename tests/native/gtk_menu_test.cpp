// Runs the GTK back end's menu program under Xvfb.
#include "tests/support/xvfb_smoke.h"

TEST(GtkBackend, AClickOpensAPullDownAndTheKeyboardChoosesUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK menu test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_MENU_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-menu",
                                "gtk-menu-screen.png");
}
