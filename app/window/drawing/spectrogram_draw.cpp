#include "app/window/drawing/spectrogram_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/amplitude_range.h"
#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/scales.h"
#include "app/window/drawing/window_rec.h"
#include "base/mutex.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "vector/vector.h"

namespace {

// Defaults of the colour-map settings, for a window without settings.
constexpr int kDefaultRange = 80;
constexpr int kDefaultLimitThreshold = -10;
// The lowest order boundary drawn on a logarithmic axis without bin
// frequencies: half an order below order 1 in log scale.
constexpr double kLowestLogBoundary = 0.7071067811865;
// Views longer than this (ms) are drawn simplified; twice as long in
// detail mode and when printing.
constexpr double kSimplifyMs = 1000.0;
constexpr double kSimplifyDetailMs = 2000.0;
// The index of a cell value that has none.
constexpr int64_t kNoIndex = -1;

int toPixel(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(std::floor(v + 0.5), -static_cast<double>(OV_PIXEL_LIMIT),
                                       static_cast<double>(OV_PIXEL_LIMIT)));
}

long rgbPixel(double red, double green, double blue)
{
    auto byte = [](double c) { return static_cast<long>(std::floor(std::clamp(c, 0.0, 255.0) + 0.5)); };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

// Blue through cyan and yellow to red, with darker ends; s = 0 at the
// bottom of the range and 256 at its top.
long colourPixel(double s)
{
    if (s >= 256) return rgbPixel(128, 0, 0);
    if (s >= 224) return rgbPixel(256 - 4 * (s - 224), 0, 0);
    if (s >= 160) return rgbPixel(256, 256 - 4 * (s - 160), 0);
    if (s >= 96) return rgbPixel(4 * (s - 96), 256, 256 - 4 * (s - 96));
    if (s >= 32) return rgbPixel(0, 4 * (s - 32), 256);
    if (s > 0) return rgbPixel(0, 0, 4 * (s + 32));
    return rgbPixel(0, 0, 128);
}

// Strong values dark.
long greyPixel(double x)
{
    double g = (1.0 - x) * 255.0;
    if (g >= 255.0) return 0xffffff;
    if (g <= 0.0) return 0;
    return static_cast<long>(std::floor(g + 0.5)) * 0x010101L;
}

AxGraphics *shadingGraphics(void)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    return rec != nullptr ? rec->shading : nullptr;
}

void *graphicsMutex(void)
{
    OvGraphicsRec *rec = ovGetGraphicsRec();
    return rec != nullptr ? rec->mutex : nullptr;
}

void fillCell(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int x, int y, int width, int height,
              double value)
{
    AxGraphics *shading = shadingGraphics();
    if (shading == nullptr || width <= 0 || height <= 0) return;
    axSetForegroundPixel(shading, ovGetSpectrogramPixel(window, wave, value));
    axFillRectangle(target, shading, x, y, width, height);
}

bool usableAxis(const DVector *axis) { return axis != nullptr && axis->length > 0 && axis->data != nullptr; }

double axisAt(const DVector *axis, int64_t index)
{
    int64_t last = static_cast<int64_t>(axis->length) - 1;
    return axis->data[std::clamp<int64_t>(index, 0, std::max<int64_t>(last, 0))];
}

// How the rows and cells of one drawing are sized.
struct Detail {
    int min_row_height;
    int update_size;
    int simplified;
};

Detail detailOf(OvWindowRec *window, OvWaveRec *wave, int for_print)
{
    Detail full{.min_row_height = 1, .update_size = 2, .simplified = 0};
    OvConfigRec *config = window->config;
    int setting = config != nullptr ? config->spectrogram_simplified : 0;
    double rate = ovGetSampRate(window->wave);
    if (for_print || !(rate > 0.0)) return full;
    double length_ms = static_cast<double>(window->length) * 1000.0 / rate;
    double threshold = window->detail_flag == 1 ? kSimplifyDetailMs : kSimplifyMs;
    if ((ovIsWaveProcessing(wave) || setting == 1) && length_ms > threshold)
        return Detail{.min_row_height = 2, .update_size = 4, .simplified = setting};
    return full;
}

// The row partition of the band: boundaries between orders, bottom up.
struct RowPlan {
    DVector *axis;
    int log_flag;
    double order_max;
    double draw_factor;
    double lowest; // lowest boundary on a logarithmic axis
    int draw_min;

    // The boundary above order i, in the axis unit.
    double boundary(int64_t i) const
    {
        if (axis == nullptr) return static_cast<double>(i) + 0.5;
        double next = i + 1 < axis->length ? axisAt(axis, i + 1) : order_max + 1.0;
        return (axisAt(axis, i) + next) / 2.0;
    }
    int y(double b) const
    {
        if (log_flag)
            return draw_min +
                   toPixel((std::log10(order_max) - std::log10(std::max(b, lowest))) * draw_factor);
        return draw_min + toPixel((order_max - b) * draw_factor);
    }
};

