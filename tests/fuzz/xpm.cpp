// XPM text lines as tool-bar strips give them: the input split at line
// ends into the lines of the picture.

#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "toolkit/graphics/xpm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = fuzz::textOf(data, size);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    std::vector<const char *> pointers;
    for (const std::string &line : lines) pointers.push_back(line.c_str());
    pointers.push_back(nullptr);
    AxXpmPicture picture;
    std::string error;
    axParseXpm(pointers.data(), 0xFF00FF, &picture, &error);
    return 0;
}
