// The toggles of the Sound menu and its tool buttons. The other commands
// of the menus are defined with the code they drive (edits, labels, views,
// dialogs).
#include "app/command/menu_commands.h"

#include "app/window/drawing/window_rec.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/tool_bar.h"

namespace {

// The state of a toggle: a check menu item or a check tool button.
int toggleState(AxComponent *item, int *state)
{
    if (axIsCheckToolItem(item)) return axGetCheckToolItemState(item, state);
    return axGetToggleState(item, state);
}

// A toggle of the Sound menu and its tool button show one state.
void setTogglePair(AxComponent *menu_item, AxComponent *tool_item, int state)
{
    if (menu_item) axSetToggleState(menu_item, state);
    if (tool_item) axSetCheckToolItemState(tool_item, state);
}

// Reads the toggle that was used into *flag and makes both toggles show it.
void followToggle(AxComponent *item, int *flag, AxComponent *menu_item, AxComponent *tool_item)
{
    int state = 0;
    if (!toggleState(item, &state)) return;
    *flag = state ? 1 : 0;
    setTogglePair(menu_item, tool_item, *flag);
}

} // namespace

void ovToggleLoopPlayCB(AxComponent *item, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window)
        followToggle(item, &window->loop_play, window->loop_play_menu_item, window->loop_play_tool_item);
}

void ovToggleSyncPlayCB(AxComponent *item, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (window)
        followToggle(item, &window->sync_play, window->sync_play_menu_item, window->sync_play_tool_item);
}
