// Message order, timers on the virtual clock, posting from threads, the
// wait for a thread or a message, nested modal loops, and the ends of the
// process asked for by signals.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "window_test_support.h"

namespace {

using MessageQueue = HeadlessTest;

// The work is set up in nearly the reverse of the expected order (timer, paint, posts, send), so
// the result must come from priority and not from the order of the calls.
TEST_F(MessageQueue, SendIsImmediatePostsComeInOrderThenPaintThenTimers)
{
    HWND top = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    // Delivers what creating the window left behind, so that an early paint does not mix with the
    // one asked for below.
    nativeTestPumpUntilIdle();
    SetTimer(top, 9, 10, nullptr);
    nativeTestAdvanceClock(10);
    InvalidateRect(top, nullptr, FALSE);
    PostMessageA(top, WM_USER + 1, 0, 0);
    PostMessageA(top, WM_USER + 2, 0, 0);
    // The two posts are still in the queue at this point; clearing drops only what has already
    // been delivered.
    recordedMessages().clear();
    SendMessageA(top, WM_USER + 3, 0, 0);
    ASSERT_EQ(recordedMessages().size(), 1u); // before any posted one
    nativeTestPumpUntilIdle();
    std::vector<UINT> kinds;
    for (const RecordedMessage &m : recordedOf({WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_PAINT, WM_TIMER}))
        kinds.push_back(m.message);
    std::vector<UINT> expected = {WM_USER + 3, WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER};
    EXPECT_EQ(kinds, expected);
}

TEST_F(MessageQueue, TimerFiresOnTheVirtualClockOnceEvenWhenLateAndStopsWhenKilled)
{
    HWND top = topLevel(0, 0, 100, 100);
    ASSERT_EQ(SetTimer(top, 5, 100, nullptr), UINT_PTR(5));
    // One millisecond short of the period, so nothing may fire; the single millisecond added next
    // makes the timer due.
    nativeTestAdvanceClock(99);
    nativeTestPumpUntilIdle();
    EXPECT_TRUE(recordedOf({WM_TIMER}).empty());
    nativeTestAdvanceClock(1);
    nativeTestPumpUntilIdle();
    ASSERT_EQ(recordedOf({WM_TIMER}).size(), 1u);
    EXPECT_EQ(recordedOf({WM_TIMER})[0].wparam, WPARAM(5));
    nativeTestAdvanceClock(1000); // ten periods late: still one message
    nativeTestPumpUntilIdle();
    // One message from the first period and one for the late stretch: periods that were missed are
    // merged, not made up for.
    EXPECT_EQ(recordedOf({WM_TIMER}).size(), 2u);
    EXPECT_TRUE(KillTimer(top, 5));
    EXPECT_FALSE(KillTimer(top, 5));
    nativeTestAdvanceClock(1000);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(recordedOf({WM_TIMER}).size(), 2u);
}

// A timer procedure receives no pointer of the caller's, so the count is a global and the test
// sets it to 0 before use.
int g_proc_calls;
void countingTimerProc(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER) g_proc_calls++;
}

TEST_F(MessageQueue, ThreadTimerCallsItsProcedureThroughDispatch)
{
    g_proc_calls = 0;
    // Without a window the passed id is ignored and a new one is returned, which is the one
    // KillTimer needs.
    UINT_PTR id = SetTimer(nullptr, 0, 50, countingTimerProc);
    ASSERT_NE(id, 0u);
    nativeTestAdvanceClock(50);
    nativeTestPumpUntilIdle();
    EXPECT_EQ(g_proc_calls, 1);
    KillTimer(nullptr, id);
}

