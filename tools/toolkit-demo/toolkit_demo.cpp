// The toolkit demo: starts the toolkit, opens a frame with a few laid-out
// boxes and saves it as a PNG when given a path (headless), or runs until
// the frame is closed.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "native/testing.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/layout.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/dpi.h"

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
    AX_PRIMITIVE(box)->hwnd = CreateWindowExA(0, "axCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1,
                                              parent, nullptr, nullptr, nullptr);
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

void closed(AxComponent *, void *)
{
    axQuit(0);
}

// A dialog-like frame with one of each control, saved in the light and
// the dark theme.
int saveControls(AxTopLevel *top, const char *light_path, const char *dark_path)
{
    AxComponent *frame = axCreateFrame("controls", "STitle", "orvane controls", "iWidth", 320,
                                       "iHeight", 330, nullptr);
    AxComponent *group = axCreateBox(frame, "group", 120, "bBorderOn", 1, "bTitleOn", 1,
                                     "STitle", "Options", nullptr);
    axCreateLabel(group, "label", "STitle", "Gain (dB)", "eAlignment", 0, nullptr);
    axCreateCheckBox(group, "check", "STitle", "Normalise", "bSet", 1, nullptr);
    axCreateRadioButton(group, "radio", "STitle", "Left channel", "bSet", 1, nullptr);
    axCreateTrackBar(frame, "track", "iMinimum", -20, "iMaximum", 20, "iValue", 6, "bShowScale",
                     1, nullptr);
    axCreateScrollBar(frame, "scroll", "iMaximum", 1000, "iPageSize", 200, "iValue", 300,
                      nullptr);
    axCreateProgressBar(frame, "progress", "iValue", 60, nullptr);
    axCreateTextField(frame, "field", "STextString", "Take 3 日本語", nullptr);
    AxComponent *row = axCreateBox(frame, "buttons", 40, "eOrientation", 0, nullptr);
    axCreatePushButton(row, "ok", "STitle", "OK", "bDefaultButton", 1, nullptr);
    axCreatePushButton(row, "cancel", "STitle", "Cancel", "bCancelButton", 1, nullptr);
    axPopupWindow(frame);
    int ok = 1;
    const char *paths[] = {light_path, dark_path};
    for (int dark = 0; dark < 2; dark++) {
        nativeSetControlTheme(dark);
        while (axProcessPendingEvent(top)) {
        }
        int saved = nativeTestSaveWindowPng(axGetWindowHandleWin(frame), paths[dark]);
        printf("%s %s\n", saved ? "saved" : "cannot save", paths[dark]);
        ok = ok && saved;
    }
    nativeSetControlTheme(0);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    AxTopLevel *top = axInitialize(&argc, &argv, nullptr);
    AxComponent *frame = axCreateFrame("demo", "STitle", "orvane toolkit demo", "eCloseStyle", 3, nullptr);
    axAddCallback(frame, AX_CLOSE_CALLBACK, closed, nullptr);
    AxComponent *top_row = box(frame, "top", RGB(200, 60, 60), {{"eOrientation", 0}, {"iHeight", 60}});
    box(top_row, "left", RGB(60, 160, 60), {{"iWidth", 120}});
    box(top_row, "right", RGB(60, 60, 200), {{"iWidth", 0}});
    box(frame, "middle", RGB(230, 200, 40), {{"iHeight", -40}, {"iInitialWidth", 320}, {"iInitialHeight", 120}});
    box(frame, "bottom", RGB(120, 120, 120), {{"iHeight", 26}});
    axPopupWindow(frame);
    if (argc > 1) {
        while (axProcessPendingEvent(top)) {
        }
        int ok = nativeTestSaveWindowPng(axGetWindowHandleWin(frame), argv[1]);
        printf("%s %s\n", ok ? "saved" : "cannot save", argv[1]);
        if (argc > 3)
            ok = saveControls(top, argv[2], argv[3]) && ok;
        fflush(stdout);
        axQuit(ok ? 0 : 1);
    }
    return axMainLoop(top);
}
