// A spectrogram goes on while a menu or a message box is up: its run is
// driven by a thread of its own whose reports are served inside the menu's
// and the box's loops, so it finishes before the user closes the menu or
// answers the box, and the window shows it once the loop is over. Its
// frames are those of a run driven by the GUI thread itself; Stop, pressed
// while it runs, ends it without a spectrogram or an error, and another
// spectrogram item chosen meanwhile is refused without a word.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/settings/engine_settings.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/view/clipboard_window.h"
#include "editor_harness.h"
#include "menu_test_support.h"
#include "native/testing.h"
#include "toolkit/core/component.h"
#include "toolkit/widgets/button.h"
#include "toolkit/win/window_proc.h"

namespace {

using namespace editor_harness;

// Half a minute at 8 kHz: a wide-band spectrogram of some 18500 frames.
constexpr int kRate = 8000;
constexpr int kPoints = kRate * 30;

// The run's thread is held at its first report until the test lets it go:
// then nothing of the run happens before the loop is up (or Stop pressed).
std::mutex g_gate_mutex;
std::condition_variable g_gate_wake;
bool g_gate_open = false;

void openGate(void)
{
    {
        std::lock_guard<std::mutex> lock(g_gate_mutex);
        g_gate_open = true;
    }
    g_gate_wake.notify_all();
}

// The posting seam: a worker about to post waits for the gate (a test
// that goes wrong is not held for ever).
void waitAtTheGate(OvWindowRec *)
{
    std::unique_lock<std::mutex> lock(g_gate_mutex);
    g_gate_wake.wait_for(lock, std::chrono::seconds(60), [] { return g_gate_open; });
}

// What the loop saw while it was up.
struct Watch {
    OvWindowRec *window = nullptr;
    bool box = false; // a message box, else the File menu
    int loops_seen = 0;
    bool busy_at_first = false; // the run had not ended when the loop came up
    bool finished_while_up = false;
};
Watch g_watch;

bool runEnded(void) { return !ovIsWindowProcessing(g_watch.window); }

// A hidden window of the test's own that opens the loop when it is told
// to: the message waits in the queue until the editor's thread next reads
// it, which is inside the spectrogram command.
constexpr UINT kOpenTheLoop = WM_APP + 7;

LRESULT openerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != kOpenTheLoop) return DefWindowProcA(hwnd, message, wparam, lparam);
    HWND frame = reinterpret_cast<HWND>(lparam);
    if (g_watch.box)
        MessageBoxA(frame, "Still working?", "Question", MB_OK);
    else
        SendMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    return 0;
}

HWND makeOpener(void)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = openerProc;
    wc.lpszClassName = "specgramLoopOpener";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// Lets the run go once the loop is up, waits inside the loop (returning 0
// blocks it until the run posts) until the run has ended, then closes the
// menu or answers the box.
int waitForTheRun(HWND, int depth, void *)
{
    if (depth == 0) return 0;
    if (g_watch.loops_seen++ == 0) {
        g_watch.busy_at_first = !runEnded();
        openGate();
    }
    if (!runEnded() && g_watch.loops_seen < 100000) return 0;
    g_watch.finished_while_up = runEnded();
    NativeTestDialog dialog;
    if (nativeTestGetDialog(&dialog) && dialog.kind == NATIVE_TEST_DIALOG_MESSAGE_BOX)
        return nativeTestAnswerMessageBox(IDOK);
    nativeTestKeyPress(VK_ESCAPE, 0);
    return 1;
}

