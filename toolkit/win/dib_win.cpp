// Native DIB blocks and the transfers of bitmaps to and from components.

#include "toolkit/win/dib_win.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "native/windows.h"
#include "toolkit/core/primitive.h"
#include "toolkit/win/draw_win.h"

namespace {

// Sides beyond this are refused, as the native layer's surfaces are.
constexpr int64_t kMaxSide = 32767;

// DIB rows are padded to a multiple of 4 bytes. A width of 5 at 3 bytes per pixel is 120 bits,
// (120 + 31) / 32 = 4 words, so 16 bytes. The 64-bit arithmetic cannot overflow for sides within
// kMaxSide.
int64_t nativeLineStride(int64_t width, int64_t pixel_stride)
{
    return (width * pixel_stride * 8 + 31) / 32 * 4;
}

BITMAPINFOHEADER *headerOf(void *block) { return static_cast<BITMAPINFOHEADER *>(block); }

// The block starts with the header. Its 24-bit and 32-bit BI_RGB pixels need no colour table, so
// the header alone serves as a BITMAPINFO.
const BITMAPINFO *infoOf(void *block) { return static_cast<const BITMAPINFO *>(block); }

AxPrimitiveArch *archOf(AxComponent *component)
{
    return component == nullptr ? nullptr : axPrimitiveArchOf(component);
}

// The three conditions of every transfer: a drawable component and a locked
// bitmap with a native block.
bool transferReady(AxDIBitmap *bitmap, AxComponent *component)
{
    // The public copy and stretch functions go through this test. The Arch functions behind them
    // use the pointers without checking again, so other callers must ensure the same conditions.
    return component != nullptr && axIsDrawableArch(component) && bitmap != nullptr && bitmap->locked &&
           bitmap->dibitmap != nullptr && bitmap->data != nullptr &&
           !(bitmap->pixel_format & AX_DIB_FORMAT_MEMORY);
}

// Layouts the native DIB functions cannot take as they are.
bool needsConversion(const AxDIBitmap *bitmap)
{
    // True sends a transfer to the WinGP variants, which handle alpha pixel by pixel and in turn
    // refuse components that are not 8 bits.
    return (bitmap->pixel_format & AX_DIB_FORMAT_ALPHA) || bitmap->bit_size != 8;
}

// Source y of a rectangle in the native transfers' terms: a bottom-up DIB
// counts the rectangle's lower-left corner from the picture's bottom.
int nativeSourceY(const AxDIBitmap *bitmap, int sy, int height)
{
    // For a bottom-up bitmap 100 high, a rectangle at sy 10 of height 20 starts at 100 - 10 - 20 =
    // 70 from the bottom. The sum is done in 64 bits and clamped, so extreme arguments cannot wrap
    // around.
    if (!bitmap->upside_down) return sy;
    int64_t y = static_cast<int64_t>(bitmap->height) - sy - height;
    return static_cast<int>(std::clamp<int64_t>(y, INT_MIN, INT_MAX));
}

// The negative height makes row 0 the top one. At 32 bits a row needs no padding, so pixel (i, j)
// lies at (j * width + i) * 4.
BITMAPINFO topDown32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                      .biWidth = width,
                      .biHeight = -height,
                      .biPlanes = 1,
                      .biBitCount = 32,
                      .biCompression = BI_RGB,
                      .biSizeImage = 0,
                      .biXPelsPerMeter = 0,
                      .biYPelsPerMeter = 0,
                      .biClrUsed = 0,
                      .biClrImportant = 0};
    return info;
}

