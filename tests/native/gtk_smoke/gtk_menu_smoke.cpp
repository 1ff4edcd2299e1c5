// Menus on the GTK back end, run under Xvfb by the test program: a click
// made with the X test extension on the menu bar opens the pull-down as a
// popup window on the screen, the arrow keys and Return choose an entry,
// and the frame gets its WM_COMMAND; opened again, a click outside every
// window of the program closes it without a command. Argument: the folder for the
// screenshot. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "native/gdi/surface.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

using gtk_screen::pumpUntil;

const UINT kOpen = 10, kSave = 11;
UINT g_command;
Display *g_display;
std::string g_folder;
int g_stage;
int g_ticks;
int g_white_on_screen = -1;
int g_menu_exits;
bool g_clicked_outside;
bool g_escaped;

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && lparam == 0) g_command = LOWORD(wparam);
    if (message == WM_EXITMENULOOP) g_menu_exits++;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

BOOL findPopup(HWND hwnd, LPARAM found)
{
    char name[16] = "";
    if (GetClassNameA(hwnd, name, int(sizeof name)) > 0 && std::string(name) == "#32768" &&
        IsWindowVisible(hwnd))
        *reinterpret_cast<HWND *>(found) = hwnd;
    return TRUE;
}

// Copies a rectangle of the X screen into a PNG file; returns how many of
// the pixels inside inner are white, or -1.
int screenshot(const RECT &rect, const RECT &inner, const std::string &path)
{
    std::vector<uint32_t> pixels = gtk_screen::grab(g_display, rect);
    int width = rect.right - rect.left, white = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        POINT at = {rect.left + int(i % size_t(width)), rect.top + int(i / size_t(width))};
        white += PtInRect(&inner, at) && pixels[i] == 0xffffff;
    }
    return gtk_screen::writePng(pixels, width, rect.bottom - rect.top, path) ? white : -1;
}

void pressKey(KeySym symbol)
{
    KeyCode code = XKeysymToKeycode(g_display, symbol);
    XTestFakeKeyEvent(g_display, code, True, 0);
    XTestFakeKeyEvent(g_display, code, False, 0);
    XFlush(g_display);
}

// Runs inside the menu loop: waits for the pull-down on the screen, takes
// the screenshot, then walks down to the second entry and chooses it.
void menuStep(HWND frame, UINT, UINT_PTR, DWORD)
{
    g_ticks++;
    HWND popup = nullptr;
    EnumWindows(findPopup, reinterpret_cast<LPARAM>(&popup));
    if (g_stage == 0) {
        if (!popup || g_ticks < 5) return; // let it map and draw
        RECT frame_rect, popup_rect, both;
        GetWindowRect(frame, &frame_rect);
        GetWindowRect(popup, &popup_rect);
        UnionRect(&both, &frame_rect, &popup_rect);
        g_white_on_screen = screenshot(both, popup_rect, g_folder + "/gtk-menu-screen.png");
        g_stage = 1;
        return;
    }
    if (g_stage == 1) pressKey(XK_Down);
    if (g_stage == 2) pressKey(XK_Down);
    if (g_stage == 3) pressKey(XK_Return);
    if (g_stage <= 3) g_stage++;
}

// Runs inside the menu loop opened the second time: once the pull-down
// shows, a click far from the frame, where no window of the program is.
void outsideStep(HWND, UINT, UINT_PTR, DWORD)
{
    HWND popup = nullptr;
    EnumWindows(findPopup, reinterpret_cast<LPARAM>(&popup));
    if (g_clicked_outside && ++g_ticks > 40) {
        g_escaped = true; // still open after 4 s: Escape ends the loop, and the test fails
        pressKey(XK_Escape);
        return;
    }
    if (!popup || g_clicked_outside || ++g_ticks < 5) return;
    XTestFakeMotionEvent(g_display, -1, 700, 520, 0);
    XTestFakeButtonEvent(g_display, 1, True, 0);
    XTestFakeButtonEvent(g_display, 1, False, 0);
    XFlush(g_display);
    g_clicked_outside = true;
}

void clickAt(const RECT &rect)
{
    XTestFakeMotionEvent(g_display, -1, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 0);
    XTestFakeButtonEvent(g_display, 1, True, 0);
    XTestFakeButtonEvent(g_display, 1, False, 0);
    XFlush(g_display);
}

} // namespace

int main(int argc, char **argv)
{
    g_folder = argc > 1 ? argv[1] : ".";
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "MenuSmokeFrame";
    if (!nativeInitialize() || !RegisterClassA(&wc)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "MenuSmokeFrame", "menus", WS_OVERLAPPEDWINDOW, 40, 30, 320, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
    AppendMenuA(file, MF_STRING, kSave, "&Save\tCtrl+S");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(frame, bar);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    pumpUntil([] { return false; }, 500);

    g_display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!g_display || !XTestQueryExtension(g_display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        return 4;
    }
    SetTimer(frame, 1, 100, menuStep);
    RECT file_rect;
    GetMenuItemRect(frame, bar, 0, &file_rect);
    clickAt(file_rect);
    bool chosen = pumpUntil([] { return g_command != 0; }, 10000);
    KillTimer(frame, 1);
    UINT first_command = g_command;
    int exits = g_menu_exits;
    g_command = 0;
    g_ticks = 0;
    SetTimer(frame, 2, 100, outsideStep);
    clickAt(file_rect);
    bool closed = pumpUntil([exits] { return g_menu_exits > exits; }, 10000);
    KillTimer(frame, 2);
    HWND left_open = nullptr;
    EnumWindows(findPopup, reinterpret_cast<LPARAM>(&left_open));
    XCloseDisplay(g_display);
    printf("second opening: clicked outside %d, closed %d, escaped %d, command %u\n", g_clicked_outside,
           closed, g_escaped, g_command);
    if (!closed || g_escaped || !g_clicked_outside || left_open || g_command != 0) {
        fprintf(stderr, "a click outside the program did not close the pull-down\n");
        return 8;
    }
    g_command = first_command;
    printf("stage %d, white pixels of the pull-down on the screen: %d, command %u\n", g_stage,
           g_white_on_screen, g_command);
    if (g_white_on_screen < 0) {
        fprintf(stderr, "the pull-down never showed\n");
        return 5;
    }
    if (g_white_on_screen < 100) {
        fprintf(stderr, "the screenshot does not show the pull-down\n");
        return 6;
    }
    if (!chosen || g_command != kSave) {
        fprintf(stderr, "the keyboard did not choose the second entry\n");
        return 7;
    }
    DestroyWindow(frame);
    return 0;
}
