/*
 * Builds the parts of a wave window from the frame inward and answers the events of that frame.
 * The frame comes first because the other parts are placed in it, and the callbacks installed here
 * get the window record back as their data. Neither canvas is kept by its creator: the main one
 * enters the record at its first draw. Dropped files and handed-off files share one busy test, but
 * a drop is refused with a warning while a hand-off is only told to wait. Tool-bar visibility is
 * one flag in the configuration, applied to all windows of the ring.
 */
#include "app/window/frame/components.h"

#include "app/settings/config.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_setup.h"
#include "app/window/frame/overview_input.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/menu_hooks.h"
#include "app/window/view/scroll.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/view_state.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/slider.h"

namespace {

// The narrowest wave box beside the information area.
constexpr int kMinWaveBoxWidth = 50;

int scrollBarWidth() { return axGetDefaultScrollBarWidth(); }

// The canvas width left beside the vertical scroll bar and, when shown,
// the information area; and the pixels the box leaves to them.
void boxWidth(const OvWindowRec *window, int *width, int *reserve)
{
    // With a window 800 wide, an information area of 200 and a bar of 16, width becomes 584 and
    // reserve 216. Without the area they are 800 and 16, so the bar is then taken from reserve
    // only.
    int bar = scrollBarWidth();
    *width = window->width;
    *reserve = bar;
    if (window->info_area_flag != 1) return;
    int info_width = window->config ? window->config->info_area_width : 0;
    *width = window->width - info_width - bar;
    // A remainder of 51 or less, negative ones included, becomes 50, while reserve still counts
    // the full area and bar.
    if (*width <= kMinWaveBoxWidth + 1) *width = kMinWaveBoxWidth;
    *reserve = info_width + bar;
}

AxComponent *createFrame(OvWindowRec *window)
{
    AxComponent *frame =
        axCreateFrame("mainWindow", "FCallbackFunc", ovCloseCB, "PCallbackData", window, "PUserData", window,
                      "eCloseStyle", 3, "bSimplifiable", 1, "eOrientation", 0, nullptr);
    // The callbacks below need a frame to hang on; the null result makes ovCreateWindowComponents
    // stop before it builds anything else.
    if (!frame) return nullptr;
    axAddCallback(frame, AX_DESTROY_CALLBACK, ovDestroyWindowCB, window);
    axAddCallback(frame, AX_FRAME_CALLBACK, ovToggleToolBarCB, window);
    axSetDropFilesCallback(frame, ovDropFilesCB, window);
    axSetHandOffReadyCallback(frame, ovHandOffReadyCB, window);
    return frame;
}

AxComponent *createCanvas(AxComponent *box, const char *name, int width, int height, int height_param,
                          AxCallbackFunc draw, OvWindowRec *window)
{
    return axCreateCanvas(box, name, width, height, "bBorderOn", 1, "bUseArrowKey", 1, "iHeight",
                          height_param, "FCallbackFunc", draw, "PCallbackData", window,
                          "bWheelTargetHorizontal", 1, "bAcceptWheelEvent", 1, nullptr);
}

void createWaveBox(OvWindowRec *window)
{
    int overview_height = window->config ? window->config->overview_height : 0;
    int width = 0, reserve = 0;
    boxWidth(window, &width, &reserve);
    int bar = scrollBarWidth();
    // A negative size means "all but this many pixels", so the box follows the frame when it is
    // resized, while the initial width and height only set the first layout.
    window->wave_box = axCreateBox(window->frame, "waveBox", -reserve, "iInitialWidth", width,
                                   "iInitialHeight", overview_height + window->height, nullptr);
    createCanvas(window->wave_box, "overviewCanvas", width, overview_height, overview_height,
                 ovDrawOverviewCB, window);
    // The overview strip above keeps a fixed height. This canvas starts at the window's height and
    // then takes what is left above the horizontal bar, hence -bar.
    createCanvas(window->wave_box, "canvas", width, window->height, -bar, ovDrawWaveCB, window);
    window->hscroll =
        axCreateScrollBar(window->wave_box, "hscroll", "lGroupId", OV_MENU_GROUP_PAGE, "lSenseLevel", 20,
                          "iHeight", bar, "eOrientation", 0, "bTrackCallbackOn", 1, "FCallbackFunc",
                          ovScrollCB, "PCallbackData", window, nullptr);
    ovSetWindowValue(window);
}

void createVscroll(OvWindowRec *window)
{
    // Page size and range are both 10000, so one page covers the whole range and there is nothing
    // to scroll at first. The negative height leaves the corner below free for the horizontal bar.
    window->vscroll = axCreateScrollBar(
        window->frame, "vscroll", "lGroupId", OV_MENU_GROUP_PAGE, "lSenseLevel", 20, "iHeight",
        -scrollBarWidth(), "eOrientation", 1, "bTrackCallbackOn", 1, "iMinimum", 0, "iMaximum", 10000,
        "iIncrement", 1000, "iPageIncrement", 10000, "iPageSize", 10000, "iValue", 0, "FCallbackFunc",
        ovScrollAmplitudeCB, "PCallbackData", window, nullptr);
}

void showToolBar(OvWindowRec *window, int show)
{
    if (!window || !window->tool_bar) return;
    if (show)
        axMapComponent(window->tool_bar);
    else
        axUnmapComponent(window->tool_bar);
}

int processRuns(OvWindowRec *window) { return ovIsWindowProcessing(window) || ovGetNumProcess() > 0; }

} // namespace

