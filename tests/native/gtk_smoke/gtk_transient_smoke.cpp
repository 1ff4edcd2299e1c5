// Every kind of dialog the layer shows on the GTK back end, run under Xvfb
// by the test program: each opens in turn while a frame is up, a second X
// connection finds it by its title, reads its WM_TRANSIENT_FOR (what keeps
// it above the frame on a desktop) and closes it as the window manager's
// close box would. A box given no owner stands over the active frame.
// Argument: the folder for the screenshot. Exit status 0 when every dialog
// was transient for the frame.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

const char kFrameTitle[] = "transient smoke";

struct Case {
    const char *name;
    const char *title; // of the dialog's X window
    std::function<void(HWND frame)> open;
};

// What the watcher found for one dialog: 0 not seen, 1 seen but not
// transient for the frame, 2 transient for the frame.
struct Watch {
    std::string title;
    std::string screenshot; // empty: none
    std::atomic<bool> returned{false};
    std::atomic<int> state{0};
};

void closeByWindowManager(Display *display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

void watch(Watch *w)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) return;
    Window root = DefaultRootWindow(display);
    for (int round = 0; round < 150 && !w->returned; round++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Window frame = gtk_screen::findByName(display, root, kFrameTitle);
        Window dialog = gtk_screen::findByName(display, root, w->title.c_str());
        if (!frame || !dialog) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, dialog, &attributes) || attributes.map_state != IsViewable)
            continue;
        if (w->state == 0) {
            Window above = 0;
            w->state = XGetTransientForHint(display, dialog, &above) && above == frame ? 2 : 1;
            if (!w->screenshot.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                gtk_screen::screenshot(display, w->screenshot);
            }
        }
        closeByWindowManager(display, dialog);
    }
    XCloseDisplay(display);
}

std::vector<Case> cases()
{
    return {
        {"message box with an owner", "Owned box",
         [](HWND frame) { MessageBoxA(frame, "Really clear labels?", "Owned box", MB_OKCANCEL); }},
        // The toolkit's boxes: no owner, the thread's windows held off.
        {"task-modal message box without an owner", "Task-modal box",
         [](HWND) {
             MessageBoxA(nullptr, "Really clear labels?", "Task-modal box",
                         MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL | MB_SETFOREGROUND);
         }},
        {"print dialog", "Print",
         [](HWND frame) {
             PRINTDLGA pd = {};
             pd.lStructSize = sizeof(pd);
             pd.hwndOwner = frame;
             pd.Flags = PD_NOSELECTION;
             pd.nMinPage = pd.nFromPage = 1;
             pd.nMaxPage = pd.nToPage = 2;
             PrintDlgA(&pd);
             if (pd.hDevMode) GlobalFree(pd.hDevMode);
             if (pd.hDevNames) GlobalFree(pd.hDevNames);
         }},
        {"page-setup dialog", "Page Setup",
         [](HWND frame) {
             PAGESETUPDLGA ps = {};
             ps.lStructSize = sizeof(ps);
             ps.hwndOwner = frame;
             PageSetupDlgA(&ps);
             if (ps.hDevMode) GlobalFree(ps.hDevMode);
             if (ps.hDevNames) GlobalFree(ps.hDevNames);
         }},
        {"open-file chooser", "Open a take",
         [](HWND frame) {
             char file[MAX_PATH] = "";
             OPENFILENAMEA ofn = {};
             ofn.lStructSize = sizeof(ofn);
             ofn.hwndOwner = frame;
             ofn.lpstrFile = file;
             ofn.nMaxFile = sizeof(file);
             ofn.lpstrTitle = "Open a take";
             GetOpenFileNameA(&ofn);
         }},
        {"folder chooser without an owner", "Pick a folder",
         [](HWND) {
             BROWSEINFOA info = {};
             info.lpszTitle = "Pick a folder";
             info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
             if (LPITEMIDLIST list = SHBrowseForFolderA(&info)) CoTaskMemFree(list);
         }},
        {"colour chooser", "Color",
         [](HWND frame) {
             COLORREF custom[16] = {};
             CHOOSECOLORA choose = {};
             choose.lStructSize = sizeof(choose);
             choose.hwndOwner = frame;
             choose.lpCustColors = custom;
             ChooseColorA(&choose);
         }},
        {"font chooser", "Font",
         [](HWND frame) {
             LOGFONTA font = {};
             CHOOSEFONTA choose = {};
             choose.lStructSize = sizeof(choose);
             choose.hwndOwner = frame;
             choose.lpLogFont = &font;
             choose.Flags = CF_SCREENFONTS;
             ChooseFontA(&choose);
         }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = DefWindowProcA;
    frame_class.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame_class.lpszClassName = "TransientSmokeFrame";
    if (!nativeInitialize() || !RegisterClassA(&frame_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "TransientSmokeFrame", kFrameTitle, WS_OVERLAPPEDWINDOW, 100, 100, 500,
                                 360, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    gtk_screen::pumpUntil([] { return false; }, 300);

    int failures = 0;
    bool first = true;
    for (const Case &c : cases()) {
        Watch w;
        w.title = c.title;
        if (first) w.screenshot = folder + "/gtk-transient.png";
        first = false;
        std::thread watcher(watch, &w);
        c.open(frame);
        w.returned = true;
        watcher.join();
        if (w.state != 2) {
            fprintf(stderr, "%s: %s\n", c.name,
                    w.state == 0 ? "never appeared" : "is not transient for the frame");
            failures++;
        }
        gtk_screen::pumpUntil([] { return false; }, 100);
    }
    DestroyWindow(frame);
    return failures == 0 ? 0 : 3;
}
