// The native side of images: bitmaps from XPM lines and from files, and
// the off-screen surfaces of Image components.
#include "toolkit/win/image_win.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/file.h"
#include "base/path.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/graphics/xpm.h"
#include "toolkit/win/draw_win.h"

namespace {

AxBitmapFileLoader g_loader; // a test may put its own in place

// Needs exactly width times height colours, top row first, because SetDIBits reads that many from
// the buffer. The caller owns the returned bitmap; null means it could not be made or filled.
HBITMAP bitmapOfPixels(const std::vector<uint32_t> &colorrefs, int width, int height)
{
    std::vector<uint32_t> rows(colorrefs.size());
    // COLORREF is 0x00BBGGRR; a 32-bit DIB pixel is blue, green, red.
    for (size_t i = 0; i < rows.size(); i++) {
        uint32_t c = colorrefs[i];
        // Red and blue change places and green stays: 0x00332211 becomes 0x00112233.
        rows[i] = (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    BITMAPINFO info = {};
    // The negative height marks the rows as top-down; with a positive one the picture would come
    // out upside down. Rows of 32-bit pixels need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // SetDIBits returns the number of rows it copied, so anything but the full height counts as
    // failure and the partly filled bitmap is dropped.
    if (bitmap && SetDIBits(screen, bitmap, 0, UINT(height), rows.data(), &info, DIB_RGB_COLORS) != height) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

bool bitmapSize(HBITMAP bitmap, int *width, int *height)
{
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    // With the bit count left at zero and no pixel buffer, GetDIBits only fills in the header and
    // copies no pixels.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    int rows = GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows <= 0) return false;
    *width = info.bmiHeader.biWidth;
    *height = rows;
    return true;
}

} // namespace

void axSetBitmapFileLoaderWin(AxBitmapFileLoader loader) { g_loader = loader; }

HBITMAP axLoadBitmapFileWin(const char *path)
{
    if (!path) return nullptr;
    // A loader that has been set replaces the image handlers completely; there is no second try
    // through them when it fails.
    return g_loader ? g_loader(path) : axLoadImageFileWin(path);
}

// Copies the picture into a COLORREF array while it is locked, then builds the bitmap from that
// array. One unreadable pixel ends both loops and makes the whole load fail, so no half-read
// picture is returned.
HBITMAP axLoadImageFileWin(const char *path)
{
    AxDIBitmap *picture = axCreateMemoryDIBitmapFromFile(path);
    if (!picture) return nullptr;
    const int width = picture->width, height = picture->height;
    std::vector<uint32_t> colorrefs(size_t(width) * size_t(height));
    axLockDIBitmap(picture);
    bool read = true;
    for (int y = 0; read && y < height; y++) {
        for (int x = 0; read && x < width; x++) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            // Alpha is cut at 128, since the bitmap has no partial opacity: 127 becomes the
            // transparent colour, 128 keeps its own colour at full strength.
            read = axGetDIBDataRGBADefault(picture, x, y, &r, &g, &b, &a) == 1;
            // Tool-bar strips show this colour as their face, as in XPM lines.
            colorrefs[size_t(y) * size_t(width) + size_t(x)] = a < 128 ? TB_TRANSPARENT_COLOR : RGB(r, g, b);
        }
    }
    axUnlockDIBitmap(picture);
    // The picture can go before the bitmap is built, as its size and colours have already been
    // copied.
    axFreeDIBitmap(picture);
    return read ? bitmapOfPixels(colorrefs, width, height) : nullptr;
}

HBITMAP axCreateBitmapFromXpmWin(const char *const *lines, int *width, int *height)
{
    AxXpmPicture picture;
    std::string error;
    if (!axParseXpm(lines, TB_TRANSPARENT_COLOR, &picture, &error)) {
        axDebug(10, "axCreateBitmapFromXpmWin", "%s\n", error.c_str());
        return nullptr;
    }
    HBITMAP bitmap = bitmapOfPixels(picture.pixels, picture.width, picture.height);
    // The sizes are written only when a bitmap exists, so on failure the caller's variables keep
    // their values.
    if (bitmap && width) *width = picture.width;
    if (bitmap && height) *height = picture.height;
    return bitmap;
}

int axImageLoadArch(AxComponent *image, const char *filename)
{
    if (!filename) return 0;
    std::string name = filename;
    // The name is kept only if it has a suffix and the file exists. Thus "logo" becomes
    // "logo.bmp", and a missing "logo.png" is tried as "logo.png.bmp".
    if (!axGetSuffix(name.c_str()) || !axIsFile(name.c_str())) name += ".bmp";
    axDebug(50, "axImageLoadArch", "filename = %s, filenamebuf = %s\n", filename, name.c_str());
    HBITMAP bitmap = axLoadBitmapFileWin(name.c_str());
    int width = 0, height = 0;
    // The component is not touched until the new bitmap is loaded and measured, so a failed load
    // leaves the old surface in place.
    if (!bitmap || !bitmapSize(bitmap, &width, &height)) {
        if (bitmap) DeleteObject(bitmap);
        axDebug(10, "axImageLoadArch", "cannot load bitmap file: %s\n", name.c_str());
        return 0;
    }
    AxPrimitiveArch *p = AX_PRIMITIVE(image);
    // The context goes before its bitmap, because GDI does not delete a bitmap that is still
    // selected into a context.
    if (p->offscreen_dc) DeleteDC(p->offscreen_dc);
    if (p->offscreen_bitmap) DeleteObject(p->offscreen_bitmap);
    p->offscreen_dc = nullptr;
    // The component takes over the bitmap here; the next load deletes it.
    p->offscreen_bitmap = bitmap;
    image->component.width = width;
    image->component.height = height;
    axDebug(50, "axImageLoadArch", "bitmap size: %ld x %ld\n", long(width), long(height));
    return 1;
}

int axDrawImageArch(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    AxTopLevel *top = axGetTopLevel();
    if (!p || !p->offscreen_dc || !top) return 0;
    AxComponentPart *c = &component->component;
    SelectObject(p->offscreen_dc, top->arch.bg_brush);
    // The box reaches one pixel past each side so that a one-pixel outline falls off the surface.
    // For a client width of 100 the outline lies at columns -1 and 100, and the fill covers 0 to
    // 99.
    Rectangle(p->offscreen_dc, -1, -1, c->client_width + 1, c->client_height + 1);
    // Later shapes drawn with the selected brush would otherwise be filled with the background.
    SelectObject(p->offscreen_dc, top->arch.null_brush);
    return 1;
}

int axUpdateImageBitmapArch(AxComponent *component)
{
    AxComponentPart *c = &component->component;
    const char *file = c->description;
    // An image with a file name in its description passes no size of its own; a null or empty
    // description falls back to the client size.
    if (axIsKindOf(component, "Image") && file && file[0])
        axUpdateCompatibleBitmapWin(component, 0, 0);
    else
        axUpdateCompatibleBitmapWin(component, c->client_width, c->client_height);
    return 1;
}
