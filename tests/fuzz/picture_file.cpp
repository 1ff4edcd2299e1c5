// Whole picture files through the toolkit's image loader: the built-in
// BMP plug-in and the platform handler (gdk-pixbuf, every format it
// reads). The first byte picks the file's suffix (which the handler
// choice and gdk-pixbuf's format guess both look at) and the loading
// options; the rest is the file.

#include "tests/fuzz/picture_loading.h"

namespace {

const char *const kSuffixes[] = {".bmp", ".png", ".jpg", ".gif", ".tif", ".ico", ".ppm", ".xpm"};
constexpr size_t kSuffixCount = sizeof(kSuffixes) / sizeof(kSuffixes[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No plug-in libraries: the folder is the scratch folder, empty of them.
    fuzz::startToolkit(fuzz::scratch());
    uint8_t byte = fuzz::takeByte(&data, &size);
    std::string name = std::string("input") + kSuffixes[byte % kSuffixCount];
    fuzz::loadPicture(fuzz::writeInput(name.c_str(), data, size),
                      fuzz::loadingOptions(uint8_t(byte / kSuffixCount)));
    return 0;
}
