#pragma once
// The view, sound-toggle and help commands of a wave window's menu bar and
// the helpers they share: radio and check items of submenus found by name,
// the spectrogram submenu's state, the information area beside the
// waveform, the time format of positions, the display toggles, the help
// and about boxes and the plug-in information submenu. GUI thread only.

struct AxComponent;
struct OvWindowRec;

// --- Submenu items by object name ---

// Selects the radio item of that name among the submenu's children; 1 when
// found, 0 otherwise (also for a NULL submenu or name).
int ovSelectRadioButtonSubMenu(AxComponent *submenu, const char *name);
// Sets the check item of that name to state (0 or 1); 1 when found.
int ovToggleCheckBoxSubMenu(AxComponent *submenu, const char *name, int state);
// *state = the state of the "spectrogramDrawKeys" item; 1 when it was
// found, else 0 and *state 0.
int ovGetCheckBoxSubMenuToggleState(AxComponent *submenu, int *state);

// --- Spectrogram submenu ---

// Selects the Spectrogram submenu's item of the window's state:
// "noSpectrogram" without spectrogram, else the item of its kind (an
// unknown kind leaves the submenu as it is).
void ovUpdateSpectrogramMenu(OvWindowRec *window);
// Frees the window's spectrogram document (and its versions); with
// reset_flag 1 the spectrogram state is reset first.
void ovRemoveSpectrogram(OvWindowRec *window, int reset_flag);

// --- Information area ---

// Creates the "infoBox" and the information area in it when the window
// shows the area and has no box yet.
void ovCreateInfoBox(OvWindowRec *window);
// Sizes the wave box for the window's info_area_flag, shows or hides the
// info box and lays the frame out again.
void ovUpdateInfoAreaWidth(OvWindowRec *window);
// The same for the window and every other window.
void ovUpdateAllInfoAreaWidth(OvWindowRec *window);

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
