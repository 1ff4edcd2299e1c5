// Bitmap objects, their locks and the handler record they own.

#include "toolkit/graphics/dib.h"

#include <climits>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/graphics/dib_handler.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/win/dib_win.h"

// Creates, locks and frees bitmap objects. A bitmap is built in steps: a handler is found,
// axAllocDIBitmap joins it to a new record, and the pixel block is attached last. From the second
// step on the bitmap owns its handler, and axFreeDIBitmap releases block, handler and record
// together. The memory flag in pixel_format records which kind of block is attached and decides
// whether locking exposes its data.
const AxDIBInfo ax_default_dib_info = {.pixel_format = AX_DIB_FORMAT_BGR,
                                       .width = 0,
                                       .height = 0,
                                       .upside_down = 0,
                                       .bit_size = 8,
                                       .pixel_stride = 3,
                                       .line_stride = 0};

// Returns -1 for sizes that make no sense. Width 10, height 4, pixel stride 3 and line stride 32
// need rows of 30 bytes and give 128.
int64_t axGetDIBDataSize(const AxDIBInfo *info)
{
    if (info == nullptr || info->width <= 0 || info->height <= 0 || info->pixel_stride <= 0) return -1;
    // Widened before multiplying, so that large dimensions cannot overflow an int.
    int64_t row = static_cast<int64_t>(info->width) * info->pixel_stride;
    if (info->line_stride < row) return -1;
    int64_t size = static_cast<int64_t>(info->height) * info->line_stride;
    // The limit lets axAllocDIBitmapMemoryNonnative cast the size to int.
    return size > INT_MAX ? -1 : size;
}

AxDIBitmap *axAllocDIBitmap(const AxDIBInfo *info, AxDIBitmapHandler *handler, uint32_t options)
{
    if (info == nullptr) info = &ax_default_dib_info;
    auto *bitmap = static_cast<AxDIBitmap *>(xaxMalloc(sizeof(AxDIBitmap)));
    if (bitmap == nullptr) return nullptr;
    *bitmap = AxDIBitmap{};
    bitmap->pixel_format = info->pixel_format;
    bitmap->width = info->width;
    bitmap->height = info->height;
    bitmap->upside_down = info->upside_down;
    bitmap->bit_size = info->bit_size;
    bool extra = (info->pixel_format & AX_DIB_FORMAT_EXTRA) != 0;
    // The stride in info is not copied: it is 4 only if both the option and the extra format bit
    // are set, otherwise 3. line_stride stays 0 here.
    bitmap->pixel_stride = (options & AX_DIB_OPTION_STRIDE_FOR_EXTRA) && extra ? 4 : 3;
    bitmap->handler = handler;
    return bitmap;
}

AxDIBitmap *axCreateDIBitmapWithOptions(const AxDIBInfo *info, uint32_t options)
{
    AxDIBitmapHandler *handler = axGetDIBitmapSupportedHandler(0, options, nullptr, "r", nullptr);
    if (handler == nullptr) {
        axDebug(10, "axCreateDIBitmapWithOptions", "axGetDIBitmapSupportedHandler failed\n");
        return nullptr;
    }
    AxDIBitmap *bitmap = axAllocDIBitmap(info, handler, options);
    if (bitmap == nullptr) {
        // No bitmap took over the handler, so it is freed directly; after this point
        // axFreeDIBitmap does it.
        axFreeDIBitmapHandler(handler);
        return nullptr;
    }
    bitmap->dibitmap = axCreateDIBitmapArch(bitmap, options);
    if (bitmap->dibitmap == nullptr) {
        axFreeDIBitmap(bitmap);
        return nullptr;
    }
    return bitmap;
}

AxDIBitmap *axCreateDIBitmap(const AxDIBInfo *info) { return axCreateDIBitmapWithOptions(info, 0); }

int axAllocDIBitmapMemoryNonnative(AxDIBitmap *bitmap)
{
    int64_t size = axGetDIBDataSize(bitmap);
    // A bitmap that already has a block is refused, since replacing the pointer would leak the old
    // one.
    if (size <= 0 || bitmap->dibitmap != nullptr) return 0;
    void *block = xaxMalloc(static_cast<int>(size));
    if (block == nullptr) return 0;
    memset(block, 0, static_cast<size_t>(size));
    axDebug(80, "axAllocDIBitmapMemoryNonnative", "create memory bitmap\n");
    bitmap->dibitmap = block;
    // From now on axLockDIBitmap publishes this block through data.
    bitmap->pixel_format |= AX_DIB_FORMAT_MEMORY;
    return 1;
}

int axFreeDIBitmapHandler(AxDIBitmapHandler *handler)
{
    if (handler == nullptr) return 0;
    // The instance is released first, while the table with its release function is still
    // reachable.
    if (handler->table != nullptr && handler->table->free_instance != nullptr && handler->instance != nullptr)
        handler->table->free_instance(handler->instance);
    axFree(handler->name);
    axFree(handler);
    return 1;
}

int axFreeDIBitmap(AxDIBitmap *bitmap)
{
    if (bitmap == nullptr) return 0;
    // A native block is one allocation too (header and pixels), so both
    // kinds go the same way.
    axFree(bitmap->dibitmap);
    axFreeDIBitmapHandler(bitmap->handler);
    axFree(bitmap);
    return 1;
}

int axLockDIBitmap(AxDIBitmap *bitmap)
{
    // Locks do not nest: a second lock fails with 0 and needs no unlock of its own.
    if (bitmap == nullptr || bitmap->locked) return 0;
    bitmap->locked = 1;
    // For other bitmaps data is left as it is, here and on unlocking.
    if (bitmap->pixel_format & AX_DIB_FORMAT_MEMORY) bitmap->data = static_cast<uint8_t *>(bitmap->dibitmap);
    return 1;
}

int axUnlockDIBitmap(AxDIBitmap *bitmap)
{
    if (bitmap == nullptr || !bitmap->locked) return 0;
    bitmap->locked = 0;
    if (bitmap->pixel_format & AX_DIB_FORMAT_MEMORY) bitmap->data = nullptr;
    return 1;
}

uint32_t axGetDIBitmapPixelFormat(const AxDIBitmap *bitmap)
{
    // The two flag bits are masked out, so callers compare the plain format.
    return bitmap == nullptr ? 0 : bitmap->pixel_format & ~(AX_DIB_FORMAT_MEMORY | AX_DIB_FORMAT_TOP_BIT);
}

int axIsDIBitmapFormatTopBitSet(const AxDIBitmap *bitmap)
{
    return bitmap != nullptr && (bitmap->pixel_format & AX_DIB_FORMAT_TOP_BIT) ? 1 : 0;
}

AxDIBInfo *axGetDIBitmapFileInfo(AxDIBitmap *bitmap)
{
    // A pixel format of 0 counts as no file information. The pointer returned belongs to the
    // handler and ends with the bitmap.
    if (bitmap == nullptr || bitmap->handler == nullptr || bitmap->handler->file_info.pixel_format == 0)
        return nullptr;
    return &bitmap->handler->file_info;
}

uint32_t axGetDIBitmapCaps(AxDIBitmap *bitmap)
{
    // A handler without this function reports no capabilities.
    if (bitmap == nullptr || bitmap->handler == nullptr || bitmap->handler->table == nullptr ||
        bitmap->handler->table->get_caps == nullptr)
        return 0;
    return bitmap->handler->table->get_caps(bitmap->handler->instance);
}
