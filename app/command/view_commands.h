#pragma once
// The view, sound-toggle and help commands of a wave window's menu bar and
// the helpers they share: check items of submenus found by name, the
// spectrogram document, the time format of positions, the display
// toggles, the help and about boxes and the plug-in information submenu
// (the window's own view state is in app/window/view/view_state.h). GUI thread
// only.

struct AxComponent;
struct OvWindowRec;

// --- Submenu items by object name ---

// Sets the check item of that name to state (0 or 1); 1 when found.
int ovToggleCheckBoxSubMenu(AxComponent *submenu, const char *name, int state);
// *state = the state of the "spectrogramDrawKeys" item; 1 when it was
// found, else 0 and *state 0.
int ovGetCheckBoxSubMenuToggleState(AxComponent *submenu, int *state);

// --- Spectrogram ---

// Frees the window's spectrogram document (and its versions); with
// reset_flag 1 the spectrogram state is reset first.
void ovRemoveSpectrogram(OvWindowRec *window, int reset_flag);

// --- Plug-in information ---

// One "pluginInfoMenu" item per plug-in that loads, titled with its
// description; the item's data is the plug-in's file name.
void ovCreatePluginInfoMenu(AxComponent *submenu);

// Return their argument unchanged.
void *ovPassThrough(void *data);
int ovPassThrough2(int value);

// --- Callbacks (window is the OvWindowRec) ---

void ovDisplayHelpCB(AxComponent *item, void *window);
void ovInfoCB(AxComponent *item, void *window);
void ovToggleInfoAreaCB(AxComponent *item, void *window);
void ovToggleDrawDetailCB(AxComponent *item, void *window);
void ovToggleDrawLabelCB(AxComponent *item, void *window);
void ovToggleLogFrequencyAxisCB(AxComponent *item, void *window);
// A time-format radio item ("timeFormatSec", "timeFormatMsec",
// "timeFormatPoint", "timeFormatSeparatedSec").
void ovChangeTimeFormatCB(AxComponent *item, void *window);
// A "pluginInfoMenu" item: data is the plug-in's file name, not a window.
void ovPluginInfoCB(AxComponent *item, void *file_name);
