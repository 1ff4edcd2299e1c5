#pragma once
// Threads, process helpers and the wait that keeps a GUI's messages flowing.
// Events, mutexes and the command thread have headers of their own, included
// here for callers that use the whole set.

#include <cstdint>

#include "base/event.h"
#include "base/mutex.h"

// System thread priorities (the nice value is changed by a matching step,
// best effort: raising it needs privileges).
#define AX_THREAD_PRIORITY_IDLE (-15)
#define AX_THREAD_PRIORITY_LOWEST (-2)
#define AX_THREAD_PRIORITY_BELOW_NORMAL (-1)
#define AX_THREAD_PRIORITY_NORMAL 0
#define AX_THREAD_PRIORITY_ABOVE_NORMAL 1
#define AX_THREAD_PRIORITY_HIGHEST 2
#define AX_THREAD_PRIORITY_TIME_CRITICAL 15

typedef unsigned (*AxThreadFunc)(void *arg);

// The handle is private to the thread code; the id is the kernel's thread id.
struct AxThread {
    void *handle;
    uint32_t id;
};

AxThread *axCreateThread(int stack_size, int priority, AxThreadFunc start, void *arg);
// Releases the record; a running thread goes on running.
void axDestroyThread(AxThread *thread);
uint32_t axGetThreadId(AxThread *thread);
uint32_t axGetCurrentThreadId(void);
int axEqThreadId(uint32_t id1, uint32_t id2);
[[noreturn]] void axExitThread(int code);

// Waits for the thread's end and returns its exit code (-2 for NULL). While
// waiting it calls the message pump the GUI layer registered, if any.
int waitThreadWin(AxThread *thread);
typedef void (*AxThreadWaitPump)(void);
void axSetThreadWaitPump(AxThreadWaitPump pump);

int axThreadStateQuery(void);
int axThreadStateUnset(void);
int axThreadStubQuery(void);
int axThreadStubSet(void *stub);
int axLoopHook(int value);

void axSleep(int milliseconds);
void axSleepSeconds(int seconds);
int axGetPid(void);
