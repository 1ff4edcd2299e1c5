// The hand-off of the engine's reports from worker threads to the GUI
// thread, on real editor windows: each body runs once on the GUI thread,
// a worker waits exactly for the reports that need an answer and gets it,
// and reports for a window that closed are dropped without harm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "editor_harness.h"

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_step.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/open_wave.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/life/window.h"
#include "app/window/life/window_close.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/sub_area.h"
#include "base/memory.h"
#include "base/thread.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/primitive.h"
#include "toolkit/core/toplevel.h"

namespace {

using namespace editor_harness;
using namespace std::chrono_literals;

// What the GUI-side bodies did, seen through the refresh hook: which
// window, and on which thread.
std::atomic<int> g_refreshes{0};
std::vector<OvWindowRec *> g_refreshed;
std::thread::id g_gui_thread;
std::atomic<int> g_off_thread{0};

void countRefresh(OvWindowRec *window, int, int)
{
    if (std::this_thread::get_id() != g_gui_thread) g_off_thread++;
    g_refreshes++;
    g_refreshed.push_back(window);
}

AxComponent *findNamed(AxComponent *root, const char *name)
{
    if (!root) return nullptr;
    if (root->object.name && strcmp(root->object.name, name) == 0) return root;
    for (AxComponent *c = root->component.first_child; c; c = c->component.next_sibling)
        if (AxComponent *found = findNamed(c, name)) return found;
    return nullptr;
}

void clickNamed(AxComponent *frame, const char *name)
{
    HWND hwnd = axGetWindowHandleWin(findNamed(frame, name));
    RECT r{};
    GetClientRect(hwnd, &r);
    nativeTestClick(hwnd, (r.right - r.left) / 2, (r.bottom - r.top) / 2, 0);
}

class HandoffTest : public ::testing::Test {
protected:
    std::vector<std::string> files;

    void SetUp() override
    {
        g_gui_thread = std::this_thread::get_id();
        g_refreshes = 0;
        g_off_thread = 0;
        g_refreshed.clear();
    }
    void TearDown() override
    {
        ovSetHandoffHooks(nullptr);
        stopEditor();
    }

    void start(int count)
    {
        for (int i = 0; i < count; i++)
            files.push_back(writeWav("doc" + std::to_string(i) + ".wav", 8000, 800));
        ASSERT_TRUE(startEditor(files));
        // The editor installs its own hooks at start-up: count refreshes
        // in their place.
        OvHandoffHooks hooks{};
        hooks.refresh = countRefresh;
        ovSetHandoffHooks(&hooks);
        ASSERT_EQ(windows().size(), static_cast<size_t>(count));
        // The first drawing of each window reads its document and reports
        // the read; only what the test itself sets off is counted.
        if (AxTopLevel *top = axGetTopLevel()) top->arch.realized = 1;
        for (OvWindowRec *window : windows())
            RedrawWindow(axGetWindowHandleWin(window->frame), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ALLCHILDREN);
        pump();
        g_refreshes = 0;
        g_refreshed.clear();
    }

    // Runs body on a worker thread while the GUI thread pumps until it ends.
    template <typename Body> void onWorker(Body body)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            body();
            done = true;
        });
        bool ended = pumpUntil([&] { return done.load(); });
        worker.join();
        EXPECT_TRUE(ended);
    }
};

