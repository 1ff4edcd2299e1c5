// Lines, rectangles, ellipses, arcs, pies, polygons and pixels.
//
// Pixel rules (as Windows draws them):
// - a thin pen (width 0 or 1) draws through pixel centres with our own
//   rasteriser; LineTo leaves out its last point;
// - Rectangle(l, t, r, b) puts its border on columns l and r - 1 and rows
//   t and b - 1 and fills inside it; with the NULL pen the fill covers
//   l .. r - 2 x t .. b - 2 (the shape is one pixel smaller);
// - Ellipse, Arc and Pie use the ellipse inscribed in the same box; the
//   start and end of an arc lie on the radials from the box's centre
//   through the given points, and the arc runs counter-clockwise;
// - polygon interiors cover the pixels whose centres lie inside.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "native/gdi/draw.h"
#include "native/gdi/raster.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// cairo keeps coordinates in 24.8 fixed point: keep paths well inside.
constexpr double kCairoLimit = 1 << 21;
constexpr int kMaxCurveSamples = 200000;

struct PointD {
    double x;
    double y;
};

struct PointI {
    int64_t x;
    int64_t y;
};

struct Draw {
    GdiDc *dc;
    GdiTarget target;
    GdiPen device_pen;     // the pen with its width in device pixels, when it differs
    const GdiPen *pen;     // the DC's pen in device pixels; NULL for the NULL pen
    const GdiBrush *brush; // NULL for the NULL brush
};

bool beginDraw(GdiDc *dc, Draw *draw)
{
    draw->dc = dc;
    if (!gdiDcTarget(dc, &draw->target)) return false;
    const GdiPen &pen = draw->dc->state.pen->pen;
    const GdiBrush &brush = draw->dc->state.brush->brush;
    // The pen is copied only when the mapping scales its widths.
    const GdiPen *device_pen = &pen;
    if (!pen.cosmetic && !gdiMappingIsIdentity(dc)) {
        draw->device_pen = pen;
        draw->device_pen.width = gdiPenWidthToDevice(dc, pen.width);
        for (int i = 0; i < pen.user_count; i++)
            draw->device_pen.user_lengths[i] = gdiWidthToDevice(dc, pen.user_lengths[i]);
        device_pen = &draw->device_pen;
    }
    draw->pen = pen.style == PS_NULL ? nullptr : device_pen;
    draw->brush = brush.style == BS_NULL ? nullptr : &brush;
    return true;
}

bool thinPen(const GdiPen &pen) { return pen.width <= 1; }

double clampCairo(double value) { return std::clamp(value, -kCairoLimit, kCairoLimit); }

int64_t toSurfaceX(const Draw &draw, int x) { return static_cast<int64_t>(x) + draw.target.origin_x; }

int64_t toSurfaceY(const Draw &draw, int y) { return static_cast<int64_t>(y) + draw.target.origin_y; }

RECT areaAround(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t margin)
{
    auto clamp = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    return {clamp(left - margin), clamp(top - margin), clamp(right + margin + 1), clamp(bottom + margin + 1)};
}

RECT areaOfPoints(const std::vector<PointI> &points, int64_t margin)
{
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const PointI &p : points) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    return areaAround(left, top, right, bottom, margin);
}

int64_t penMargin(const Draw &draw)
{
    return draw.pen == nullptr ? 1 : static_cast<int64_t>(draw.pen->width) + 2;
}

// Dashes of wide pens, in pen widths.
int wideDashPattern(int style, const int **lengths)
{
    static constexpr int kDash[] = {3, 1};
    static constexpr int kDot[] = {1, 1};
    static constexpr int kDashDot[] = {3, 1, 1, 1};
    static constexpr int kDashDotDot[] = {3, 1, 1, 1, 1, 1};
    switch (style) {
    case PS_DASH: *lengths = kDash; return 2;
    case PS_DOT: *lengths = kDot; return 2;
    case PS_DASHDOT: *lengths = kDashDot; return 4;
    case PS_DASHDOTDOT: *lengths = kDashDotDot; return 6;
    default: *lengths = nullptr; return 0;
    }
}

// `distance`: how far along the shape's outline the stroked path begins.
void setCairoPen(cairo_t *cr, const GdiPen &pen, double distance)
{
    // Wider than any surface already covers it; cairo's fixed point
    // would overflow beyond.
    double width = std::min<double>(pen.width, kCairoLimit);
    cairo_set_line_width(cr, width);
    switch (pen.end_cap) {
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen.join) {
    case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case PS_JOIN_MITER: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    }
    const int *lengths = nullptr;
    int count = wideDashPattern(pen.style, &lengths);
    // A user style's lengths are pixels already, not pen widths.
    double unit = width;
    if (pen.style == PS_USERSTYLE) {
        lengths = pen.user_lengths;
        count = pen.user_count;
        unit = 1;
    }
    if (count == 0) return;
    // Caps other than flat grow each dash by a width, so the dash is
    // shortened by as much to keep the pattern visible.
    double grow = pen.end_cap == PS_ENDCAP_FLAT ? 0.0 : width;
    double dashes[32];
    double period = 0;
    for (int i = 0; i < count; i++) {
        dashes[i] = i % 2 == 0 ? std::max(0.0, lengths[i] * unit - grow) : lengths[i] * unit + grow;
        period += dashes[i];
    }
    cairo_set_dash(cr, dashes, count, period > 0 ? std::fmod(distance, period) : 0);
}

