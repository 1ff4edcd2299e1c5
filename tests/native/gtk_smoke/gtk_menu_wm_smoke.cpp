// Menus on the GTK back end under a reparenting window manager (openbox,
// started here on the test's X server), driven with the X test extension
// at the places the X server itself gives for the windows:
// - a popup menu opened at a point takes the entries under the pointer,
//   and so does its cascade;
// - after the window manager moved the frame, the menu bar opens where the
//   frame is now and its pull-down chooses the entry under the pointer;
// - Escape on a pull-down ends the menu mode: the next key reaches the
//   frame.
// Argument: the folder for the screenshot. Exit status 0 on success, 3 when
// no window manager could be started.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "native/backend/gtk_testing.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

extern char **environ;

namespace {

using gtk_screen::pumpUntil;

enum : UINT { kOpen = 10, kSave = 11, kFirst = 20, kSecond = 21, kThird = 22, kDeepOne = 30, kDeepTwo = 31 };

Display *g_display;
UINT g_command;
int g_menu_exits;
bool g_key_q;
int g_ticks;
std::function<bool()> g_step; // run by the timer inside the menu loop until it returns true

LRESULT frameProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && lparam == 0) g_command = LOWORD(wparam);
    if (message == WM_EXITMENULOOP) g_menu_exits++;
    if (message == WM_KEYDOWN && wparam == 'Q') g_key_q = true;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void pressKey(KeySym symbol, KeySym modifier);

// A menu loop still running after 10 s is ended with Escape (the caller's
// pump runs inside it and cannot stop it), and the step failed.
const int kTickLimit = 100;
bool g_forced;

void tick(HWND, UINT, UINT_PTR, DWORD)
{
    g_ticks++;
    if (g_ticks > kTickLimit) {
        g_forced = true;
        pressKey(XK_Escape, 0);
        return;
    }
    if (g_step && g_step()) g_step = nullptr;
}

