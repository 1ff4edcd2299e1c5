#pragma once
// What the life cycle of a wave window calls beyond its own record: the
// drawing, selection, overview and information-area entries (each defined
// with its subsystem) and the raw-format dialog that an open asks when no
// plug-in claims a file.

#include "app/window/coordinates.h"
#include "app/window/info_area.h"
#include "app/window/overview.h"
#include "app/window/redraw.h"
#include "app/window/scales.h"
#include "app/window/selection.h"
#include "app/window/wave_image.h"

struct OvWindowRec;
struct OvConfigRec;

// The raw-format dialog for a file no plug-in claims: 1 when closed with OK
// (the settings' raw_ fields then say how to read the file).
int ovPopupFormatDialog(OvConfigRec *config, const char *path);