TEST_F(HandoffTest, EachWorkerReportRunsOnceOnTheGuiThreadAndTheWorkerGetsTheAnswer)
{
    start(1);
    OvWindowRec *window = windows()[0];
    OvWaveRec *wave = window->wave;
    int quality = 5;
    AxOption rows[] = {{"-q", nullptr, "quality", "quality|Quality", AX_TYPE_INT, &quality, "5"}};
    AxOptions *options = axAllocOptions(1, rows);
    ASSERT_NE(options, nullptr);
    // The option question: OK the first time, Cancel the second.
    responder().steps = {
        [](AxComponent *frame) { clickNamed(frame, "_OkButton"); },
        [](AxComponent *frame) { clickNamed(frame, "_CancelButton"); },
    };
    window->point_f = 0.025;
    window->prev_point_f = -1.0;
    std::vector<int> answers;
    onWorker([&] {
        answers.push_back(ovWaveState.edit_func(wave, 1, OV_PROCESS_STARTED, 3, window));
        answers.push_back(ovWaveState.option_func(wave, 1, options, window));
        answers.push_back(ovWaveState.option_func(wave, 1, options, window));
        answers.push_back(ovWaveState.error_func(wave, 1, -12, 3, window));
        answers.push_back(ovWaveState.edit_func(wave, 1, OV_PROCESS_FINISHED, 3, window));
    });
    EXPECT_EQ(answers, (std::vector<int>{1, 1, 0, 0, 1}));
    EXPECT_EQ(responder().next_step, 2u);
    EXPECT_EQ(responder().frames_closed, 0);
    EXPECT_EQ(responder().boxes,
              (std::vector<std::string>{"Error: The sampling frequency is not supported for the format."}));
    // The start kept the cursor time; the end put the cursor back there
    // (0.025 s at 8000 Hz is point 200) and refreshed the window once.
    EXPECT_DOUBLE_EQ(window->prev_point_f, 0.025);
    EXPECT_EQ(window->point, 200);
    EXPECT_EQ(g_refreshes.load(), 1);
    EXPECT_EQ(g_off_thread.load(), 0);
    EXPECT_EQ(window->cb_return, 1);
    axFreeOptions(options);
}