// --- Clipping far paths ------------------------------------------------------
// Coordinates far beyond any surface are clipped (not clamped, which would
// turn edges) to a box that cairo's fixed point still holds.

bool insideClip(const PointD &p) { return std::fabs(p.x) <= kCairoLimit && std::fabs(p.y) <= kCairoLimit; }

PointD along(const PointD &a, const PointD &b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The part [*t0, *t1] of the segment a -> b inside the box; false if none.
bool clipSegment(const PointD &a, const PointD &b, double *t0, double *t1)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x + kCairoLimit, kCairoLimit - a.x, a.y + kCairoLimit, kCairoLimit - a.y};
    *t0 = 0;
    *t1 = 1;
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            *t0 = std::max(*t0, r);
        else
            *t1 = std::min(*t1, r);
    }
    return *t0 <= *t1;
}

struct SubPath {
    std::vector<PointD> points;
    double distance; // along the whole outline to the first point
    bool closed;
};

// A stroked outline as the pieces of it inside the box. A closed outline
// that leaves the box is walked from a vertex outside it, so that every
// join inside the box stays a join.
std::vector<SubPath> clipStroke(const std::vector<PointD> &points, bool closed)
{
    size_t count = points.size();
    if (count < 2 || std::all_of(points.begin(), points.end(), insideClip))
        return {SubPath{points, 0, closed}};
    size_t first = 0;
    if (closed)
        while (insideClip(points[first])) first++;
    std::vector<SubPath> pieces;
    double distance = 0;
    bool joined = false;
    for (size_t k = 0; k < (closed ? count : count - 1); k++) {
        const PointD &a = points[(first + k) % count];
        const PointD &b = points[(first + k + 1) % count];
        double length = std::hypot(b.x - a.x, b.y - a.y);
        double t0, t1;
        if (clipSegment(a, b, &t0, &t1)) {
            if (!joined || t0 > 0)
                pieces.push_back(SubPath{{along(a, b, t0)}, distance + t0 * length, false});
            pieces.back().points.push_back(along(a, b, t1));
            joined = t1 >= 1;
        } else {
            joined = false;
        }
        distance += length;
    }
    return pieces;
}

// A filled outline clipped to the box edge by edge; the winding of every
// point inside the box is kept.
std::vector<PointD> clipFill(const std::vector<PointD> &path)
{
    if (std::all_of(path.begin(), path.end(), insideClip)) return path;
    std::vector<PointD> result = path;
    for (int edge = 0; edge < 4; edge++) {
        auto coordinate = [edge](const PointD &p) { return edge < 2 ? p.x : p.y; };
        double sign = edge % 2 == 0 ? 1.0 : -1.0; // keeps sign * coordinate <= limit
        auto inside = [&](const PointD &p) { return sign * coordinate(p) <= kCairoLimit; };
        std::vector<PointD> input;
        input.swap(result);
        for (size_t i = 0; i < input.size(); i++) {
            const PointD &previous = input[(i + input.size() - 1) % input.size()];
            const PointD &current = input[i];
            if (inside(current) != inside(previous)) {
                double t = (sign * kCairoLimit - coordinate(previous)) /
                           (coordinate(current) - coordinate(previous));
                result.push_back(along(previous, current, t));
            }
            if (inside(current)) result.push_back(current);
        }
    }
    return result;
}

void strokeClipped(cairo_t *cr, const GdiPen &pen, const std::vector<PointD> &points, bool closed)
{
    for (const SubPath &piece : clipStroke(points, closed)) {
        setCairoPen(cr, pen, piece.distance);
        for (size_t i = 0; i < piece.points.size(); i++) {
            const PointD &p = piece.points[i];
            if (i == 0)
                cairo_move_to(cr, clampCairo(p.x), clampCairo(p.y));
            else
                cairo_line_to(cr, clampCairo(p.x), clampCairo(p.y));
        }
        if (piece.closed) cairo_close_path(cr);
        cairo_stroke(cr);
    }
}

