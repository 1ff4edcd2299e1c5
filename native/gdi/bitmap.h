#pragma once
// Internal to native/: the pixels behind a memory bitmap, for the back
// ends' test API (read back or save a bitmap's pixels).

#include "native/gdi/surface.h"

// The bitmap's surface (owned by the bitmap); NULL for a dead handle.
NativeSurface *nativeBitmapSurface(HBITMAP bitmap);
