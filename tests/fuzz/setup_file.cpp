// The setup-file reader, as the editor's start-up reads it into its option
// table: the input is the setup file.

#include "tests/fuzz/settings_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::writeInput("setup.orvane", data, size);
    fuzz::readSettings({}, path);
    return 0;
}
