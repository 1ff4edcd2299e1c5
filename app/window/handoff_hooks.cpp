#include "app/window/handoff_hooks.h"

#include "app/command/file_commands.h"
#include "app/window/edit_commands.h"
#include "app/window/gui_handoff.h"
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

} // namespace

void ovInstallHandoffHooks(void)
{
    OvHandoffHooks hooks{};
    // The end of an edit moves the window along the chain of versions.
    hooks.edit_finish = ovEditFinish;

    // A suffix no plug-in writes: the save dialog asks for another name.
    hooks.get_save_file_name = askOtherSaveName;

    ovSetHandoffHooks(&hooks);
}