// Reads width x height pixels of the component's surface at (sx, sy) as
// 32-bit top-down rows (blue, green, red, unused); pixels outside it stay 0.
bool readSurface(AxComponent *component, int sx, int sy, int width, int height, std::vector<uint8_t> *out)
{
    AxPrimitiveArch *p = archOf(component);
    // Negative sizes must be turned away before the cast to size_t below, which would make them
    // huge.
    if (p == nullptr || p->offscreen_dc == nullptr || width <= 0 || height <= 0) return false;
    out->assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    HDC window_dc = GetDC(p->hwnd);
    HDC memory_dc = CreateCompatibleDC(window_dc);
    // The bitmap is made from the window's DC because a fresh memory DC holds a monochrome bitmap,
    // and one made from it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, width, height);
    bool done = false;
    if (memory_dc != nullptr && bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory_dc, bitmap);
        BitBlt(memory_dc, 0, 0, width, height, p->offscreen_dc, sx, sy, SRCCOPY);
        // GetDIBits requires that the bitmap is not selected into a DC, so the old one is put back
        // first.
        SelectObject(memory_dc, old);
        BITMAPINFO info = topDown32(width, height);
        done = GetDIBits(memory_dc, bitmap, 0, static_cast<UINT>(height), out->data(), &info,
                         DIB_RGB_COLORS) > 0;
    }
    // Cleanup is shared by the good and the failed paths, so either handle may be null here.
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory_dc != nullptr) DeleteDC(memory_dc);
    ReleaseDC(p->hwnd, window_dc);
    return done;
}

// Counterpart of readSurface: the vector must hold width * height * 4 bytes in the same top-down
// layout. The native call answers with the number of lines set, so 0 counts as failure.
bool writeSurface(AxComponent *component, int dx, int dy, int width, int height,
                  const std::vector<uint8_t> &in)
{
    AxPrimitiveArch *p = archOf(component);
    BITMAPINFO info = topDown32(width, height);
    return p != nullptr &&
           SetDIBitsToDevice(p->offscreen_dc, dx, dy, static_cast<DWORD>(width), static_cast<DWORD>(height),
                             0, 0, 0, static_cast<UINT>(height), in.data(), &info, DIB_RGB_COLORS) > 0;
}

// Weighted mean with rounding to the nearest value. Source 200 over 100 at alpha 128 is (25600 +
// 12700 + 127) / 255 = 150. Alpha 255 gives exactly the source and alpha 0 exactly the
// destination.
uint8_t blendStraight(uint8_t source, uint8_t destination, uint8_t alpha)
{
    return static_cast<uint8_t>((source * alpha + destination * (255 - alpha) + 127) / 255);
}

// The source has already been multiplied by its alpha, so only the destination is weighted. The
// cap catches colours larger than their alpha allows: source 200 at alpha 100 over 255 gives 200 +
// 155 = 355, stored as 255 instead of wrapping.
uint8_t blendPremultiplied(uint8_t source, uint8_t destination, uint8_t alpha)
{
    return static_cast<uint8_t>(std::min(255, source + (destination * (255 - alpha) + 127) / 255));
}

// Blends the bitmap's pixels onto the component's surface: destination
// pixel (i, j) of a width x height rectangle at (dx, dy) takes bitmap pixel
// pick(i, j). Pixels that fall outside the bitmap leave the surface alone.
template <typename Pick>
bool blendOnto(AxDIBitmap *bitmap, AxComponent *component, int dx, int dy, int width, int height, Pick pick)
{
    // The product is taken in 64 bits, and its limit bounds the pixel buffer allocated by
    // readSurface.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxSide * kMaxSide) return false;
    std::vector<uint8_t> pixels;
    // The surface is read into memory, blended there and written back in one go, so a failed read
    // leaves it unchanged.
    if (!readSurface(component, dx, dy, width, height, &pixels)) return false;
    bool premultiplied = bitmap->pixel_format & AX_DIB_FORMAT_PREMULTIPLIED;
    for (int j = 0; j < height; j++) {
        for (int i = 0; i < width; i++) {
            auto [x, y] = pick(i, j);
            uint8_t r, g, b, a;
            // A refused pixel keeps the value just read from the surface, and writing the
            // rectangle back then changes nothing there.
            if (!axGetDIBDataRGBA(bitmap, x, y, &r, &g, &b, &a)) continue;
            uint8_t *d = pixels.data() + (static_cast<size_t>(j) * width + i) * 4;
            // Both functions have the same signature, so the choice is a plain function pointer.
            // The buffer's byte order is blue, green, red, and its fourth byte is not touched.
            auto blend = premultiplied ? blendPremultiplied : blendStraight;
            d[0] = blend(b, d[0], a);
            d[1] = blend(g, d[1], a);
            d[2] = blend(r, d[2], a);
        }
    }
    return writeSurface(component, dx, dy, width, height, pixels);
}

} // namespace

