#pragma once
// The demo's test pattern: bars, shapes, a waveform and texts in units of a
// 2000 x 1000 area, drawn through the drawing front end on any target (the
// demo's canvas, a printer, a PostScript or metafile output).

#include "toolkit/core/component.h"
#include "toolkit/graphics/graphics.h"

constexpr int kDemoPatternWidth = 2000, kDemoPatternHeight = 1000;

// Draws the part of the pattern from unit (ox, oy) on, fx and fy target
// units per pattern unit, into a width x height area of target.
void demoDrawPattern(AxComponent *target, double fx, double fy, int ox, int oy, int width, int height);

// The named graphics objects the pattern draws with (made on first use).
AxGraphics *demoInk(const char *name, const char *colour, int width = 1, int type = 0, int mode = 0);
// A text style at a pixel size that follows the zoom, within readable bounds.
AxGraphics *demoFont(const char *colour, const char *weight, double size, int rotation = 0);
