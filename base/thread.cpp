/*
 * Runs functions on POSIX threads and hands their results back through heap records.
 * axCreateThread passes a StartBlock on its own stack to threadMain and blocks until that thread
 * has stored its kernel id, so the returned record is complete. waitThreadWin joins under the
 * handle's lock, in one blocking call or in short timed joins with the registered pump called
 * between them, and keeps the exit code for later waits. axDestroyThread frees the record, so it
 * must follow the last wait.
 */
#include "base/thread.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <limits.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/debug.h"

namespace {

// What the creator and a waiter share about a thread. join_lock guards
// joined and exit_code; it is recursive because the wait pump may run a
// handler that waits for the same thread on the same thread.
struct ThreadHandle {
    pthread_t thread;
    std::recursive_mutex join_lock;
    // Once this is set, the pthread_t must not be joined or detached again.
    bool joined = false;
    unsigned exit_code = 0;
};

// Lives on the creator's stack until the new thread has reported its id.
struct StartBlock {
    AxThreadFunc start;
    void *arg;
    int priority;
    std::mutex lock;
    std::condition_variable started;
    // A condition variable may wake without a notify, and the thread may report before the creator
    // waits; testing this flag covers both.
    bool ready = false;
    uint32_t id = 0;
};

// Loaded once per join, so a pump set during a wait is first used by the next one.
std::atomic<AxThreadWaitPump> wait_pump{nullptr};

const int kPumpIntervalMs = 10;

struct PriorityStep {
    int priority;
    int nice_step;
};

// Must stay in ascending priority, because applyPriority keeps the last entry that the requested
// value reaches: 5 passes HIGHEST (2) but not TIME_CRITICAL (15) and gives -10.
constexpr PriorityStep kPrioritySteps[] = {
    {AX_THREAD_PRIORITY_IDLE, 19},           {AX_THREAD_PRIORITY_LOWEST, 10},
    {AX_THREAD_PRIORITY_BELOW_NORMAL, 5},    {AX_THREAD_PRIORITY_NORMAL, 0},
    {AX_THREAD_PRIORITY_ABOVE_NORMAL, -5},   {AX_THREAD_PRIORITY_HIGHEST, -10},
    {AX_THREAD_PRIORITY_TIME_CRITICAL, -20},
};

// Best effort: a thread's nice value is its own on Linux; raising it needs
// privileges and is skipped when refused.
void applyPriority(int priority)
{
    int step = 0;
    for (const PriorityStep &entry : kPrioritySteps) {
        if (priority >= entry.priority) step = entry.nice_step;
    }
    if (step == 0) return;
    // -1 is also a valid nice value, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    int nice_now = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    int nice_new = nice_now + step;
    if (nice_new > 19) nice_new = 19;
    if (nice_new < -20) nice_new = -20;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_new);
}

void *threadMain(void *data)
{
    auto *block = static_cast<StartBlock *>(data);
    // Copied out now, because the block may vanish from the creator's stack once ready is set and
    // the lock released.
    AxThreadFunc start = block->start;
    void *arg = block->arg;
    applyPriority(block->priority);
    {
        std::lock_guard<std::mutex> hold(block->lock);
        block->id = static_cast<uint32_t>(gettid());
        block->ready = true;
        block->started.notify_one();
    }
    // The result travels inside the returned pointer, so nothing is allocated for it.
    return reinterpret_cast<void *>(static_cast<uintptr_t>(start(arg)));
}

size_t stackBytes(int stack_size)
{
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t bytes = static_cast<size_t>(stack_size) < static_cast<size_t>(PTHREAD_STACK_MIN)
                       ? static_cast<size_t>(PTHREAD_STACK_MIN)
                       : static_cast<size_t>(stack_size);
    // Rounds up to whole pages: with 4096-byte pages, 20000 gives 24095 / 4096 = 5 pages, or 20480
    // bytes.
    return (bytes + page - 1) / page * page;
}

bool startThread(ThreadHandle *handle, StartBlock *block, int stack_size)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    bool ok = stack_size <= 0 || pthread_attr_setstacksize(&attr, stackBytes(stack_size)) == 0;
    ok = ok && pthread_create(&handle->thread, &attr, threadMain, block) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}

