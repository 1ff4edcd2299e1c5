#pragma once
// An in-memory read-write I/O plug-in for the document engine's tests: it
// reports a chosen sample code, hands over its bytes as they are stored
// and keeps what is written, so that a test sees exactly the values that
// cross the plug-in boundary.

#include <cstdint>
#include <vector>

#include "audio/io_plugin.h"

struct MemoryPluginInstance {
    int code = 16;
    bool float_data = false; // set by the variant that takes floats
    std::vector<unsigned char> source;
    size_t read_offset = 0;
    std::vector<unsigned char> written;
};

// Loads a fresh instance of the memory plug-in with the given sample code;
// float_data chooses the variant that takes 32-bit floats for code 33.
AxPlugin *loadMemoryPlugin(int code, bool float_data);
MemoryPluginInstance *memoryInstance(AxPlugin *plugin);
void freeMemoryPlugin(AxPlugin *plugin);

template <typename T> std::vector<unsigned char> bytesOf(const std::vector<T> &values)
{
    const auto *start = reinterpret_cast<const unsigned char *>(values.data());
    return std::vector<unsigned char>(start, start + values.size() * sizeof(T));
}
