// Making a bitmap from a file and saving a bitmap to a file through the
// image handlers.

#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/win/dib_win.h"

namespace {

// Every strict bit, and option 0x1 kept.
constexpr uint32_t kAllStrictBits = 0xFFFF0001u;

// Closes the handler's file when the flow leaves, on every path.
struct OpenFile {
    AxDIBitmapHandler *handler;
    explicit OpenFile(AxDIBitmapHandler *h) : handler(h) {}
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    ~OpenFile()
    {
        axDebug(80, "axDIBitmapHandler", "call close\n");
        if (handler->table->close_file != nullptr) handler->table->close_file(handler->instance);
    }
};

// Rows pass in the opposite order unless the handler takes the bitmap's
// own row order and its side of the file has it too.
bool rowsSwapped(const AxDIBitmap *bitmap, const AxDIBitmapHandler *handler)
{
    uint32_t orders = handler->caps & (AX_DIB_CAPS_TOP_DOWN | AX_DIB_CAPS_BOTTOM_UP);
    bool takes = orders == 0 || orders == (AX_DIB_CAPS_TOP_DOWN | AX_DIB_CAPS_BOTTOM_UP) ||
                 (orders == AX_DIB_CAPS_TOP_DOWN && !bitmap->upside_down) ||
                 (orders == AX_DIB_CAPS_BOTTOM_UP && bitmap->upside_down);
    return !(takes && bitmap->upside_down == handler->file_info.upside_down);
}

void copyFileSide(const AxDIBInfo &from, AxDIBInfo *to)
{
    to->pixel_format = from.pixel_format;
    to->width = from.width;
    to->height = from.height;
    to->upside_down = from.upside_down;
    to->bit_size = from.bit_size;
}

// Pixel by pixel through read_rgba into a native block made for it.
bool readByPixels(AxDIBitmap *bitmap, AxDIBitmapHandler *handler, uint32_t options)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    bitmap->dibitmap = axCreateDIBitmapArch(bitmap, options);
    if (bitmap->dibitmap == nullptr) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "axCreateDIBitmapArch failed\n");
        return false;
    }
    bool swap = rowsSwapped(bitmap, handler);
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "updown_swap = %d\n", swap ? 1 : 0);
    axLockDIBitmap(bitmap);
    bool ok = true;
    for (int y = 0; ok && y < bitmap->height; y++) {
        int row = swap ? bitmap->height - 1 - y : y;
        for (int x = 0; ok && x < bitmap->width; x++) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            ok = table->read_rgba(handler->instance, &r, &g, &b, &a) == 1 &&
                 axSetDIBDataRGB(bitmap, x, row, r, g, b) == 1;
        }
    }
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "flag = %d\n", ok ? 1 : 0);
    axUnlockDIBitmap(bitmap);
    return ok;
}

// A native block under the strict mask (or, with option 0x1, a memory
// block when no native one fits); false when neither was made.
void makeBlock(AxDIBitmap *bitmap, AxDIBitmapHandler *handler, uint32_t strict_mask, uint32_t options)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    uint32_t mask = strict_mask;
    bool fitted = true;
    if (options & AX_DIB_OPTION_MEMORY) {
        mask |= kAllStrictBits;
        axDebug(80, "axCreateDIBitmapFromFileWithOptions", "strict_mask2 updated: %lx\n",
                static_cast<unsigned long>(mask));
    } else if (!axUpdateDIBitmapInfoArch(bitmap, &mask)) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "axUpdateDIBitmapInfoArch failed\n");
        fitted = false;
    }
    if (fitted && table->get_dib_info(handler->instance, bitmap, &mask) == 1) {
        axDebug(80, "axCreateDIBitmapFromFileWithOptions",
                "before create bitmap: flag = 1, strict_mask2 = %lx, bit_size = %ld, pixel_stride = %ld\n",
                static_cast<unsigned long>(mask), static_cast<long>(bitmap->bit_size),
                static_cast<long>(bitmap->pixel_stride));
        bitmap->dibitmap = axCreateDIBitmapArch(bitmap, mask);
    }
    uint32_t native_only = AX_DIB_CAPS_MAKES_NATIVE | AX_DIB_CAPS_NO_MEMORY_READ;
    if (bitmap->dibitmap == nullptr && (options & AX_DIB_OPTION_MEMORY) && !(handler->caps & native_only))
        axAllocDIBitmapMemoryNonnative(bitmap);
}

