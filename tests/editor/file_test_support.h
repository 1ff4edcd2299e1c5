#pragma once
// Shared by the file-command and file-dialog tests: menu items chosen as
// the user does, fixtures copied into the scratch folder, samples read by
// hand, and sox as the independent reader of saved files.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/wave/sample_access.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/window_rec.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/core/component.h"

namespace file_test {

inline std::string fixture(const std::string &name) { return std::string(AX_FIXTURE_DIR) + "/" + name; }

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixture copied into the scratch folder under name.
inline std::string copyFixture(const std::string &from, const std::string &name)
{
    std::string path = editor_harness::scratchFolder() + "/" + name;
    std::ofstream(path, std::ios::binary) << readBytes(fixture(from));
    return path;
}

// Interleaved 16-bit samples of raw bytes in either byte order.
inline std::vector<double> decode16(const std::string &bytes, bool big_endian)
{
    std::vector<double> out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto lo = static_cast<uint8_t>(bytes[i + (big_endian ? 1 : 0)]);
        auto hi = static_cast<uint8_t>(bytes[i + (big_endian ? 0 : 1)]);
        out.push_back(static_cast<int16_t>(static_cast<uint16_t>(lo | hi << 8)));
    }
    return out;
}

// Chooses a menu item of the window as the user does: its command reaches
// the frame.
inline void choose(OvWindowRec *window, const char *name)
{
    AxComponent *entry = menu_test::find(window->frame, name);
    ASSERT_NE(entry, nullptr) << name;
    HWND frame = axGetWindowHandleWin(window->frame);
    SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
    menu_test::pumpWithShortcuts();
}

// Waits until the window's document is read whole at one value per point
// and returns its samples, interleaved; empty when it is not.
inline std::vector<double> documentSamples(OvWindowRec *window)
{
    std::vector<double> out;
    OvWaveRec *wave = window ? window->wave : nullptr;
    if (!wave) return out;
    editor_harness::pumpUntil([&] {
        return !ovIsWaveProcessing(wave) && !ovIsWaveClaimed(wave) && wave->thin_length == 1 &&
               wave->length == ovGetTotalLength(wave);
    });
    if (wave->thin_length != 1 || ovGetWaveOffset(wave) != 0 || wave->length != ovGetTotalLength(wave))
        return out;
    for (int64_t i = 0; i < wave->length; i++) {
        for (int c = 0; c < ovGetNumChannel(wave); c++) {
            double value = 0.0;
            if (!ovGetDataValue(wave, c, 0, i, &value)) return {};
            out.push_back(value);
        }
    }
    return out;
}

// The 16-bit little-endian samples of a sound file as sox reads it.
inline std::vector<double> soxSamples(const std::string &path)
{
    std::string command = "sox '" + path + "' -t raw -e signed-integer -b 16 -L - 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) bytes.append(buffer, n);
    if (pclose(pipe) != 0) return {};
    return decode16(bytes, false);
}

// A program's standard output (empty when it could not run).
inline std::string outputOf(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string text;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

inline std::string titleOf(AxComponent *frame)
{
    char text[2048] = "";
    GetWindowTextA(axGetWindowHandleWin(frame), text, sizeof(text));
    return text;
}

} // namespace file_test
