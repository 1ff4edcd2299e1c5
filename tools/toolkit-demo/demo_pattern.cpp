// The demo's test pattern, drawn through the drawing front end.
#include "tools/toolkit-demo/demo_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "toolkit/graphics/draw.h"

// Draws a fixed picture, given in pattern units, at any zoom and scroll position. demoDrawPattern
// fills the background, then draws grid, shapes, wave and texts, so later parts cover earlier
// ones. A View carries the target, the scale and the first visible unit, and its x() and y() turn
// units into target pixels for all of them. Pens and fonts are requested by name at each draw and
// not freed here, so a name has to stand for one fixed set of attributes.
AxGraphics *demoInk(const char *name, const char *colour, int width, int type, int mode)
{
    return axCreateGraphics(name, "SForeground", colour, "iLineWidth", width, "eLineType", type,
                            "eGraphicsMode", mode, nullptr);
}

AxGraphics *demoFont(const char *colour, const char *weight, double size, int rotation)
{
    // Rounded first, then held to 7..40: a size of 4 gives 7, 19.6 gives 20 and 80 gives 40.
    int pixels = std::max(7, std::min(40, int(std::lround(size))));
    char name[96], font_name[96];
    snprintf(font_name, sizeof font_name, "-*-dejavu sans-%s-r-normal--%d-*-*-*-*-*-*-*", weight, pixels);
    // The name spells out every value that varies, so two different styles do not share one name.
    snprintf(name, sizeof name, "demo-%s-%s-%d-%d", colour, weight, pixels, rotation);
    return axCreateGraphics(name, "SForeground", colour, "SFontName", font_name, "iStringRotation", rotation,
                            nullptr);
}

