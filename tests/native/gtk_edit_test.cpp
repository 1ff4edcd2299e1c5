// Runs the GTK back end's text field program under Xvfb.
#include "tests/support/xvfb_smoke.h"

TEST(GtkEdit, TypedLatinAndCommittedJapaneseTextReachTheFieldAndTheClipboardUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK text field test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_EDIT_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-edit",
                                "gtk-edit-surface.png");
}
