/*
 * Runs events, mutexes, threads, shell word splitting and command threads against the real system,
 * so timing and child processes take part. Thread tests pass a small struct to a worker, which
 * reports through atomics, and join the worker before the struct goes out of scope. Command tests
 * pass a CommandLog to logCommand, which records callbacks under a mutex and sets an event at the
 * end; waitForEnd waits for that event and returns the recorded sequence. The two pump tests share
 * pump_event, which is created before the pump and the thread that use it and destroyed after both
 * are gone.
 */
#include "base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/command_thread.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/shell_words.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast truncates, so 10.9 ms reads as 10; a lower bound checked against this therefore passes
// only when that many whole milliseconds went by.
long elapsedMs(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A timed wait gives 0 for signalled, 1 for a time-out and -1 for a null event. The arguments of
// axCreateEvent are manual reset and initial state.
TEST(Events, WaitsAndTimeOuts)
{
    void *event = axCreateEvent(1, 1);
    EXPECT_EQ(axWaitEventTimeout(event, 10), 0);
    // Succeeds again because a manual-reset event is not consumed by the wait before it.
    EXPECT_EQ(axWaitEventTimeout(event, 0), 0);
    EXPECT_EQ(axResetEvent(event), 1);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(axWaitEventTimeout(event, 10), 1);
    EXPECT_GE(elapsedMs(start), 10);
    EXPECT_EQ(axWaitEventTimeout(event, 0), 1);
    // A negative time-out must act like zero here and not like an endless wait.
    EXPECT_EQ(axWaitEventTimeout(event, -5), 1);
    EXPECT_EQ(axDestroyEvent(event), 1);

    EXPECT_EQ(axWaitEventTimeout(nullptr, 0), -1);
    // The untimed wait uses the opposite convention to the timed one: 1 is success and 0 is
    // failure, as with set, reset, pulse and destroy.
    EXPECT_EQ(axWaitEvent(nullptr), 0);
    EXPECT_EQ(axSetEvent(nullptr), 0);
    EXPECT_EQ(axResetEvent(nullptr), 0);
    EXPECT_EQ(axPulseEvent(nullptr), 0);
    EXPECT_EQ(axDestroyEvent(nullptr), 0);
}

TEST(Events, ManualResetStaysSignalledAutomaticResetReleasesOneWait)
{
    void *manual = axCreateEvent(1, 0);
    void *automatic = axCreateEvent(0, 0);
    axSetEvent(manual);
    axSetEvent(automatic);
    EXPECT_EQ(axWaitEvent(manual), 1);
    EXPECT_EQ(axWaitEventTimeout(manual, 0), 0);
    EXPECT_EQ(axWaitEvent(automatic), 1);
    // The wait before this one used up the signal, so an automatic event times out where the
    // manual one still gives 0.
    EXPECT_EQ(axWaitEventTimeout(automatic, 0), 1);
    axDestroyEvent(manual);
    axDestroyEvent(automatic);
}

// May be shared by several threads, so the count of finished waits is atomic.
struct Waiter {
    void *event;
    std::atomic<int> returned{0};
};

// The count goes up only after the wait has returned, so it tells how many threads were released.
// The wait has no time limit, so a test must signal the event before it joins.
unsigned waitOnce(void *arg)
{
    auto *waiter = static_cast<Waiter *>(arg);
    axWaitEvent(waiter->event);
    waiter->returned++;
    return 0;
}

TEST(Events, SetWakesAWaitingThread)
{
    Waiter waiter{axCreateEvent(0, 0)};
    AxThread *thread = axCreateThread(0, AX_THREAD_PRIORITY_NORMAL, waitOnce, &waiter);
    ASSERT_NE(thread, nullptr);
    // Gives the thread time to reach its wait. If the thread is slower than this, the check below
    // still holds, and the later set stays latched until the wait consumes it.
    axSleep(20);
    EXPECT_EQ(waiter.returned.load(), 0);
    axSetEvent(waiter.event);
    EXPECT_EQ(waitThreadWin(thread), 0);
    EXPECT_EQ(waiter.returned.load(), 1);
    // The waiting thread consumed the automatic reset.
    EXPECT_EQ(axWaitEventTimeout(waiter.event, 0), 1);
    axDestroyThread(thread);
    axDestroyEvent(waiter.event);
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventUnsignalled)
{
    for (int manual : {1, 0}) {
        Waiter waiter{axCreateEvent(manual, 0)};
        AxThread *threads[2];
        // The loop variable is a reference to the pointer, so the assignment fills the array
        // itself.
        for (AxThread *&thread : threads) thread = axCreateThread(0, 0, waitOnce, &waiter);
        // A pulse only releases threads already waiting: pulse until both went.
        for (int i = 0; i < 2000 && waiter.returned.load() < 2; i++) {
            axPulseEvent(waiter.event);
            axSleep(1);
        }
        EXPECT_EQ(waiter.returned.load(), 2) << manual;
        for (AxThread *thread : threads) {
            waitThreadWin(thread);
            axDestroyThread(thread);
        }
        EXPECT_EQ(axWaitEventTimeout(waiter.event, 0), 1) << manual;
        axDestroyEvent(waiter.event);
    }
    // With nobody waiting, a pulse still reports success but leaves no signal behind, so the next
    // wait times out.
    void *idle = axCreateEvent(0, 0);
    EXPECT_EQ(axPulseEvent(idle), 1);
    EXPECT_EQ(axWaitEventTimeout(idle, 0), 1);
    axDestroyEvent(idle);
}

// foreign_unlock starts at -1, which is neither result of an unlock (0 or 1), so the test can tell
// "not tried yet" from "refused".
struct Contender {
    void *mutex;
    std::atomic<bool> locked{false};
    std::atomic<int> foreign_unlock{-1};
};

// Runs while the test thread owns the mutex: the unlock must be refused, and the lock then blocks
// until the owner has let go. locked is set only once that lock has returned.
unsigned lockFromOtherThread(void *arg)
{
    auto *contender = static_cast<Contender *>(arg);
    contender->foreign_unlock = axUnlockMutex(contender->mutex);
    axLockMutex(contender->mutex);
    contender->locked = true;
    axUnlockMutex(contender->mutex);
    return 0;
}

TEST(Mutexes, OwnerLocksAgainAndOthersWaitForTheLastUnlock)
{
    Contender contender{axCreateMutex(nullptr)};
    EXPECT_EQ(axLockMutex(contender.mutex), 1);
    EXPECT_EQ(axLockMutex(contender.mutex), 1);
    // The owner may try its own mutex and succeed. Only two unlocks follow before the other thread
    // is expected to get in, so the try must not count as a third hold.
    EXPECT_EQ(axTryLockMutex(contender.mutex), 1);
    AxThread *thread = axCreateThread(0, 0, lockFromOtherThread, &contender);
    // Waits until the worker has made its refused unlock, which places it just before the blocking
    // lock; the loop is bounded so that a stuck worker fails the check below.
    for (int i = 0; i < 5000 && contender.foreign_unlock.load() == -1; i++) axSleep(1);
    EXPECT_EQ(contender.foreign_unlock.load(), 0);
    axSleep(20);
    EXPECT_FALSE(contender.locked.load());
    EXPECT_EQ(axUnlockMutex(contender.mutex), 1);
    axSleep(20);
    EXPECT_FALSE(contender.locked.load());
    EXPECT_EQ(axUnlockMutex(contender.mutex), 1);
    waitThreadWin(thread);
    EXPECT_TRUE(contender.locked.load());
    // The worker has locked and released the mutex by now and this thread no longer owns it, so a
    // further unlock is refused.
    EXPECT_EQ(axUnlockMutex(contender.mutex), 0);
    axDestroyThread(thread);
    axDestroyMutex(contender.mutex);

    EXPECT_EQ(axLockMutex(nullptr), 0);
    EXPECT_EQ(axUnlockMutex(nullptr), 0);
    EXPECT_EQ(axTryLockMutex(nullptr), 0);
    axDestroyMutex(nullptr);
}

TEST(Mutexes, ANameGivesTheSameMutex)
{
    void *first = axCreateMutex("axTestLock");
    void *second = axCreateMutex("axTestLock");
    void *other = axCreateMutex("axOtherLock");
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Both creations gave the same pointer, yet destroying one must leave the mutex usable for the
    // other. Each creation is therefore paired with its own destroy.
    axDestroyMutex(first);
    EXPECT_EQ(axLockMutex(second), 1);
    EXPECT_EQ(axUnlockMutex(second), 1);
    axDestroyMutex(second);
    axDestroyMutex(other);
}

std::atomic<uint32_t> seen_id{0};

unsigned returnSeven(void *)
{
    seen_id = axGetCurrentThreadId();
    return 7;
}

// There is no return statement because axExitThread does not come back; its argument has to reach
// the waiter just as a returned value would.
unsigned exitWithNine(void *) { axExitThread(9); }

TEST(Threads, ExitCodesReachTheWaiter)
{
    AxThread *thread = axCreateThread(0, AX_THREAD_PRIORITY_BELOW_NORMAL, returnSeven, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(waitThreadWin(thread), 7);
    // Waiting again on a finished thread must give the stored exit code, and the thread id stays
    // readable until axDestroyThread.
    EXPECT_EQ(waitThreadWin(thread), 7);
    EXPECT_TRUE(axEqThreadId(axGetThreadId(thread), seen_id.load()));
    EXPECT_FALSE(axEqThreadId(axGetThreadId(thread), axGetCurrentThreadId()));
    axDestroyThread(thread);

    thread = axCreateThread(256 * 1024, AX_THREAD_PRIORITY_NORMAL, exitWithNine, nullptr);
    EXPECT_EQ(waitThreadWin(thread), 9);
    axDestroyThread(thread);

    // A null thread gives -2, which none of these threads uses as an exit code.
    EXPECT_EQ(waitThreadWin(nullptr), -2);
    axDestroyThread(nullptr);
    EXPECT_EQ(axCreateThread(0, 0, nullptr, nullptr), nullptr);
}

void *pump_event = nullptr;
std::atomic<int> pump_calls{0};

void pumpMessages()
{
    pump_calls++;
    axSetEvent(pump_event);
}

// Gives 7 only if the pump set the event within ten seconds. A wait that does not run the pump
// therefore shows up as exit code 1 and not as a hang.
unsigned waitForPump(void *) { return axWaitEventTimeout(pump_event, 10000) == 0 ? 7 : 1; }

// The thread only ends after the waiting thread's pump has run.
TEST(Threads, WaitKeepsThePumpRunning)
{
    // Manual reset lets the pump set the event any number of times, even before the thread starts
    // to wait.
    pump_event = axCreateEvent(1, 0);
    axSetThreadWaitPump(pumpMessages);
    AxThread *thread = axCreateThread(0, 0, waitForPump, nullptr);
    EXPECT_EQ(waitThreadWin(thread), 7);
    EXPECT_GE(pump_calls.load(), 1);
    // The pump writes to pump_event, so it is removed before the event is destroyed.
    axSetThreadWaitPump(nullptr);
    axDestroyThread(thread);
    axDestroyEvent(pump_event);
}

AxThread *pumped_thread = nullptr;
// Zero also means that the inner wait has not happened yet. This works because the thread is
// expected to end with 7, which stops later pump calls from waiting again.
int inner_wait_result = 0;

// A message handler run by the pump waits for the same thread again, as a
// window closed during the wait would.
void pumpWaitingAgain()
{
    // The inner wait may run the pump too; the flag keeps that nested call from starting yet
    // another wait.
    static bool inside = false;
    // Comes before the early return and before the inner wait, since the thread being waited for
    // cannot end until this event is set.
    axSetEvent(pump_event);
    if (inside || inner_wait_result != 0) return;
    inside = true;
    inner_wait_result = waitThreadWin(pumped_thread);
    inside = false;
}

TEST(Threads, AWaitInsideThePumpJoinsTheSameThreadOnce)
{
    pump_event = axCreateEvent(1, 0);
    axSetThreadWaitPump(pumpWaitingAgain);
    pumped_thread = axCreateThread(0, 0, waitForPump, nullptr);
    EXPECT_EQ(waitThreadWin(pumped_thread), 7);
    // The inner wait sees the thread end first, so the outer one has to return the kept exit code
    // and not join a second time.
    EXPECT_EQ(inner_wait_result, 7);
    axSetThreadWaitPump(nullptr);
    axDestroyThread(pumped_thread);
    axDestroyEvent(pump_event);
}

TEST(Process, SleepAndPid)
{
    Clock::time_point start = Clock::now();
    axSleep(15);
    EXPECT_GE(elapsedMs(start), 15);
    axSleep(0);
    EXPECT_EQ(axGetPid(), static_cast<int>(getpid()));
    EXPECT_EQ(axThreadStateQuery(), 0);
    EXPECT_EQ(axThreadStubQuery(), 0);
    EXPECT_EQ(axThreadStateUnset(), 1);
    EXPECT_EQ(axThreadStubSet(nullptr), 0);
    EXPECT_EQ(axLoopHook(5), 5);
}

TEST(ShellWords, SplitAsTheShellWould)
{
    // In 'it'\''s' the quote closes, an escaped quote follows and a new quote opens with no blank
    // between, which makes one word. Within double quotes the backslash is dropped before a quote
    // or a backslash but kept in \n, and $x is not expanded. Operators such as | and ; are plain
    // characters.
    struct Case {
        const char *line;
        std::vector<std::string> words;
    } cases[] = {
        {"  play  -q file.wav ", {"play", "-q", "file.wav"}},
        {"echo 'a b' \"c d\"", {"echo", "a b", "c d"}},
        {"echo 'it'\\''s'", {"echo", "it's"}},
        {"echo \"say \\\"hi\\\" \\\\ \\n $x\"", {"echo", "say \"hi\" \\ \\n $x"}},
        {"echo a\\ b c\\\\d", {"echo", "a b", "c\\d"}},
        {"echo '' \"\" x\"y\"'z'", {"echo", "", "", "xyz"}},
        {"a|b;c>d", {"a|b;c>d"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        int count = -1;
        char **words = xaxSplitCommandLine(c.line, &count);
        ASSERT_NE(words, nullptr) << c.line;
        ASSERT_EQ(count, static_cast<int>(c.words.size())) << c.line;
        for (int i = 0; i < count; i++) EXPECT_EQ(words[i], c.words[i]) << c.line;
        // The list ends with a null pointer, as an argv does, and one call frees it.
        EXPECT_EQ(words[count], nullptr);
        axFreeCommandLineWords(words);
    }
    // In the last text the backslash escapes the final quote, so the word is still open. Such
    // lines give null, and the count pointer may be null as well.
    for (const char *unclosed : {"echo 'a", "echo \"a", "echo \"a\\\""}) {
        EXPECT_EQ(xaxSplitCommandLine(unclosed, nullptr), nullptr) << unclosed;
    }
}

TEST(ShellWords, QuotedWordsSplitBackUnchanged)
{
    for (const char *word : {"plain", "a b", "it's", "\"q\"", "$HOME `x` \\ ; |", ""}) {
        char *quoted = xaxShellQuote(word);
        int count = 0;
        char **words = xaxSplitCommandLine(quoted, &count);
        // For the empty word this shows that quoting gives visible empty quotes; an empty text
        // would split into 0 words.
        ASSERT_EQ(count, 1) << word;
        EXPECT_STREQ(words[0], word);
        axFreeCommandLineWords(words);
        axFree(quoted);
    }
}

// Collects the callbacks of one command and lets the test wait for the end.
struct CommandLog {
    std::mutex lock;
    std::vector<std::pair<int, int>> calls;
    void *finished = axCreateEvent(1, 0);
    ~CommandLog() { axDestroyEvent(finished); }

    std::vector<std::pair<int, int>> waitForEnd()
    {
        // Waits before taking the lock: logCommand needs the same lock to record the end, so
        // holding it here would block the callback that sets the event.
        EXPECT_EQ(axWaitEventTimeout(finished, 20000), 0);
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
};

void logCommand(int code, int value, void *user_data)
{
    auto *log = static_cast<CommandLog *>(user_data);
    std::lock_guard<std::mutex> hold(log->lock);
    log->calls.emplace_back(code, value);
    // Set with the lock still held, so waitForEnd cannot copy the list, and its caller cannot go
    // on to destroy the log, while this call is using the event.
    if (code == AX_COMMAND_FINISHED) axSetEvent(log->finished);
}

using Calls = std::vector<std::pair<int, int>>;

TEST(CommandThread, CallbacksReportStartExitCodeAndEnd)
{
    // Each run starts with {0, 0} and ends with {1, 0}. Between them comes code 2 with the exit
    // code, or -1 after a signal, or code 3 with an errno value if the program could not be
    // started. The last line has an unclosed quote, hence EINVAL.
    struct Case {
        const char *command;
        Calls expected;
    } cases[] = {
        {"/bin/true", {{0, 0}, {2, 0}, {1, 0}}},
        {"/bin/false", {{0, 0}, {2, 1}, {1, 0}}},
        {"sh -c 'exit 5'", {{0, 0}, {2, 5}, {1, 0}}},
        {"sh -c 'kill -9 $$'", {{0, 0}, {2, -1}, {1, 0}}},
        {"/nonexistent/program arg", {{0, 0}, {3, ENOENT}, {1, 0}}},
        {"no-such-program-on-path", {{0, 0}, {3, ENOENT}, {1, 0}}},
        {"sh -c 'exit 5", {{0, 0}, {3, EINVAL}, {1, 0}}},
    };
    for (const Case &c : cases) {
        CommandLog log;
        ASSERT_EQ(axCreateCommandThread(c.command, logCommand, &log), 1);
        EXPECT_EQ(log.waitForEnd(), c.expected) << c.command;
    }
    // Refused commands must not call back at all: logCommand would dereference the null user data.
    EXPECT_EQ(axCreateCommandThread(nullptr, logCommand, nullptr), 0);
    EXPECT_EQ(axCreateCommandThread("", logCommand, nullptr), 0);
}

// A file that cannot be opened reads as an empty string, so a missing output fails the comparison.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CommandFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/ax_command_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only empty directories, so the output file has to go first.
        unlink((dir + "/out").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(CommandFiles, ArgumentsReachTheProgramUnchanged)
{
    const std::string out = dir + "/out";
    // sh -c takes the word after the script as $0, so the output path goes there, and the loop
    // walks over the remaining words. The brackets make an empty argument visible as [].
    const char *script = "for a; do printf '[%s]\\n' \"$a\"; done > \"$0\"";
    const std::string expected = "[a b]\n[it's]\n[say \"hi\"]\n[back\\slash]\n[$HOME]\n[]\n";

    std::string line = "sh -c";
    for (const char *word : {script, out.c_str(), "a b", "it's", "say \"hi\"", "back\\slash", "$HOME", ""}) {
        char *quoted = xaxShellQuote(word);
        line += std::string(" ") + quoted;
        axFree(quoted);
    }
    CommandLog log;
    ASSERT_EQ(axCreateCommandThread(line.c_str(), logCommand, &log), 1);
    EXPECT_EQ(log.waitForEnd(), (Calls{{0, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(readFile(out), expected);

    // The same words without any quoting, ended by a null pointer. The redirection truncates the
    // file, so the first run's lines do not add to this result.
    const char *argv[] = {"sh",         "-c",          script,  out.c_str(), "a b",  "it's",
                          "say \"hi\"", "back\\slash", "$HOME", "",          nullptr};
    CommandLog direct;
    ASSERT_EQ(axCreateCommandThreadArgs(argv, logCommand, &direct), 1);
    EXPECT_EQ(direct.waitForEnd(), (Calls{{0, 0}, {2, 0}, {1, 0}}));
    EXPECT_EQ(readFile(out), expected);
}

TEST(CommandThread, OpenFilesAreNotInherited)
{
    int fd = open("/dev/null", O_RDONLY); // deliberately without O_CLOEXEC
    ASSERT_GE(fd, 0);
    // The descriptor made by dup2 has close-on-exec cleared, so it would reach the child unless
    // the command thread closes it.
    ASSERT_EQ(dup2(fd, 57), 57);
    CommandLog log;
    // An inherited descriptor 57 would give exit code 3; the final exit 0 hides the failing status
    // of test when it is absent.
    ASSERT_EQ(axCreateCommandThread("sh -c 'test -e /proc/self/fd/57 && exit 3; exit 0'", logCommand, &log),
              1);
    EXPECT_EQ(log.waitForEnd(), (Calls{{0, 0}, {2, 0}, {1, 0}}));
    close(57);
    close(fd);
}

// After the exit routine has run, a command still running calls back no more.
TEST(CommandThread, NoCallbackAfterTheExitCallbacks)
{
    auto *log = new CommandLog;
    ASSERT_EQ(axCreateCommandThread("sleep 0.3", logCommand, log), 1);
    // Waits for the start callback, so the command is known to be under way when the exit
    // callbacks run.
    for (int i = 0; i < 2000; i++) {
        std::lock_guard<std::mutex> hold(log->lock);
        if (!log->calls.empty()) break;
        axSleep(1);
    }
    axCallExitCallbacks();
    size_t count;
    {
        // The lock is released before the long sleep; otherwise a late callback would block on it
        // and go unnoticed.
        std::lock_guard<std::mutex> hold(log->lock);
        count = log->calls.size();
    }
    // Twice the command's 0.3 seconds, so its end would have been reported by now. The one
    // recorded call is the start.
    axSleep(600);
    {
        std::lock_guard<std::mutex> hold(log->lock);
        EXPECT_EQ(log->calls.size(), count);
        EXPECT_EQ(log->calls.size(), 1u);
    }
    delete log;
}

} // namespace