TEST_F(HandoffTest, ProgressDoesNotWaitButTheStartAndEndOfAProcessDo)
{
    start(2);
    OvWindowRec *window = windows()[0];
    OvWindowRec *generated = windows()[1];
    OvWaveRec *wave = window->wave;
    // Ordinary positions come back at once, with nobody pumping.
    auto progress = std::async(std::launch::async, [&] {
        int a = ovWaveState.play_func(wave, 1, 1234, window);
        int b = ovWaveState.edit_func(wave, 1, 100, 3, window);
        return a + b;
    });
    ASSERT_EQ(progress.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(progress.get(), 2);
    // A stopped generation waits for nothing either; its window closes
    // once the GUI thread gets to it.
    auto stopped = std::async(std::launch::async, [&] {
        return ovWaveState.error_func(generated->wave, 1, OV_ERROR_GENERATE_STOPPED, 1000, generated);
    });
    ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(stopped.get(), 1);
    // A play that ends waits until the GUI thread has run it.
    auto end = std::async(std::launch::async,
                          [&] { return ovWaveState.play_func(wave, 1, OV_PROCESS_FINAL_POSITION, window); });
    EXPECT_EQ(end.wait_for(100ms), std::future_status::timeout);
    EXPECT_TRUE(pumpUntil([&] { return end.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_EQ(end.get(), 1);
    // The queued reports ran too, in order: the play position, the closing
    // of the stopped generation, the end of the play.
    EXPECT_EQ(window->play_point, -1);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0], window);
    EXPECT_TRUE(responder().boxes.empty());
}

// A worker that reports positions faster than the window runs them (a play
// into a device that takes sound at any pace) leaves one report queued, not
// one per position: the user's input, which comes after posted reports, is
// read again at the next turn. The report carries the latest position.
TEST_F(HandoffTest, PositionsReportedFasterThanTheWindowRunsThemQueueOnce)
{
    start(2);
    OvWindowRec *window = windows()[0];
    OvWindowRec *other = windows()[1];
    OvWaveRec *wave = window->wave;
    auto flood = std::async(std::launch::async, [&] {
        for (int64_t position = 0; position < 5000; position++)
            ovWaveState.play_func(wave, 1, position, window);
        // Another window's report between keeps the order of both.
        ovWaveState.play_func(other->wave, 1, 7, other);
        ovWaveState.edit_func(wave, 1, 42, 3, window);
        ovWaveState.edit_func(wave, 1, 43, 3, window);
    });
    ASSERT_EQ(flood.wait_for(30s), std::future_status::ready);
    const int dispatched = pump();
    EXPECT_GE(dispatched, 3);
    EXPECT_LE(dispatched, 10) << "one queued report per kind, not one per position";
    EXPECT_EQ(window->play_point, 4999);
    EXPECT_EQ(other->play_point, 7);
}

TEST_F(HandoffTest, ReportsForAClosedWindowAreDroppedAndAWaitingWorkerIsReleased)
{
    start(2);
    OvWindowRec *kept = windows()[0];
    OvWindowRec *closing = windows()[1];
    OvWaveRec *wave = closing->wave;
    // A report that needs no answer and one that does, both queued before
    // the window closes.
    EXPECT_EQ(ovWaveState.edit_func(wave, 1, 100, 21, closing), 1);
    auto waiting = std::async(std::launch::async,
                              [&] { return ovWaveState.edit_func(wave, 1, OV_PROCESS_STARTED, 3, closing); });
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    ASSERT_EQ(ovCloseWindow(closing, 0, 0), 1);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    pump();
    EXPECT_EQ(g_refreshes.load(), 0);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0], kept);
    // Reports for the window that stays still run.
    int answer = 0;
    onWorker([&] { answer = ovWaveState.edit_func(kept->wave, 1, OV_PROCESS_FINISHED, 3, kept); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(g_refreshed, (std::vector<OvWindowRec *>{kept}));
}

TEST_F(HandoffTest, ReportsForADocumentThatLeftItsWindowAreDropped)
{
    start(1);
    OvWindowRec *window = windows()[0];
    OvWaveRec *wave = window->wave;
    // Queued for the document, which then closes: the last window stays
    // as the empty window, and the report must not reach it.
    EXPECT_EQ(ovWaveState.edit_func(wave, 1, 100, 21, window), 1);
    ASSERT_EQ(ovCloseWindow(window, 0, 1), 1);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(window->wave, nullptr);
    pump();
    EXPECT_EQ(g_refreshes.load(), 0);
    EXPECT_EQ(window->point, -1);
}

unsigned postAndEnd(void *arg)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(arg);
    int started = ovWaveState.edit_func(window->wave, 1, OV_PROCESS_STARTED, 3, window);
    int finished = ovWaveState.edit_func(window->wave, 1, OV_PROCESS_FINISHED, 3, window);
    return static_cast<unsigned>(started + finished);
}

TEST_F(HandoffTest, WaitingForAWorkerKeepsHandlingItsReports)
{
    start(1);
    OvWindowRec *window = windows()[0];
    AxThread *thread = ovCreateProcessThread(AX_THREAD_PRIORITY_NORMAL, postAndEnd, window);
    ASSERT_NE(thread, nullptr);
    // The worker waits for the GUI thread, which waits for the worker: the
    // wait dispatches messages, so both end.
    auto wait = std::async(std::launch::deferred,
                           [&] { return ovWaveState.thread_wait_func(window->wave, thread, window); });
    EXPECT_EQ(wait.get(), 1);
    EXPECT_EQ(waitThreadWin(thread), 2);
    axDestroyThread(thread);
    EXPECT_EQ(g_refreshes.load(), 1);
}

TEST_F(HandoffTest, OnTheGuiThreadTheBodiesRunDirectly)
{
    start(1);
    OvWindowRec *window = windows()[0];
    window->point_f = 0.05;
    EXPECT_EQ(ovWaveState.edit_func(window->wave, 0, OV_PROCESS_STARTED, 3, window), 1);
    EXPECT_DOUBLE_EQ(window->prev_point_f, 0.05);
    EXPECT_EQ(ovWaveState.edit_func(window->wave, 0, OV_PROCESS_FINISHED, 3, window), 1);
    EXPECT_EQ(window->point, 400);
    EXPECT_EQ(g_refreshes.load(), 1);
    // Play positions move the play point; the end of a play clears it.
    EXPECT_EQ(ovWaveState.play_func(window->wave, 0, 640, window), 1);
    EXPECT_EQ(window->play_point, 640);
    EXPECT_EQ(ovWaveState.play_func(window->wave, 0, OV_PROCESS_FINAL_POSITION, window), 1);
    EXPECT_EQ(window->play_point, -1);
    // NULL windows and waves are tolerated.
    EXPECT_EQ(ovWaveState.edit_func(nullptr, 1, 0, 3, window), 1);
    EXPECT_EQ(ovWaveState.read_func(window->wave, 1, 0, nullptr), 1);
    EXPECT_EQ(ovWaveState.edit_finish_func(window->wave, nullptr, 1, 3, nullptr), 1);
    EXPECT_EQ(ovPostUserEvent(nullptr, OV_EVENT_ERROR, -12, 3, nullptr), 1);
    // A record without a window, or an unknown code, answers 1.
    EXPECT_EQ(ovEventCB(window->frame, OV_EVENT_PROCESS, nullptr), 1);
    EXPECT_TRUE(responder().boxes.empty());
}

// The messages of the engine's error codes, as the user reads them.
TEST_F(HandoffTest, ErrorCodesShowTheirMessages)
{
    start(1);
    OvWindowRec *window = windows()[0];
    const struct {
        int code;
        const char *text;
    } rows[] = {
        {0, "The format is probably not supported."},
        {-1, "Can't load plugin."},
        {-5, "Can't load plugin."},
        {-8, "Can't load plugin."},
        {-7, "Only single file can be operated simultaneously for this format."},
        {-12, "The sampling frequency is not supported for the format."},
        {-13, "The bits/sample value is not supported for the format."},
        {-14, "The number of channels is not supported for the format."},
        {-256, "The playback region is too long."},
        {-257, "The playback region is too short for loop."},
        {-262, "Can't execute sampling frequency conversion."},
        {-263, "Can't create the filter for sampling frequency conversion."},
        {-2, "Can't save file."},
        {-300, "Can't save file."},
    };
    for (const auto &row : rows) {
        responder().boxes.clear();
        EXPECT_EQ(waveErrorCallback(window->wave, 0, 0, row.code, 3, window), 0) << row.code;
        EXPECT_EQ(responder().boxes, (std::vector<std::string>{std::string("Error: ") + row.text}))
            << row.code;
    }
    // A play that fails shows its own message, without a title.
    responder().boxes.clear();
    EXPECT_EQ(ovWaveState.play_func(window->wave, 0, OV_PROCESS_ERROR, window), 1);
    ASSERT_EQ(responder().boxes.size(), 1u);
    EXPECT_NE(responder().boxes[0].find("Can't play this file."), std::string::npos);
}

TEST_F(HandoffTest, AFailedGenerationShowsItsCauseAndClosesItsWindow)
{
    start(2);
    OvWindowRec *device = windows()[1];
    device->wave->core->process_result = OV_ERROR_AUDIO_DEVICE;
    EXPECT_EQ(waveErrorCallback(device->wave, 0, 0, OV_ERROR_GENERATE_FAILED, 1000, device), 0);
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{"Error: Audio device error occurred."}));
    ASSERT_EQ(windows().size(), 1u);
    // A stopped one closes without a word; the last window stays empty.
    OvWindowRec *stopped = windows()[0];
    responder().boxes.clear();
    EXPECT_EQ(waveErrorCallback(stopped->wave, 0, 0, OV_ERROR_GENERATE_STOPPED, 1000, stopped), 0);
    EXPECT_TRUE(responder().boxes.empty());
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0]->wave, nullptr);
}

