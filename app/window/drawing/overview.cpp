/*
 * Draws a small view of a whole wave with, on top, a box round the visible span, the selection and
 * the cursor. A full draw reads the canvas size, clears the background, draws every channel from
 * the peak buffer and then adds the marks through the update function. An update alone leaves the
 * waveform as it is and works on the marks whose flags are set. XOR marks toggle, so the same call
 * with unchanged window values takes them away again: to move one, update before and after the
 * change.
 */
#include "app/window/drawing/overview.h"

#include <algorithm>
#include <cmath>

#include "app/settings/config.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/labels_draw.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/waveform.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "base/mutex.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"
#include "vector/vector.h"

namespace {

// The view box: a light grey, two pixels wide.
constexpr const char *kBoxColor = "#c0c0c0";
constexpr int kBoxLineWidth = 2;
constexpr int kMinChannelHeight = 2;

int hasXorDrawing(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top != nullptr && top->rubber_band_selection;
}

int isLogXAxis(OvWindowRec *window)
{
    return window->data_type == OV_WINDOW_FREQUENCY_DATA && window->log_axis;
}

// Falls back to log10(0.5), about -0.301, when there is no top level record.
double logHalf(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top != nullptr ? top->log10_half : std::log10(0.5);
}

void drawChannels(OvWindowRec *window, OvWaveRec *wave)
{
    AxComponent *canvas = window->overview_canvas;
    int num_channel = std::max(wave->num_channel, 1);
    // The floor of two pixels keeps a band visible when there are many channels; the bands
    // together may then be taller than the canvas.
    double channel_height =
        std::max(static_cast<double>(window->overview_draw_height) / num_channel, double{kMinChannelHeight});
    double min = 0.0, max = 0.0;
    // Fetched once and passed for every channel, so all bands are scaled from the same data range.
    ovGetDataRangeDefault(window, wave, 0, &min, &max);
    int log_flag = isLogXAxis(window);
    DVector *axis = wave->num_order <= 1 ? wave->custom_x_axis : nullptr;
    const int64_t total = ovGetTotalLength(wave);
    const int64_t peak_length = ovGetDisplayBuffer(wave, 1).length;
    // The factor is based on the number of peak points, not samples, because the loop below draws
    // from the peak buffer; the two lengths must stay matched.
    double x_factor = ovCalcXFactor(axis, peak_length, 0, total, log_flag, window->overview_width, logHalf());
    for (int channel = 0; channel < wave->num_channel; channel++) {
        // Both edges round the same way, so one band ends where the next starts. With height 101
        // and two channels the bands are 50.5 high and run 0 to 51 and 51 to 101.
        int draw_min = static_cast<int>(std::floor(channel * channel_height + 0.5));
        int draw_max = static_cast<int>(std::floor((channel + 1) * channel_height + 0.5));
        ovDrawOverviewHScale(canvas, window, wave, channel, total, window->overview_width, channel_height,
                             draw_min, draw_max);
        double y_factor = 0.0, zero_offset = 0.0;
        ovGetOverviewVScaleParams(canvas, window, wave, channel, channel_height, draw_min, draw_max, min, max,
                                  &y_factor, &zero_offset);
        ovDrawWaveform(canvas, window, wave, channel, 0, total, 0, window->overview_width, x_factor, y_factor,
                       zero_offset, draw_min, draw_max, 0, peak_length, log_flag, 1, 0);
    }
    if (wave->num_channel <= 0) return;
    int last_max = static_cast<int>(std::floor(wave->num_channel * channel_height + 0.5));
    ovDrawOverviewHScaleLabels(canvas, window, wave, total, window->overview_width, last_max);
}

void drawBox(OvWindowRec *window, OvGraphicsRec *g)
{
    OvWaveRec *wave = window->wave;
    int x0 = ovSampToOverviewDisp(window, static_cast<double>(window->offset));
    int w = 0;
    // On a log or custom axis the width of a span depends on where it lies, so both ends are
    // converted and subtracted. On a linear axis the length alone gives it.
    if (isLogXAxis(window) || (wave != nullptr && wave->custom_x_axis != nullptr))
        w = ovSampToOverviewDisp(window, static_cast<double>(window->offset + window->length - 1)) - x0;
    else
        w = ovSampToOverviewDisp(window, static_cast<double>(window->length - 1));
    // Leaves room for the thick outline: a span of 10 pixels gives width 8, while anything under 4
    // gives 1, so a box remains at deep zoom.
    int width = w >= 4 ? w - 2 : 1;
    axSetGraphicsParams(g->overview_xor, "SForeground", kBoxColor, "iLineWidth", kBoxLineWidth, nullptr);
    axDrawRectangle(window->overview_canvas, g->overview_xor, x0 + 1, 1, width,
                    window->overview_draw_height - 2);
}

void drawCursorLine(OvWindowRec *window, OvGraphicsRec *g, int x)
{
    AxGraphics *graphics = g->pointer;
    if (hasXorDrawing()) {
        // Pointer XOR background: the line shows in the pointer colour over
        // the background, and a second drawing takes it away.
        graphics = g->overview_xor;
        // Over the background the XOR cancels out to the pointer colour: background ffffff and
        // pointer ff0000 give 00ffff, which drawn on ffffff shows ff0000.
        long pixel = axGetForegroundPixel(g->pointer) ^ axGetForegroundPixel(g->background);
        // drawBox sets this same graphics to its own width and colour, so each of them must set
        // both before drawing.
        axSetGraphicsParams(graphics, "iLineWidth", 1, nullptr);
        axSetForegroundPixel(graphics, pixel);
    }
    axDrawLine(window->overview_canvas, graphics, x, 0, x, window->overview_draw_height);
}

} // namespace

