#include "app/window/waveform.h"

#include <algorithm>
#include <cmath>

#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/graphics.h"
#include "app/window/spectrogram_draw.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "vector/vector.h"

namespace {

// The polyline needs more than this many pixels per value; at 0.1 or less
// a column of ten or more values is drawn as one min/max segment.
constexpr double kPolylineMinXFactor = 0.1;
// Thinned data coarser than this is always drawn as min/max columns.
constexpr int64_t kPolylineMaxThin = 16;

// floor(v + 0.5) held inside the pixel range every caller can add widths
// to; NaN gives 0.
int toPixel(double v)
{
    if (std::isnan(v)) return 0;
    double rounded = std::floor(v + 0.5);
    rounded = std::clamp(rounded, -static_cast<double>(OV_PIXEL_LIMIT), static_cast<double>(OV_PIXEL_LIMIT));
    return static_cast<int>(rounded);
}

// A bin of the axis; indices past either end read the end bins.
double axisAt(const DVector *axis, int64_t index)
{
    int64_t last = static_cast<int64_t>(axis->length) - 1;
    return axis->data[std::clamp<int64_t>(index, 0, std::max<int64_t>(last, 0))];
}

bool usableAxis(const DVector *axis) { return axis != nullptr && axis->length > 0 && axis->data != nullptr; }

// x offset of buffer index i. A thinned point stands for thin samples (or
// bins); the linear factor already counts buffer points, but a logarithmic
// axis places each point at its first sample.
int valueX(DVector *axis, int64_t offset, int64_t i, int log_flag, double x_factor, int64_t thin)
{
    int64_t n = log_flag && !usableAxis(axis) && thin > 1 ? i * thin : i;
    return getXAxisPosition(axis, offset, n, log_flag, x_factor);
}

// The reader of one channel's values: thinned data, or the peak buffer at
// i * its thinning; 0 outside them. Whether the wave has a file is asked
// once for the drawing, not under its lock for every value.
struct ValueSource {
    OvWaveRec *wave;
    int channel;
    int peak_flag;
    bool readable;

    double at(int64_t index) const
    {
        if (!readable) return 0.0;
        if (peak_flag) {
            if (wave->peak_buf == nullptr || wave->peak_buf_thin_length < 1 || index < 0 ||
                index >= wave->peak_buf_length)
                return 0.0;
            return ovGetValueAt(wave, wave->peak_buf, channel, 0, index);
        }
        if (wave->data == nullptr || index < 0 || index >= wave->length) return 0.0;
        return ovGetValueAt(wave, wave->data, channel, 0, index);
    }
};

// The band's vertical mapping of values.
struct Band {
    int draw_min;
    int draw_max;
    double y_factor;
    double y_zero_offset;

    int y(double value) const
    {
        return toPixel(static_cast<double>(draw_min) + y_zero_offset - value * y_factor);
    }
};

// x where the segment from (px, py) to (x, y) crosses the row edge.
int crossingX(int edge, int px, int py, int x, int y)
{
    double t = static_cast<double>(edge - py) * static_cast<double>(x - px) / static_cast<double>(y - py);
    return toPixel(t) + px;
}

// Draws the part of a segment that lies within the band's rows.
void drawClippedSegment(AxComponent *target, AxGraphics *graphics, const Band &band, int px, int py, int x,
                        int y)
{
    int top = band.draw_min, bottom = band.draw_max;
    if ((py < top && y < top) || (py > bottom && y > bottom)) return;
    int x1 = px, y1 = py, x2 = x, y2 = y;
    // Each end outside the band moves along the segment to the edge it
    // crosses; the crossings are computed on the original segment.
    if (py < top) {
        x1 = crossingX(top, px, py, x, y);
        y1 = top;
    } else if (py > bottom) {
        x1 = crossingX(bottom, px, py, x, y);
        y1 = bottom;
    }
    if (y < top) {
        x2 = crossingX(top, px, py, x, y);
        y2 = top;
    } else if (y > bottom) {
        x2 = crossingX(bottom, px, py, x, y);
        y2 = bottom;
    }
    axDrawLine(target, graphics, x1, y1, x2, y2);
}

struct Column {
    int x;
    int min;
    int max;
    void fold(int y)
    {
        min = std::min(min, y);
        max = std::max(max, y);
    }
};

// Whether segments drawn one after another may be drawn as their union:
// a thin solid pen copying its colour gives the same pixels in any order
// and however often, on the window's own image (a drawing plug-in still
// receives every segment).
bool unionDrawable(AxComponent *target, const AxGraphics *graphics)
{
    return !axIsPluginCanvas(target) && graphics->graphics.graphics_mode == 0 &&
           graphics->arch.rop2 == R2_COPYPEN && graphics->graphics.line_type == PS_SOLID &&
           graphics->graphics.line_width <= 1;
}

// The vertical segments of one column that follow each other: together
// they cover the column from the lowest to the highest of their ends.
struct VerticalRun {
    bool open;
    int x;
    int top;
    int bottom;
};

void flushRun(AxComponent *target, AxGraphics *graphics, const Band &band, VerticalRun *run)
{
    if (run->open) drawClippedSegment(target, graphics, band, run->x, run->top, run->x, run->bottom);
    run->open = false;
}

void drawPolyline(AxComponent *target, AxGraphics *graphics, const ValueSource &source, const Band &band,
                  DVector *axis, int64_t offset, int x_left, double x_factor, int64_t draw_offset,
                  int64_t draw_length, int log_flag, int64_t thin, int x0, int y0)
{
    // With many values to a pixel most segments stand in one column: one
    // line for each column's run of them instead of a line each.
    bool merge = unionDrawable(target, graphics);
    VerticalRun run{.open = false, .x = 0, .top = 0, .bottom = 0};
    int px = x0, py = y0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + valueX(axis, offset, i, log_flag, x_factor, thin);
        int y = band.y(source.at(i));
        if (merge && x == px) {
            if (!run.open) run = VerticalRun{.open = true, .x = x, .top = py, .bottom = py};
            run.top = std::min(run.top, y);
            run.bottom = std::max(run.bottom, y);
        } else {
            flushRun(target, graphics, band, &run);
            drawClippedSegment(target, graphics, band, px, py, x, y);
        }
        px = x;
        py = y;
    }
    flushRun(target, graphics, band, &run);
}