// Decides whether a bitmap description can have a native block and works out that block's strides.
// Each strict bit switches on one refusal; the limits on width and height hold whatever the mask
// says. The output pointers may be NULL and are written only on success.
int axCheckBasicDIBitmapStrictMaskWin(const AxDIBInfo *info, uint32_t strict_mask, int32_t *pixel_stride,
                                      int32_t *line_stride)
{
    if (info == nullptr) return 0;
    axDebug(100, "axCheckBasicDIBitmapStrictMaskWin",
            "info->bit_size = %ld, info->pixel_stride = %ld, info->pixel_format = %lx\n",
            static_cast<long>(info->bit_size), static_cast<long>(info->pixel_stride),
            static_cast<unsigned long>(info->pixel_format));
    uint32_t format = info->pixel_format;
    bool refused =
        ((strict_mask & AX_DIB_STRICT_NO_KIND_200) && (format & AX_DIB_FORMAT_KIND_200)) ||
        ((strict_mask & AX_DIB_STRICT_NO_KIND_100) && (format & AX_DIB_FORMAT_KIND_100)) ||
        ((strict_mask & AX_DIB_STRICT_BIT_SIZE) && info->bit_size != 8) ||
        ((strict_mask & AX_DIB_STRICT_PIXEL_STRIDE) && info->pixel_stride != 3 && info->pixel_stride != 4) ||
        ((strict_mask & AX_DIB_STRICT_EXTRA_POSITION) && (format & AX_DIB_FORMAT_EXTRA_FIRST)) ||
        ((strict_mask & AX_DIB_STRICT_ORDER) && !(format & AX_DIB_FORMAT_BLUE_FIRST)) || info->width <= 0 ||
        info->width > kMaxSide || info->height <= 0 || info->height > kMaxSide;
    if (refused) {
        axDebug(10, "axCheckBasicDIBitmapStrictMaskWin", "initial check failed\n");
        return 0;
    }
    // The block has 4 bytes per pixel when the extra byte comes last, otherwise 3, whatever the
    // caller's own pixel stride. A width of 10 gives rows of 40 bytes or, padded from 30, of 32.
    int32_t stride = (format & AX_DIB_FORMAT_EXTRA_LAST) ? 4 : 3;
    auto line = static_cast<int32_t>(nativeLineStride(info->width, stride));
    // Under this bit the caller's rows must already have the native length; without it the stride
    // is simply reported back.
    if ((strict_mask & AX_DIB_STRICT_LINE_STRIDE) && info->line_stride != line) {
        axDebug(10, "axCheckBasicDIBitmapStrictMaskWin", "line stride is wrong\n");
        return 0;
    }
    if (pixel_stride) *pixel_stride = stride;
    if (line_stride) *line_stride = line;
    axDebug(100, "axCheckBasicDIBitmapStrictMaskWin", "done\n");
    return 1;
}

namespace {

// The info of a bitmap fitted to a native block of the given strides.
void fitInfo(AxDIBitmap *bitmap, int32_t pixel_stride, int32_t line_stride)
{
    uint32_t format = bitmap->pixel_format;
    // A layout with the extra byte last keeps the flags within the mask. Any other layout becomes
    // plain BGR, in step with the 3-byte stride chosen by the check.
    bitmap->pixel_format = (format & AX_DIB_FORMAT_EXTRA_LAST) ? (format & 0x1Bu) : AX_DIB_FORMAT_BGR;
    bitmap->line_stride = line_stride;
    bitmap->bit_size = 8;
    bitmap->pixel_stride = pixel_stride;
}

} // namespace

