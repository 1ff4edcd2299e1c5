// Device-independent bitmaps: SetDIBitsToDevice, StretchDIBits, GetDIBits
// and SetDIBits for 24- and 32-bit pixels in either row order.
//
// A 32-bit DIB row has the memory layout of a surface row (blue, green,
// red, unused), so the transfers read DIB rows in place.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "native/gdi/draw.h"
#include "native/gdi/raster.h"
#include "native/gdi/recorder.h"

namespace {

// A validated DIB header.
struct DibLayout {
    int width;
    int height; // rows of the picture
    bool bottom_up;
    int bytes_per_pixel;
    // Includes the padding at the end of a row, so this, and not width * bytes_per_pixel, is the
    // step from one row to the next.
    int64_t row_bytes;
};

// Widths and heights beyond this are refused (as surfaces are).
constexpr int64_t kMaxSide = 32767;

bool layoutOf(const BITMAPINFO *info, UINT usage, DibLayout *layout)
{
    if (info == nullptr || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER &h = info->bmiHeader;
    // A longer header passes too, because only the fields of BITMAPINFOHEADER at its start are
    // read.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB ||
        (h.biBitCount != 24 && h.biBitCount != 32))
        return false;
    // Negated in 64 bits, since the lowest 32-bit height has no positive 32-bit counterpart.
    int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biWidth <= 0 || h.biWidth > kMaxSide || height == 0 || height > kMaxSide) return false;
    layout->width = h.biWidth;
    layout->height = static_cast<int>(height);
    layout->bottom_up = h.biHeight > 0;
    layout->bytes_per_pixel = h.biBitCount / 8;
    // Rounds the row up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
    // 4 units, so 16 bytes hold 15 bytes of pixels.
    layout->row_bytes = (static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    return true;
}

// The image of scan lines start .. start + lines - 1 of the DIB (scan line
// 0 is the first row in memory); false when the band is empty.
bool bandImage(const DibLayout &layout, const void *bits, UINT start, UINT lines, GdiImage *image)
{
    if (bits == nullptr || lines == 0 || start >= static_cast<UINT>(layout.height)) return false;
    int64_t present = std::min<int64_t>(lines, static_cast<int64_t>(layout.height) - start);
    // Picture row r is scan line height - 1 - r bottom-up, r top-down.
    int64_t first_scan = layout.bottom_up ? layout.height - 1 : 0;
    *image = {.bits = static_cast<const uint8_t *>(bits),
              .row_bytes = layout.row_bytes,
              .bytes_per_pixel = layout.bytes_per_pixel,
              .width = layout.width,
              .height = layout.height,
              .first_row = first_scan - static_cast<int64_t>(start),
              .row_step = layout.bottom_up ? -1 : 1,
              .memory_rows = present};
    return true;
}

// The picture row of a source rectangle's top whose (x, y) corner is the
// lower-left one counted from the bottom in a bottom-up DIB.
int64_t pictureTop(const DibLayout &layout, int64_t source_y, int64_t source_height)
{
    // Bottom-up with height 10, a rectangle 3 high at source_y 2 has its top at 10 - 2 - 3 = 5 and
    // covers picture rows 5 to 7.
    return layout.bottom_up ? layout.height - source_y - source_height : source_y;
}

int saturate(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The surface of a bitmap handle, for the bitmap functions.
NativeSurface *bitmapSurface(HDC dc, HBITMAP bitmap)
{
    // The DC only has to be live; none of its state takes part in the copy.
    if (gdiDcFromHandle(dc) == nullptr) return nullptr;
    GdiObject *object = gdiHandleLookup(bitmap, GDI_KIND_BITMAP);
    return object == nullptr ? nullptr : object->bitmap.surface;
}

// Memory row of picture row r in a DIB band of `lines` scan lines from `start`;
// -1 when the band does not hold it.
int64_t bandRow(const DibLayout &layout, UINT start, UINT lines, int64_t r)
{
    int64_t scan = layout.bottom_up ? layout.height - 1 - r : r;
    int64_t row = scan - start;
    return row >= 0 && row < static_cast<int64_t>(lines) && scan < layout.height ? row : -1;
}

} // namespace

int SetDIBitsToDevice(HDC handle, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start, UINT lines, const void *bits, const BITMAPINFO *info, UINT usage)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    DibLayout layout;
    GdiImage image;
    // The sizes are compared while still unsigned, so a negative number passed as a DWORD is huge
    // and fails here, before the casts to int.
    if (dc == nullptr || !layoutOf(info, usage, &layout) || width > kMaxSide || height > kMaxSide ||
        !bandImage(layout, bits, start, lines, &image))
        return 0;
    int w = static_cast<int>(width), h = static_cast<int>(height);
    int top = saturate(pictureTop(layout, source_y, h));
    // A recording DC gets the image in logical units instead of drawing it. An empty rectangle
    // records nothing but still reports the band's rows.
    if (dc->recorder != nullptr)
        return w <= 0 || h <= 0 ||
                       dc->recorder->image(dc, {x, y, x + w, y + h}, &image, source_x, top, w, h, SRCCOPY)
                   ? static_cast<int>(image.memory_rows)
                   : 0;
    // Only the corner goes through the mapping. Width and height stay device pixels, equal to the
    // source size, so this path does not scale.
    POINT to = gdiToDevice(dc, {x, y});
    if (w > 0 && h > 0 &&
        !dc->kind->draw->transfer(dc, to.x, to.y, w, h, &image, source_x, top, w, h, SRCCOPY))
        return 0;
    // The result counts the scan lines present in the band, however few of them the rectangle
    // touched.
    return static_cast<int>(image.memory_rows);
}

