/*
 * Builds waitable events from a mutex and a condition variable. The functions that signal change
 * the state under the event's lock through update, and axWaitEventTimeout sleeps until it sees the
 * signal or a new pulse count. A signal stays on for a manual-reset event, while an automatic one
 * gives it to a single waiter. No thread may still be using an event when it is destroyed.
 */
#include "base/event.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>

namespace {

// One lock per event guards its state.
struct Event {
    std::mutex lock;
    std::condition_variable changed;
    bool manual_reset;
    bool signalled;
    uint64_t pulses = 0; // a manual-reset pulse releases who waited before it
    // Lets a pulse on an automatic-reset event do nothing when no one waits, instead of leaving a
    // signal for a later waiter.
    int waiters = 0;
};

Event *eventOf(void *handle) { return static_cast<Event *>(handle); }

int update(void *handle, void (*change)(Event *))
{
    Event *event = eventOf(handle);
    if (event == nullptr) return 0;
    std::lock_guard<std::mutex> hold(event->lock);
    change(event);
    return 1;
}

} // namespace

void *axCreateEvent(int manual_reset, int initial_state)
{
    auto *event = new (std::nothrow) Event;
    if (event == nullptr) return nullptr;
    event->manual_reset = manual_reset != 0;
    event->signalled = initial_state != 0;
    return event;
}

int axDestroyEvent(void *event)
{
    if (event == nullptr) return 0;
    delete eventOf(event);
    return 1;
}

int axSetEvent(void *event)
{
    return update(event, [](Event *e) {
        e->signalled = true;
        // Waking all is right for automatic reset too: the first to retake the lock clears the
        // signal and the others go back to sleep.
        e->changed.notify_all();
    });
}

int axResetEvent(void *event)
{
    return update(event, [](Event *e) { e->signalled = false; });
}

int axPulseEvent(void *event)
{
    return update(event, [](Event *e) {
        if (e->manual_reset) {
            // Sleepers compare this count with the one they noted on entry, say 5 against 4, so
            // they leave although signalled is already false.
            e->pulses++;
            e->signalled = false;
            e->changed.notify_all();
        } else if (e->waiters > 0) {
            e->signalled = true;
            e->changed.notify_one();
        }
    });
}

int axWaitEvent(void *event) { return axWaitEventTimeout(event, -1) == 0 ? 1 : 0; }

int axWaitEventTimeout(void *handle, int milliseconds)
{
    Event *event = eventOf(handle);
    if (event == nullptr) return -1;
    std::unique_lock<std::mutex> hold(event->lock);
    uint64_t pulses_seen = event->pulses;
    auto released = [&] { return event->signalled || event->pulses != pulses_seen; };
    event->waiters++;
    // Only -1 waits without limit; another negative value such as -5 skips both branches and tests
    // the state once.
    if (milliseconds == -1) {
        event->changed.wait(hold, released);
    } else if (milliseconds > 0) {
        event->changed.wait_for(hold, std::chrono::milliseconds(milliseconds), released);
    }
    event->waiters--;
    if (!released()) return 1;
    if (event->signalled && !event->manual_reset) event->signalled = false;
    return 0;
}
