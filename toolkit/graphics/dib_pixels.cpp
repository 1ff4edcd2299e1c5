// Pixel access and whole-bitmap operations of DIB bitmaps.

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "toolkit/graphics/dib.h"

namespace {

// Bytes a pixel of this format needs: the three colours, an extra byte in
// front, and one behind for a trailing extra byte or alpha.
int bytesNeeded(uint32_t format)
{
    int bytes = 3;
    if (format & AX_DIB_FORMAT_EXTRA_FIRST) bytes++;
    // A trailing extra byte and alpha share one byte and count once. Alpha with a leading extra
    // byte uses that byte, so such a format needs 4 bytes, not 5.
    if ((format & AX_DIB_FORMAT_EXTRA_LAST) ||
        ((format & AX_DIB_FORMAT_ALPHA) && !(format & AX_DIB_FORMAT_EXTRA_FIRST)))
        bytes++;
    return bytes;
}

// The check the pixel functions make before touching data: the bitmap must be locked and have a
// data pointer. The function name is used just for the debug message.
bool usable(const AxDIBitmap *bitmap, const char *function)
{
    if (bitmap == nullptr || !bitmap->locked || bitmap->data == nullptr) {
        axDebug(100, function, "not locked or no data\n");
        return false;
    }
    return true;
}

// The colour bytes of pixel (x, y), nullptr outside the picture.
uint8_t *pixelAt(AxDIBitmap *bitmap, int x, int y, const char *function)
{
    int64_t offset = axGetDIBPixelOffset(bitmap, x, y);
    // A negative offset also comes back when the strides are too small for the format, not just
    // for coordinates outside the picture.
    if (offset < 0) {
        axDebug(100, function, "pixel (%d, %d) is outside the bitmap\n", x, y);
        return nullptr;
    }
    return bitmap->data + offset;
}

// Clamps before narrowing, as a bare cast would wrap: 300 becomes 255 and not 44.
uint8_t clampByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// What flipping, rotating and printing need: a locked RGB bitmap with data and a positive data
// size.
bool wholeBitmapReady(const AxDIBitmap *bitmap)
{
    return bitmap != nullptr && bitmap->locked && bitmap->data != nullptr &&
           (bitmap->pixel_format & AX_DIB_FORMAT_RGB) && axGetDIBDataSize(bitmap) > 0;
}

// Swaps through the caller's buffer, which must hold size bytes. The two ranges must not overlap,
// as memcpy requires.
void swapBytes(uint8_t *a, uint8_t *b, size_t size, uint8_t *buffer)
{
    memcpy(buffer, a, size);
    memcpy(a, b, size);
    memcpy(b, buffer, size);
}

// Reverses the pixels of one memory row against another (the same row
// reverses in itself), pixel_stride bytes at a time.
void swapReversed(uint8_t *row_a, uint8_t *row_b, int width, int stride, uint8_t *buffer)
{
    bool same = row_a == row_b;
    // Within one row, half the width is enough, since going on would swap each pair back. Width 5
    // swaps 0 with 4 and 1 with 3, and pixel 2 stays.
    int count = same ? width / 2 : width;
    for (int j = 0; j < count; j++)
        swapBytes(row_a + static_cast<int64_t>(j) * stride,
                  row_b + static_cast<int64_t>(width - 1 - j) * stride, static_cast<size_t>(stride), buffer);
}

} // namespace

// Gives the offset of a pixel's first colour byte, or -1 for a null record, a coordinate out of
// range or strides too small for the format. Line strides are multiplied in 64 bits.
int64_t axGetDIBPixelOffset(const AxDIBInfo *info, int x, int y)
{
    if (info == nullptr || x < 0 || y < 0 || x >= info->width || y >= info->height) return -1;
    if (info->pixel_stride < bytesNeeded(info->pixel_format) ||
        info->line_stride < static_cast<int64_t>(info->width) * info->pixel_stride)
        return -1;
    // An upside-down bitmap stores its last row first, so with height 10, y = 0 is found in memory
    // row 9.
    int64_t row = info->upside_down ? info->height - 1 - y : y;
    int64_t offset = static_cast<int64_t>(x) * info->pixel_stride + row * info->line_stride;
    // Steps over the leading extra byte, so callers find the colours at index 0 to 2. Pixel (2, 1)
    // with strides 4 and 40 gives 8 + 40 + 1 = 49.
    if (info->pixel_format & AX_DIB_FORMAT_EXTRA_FIRST) offset += 1;
    return offset;
}

