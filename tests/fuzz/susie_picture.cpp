// Pictures read through the Susie adapter: the toolkit tests' Susie
// library (tests/toolkit/susie_test_plugin) takes the input as a file of
// its own kind and hands over, as they stand, the picture information,
// bitmap header, colour table and rows stored in it; the adapter holds
// them against each other before it makes and fills the bitmap. The first
// byte picks the loading options; the rest is the file:
//
//   "AXSP", int32 width, height, colour depth, uint32 info size, bits size,
//   info bytes (BITMAPINFOHEADER and colour table), bits bytes

#include "tests/fuzz/picture_loading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startToolkit(AX_SUSIE_FUZZ_DIR);
    uint32_t options = fuzz::loadingOptions(fuzz::takeByte(&data, &size));
    fuzz::loadPicture(fuzz::writeInput("input.axsp", data, size), options);
    return 0;
}
