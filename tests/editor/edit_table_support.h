#pragma once
// Helpers of the tests that edit documents through a window's commands as
// a user does: the expected samples of tools/fixtures/editor_edits.py, the
// samples of a version as its file holds them, menu items chosen by name,
// waiting for an edit that may run on a worker thread, and dialog answers
// for the scripted user.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "audio/io_plugin.h"
#include "base/mutex.h"
#include "base/thread.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "toolkit/widgets/param_field.h"

namespace edit_table {

// The constants of the fixture script, in the window's terms (inclusive
// selections, cursor points, channels).
constexpr int64_t kPoints = 2000;
constexpr int64_t kMonoPoints = 800;
constexpr double kRate = 8000.0;
constexpr int64_t kSelStart = 600, kSelEnd = 855;
constexpr int64_t kCopyStart = 100, kCopyEnd = 355;
constexpr int64_t kMonoCopyStart = 200, kMonoCopyEnd = 449;
constexpr int64_t kPoint = 1300;
constexpr int64_t kReplaceStart = 600, kReplaceEnd = 699;
constexpr int64_t kValuePoint = 1234;
constexpr int kValueChannel = 1;

inline std::string fixturePath(const std::string &name)
{
    return std::string(AX_FIXTURE_DIR) + "/editor/" + name;
}

template <typename T> std::vector<T> fixtureSamples(const std::string &name)
{
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << name;
    std::vector<T> values(bytes.size() / sizeof(T));
    if (!values.empty()) memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

// The interleaved samples of a version, read from its file through its
// input plug-in: 16-bit documents as int16, 17 to 32 bits as int32.
template <typename T> std::vector<T> versionSamples(OvWaveRec *wave)
{
    if (wave == nullptr) return {};
    std::vector<T> values(static_cast<size_t>(wave->total_length * wave->num_channel * wave->num_order) + 16);
    AxPlugin *plugin = ovOpenWave(wave, "r");
    EXPECT_NE(plugin, nullptr);
    if (plugin == nullptr) return {};
    const int n = axReadPlugin(plugin, values.data(), static_cast<int>(values.size()));
    axCloseFilePlugin(plugin);
    values.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return values;
}

// A file read back through libsndfile (not through the editor's own
// plug-ins): interleaved 16-bit samples, the channels and the rate.
struct SoundFile {
    std::vector<int16_t> samples;
    int channels = 0;
    int rate = 0;
    int format = 0;
};
inline SoundFile readSoundFile(const std::string &path)
{
    SoundFile out;
    SF_INFO info{};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return out;
    out.channels = info.channels;
    out.rate = info.samplerate;
    out.format = info.format;
    out.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_short(file, out.samples.data(), info.frames);
    out.samples.resize(static_cast<size_t>(got * info.channels));
    sf_close(file);
    return out;
}

// A copy of a fixture in the test's scratch folder: the editor writes its
// peak and label files beside a document, never into the source tree.
inline std::string scratchCopy(const std::string &fixture_name, const std::string &name)
{
    std::string path = editor_harness::scratchFolder() + "/" + name;
    std::ifstream in(fixturePath(fixture_name), std::ios::binary);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return path;
}

inline OvWindowRec *clipboardWindow(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top ? top->clipboard_window : nullptr;
}

// The window of the ring whose document has that many channels.
inline OvWindowRec *windowWithChannels(int channels)
{
    for (OvWindowRec *window : menu_test::openWindows())
        if (window->wave && window->wave->num_channel == channels) return window;
    return nullptr;
}

// Chooses a menu-bar item as the user does: its command reaches the frame.
// A greyed item cannot be chosen: false, as for a missing one.
inline bool choose(OvWindowRec *window, const char *name)
{
    AxComponent *item = menu_test::find(window->frame, name);
    if (item == nullptr || !axIsSensitive(item)) return false;
    HWND frame = axGetWindowHandleWin(window->frame);
    SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(item) & 0xffff), 0);
    menu_test::pumpWithShortcuts();
    return true;
}

// Pumps until done() holds; edits run on worker threads, and a loaded
// machine (the sanitizers, parallel tests) may need far more than the
// harness's usual two seconds.
template <typename Done> bool pumpFor(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        editor_harness::pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    editor_harness::pump();
    return done();
}

// Waits until no operation runs on the window's document and its version
// differs from before.
inline bool waitForNewVersion(OvWindowRec *window, OvWaveRec *before)
{
    return pumpFor(
        [&] { return window->wave != nullptr && window->wave != before && editor_harness::isIdle(window); });
}

inline bool waitForIdle(OvWindowRec *window)
{
    return pumpFor([&] { return editor_harness::isIdle(window); });
}

// Joins the document's last edit worker once it has left its work.
inline void finishEditWorker(OvWindowRec *window)
{
    OvWaveCoreRec *core = window->wave->core;
    AxThread *thread = nullptr;
    pumpFor([&] {
        axLockMutex(core->wave_mutex);
        thread = core->edit_thread_busy == 0 ? core->edit_thread : nullptr;
        axUnlockMutex(core->wave_mutex);
        return thread != nullptr;
    });
    if (thread != nullptr) waitThreadWin(thread);
}

using Step = std::function<void(AxComponent *frame)>;

// The field of a dialog's parameter row, found by the row's name.
inline AxComponent *fieldOf(AxComponent *frame, const char *row)
{
    AxComponent *found = findNamed(frame, row);
    if (found == nullptr) return nullptr;
    AxComponent *field = AX_PARAM_FIELD(found)->field;
    return field ? field : found;
}

// Types into a row of the dialog; the next step sees the dialog's answer
// to it (the other fields kept in step).
inline Step typeInRow(const char *row, std::string text)
{
    return [row, text](AxComponent *frame) {
        AxComponent *field = fieldOf(frame, row);
        if (field == nullptr) {
            ADD_FAILURE() << "no field " << row;
            axPopdownWindow(frame);
            return;
        }
        // Emptied first: the focus change may undo the selection that
        // typing over the old text relies on.
        axSetTextString(field, "");
        typeInto(field, text.c_str());
    };
}

// A key pressed in a row (a drop-down list moves to its next entry with
// the down arrow).
inline Step keyInRow(const char *row, UINT key)
{
    return [row, key](AxComponent *frame) {
        AxComponent *field = fieldOf(frame, row);
        if (field == nullptr) {
            ADD_FAILURE() << "no field " << row;
            axPopdownWindow(frame);
            return;
        }
        keyOn(field, key);
    };
}

inline Step pressOk(void)
{
    return [](AxComponent *frame) { clickNamed(frame, "_OkButton"); };
}

// The text a row shows, noted into out when the step runs.
inline Step noteRow(const char *row, std::string *out)
{
    return [row, out](AxComponent *frame) { *out = textOf(fieldOf(frame, row)); };
}

} // namespace edit_table
