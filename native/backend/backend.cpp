// Chooses the back end at start and remembers the GUI thread.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "native/backend/backend.h"
#include "native/message/message_internal.h"

namespace {

const NativeBackend *g_backend;   // set once by nativeInitialize (GUI thread)
std::atomic<int> g_init_state{0}; // 0 not tried, 1 running, -1 failed
std::thread::id g_gui_thread;     // written once before g_init_state becomes 1

const NativeBackend *chooseBackend(void)
{
    const char *wanted = getenv("AX_NATIVE_BACKEND");
    if (!wanted || !*wanted || strcmp(wanted, "gtk") == 0) return &nativeGtkBackend;
    if (strcmp(wanted, "headless") == 0) return &nativeHeadlessBackend;
    fprintf(stderr, "AX_NATIVE_BACKEND=%s names no back end (gtk or headless)\n", wanted);
    return nullptr;
}

} // namespace

int nativeInitialize(void)
{
    if (g_init_state.load() != 0) return g_init_state.load() == 1;
    const NativeBackend *backend = chooseBackend();
    if (!backend || !backend->open()) {
        if (backend)
            fprintf(stderr,
                    "cannot open a display for the %s back end; set AX_NATIVE_BACKEND=headless "
                    "to run without one\n",
                    backend->name);
        g_init_state.store(-1);
        return 0;
    }
    g_backend = backend;
    g_gui_thread = std::this_thread::get_id();
    nativeMessageInitThread();
    int width, height;
    backend->screen_size(&width, &height);
    g_init_state.store(1);
    nativeDesktopCreate(width, height);
    return 1;
}

const char *nativeBackendName(void) { return g_backend ? g_backend->name : nullptr; }

// Other threads (PostMessageA) may ask while the GUI thread starts: the
// back end is theirs to see only once the start is complete.
const NativeBackend *nativeBackend(void) { return g_init_state.load() == 1 ? g_backend : nullptr; }

bool nativeIsGuiThread(void)
{
    return g_init_state.load() == 1 && std::this_thread::get_id() == g_gui_thread;
}

bool nativeEnterGui(const char *function)
{
    if (g_init_state.load() == 0 && !nativeInitialize()) return false;
    if (g_init_state.load() != 1) return false;
    if (std::this_thread::get_id() != g_gui_thread) {
        fprintf(stderr, "%s: called outside the GUI thread\n", function);
        abort();
    }
    return true;
}
