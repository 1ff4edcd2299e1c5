#pragma once
// The drawing functions of one kind of DC. The Win32 entry points check
// their arguments, find the DC and call its kind's functions; the raster
// kinds (window surfaces and memory bitmaps) share the functions below,
// which draw pixels through coverage masks. Internal to native/gdi.

#include <cstdint>

#include "native/gdi/dc.h"

enum GdiEllipseShape { GDI_ARC, GDI_PIE, GDI_ELLIPSE };

// Pixels to copy from: a surface or a DIB's rows, 32-bit (blue, green, red,
// unused) or 24-bit, in either row order. Picture row r (0 at the top)
// lies in memory row first_row + row_step * r, which exists when it is in
// 0 .. memory_rows - 1; the other rows are not drawn.
struct GdiImage {
    const uint8_t *bits;
    int64_t row_bytes;
    int bytes_per_pixel; // 3 or 4
    int width;
    int height;
    int64_t first_row;
    int row_step; // 1 top-down, -1 bottom-up
    int64_t memory_rows;
};

// Text measured and drawn as for a desktop in the given language (a tag
// such as "ja"; NULL: the locale's). Tests stand for a desktop with it.
void gdiSetTextLanguage(const char *tag);

// The straight paths for the common cases (copies pixel for pixel,
// rectangles of one colour) are on unless a test turns them off to draw
// the same on the general path, pixel for pixel.
void gdiSetFastPaths(bool enabled);
bool gdiFastPathsEnabled(void);

// The pixels of a DC as an image (surface pixels, origin not applied).
bool gdiDcImage(GdiDc *dc, GdiImage *image);

typedef BOOL GdiTransferOp(GdiDc *dest, int x, int y, int width, int height, const GdiImage *source,
                           int source_x, int source_y, int source_width, int source_height, DWORD rop);

struct GdiDrawOps {
    void (*line)(GdiDc *dc, POINT from, POINT to);
    void (*polyline)(GdiDc *dc, const POINT *points, int count);
    void (*polygon)(GdiDc *dc, const POINT *points, int count);
    void (*rectangle)(GdiDc *dc, const RECT &box);
    // Start and end are ignored for GDI_ELLIPSE.
    void (*ellipse)(GdiDc *dc, const RECT &box, POINT start, POINT end, GdiEllipseShape shape);
    void (*fill_rect)(GdiDc *dc, const RECT &rect, const GdiBrush &brush);
    COLORREF (*set_pixel)(GdiDc *dc, int x, int y, COLORREF color);
    COLORREF (*get_pixel)(GdiDc *dc, int x, int y);
    void (*text_out)(GdiDc *dc, int x, int y, const char *text, int length);
    // Destination in device units, source in image pixels; source is NULL
    // for operations without one; extents may be negative (mirroring).
    GdiTransferOp *transfer;
};

extern const GdiDrawOps gdiRasterDrawOps;

void gdiRasterLine(GdiDc *dc, POINT from, POINT to);
void gdiRasterPolyline(GdiDc *dc, const POINT *points, int count);
void gdiRasterPolygon(GdiDc *dc, const POINT *points, int count);
void gdiRasterRectangle(GdiDc *dc, const RECT &box);
void gdiRasterEllipse(GdiDc *dc, const RECT &box, POINT start, POINT end, GdiEllipseShape shape);
void gdiRasterFillRect(GdiDc *dc, const RECT &rect, const GdiBrush &brush);
COLORREF gdiRasterSetPixel(GdiDc *dc, int x, int y, COLORREF color);
COLORREF gdiRasterGetPixel(GdiDc *dc, int x, int y);
void gdiRasterTextOut(GdiDc *dc, int x, int y, const char *text, int length);
// Loads the font configuration on the calling thread, once, before pango
// makes its font map: pango would load it on a thread of its own, beside
// the GUI thread's own first use (or a setenv), and fontconfig's loading is
// not safe against either (crashes inside its XML reader).
void gdiStartFontconfig();
BOOL gdiRasterTransfer(GdiDc *dest, int x, int y, int width, int height, const GdiImage *source, int source_x,
                       int source_y, int source_width, int source_height, DWORD rop);

// Whether a ternary raster operation reads the source.
bool gdiRopUsesSource(DWORD rop);
