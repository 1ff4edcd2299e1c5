#pragma once
// The reference scene of the printing and export tests: one drawing on a
// 400 x 300 area, made through the drawing front end, so that the same
// call sequence reaches the window layer (a canvas, read back as pixels)
// and a drawing plug-in's output. Lines of every style at widths 1 and 3,
// rectangles outlined and filled, arcs with positive and negative sweeps,
// one across quadrant boundaries, a full circle, a pie, a self-crossing
// polygon filled by winding, a polygon outline, Latin text left, centred,
// right and turned 90 degrees, and Japanese text.

#include <cstdio>
#include <vector>

#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace drawing_scene {

constexpr int kWidth = 400, kHeight = 300;

// Where the scene's texts lie (generously): fonts may differ between
// outputs, so comparisons check only that ink is there.
struct Box {
    int left, top, right, bottom;
};

inline AxGraphics *pen(const char *colour, int type, int width)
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

inline void polygon(AxComponent *target, AxGraphics *g, const POINT *points, int count, bool fill)
{
    AxPolygon *p = axCreatePolygon(count + 1);
    axStartPolygon(p, points[0].x, points[0].y);
    for (int i = 1; i < count; i++) axAddPolygonPoint(p, points[i].x, points[i].y);
    axClosePolygon(p);
    if (fill)
        axFillPolygon(target, g, p);
    else
        axDrawPolygon(target, g, p);
    axFreePolygon(p);
}

inline void draw(AxComponent *t)
{
    const char *colours[] = {"black", "red", "blue", "forest green", "dark orange"};
    for (int type = 0; type <= 4; type++) {
        axDrawLine(t, pen(colours[type], type, 1), 10, 10 + 8 * type, 190, 10 + 8 * type);
        axDrawLine(t, pen(colours[type], type, 3), 10, 60 + 10 * type, 190, 60 + 10 * type);
    }
    axDrawRectangle(t, pen("navy", 0, 1), 210, 10, 80, 50);
    axFillRectangle(t, pen("gold", 0, 1), 300, 10, 90, 50);
    axDrawRectangle(t, pen("purple", 0, 3), 305, 15, 80, 40);

    axDrawArc(t, pen("black", 0, 1), 210, 70, 60, 60, 0, 360);          // full circle
    axDrawArc(t, pen("red", 0, 2), 280, 70, 60, 40, 30, 120);           // positive sweep
    axDrawArc(t, pen("blue", 0, 1), 280, 70, 60, 40, 200, -110);        // negative sweep
    axDrawArc(t, pen("forest green", 0, 3), 340, 70, 50, 60, -60, 200); // across quadrants
    axFillArc(t, pen("dark orange", 0, 1), 10, 120, 90, 70, 45, 270);   // pie
    axFillArc(t, pen("steel blue", 0, 1), 110, 120, 70, 70, 0, 360);    // disc

    const POINT star[] = {{230, 200}, {260, 130}, {290, 200}, {215, 155}, {305, 155}};
    polygon(t, pen("sea green", 0, 1), star, 5, true); // winding fills the middle too
    const POINT zigzag[] = {{320, 140}, {340, 200}, {360, 140}, {380, 200}, {390, 130}};
    polygon(t, pen("maroon", 0, 2), zigzag, 5, false);

    axDrawString(t, font("black", 0, 0), 10, 230, "Left 0:01.250");
    axDrawString(t, font("blue", 0, 1), 200, 230, "Centre -6.0 dB");
    axDrawString(t, font("red", 0, 2), 390, 230, "Right");
    axDrawString(t, font("forest green", 90, 0), 30, 295, "Up 90");
    axDrawString(t, font("black", 0, 0), 60, 285, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"); // 日本語
}

// The text boxes of draw(), with room for another font's widths.
inline std::vector<Box> textBoxes()
{
    return {{0, 205, 150, 240},
            {110, 205, 290, 240},
            {300, 205, 400, 240},
            {5, 220, 40, 300},
            {50, 260, 150, 295}};
}

} // namespace drawing_scene
