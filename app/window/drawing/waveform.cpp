#include "app/window/drawing/waveform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/spectrogram_draw.h"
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
    // floor by truncation, one step down for negative fractions: the same
    // as std::floor inside the limits, without its call.
    double half_up = v + 0.5;
    if (half_up >= static_cast<double>(OV_PIXEL_LIMIT)) return OV_PIXEL_LIMIT;
    if (half_up < -static_cast<double>(OV_PIXEL_LIMIT)) return -OV_PIXEL_LIMIT;
    int truncated = static_cast<int>(half_up);
    return static_cast<double>(truncated) > half_up ? truncated - 1 : truncated;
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
ValueSource valueSourceOf(OvWaveRec *wave, const OvDisplayBuffer &shown, int channel, int peak_flag)
{
    ValueSource source{.buffer = nullptr, .length = 0, .stride = 1, .first = 0, .sample_bytes = 2};
    if (ovIsWaveNone(wave) != 0) return source;
    if (peak_flag && (shown.buffer == nullptr || shown.thin < 1)) return source;
    source.buffer = shown.buffer;
    source.length = shown.length;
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

// The rows of a peak column one pixel wide inside the band: its own range,
// or joined to the previous column's range when the two do not overlap
// (false: the column lies wholly outside the band).
bool peakColumnRows(int draw_min, int draw_max, int pmin, int pmax, int min, int max, int *top, int *bottom)
{
    if (max < draw_min || min > draw_max) return false;
    bool overlaps = min <= pmax && max >= pmin;
    *top = std::max(overlaps ? min : std::min(min, pmin), draw_min);
    *bottom = std::min(overlaps ? max : std::max(max, pmax), draw_max);
    return true;
}

// One column of a chain of pixels: entered at row enter, covering rows
// top .. bottom, left at row exit (enter and exit among them).
struct ColumnVisit {
    int x;
    int enter;
    int top;
    int bottom;
    int exit;
};

// Lines drawn one after another, each starting where the one before ended,
// as the columns they pass: a line within a column stretches the column's
// rows, a line to another column is kept as it is. The chain is drawn in
// one call as the outline of a polygon that walks it forth (through each
// column's enter, top, bottom and exit) and back (through each column's
// exit and enter): the way back retraces pixels of the way forth, and the
// line drawing gives a line the same pixels in either direction, so the
// outline has exactly the pixels of the lines.
// The chain's buffers, kept between drawings: a channel's chain holds tens
// of thousands of points, and fresh pages cost a fault each at their first
// touch.
struct ChainBuffers {
    std::vector<ColumnVisit> visits;
    std::vector<POINT> path;
    AxPolygon *polygon = nullptr;
};

ChainBuffers &keptChainBuffers()
{
    static thread_local ChainBuffers kept;
    return kept;
}

struct ColumnChain {
    AxComponent *target;
    AxGraphics *graphics;
    std::vector<ColumnVisit> &visits;
    std::vector<POINT> &path;
    AxPolygon *&polygon;

    ColumnChain(AxComponent *t, AxGraphics *g, ChainBuffers &kept = keptChainBuffers())
        : target(t), graphics(g), visits(kept.visits), path(kept.path), polygon(kept.polygon)
    {
        visits.clear();
    }
    ~ColumnChain() { flush(); }
    ColumnChain(const ColumnChain &) = delete;
    ColumnChain &operator=(const ColumnChain &) = delete;

    bool endsAt(int x, int y) const
    {
        return !visits.empty() && visits.back().x == x && visits.back().exit == y;
    }

    void start(int x, int y)
    {
        flush();
        visits.push_back(ColumnVisit{x, y, y, y, y});
    }

    // A line from the chain's end to (x, y).
    void lineTo(int x, int y)
    {
        ColumnVisit &last = visits.back();
        if (x != last.x) {
            visits.push_back(ColumnVisit{x, y, y, y, y});
            return;
        }
        last.top = std::min(last.top, y);
        last.bottom = std::max(last.bottom, y);
        last.exit = y;
    }

    // Rows top .. bottom of column x, after column x - 1 when their rows
    // come within one row of each other: the line between the two columns
    // (from a row of one to the next row or the same of the other) has no
    // pixel of its own.
    void addColumn(int x, int top, int bottom)
    {
        if (!visits.empty()) {
            ColumnVisit &last = visits.back();
            if (last.x + 1 == x && top <= last.bottom + 1 && bottom >= last.top - 1) {
                last.exit = std::clamp(top, last.top, last.bottom);
                int enter = std::clamp(last.exit, top, bottom);
                visits.push_back(ColumnVisit{x, enter, top, bottom, enter});
                return;
            }
        }
        flush();
        visits.push_back(ColumnVisit{x, top, top, bottom, top});
    }

    void flush()
    {
        if (visits.empty()) return;
        if (visits.size() == 1) {
            const ColumnVisit &only = visits.front();
            axDrawLine(target, graphics, only.x, only.top, only.x, only.bottom);
            visits.clear();
            return;
        }
        std::vector<POINT> &points = outline();
        if (points.size() == 2) {
            axDrawLine(target, graphics, points[0].x, points[0].y, points[1].x, points[1].y);
        } else {
            int count = static_cast<int>(points.size());
            if (polygon == nullptr || polygon->capacity < count) {
                if (polygon != nullptr) axFreePolygon(polygon);
                polygon = axCreatePolygon(std::max(count, 1024));
            }
            axStartPolygon(polygon, points[0].x, points[0].y);
            for (int i = 1; i < count; i++) axAddPolygonPoint(polygon, points[i].x, points[i].y);
            axClosePolygon(polygon);
            axDrawPolygon(target, graphics, polygon);
        }
        visits.clear();
    }

    // The polygon's points: forth through every column, back through
    // their exits and enters; the closing edge returns to the first.
    std::vector<POINT> &outline()
    {
        path.clear();
        for (const ColumnVisit &v : visits) {
            // To the nearer end of the column first: fewer rows retraced.
            bool top_first = v.enter - v.top <= v.bottom - v.enter;
            for (int y : {v.enter, top_first ? v.top : v.bottom, top_first ? v.bottom : v.top, v.exit})
                add(v.x, y);
        }
        for (size_t k = visits.size(); k-- > 0;) {
            add(visits[k].x, visits[k].exit);
            if (k > 0) add(visits[k].x, visits[k].enter);
        }
        return path;
    }

    void add(int x, int y)
    {
        if (path.empty() || path.back().x != x || path.back().y != y) path.push_back(POINT{x, y});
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
    // The segments inside the band follow each other: one chain of them
    // for each stretch of the curve that stays in the band.
    bool merge = unionDrawable(target, graphics);
    ColumnChain chain(target, graphics);
    int px = x0, py = y0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + place.at(i);
        int y = band.y(source.at(i));
        int x1, y1, x2, y2;
        if (clipToBand(band, px, py, x, y, &x1, &y1, &x2, &y2)) {
            if (!merge) {
                axDrawLine(target, graphics, x1, y1, x2, y2);
            } else {
                if (!chain.endsAt(x1, y1)) chain.start(x1, y1);
                chain.lineTo(x2, y2);
            }
        }
        px = x;
        py = y;
    }
}

// One pass, one column per pixel: the pair of a thinned block (indices 2j
// and 2j + 1) always stays in one column because a column closes only at
// an even index.
void drawMinMax(AxComponent *target, AxGraphics *graphics, const ValueSource &source, const Band &band,
                const XPlacement &place, int x_left, int64_t draw_offset, int64_t draw_length, int x0, int y0)
{
    // Columns one pixel wide follow each other: drawn as chains.
    bool merge = unionDrawable(target, graphics);
    ColumnChain chain(target, graphics);
    auto drawColumn = [&](int pmin, int pmax, const Column &column, int x) {
        int top = 0, bottom = 0;
        if (!merge || x - column.x > 1) {
            chain.flush();
            ovDrawPeakSegment(target, graphics, band.draw_min, band.draw_max, pmin, pmax, column.min,
                              column.max, column.x, x);
        } else if (peakColumnRows(band.draw_min, band.draw_max, pmin, pmax, column.min, column.max, &top,
                                  &bottom)) {
            chain.addColumn(column.x, top, bottom);
        } else {
            chain.flush();
        }
    };
    Column column{.x = x0, .min = y0, .max = y0};
    int pmin = y0, pmax = y0;
    int prev_y = y0, last_x = x0;
    for (int64_t i = draw_offset + 1; i < draw_offset + draw_length; i++) {
        int x = x_left + place.at(i);
        int y = band.y(source.at(i));
        column.fold(prev_y);
        if (x != column.x && i % 2 == 0) {
            drawColumn(pmin, pmax, column, x);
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
    drawColumn(pmin, pmax, column, std::max(last_x, column.x));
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
    // The buffer, its length and its thinning are taken once, together: a
    // read on another thread may set them meanwhile.
    const OvDisplayBuffer shown = ovGetDisplayBuffer(wave, peak_flag);
    int64_t thin = shown.thin;
    DVector *axis = wave->num_order < 2 && usableAxis(wave->custom_x_axis) ? wave->custom_x_axis : nullptr;
    ValueSource source = valueSourceOf(wave, shown, channel, peak_flag);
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
    int width = x - px;
    int top = 0, bottom = 0;
    if (width <= 1) {
        if (peakColumnRows(draw_min, draw_max, pmin, pmax, min, max, &top, &bottom))
            axDrawLine(target, graphics, px, top, px, bottom);
        return;
    }
    if (max < draw_min || min > draw_max) return;
    top = std::max(min, draw_min);
    bottom = std::min(max, draw_max);
    bool overlaps = min <= pmax && max >= pmin;
    if (!overlaps) {
        // A steep edge: the column is joined to the previous one so that
        // no gap shows between them.
        int joined_top = std::max(std::min(min, pmin), draw_min);
        int joined_bottom = std::min(std::max(max, pmax), draw_max);
        OvGraphicsRec *rec = ovGetGraphicsRec();
        AxGraphics *foreground = rec != nullptr && rec->foreground != nullptr ? rec->foreground : graphics;
        axDrawLine(target, foreground, px, joined_top, px, joined_bottom);
    }
    axFillRectangle(target, graphics, px, top, width, std::max(bottom - top, 1));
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