// One pass, one column per pixel: the pair of a thinned block (indices 2j
// and 2j + 1) always stays in one column because a column closes only at
// an even index.
void drawMinMax(AxComponent *target, AxGraphics *graphics, const ValueSource &source, const Band &band,
                DVector *axis, int64_t offset, int x_left, double x_factor, int64_t draw_offset,
                int64_t draw_length, int log_flag, int64_t thin, int x0, int y0)
{
    Column column{.x = x0, .min = y0, .max = y0};
    int pmin = y0, pmax = y0;
    int prev_y = y0, last_x = x0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + valueX(axis, offset, i, log_flag, x_factor, thin);
        int y = band.y(source.at(i));
        column.fold(prev_y);
        if (x != column.x && i % 2 == 0) {
            ovDrawPeakSegment(target, graphics, band.draw_min, band.draw_max, pmin, pmax, column.min,
                              column.max, column.x, x);
            pmin = column.min;
            pmax = column.max;
            column = Column{.x = x, .min = y, .max = y};
        }
        prev_y = y;
        last_x = x;
    }
    // The last value belongs to the open column too: a peak in the very
    // last samples must show. The column reaches to the last value's x, or
    // is one pixel wide when that value lies in the column's own pixel.
    column.fold(prev_y);
    ovDrawPeakSegment(target, graphics, band.draw_min, band.draw_max, pmin, pmax, column.min, column.max,
                      column.x, std::max(last_x, column.x));
}

} // namespace

void ovDrawWaveform(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int64_t offset,
                    int64_t length, int x_left, int x_width, double x_factor, double y_factor,
                    double y_zero_offset, int draw_min, int draw_max, int64_t draw_offset,
                    int64_t draw_length, int log_flag, int peak_flag, int for_print)
{
    (void)length;
    if (wave == nullptr) return;
    if (wave->num_order > 1) {
        ovDrawWaveformShading(target, window, wave, channel, x_left, x_width, y_factor, draw_min, draw_max,
                              draw_offset, draw_length, log_flag, peak_flag, for_print);
        return;
    }
    ovDrawWaveformLine(target, wave, channel, offset, x_left, draw_min, draw_max, x_factor, y_factor,
                       y_zero_offset, draw_offset, draw_length, log_flag, peak_flag);
}

