/*
 * Keeps one process-wide set of named toolkit graphics objects and paints the level meters and the
 * recording indicator with them. ovCreateGraphics has to run first: it fills g_graphics from the
 * settings, sets g_made and creates the mutex that GraphicsLock takes. The bar and indicator
 * routines check g_made, take the lock, then change an object's colour and draw while still
 * holding it. A sample value reaches the screen through decibelsOf and then a bar routine, which
 * paints bands from the low end of the range up to +6 dB and puts ticks and labels over them.
 */
#include "app/window/drawing/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "base/mutex.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"

// The rows of region_color go to axPixelToColorName as plain character buffers, so the size
// declared in the header has to agree with the toolkit's.
static_assert(OV_COLOR_NAME_SIZE == AX_COLOR_NAME_SIZE);

namespace {

// One record for the process: static storage, so nothing is left to free
// when the editor ends and starts again within one process.
OvGraphicsRec g_graphics{};
// Set once the mutex exists and not cleared afterwards. Routines test it before they lock, because
// the mutex in g_graphics is null until then.
bool g_made = false;
// Who sees the scale and meter labels written besides the canvas. GUI
// thread only, like the drawing itself.
OvScaleTextRecorder g_scale_text_recorder = nullptr;
void *g_scale_text_recorder_data = nullptr;

constexpr int kMeterTop = 6; // the meter reaches +6 dB
// Stands in when there is no window or no settings: a bar from -60 to +6 dB, which is 66 steps.
constexpr int kDefaultMeterRange = 60;
constexpr long kWhite = 0xffffff;
constexpr const char *kMeterFont = "-*-*-medium-r-normal--8-*-*-*-*-*-*-*";
// The columns a tick mark takes at each side of the vertical meter: its
// lines include both end points.
constexpr int kTickColumns = 3;

// Toolkit graphics modes.
constexpr long kModeXor = 1;
constexpr long kModeMask = 3;
constexpr long kModeMerge = 4;

// Finds the object under its name: the toolkit frees every graphics object
// with its top level, so a record kept across a restart of the toolkit
// must not trust its old pointers.
AxGraphics *findOrCreate(const char *name)
{
    AxGraphics *found = axFindGraphics(name);
    return found ? found : axCreateGraphics(name, nullptr);
}

// A font name of the settings; empty keeps the toolkit's default.
const char *fontOf(const OvConfigRec *config) { return config->canvas_font; }

int clampByte(int value) { return std::clamp(value, 0, 255); }

// Derives three selection colours from the background and picks the drawing mode that goes with
// them. Each pass adds to the result of the pass before, so the steps grow: black gives 64, 192
// and 255 (384 clamped) per channel, white gives 231, 183 and 111.
void makeRegionColours(OvGraphicsRec *rec, const char *background, long *mode)
{
    int red = 0, green = 0, blue = 0;
    axPixelToRGB(axColorNameToPixelArch(background), &red, &green, &blue);
    // The sum of the three channels decides dark or light. The limits of 128 then leave a strongly
    // coloured background room to move in the chosen direction.
    if (red + green + blue < 192) {
        rec->region_step = 32;
        red = std::min(red, 128), green = std::min(green, 128), blue = std::min(blue, 128);
        *mode = kModeMerge;
    } else {
        rec->region_step = -12;
        red = std::max(red, 128), green = std::max(green, 128), blue = std::max(blue, 128);
        *mode = kModeMask;
    }
    for (int i = 0; i < 3; i++) {
        const int add = (i + 1) * rec->region_step * 2;
        red = clampByte(red + add), green = clampByte(green + add), blue = clampByte(blue + add);
        // Red sits in the lowest byte of a pixel value and blue in the third; setMeterColour packs
        // its colours the same way.
        axPixelToColorName(red | green << 8 | blue << 16, rec->region_color[i]);
    }
}

int meterRangeOf(OvWindowRec *window)
{
    return window && window->config ? window->config->meter_range : kDefaultMeterRange;
}

// Bright colour of an integer level of the vertical meter (blue is 0).
void levelColour(int level, int *green, int *red)
{
    // Green rises up to -24 dB, red joins it from -18 dB, and green fades out between -6 and 0 dB.
    // For example -60 gives green 147, -12 gives green 255 with red 128, and -3 gives red 255 with
    // green 128. The clamps matter at the ends: -6 works out at red 256, and levels below -109
    // would turn green negative.
    if (level < -24) {
        *green = std::max(3 * (level + 109), 0), *red = 0;
    } else if (level <= -18) {
        *green = 255, *red = 0;
    } else if (level <= -6) {
        *green = 255, *red = std::min(64 * level / 3 + 384, 255);
    } else if (level < 0) {
        *green = std::max(-128 * level / 3, 0), *red = 255;
    } else {
        *green = 0, *red = 255;
    }
}

// The same law for any level (the horizontal recording bars).
void continuousColour(double level, int *green, int *red)
{
    // Agrees with levelColour to within rounding: -60 gives green 147 here too, while -12 gives
    // red 127 instead of 128 because the fraction is cut off.
    if (level < -24) {
        *green = static_cast<int>(std::max((level + 24) * 3 + 255, 0.0)), *red = 0;
    } else if (level <= -6) {
        *green = 255;
        *red = level > -18 ? static_cast<int>(std::clamp(level * 63.75 / 3 + 382.5, 0.0, 255.0)) : 0;
    } else {
        *red = 255;
        *green = level >= 0 ? 0 : static_cast<int>(std::clamp(-level * 127.5 / 3, 0.0, 255.0));
    }
}

void setMeterColour(int green, int red, bool dim)
{
    // Halving both channels keeps the hue, so the part of the bar above the level remains readable
    // as a darker scale.
    if (dim) green /= 2, red /= 2;
    axSetForegroundPixel(g_graphics.meter, green << 8 | red);
}

// The ticks of both meters: every 24 dB, every 6 dB from -12 dB and, on a
// long bar, every 3 dB from -6 dB.
bool isMeterTick(int level, bool long_bar)
{
    // With a range of 60 a short bar gets -48, -24, -12, -6 and 0; a long one gets -3 and 3 as
    // well. The remainder of a negative level is compared with zero alone, so its sign does not
    // matter.
    return (long_bar && level >= -6 && level % 3 == 0) || (level >= -12 && level % 6 == 0) || level % 24 == 0;
}

double decibelsOf(double value, double full_scale)
{
    // The sign is dropped, so a negative peak counts like a positive one; half of full scale gives
    // about -6 dB. full_scale must not be zero.
    const double ratio = std::fabs(value) / full_scale;
    // Silence would otherwise give minus infinity. With the default range -300 lies below every
    // band, so the whole bar is dim.
    return ratio < 1e-30 ? -300.0 : 20.0 * std::log10(ratio);
}

void meterLabelText(int level, char (&text)[16]) { snprintf(text, sizeof text, "%3d", level); }

// A meter label with its baseline at y, moved left as far as needed to
// stand clear of the tick mark at the bar's right side; left out when it
// would then reach the tick mark at the left side, or cover the label
// below it (free_above: the top of the lowest free row) or leave the bar.
void meterLabel(AxComponent *target, int left, int width, int top, int y, const char *text, int *free_above)
{
    int ex = 0, ey = 0, w = 0, h = 0;
    if (!axGetStringExtent(target, g_graphics.meter, text, &ex, &ey, &w, &h, nullptr)) return;
    // ex is the offset of the text's box from the drawing position, so it is taken off to line up
    // the box itself. In a 30 pixel column with ex 0, a label 18 wide stays at left + 5, and one
    // 24 wide moves to left + 3, the last position that passes the test below.
    const int x = std::min(left + 5, left + width - kTickColumns - ex - w);
    if (x + ex < left + kTickColumns || y + ey < top || y + ey + h > *free_above) return;
    ovDrawScaleText(target, g_graphics.meter, x, y, text);
    *free_above = y + ey;
}

// Holds the mutex for the enclosing scope, so early returns release it too. Create one only after
// g_made is known to be true. Copying is disabled because a copy would unlock a second time.
struct GraphicsLock {
    GraphicsLock() { axLockMutex(g_graphics.mutex); }
    ~GraphicsLock() { axUnlockMutex(g_graphics.mutex); }
    GraphicsLock(const GraphicsLock &) = delete;
    GraphicsLock &operator=(const GraphicsLock &) = delete;
};

} // namespace

