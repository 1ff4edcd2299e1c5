/*
 * Brings menus and layout in line with the state a window record holds. The spectrogram submenu
 * gets its radio mark from the window's flags by looking items up by name. The info area's box is
 * made when first needed and from then on only mapped and unmapped, while the wave box gives up or
 * regains the width. The flags must be set before these functions are called, as they only read
 * them.
 */
#include "app/window/view/view_state.h"

#include <string_view>

#include "app/settings/config.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/window_hooks.h"
#include "base/debug.h"
#include "toolkit/core/component.h"
#include "toolkit/core/layout.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/win/dpi.h"

namespace {

// The spectrogram submenu's item of each kind.
struct SpectrogramItem {
    int kind;
    const char *name;
};
constexpr SpectrogramItem kSpectrogramItems[] = {
    {OV_SPECGRAM_KIND_NARROW, "narrowSpectrogram"},
    {OV_SPECGRAM_KIND_WIDE, "wideSpectrogram"},
    {OV_SPECGRAM_KIND_NARROW_SMOOTHED, "narrowSmoothedSpectrogram"},
    {OV_SPECGRAM_KIND_CQT, "cqtSpectrogram"},
};

} // namespace

// Looks at the submenu's direct children only and compares the names' text, not their pointers.
// Children without a name are passed over.
AxComponent *ovFindSubMenuItem(AxComponent *submenu, const char *name)
{
    if (!submenu || !name) return nullptr;
    for (AxComponent *child = axGetChild(submenu); child; child = axGetNextSibling(child)) {
        const char *child_name = axGetName(child);
        if (child_name && std::string_view(child_name) == name) return child;
    }
    return nullptr;
}

// 0 means either that no item has the name or that the toolkit did not check it.
int ovSelectRadioButtonSubMenu(AxComponent *submenu, const char *name)
{
    AxComponent *item = ovFindSubMenuItem(submenu, name);
    if (!item) return 0;
    axDebug(10, "ovSelectRadioButtonSubMenu", "found menu: name = %s\n", name);
    return axCheckRadioButton(item) ? 1 : 0;
}

void ovUpdateSpectrogramMenu(OvWindowRec *window)
{
    if (!window || !window->specgram_submenu) return;
    if (window->specgram_flag == 0) {
        ovSelectRadioButtonSubMenu(window->specgram_submenu, "noSpectrogram");
        return;
    }
    // A kind that is not in the table leaves the submenu's mark where it was.
    for (const SpectrogramItem &item : kSpectrogramItems)
        if (item.kind == window->specgram_config_flag)
            ovSelectRadioButtonSubMenu(window->specgram_submenu, item.name);
}

// Does nothing while the area is switched off or once the box exists, so it can be called at each
// update.
void ovCreateInfoBox(OvWindowRec *window)
{
    if (!window || !window->frame || window->info_area_flag != 1 || window->info_box) return;
    window->info_box = axCreateBox(window->frame, "infoBox", 0, nullptr);
    if (window->info_box) window->info_area = ovHookCreateInfoArea(window->info_box, window);
}

void ovUpdateInfoAreaWidth(OvWindowRec *window)
{
    if (!window || !window->frame || !window->wave_box) return;
    int reserve = axGetDefaultScrollBarWidth();
    // Added before scaling, so that the scroll bar's width and the configured width are scaled as
    // one sum.
    if (window->info_area_flag == 1 && window->config) reserve += window->config->info_area_width;
    axSetParams(window->wave_box, "iWidth", -axScaleWidthByDPI(reserve), nullptr);
    if (window->info_area_flag == 1) {
        ovCreateInfoBox(window);
        // The creation just above can fail, so the box is tested again.
        if (window->info_box) axMapComponent(window->info_box);
        // While hidden the area was not kept up to date.
        ovHookUpdateLabelList(window->info_area);
        ovHookUpdateInfoAreaSelection(window);
    } else if (window->info_box) {
        // Hidden, not destroyed: its contents remain for the next time it is shown.
        axUnmapComponent(window->info_box);
    }
    // Comes last, when both the wave box's width and the info box's mapping are settled.
    axAdjustComponentSize(window->frame);
}

void ovUpdateAllInfoAreaWidth(OvWindowRec *window)
{
    if (!window) return;
    ovUpdateInfoAreaWidth(window);
    // The given window was updated above, so only the others are left.
    ovForOtherWindows(window, ovUpdateInfoAreaWidth);
}
