// The GTK file chooser behind GetOpenFileNameA, run under Xvfb by the test
// program: the chooser opens over a frame with its filters, a second X
// connection finds it by its title, takes a screenshot and presses Escape
// with the X test extension, and the call comes back as a cancel. While it
// is up, GTK gives its text the layer's resolution (under a forced
// GDK_SCALE too), and afterwards GTK's own again.
// Argument: the folder for the screenshot. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "native/backend/gtk_testing.h"
#include "native/gdi/surface.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

const char kTitle[] = "Open a take (chooser smoke)";

// GTK's text resolution as a timer of the layer finds it while the
// chooser's loop runs: the chooser's own resolution.
int g_chooser_text_dpi = 0;

void noteChooserDpi(HWND, UINT, UINT_PTR, DWORD) { g_chooser_text_dpi = nativeGtkTestTextDpi(); }

// Waits for the chooser, photographs it and presses Escape on it until the
// chooser has returned.
void closeChooser(const std::atomic<bool> *returned, std::atomic<int> *state, std::string path)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    bool shot = false;
    for (int round = 0; round < 100 && !*returned; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Window chooser = gtk_screen::findByName(display, DefaultRootWindow(display), kTitle);
        if (!chooser) continue;
        if (!shot) {
            std::this_thread::sleep_for(std::chrono::milliseconds(800)); // let it draw its folder
            shot = gtk_screen::screenshot(display, path);
            *state = shot ? 2 : 1;
        }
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
    // The chooser keeps its settings in memory, never in the user's.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    // A folder of its own: the WAV filter shows the takes in any case and
    // hides the notes.
    char start[] = "/tmp/ax-chooser-XXXXXX";
    if (!mkdtemp(start)) return 2;
    for (const char *name : {"テイク one.wav", "LOUD TAKE.WAV", "notes.txt"}) {
        FILE *file = fopen((std::string(start) + "/" + name).c_str(), "w");
        if (file) fclose(file);
    }
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = DefWindowProcA;
    frame_class.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame_class.lpszClassName = "ChooserSmokeFrame";
    if (!nativeInitialize() || !RegisterClassA(&frame_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "ChooserSmokeFrame", "chooser smoke", WS_OVERLAPPEDWINDOW, 490, 410, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);

    std::vector<char> file(4096, '\0');
    strcpy(file.data(), "テイク one.wav");
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = frame;
    ofn.lpstrFilter = "WAV files\0*.wav\0All files\0*.*\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = start;
    ofn.lpstrTitle = kTitle;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;

    HDC screen = GetDC(nullptr);
    const int layer_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const int gtk_dpi = nativeGtkTestTextDpi();
    SetTimer(frame, 1, 100, noteChooserDpi);

    std::atomic<bool> returned{false};
    std::atomic<int> state{0};
    std::thread closer(closeChooser, &returned, &state, folder + "/gtk-file-chooser.png");
    BOOL chosen = GetOpenFileNameA(&ofn);
    returned = true;
    closer.join();
    KillTimer(frame, 1);
    DestroyWindow(frame);
    for (const char *name : {"テイク one.wav", "LOUD TAKE.WAV", "notes.txt"})
        unlink((std::string(start) + "/" + name).c_str());
    rmdir(start);
    if (state == 0) {
        fprintf(stderr, "the chooser never appeared\n");
        return 3;
    }
    if (state == 1) {
        fprintf(stderr, "no screenshot of the chooser\n");
        return 4;
    }
    if (chosen || CommDlgExtendedError() != 0) {
        fprintf(stderr, "Escape did not cancel the chooser\n");
        return 5;
    }
    if (g_chooser_text_dpi != layer_dpi) {
        fprintf(stderr, "the chooser's text at %d dpi beside windows at %d dpi\n", g_chooser_text_dpi,
                layer_dpi);
        return 6;
    }
    if (nativeGtkTestTextDpi() != gtk_dpi) {
        fprintf(stderr, "GTK's text stayed at %d dpi after the chooser (%d before)\n", nativeGtkTestTextDpi(),
                gtk_dpi);
        return 7;
    }
    return 0;
}