// Makes one block holding the header followed by the zeroed pixels, and rewrites the bitmap's info
// to match it. The block is returned and not stored in the bitmap, so the caller keeps it. NULL
// means a refused description or no memory, and the bitmap is then unchanged.
void *axCreateDIBitmapArch(AxDIBitmap *bitmap, uint32_t strict_mask)
{
    if (bitmap == nullptr) return nullptr;
    axDebug(100, "axCreateDIBitmapArch", "width = %ld, height = %ld, pixel_format = %lx, upside_down = %d\n",
            static_cast<long>(bitmap->width), static_cast<long>(bitmap->height),
            static_cast<unsigned long>(bitmap->pixel_format), static_cast<int>(bitmap->upside_down));
    int32_t pixel_stride = 0, line_stride = 0;
    if (!axCheckBasicDIBitmapStrictMaskWin(bitmap, strict_mask, &pixel_stride, &line_stride)) {
        axDebug(10, "axCreateDIBitmapArch", "axCheckBasicDIBitmapStrictMaskWin failed\n");
        return nullptr;
    }
    // Sizes are computed in 64 bits because sides within the limits can still exceed an int: 32767
    // rows of 98304 bytes are over 3 GB. Such a block is refused below before the size is narrowed
    // for xaxMalloc.
    int64_t data_size = static_cast<int64_t>(bitmap->height) * line_stride;
    int64_t total_size = data_size + static_cast<int64_t>(sizeof(BITMAPINFOHEADER));
    axDebug(100, "axCreateDIBitmapArch", "data_size = %ld, total_size = %ld\n", static_cast<long>(data_size),
            static_cast<long>(total_size));
    void *block = total_size <= INT_MAX ? xaxMalloc(static_cast<int>(total_size)) : nullptr;
    if (block == nullptr) {
        axDebug(10, "axCreateDIBitmapArch", "cannot allocate memory\n");
        return nullptr;
    }
    // The pixels start as zero. The header that follows gets a negative height unless the bitmap
    // is upside down, which is how a DIB tells top-down rows from bottom-up ones.
    memset(block, 0, static_cast<size_t>(total_size));
    *headerOf(block) = {.biSize = sizeof(BITMAPINFOHEADER),
                        .biWidth = bitmap->width,
                        .biHeight = bitmap->upside_down ? bitmap->height : -bitmap->height,
                        .biPlanes = 1,
                        .biBitCount = static_cast<WORD>(pixel_stride * 8),
                        .biCompression = BI_RGB,
                        .biSizeImage = 0,
                        .biXPelsPerMeter = 3780,
                        .biYPelsPerMeter = 3780,
                        .biClrUsed = 0,
                        .biClrImportant = 0};
    // The info changes only now, when nothing can fail any more.
    fitInfo(bitmap, pixel_stride, line_stride);
    // data points into the block, so it must not be freed by itself and becomes invalid together
    // with the block.
    bitmap->data = static_cast<uint8_t *>(block) + sizeof(BITMAPINFOHEADER);
    axDebug(100, "axCreateDIBitmapArch", "done\n");
    return block;
}

// Fits the info as axCreateDIBitmapArch does but allocates nothing. The mask is input and output:
// on success its upper bits are switched on, and on refusal both the mask and the bitmap stay as
// they were.
int axUpdateDIBitmapInfoArch(AxDIBitmap *bitmap, uint32_t *strict_mask)
{
    if (bitmap == nullptr || strict_mask == nullptr) return 0;
    int32_t pixel_stride = 0, line_stride = 0;
    if (!axCheckBasicDIBitmapStrictMaskWin(bitmap, *strict_mask, &pixel_stride, &line_stride)) return 0;
    fitInfo(bitmap, pixel_stride, line_stride);
    *strict_mask |= 0x7FFF0000u;
    // A 4-byte pixel has a place for alpha, so that restriction is lifted for it.
    if (pixel_stride == 4) *strict_mask &= ~AX_DIB_STRICT_ALPHA;
    return 1;
}

