#include "app/window/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// Off in tests: every segment of a polyline is drawn as a line of its own.
bool g_union_drawing = true;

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
// i * its thinning; 0 outside them. Whether the wave has a file and how
// its samples are stored are asked once for the drawing, not under its
// lock for every value.
struct ValueSource {
    const void *buffer; // NULL: every value is 0
    int64_t length;     // points in buffer
    int64_t stride;     // values per point
    int64_t first;      // the channel's value in a point
    int sample_bytes;

    double at(int64_t index) const
    {
        if (buffer == nullptr || index < 0 || index >= length) return 0.0;
        int64_t k = index * stride + first;
        switch (sample_bytes) {
        case 8: return loadAs<double>(k);
        case 4: return loadAs<int32_t>(k);
        default: return loadAs<int16_t>(k);
        }
    }

    template <typename T> double loadAs(int64_t k) const
    {
        T v;
        memcpy(&v, static_cast<const char *>(buffer) + k * static_cast<int64_t>(sizeof(T)), sizeof v);
        return static_cast<double>(v);
    }
};

// Reads as ovGetValueAt does: a channel out of range reads channel 0.
ValueSource valueSourceOf(OvWaveRec *wave, int channel, int peak_flag)
{
    ValueSource source{.buffer = nullptr, .length = 0, .stride = 1, .first = 0, .sample_bytes = 2};
    if (ovIsWaveNone(wave) != 0) return source;
    if (peak_flag) {
        if (wave->peak_buf == nullptr || wave->peak_buf_thin_length < 1) return source;
        source.buffer = wave->peak_buf;
        source.length = wave->peak_buf_length;
    } else {
        source.buffer = wave->data;
        source.length = wave->length;
    }
    if (channel < 0 || channel >= wave->num_channel) channel = 0;
    source.stride = static_cast<int64_t>(wave->num_channel) * wave->num_order;
    source.first = static_cast<int64_t>(channel) * wave->num_order;
    source.sample_bytes = ovGetSampleBytes(wave);
    return source;
}

// x offsets of buffer indices: the linear axis without a custom one is
// worked out here, the others by getXAxisPosition.
struct XPlacement {
    DVector *axis;
    int64_t offset;
    int log_flag;
    double x_factor;
    int64_t thin;
    bool linear;

    int at(int64_t i) const
    {
        if (linear) return toPixel(static_cast<double>(i) * x_factor);
        return valueX(axis, offset, i, log_flag, x_factor, thin);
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
    return g_union_drawing && !axIsPluginCanvas(target) && graphics->graphics.graphics_mode == 0 &&
           graphics->arch.rop2 == R2_COPYPEN && graphics->graphics.line_type == PS_SOLID &&
           graphics->graphics.line_width <= 1;
}

// The pixels of the segments drawn so far in one column, from top to
// bottom without a gap: drawn as one vertical line.
struct ColumnSpan {
    bool open;
    int x;
    int top;
    int bottom;
};

struct SpanDrawer {
    AxComponent *target;
    AxGraphics *graphics;
    ColumnSpan span;

    void flush()
    {
        if (span.open) axDrawLine(target, graphics, span.x, span.top, span.x, span.bottom);
        span.open = false;
    }

    // Rows top .. bottom of column x join the span when they touch it.
    void add(int x, int top, int bottom)
    {
        if (span.open && span.x == x && top <= span.bottom + 1 && bottom >= span.top - 1) {
            span.top = std::min(span.top, top);
            span.bottom = std::max(span.bottom, bottom);
            return;
        }
        flush();
        span = ColumnSpan{.open = true, .x = x, .top = top, .bottom = bottom};
    }