// The thinned columns whose cells a drawing paints: a cell is painted when
// one of its columns lies in [from, to). A progressive read reports the
// columns it added since the last drawing; repainting the whole view at
// each report cost the view's cells times the number of reports, which
// grows with the document's length. The final picture is the same.
struct PaintedColumns {
    int64_t from;
    int64_t to;
};

constexpr PaintedColumns kAllColumns{.from = INT64_MIN, .to = INT64_MAX};

// Thinned data only (the peak buffer counts its columns otherwise). Cells
// left of the new columns keep their pixels only when they are solid: a
// gradient cell starts from its left neighbour's value. Columns past the
// new ones are not read yet, unless the report reached the end.
PaintedColumns paintedColumns(OvWaveRec *wave, int64_t draw_offset, int64_t draw_length, int peak_flag,
                              int simplified)
{
    if (peak_flag || draw_length <= 0) return kAllColumns;
    PaintedColumns painted = kAllColumns;
    if (simplified == 1 && draw_offset > 0) painted.from = draw_offset;
    if (draw_offset + draw_length < ovGetLength(wave)) painted.to = draw_offset + draw_length;
    return painted;
}

// Where the cells of the view's columns may end: the time halfway to the
// next column and its pixel. They are the same for every row of a
// drawing: worked out once for all rows, as far as a row reaches, instead
// of once per row (a view of many columns and rows spent most of its
// drawing here).
struct ColumnEdges {
    std::vector<double> boundary;
    std::vector<int> x; // kNoPixel until needed
    double current_sec = 0.0;
};

constexpr int kNoPixel = INT_MIN;

void drawOrderBlock(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int x_left,
                    int x_width, int64_t wave_offset, int64_t thin_length, double start_sec, double end_sec,
                    int64_t offset_mod, int64_t length_mod, int order_from, int order_to, int height, int y,
                    int update_size, int peak_flag, int simplified, PaintedColumns painted,
                    ColumnEdges *edges);

// The cell values of one block, read as ovGetDataValue and
// ovGetPeakBufferValue read them, but with the document's kind checked once
// per block: that check takes the document's lock, and taking it for each
// of the view's cells cost as much as the rest of the drawing.
// The buffers and their lengths are taken once, under the lock that a read
// on another thread sets them under.
struct CellReader {
    OvWaveRec *wave;
    int channel;
    bool none;
    OvDisplayBuffer thinned;
    OvDisplayBuffer peaks;

    double data(int order, int64_t column) const
    {
        if (none || thinned.buffer == nullptr || column < 0 || column >= thinned.length) return 0.0;
        return ovGetValueAt(wave, thinned.buffer, channel, order, column);
    }
    double peak(int order, int64_t position) const
    {
        const int64_t thin = peaks.thin;
        if (none || peaks.buffer == nullptr || thin < 1 || position < 0) return 0.0;
        const int64_t entry = position / thin;
        if (entry >= peaks.length) return 0.0;
        return ovGetValueAt(wave, peaks.buffer, channel, order, entry);
    }
};

} // namespace

long ovGetSpectrogramPixel(OvWindowRec *window, OvWaveRec *wave, double value)
{
    OvConfigRec *config = window != nullptr ? window->config : nullptr;
    int range_setting = config != nullptr ? config->spectrogram_range : kDefaultRange;
    int threshold = config != nullptr ? config->spectrogram_limit_threshold : kDefaultLimitThreshold;
    int gray = config != nullptr ? config->spectrogram_gray_scale : 0;
    double range = range_setting <= 0 ? 1.0 : static_cast<double>(range_setting);
    double top = ovGetMaxAmplitude(wave) + static_cast<double>(std::min(threshold, 0));
    double x = (value - (top - range)) / range;
    if (std::isnan(x)) x = 0.0;
    if (gray == 1) return greyPixel(x);
    return colourPixel(x * 256.0);
}

