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

// The pattern lives in units of a 2000 x 1000 area; the canvas shows the
// part from its scroll values on, content-factor pixels per unit.
constexpr int kPatternWidth = 2000, kPatternHeight = 1000;

struct View {
    AxComponent *canvas;
    double fx, fy;
    int ox, oy;
    int x(double unit) const { return int(std::lround((unit - ox) * fx)); }
    int y(double unit) const { return int(std::lround((unit - oy) * fy)); }
};

AxGraphics *ink(const char *name, const char *colour, int width = 1, int type = 0, int mode = 0)
{
    return axCreateGraphics(name, "SForeground", colour, "iLineWidth", width, "eLineType", type,
                            "eGraphicsMode", mode, nullptr);
}

// A text style at a pixel size that follows the zoom, within readable bounds.
AxGraphics *font(const char *colour, const char *weight, double size, int rotation = 0)
{
    int pixels = std::max(7, std::min(40, int(std::lround(size))));
    char name[96], font_name[96];
    snprintf(font_name, sizeof font_name, "-*-dejavu sans-%s-r-normal--%d-*-*-*-*-*-*-*", weight, pixels);
    snprintf(name, sizeof name, "demo-%s-%s-%d-%d", colour, weight, pixels, rotation);
    return axCreateGraphics(name, "SForeground", colour, "SFontName", font_name, "iStringRotation", rotation,
                            nullptr);
}

void drawGrid(const View &v, int width, int height)
{
    AxGraphics *grid = ink("demo-grid", "gray80");
    AxGraphics *label = font("gray40", "medium", 9);
    // Labels no closer than 40 pixels.
    int every_x = 100 * std::max(1, int(std::ceil(40 / (100 * v.fx))));
    int every_y = 100 * std::max(1, int(std::ceil(20 / (100 * v.fy))));
    char text[16];
    for (int u = 0; u <= kPatternWidth; u += 100) {
        axDrawLine(v.canvas, grid, v.x(u), v.y(0), v.x(u), v.y(kPatternHeight));
        snprintf(text, sizeof text, "%d", u);
        if (u % every_x == 0 && v.x(u) >= -40 && v.x(u) < width)
            axDrawString(v.canvas, label, v.x(u) + 3, std::max(v.y(0), 0) + 11, text);
    }
    for (int u = every_y; u <= kPatternHeight; u += every_y) {
        snprintf(text, sizeof text, "%d", u);
        if (v.y(u) >= 0 && v.y(u) < height + 12)
            axDrawString(v.canvas, label, std::max(v.x(0), 0) + 3, v.y(u) - 3, text);
    }
    for (int u = 0; u <= kPatternHeight; u += 100)
        axDrawLine(v.canvas, grid, v.x(0), v.y(u), v.x(kPatternWidth), v.y(u));
}

void drawShapes(const View &v)
{
    const char *bars[] = {"white", "yellow", "cyan", "green", "magenta", "red", "blue", "black"};
    for (int i = 0; i < 8; i++)
        axFillRectangle(v.canvas, ink(bars[i], bars[i]), v.x(100 + 100 * i), v.y(100),
                        v.x(200 + 100 * i) - v.x(100 + 100 * i), v.y(250) - v.y(100));
    axDrawRectangle(v.canvas, ink("demo-frame", "black"), v.x(100), v.y(100), v.x(900) - v.x(100),
                    v.y(250) - v.y(100));
    int d = v.x(1400) - v.x(1100), e = v.y(400) - v.y(100);
    axFillArc(v.canvas, ink("demo-pie", "orange"), v.x(1100), v.y(100), d, e, 30, 300);
    axDrawArc(v.canvas, ink("demo-ring", "dark blue", 3), v.x(1450), v.y(100), d, e, 0, 360);
    axDrawArc(v.canvas, ink("demo-dash", "firebrick", 1, 1), v.x(1500), v.y(150), v.x(1700) - v.x(1500),
              v.y(350) - v.y(150), 0, 360);
    AxPolygon *star = axCreatePolygon(6);
    const int points[][2] = {{1850, 100}, {1910, 280}, {1760, 170}, {1940, 170}, {1790, 280}};
    axStartPolygon(star, v.x(points[0][0]), v.y(points[0][1]));
    for (int i = 1; i < 5; i++) axAddPolygonPoint(star, v.x(points[i][0]), v.y(points[i][1]));
    axClosePolygon(star);
    axFillPolygon(v.canvas, ink("demo-star", "gold"), star);
    axDrawPolygon(v.canvas, ink("demo-star-edge", "saddle brown"), star);
    axFreePolygon(star);
}

