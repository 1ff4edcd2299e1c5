#include "app/handoff_hooks.h"

#include "app/dialogs/save_dialog.h"
#include "app/window/edit_commands.h"
#include "app/window/gui_handoff.h"
#include "app/window/save_by_label.h"
#include "app/window/window_rec.h"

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

// Members already set (a test's own hooks) are kept.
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
