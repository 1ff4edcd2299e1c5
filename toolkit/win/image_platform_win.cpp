// Platform helpers of the image handler.

#include "toolkit/win/image_platform_win.h"

#include "base/debug.h"
#include "base/kanji/utf.h"
#include "base/memory.h"

int axGetPixelFormatWinGP(const AxDIBInfo *info)
{
    if (info == nullptr) return 0;
    uint32_t format = info->pixel_format;
    bool alpha = (format & AX_DIB_FORMAT_ALPHA) != 0;
    // Extra-first matters only together with alpha. Without alpha the leading byte holds nothing
    // that has to be kept.
    if (!(format & AX_DIB_FORMAT_BLUE_FIRST) || (alpha && (format & AX_DIB_FORMAT_EXTRA_FIRST))) {
        axDebug(80, "axGetPixelFormatWinGP", "not supported format = %lx\n",
                static_cast<unsigned long>(format));
        return 0;
    }
    int layout = 0;
    // A four-byte pixel without alpha still maps to RGB, as its fourth byte carries no picture
    // data. A three-byte pixel that claims alpha matches neither case and stays 0.
    if (info->bit_size == 8 && info->pixel_stride == 3 && !alpha)
        layout = AX_PLATFORM_PIXELS_RGB;
    else if (info->bit_size == 8 && info->pixel_stride == 4)
        layout = alpha ? AX_PLATFORM_PIXELS_RGBA : AX_PLATFORM_PIXELS_RGB;
    axDebug(80, "axGetPixelFormatWinGP", "gpformat = %x\n", static_cast<unsigned>(layout));
    return layout;
}

int axInitWinGP(void) { return 1; }

char16_t *xaxGetWideStringWin(const char *text)
{
    if (text == nullptr) return nullptr;
    // The first call has no buffer and only yields the size in bytes, hence the halving for the
    // debug line. The second call converts into a block of exactly that size, and a failure there
    // releases the block.
    int bytes = axUTF8ToUnicode16(text, nullptr, 0);
    axDebug(80, "xaxGetWideStringWin", "str = %s, nchar = %d\n", text, bytes / 2);
    if (bytes <= 0) return nullptr;
    auto *wide = static_cast<char16_t *>(xaxMalloc(bytes));
    if (wide == nullptr || axUTF8ToUnicode16(text, wide, bytes) <= 0) {
        axFree(wide);
        return nullptr;
    }
    return wide;
}
