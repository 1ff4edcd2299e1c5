// The editor on the GTK back end, run under Xvfb by the editor's tests:
// started as main starts it with one sound file, its window is shown and
// saved as a picture; xdotool then clicks the menu bar's first entry and
// the File menu must open (it is saved as a second picture and closed).
// The window picture must show the waveform (black ink below the menus).
// Argument: the folder for the pictures, which also serves as the home.
// Exit status 0 on success.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/window/startup.h"
#include "app/window/window_rec.h"
#include "base/debug.h"
#include "native/menu/menu.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

extern char **environ;

namespace {

std::string g_folder;
bool g_menu_seen = false;
long g_wave_ink = 0;

std::string writeWav(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    const int rate = 8000, n = 8000;
    auto u32 = [file](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        fwrite(b, 1, 4, file);
    };
    auto u16 = [file](uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        fwrite(b, 1, 2, file);
    };
    fwrite("RIFF", 1, 4, file);
    u32(36 + n * 2);
    fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, file);
    u32(n * 2);
    for (int i = 0; i < n; i++) u16(static_cast<uint16_t>(static_cast<int16_t>((i % 80) * 400 - 16000)));
    fclose(file);
    return path;
}

bool savePicture(HWND hwnd, const std::string &name)
{
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    // Only what lies on the screen can be read back.
    rect.left = std::max(0L, long(rect.left));
    rect.top = std::max(0L, long(rect.top));
    rect.right = std::min(long(DisplayWidth(display, 0)), long(rect.right));
    rect.bottom = std::min(long(DisplayHeight(display, 0)), long(rect.bottom));
    printf("window at %ld,%ld size %ldx%ld\n", long(rect.left), long(rect.top), long(rect.right - rect.left),
           long(rect.bottom - rect.top));
    std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
    XCloseDisplay(display);
    // The waveform's ink (black on the white wave background) in the lower
    // half of the window, below the menus and the overview strip.
    const long width = rect.right - rect.left, height = rect.bottom - rect.top;
    g_wave_ink = 0;
    for (long y = height / 2; y < height; y++)
        for (long x = 0; x < width; x++)
            if (size_t(y * width + x) < pixels.size() && (pixels[size_t(y * width + x)] & 0xFFFFFF) == 0)
                g_wave_ink++;
    return gtk_screen::writePng(pixels, width, height, g_folder + "/" + name);
}

BOOL findMenuPopup(HWND hwnd, LPARAM found)
{
    char name[32] = "";
    GetClassNameA(hwnd, name, sizeof(name));
    if (strcmp(name, "#32768") == 0 && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND *>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the menu's own loop: once the pull-down has been up for a
// moment, a picture of the screen around it, then the menu closes.
void watchMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND popup = nullptr;
    EnumWindows(findMenuPopup, reinterpret_cast<LPARAM>(&popup));
    if (!popup || g_menu_seen) return;
    // A few ticks for the pull-down to be painted on the screen.
    static int ticks_shown = 0;
    if (++ticks_shown < 4) return;
    g_menu_seen = true;
    Display *display = XOpenDisplay(nullptr);
    if (display) {
        RECT rect{0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)};
        std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
        XCloseDisplay(display);
        gtk_screen::writePng(pixels, rect.right, rect.bottom, g_folder + "/editor-gtk-file-menu.png");
    }
    EndMenu();
}

pid_t spawn(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

template <typename Done> bool pumpUntil(AxTopLevel *top, Done done, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (axProcessPendingEvent(top)) {
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    g_folder = argc > 1 ? argv[1] : ".";
    std::string home = g_folder + "/home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    std::string file = writeWav(g_folder + "/tone.wav");
    std::vector<std::string> args = {"orvane", file};
    std::vector<char *> editor_argv;
    for (std::string &arg : args) editor_argv.push_back(arg.data());
    editor_argv.push_back(nullptr);
    int editor_argc = 2;
    char **editor_argv_pointer = editor_argv.data();
    axSetStdFiles(stdin, stdout, stderr);
    AxTopLevel *top = ovStartApplication(&editor_argc, &editor_argv_pointer);

    // The window of the file: the frame that carries a record with a document.
    HWND frame = nullptr;
    auto shown = [&] {
        for (AxComponent *f = axGetComponentList()->first_window; f; f = f->component.next_sibling) {
            OvWindowRec *window = static_cast<OvWindowRec *>(axGetUserData(f));
            HWND hwnd = axGetWindowHandleWin(f);
            if (window && window->frame == f && window->wave && hwnd && IsWindowVisible(hwnd)) frame = hwnd;
        }
        return frame != nullptr;
    };
    if (!pumpUntil(top, shown, 5000)) {
        fprintf(stderr, "no window of the file was shown\n");
        axQuit(3);
    }
    pumpUntil(
        top, [] { return false; }, 500);
    if (!savePicture(frame, "editor-gtk-window.png")) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    printf("waveform ink: %ld pixels\n", g_wave_ink);
    if (g_wave_ink < 2000) {
        fprintf(stderr, "the window does not show the waveform\n");
        axQuit(8);
    }
    RECT item;
    HMENU bar = GetMenu(frame);
    if (!bar || !GetMenuItemRect(frame, bar, 0, &item)) {
        fprintf(stderr, "the window has no menu bar\n");
        axQuit(5);
    }
    char title[64] = "";
    GetMenuStringA(bar, 0, title, sizeof(title), MF_BYPOSITION);
    printf("first menu \"%s\" at %ld,%ld\n", title, long(item.left), long(item.top));
    SetTimer(nullptr, 0, 100, watchMenu);
    pid_t clicker = spawn({"xdotool", "mousemove", std::to_string((item.left + item.right) / 2),
                           std::to_string((item.top + item.bottom) / 2), "click", "1"});
    if (clicker < 0) {
        fprintf(stderr, "xdotool cannot be started\n");
        axQuit(6);
    }
    bool opened = pumpUntil(
        top, [] { return g_menu_seen; }, 8000);
    int status = 0;
    waitpid(clicker, &status, 0);
    if (!opened) {
        fprintf(stderr, "the File menu did not open\n");
        axQuit(7);
    }
    axQuit(0);
}
