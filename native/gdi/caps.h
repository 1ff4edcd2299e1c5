#pragma once
// What GetDeviceCaps reports about the screen. Internal to native/: the
// window system's back end tells the GDI core the display's size and
// scale when it starts (1920 x 1080 at scale 1 until then).

// Screen size in device pixels and the display scale (LOGPIXELSX/Y are
// 96 x scale); 0 for a value out of range.
int nativeGdiSetScreen(int width, int height, double scale);
// The screen's LOGPIXELSY: 96 x the display scale.
int nativeGdiLogicalDpi(void);
// What every raster surface of our GDI reports alike, screen or printer
// page: planes, the counts, the drawing capabilities (CURVECAPS, LINECAPS,
// POLYGONALCAPS, TEXTCAPS, CLIPCAPS, RASTERCAPS) and COLORRES; 0 for any
// other index.
int gdiRasterSurfaceCaps(int index);
