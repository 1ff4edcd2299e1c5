#pragma once
// Sound files decoded by ffmpeg, a decoder independent of the library that
// wrote them.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

// Several files in one run of ffmpeg (its start takes longer than a short
// file's decoding), each beside itself as PATH.f32; their samples in the
// order of the paths, all empty when ffmpeg failed.
inline std::vector<std::vector<float>> decodeAll(const std::vector<std::string> &paths, int channels,
                                                 int rate)
{
    std::string command = "ffmpeg -v error -nostdin -y";
    for (const std::string &path : paths) command += " -i '" + path + "'";
    for (size_t i = 0; i < paths.size(); i++) {
        command += " -map " + std::to_string(i) + ":a -f f32le -ac " + std::to_string(channels) + " -ar " +
                   std::to_string(rate) + " '" + paths[i] + ".f32'";
    }
    std::vector<std::vector<float>> decoded(paths.size());
    if (std::system((command + " 2>/dev/null").c_str()) != 0) return decoded;
    for (size_t i = 0; i < paths.size(); i++) {
        std::ifstream in(paths[i] + ".f32", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        decoded[i].resize(bytes.size() / sizeof(float));
        bytes.copy(reinterpret_cast<char *>(decoded[i].data()), decoded[i].size() * sizeof(float));
    }
    return decoded;
}

} // namespace test_ffmpeg
