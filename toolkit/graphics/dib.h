#pragma once
// Device-independent bitmaps: a block of pixels with 8-bit channels
// described by an AxDIBInfo, wrapped in an AxDIBitmap that also keeps the
// image handler it came from. The pixel-format word says which bytes a
// pixel holds and in what order; the accessors find pixel (x, y) through
// the strides and the row order.
//
// The image handlers (their table and the record a bitmap owns) are in
// dib_handler.h; the BMP file code is in dib_bmp.h; the native block and
// the transfers to and from components are in toolkit/win/dib_win.h.

#include <cstdint>

// Pixel-format bits.
#define AX_DIB_FORMAT_RGB 0x1u            // colour channels present
#define AX_DIB_FORMAT_BLUE_FIRST 0x2u     // bytes B, G, R; clear: R, G, B
#define AX_DIB_FORMAT_EXTRA_FIRST 0x4u    // an extra byte before the colours
#define AX_DIB_FORMAT_EXTRA_LAST 0x8u     // an extra byte after the colours
#define AX_DIB_FORMAT_ALPHA 0x10u         // the extra byte is alpha
#define AX_DIB_FORMAT_PREMULTIPLIED 0x20u // alpha is premultiplied
// Four further pixel kinds that no handler here produces; the strict masks
// and the BMP writer test them.
#define AX_DIB_FORMAT_KIND_80 0x80u
#define AX_DIB_FORMAT_KIND_100 0x100u
#define AX_DIB_FORMAT_KIND_200 0x200u
#define AX_DIB_FORMAT_KIND_400 0x400u
#define AX_DIB_FORMAT_MEMORY 0x40000000u  // the pixel block is library memory
#define AX_DIB_FORMAT_TOP_BIT 0x80000000u // reported by axIsDIBitmapFormatTopBitSet only
#define AX_DIB_FORMAT_EXTRA (AX_DIB_FORMAT_EXTRA_FIRST | AX_DIB_FORMAT_EXTRA_LAST)

// The formats that occur.
#define AX_DIB_FORMAT_BGR 3u          // B, G, R
#define AX_DIB_FORMAT_RGB_ONLY 1u     // R, G, B
#define AX_DIB_FORMAT_BGRX 11u        // B, G, R, pad
#define AX_DIB_FORMAT_RGBX 9u         // R, G, B, pad
#define AX_DIB_FORMAT_XRGB 5u         // pad, R, G, B
#define AX_DIB_FORMAT_XBGR 7u         // pad, B, G, R
#define AX_DIB_FORMAT_BGRA 27u        // B, G, R, A
#define AX_DIB_FORMAT_RGBA 25u        // R, G, B, A
#define AX_DIB_FORMAT_BGRA_PREMUL 59u // B, G, R, A premultiplied

// Option of the creators: a layout with an extra byte gets pixel stride 4.
#define AX_DIB_OPTION_STRIDE_FOR_EXTRA 0x10000000u

// Strict-mask bits: each demands that one property of the caller's info be
// kept as given. The low 12 bits of an options word are plain options.
#define AX_DIB_STRICT_NO_KIND_80 0x20000u
#define AX_DIB_STRICT_NO_KIND_400 0x40000u
#define AX_DIB_STRICT_NO_KIND_200 0x80000u
#define AX_DIB_STRICT_NO_KIND_100 0x100000u
#define AX_DIB_STRICT_ALPHA 0x1000000u
#define AX_DIB_STRICT_EXTRA_POSITION 0x2000000u
#define AX_DIB_STRICT_PREMULTIPLIED 0x4000000u
#define AX_DIB_STRICT_ORDER 0x8000000u
#define AX_DIB_STRICT_PIXEL_STRIDE 0x10000000u
#define AX_DIB_STRICT_LINE_STRIDE 0x20000000u
#define AX_DIB_STRICT_BIT_SIZE 0x40000000u
#define AX_DIB_STRICT_ROW_ORDER 0x80000000u

