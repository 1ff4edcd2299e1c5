// Page set-up, print target and printing. The print canvas lives in the
// top-level record for the run; its plug-in is the current print target,
// the same in every window's print-target submenu.
#include "app/command/print_commands.h"

#include <cstdint>
#include <string_view>

#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/view_state.h"
#include "base/debug.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/menu.h"

namespace {

// The print targets: printers, PostScript and metafile plug-ins.
constexpr uint32_t kPrintTargetMask = 6;

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

OvTopLevelRec *topLevelOf(OvConfigRec *config)
{
    if (config && config->top_level) return config->top_level;
    return ovGetTopLevelRec();
}

bool isEmpty(const char *text) { return !text || !text[0]; }

// Selects the target in the submenu of every other window, the hidden
// clipboard window's too, so that it shows the target when it appears.
void selectInOtherWindows(OvWindowRec *window, const char *name)
{
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other))
        ovSelectRadioButtonSubMenu(other->drawing_plugin_submenu, name);
    OvTopLevelRec *top = topLevelOf(window->config);
    OvWindowRec *clipboard = top ? top->clipboard_window : nullptr;
    if (clipboard && clipboard != window && !ovIsVisible(clipboard))
        ovSelectRadioButtonSubMenu(clipboard->drawing_plugin_submenu, name);
}

} // namespace

AxComponent *ovCreatePrintCanvas(OvConfigRec *config, const char *plugin_name)
{
    OvTopLevelRec *top = topLevelOf(config);
    if (!top) return nullptr;
    if (isEmpty(plugin_name)) return top->print_canvas;
    axDebug(10, "ovCreatePrintCanvas", "plugin_name = %s\n", plugin_name);
    if (top->print_canvas) {
        const char *current = axGetPluginCanvasPluginName(top->print_canvas);
        if (current && std::string_view(current) == plugin_name) {
            axDebug(10, "ovCreatePrintCanvas", "already created\n");
            return top->print_canvas;
        }
        axDeleteComponent(top->print_canvas);
        top->print_canvas = nullptr;
    }
    AxComponent *canvas =
        axCreatePluginCanvas(nullptr, plugin_name, "FDrawFunc", ovPrintWaveImagePageCB, nullptr);
    // The toolkit keeps a canvas whose plug-in did not open; nothing could
    // be drawn through it.
    if (canvas && !axIsPluginCanvasCreated(canvas)) {
        axDeleteComponent(canvas);
        canvas = nullptr;
    }
    if (!canvas) axDisplayErrorNoTitle(nullptr, "Cannot open drawing plugin `%s'.", plugin_name);
    top->print_canvas = canvas;
    return canvas;
}

AxComponent *ovGetPrintCanvas(OvWindowRec *window)
{
    if (!window) return nullptr;
    OvTopLevelRec *top = topLevelOf(window->config);
    return top ? top->print_canvas : nullptr;
}

const char *ovGetPrintCanvasName(OvConfigRec *config)
{
    OvTopLevelRec *top = topLevelOf(config);
    return top && top->print_canvas ? axGetPluginCanvasPluginName(top->print_canvas) : nullptr;
}

void ovCreateDrawingPluginMenu(OvWindowRec *window, AxComponent *parent)
{
    if (!window || !parent) return;
    AxComponent *submenu =
        axCreateSubMenu(parent, "drawingPluginSubMenu", "STitle", axGetString("OV_MENU_PRINT_TARGET_LABEL"),
                        "SHelpPath", "menu/file_menu.html#file_print_target", nullptr);
    window->drawing_plugin_submenu = submenu;
    if (!submenu) return;
    const char *current = ovGetPrintCanvasName(window->config);
    for (int i = 0;; i++) {
        const char *name = axGetDrawingPluginName(i, kPrintTargetMask);
        if (!name) break;
        const char *description = axGetDrawingPluginDescription(name);
        if (!description) continue;
        int selected = current && std::string_view(current) == name;
        axCreateRadioButtonMenuItem(submenu, name, "STitle", axGetString(description), "bSet", selected,
                                    "FCallbackFunc", ovPrintTargetCB, "PCallbackData", window, nullptr);
    }
}

void ovPageSetupCB(AxComponent *, void *data)
{
    AxComponent *canvas = ovGetPrintCanvas(windowOf(data));
    if (!canvas) return;
    int flag = axOpenDrawingSetupDialog(canvas, nullptr);
    axDebug(10, "ovPageSetupCB", "done: flag = %d\n", flag);
}

void ovPrintCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window || ovIsWindowWaveNone(window)) return;
    AxComponent *canvas = ovGetPrintCanvas(window);
    if (!canvas) return;
    if (axOpenDrawingTargetDialog(canvas, nullptr) != 1) {
        axDebug(10, "ovPrintCB", "axOpenDrawingTargetDialog failed\n");
        return;
    }
    // A document without read data has no page to give; anything else
    // that draws no page could not write its output.
    bool has_data = ovGetLength(window->wave) > 1;
    int printed = ovPrintWaveImage(canvas, window);
    int closed = axCloseDrawingTarget(canvas);
    if ((has_data && !printed) || !closed)
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_PRINT_ERROR_MESSAGE"));
}

void ovPrintTargetCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    const char *name = axGetName(item);
    if (!window || isEmpty(name)) return;
    // The item that a new choice unchecks reports too: only the chosen one
    // counts.
    int state = 1;
    if (axGetToggleState(item, &state) && !state) return;
    ovCreatePrintCanvas(window->config, name);
    ovSelectRadioButtonSubMenu(window->drawing_plugin_submenu, name);
    selectInOtherWindows(window, name);
}
