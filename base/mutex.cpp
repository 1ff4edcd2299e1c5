/*
 * Builds re-entrant mutexes with an owner and a depth on top of std::mutex and a condition
 * variable. The inner lock is held only while these fields are read or changed; a thread that must
 * wait sleeps on the condition variable until the depth falls to 0. Named mutexes are shared
 * through a reference-counted list under its own lock, so each create of a name needs one destroy.
 */
#include "base/mutex.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <unistd.h>

#include "base/memory.h"

namespace {

// lock guards owner and depth. Named mutexes also sit in the registry.
struct Mutex {
    std::mutex lock;
    std::condition_variable released;
    // Kernel thread id of the owner; 0 means free, as no thread has that id.
    pid_t owner = 0;
    int depth = 0;
    char *name = nullptr;
    int references = 1;
    Mutex *next = nullptr;
};

// The named mutexes of the process; guarded by registry_lock.
constinit std::mutex registry_lock;
Mutex *named_mutexes = nullptr;

thread_local pid_t current_thread = 0;

pid_t self()
{
    if (current_thread == 0) current_thread = gettid();
    return current_thread;
}

Mutex *mutexOf(void *handle) { return static_cast<Mutex *>(handle); }

Mutex *findNamed(const char *name)
{
    for (Mutex *m = named_mutexes; m != nullptr; m = m->next) {
        if (strcmp(m->name, name) == 0) return m;
    }
    return nullptr;
}

void *createNamed(const char *name)
{
    // Held across both the search and the insertion, so two threads asking for one new name cannot
    // each add a mutex.
    std::lock_guard<std::mutex> hold(registry_lock);
    Mutex *mutex = findNamed(name);
    if (mutex != nullptr) {
        mutex->references++;
    } else if ((mutex = new (std::nothrow) Mutex) != nullptr) {
        mutex->name = xaxStrClone(name);
        if (mutex->name == nullptr) {
            delete mutex;
            mutex = nullptr;
        } else {
            mutex->next = named_mutexes;
            named_mutexes = mutex;
        }
    }
    return mutex;
}

void destroyNamed(Mutex *mutex)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> hold(registry_lock);
        // Counting down and unlinking form one step under the registry lock. Once the mutex is off
        // the list findNamed cannot return it, so it can be deleted after the lock is released.
        last = --mutex->references == 0;
        if (last) {
            Mutex **link = &named_mutexes;
            while (*link != mutex) link = &(*link)->next;
            *link = mutex->next;
        }
    }
    if (last) {
        axFree(mutex->name);
        delete mutex;
    }
}

} // namespace

void *axCreateMutex(const char *name)
{
    if (name != nullptr && name[0] != '\0') return createNamed(name);
    return new (std::nothrow) Mutex;
}

void axDestroyMutex(void *handle)
{
    Mutex *mutex = mutexOf(handle);
    if (mutex == nullptr) return;
    if (mutex->name != nullptr) {
        destroyNamed(mutex);
    } else {
        delete mutex;
    }
}

int axLockMutex(void *handle)
{
    Mutex *mutex = mutexOf(handle);
    if (mutex == nullptr) return 0;
    std::unique_lock<std::mutex> hold(mutex->lock);
    // The owner skips the wait, which would otherwise never end, and only raises the depth.
    if (mutex->owner != self()) {
        mutex->released.wait(hold, [&] { return mutex->owner == 0; });
        mutex->owner = self();
    }
    mutex->depth++;
    return 1;
}

int axUnlockMutex(void *handle)
{
    Mutex *mutex = mutexOf(handle);
    if (mutex == nullptr) return 0;
    std::lock_guard<std::mutex> hold(mutex->lock);
    if (mutex->owner != self()) return 0;
    if (--mutex->depth == 0) {
        mutex->owner = 0;
        // Threads in axTryLockMutex wait on the same condition without taking the mutex. Waking a
        // single thread could pick one of those and leave a thread in axLockMutex asleep.
        mutex->released.notify_all();
    }
    return 1;
}

int axTryLockMutex(void *handle)
{
    Mutex *mutex = mutexOf(handle);
    if (mutex == nullptr) return 0;
    std::unique_lock<std::mutex> hold(mutex->lock);
    mutex->released.wait(hold, [&] { return mutex->owner == 0 || mutex->owner == self(); });
    return 1;
}