    // The pixels of the thin line from (x1, y1) to (x2, y2), both ends
    // included, as the line drawing sets them: one pixel per row or column
    // along the longer axis, the other coordinate rounded half up from the
    // end with the smaller one. A line within two columns is added as its
    // (at most two) column pieces; a longer one is drawn as it is.
    void addLine(int x1, int y1, int x2, int y2)
    {
        int dx = x2 - x1, dy = y2 - y1;
        if (dx == 0) {
            add(x1, std::min(y1, y2), std::max(y1, y2));
            return;
        }
        if (dx < -1 || dx > 1) {
            axDrawLine(target, graphics, x1, y1, x2, y2);
            return;
        }
        if (dy >= -1 && dy <= 1) {
            add(x1, y1, y1);
            add(x2, y2, y2);
            return;
        }
        bool first_low = y1 < y2;
        int low_x = first_low ? x1 : x2, low_y = first_low ? y1 : y2;
        int high_x = first_low ? x2 : x1, high_y = first_low ? y2 : y1;
        int rows = high_y - low_y;
        // Row low_y + s lies in the low end's column while 2s < rows
        // (stepping right) or 2s <= rows (stepping left).
        int split = high_x > low_x ? (rows - 1) / 2 : rows / 2;
        // The piece in the first end's column goes first: it joins the
        // span that the segments before have left open.
        if (first_low) {
            add(low_x, low_y, low_y + split);
            add(high_x, low_y + split + 1, high_y);
        } else {
            add(high_x, low_y + split + 1, high_y);
            add(low_x, low_y, low_y + split);
        }
    }
};

// The part of a segment that lies within the band's rows (false: none).
bool clipToBand(const Band &band, int px, int py, int x, int y, int *x1, int *y1, int *x2, int *y2)
{
    int top = band.draw_min, bottom = band.draw_max;
    if ((py < top && y < top) || (py > bottom && y > bottom)) return false;
    *x1 = px;
    *y1 = py;
    *x2 = x;
    *y2 = y;
    // Each end outside the band moves along the segment to the edge it
    // crosses; the crossings are computed on the original segment.
    if (py < top) {
        *x1 = crossingX(top, px, py, x, y);
        *y1 = top;
    } else if (py > bottom) {
        *x1 = crossingX(bottom, px, py, x, y);
        *y1 = bottom;
    }
    if (y < top) {
        *x2 = crossingX(top, px, py, x, y);
        *y2 = top;
    } else if (y > bottom) {
        *x2 = crossingX(bottom, px, py, x, y);
        *y2 = bottom;
    }
    return true;
}

void drawPolyline(AxComponent *target, AxGraphics *graphics, const ValueSource &source, const Band &band,
                  const XPlacement &place, int x_left, int64_t draw_offset, int64_t draw_length, int x0,
                  int y0)
{
    // With many values to a pixel most segments stand in one or two
    // columns: their pixels are gathered into one line per column.
    bool merge = unionDrawable(target, graphics);
    SpanDrawer spans{.target = target, .graphics = graphics, .span = {}};
    int px = x0, py = y0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + place.at(i);
        int y = band.y(source.at(i));
        int x1, y1, x2, y2;
        if (clipToBand(band, px, py, x, y, &x1, &y1, &x2, &y2)) {
            if (merge)
                spans.addLine(x1, y1, x2, y2);
            else
                axDrawLine(target, graphics, x1, y1, x2, y2);
        }
        px = x;
        py = y;
    }
    spans.flush();
}

// One pass, one column per pixel: the pair of a thinned block (indices 2j
// and 2j + 1) always stays in one column because a column closes only at
// an even index.
void drawMinMax(AxComponent *target, AxGraphics *graphics, const ValueSource &source, const Band &band,
                const XPlacement &place, int x_left, int64_t draw_offset, int64_t draw_length, int x0, int y0)
{
    Column column{.x = x0, .min = y0, .max = y0};
    int pmin = y0, pmax = y0;
    int prev_y = y0, last_x = x0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + place.at(i);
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
    ValueSource source = valueSourceOf(wave, channel, peak_flag);
    Band band{
        .draw_min = draw_min, .draw_max = draw_max, .y_factor = y_factor, .y_zero_offset = y_zero_offset};
    XPlacement place{.axis = axis,
                     .offset = offset,
                     .log_flag = log_flag,
                     .x_factor = x_factor,
                     .thin = thin,
                     .linear = axis == nullptr && log_flag == 0};
    int x0 = x_left + place.at(draw_offset);
    int y0 = band.y(source.at(draw_offset));
    if (draw_length < 2) return;
    bool polyline = axis != nullptr || (x_factor > kPolylineMinXFactor && thin < kPolylineMaxThin);
    if (polyline) {
        drawPolyline(target, graphics, source, band, place, x_left, draw_offset, draw_length, x0, y0);
    } else {
        drawMinMax(target, graphics, source, band, place, x_left, draw_offset, draw_length, x0, y0);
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

void ovSetWaveformColumnGathering(int on) { g_union_drawing = on != 0; }
