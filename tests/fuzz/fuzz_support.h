#pragma once
// What every fuzz target shares: a private home for the process (so that
// no target touches the user's setup or caches), and the input written to
// a file of a chosen name inside it for the readers that take a path.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

// The process's scratch folder; made, and set as HOME, the XDG folders and
// the working folder (where a relative path that an input names lands), on
// first use; removed when the process ends normally.
inline const char *scratch()
{
    static char folder[] = "/tmp/orvane-fuzz-XXXXXX";
    static const bool made = [] {
        if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
        setenv("HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (std::string(folder) + "/cache").c_str(), 1);
        setenv("TMPDIR", folder, 1);
        atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)made;
    return folder;
}

// Writes data to name inside the scratch folder and gives its path.
inline std::string writeInput(const char *name, const uint8_t *data, size_t size)
{
    std::string path = std::string(scratch()) + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    if (size > 0 && fwrite(data, 1, size, file) != size) abort();
    if (fclose(file) != 0) abort();
    return path;
}

// The input as a terminated text.
inline std::string textOf(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

// Takes the first byte of the input, or 0 when it is empty.
inline uint8_t takeByte(const uint8_t **data, size_t *size)
{
    if (*size == 0) return 0;
    uint8_t byte = **data;
    (*data)++;
    (*size)--;
    return byte;
}

} // namespace fuzz
