/*
 * Passes lock and event requests for a document on to the base library and stores the GUI's
 * callbacks in the state record. The per-document calls share small helpers that find the core,
 * check the handle and run the operation given as a function pointer. The graphics lock instead
 * uses one pointer shared by the whole program.
 */
#include "app/wave/engine_state.h"

#include "app/wave/wave_rec.h"

namespace {

// The named graphics' mutex, registered by the GUI thread that makes and
// frees them; read by whoever locks the graphics. No lock of its own.
void *graphics_mutex = nullptr;

OvWaveCoreRec *coreOf(OvWaveRec *wave) { return wave != nullptr ? wave->core : nullptr; }

// A 0 from here can mean that there was no mutex to lock, so a caller that ignores the result may
// go on without holding anything.
int lockOf(OvWaveRec *wave, int (*operation)(void *))
{
    OvWaveCoreRec *core = coreOf(wave);
    if (core == nullptr || core->wave_mutex == nullptr) return 0;
    return operation(core->wave_mutex);
}

int answerEventOf(OvWaveRec *wave, int (*operation)(void *))
{
    OvWaveCoreRec *core = coreOf(wave);
    if (core == nullptr || core->answer_event == nullptr) return 0;
    return operation(core->answer_event);
}

int startEventOf(OvWaveRec *wave, int (*operation)(void *))
{
    OvWaveCoreRec *core = coreOf(wave);
    if (core == nullptr || core->start_event == nullptr) return 0;
    return operation(core->start_event);
}

// Func is deduced from both the slot and the callback, so a callback of the wrong type does not
// compile. A null func is stored like any other, which clears the slot, and still gives 1.
template <typename Func> int setSlot(OvWaveStateRec *state, Func OvWaveStateRec::*slot, Func func)
{
    if (state == nullptr) return 0;
    state->*slot = func;
    return 1;
}

} // namespace

AxThread *ovCreateProcessThread(int priority, AxThreadFunc start, void *arg)
{
    return axCreateThread(0, priority, start, arg);
}

int ovLockMutex(OvWaveRec *wave) { return lockOf(wave, axLockMutex); }
int ovUnlockMutex(OvWaveRec *wave) { return lockOf(wave, axUnlockMutex); }
// Uses the try-lock operation despite its name, so check the result before relying on the mutex
// being held.
int ovWaitMutex(OvWaveRec *wave) { return lockOf(wave, axTryLockMutex); }

int ovSetEvent(OvWaveRec *wave) { return answerEventOf(wave, axSetEvent); }
int ovResetEvent(OvWaveRec *wave) { return answerEventOf(wave, axResetEvent); }
int ovWaitEvent(OvWaveRec *wave) { return answerEventOf(wave, axWaitEvent); }

int ovSetThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axSetEvent); }
int ovResetThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axResetEvent); }
int ovWaitThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axWaitEvent); }

// Only the pointer is kept. Locking and unlocking each read it afresh, so changing it between the
// two would unlock a different mutex from the one locked.
void ovSetGraphicsMutex(void *mutex) { graphics_mutex = mutex; }
int ovLockGraphics(void) { return axLockMutex(graphics_mutex); }
int ovUnlockGraphics(void) { return axUnlockMutex(graphics_mutex); }

int ovSetErrorFunc(OvWaveStateRec *state, OvErrorFunc func)
{
    return setSlot(state, &OvWaveStateRec::error_func, func);
}

int ovSetOptionFunc(OvWaveStateRec *state, OvOptionFunc func)
{
    return setSlot(state, &OvWaveStateRec::option_func, func);
}

int ovSetPlayFunc(OvWaveStateRec *state, OvPlayFunc func)
{
    return setSlot(state, &OvWaveStateRec::play_func, func);
}

int ovSetReadFunc(OvWaveStateRec *state, OvReadFunc func)
{
    return setSlot(state, &OvWaveStateRec::read_func, func);
}

int ovSetEditFunc(OvWaveStateRec *state, OvEditFunc func)
{
    return setSlot(state, &OvWaveStateRec::edit_func, func);
}

int ovSetEditFinishFunc(OvWaveStateRec *state, OvEditFinishFunc func)
{
    return setSlot(state, &OvWaveStateRec::edit_finish_func, func);
}

int ovSetThreadWaitFunc(OvWaveStateRec *state, OvThreadWaitFunc func)
{
    return setSlot(state, &OvWaveStateRec::thread_wait_func, func);
}
