#pragma once
// Opens a file through the I/O host with a named reader plug-in (NULL: the
// one that claims the file), asks what a tool asks (format, tags, length),
// reads every sample in blocks, seeks back into the middle and reads again.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/io_plugin.h"
#include "audio/wave_info.h"

namespace fuzz {

// More than any seed holds; a longer file is read this far only, so that
// one input cannot take seconds.
constexpr int64_t kMostSamplesRead = 1 << 20;
constexpr int kBlockSamples = 4096;

inline void readAll(AxPlugin *plugin, int64_t limit)
{
    std::vector<double> block(kBlockSamples);
    for (int64_t done = 0; done < limit;) {
        const int got = axReadPluginDouble(plugin, block.data(), kBlockSamples);
        if (got <= 0) break;
        done += got;
    }
}

inline void readSound(const char *plugin_name, const std::string &path, AxWaveInfo *wave)
{
    AxSongInfo song;
    axInitSongInfoV2(&song);
    int error = 0;
    AxPlugin *plugin = axOpenFilePlugin(plugin_name, path.c_str(), "r", AX_DEVICE_TYPE_FILE, wave, &song,
                                        nullptr, nullptr, &error);
    if (plugin == nullptr) return;
    int code = 0, channels = 0;
    double rate = 0.0;
    axGetPluginSampleBit(plugin, &code);
    axGetPluginNumChannel(plugin, &channels);
    axGetPluginSampleRate(plugin, &rate);
    axGetPluginSongInfo(plugin, &song);
    const int64_t total = axGetPluginTotalLength(plugin);
    readAll(plugin, kMostSamplesRead);
    if (total > 0 && axSeekPlugin(plugin, total / 2) == 1) readAll(plugin, kBlockSamples);
    axCloseFilePlugin(plugin);
}

} // namespace fuzz
