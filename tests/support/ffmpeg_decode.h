#pragma once
// Sound files decoded by ffmpeg, a decoder independent of the library that
// wrote them.

#include <cstdio>
#include <string>
#include <vector>

namespace test_ffmpeg {

// The file's samples as interleaved floats at the given layout and rate;
// empty when ffmpeg could not decode it.
inline std::vector<float> decode(const std::string &path, int channels, int rate)
{
    const std::string command = "ffmpeg -v error -nostdin -i '" + path + "' -f f32le -ac " +
                                std::to_string(channels) + " -ar " + std::to_string(rate) + " - 2>/dev/null";
    std::vector<float> values;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return values;
    float block[4096];
    size_t got;
    while ((got = fread(block, sizeof(float), 4096, pipe)) > 0)
        values.insert(values.end(), block, block + got);
    if (pclose(pipe) != 0) values.clear();
    return values;
}

} // namespace test_ffmpeg
