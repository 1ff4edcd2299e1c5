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

using editor_harness::writeWav16;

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