std::string fileBytes(const char *path)
{
    std::ifstream in(path ? path : "", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpectrogramProgressTest : public ::testing::Test {
protected:
    OvWindowRec *window = nullptr;
    HWND frame = nullptr;

    void SetUp() override
    {
        startEditor({"-width", "400", "-height", "200", writeWav("minute.wav", kRate, kPoints)});
        menu_test::enterMainLoop();
        std::vector<OvWindowRec *> open = menu_test::openWindows();
        ASSERT_EQ(open.size(), 1u);
        window = open.front();
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
        frame = axGetWindowHandleWin(window->frame);
        g_gate_open = false;
        ovSetPostingSeam(waitAtTheGate);
    }
    void TearDown() override
    {
        openGate();
        ovSetPostingSeam(nullptr);
        nativeTestSetResponder(nullptr, nullptr);
        stopEditor();
    }

    // Chooses a menu item as the user does: its command reaches the frame,
    // and returns when the item's work is over.
    void choose(const char *name)
    {
        AxComponent *item = menu_test::find(window->frame, name);
        ASSERT_NE(item, nullptr) << name;
        SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(axGetComponentId(item) & 0xffff), 0);
    }
    OvWaveRec *firstAreaWave() { return window->first_sub_area ? window->first_sub_area->wave : nullptr; }
};

TEST_F(SpectrogramProgressTest, ASpectrogramFinishesWhileAMenuOrAMessageBoxIsUp)
{
    // The wide band first, then the same computed again.
    const struct {
        bool box;
        const char *item;
    } cases[] = {{false, "wideSpectrogram"}, {true, "updateSpectrogram"}};
    HWND opener = makeOpener();
    ASSERT_NE(opener, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box ? "a message box" : "the File menu");
        g_watch = Watch{.window = window, .box = c.box};
        {
            std::lock_guard<std::mutex> lock(g_gate_mutex);
            g_gate_open = false;
        }
        OvWaveRec *before = window->specgram;
        // The loop opens inside the command, before the run has made a
        // frame.
        PostMessageA(opener, kOpenTheLoop, 0, reinterpret_cast<LPARAM>(frame));
        nativeTestSetResponder(waitForTheRun, nullptr);
        choose(c.item);
        nativeTestSetResponder(nullptr, nullptr);
        EXPECT_GT(g_watch.loops_seen, 0) << "no loop ran";
        EXPECT_TRUE(g_watch.busy_at_first);
        EXPECT_TRUE(g_watch.finished_while_up) << "the spectrogram did not finish while the loop was up";
        ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
        ASSERT_NE(window->specgram, nullptr);
        EXPECT_NE(window->specgram, before);
        EXPECT_EQ(window->specgram_flag, 1);
        EXPECT_EQ(firstAreaWave(), window->specgram);
    }

    DestroyWindow(opener);

    // A run the GUI thread drives itself writes the same frames.
    ASSERT_EQ(ovWaveState.use_thread, 1);
    ovWaveState.use_thread = 0;
    int interrupted = 0;
    OvWaveRec *inline_run =
        getSpectrogramToDraw(window, OV_SPECGRAM_KIND_WIDE, OV_SPECGRAM_TYPE_SPECTRUM, &interrupted, nullptr);
    ovWaveState.use_thread = 1;
    ASSERT_NE(inline_run, nullptr);
    const std::string threaded_bytes = fileBytes(window->specgram->filename);
    EXPECT_GT(threaded_bytes.size(), 18000u * 129u * 4u);
    EXPECT_TRUE(threaded_bytes == fileBytes(inline_run->filename));
    ovDestroyWindowWave(window, &inline_run);
}

// Stop, pressed while the run's thread is on its way, ends the run: no
// spectrogram, no error box, and the window back without spectrogram.
int pressStopWhileBusy(HWND, int depth, void *data)
{
    auto *boxes = static_cast<int *>(data);
    if (depth > 0) {
        (*boxes)++;
        return nativeTestAnswerMessageBox(IDOK);
    }
    if (g_gate_open || runEnded()) return 0;
    AxComponent *stop = menu_test::find(g_watch.window->frame, "playStop");
    if (stop)
        SendMessageA(axGetWindowHandleWin(g_watch.window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(stop) & 0xffff), 0);
    openGate();
    return 1;
}

TEST_F(SpectrogramProgressTest, StopEndsTheRunWithoutASpectrogram)
{
    g_watch = Watch{.window = window};
    int boxes = 0;
    nativeTestSetResponder(pressStopWhileBusy, &boxes);
    choose("wideSpectrogram");
    nativeTestSetResponder(nullptr, nullptr);
    EXPECT_TRUE(g_gate_open) << "Stop was not pressed";
    EXPECT_EQ(boxes, 0);
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
    EXPECT_EQ(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 0);
    EXPECT_EQ(firstAreaWave(), window->wave);
}

// Another spectrogram item, chosen while the run's thread is on its way,
// is refused quietly: the run goes on, no box tells of a failure, and the
// window ends with the spectrogram of the run and its item selected.
int chooseNarrowWhileBusy(HWND, int depth, void *data)
{
    auto *boxes = static_cast<int *>(data);
    if (depth > 0) {
        (*boxes)++;
        return nativeTestAnswerMessageBox(IDOK);
    }
    if (g_gate_open || runEnded()) return 0;
    AxComponent *narrow = menu_test::find(g_watch.window->frame, "narrowSpectrogram");
    if (narrow)
        SendMessageA(axGetWindowHandleWin(g_watch.window->frame), WM_COMMAND,
                     static_cast<WPARAM>(axGetComponentId(narrow) & 0xffff), 0);
    openGate();
    return 1;
}

TEST_F(SpectrogramProgressTest, AnotherSpectrogramAskedForMeanwhileIsRefusedQuietly)
{
    g_watch = Watch{.window = window};
    int boxes = 0;
    nativeTestSetResponder(chooseNarrowWhileBusy, &boxes);
    choose("wideSpectrogram");
    nativeTestSetResponder(nullptr, nullptr);
    EXPECT_TRUE(g_gate_open) << "the narrow band was not chosen";
    EXPECT_EQ(boxes, 0);
    ASSERT_TRUE(pumpUntil([&] { return isIdle(window); }));
    ASSERT_NE(window->specgram, nullptr);
    EXPECT_EQ(window->specgram_flag, 1);
    EXPECT_EQ(window->specgram_config_flag, OV_SPECGRAM_KIND_WIDE);
    EXPECT_EQ(firstAreaWave(), window->specgram);
    int wide = 0, narrow = 0;
    axGetToggleState(menu_test::find(window->frame, "wideSpectrogram"), &wide);
    axGetToggleState(menu_test::find(window->frame, "narrowSpectrogram"), &narrow);
    EXPECT_EQ(wide, 1);
    EXPECT_EQ(narrow, 0);
}

} // namespace