OvGraphicsRec *ovGetGraphicsRec(void) { return g_made ? &g_graphics : nullptr; }

void ovSetScaleTextRecorder(OvScaleTextRecorder recorder, void *data)
{
    g_scale_text_recorder = recorder;
    g_scale_text_recorder_data = data;
}

int ovDrawScaleText(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text)
{
    // The recorder is called before the drawing and whatever its result. For labels of the
    // vertical meter it runs while the graphics mutex is held.
    if (g_scale_text_recorder) g_scale_text_recorder(g_scale_text_recorder_data, graphics, x, y, text);
    return axDrawString(target, graphics, x, y, text);
}

void ovCreateGraphics(OvConfigRec *config)
{
    if (!config) return;
    if (!g_made) {
        // The record is cleared and the mutex made on the first call alone. Later calls keep the
        // same mutex, whose pointer has been handed on through ovSetGraphicsMutex.
        g_graphics = OvGraphicsRec{};
        g_graphics.mutex = axCreateMutex(nullptr);
        g_made = true;
    }
    OvGraphicsRec *rec = &g_graphics;
    GraphicsLock lock;
    ovSetGraphicsMutex(rec->mutex);

    rec->foreground = findOrCreate("Foreground");
    axSetGraphicsParams(rec->foreground, "SForeground", config->wave_fg, "SFontName", fontOf(config),
                        nullptr);
    // Handled apart from the others because the line width is given at creation only; an update
    // changes the colour and leaves the width alone.
    if (AxGraphics *found = axFindGraphics("Background")) {
        rec->background = found;
        axSetGraphicsParams(found, "SForeground", config->wave_bg, nullptr);
    } else {
        rec->background =
            axCreateGraphics("Background", "SForeground", config->wave_bg, "iLineWidth", 3, nullptr);
    }
    rec->pointer = findOrCreate("Pointer");
    axSetGraphicsParams(rec->pointer, "SForeground", config->point_fg, nullptr);
    rec->string = findOrCreate("String");
    axSetGraphicsParams(rec->string, "SForeground", config->string_fg, "SFontName", fontOf(config), nullptr);
    rec->label = findOrCreate("Label");
    axSetGraphicsParams(rec->label, "SForeground", config->label_fg, "SFontName", fontOf(config), nullptr);

    long mode = kModeMask;
    // Has to come before the two region objects, which take region_color[0] and the mode from it.
    makeRegionColours(rec, config->wave_bg, &mode);
    rec->region = findOrCreate("Region");
    axSetGraphicsParams(rec->region, "SForeground", rec->region_color[0], nullptr);
    rec->region_bg = findOrCreate("RegionBG");
    axSetGraphicsParams(rec->region_bg, "eGraphicsMode", mode, "SForeground", rec->region_color[0], nullptr);

    rec->xor_graphics = findOrCreate("XOR");
    // Under XOR, drawing the same shape a second time restores the pixels beneath it, so a mark
    // can be removed without repainting.
    axSetGraphicsParams(rec->xor_graphics, "SForeground", "max", "eGraphicsMode", kModeXor, nullptr);
    rec->overview_xor = findOrCreate("OverviewXOR");
    axSetGraphicsParams(rec->overview_xor, "SForeground", "max", "eGraphicsMode", kModeXor, nullptr);

    rec->scale = findOrCreate("Scale");
    axSetGraphicsParams(rec->scale, "SForeground", config->scale_fg, "SFontName", fontOf(config), nullptr);

    // The meter and the cells keep their own settings once made.
    rec->meter = axFindGraphics("Meter");
    if (!rec->meter) rec->meter = axCreateGraphics("Meter", "SFontName", kMeterFont, nullptr);
    rec->shading = findOrCreate("Shading");
}

