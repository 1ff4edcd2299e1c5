// Coverage masks, the thin-line rasteriser and the raster operations.

#include "native/gdi/raster.h"

#include <cairo.h>

#include "native/gdi/draw.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Turns lines and shapes into coverage masks and combines them with a target's pixels. gdiMaskInit
// clips a mask to the target, then gdiMaskSet, gdiThinLine or a cairo context fills it, and
// gdiMaskSubtract can cut one mask out of another. gdiApplyMask, gdiApplyBrush and gdiBlendMask
// then pass it through forEachCovered, which adds the clip rectangles, and mark the surface dirty.
// gdiApplyRect, gdiCopyThinLine and gdiCopyDashedThinLine write pixels without a mask. The two
// line copiers do not call gdiTargetDirty, so that step belongs to their caller.
bool rectEmpty(const RECT &rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Rounds n / d (d > 0) half up, exactly.
int64_t divRoundHalfUp(__int128 n, __int128 d)
{
    // Lines of any practical length stay in 64 bits, where the division is
    // many times cheaper than the 128-bit one.
    constexpr int64_t kNarrow = int64_t(1) << 60;
    // With both values below 2^60, 2n + d stays under 2^62 and cannot overflow an int64_t.
    if (n > -kNarrow && n < kNarrow && d < kNarrow) {
        int64_t twice = 2 * int64_t(n) + int64_t(d);
        int64_t q = twice / (2 * int64_t(d));
        // Division truncates towards zero, so a negative inexact quotient has to go down by one to
        // become a floor. For n = -3, d = 4: twice is -2, -2 / 8 gives 0, and the correction gives
        // -1, which is -0.75 rounded. For n = -2 twice is 0, so -0.5 goes up to 0.
        if (twice % (2 * int64_t(d)) != 0 && twice < 0) q -= 1;
        return q;
    }
    __int128 twice = 2 * n + d;
    __int128 q = twice / (2 * d);
    if (twice % (2 * d) != 0 && twice < 0) q -= 1;
    return static_cast<int64_t>(q);
}

// Tells whether a position along the path falls on a dash (even index) or a gap (odd index). The
// period must be the sum of the lengths and above zero. With {18, 6}, position 45 leaves 21 after
// the modulo, then 3 after the first length, which lies in the 6 pixel gap.
bool dashOn(const int *lengths, int count, int period, int position)
{
    int offset = position % period;
    for (int i = 0; i < count; i++) {
        if (offset < lengths[i]) return i % 2 == 0;
        offset -= lengths[i];
    }
    return true;
}

// The periods of these four tables are 24, 6, 24 and 24. gdiAdvanceDashPhase wraps at 24 and
// relies on that, so a new table must have a period that divides 24 or the cycle there must
// change.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

// The bodies of gdiMaskSet, gdiTargetClipContains and gdiRop2 for this
// file's per-pixel loops: an exported function of a shared library is not
// inlined into its own callers.
inline void maskSet(GdiMask *mask, int64_t x, int64_t y)
{
    // The test runs on the 64-bit coordinates, so a point far outside is dropped before the casts
    // to int could wrap it back into the box.
    if (x < mask->box.left || x >= mask->box.right || y < mask->box.top || y >= mask->box.bottom) return;
    // Sparse points are appended without looking for repeats; normalisePoints removes them when
    // the mask is used.
    if (mask->sparse)
        mask->points.push_back({static_cast<int>(x), static_cast<int>(y)});
    else
        mask->bytes[static_cast<size_t>(y - mask->box.top) * mask->stride + (x - mask->box.left)] = 255;
}

inline bool clipContains(const GdiTarget &target, int64_t x, int64_t y)
{
    const RECT &b = target.bounds;
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom) return false;
    // A null list means that only the bounds limit drawing. A list with a count of zero is
    // different: the loop finds nothing and every pixel is refused.
    if (target.clip_rects == nullptr) return true;
    for (int i = 0; i < target.clip_count; i++) {
        const RECT &r = target.clip_rects[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

// Here d is the pixel already on the surface and p the pen. When the code is a template constant,
// as in applyRop and applyRopToRect, the compiler can resolve the switch once instead of for each
// pixel.
inline uint32_t rop2Of(int rop2, uint32_t d, uint32_t p)
{
    uint32_t result;
    switch (rop2) {
    case R2_BLACK: result = 0; break;
    case R2_NOTMERGEPEN: result = ~(p | d); break;
    case R2_MASKNOTPEN: result = ~p & d; break;
    case R2_NOTCOPYPEN: result = ~p; break;
    case R2_MASKPENNOT: result = p & ~d; break;
    case R2_NOT: result = ~d; break;
    case R2_XORPEN: result = p ^ d; break;
    case R2_NOTMASKPEN: result = ~(p & d); break;
    case R2_MASKPEN: result = p & d; break;
    case R2_NOTXORPEN: result = ~(p ^ d); break;
    case R2_NOP: result = d; break;
    case R2_MERGENOTPEN: result = ~p | d; break;
    case R2_MERGEPENNOT: result = p | ~d; break;
    case R2_MERGEPEN: result = p | d; break;
    case R2_WHITE: result = 0xFFFFFFu; break;
    default: result = p; break; // R2_COPYPEN
    }
    // The complements set the top byte as well; the mask clears it so that a stored pixel holds
    // only its 24 colour bits.
    return result & 0xFFFFFFu;
}

// Sends one pixel to the dash mask or the gap mask. The position in the pattern is the phase at
// the start of the line plus the step from its first point: with phase 20 on kDash, step 5 gives
// 25 % 24 = 1, a dash. A pen without a pattern counts as all dash.
void markStep(const GdiThinStroke &stroke, int64_t x, int64_t y, int64_t step)
{
    const int *lengths = nullptr;
    int count = gdiDashPattern(*stroke.pen, &lengths);
    bool on = true;
    if (count > 0) {
        int period = 0;
        for (int i = 0; i < count; i++) period += lengths[i];
        on = dashOn(lengths, count, period, static_cast<int>((*stroke.phase + step) % period));
    }
    if (on)
        maskSet(stroke.on_mask, x, y);
    else if (stroke.gap_mask != nullptr)
        maskSet(stroke.gap_mask, x, y);
}

} // namespace

// For PS_USERSTYLE the result points into the pen itself, so it must not be used after the pen's
// lengths change or go away. The other patterns are static.
int gdiDashPattern(const GdiPen &pen, const int **lengths)
{
    switch (pen.style) {
    case PS_USERSTYLE: *lengths = pen.user_lengths; return pen.user_count;
    case PS_DASH: *lengths = kDash; return 2;
    case PS_DOT: *lengths = kDot; return 2;
    case PS_DASHDOT: *lengths = kDashDot; return 4;
    case PS_DASHDOTDOT: *lengths = kDashDotDot; return 6;
    default: *lengths = nullptr; return 0;
    }
}

// The result is only reduced by the cycle, so for kDot it can be anything below 24 rather than
// below 6; users of the phase take the modulo of their own period again. A user pattern must have
// a total above zero, since it is the divisor here.
int gdiAdvanceDashPhase(const GdiPen &pen, int phase, int64_t pixels)
{
    // Every stock thin pattern's period divides 24, so the phase can be
    // kept small however long the path grows.
    int64_t cycle = 24;
    if (pen.style == PS_USERSTYLE) {
        cycle = 0;
        for (int i = 0; i < pen.user_count; i++) cycle += pen.user_lengths[i];
    }
    // Both terms are reduced before the addition, so a very long path cannot overflow it. With
    // phase 20 and 10 more pixels on a stock pen the result is 30 % 24 = 6. A negative sum keeps
    // its sign under %, so it is lifted by one cycle.
    int64_t advanced = (phase % cycle + pixels % cycle) % cycle;
    return static_cast<int>(advanced < 0 ? advanced + cycle : advanced);
}

bool gdiMaskInit(GdiMask *mask, const GdiTarget &target, const RECT &area, bool sparse)
{
    RECT box = {std::max(target.bounds.left, area.left), std::max(target.bounds.top, area.top),
                std::min(target.bounds.right, area.right), std::min(target.bounds.bottom, area.bottom)};
    // Both stores are emptied, which lets a mask be reused and keeps the unused store empty. The
    // apply functions take two empty stores to mean that there is nothing to draw.
    mask->sparse = sparse;
    mask->bytes.clear();
    mask->points.clear();
    if (rectEmpty(box)) {
        // With an empty box, gdiMaskSet and gdiMaskGet refuse every coordinate, so a mask whose
        // initialisation returned false can still be passed to them.
        mask->box = {0, 0, 0, 0};
        mask->stride = 0;
        return false;
    }
    mask->box = box;
    // Cairo demands its own row alignment, so a row can be longer than the box is wide. Rows must
    // be addressed through the stride, not the width.
    mask->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, box.right - box.left);
    if (!sparse) mask->bytes.assign(static_cast<size_t>(mask->stride) * (box.bottom - box.top), 0);
    return true;
}

void gdiMaskSet(GdiMask *mask, int64_t x, int64_t y) { maskSet(mask, x, y); }

namespace {

// For dense masks only. The pointer is valid until the byte vector is reassigned, and is null for
// a pixel outside the box.
uint8_t *denseByte(GdiMask *mask, int x, int y)
{
    if (x < mask->box.left || x >= mask->box.right || y < mask->box.top || y >= mask->box.bottom)
        return nullptr;
    return &mask->bytes[static_cast<size_t>(y - mask->box.top) * mask->stride + (x - mask->box.left)];
}

bool pointLess(const GdiMaskPoint &a, const GdiMaskPoint &b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// Strictly ascending: sorted and without repeats. A line walked in drawing
// order mostly is already.
bool isNormalised(const std::vector<GdiMaskPoint> &points)
{
    // Equal neighbours are not less than each other, so a repeated point also makes the list count
    // as not normalised.
    auto not_ascending = [](const GdiMaskPoint &a, const GdiMaskPoint &b) { return !pointLess(a, b); };
    return std::adjacent_find(points.begin(), points.end(), not_ascending) == points.end();
}

// Sorted and without repeats, so that each pixel is applied once.
void normalisePoints(std::vector<GdiMaskPoint> *points)
{
    auto less = pointLess;
    auto equal = [](const GdiMaskPoint &a, const GdiMaskPoint &b) { return a.x == b.x && a.y == b.y; };
    // One linear pass here saves the sort for lists that are already in order.
    if (isNormalised(*points)) return;
    std::sort(points->begin(), points->end(), less);
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    points->erase(std::unique(points->begin(), points->end(), equal), points->end());
}

} // namespace

// Handles the four pairings of sparse and dense separately, so neither mask has to change its
// storage. A dense cut covers a pixel from 128 up, the same threshold as gdiMaskGet.
void gdiMaskSubtract(GdiMask *mask, const GdiMask &cut)
{
    if (cut.sparse) {
        if (mask->sparse) {
            // std::set_difference needs both lists in order and counts repeats: a point held twice
            // in the mask and once in the cut would survive once. Both lists are therefore
            // normalised, the cut through a copy because it is const.
            std::vector<GdiMaskPoint> removed = cut.points;
            normalisePoints(&removed);
            normalisePoints(&mask->points);
            std::vector<GdiMaskPoint> kept;
            auto less = [](const GdiMaskPoint &a, const GdiMaskPoint &b) {
                return a.y != b.y ? a.y < b.y : a.x < b.x;
            };
            std::set_difference(mask->points.begin(), mask->points.end(), removed.begin(), removed.end(),
                                std::back_inserter(kept), less);
            mask->points.swap(kept);
            return;
        }
        // The boxes may differ; denseByte returns null for a cut point outside this mask and the
        // point is passed over.
        for (const GdiMaskPoint &p : cut.points)
            if (uint8_t *byte = denseByte(mask, p.x, p.y)) *byte = 0;
        return;
    }
    if (mask->sparse) {
        // gdiMaskGet answers false outside the cut's box, so points there are kept.
        std::vector<GdiMaskPoint> kept;
        for (const GdiMaskPoint &p : mask->points)
            if (!gdiMaskGet(cut, p.x, p.y)) kept.push_back(p);
        mask->points.swap(kept);
        return;
    }
    // Only the common area can change, and each mask is indexed from its own box origin and stride
    // within it.
    RECT overlap = {std::max(mask->box.left, cut.box.left), std::max(mask->box.top, cut.box.top),
                    std::min(mask->box.right, cut.box.right), std::min(mask->box.bottom, cut.box.bottom)};
    for (int y = overlap.top; y < overlap.bottom; y++) {
        uint8_t *row = denseByte(mask, overlap.left, y);
        const uint8_t *cut_row =
            &cut.bytes[static_cast<size_t>(y - cut.box.top) * cut.stride + (overlap.left - cut.box.left)];
        for (int i = 0; i < overlap.right - overlap.left; i++)
            if (cut_row[i] >= 128) row[i] = 0;
    }
}

bool gdiMaskGet(const GdiMask &mask, int64_t x, int64_t y)
{
    if (x < mask.box.left || x >= mask.box.right || y < mask.box.top || y >= mask.box.bottom) return false;
    if (mask.sparse) {
        // A linear search, so a sparse lookup costs time in proportion to the number of points;
        // avoid it in per-pixel loops over sparse masks.
        for (const GdiMaskPoint &p : mask.points)
            if (p.x == x && p.y == y) return true;
        return false;
    }
    return mask.bytes[static_cast<size_t>(y - mask.box.top) * mask.stride + (x - mask.box.left)] >= 128;
}

// The surface draws straight into mask->bytes without copying. The mask must be dense and
// non-empty, and its byte vector must not be resized or freed while the context lives.
cairo_t *gdiMaskCairo(GdiMask *mask)
{
    int width = mask->box.right - mask->box.left;
    int height = mask->box.bottom - mask->box.top;
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(mask->bytes.data(), CAIRO_FORMAT_A8, width, height, mask->stride);
    cairo_t *cr = cairo_create(surface);
    cairo_surface_destroy(surface); // the context keeps its own reference
    // Moves the box corner to the first byte: with box.left at 100, surface column 103 lands in
    // mask column 3.
    cairo_translate(cr, -mask->box.left, -mask->box.top);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // An A8 surface keeps only alpha, so the opaque alpha matters here and the colour does not.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    return cr;
}

namespace {

// The pixels of a thin line inside `box` (major axis only: the minor
// coordinate is the caller's to check) in order of the major axis:
// plot(x, y, step), step counted from (x0, y0). Returns the length along
// the major axis.
template <typename Plot>
int64_t walkThinLine(const RECT &box, int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool include_last,
                     Plot plot)
{
    int64_t dx = x1 - x0;
    int64_t dy = y1 - y0;
    // A perfect diagonal counts as x-major, so the choice of axis is the same in both directions.
    bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t start_major = x_major ? x0 : y0;
    int64_t end_major = x_major ? x1 : y1;
    int64_t length = end_major > start_major ? end_major - start_major : start_major - end_major;
    // A single point is handled apart because the length is the divisor below.
    if (length == 0) {
        if (include_last) plot(x0, y0, int64_t(0));
        return 0;
    }
    // Walk from the end with the smaller major coordinate so that both
    // directions give the same pixels.
    bool forward = end_major > start_major;
    int64_t low_major = forward ? start_major : end_major;
    int64_t low_minor = forward ? (x_major ? y0 : x0) : (x_major ? y1 : x1);
    // Walking from the other end reverses the line, so the minor change has to be negated with it.
    int64_t minor_delta = forward ? (x_major ? dy : dx) : -(x_major ? dy : dx);
    int64_t box_low = x_major ? box.left : box.top;
    int64_t box_high = x_major ? box.right - 1 : box.bottom - 1;
    // The major range is clipped before the loop, so the work is bounded by the box and not by the
    // line's length.
    int64_t first = std::max(low_major, box_low);
    int64_t last = std::min(low_major + length, box_high);
    for (int64_t major = first; major <= last; major++) {
        int64_t step_from_low = major - low_major;
        // Steps are counted from the caller's start point even when the walk runs backwards; dash
        // patterns depend on this.
        int64_t step = forward ? step_from_low : length - step_from_low;
        if (step == length && !include_last) continue;
        // The product is formed in 128 bits because two large 64-bit factors could overflow. For
        // (0,0) to (4,2), the steps 0 to 4 give 0, 0.5, 1, 1.5 and 2, rounded to y = 0, 1, 1, 2,
        // 2.
        int64_t minor =
            minor_delta == 0
                ? low_minor
                : low_minor + divRoundHalfUp(static_cast<__int128>(step_from_low) * minor_delta, length);
        if (x_major)
            plot(major, minor, step);
        else
            plot(minor, major, step);
    }
    // The full length is returned even if the box cut part of the line, so that the dash phase
    // advances over undrawn pixels too.
    return length;
}

// The pixels walkThinLine gives, for a line that is neither straight nor
// a single point, with the minor coordinate stepped by integers instead of
// a division per pixel: q = floor((2 s d + L) / 2L) is kept with its
// remainder as s grows. plot(x, y, step) in order of the major axis, step
// counted from (x0, y0).
template <typename Plot>
void stepThinLine(const RECT &box, int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool include_last,
                  Plot plot)
{
    int64_t dx = x1 - x0;
    int64_t dy = y1 - y0;
    bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int64_t start_major = x_major ? x0 : y0;
    int64_t end_major = x_major ? x1 : y1;
    bool forward = end_major > start_major;
    int64_t length = forward ? end_major - start_major : start_major - end_major;
    int64_t low_major = forward ? start_major : end_major;
    int64_t low_minor = forward ? (x_major ? y0 : x0) : (x_major ? y1 : x1);
    int64_t minor_delta = forward ? (x_major ? dy : dx) : -(x_major ? dy : dx);
    int64_t first = std::max(low_major, static_cast<int64_t>(x_major ? box.left : box.top));
    int64_t last =
        std::min(low_major + length, static_cast<int64_t>(x_major ? box.right - 1 : box.bottom - 1));
    // The far end of the walk is the line's last point when walking
    // forward, its first when walking back.
    if (!include_last) {
        if (forward && last == low_major + length) last--;
        if (!forward && first == low_major) first++;
    }
    // Holds when the line misses the box along the major axis. The loop below tests for its end
    // only after plotting, so it needs at least one pixel.
    if (first > last) return;
    const int64_t denominator = 2 * length;
    int64_t step = first - low_major;
    // The first visible step is computed directly, which skips a clipped start without walking it.
    // The remainder belonging to it lies in [0, 2L).
    int64_t quotient = divRoundHalfUp(static_cast<__int128>(step) * minor_delta, length);
    int64_t remainder = static_cast<int64_t>(static_cast<__int128>(2) * step * minor_delta + length -
                                             static_cast<__int128>(quotient) * denominator);
    // 2 d = whole * 2L + part, part in [0, 2L).
    int64_t whole = (2 * minor_delta) / denominator;
    int64_t part = (2 * minor_delta) % denominator;
    // Turns the truncated division into a floor, so that the remainder only ever grows. For (0,0)
    // to (5,-2), 2d = -4 and 2L = 10 give whole 0, part -4, corrected to whole -1, part 6. From
    // remainder 5 the walk then yields y = 0, 0, -1, -1, -2, -2.
    if (part < 0) {
        part += denominator;
        whole -= 1;
    }
    for (int64_t major = first;; major++) {
        if (x_major)
            plot(major, low_minor + quotient, forward ? major - low_major : low_major + length - major);
        else
            plot(low_minor + quotient, major, forward ? major - low_major : low_major + length - major);
        if (major == last) break;
        quotient += whole;
        remainder += part;
        // Remainder and part are both below 2L, so their sum is below 4L and one subtraction is
        // enough.
        if (remainder >= denominator) {
            remainder -= denominator;
            quotient += 1;
        }
    }
}

} // namespace

// Adds one line to the masks and moves the shared phase on, so the segments of a path must be
// passed in drawing order. The walk is limited by on_mask's box alone, so gap_mask should cover
// the same area or its gaps there are not visited.
void gdiThinLine(const GdiThinStroke &stroke, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                 bool include_last)
{
    const RECT &box = stroke.on_mask->box;
    // The waveform's vertical solid lines are the hot case: no dash
    // pattern, room for the points made once.
    const int *pattern = nullptr;
    bool solid = gdiDashPattern(*stroke.pen, &pattern) == 0;
    if (solid && stroke.on_mask->sparse) {
        int64_t major = std::max({x1 - x0, x0 - x1, y1 - y0, y0 - y1});
        int64_t room = std::max(box.right - box.left, box.bottom - box.top);
        stroke.on_mask->points.reserve(stroke.on_mask->points.size() + size_t(std::min(major + 1, room)));
    }
    // The phase grows by the number of path pixels, one more when the last point is included. When
    // it is left out, the next segment starts on that shared point and takes its place in the
    // pattern.
    int64_t length = walkThinLine(box, x0, y0, x1, y1, include_last, [&](int64_t x, int64_t y, int64_t step) {
        if (solid)
            maskSet(stroke.on_mask, x, y);
        else
            markStep(stroke, x, y, step);
    });
    *stroke.phase = gdiAdvanceDashPhase(*stroke.pen, *stroke.phase, length + (include_last ? 1 : 0));
}

uint32_t gdiRop2(int rop2, uint32_t d, uint32_t p) { return rop2Of(rop2, d, p); }

namespace {

// No raster function here branches on this flag; it has an effect only where a caller asks
// gdiFastPathsEnabled and chooses its path by the answer.
bool g_fast_paths = true;

} // namespace

void gdiSetFastPaths(bool enabled) { g_fast_paths = enabled; }

bool gdiFastPathsEnabled(void) { return g_fast_paths; }

bool gdiTargetClipContains(const GdiTarget &target, int64_t x, int64_t y)
{
    return clipContains(target, x, y);
}

namespace {

// Calls visit(pixel, coverage) once for each covered pixel of the mask
// inside the target's clip (the clip rectangles are disjoint).
template <typename Visit> void forEachCovered(const GdiTarget &target, const GdiMask &mask, Visit visit)
{
    if (mask.sparse) {
        // Points in order already (a line's) are visited in place.
        std::vector<GdiMaskPoint> copy;
        const std::vector<GdiMaskPoint> *points = &mask.points;
        // The mask is const, so an unordered or repeating list is normalised in a copy.
        if (!isNormalised(mask.points)) {
            copy = mask.points;
            normalisePoints(&copy);
            points = &copy;
        }
        for (const GdiMaskPoint &p : *points)
            if (clipContains(target, p.x, p.y))
                visit(target.pixels + static_cast<size_t>(p.y) * target.stride + p.x, 255);
        return;
    }
    RECT whole = mask.box;
    int rect_count = target.clip_rects == nullptr ? 1 : target.clip_count;
    for (int i = 0; i < rect_count; i++) {
        RECT clip = target.clip_rects == nullptr ? target.bounds : target.clip_rects[i];
        // The clip rectangles are not cut to the target's bounds here. That rests on the mask's
        // box, which gdiMaskInit has already limited to them, so a mask must be applied to the
        // target it was made for.
        RECT area = {std::max(whole.left, clip.left), std::max(whole.top, clip.top),
                     std::min(whole.right, clip.right), std::min(whole.bottom, clip.bottom)};
        for (int y = area.top; y < area.bottom; y++) {
            const uint8_t *row = mask.bytes.data() + static_cast<size_t>(y - whole.top) * mask.stride;
            uint32_t *pixels = target.pixels + static_cast<size_t>(y) * target.stride;
            for (int x = area.left; x < area.right; x++)
                if (row[x - whole.left] != 0) visit(pixels + x, row[x - whole.left]);
        }
    }
}

template <int Rop2> void applyRop(const GdiTarget &target, const GdiMask &mask, uint32_t pen)
{
    forEachCovered(target, mask, [pen](uint32_t *pixel, uint8_t coverage) {
        // A raster operation cannot be applied in part, so coverage from 128 up counts as full and
        // anything less as none.
        if (coverage >= 128) *pixel = rop2Of(Rop2, *pixel & 0xFFFFFFu, pen);
    });
}

// Expands to one comparison per operation, so the code is chosen once per mask and not per pixel.
// The sequence starts at 0 and the R2 codes at 1, hence the + 1. A code outside the range matches
// nothing and draws nothing, so callers replace it first.
template <int... Rops>
void applyRopOf(int rop2, const GdiTarget &target, const GdiMask &mask, uint32_t pen,
                std::integer_sequence<int, Rops...>)
{
    ((rop2 == Rops + 1 ? applyRop<Rops + 1>(target, mask, pen) : void()), ...);
}

template <int Rop2>
void applyRopToRect(const GdiTarget &target, int64_t left, int64_t top, int64_t right, int64_t bottom,
                    uint32_t pen)
{
    int rect_count = target.clip_rects == nullptr ? 1 : target.clip_count;
    for (int i = 0; i < rect_count; i++) {
        RECT clip = target.clip_rects == nullptr ? target.bounds : target.clip_rects[i];
        // Everything is clipped in 64 bits before it becomes a pointer offset, so the rectangle
        // may reach far outside the surface.
        int64_t from = std::max<int64_t>({left, clip.left, target.bounds.left});
        int64_t to = std::min<int64_t>({right, clip.right, target.bounds.right});
        int64_t first = std::max<int64_t>({top, clip.top, target.bounds.top});
        int64_t last = std::min<int64_t>({bottom, clip.bottom, target.bounds.bottom});
        // An empty column range must not reach std::fill, which needs its start at or before its
        // end. An empty row range simply runs no loop.
        if (to <= from) continue;
        if constexpr (Rop2 == R2_COPYPEN) {
            // A column one pixel wide (a waveform's vertical line) goes down
            // the rows without a fill call for each.
            if (to - from == 1) {
                uint32_t *pixel = target.pixels + first * target.stride + from;
                for (int64_t y = first; y < last; y++, pixel += target.stride) *pixel = pen & 0xFFFFFFu;
                continue;
            }
        }
        for (int64_t y = first; y < last; y++) {
            uint32_t *row = target.pixels + y * target.stride;
            if constexpr (Rop2 == R2_COPYPEN)
                std::fill(row + from, row + to, pen & 0xFFFFFFu);
            else
                for (int64_t x = from; x < to; x++) row[x] = rop2Of(Rop2, row[x] & 0xFFFFFFu, pen);
        }
    }
}

template <int... Rops>
void applyRopToRectOf(int rop2, const GdiTarget &target, int64_t left, int64_t top, int64_t right,
                      int64_t bottom, uint32_t pen, std::integer_sequence<int, Rops...>)
{
    ((rop2 == Rops + 1 ? applyRopToRect<Rops + 1>(target, left, top, right, bottom, pen) : void()), ...);
}

// The rows or columns of an axis-aligned thin line: a rectangle one pixel
// wide, the end point left out unless include_last.
void copyStraightThinLine(const GdiTarget &target, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                          bool include_last, uint32_t pixel)
{
    int64_t left = std::min(x0, x1), top = std::min(y0, y1);
    int64_t right = std::max(x0, x1) + 1, bottom = std::max(y0, y1) + 1;
    // The end point can lie on either side of the rectangle. From (5,2) to (5,6) the rows are 2 to
    // 5; from (5,6) to (5,2) they are 3 to 6. The axis on which both ends agree keeps its one
    // pixel width.
    if (!include_last) {
        if (x1 < x0) left = x1 + 1;
        if (x1 > x0) right = x1;
        if (y1 < y0) top = y1 + 1;
        if (y1 > y0) bottom = y1;
    }
    applyRopToRect<R2_COPYPEN>(target, left, top, right, bottom, pixel);
}

} // namespace

void gdiCopyThinLine(const GdiTarget &target, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                     bool include_last, uint32_t pixel)
{
    // True when exactly one axis is constant. A single point makes both comparisons true and goes
    // on to the next case.
    if ((x0 == x1) != (y0 == y1)) {
        copyStraightThinLine(target, x0, y0, x1, y1, include_last, pixel);
        return;
    }
    pixel &= 0xFFFFFFu;
    // Only a single point can still have equal x here. stepThinLine must not get it, because it
    // divides by the line's length.
    if (x0 == x1) {
        if (include_last && clipContains(target, x0, y0))
            target.pixels[static_cast<size_t>(y0) * target.stride + x0] = pixel;
        return;
    }
    uint32_t *pixels = target.pixels;
    const size_t stride = static_cast<size_t>(target.stride);
    const RECT &b = target.bounds;
    if (target.clip_rects == nullptr) {
        // The walk has already limited the major coordinate to the bounds; the test is needed for
        // the minor one, which can leave them at any step.
        stepThinLine(b, x0, y0, x1, y1, include_last, [&](int64_t x, int64_t y, int64_t) {
            if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
                pixels[static_cast<size_t>(y) * stride + x] = pixel;
        });
        return;
    }
    stepThinLine(b, x0, y0, x1, y1, include_last, [&](int64_t x, int64_t y, int64_t) {
        if (clipContains(target, x, y)) pixels[static_cast<size_t>(y) * stride + x] = pixel;
    });
}

// Draws in one pass without masks. The phase comes in by value, so the caller has to advance its
// own with gdiAdvanceDashPhase afterwards.
bool gdiCopyDashedThinLine(const GdiTarget &target, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                           const GdiPen &pen, int phase, uint32_t pixel, const uint32_t *gap_pixel)
{
    const int *lengths = nullptr;
    int count = gdiDashPattern(pen, &lengths);
    constexpr int kMaxPeriod = 64;
    bool on[kMaxPeriod];
    int period = 0;
    for (int i = 0; i < count; i++) {
        // Checked before the table is filled, so the writes stay inside it, and before any pixel
        // is drawn, so the caller can fall back to another path. kDashDot fills entries 0 to 8 as
        // dash, 9 to 14 as gap, 15 to 17 as dash and 18 to 23 as gap.
        if (lengths[i] < 0 || period + lengths[i] > kMaxPeriod) return false;
        for (int k = 0; k < lengths[i]; k++) on[period + k] = i % 2 == 0;
        period += lengths[i];
    }
    // A solid pen ends here too, since its pattern has no lengths; this also keeps zero out of the
    // modulo below.
    if (period == 0) return false;
    pixel &= 0xFFFFFFu;
    uint32_t gap = gap_pixel != nullptr ? *gap_pixel & 0xFFFFFFu : 0;
    // A single point or a straight line walks as a slanted one does.
    auto plot = [&](int64_t x, int64_t y, int64_t step) {
        // The sum is used as an index, so the phase must not be negative; gdiAdvanceDashPhase
        // keeps it so.
        bool dash = on[(phase + step) % period];
        if ((dash || gap_pixel != nullptr) && clipContains(target, x, y))
            target.pixels[static_cast<size_t>(y) * target.stride + x] = dash ? pixel : gap;
    };
    // The last point is left out and here it is the only one, so drawing nothing is the complete
    // result.
    if (x0 == x1 && y0 == y1) return true;
    if (x0 == x1 || y0 == y1) {
        // The minor coordinate is constant on a straight line, so walkThinLine does no division
        // for it.
        walkThinLine(target.bounds, x0, y0, x1, y1, false, plot);
        return true;
    }
    stepThinLine(target.bounds, x0, y0, x1, y1, false, plot);
    return true;
}

void gdiApplyRect(const GdiTarget &target, int64_t left, int64_t top, int64_t right, int64_t bottom,
                  COLORREF color, int rop2)
{
    if (right <= left || bottom <= top) return;
    // Unknown codes act as a plain copy, as in rop2Of. Without this the dispatcher would match no
    // operation and draw nothing.
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    uint32_t pen = gdiPixelFromColorref(color);
    applyRopToRectOf(rop2, target, left, top, right, bottom, pen,
                     std::make_integer_sequence<int, R2_WHITE>());
    gdiTargetDirty(target);
}

void gdiApplyMask(const GdiTarget &target, const GdiMask &mask, COLORREF color, int rop2)
{
    // A mask that failed to initialise, or a sparse one that received no points, leaves the
    // surface unmarked as well as unchanged.
    if (mask.bytes.empty() && mask.points.empty()) return;
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) rop2 = R2_COPYPEN;
    // Bitwise operations give the same bits in either channel order.
    uint32_t pen = gdiPixelFromColorref(color);
    applyRopOf(rop2, target, mask, pen, std::make_integer_sequence<int, R2_WHITE>());
    gdiTargetDirty(target);
}

void gdiApplyBrush(const GdiTarget &target, const GdiMask &mask, const GdiBrush &brush,
                   const GdiBrushContext &context, int rop2)
{
    // A plain brush has one colour for all pixels, so the mask path with its operation fixed at
    // compile time serves it without a brush lookup per pixel.
    if (gdiBrushIsPlain(brush)) {
        gdiApplyMask(target, mask, gdiBrushColor(brush), rop2);
        return;
    }
    if (mask.bytes.empty() && mask.points.empty()) return;
    forEachCovered(target, mask, [&](uint32_t *pixel, uint8_t coverage) {
        // The visitor gets only a pointer, so the coordinates are recovered from it: with a stride
        // of 100, offset 250 is x = 50, y = 2. Where gdiBrushPixel returns false the surface pixel
        // stays as it is.
        int64_t offset = pixel - target.pixels;
        uint32_t color = 0;
        if (coverage >= 128 &&
            gdiBrushPixel(brush, context, offset % target.stride, offset / target.stride, &color))
            *pixel = gdiRop2(rop2, *pixel & 0xFFFFFFu, color);
    });
    gdiTargetDirty(target);
}

GdiBrushContext gdiDcBrushContext(const GdiDc *dc, const GdiTarget &target)
{
    // The background colour and mode are read from the DC at this moment, so build the context
    // again after either of them changes.
    return {.origin_x = target.origin_x,
            .origin_y = target.origin_y,
            .bk_color = dc->state.bk_color,
            .opaque = dc->state.bk_mode == OPAQUE};
}

void gdiBlendMask(const GdiTarget &target, const GdiMask &mask, COLORREF color)
{
    if (mask.bytes.empty() && mask.points.empty()) return;
    uint32_t pen = gdiPixelFromColorref(color);
    forEachCovered(target, mask, [&](uint32_t *pixel, uint8_t coverage) {
        uint32_t result = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            uint32_t d = (*pixel >> shift) & 0xFFu;
            uint32_t s = (pen >> shift) & 0xFFu;
            // Adding 127 rounds the weighted mean to the nearest value: s = 200, d = 100 and
            // coverage 128 give 38427 / 255 = 150. Coverage 255 gives exactly s. The result never
            // exceeds 255, so no channel spills into the next.
            uint32_t mixed = (s * coverage + d * (255u - coverage) + 127u) / 255u;
            result |= mixed << shift;
        }
        *pixel = result;
    });
    gdiTargetDirty(target);
}

// Cairo has to be told when pixels were written directly, or later cairo drawing may work from
// stale contents. Call it after the writes, once per batch being enough.
void gdiTargetDirty(const GdiTarget &target) { cairo_surface_mark_dirty(nativeSurfaceCairo(target.surface)); }
