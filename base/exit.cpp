/*
 * Ends the process in a fixed order: save the settings when the status is 0, forget the setup
 * file, run the registered clean-up callbacks, then call the hook or exit(). Removing a callback
 * blanks its entry rather than shifting the rest, so an index stays valid while the list is being
 * walked. axCallExitCallbacks does the clean-up alone, and a later registration starts a new list.
 */
#include "base/exit.h"

#include <mutex>

#include <cstdlib>

#include "base/debug.h"
#include "base/memory.h"
#include "base/setup.h"

namespace {

// Libraries register from any thread (the first kanji conversion, each
// command thread), so the list is guarded by exit_list_lock. Callbacks run
// without it: one may register another or wait for a thread that does.
struct ExitCallbackList {
    int count;
    int capacity;
    AxExitCallback *callbacks;
    void **data;
};

ExitCallbackList *exit_list = nullptr;
// Recursive because axAddExitCallback prints debug text while holding it, and a message callback
// may register on the same thread. constinit makes it ready before any dynamic initialiser runs.
constinit std::recursive_mutex exit_list_lock;

struct ExitListGuard {
    ExitListGuard() { exit_list_lock.lock(); }
    ~ExitListGuard() { exit_list_lock.unlock(); }
    ExitListGuard(const ExitListGuard &) = delete;
    ExitListGuard &operator=(const ExitListGuard &) = delete;
};
AxExitFunc exit_hook = nullptr;
AxExitSetupWriter setup_writer = nullptr;

const int kExitListGrowth = 16;

bool growList(ExitCallbackList *list)
{
    int capacity = list->capacity + kExitListGrowth;
    auto *callbacks = static_cast<AxExitCallback *>(
        xaxRealloc(list->callbacks, capacity * static_cast<int>(sizeof(AxExitCallback))));
    if (callbacks == nullptr) return false;
    list->callbacks = callbacks;
    auto *data = static_cast<void **>(xaxRealloc(list->data, capacity * static_cast<int>(sizeof(void *))));
    if (data == nullptr) return false;
    list->data = data;
    // Raised only after both arrays have grown: if the second allocation fails, the first array is
    // merely longer than the limit in force.
    list->capacity = capacity;
    return true;
}

// Runs the callbacks most recent first and discards the list. A callback
// may register more; those land above the current index and are skipped.
void runExitCallbacks()
{
    int index;
    {
        ExitListGuard guard;
        if (exit_list == nullptr) return;
        index = exit_list->count - 1;
    }
    for (; index >= 0; index--) {
        AxExitCallback callback;
        void *data;
        {
            ExitListGuard guard;
            // Checked in each round, because a callback may itself run the callbacks and so
            // discard the list.
            if (exit_list == nullptr) return;
            callback = exit_list->callbacks[index];
            data = exit_list->data[index];
        }
        if (callback != nullptr) callback(data);
    }
    ExitCallbackList *list;
    {
        ExitListGuard guard;
        // Detached under the lock and freed outside it; a registration from here on builds a fresh
        // list.
        list = exit_list;
        exit_list = nullptr;
    }
    if (list == nullptr) return;
    axFree(list->callbacks);
    axFree(list->data);
    axFree(list);
}

} // namespace

int axAddExitCallback(AxExitCallback callback, void *data)
{
    if (callback == nullptr) return 0;
    ExitListGuard guard;
    if (exit_list == nullptr) {
        exit_list = static_cast<ExitCallbackList *>(xaxMalloc(sizeof(ExitCallbackList)));
        if (exit_list == nullptr) return 0;
        *exit_list = ExitCallbackList{0, 0, nullptr, nullptr};
    }
    ExitCallbackList *list = exit_list;
    axDebug(20, "axAddExitCallback", "index = %d, num_callback = %d\n", list->count, list->capacity);
    // Grows one entry early: the first call makes room for 16, and the call that finds count 15
    // extends that to 32.
    if (list->count + 1 >= list->capacity && !growList(list)) return 0;
    list->callbacks[list->count] = callback;
    list->data[list->count] = data;
    list->count++;
    axDebug(20, "axAddExitCallback", "done: index = %d, num_callback = %d\n", list->count, list->capacity);
    return 1;
}

int axRemoveExitCallback(AxExitCallback callback, const void *data)
{
    if (callback == nullptr) return 0;
    ExitListGuard guard;
    if (exit_list == nullptr) return 0;
    for (int i = 0; i < exit_list->count; i++) {
        // Both the function and its data must match, and only the first match is blanked, so a
        // pair registered twice needs two removals.
        if (exit_list->callbacks[i] == callback && exit_list->data[i] == data) {
            exit_list->callbacks[i] = nullptr;
            exit_list->data[i] = nullptr;
            return 1;
        }
    }
    return 0;
}

int axExit(int status)
{
    // The writer must run before the next line drops the setup file name. A non-zero status leaves
    // the settings unsaved.
    if (status == 0 && setup_writer != nullptr) setup_writer();
    axSetSetup(nullptr);
    runExitCallbacks();
    // The hook replaces exit(), so axExit returns to its caller only when one is set.
    if (exit_hook != nullptr) return exit_hook(status);
    exit(status);
}

int axSetExitFunc(AxExitFunc hook)
{
    exit_hook = hook;
    return 1;
}

int axCallExitCallbacks(void)
{
    runExitCallbacks();
    return 1;
}

void _axSetExitSetupWriter(AxExitSetupWriter writer) { setup_writer = writer; }
