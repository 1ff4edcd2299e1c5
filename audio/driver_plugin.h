#pragma once
// Audio-device plug-ins ("rw 1.1" with device type 1) serving as audio
// drivers: their listing, and the driver table that forwards each slot to
// the plug-in.

#include "audio/driver.h"
#include "base/plugin/plugin.h"

#define AX_MAX_AUDIO_DRIVER_PLUGIN 16
#define AX_AUDIO_DRIVER_PLUGIN_NAME_SIZE 256

int axIsAudioDriverPlugin(AxPlugin *plugin);
int axIsRwPlugin(AxPlugin *plugin);
int axGetNumAudioDriverPlugin(void);
// Drops the list of driver plug-ins, which is otherwise kept from its first
// use on: the next use lists them again from the plug-in search path (for
// tests, which point the search at folders of their own).
void axForgetAudioDriverPlugins(void);
int axGetNumAudioDriverPluginFromHostData(AxPluginHostData *host_data);
// The listed name (not a copy); NULL past the end.
const char *axGetAudioDriverPluginName(int index);
const char *axGetAudioDriverPluginNameFromHostData(AxPluginHostData *host_data, int index);

const AxAudioDriverFuncs *axGetPluginAudioDriverFuncs(void);
