#pragma once
// The reference scene of the printing and export tests: one call sequence
// through the drawing front end, drawn on a window canvas (read back as
// pixels) and on each drawing plug-in's target (rendered back by the real
// tool), so that the two can be compared. 400 x 300 drawing units.

#include <cstdio>
#include <vector>

#include "native/win_types.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace drawing_scene {

constexpr int kWidth = 400, kHeight = 300;

// Text may come out in another font on another target: these boxes hold
// the scene's text, compared only for ink being there.
inline const std::vector<RECT> &textBoxes()
{
    static const std::vector<RECT> boxes = {
        {4, 206, 150, 232},   // Latin, left aligned
        {150, 206, 290, 232}, // Latin, centred
        {200, 234, 398, 262}, // Latin, right aligned
        {364, 196, 392, 298}, // Latin, turned 90 degrees
        {4, 262, 110, 298},   // Japanese
    };
    return boxes;
}

inline AxGraphics *ink(const char *colour, int type, int width)
{
    char name[64];
    snprintf(name, sizeof name, "scene-%s-%d-%d", colour, type, width);
    return axCreateGraphics(name, "SForeground", colour, "eLineType", type, "iLineWidth", width, nullptr);
}

inline AxGraphics *font(const char *colour, int rotation, int alignment)
{
    char name[64];
    snprintf(name, sizeof name, "scene-text-%s-%d-%d", colour, rotation, alignment);
    return axCreateGraphics(name, "SForeground", colour, "SFontName",
                            "-*-dejavu sans-medium-r-normal--16-*-*-*-*-*-*-*", "iStringRotation", rotation,
                            "eStringAlignment", alignment, nullptr);
}

inline void polygon(AxComponent *t, AxGraphics *g, const POINT *points, int count, bool close, bool fill)
{
    AxPolygon *p = axCreatePolygon(count + 1);
    axStartPolygon(p, points[0].x, points[0].y);
    for (int i = 1; i < count; i++) axAddPolygonPoint(p, points[i].x, points[i].y);
    if (close) axClosePolygon(p);
    if (fill)
        axFillPolygon(t, g, p);
    else
        axDrawPolygon(t, g, p);
    axFreePolygon(p);
}

inline void draw(AxComponent *t)
{
    axFillRectangle(t, ink("white", 0, 1), 0, 0, kWidth, kHeight);
    // Lines of each style, 1 and 3 wide.
    const char *colours[] = {"black", "red", "blue", "forest green", "dark orange"};
    for (int type = 0; type <= 4; type++) {
        axDrawLine(t, ink(colours[type], type, 1), 10, 10 + 8 * type, 190, 10 + 8 * type);
        axDrawLine(t, ink(colours[type], type, 3), 10, 56 + 8 * type, 190, 56 + 8 * type);
    }
    // Rectangles: an outline and a filled one.
    axDrawRectangle(t, ink("black", 0, 1), 10, 110, 80, 50);
    axFillRectangle(t, ink("gold", 0, 1), 100, 110, 80, 50);
    axDrawRectangle(t, ink("purple", 0, 3), 100, 170, 80, 28);
    // Arcs: positive and negative sweeps, one across quadrant boundaries, a
    // full circle, and a pie.
    axDrawArc(t, ink("red", 0, 1), 200, 10, 80, 60, 0, 90);
    axDrawArc(t, ink("blue", 0, 1), 290, 10, 80, 60, 45, -120);
    axDrawArc(t, ink("forest green", 0, 3), 200, 80, 80, 60, 60, 150);
    axDrawArc(t, ink("black", 0, 1), 300, 80, 60, 60, 0, 360);
    axFillArc(t, ink("dark orange", 0, 1), 200, 140, 80, 60, 30, 100);
    // A self-intersecting star filled by winding, and a polygon outline.
    const POINT star[] = {{335, 140}, {355, 196}, {300, 160}, {370, 160}, {315, 196}};
    polygon(t, ink("steel blue", 0, 1), star, 5, true, true);
    const POINT zigzag[] = {{10, 170}, {30, 198}, {50, 170}, {70, 198}, {90, 170}};
    polygon(t, ink("navy", 0, 1), zigzag, 5, true, false);
    // Text: Latin left, centred, right aligned and turned 90 degrees; Japanese.
    axDrawString(t, font("black", 0, 0), 10, 226, "Orvane left");
    axDrawString(t, font("blue", 0, 1), 220, 226, "Centred");
    axDrawString(t, font("red", 0, 2), 390, 256, "Right aligned");
    axDrawString(t, font("forest green", 90, 0), 388, 292, "Turned 90");
    axDrawString(t, font("black", 0, 0), 10, 290, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
}

} // namespace drawing_scene