bool readIntoBlock(AxDIBitmap *bitmap, AxDIBitmapHandler *handler)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    if (table->set_dib_info != nullptr) {
        int accepted = table->set_dib_info(handler->instance, bitmap);
        axDebug(80, "axCreateDIBitmapFromFileWithOptions", "set_info result: %d\n", accepted);
        if (accepted != 1) return false;
    }
    axLockDIBitmap(bitmap);
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "call read\n");
    void *given = bitmap->data;
    void *block = table->read_dib_data(handler->instance, bitmap, given);
    axUnlockDIBitmap(bitmap);
    if (block == nullptr) return false;
    if (block != given) {
        axFree(bitmap->dibitmap);
        bitmap->dibitmap = block;
    }
    return true;
}

// Steps after the layout is agreed: the block the handler makes, else one
// made here and read into, else pixel by pixel.
bool readPixels(AxDIBitmap *bitmap, AxDIBitmapHandler *handler, uint32_t strict_mask, uint32_t options)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    if (!(options & AX_DIB_OPTION_PER_PIXEL)) {
        if (handler->caps & AX_DIB_CAPS_MAKES_NATIVE) {
            if (table->set_dib_info != nullptr) table->set_dib_info(handler->instance, bitmap);
            void *block = table->read_dib_data(handler->instance, bitmap, nullptr);
            if (block != nullptr) {
                bitmap->dibitmap = block;
                return true;
            }
        }
        makeBlock(bitmap, handler, strict_mask, options);
    }
    if (bitmap->dibitmap != nullptr) return readIntoBlock(bitmap, handler);
    if (table->read_rgba == nullptr) return false;
    return readByPixels(bitmap, handler, options);
}

bool readFile(AxDIBitmap *bitmap, AxDIBitmapHandler *handler, const char *file_name, AxDIBInfo *info,
              uint32_t options)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    if (table->get_dib_info == nullptr || table->read_dib_data == nullptr || table->open_file == nullptr ||
        table->open_file(handler->instance, file_name, "r") != 1) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "open failed\n");
        return false;
    }
    OpenFile open{handler};
    if (table->get_file_dib_info != nullptr) table->get_file_dib_info(handler->instance, &handler->file_info);
    if (info != nullptr) copyFileSide(handler->file_info, info);
    uint32_t strict_mask = options & ~AX_DIB_PLAIN_OPTIONS;
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "original strict_mask = %lx\n",
            static_cast<unsigned long>(strict_mask));
    if (table->get_dib_info(handler->instance, bitmap, &strict_mask) != 1) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "get_info failed\n");
        return false;
    }
    return readPixels(bitmap, handler, strict_mask, options);
}

bool writeByPixels(AxDIBitmapHandler *handler, AxDIBitmap *bitmap, AxDIBitmap *copy)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    uint32_t strict_mask = 0;
    if (table->get_dib_info == nullptr || table->get_dib_info(handler->instance, copy, &strict_mask) != 1 ||
        (table->set_dib_info != nullptr && table->set_dib_info(handler->instance, copy) != 1)) {
        axDebug(10, "axSaveDIBitmapWithHandler", "get_info failed\n");
        return false;
    }
    bool swap = rowsSwapped(bitmap, handler);
    bool has_alpha = (copy->pixel_format & AX_DIB_FORMAT_ALPHA) != 0;
    for (int y = 0; y < bitmap->height; y++) {
        int row = swap ? bitmap->height - 1 - y : y;
        for (int x = 0; x < bitmap->width; x++) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            if (axGetDIBDataRGBA(bitmap, x, row, &r, &g, &b, &a) != 1) return false;
            if (!has_alpha) a = 255;
            axDebug(100, "axSaveDIBitmapWithHandler", "x = %d, y = %d, a = %x\n", x, row, a);
            if (table->write_rgba(handler->instance, r, g, b, a) != 1) return false;
        }
    }
    return true;
}