void ovDrawWaveformLine(AxComponent *target, OvWaveRec *wave, int channel, int64_t offset, int x_left,
                        int draw_min, int draw_max, double x_factor, double y_factor, double y_zero_offset,
                        int64_t draw_offset, int64_t draw_length, int log_flag, int peak_flag)
{
    if (wave == nullptr || draw_offset < 0) return;
    OvGraphicsRec *rec = ovGetGraphicsRec();
    AxGraphics *graphics = rec != nullptr ? rec->foreground : nullptr;
    if (graphics == nullptr) return;
    int64_t thin = peak_flag ? wave->peak_buf_thin_length : wave->thin_length;
    DVector *axis = wave->num_order < 2 && usableAxis(wave->custom_x_axis) ? wave->custom_x_axis : nullptr;
    ValueSource source{
        .wave = wave, .channel = channel, .peak_flag = peak_flag, .readable = ovIsWaveNone(wave) == 0};
    Band band{
        .draw_min = draw_min, .draw_max = draw_max, .y_factor = y_factor, .y_zero_offset = y_zero_offset};
    int x0 = x_left + valueX(axis, offset, draw_offset, log_flag, x_factor, thin);
    int y0 = band.y(source.at(draw_offset));
    if (draw_length < 2) return;
    bool polyline = axis != nullptr || (x_factor > kPolylineMinXFactor && thin < kPolylineMaxThin);
    if (polyline) {
        drawPolyline(target, graphics, source, band, axis, offset, x_left, x_factor, draw_offset, draw_length,
                     log_flag, thin, x0, y0);
    } else {
        drawMinMax(target, graphics, source, band, axis, offset, x_left, x_factor, draw_offset, draw_length,
                   log_flag, thin, x0, y0);
    }
}

void ovDrawPeakSegment(AxComponent *target, AxGraphics *graphics, int draw_min, int draw_max, int pmin,
                       int pmax, int min, int max, int px, int x)
{
    if (max < draw_min || min > draw_max) return;
    int width = x - px;
    int top = std::max(min, draw_min), bottom = std::min(max, draw_max);
    bool overlaps = min <= pmax && max >= pmin;
    if (!overlaps) {
        // A steep edge: the column is joined to the previous one so that
        // no gap shows between them.
        int joined_top = std::max(std::min(min, pmin), draw_min);
        int joined_bottom = std::min(std::max(max, pmax), draw_max);
        if (width > 1) {
            OvGraphicsRec *rec = ovGetGraphicsRec();
            AxGraphics *foreground =
                rec != nullptr && rec->foreground != nullptr ? rec->foreground : graphics;
            axDrawLine(target, foreground, px, joined_top, px, joined_bottom);
        } else {
            top = joined_top;
            bottom = joined_bottom;
        }
    }
    if (width <= 1) {
        axDrawLine(target, graphics, px, top, px, bottom);
    } else {
        axFillRectangle(target, graphics, px, top, width, std::max(bottom - top, 1));
    }
}

int getXAxisPosition(DVector *axis, int64_t offset, int64_t n, int log_flag, double x_factor)
{
    bool has_axis = usableAxis(axis);
    if (log_flag) {
        if (n <= 0) return 0;
        double left, b;
        if (has_axis) {
            left =
                offset > 0 ? std::log10(std::max(axisAt(axis, offset), 0.5)) : ovGetCustomXAxisLogMin(axis);
            b = axisAt(axis, offset + n);
        } else {
            left = std::log10(std::max(static_cast<double>(offset), 0.5));
            b = static_cast<double>(offset + n);
        }
        return toPixel((std::log10(std::max(b, 0.5)) - left) * x_factor);
    }
    if (!has_axis) return toPixel(static_cast<double>(n) * x_factor);
    if (n == 0) return 0;
    return toPixel((axisAt(axis, offset + n) - axisAt(axis, offset)) * x_factor);
}

double ovCalcXFactor(DVector *axis, int64_t wave_length, int64_t offset, int64_t length, int log_flag,
                     double width, double log_half)
{
    bool has_axis = usableAxis(axis);
    double span = 0.0;
    if (log_flag) {
        if (wave_length <= 1 || (offset <= 0 && length <= 1)) return width;
        if (!has_axis) {
            double left = offset > 0 ? std::log10(std::max(static_cast<double>(offset), 0.5)) : log_half;
            span = std::log10(static_cast<double>(offset + length - 1)) - left;
        } else {
            double first = axisAt(axis, offset), last = axisAt(axis, offset + length - 1);
            if (first <= 0.0 && last <= 0.0) return width;
            double left = offset > 0 ? std::log10(std::max(first, 0.5)) : ovGetCustomXAxisLogMin(axis);
            span = std::log10(last) - left;
        }
    } else {
        if (!has_axis) return width / static_cast<double>(std::max<int64_t>(wave_length - 1, 1));
        int64_t end =
            std::min(offset + std::max<int64_t>(length - 1, 1), static_cast<int64_t>(axis->length) - 1);
        span = axisAt(axis, end) - axisAt(axis, offset);
    }
    // A range of one value (or none) has no extent to divide by: one unit
    // spans the band.
    if (!(span > 0.0) || !std::isfinite(span)) return width;
    return width / span;
}
