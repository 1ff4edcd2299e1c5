#pragma once
// Coverage masks and the pixel loops that combine them with a surface.
// Every shape is rendered into one mask per colour (its pen, its brush,
// the gaps of a styled pen) and then applied once, so that each pixel is
// touched at most once per mask: XOR drawn twice restores the surface.
// Internal to native/gdi.

#include <cstdint>
#include <vector>

#include "native/gdi/dc.h"

typedef struct _cairo cairo_t;

struct GdiMaskPoint {
    int x;
    int y;
};

// The pixels of one shape, in surface pixels inside `box`. Dense: a byte
// per pixel of the box, 128 or more covering it (what cairo renders).
// Sparse: a list of covered pixels (what the thin-line rasteriser makes),
// repeats allowed; a pixel is still applied once.
struct GdiMask {
    RECT box;
    int stride;
    bool sparse;
    std::vector<uint8_t> bytes;
    std::vector<GdiMaskPoint> points;
};

// The mask over the target's drawable bounds intersected with `area`
// (surface pixels); false when nothing of it can be drawn.
bool gdiMaskInit(GdiMask *mask, const GdiTarget &target, const RECT &area, bool sparse = false);
void gdiMaskSet(GdiMask *mask, int64_t x, int64_t y);
bool gdiMaskGet(const GdiMask &mask, int64_t x, int64_t y);
// Clears in `mask` every pixel that `cut` covers.
void gdiMaskSubtract(GdiMask *mask, const GdiMask &cut);
// A cairo context drawing into a dense mask in surface pixel coordinates,
// aliased (each pixel covered or not by its centre). Destroy it after use.
cairo_t *gdiMaskCairo(GdiMask *mask);

// The dash pattern of a thin styled pen, counted in pixels along the path.
// `on_mask` receives the dash pixels, `gap_mask` (may be NULL) the gaps.
struct GdiThinStroke {
    GdiMask *on_mask;
    GdiMask *gap_mask;
    const GdiPen *pen;
    int *phase; // pixels already drawn along the path
};

// A thin line by our own rasteriser: one pixel per step of the major axis,
// the minor coordinate rounded half up; the pixels do not depend on the
// direction. The last point is left out unless include_last.
void gdiThinLine(const GdiThinStroke &stroke, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 bool include_last);

// Writes `pixel` on the pixels of the same thin line that lie in the
// target's clip: a solid pen's line by R2_COPYPEN, without a mask.
void gdiCopyThinLine(const GdiTarget &target, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                     bool include_last, uint32_t pixel);

// A styled thin pen's line by R2_COPYPEN, its last point left out: the
// dash pixels take `pixel`, the gaps `*gap_pixel` (NULL: left alone), the
// pattern from `phase` on. False (nothing drawn) for a pattern longer than
// this path keeps.
bool gdiCopyDashedThinLine(const GdiTarget &target, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                           const GdiPen &pen, int phase, uint32_t pixel, const uint32_t *gap_pixel);

// The pattern of a thin pen in pixels: lengths of dash, gap, dash, gap ...
// (the pen's own for PS_USERSTYLE); count 0 for solid.
int gdiDashPattern(const GdiPen &pen, const int **lengths);
// The phase after `pixels` more pixels of path, kept below the pen's period.
int gdiAdvanceDashPhase(const GdiPen &pen, int phase, int64_t pixels);

uint32_t gdiRop2(int rop2, uint32_t destination, uint32_t pen);
// Combines the covered pixels of `mask` with `color` by `rop2`.
void gdiApplyMask(const GdiTarget &target, const GdiMask &mask, COLORREF color, int rop2);
// Paints the covered pixels with a brush (hatch or pattern) by `rop2`.
void gdiApplyBrush(const GdiTarget &target, const GdiMask &mask, const GdiBrush &brush,
                   const GdiBrushContext &context, int rop2);
// The brush context of a DC drawing on `target`.
GdiBrushContext gdiDcBrushContext(const GdiDc *dc, const GdiTarget &target);
// Combines every pixel of [left, right) x [top, bottom) (surface pixels)
// inside the target's clip with `color` by `rop2`: what gdiApplyMask does
// with a mask covering the rectangle, row by row.
void gdiApplyRect(const GdiTarget &target, int64_t left, int64_t top, int64_t right, int64_t bottom,
                  COLORREF color, int rop2);
// Blends `color` into the covered pixels by the mask's coverage (text).
void gdiBlendMask(const GdiTarget &target, const GdiMask &mask, COLORREF color);
// Marks the surface as changed behind cairo's back.
void gdiTargetDirty(const GdiTarget &target);
bool gdiTargetClipContains(const GdiTarget &target, int64_t x, int64_t y);
