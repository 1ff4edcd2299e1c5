// Stacking on the GTK back end, run under Xvfb by the test program: two
// overlapping windows, the older one raised on the X server behind the
// program's back as a window manager does on a title-bar click. A click
// made with the X test extension over the overlap must reach the raised
// window; once the stacking is published on the root window as a window
// manager publishes it, WindowFromPoint must agree. Argument: the folder
// for the screenshot. Exit status 0 on success.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <string>

#include "native/testing.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

using gtk_screen::pumpUntil;

int g_paints;
HWND g_pressed;
const COLORREF kColours[] = {RGB(30, 160, 60), RGB(40, 60, 200)};

LRESULT windowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
        FillRect(dc, &client, brush);
        DeleteObject(HGDIOBJ(brush));
        EndPaint(hwnd, &paint);
        g_paints++;
        return 0;
    }
    if (message == WM_LBUTTONDOWN) g_pressed = hwnd;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND makeWindow(const char *name, int x, int y, COLORREF colour)
{
    HWND hwnd = CreateWindowExA(0, "StackingSmoke", name, WS_POPUP, x, y, 200, 150, nullptr, nullptr, nullptr,
                                nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(colour));
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    return hwnd;
}

const char *name(HWND hwnd, HWND older, HWND newer)
{
    return hwnd == older ? "the older window" : hwnd == newer ? "the newer window" : "no window";
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = windowProc;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.lpszClassName = "StackingSmoke";
    if (!nativeInitialize() || !RegisterClassA(&window_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND older = makeWindow("stacking-older", 40, 40, kColours[0]);
    HWND newer = makeWindow("stacking-newer", 140, 100, kColours[1]);
    if (!pumpUntil([] { return g_paints >= 2; }, 5000)) {
        fprintf(stderr, "the windows were never painted\n");
        return 3;
    }
    pumpUntil([] { return false; }, 300); // let the windows map and draw

    Display *display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        return 4;
    }
    Window root = DefaultRootWindow(display);
    Window older_x = gtk_screen::findByName(display, root, "stacking-older");
    Window newer_x = gtk_screen::findByName(display, root, "stacking-newer");
    if (!older_x || !newer_x) {
        fprintf(stderr, "the X windows were not found\n");
        return 5;
    }
    XRaiseWindow(display, older_x);
    XSync(display, False);
    pumpUntil([] { return false; }, 200);

    const POINT overlap = {180, 130};
    XTestFakeMotionEvent(display, -1, overlap.x, overlap.y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    pumpUntil([] { return g_pressed != nullptr; }, 5000);
    gtk_screen::screenshot(display, folder + "/gtk-stacking-screen.png");
    if (g_pressed != older) {
        fprintf(stderr, "the click over the raised window reached %s\n", name(g_pressed, older, newer));
        return 6;
    }

    Window bottom_first[] = {newer_x, older_x};
    XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(bottom_first), 2);
    XFlush(display);
    pumpUntil([&] { return WindowFromPoint(overlap) == older; }, 5000);
    if (WindowFromPoint(overlap) != older) {
        fprintf(stderr, "WindowFromPoint over the raised window gives %s\n",
                name(WindowFromPoint(overlap), older, newer));
        return 7;
    }
    XCloseDisplay(display);
    DestroyWindow(newer);
    DestroyWindow(older);
    return 0;
}