int ovHasMeter(OvWindowRec *window) { return window && window->meter_width > 0 ? 1 : 0; }

int ovGetMeterWidth(OvWindowRec *window, int width)
{
    // Without a running toolkit there is no font to measure.
    AxGraphics *meter = g_made && axGetTopLevel() ? axFindGraphics("Meter") : nullptr;
    if (!meter) return width;
    int widest = 0;
    // Ticks are chosen as for a long bar, so the column width does not depend on the bar's height
    // and the extra labels fit as well.
    for (int level = -meterRangeOf(window); level < kMeterTop; level++) {
        if (!isMeterTick(level, true)) continue;
        char text[16];
        meterLabelText(level, text);
        int ex = 0, ey = 0, w = 0, h = 0;
        if (axGetStringExtent(nullptr, meter, text, &ex, &ey, &w, &h, nullptr)) widest = std::max(widest, w);
    }
    // This is the room meterLabel asks for: a widest label of 24 pixels needs 24 + 2 * 3 = 30.
    return std::max(width, widest + 2 * kTickColumns);
}

double ovGetWaveFullScale(OvWaveRec *wave)
{
    if (!wave || wave->doubles_flag) return 1.0;
    return ovGetFullScaleValue(wave->samp_bit);
}

void ovDrawMeter(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int left, int channel, int top,
                 double channel_height, double value)
{
    if (!ovHasMeter(window)) return;
    const double db = decibelsOf(value, ovGetWaveFullScale(wave));
    // The channel's top is rounded to the nearest pixel from the exact product, so rounding errors
    // do not add up over the channels.
    const int bar_top = static_cast<int>(std::floor(channel * channel_height + top + 0.5));
    ovDrawMeterBar(target, window, left, bar_top, channel_height, db);
}

