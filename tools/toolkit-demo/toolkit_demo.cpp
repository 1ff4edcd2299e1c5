// The toolkit demo: starts the toolkit, opens a frame with a few laid-out
// boxes and a canvas with a test pattern, and saves it as a PNG when given a
// path (headless), or runs until the frame is closed. The canvas scrolls
// with its scroll bars, the arrow and page keys and the wheel (Shift: the
// other way) and zooms with Ctrl and the wheel or the + and - keys. A
// dialog with one of each control goes with it (saved in both themes when
// given three paths). The frame has a menu bar, a tool bar, a popup menu on
// the canvas (right button) and a row of buttons, one per standard dialog,
// whose answers go to the status bar (demo_commands.cpp).
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "native/testing.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/dpi.h"
#include "tools/toolkit-demo/demo_commands.h"
#include "tools/toolkit-demo/demo_dialog.h"
#include "tools/toolkit-demo/demo_pattern.h"

namespace {

// A coloured box: a component of its own class with a child window that
// paints itself in its colour.
struct DemoBox {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    int32_t color;
};

int demoBoxCreate(AxObject *object)
{
    AxComponent *box = reinterpret_cast<AxComponent *>(object);
    axScaleComponentGeometryWin(box);
    HWND parent = axGetWindowHandleWin(axGetParent(box));
    AX_PRIMITIVE(box)->hwnd = CreateWindowExA(0, "axCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                                              nullptr, nullptr, nullptr);
    return AX_PRIMITIVE(box)->hwnd ? 1 : 0;
}

const AxParamRec kDemoParams[] = {
    {"iColor", 7, uint32_t(offsetof(DemoBox, color)), "0"},
};

AxClassRec g_demo_class = {
    .name = "Container",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(DemoBox)),
    .param_count = 1,
    .params = kDemoParams,
    .part_init = nullptr,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = nullptr,
    .reserved = nullptr,
    .create = demoBoxCreate,
    .destroy = nullptr,
    .set_params = [](AxObject *) { return 1; },
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};

void paintBox(AxComponent *box, void *)
{
    PAINTSTRUCT paint;
    HWND hwnd = axGetWindowHandleWin(box);
    HDC dc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    HBRUSH brush = CreateSolidBrush(COLORREF(reinterpret_cast<DemoBox *>(box)->color));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &paint);
}

AxComponent *box(AxComponent *parent, const char *name, COLORREF color, std::vector<AxArg> args)
{
    args.push_back(AxArg{"iColor", int64_t(color)});
    args.push_back(AxArg{"bSpacingOn", 1});
    AxComponent *b = axCreateComponentArg(&g_demo_class, "Box", name, parent, args.data(), int(args.size()));
    axAddCallback(b, AX_EXPOSE_CALLBACK, paintBox, nullptr);
    return b;
}

void drawPattern(AxComponent *canvas, void *)
{
    AxCanvasPart &part = reinterpret_cast<AxCanvas *>(canvas)->canvas;
    double fx = part.horizontal.content_factor, fy = part.vertical.content_factor;
    int ox = part.horizontal.value, oy = part.vertical.value;
    int width = canvas->component.client_width, height = canvas->component.client_height;
    demoDrawPattern(canvas, fx, fy, ox, oy, width, height);
    // The cursor: an XOR line, as the editor marks its play position.
    int cursor_x = int(std::lround((1000 - ox) * fx));
    axDrawLine(canvas, demoInk("demo-cursor", "cyan", 1, 0, 1), cursor_x, 0, cursor_x, height);
    char status[64];
    snprintf(status, sizeof status, "x %d  y %d  zoom %.2f", ox, oy, fx);
    axFillRectangle(canvas, demoInk("demo-status-back", "light yellow"), 0, height - 16, 150, 16);
    axDrawString(canvas, demoFont("black", "medium", 9), 4, height - 4, status);
}

// Keys over the canvas: arrows and pages scroll through the canvas's own
// scroll messages, + and - zoom, Home goes back to the start.
void canvasKey(AxComponent *canvas, void *)
{
    HWND hwnd = axGetWindowHandleWin(canvas);
    switch (AX_PRIMITIVE(canvas)->wparam) {
    case VK_LEFT: SendMessageA(hwnd, WM_HSCROLL, SB_LINELEFT, 0); break;
    case VK_RIGHT: SendMessageA(hwnd, WM_HSCROLL, SB_LINERIGHT, 0); break;
    case VK_UP: SendMessageA(hwnd, WM_VSCROLL, SB_LINEUP, 0); break;
    case VK_DOWN: SendMessageA(hwnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
    case VK_PRIOR: SendMessageA(hwnd, WM_HSCROLL, SB_PAGELEFT, 0); break;
    case VK_NEXT: SendMessageA(hwnd, WM_HSCROLL, SB_PAGERIGHT, 0); break;
    case VK_HOME:
        SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        break;
    case VK_ADD:
    case VK_OEM_PLUS: axZoomScrollCanvasLimit(canvas, 2.0); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: axZoomScrollCanvasLimit(canvas, 0.5); break;
    default: break;
    }
}

AxComponent *patternCanvas(AxComponent *parent)
{
    AxComponent *canvas = axCreateCanvas(
        parent, "pattern", 320, 160, "iHeight", -46, "bBorderOn", 1, "bFocusable", 1, "bScrollHorizontal", 1,
        "iHorizontalMaximum", kDemoPatternWidth, "iHorizontalIncrement", 20, "iHorizontalWheelIncrement", 40,
        "bScrollVertical", 1, "iVerticalMaximum", kDemoPatternHeight, "iVerticalIncrement", 20,
        "iVerticalWheelIncrement", 40, "FDrawFunc", drawPattern, nullptr);
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, canvasKey, nullptr);
    return canvas;
}

