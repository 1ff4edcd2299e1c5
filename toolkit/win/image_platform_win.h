#pragma once
// Platform helpers of the image handler: the layout of a DIB as the
// platform's picture library holds pixels, the start-up of that library,
// and the UTF-16 copy of a file name.
//
// gdk-pixbuf holds 8-bit R,G,B or R,G,B,A (straight alpha) pixels; a DIB
// layout maps onto one of the two by its channel count.

#include <cstdint>

#include "toolkit/graphics/dib.h"

// Pixel layouts of the platform's picture library.
#define AX_PLATFORM_PIXELS_RGB 3  // R,G,B
#define AX_PLATFORM_PIXELS_RGBA 4 // R,G,B,A

// The platform layout a blue-first DIB layout (alpha, when present, last)
// converts to without loss: 8-bit channels, pixel stride 3 or 4, plain or
// premultiplied alpha. 0 for any other layout (red-first orders, alpha
// first, 16-bit channels, which the library does not hold).
int axGetPixelFormatWinGP(const AxDIBInfo *info);

// The picture library needs no start-up of its own: 1.
int axInitWinGP(void);

// A new UTF-16 copy of a UTF-8 text, NULL for NULL; the caller frees it
// with axFree.
char16_t *xaxGetWideStringWin(const char *text);
