// BMP files as a reader takes them: file header, info header of any
// generation, file-side layout, the memory layout the first byte wishes
// for, and the rows.

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/fuzz_support.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/dib_bmp.h"

namespace {

struct Wish {
    uint32_t format;
    int32_t pixel_stride;
    uint32_t upside_down;
    uint32_t strict;
};

const Wish kWishes[] = {
    {AX_DIB_FORMAT_BGR, 3, 0, 0},
    {AX_DIB_FORMAT_RGB_ONLY, 3, 0, AX_DIB_STRICT_ORDER},
    {AX_DIB_FORMAT_XBGR | AX_DIB_FORMAT_ALPHA, 4, 0, AX_DIB_STRICT_EXTRA_POSITION},
    {AX_DIB_FORMAT_BGR, 3, 1, AX_DIB_STRICT_ROW_ORDER},
    {AX_DIB_FORMAT_BGRA, 4, 0, AX_DIB_STRICT_ALPHA},
};

void readPicture(FILE *fp, const Wish &wish)
{
    uint32_t size = 0, offset = 0;
    AxBmpV5Header header;
    AxDIBInfo file_info{};
    if (axReadBmpFileHeader(&size, &offset, fp) != 14 || axReadBmpV5Header(&header, offset, fp) <= 0 ||
        !axGetFileDIBInfoFromBmpV5HeaderToRead(&header, &file_info))
        return;
    AxDIBInfo info{};
    info.pixel_format = wish.format;
    info.upside_down = wish.upside_down;
    info.bit_size = 8;
    info.pixel_stride = wish.pixel_stride;
    uint32_t strict = wish.strict;
    if (!axGetDIBInfoFromBmpV5Header(&header, &info, &strict, 0)) return;
    AxDIBitmap *bitmap = axAllocDIBitmap(&info, nullptr, AX_DIB_OPTION_STRIDE_FOR_EXTRA);
    if (bitmap == nullptr) return;
    bitmap->pixel_stride = info.pixel_stride;
    bitmap->line_stride = info.line_stride;
    if (axAllocDIBitmapMemoryNonnative(bitmap))
        axReadBmpV50Data(&header, info.pixel_format, info.line_stride, info.upside_down, bitmap->dibitmap,
                         fp);
    axFreeDIBitmap(bitmap);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const Wish &wish = kWishes[fuzz::takeByte(&data, &size) % (sizeof(kWishes) / sizeof(kWishes[0]))];
    // A real file, so that the reader can hold the header against its size.
    FILE *fp = fopen(fuzz::writeInput("input.bmp", data, size).c_str(), "rb");
    if (fp == nullptr) abort();
    readPicture(fp, wish);
    fclose(fp);
    return 0;
}