// After the first exposure: the whole width of the pattern in view, the
// page sizes from the client size.
void fitPages(AxComponent *canvas)
{
    double whole = double(canvas->component.client_width) / kDemoPatternWidth;
    axUpdateCanvasContentFactor(canvas, 1, whole > 0 ? whole : 1.0);
    axRedrawCanvas(canvas);
    SetFocus(axGetWindowHandleWin(canvas));
}

void closed(AxComponent *, void *) { axQuit(0); }

// The controls dialog, saved in the light and the dark theme.
int saveControls(AxTopLevel *top, const char *light_path, const char *dark_path)
{
    AxComponent *dialog = demoCreateControlsDialog();
    if (!dialog) {
        printf("cannot create the controls dialog\n");
        return 0;
    }
    axMapComponent(dialog);
    while (axProcessPendingEvent(top)) {
    }
    demoSizeControlsDialog(dialog);
    HWND hwnd = axGetWindowHandleWin(AX_DIALOG_BOX(dialog)->frame);
    int ok = 1;
    const char *paths[] = {light_path, dark_path};
    for (int dark = 0; dark < 2; dark++) {
        nativeSetControlTheme(dark);
        while (axProcessPendingEvent(top)) {
        }
        int saved = nativeTestSaveWindowPng(hwnd, paths[dark]);
        printf("%s %s\n", saved ? "saved" : "cannot save", paths[dark]);
        ok = ok && saved;
    }
    nativeSetControlTheme(0);
    axDestroyComponent(dialog, 0);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
    AxComponent *frame = axCreateFrame("demo", "STitle", "orvane toolkit demo", "eCloseStyle", 3, nullptr);
    axAddCallback(frame, AX_CLOSE_CALLBACK, closed, nullptr);
    if (!demoCreateCommands(frame)) {
        printf("cannot create the demo's menus and tool bar\n");
        return 1;
    }
    AxComponent *top_row = box(frame, "top", RGB(200, 60, 60), {{"eOrientation", 0}, {"iHeight", 60}});
    box(top_row, "left", RGB(60, 160, 60), {{"iWidth", 120}});
    box(top_row, "right", RGB(60, 60, 200), {{"iWidth", 0}});
    AxComponent *canvas = patternCanvas(frame);
    if (!demoCreatePopupMenu(canvas) || !demoCreateDialogButtons(frame)) {
        printf("cannot create the demo's commands\n");
        return 1;
    }
    axPopupWindow(frame);
    while (axProcessPendingEvent(top)) {
    }
    axSetSize(frame, axScaleWidthByDPI(640), axScaleHeightByDPI(480));
    while (axProcessPendingEvent(top)) {
    }
    fitPages(canvas);
    if (argc > 1) {
        while (axProcessPendingEvent(top)) {
        }
        int ok = nativeTestSaveWindowPng(axGetWindowHandleWin(frame), argv[1]);
        printf("%s %s\n", ok ? "saved" : "cannot save", argv[1]);
        if (argc > 3) ok = saveControls(top, argv[2], argv[3]) && ok;
        if (argc > 4) {
            // Scrolled by the wheel and a key, zoomed in by Ctrl and the wheel.
            HWND hwnd = axGetWindowHandleWin(canvas);
            SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
            SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)), 0);
            SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 950), 0);
            while (axProcessPendingEvent(top)) {
            }
            int saved = nativeTestSaveWindowPng(axGetWindowHandleWin(frame), argv[4]);
            printf("%s %s\n", saved ? "saved" : "cannot save", argv[4]);
            ok = ok && saved;
        }
        fflush(stdout);
        axQuit(ok ? 0 : 1);
    }
    // Run interactively, the demo shows the controls dialog beside the
    // canvas; AX_DEMO_DARK=1 shows the controls in the dark theme.
    if (const char *dark = getenv("AX_DEMO_DARK")) nativeSetControlTheme(dark[0] == '1' ? 1 : 0);
    if (AxComponent *dialog = demoCreateControlsDialog()) {
        axMapComponent(dialog);
        while (axProcessPendingEvent(top)) {
        }
        demoSizeControlsDialog(dialog);
    }
    return axMainLoop(top);
}
