/*
 * Keeps one record of function pointers for the whole program and forwards each view call to the
 * matching pointer. The wrappers look at the record at the moment of the call, so a replaced
 * record counts from the next call on. Those that return a value give nullptr or 0 when their
 * pointer is unset.
 */
#include "app/window/view/window_hooks.h"

namespace {

OvWindowHooks g_hooks;

} // namespace

// The record is copied, so the caller's own may go away afterwards. The assignment takes no lock.
void ovSetWindowHooks(const OvWindowHooks *hooks) { g_hooks = hooks ? *hooks : OvWindowHooks{}; }

const OvWindowHooks &ovGetWindowHooks(void) { return g_hooks; }

OvInfoAreaRec *ovHookCreateInfoArea(AxComponent *parent, OvWindowRec *window)
{
    return g_hooks.create_info_area ? g_hooks.create_info_area(parent, window) : nullptr;
}

void ovHookDestroyInfoArea(OvInfoAreaRec *area)
{
    if (g_hooks.destroy_info_area) g_hooks.destroy_info_area(area);
}

int ovHookUpdateLabelList(OvInfoAreaRec *area)
{
    return g_hooks.update_label_list ? g_hooks.update_label_list(area) : 0;
}

int ovHookSelectLabelList(OvInfoAreaRec *area)
{
    return g_hooks.select_label_list ? g_hooks.select_label_list(area) : 0;
}

void ovHookUpdateInfoAreaSelection(OvWindowRec *window)
{
    if (g_hooks.update_info_area_selection) g_hooks.update_info_area_selection(window);
}

void ovHookCreateComponents(OvWindowRec *window)
{
    if (g_hooks.create_components) g_hooks.create_components(window);
}

int ovHookSaveLabel(OvWindowRec *window, int save_as, int region_flag)
{
    return g_hooks.save_label ? g_hooks.save_label(window, save_as, region_flag) : 0;
}

void ovHookTellFileChangeLater(OvWindowRec *window, OvWaveRec *wave)
{
    if (g_hooks.tell_file_change_later) g_hooks.tell_file_change_later(window, wave);
}
