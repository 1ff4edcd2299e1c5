#pragma once
// What the picture fuzz targets share: the toolkit started once on the
// headless back end with its printers silent, the plug-in search path set
// to one folder, and a file loaded as a bitmap the way a program loads
// one, under the loading options the input's first byte picks.

#include <cstdio>
#include <string>

#include "base/debug.h"
#include "base/plugin/plugin.h"
#include "native/testing.h"
#include "tests/fuzz/fuzz_support.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/dib.h"
#include "toolkit/graphics/image_handler.h"

namespace fuzz {

// plugin_folder: the only folder searched for plug-ins (image plug-ins
// and Susie libraries).
inline void startToolkit(const char *plugin_folder)
{
    static const bool started = [plugin_folder] {
        scratch();
        FILE *sink = fopen("/dev/null", "w+");
        axSetStdFiles(sink, sink, sink);
        axSetPluginSearchPath(plugin_folder);
        if (nativeTestInitialize() != 1) abort();
        static int argc = 1;
        static char name[] = "fuzz_picture";
        static char *argv_data[] = {name, nullptr};
        static char **argv = argv_data;
        return axInitialize(&argc, &argv, "bThreadSafe", 1, nullptr) != nullptr;
    }();
    if (!started) abort();
}

// Plain reading, a memory bitmap, pixel by pixel, and two strict layouts.
inline uint32_t loadingOptions(uint8_t byte)
{
    const uint32_t options[] = {0, AX_DIB_OPTION_MEMORY, AX_DIB_OPTION_PER_PIXEL,
                                AX_DIB_OPTION_MEMORY | AX_DIB_STRICT_PIXEL_STRIDE | AX_DIB_STRICT_ALPHA,
                                AX_DIB_STRICT_ROW_ORDER | AX_DIB_STRICT_ORDER};
    return options[byte % (sizeof(options) / sizeof(options[0]))];
}

// Loads the file and reads every pixel of what loaded.
inline void loadPicture(const std::string &path, uint32_t options)
{
    AxDIBitmap *bitmap = axCreateDIBitmapFromFileWithOptions(path.c_str(), nullptr, options);
    if (bitmap == nullptr) return;
    axLockDIBitmap(bitmap);
    for (int y = 0; y < bitmap->height; y++)
        for (int x = 0; x < bitmap->width; x++) {
            uint8_t r, g, b, a;
            axGetDIBDataRGBA(bitmap, x, y, &r, &g, &b, &a);
        }
    axUnlockDIBitmap(bitmap);
    axFreeDIBitmap(bitmap);
}

} // namespace fuzz
