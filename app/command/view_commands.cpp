// The view, sound-toggle and help commands of a wave window. Menu items
// are found by their object names, so the same item of every window can be
// kept in step (the time format is one setting for all windows).
#include "app/command/view_commands.h"

#include <cstdio>
#include <set>
#include <string>
#include <string_view>

#include "app/settings/config.h"
#include "app/settings/version.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/wave_image.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/sub_area.h"
#include "app/window/view/view_state.h"
#include "base/memory.h"
#include "base/plugin/plugin.h"
#include "toolkit/core/component.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/win/dpi.h"

namespace {

OvWindowRec *windowOf(void *data) { return static_cast<OvWindowRec *>(data); }

// The help topic of the Help menu's first item.
constexpr const char *kHelpTopic = "index2.html";
// Room for the about text.
constexpr size_t kInfoMessageSize = 1024;

// The time-format radio items and the time_format each sets.
struct TimeFormatItem {
    const char *name;
    int format;
};
constexpr TimeFormatItem kTimeFormats[] = {
    {"timeFormatSec", 0},
    {"timeFormatMsec", 1},
    {"timeFormatPoint", 2},
    {"timeFormatSeparatedSec", 3},
};

// The state of the toggle that was used; -1 when it has none.
int toggleState(AxComponent *item)
{
    int state = 0;
    if (!item || !axGetToggleState(item, &state)) return -1;
    return state ? 1 : 0;
}

// The plug-in file names the information items carry as their data. The
// items of every window point here; the names live for the run.
const char *keptPluginFileName(const char *name)
{
    static std::set<std::string> names;
    return names.insert(name).first->c_str();
}

// A frequency window shows the log axis in its data and its overview.
void reloadFrequencyWindow(OvWindowRec *window)
{
    ovReloadWave(window, nullptr, 1, 0);
    ovDrawOverview(window, 1);
}

} // namespace

int ovToggleCheckBoxSubMenu(AxComponent *submenu, const char *name, int state)
{
    AxComponent *item = ovFindSubMenuItem(submenu, name);
    return item && axSetToggleState(item, state ? 1 : 0) ? 1 : 0;
}

int ovGetCheckBoxSubMenuToggleState(AxComponent *submenu, int *state)
{
    if (state) *state = 0;
    int value = toggleState(ovFindSubMenuItem(submenu, "spectrogramDrawKeys"));
    if (value < 0) return 0;
    if (state) *state = value;
    return 1;
}

void ovRemoveSpectrogram(OvWindowRec *window, int reset_flag)
{
    if (!window) return;
    if (reset_flag == 1) ovResetSpectrogramState(window);
    bool shown = window->specgram && ovFindWaveSubArea(window, window->specgram);
    ovDestroyWindowWave(window, &window->specgram);
    // Without a spectrogram the first band shows the document again, not
    // an empty band.
    if (reset_flag == 1 && shown && window->wave) ovSetWaveToFirstSubArea(window, window->wave, 0);
}

void ovCreatePluginInfoMenu(AxComponent *submenu)
{
    if (!submenu) return;
    for (int i = 0;; i++) {
        char *file_name = xaxSearchPluginFile(i);
        if (!file_name) break;
        if (AxPlugin *plugin = axLoadPlugin(file_name)) {
            const char *description = axGetPluginDescription(plugin);
            axCreateMenuItem(submenu, "pluginInfoMenu", "STitle", description ? description : file_name,
                             "FCallbackFunc", ovPluginInfoCB, "PCallbackData",
                             const_cast<char *>(keptPluginFileName(file_name)), nullptr);
            axFreePlugin(plugin);
        }
        axFree(file_name);
    }
}

void *ovPassThrough(void *data) { return data; }

int ovPassThrough2(int value) { return value; }

void ovDisplayHelpCB(AxComponent *item, void *)
{
    if (axDisplayHelp(item, kHelpTopic)) return;
    axDisplayError(nullptr, axGetString("OV_ERROR_TITLE"), "%s",
                   axGetString("OV_DISPLAY_HELP_ERROR_MESSAGE"));
}

void ovInfoCB(AxComponent *, void *)
{
    char message[kInfoMessageSize];
    std::snprintf(message, sizeof message, axGetString("OV_INFO_MESSAGE"), OV_VERSION);
    axDisplayInformation(nullptr, axGetString("OV_INFO_TITLE"), "%s", message);
}

void ovToggleInfoAreaCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    int state = toggleState(item);
    if (!window || state < 0 || state == window->info_area_flag) return;
    window->info_area_flag = state;
    ovUpdateInfoAreaWidth(window);
}

void ovToggleDrawDetailCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    int state = toggleState(item);
    if (!window || state < 0 || state == window->detail_flag) return;
    window->detail_flag = state;
    if (OvWaveRec *target = ovGetTargetWave(window)) {
        target->detail_flag = state;
        ovReloadWave(window, target, 0, 0);
    }
    if (window->config) window->config->draw_detail = state;
}

void ovToggleDrawLabelCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    int state = toggleState(item);
    if (!window || state < 0 || state == window->draw_label) return;
    window->draw_label = state;
    ovRedrawWave(window);
}

void ovToggleLogFrequencyAxisCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    int state = toggleState(item);
    if (!window || state < 0 || state == window->log_axis) return;
    window->log_axis = state;
    if (!ovIsSpectrogramShown(window)) {
        if (window->data_type == OV_WINDOW_FREQUENCY_DATA) reloadFrequencyWindow(window);
        return;
    }
    ovUpdateVscroll(window);
    ovDrawWave(window);
    OvWindowRec *related = window->related_window;
    if (!related || related->data_type != OV_WINDOW_FREQUENCY_DATA || related->log_axis == state) return;
    related->log_axis = state;
    if (related->log_frequency_axis_menu_item) axSetToggleState(related->log_frequency_axis_menu_item, state);
    reloadFrequencyWindow(related);
}

void ovChangeTimeFormatCB(AxComponent *item, void *data)
{
    OvWindowRec *window = windowOf(data);
    const char *name = axGetName(item);
    if (!window || !window->config || !name || toggleState(item) == 0) return;
    const TimeFormatItem *chosen = nullptr;
    for (const TimeFormatItem &entry : kTimeFormats)
        if (std::string_view(entry.name) == name) chosen = &entry;
    if (!chosen) return;
    OvConfigRec *config = window->config;
    config->time_format = chosen->format;
    // The scale and grid show positions in the format: a full redraw;
    // otherwise only the position texts at the cursors change.
    if (config->draw_scale || config->draw_grid)
        ovDrawAllWave(window);
    else
        ovMoveAllCursor(window);
    ovUpdateLabelList(window->info_area);
    ovForOtherWindows(window, [name](OvWindowRec *other) {
        ovUpdateLabelList(other->info_area);
        ovSelectRadioButtonSubMenu(other->time_format_submenu, name);
    });
}

void ovPluginInfoCB(AxComponent *, void *data)
{
    const char *file_name = static_cast<const char *>(data);
    if (!file_name) return;
    AxPlugin *plugin = axLoadPlugin(file_name);
    if (!plugin) return;
    const char *description = axGetPluginDescription(plugin);
    const char *information = axGetPluginInformation(plugin);
    axDisplayInformation(nullptr, description ? description : file_name, "%s",
                         information ? information : "");
    axFreePlugin(plugin);
}
