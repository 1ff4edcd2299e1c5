#pragma once
// Helpers for the tests of edits started from a window: small 16-bit WAV
// files of given samples, the samples of a version as the engine reads
// them, fixtures of raw numbers, waits for an edit to end in its window, and
// the choice of a combo entry as a user makes it with the keyboard.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/settings/config.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/graphics.h"
#include "app/window/drawing/window_rec.h"
#include "audio/io_plugin.h"
#include "audio/pcm/virtual_port.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"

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

// The values of a raw fixture file in the machine's byte order; empty when
// the file cannot be read.
template <typename T> std::vector<T> readRaw(const std::string &path)
{
    std::vector<T> values;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) return values;
    T v;
    while (fread(&v, sizeof v, 1, fp) == 1) values.push_back(v);
    fclose(fp);
    return values;
}

// True when no edit, generation or save runs on the document.
inline bool documentIdle(OvWaveRec *wave)
{
    ovLockMutex(wave);
    const bool done = wave->core->process_flag == 0 && wave->core->edit_thread_busy == 0;
    ovUnlockMutex(wave);
    return done;
}

// Chooses an entry of a parameter field's combo with the arrow keys, from
// the first entry on.
inline void chooseListEntry(AxComponent *param_field, const std::string &entry)
{
    if (!param_field) return;
    AxComponent *combo = AX_PARAM_FIELD(param_field)->field;
    for (int i = 0; i < 10 && axGetSelectedListIndex(combo) > 0; i++) {
        keyOn(combo, VK_UP);
        editor_harness::pump();
    }
    for (int i = 0; i < 10 && textOf(param_field) != entry; i++) {
        keyOn(combo, VK_DOWN);
        editor_harness::pump();
    }
    EXPECT_EQ(textOf(param_field), entry);
}

// Pumps until the window's document is idle.
inline bool waitIdle(OvWindowRec *window)
{
    return editor_harness::pumpUntil([&] { return editor_harness::isIdle(window); });
}

// Starts the editor on one file that plays into the virtual sound device
// and waits until its one window is idle, with the boxes of the start
// forgotten; NULL when it does not come up so.
inline OvWindowRec *startOnVirtualDevice(const std::string &path)
{
    axClearVirtualPcm();
    if (!editor_harness::startEditor({path})) return nullptr;
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = menu_test::openWindows();
    if (open.size() != 1u) return nullptr;
    OvWindowRec *window = open[0];
    strcpy(window->config->wave_state->audio_driver, "wave/virtual");
    if (!waitIdle(window)) return nullptr;
    editor_harness::responder().boxes.clear();
    return window;
}

// Starts the editor with args, whose one file shows in a window that the
// label drawing tests draw on: idle, its graphics made, no piano keys, the
// view from 0 over `samples` points; NULL when it does not come up so.
inline OvWindowRec *startForLabelDrawing(const std::vector<std::string> &args, int64_t samples)
{
    if (!editor_harness::startEditor(args)) return nullptr;
    menu_test::enterMainLoop();
    std::vector<OvWindowRec *> open = menu_test::openWindows();
    if (open.empty()) return nullptr;
    OvWindowRec *window = open.front();
    if (!waitIdle(window)) return nullptr;
    ovCreateGraphics(window->config);
    window->draw_label = 1;
    window->draw_vertical_keys = 0;
    window->offset = 0;
    window->length = samples;
    return window;
}

// Pumps until the window shows another version than before and is idle.
inline bool waitNewVersion(OvWindowRec *window, OvWaveRec *before)
{
    return editor_harness::pumpUntil(
        [&] { return window->wave != before && editor_harness::isIdle(window); });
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
