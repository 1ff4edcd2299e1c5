// Runs the GTK file chooser's smoke program under Xvfb: the chooser opens,
// is photographed and is cancelled with Escape.
#include "tests/support/xvfb_smoke.h"

TEST(GtkFileChooser, OpensOverItsOwnerAndEscapeCancelsItUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK chooser test cannot run";
    // The chooser needs more room than the other smoke programs' screen.
    xvfb_smoke::runSmokeProgram(AX_GTK_FILE_CHOOSER_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-file-chooser.png", "1280x1024x24");
}

// Under a forced GDK_SCALE the layer draws its windows at that scale while
// GTK stays at scale 1: the chooser's text still takes the windows' size.
TEST(GtkFileChooser, FollowsAForcedScaleUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK chooser test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_FILE_CHOOSER_SMOKE_PROGRAM, std::string(AX_BUILD_DIR) + "/gtk-smoke",
                                "gtk-file-chooser.png", "1680x1050x24", {"GDK_SCALE=2"});
}

// A program that chose Japanese before the layer started gets the
// chooser's buttons in Japanese, in GTK's own words.
TEST(GtkFileChooser, ButtonsFollowTheProgramsLanguageUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK chooser test cannot run";
    xvfb_smoke::runSmokeProgram(AX_GTK_CHOOSER_LANGUAGE_SMOKE_PROGRAM,
                                std::string(AX_BUILD_DIR) + "/gtk-smoke", "gtk-chooser-language.png",
                                "1280x1024x24");
}