int g_name_answers = 0;
int chooseOtherName(OvWindowRec *, OvWaveRec *, char **path, char **plugin_name, char **file_type)
{
    g_name_answers++;
    *path = xaxStrClone("/tmp/renamed.wav");
    *plugin_name = xaxStrClone("output_wav");
    *file_type = xaxStrClone("wav");
    return 1;
}

TEST_F(HandoffTest, ASuffixErrorAsksForAnotherNameAndRestartsTheStep)
{
    start(1);
    OvWindowRec *window = windows()[0];
    OvWaveRec *wave = window->wave;
    // Without a save dialog the question counts as cancelled.
    EXPECT_EQ(waveErrorCallback(wave, 0, 0, -6, 3, window), 0);
    OvHandoffHooks hooks{};
    hooks.refresh = countRefresh;
    hooks.get_save_file_name = chooseOtherName;
    ovSetHandoffHooks(&hooks);
    int answer = 0;
    onWorker([&] { answer = ovWaveState.error_func(wave, 1, -6, 3, window); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(g_name_answers, 1);
    EXPECT_STREQ(wave->new_filename, "/tmp/renamed.wav");
    EXPECT_STREQ(wave->new_plugin_name, "output_wav");
    EXPECT_STREQ(wave->new_file_type, "wav");
    EXPECT_EQ(wave->core->restart_flag, 1);
    const std::string suffix =
        "Error: Can't find the suitable file format from this suffix.\nPlease use the other suffix.";
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{suffix, suffix}));
}

} // namespace

