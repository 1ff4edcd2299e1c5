#include "base/exit.h"

#include <cstdlib>

#include "base/debug.h"
#include "base/memory.h"
#include "base/setup.h"

namespace {

// Registered from the GUI thread or during start-up; no lock.
struct ExitCallbackList {
    int count;
    int capacity;
    AxExitCallback *callbacks;
    void **data;
};

ExitCallbackList *exit_list = nullptr;
AxExitFunc exit_hook = nullptr;
AxExitSetupWriter setup_writer = nullptr;

const int kExitListGrowth = 16;

bool growList(ExitCallbackList *list)
{
    int capacity = list->capacity + kExitListGrowth;
    auto *callbacks = static_cast<AxExitCallback *>(
        xaxRealloc(list->callbacks, capacity * (int)sizeof(AxExitCallback)));
    if (callbacks == nullptr) return false;
    list->callbacks = callbacks;
    auto *data = static_cast<void **>(xaxRealloc(list->data, capacity * (int)sizeof(void *)));
    if (data == nullptr) return false;
    list->data = data;
    list->capacity = capacity;
    return true;
}

// Runs the callbacks most recent first and discards the list. A callback
// may register more; those land above the current index and are skipped.
void runExitCallbacks()
{
    ExitCallbackList *list = exit_list;
    if (list == nullptr) return;
    for (int i = list->count - 1; i >= 0; i--) {
        if (list->callbacks[i] != nullptr) list->callbacks[i](list->data[i]);
        list = exit_list;
    }
    exit_list = nullptr;
    axFree(list->callbacks);
    axFree(list->data);
    axFree(list);
}

} // namespace

int axAddExitCallback(AxExitCallback callback, void *data)
{
    if (callback == nullptr) return 0;
    if (exit_list == nullptr) {
        exit_list = static_cast<ExitCallbackList *>(xaxMalloc(sizeof(ExitCallbackList)));
        if (exit_list == nullptr) return 0;
        *exit_list = ExitCallbackList{0, 0, nullptr, nullptr};
    }
    ExitCallbackList *list = exit_list;
    axDebug(20, "axAddExitCallback", "index = %d, num_callback = %d\n", list->count, list->capacity);
    if (list->count + 1 >= list->capacity && !growList(list)) return 0;
    list->callbacks[list->count] = callback;
    list->data[list->count] = data;
    list->count++;
    axDebug(20, "axAddExitCallback", "done: index = %d, num_callback = %d\n", list->count, list->capacity);
    return 1;
}

int axRemoveExitCallback(AxExitCallback callback, const void *data)
{
    if (callback == nullptr || exit_list == nullptr) return 0;
    for (int i = 0; i < exit_list->count; i++) {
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
    if (status == 0 && setup_writer != nullptr) setup_writer();
    axSetSetup(nullptr);
    runExitCallbacks();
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

void _axSetExitSetupWriter(AxExitSetupWriter writer)
{
    setup_writer = writer;
}
