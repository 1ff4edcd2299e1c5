#pragma once
// The drawing plug-ins linked into the toolkit: the printer, PostScript/EPS
// files and Enhanced Meta Files. Each module hands over its static record
// (NULL while the module has none); they are listed at toolkit start.

#include "toolkit/graphics/plugin_canvas.h"

AxDrawingPluginRec *axGetPrinterDrawingPluginRec(void);
AxDrawingPluginRec *axGetPSDrawingPluginRec(void);
AxDrawingPluginRec *axGetEMFDrawingPluginRec(void);
