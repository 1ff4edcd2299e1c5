// Ends of the process asked for from outside: a kill's SIGTERM, a logout's
// SIGHUP, the terminal's Ctrl+C (SIGINT). A signal handler may do next to
// nothing safely, so it only writes the signal's number into a pipe; a
// thread of the layer reads it, notes it and wakes the GUI thread, whose
// next look at its queue hands it to the hook. The same thread sees that
// the end comes in time: a GUI thread that never comes back to its queue,
// or whose end waits for something that does not end, cannot keep the
// process from ending.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kEndSignalCount = sizeof(kEndSignals) / sizeof(kEndSignals[0]);

struct Catcher {
    int pipe[2] = {-1, -1}; // the signals' numbers, from the handler
    int stop[2] = {-1, -1}; // a byte here ends the reading thread
    std::thread reader;
    pid_t owner = 0;
    DWORD gui_thread = 0;
    std::chrono::milliseconds grace{0};
    bool caught[kEndSignalCount] = {};
    struct sigaction previous[kEndSignalCount] = {};
};

Catcher *g_catcher;         // GUI thread (made and released there)
Catcher *g_parents_catcher; // in a forked child: the parent's, left alone
NativeEndSignalHook g_hook; // GUI thread
// Read by the handler, which may run on any thread: set before the
// handler is installed, cleared once it is removed.
std::atomic<int> g_write_end{-1};
std::atomic<pid_t> g_owner{0};
// The signals read from the pipe and not yet handed to the hook, one bit
// each.
std::atomic<unsigned> g_pending{0};

void onEndSignal(int signal)
{
    const int saved = errno;
    if (getpid() != g_owner.load()) {
        // A child forked without a new program: the signal is its own and
        // ends it, as it would have.
        ::signal(signal, SIG_DFL);
        raise(signal);
    } else {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(g_write_end.load(), &number, 1);
    }
    errno = saved;
}

// The end asked for has not come in time: the signal takes the action it
// had before it was caught (for these signals, as a rule, the end).
void endAsBefore(const Catcher *catcher, int signal)
{
    for (int i = 0; i < kEndSignalCount; i++)
        if (kEndSignals[i] == signal && catcher->caught[i]) sigaction(signal, &catcher->previous[i], nullptr);
    kill(getpid(), signal);
}

// Milliseconds for poll until the deadline (never below 0), or -1 while
// no end was asked for.
int pollTimeout(int first, std::chrono::steady_clock::time_point deadline)
{
    if (first == 0) return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads the signals' numbers until a byte comes on stop; ends the process
// as the first signal would have when its grace has passed.
void readSignals(const Catcher *catcher)
{
    int first = 0;
    std::chrono::steady_clock::time_point deadline;
    for (;;) {
        pollfd fds[2] = {{catcher->pipe[0], POLLIN, 0}, {catcher->stop[0], POLLIN, 0}};
        const int ready = poll(fds, 2, pollTimeout(first, deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || fds[1].revents) return;
        if (ready == 0) {
            endAsBefore(catcher, first);
            return;
        }
        unsigned char numbers[64];
        const ssize_t n = read(catcher->pipe[0], numbers, sizeof(numbers));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;
        unsigned caught = 0;
        for (ssize_t i = 0; i < n; i++) caught |= 1u << numbers[i];
        g_pending.fetch_or(caught);
        if (first == 0) {
            first = numbers[0];
            deadline = std::chrono::steady_clock::now() + catcher->grace;
        }
        // Every loop of the GUI thread wakes for a message, also one that
        // waits for a thread.
        PostThreadMessageA(catcher->gui_thread, WM_NULL, 0, 0);
    }
}

void catchSignals(Catcher *catcher)
{
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kEndSignalCount; i++) {
        // A signal the starter ignores (nohup, a background job) stays
        // ignored.
        if (sigaction(kEndSignals[i], nullptr, &catcher->previous[i]) != 0 ||
            catcher->previous[i].sa_handler == SIG_IGN)
            continue;
        catcher->caught[i] = sigaction(kEndSignals[i], &action, nullptr) == 0;
    }
}

// The handler never waits: a full pipe holds enough to read already.
bool makePipes(Catcher *catcher)
{
    return pipe2(catcher->pipe, O_CLOEXEC | O_NONBLOCK) == 0 && pipe2(catcher->stop, O_CLOEXEC) == 0;
}

void closePipes(Catcher *catcher)
{
    for (int fd : {catcher->pipe[0], catcher->pipe[1], catcher->stop[0], catcher->stop[1]})
        if (fd >= 0) close(fd);
}

void restoreSignals(Catcher *catcher)
{
    for (int i = 0; i < kEndSignalCount; i++)
        if (catcher->caught[i]) sigaction(kEndSignals[i], &catcher->previous[i], nullptr);
}

} // namespace

int nativeCatchEndSignals(NativeEndSignalHook hook, unsigned grace_ms)
{
    NATIVE_GUI_OR(0);
    if (!hook) {
        nativeReleaseEndSignals();
        return 1;
    }
    g_hook = hook;
    if (g_catcher) return 1;
    Catcher *catcher = new Catcher;
    if (!makePipes(catcher)) {
        closePipes(catcher);
        delete catcher;
        g_hook = nullptr;
        return 0;
    }
    catcher->owner = getpid();
    catcher->gui_thread = GetCurrentThreadId();
    catcher->grace = std::chrono::milliseconds(grace_ms);
    g_owner = catcher->owner;
    g_write_end = catcher->pipe[1];
    // A signal that comes before the thread runs waits in the pipe.
    catchSignals(catcher);
    catcher->reader = std::thread(readSignals, catcher);
    g_catcher = catcher;
    return 1;
}

void nativeReleaseEndSignals(void)
{
    g_hook = nullptr;
    g_pending = 0;
    Catcher *catcher = g_catcher;
    if (!catcher) return;
    g_catcher = nullptr;
    restoreSignals(catcher);
    g_write_end = -1;
    if (catcher->owner != getpid()) {
        // A forked child: the reading thread belongs to the parent. Only
        // this process's copies of the descriptors go; the record stays
        // reachable, as its thread cannot be joined here.
        closePipes(catcher);
        g_parents_catcher = catcher;
        return;
    }
    const char stop = 1;
    while (write(catcher->stop[1], &stop, 1) < 0 && errno == EINTR) {
    }
    catcher->reader.join();
    closePipes(catcher);
    delete catcher;
}

void nativeEndSignalDeliver(void)
{
    if (!g_hook || g_pending.load() == 0) return;
    const unsigned pending = g_pending.exchange(0);
    for (int signal : kEndSignals)
        if ((pending & (1u << signal)) && g_hook) g_hook(signal);
}
