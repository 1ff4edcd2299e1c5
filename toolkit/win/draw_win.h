#pragma once
// The window drawing layer: drawing operations as GDI calls on a device
// context, the off-screen surfaces of window targets and copies between them.

#include "native/windows.h"
#include "toolkit/core/component.h"

struct AxGraphics;
struct AxPolygon;

// Component level: the target's off-screen surface.
int axDrawLineArch(AxComponent *target, AxGraphics *graphics, int x1, int y1, int x2, int y2);
int axDrawPointArch(AxComponent *target, AxGraphics *graphics, int x, int y);
int axDrawRectangleArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height);
int axFillRectangleArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height);
int axDrawArcArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
                  double start_angle, double arc_angle);
int axFillArcArch(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
                  double start_angle, double arc_angle);
int axDrawPolygonArch(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon);
int axFillPolygonArch(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon);
int axDrawStringArch(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text);
// The width of a text in the font the toolkit gives its controls.
int axGetControlStringWidthWin(const char *text);
int axGetStringExtentWin(AxComponent *target, AxGraphics *graphics, const char *text, int *x, int *y,
                         int *width, int *height, int *advance);
int axCopyImageArch(AxComponent *source, AxComponent *destination, int sx, int sy, int width, int height,
                    int dx, int dy);
int axStretchImageArch(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth, int sheight,
                       int dx, int dy, int dwidth, int dheight);
HDC axGetImageDCArch(AxComponent *target);
int axIsDrawableArch(AxComponent *component);
void axUpdateCompatibleBitmapWin(AxComponent *component, int width, int height);

// Device-context level, also used by the printer and metafile plug-ins;
// graphics is never NULL here.
int axDrawLineWin(HDC dc, AxGraphics *graphics, int x1, int y1, int x2, int y2);
int axDrawPointWin(HDC dc, AxGraphics *graphics, int x, int y);
int axDrawRectangleWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush, int x, int y,
                       int width, int height);
int axDrawArcWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush, int x, int y,
                 int width, int height, double start_angle, double arc_angle);
int axDrawPolygonWin(HDC dc, AxGraphics *graphics, int fill, HPEN null_pen, HBRUSH null_brush,
                     AxPolygon *polygon);
int axDrawStringWin(HDC dc, AxGraphics *graphics, int x, int y, const char *text);
int axGetStringExtentDCWin(HDC dc, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                           int *height, int *advance);

// The radial point of an arc's angle on its box (x, y) to (x + width + 1,
// y + height + 1), from the angle's cosine and sine.
POINT axArcRadialPointWin(int x, int y, int width, int height, double angle);
