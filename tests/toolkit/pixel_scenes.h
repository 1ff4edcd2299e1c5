/*
 * Draws fixed test pictures through the toolkit's drawing calls. A caller walks the kScenes table
 * and calls each entry's function with a target component and a raster mode. The scene functions
 * take their pens from ink and font, which name every graphics object after its settings, so equal
 * settings lead to the same object and different ones never collide. Polygon shapes go through one
 * helper that builds, draws and frees them. Later calls paint over earlier ones, so the order of
 * calls within a scene is part of its picture.
 */
#pragma once
// The scenes of the pixel tests: every drawing operation of the front end
// (lines of every style and width, rectangles, arcs, pies, polygons, text
// turned 0, 90 and 45 degrees, Latin and Japanese) drawn on one canvas each.
// The headless pixel test compares them with stored PNG files, the GTK
// program with a screenshot, and the generator writes those PNG files.

#include <cstdio>

#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace pixel_scenes {

// The scenes use literal coordinates laid out for this size, up to the corner 159,119; changing
// these constants does not rescale them.
constexpr int kWidth = 160, kHeight = 120;

// A graphics object of the scene: created (or found again by name) with
// the given colour, line type and width, in the scene's raster mode.
inline AxGraphics *ink(const char *colour, int type, int width, int mode)
{
    char name[64];
    // The name is the lookup key, so every setting that varies has to be in it. A setting left out
    // would let a later call find an object made with another value.
    snprintf(name, sizeof name, "pixel-%s-%d-%d-%d", colour, type, width, mode);
    return axCreateGraphics(name, "SForeground", colour, "eLineType", type, "iLineWidth", width,
                            "eGraphicsMode", mode, nullptr);
}

inline AxGraphics *font(const char *colour, const char *font_name, int rotation, int alignment, int mode)
{
    char name[96];
    // The font name comes last because it is the longest part. The longest name used here, forest
    // green at 45 degrees, takes about 80 of the 95 usable characters; a cut name could make two
    // fonts share one object.
    snprintf(name, sizeof name, "pixel-text-%s-%d-%d-%d-%s", colour, rotation, alignment, mode, font_name);
    return axCreateGraphics(name, "SForeground", colour, "SFontName", font_name, "iStringRotation", rotation,
                            "eStringAlignment", alignment, "eGraphicsMode", mode, nullptr);
}

inline void lines(AxComponent *t, int mode)
{
    const char *colours[] = {"black", "red", "blue", "forest green", "dark orange"};
    // Every line type, thin and 3 wide.
    for (int type = 0; type <= 4; type++) {
        // The type also picks the colour, so the colour array needs an entry for each type. The
        // level lines lie at y 6, 13, 20, 27 and 34, above the upright ones that start at y 44.
        axDrawLine(t, ink(colours[type], type, 1, mode), 6, 6 + 7 * type, 150, 6 + 7 * type);
        axDrawLine(t, ink(colours[type], type, 3, mode), 6 + 12 * type, 44, 6 + 12 * type, 110);
    }
    // Widths 1, 2, 3 and 5, level, steep and diagonal.
    const int widths[] = {1, 2, 3, 5};
    for (int i = 0; i < 4; i++) {
        AxGraphics *g = ink("navy", 0, widths[i], mode);
        // The drop over 80 pixels grows with i: 8, 14, 20 and 26. For i = 3 the line of width 5
        // runs from 70,68 to 150,94.
        axDrawLine(t, g, 70, 44 + 8 * i, 150, 52 + 14 * i);
        axDrawLine(t, g, 78 + 18 * i, 110, 90 + 18 * i, 76);
    }
    axDrawLine(t, ink("black", 0, 1, mode), 64, 116, 154, 116);
    axDrawLine(t, ink("red", 0, 1, mode), 157, 40, 157, 40); // a line of one point
    axDrawPoint(t, ink("blue", 0, 1, mode), 157, 44);
    // Corner to corner, so anything drawn by mistake would cross the whole scene.
    axDrawLine(t, ink("black", 5, 1, mode), 0, 0, 159, 119); // no line type: nothing
}

inline void rectangles(AxComponent *t, int mode)
{
    axFillRectangle(t, ink("gold", 0, 1, mode), 6, 6, 50, 30);
    // The outline has the same four numbers as the fill and comes after it, which shows how the
    // edges of the two calls meet.
    axDrawRectangle(t, ink("black", 0, 1, mode), 6, 6, 50, 30);
    axDrawRectangle(t, ink("red", 0, 3, mode), 66, 8, 40, 26);
    axDrawRectangle(t, ink("blue", 1, 1, mode), 116, 6, 38, 30);
    axDrawRectangle(t, ink("forest green", 2, 1, mode), 6, 46, 30, 30);
    // The smallest fills, 1x1, 20x1 and 1x20, where an error of one pixel in the size would be
    // plain.
    axFillRectangle(t, ink("steel blue", 0, 1, mode), 46, 46, 1, 1);
    axFillRectangle(t, ink("steel blue", 0, 1, mode), 50, 46, 20, 1);
    axFillRectangle(t, ink("steel blue", 0, 1, mode), 50, 50, 1, 20);
    axDrawRectangle(t, ink("purple", 0, 5, mode), 80, 50, 70, 40);
    // Lies inside the purple outline with 20 pixels left and right and 10 above and below, so the
    // wide line does not touch it.
    axFillRectangle(t, ink("dark orange", 0, 1, mode), 100, 60, 30, 20);
    axDrawRectangle(t, ink("black", 4, 1, mode), 6, 86, 60, 28);
}