BOOL collectPopups(HWND hwnd, LPARAM out)
{
    char name[16] = "";
    if (GetClassNameA(hwnd, name, int(sizeof name)) > 0 && std::string(name) == "#32768" &&
        IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND> *>(out)->push_back(hwnd);
    return TRUE;
}

// The open popup windows, outermost first.
std::vector<HWND> popups(void)
{
    std::vector<HWND> out;
    EnumWindows(collectPopups, reinterpret_cast<LPARAM>(&out));
    return out;
}

// Where the X server has a top-level window of the program.
bool xOrigin(HWND hwnd, POINT *origin)
{
    Window window = Window(nativeGtkTestXWindow(hwnd)), child;
    int x = 0, y = 0;
    if (!window ||
        !XTranslateCoordinates(g_display, window, DefaultRootWindow(g_display), 0, 0, &x, &y, &child))
        return false;
    *origin = POINT{x, y};
    return true;
}

// The centre of entry position of menu on the screen as the X server has
// the popup window: the menu gives the entries' places relative to each
// other, the server the popup's place. The popup's frame line is one pixel.
bool entryOnScreen(HWND popup, HMENU menu, UINT position, POINT *at)
{
    RECT first, entry;
    POINT origin;
    if (!GetMenuItemRect(nullptr, menu, 0, &first) || !GetMenuItemRect(nullptr, menu, position, &entry) ||
        !xOrigin(popup, &origin))
        return false;
    *at = POINT{origin.x + 1 + (entry.left + entry.right) / 2 - first.left,
                origin.y + 1 + (entry.top + entry.bottom) / 2 - first.top};
    return true;
}

void moveTo(POINT at)
{
    XTestFakeMotionEvent(g_display, -1, at.x, at.y, 0);
    XFlush(g_display);
}

void click(POINT at, unsigned button)
{
    moveTo(at);
    XTestFakeButtonEvent(g_display, button, True, 0);
    XTestFakeButtonEvent(g_display, button, False, 0);
    XFlush(g_display);
}

void pressKey(KeySym symbol, KeySym modifier)
{
    KeyCode code = XKeysymToKeycode(g_display, symbol);
    KeyCode held = modifier ? XKeysymToKeycode(g_display, modifier) : 0;
    if (held) XTestFakeKeyEvent(g_display, held, True, 0);
    XTestFakeKeyEvent(g_display, code, True, 0);
    XTestFakeKeyEvent(g_display, code, False, 0);
    if (held) XTestFakeKeyEvent(g_display, held, False, 0);
    XFlush(g_display);
}

bool windowManagerRuns(void)
{
    Atom check = XInternAtom(g_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    bool found = XGetWindowProperty(g_display, DefaultRootWindow(g_display), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &count, &after, &data) == Success &&
                 count == 1;
    if (data) XFree(data);
    return found;
}

pid_t startWindowManager(void)
{
    char program[] = "openbox", option[] = "--sm-disable";
    char *argv[] = {program, option, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return 0;
    for (int i = 0; i < 100 && !windowManagerRuns(); i++) pumpUntil([] { return false; }, 50);
    return windowManagerRuns() ? pid : 0;
}

// Runs one menu opening: open() starts it, step runs on every timer tick
// inside the loop; true when the loop ended by itself within the time.
bool runMenu(HWND frame, const std::function<void()> &open, std::function<bool()> step)
{
    g_command = 0;
    g_ticks = 0;
    g_forced = false;
    int exits = g_menu_exits;
    g_step = std::move(step);
    SetTimer(frame, 1, 100, tick);
    open();
    bool ended = pumpUntil([exits] { return g_menu_exits > exits; }, 15000);
    KillTimer(frame, 1);
    g_step = nullptr;
    return ended && !g_forced;
}

int fail(const char *what)
{
    fprintf(stderr, "%s\n", what);
    return 8;
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    g_display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!g_display || !XTestQueryExtension(g_display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        return 4;
    }
    pid_t manager = startWindowManager();
    if (!manager) {
        fprintf(stderr, "no window manager\n");
        return 3;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = frameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    wc.lpszClassName = "MenuWmFrame";
    if (!nativeInitialize() || !RegisterClassA(&wc)) return fail("gtk back end did not start");
    HWND frame = CreateWindowExA(0, "MenuWmFrame", "menus under a window manager", WS_OVERLAPPEDWINDOW, 40,
                                 30, 360, 240, nullptr, nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), context = CreatePopupMenu(), deep = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
    AppendMenuA(file, MF_STRING, kSave, "&Save\tCtrl+S");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(context, MF_STRING, kFirst, "&First");
    AppendMenuA(context, MF_STRING, kSecond, "&Second");
    AppendMenuA(context, MF_STRING, kThird, "&Third");
    AppendMenuA(context, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(context, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), "&Deeper");
    AppendMenuA(deep, MF_STRING, kDeepOne, "Deep &one");
    AppendMenuA(deep, MF_STRING, kDeepTwo, "Deep &two");
    SetMenu(frame, bar);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    pumpUntil([] { return false; }, 1000);
    int status = 0;

    // A popup menu at a point, its cascade, and an entry of the cascade.
    POINT at;
    HWND outer = nullptr;
    bool ended = runMenu(
        frame, [&] { TrackPopupMenu(context, 0, 400, 300, 0, frame, nullptr); },
        [&] {
            std::vector<HWND> open = popups();
            if (g_ticks < 5 || open.empty()) return false;
            if (open.size() == 1) {
                outer = open[0];
                if (entryOnScreen(outer, context, 4, &at)) moveTo(at);
                return g_ticks > 40; // the cascade never opened
            }
            HWND cascade = open[0] == outer ? open[1] : open[0];
            if (g_ticks < 15 || !entryOnScreen(cascade, deep, 1, &at)) return false;
            gtk_screen::screenshot(g_display, folder + "/gtk-menu-wm-screen.png");
            click(at, 1);
            return true;
        });
    printf("popup menu: ended %d, command %u\n", ended, g_command);
    if (!ended || g_command != kDeepTwo) status = fail("the popup menu's cascade did not take the pointer");

    // The window manager moves the frame; the bar and its pull-down follow.
    XMoveWindow(g_display, Window(nativeGtkTestXWindow(frame)), 300, 200);
    XFlush(g_display);
    pumpUntil([] { return false; }, 1000);
    POINT frame_at;
    RECT file_entry, window;
    GetMenuItemRect(frame, bar, 0, &file_entry);
    GetWindowRect(frame, &window);
    if (!xOrigin(frame, &frame_at)) return fail("the frame has no X window");
    POINT title = {frame_at.x + (file_entry.left + file_entry.right) / 2 - window.left,
                   frame_at.y + (file_entry.top + file_entry.bottom) / 2 - window.top};
    ended = runMenu(
        frame, [&] { click(title, 1); },
        [&] {
            std::vector<HWND> open = popups();
            if (g_ticks < 5 || open.empty() || !entryOnScreen(open[0], file, 1, &at)) return false;
            click(at, 1);
            return true;
        });
    printf("moved frame: ended %d, command %u\n", ended, g_command);
    if (!ended || g_command != kSave) status = fail("the moved frame's pull-down did not take the pointer");

    // Escape on a pull-down ends the menu mode; Ctrl+Q reaches the frame.
    ended = runMenu(
        frame, [&] { click(title, 1); },
        [&] {
            if (g_ticks < 5 || popups().empty()) return false;
            pressKey(XK_Escape, 0);
            return true;
        });
    g_key_q = false;
    pressKey(XK_q, XK_Control_L);
    pumpUntil([] { return g_key_q; }, 3000);
    printf("escape: ended %d, Ctrl+Q reached the frame %d\n", ended, g_key_q);
    if (!ended || !g_key_q) status = fail("Escape left the menu bar in menu mode");

    DestroyWindow(frame);
    XCloseDisplay(g_display);
    kill(manager, SIGTERM);
    waitpid(manager, nullptr, 0);
    return status;
}
