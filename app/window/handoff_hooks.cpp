#include "app/window/handoff_hooks.h"

#include "app/window/edit_commands.h"
#include "app/window/gui_handoff.h"

void ovInstallHandoffHooks(void)
{
    OvHandoffHooks hooks{};
    // The end of an edit moves the window along the chain of versions.
    hooks.edit_finish = ovEditFinish;

    // A suffix no plug-in writes: the save dialog asks for another name.
    hooks.get_save_file_name = nullptr;

    ovSetHandoffHooks(&hooks);
}