bool writeFile(AxDIBitmapHandler *handler, AxDIBitmap *bitmap, AxDIBInfo *file_info, uint32_t options)
{
    const AxDIBitmapHandlerTable *table = handler->table;
    bool accepted = true;
    if (table->set_file_dib_info != nullptr) {
        // The writer may fit the description it is given to what the file
        // can hold: the bitmap's own layout is handed over as a copy.
        AxDIBInfo own = *bitmap;
        AxDIBInfo *given = file_info != nullptr ? file_info : &own;
        uint32_t strict_mask = options;
        axDebug(80, "axSaveDIBitmapWithHandler", "bit_size = %ld, pixel_format = %lx\n",
                static_cast<long>(given->bit_size), static_cast<unsigned long>(given->pixel_format));
        int result = table->set_file_dib_info(handler->instance, given, &strict_mask);
        axDebug(80, "axSaveDIBitmapWithHandler", "set_file_info result: %d\n", result);
        accepted = result == 1;
    }
    axLockDIBitmap(bitmap);
    AxDIBitmap copy = *bitmap;
    if (accepted && table->set_dib_info != nullptr) {
        int result = table->set_dib_info(handler->instance, &copy);
        axDebug(80, "axSaveDIBitmapWithHandler", "set_info result: %d\n", result);
        accepted = result == 1;
    }
    bool written = false;
    if (accepted && table->write_dib_data != nullptr) {
        written = table->write_dib_data(handler->instance, &copy, bitmap->data) == 1;
        axDebug(80, "axSaveDIBitmapWithHandler", "write result: %d\n", written ? 1 : 0);
    } else if (!accepted && table->write_rgba != nullptr) {
        written = writeByPixels(handler, bitmap, &copy);
    }
    axUnlockDIBitmap(bitmap);
    return written;
}

} // namespace

AxDIBitmap *axCreateDIBitmapFromFileWithOptions(const char *file_name, AxDIBInfo *info, uint32_t options)
{
    if (!axIsToplevelCreated()) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "toplevel has not been created\n");
        return nullptr;
    }
    AxDIBitmapHandler *handler = axGetDIBitmapSupportedHandler(0, options, file_name, "r", nullptr);
    if (handler == nullptr) {
        axDebug(10, "axCreateDIBitmapFromFileWithOptions", "axGetDIBitmapSupportedHandler failed\n");
        return nullptr;
    }
    AxDIBitmap *bitmap = axAllocDIBitmap(info, handler, options);
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "caps = %lx\n",
            static_cast<unsigned long>(handler->caps));
    bool done = readFile(bitmap, handler, file_name, info, options);
    axDebug(80, "axCreateDIBitmapFromFileWithOptions", "done: flag = %d\n", done ? 1 : 0);
    if (!done) {
        axFreeDIBitmap(bitmap);
        return nullptr;
    }
    return bitmap;
}

AxDIBitmap *axCreateDIBitmapFromFile(const char *file_name)
{
    return axCreateDIBitmapFromFileWithOptions(file_name, nullptr, 0);
}

AxDIBitmap *axCreateMemoryDIBitmapFromFile(const char *file_name)
{
    return axCreateDIBitmapFromFileWithOptions(file_name, nullptr, AX_DIB_OPTION_MEMORY);
}

int axSaveDIBitmapWithHandler(AxDIBitmapHandler *handler, AxDIBitmap *bitmap, const char *file_name,
                              AxDIBInfo *file_info, uint32_t options)
{
    if (handler == nullptr || handler->table == nullptr || bitmap == nullptr) return 0;
    const AxDIBitmapHandlerTable *table = handler->table;
    if (table->open_file == nullptr || table->open_file(handler->instance, file_name, "w") != 1) {
        axDebug(10, "axSaveDIBitmapWithHandler", "open failed\n");
        return 0;
    }
    bool written;
    {
        OpenFile open{handler};
        written = writeFile(handler, bitmap, file_info, options);
    }
    axDebug(80, "axSaveDIBitmapWithHandler", "done: %d\n", written ? 1 : 0);
    return written ? 1 : 0;
}