int StretchDIBits(HDC handle, int x, int y, int width, int height, int source_x, int source_y,
                  int source_width, int source_height, const void *bits, const BITMAPINFO *info, UINT usage,
                  DWORD rop)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    DibLayout layout;
    GdiImage image;
    if (dc == nullptr || !layoutOf(info, usage, &layout)) return 0;
    bool with_source = gdiRopUsesSource(rop);
    // The DIB is one band holding all its scan lines. An operation without a source skips this and
    // may have null bits, though the header must be valid either way.
    if (with_source && !bandImage(layout, bits, 0, static_cast<UINT>(layout.height), &image)) return 0;
    // A negative source height mirrors; the rectangle's corner stays where
    // the DIB's orientation puts it.
    int64_t low = std::min<int64_t>(source_y, static_cast<int64_t>(source_y) + source_height);
    int64_t top = pictureTop(layout, low, std::llabs(static_cast<int64_t>(source_height)));
    // For a negative height the start is the far edge, from which the transfer runs upwards.
    // Top-down with source_y 10 and height -4, low and top are 6 and picture_y is 10, so rows 9 to
    // 6 are read. Bottom-up in a DIB 20 high, top is 20 - 6 - 4 = 10 and picture_y is 14.
    int picture_y = saturate(source_height < 0 ? top + std::llabs(static_cast<int64_t>(source_height)) : top);
    if (dc->recorder != nullptr)
        return dc->recorder->image(dc,
                                   {x, y, saturate(static_cast<int64_t>(x) + width),
                                    saturate(static_cast<int64_t>(y) + height)},
                                   with_source ? &image : nullptr, source_x, picture_y, source_width,
                                   source_height, rop)
                   ? std::abs(source_height)
                   : 0;
    POINT a = gdiToDevice(dc, {x, y});
    // Both corners are mapped and the extents taken from their difference, so a mapping that
    // scales or flips an axis shows up as a larger, smaller or negative extent.
    POINT b = gdiToDevice(
        dc, {saturate(static_cast<int64_t>(x) + width), saturate(static_cast<int64_t>(y) + height)});
    if (!dc->kind->draw->transfer(dc, a.x, a.y, saturate(static_cast<int64_t>(b.x) - a.x),
                                  saturate(static_cast<int64_t>(b.y) - a.y), with_source ? &image : nullptr,
                                  source_x, picture_y, source_width, source_height, rop))
        return 0;
    return std::abs(source_height);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void *bits, BITMAPINFO *info, UINT usage)
{
    NativeSurface *surface = bitmapSurface(dc, bitmap);
    if (surface == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
    int surface_width = nativeSurfaceWidth(surface);
    int surface_height = nativeSurfaceHeight(surface);
    // Null bits make this a query: the header is filled in and the surface height returned, with
    // no pixels copied.
    if (bits == nullptr) {
        // Describe the bitmap: 32-bit rows in the order the caller asked.
        BITMAPINFOHEADER &h = info->bmiHeader;
        if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
        bool top_down = h.biHeight < 0;
        // biSize keeps the caller's value, and the sign of its biHeight picks the row order. Rows
        // of 32-bit pixels need no padding, so a 100 by 50 bitmap reports 100 * 4 * 50 = 20000
        // bytes.
        h = {.biSize = h.biSize,
             .biWidth = surface_width,
             .biHeight = top_down ? -surface_height : surface_height,
             .biPlanes = 1,
             .biBitCount = 32,
             .biCompression = BI_RGB,
             .biSizeImage = static_cast<DWORD>(static_cast<int64_t>(surface_width) * 4 * surface_height),
             .biXPelsPerMeter = 0,
             .biYPelsPerMeter = 0,
             .biClrUsed = 0,
             .biClrImportant = 0};
        return surface_height;
    }
    DibLayout layout;
    if (!layoutOf(info, usage, &layout)) return 0;
    int stride = 0;
    const uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    int copied = 0;
    auto *out = static_cast<uint8_t *>(bits);
    // Walks picture rows from the top and lets bandRow place each in the buffer, so both row
    // orders share one loop and the band starts at the buffer's first byte.
    for (int64_t r = 0; r < layout.height; r++) {
        int64_t row = bandRow(layout, start, lines, r);
        if (row < 0) continue;
        uint8_t *dest = out + row * layout.row_bytes;
        // Clears the padding, the unused fourth byte and whatever the surface does not cover:
        // columns to its right and rows below it come out black.
        memset(dest, 0, static_cast<size_t>(layout.row_bytes));
        if (r < surface_height) {
            const uint32_t *source = pixels + r * stride;
            int count = std::min(layout.width, surface_width);
            for (int i = 0; i < count; i++) {
                uint32_t p = source[i];
                uint8_t *d = dest + static_cast<int64_t>(i) * layout.bytes_per_pixel;
                // Low byte first, as a DIB stores blue, green, red: 0x00112233 becomes 33 22 11.
                d[0] = static_cast<uint8_t>(p);
                d[1] = static_cast<uint8_t>(p >> 8);
                d[2] = static_cast<uint8_t>(p >> 16);
            }
        }
        copied++;
    }
    return copied;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void *bits, const BITMAPINFO *info,
              UINT usage)
{
    NativeSurface *surface = bitmapSurface(dc, bitmap);
    DibLayout layout;
    if (surface == nullptr || bits == nullptr || !layoutOf(info, usage, &layout)) return 0;
    int surface_width = nativeSurfaceWidth(surface);
    int surface_height = nativeSurfaceHeight(surface);
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(surface, &stride);
    int copied = 0;
    const auto *in = static_cast<const uint8_t *>(bits);
    for (int64_t r = 0; r < layout.height; r++) {
        int64_t row = bandRow(layout, start, lines, r);
        if (row < 0) continue;
        // Counted before the surface check, so rows of a DIB taller than the bitmap are part of
        // the result although they are dropped.
        copied++;
        if (r >= surface_height) continue;
        const uint8_t *source = in + row * layout.row_bytes;
        uint32_t *dest = pixels + r * stride;
        // Bitmap pixels to the right of a narrower DIB keep their old values.
        int count = std::min(layout.width, surface_width);
        for (int i = 0; i < count; i++) {
            const uint8_t *s = source + static_cast<int64_t>(i) * layout.bytes_per_pixel;
            // The top byte is left zero; the fourth byte of a 32-bit DIB pixel is not carried
            // over.
            dest[i] = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                      static_cast<uint32_t>(s[2]) << 16;
        }
    }
    // The pixels were written behind cairo's back; without this it could go on using content it
    // cached earlier.
    cairo_surface_mark_dirty(nativeSurfaceCairo(surface));
    return copied;
}
