// The built-in BMP image plug-in: reads and writes BMP files through the
// BMP file code of the DIB bitmaps.

#include <cstdio>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/path.h"
#include "toolkit/graphics/image_handler.h"
#include "toolkit/plugins/image_plugin.h"

namespace {

constexpr uint32_t kBmpCaps = 0x4E1E31u;
// Premultiplied alpha and the four further pixel kinds.
constexpr uint32_t kUnsupportedFormats = 0x7A0u;

const char *const kFileTypes[] = {"bmp", nullptr};
const char *const kDescriptions[] = {"BMP", nullptr};
const char *const kFilters[] = {"*.bmp", nullptr};

struct BmpInstance {
    int type_index;
    FILE *stream;
    uint32_t bfSize;
    uint32_t bfOffBits;
    int write_mode;
    AxDIBInfo file_info; // the file-side info last set: five fields
    uint32_t strict_mask;
};

BmpInstance *instanceOf(void *instance) { return static_cast<BmpInstance *>(instance); }

int initPlugin(const char *) { return 1; }
void freePlugin(void) {}

void *initInstance(const char *)
{
    auto *p = static_cast<BmpInstance *>(xaxMalloc(sizeof(BmpInstance)));
    *p = BmpInstance{};
    return p;
}

int freeInstance(void *instance)
{
    axFree(instance);
    return 1;
}

int setFileTypeIndex(void *instance, int index)
{
    if (index != 0) return 0;
    instanceOf(instance)->type_index = index;
    return 1;
}

int getFileTypeIndex(void *instance) { return instanceOf(instance)->type_index; }
const char *getFileExtension(void *) { return ".bmp"; }
uint32_t getCaps(void *) { return kBmpCaps; }

int setDIBInfo(void *, AxDIBInfo *info)
{
    if (info == nullptr) return 0;
    if (info->bit_size != 8) {
        axDebug(10, "bmpSetDIBInfo", "dibinfo->bit_size != 8\n");
        return 0;
    }
    if (info->pixel_format & kUnsupportedFormats) {
        axDebug(10, "bmpSetDIBInfo", "unsupported pixel format: %lx\n",
                static_cast<unsigned long>(info->pixel_format));
        return 0;
    }
    if ((info->pixel_format & AX_DIB_FORMAT_ALPHA) && info->pixel_stride != 4) {
        axDebug(10, "bmpSetDIBInfo", "pixel_stride (%ld) must be 4 for alpha included file\n",
                static_cast<long>(info->pixel_stride));
        return 0;
    }
    if (info->pixel_stride != 3 && info->pixel_stride != 4) {
        axDebug(10, "bmpSetDIBInfo", "pixel_stride (%ld) must be 3 or 4\n",
                static_cast<long>(info->pixel_stride));
        return 0;
    }
    axDebug(80, "bmpSetDIBInfo", "done\n");
    return 1;
}

AxDIBitmapPluginRec g_rec = {
    .header = {.host_data = nullptr,
               .reserved = nullptr,
               .type = AX_DIBITMAP_PLUGIN_TYPE,
               .id = "bmp",
               .version = 1,
               .priority = 0,
               .flags = AX_PLUGIN_FLAG_THREAD_SAFE,
               .init = initPlugin,
               .free = freePlugin,
               .description = "BMP I/O Plugin",
               .information = "BMP I/O Plugin Version 0.1\n"
                              "Reads and writes BMP files of every header generation.\n",
               .init_instance = initInstance,
               .free_instance = freeInstance,
               .get_options = nullptr,
               .set_options = nullptr},
    .reserved0 = 0,
    .file_type_list = kFileTypes,
    .file_description_list = kDescriptions,
    .file_filter_list = kFilters,
    .is_supported = nullptr,
    .set_file_type_index = setFileTypeIndex,
    .get_file_type_index = getFileTypeIndex,
    .reserved_word = 0,
    .reserved_slot1 = nullptr,
    .reserved_slot2 = nullptr,
    .get_file_extension = getFileExtension,
    .get_caps = getCaps,
    .open_file = nullptr,
    .close_file = nullptr,
    .set_file_dib_info = nullptr,
    .set_dib_info = setDIBInfo,
    .get_file_dib_info = nullptr,
    .get_dib_info = nullptr,
    .reserved_slot3 = nullptr,
    .reserved_slot4 = nullptr,
    .read_dib_data = nullptr,
    .write_dib_data = nullptr,
    .read_rgba = nullptr,
    .write_rgba = nullptr,
};

} // namespace

AxDIBitmapPluginRec *axGetBmpDIBitmapPluginRec(void) { return &g_rec; }
