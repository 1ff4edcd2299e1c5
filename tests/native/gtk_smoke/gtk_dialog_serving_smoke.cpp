// A worker's reports while the GTK file chooser is up, run under Xvfb by
// the test program: a worker posts messages to the chooser's owner one at
// a time and waits for each to be handled, as the editor's workers wait
// for the GUI thread; the chooser runs GTK's own loop, and the layer must
// still dispatch them. Once the worker is through (or gave up), a second X
// connection photographs the chooser and presses Escape.
// Argument: the folder for the screenshot. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

const char kTitle[] = "Open while a worker reports (serving smoke)";
const UINT kReport = WM_USER + 7;
const int kReports = 5;

std::mutex g_lock;
std::condition_variable g_handled;
int g_reports_handled = 0; // guarded by g_lock

LRESULT ownerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kReport) {
        {
            std::lock_guard<std::mutex> hold(g_lock);
            g_reports_handled++;
        }
        g_handled.notify_all();
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool chooserShown(Display *display)
{
    return gtk_screen::findByName(display, DefaultRootWindow(display), kTitle) != 0;
}

// Waits for the chooser, then posts the reports one by one, each waited
// for; the number answered while the chooser was up.
int report(HWND owner, const std::atomic<bool> *returned)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return -1;
    for (int round = 0; round < 100 && !*returned && !chooserShown(display); round++)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int answered = 0;
    for (int i = 0; i < kReports && !*returned; i++) {
        if (!PostMessageA(owner, kReport, 0, 0)) break;
        std::unique_lock<std::mutex> lock(g_lock);
        if (!g_handled.wait_for(lock, std::chrono::seconds(5), [&] { return g_reports_handled > i; })) break;
        if (!*returned) answered++;
    }
    XCloseDisplay(display);
    return answered;
}

void closeChooser(const std::atomic<bool> *returned, const std::atomic<bool> *reported, bool *shot,
                  std::string path)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    for (int round = 0; round < 200 && !*returned; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Window chooser = gtk_screen::findByName(display, DefaultRootWindow(display), kTitle);
        if (!chooser || !*reported) continue;
        if (!*shot) *shot = gtk_screen::screenshot(display, path);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, chooser, &attributes);
        XTestFakeMotionEvent(display, -1, attributes.x + attributes.width / 2, attributes.y + 10, 0);
        XSetInputFocus(display, chooser, RevertToParent, CurrentTime);
        KeyCode escape = XKeysymToKeycode(display, XK_Escape);
        XTestFakeKeyEvent(display, escape, True, 0);
        XTestFakeKeyEvent(display, escape, False, 0);
        XFlush(display);
    }
    XCloseDisplay(display);
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    setenv("GSETTINGS_BACKEND", "memory", 1);
    WNDCLASSA owner_class = {};
    owner_class.lpfnWndProc = ownerProc;
    owner_class.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    owner_class.lpszClassName = "ServingSmokeOwner";
    if (!nativeInitialize() || !RegisterClassA(&owner_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND owner = CreateWindowExA(0, "ServingSmokeOwner", "serving smoke", WS_OVERLAPPEDWINDOW, 40, 40, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(owner, SW_SHOW);
    UpdateWindow(owner);

    std::vector<char> file(4096, '\0');
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = "/tmp";
    ofn.lpstrTitle = kTitle;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

    std::atomic<bool> returned{false}, reported{false};
    int answered = 0;
    bool shot = false;
    std::thread worker([&] {
        answered = report(owner, &returned);
        reported = true;
    });
    std::thread closer(closeChooser, &returned, &reported, &shot, folder + "/gtk-dialog-serving.png");
    GetOpenFileNameA(&ofn);
    returned = true;
    worker.join();
    closer.join();
    DestroyWindow(owner);
    if (!shot) {
        fprintf(stderr, "the chooser never appeared, or no screenshot of it\n");
        return 3;
    }
    if (answered != kReports) {
        fprintf(stderr, "%d of %d reports were answered while the chooser was up\n", answered, kReports);
        return 4;
    }
    return 0;
}
