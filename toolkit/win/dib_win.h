#pragma once
// The native side of DIB bitmaps: the native block (a BITMAPINFOHEADER
// followed by the pixels, usable by the native DIB transfers), the check of
// a layout against what that block can hold, and the transfers between a
// bitmap and a component's off-screen surface (a Canvas or an Image).
//
// Layouts with alpha or other channel sizes are converted to a 32-bit block
// of our own for the transfer (the native DIB functions take 24- and 32-bit
// blue-first pixels only); the ...WinGP names are those conversions.

#include <cstdint>

#include "toolkit/core/component.h"
#include "toolkit/graphics/dib.h"

int axCheckBasicDIBitmapStrictMaskWin(const AxDIBInfo *info, uint32_t strict_mask, int32_t *pixel_stride,
                                      int32_t *line_stride);
void *axCreateDIBitmapArch(AxDIBitmap *bitmap, uint32_t strict_mask);
int axUpdateDIBitmapInfoArch(AxDIBitmap *bitmap, uint32_t *strict_mask);

int axCopyDIBitmapToImage(AxDIBitmap *bitmap, AxComponent *component, int sx, int sy, int width, int height,
                          int dx, int dy);
int axCopyImageToDIBitmap(AxComponent *component, AxDIBitmap *bitmap, int sx, int sy, int width, int height,
                          int dx, int dy);
int axStretchDIBitmapToImage(AxDIBitmap *bitmap, AxComponent *component, int sx, int sy, int swidth,
                             int sheight, int dx, int dy, int dwidth, int dheight);

int axCopyDIBitmapToImageArch(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                              int width, int height, int dx, int dy);
void *axCopyImageToDIBitmapArch(AxComponent *component, AxDIBitmap *bitmap, void *block, int sx, int sy,
                                int width, int height, int dx, int dy);
int axStretchDIBitmapToImageArch(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                                 int swidth, int sheight, int dx, int dy, int dwidth, int dheight);

int axCopyDIBitmapToImageWinGP(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                               int width, int height, int dx, int dy);
void *axCopyImageToDIBitmapWinGP(AxComponent *component, AxDIBitmap *bitmap, void *block, int sx, int sy,
                                 int width, int height, int dx, int dy);
int axStretchDIBitmapToImageWinGP(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                                  int swidth, int sheight, int dx, int dy, int dwidth, int dheight);