void ovCreateWindowComponents(OvWindowRec *window)
{
    if (!window) return;
    window->frame = createFrame(window);
    if (!window->frame) return;
    ovAttachUserEvents(window);
    const OvMenuHooks &hooks = ovGetMenuHooks();
    // The hooks are optional: a null one just leaves its bar out, which is why showToolBar tests
    // tool_bar before using it.
    if (hooks.create_menu_bar) hooks.create_menu_bar(window);
    if (hooks.create_tool_bar) hooks.create_tool_bar(window);
    createWaveBox(window);
    createVscroll(window);
    ovCreateInfoBox(window);
}

int ovHandOffReadyCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    return !window || !processRuns(window) ? 1 : 0;
}

void ovDropFilesCB(AxComponent *frame, void *data, int count, char **names)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !names) return;
    if (processRuns(window)) {
        // The whole drop is refused, not only the files after the first.
        axDisplayWarning(frame, axGetString("OV_WARNING_TITLE"), "%s",
                         axGetString("OV_PROCESSING_WARNING_MESSAGE"));
        return;
    }
    OvConfigRec *config = window->config;
    for (int i = 0; i < count; i++)
        if (names[i] && names[i][0]) ovCreateWindow(names[i], nullptr, 0, config, -1, -1);
}

void ovCloseCB(AxComponent *, void *window) { ovCloseWindowAlways(static_cast<OvWindowRec *>(window), 1); }

void ovDestroyWindowCB(AxComponent *, void *window) { ovDestroyWindow(static_cast<OvWindowRec *>(window)); }

void ovToggleToolBarCB(AxComponent *, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !window->config) return;
    // The flag has the inverse sense: 0 becomes 1 here, and the call below then passes show as 0.
    window->config->no_tool_bar = window->config->no_tool_bar ? 0 : 1;
    ovShowAllToolBar(window, window->config->no_tool_bar ? 0 : 1);
}

void ovShowAllToolBar(OvWindowRec *window, int show)
{
    if (!window) return;
    showToolBar(window, show);
    // The ring leads back to the window it started from, which ends the walk; that window was
    // already served above.
    for (OvWindowRec *w = ovGetNextWindow(window); w && w != window; w = ovGetNextWindow(w))
        showToolBar(w, show);
    // The hidden clipboard window is not in the ring but keeps a tool bar.
    OvTopLevelRec *top = ovGetTopLevelRec();
    OvWindowRec *clipboard = top ? top->clipboard_window : nullptr;
    if (clipboard && clipboard != window && !ovIsVisible(clipboard)) showToolBar(clipboard, show);
}
