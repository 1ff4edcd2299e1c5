// Timers: WM_TIMER is made when a timer is due and nothing else waits; a
// timer that fell behind gives one message, not a burst.
#include <vector>

#include "native/message/message_internal.h"
#include "native/window/window_internal.h"

namespace {

// A timer is known by hwnd and id together; a null hwnd makes it a thread timer. `due` is on the
// nativeNow clock.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    uint64_t due;
};

std::vector<Timer> *g_timers; // GUI thread only; never freed
UINT_PTR g_next_thread_timer = 0x7F00;

std::vector<Timer> &timers()
{
    if (!g_timers) g_timers = new std::vector<Timer>;
    return *g_timers;
}

// The pointer holds only until the list next grows or shrinks.
Timer *findTimer(HWND hwnd, UINT_PTR id)
{
    for (Timer &timer : timers())
        if (timer.hwnd == hwnd && timer.id == id) return &timer;
    return nullptr;
}

const UINT kMinimumElapse = 10;

// The window filter of GetMessage: -1 takes only thread timers, as it
// takes only thread messages.
bool timerMatches(const Timer &timer, HWND filter)
{
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(-1)) return timer.hwnd == nullptr;
    return timer.hwnd == filter || IsChild(filter, timer.hwnd);
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc)
{
    NATIVE_GUI_OR(0);
    if (hwnd && !nativeWindowFromHandle(hwnd)) return 0;
    // Raised or cut to the range 10 to 0x7FFFFFFF, so an elapse of 0 cannot make a timer that is
    // due all the time.
    if (elapse_ms < kMinimumElapse) elapse_ms = kMinimumElapse;
    if (elapse_ms > 0x7FFFFFFFu) elapse_ms = 0x7FFFFFFFu;
    if (!hwnd) {
        // A thread timer keeps the caller's id only if it names an existing one to replace;
        // otherwise a new id is handed out.
        if (!id || !findTimer(nullptr, id)) id = g_next_thread_timer++;
    }
    uint64_t due = nativeNow() + elapse_ms;
    // Setting an existing timer again replaces its period and procedure and restarts its wait.
    if (Timer *timer = findTimer(hwnd, id)) {
        *timer = Timer{hwnd, id, elapse_ms, proc, due};
    } else {
        timers().push_back(Timer{hwnd, id, elapse_ms, proc, due});
    }
    // 0 would mean failure, so a window timer with id 0 reports 1 while it is stored under 0.
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    NATIVE_GUI_OR(FALSE);
    std::vector<Timer> &list = timers();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->hwnd == hwnd && it->id == id) {
            list.erase(it);
            return TRUE;
        }
    return FALSE;
}

// -1 without timers, 0 when one is already due. The callers rely on telling these two apart.
int64_t nativeTimerMillisecondsToNext(void)
{
    if (timers().empty()) return -1;
    uint64_t now = nativeNow();
    uint64_t first = timers().front().due;
    for (const Timer &timer : timers())
        if (timer.due < first) first = timer.due;
    return first <= now ? 0 : int64_t(first - now);
}

bool nativeTimerFetch(MSG *msg, HWND filter, UINT first, UINT last, bool remove)
{
    if (!(first == 0 && last == 0) && (WM_TIMER < first || WM_TIMER > last)) return false;
    uint64_t now = nativeNow();
    Timer *chosen = nullptr;
    for (Timer &timer : timers()) {
        if (timer.due > now) continue;
        if (!timerMatches(timer, filter)) continue;
        // The longest overdue timer goes first; of two equally late ones, the one earlier in the
        // list.
        if (!chosen || timer.due < chosen->due) chosen = &timer;
    }
    if (!chosen) return false;
    *msg = MSG{chosen->hwnd, WM_TIMER, WPARAM(chosen->id), LPARAM(chosen->proc), DWORD(now), {0, 0}, 0};
    // Counted from now, not from the missed time. A 100 ms timer due at 1000 and fetched at 1350
    // is next due at 1450, and the missed periods are dropped.
    if (remove) chosen->due = now + chosen->elapse;
    return true;
}

bool nativeTimerProcExists(HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
    Timer *timer = findTimer(hwnd, id);
    // Killing the timer or setting it with another procedure makes this false, even if a WM_TIMER
    // with the old one was already fetched.
    return timer && timer->proc == proc;
}

void nativeTimerForgetWindow(HWND hwnd)
{
    std::vector<Timer> &list = timers();
    // erase returns the following element, so the iterator moves on in both cases.
    for (auto it = list.begin(); it != list.end();) it = it->hwnd == hwnd ? list.erase(it) : it + 1;
}

void nativeTimerReset(void) { timers().clear(); }