// Reads a pixel without testing for an RGB format, which the two functions below do before calling
// it. Each output pointer may be null if that channel is not wanted.
int axGetDIBDataRGBADefault(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    if (!usable(bitmap, "axGetDIBDataRGBADefault")) return 0;
    uint8_t *p = pixelAt(bitmap, x, y, "axGetDIBDataRGBADefault");
    if (p == nullptr) return 0;
    axDebug(100, "axGetDIBDataRGBADefault", "%x %x %x\n", p[0], p[1], p[2]);
    bool blue_first = bitmap->pixel_format & AX_DIB_FORMAT_BLUE_FIRST;
    if (r) *r = blue_first ? p[2] : p[0];
    if (g) *g = p[1];
    if (b) *b = blue_first ? p[0] : p[2];
    if (a) {
        // A format without alpha reads as opaque. Index -1 stays inside the pixel, because the
        // offset was moved past the leading extra byte.
        if (!(bitmap->pixel_format & AX_DIB_FORMAT_ALPHA))
            *a = 255;
        else
            *a = (bitmap->pixel_format & AX_DIB_FORMAT_EXTRA_FIRST) ? p[-1] : p[3];
    }
    return 1;
}

int axGetDIBDataRGB(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b)
{
    if (!usable(bitmap, "axGetDIBDataRGB")) return 0;
    if (!(bitmap->pixel_format & AX_DIB_FORMAT_RGB)) {
        axDebug(100, "axGetDIBDataRGB", "pixel format is not rgb\n");
        return 0;
    }
    return axGetDIBDataRGBADefault(bitmap, x, y, r, g, b, nullptr);
}

int axGetDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a)
{
    if (!usable(bitmap, "axGetDIBDataRGBA")) return 0;
    if (!(bitmap->pixel_format & AX_DIB_FORMAT_RGB)) {
        axDebug(100, "axGetDIBDataRGBA", "pixel format is not rgba\n");
        return 0;
    }
    return axGetDIBDataRGBADefault(bitmap, x, y, r, g, b, a);
}

// Writes the three colour bytes and leaves any extra or alpha byte as it was.
int axSetDIBDataRGB(AxDIBitmap *bitmap, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    if (!usable(bitmap, "axSetDIBDataRGB")) return 0;
    uint8_t *p = pixelAt(bitmap, x, y, "axSetDIBDataRGB");
    if (p == nullptr) return 0;
    bool blue_first = bitmap->pixel_format & AX_DIB_FORMAT_BLUE_FIRST;
    p[0] = blue_first ? b : r;
    p[1] = g;
    p[2] = blue_first ? r : b;
    return 1;
}

int axSetDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    return axSetDIBDataRGB(bitmap, x, y, r, g, b);
}

// Adds signed amounts to the stored colours and limits each to 0..255, so 250 plus 10 gives 255
// and 5 minus 10 gives 0. Alpha is left alone.
int axAddDIBDataRGBADefault(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db)
{
    if (!usable(bitmap, "axAddDIBDataRGBADefault")) return 0;
    uint8_t *p = pixelAt(bitmap, x, y, "axAddDIBDataRGBADefault");
    if (p == nullptr) return 0;
    axDebug(100, "axAddDIBDataRGBADefault", "input (%d, %d): %x %x %x\n", x, y, p[0], p[1], p[2]);
    bool blue_first = bitmap->pixel_format & AX_DIB_FORMAT_BLUE_FIRST;
    // The amounts are put in the pixel's byte order, so that the first and last byte each get
    // their own colour's change.
    int first = blue_first ? db : dr, last = blue_first ? dr : db;
    p[0] = clampByte(p[0] + first);
    p[1] = clampByte(p[1] + dg);
    p[2] = clampByte(p[2] + last);
    axDebug(100, "axAddDIBDataRGBADefault", "output: %x %x %x\n", p[0], p[1], p[2]);
    return 1;
}

