/*
 * Support for tests that drive the editor's labels through a scripted user. A test calls start()
 * first, which opens the files and sets the window that the other fixture methods act on. It then
 * scripts replies with answers() or steps(), runs a command through choose() or command(), and
 * compares labelsOf() or boxes() with what it expects. Replies and recorded boxes live in the one
 * shared responder, so they carry over from one command to the next until they are reset.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "editor_harness.h"
#include "menu_test_support.h"

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/cursor.h"

namespace label_test {

using namespace editor_harness;

// One label as a test compares it.
struct Label {
    double time;
    double end_time;
    int channel;
    std::string string;
    std::string data;
};

// The labels in use, in slot order.
inline std::vector<Label> labelsOf(OvWindowRec *window)
{
    // Strings are copied, so the list still holds the earlier state after a command changes the
    // store.
    std::vector<Label> out;
    OvLabelsRec *labels = window && window->wave ? ovGetLabels(window->wave) : nullptr;
    if (!labels) return out;
    for (int i = 0; i < labels->num_buffer; i++) {
        const OvLabelRec &l = labels->label[i];
        // A negative time marks a slot not in use, so a label at 0 s counts.
        if (l.time >= 0.0) out.push_back(Label{l.time, l.end_time, l.channel, l.string, l.data});
    }
    return out;
}

inline std::string fileText(const std::string &path)
{
    // Binary mode keeps line endings as stored; a file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A 32-bit float WAV file of mono samples in the scratch folder.
inline std::string writeFloatWav(const std::string &name, int rate, const std::vector<float> &samples)
{
    std::string path = scratchFolder() + "/" + name;
    std::string bytes;
    auto u32 = [&bytes](uint32_t v) {
        // Lowest byte first, as WAV requires: 8000 (0x1F40) becomes 40 1F 00 00.
        for (int i = 0; i < 4; i++) bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&bytes](uint16_t v) {
        bytes += static_cast<char>(v & 0xff);
        bytes += static_cast<char>(v >> 8);
    };
    const uint32_t data_size = static_cast<uint32_t>(samples.size()) * 4;
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so 100 samples
    // give 436.
    u32(36 + data_size);
    bytes += "WAVEfmt ";
    u32(16);
    // Format tag 3 is IEEE float; tag 1 would make readers take the samples for integers.
    u16(3);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 4);
    u16(4);
    u16(32);
    bytes += "data";
    u32(data_size);
    for (float sample : samples) {
        uint32_t bits = 0;
        // Copies the bit pattern, not the value: 1.0f is written as 0x3F800000.
        memcpy(&bits, &sample, 4);
        u32(bits);
    }
    writeText(path, bytes);
    return path;
}

class LabelTest : public ::testing::Test {
protected:
    std::vector<OvWindowRec *> open_windows;
    OvWindowRec *window = nullptr;

    void TearDown() override { stopEditor(); }

    // Needs at least one file, since the first open window is taken. A failed assertion leaves
    // only this method, not the calling test.
    void start(const std::vector<std::string> &files)
    {
        ASSERT_TRUE(startEditor(files));
        menu_test::enterMainLoop();
        open_windows = menu_test::openWindows();
        ASSERT_EQ(open_windows.size(), files.size());
        window = open_windows.front();
        ASSERT_NE(window->wave, nullptr);
    }

    // A menu-bar item chosen: its command reaches the frame.
    void choose(const char *name)
    {
        AxComponent *entry = menu_test::find(window->frame, name);
        ASSERT_NE(entry, nullptr) << name;
        // The low word of WPARAM carries the command id; a zero high word marks a menu choice.
        SendMessageA(axGetWindowHandleWin(window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(entry) & 0xffff), 0);
        menu_test::pumpWithShortcuts();
    }

    // A popup command, called as its menu item calls it.
    void command(void (*callback)(AxComponent *, void *))
    {
        callback(nullptr, window);
        pump();
    }

    void cursorAt(int64_t samp) { ASSERT_EQ(ovSetCursorPoint(window, samp), 1); }

    // Forgets what the scripted user saw and sets its next answers.
    void answers(std::vector<int> boxes, std::vector<FileAnswer> files = {})
    {
        // The positions go back to 0 together with the lists, or the next box would take its
        // answer from the middle of the new list.
        Responder &r = responder();
        r.boxes.clear();
        r.choosers.clear();
        r.box_answers = std::move(boxes);
        r.next_answer = 0;
        r.file_answers = std::move(files);
        r.next_file = 0;
    }

    void steps(std::vector<std::function<void(AxComponent *)>> list)
    {
        responder().steps = std::move(list);
        responder().next_step = 0;
    }

    const std::vector<std::string> &boxes() { return responder().boxes; }

    void clearLabels() { ovClearLabel(ovGetLabels(window->wave), OV_LABEL_KIND_ALL); }
};

} // namespace label_test
