#pragma once
// The toggles of the Sound menu and the tool bar's check buttons (the play
// commands and the pause-cursor toggle are in app/window/commands/play_commands.h):
// a toggle of the menu and its tool button always show the same state.
// Every other callback of the menus is declared with the code it drives.

struct AxComponent;

void ovToggleLoopPlayCB(AxComponent *item, void *window);
void ovToggleSyncPlayCB(AxComponent *item, void *window);