// Draws a rectangle of the bitmap onto the component's offscreen surface. It does not check its
// pointers; axCopyDIBitmapToImage does that first through transferReady.
int axCopyDIBitmapToImageArch(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                              int width, int height, int dx, int dy)
{
    axDebug(100, "axCopyDIBitmapToImageArch", "in\n");
    axDebug(100, "axCopyDIBitmapToImageArch", "pixel_format = %lx, bit_size = %ld\n",
            static_cast<unsigned long>(bitmap->pixel_format), static_cast<long>(bitmap->bit_size));
    if (needsConversion(bitmap))
        return axCopyDIBitmapToImageWinGP(bitmap, block, component, sx, sy, width, height, dx, dy);
    AxPrimitiveArch *p = archOf(component);
    // The native call takes unsigned sizes, in which a negative width would turn into a huge one.
    if (width <= 0 || height <= 0) return 0;
    // The whole band of scan lines goes along, so that a rectangle anywhere
    // in a bottom-up bitmap finds its rows.
    int ret =
        SetDIBitsToDevice(p->offscreen_dc, dx, dy, static_cast<DWORD>(width), static_cast<DWORD>(height), sx,
                          nativeSourceY(bitmap, sy, height), 0, static_cast<UINT>(bitmap->height),
                          bitmap->data, infoOf(block), DIB_RGB_COLORS);
    axDebug(100, "axCopyDIBitmapToImageArch", "ret = %d\n", ret);
    // The native result is the number of scan lines set, reduced here to 1 or 0.
    return ret != 0 ? 1 : 0;
}

int axCopyDIBitmapToImage(AxDIBitmap *bitmap, AxComponent *component, int sx, int sy, int width, int height,
                          int dx, int dy)
{
    if (!transferReady(bitmap, component)) return 0;
    return axCopyDIBitmapToImageArch(bitmap, bitmap->dibitmap, component, sx, sy, width, height, dx, dy);
}

namespace {

// GetDIBits of a compatible bitmap holding the component's rectangle at its
// place in the bitmap; the bitmap's other pixels are put in first so that
// they keep their values.
int readThroughCompatibleBitmap(AxPrimitiveArch *p, AxComponent *component, AxDIBitmap *bitmap, void *block,
                                HDC window_dc, int sx, int sy, int width, int height, int dx, int dy)
{
    HDC memory_dc = CreateCompatibleDC(window_dc);
    // The intermediate bitmap has the full size of the DIB, because GetDIBits below rewrites every
    // row of bitmap->data and not just the rectangle.
    HBITMAP compatible = CreateCompatibleBitmap(window_dc, bitmap->width, bitmap->height);
    int ret = 0;
    if (memory_dc != nullptr && compatible != nullptr) {
        HGDIOBJ old = SelectObject(memory_dc, compatible);
        axDebug(100, "axCopyImageToDIBitmapArch", "call SetDIBitsToDevice\n");
        // If the old pixels cannot be put in, nothing may be read back, or undefined pixels would
        // replace the bitmap's contents. The result then stays 0.
        bool kept =
            SetDIBitsToDevice(memory_dc, 0, 0, static_cast<DWORD>(bitmap->width),
                              static_cast<DWORD>(bitmap->height), 0, 0, 0, static_cast<UINT>(bitmap->height),
                              bitmap->data, infoOf(block), DIB_RGB_COLORS) != 0;
        if (kept) {
            AxComponentPart &c = component->component;
            axDebug(100, "axCopyImageToDIBitmapArch", "call BitBlt\n");
            // The rectangle is cut at the client area's right and bottom edges: with a client
            // width of 100, sx 80 and width 50 leave 20. When nothing remains the blit is skipped
            // and the bitmap gets its own pixels back.
            int w = std::min(width, c.client_width - sx), h = std::min(height, c.client_height - sy);
            if (w > 0 && h > 0) BitBlt(memory_dc, dx, dy, w, h, p->offscreen_dc, sx, sy, SRCCOPY);
            // The bitmap must be out of the DC before GetDIBits may read it.
            SelectObject(memory_dc, old);
            axDebug(100, "axCopyImageToDIBitmapArch", "call GetDIBits\n");
            // GetDIBits declares the info as writable since it can fill in header fields, hence
            // the cast.
            ret = GetDIBits(memory_dc, compatible, 0, static_cast<UINT>(bitmap->height), bitmap->data,
                            const_cast<BITMAPINFO *>(infoOf(block)), DIB_RGB_COLORS);
        } else {
            // A bitmap still selected into a DC cannot be deleted, so the failed path restores the
            // old one as well.
            SelectObject(memory_dc, old);
        }
    }
    if (compatible != nullptr) DeleteObject(compatible);
    if (memory_dc != nullptr) DeleteDC(memory_dc);
    return ret;
}

} // namespace

