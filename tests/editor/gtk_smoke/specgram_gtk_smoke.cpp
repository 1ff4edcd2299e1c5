// The editor on the GTK back end with a spectrogram, run under Xvfb by the
// spectrogram sub-plot tests: `orvane sweep.wav` shows its window, xdotool
// opens the View menu with a click and chooses Spectrogram > Wide Band
// Spectrogram by the items' mnemonics; once the spectrogram is shown the
// window is saved as editor-gtk-spectrogram.png.
// Argument: the folder for the picture, which also serves as the home.
// Exit status 0 on success.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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
    // A linear sweep from 200 Hz to 3800 Hz over the second.
    for (int i = 0; i < n; i++) {
        double t = double(i) / rate;
        double phase = 2 * M_PI * (200.0 * t + 1800.0 * t * t);
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(16000.0 * sin(phase)))));
    }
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
    return gtk_screen::writePng(pixels, rect.right - rect.left, rect.bottom - rect.top,
                                g_folder + "/" + name);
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
    std::string file = writeWav(g_folder + "/sweep.wav");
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
    OvWindowRec *window = nullptr;
    for (AxComponent *f = axGetComponentList()->first_window; f; f = f->component.next_sibling)
        if (axGetWindowHandleWin(f) == frame) window = static_cast<OvWindowRec *>(axGetUserData(f));
    HMENU bar = GetMenu(frame);
    int view = -1;
    for (int i = 0; bar && i < GetMenuItemCount(bar); i++) {
        char title[64] = "";
        GetMenuStringA(bar, UINT(i), title, sizeof(title), MF_BYPOSITION);
        if (strstr(title, "View")) view = i;
    }
    RECT item;
    if (!window || view < 0 || !GetMenuItemRect(frame, bar, UINT(view), &item)) {
        fprintf(stderr, "the window has no View menu\n");
        axQuit(5);
    }
    pid_t chooser = spawn({"xdotool", "mousemove", std::to_string((item.left + item.right) / 2),
                           std::to_string((item.top + item.bottom) / 2), "click", "1", "sleep", "0.5", "key",
                           "g", "sleep", "0.5", "key", "w"});
    if (chooser < 0) {
        fprintf(stderr, "xdotool cannot be started\n");
        axQuit(6);
    }
    bool shown_specgram = pumpUntil(
        top, [window] { return window->specgram_flag == 1 && window->specgram != nullptr; }, 15000);
    int status = 0;
    waitpid(chooser, &status, 0);
    if (!shown_specgram) {
        fprintf(stderr, "the spectrogram was not shown\n");
        axQuit(7);
    }
    pumpUntil(
        top, [] { return false; }, 1000);
    if (!savePicture(frame, "editor-gtk-spectrogram.png")) {
        fprintf(stderr, "the window could not be saved\n");
        axQuit(4);
    }
    axQuit(0);
}
