// Block transfers: BitBlt, StretchBlt (nearest pixel) and PatBlt, with
// the ternary raster operations as bitwise functions of pattern, source
// and destination.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "native/gdi/draw.h"
#include "native/gdi/raster.h"

namespace {

constexpr uint32_t kPattern = 0xF0;
constexpr uint32_t kSource = 0xCC;

uint32_t ropCode(DWORD rop) { return (rop >> 16) & 0xFFu; }

bool ropUses(DWORD rop, uint32_t operand)
{
    // An operand matters when flipping it changes some entry of the table.
    uint32_t code = ropCode(rop);
    int shift = operand == kPattern ? 4 : operand == kSource ? 2 : 1;
    uint32_t low = operand == kPattern ? 0x0F : operand == kSource ? 0x33 : 0x55;
    return ((code >> shift) & low) != (code & low);
}

uint32_t applyRop3(uint32_t code, uint32_t p, uint32_t s, uint32_t d)
{
    if (code == kSource) return s;
    uint32_t result = 0;
    for (int k = 0; k < 8; k++) {
        if (((code >> k) & 1u) == 0) continue;
        result |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return result & 0xFFFFFFu;
}

struct Span {
    int64_t start;  // first destination pixel (surface)
    int64_t count;  // pixels
    int64_t source; // first source pixel (surface)
    int64_t source_count;
    bool mirrored;
};

// Normalises a possibly negative extent pair into a span.
Span makeSpan(int64_t dest, int64_t dest_extent, int64_t source, int64_t source_extent)
{
    bool mirrored = false;
    if (dest_extent < 0) {
        dest += dest_extent;
        dest_extent = -dest_extent;
        mirrored = !mirrored;
    }
    if (source_extent < 0) {
        source += source_extent;
        source_extent = -source_extent;
        mirrored = !mirrored;
    }
    return {dest, dest_extent, source, source_extent, mirrored};
}

// Source coordinate for destination offset i (nearest pixel, by centres).
int64_t sourceAt(const Span &span, int64_t i)
{
    int64_t j = ((2 * i + 1) * span.source_count) / (2 * span.count);
    return span.source + (span.mirrored ? span.source_count - 1 - j : j);
}

// The colour of picture pixel (x, y) as 0x00RRGGBB; false outside the
// rows present.
bool readPixel(const GdiImage &image, int64_t x, int64_t y, uint32_t *pixel)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return false;
    int64_t row = image.first_row + image.row_step * y;
    if (row < 0 || row >= image.memory_rows) return false;
    const uint8_t *p = image.bits + row * image.row_bytes + x * image.bytes_per_pixel;
    *pixel =
        static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    return true;
}

// A source pixel read ahead: its colour and whether the image has it.
struct SourcePixel {
    uint32_t color;
    bool valid;
};

// A copy pixel for pixel: no scaling, no mirroring, the source's own
// colours, from 32-bit pixels that do not share memory with the target.
bool isStraightCopy(const GdiTarget &target, const GdiImage *source, DWORD rop, const Span &columns,
                    const Span &rows)
{
    if (source == nullptr || ropCode(rop) != kSource || source->bytes_per_pixel != 4) return false;
    if (std::endian::native != std::endian::little) return false;
    if (columns.mirrored || rows.mirrored || columns.count != columns.source_count ||
        rows.count != rows.source_count)
        return false;
    auto source_begin = reinterpret_cast<uintptr_t>(source->bits);
    auto source_end = source_begin + static_cast<uintptr_t>(source->memory_rows * source->row_bytes);
    auto target_begin = reinterpret_cast<uintptr_t>(target.pixels);
    auto target_end = target_begin + static_cast<uintptr_t>(target.height) * target.stride * 4;
    return source_end <= target_begin || target_end <= source_begin;
}

// The straight copy of the destination area [left, right) x [top, bottom)
// clipped by rectangles: the rows of the source that the picture holds,
// each pixel's top byte cleared as the general path clears it.
void copyStraight(const GdiTarget &target, const GdiImage &source, const Span &columns, const Span &rows,
                  int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // Destination columns whose source column lies inside the picture.
    int64_t shift = columns.source - columns.start;
    left = std::max(left, -shift);
    right = std::min(right, source.width - shift);
    int rect_count = target.clip_rects == nullptr ? 1 : target.clip_count;
    for (int i = 0; i < rect_count; i++) {
        RECT clip = target.clip_rects == nullptr ? target.bounds : target.clip_rects[i];
        int64_t from = std::max<int64_t>(left, clip.left), to = std::min<int64_t>(right, clip.right);
        int64_t first = std::max<int64_t>(top, clip.top), last = std::min<int64_t>(bottom, clip.bottom);
        if (to <= from) continue;
        for (int64_t dy = first; dy < last; dy++) {
            int64_t sy = rows.source + (dy - rows.start);
            int64_t memory_row = source.first_row + source.row_step * sy;
            if (sy < 0 || sy >= source.height || memory_row < 0 || memory_row >= source.memory_rows) continue;
            const uint8_t *in = source.bits + memory_row * source.row_bytes + (from + shift) * 4;
            uint32_t *out = target.pixels + dy * target.stride + from;
            for (int64_t n = 0; n < to - from; n++) {
                uint32_t pixel;
                memcpy(&pixel, in + n * 4, sizeof(pixel));
                out[n] = pixel & 0xFFFFFFu;
            }
        }
    }
}

} // namespace