void ovDrawWaveformShading(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int x_left,
                           int x_width, double y_factor, int draw_min, int draw_max, int64_t draw_offset,
                           int64_t draw_length, int log_flag, int peak_flag, int for_print)
{
    (void)y_factor;
    if (window == nullptr || wave == nullptr || wave->num_order < 1 || window->wave == nullptr) return;
    if (shadingGraphics() == nullptr || draw_max <= draw_min) return;
    void *mutex = graphicsMutex();
    if (mutex != nullptr) axLockMutex(mutex);

    double order_min = 0.0, order_max = 0.0;
    double order_range = ovGetOrderRange(window, wave, log_flag, &order_min, &order_max);
    int64_t thin = std::max<int64_t>(ovGetDisplayBuffer(wave, peak_flag).thin, 1);
    int64_t wave_offset = ovGetWaveOffset(wave);
    Detail detail = detailOf(window, wave, for_print);
    const PaintedColumns painted =
        paintedColumns(wave, draw_offset, draw_length, peak_flag | for_print, detail.simplified);
    DVector *axis = usableAxis(wave->custom_x_axis) ? wave->custom_x_axis : nullptr;

    RowPlan plan{.axis = axis,
                 .log_flag = log_flag,
                 .order_max = order_max,
                 .draw_factor = order_range > 0.0 ? (draw_max - draw_min) / order_range : 0.0,
                 .lowest = kLowestLogBoundary,
                 .draw_min = draw_min};
    int64_t index;
    if (axis != nullptr) {
        // The geometric mean of the first two bins (the first below 0.5 Hz
        // stands at the axis' lowest drawn frequency).
        double u, v;
        if (axisAt(axis, 0) <= 0.5 && axis->length >= 2) {
            u = axisAt(axis, 1);
            v = ovGetCustomXAxisLogMin(axis);
        } else {
            u = axisAt(axis, 0);
            v = std::log10(axisAt(axis, 1));
        }
        plan.lowest = std::pow(10.0, (v + std::log10(u)) / 2.0);
        index = -1;
    } else {
        index = static_cast<int64_t>(std::floor(std::max(order_min - 1.0, -1.0)));
    }

    double start_sec = ovSampToDim(window, window->offset);
    double end_sec = ovSampToDim(window, window->offset + window->length - 1);
    auto column = [&](double sec) {
        double samp = ovTargetDimToSampFraction(window, wave, sec);
        return static_cast<int64_t>(std::floor((samp - static_cast<double>(wave_offset)) / thin + 0.5));
    };
    int64_t offset_mod = column(start_sec);
    int64_t length_mod = column(end_sec) - offset_mod + 1;

    // Past the last order the top row has been reached; the bound keeps a
    // range that never reaches draw_min from looping on.
    int64_t last_order = static_cast<int64_t>(wave->num_order) - 1;
    int bottom = draw_max;
    ColumnEdges edges;
    for (int64_t i = index + 1; i <= last_order + 1; i++) {
        double b = plan.boundary(i);
        bool top_row = order_max < b || i >= last_order;
        int y = top_row ? draw_min : plan.y(b);
        int height = bottom - y;
        if ((top_row && height >= 1) || height >= detail.min_row_height) {
            drawOrderBlock(target, window, wave, channel, x_left, x_width, wave_offset, thin, start_sec,
                           end_sec, offset_mod, length_mod, static_cast<int>(index),
                           static_cast<int>(std::min(i, last_order)), height, y, detail.update_size,
                           peak_flag, detail.simplified, painted, &edges);
            bottom = y;
            index = i;
        } else if (height <= 0) {
            index = i;
        }
        if (y <= draw_min) break;
    }
    if (mutex != nullptr) axUnlockMutex(mutex);
}

