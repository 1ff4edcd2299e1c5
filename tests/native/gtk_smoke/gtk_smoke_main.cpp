// Smoke test of the GTK back end, run under Xvfb by the test program: a
// frame with a child is shown, a click made with the X test extension must
// reach the child, and a screenshot of the frame taken from the X server
// must show what the child painted. Argument: the folder for the
// screenshots. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "native/gdi/surface.h"
#include "native/testing.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

using gtk_screen::pumpUntil;

const COLORREF kChildColour = RGB(220, 30, 40);
int g_child_paints;
int g_child_clicks;
POINT g_click_point;

LRESULT childProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(kChildColour);
        FillRect(dc, &client, brush);
        DeleteObject(HGDIOBJ(brush));
        EndPaint(hwnd, &paint);
        g_child_paints++;
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        g_child_clicks++;
        g_click_point = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool registerClasses(void)
{
    WNDCLASSA frame = {};
    frame.lpfnWndProc = DefWindowProcA;
    frame.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame.lpszClassName = "SmokeFrame";
    WNDCLASSA child = {};
    child.lpfnWndProc = childProc;
    child.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    child.lpszClassName = "SmokeChild";
    return RegisterClassA(&frame) && RegisterClassA(&child);
}

// Copies a rectangle of the X screen into a PNG file; returns how many
// pixels have the given colour, or -1.
int screenshot(Display *display, const RECT &rect, const std::string &path, COLORREF wanted)
{
    std::vector<uint32_t> pixels = gtk_screen::grab(display, rect);
    uint32_t wanted_rgb = (GetRValue(wanted) << 16) | (GetGValue(wanted) << 8) | GetBValue(wanted);
    int matching = 0;
    for (uint32_t pixel : pixels) matching += pixel == wanted_rgb;
    bool written = gtk_screen::writePng(pixels, rect.right - rect.left, rect.bottom - rect.top, path);
    return written ? matching : -1;
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    if (!nativeInitialize() || !registerClasses()) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "SmokeFrame", "smoke", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 240,
                                 180, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "SmokeChild", "", WS_CHILD | WS_VISIBLE, 40, 30, 120, 80, frame, nullptr,
                                 nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    if (!pumpUntil([] { return g_child_paints > 0; }, 5000)) {
        fprintf(stderr, "the child was never painted\n");
        return 3;
    }
    pumpUntil([] { return false; }, 300); // let the window map and draw

    Display *display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        return 4;
    }
    RECT child_rect;
    GetWindowRect(child, &child_rect);
    XTestFakeMotionEvent(display, -1, child_rect.left + 25, child_rect.top + 15, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    if (!pumpUntil([] { return g_child_clicks > 0; }, 5000)) {
        fprintf(stderr, "the click did not reach the child\n");
        return 5;
    }
    printf("click at %ld,%ld of the child\n", long(g_click_point.x), long(g_click_point.y));

    RECT frame_rect;
    GetWindowRect(frame, &frame_rect);
    int red = screenshot(display, frame_rect, folder + "/gtk-smoke-screen.png", kChildColour);
    XCloseDisplay(display);
    nativeTestSaveWindowPng(frame, (folder + "/gtk-smoke-surface.png").c_str());
    printf("%d pixels of the child's colour on the screen\n", red);
    if (red < 120 * 80 / 2) {
        fprintf(stderr, "the screenshot does not show the child\n");
        return 6;
    }
    DestroyWindow(frame);
    return 0;
}
