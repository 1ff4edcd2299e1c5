#pragma once
// The reference scene of the printing and export tests: on a 400 x 300
// drawing area, lines of each style at widths 1 and 3, rectangles outlined
// and filled, arcs with positive and negative sweeps, one across quadrant
// boundaries, a full circle, a pie, a self-intersecting polygon filled by
// the winding rule, a polyline, Latin text left, centred, right and turned
// 90 degrees, and Japanese text. Drawn through the front end, so the same
// calls reach the window layer and every drawing plug-in.

#include <cstdio>

#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

namespace drawing_scene {

constexpr int kWidth = 400, kHeight = 300;

// Where text is drawn: fonts differ between targets, so comparisons only
// look for ink inside these boxes (x, y, width, height).
struct Box {
    int x, y, width, height;
};
constexpr Box kTextBoxes[] = {
    {4, 220, 150, 22},   // left
    {110, 242, 180, 22}, // centred
    {240, 268, 158, 24}, // right
    {352, 150, 46, 106}, // turned 90 degrees
    {4, 266, 110, 28},   // Japanese
};

constexpr const char *kLatinFont = "-*-helvetica-medium-r-normal--14-*-*-*-*-*-*-*";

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
    return axCreateGraphics(name, "SForeground", colour, "SFontName", kLatinFont, "iStringRotation", rotation,
                            "eStringAlignment", alignment, nullptr);
}

inline void draw(AxComponent *t)
{
    axFillRectangle(t, ink("white", 0, 1), 0, 0, kWidth, kHeight);
    // Lines: every style, thin and 3 wide.
    const char *colours[] = {"black", "red", "blue", "forest green", "dark orange"};
    for (int type = 0; type <= 4; type++) {
        axDrawLine(t, ink(colours[type], type, 1), 10, 10 + 9 * type, 190, 10 + 9 * type);
        axDrawLine(t, ink(colours[type], type, 3), 210, 10 + 9 * type, 390, 10 + 9 * type);
    }
    // Rectangles.
    axDrawRectangle(t, ink("black", 0, 1), 10, 60, 80, 50);
    axFillRectangle(t, ink("gold", 0, 1), 100, 60, 80, 50);
    // Arcs: a quarter each way, one across two quadrant boundaries, a
    // whole circle from 30 degrees, a pie and a half ellipse.
    axDrawArc(t, ink("red", 0, 1), 200, 60, 50, 50, 0, 90);
    axDrawArc(t, ink("blue", 0, 3), 270, 60, 50, 50, 0, -90);
    axDrawArc(t, ink("forest green", 0, 1), 340, 60, 50, 50, 45, 180);
    axDrawArc(t, ink("black", 0, 1), 10, 130, 60, 60, 30, 360);
    axFillArc(t, ink("dark orange", 0, 1), 80, 130, 60, 60, 30, 120);
    axDrawArc(t, ink("purple", 0, 1), 150, 130, 80, 50, 0, 180);
    // A five-pointed star: the winding rule fills its middle too.
    AxPolygon *star = axCreatePolygon(6);
    axStartPolygon(star, 270, 120);
    axAddPolygonPoint(star, 290, 190);
    axAddPolygonPoint(star, 240, 145);
    axAddPolygonPoint(star, 300, 145);
    axAddPolygonPoint(star, 250, 190);
    axClosePolygon(star);
    axFillPolygon(t, ink("steel blue", 0, 1), star);
    axDrawPolygon(t, ink("black", 0, 1), star);
    axFreePolygon(star);
    // A polyline of connected lines.
    const int xs[] = {10, 40, 70, 100, 130, 160, 190, 220, 250, 280, 310};
    AxGraphics *zigzag = ink("navy", 0, 2);
    for (int i = 0; i + 1 < 11; i++)
        axDrawLine(t, zigzag, xs[i], i % 2 ? 198 : 214, xs[i + 1], i % 2 ? 214 : 198);
    // Text.
    axDrawString(t, font("black", 0, 0), 10, 236, "Left aligned");
    axDrawString(t, font("blue", 0, 1), 200, 258, "Centred (text)");
    axDrawString(t, font("red", 0, 2), 390, 285, "Right \\ aligned");
    axDrawString(t, font("forest green", 90, 0), 380, 250, "Turned");
    axDrawString(t, font("black", 0, 0), 10, 285, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
}

} // namespace drawing_scene
