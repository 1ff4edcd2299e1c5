// The top-level record, the ring of wave windows and the application's
// mutexes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "editor_harness.h"

#include "app/settings/config.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/draw.h"

namespace {

using namespace editor_harness;

// Each test starts the editor itself through startWith, with as many documents as it needs. The
// stop is in TearDown because a failed ASSERT returns from the test body early, and TearDown still
// runs then.
class RingTest : public ::testing::Test {
protected:
    void TearDown() override { stopEditor(); }

    // Writes count short WAV files, ring0.wav onwards, starts the editor on them and returns its
    // windows. Callers assert the size before they index the result.
    std::vector<OvWindowRec *> startWith(int count)
    {
        std::vector<std::string> files;
        for (int i = 0; i < count; i++)
            files.push_back(writeWav("ring" + std::to_string(i) + ".wav", 8000, 80));
        startEditor(files);
        return windows();
    }
};

// The walk from each window of the ring, forwards and backwards.
std::vector<OvWindowRec *> walk(OvWindowRec *start, OvWindowRec *(*step)(OvWindowRec *))
{
    std::vector<OvWindowRec *> seen;
    // The start window is left out of the result, so a ring of a, b and c walked from a gives b
    // and c. A null step ends the walk, and the limit of 10 ends one that loops without coming
    // back to start.
    for (OvWindowRec *w = step(start); w && w != start && seen.size() < 10; w = step(w)) seen.push_back(w);
    return seen;
}

TEST_F(RingTest, TheWalkVisitsEveryWaveWindowOnceAndSkipsTheHiddenClipboardWindow)
{
    std::vector<OvWindowRec *> shown = startWith(3);
    ASSERT_EQ(shown.size(), 3u);
    OvWindowRec *a = shown[0], *b = shown[1], *c = shown[2];
    // A frame without a window record and an open dialog are no wave windows.
    AxComponent *other = axCreateFrame("otherFrame", nullptr);
    axPopupWindow(other);
    pump();
    EXPECT_EQ(ovGetNextWindow(a), b);
    EXPECT_EQ(ovGetNextWindow(b), c);
    EXPECT_EQ(ovGetNextWindow(c), a);
    EXPECT_EQ(walk(a, ovGetNextWindow), (std::vector<OvWindowRec *>{b, c}));
    EXPECT_EQ(walk(a, ovGetPrevWindow), (std::vector<OvWindowRec *>{c, b}));
    OvTopLevelRec *top = ovGetTopLevelRec();
    ASSERT_NE(top, nullptr);
    OvWindowRec *clipboard = top->clipboard_window;
    ASSERT_NE(clipboard, nullptr);
    // The clipboard window has a record even while hidden, so the walks above passed over an
    // existing window.
    EXPECT_EQ(clipboard->visible_flag, 0);
    // Shown, the clipboard window joins the ring.
    ovPopupClipboardWindowCB(nullptr, &ovConfig);
    pump();
    ASSERT_EQ(clipboard->visible_flag, 1);
    std::vector<OvWindowRec *> ring = walk(a, ovGetNextWindow);
    ASSERT_EQ(ring.size(), 3u);
    EXPECT_NE(std::find(ring.begin(), ring.end(), clipboard), ring.end());
    // Four windows are in the ring now, and the walk leaves out its start: three remain.
    EXPECT_EQ(walk(clipboard, ovGetNextWindow).size(), 3u);
    axDeleteComponent(other);
}

TEST_F(RingTest, ALoneWindowHasNoNeighbours)
{
    std::vector<OvWindowRec *> shown = startWith(1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(ovGetNextWindow(shown[0]), nullptr);
    EXPECT_EQ(ovGetPrevWindow(shown[0]), nullptr);
    EXPECT_EQ(ovGetNextWindow(nullptr), nullptr);
    EXPECT_EQ(ovGetPrevWindow(nullptr), nullptr);
    // A zeroed record stands for a window that has no frame yet.
    OvWindowRec frameless{};
    EXPECT_EQ(ovGetNextWindow(&frameless), nullptr);
}

TEST_F(RingTest, TheRecordIsMadeOnceAndTheCountersStayInRange)
{
    // The record may be left from an earlier test in the same process. Without one, the counters
    // read 0.
    ovResetTopLevel();
    EXPECT_EQ(ovGetTopLevelRec(), nullptr);
    EXPECT_EQ(ovGetNumWindow(), 0);
    EXPECT_EQ(ovGetNumProcess(), 0);
    std::vector<OvWindowRec *> shown = startWith(2);
    ASSERT_EQ(shown.size(), 2u);
    OvTopLevelRec *top = ovGetTopLevelRec();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->toplevel, axGetTopLevel());
    EXPECT_EQ(top->graphics_mode_caps, static_cast<int>(axGetDefaultGraphicsModeCaps()));
    EXPECT_EQ(top->rubber_band_selection, top->graphics_mode_caps & 1);
    EXPECT_DOUBLE_EQ(top->log10_half, std::log10(0.5));
    EXPECT_EQ(top->playable, 1);
    EXPECT_EQ(top->block_flag, 0);
    EXPECT_EQ(top->num_window, 2);
    // A second set-up keeps the record and its counts.
    OvConfigRec other{};
    // The second call passes a null toplevel and an empty config: the config gets the existing
    // record, and the record's own toplevel must stay.
    ovInitTopLevel(nullptr, &other);
    EXPECT_EQ(other.top_level, top);
    EXPECT_EQ(ovGetTopLevelRec(), top);
    EXPECT_EQ(top->toplevel, axGetTopLevel());
    EXPECT_EQ(ovGetNumWindow(), 2);
    // The process count never goes below 0.
    ovAddNumProcess(1);
    EXPECT_EQ(ovGetNumProcess(), 1);
    ovAddNumProcess(-1);
    // The count is already back at 0 here, so a plain subtraction would give -1.
    ovAddNumProcess(-1);
    EXPECT_EQ(ovGetNumProcess(), 0);
}

TEST_F(RingTest, TheMutexesExcludeOtherThreadsAndTolerateNull)
{
    std::vector<OvWindowRec *> shown = startWith(1);
    ASSERT_EQ(shown.size(), 1u);
    OvWindowRec *window = shown[0];
    EXPECT_EQ(ovLockWindowMutex(nullptr), 0);
    EXPECT_EQ(ovUnlockWindowMutex(nullptr), 0);
    EXPECT_EQ(ovLockMainMutex(nullptr), 0);
    EXPECT_EQ(ovUnlockMainMutex(nullptr), 0);
    using LockFunc = int (*)(OvWindowRec *);
    const std::pair<LockFunc, LockFunc> locks[] = {{ovLockWindowMutex, ovUnlockWindowMutex},
                                                   {ovLockMainMutex, ovUnlockMainMutex}};
    for (const auto &pair : locks) {
        const LockFunc lock = pair.first, unlock = pair.second;
        // Locked twice before the thread exists. From its start to its join only EXPECT is used,
        // since an ASSERT that returned early would destroy a joinable std::thread and terminate
        // the program.
        ASSERT_EQ(lock(window), 1);
        // Re-entrant for its owner.
        ASSERT_EQ(lock(window), 1);
        std::atomic<bool> entered{false};
        std::thread other([&] {
            lock(window);
            entered = true;
            unlock(window);
        });
        // Gives the other thread time to reach its lock call and block there.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(entered.load());
        // Two locks need two unlocks: after this one the owner still holds the mutex once, so the
        // other thread must stay out.
        EXPECT_EQ(unlock(window), 1);
        EXPECT_FALSE(entered.load());
        EXPECT_EQ(unlock(window), 1);
        // The join comes before the last check, so the other thread has surely set the flag by
        // then.
        other.join();
        EXPECT_TRUE(entered.load());
    }
    // The main mutex is the record's, reached through the settings.
    ASSERT_EQ(window->config->top_level, ovGetTopLevelRec());
}

} // namespace
