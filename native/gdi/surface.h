#pragma once
// Internal to the native layer: the pixel surfaces that device contexts
// draw on, and the contract between the window system and the GDI core.
// Nothing outside native/ includes this header.

#include <cstdint>

#include "native/win_types.h"

typedef struct _cairo_surface cairo_surface_t;

// A retained RGB24 image surface (a top-level window's backing surface or
// a memory bitmap's pixels). Pixels are 32-bit 0x00RRGGBB as cairo keeps
// them; COLORREF values are converted at the GDI boundary.
struct NativeSurface;

NativeSurface *nativeSurfaceCreate(int width, int height);
void nativeSurfaceDestroy(NativeSurface *surface);
// Resizes keeping the pixels that still fit; new area is white.
int nativeSurfaceResize(NativeSurface *surface, int width, int height);
int nativeSurfaceWidth(const NativeSurface *surface);
int nativeSurfaceHeight(const NativeSurface *surface);
// Row-major pixels; *stride_pixels receives the row length in pixels.
uint32_t *nativeSurfacePixels(NativeSurface *surface, int *stride_pixels);
cairo_surface_t *nativeSurfaceCairo(NativeSurface *surface);
// Writes the pixels as a PNG file; 1 on success.
int nativeSurfaceWritePng(NativeSurface *surface, const char *path);

// A device context drawing on a surface. Logical (0, 0) maps to the surface
// pixel (origin_x, origin_y); drawing is clipped to the union of the given
// rectangles in surface pixels (no rectangles: the whole surface).
HDC nativeCreateSurfaceDC(NativeSurface *surface, int origin_x, int origin_y, const RECT *clip_rects,
                          int clip_count);
// Frees a DC made by nativeCreateSurfaceDC; selected objects stay alive.
void nativeReleaseSurfaceDC(HDC dc);
// Surface and origin of any window or memory DC; NULL for a dead handle.
NativeSurface *nativeDCSurface(HDC dc, int *origin_x, int *origin_y);