TEST_F(HandoffTest, AFailedGenerationReportedByItsWorkerClosesTheWindowWithoutTouchingItAgain)
{
    start(2);
    OvWindowRec *failed = windows()[1];
    OvWaveRec *wave = failed->wave;
    // The body closes the window it was posted for; the worker still gets
    // its answer and nothing reads the freed window or document afterwards.
    int answer = -1;
    onWorker([&] { answer = ovWaveState.error_func(wave, 1, OV_ERROR_GENERATE_FAILED, 1000, failed); });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(responder().boxes, (std::vector<std::string>{"Error: Can't edit this file."}));
    ASSERT_EQ(windows().size(), 1u);
    // The same for the last window, which stays as the empty window.
    OvWindowRec *last = windows()[0];
    wave = last->wave;
    responder().boxes.clear();
    onWorker([&] { answer = ovWaveState.error_func(wave, 1, OV_ERROR_GENERATE_FAILED, 1000, last); });
    EXPECT_EQ(answer, 0);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0]->wave, nullptr);
}

// With a thinned display the sub-area counts thinned points, as the wave's
// length does: the cursor follows a process only once every thinned point
// held has been drawn, not once a fraction of them has.
TEST_F(HandoffTest, TheCursorFollowsAProcessOnlyOnceTheThinnedWaveIsDrawnToItsEnd)
{
    start(1);
    OvWindowRec *window = windows()[0];
    OvWaveRec *wave = window->wave;
    OvSubAreaRec *area = ovFindWaveSubArea(window, wave);
    ASSERT_NE(area, nullptr);
    const int64_t saved_thin = wave->thin_length, saved_length = wave->length;
    wave->thin_length = 4;
    wave->length = 200;
    window->point = 0;
    window->point_f = 0.0;
    window->prev_point_f = 0.0;
    struct Case {
        int64_t drawn;
        bool follows;
    };
    for (Case c : {Case{60, false}, Case{199, false}, Case{200, true}}) {
        SCOPED_TRACE(c.drawn);
        area->drawn_pos = c.drawn;
        window->point = 0;
        window->point_f = 0.0;
        g_refreshes = 0;
        EXPECT_EQ(ovWaveState.edit_func(wave, 0, 400, 3, window), 1);
        EXPECT_EQ(window->point, c.follows ? 400 : 0);
        EXPECT_EQ(g_refreshes.load(), c.follows ? 1 : 0);
    }
    wave->thin_length = saved_thin;
    wave->length = saved_length;
}

// In a frequency window the cursor is a frequency: the end of a process
// puts the cursor back on the bin of the frequency it had when the
// process started, and the end of a paused play on the play offset, each
// with the frequency of its bin.
TEST_F(HandoffTest, InAFrequencyWindowTheCursorReturnsToItsFrequencyAfterAProcess)
{
    start(1);
    OvConfigRec *config = windows()[0]->config;
    const std::string path = scratchFolder() + "/spectrum.raw";
    FILE *fp = fopen(path.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    const std::vector<int16_t> bins(161, 100);
    ASSERT_EQ(fwrite(bins.data(), sizeof(int16_t), bins.size(), fp), bins.size());
    ASSERT_EQ(fclose(fp), 0);
    int error = 0;
    OvWaveRec *spectrum =
        ovGetOrigWave(config->wave_state, path.c_str(), "little", 16, 1, 1, 8000.0, 0, 0, &error);
    ASSERT_NE(spectrum, nullptr);
    OvWindowRec *window = ovCreateWaveWindow(spectrum, config, OV_WINDOW_FREQUENCY_DATA, -1.0, -1.0);
    ASSERT_NE(window, nullptr);
    pump();
    // 161 bins over 0 .. 4000 Hz: 25 Hz a bin.
    window->point_f = 500.0;
    window->point = 20;
    ovWaveState.edit_func(spectrum, 0, OV_PROCESS_STARTED, OV_EDIT_WRITE, window);
    window->point_f = 3000.0;
    window->point = 120;
    ovWaveState.edit_func(spectrum, 0, OV_PROCESS_FINISHED, OV_EDIT_WRITE, window);
    EXPECT_EQ(window->point, 20);
    EXPECT_DOUBLE_EQ(window->point_f, 500.0);

    window->pause_play = 1;
    spectrum->play_offset = 40;
    ovWaveState.play_func(spectrum, 0, OV_PROCESS_FINAL_POSITION, window);
    EXPECT_EQ(window->point, 40);
    EXPECT_DOUBLE_EQ(window->point_f, 1000.0);
    EXPECT_EQ(window->play_point, -1);
}

namespace {

// Pumps the GUI thread until done holds, for up to 20 s (a loaded machine
// runs the workers slowly).
bool pumpLong(const std::function<bool()> &done)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        pump();
        std::this_thread::sleep_for(2ms);
    }
    return done();
}

