// Runs the dialogs' transiency smoke program under Xvfb: message boxes, the
// print and page-setup dialogs and the GTK choosers each stand over the
// frame they hold off, so that a click on the frame cannot bury them.
#include "tests/support/xvfb_smoke.h"

TEST(GtkDialogs, EveryDialogIsTransientForTheFrameUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK dialogs test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_TRANSIENT_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-transient.png", "1280x1024x24");
}