// A decaying tone as a waveform view draws it: one min/max line per pixel.
void drawWave(const View &v, int width)
{
    AxGraphics *wave = ink("demo-wave", "navy");
    AxGraphics *axis = ink("demo-axis", "gray50", 1, 2);
    axDrawLine(v.canvas, axis, v.x(0), v.y(620), v.x(kPatternWidth), v.y(620));
    for (int px = std::max(0, v.x(0)); px < std::min(width, v.x(kPatternWidth)); px++) {
        double u0 = v.ox + px / v.fx, u1 = v.ox + (px + 1) / v.fx;
        double low = 0, high = 0;
        for (double u = u0; u < u1 + 0.5; u += 0.5) {
            double s = std::sin(u * 0.09) * std::exp(-u / 1200.0) * (0.6 + 0.4 * std::sin(u * 0.004));
            low = std::min(low, s);
            high = std::max(high, s);
        }
        axDrawLine(v.canvas, wave, px, v.y(620 - 170 * high), px, v.y(620 - 170 * low));
    }
}

void drawText(const View &v)
{
    axDrawString(v.canvas, font("black", "bold", 40 * v.fy), v.x(100), v.y(330),
                 "orvane canvas test pattern");
    AxGraphics *japanese = font("dark green", "medium", 36 * v.fy);
    axDrawString(v.canvas, japanese, v.x(100), v.y(420),
                 "\xe6\xb3\xa2\xe5\xbd\xa2\xe3\x81\xae\xe8\xa1\xa8\xe7\xa4\xba");
    axDrawString(v.canvas, font("purple", "medium", 30 * v.fx, 90), v.x(1985), v.y(990), "turned 90 degrees");
    axDrawString(v.canvas, font("firebrick", "medium", 30 * v.fx, 45), v.x(1100), v.y(990), "turned 45");
}

void drawPattern(AxComponent *canvas, void *)
{
    AxCanvasPart &part = reinterpret_cast<AxCanvas *>(canvas)->canvas;
    View v{canvas, part.horizontal.content_factor, part.vertical.content_factor, part.horizontal.value,
           part.vertical.value};
    int width = canvas->component.client_width, height = canvas->component.client_height;
    axFillRectangle(canvas, ink("demo-paper", "white"), 0, 0, width, height);
    axFillRectangle(canvas, ink("demo-outside", "gray90"), v.x(kPatternWidth), 0, width, height);
    axFillRectangle(canvas, ink("demo-outside", "gray90"), 0, v.y(kPatternHeight), width, height);
    drawGrid(v, width, height);
    drawShapes(v);
    drawWave(v, width);
    drawText(v);
    // The cursor: an XOR line, as the editor marks its play position.
    axDrawLine(canvas, ink("demo-cursor", "cyan", 1, 0, 1), v.x(1000), 0, v.x(1000), height);
    char status[64];
    snprintf(status, sizeof status, "x %d  y %d  zoom %.2f", v.ox, v.oy, v.fx);
    axFillRectangle(canvas, ink("demo-status-back", "light yellow"), 0, height - 16, 150, 16);
    axDrawString(canvas, font("black", "medium", 9), 4, height - 4, status);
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
        "iHorizontalMaximum", kPatternWidth, "iHorizontalIncrement", 20, "iHorizontalWheelIncrement", 40,
        "bScrollVertical", 1, "iVerticalMaximum", kPatternHeight, "iVerticalIncrement", 20,
        "iVerticalWheelIncrement", 40, "FDrawFunc", drawPattern, nullptr);
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, canvasKey, nullptr);
    return canvas;
}

// After the first exposure: the whole width of the pattern in view, the
// page sizes from the client size.
void fitPages(AxComponent *canvas)
{
    double whole = double(canvas->component.client_width) / kPatternWidth;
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