// Ours for thin pens, cairo's stroke for wide ones: pen pixels into
// `pen_mask`, the gaps of a thin styled pen into `gap_mask`.
void strokePolyline(Draw &draw, const std::vector<PointI> &points, bool closed, bool include_last,
                    GdiMask *pen_mask, GdiMask *gap_mask)
{
    const GdiPen &pen = *draw.pen;
    if (thinPen(pen)) {
        GdiThinStroke stroke = {pen_mask, gap_mask, &pen, &draw.dc->style_phase};
        size_t count = points.size();
        for (size_t i = 0; i + 1 < count; i++)
            gdiThinLine(stroke, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                        include_last && !closed && i + 2 == count);
        if (closed && count > 1)
            gdiThinLine(stroke, points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, false);
        if (count == 1 && (include_last || closed))
            gdiThinLine(stroke, points[0].x, points[0].y, points[0].x, points[0].y, true);
        return;
    }
    std::vector<PointD> centres;
    for (const PointI &p : points)
        centres.push_back({static_cast<double>(p.x) + 0.5, static_cast<double>(p.y) + 0.5});
    cairo_t *cr = gdiMaskCairo(pen_mask);
    strokeClipped(cr, pen, centres, closed);
    cairo_destroy(cr);
}

void strokeCurve(Draw &draw, const std::vector<PointD> &curve, bool closed, GdiMask *pen_mask)
{
    cairo_t *cr = gdiMaskCairo(pen_mask);
    strokeClipped(cr, *draw.pen, curve, closed);
    cairo_destroy(cr);
}