namespace {

// The pattern lives in units of a 2000 x 1000 area; the canvas shows the
// part from its scroll values on, content-factor pixels per unit.
struct View {
    AxComponent *canvas;
    double fx, fy;
    // The offsets are in pattern units, not pixels, and so are subtracted before scaling: with ox
    // 200 and fx 0.5, unit 300 lands on pixel 50.
    int ox, oy;
    int x(double unit) const { return int(std::lround((unit - ox) * fx)); }
    int y(double unit) const { return int(std::lround((unit - oy) * fy)); }
};

void drawGrid(const View &v, int width, int height)
{
    AxGraphics *grid = demoInk("demo-grid", "gray80");
    AxGraphics *label = demoFont("gray40", "medium", 9);
    // Labels no closer than 40 pixels.
    int every_x = 100 * std::max(1, int(std::ceil(40 / (100 * v.fx))));
    // Rounded up to whole hundreds that leave at least 20 pixels between labels: at fy 0.08 a
    // hundred units take 8 pixels, 20 / 8 = 2.5 becomes 3, and every 300 units gets a label. The
    // scale must be above zero.
    int every_y = 100 * std::max(1, int(std::ceil(20 / (100 * v.fy))));
    char text[16];
    for (int u = 0; u <= kDemoPatternWidth; u += 100) {
        axDrawLine(v.canvas, grid, v.x(u), v.y(0), v.x(u), v.y(kDemoPatternHeight));
        snprintf(text, sizeof text, "%d", u);
        // The 40 pixels of slack on the left keep a label whose start has scrolled out but whose
        // end may still show. The label row sticks to the top edge once unit 0 is above it.
        if (u % every_x == 0 && v.x(u) >= -40 && v.x(u) < width)
            axDrawString(v.canvas, label, v.x(u) + 3, std::max(v.y(0), 0) + 11, text);
    }
    // Starts one step down, since the horizontal labels already put a 0 in the corner.
    for (int u = every_y; u <= kDemoPatternHeight; u += every_y) {
        snprintf(text, sizeof text, "%d", u);
        if (v.y(u) >= 0 && v.y(u) < height + 12)
            axDrawString(v.canvas, label, std::max(v.x(0), 0) + 3, v.y(u) - 3, text);
    }
    for (int u = 0; u <= kDemoPatternHeight; u += 100)
        axDrawLine(v.canvas, grid, v.x(0), v.y(u), v.x(kDemoPatternWidth), v.y(u));
}

void drawShapes(const View &v)
{
    const char *bars[] = {"white", "yellow", "cyan", "green", "magenta", "red", "blue", "black"};
    // Each width is the difference of two rounded edges, so neighbouring bars meet exactly. At fx
    // 0.125 and ox 0 the edges 13, 25 and 38 give widths of 12 and 13; a fixed 13 would overlap.
    for (int i = 0; i < 8; i++)
        axFillRectangle(v.canvas, demoInk(bars[i], bars[i]), v.x(100 + 100 * i), v.y(100),
                        v.x(200 + 100 * i) - v.x(100 + 100 * i), v.y(250) - v.y(100));
    axDrawRectangle(v.canvas, demoInk("demo-frame", "black"), v.x(100), v.y(100), v.x(900) - v.x(100),
                    v.y(250) - v.y(100));
    // Both spans are 300 units, so the arcs are round only while fx equals fy. The ring reuses
    // them, and the smaller dashed circle shares its centre at (1600, 250).
    int d = v.x(1400) - v.x(1100), e = v.y(400) - v.y(100);
    axFillArc(v.canvas, demoInk("demo-pie", "orange"), v.x(1100), v.y(100), d, e, 30, 300);
    axDrawArc(v.canvas, demoInk("demo-ring", "dark blue", 3), v.x(1450), v.y(100), d, e, 0, 360);
    axDrawArc(v.canvas, demoInk("demo-dash", "firebrick", 1, 1), v.x(1500), v.y(150), v.x(1700) - v.x(1500),
              v.y(350) - v.y(150), 0, 360);
    AxPolygon *star = axCreatePolygon(6);
    // The corners are in stroke order, each joined to the one two places round, so the edges cross
    // to form the star.
    const int points[][2] = {{1850, 100}, {1910, 280}, {1760, 170}, {1940, 170}, {1790, 280}};
    axStartPolygon(star, v.x(points[0][0]), v.y(points[0][1]));
    for (int i = 1; i < 5; i++) axAddPolygonPoint(star, v.x(points[i][0]), v.y(points[i][1]));
    axClosePolygon(star);
    axFillPolygon(v.canvas, demoInk("demo-star", "gold"), star);
    axDrawPolygon(v.canvas, demoInk("demo-star-edge", "saddle brown"), star);
    // Freed only after both the fill and the outline have used it.
    axFreePolygon(star);
}

// A decaying tone as a waveform view draws it: one min/max line per pixel.
void drawWave(const View &v, int width)
{
    AxGraphics *wave = demoInk("demo-wave", "navy");
    AxGraphics *axis = demoInk("demo-axis", "gray50", 1, 2);
    axDrawLine(v.canvas, axis, v.x(0), v.y(620), v.x(kDemoPatternWidth), v.y(620));
    // Only columns inside both the area and the pattern are visited, so the work follows the
    // visible width.
    for (int px = std::max(0, v.x(0)); px < std::min(width, v.x(kDemoPatternWidth)); px++) {
        double u0 = v.ox + px / v.fx, u1 = v.ox + (px + 1) / v.fx;
        // Starting both at 0 makes each column's line touch the axis, even where the tone stays on
        // one side.
        double low = 0, high = 0;
        // The extra half unit gives narrow columns a second sample: at fx 4 a column spans 0.25
        // units and is sampled at u0 and u0 + 0.5.
        for (double u = u0; u < u1 + 0.5; u += 0.5) {
            double s = std::sin(u * 0.09) * std::exp(-u / 1200.0) * (0.6 + 0.4 * std::sin(u * 0.004));
            low = std::min(low, s);
            high = std::max(high, s);
        }
        // Pixel y grows downwards, hence the subtraction. The tone stays within -1..1, so the wave
        // keeps between units 450 and 790.
        axDrawLine(v.canvas, wave, px, v.y(620 - 170 * high), px, v.y(620 - 170 * low));
    }
}

void drawText(const View &v)
{
    axDrawString(v.canvas, demoFont("black", "bold", 40 * v.fy), v.x(100), v.y(330),
                 "orvane canvas test pattern");
    AxGraphics *japanese = demoFont("dark green", "medium", 36 * v.fy);
    axDrawString(v.canvas, japanese, v.x(100), v.y(420),
                 "\xe6\xb3\xa2\xe5\xbd\xa2\xe3\x81\xae\xe8\xa1\xa8\xe7\xa4\xba");
    // Turned by 90 degrees, the height of the letters lies along x, so the size follows fx here
    // and fy in the level texts.
    axDrawString(v.canvas, demoFont("purple", "medium", 30 * v.fx, 90), v.x(1985), v.y(990),
                 "turned 90 degrees");
    axDrawString(v.canvas, demoFont("firebrick", "medium", 30 * v.fx, 45), v.x(1100), v.y(990), "turned 45");
}

} // namespace

void demoDrawPattern(AxComponent *target, double fx, double fy, int ox, int oy, int width, int height)
{
    View v{target, fx, fy, ox, oy};
    axFillRectangle(target, demoInk("demo-paper", "white"), 0, 0, width, height);
    // Beyond the pattern's edges, up to the area's.
    int right = v.x(kDemoPatternWidth), bottom = v.y(kDemoPatternHeight);
    // At fx 0.25 and ox 0 the pattern ends at pixel 500, so an area 640 wide gets a strip of 140.
    // No strip is drawn when the pattern reaches the edge.
    if (right < width)
        axFillRectangle(target, demoInk("demo-outside", "gray90"), right, 0, width - right, height);
    if (bottom < height)
        axFillRectangle(target, demoInk("demo-outside", "gray90"), 0, bottom, width, height - bottom);
    drawGrid(v, width, height);
    drawShapes(v);
    drawWave(v, width);
    drawText(v);
}
