// Runs the serving smoke program under Xvfb: a worker's reports posted
// while the GTK file chooser runs its own loop are handled meanwhile.
#include "tests/support/xvfb_smoke.h"

TEST(GtkDialogServing, AWorkersReportsAreHandledWhileTheFileChooserIsUpUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK chooser test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_DIALOG_SERVING_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-dialog-serving.png", "1280x1024x24");
}