int axAddDIBDataRGB(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db)
{
    return axAddDIBDataRGBADefault(bitmap, x, y, dr, dg, db);
}

int axAddDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db)
{
    return axAddDIBDataRGBADefault(bitmap, x, y, dr, dg, db);
}

// Mirrors the picture in place, left to right if horizontal is set, otherwise top to bottom. It
// works on memory rows without regard to upside_down, since a mirror image comes out the same from
// either end.
int axFlipDIBitmap(AxDIBitmap *bitmap, int horizontal)
{
    if (!wholeBitmapReady(bitmap)) return 0;
    int stride = bitmap->pixel_stride;
    // Whole pixels of pixel_stride bytes are moved, so an extra byte stays with its colours.
    if (horizontal) {
        std::vector<uint8_t> pixel(static_cast<size_t>(stride));
        for (int i = 0; i < bitmap->height; i++) {
            uint8_t *row = bitmap->data + static_cast<int64_t>(i) * bitmap->line_stride;
            swapReversed(row, row, bitmap->width, stride, pixel.data());
        }
        return 1;
    }
    std::vector<uint8_t> line(static_cast<size_t>(bitmap->line_stride));
    // Whole lines are swapped, padding included. Half the height is enough, and the middle row of
    // an odd height stays in place.
    for (int i = 0; i < bitmap->height / 2; i++)
        swapBytes(bitmap->data + static_cast<int64_t>(i) * bitmap->line_stride,
                  bitmap->data + static_cast<int64_t>(bitmap->height - 1 - i) * bitmap->line_stride,
                  line.size(), line.data());
    return 1;
}

int axRotateDIBitmap180(AxDIBitmap *bitmap)
{
    if (!wholeBitmapReady(bitmap)) return 0;
    std::vector<uint8_t> pixel(static_cast<size_t>(bitmap->pixel_stride));
    // Rounding up takes in the middle row of an odd height, which still has to be reversed in
    // itself. With height 5, rows 0 and 4 then 1 and 3 trade places reversed, and row 2 is paired
    // with itself.
    for (int i = 0; i < (bitmap->height + 1) / 2; i++) {
        uint8_t *top = bitmap->data + static_cast<int64_t>(i) * bitmap->line_stride;
        uint8_t *bottom = bitmap->data + static_cast<int64_t>(bitmap->height - 1 - i) * bitmap->line_stride;
        swapReversed(top, bottom, bitmap->width, bitmap->pixel_stride, pixel.data());
    }
    return 1;
}

int axPrintDIBitmapData(AxDIBitmap *bitmap)
{
    if (bitmap == nullptr) return 0;
    // The lock state on entry is remembered so that a bitmap the caller had locked stays locked on
    // return.
    bool was_locked = bitmap->locked;
    if (!was_locked) axLockDIBitmap(bitmap);
    int done = 0;
    // If locking did not make the data available, nothing is printed and the result stays 0.
    if (wholeBitmapReady(bitmap)) {
        FILE *out = axGetStdOut();
        for (int y = 0; y < bitmap->height; y++) {
            fprintf(out, "%d: ", y);
            for (int x = 0; x < bitmap->width; x++) {
                uint8_t r = 0, g = 0, b = 0;
                // Goes through the pixel accessor, so rows are printed from the picture's top and
                // colours as red, green, blue, whatever the memory layout.
                axGetDIBDataRGB(bitmap, x, y, &r, &g, &b);
                fprintf(out, "(%d,%d,%d) ", r, g, b);
            }
            fprintf(out, "\n");
        }
        fprintf(out, "\n");
        done = 1;
    }
    if (!was_locked) axUnlockDIBitmap(bitmap);
    return done;
}
