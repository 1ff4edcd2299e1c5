// The command-line option parser with the editor's option table: the input
// is the command line, one word per line (or NUL-separated).

#include "tests/fuzz/settings_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() < 64; i++) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            words.emplace_back();
        } else {
            words.back().push_back(c);
        }
    }
    fuzz::readSettings(words, "");
    return 0;
}
