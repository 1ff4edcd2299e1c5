// Runs the editor's GTK smoke program under Xvfb: `orvane file.wav` shows
// its window, and a click on the menu bar opens the File menu. The
// pictures stay in the build folder (editor-gtk/).
#include "tests/support/xvfb_smoke.h"

TEST(EditorOnGtk, AFileOpensInAWindowWhoseFileMenuOpensUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    if (!xvfb_smoke::onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed: the menu cannot be clicked";
    std::string folder = std::string(AX_BUILD_DIR) + "/editor-gtk";
    xvfb_smoke::runSmokeProgram(AX_EDITOR_GTK_SMOKE_PROGRAM, folder, "editor-gtk-window.png", "1280x1024x24");
    struct stat info;
    EXPECT_EQ(stat((folder + "/editor-gtk-file-menu.png").c_str(), &info), 0);
}

// The amplify dialog under Xvfb: pictured, typed into by xdotool, OK
// clicked, and the window pictured again with the region at half level.
// The pictures stay in the build folder (editor-edit-gtk/).
TEST(EditorOnGtk, TheAmplifyDialogTakesTypedPercentAndOkUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK smoke test cannot run";
    if (!xvfb_smoke::onPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed: the dialog cannot be typed into";
    std::string folder = std::string(AX_BUILD_DIR) + "/editor-edit-gtk";
    xvfb_smoke::runSmokeProgram(AX_EDITOR_EDIT_SMOKE_PROGRAM, folder, "editor-edit-amplified.png",
                                "1280x1024x24");
    struct stat info;
    EXPECT_EQ(stat((folder + "/editor-edit-amplify-dialog.png").c_str(), &info), 0);
}
