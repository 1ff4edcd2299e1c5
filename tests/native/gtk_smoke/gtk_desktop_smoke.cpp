// The desktop's theme and scale as the GTK back end reads them, run under
// Xvfb by the test program with GTK_THEME=Adwaita:dark and GDK_SCALE=2:
// the dark preference is seen, the DPI is twice 96, and the controls' font
// is twice its height at 96 DPI. A frame with a combo box is shown and
// its screenshot saved. Argument: the folder for the screenshot. Exit
// status 0 on success.
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "native/controls/controls.h"
#include "native/shell/shell.h"
#include "native/testing.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

int guiFontEm(void)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return int(metrics.tmHeight - metrics.tmInternalLeading);
}

bool registerFrame(void)
{
    WNDCLASSA frame = {};
    frame.lpfnWndProc = DefWindowProcA;
    frame.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame.lpszClassName = "DesktopFrame";
    return RegisterClassA(&frame) != 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    if (!nativeInitialize() || !InitCommonControls() || !registerFrame()) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    int failures = 0;
    if (nativeDesktopPrefersDark() != 1) {
        fprintf(stderr, "the forced dark theme was not seen\n");
        failures++;
    }
    if (nativeDisplayDpi() != 192) {
        fprintf(stderr, "DPI %d, not 192\n", nativeDisplayDpi());
        failures++;
    }
    if (guiFontEm() != 26) {
        fprintf(stderr, "the controls' font is %d pixels high, not 26\n", guiFontEm());
        failures++;
    }
    nativeSetControlTheme(nativeDesktopPrefersDark());
    HWND frame = CreateWindowExA(0, "DesktopFrame", "desktop", WS_OVERLAPPEDWINDOW, 40, 30, 460, 160, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 20, 20, 400, 200,
                                 frame, nullptr, nullptr, nullptr);
    SendMessageA(combo, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
    SetWindowTextA(combo, "_cut.txt");
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    gtk_screen::pumpUntil([] { return false; }, 500);
    Display *display = XOpenDisplay(nullptr);
    RECT rect;
    GetWindowRect(frame, &rect);
    std::vector<uint32_t> pixels = display ? gtk_screen::grab(display, rect) : std::vector<uint32_t>();
    if (display) XCloseDisplay(display);
    if (!gtk_screen::writePng(pixels, rect.right - rect.left, rect.bottom - rect.top,
                              folder + "/gtk-desktop-screen.png")) {
        fprintf(stderr, "no screenshot\n");
        failures++;
    }
    DestroyWindow(frame);
    return failures == 0 ? 0 : 1;
}