TEST_F(MessageQueue, TheThreadFilterTakesThreadTimersAndLeavesWindowTimers)
{
    HWND top = topLevel(0, 0, 100, 100);
    SetTimer(top, 7, 50, nullptr);
    UINT_PTR id = SetTimer(nullptr, 0, 50, countingTimerProc);
    nativeTestAdvanceClock(50);
    // As a window filter, -1 matches only messages without a window. Both timers are due, so the
    // thread timer comes out first, the second peek finds nothing, and the unfiltered peek then
    // yields the window's timer.
    const HWND thread_only = reinterpret_cast<HWND>(-1);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, thread_only, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, id);
    EXPECT_FALSE(PeekMessageA(&msg, thread_only, WM_TIMER, WM_TIMER, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, top);
    KillTimer(nullptr, id);
}

TEST_F(MessageQueue, BlockingLoopMovesTheVirtualClockToTheNextTimer)
{
    HWND top = topLevel(0, 0, 100, 100);
    SetTimer(top, 1, 250, nullptr);
    uint64_t before = nativeTestClock();
    MSG msg;
    // Nothing advances the clock here; the blocking call itself has to jump the 250 milliseconds
    // to the timer.
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_TIMER));
    EXPECT_EQ(nativeTestClock() - before, 250u);
}

TEST_F(MessageQueue, WaitMessageMovesTheVirtualClockToTheNextTimer)
{
    HWND top = topLevel(0, 0, 100, 100);
    SetTimer(top, 1, 250, nullptr);
    uint64_t before = nativeTestClock();
    // Should the wait not move the clock, a post from this thread ends it
    // (and the test fails) instead of leaving it blocked for good.
    std::mutex lock;
    std::condition_variable done_changed;
    bool done = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> hold(lock);
        if (!done_changed.wait_for(hold, std::chrono::seconds(5), [&] { return done; }))
            PostMessageA(top, WM_USER, 0, 0);
    });
    // WaitMessage only reports that something is there and leaves it queued, so the timer message
    // is still to be fetched by the peek below.
    EXPECT_TRUE(WaitMessage());
    {
        std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    // The flag is set under the lock before the notice, so the thread sees it even when it has not
    // begun to wait yet.
    done_changed.notify_one();
    // The thread uses the lock, the condition and the flag by reference, so it must end before
    // they go out of scope.
    rescue.join();
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(nativeTestClock() - before, 250u);
}

TEST_F(MessageQueue, QuitEndsGetMessageAfterThePostedMessages)
{
    HWND top = topLevel(0, 0, 100, 100);
    PostMessageA(top, WM_USER, 0, 0);
    // Quit is not an ordinary queue entry: it is reported only when no posted message is left, so
    // the message posted after it still arrives first.
    PostQuitMessage(3);
    PostMessageA(top, WM_USER + 1, 0, 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(3));
}

TEST_F(MessageQueue, EightThreadsPostingLoseNothingAndKeepEachThreadsOrder)
{
    const int kThreads = 8, kEach = 2000;
    HWND top = topLevel(0, 0, 100, 100);
    std::vector<std::thread> threads;
    // Counted by all the posting threads at once, hence atomic; it is read after they are joined.
    std::atomic<int> refused{0};
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([top, t, &refused] {
            for (int i = 0; i < kEach; i++)
                if (!PostMessageA(top, WM_APP, WPARAM(t), LPARAM(i))) refused++;
        });
    // For each thread, the lParam its next message should carry. Messages of different threads may
    // interleave freely; only the order within one thread is checked.
    std::vector<int> next(kThreads, 0);
    int received = 0;
    bool in_order = true;
    MSG msg;
    // Receives while the threads are still posting, and joins them only afterwards, so posting and
    // fetching really overlap. The total to reach is 8 * 2000 = 16000.
    while (received < kThreads * kEach && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message != WM_APP) continue;
        int t = int(msg.wParam);
        // Once false it stays false. If a thread's messages came as 0, 1, 3, the expected value at
        // the third would be 2 and the test would fail.
        in_order = in_order && msg.lParam == next[size_t(t)];
        next[size_t(t)] = int(msg.lParam) + 1;
        received++;
    }
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(received, kThreads * kEach);
    EXPECT_TRUE(in_order);
}

