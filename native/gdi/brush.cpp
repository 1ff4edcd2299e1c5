// Brushes: solid, hatched, pattern and system-colour brushes, and how
// each paints a pixel.

#include <cstring>

#include "native/gdi/dc.h"
#include "native/window/window.h"

namespace {

// Eight rows of eight pixels per hatch, the leftmost pixel in the top bit.
constexpr uint8_t kHatches[6][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
};

// The % operator keeps the sign of the dividend, so coordinates left of or above the brush origin
// need the correction: -3 with period 8 gives -3, then 5. The result lies in [0, period), which
// makes it usable as an index; period must be positive.
int64_t wrap(int64_t value, int64_t period)
{
    int64_t r = value % period;
    return r < 0 ? r + period : r;
}

// Copies the description into a new object, tile pointer included. On a NULL return the tile still
// belongs to the caller, which must destroy it.
HBRUSH addBrush(const GdiBrush &brush)
{
    GdiObject *object = gdiObjectNew(GDI_KIND_BRUSH);
    if (object == nullptr) return nullptr;
    object->brush = brush;
    return reinterpret_cast<HBRUSH>(object->handle);
}

// A copy of the bitmap's pixels, so that the bitmap may go first.
NativeSurface *copyTile(HBITMAP bitmap)
{
    GdiObject *object = gdiHandleLookup(bitmap, GDI_KIND_BITMAP);
    if (object == nullptr) return nullptr;
    NativeSurface *source = object->bitmap.surface;
    int width = nativeSurfaceWidth(source), height = nativeSurfaceHeight(source);
    NativeSurface *tile = nativeSurfaceCreate(width, height);
    if (tile == nullptr) return nullptr;
    int from_stride = 0, to_stride = 0;
    const uint32_t *from = nativeSurfacePixels(source, &from_stride);
    uint32_t *to = nativeSurfacePixels(tile, &to_stride);
    // Rows are copied one at a time because the two surfaces may have different strides. Strides
    // count pixels, not bytes, as the pointer arithmetic on uint32_t shows.
    for (int y = 0; y < height; y++)
        memcpy(to + static_cast<size_t>(y) * to_stride, from + static_cast<size_t>(y) * from_stride,
               static_cast<size_t>(width) * sizeof(uint32_t));
    return tile;
}

} // namespace

// sys_color holds the system colour index plus one, so that 0 can mean an ordinary brush: 6 reads
// GetSysColor(5). The lookup happens at each call, so such a brush follows a change of the system
// colours.
COLORREF gdiBrushColor(const GdiBrush &brush)
{
    return brush.sys_color != 0 ? GetSysColor(brush.sys_color - 1) & 0xFFFFFFu : brush.color;
}

// True when one colour serves every pixel, which lets a caller compute it once instead of asking
// gdiBrushPixel each time. BS_NULL is not plain, as it has no colour to give.
bool gdiBrushIsPlain(const GdiBrush &brush) { return brush.style == BS_SOLID; }

// Returns false, with *pixel untouched, where the brush leaves the destination alone: a null
// brush, or a hatch gap in transparent mode. x and y are surface coordinates; the context's origin
// decides where the 8 x 8 hatch or the tile begins.
bool gdiBrushPixel(const GdiBrush &brush, const GdiBrushContext &context, int64_t x, int64_t y,
                   uint32_t *pixel)
{
    int64_t bx = x - context.origin_x, by = y - context.origin_y;
    switch (brush.style) {
    case BS_HATCHED: {
        // The leftmost pixel is the top bit, hence 7 minus the column. For HS_FDIAGONAL at bx = 2,
        // by = 2 the row is 0x20, and 0x20 >> 5 is 1: a line pixel.
        bool line = (kHatches[brush.hatch][wrap(by, 8)] >> (7 - wrap(bx, 8))) & 1u;
        if (!line && !context.opaque) return false;
        *pixel = gdiPixelFromColorref(line ? brush.color : context.bk_color);
        return true;
    }
    case BS_PATTERN: {
        int stride = 0;
        const uint32_t *tile = nativeSurfacePixels(brush.tile, &stride);
        int64_t tx = wrap(bx, nativeSurfaceWidth(brush.tile));
        int64_t ty = wrap(by, nativeSurfaceHeight(brush.tile));
        *pixel = tile[ty * stride + tx] & 0xFFFFFFu;
        return true;
    }
    case BS_NULL: return false;
    // Solid brushes end here, and going through gdiBrushColor is what resolves a system colour.
    default: *pixel = gdiPixelFromColorref(gdiBrushColor(brush)); return true;
    }
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    LOGBRUSH brush = {BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    LOGBRUSH brush = {BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    // The bitmap handle travels in lbHatch, and CreateBrushIndirect casts it back.
    LOGBRUSH brush = {BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bitmap)};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH *brush)
{
    gdiAssertGuiThread();
    if (brush == nullptr) return nullptr;
    COLORREF color = brush->lbColor & 0xFFFFFFu;
    switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL: return addBrush({static_cast<int>(brush->lbStyle), color, 0, 0, nullptr});
    case BS_HATCHED:
        // lbHatch is unsigned, so a negative hatch given to CreateHatchBrush arrives as a huge
        // value and this one test rejects it too. It keeps the index into kHatches in range.
        if (brush->lbHatch > HS_DIAGCROSS) return nullptr;
        return addBrush({BS_HATCHED, color, static_cast<int>(brush->lbHatch), 0, nullptr});
    case BS_PATTERN: {
        NativeSurface *tile = copyTile(reinterpret_cast<HBITMAP>(brush->lbHatch));
        if (tile == nullptr) return nullptr;
        HBRUSH handle = addBrush({BS_PATTERN, 0, 0, 0, tile});
        // No brush took the tile over, so it is destroyed here.
        if (handle == nullptr) nativeSurfaceDestroy(tile);
        return handle;
    }
    default: return nullptr;
    }
}
