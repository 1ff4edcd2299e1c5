// The edit entry: threaded and unthreaded runs, the refusal of a second
// operation without touching the running one, the stop of a running edit
// within one block, coalesced progress, and a worker whose document is
// freed by the GUI while the worker still finishes; the fields a window
// draws from are left alone by a threaded save or generation until the
// window takes their result.

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/wave/edit_progress.h"
#include "app/wave/generate.h"
#include "app/wave/wave_access.h"
#include "base/event.h"
#include "base/memory.h"
#include "tests/app/edit_harness.h"

namespace {

// The threads of this process, from the kernel's list.
int processThreadCount()
{
    DIR *dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] != '.') count++;
    }
    closedir(dir);
    return count;
}

// Until the process is down to count threads, for at most ten seconds.
bool waitForThreadCount(int count)
{
    for (int i = 0; i < 10000; i++) {
        if (processThreadCount() <= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class EditEntryTest : public EditHarness {
protected:
    void SetUp() override
    {
        EditHarness::SetUp();
        state.thread_safe = 1;
        state.use_thread = 1;
    }
    // A longer document for edits that must take many blocks.
    OvWaveRec *longDocument(int64_t points)
    {
        std::vector<int16_t> values(static_cast<size_t>(points) * 2);
        for (size_t i = 0; i < values.size(); i++) values[i] = static_cast<int16_t>(i * 7);
        const std::string path = input("long.raw");
        writeValues(path, values);
        int error = 0;
        OvWaveRec *wave =
            getWave(&state, nullptr, path.c_str(), "input_raw", "raw", 16, 2, 1, 8000.0, 1, 0, 0, &error, 0);
        if (wave != nullptr) chains.push_back(wave);
        return wave;
    }
    // Until the worker let go of the document (its thread may still run).
    bool waitUntilIdle(OvWaveRec *wave)
    {
        for (int i = 0; i < 5000; i++) {
            ovLockMutex(wave);
            const bool idle = wave->core->edit_thread_busy == 0 && wave->core->process_flag == 0;
            ovUnlockMutex(wave);
            if (idle && ovIsWaveClaimed(wave) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void waitForEdit(OvWaveRec *wave)
    {
        for (int i = 0; i < 5000; i++) {
            ovLockMutex(wave);
            AxThread *thread = wave->core->edit_thread;
            int busy = wave->core->edit_thread_busy;
            int flag = wave->core->process_flag;
            ovUnlockMutex(wave);
            if (thread != nullptr && busy == 0 && flag == 0) {
                waitThreadWin(thread);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the edit thread did not end";
    }
};

TEST_F(EditEntryTest, WithoutThreadsTheEditRunsInTheCallerAndReturnsTheVersion)
{
    state.use_thread = 0;
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    int running = 1;
    OvWaveRec *version = editWave(wave, OV_EDIT_DELETE, 0, 10, 7, nullptr, nullptr, nullptr, 0, 0, 0, nullptr,
                                  nullptr, 1, &running);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(editReports().finishes, 1);
    EXPECT_EQ(editReports().finished_version, version);
    ASSERT_FALSE(editReports().positions.empty());
    EXPECT_EQ(editReports().positions.front(), OV_PROCESS_STARTED);
    EXPECT_EQ(editReports().positions.back(), OV_PROCESS_FINISHED);
}

TEST_F(EditEntryTest, AThreadedEditReportsItsVersionThroughTheFinishCallback)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    int running = 0;
    EXPECT_EQ(editWave(wave, OV_EDIT_ERASE, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1,
                       &running),
              nullptr);
    EXPECT_EQ(running, 1);
    waitForEdit(wave);
    EXPECT_EQ(editReports().finishes, 1);
    ASSERT_NE(wave->prev, nullptr);
    EXPECT_EQ(editReports().finished_version, wave->prev);
    EXPECT_EQ(versionSamples<int16_t>(wave->prev), fixtureSamples<int16_t>("edit_erase_all.raw"));
    // The next threaded edit retires the finished thread's record first.
    OvWaveRec *extract = ovExtractWave(wave, 0, 3);
    ASSERT_NE(extract, nullptr) << "an extract never goes to a thread";
    EXPECT_NE(extract->core, wave->core);
    chains.push_back(extract);
}

// The record of an edit thread stays in the core after its work; the next
// threaded edit first waits for that thread through the engine's
// thread-wait callback (with the owner window), then starts its own.
TEST_F(EditEntryTest, TheNextThreadedEditWaitsForTheThreadOfTheLastOneThroughTheCallback)
{
    OvWaveRec *wave = longDocument(64);
    ASSERT_NE(wave, nullptr);
    static std::vector<std::pair<AxThread *, void *>> waits;
    waits.clear();
    state.thread_wait_func = [](OvWaveRec *, AxThread *thread, void *window) {
        waits.emplace_back(thread, window);
        waitThreadWin(thread);
        return 1;
    };
    int owner = 0;
    ovSetWaveWindow(wave, &owner);
    int running = 0;
    editWave(wave, OV_EDIT_ERASE, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1, &running);
    ASSERT_EQ(running, 1);
    ASSERT_TRUE(waitUntilIdle(wave));
    AxThread *first = wave->core->edit_thread;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(waits.empty());
    ASSERT_NE(wave->prev, nullptr);
    editWave(wave->prev, OV_EDIT_FADE_IN, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1,
             &running);
    ASSERT_EQ(running, 1);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0].first, first);
    EXPECT_EQ(waits[0].second, &owner);
    waitForEdit(wave);
    EXPECT_EQ(waits.size(), 1u);
    EXPECT_EQ(editReports().finishes, 2);
}

TEST_F(EditEntryTest, ASecondEditWhileOneRunsIsRefusedAndTheRunningOneIsUntouched)
{
    OvWaveRec *wave = longDocument(4096);
    ASSERT_NE(wave, nullptr);
    // The first report of the running edit holds it until released.
    static void *release = nullptr;
    static void *started = nullptr;
    release = axCreateEvent(1, 0);
    started = axCreateEvent(1, 0);
    state.edit_func = [](OvWaveRec *, int, int64_t position, int, void *) {
        if (position == OV_PROCESS_STARTED) {
            axSetEvent(started);
            axWaitEvent(release);
        }
        return 1;
    };
    int running = 0;
    editWave(wave, OV_EDIT_AMPLIFY, 0, 0, 0, nullptr, nullptr, nullptr, 0.5, 0, 0, nullptr, nullptr, 1,
             &running);
    ASSERT_EQ(running, 1);
    ASSERT_EQ(axWaitEvent(started), 1);
    int second_running = 1;
    EXPECT_EQ(editWave(wave, OV_EDIT_DELETE, 0, 0, 10, nullptr, "/nonexistent/x.wav", nullptr, 0, 0, 0,
                       nullptr, nullptr, 1, &second_running),
              nullptr);
    EXPECT_EQ(second_running, 0);
    EXPECT_EQ(editWaveMain(wave, OV_EDIT_ERASE, "", 0, 0, 0, nullptr, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(wave->core->process_flag, 1);
    EXPECT_EQ(wave->new_filename, nullptr) << "the refused request left the running one's names alone";
    axSetEvent(release);
    waitForEdit(wave);
    EXPECT_EQ(editReports().finishes, 1);
    ASSERT_NE(wave->prev, nullptr);
    EXPECT_EQ(wave->prev->total_length, 4096);
    axDestroyEvent(release);
    axDestroyEvent(started);
}

TEST_F(EditEntryTest, AStopEndsTheEditWithinOneBlockAndLeavesNoVersion)
{
    state.use_thread = 0;
    state.edit_func = recordEdit;
    OvWaveRec *wave = longDocument(4096);
    ASSERT_NE(wave, nullptr);
    // Progress is coalesced; the stop arrives with the first block report
    // that gets through, and the loop ends at the next block.
    editReports().stop_at_position = 0;
    EXPECT_EQ(ovAmplifyWave(wave, 0, 0, 0.5), nullptr);
    EXPECT_EQ(wave->prev, nullptr);
    EXPECT_EQ(editReports().finishes, 0);
    ASSERT_FALSE(editReports().positions.empty());
    EXPECT_EQ(editReports().positions.back(), OV_PROCESS_FINISHED);
    int64_t furthest = 0;
    for (int64_t p : editReports().positions) furthest = std::max(furthest, p);
    EXPECT_LE(furthest, 16) << "one block of 16 points after the stop at most";
    EXPECT_EQ(wave->core->process_flag, 0);
    EXPECT_EQ(wave->core->process_finished, 1);
}

TEST_F(EditEntryTest, ProgressReportsAreCoalesced)
{
    state.use_thread = 0;
    OvWaveRec *wave = longDocument(1 << 16);
    ASSERT_NE(wave, nullptr);
    auto begin = std::chrono::steady_clock::now();
    ASSERT_NE(ovAmplifyWave(wave, 0, 0, 0.5), nullptr);
    auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    // 4096 blocks; without coalescing each would be reported.
    size_t positions = 0;
    for (int64_t p : editReports().positions) positions += p >= 0 ? 1 : 0;
    EXPECT_LE(positions, static_cast<size_t>(elapsed.count() / OV_PROGRESS_INTERVAL_MS + 3));
}

TEST_F(EditEntryTest, AWorkerWhoseDocumentIsFreedInTheFinishCallbackDoesNotTouchItsCore)
{
    static void *done = nullptr;
    done = axCreateEvent(1, 0);
    // The GUI side closes the document while the worker reports: every
    // version goes, the worker still has to finish. A worker may get that
    // far before the call that started it has let go of the core, so the
    // edit runs a few times over.
    state.edit_finish_func = [](OvWaveRec *old_wave, OvWaveRec *, int, int, void *) {
        ovFreeWaveHistory(old_wave);
        axSetEvent(done);
        return 1;
    };
    state.edit_func = nullptr;
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        OvWaveRec *wave = longDocument(64);
        ASSERT_NE(wave, nullptr);
        chains.clear();
        const int threads_before = processThreadCount();
        axResetEvent(done);
        int running = 0;
        editWave(wave, OV_EDIT_ERASE, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1,
                 &running);
        ASSERT_EQ(running, 1);
        ASSERT_EQ(axWaitEventTimeout(done, 5000), 0);
        // Whoever drops the last reference frees the core; the worker's
        // thread ends after it (the leak checker sees a core left behind).
        ASSERT_TRUE(waitForThreadCount(threads_before));
    }
    axDestroyEvent(done);
}

// Once the document is no longer claimed, the GUI may take the engine's
// state afresh (a new start inside the same process makes it anew): the
// worker's last report, made after the claim went, reads nothing of it.
TEST_F(EditEntryTest, AfterItsClaimGoesTheWorkerReadsNothingOfTheEngineState)
{
    OvWaveRec *wave = longDocument(64);
    ASSERT_NE(wave, nullptr);
    int running = 0;
    editWave(wave, OV_EDIT_ERASE, 0, 0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1, &running);
    ASSERT_EQ(running, 1);
    bool released = false;
    for (int i = 0; i < 5000 && !released; i++) {
        released = ovIsWaveClaimed(wave) == 0;
        if (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(released);
    const OvWaveStateRec kept = state;
    ovInitWaveStateRec(&state);
    waitForEdit(wave);
    state = kept;
    ASSERT_FALSE(editReports().positions.empty());
    EXPECT_EQ(editReports().positions.back(), OV_PROCESS_FINISHED) << "made with the functions read before";
}

// An edit that ends before its sample work began and reports no error of
// its own (a refused source, a save with nothing to write) still tells the
// GUI that it ended, which waits for that on a threaded edit.
TEST_F(EditEntryTest, AnEditThatEndsBeforeItsWorkBeganStillReportsItsEnd)
{
    OvWaveRec *wave = openFixture("edit_mono_float.wav");
    OvWaveRec *source = openFixture("edit_src_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(source, nullptr);
    int running = 0;
    editWave(wave, OV_EDIT_INSERT, 0, 3, 0, source, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, 1, &running);
    ASSERT_EQ(running, 1);
    waitForEdit(wave);
    EXPECT_EQ(wave->prev, nullptr);
    EXPECT_EQ(editReports().finishes + static_cast<int>(editReports().errors.size()), 1);
    EXPECT_EQ(editReports().finished_version, nullptr);
    ASSERT_FALSE(editReports().positions.empty());
    EXPECT_EQ(editReports().positions.back(), OV_PROCESS_FINISHED);

    // Saving a document onto its own file in its own format writes nothing
    // and is done.
    editReports().clear();
    running = 0;
    editWave(source, OV_EDIT_WRITE, 0, 0, 0, nullptr, source->filename, nullptr, 1.0, 0, 0, nullptr, nullptr,
             1, &running);
    ASSERT_EQ(running, 1);
    waitForEdit(source);
    EXPECT_EQ(editReports().finishes, 1);
    EXPECT_EQ(editReports().finished_version, source);
    EXPECT_TRUE(editReports().errors.empty());
}

// A save whose file cannot be written reports its error while the document
// still counts as busy (the window cannot close under the worker), and a
// new name given in that report runs the same save again.
TEST_F(EditEntryTest, AFailedThreadedSaveReportsWhileBusyAndANewNameRestartsIt)
{
    OvWaveRec *wave = openFixture("edit_stereo16.wav");
    ASSERT_NE(wave, nullptr);
    static std::vector<int> flags_at_error;
    static std::string new_name;
    flags_at_error.clear();
    new_name = input("second.wav");
    state.error_func = [](OvWaveRec *failed, int, int, int, void *) {
        ovLockMutex(failed);
        flags_at_error.push_back(failed->core->process_flag);
        if (flags_at_error.size() == 1) {
            axFree(failed->new_filename);
            failed->new_filename = xaxStrClone(new_name.c_str());
            failed->core->restart_flag = 1;
        }
        ovUnlockMutex(failed);
        return 1;
    };
    const std::string folder_name = input("taken.wav");
    ASSERT_EQ(mkdir(folder_name.c_str(), 0755), 0);
    int running = 0;
    editWave(wave, OV_EDIT_WRITE, 0, 0, 0, nullptr, folder_name.c_str(), nullptr, 1.0, 0, 0, nullptr, nullptr,
             1, &running);
    ASSERT_EQ(running, 1);
    waitForEdit(wave);
    EXPECT_EQ(flags_at_error, std::vector<int>{1});
    EXPECT_EQ(editReports().finishes, 1);
    EXPECT_EQ(wave->core->process_flag, 0);
    struct stat info {};
    EXPECT_EQ(stat(new_name.c_str(), &info), 0) << "the restarted save wrote the new name";
}

// The window asks about a document while a threaded save replaces its
// plug-in name, marks its versions and ends its process: every answer is
// read under the document's lock, never from a name being freed (a
// ThreadSanitizer build reports any such read).
TEST_F(EditEntryTest, TheWindowsQuestionsDuringAThreadedSaveAreAnsweredSafely)
{
    OvWaveRec *wave = longDocument(400000);
    ASSERT_NE(wave, nullptr);
    const std::string target = input("saved.wav");
    ASSERT_EQ(ovWriteWave(target.c_str(), nullptr, nullptr, wave, 1), 1);
    int looked_empty = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ovIsWaveClaimed(wave) == 1 && std::chrono::steady_clock::now() < deadline) {
        looked_empty |= ovIsWaveNone(wave);
        ovIsWaveProcessing(wave);
        ovIsWavePlaying(wave);
        ovIsWaveProcessFinished(wave);
        ovGetProcessResult(wave);
        ovIsWaveModified(wave);
        ovGetLength(wave);
    }
    waitForEdit(wave);
    EXPECT_EQ(looked_empty, 0) << "a document with a reader never looks empty";
    EXPECT_EQ(ovIsWaveProcessing(wave), 0);
    EXPECT_EQ(ovIsWaveModified(wave), 0);
    ASSERT_NE(ovGetPluginName(wave), nullptr);
    EXPECT_STRNE(ovGetPluginName(wave), "input_raw") << "the saved file is read by its own reader";
    EXPECT_STREQ(wave->filename, target.c_str());
}

// A window draws its document from the version's length and format without
// the lock, on its own thread, while a save or a generation writes that
// document's file on a worker: the worker leaves what it wrote with the
// finish, and the window takes it on its thread (a ThreadSanitizer build
// reports a worker that writes the fields instead).
TEST_F(EditEntryTest, AWindowDrawsItsDocumentWithoutTheLockWhileASaveOrGenerationWritesIt)
{
    // The document, shown by a window, with its worker started.
    const auto startSave = [this]() -> OvWaveRec * {
        OvWaveRec *wave = longDocument(200000);
        if (wave == nullptr) return nullptr;
        ovSetWaveWindow(wave, this);
        const std::string target = input("saved.wav");
        return ovWriteWave(target.c_str(), nullptr, nullptr, wave, 1) == 1 ? wave : nullptr;
    };
    const auto startGeneration = [this]() -> OvWaveRec * {
        int64_t delay = 0;
        int64_t duration = 0;
        OvWaveRec *wave = xovNewGenerateWave(&state, 16, 2, 8000.0, 0, 20.0, 0.0, 20.0, &delay, &duration);
        if (wave == nullptr) return nullptr;
        chains.push_back(wave);
        ovSetWaveWindow(wave, this);
        const int started = ovGenerateWaveform(nullptr, nullptr, nullptr, wave, OV_EDIT_GENERATE_SINE, delay,
                                               duration, 440.0, 0.0, 0.5);
        return started == 1 ? wave : nullptr;
    };
    struct Case {
        const char *what;
        std::function<OvWaveRec *()> start;
        int64_t points;
    };
    const Case cases[] = {{"a save", startSave, 200000}, {"a generation", startGeneration, 160000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        editReports().clear();
        OvWaveRec *wave = c.start();
        ASSERT_NE(wave, nullptr);
        int64_t drawn = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ovIsWaveClaimed(wave) == 1 && std::chrono::steady_clock::now() < deadline) {
            // Many unlocked reads for each locked question, as a redraw does.
            for (int i = 0; i < 2000; i++)
                drawn += wave->total_length + wave->num_channel + wave->samp_bit + wave->num_order;
        }
        waitForEdit(wave);
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(editReports().finishes, 1);
        // The window's finish.
        ovTakeSavedFormat(wave);
        EXPECT_EQ(wave->total_length, c.points);
        EXPECT_EQ(wave->num_channel, 2);
        EXPECT_EQ(versionSamples<int16_t>(wave).size(), static_cast<size_t>(c.points) * 2);
    }
}

} // namespace
