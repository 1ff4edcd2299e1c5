// Runs the GTK back end's smoke program under Xvfb.
#include "tests/support/xvfb_smoke.h"

TEST(GtkBackend, FrameWithChildTakesASyntheticClickAndShowsOnTheScreenUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-smoke-screen.png");
}

TEST(GtkBackend, AForcedDarkThemeAndADoubledScaleReachTheControlsUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_DESKTOP_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-desktop",
                                "gtk-desktop-screen.png", "800x600x24",
                                {"GTK_THEME=Adwaita:dark", "GDK_SCALE=2"});
}

// A window raised on the X server without the program being told (as a
// window manager raises one on a title-bar click) takes the clicks over
// it; WindowFromPoint follows the stacking the window manager publishes.
TEST(GtkBackend, ClicksReachTheWindowTheServerStacksOnTopUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK stacking test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_STACKING_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-stacking",
                                "gtk-stacking-screen.png");
}