void fillPath(GdiMask *mask, const std::vector<PointD> &outline, int fill_mode)
{
    std::vector<PointD> path = clipFill(outline);
    cairo_t *cr = gdiMaskCairo(mask);
    cairo_set_fill_rule(cr, fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (size_t i = 0; i < path.size(); i++) {
        if (i == 0)
            cairo_move_to(cr, clampCairo(path[i].x), clampCairo(path[i].y));
        else
            cairo_line_to(cr, clampCairo(path[i].x), clampCairo(path[i].y));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// Paints one shape: the interior (less the pen's pixels), the gaps of a
// styled thin pen in the background colour when the mode is OPAQUE, then
// the pen, each mask once with the DC's raster operation.
void paintShape(Draw &draw, GdiMask *fill, GdiMask *gaps, GdiMask *pen)
{
    const GdiDcState &state = draw.dc->state;
    if (fill != nullptr && draw.brush != nullptr) {
        if (pen != nullptr) {
            gdiMaskSubtract(fill, *pen);
            if (gaps != nullptr) gdiMaskSubtract(fill, *gaps);
        }
        gdiApplyBrush(draw.target, *fill, *draw.brush, gdiDcBrushContext(draw.dc, draw.target), state.rop2);
    }
    if (gaps != nullptr && state.bk_mode == OPAQUE)
        gdiApplyMask(draw.target, *gaps, state.bk_color, state.rop2);
    if (pen != nullptr) gdiApplyMask(draw.target, *pen, draw.pen->color, state.rop2);
}

bool styledThin(const Draw &draw)
{
    return draw.pen != nullptr && thinPen(*draw.pen) &&
           ((draw.pen->style >= PS_DASH && draw.pen->style <= PS_DASHDOTDOT) ||
            draw.pen->style == PS_USERSTYLE);
}

// Strokes an outline given as a polyline (thin and wide pens alike) and
// fills `fill_path` with the brush.
void drawOutlinedShape(Draw &draw, const std::vector<PointI> &outline, bool closed,
                       const std::vector<PointD> *wide_curve, const std::vector<PointD> &fill_path,
                       int fill_mode, RECT area)
{
    GdiMask pen_mask, gap_mask, fill_mask;
    bool thin = draw.pen != nullptr && thinPen(*draw.pen);
    if (!gdiMaskInit(&pen_mask, draw.target, area, thin)) return;
    gdiMaskInit(&gap_mask, draw.target, area, true);
    bool with_pen = draw.pen != nullptr;
    bool with_gaps = styledThin(draw);
    draw.dc->style_phase = 0;
    if (with_pen) {
        if (thinPen(*draw.pen) || wide_curve == nullptr)
            strokePolyline(draw, outline, closed, true, &pen_mask, with_gaps ? &gap_mask : nullptr);
        else
            strokeCurve(draw, *wide_curve, closed, &pen_mask);
    }
    bool with_fill = draw.brush != nullptr && !fill_path.empty();
    if (with_fill) {
        gdiMaskInit(&fill_mask, draw.target, area);
        fillPath(&fill_mask, fill_path, fill_mode);
    }
    paintShape(draw, with_fill ? &fill_mask : nullptr, with_gaps ? &gap_mask : nullptr,
               with_pen ? &pen_mask : nullptr);
}

// --- Ellipses -------------------------------------------------------------

struct EllipseBox {
    int64_t left, top, right, bottom; // surface pixels, normalised
};

EllipseBox normaliseBox(const Draw &draw, int left, int top, int right, int bottom)
{
    int64_t l = toSurfaceX(draw, std::min(left, right));
    int64_t r = toSurfaceX(draw, std::max(left, right));
    int64_t t = toSurfaceY(draw, std::min(top, bottom));
    int64_t b = toSurfaceY(draw, std::max(top, bottom));
    return {l, t, r, b};
}

struct Ellipse2D {
    double cx, cy, rx, ry; // cairo coordinates (pixel edges)
};

PointD ellipsePoint(const Ellipse2D &e, double angle)
{
    return {e.cx + e.rx * std::cos(angle), e.cy - e.ry * std::sin(angle)};
}

// The curve the pen follows: through the centres of the box's outer pixels,
// or inside the box for PS_INSIDEFRAME.
Ellipse2D penEllipse(const Draw &draw, const EllipseBox &box)
{
    double inset = 1.0;
    if (draw.pen != nullptr && draw.pen->style == PS_INSIDEFRAME && draw.pen->width > 1)
        inset = draw.pen->width;
    return {(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0,
            std::max(0.0, (box.right - box.left - inset) / 2.0),
            std::max(0.0, (box.bottom - box.top - inset) / 2.0)};
}

// With a pen the interior ends at the pen's curve; with the NULL pen the
// shape is one pixel smaller than its box.
Ellipse2D fillEllipse(const Draw &draw, const EllipseBox &box)
{
    if (draw.pen != nullptr) return penEllipse(draw, box);
    int64_t shrink = 1;
    double right = static_cast<double>(box.right - shrink);
    double bottom = static_cast<double>(box.bottom - shrink);
    return {(box.left + right) / 2.0, (box.top + bottom) / 2.0, (right - box.left) / 2.0,
            (bottom - box.top) / 2.0};
}

// The parametric angle of the radial from the box's centre through (x, y).
double radialAngle(const EllipseBox &box, int64_t x, int64_t y)
{
    double cx = (box.left + box.right) / 2.0;
    double cy = (box.top + box.bottom) / 2.0;
    double rx = std::max(0.5, (box.right - box.left) / 2.0);
    double ry = std::max(0.5, (box.bottom - box.top) / 2.0);
    return std::atan2(-(y - cy) / ry, (x - cx) / rx);
}

// `density` samples per pixel of the longer radius per radian: the thin
// ring needs several, paths for cairo about one.
int curveSamples(const Ellipse2D &e, double sweep, double density)
{
    double samples = std::ceil(sweep * std::max(e.rx, e.ry) * density) + 2.0;
    return static_cast<int>(std::clamp(samples, 2.0, static_cast<double>(kMaxCurveSamples)));
}

std::vector<PointD> sampleArc(const Ellipse2D &e, double start, double sweep, double density)
{
    int count = curveSamples(e, sweep, density);
    std::vector<PointD> points(count);
    for (int i = 0; i < count; i++) points[i] = ellipsePoint(e, start + sweep * i / (count - 1));
    return points;
}

struct ChainPixel {
    PointI pixel;
    double angle; // parametric angle of the sample that chose it
};

bool adjacent(const PointI &a, const PointI &b)
{
    return std::llabs(a.x - b.x) <= 1 && std::llabs(a.y - b.y) <= 1;
}

// Whether the pixels between two ring pixels can come near `keep`.
bool gapMeets(const PointI &a, const PointI &b, const RECT &keep)
{
    return std::max(a.x, b.x) >= int64_t(keep.left) - 1 && std::min(a.x, b.x) <= int64_t(keep.right) &&
           std::max(a.y, b.y) >= int64_t(keep.top) - 1 && std::min(a.y, b.y) <= int64_t(keep.bottom);
}

// The thin ring of a whole ellipse, always sampled from angle 0 so that
// every arc of the same box is a piece of the same ring: each sample's
// pixel, gaps bridged, and the corner pixels of stair steps dropped so
// that the ring stays one pixel thin. Gaps (left between the samples of
// a very large ellipse) far from `keep` stay open: the thin line drawn
// between ring pixels crosses them, and bridging them pixel by pixel
// would cost memory in proportion to the ellipse's size.
std::vector<ChainPixel> ellipseRing(const Ellipse2D &e, const RECT &keep)
{
    std::vector<PointD> samples = sampleArc(e, 0, 2 * kPi, 4.0);
    std::vector<ChainPixel> ring;
    for (size_t i = 0; i < samples.size(); i++) {
        double angle = 2 * kPi * i / (samples.size() - 1);
        PointI pixel = {static_cast<int64_t>(std::floor(samples[i].x)),
                        static_cast<int64_t>(std::floor(samples[i].y))};
        if (!ring.empty() && ring.back().pixel.x == pixel.x && ring.back().pixel.y == pixel.y) continue;
        while (!ring.empty() && !adjacent(ring.back().pixel, pixel) &&
               gapMeets(ring.back().pixel, pixel, keep)) {
            PointI last = ring.back().pixel;
            int64_t dx = pixel.x - last.x;
            int64_t dy = pixel.y - last.y;
            ring.push_back({{last.x + (dx > 0) - (dx < 0), last.y + (dy > 0) - (dy < 0)}, angle});
        }
        if (ring.size() >= 2 && adjacent(ring[ring.size() - 2].pixel, pixel)) ring.pop_back();
        ring.push_back({pixel, angle});
    }
    // The last sample repeats the first: close the ring on itself.
    if (ring.size() > 1 && ring.back().pixel.x == ring.front().pixel.x &&
        ring.back().pixel.y == ring.front().pixel.y)
        ring.pop_back();
    if (ring.size() > 3 && adjacent(ring.back().pixel, ring[1].pixel)) ring.erase(ring.begin());
    return ring;
}

double angleBetween(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 2 * kPi);
    return std::min(d, 2 * kPi - d);
}

// The ring pixel holding the curve's point at `angle` (the nearest one when
// the bridging left that pixel out).
size_t ringIndexAt(const std::vector<ChainPixel> &ring, const Ellipse2D &e, double angle)
{
    PointD point = ellipsePoint(e, angle);
    PointI target = {static_cast<int64_t>(std::floor(point.x)), static_cast<int64_t>(std::floor(point.y))};
    size_t best = 0;
    int64_t best_distance = INT64_MAX;
    double best_angle = 1e9;
    for (size_t i = 0; i < ring.size(); i++) {
        int64_t distance =
            std::max(std::llabs(ring[i].pixel.x - target.x), std::llabs(ring[i].pixel.y - target.y));
        double off = angleBetween(ring[i].angle, angle);
        if (distance < best_distance || (distance == best_distance && off < best_angle)) {
            best = i;
            best_distance = distance;
            best_angle = off;
        }
    }
    return best;
}

// The pixels of the ring from `start` counter-clockwise over `sweep`: from
// the pixel of the start point to the pixel of the end point.
std::vector<PointI> arcPixels(const std::vector<ChainPixel> &ring, const Ellipse2D &e, double start,
                              double sweep)
{
    std::vector<PointI> result;
    if (ring.empty()) return result;
    size_t count = ring.size();
    size_t first = ringIndexAt(ring, e, start);
    size_t last = ringIndexAt(ring, e, start + sweep);
    size_t length = (last + count - first) % count + 1;
    if (sweep >= 2 * kPi || (length == 1 && sweep > kPi)) length = count + 1; // the whole ring, closed
    for (size_t i = 0; i < length; i++) result.push_back(ring[(first + i) % count].pixel);
    return result;
}

double normalisedSweep(double start, double end)
{
    double sweep = end - start;
    while (sweep <= 0) sweep += 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    return sweep;
}

void drawEllipseShape(Draw &draw, const RECT &logical_box, POINT start_point, POINT end_point,
                      GdiEllipseShape shape)
{
    EllipseBox box =
        normaliseBox(draw, logical_box.left, logical_box.top, logical_box.right, logical_box.bottom);
    double start = 0;
    double sweep = 2 * kPi;
    if (shape != GDI_ELLIPSE) {
        start = radialAngle(box, toSurfaceX(draw, start_point.x), toSurfaceY(draw, start_point.y));
        double end = radialAngle(box, toSurfaceX(draw, end_point.x), toSurfaceY(draw, end_point.y));
        sweep = start == end ? 2 * kPi : normalisedSweep(start, end);
    }
    Ellipse2D pen_curve = penEllipse(draw, box);
    std::vector<PointD> curve = sampleArc(pen_curve, start, sweep, 1.0);
    std::vector<PointI> outline;
    if (draw.pen != nullptr && thinPen(*draw.pen))
        outline = arcPixels(ellipseRing(pen_curve, draw.target.bounds), pen_curve, start, sweep);
    if (shape == GDI_PIE) {
        // The radial lines run straight between the arc's ends and the centre.
        PointD centre = {pen_curve.cx, pen_curve.cy};
        curve.push_back(centre);
        outline.push_back(
            {static_cast<int64_t>(std::floor(centre.x)), static_cast<int64_t>(std::floor(centre.y))});
    }
    std::vector<PointD> fill_path;
    if (shape != GDI_ARC) {
        Ellipse2D fill_curve = fillEllipse(draw, box);
        fill_path = sampleArc(fill_curve, start, sweep, 1.0);
        if (shape == GDI_PIE) fill_path.push_back({fill_curve.cx, fill_curve.cy});
    }
    RECT area = areaAround(box.left, box.top, box.right, box.bottom, penMargin(draw));
    bool closed = shape != GDI_ARC;
    drawOutlinedShape(draw, outline, closed, &curve, fill_path, WINDING, area);
}

std::vector<PointI> surfacePoints(const Draw &draw, const POINT *points, int count)
{
    std::vector<PointI> result(count);
    for (int i = 0; i < count; i++)
        result[i] = {toSurfaceX(draw, points[i].x), toSurfaceY(draw, points[i].y)};
    return result;
}

// A thin solid pen copying its colour: each pixel comes out the same
// however often the path crosses it, so the lines go on the surface
// straight, without a mask.
bool straightThinPen(const Draw &draw)
{
    const int *pattern = nullptr;
    return gdiFastPathsEnabled() && thinPen(*draw.pen) && gdiDashPattern(*draw.pen, &pattern) == 0 &&
           draw.dc->state.rop2 == R2_COPYPEN;
}

// A thin styled pen copying its colour (its gaps' colour too).
bool straightDashedPen(const Draw &draw)
{
    return gdiFastPathsEnabled() && styledThin(draw) && draw.dc->state.rop2 == R2_COPYPEN;
}

// One segment, its last point left out, with the dash phase it moves on.
void copyThinSegment(Draw &draw, const PointI &from, const PointI &to)
{
    gdiCopyThinLine(draw.target, from.x, from.y, to.x, to.y, false, gdiPixelFromColorref(draw.pen->color));
    draw.dc->style_phase = gdiAdvanceDashPhase(
        *draw.pen, draw.dc->style_phase, std::max(std::llabs(to.x - from.x), std::llabs(to.y - from.y)));
}

// The pixels and the dash phase the mask path gives.
void copyOpenPath(Draw &draw, const std::vector<PointI> &points)
{
    for (size_t i = 0; i + 1 < points.size(); i++) copyThinSegment(draw, points[i], points[i + 1]);
    gdiTargetDirty(draw.target);
}

// An edge with its last point left out. A column without clip rectangles
// (a waveform's edges mostly) goes down its rows here.
void copyThinEdge(const GdiTarget &target, const PointI &from, const PointI &to, uint32_t pixel)
{
    if (from.x != to.x || from.y == to.y || target.clip_rects != nullptr) {
        gdiCopyThinLine(target, from.x, from.y, to.x, to.y, false, pixel);
        return;
    }
    const RECT &b = target.bounds;
    if (from.x < b.left || from.x >= b.right) return;
    int64_t top = std::max<int64_t>(to.y > from.y ? from.y : to.y + 1, b.top);
    int64_t bottom = std::min<int64_t>(to.y > from.y ? to.y : from.y + 1, b.bottom);
    const size_t stride = static_cast<size_t>(target.stride);
    uint32_t *at = target.pixels + static_cast<size_t>(std::max<int64_t>(top, 0)) * stride + from.x;
    pixel &= 0xFFFFFFu;
    for (int64_t y = top; y < bottom; y++, at += stride) *at = pixel;
}

// The outline of a polygon without a fill: every edge with the last
// point left out, the closing edge too, and the dash phase from 0 along
// them, as the mask path draws it (an outline wholly off the surface
// leaves the phase alone there too).
void copyClosedOutline(Draw &draw, const std::vector<PointI> &points)
{
    RECT area = areaOfPoints(points, penMargin(draw));
    const RECT &bounds = draw.target.bounds;
    if (std::max(area.left, bounds.left) >= std::min(area.right, bounds.right) ||
        std::max(area.top, bounds.top) >= std::min(area.bottom, bounds.bottom))
        return;
    draw.dc->style_phase = 0;
    size_t count = points.size();
    if (count == 1) {
        gdiCopyThinLine(draw.target, points[0].x, points[0].y, points[0].x, points[0].y, true,
                        gdiPixelFromColorref(draw.pen->color));
        draw.dc->style_phase = gdiAdvanceDashPhase(*draw.pen, 0, 1);
    } else {
        uint32_t pixel = gdiPixelFromColorref(draw.pen->color);
        int64_t travelled = 0;
        for (size_t i = 0; i < count; i++) {
            const PointI &from = points[i], &to = points[i + 1 == count ? 0 : i + 1];
            travelled += std::max(std::llabs(to.x - from.x), std::llabs(to.y - from.y));
            copyThinEdge(draw.target, from, to, pixel);
        }
        // The phase moves by the sum of the edges' lengths, as edge by edge.
        draw.dc->style_phase = gdiAdvanceDashPhase(*draw.pen, 0, travelled);
    }
    gdiTargetDirty(draw.target);
}

// A thin or wide open path; `count` points, the last one left out.
void strokeOpenPath(Draw &draw, const std::vector<PointI> &points)
{
    if (straightThinPen(draw)) {
        copyOpenPath(draw, points);
        return;
    }
    GdiMask pen_mask, gap_mask;
    bool thin = thinPen(*draw.pen);
    if (!gdiMaskInit(&pen_mask, draw.target, areaOfPoints(points, penMargin(draw)), thin)) {
        // Off the surface: the dash pattern still moves on.
        for (size_t i = 0; i + 1 < points.size(); i++)
            draw.dc->style_phase = gdiAdvanceDashPhase(*draw.pen, draw.dc->style_phase,
                                                       std::max(std::llabs(points[i + 1].x - points[i].x),
                                                                std::llabs(points[i + 1].y - points[i].y)));
        return;
    }
    gdiMaskInit(&gap_mask, draw.target, pen_mask.box, true);
    bool with_gaps = styledThin(draw);
    strokePolyline(draw, points, false, false, &pen_mask, with_gaps ? &gap_mask : nullptr);
    paintShape(draw, nullptr, with_gaps ? &gap_mask : nullptr, &pen_mask);
}

// A rectangle of one brush colour with no pen or a thin solid one: its
// interior and its border are rectangles, filled straight without masks.
bool plainRectangle(const Draw &draw)
{
    const int *pattern = nullptr;
    bool plain_pen = draw.pen == nullptr || (thinPen(*draw.pen) && gdiDashPattern(*draw.pen, &pattern) == 0);
    return gdiFastPathsEnabled() && plain_pen && (draw.brush == nullptr || gdiBrushIsPlain(*draw.brush));
}

// The pixels the general path gives: the pen on the border columns l and
// r - 1 and rows t and b - 1, the brush inside it; with the NULL pen the
// brush on l .. r - 2 x t .. b - 2. The pen's dash phase moves on as the
// outline's four edges move it.
void paintPlainRectangle(Draw &draw, const EllipseBox &box)
{
    const GdiTarget &target = draw.target;
    int rop2 = draw.dc->state.rop2;
    int64_t l = box.left, t = box.top, r = box.right, b = box.bottom;
    // Wholly off the surface, the general path leaves the phase alone.
    RECT area = areaAround(l, t, r, b, penMargin(draw));
    const RECT &bounds = target.bounds;
    if (std::max(area.left, bounds.left) >= std::min(area.right, bounds.right) ||
        std::max(area.top, bounds.top) >= std::min(area.bottom, bounds.bottom))
        return;
    draw.dc->style_phase = 0;
    if (draw.pen == nullptr) {
        if (draw.brush != nullptr) gdiApplyRect(target, l, t, r - 1, b - 1, gdiBrushColor(*draw.brush), rop2);
        return;
    }
    // A one-pixel box's outline has no length: the pixel is the brush's.
    if (r - l == 1 && b - t == 1) {
        if (draw.brush != nullptr) gdiApplyRect(target, l, t, r, b, gdiBrushColor(*draw.brush), rop2);
        return;
    }
    if (draw.brush != nullptr)
        gdiApplyRect(target, l + 1, t + 1, r - 1, b - 1, gdiBrushColor(*draw.brush), rop2);
    COLORREF pen = draw.pen->color;
    gdiApplyRect(target, l, t, r, t + 1, pen, rop2);
    if (b - 1 > t) gdiApplyRect(target, l, b - 1, r, b, pen, rop2);
    gdiApplyRect(target, l, t + 1, l + 1, b - 1, pen, rop2);
    if (r - 1 > l) gdiApplyRect(target, r - 1, t + 1, r, b - 1, pen, rop2);
    int phase = 0;
    for (int64_t edge : {r - 1 - l, b - 1 - t, r - 1 - l, b - 1 - t})
        phase = gdiAdvanceDashPhase(*draw.pen, phase, edge);
    draw.dc->style_phase = phase;
}

} // namespace

void gdiRasterLine(GdiDc *dc, POINT from, POINT to)
{
    Draw draw;
    if (!beginDraw(dc, &draw) || draw.pen == nullptr) return;
    PointI a = {toSurfaceX(draw, from.x), toSurfaceY(draw, from.y)};
    PointI b = {toSurfaceX(draw, to.x), toSurfaceY(draw, to.y)};
    if (straightThinPen(draw)) {
        copyThinSegment(draw, a, b);
        gdiTargetDirty(draw.target);
        return;
    }
    if (straightDashedPen(draw)) {
        // One segment sets each pixel once: dashes and gaps go on the
        // surface straight (a grid's dotted lines).
        const GdiDcState &state = draw.dc->state;
        uint32_t gap = gdiPixelFromColorref(state.bk_color);
        if (gdiCopyDashedThinLine(draw.target, a.x, a.y, b.x, b.y, *draw.pen, draw.dc->style_phase,
                                  gdiPixelFromColorref(draw.pen->color),
                                  state.bk_mode == OPAQUE ? &gap : nullptr)) {
            draw.dc->style_phase = gdiAdvanceDashPhase(
                *draw.pen, draw.dc->style_phase, std::max(std::llabs(b.x - a.x), std::llabs(b.y - a.y)));
            gdiTargetDirty(draw.target);
            return;
        }
    }
    strokeOpenPath(draw, {a, b});
}

void gdiRasterPolyline(GdiDc *dc, const POINT *points, int count)
{
    Draw draw;
    if (!beginDraw(dc, &draw) || draw.pen == nullptr) return;
    draw.dc->style_phase = 0;
    strokeOpenPath(draw, surfacePoints(draw, points, count));
}

void gdiRasterPolygon(GdiDc *dc, const POINT *points, int count)
{
    Draw draw;
    if (!beginDraw(dc, &draw)) return;
    if (draw.brush == nullptr && draw.pen != nullptr && straightThinPen(draw)) {
        // Kept between calls: a waveform's outline has tens of thousands
        // of points, and fresh pages cost a fault each at their first touch.
        static std::vector<PointI> kept;
        kept.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; i++)
            kept[i] = {toSurfaceX(draw, points[i].x), toSurfaceY(draw, points[i].y)};
        copyClosedOutline(draw, kept);
        return;
    }
    std::vector<PointI> outline = surfacePoints(draw, points, count);
    std::vector<PointD> fill_path(count);
    for (int i = 0; i < count; i++)
        fill_path[i] = {static_cast<double>(outline[i].x), static_cast<double>(outline[i].y)};
    drawOutlinedShape(draw, outline, true, nullptr, fill_path, draw.dc->state.poly_fill_mode,
                      areaOfPoints(outline, penMargin(draw)));
}

void gdiRasterRectangle(GdiDc *dc, const RECT &logical_box)
{
    Draw draw;
    if (!beginDraw(dc, &draw)) return;
    EllipseBox box =
        normaliseBox(draw, logical_box.left, logical_box.top, logical_box.right, logical_box.bottom);
    if (box.right == box.left || box.bottom == box.top) return;
    if (plainRectangle(draw)) {
        paintPlainRectangle(draw, box);
        return;
    }
    int64_t shrink = draw.pen == nullptr ? 1 : 0;
    double fr = static_cast<double>(box.right - shrink);
    double fb = static_cast<double>(box.bottom - shrink);
    std::vector<PointD> fill_path = {
        {double(box.left), double(box.top)}, {fr, double(box.top)}, {fr, fb}, {double(box.left), fb}};
    std::vector<PointI> outline = {{box.left, box.top},
                                   {box.right - 1, box.top},
                                   {box.right - 1, box.bottom - 1},
                                   {box.left, box.bottom - 1}};
    std::vector<PointD> wide;
    if (draw.pen != nullptr && !thinPen(*draw.pen)) {
        double inset = draw.pen->style == PS_INSIDEFRAME ? draw.pen->width / 2.0 : 0.5;
        double l = box.left + inset, t = box.top + inset;
        double r = box.right - inset, b = box.bottom - inset;
        wide = {{l, t}, {r, t}, {r, b}, {l, b}};
    }
    RECT area = areaAround(box.left, box.top, box.right, box.bottom, penMargin(draw));
    drawOutlinedShape(draw, outline, true, wide.empty() ? nullptr : &wide, fill_path, WINDING, area);
}

void gdiRasterEllipse(GdiDc *dc, const RECT &box, POINT start, POINT end, GdiEllipseShape shape)
{
    Draw draw;
    if (beginDraw(dc, &draw)) drawEllipseShape(draw, box, start, end, shape);
}

// The brush as it is, whatever the raster operation.
void gdiRasterFillRect(GdiDc *dc, const RECT &rect, const GdiBrush &brush)
{
    Draw draw;
    if (!beginDraw(dc, &draw)) return;
    int64_t l = toSurfaceX(draw, rect.left), r = toSurfaceX(draw, rect.right);
    int64_t t = toSurfaceY(draw, rect.top), b = toSurfaceY(draw, rect.bottom);
    if (gdiFastPathsEnabled() && gdiBrushIsPlain(brush)) {
        gdiApplyRect(draw.target, l, t, r, b, gdiBrushColor(brush), R2_COPYPEN);
        return;
    }
    GdiMask mask;
    if (r <= l || b <= t || !gdiMaskInit(&mask, draw.target, areaAround(l, t, r - 1, b - 1, 0))) return;
    std::fill(mask.bytes.begin(), mask.bytes.end(), 255);
    gdiApplyBrush(draw.target, mask, brush, gdiDcBrushContext(dc, draw.target), R2_COPYPEN);
}

COLORREF gdiRasterSetPixel(GdiDc *dc, int x, int y, COLORREF color)
{
    Draw draw;
    if (!beginDraw(dc, &draw)) return CLR_INVALID;
    int64_t sx = toSurfaceX(draw, x);
    int64_t sy = toSurfaceY(draw, y);
    if (!gdiTargetClipContains(draw.target, sx, sy)) return CLR_INVALID;
    color &= 0xFFFFFFu;
    draw.target.pixels[sy * draw.target.stride + sx] = gdiPixelFromColorref(color);
    gdiTargetDirty(draw.target);
    return color;
}

COLORREF gdiRasterGetPixel(GdiDc *dc, int x, int y)
{
    Draw draw;
    if (!beginDraw(dc, &draw)) return CLR_INVALID;
    int64_t sx = toSurfaceX(draw, x);
    int64_t sy = toSurfaceY(draw, y);
    if (!gdiTargetClipContains(draw.target, sx, sy)) return CLR_INVALID;
    return gdiColorrefFromPixel(draw.target.pixels[sy * draw.target.stride + sx] & 0xFFFFFFu);
}
