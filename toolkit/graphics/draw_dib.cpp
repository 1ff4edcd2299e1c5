// Stretching a window target's pixels through a DIB bitmap.

#include "toolkit/graphics/draw_dib.h"

#include "base/debug.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/win/dib_win.h"

int axStretchImageByDIBitmap(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth,
                             int sheight, int dx, int dy, int dwidth, int dheight)
{
    AxDIBInfo info{};
    info.pixel_format = AX_DIB_FORMAT_RGB_ONLY;
    info.width = swidth;
    info.height = sheight;
    info.bit_size = 8;
    info.pixel_stride = 3;
    // A bitmap that lives only for this copy needs no image handler: it is
    // never read from or written to a file.
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, 0);
    if (bitmap == nullptr) return 0;
    bitmap->dibitmap = axCreateDIBitmapArch(bitmap, 0);
    int done = 0;
    if (bitmap->dibitmap != nullptr) {
        axLockDIBitmap(bitmap);
        done = axCopyImageToDIBitmap(source, bitmap, sx, sy, swidth, sheight, 0, 0) &&
               axStretchDIBitmapToImage(bitmap, destination, 0, 0, swidth, sheight, dx, dy, dwidth, dheight);
        axUnlockDIBitmap(bitmap);
    }
    if (!done) axDebug(80, "axStretchImageByDIBitmap", "failed\n");
    axFreeDIBitmap(bitmap);
    return done ? 1 : 0;
}