// Joins once; later waits read the stored code. A wait inside the pump may
// have joined the thread meanwhile.
void joinThread(ThreadHandle *handle)
{
    if (handle->joined) return;
    void *result = nullptr;
    AxThreadWaitPump pump = wait_pump.load();
    if (pump == nullptr) {
        pthread_join(handle->thread, &result);
    } else {
        for (;;) {
            // The timed join takes an absolute time, so each round computes a new one. Nanoseconds
            // must stay below a second: 995000000 plus 10 ms becomes one more second and 5000000.
            timespec deadline;
            clock_gettime(CLOCK_REALTIME, &deadline);
            deadline.tv_nsec += kPumpIntervalMs * 1000000L;
            if (deadline.tv_nsec >= 1000000000L) {
                deadline.tv_sec++;
                deadline.tv_nsec -= 1000000000L;
            }
            if (pthread_timedjoin_np(handle->thread, &result, &deadline) == 0) break;
            pump();
            // The nested wait has stored the exit code already; going on would overwrite it with
            // the null result.
            if (handle->joined) return;
        }
    }
    handle->exit_code = static_cast<unsigned>(reinterpret_cast<uintptr_t>(result));
    handle->joined = true;
}

} // namespace

AxThread *axCreateThread(int stack_size, int priority, AxThreadFunc start, void *arg)
{
    if (start == nullptr) return nullptr;
    auto *thread = new (std::nothrow) AxThread{nullptr, 0};
    auto *handle = new (std::nothrow) ThreadHandle;
    if (thread == nullptr || handle == nullptr) {
        delete thread;
        delete handle;
        return nullptr;
    }
    StartBlock block;
    block.start = start;
    block.arg = arg;
    block.priority = priority;
    if (!startThread(handle, &block, stack_size)) {
        axDebug(10, "axCreateThread", "can't create thread\n");
        delete thread;
        delete handle;
        return nullptr;
    }
    std::unique_lock<std::mutex> hold(block.lock);
    block.started.wait(hold, [&] { return block.ready; });
    thread->handle = handle;
    thread->id = block.id;
    return thread;
}

void axDestroyThread(AxThread *thread)
{
    if (thread == nullptr) return;
    auto *handle = static_cast<ThreadHandle *>(thread->handle);
    if (handle != nullptr) {
        // Detaching lets the system reclaim an unjoined thread's resources when it ends.
        if (!handle->joined) pthread_detach(handle->thread);
        delete handle;
    }
    delete thread;
}

uint32_t axGetThreadId(AxThread *thread) { return thread != nullptr ? thread->id : 0; }

uint32_t axGetCurrentThreadId(void) { return static_cast<uint32_t>(gettid()); }

int axEqThreadId(uint32_t id1, uint32_t id2) { return id1 == id2; }

void axExitThread(int code)
{
    // The step through unsigned avoids sign extension: -1 travels as 4294967295, and waitThreadWin
    // turns it back into -1.
    pthread_exit(reinterpret_cast<void *>(static_cast<uintptr_t>(static_cast<unsigned>(code))));
}

int waitThreadWin(AxThread *thread)
{
    if (thread == nullptr || thread->handle == nullptr) return -2;
    auto *handle = static_cast<ThreadHandle *>(thread->handle);
    // Held for the whole wait, so a second waiting thread blocks here and then reads the stored
    // code.
    std::lock_guard<std::recursive_mutex> hold(handle->join_lock);
    joinThread(handle);
    axDebug(80, "waitThreadWin", "done: status = %u\n", handle->exit_code);
    return static_cast<int>(handle->exit_code);
}

void axSetThreadWaitPump(AxThreadWaitPump pump) { wait_pump.store(pump); }

int axThreadStateQuery(void) { return 0; }
int axThreadStateUnset(void) { return 1; }
int axThreadStubQuery(void) { return 0; }
int axThreadStubSet(void *) { return 0; }
int axLoopHook(int value) { return value; }

void axSleep(int milliseconds)
{
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec left = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends the sleep early and leaves the remainder in left, so the loop sleeps only what
    // is still due.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void axSleepSeconds(int seconds)
{
    // Keeps the product below within an int; the longest sleep is 2147483 seconds, almost 25 days.
    if (seconds > INT_MAX / 1000) seconds = INT_MAX / 1000;
    axSleep(seconds * 1000);
}

int axGetPid(void) { return static_cast<int>(getpid()); }