TEST_F(MessageQueue, PostThreadMessageWakesABlockedLoopAndOtherThreadIdsAreRefused)
{
    // Taken here because the same call inside the lambda would give the poster's own id.
    DWORD gui = GetCurrentThreadId();
    std::thread poster([gui] {
        // Gives the main thread time to block in GetMessageA, so that the post has to wake it and
        // not merely be found waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostThreadMessageA(gui, WM_APP + 7, 1, 2);
    });
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    poster.join();
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, UINT(WM_APP + 7));
    EXPECT_FALSE(PostThreadMessageA(gui + 100000, WM_APP, 0, 0));
}

TEST_F(MessageQueue, WaitForSignalWakesWhenTheWorkerEndsOrAMessageArrivesOrTimeOut)
{
    NativeSignal *done = nativeSignalCreate();
    std::thread worker([done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        nativeSignalSet(done);
    });
    EXPECT_EQ(nativeMsgWaitForSignal(done, INFINITE), WAIT_OBJECT_0);
    worker.join();
    // The same signal serves the two waits below, which must end by time and by message, so it may
    // not still be set.
    nativeSignalReset(done);
    EXPECT_EQ(nativeMsgWaitForSignal(done, 10), WAIT_TIMEOUT);
    HWND top = topLevel(0, 0, 10, 10);
    std::thread poster([top] { PostMessageA(top, WM_USER, 0, 0); });
    // One past the signal's own result means a message arrived, the numbering
    // MsgWaitForMultipleObjects uses for a single handle.
    EXPECT_EQ(nativeMsgWaitForSignal(done, INFINITE), WAIT_OBJECT_0 + 1);
    poster.join();
    nativeSignalDestroy(done);
}

// State shared by the recorder hook and the responder below, whose lambdas capture nothing. The
// address of done goes to nativeRunModalLoop, which ends once it is no longer 0.
struct ModalRun {
    HWND owner;
    int depth_seen;
    HWND owner_seen;
    int done;
};
ModalRun g_modal;

TEST_F(MessageQueue, NestedModalLoopAsksTheResponderAndEndsWhenDone)
{
    g_modal = ModalRun{};
    g_modal.owner = topLevel(0, 0, 100, 100, WS_OVERLAPPED | WS_VISIBLE);
    // Empties the queue, so that the modal loop starts with nothing to do and turns to the
    // responder.
    nativeTestPumpUntilIdle();
    recorderHook() = [](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT *) {
        if (message == WM_USER + 1) // the modal loop's own work finishes it
            g_modal.done = 1;
        return false;
    };
    nativeTestSetResponder(
        [](HWND owner, int depth, void *) {
            g_modal.depth_seen = depth;
            g_modal.owner_seen = owner;
            // Posting instead of setting done directly means the loop must fetch and dispatch a
            // message itself before it can finish.
            PostMessageA(g_modal.owner, WM_USER + 1, 0, 0);
            return 1;
        },
        nullptr);
    // 1 means the loop ended through done; the next test gets 0 when a quit ends it.
    EXPECT_EQ(nativeRunModalLoop(g_modal.owner, &g_modal.done), 1);
    EXPECT_EQ(g_modal.depth_seen, 1);
    EXPECT_EQ(g_modal.owner_seen, g_modal.owner);
    EXPECT_EQ(nativeModalDepth(), 0);
}

TEST_F(MessageQueue, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop)
{
    // Stays 0 throughout, so only the quit can end the loop. The quit must still be pending
    // afterwards, with its code 4, for the outer GetMessageA.
    int done = 0;
    PostQuitMessage(4);
    EXPECT_EQ(nativeRunModalLoop(nullptr, &done), 0);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, WPARAM(4));
}

} // namespace

