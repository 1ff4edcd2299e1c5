#pragma once
// Image copies of the drawing front end that pass through a DIB bitmap.

#include "toolkit/core/component.h"

// Reads the source rectangle of a window target into a temporary bitmap
// (R, G, B with 8-bit channels) and draws it stretched into the destination
// rectangle of another; 1 on success.
int axStretchImageByDIBitmap(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth,
                             int sheight, int dx, int dy, int dwidth, int dheight);