// Plain options.
#define AX_DIB_OPTION_MEMORY 0x1u      // pixels may live in library memory
#define AX_DIB_OPTION_PER_PIXEL 0x2u   // read pixel by pixel
#define AX_DIB_OPTION_MEMORY_ONLY 0x4u // only handlers usable with memory bitmaps

// A layout. A file-side info (what a handler reports about a file) uses only
// the first five fields.
struct AxDIBInfo {
    uint32_t pixel_format;
    int32_t width;
    int32_t height;       // rows; always positive in memory
    uint32_t upside_down; // 1: the first row in memory is the picture's bottom row
    int32_t bit_size;     // bits per channel: 8 in memory, 5 for 16-bit BMP files
    int32_t pixel_stride; // bytes from one pixel to the next (3 or 4)
    int32_t line_stride;  // bytes from one row to the next
};

struct AxDIBitmapHandler;

// A bitmap: its layout, then the lock, the pixels and the handler record.
struct AxDIBitmap : AxDIBInfo {
    int32_t locked;
    // The first pixel byte while usable: a native bitmap has it from the
    // making of its block on; a memory bitmap while it is locked.
    uint8_t *data;
    // Native bitmap: the platform block (header, then pixels); memory bitmap:
    // the pixel memory.
    void *dibitmap;
    AxDIBitmapHandler *handler; // owned
};

// The layout used when a creator is given none: B, G, R with 8-bit channels.
extern const AxDIBInfo ax_default_dib_info;

// Bitmap objects.
AxDIBitmap *axAllocDIBitmap(const AxDIBInfo *info, AxDIBitmapHandler *handler, uint32_t options);
AxDIBitmap *axCreateDIBitmap(const AxDIBInfo *info);
AxDIBitmap *axCreateDIBitmapWithOptions(const AxDIBInfo *info, uint32_t options);
int axFreeDIBitmap(AxDIBitmap *bitmap);
int axLockDIBitmap(AxDIBitmap *bitmap);
int axUnlockDIBitmap(AxDIBitmap *bitmap);
uint32_t axGetDIBitmapPixelFormat(const AxDIBitmap *bitmap);
int axIsDIBitmapFormatTopBitSet(const AxDIBitmap *bitmap);
AxDIBInfo *axGetDIBitmapFileInfo(AxDIBitmap *bitmap);
uint32_t axGetDIBitmapCaps(AxDIBitmap *bitmap);
// A memory block of height x line stride bytes for a bitmap that has none;
// the format gains AX_DIB_FORMAT_MEMORY. 0 when the size overflows.
int axAllocDIBitmapMemoryNonnative(AxDIBitmap *bitmap);

// Pixel access: a locked bitmap with data, (x, y) inside the picture;
// 0 on failure.
int axGetDIBDataRGB(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b);
int axGetDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a);
int axGetDIBDataRGBADefault(AxDIBitmap *bitmap, int x, int y, uint8_t *r, uint8_t *g, uint8_t *b, uint8_t *a);
int axSetDIBDataRGB(AxDIBitmap *bitmap, int x, int y, uint8_t r, uint8_t g, uint8_t b);
int axSetDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, uint8_t r, uint8_t g, uint8_t b);
int axAddDIBDataRGB(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db);
int axAddDIBDataRGBA(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db);
int axAddDIBDataRGBADefault(AxDIBitmap *bitmap, int x, int y, int dr, int dg, int db);

// Whole-bitmap operations on a locked colour bitmap.
int axFlipDIBitmap(AxDIBitmap *bitmap, int horizontal);
int axRotateDIBitmap180(AxDIBitmap *bitmap);
int axPrintDIBitmapData(AxDIBitmap *bitmap);

// The byte offset of pixel (x, y)'s first colour byte, or -1 when (x, y)
// lies outside the picture or the layout cannot address it.
int64_t axGetDIBPixelOffset(const AxDIBInfo *info, int x, int y);
// height x line_stride for a layout whose strides fit its width; -1 when
// the layout is inconsistent or the product overflows.
int64_t axGetDIBDataSize(const AxDIBInfo *info);
