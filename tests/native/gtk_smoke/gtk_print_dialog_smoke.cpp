// The print dialog on the GTK back end, run under Xvfb by the test
// program: the dialog opens over a frame, a second X connection finds it by
// its title, takes a screenshot and clicks Cancel with the X test
// extension, and the call comes back as a cancel.
// Argument: the folder for the screenshot. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

// Waits for the dialog, photographs it and clicks its Cancel button (the
// lower right corner of the client area) until the dialog has returned.
void cancelDialog(const std::atomic<bool> *returned, std::atomic<int> *state, std::string path)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    bool shot = false;
    for (int round = 0; round < 100 && !*returned; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Window dialog = gtk_screen::findByName(display, DefaultRootWindow(display), "Print");
        if (!dialog) continue;
        if (!shot) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            shot = gtk_screen::screenshot(display, path);
            *state = shot ? 2 : 1;
        }
        XWindowAttributes attributes;
        XGetWindowAttributes(display, dialog, &attributes);
        int x = attributes.x + attributes.width - 12 - 40, y = attributes.y + attributes.height - 12 - 13;
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
    }
    XCloseDisplay(display);
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = DefWindowProcA;
    frame_class.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame_class.lpszClassName = "PrintSmokeFrame";
    if (!nativeInitialize() || !RegisterClassA(&frame_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "PrintSmokeFrame", "print smoke", WS_OVERLAPPEDWINDOW, 200, 150, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);

    PRINTDLGA pd = {};
    pd.lStructSize = sizeof(pd);
    pd.hwndOwner = frame;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    pd.nMinPage = 1;
    pd.nMaxPage = 4;
    pd.nFromPage = 1;
    pd.nToPage = 4;

    std::atomic<bool> returned{false};
    std::atomic<int> state{0};
    std::thread closer(cancelDialog, &returned, &state, folder + "/gtk-print-dialog.png");
    BOOL printed = PrintDlgA(&pd);
    returned = true;
    closer.join();
    DestroyWindow(frame);
    if (state == 0) {
        fprintf(stderr, "the print dialog never appeared\n");
        return 3;
    }
    if (state == 1) {
        fprintf(stderr, "no screenshot of the print dialog\n");
        return 4;
    }
    if (printed || pd.hDC) {
        fprintf(stderr, "Cancel did not cancel the print dialog\n");
        return 5;
    }
    return 0;
}
