// Page set-up, print target and printing.
#include "app/command/print_commands.h"

#include <cstdint>
#include <string_view>

#include "app/window/top_level.h"
#include "app/window/window_rec.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/widgets/menu.h"

namespace {

// The print targets: printers, PostScript and metafile plug-ins.
constexpr uint32_t kPrintTargetMask = 6;

} // namespace

AxComponent *ovCreatePrintCanvas(OvConfigRec *, const char *) { return nullptr; }

AxComponent *ovGetPrintCanvas(OvWindowRec *) { return nullptr; }

const char *ovGetPrintCanvasName(OvConfigRec *) { return nullptr; }

void ovCreateDrawingPluginMenu(OvWindowRec *window, AxComponent *parent)
{
    if (!window || !parent) return;
    AxComponent *submenu =
        axCreateSubMenu(parent, "drawingPluginSubMenu", "STitle", axGetString("OV_MENU_PRINT_TARGET_LABEL"),
                        "SHelpPath", "menu/file_menu.html#file_print_target", nullptr);
    window->drawing_plugin_submenu = submenu;
    if (!submenu) return;
    OvTopLevelRec *top = ovGetTopLevelRec();
    const char *current = top && top->print_canvas ? axGetPluginCanvasPluginName(top->print_canvas) : nullptr;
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

void ovPageSetupCB(AxComponent *, void *) {}

void ovPrintCB(AxComponent *, void *) {}

void ovPrintTargetCB(AxComponent *, void *) {}