namespace {

TEST(MessageThreads, WindowFunctionsOutsideTheGuiThreadAbortWithAMessage)
{
    // A plain TEST without the fixture, so the layer is initialised here, on the thread that
    // counts as the GUI thread, before the other one starts.
    ASSERT_TRUE(nativeTestInitialize());
    // The statement runs in a child process, so the abort ends the child and the test only
    // compares the message it printed.
    EXPECT_DEATH(
        {
            std::thread other([] { GetFocus(); });
            other.join();
        },
        "GetFocus: called outside the GUI thread");
}

} // namespace

namespace {

using EndSignals = HeadlessTest;

// The signals the hook received, with the thread it ran on. GUI thread.
std::vector<std::pair<int, DWORD>> g_end_signals;

// Keeps the thread id with the signal, so that the test can check afterwards where the hook ran.
void recordEndSignal(int signal) { g_end_signals.push_back({signal, GetCurrentThreadId()}); }

// Returns the present handler of a signal. Passing no new action makes sigaction a plain query
// that changes nothing.
void (*handlerOf(int signal))(int)
{
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// Sets the actions of the end signals for a test and puts back those the
// process had.
struct SignalActions {
    // The index of a signal here is also the index of its former action in saved.
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction saved[3] = {};
    // SIGHUP gets the caller's choice and the other two the default, so a test starts from known
    // actions whatever the process inherited.
    explicit SignalActions(void (*hup)(int))
    {
        for (int i = 0; i < 3; i++) {
            struct sigaction action {};
            action.sa_handler = kSignals[i] == SIGHUP ? hup : SIG_DFL;
            sigaction(kSignals[i], &action, &saved[i]);
        }
    }
    // As a destructor it also runs when a failed ASSERT leaves the test early.
    ~SignalActions()
    {
        for (int i = 0; i < 3; i++) sigaction(kSignals[i], &saved[i], nullptr);
    }
};

// An end asked for from outside wakes a loop that waits for messages and
// reaches the hook there, on the GUI thread; a signal the process was
// started to ignore stays ignored; the release gives back the actions
// there were.
TEST_F(EndSignals, ReachTheHookOnTheGuiThreadAndGoBackToTheirActionsWhenReleased)
{
    // Has to come before the signals are caught, because a SIGHUP that is already ignored is what
    // must be left alone.
    SignalActions actions(SIG_IGN);
    g_end_signals.clear();
    // The grace is long so that it does not run out and end the test process while the loop below
    // is still collecting signals.
    ASSERT_EQ(nativeCatchEndSignals(recordEndSignal, 60000), 1);
    EXPECT_NE(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_EQ(kill(getpid(), SIGINT), 0);
    // Measured on the real clock, since the virtual one may jump to the next timer while the loop
    // waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    MSG msg;
    while (g_end_signals.size() < 2 && std::chrono::steady_clock::now() < deadline &&
           GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    std::vector<int> received;
    for (const auto &[signal, thread] : g_end_signals) {
        received.push_back(signal);
        EXPECT_EQ(thread, GetCurrentThreadId());
    }
    // The two signals may arrive in either order, so the list is sorted before comparing; SIGINT
    // has the lower number and stands first.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<int>{SIGINT, SIGTERM}));
    // Called while actions is still alive, so the checks below see what the release itself put
    // back and not the work of the destructor.
    nativeReleaseEndSignals();
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
}

// Takes the signal and does nothing about it, which leaves only the grace to end the process.
void ignoreEndSignal(int) {}

// A GUI thread that does not end the process when asked (here: never looks
// at its queue) does not keep it from ending once the grace has passed:
// the signal then ends it as it would have.
TEST_F(EndSignals, OutliveTheirGraceOnlyToEndTheProcessAsBefore)
{
    // This style runs the test binary anew for the child instead of only forking, so the child
    // does not inherit a process whose other threads have vanished.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SignalActions actions(SIG_DFL);
    // The child must die of SIGTERM itself. Should the grace not work, it would sleep for 30
    // seconds and leave with exit code 1, which the predicate rejects.
    EXPECT_EXIT(
        {
            nativeCatchEndSignals(ignoreEndSignal, 200);
            kill(getpid(), SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            _exit(1);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

} // namespace
