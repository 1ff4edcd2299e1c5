#include "app/handoff_hooks.h"

#include "app/dialogs/save_dialog.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/save_by_label.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/frame/info_area.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/window_hooks.h"

namespace {

// The engine found no writer for the suffix of the chosen name: the save
// dialog asks for another name and format.
int askOtherSaveName(OvWindowRec *window, OvWaveRec *, char **path, char **plugin_name, char **file_type)
{
    if (!window) return 0;
    *path = xovGetSaveFileName(window->frame, window, nullptr, plugin_name, file_type);
    return *path ? 1 : 0;
}

// The progress of a piece written by save by label reaches its source
// window.
void processSaveByLabel(OvWindowRec *window, int64_t position, int edit_type)
{
    ovProcessSaveByLabel(window, position, edit_type);
}

} // namespace

void ovInstallHandoffHooks(void)
{
    OvHandoffHooks hooks = ovGetHandoffHooks();
    // The end of an edit moves the window along the chain of versions.
    if (!hooks.edit_finish) hooks.edit_finish = ovEditFinish;

    // A suffix no plug-in writes: the save dialog asks for another name.
    if (!hooks.get_save_file_name) hooks.get_save_file_name = askOtherSaveName;

    if (!hooks.save_by_label) hooks.save_by_label = processSaveByLabel;

    ovSetHandoffHooks(&hooks);
}

void ovInstallWindowHooks(void)
{
    OvWindowHooks hooks = ovGetWindowHooks();
    if (!hooks.create_info_area) hooks.create_info_area = ovCreateInfoArea;
    if (!hooks.destroy_info_area) hooks.destroy_info_area = ovDestroyInfoArea;
    if (!hooks.update_label_list) hooks.update_label_list = ovUpdateLabelList;
    if (!hooks.select_label_list) hooks.select_label_list = ovSelectLabelList;
    if (!hooks.update_info_area_selection) hooks.update_info_area_selection = ovUpdateInfoAreaSelection;
    if (!hooks.create_components) hooks.create_components = ovCreateWindowComponents;
    if (!hooks.save_label) hooks.save_label = ovSaveLabel;
    if (!hooks.tell_file_change_later) hooks.tell_file_change_later = ovTellFileChangeLater;
    ovSetWindowHooks(&hooks);
}