// Reads the component's surface into the bitmap. GetDIBits converts to the layout given by the
// block's header, so block and bitmap->data must belong together. Returns the block on success and
// NULL on failure; no new block is made.
void *axCopyImageToDIBitmapArch(AxComponent *component, AxDIBitmap *bitmap, void *block, int sx, int sy,
                                int width, int height, int dx, int dy)
{
    axDebug(100, "axCopyImageToDIBitmapArch", "in: pixel_format = %lx, bit_size = %ld, pixel_stride = %ld\n",
            static_cast<unsigned long>(bitmap->pixel_format), static_cast<long>(bitmap->bit_size),
            static_cast<long>(bitmap->pixel_stride));
    if (needsConversion(bitmap))
        return axCopyImageToDIBitmapWinGP(component, bitmap, block, sx, sy, width, height, dx, dy);
    AxPrimitiveArch *p = archOf(component);
    HDC window_dc = GetDC(p->hwnd);
    int ret = 0;
    // When the rectangle covers the whole bitmap from both origins, no old pixel has to survive,
    // so the surface is read directly without the intermediate bitmap.
    if (width == bitmap->width && height == bitmap->height && sx == 0 && sy == 0 && dx == 0 && dy == 0) {
        axDebug(100, "axCopyImageToDIBitmapArch", "case of same size\n");
        axDebug(100, "axCopyImageToDIBitmapArch", "call GetDIBits\n");
        ret = GetDIBits(window_dc, p->offscreen_bitmap, 0, static_cast<UINT>(height), bitmap->data,
                        const_cast<BITMAPINFO *>(infoOf(block)), DIB_RGB_COLORS);
    } else {
        ret = readThroughCompatibleBitmap(p, component, bitmap, block, window_dc, sx, sy, width, height, dx,
                                          dy);
    }
    ReleaseDC(p->hwnd, window_dc);
    axDebug(100, "axCopyImageToDIBitmapArch", "done: ret = %d\n", ret);
    return ret != 0 ? block : nullptr;
}

// Checked entry for reading a surface; the block pointer from the Arch function becomes 1 or 0.
int axCopyImageToDIBitmap(AxComponent *component, AxDIBitmap *bitmap, int sx, int sy, int width, int height,
                          int dx, int dy)
{
    if (!transferReady(bitmap, component)) return 0;
    return axCopyImageToDIBitmapArch(component, bitmap, bitmap->dibitmap, sx, sy, width, height, dx, dy) !=
                   nullptr
               ? 1
               : 0;
}