bool gdiDcImage(GdiDc *dc, GdiImage *image)
{
    GdiTarget target;
    if (!gdiDcTarget(dc, &target)) return false;
    *image = {.bits = reinterpret_cast<const uint8_t *>(target.pixels),
              .row_bytes = static_cast<int64_t>(target.stride) * 4,
              .bytes_per_pixel = 4,
              .width = target.width,
              .height = target.height,
              .first_row = 0,
              .row_step = 1,
              .memory_rows = target.height};
    return true;
}

bool gdiRopUsesSource(DWORD rop) { return ropUses(rop, kSource); }

BOOL gdiRasterTransfer(GdiDc *dest, int x, int y, int width, int height, const GdiImage *source, int source_x,
                       int source_y, int source_width, int source_height, DWORD rop)
{
    GdiTarget target;
    if (!gdiDcTarget(dest, &target)) return FALSE;
    if (width == 0 || height == 0 || source_width == 0 || source_height == 0) return TRUE;
    Span columns = makeSpan(static_cast<int64_t>(x) + target.origin_x, width, source_x, source_width);
    Span rows = makeSpan(static_cast<int64_t>(y) + target.origin_y, height, source_y, source_height);
    int64_t left = std::max<int64_t>(columns.start, target.bounds.left);
    int64_t right = std::min<int64_t>(columns.start + columns.count, target.bounds.right);
    int64_t top = std::max<int64_t>(rows.start, target.bounds.top);
    int64_t bottom = std::min<int64_t>(rows.start + rows.count, target.bounds.bottom);
    if (right <= left || bottom <= top) return TRUE;
    if (gdiFastPathsEnabled() && isStraightCopy(target, source, rop, columns, rows)) {
        copyStraight(target, *source, columns, rows, left, top, right, bottom);
        gdiTargetDirty(target);
        return TRUE;
    }
    const GdiBrush &brush = dest->state.brush->brush;
    uint32_t code = ropCode(rop);
    bool uses_pattern = ropUses(rop, kPattern);
    bool plain_pattern = !uses_pattern || brush.style == BS_NULL || gdiBrushIsPlain(brush);
    uint32_t pattern = brush.style == BS_NULL ? 0 : gdiPixelFromColorref(gdiBrushColor(brush));
    // A blit paints a hatch's gaps in the background colour whatever the mode.
    GdiBrushContext context = gdiDcBrushContext(dest, target);
    context.opaque = true;
    int64_t span_width = right - left;
    std::vector<int64_t> source_columns(static_cast<size_t>(span_width));
    for (int64_t dx = left; dx < right; dx++)
        source_columns[static_cast<size_t>(dx - left)] = sourceAt(columns, dx - columns.start);
    // Read every source pixel first: source and destination may share a
    // surface. The buffer is kept between blits: a fresh one for every
    // copy of a canvas cost more than the copy itself.
    static thread_local std::vector<SourcePixel> pixels;
    if (source != nullptr) {
        pixels.resize(static_cast<size_t>(span_width * (bottom - top)));
        SourcePixel *out = pixels.data();
        for (int64_t dy = top; dy < bottom; dy++) {
            int64_t sy = sourceAt(rows, dy - rows.start);
            for (int64_t sx : source_columns) {
                out->valid = readPixel(*source, sx, sy, &out->color);
                out++;
            }
        }
    }
    // The clip rectangles are disjoint: each pixel is met once.
    int rect_count = target.clip_rects == nullptr ? 1 : target.clip_count;
    for (int i = 0; i < rect_count; i++) {
        RECT clip = target.clip_rects == nullptr ? target.bounds : target.clip_rects[i];
        int64_t clip_left = std::max<int64_t>(left, clip.left),
                clip_right = std::min<int64_t>(right, clip.right);
        int64_t clip_top = std::max<int64_t>(top, clip.top),
                clip_bottom = std::min<int64_t>(bottom, clip.bottom);
        for (int64_t dy = clip_top; dy < clip_bottom; dy++) {
            uint32_t *row = target.pixels + dy * target.stride;
            const SourcePixel *in =
                source == nullptr ? nullptr : &pixels[static_cast<size_t>((dy - top) * span_width)];
            for (int64_t dx = clip_left; dx < clip_right; dx++) {
                const SourcePixel *s = in == nullptr ? nullptr : in + (dx - left);
                if (s != nullptr && !s->valid) continue;
                uint32_t *pixel = row + dx;
                if (!plain_pattern) gdiBrushPixel(brush, context, dx, dy, &pattern);
                *pixel = applyRop3(code, pattern, s == nullptr ? 0 : s->color, *pixel & 0xFFFFFFu);
            }
        }
    }
    gdiTargetDirty(target);
    return TRUE;
}