namespace {

void drawOrderBlock(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int x_left,
                    int x_width, int64_t wave_offset, int64_t thin_length, double start_sec, double end_sec,
                    int64_t offset_mod, int64_t length_mod, int order_from, int order_to, int height, int y,
                    int update_size, int peak_flag, int simplified, PaintedColumns painted,
                    ColumnEdges *edges)
{
    if (window == nullptr || wave == nullptr || height <= 0) return;
    int64_t thin = std::max<int64_t>(thin_length, 1);
    int first_order = std::max(order_from + 1, 0);
    int last_order = std::min(order_to, wave->num_order - 1);
    if (first_order > last_order) return;

    int64_t pos = offset_mod * thin;
    auto timeOf = [&](int64_t column) {
        return ovTargetSampToDim(window, wave, 1, wave_offset + column * thin);
    };
    int64_t k_end = length_mod > 1 ? length_mod - 2 : 0;
    if (edges->boundary.empty()) edges->current_sec = length_mod > 1 ? timeOf(offset_mod) : start_sec;
    // Column k's boundary, and the columns before it the first time.
    auto boundaryOf = [&](int64_t k) {
        while (static_cast<int64_t>(edges->boundary.size()) <= k) {
            const int64_t j = static_cast<int64_t>(edges->boundary.size());
            double boundary = end_sec;
            if (j < k_end) {
                double next_sec = timeOf(offset_mod + j + 1);
                boundary = std::min((edges->current_sec + next_sec) / 2.0, end_sec);
                edges->current_sec = next_sec;
            }
            edges->boundary.push_back(boundary);
            edges->x.push_back(kNoPixel);
        }
        return edges->boundary[static_cast<size_t>(k)];
    };
    int px = 0;
    bool pending = false;
    double first = 0.0, running = 0.0;
    int64_t first_k = kNoIndex, running_k = kNoIndex;
    double last_value = 0.0;
    int64_t last_index = kNoIndex;

    const CellReader cells{.wave = wave,
                           .channel = channel,
                           .none = ovIsWaveNone(wave) != 0,
                           .thinned = ovGetDisplayBuffer(wave, 0),
                           .peaks = ovGetDisplayBuffer(wave, 1)};
    for (int64_t k = 0; k <= k_end; k++, pos += thin) {
        for (int order = first_order; order <= last_order; order++) {
            // The peak buffer holds the whole document: columns count from
            // the start of the thinned range, positions do not.
            const double value =
                peak_flag ? cells.peak(order, wave_offset + pos) : cells.data(order, offset_mod + k);
            if (running_k == kNoIndex || value > running) {
                running = value;
                running_k = k;
            }
        }
        if (!pending) {
            first = running;
            first_k = k;
            pending = true;
        }

        const double boundary = boundaryOf(k);
        bool at_end = boundary >= end_sec;
        bool pair_done = thin < 2 || (offset_mod + k + 1) % 2 == 0;
        if ((boundary > start_sec && pair_done) || at_end) {
            int &x_cached = edges->x[static_cast<size_t>(k)];
            if (x_cached == kNoPixel)
                x_cached = std::min(ovSecToDrawWidth(window, x_width, boundary), x_width);
            int x = x_cached;
            if (x - px >= update_size) {
                const int64_t cell_first = offset_mod + first_k, cell_last = offset_mod + k;
                if (cell_last >= painted.from && cell_first < painted.to)
                    ovFillShadingCell(target, window, wave, x_left, y, height, x_left + px, x_left + x, first,
                                      running, first_k, running_k, simplified, &last_value, &last_index);
                px = x;
                pending = false;
                running_k = kNoIndex;
            }
        }
        if (at_end || (!pending && offset_mod + k + 1 >= painted.to)) break;
    }
}

} // namespace

void ovDrawShadingOrderBlock(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                             int x_left, int x_width, int64_t wave_offset, int64_t thin_length,
                             double start_sec, double end_sec, int64_t offset_mod, int64_t length_mod,
                             int order_from, int order_to, int height, int y, int update_size, int peak_flag,
                             int simplified)
{
    ColumnEdges edges;
    drawOrderBlock(target, window, wave, channel, x_left, x_width, wave_offset, thin_length, start_sec,
                   end_sec, offset_mod, length_mod, order_from, order_to, height, y, update_size, peak_flag,
                   simplified, kAllColumns, &edges);
}

void ovFillShadingCell(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int x_left, int y,
                       int height, int x_start, int x_end, double min, double max, int64_t min_index,
                       int64_t max_index, int simplified, double *last_value, int64_t *last_index)
{
    if (x_end <= x_left || x_end <= x_start || last_value == nullptr || last_index == nullptr) return;
    int x = std::max(x_start, x_left);
    int width = x_end - x;
    int64_t later_index = std::max(min_index, max_index);

    if (simplified == 1 || (min == max && (max == *last_value || *last_index == kNoIndex))) {
        fillCell(target, window, wave, x, y, width, height, max);
        *last_value = max;
        *last_index = later_index;
        return;
    }

    bool min_first = min_index < max_index;
    double first = min_first ? min : max;
    double later = min_first ? max : min;
    int half = width / 2;
    if (half < 3) {
        if (half > 0) fillCell(target, window, wave, x, y, half, height, first);
        fillCell(target, window, wave, x + half, y, width - half, height, later);
        *last_value = later;
        *last_index = later_index;
        return;
    }

    // A gradient from the left neighbour's value through the first extreme
    // to the later one shows in which order they occurred.
    double start = *last_index != kNoIndex ? *last_value : first;
    double mid, end;
    if (min_index < max_index) {
        mid = min;
        end = max;
    } else if (max_index < min_index) {
        mid = max;
        end = min;
    } else {
        mid = (start + max) / 2.0;
        end = min;
    }
    *last_value = end;
    *last_index = later_index;
    int q = half / 2;
    double step1 = (mid - start) / q, step2 = (end - mid) / q;
    double v = start;
    for (int j = 0; j < half; j++) {
        v += j < q ? step1 : step2;
        int strip_width = j == half - 1 ? width - 2 * j : 2;
        fillCell(target, window, wave, x + 2 * j, y, strip_width, height, v);
    }
}
