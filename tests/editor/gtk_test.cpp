// Runs the editor's GTK smoke program under Xvfb: `orvane file.wav` shows
// its window, and a click on the menu bar opens the File menu. The
// pictures stay in the build folder (editor-gtk/).
#include <fcntl.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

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

namespace {

struct GeometryScreen {
    const char *size;  // as Xvfb takes it
    const char *scale; // GDK_SCALE
    const char *lang;
    const char *name;
};

// A display number that no X server of this machine uses now.
int freeDisplay(int after)
{
    for (int n = after + 1; n < 1000; n++) {
        struct stat info;
        if (stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &info) != 0 &&
            stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &info) != 0)
            return n;
    }
    return -1;
}

// Starts the program for one screen on a display of its own, its output
// in the screen's log; -1 when it cannot start.
pid_t startGeometryProgram(const std::string &folder, const GeometryScreen &screen, int display)
{
    const std::string home = folder + "/" + screen.name;
    mkdir(home.c_str(), 0700);
    const std::string log = folder + "/" + screen.name + ".log";
    std::vector<std::string> args = {"xvfb-run",
                                     "-n",
                                     std::to_string(display),
                                     "-s",
                                     std::string("-screen 0 ") + screen.size,
                                     AX_EDITOR_GEOMETRY_SMOKE_PROGRAM,
                                     home,
                                     screen.name};
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> extra = {std::string("GDK_SCALE=") + screen.scale,
                                      std::string("LANG=") + screen.lang, "LC_ALL=", "LANGUAGE="};
    std::vector<char *> env;
    for (char **entry = environ; *entry; entry++) {
        const std::string e = *entry;
        bool replaced = e.rfind("AX_NATIVE_BACKEND=", 0) == 0 || e.rfind("DISPLAY=", 0) == 0;
        for (const std::string &x : extra)
            replaced = replaced || e.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(*entry);
    }
    for (std::string &x : extra) env.push_back(x.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xvfb-run", &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The FAULT lines of the screen's log, or why the program failed.
std::vector<std::string> geometryFaults(const std::string &folder, const GeometryScreen &screen, int status)
{
    const std::string log = folder + "/" + screen.name + ".log";
    std::vector<std::string> faults;
    std::ifstream in(log);
    std::string line;
    bool finished = false;
    while (std::getline(in, line)) {
        if (line.rfind("FAULT ", 0) == 0) faults.push_back(line.substr(6));
        if (line.find(" faults") != std::string::npos) finished = true;
    }
    if (!finished || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && faults.empty()))
        faults.push_back(std::string(screen.name) + " ended with status " + std::to_string(status) +
                         ", see " + log);
    return faults;
}

} // namespace

// Every dialog on the GTK back end under Xvfb with openbox, on a large and
// a small screen, at scale 1 and 2, in English and Japanese: the program
// opens each dialog, clicks its tab pages to and back, and checks the
// geometry the X server shows (see editor_geometry_smoke.cpp). The screens
// run four at a time, each on an X server of its own. Their logs and
// pictures stay in the build folder (editor-geometry-gtk/).
TEST(EditorGeometryOnGtk, EveryDialogFitsTheScreenWithEveryRowOnEveryPage)
{
    if (!xvfb_smoke::onPath("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed: the dialogs cannot be looked at on GTK";
    if (!xvfb_smoke::onPath("openbox"))
        printf("openbox is not installed: the dialogs are looked at without a window manager\n");
    const std::string folder = std::string(AX_BUILD_DIR) + "/editor-geometry-gtk";
    mkdir(folder.c_str(), 0700);
    const GeometryScreen screens[] = {
        {"1680x1050x24", "1", "C.UTF-8", "1680x1050-1-en"},
        {"1680x1050x24", "1", "ja_JP.UTF-8", "1680x1050-1-ja"},
        {"1680x1050x24", "2", "C.UTF-8", "1680x1050-2-en"},
        {"1680x1050x24", "2", "ja_JP.UTF-8", "1680x1050-2-ja"},
        {"1024x768x24", "1", "C.UTF-8", "1024x768-1-en"},
        {"1024x768x24", "1", "ja_JP.UTF-8", "1024x768-1-ja"},
        {"1024x768x24", "2", "C.UTF-8", "1024x768-2-en"},
        {"1024x768x24", "2", "ja_JP.UTF-8", "1024x768-2-ja"},
    };
    const size_t kAtOnce = 4;
    for (size_t first = 0; first < std::size(screens); first += kAtOnce) {
        std::vector<pid_t> running;
        int display = 100 + int(getpid() % 500);
        for (size_t i = first; i < first + kAtOnce && i < std::size(screens); i++) {
            display = freeDisplay(display);
            running.push_back(startGeometryProgram(folder, screens[i], display));
            // xvfb-run has taken the number once its server runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        for (size_t k = 0; k < running.size(); k++) {
            int status = -1;
            if (running[k] > 0) waitpid(running[k], &status, 0);
            for (const std::string &fault : geometryFaults(folder, screens[first + k], status))
                ADD_FAILURE() << fault;
        }
    }
}
