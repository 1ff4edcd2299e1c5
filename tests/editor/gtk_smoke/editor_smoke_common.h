#pragma once
// What the editor's GTK smoke programs share: a private home in the
// pictures' folder, the editor started as main starts it, pumping with a
// deadline, pictures of a window read back from the X server with a count
// of the waveform's ink, and helper processes (xdotool) for real input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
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

#include "app/startup.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"
#include "toolkit/core/component.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

extern char **environ;

namespace editor_smoke {

// HOME and the XDG folders inside the pictures' folder. The editor hands
// its files to an editor that already runs from the same home (its socket
// is in the runtime folder) and ends without a window of its own, so a
// second program with this home waits here until the first has ended.
inline void useHomeIn(const std::string &folder)
{
    std::string home = folder + "/home";
    mkdir(home.c_str(), 0700);
    int lock = open((folder + "/home.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0)
        fprintf(stderr, "the home %s cannot be locked\n", home.c_str());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
}

// A 16-bit mono WAV file of these samples.
inline std::string writeWavSamples(const std::string &path, int rate, const std::vector<int16_t> &samples)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    const uint32_t n = static_cast<uint32_t>(samples.size());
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
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, file);
    u32(n * 2);
    for (int16_t sample : samples) u16(static_cast<uint16_t>(sample));
    fclose(file);
    return path;
}

// A one-second 8000 Hz mono saw tooth as a 16-bit WAV file.
inline std::string writeWav(const std::string &path)
{
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<int16_t>((i % 80) * 400 - 16000);
    return writeWavSamples(path, 8000, samples);
}

// Starts the editor on the files as `orvane files...` does.
inline AxTopLevel *startEditor(const std::vector<std::string> &files)
{
    static std::vector<std::string> args;
    static std::vector<char *> argv;
    args = {"orvane"};
    args.insert(args.end(), files.begin(), files.end());
    argv.clear();
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    static int argc;
    static char **argv_pointer;
    argc = static_cast<int>(args.size());
    argv_pointer = argv.data();
    axSetStdFiles(stdin, stdout, stderr);
    return ovStartApplication(&argc, &argv_pointer);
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

// The frame of the window that shows a document, once it is visible.
inline bool findDocumentFrame(HWND *frame, OvWindowRec **record)
{
    for (AxComponent *f = axGetComponentList()->first_window; f; f = f->component.next_sibling) {
        OvWindowRec *window = static_cast<OvWindowRec *>(axGetUserData(f));
        HWND hwnd = axGetWindowHandleWin(f);
        if (window && window->frame == f && window->wave && hwnd && IsWindowVisible(hwnd)) {
            *frame = hwnd;
            if (record) *record = window;
            return true;
        }
    }
    return false;
}

// The screen's pixels of a window (what lies on the screen of it), saved
// as folder/name; ink is the count of black pixels in its lower half, the
// waveform below the menus and the overview strip.
inline bool savePicture(HWND hwnd, const std::string &folder, const std::string &name, long *ink)
{
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    rect.left = std::max(0L, long(rect.left));
    rect.top = std::max(0L, long(rect.top));
    rect.right = std::min(long(DisplayWidth(display, 0)), long(rect.right));
    rect.bottom = std::min(long(DisplayHeight(display, 0)), long(rect.bottom));
    printf("%s: window at %ld,%ld size %ldx%ld\n", name.c_str(), long(rect.left), long(rect.top),
           long(rect.right - rect.left), long(rect.bottom - rect.top));
    std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
    XCloseDisplay(display);
    const long width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (ink) {
        *ink = 0;
        for (long y = height / 2; y < height; y++)
            for (long x = 0; x < width; x++)
                if (size_t(y * width + x) < pixels.size() && (pixels[size_t(y * width + x)] & 0xFFFFFF) == 0)
                    (*ink)++;
    }
    return gtk_screen::writePng(pixels, width, height, folder + "/" + name);
}

// The whole screen, saved as folder/name.
inline bool saveScreen(const std::string &folder, const std::string &name)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    RECT rect{0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)};
    std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
    XCloseDisplay(display);
    return gtk_screen::writePng(pixels, rect.right, rect.bottom, folder + "/" + name);
}

inline pid_t spawn(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

} // namespace editor_smoke