void ovDrawOverview(OvWindowRec *window, int refresh_flag)
{
    if (window == nullptr) return;
    AxComponent *canvas = window->overview_canvas;
    if (canvas == nullptr) {
        axDebug(10, "ovDrawOverview", "no overview canvas\n");
        return;
    }
    int width = 0, height = 0;
    // When the size cannot be read, the width and height of the last draw stay in use.
    if (axGetClientSize(canvas, &width, &height)) {
        window->overview_width = width;
        window->overview_draw_height = height;
    }
    OvGraphicsRec *g = ovGetGraphicsRec();
    if (g != nullptr && g->background != nullptr)
        axFillRectangle(canvas, g->background, 0, 0, window->overview_width, window->overview_draw_height);
    OvWaveRec *wave = window->wave;
    // Without peaks to draw, the canvas is left cleared, with no box, selection or cursor.
    if (wave == nullptr || !ovHasPeakFile(wave) || ovGetDisplayBuffer(wave, 1).buffer == nullptr ||
        g == nullptr) {
        if (refresh_flag) axRefreshCanvas(canvas);
        return;
    }
    drawChannels(window, wave);
    // All marks are drawn on the fresh background, so the XOR ones appear here instead of
    // cancelling earlier ones.
    ovUpdateOverview(window, 1, 1, 1, refresh_flag);
}

void ovUpdateOverview(OvWindowRec *window, int cursor_flag, int box_flag, int selection_flag,
                      int refresh_flag)
{
    if (window == nullptr || window->overview_canvas == nullptr) return;
    OvGraphicsRec *g = ovGetGraphicsRec();
    if (g != nullptr && window->wave != nullptr) {
        int draw_cursor = cursor_flag && window->point >= 0;
        int x = draw_cursor ? ovSampToOverviewDisp(window, static_cast<double>(window->point)) + 1 : 0;
        // The lock spans all the marks because they change settings on shared graphics before
        // drawing with them. The refresh waits until it is released.
        axLockMutex(g->mutex);
        if (box_flag) drawBox(window, g);
        // A negative end means there is no selection to invert.
        if (selection_flag && window->sel_st >= 0 && window->sel_ed >= 0)
            ovReverseOverviewRegion(window, window->wave->sel_channel,
                                    ovSampToOverviewDisp(window, static_cast<double>(window->sel_st)),
                                    ovSampToOverviewDisp(window, static_cast<double>(window->sel_ed)));
        if (draw_cursor) drawCursorLine(window, g, x);
        axUnlockMutex(g->mutex);
    }
    if (refresh_flag) axRefreshCanvas(window->overview_canvas);
}

// Takes no lock itself; ovUpdateOverview calls it while holding the graphics mutex. Positions are
// canvas pixels, not samples, and a negative one makes the call do nothing.
void ovReverseOverviewRegion(OvWindowRec *window, int channel, int start_d, int end_d)
{
    if (window == nullptr || window->overview_canvas == nullptr || start_d < 0 || end_d < 0) return;
    OvGraphicsRec *g = ovGetGraphicsRec();
    if (g == nullptr) return;
    // At least one channel is assumed, so the division below cannot be by zero.
    int num_channel = std::max(ovGetNumChannel(window->wave), 1);
    double channel_height = static_cast<double>(window->overview_draw_height) / num_channel;
    ovFillRegion(window->overview_canvas, g->xor_graphics, window, channel, start_d, end_d, 1, 0.0,
                 window->overview_width, channel_height);
}
