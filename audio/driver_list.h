#pragma once
// Inside the front end: which driver table a driver name resolves to.

#include "audio/driver.h"

// The built-in driver for an empty name; else the last driver of that name
// (so a plug-in shadows the built-in driver); NULL when none has it.
const AxAudioDriverFuncs *_axResolveAudioDriver(AxPluginHostData *host_data, const char *driver_name);
