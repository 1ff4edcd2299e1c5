// Runs the toolkit's GTK smoke program under Xvfb.
#include "tests/support/xvfb_smoke.h"

// Two tests hand runSmokeProgram a separately built program, an output folder under the build
// directory and the name of the program's screenshot; where xvfb-run is not on the path, they are
// skipped and do not fail.
TEST(ToolkitOnGtk, FrameWithALaidOutChildIsResizedAndClickedUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    xvfb_smoke::runSmokeProgram(AX_TOOLKIT_GTK_SMOKE_PROGRAM,
                                std::string(AX_BUILD_DIR) + "/toolkit-gtk-smoke", "toolkit-gtk-smoke.png");
}

TEST(ToolkitOnGtk, CanvasScenesOnScreenMatchTheHeadlessPicturesUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK pixel test cannot run";
    xvfb_smoke::runSmokeProgram(AX_TOOLKIT_GTK_PIXELS_PROGRAM,
                                std::string(AX_BUILD_DIR) + "/toolkit-gtk-pixels", "toolkit-gtk-pixels.png");
}
