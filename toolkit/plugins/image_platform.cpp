// The platform image handler: PNG, BMP, JPEG, GIF and TIFF files read and
// written through the native layer's image files (gdk-pixbuf, and giflib
// for writing GIF). One handler, priority 2, tried before the plug-ins of
// the same priority.

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/path.h"
#include "native/image/image_file.h"
#include "toolkit/graphics/image_handler.h"

namespace {

constexpr int kPlatformPriority = 2;
constexpr int kModeSize = 8;
constexpr uint32_t kCapsWithAlpha = 0x4C1E37u;
constexpr uint32_t kCapsWithoutAlpha = 0x441E37u;

// The position in these lists is the type index, which the code compares directly with the
// AX_IMAGE_FILE_ kinds. The lists and kExtensions must therefore keep the order of those kinds.
const char *const kFileTypes[] = {"png", "bmp", "jpeg", "gif", "tiff", nullptr};
// The library that reads them is named, as the descriptions always did.
const char *const kDescriptions[] = {"PNG (gdk-pixbuf)", "BMP (gdk-pixbuf)",  "JPEG (gdk-pixbuf)",
                                     "GIF (gdk-pixbuf)", "TIFF (gdk-pixbuf)", nullptr};
const char *const kFilters[] = {"*.png", "*.bmp", "*.jpg", "*.gif", "*.tif", nullptr};
// Has no terminator, so it is indexed only after validIndex; a new kind needs an entry here as
// well.
const char *const kExtensions[] = {".png", ".bmp", ".jpg", ".gif", ".tif"};

struct SuffixKind {
    const char *suffix;
    int kind;
};
// Both spellings of JPEG and TIFF are accepted on input, while kExtensions gives out one for each
// type.
constexpr SuffixKind kSuffixes[] = {
    {".png", AX_IMAGE_FILE_PNG},   {".bmp", AX_IMAGE_FILE_BMP}, {".jpg", AX_IMAGE_FILE_JPEG},
    {".jpeg", AX_IMAGE_FILE_JPEG}, {".gif", AX_IMAGE_FILE_GIF}, {".tif", AX_IMAGE_FILE_TIFF},
    {".tiff", AX_IMAGE_FILE_TIFF},
};

// The state of one handler instance. For reading, openFile loads the picture into image,
// getDIBInfo describes it and readDIBData copies it out; for writing, openFile just notes name and
// kind, and writeDIBData produces the file. type_index carries the caller's selection into
// openFile and the actual kind out of it. The struct is allocated with xaxMalloc and released with
// axFree, so no destructor runs: a member that owns memory has to be released in closeFile.
struct PlatformInstance {
    int type_index; // -1 until set or learned
    char *file_name;
    char mode[kModeSize];
    int write_kind;     // the kind to write, chosen at opening for writing
    AxImageFile *image; // the picture opened for reading
    // Worked out once at opening, so that getDIBInfo need not scan the pixels again.
    bool alpha;         // the picture has a pixel that is not opaque
};

PlatformInstance *instanceOf(void *instance) { return static_cast<PlatformInstance *>(instance); }

// True for ".jpg", but not for "x.jpg" or "./x.jpg", whose base name differs from the whole name.
bool isBareSuffix(const char *name) { return name[0] == '.' && strcmp(axGetBaseName(name), name) == 0; }

// Expects the leading dot and ignores case, so ".JPG" gives JPEG. Null counts as unknown, which
// lets openFile pass on the result of axGetSuffix directly.
int kindOfSuffix(const char *suffix)
{
    if (suffix == nullptr) return AX_IMAGE_FILE_UNKNOWN;
    for (const SuffixKind &entry : kSuffixes)
        if (axStrCaseCmp(suffix, entry.suffix) == 0) return entry.kind;
    return AX_IMAGE_FILE_UNKNOWN;
}

// Needed before any use as an array index: the value may be -1, and setFileTypeIndex stores
// whatever it is given.
bool validIndex(int index) { return index >= 0 && index < AX_IMAGE_FILE_KINDS; }

// -1 marks "no type" and "not writing", because 0 is a valid kind.
void *initInstance(const char *)
{
    auto *p = static_cast<PlatformInstance *>(xaxMalloc(sizeof(PlatformInstance)));
    *p = PlatformInstance{.type_index = -1,
                          .file_name = nullptr,
                          .mode = {},
                          .write_kind = -1,
                          .image = nullptr,
                          .alpha = false};
    axDebug(80, "axDIBitmapArchInitInstance", "done\n");
    return p;
}

// Brings the instance back to its initial state, including the selected type. openFile and
// freeInstance call it too, so it must work with nothing open; the pointers are cleared to make a
// repeated call harmless.
int closeFile(void *instance)
{
    PlatformInstance *p = instanceOf(instance);
    axImageFileClose(p->image);
    p->image = nullptr;
    axFree(p->file_name);
    p->file_name = nullptr;
    p->type_index = -1;
    p->write_kind = -1;
    p->mode[0] = '\0';
    p->alpha = false;
    return 1;
}

int freeInstance(void *instance)
{
    if (instance == nullptr) return 0;
    closeFile(instance);
    axFree(instance);
    return 1;
}

int getPriority(void *) { return kPlatformPriority; }
const char *const *getFileTypeList(void *) { return kFileTypes; }
const char *const *getFileDescriptionList(void *) { return kDescriptions; }
const char *const *getFileFilterList(void *) { return kFilters; }

// A suffix is weighed against the selected type when there is one: the
// handler choice selects each type in turn, and a file is written in the
// selected type, so "x.jpg" must not be accepted by the PNG type.
int isSupported(void *instance, const char *name)
{
    if (name == nullptr || name[0] == '\0') return 0;
    axDebug(80, "axDIBitmapArchIsSupported", "filename = %s\n", name);
    // A bare suffix is the question whether a type can be written; any other name is taken as an
    // existing file to be read.
    if (isBareSuffix(name)) {
        int kind = kindOfSuffix(name);
        int index = instanceOf(instance)->type_index;
        // With PNG selected, ".jpg" is refused and ".png" accepted; with no valid selection every
        // suffix in the table passes.
        int supported = kind != AX_IMAGE_FILE_UNKNOWN && (!validIndex(index) || kind == index) ? 1 : 0;
        axDebug(80, "axDIBitmapArchIsSupported", "write mode: supported = %d\n", supported);
        return supported;
    }
    // The selected type plays no part in reading, since openFile takes the kind from the picture
    // itself.
    return axImageFileIsReadable(name);
}

int setFileTypeIndex(void *instance, int index)
{
    instanceOf(instance)->type_index = index;
    return 1;
}

int getFileTypeIndex(void *instance) { return instanceOf(instance)->type_index; }

const char *getFileExtension(void *instance)
{
    int index = instanceOf(instance)->type_index;
    return validIndex(index) ? kExtensions[index] : nullptr;
}

// Follows the current type index: the selected type before opening, the actual one after. With no
// type set the answer is the one without alpha.
uint32_t getCaps(void *instance)
{
    int index = instanceOf(instance)->type_index;
    return index == AX_IMAGE_FILE_PNG || index == AX_IMAGE_FILE_TIFF ? kCapsWithAlpha : kCapsWithoutAlpha;
}

// gdk-pixbuf gives GIF and TIFF pictures an alpha channel even when every
// pixel is opaque; such a picture is read as colour alone.
bool hasTranslucentPixel(const AxImagePixels &pixels)
{
    // Pictures with three channels have no alpha byte to look at.
    if (pixels.channels != 4) return false;
    for (int y = 0; y < pixels.height; y++) {
        // Rows are found through the stride, which may include padding; the 64-bit product keeps
        // large pictures from overflowing int.
        const uint8_t *row = pixels.pixels + int64_t{y} * pixels.stride;
        for (int x = 0; x < pixels.width; x++)
            if (row[x * 4 + 3] != 255) return true;
    }
    return false;
}

int openFile(void *instance, const char *file_name, const char *mode)
{
    PlatformInstance *p = instanceOf(instance);
    // Tested before closeFile, so a call with bad arguments leaves an already open file as it was.
    if (file_name == nullptr || file_name[0] == '\0' || mode == nullptr) return 0;
    axDebug(80, "axDIBitmapArchOpenFile", "filename = %s, mode = %s, type_index = %d\n", file_name, mode,
            p->type_index);
    // Saved first because closeFile resets type_index to -1. A failed open therefore also loses
    // the selection.
    int index = p->type_index;
    closeFile(instance);
    if (mode[0] == 'w') {
        // The selected type wins over the suffix: "out.jpg" with PNG selected is written as PNG.
        // The suffix decides only when nothing valid is selected.
        int kind = validIndex(index) ? index : kindOfSuffix(axGetSuffix(file_name));
        if (kind == AX_IMAGE_FILE_UNKNOWN) return 0;
        // Nothing is created on disk yet; writeDIBData saves the file under the name kept below.
        p->write_kind = kind;
        index = kind;
    } else {
        p->image = axImageFileOpen(file_name);
        if (p->image == nullptr) {
            axDebug(10, "axDIBitmapArchOpenFile", "open failed: %s\n", axImageFileError());
            return 0;
        }
        // The kind found in the file replaces the caller's selection.
        index = axImageFileKind(p->image);
        p->alpha = hasTranslucentPixel(axImageFilePixels(p->image));
    }
    p->type_index = index;
    p->file_name = xaxStrClone(file_name);
    axStrCopy(p->mode, kModeSize, mode);
    axDebug(80, "axDIBitmapArchOpenFile", "done\n");
    return 1;
}

// Each mask bit makes one field of info binding. These are the demands that can be judged without
// a picture; getDIBInfo checks the rest once it knows about alpha. Blue-first order is required
// here because getDIBInfo reports no other.
bool refusedByStrictMask(const AxDIBInfo *info, uint32_t mask)
{
    uint32_t format = info->pixel_format;
    return ((mask & AX_DIB_STRICT_NO_KIND_200) && (format & AX_DIB_FORMAT_KIND_200)) ||
           ((mask & AX_DIB_STRICT_NO_KIND_100) && (format & AX_DIB_FORMAT_KIND_100)) ||
           ((mask & AX_DIB_STRICT_ORDER) && !(format & AX_DIB_FORMAT_BLUE_FIRST)) ||
           ((mask & AX_DIB_STRICT_BIT_SIZE) && info->bit_size != 8);
}

// Rounds a row up to a multiple of four bytes. Five pixels of 3 bytes are 120 bits: (120 + 31) /
// 32 = 4 words, so 16 bytes. The product is 64-bit because width times stride times 8 can exceed
// 32 bits.
int32_t alignedLineStride(int32_t width, int32_t pixel_stride)
{
    return static_cast<int32_t>((int64_t{width} * pixel_stride * 8 + 31) / 32 * 4);
}

// The picture's layout: B,G,R or B,G,R,A rows, top row first.
int getDIBInfo(void *instance, AxDIBInfo *info, uint32_t *strict_mask)
{
    PlatformInstance *p = instanceOf(instance);
    // The mask is optional; without one nothing is binding.
    uint32_t mask = strict_mask != nullptr ? *strict_mask : 0;
    axDebug(80, "axDIBitmapArchGetDIBInfo", "in: strict mask = %lx\n", static_cast<unsigned long>(mask));
    if (info == nullptr || refusedByStrictMask(info, mask)) {
        axDebug(80, "axDIBitmapArchGetDIBInfo", "unsupported strict mask: %lx\n",
                static_cast<unsigned long>(mask));
        return 0;
    }
    if (p->image == nullptr) return 0;
    AxImagePixels pixels = axImageFilePixels(p->image);
    bool alpha = p->alpha;
    uint32_t format = alpha ? AX_DIB_FORMAT_BGRA : AX_DIB_FORMAT_BGR;
    int32_t stride = alpha ? 4 : 3;
    bool info_alpha = (info->pixel_format & AX_DIB_FORMAT_ALPHA) != 0;
    // info is still the caller's request at this point, so these tests must come before it is
    // overwritten. Premultiplied or bottom-up layouts are refused when binding, because the answer
    // is straight colour with the top row first.
    bool refused =
        ((mask & AX_DIB_STRICT_PIXEL_STRIDE) && info->pixel_stride != stride) ||
        ((mask & AX_DIB_STRICT_ALPHA) && info_alpha != alpha) ||
        ((mask & AX_DIB_STRICT_PREMULTIPLIED) && (info->pixel_format & AX_DIB_FORMAT_PREMULTIPLIED)) ||
        ((mask & AX_DIB_STRICT_ROW_ORDER) && info->upside_down);
    axDebug(80, "axDIBitmapArchGetDIBInfo", "format = %x, pixel_format = %lx, pixel_stride = %ld\n",
            static_cast<unsigned>(format), static_cast<unsigned long>(info->pixel_format),
            static_cast<long>(info->pixel_stride));
    // A refused request leaves info unchanged.
    if (!refused) {
        info->width = pixels.width;
        info->height = pixels.height;
        info->pixel_format = format;
        info->pixel_stride = stride;
        info->bit_size = 8;
        info->upside_down = 0;
        info->line_stride = alignedLineStride(pixels.width, stride);
        axDebug(80, "axDIBitmapArchGetDIBInfo", "width = %ld, height = %ld\n", static_cast<long>(info->width),
                static_cast<long>(info->height));
    }
    // Set on success and on a refusal just above, but not on the two early returns.
    if (strict_mask != nullptr) *strict_mask |= 0xFFFF0000u;
    axDebug(80, "axDIBitmapArchGetDIBInfo", "done: flag = %d\n", refused ? 0 : 1);
    return refused ? 0 : 1;
}

// Where a pixel's bytes sit in a layout, from its format word.
struct ByteOrder {
    int red, green, blue, alpha; // alpha -1: none
};

// Gives byte offsets within a pixel. Blue first with alpha yields blue 0, green 1, red 2, alpha 3;
// red first with the extra byte in front yields alpha 0, red 1, green 2, blue 3.
ByteOrder byteOrderOf(uint32_t format)
{
    int first = (format & AX_DIB_FORMAT_EXTRA_FIRST) ? 1 : 0;
    bool blue_first = (format & AX_DIB_FORMAT_BLUE_FIRST) != 0;
    int alpha = -1;
    if (format & AX_DIB_FORMAT_ALPHA) alpha = first ? 0 : 3;
    return ByteOrder{.red = first + (blue_first ? 2 : 0),
                     .green = first + 1,
                     .blue = first + (blue_first ? 0 : 2),
                     .alpha = alpha};
}

int bytesNeeded(uint32_t format)
{
    return 3 + ((format & (AX_DIB_FORMAT_EXTRA | AX_DIB_FORMAT_ALPHA)) ? 1 : 0);
}

// The layout can hold width x height pixels in the given rows.
bool layoutFits(const AxDIBitmap *info, int width, int height)
{
    if (info->width != width || info->height != height || info->bit_size != 8) return false;
    // A larger pixel stride is fine, since the loops step by pixel_stride; a smaller one would
    // make pixels overlap.
    if (info->pixel_stride < bytesNeeded(info->pixel_format)) return false;
    int64_t size = axGetDIBDataSize(info);
    return size > 0;
}

// y counts from the top of the picture. In an upside-down bitmap of height 4, y = 0 is stored as
// row 3.
uint8_t *rowOf(const AxDIBitmap *info, uint8_t *block, int y)
{
    int64_t row = info->upside_down ? int64_t{info->height} - 1 - y : y;
    return block + row * info->line_stride;
}

// Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255
// returns the value unchanged.
uint8_t premultiplied(uint8_t value, uint8_t alpha)
{
    return static_cast<uint8_t>((value * alpha + 127) / 255);
}

// The inverse, up to rounding: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not the original
// 200. Zero alpha is caught before the division, and min holds back a colour greater than its
// alpha, such as 200 at alpha 100, which would come to 510.
uint8_t straight(uint8_t value, uint8_t alpha)
{
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// Source rows are read with the picture's own stride, never the
// destination's: the two differ whenever the picture's rows are padded
// otherwise than the bitmap's.
void *readDIBData(void *instance, AxDIBitmap *info, void *block)
{
    PlatformInstance *p = instanceOf(instance);
    if (p->image == nullptr || info == nullptr || block == nullptr) return nullptr;
    AxImagePixels pixels = axImageFilePixels(p->image);
    axDebug(80, "axDIBitmapArchReadDIBData",
            "width = %ld, height = %ld, pixel_format = %lx, pixel_stride = %ld\n",
            static_cast<long>(info->width), static_cast<long>(info->height),
            static_cast<unsigned long>(info->pixel_format), static_cast<long>(info->pixel_stride));
    // info need not be the layout getDIBInfo proposed; any byte order and row direction will do if
    // the size matches and the pixels fit. The caller owns block, which must hold all the rows
    // info describes.
    if (!layoutFits(info, pixels.width, pixels.height)) return nullptr;
    ByteOrder order = byteOrderOf(info->pixel_format);
    bool premultiply = (info->pixel_format & AX_DIB_FORMAT_PREMULTIPLIED) != 0;
    for (int y = 0; y < pixels.height; y++) {
        const uint8_t *from = pixels.pixels + int64_t{y} * pixels.stride;
        uint8_t *to = rowOf(info, static_cast<uint8_t *>(block), y);
        for (int x = 0; x < pixels.width; x++, from += pixels.channels, to += info->pixel_stride) {
            // from is R,G,B with an optional straight alpha; without that channel the pixel counts
            // as opaque.
            uint8_t alpha = pixels.channels == 4 ? from[3] : 255;
            to[order.red] = premultiply ? premultiplied(from[0], alpha) : from[0];
            to[order.green] = premultiply ? premultiplied(from[1], alpha) : from[1];
            to[order.blue] = premultiply ? premultiplied(from[2], alpha) : from[2];
            // When the layout has no alpha the value is dropped, and a padding byte keeps what
            // block already held.
            if (order.alpha >= 0) to[order.alpha] = alpha;
        }
    }
    return block;
}

int writeDIBData(void *instance, AxDIBitmap *info, void *block)
{
    PlatformInstance *p = instanceOf(instance);
    // write_kind is set only by opening for writing, so an instance opened for reading is turned
    // away here.
    if (p->file_name == nullptr || p->write_kind < 0 || info == nullptr || block == nullptr) return 0;
    // Compared with its own size, so this tests only the bit size, pixel stride and data size.
    if (!layoutFits(info, info->width, info->height)) return 0;
    ByteOrder order = byteOrderOf(info->pixel_format);
    bool premultiplied_alpha = (info->pixel_format & AX_DIB_FORMAT_PREMULTIPLIED) != 0;
    // A padding byte without alpha is not written: such a bitmap is saved with three channels.
    int channels = order.alpha >= 0 ? 4 : 3;
    int32_t stride = info->width * channels;
    // Collects the picture as tightly packed R,G,B or R,G,B,A rows, top row first, whatever the
    // layout of block.
    std::vector<uint8_t> rows(size_t(stride) * size_t(info->height));
    for (int y = 0; y < info->height; y++) {
        const uint8_t *from = rowOf(info, static_cast<uint8_t *>(block), y);
        uint8_t *to = rows.data() + int64_t{y} * stride;
        for (int x = 0; x < info->width; x++, from += info->pixel_stride, to += channels) {
            uint8_t alpha = order.alpha >= 0 ? from[order.alpha] : 255;
            // The image file layer works with straight colour, as in readDIBData, so
            // premultiplication is undone here.
            to[0] = premultiplied_alpha ? straight(from[order.red], alpha) : from[order.red];
            to[1] = premultiplied_alpha ? straight(from[order.green], alpha) : from[order.green];
            to[2] = premultiplied_alpha ? straight(from[order.blue], alpha) : from[order.blue];
            if (channels == 4) to[3] = alpha;
        }
    }
    AxImagePixels pixels{.width = info->width,
                         .height = info->height,
                         .channels = channels,
                         .stride = stride,
                         .pixels = rows.data()};
    if (axImageFileSave(p->file_name, p->write_kind, &pixels) == 1) return 1;
    axDebug(10, "axDIBitmapArchWriteDIBData", "save failed: %s\n", axImageFileError());
    return 0;
}

const AxDIBitmapHandlerTable kPlatformTable = {
    .get_num_handler = nullptr,
    .get_handler_name = nullptr,
    .init_instance = initInstance,
    .free_instance = freeInstance,
    .get_priority = getPriority,
    .get_file_type_list = getFileTypeList,
    .get_file_description_list = getFileDescriptionList,
    .get_file_filter_list = getFileFilterList,
    .is_supported = isSupported,
    .set_file_type_index = setFileTypeIndex,
    .get_file_type_index = getFileTypeIndex,
    .reserved_word = nullptr,
    .reserved_slot1 = nullptr,
    .reserved_slot2 = nullptr,
    .get_file_extension = getFileExtension,
    .get_caps = getCaps,
    .open_file = openFile,
    .close_file = closeFile,
    .set_file_dib_info = nullptr,
    .set_dib_info = nullptr,
    .get_file_dib_info = nullptr,
    .get_dib_info = getDIBInfo,
    .read_dib_data = readDIBData,
    .write_dib_data = writeDIBData,
    .read_rgba = nullptr,
    .write_rgba = nullptr,
};

} // namespace

// The table is static and shared by all callers, who must not free it; the state lives in the
// instances that init_instance returns.
const AxDIBitmapHandlerTable *axGetDIBitmapArchHandlerTable(void) { return &kPlatformTable; }