inline void arcs(AxComponent *t, int mode)
{
    // The last two arguments are a start angle and an extent in degrees, not two end angles: 135
    // with 150 ends at 285.
    axDrawArc(t, ink("black", 0, 1, mode), 4, 4, 70, 50, 0, 360);
    axDrawArc(t, ink("red", 0, 1, mode), 84, 4, 70, 50, 0, 90);
    axDrawArc(t, ink("blue", 0, 3, mode), 84, 4, 70, 50, 135, 150);
    axDrawArc(t, ink("forest green", 0, 1, mode), 4, 62, 50, 50, -90, 180); // ends at -90 and +90
    axDrawArc(t, ink("dark orange", 0, 2, mode), 60, 62, 40, 50, -270, 90);
    // A negative extent runs the other way: from 30 to -270, which is the same direction as 90,
    // leaving a gap of 60 degrees.
    axDrawArc(t, ink("purple", 2, 1, mode), 108, 62, 48, 48, 30, -300);
    axDrawArc(t, ink("navy", 1, 1, mode), 10, 10, 58, 38, 200, 100);
}

inline void pies(AxComponent *t, int mode)
{
    axFillArc(t, ink("gold", 0, 1, mode), 4, 4, 70, 50, 0, 360);
    // Painted over the full gold ellipse in the same box, so it must follow it.
    axFillArc(t, ink("red", 0, 1, mode), 4, 4, 70, 50, 30, 60);
    axFillArc(t, ink("blue", 0, 1, mode), 84, 4, 70, 50, 90, -135);
    axFillArc(t, ink("forest green", 0, 1, mode), 4, 62, 50, 50, -90, 180);
    axFillArc(t, ink("dark orange", 0, 1, mode), 60, 62, 40, 50, -270, 270);
    // A sliver of only 5 degrees, from 10 to 15.
    axFillArc(t, ink("purple", 0, 1, mode), 108, 62, 48, 48, 10, 5);
}

// Needs at least one point, since points[0] starts the outline. The polygon lives only for this
// call, so filling and then outlining a shape builds it twice.
inline void polygon(AxComponent *t, AxGraphics *g, const POINT *points, int count, bool fill)
{
    AxPolygon *p = axCreatePolygon(count + 1);
    axStartPolygon(p, points[0].x, points[0].y);
    for (int i = 1; i < count; i++) axAddPolygonPoint(p, points[i].x, points[i].y);
    axClosePolygon(p);
    if (fill)
        axFillPolygon(t, g, p);
    else
        axDrawPolygon(t, g, p);
    axFreePolygon(p);
}

inline void polygons(AxComponent *t, int mode)
{
    const POINT triangle[] = {{8, 50}, {40, 4}, {72, 50}};
    // The points skip every second corner, so the edges cross and run twice around the middle; an
    // even-odd rule would leave a hole there.
    const POINT star[] = {{118, 4}, {132, 52}, {90, 20}, {146, 20}, {104, 52}};
    // The fourth point, 40,80, cuts a notch into the lower side.
    const POINT concave[] = {{6, 62}, {70, 62}, {70, 114}, {40, 80}, {6, 114}};
    const POINT zigzag[] = {{84, 70}, {100, 112}, {116, 70}, {132, 112}, {152, 64}};
    polygon(t, ink("gold", 0, 1, mode), triangle, 3, true);
    polygon(t, ink("black", 0, 1, mode), triangle, 3, false);
    polygon(t, ink("steel blue", 0, 1, mode), star, 5, true); // winding fills the middle too
    polygon(t, ink("red", 0, 2, mode), star, 5, false);
    polygon(t, ink("forest green", 0, 1, mode), concave, 5, true);
    polygon(t, ink("purple", 1, 1, mode), zigzag, 5, false);
}

inline void text(AxComponent *t, int mode)
{
    const char *latin = "-*-dejavu sans-medium-r-normal--12-*-*-*-*-*-*-*";
    const char *bold = "-*-dejavu sans-bold-r-normal--14-*-*-*-*-*-*-*";
    axDrawString(t, font("black", latin, 0, 0, mode), 4, 16, "Orvane 0:01.250");
    // The anchor is 6 pixels from the right edge, so with alignment 2 the text must extend to the
    // left to be seen.
    axDrawString(t, font("blue", bold, 0, 2, mode), 154, 34, "-6.0 dB");
    // Five UTF-8 characters of three bytes each, escaped so that the source stays ASCII.
    axDrawString(t, font("black", latin, 0, 0, mode), 4, 52,
                 "\xe6\xb3\xa2\xe5\xbd\xa2\xe3\x81\xae\xe8\xa1\xa8\xe7\xa4\xba");
    axDrawString(t, font("red", latin, 90, 0, mode), 16, 117, "Level 90");
    axDrawString(t, font("forest green", latin, 45, 0, mode), 34, 117, "Turned 45");
    axDrawString(t, font("purple", latin, 90, 0, mode), 140, 117, "\xe9\x9f\xb3\xe5\xa3\xb0");
}

struct Scene {
    const char *name;
    void (*draw)(AxComponent *target, int mode);
    // Set for the one scene whose pixels depend on the fonts, so that a caller can tell it from
    // the others.
    bool text;
};

// A new scene needs a function with the signature of draw and a row here.
inline const Scene kScenes[] = {
    {"lines", lines, false}, {"rectangles", rectangles, false}, {"arcs", arcs, false},
    {"pies", pies, false},   {"polygons", polygons, false},     {"text", text, true},
};

} // namespace pixel_scenes
