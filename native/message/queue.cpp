// The message queue of the GUI thread and the loops that read it. Order of
// retrieval as on Windows: posted messages, input, WM_QUIT, WM_PAINT (only
// when nothing else waits, once per window however often it was
// invalidated), then WM_TIMER.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include "native/backend/backend.h"
#include "native/input/input_internal.h"
#include "native/message/message_internal.h"
#include "native/paint/paint_internal.h"
#include "native/shell/shell_internal.h"

namespace {

struct MessageQueue {
    std::mutex lock; // guards every field below; PostMessageA takes it on any thread
    // Oldest first. A null hwnd marks a thread message, which belongs to no window.
    std::deque<MSG> posted;
    std::deque<MSG> input;
    // WM_QUIT is a flag instead of a queued MSG, so it can wait behind everything posted. Several
    // calls to PostQuitMessage collapse into one message that carries the last code.
    bool quit_posted;
    int quit_code;
};

std::once_flag g_queue_once;
MessageQueue *g_queue;      // created once, never freed
// PostThreadMessageA compares against this without taking the lock. It is 0 until
// nativeMessageInitThread runs, so earlier posts to a thread fail.
DWORD g_gui_thread_id;      // written on the GUI thread before anyone can post to it
DWORD g_last_message_time;  // GUI thread
NativeIdleHook g_idle_hook; // GUI thread
void *g_idle_data;

// A headless loop that waits this long (real time) for input that never
// comes reports it and fails, so that a test cannot hang.
const auto kHeadlessStall = std::chrono::seconds(60);

MessageQueue &queue()
{
    // The first use may come from any thread, hence the once flag instead of a plain null test.
    std::call_once(g_queue_once, [] { g_queue = new MessageQueue{}; });
    return *g_queue;
}

bool inRange(UINT message, UINT first, UINT last)
{
    // 0 and 0 mean no filter, not the range holding message 0 alone.
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool matchesWindow(HWND message_hwnd, HWND filter)
{
    if (!filter) return true;
    // A filter of -1 asks for thread messages only, those without a window.
    if (filter == reinterpret_cast<HWND>(-1)) return message_hwnd == nullptr;
    return message_hwnd == filter || IsChild(filter, message_hwnd);
}

// Copies the first match to *msg and erases it only when `remove` is set. Messages of dead windows
// are erased on the way even by a mere peek. The caller must hold the queue's lock.
bool takeFrom(std::deque<MSG> &list, MSG *msg, HWND filter, UINT first, UINT last, bool remove)
{
    for (auto it = list.begin(); it != list.end();) {
        if (it->hwnd && !nativeHandleIsAlive(it->hwnd)) {
            it = list.erase(it); // its window died after the message was queued
            continue;
        }
        if (matchesWindow(it->hwnd, filter) && inRange(it->message, first, last)) {
            *msg = *it;
            if (remove) list.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

// The lock is not recursive and stays held through the helpers called below, so none of them may
// post or queue a message.
bool fetchQueued(MSG *msg, HWND filter, UINT first, UINT last, bool remove, bool *is_input)
{
    MessageQueue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    *is_input = false;
    if (takeFrom(q.posted, msg, filter, first, last, remove)) return true;
    if (takeFrom(q.input, msg, filter, first, last, remove)) {
        *is_input = true;
        return true;
    }
    // WM_QUIT has no window, so a filter on a real window holds it back. It stays pending until a
    // call with a null or -1 filter and a fitting range removes it.
    if (q.quit_posted && (!filter || filter == reinterpret_cast<HWND>(-1)) && inRange(WM_QUIT, first, last)) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(q.quit_code), 0, DWORD(nativeNow()), {0, 0}, 0};
        if (remove) q.quit_posted = false;
        return true;
    }
    return false;
}

bool fetchPaint(MSG *msg, HWND filter, UINT first, UINT last)
{
    // There is no `remove` here because nothing is dequeued: the same window is offered again
    // until nativeNextWindowToPaint stops naming it. Only that one window is tested against the
    // filter.
    if (!inRange(WM_PAINT, first, last)) return false;
    NativeWindow *window = nativeNextWindowToPaint();
    if (!window || !matchesWindow(window->handle, filter)) return false;
    *msg = MSG{window->handle, WM_PAINT, 0, 0, DWORD(nativeNow()), nativeCursorScreenPos(), 0};
    return true;
}

bool fetch(MSG *msg, HWND filter, UINT first, UINT last, bool remove)
{
    // Backend events and the two deliveries come first, so that whatever they queue can be found
    // by this same call.
    nativeBackend()->poll();
    nativeInstanceDeliver();
    nativeEndSignalDeliver();
    bool is_input = false;
    // The short circuit sets the priority: a paint is looked for only when the queues gave
    // nothing, a timer only when there is no paint either.
    bool found = fetchQueued(msg, filter, first, last, remove, &is_input) ||
                 fetchPaint(msg, filter, first, last) || nativeTimerFetch(msg, filter, first, last, remove);
    if (!found) return false;
    // Input keeps the position it was queued with and fetchPaint has filled its own. Posted
    // messages, WM_QUIT and timers get the cursor position at retrieval.
    if (!is_input && msg->message != WM_PAINT) msg->pt = nativeCursorScreenPos();
    if (remove) {
        g_last_message_time = msg->time;
        // Key state follows the messages the program has taken, not those still waiting, so a peek
        // without removal must not touch it.
        if (is_input) nativeInputOnRemove(*msg);
    }
    return true;
}

} // namespace

uint64_t nativeNow(void) { return nativeBackend() ? nativeBackend()->now_ms() : 0; }

void nativeQueueInput(const MSG &msg)
{
    MessageQueue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.input.push_back(msg);
}

// Peeks with no filter and removes no live message. It does not poll the backend, so a waiting
// loop has to poll before it asks.
bool nativeQueueHasMessage(void)
{
    MSG msg;
    bool is_input;
    if (fetchQueued(&msg, nullptr, 0, 0, false, &is_input)) return true;
    if (nativeNextWindowToPaint()) return true;
    return nativeTimerMillisecondsToNext() == 0;
}

void nativeQueueReset(void)
{
    MessageQueue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.posted.clear();
    q.input.clear();
    // quit_code may keep its old value, as it is read only while quit_posted is set.
    q.quit_posted = false;
}

void nativeMessageForgetWindow(HWND hwnd)
{
    MessageQueue &q = queue();
    std::vector<MSG> keys; // dropped key messages still change the key state
    {
        // The lock covers only the two lists. It is released before the key messages are replayed
        // and the timers dropped, so those calls do not run under it.
        std::lock_guard<std::mutex> hold(q.lock);
        for (std::deque<MSG> *list : {&q.posted, &q.input})
            for (auto it = list->begin(); it != list->end();) {
                if (it->hwnd != hwnd) {
                    ++it;
                    continue;
                }
                UINT m = it->message;
                bool key = m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
                // Only keys from the input list count. A key message posted by the program never
                // changes the key state in fetch either.
                if (list == &q.input && key) keys.push_back(*it);
                it = list->erase(it);
            }
    }
    for (const MSG &msg : keys) nativeInputOnRemove(msg);
    nativeTimerForgetWindow(hwnd);
}

DWORD GetCurrentThreadId(void) { return DWORD(syscall(SYS_gettid)); }

// Time stamp of the last message removed by fetch; a peek that leaves its message in place does
// not change it.
DWORD GetMessageTime(void) { return g_last_message_time; }

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!nativeBackend()) return FALSE;
    // Without a window the message goes to the calling thread, and this succeeds only on the GUI
    // thread, the one thread PostThreadMessageA accepts.
    if (!hwnd) return PostThreadMessageA(GetCurrentThreadId(), message, wparam, lparam);
    if (!nativeHandleIsAlive(hwnd)) return FALSE;
    MessageQueue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.posted.push_back(MSG{hwnd, message, wparam, lparam, DWORD(nativeNow()), {0, 0}, 0});
    }
    // Woken after the lock is released, so the GUI thread does not wake only to block on it.
    nativeBackend()->wake();
    return TRUE;
}

BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (!nativeBackend() || thread_id != g_gui_thread_id) return FALSE;
    MessageQueue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.posted.push_back(MSG{nullptr, message, wparam, lparam, DWORD(nativeNow()), {0, 0}, 0});
    }
    nativeBackend()->wake();
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    NATIVE_GUI_OR();
    MessageQueue &q = queue();
    std::lock_guard<std::mutex> hold(q.lock);
    // Nothing is queued here. fetchQueued makes the WM_QUIT once no posted or input message
    // matches.
    q.quit_posted = true;
    q.quit_code = exit_code;
}

// Must run on the GUI thread itself, since its id is what PostThreadMessageA checks.
void nativeMessageInitThread(void)
{
    g_gui_thread_id = GetCurrentThreadId();
    queue();
}

BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove)
{
    NATIVE_GUI_OR(FALSE);
    if (!msg) return FALSE;
    return fetch(msg, hwnd, filter_min, filter_max, (remove & PM_REMOVE) != 0);
}

// Returns -1 on bad arguments or a headless stall, 0 for WM_QUIT and 1 for any other message, so a
// loop that tests only for nonzero would take -1 for a message.
BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filter_min, UINT filter_max)
{
    NATIVE_GUI_OR(-1);
    if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !nativeHandleIsAlive(hwnd))) return -1;
    const NativeBackend *backend = nativeBackend();
    auto stall_start = std::chrono::steady_clock::now();
    for (;;) {
        if (fetch(msg, hwnd, filter_min, filter_max, true)) return msg->message != WM_QUIT;
        // Runs on every round that found nothing, before any wait, and may therefore run many
        // times before a message arrives.
        if (g_idle_hook) g_idle_hook(g_idle_data);
        // A true result sends the loop back to look for messages instead of blocking, and restarts
        // the stall clock.
        if (backend->before_block && backend->before_block()) {
            stall_start = std::chrono::steady_clock::now();
            continue;
        }
        int64_t timeout = nativeTimerMillisecondsToNext();
        // A headless clock is moved instead of slept through: with the next timer 250 ms away it
        // jumps 250 ms, and the next fetch finds that timer due.
        if (backend->advance_clock && timeout > 0) {
            backend->advance_clock(uint64_t(timeout));
            continue;
        }
        // Covers both -1, no timer at all, and 0, a timer that is due but was not fetched because
        // the filter keeps it out. Moving the clock helps in neither case.
        bool nothing_ahead = backend->advance_clock && timeout <= 0;
        if (nothing_ahead && std::chrono::steady_clock::now() - stall_start > kHeadlessStall) {
            fprintf(stderr, "GetMessageA: the headless loop waits for input that never comes\n");
            return -1;
        }
        // The headless wait is cut into slices of 1000 so that the stall test above runs again.
        // Otherwise the wait lasts until the next timer, with -1 when there is none.
        backend->wait(nothing_ahead ? 1000 : timeout);
    }
}

// Blocks as GetMessageA does (the headless clock moves to the next timer)
// until a message of any kind waits.
BOOL WaitMessage(void)
{
    NATIVE_GUI_OR(FALSE);
    const NativeBackend *backend = nativeBackend();
    for (;;) {
        backend->poll();
        // Asks without a filter and removes nothing; the caller still has to fetch the message.
        if (nativeQueueHasMessage()) return TRUE;
        if (backend->before_block && backend->before_block()) continue;
        int64_t timeout = nativeTimerMillisecondsToNext();
        if (backend->advance_clock && timeout > 0) {
            backend->advance_clock(uint64_t(timeout));
            continue;
        }
        backend->wait(timeout);
    }
}

void nativeSetIdleHook(NativeIdleHook hook, void *data)
{
    g_idle_hook = hook;
    g_idle_data = data;
}