int axSaveDIBitmapWithInfo(AxDIBitmap *bitmap, const char *file_name, AxDIBInfo *file_info, uint32_t options)
{
    if (bitmap == nullptr) return 0;
    uint32_t caps = axGetStrictCapsFromDIBInfo(bitmap, options);
    AxDIBitmapHandler *handler = bitmap->handler;
    AxDIBitmapHandler *chosen = nullptr;
    if (file_name != nullptr && axIsDIBitmapSupportedByHandler(handler, caps, options, file_name, "w")) {
        axDebug(80, "axSaveDIBitmapWithInfo", "use current handler\n");
    } else {
        if (bitmap->pixel_format & AX_DIB_FORMAT_MEMORY) options |= AX_DIB_OPTION_MEMORY_ONLY;
        axDebug(80, "axSaveDIBitmapWithInfo", "use new handler\n");
        chosen = axGetDIBitmapSupportedHandler(caps, options, file_name, "w", nullptr);
        if (chosen == nullptr) {
            axDebug(10, "axSaveDIBitmapWithInfo", "axGetDIBitmapSupportedHandler failed\n");
            return 0;
        }
        handler = chosen;
    }
    int result = axSaveDIBitmapWithHandler(handler, bitmap, file_name, file_info, options);
    axFreeDIBitmapHandler(chosen);
    axDebug(80, "axSaveDIBitmapWithInfo", "done: %d\n", result);
    return result;
}

int axSaveDIBitmap(AxDIBitmap *bitmap, const char *file_name)
{
    return axSaveDIBitmapWithInfo(bitmap, file_name, nullptr, 0);
}

uint32_t axGetStrictCapsFromDIBInfo(const AxDIBitmap *bitmap, uint32_t options)
{
    if (bitmap == nullptr) return 0;
    uint32_t format = bitmap->pixel_format;
    uint32_t caps = 0;
    auto add = [&](uint32_t option, bool present, uint32_t bits) {
        if ((options & option) && present) caps |= bits;
    };
    add(AX_DIB_STRICT_NO_KIND_100, format & AX_DIB_FORMAT_KIND_100, AX_DIB_CAPS_KIND_100);
    add(AX_DIB_STRICT_NO_KIND_200, format & AX_DIB_FORMAT_KIND_200, AX_DIB_CAPS_KIND_200);
    add(AX_DIB_STRICT_NO_KIND_400, format & AX_DIB_FORMAT_KIND_400, AX_DIB_CAPS_KIND_400);
    add(AX_DIB_STRICT_ALPHA, format & AX_DIB_FORMAT_ALPHA,
        AX_DIB_CAPS_ALPHA | ((format & AX_DIB_FORMAT_RGB) ? 0 : AX_DIB_CAPS_ALPHA_ONLY));
    add(AX_DIB_STRICT_EXTRA_POSITION, format & AX_DIB_FORMAT_EXTRA_FIRST, AX_DIB_CAPS_EXTRA_FIRST);
    add(AX_DIB_STRICT_PREMULTIPLIED, format & AX_DIB_FORMAT_PREMULTIPLIED, AX_DIB_CAPS_PREMULTIPLIED);
    add(AX_DIB_STRICT_NO_KIND_80, format & AX_DIB_FORMAT_KIND_80, AX_DIB_CAPS_KIND_80);
    add(AX_DIB_STRICT_ORDER, true,
        (format & AX_DIB_FORMAT_BLUE_FIRST) ? AX_DIB_CAPS_BLUE_FIRST : AX_DIB_CAPS_RED_FIRST);
    add(AX_DIB_STRICT_PIXEL_STRIDE, bitmap->pixel_stride == 3, AX_DIB_CAPS_STRIDE3);
    add(AX_DIB_STRICT_PIXEL_STRIDE, bitmap->pixel_stride == 4, AX_DIB_CAPS_STRIDE4);
    add(AX_DIB_STRICT_BIT_SIZE, bitmap->bit_size == 32, AX_DIB_CAPS_CHANNEL32);
    add(AX_DIB_STRICT_BIT_SIZE, bitmap->bit_size != 32 && bitmap->pixel_stride == 16, AX_DIB_CAPS_STRIDE16);
    add(AX_DIB_STRICT_ROW_ORDER, true, bitmap->upside_down ? AX_DIB_CAPS_BOTTOM_UP : AX_DIB_CAPS_TOP_DOWN);
    return caps;
}
