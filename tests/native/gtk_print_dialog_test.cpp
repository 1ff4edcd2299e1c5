// Runs the print dialog's smoke program under Xvfb: the dialog opens over
// its owner, is photographed and is cancelled with its Cancel button.
#include "tests/support/xvfb_smoke.h"

TEST(GtkPrintDialog, OpensOverItsOwnerAndCancelsUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK print dialog test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_PRINT_DIALOG_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-print-dialog.png", "1024x768x24");
}