void ovDrawMeterBar(AxComponent *target, OvWindowRec *window, int left, int top, double height, double db)
{
    if (!ovHasMeter(window) || !g_made || !g_graphics.meter) return;
    const int low = -meterRangeOf(window);
    const int n = kMeterTop - low;
    // Written as a negation so that a height that is not a number is refused too.
    if (n <= 0 || !(height > 0.0)) return;
    GraphicsLock lock;
    const int width = window->meter_width;
    const double y_factor = height / n;
    const int bottom = static_cast<int>(height) + top;
    int prev = bottom;
    for (int i = low; i <= kMeterTop; i++) {
        const int y = bottom - static_cast<int>(std::floor((i - low) * y_factor + 0.5));
        // When several levels share a pixel row, prev stays put and the next level that reaches a
        // new row fills the gap. At 33 pixels for 66 dB about every second level draws. The lowest
        // level has no height and only marks the start.
        if (prev - y < 1) continue;
        int green = 0, red = 0;
        levelColour(i, &green, &red);
        // Band i covers the step from i - 1 to i and is bright once db reaches i: at -10.5 dB the
        // band for -11 is bright and the one for -10 is dim.
        setMeterColour(green, red, i > db);
        axFillRectangle(target, g_graphics.meter, left, y, width, prev - y);
        prev = y;
    }
    axSetForegroundPixel(g_graphics.meter, kWhite);
    // Labels are placed from the bottom up, so where room is short the lower one wins. meterLabel
    // moves this limit up only for a label it draws, so a skipped label takes no room.
    int free_above = bottom;
    for (int j = low; j < kMeterTop; j++) {
        if (!isMeterTick(j, height > 150.0)) continue;
        const int y = bottom - static_cast<int>(std::floor((j - low) * y_factor + 0.5));
        char text[16];
        meterLabelText(j, text);
        axDrawLine(target, g_graphics.meter, left, y, left + kTickColumns - 1, y);
        axDrawLine(target, g_graphics.meter, left + width, y, left + width - kTickColumns, y);
        meterLabel(target, left, width, top, y + 5, text, &free_above);
    }
}

int ovGetInfoStringExtent(AxComponent *target, const char *text, int *x, int *y, int *width, int *height)
{
    // On this path the output arguments are left untouched, so callers must preset them or test
    // the result.
    if (!g_made || !g_graphics.string) return 0;
    return axGetStringExtent(target, g_graphics.string, text, x, y, width, height, nullptr);
}

int ovDrawInfoString(AxComponent *target, int x, int y, const char *text)
{
    if (!g_made || !g_graphics.string) return 0;
    return axDrawString(target, g_graphics.string, x, y, text);
}

void ovDrawHorizontalMeterBar(AxComponent *target, OvWindowRec *window, double width, int height, int left,
                              int top, double step, double db)
{
    // A step of zero would keep the band loop from ending. ovHasMeter is not asked, so this bar
    // also draws for a window without a meter column.
    if (!g_made || !g_graphics.meter || !(step > 0.0)) return;
    const int low = -meterRangeOf(window);
    const int n = kMeterTop - low;
    if (n <= 0) return;
    GraphicsLock lock;
    const double x_factor = width / n;
    int prev = left;
    // Bands end at multiples of step above low, so the bar reaches +6 dB only if step divides the
    // range: with 66 dB and a step of 4 the last band ends at +4.
    for (double v = low; v <= kMeterTop; v += step) {
        const int x = left + static_cast<int>(std::floor((v - low) * x_factor + 0.5));
        if (x - prev <= 0) continue;
        int green = 0, red = 0;
        continuousColour(v, &green, &red);
        setMeterColour(green, red, db < v);
        axFillRectangle(target, g_graphics.meter, prev, top, x - prev, height);
        prev = x;
    }
    axSetForegroundPixel(g_graphics.meter, kWhite);
    for (int f = low; f < kMeterTop; f++) {
        if (!isMeterTick(f, width > 200.0)) continue;
        const int x = left + static_cast<int>(std::floor((f - low) * x_factor + 0.5));
        char text[16];
        snprintf(text, sizeof text, "%3.0f", static_cast<double>(f));
        axDrawLine(target, g_graphics.meter, x, top, x, top + 2);
        axDrawLine(target, g_graphics.meter, x, top + height - 2, x, top + height);
        axDrawString(target, g_graphics.meter, x - 5, top + height - 5, text);
    }
}

