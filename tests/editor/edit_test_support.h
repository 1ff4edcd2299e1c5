#pragma once
// Helpers for the tests of edits started from a window: small 16-bit WAV
// files of given samples, the samples of a version as the engine reads
// them, and waits for an edit to end in its window.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/window_rec.h"
#include "audio/io_plugin.h"
#include "editor_harness.h"

namespace edit_test {

// A 16-bit PCM WAV file of interleaved samples in the scratch folder.
inline std::string writeWav16(const std::string &name, int rate, int channels,
                              const std::vector<int16_t> &samples)
{
    std::string path = editor_harness::scratchFolder() + "/" + name;
    FILE *file = fopen(path.c_str(), "wb");
    if (!file) return "";
    auto u32 = [file](uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        fwrite(b, 1, 4, file);
    };
    auto u16 = [file](uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        fwrite(b, 1, 2, file);
    };
    const uint32_t data_size = static_cast<uint32_t>(samples.size()) * 2;
    const uint32_t block = static_cast<uint32_t>(channels) * 2;
    fwrite("RIFF", 1, 4, file);
    u32(36 + data_size);
    fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * block);
    u16(static_cast<uint16_t>(block));
    u16(16);
    fwrite("data", 1, 4, file);
    u32(data_size);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    fclose(file);
    return path;
}

// A ramp that never reaches the 16-bit limits.
inline std::vector<int16_t> ramp(size_t n)
{
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; i++) samples[i] = static_cast<int16_t>((i % 64) * 256 - 8192);
    return samples;
}

// Every value of a 16-bit version, interleaved.
inline std::vector<int16_t> samplesOf(OvWaveRec *wave)
{
    if (!wave) return {};
    std::vector<int16_t> values(static_cast<size_t>(wave->total_length * wave->num_channel) + 16);
    AxPlugin *plugin = ovOpenWave(wave, "r");
    EXPECT_NE(plugin, nullptr);
    if (!plugin) return {};
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    values.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return values;
}

// Pumps until the window's document is idle.
inline bool waitIdle(OvWindowRec *window)
{
    return editor_harness::pumpUntil([&] { return !ovIsWindowProcessing(window); });
}

// Pumps until the window shows another version than before and is idle.
inline bool waitNewVersion(OvWindowRec *window, OvWaveRec *before)
{
    return editor_harness::pumpUntil([&] { return window->wave != before && !ovIsWindowProcessing(window); });
}

// The versions of a chain from the oldest to the newest.
inline std::vector<OvWaveRec *> chainOf(OvWaveRec *wave)
{
    std::vector<OvWaveRec *> chain;
    if (!wave) return chain;
    OvWaveRec *oldest = wave;
    while (oldest->next) oldest = oldest->next;
    for (OvWaveRec *w = oldest; w; w = w->prev) chain.push_back(w);
    return chain;
}

} // namespace edit_test
