#pragma once
// The native side of images and tool-bar strips: bitmaps from XPM lines,
// bitmap files, and the off-screen surfaces of Image components.

#include "native/windows.h"

struct AxComponent;

// Loads a bitmap file as a native bitmap (NULL on failure), through the
// image handlers unless another loader was set (NULL restores them).
// Pixels less than half opaque get TB_TRANSPARENT_COLOR.
typedef HBITMAP (*AxBitmapFileLoader)(const char *path);
void axSetBitmapFileLoaderWin(AxBitmapFileLoader loader);
HBITMAP axLoadBitmapFileWin(const char *path);
HBITMAP axLoadImageFileWin(const char *path);

// A bitmap of XPM text lines; "None" pixels get TB_TRANSPARENT_COLOR, the
// colour the tool bar shows as its face. NULL (with a debug line) when
// the lines do not parse. The size goes to width and height when given.
HBITMAP axCreateBitmapFromXpmWin(const char *const *lines, int *width, int *height);

int axImageLoadArch(AxComponent *image, const char *filename);
int axDrawImageArch(AxComponent *component);
int axUpdateImageBitmapArch(AxComponent *component);
