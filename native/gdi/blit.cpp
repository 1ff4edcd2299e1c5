// Block transfers: BitBlt, StretchBlt (nearest pixel) and PatBlt, with
// the ternary raster operations as bitwise functions of pattern, source
// and destination.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "native/gdi/draw.h"
#include "native/gdi/raster.h"

namespace {

constexpr uint32_t kPattern = 0xF0;
constexpr uint32_t kSource = 0xCC;

uint32_t ropCode(DWORD rop)
{
    return (rop >> 16) & 0xFFu;
}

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
    if (code == kSource)
        return s;
    uint32_t result = 0;
    for (int k = 0; k < 8; k++) {
        if (((code >> k) & 1u) == 0)
            continue;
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

} // namespace

bool gdiRopUsesSource(DWORD rop)
{
    return ropUses(rop, kSource);
}

BOOL gdiRasterTransfer(GdiDc *dest, int x, int y, int width, int height, GdiDc *source_dc,
                       int source_x, int source_y, int source_width, int source_height, DWORD rop)
{
    GdiTarget target;
    if (!gdiDcTarget(dest, &target))
        return FALSE;
    bool uses_source = source_dc != nullptr;
    GdiTarget source = {};
    if (uses_source && !gdiDcTarget(source_dc, &source))
        return FALSE;
    if (width == 0 || height == 0 || source_width == 0 || source_height == 0)
        return TRUE;
    Span columns = makeSpan(static_cast<int64_t>(x) + target.origin_x, width,
                            static_cast<int64_t>(source_x) + source.origin_x, source_width);
    Span rows = makeSpan(static_cast<int64_t>(y) + target.origin_y, height,
                         static_cast<int64_t>(source_y) + source.origin_y, source_height);
    int64_t left = std::max<int64_t>(columns.start, target.bounds.left);
    int64_t right = std::min<int64_t>(columns.start + columns.count, target.bounds.right);
    int64_t top = std::max<int64_t>(rows.start, target.bounds.top);
    int64_t bottom = std::min<int64_t>(rows.start + rows.count, target.bounds.bottom);
    if (right <= left || bottom <= top)
        return TRUE;
    const GdiBrush &brush = dest->state.brush->brush;
    uint32_t pattern = brush.style == BS_NULL ? 0 : gdiPixelFromColorref(brush.color);
    uint32_t code = ropCode(rop);
    // Read every source pixel first: source and destination may share a surface.
    int64_t span_width = right - left;
    std::vector<uint32_t> pixels(static_cast<size_t>(span_width * (bottom - top)));
    std::vector<uint8_t> valid(pixels.size(), 1);
    for (int64_t dy = top; dy < bottom; dy++) {
        for (int64_t dx = left; dx < right; dx++) {
            size_t at = static_cast<size_t>((dy - top) * span_width + (dx - left));
            if (!uses_source)
                continue;
            int64_t sx = sourceAt(columns, dx - columns.start);
            int64_t sy = sourceAt(rows, dy - rows.start);
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height)
                valid[at] = 0;
            else
                pixels[at] = source.pixels[sy * source.stride + sx] & 0xFFFFFFu;
        }
    }
    for (int64_t dy = top; dy < bottom; dy++) {
        for (int64_t dx = left; dx < right; dx++) {
            size_t at = static_cast<size_t>((dy - top) * span_width + (dx - left));
            if (!valid[at] || !gdiTargetClipContains(target, dx, dy))
                continue;
            uint32_t *pixel = target.pixels + dy * target.stride + dx;
            *pixel = applyRop3(code, pattern, pixels[at], *pixel & 0xFFFFFFu);
        }
    }
    gdiTargetDirty(target);
    return TRUE;
}