// Scales a rectangle of the bitmap onto the surface. As with the plain copy, the pointers must
// have passed transferReady.
int axStretchDIBitmapToImageArch(AxDIBitmap *bitmap, void *block, AxComponent *component, int sx, int sy,
                                 int swidth, int sheight, int dx, int dy, int dwidth, int dheight)
{
    if (needsConversion(bitmap))
        return axStretchDIBitmapToImageWinGP(bitmap, block, component, sx, sy, swidth, sheight, dx, dy,
                                             dwidth, dheight);
    HDC memdc = archOf(component)->offscreen_dc;
    // COLORONCOLOR drops surplus rows and columns when shrinking, where the default mode would
    // combine them and distort colours. The DC outlives this call, so its previous mode is
    // restored below.
    int previous = SetStretchBltMode(memdc, COLORONCOLOR);
    axDebug(100, "axStretchDIBitmapToImageArch",
            "memdc = %ld, src = (%d, %d, %d, %d), dest = (%d, %d, %d, %d)\n",
            static_cast<long>(reinterpret_cast<intptr_t>(memdc)), sx, sy, swidth, sheight, dx, dy, dwidth,
            dheight);
    // The source y is converted with the source height, not the destination height, because it is
    // counted within the bitmap.
    int ret = StretchDIBits(memdc, dx, dy, dwidth, dheight, sx, nativeSourceY(bitmap, sy, sheight), swidth,
                            sheight, bitmap->data, infoOf(block), DIB_RGB_COLORS, SRCCOPY);
    axDebug(100, "axStretchDIBitmapToImageArch", "ret = %d\n", ret);
    if (previous) SetStretchBltMode(memdc, previous);
    // The native stretch answers 0 where the platform's answers GDI_ERROR.
    return ret != 0 && static_cast<uint32_t>(ret) != GDI_ERROR ? 1 : 0;
}

int axStretchDIBitmapToImage(AxDIBitmap *bitmap, AxComponent *component, int sx, int sy, int swidth,
                             int sheight, int dx, int dy, int dwidth, int dheight)
{
    // Equal sizes need no scaling and take the copy path, which does its own transferReady test.
    // That is why this comes before the test here.
    if (swidth == dwidth && sheight == dheight) {
        axDebug(100, "axStretchDIBitmapToImage", "call axCopyDIBitmapToImage\n");
        return axCopyDIBitmapToImage(bitmap, component, sx, sy, swidth, sheight, dx, dy);
    }
    if (!transferReady(bitmap, component)) {
        axDebug(100, "axStretchDIBitmapToImage", "not drawable\n");
        return 0;
    }
    return axStretchDIBitmapToImageArch(bitmap, bitmap->dibitmap, component, sx, sy, swidth, sheight, dx, dy,
                                        dwidth, dheight);
}

// Layouts with alpha: the pixels are blended onto the surface in a 32-bit
// block of our own, as an alpha-aware drawer would (source over).
int axCopyDIBitmapToImageWinGP(AxDIBitmap *bitmap, void * /*block*/, AxComponent *component, int sx, int sy,
                               int width, int height, int dx, int dy)
{
    // The block is not needed, since blendOnto reads the pixels through the bitmap's own layout.
    if (bitmap->bit_size != 8) {
        axDebug(80, "axCopyDIBitmapToImageWinGP", "not supported format = %lx\n",
                static_cast<unsigned long>(bitmap->pixel_format));
        return 0;
    }
    // At equal scale, destination pixel (i, j) takes the source pixel at the same distance from
    // (sx, sy).
    bool done = blendOnto(bitmap, component, dx, dy, width, height, [&](int i, int j) {
        return std::pair<int, int>{sx + i, sy + j};
    });
    if (!done) axDebug(10, "axCopyDIBitmapToImageWinGP", "DrawImage failed\n");
    return done ? 1 : 0;
}

