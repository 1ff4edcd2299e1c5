// Runs the GTK file chooser's smoke program under Xvfb: the chooser opens,
// is photographed and is cancelled with Escape.
#include "tests/support/xvfb_smoke.h"

TEST(GtkFileChooser, OpensOverItsOwnerAndEscapeCancelsItUnderXvfb)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the GTK chooser test cannot run";
    // The chooser needs more room than the other smoke programs' screen.
    std::string folder = std::string(AX_BUILD_DIR) + "/gtk-smoke";
    mkdir(folder.c_str(), 0700);
    std::string screen = folder + "/gtk-file-chooser.png";
    unlink(screen.c_str());
    std::vector<std::string> args = {
        "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", AX_GTK_FILE_CHOOSER_SMOKE_PROGRAM, folder};
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char *> env = xvfb_smoke::environmentForDisplay();
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, "xvfb-run", nullptr, nullptr, argv.data(), env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat info;
    ASSERT_EQ(stat(screen.c_str(), &info), 0);
    EXPECT_GT(info.st_size, 100);
}
