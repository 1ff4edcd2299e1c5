#pragma once
// Internal to the native layer: the message queue of the GUI thread.

#include <cstdint>

#include "native/message/message.h"

// Appends an input message (mouse, key) on the GUI thread.
void nativeQueueInput(const MSG &msg);
// Milliseconds of the back end's clock.
uint64_t nativeNow(void);
// True when a message of any kind is ready (posted, input, quit, paint or
// a due timer).
bool nativeQueueHasMessage(void);

// Timers.
int64_t nativeTimerMillisecondsToNext(void); // -1: no timer
bool nativeTimerFetch(MSG *msg, HWND filter, UINT first, UINT last, bool remove);
bool nativeTimerProcExists(HWND hwnd, UINT_PTR id, TIMERPROC proc);
void nativeTimerForgetWindow(HWND hwnd);
void nativeTimerReset(void);

// Modal loops.
HWND nativeModalOwner(void);
// A modal loop whose filter sees each message first and takes it by
// returning true (the menu loop takes all input).
typedef bool (*NativeModalFilter)(MSG *msg, void *data);
int nativeRunModalLoopFiltered(HWND owner, const int *done, NativeModalFilter filter, void *data);

// Inside a loop that is not the layer's (a GTK dialog's own): dispatches
// at most `most` of the messages that wait (posted ones, paints, due
// timers), as a modal loop of the layer would, so that a worker waiting
// for the GUI thread is answered. A WM_QUIT is put back for the layer's
// own loop. Returns how many it dispatched.
int nativeServeQueue(int most);

// Hands the ends asked for from outside that came to the hook (GUI thread).
void nativeEndSignalDeliver(void);

// Remembers the calling thread as the GUI thread of the queue.
void nativeMessageInitThread(void);

// Drops queued messages and the quit request (test resets).
void nativeQueueReset(void);
