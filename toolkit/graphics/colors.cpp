// Colour names and pixels (0x00BBGGRR), and the HLS model of the colour
// dialog.

#include <cmath>
#include <cstdio>
#include <strings.h>

#include "toolkit/graphics/graphics.h"

namespace {

// Converts between colour names, "#rrggbb" text, pixels and hue, lightness and saturation values.
// Names come from one constant table that is searched from the front in both directions, so for
// duplicates the first row wins. The HLS functions work on doubles, with hue in degrees and the
// other values from 0 to 1, and use no shared state.
struct ColorRow {
    const char *name;
    uint8_t red, green, blue;
};

constexpr ColorRow kColorNames[] = {
#include "toolkit/graphics/color_names.inc"
};
constexpr int kColorCount = int(sizeof(kColorNames) / sizeof(kColorNames[0]));

// Red sits in the lowest byte: 0x12, 0x34, 0x56 gives 0x563412.
long rowPixel(const ColorRow &row) { return long(row.red) | long(row.green) << 8 | long(row.blue) << 16; }

double reduceDegrees(double x)
{
    x = std::fmod(x, 360.0);
    // fmod keeps the sign, so -30 has to be lifted to 330.
    return x < 0 ? x + 360.0 : x;
}

double clamp01(double x) { return x < 0 ? 0 : x > 1 ? 1 : x; }

double hlsValue(double m1, double m2, double x)
{
    x = reduceDegrees(x);
    // One channel around the colour circle: it rises from m1 to m2 up to 60 degrees, stays there
    // until 180 and falls back by 240. At 30 it is halfway.
    if (x < 60) return m1 + (m2 - m1) * x / 60;
    if (x < 180) return m2;
    if (x < 240) return m1 + (m2 - m1) * (240 - x) / 60;
    return m1;
}

} // namespace

long axColorNameToPixelArch(const char *name)
{
    if (!name || !name[0]) return 0;
    if (name[0] == '#') {
        unsigned red = 0, green = 0, blue = 0;
        // All three pairs are needed; "#ff8000" gives 0x0080FF. Failure returns 0, the same value
        // as black.
        if (sscanf(name, "#%2x%2x%2x", &red, &green, &blue) < 3) return 0;
        return long(red & 0xFF) | long(green & 0xFF) << 8 | long(blue & 0xFF) << 16;
    }
    for (const ColorRow &row : kColorNames)
        if (strcasecmp(row.name, name) == 0) return rowPixel(row);
    return 0;
}

int axPixelToColorName(long pixel, char *buffer)
{
    if (!buffer) return 0;
    // Bits above the three colour bytes would prevent any match.
    pixel &= 0xFFFFFF;
    for (const ColorRow &row : kColorNames)
        if (rowPixel(row) == pixel) {
            // The buffer must hold AX_COLOR_NAME_SIZE bytes.
            snprintf(buffer, AX_COLOR_NAME_SIZE, "%s", row.name);
            return 1;
        }
    snprintf(buffer, AX_COLOR_NAME_SIZE, "#%.2x%.2x%.2x", unsigned(pixel & 0xFF), unsigned(pixel >> 8 & 0xFF),
             unsigned(pixel >> 16 & 0xFF));
    return 1;
}

long axPixelToRGB(long pixel, int *red, int *green, int *blue)
{
    if (red) *red = int(pixel & 0xFF);
    if (green) *green = int(pixel >> 8 & 0xFF);
    if (blue) *blue = int(pixel >> 16 & 0xFF);
    return pixel;
}

int axGetColorNameCount(void) { return kColorCount; }

const char *axGetColorNameAt(int row, long *pixel)
{
    if (row < 0 || row >= kColorCount) return nullptr;
    if (pixel) *pixel = rowPixel(kColorNames[row]);
    return kColorNames[row].name;
}

void axHSLToRGB(double *red, double *green, double *blue, double hue, double saturation, double lightness)
{
    double h = reduceDegrees(hue), s = clamp01(saturation), l = clamp01(lightness);
    // Hue 0, saturation 1 and lightness 0.5 give m2 = 1 and m1 = 0, so red is 1 and the others are
    // 0.
    double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    double m1 = 2 * l - m2;
    if (red) *red = hlsValue(m1, m2, h + 120);
    if (green) *green = hlsValue(m1, m2, h);
    if (blue) *blue = hlsValue(m1, m2, h - 120);
}

void axRGBToHSL(double *hue, double *saturation, double *lightness, double red, double green, double blue)
{
    double max = std::fmax(red, std::fmax(green, blue));
    double min = std::fmin(red, std::fmin(green, blue));
    double l = (max + min) / 2, h = 0, s = 0;
    // Greys keep hue and saturation 0; dividing by their zero difference is avoided.
    if (max != min) {
        double d = max - min;
        s = l <= 0.5 ? d / (max + min) : d / (2 - max - min);
        if (red == max)
            h = (green - blue) / d;
        else if (green == max)
            h = 2 + (blue - red) / d;
        else
            h = 4 + (red - green) / d;
        h *= 60;
        // Red 1, green 0, blue 0.5 gives -30, which becomes 330.
        if (h < 0) h += 360;
    }
    if (hue) *hue = h;
    if (saturation) *saturation = s;
    if (lightness) *lightness = l;
}
