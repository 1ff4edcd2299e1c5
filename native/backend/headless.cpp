// The headless back end: top-level windows are their surfaces only, time
// is a virtual clock that moves when a test (or a loop waiting for a
// timer) moves it, and a loop about to block asks the test's responder.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "native/backend/backend.h"
#include "native/backend/headless.h"
#include "native/gdi/caps.h"

namespace {

struct Waker {
    std::mutex lock; // guards woken
    std::condition_variable condition;
    bool woken;
};

Waker *g_waker; // made in open (GUI thread) before any other thread can wake
std::atomic<uint64_t> g_clock{1000};
int g_width = 1920;
int g_height = 1080;
double g_scale = 1.0;
NativeHeadlessResponder g_responder; // GUI thread
void *g_responder_data;

int headlessOpen(void)
{
    g_waker = new Waker{};
    nativeGdiSetScreen(g_width, g_height, g_scale);
    return 1;
}

uint64_t headlessNow(void) { return g_clock.load(); }

void headlessAdvance(uint64_t ms) { g_clock.fetch_add(ms); }

int headlessBeforeBlock(void) { return g_responder ? g_responder(g_responder_data) : 0; }

void headlessPoll(void) {}

void headlessWait(int64_t timeout_ms)
{
    std::unique_lock<std::mutex> hold(g_waker->lock);
    auto woken = [] { return g_waker->woken; };
    if (timeout_ms < 0)
        g_waker->condition.wait(hold, woken);
    else
        g_waker->condition.wait_for(hold, std::chrono::milliseconds(timeout_ms), woken);
    g_waker->woken = false;
}

void headlessWake(void)
{
    {
        std::lock_guard<std::mutex> hold(g_waker->lock);
        g_waker->woken = true;
    }
    g_waker->condition.notify_one();
}

int headlessCreateWindow(NativeWindow *) { return 1; }

void headlessNothing(NativeWindow *) {}

void headlessShow(NativeWindow *, int) {}

void headlessPresent(NativeWindow *, const RECT *) {}

void headlessSetCursor(HCURSOR) {}

void headlessScreenSize(int *width, int *height)
{
    *width = g_width;
    *height = g_height;
}

int headlessDpi(void) { return int(96 * g_scale + 0.5); }

// Empty: the whole display.
RECT g_work_area;

void headlessWorkArea(RECT *area)
{
    if (g_work_area.right > g_work_area.left && g_work_area.bottom > g_work_area.top) *area = g_work_area;
}

} // namespace

const NativeBackend nativeHeadlessBackend = {
    "headless",           headlessOpen,    headlessNow,       headlessAdvance,
    headlessBeforeBlock,  headlessPoll,    headlessWait,      headlessWake,
    headlessCreateWindow, headlessNothing, headlessShow,      headlessNothing,
    headlessNothing,      headlessPresent, headlessSetCursor, headlessScreenSize,
    headlessWorkArea,     headlessDpi,     nullptr,           nullptr,
};

void nativeHeadlessSetResponder(NativeHeadlessResponder responder, void *data)
{
    g_responder = responder;
    g_responder_data = data;
}

void nativeHeadlessSetDisplay(int width, int height, double scale)
{
    g_width = width;
    g_height = height;
    g_scale = scale;
    g_work_area = RECT{};
    nativeGdiSetScreen(width, height, scale);
}

void nativeHeadlessSetWorkArea(const RECT &area) { g_work_area = area; }
