// The wait for a thread or a message: a worker thread sets a signal when
// it ends, which wakes the GUI thread as a posted message would.
#include <chrono>
#include <mutex>

#include "native/backend/backend.h"
#include "native/message/message_internal.h"

// Stays set until nativeSignalReset, so a wait that begins after the worker ended still sees it.
struct NativeSignal {
    std::mutex lock; // guards set
    bool set;
};

NativeSignal *nativeSignalCreate(void) { return new NativeSignal{{}, false}; }

void nativeSignalDestroy(NativeSignal *signal) { delete signal; }

void nativeSignalSet(NativeSignal *signal)
{
    if (!signal) return;
    {
        std::lock_guard<std::mutex> hold(signal->lock);
        signal->set = true;
    }
    // The flag is set before the wake, so the woken loop finds it on its next round.
    if (nativeBackend()) nativeBackend()->wake();
}

void nativeSignalReset(NativeSignal *signal)
{
    if (!signal) return;
    std::lock_guard<std::mutex> hold(signal->lock);
    signal->set = false;
}

int nativeSignalIsSet(NativeSignal *signal)
{
    if (!signal) return 0;
    std::lock_guard<std::mutex> hold(signal->lock);
    return signal->set;
}

// Returns WAIT_OBJECT_0 for the signal and WAIT_OBJECT_0 + 1 for a waiting message, which stays
// queued. When both are there the signal wins, as it is tested first.
DWORD nativeMsgWaitForSignal(NativeSignal *signal, DWORD timeout_ms)
{
    NATIVE_GUI_OR(WAIT_FAILED);
    if (!signal) return WAIT_FAILED;
    const NativeBackend *backend = nativeBackend();
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (nativeSignalIsSet(signal)) return WAIT_OBJECT_0;
        backend->poll();
        if (nativeQueueHasMessage()) return WAIT_OBJECT_0 + 1;
        // -1 means no limit, as for INFINITE.
        int64_t remaining = -1;
        if (timeout_ms != INFINITE) {
            auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            remaining = int64_t(timeout_ms) - spent.count();
            if (remaining <= 0) return WAIT_TIMEOUT;
        }
        // A headless clock does not follow real time, so its timers must not shorten this wait.
        int64_t timer = backend->advance_clock ? -1 : nativeTimerMillisecondsToNext();
        // The nearer limit wins: 500 ms left and a timer in 120 ms give a wait of 120.
        if (timer >= 0 && (remaining < 0 || timer < remaining)) remaining = timer;
        backend->wait(remaining);
    }
}
