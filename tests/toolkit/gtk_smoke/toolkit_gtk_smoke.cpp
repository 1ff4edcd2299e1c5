// Smoke test of the toolkit on the GTK back end, run under Xvfb by the
// test program: a toolkit frame with a laid-out child is shown, resized
// (the child follows), and clicked with the X test extension (the child's
// button callback runs). Argument: the folder for the screenshot. Exit
// status 0 on success.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>

#include "native/testing.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/dpi.h"

namespace {

// Drives a child widget of a class defined here through paint, resize and click. main attaches
// paint and pressed to the box, then pumps toolkit events, and the two callbacks report back
// through the globals alone. The steps build on each other: the width is read once the box has
// been painted, the click goes to where the box stands after the resize, and a failing step hands
// axQuit its own status, 3 to 6.
int g_paints, g_clicks;
POINT g_click;

// The base parts come first and in this order, so that one pointer can be read as an AxObject, an
// AxComponent or a SmokeBox; smokeBoxCreate's cast relies on it.
struct SmokeBox {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
};

int smokeBoxCreate(AxObject *object)
{
    AxComponent *box = reinterpret_cast<AxComponent *>(object);
    axScaleComponentGeometryWin(box);
    HWND parent = axGetWindowHandleWin(axGetParent(box));
    // The window starts at 1 by 1 pixel; main measures the box by the component's current_width
    // instead. Without a window the method returns 0.
    AX_PRIMITIVE(box)->hwnd = CreateWindowExA(0, "axCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                                              nullptr, nullptr, nullptr);
    return AX_PRIMITIVE(box)->hwnd ? 1 : 0;
}

// C++ wants designated initialisers in the order AxClassRec declares its fields.
AxClassRec g_box_class = {
    .name = "Container",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(SmokeBox)),
    .param_count = 0,
    .params = nullptr,
    .part_init = nullptr,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = smokeBoxCreate,
    .destroy = nullptr,
    .set_params = [](AxObject *) { return 1; },
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};

void paint(AxComponent *box, void *)
{
    // BeginPaint and EndPaint must stay paired: they mark the area as painted, or the paint
    // request would come back. The count rises only after the fill is finished.
    PAINTSTRUCT ps;
    HWND hwnd = axGetWindowHandleWin(box);
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rect;
    GetClientRect(hwnd, &rect);
    HBRUSH brush = CreateSolidBrush(RGB(220, 30, 40));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    g_paints++;
}

void pressed(AxComponent *box, void *)
{
    g_clicks++;
    axGetCallbackMousePosition(box, &g_click.x, &g_click.y);
}

// Empties the event queue before asking done, and asks once more at the deadline, so a condition
// met during the last sleep still counts.
template <typename Done> bool pumpUntil(AxTopLevel *top, Done done, int milliseconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        while (axProcessPendingEvent(top)) {
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    std::string folder = argc > 1 ? argv[1] : ".";
    AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
    AxComponent *frame = axCreateFrame("smoke", "STitle", "toolkit smoke", "eCloseStyle", 3, nullptr);
    AxArg args[] = {{"bSpacingOn", 1}, {"iInitialWidth", 160}, {"iInitialHeight", 100}};
    AxComponent *box = axCreateComponentArg(&g_box_class, "Box", "box", frame, args, 3);
    axAddCallback(box, AX_EXPOSE_CALLBACK, paint, nullptr);
    axAddCallback(box, AX_BUTTON_PRESS_CALLBACK, pressed, nullptr);
    axPopupWindow(frame);
    if (!pumpUntil(
            top, [] { return g_paints > 0; }, 5000)) {
        fprintf(stderr, "the child was never painted\n");
        axQuit(3);
    }
    int before = box->component.current_width;
    axSetSize(frame, axScaleWidthByDPI(300), axScaleHeightByDPI(200));
    // A condition that is never true makes this run events for the full 300 ms, time for the
    // layout to reach the child.
    pumpUntil(
        top, [] { return false; }, 300);
    int after = box->component.current_width;
    printf("child width %d before and %d after the resize\n", before, after);
    if (after <= before) {
        fprintf(stderr, "the child did not follow the resize\n");
        axQuit(4);
    }
    Display *display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        fprintf(stderr, "no X test extension\n");
        axQuit(5);
    }
    RECT rect;
    GetWindowRect(axGetWindowHandleWin(box), &rect);
    XTestFakeMotionEvent(display, -1, rect.left + 25, rect.top + 15, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    // Xlib buffers requests. Nothing else flushes this second connection while pumpUntil runs, so
    // the click would not reach the server in time.
    XFlush(display);
    bool clicked = pumpUntil(
        top, [] { return g_clicks > 0; }, 5000);
    XCloseDisplay(display);
    if (!clicked) {
        fprintf(stderr, "the click did not reach the child's callback\n");
        axQuit(6);
    }
    printf("click at %ld,%ld of the child\n", long(g_click.x), long(g_click.y));
    nativeTestSaveWindowPng(axGetWindowHandleWin(frame), (folder + "/toolkit-gtk-smoke.png").c_str());
    axQuit(0);
}