int axStretchDIBitmapToImageWinGP(AxDIBitmap *bitmap, void * /*block*/, AxComponent *component, int sx,
                                  int sy, int swidth, int sheight, int dx, int dy, int dwidth, int dheight)
{
    if (bitmap->bit_size != 8 || swidth <= 0 || sheight <= 0) {
        axDebug(80, "axStretchDIBitmapToImageWinGP", "not supported format = %lx\n",
                static_cast<unsigned long>(bitmap->pixel_format));
        return 0;
    }
    // Nearest source pixel of each destination pixel's centre.
    auto pick = [&](int i, int j) {
        // Scaling 2 source pixels to 4 gives (2i + 1) * 2 / 8, that is 0, 0, 1, 1. Scaling 4 to 2
        // gives 1 and 3. The 64-bit factors keep the products from overflowing.
        int64_t x = sx + (static_cast<int64_t>(2 * i + 1) * swidth) / (2 * static_cast<int64_t>(dwidth));
        int64_t y = sy + (static_cast<int64_t>(2 * j + 1) * sheight) / (2 * static_cast<int64_t>(dheight));
        return std::pair<int, int>{static_cast<int>(x), static_cast<int>(y)};
    };
    // The destination sizes are tested first, as pick divides by them.
    bool done = dwidth > 0 && dheight > 0 && blendOnto(bitmap, component, dx, dy, dwidth, dheight, pick);
    if (!done) axDebug(10, "axStretchDIBitmapToImageWinGP", "DrawImage failed\n");
    return done ? 1 : 0;
}

// The component's pixels land opaque in a layout with alpha.
void *axCopyImageToDIBitmapWinGP(AxComponent *component, AxDIBitmap *bitmap, void *block, int sx, int sy,
                                 int width, int height, int dx, int dy)
{
    AxPrimitiveArch *p = archOf(component);
    // Without an offscreen bitmap there is nothing to read, and the DIB is left unchanged.
    if (p == nullptr || p->offscreen_bitmap == nullptr) {
        axDebug(10, "axCopyImageToDIBitmapWinGP", "no hbitmap\n");
        return nullptr;
    }
    AxComponentPart &c = component->component;
    // Cuts the rectangle to the client area. A start beyond the edge makes a size zero or
    // negative, which readSurface refuses, so the result is then NULL.
    width = std::min(width, c.client_width - sx);
    height = std::min(height, c.client_height - sy);
    std::vector<uint8_t> pixels;
    // The component size is tested first, so an unsupported layout costs no read of the surface.
    if (bitmap->bit_size != 8 || !readSurface(component, sx, sy, width, height, &pixels)) {
        axDebug(10, "axCopyImageToDIBitmapWinGP", "DrawImage failed\n");
        return nullptr;
    }
    bool extra_first = bitmap->pixel_format & AX_DIB_FORMAT_EXTRA_FIRST;
    for (int j = 0; j < height; j++) {
        for (int i = 0; i < width; i++) {
            int64_t offset = axGetDIBPixelOffset(bitmap, dx + i, dy + j);
            // A negative offset marks a pixel outside the bitmap; it is skipped while the rest of
            // the rectangle is still copied.
            if (offset < 0) continue;
            const uint8_t *s = pixels.data() + (static_cast<size_t>(j) * width + i) * 4;
            // The surface buffer holds blue, green, red, while the setter takes red first, hence
            // the reversed indices.
            axSetDIBDataRGB(bitmap, dx + i, dy + j, s[2], s[1], s[0]);
            // The surface's fourth byte is unused, so alpha is set to 255 explicitly. It sits one
            // byte before the offset when the extra byte comes first, otherwise three after it:
            // offset 41 gives byte 40, offset 40 gives byte 43.
            if (bitmap->pixel_format & AX_DIB_FORMAT_ALPHA)
                bitmap->data[offset + (extra_first ? -1 : 3)] = 255;
        }
    }
    axDebug(100, "axCopyImageToDIBitmapWinGP", "DrawImage done\n");
    return block;
}
