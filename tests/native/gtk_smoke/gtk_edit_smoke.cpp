// Text fields on the GTK back end, run under Xvfb by the test program:
// Latin text typed with the X test extension and Japanese text committed
// by the input method reach the focused EDIT control, and a copy goes
// through the display's clipboard into a second field. Argument: the
// folder for the screenshot. Exit status 0 on success.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "native/backend/gtk_testing.h"
#include "native/testing.h"
#include "native/windows.h"
#include "tests/support/gtk_screen.h"

namespace {

using gtk_screen::pumpUntil;

// Drives two EDIT controls in one frame through a second X connection, so the input arrives as
// ordinary X events. Because those events arrive asynchronously, each input stage pumps messages
// until its effect can be read back or five seconds pass. The stages build on each other: the
// click gives focus, the typed text needs that focus, the commit extends the typed text, and the
// copy takes the result. A stage that fails returns its own exit status.
std::string textOf(HWND hwnd)
{
    // Text beyond 127 bytes is cut off, so expected strings must stay shorter than that.
    char buffer[128] = "";
    GetWindowTextA(hwnd, buffer, int(sizeof buffer));
    return buffer;
}

// The fake events press keys, not characters, so the keysym is first mapped to a keycode and Shift
// is held around the key as a separate press. Without the flush the events could stay in Xlib's
// output buffer while the caller waits for them.
void typeKey(Display *display, KeySym symbol, bool shift)
{
    KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    KeyCode code = XKeysymToKeycode(display, symbol);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, 0);
    XFlush(display);
}

// ASCII letters, digits and space, Shift for capitals.
void typeLatin(Display *display, const char *text)
{
    for (const char *c = text; *c; c++) {
        bool upper = *c >= 'A' && *c <= 'Z';
        // A capital becomes its lower-case key plus Shift: 'H' is 7 past 'A', giving XK_a + 7,
        // which is XK_h. Other characters pass unchanged because Latin-1 keysyms equal their
        // character codes.
        KeySym symbol = upper ? KeySym(XK_a + (*c - 'A')) : *c == ' ' ? KeySym(XK_space) : KeySym(*c);
        typeKey(display, symbol, upper);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    WNDCLASSA frame_class = {};
    frame_class.lpfnWndProc = DefWindowProcA;
    frame_class.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
    frame_class.lpszClassName = "EditSmokeFrame";
    if (!nativeInitialize() || !RegisterClassA(&frame_class)) {
        fprintf(stderr, "gtk back end did not start\n");
        return 2;
    }
    HWND frame = CreateWindowExA(0, "EditSmokeFrame", "edit smoke", WS_OVERLAPPEDWINDOW, 40, 30, 320, 140,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND field = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10,
                                 10, 280, 28, frame, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE, 10, 50, 280, 28,
                                  frame, nullptr, nullptr, nullptr);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    // The condition is never true, so this pumps for the whole 500 ms.
    pumpUntil([] { return false; }, 500); // let the window map and draw

    Display *display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        return 4;
    }
    RECT rect;
    GetWindowRect(field, &rect);
    // GetWindowRect gives screen coordinates, as the fake motion needs; the offset lands inside
    // the 280 by 28 field.
    XTestFakeMotionEvent(display, -1, rect.left + 20, rect.top + 10, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    if (!pumpUntil([&] { return GetFocus() == field; }, 5000)) {
        fprintf(stderr, "the click did not focus the field\n");
        return 5;
    }
    typeLatin(display, "Hello 42");
    if (!pumpUntil([&] { return textOf(field) == "Hello 42"; }, 5000)) {
        fprintf(stderr, "typed Latin text did not arrive: \"%s\"\n", textOf(field).c_str());
        return 6;
    }
    // The leading space separates this from "Hello 42" already in the field.
    nativeGtkTestCommitText(frame, " 日本語");
    const std::string wanted = "Hello 42 日本語";
    if (!pumpUntil([&] { return textOf(field) == wanted; }, 5000)) {
        fprintf(stderr, "committed text did not arrive: \"%s\"\n", textOf(field).c_str());
        return 7;
    }
    printf("typed: %s\n", textOf(field).c_str());

    // 0 to -1 selects the whole text; WM_COPY copies only the selection.
    SendMessageA(field, EM_SETSEL, 0, -1);
    SendMessageA(field, WM_COPY, 0, 0);
    SetFocus(second);
    SendMessageA(second, WM_PASTE, 0, 0);
    // Checked without pumping, so the paste must be complete when SendMessageA returns.
    if (textOf(second) != wanted) {
        fprintf(stderr, "the clipboard gave back \"%s\"\n", textOf(second).c_str());
        return 8;
    }
    UpdateWindow(frame);
    pumpUntil([] { return false; }, 200);
    XCloseDisplay(display);
    if (!nativeTestSaveWindowPng(frame, (folder + "/gtk-edit-surface.png").c_str())) {
        fprintf(stderr, "no screenshot\n");
        return 9;
    }
    DestroyWindow(frame);
    return 0;
}