int editThreadBusy(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    const int busy = core->edit_thread_busy;
    axUnlockMutex(core->wave_mutex);
    return busy;
}

// The test's own reference to a core, so that it outlives the window and
// shows the worker's end; the last reference frees it (and joins the
// worker).
void holdCore(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    core->ref_count++;
    axUnlockMutex(core->wave_mutex);
}

void dropCore(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    const int left = --core->ref_count;
    axUnlockMutex(core->wave_mutex);
    if (left < 1) ovReleaseWaveCore(core, nullptr);
}

std::atomic<int> g_closed_at_finish{0};

// The end of the edit closes its window: the document no longer counts as
// busy here, while the worker still has its end-of-process report to post.
int closeAtEditFinish(OvWindowRec *window, OvWaveRec *, int, int)
{
    if (ovCloseWindow(window, 0, 0) == 1) g_closed_at_finish++;
    return 1;
}

} // namespace

// A worker that reaches the hand-off only after its window closed (it was
// between the end of its edit and its report) must not read the freed
// window: the report is dropped, a waiting one answered as dropped.
TEST_F(HandoffTest, AReportForAWindowClosedBeforeItWasPostedIsDroppedUnread)
{
    start(2);
    OvWindowRec *closing = windows()[1];
    ASSERT_EQ(ovCloseWindow(closing, 0, 0), 1);
    pump();
    ASSERT_EQ(windows().size(), 1u);
    int quiet = -1, waiting = -1, finished = -1;
    onWorker([&] {
        quiet = ovPostUserEvent(closing, OV_EVENT_PROCESS, 100, 21, nullptr);
        waiting = ovPostUserEvent(closing, OV_EVENT_PROCESS, OV_PROCESS_STARTED, 3, nullptr);
        finished = ovPostUserEvent(closing, OV_EVENT_EDIT_FINISH, 0, 3, nullptr);
    });
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(waiting, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(g_refreshes.load(), 0);
    EXPECT_EQ(ovGetNumPostingWorkers(closing), -1);
    EXPECT_EQ(ovGetNumPostingWorkers(windows()[0]), 0);
}

// The whole path of a real edit on its worker: the window closes while the
// end of the edit is handled, and the worker's last report must neither
// read the freed window nor keep the worker waiting.
TEST_F(HandoffTest, AWindowClosedAtTheEndOfAnEditIsNotReadByTheWorkersLastReport)
{
    start(2);
    OvWindowRec *closing = windows()[1];
    OvWaveRec *wave = closing->wave;
    OvWaveCoreRec *core = wave->core;
    holdCore(core);
    g_closed_at_finish = 0;
    OvHandoffHooks hooks = ovGetHandoffHooks();
    hooks.edit_finish = closeAtEditFinish;
    ovSetHandoffHooks(&hooks);
    int running = 0;
    editWave(wave, OV_EDIT_AMPLIFY, 0, 0, wave->total_length, nullptr, nullptr, nullptr, 0.5, 0.0, 0.0,
             nullptr, nullptr, 1, &running);
    EXPECT_EQ(running, 1) << "the edit must run on a worker";
    EXPECT_TRUE(pumpLong([&] { return g_closed_at_finish.load() == 1 && editThreadBusy(core) == 0; }));
    EXPECT_EQ(windows().size(), 1u);
    dropCore(core);
}

using HandoffDeathTest = HandoffTest;

// A worker held inside its post until the test lets it go.
std::promise<void> *g_held_entered = nullptr;
std::shared_future<void> g_held_release;

void holdPosting(OvWindowRec *)
{
    if (g_held_entered) {
        g_held_entered->set_value();
        g_held_entered = nullptr;
    }
    g_held_release.wait();
}

// A child forked while a worker posts to a window (a quit run in a forked
// child) holds no worker: closing that window there must not wait for the
// worker of the parent, which never leaves.
TEST_F(HandoffDeathTest, AChildForkedWhileAWorkerPostsClosesTheWindowWithoutWaiting)
{
    start(2);
    OvWindowRec *closing = windows()[1];
    OvWaveRec *wave = closing->wave;
    std::promise<void> entered, release;
    g_held_entered = &entered;
    g_held_release = release.get_future().share();
    ovSetPostingSeam(holdPosting);
    std::thread worker([&] { ovWaveState.edit_func(wave, 1, 100, 21, closing); });
    const bool held = entered.get_future().wait_for(20s) == std::future_status::ready;
    EXPECT_TRUE(held);
    EXPECT_EQ(ovGetNumPostingWorkers(closing), 1);
    if (held) {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                // A wait for the worker would hang: end it as a failure.
                alarm(30);
                const int closed = ovCloseWindow(closing, 0, 0);
                _exit(closed == 1 && windows().size() == 1u ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
    release.set_value();
    worker.join();
    ovSetPostingSeam(nullptr);
    // In the parent the worker got through; the window closes as usual.
    EXPECT_EQ(ovGetNumPostingWorkers(closing), 0);
    pump();
    EXPECT_EQ(ovCloseWindow(closing, 0, 0), 1);
    EXPECT_EQ(windows().size(), 1u);
}

namespace {

// A worker stopped at the door of one of its reports until the test opens
// it: its end-of-edit report, or a process report at one position.
struct ReportGate {
    std::atomic<int> reached{0};
    std::promise<void> open;
    std::shared_future<void> opened;
    int64_t position = 0;
    OvEditFinishFunc finish_report = nullptr;
    OvEditFunc process_report = nullptr;

    bool released = false;

    ReportGate() { opened = open.get_future().share(); }
    void release(void)
    {
        if (released) return;
        released = true;
        open.set_value();
    }
    void pass(void)
    {
        if (reached.exchange(1) == 0) opened.wait();
    }
};
ReportGate *g_gate = nullptr;

int finishAfterGate(OvWaveRec *wave, OvWaveRec *new_wave, int in_thread, int edit_type, void *window)
{
    g_gate->pass();
    return g_gate->finish_report(wave, new_wave, in_thread, edit_type, window);
}

int processAfterGate(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window)
{
    if (position == g_gate->position) g_gate->pass();
    return g_gate->process_report(wave, in_thread, position, edit_type, window);
}

// Installs the gate in the engine's callbacks for one test.
struct GateInstalled {
    explicit GateInstalled(ReportGate *gate)
    {
        g_gate = gate;
        gate->finish_report = ovWaveState.edit_finish_func;
        gate->process_report = ovWaveState.edit_func;
    }
    ~GateInstalled()
    {
        // A test that failed half-way lets its worker go.
        g_gate->release();
        ovWaveState.edit_finish_func = g_gate->finish_report;
        ovWaveState.edit_func = g_gate->process_report;
        g_gate = nullptr;
    }
};

// The window takes the new version at the end of the edit, as in the
// editor.
void takeNewVersions(void)
{
    OvHandoffHooks hooks = ovGetHandoffHooks();
    hooks.edit_finish = ovEditFinish;
    ovSetHandoffHooks(&hooks);
}

void startAmplify(OvWaveRec *wave)
{
    int running = 0;
    editWave(wave, OV_EDIT_AMPLIFY, 0, 0, wave->total_length, nullptr, nullptr, nullptr, 0.5, 0.0, 0.0,
             nullptr, nullptr, 1, &running);
    EXPECT_EQ(running, 1) << "the edit must run on a worker";
}

} // namespace

// The edit is over and its document no longer counts as busy, but its
// window does not have the new version yet: closing now would free the
// version (and ask nothing about it; the last window, kept as the empty
// window, would even hand the freed version to the worker's report), so
// the window refuses until the end of the edit has reached it.
class HandoffCloseTest : public HandoffTest, public ::testing::WithParamInterface<int> {};

TEST_P(HandoffCloseTest, AWindowDoesNotCloseBeforeItHasItsEditsNewVersion)
{
    const int count = GetParam();
    start(count);
    OvWindowRec *window = windows()[static_cast<size_t>(count - 1)];
    OvWaveRec *wave = window->wave;
    OvWaveCoreRec *core = wave->core;
    holdCore(core);
    takeNewVersions();
    ReportGate gate;
    GateInstalled installed(&gate);
    ovWaveState.edit_finish_func = finishAfterGate;
    startAmplify(wave);
    EXPECT_TRUE(pumpLong([&] { return gate.reached.load() == 1; }));
    EXPECT_EQ(ovIsWindowProcessing(window), 0);
    EXPECT_EQ(ovCloseWindow(window, 0, 1), 0)
        << "the window let its document go before it had the new version";
    gate.release();
    EXPECT_TRUE(pumpLong([&] { return editThreadBusy(core) == 0; }));
    ASSERT_EQ(windows().size(), static_cast<size_t>(count));
    ASSERT_NE(window->wave, nullptr);
    EXPECT_NE(window->wave, wave);
    EXPECT_EQ(window->wave->next, wave);
    EXPECT_EQ(ovGetNumProcess(), 0);
    dropCore(core);
}

// One of two windows, and the last window.
INSTANTIATE_TEST_SUITE_P(Windows, HandoffCloseTest, ::testing::Values(2, 1));

// The window closes while its worker's last report (the end of the
// process) is on the way, and the report is dropped: the process that the
// window's start report counted must not stay counted, or Quit and the
// Window menu would stay greyed for ever.
TEST_F(HandoffTest, AWindowClosedWhileItsEditsLastReportIsOnTheWayLeavesNoProcessCounted)
{
    start(2);
    OvWindowRec *window = windows()[1];
    OvWaveRec *wave = window->wave;
    OvWaveCoreRec *core = wave->core;
    holdCore(core);
    takeNewVersions();
    ReportGate gate;
    gate.position = OV_PROCESS_FINISHED;
    GateInstalled installed(&gate);
    ovWaveState.edit_func = processAfterGate;
    startAmplify(wave);
    EXPECT_TRUE(pumpLong([&] { return gate.reached.load() == 1; }));
    EXPECT_EQ(ovGetNumProcess(), 1);
    EXPECT_NE(window->wave, wave) << "the new version is shown";
    // The new version is unsaved: the save question is answered No.
    responder().box_answers = {IDNO};
    responder().next_answer = 0;
    EXPECT_EQ(ovCloseWindow(window, 0, 0), 1);
    gate.release();
    EXPECT_TRUE(pumpLong([&] { return editThreadBusy(core) == 0; }));
    EXPECT_EQ(windows().size(), 1u);
    EXPECT_EQ(ovGetNumProcess(), 0);
    dropCore(core);
}

// A stop lowers the busy flag at once, but the worker reads the document
// until it sees the stop: meanwhile the window must not free the document
// and no other operation may start on it.
TEST_F(HandoffTest, AStoppedEditKeepsItsDocumentUntilItsWorkerLetsGo)
{
    start(2);
    OvWindowRec *window = windows()[1];
    OvWaveRec *wave = window->wave;
    OvWaveCoreRec *core = wave->core;
    holdCore(core);
    ReportGate gate;
    gate.position = OV_PROCESS_STARTED;
    GateInstalled installed(&gate);
    ovWaveState.edit_func = processAfterGate;
    startAmplify(wave);
    EXPECT_TRUE(pumpLong([&] { return gate.reached.load() == 1; }));
    EXPECT_EQ(ovStopProcess(wave), 1);
    EXPECT_EQ(ovIsWindowProcessing(window), 0);
    const int claimed = ovClaimProcess(wave);
    EXPECT_EQ(claimed, 0) << "another operation started beside the stopped worker";
    if (claimed == 1) ovProcessStop(wave);
    EXPECT_EQ(ovCloseWindow(window, 0, 0), 0) << "the window freed its document under the worker";
    gate.release();
    EXPECT_TRUE(pumpLong([&] { return editThreadBusy(core) == 0; }));
    EXPECT_EQ(ovGetNumProcess(), 0);
    EXPECT_EQ(ovCloseWindow(window, 0, 0), 1);
    EXPECT_EQ(windows().size(), 1u);
    dropCore(core);
}

// A generation reports its start, and when the user stops it, its error
// report closes its window instead of an end report: the start must not
// stay counted, neither for a window that goes nor for the last window,
// which stays as the empty window.
TEST_F(HandoffTest, AStoppedGenerationsWindowLeavesNoProcessCounted)
{
    start(2);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "a window that goes" : "the last window");
        OvWindowRec *window = windows()[0];
        OvWaveRec *wave = window->wave;
        onWorker([&] { ovWaveState.edit_func(wave, 1, OV_PROCESS_STARTED, 1000, window); });
        EXPECT_EQ(ovGetNumProcess(), 1);
        onWorker([&] { ovWaveState.error_func(wave, 1, OV_ERROR_GENERATE_STOPPED, 1000, window); });
        EXPECT_EQ(ovGetNumProcess(), 0);
    }
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0]->wave, nullptr);
}