void ovDrawRecIndicator(AxComponent *target, OvWindowRec *window, int box_width, int box_height, int type)
{
    if (!g_made || !g_graphics.foreground) return;
    const int side = std::min(box_width, box_height);
    // Leaves a margin of 10 pixels on each side and keeps the diameter even. A side of 60 gives
    // 40; a side of 21 or less gives zero or below, and nothing is drawn.
    const int d = 2 * (side / 2 - 10);
    if (d <= 0) return;
    const int x = (box_width - side) / 2 + 10, y = (box_height - side) / 2 + 10;
    // The whole chain of conditions selects red; the waveform colour is used for other types when
    // settings are present.
    const char *rim = type == 1 || !window || !window->config ? "red" : window->config->wave_fg;
    AxGraphics *g = g_graphics.foreground;
    GraphicsLock lock;
    // The shared waveform object is borrowed here, so its line width and colour must be put back
    // before the lock is released. The width returns to 1 with the next call, the colour at the
    // end.
    axSetGraphicsParams(g, "SForeground", rim, "iLineWidth", 2, nullptr);
    axDrawArc(target, g, x, y, d, d, 0.0, 360.0);
    axSetGraphicsParams(g, "SForeground", "red", "iLineWidth", 1, nullptr);
    axFillArc(target, g, x + 4, y + 4, d - 8, d - 8, 0.0, 360.0);
    const int inner = d - 20;
    axSetGraphicsParams(g, "SForeground", "maroon", nullptr);
    // Paused shows two upright bars, each a third of the inner square: for an inner size of 20
    // they are 6 wide and start 14 apart. Other types get a disc, and an indicator too small for
    // an inner mark gets neither.
    if (inner > 0 && type == 2) {
        axFillRectangle(target, g, x + 10, y + 10, inner / 3, inner);
        axFillRectangle(target, g, x + 10 + inner - inner / 3, y + 10, inner / 3, inner);
    } else if (inner > 0) {
        axFillArc(target, g, x + 10, y + 10, inner, inner, 0.0, 360.0);
    }
    // The waveform colour comes back, not a fixed black: the same object
    // draws every waveform.
    const char *back = window && window->config ? window->config->wave_fg : "black";
    axSetGraphicsParams(g, "SForeground", back, nullptr);
}

void ovDrawRecBar(AxComponent *target, OvWindowRec *window, int x, int y, int width, int size, int type)
{
    if (!window) return;
    OvWaveRec *wave = window->wave;
    if (wave) {
        // At least 1, so that a wave without channels does not divide by zero; the loop then draws
        // no bars.
        const int channels = std::max(wave->num_channel, 1);
        const double bar_height = static_cast<double>(size) / channels;
        for (int n = 0; n < wave->num_channel; n++) {
            double peak = 0.0;
            // Without a recorded peak the channel still gets its bar, dim over its whole length.
            const double db =
                ovTakeRecordedPeak(wave, n, &peak) ? decibelsOf(peak, ovGetWaveFullScale(wave)) : -300.0;
            // Both edges come from the same rounded formula, so neighbouring bars meet without gap
            // or overlap: 100 pixels for 3 channels split at 33 and 67.
            const int top = y + static_cast<int>(std::floor(n * bar_height + 0.5));
            const int bottom = y + static_cast<int>(std::floor((n + 1) * bar_height + 0.5));
            // The first size pixels of the width are left to the square indicator. No lock is held
            // here, since each drawing routine called takes its own.
            ovDrawHorizontalMeterBar(target, window, width - size, bottom - top, x + size, top, 1.0, db);
        }
    }
    ovDrawRecIndicator(target, window, size, size, type);
}
