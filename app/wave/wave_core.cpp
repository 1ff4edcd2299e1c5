/*
 * Makes and frees the core that the versions of a document share, and starts and retires its
 * worker threads. Versions, workers and a running ovStartWorker each hold a reference, counted
 * under wave_mutex, and the holder that brings the count to zero releases the core. ovStartWorker
 * overwrites the thread slot, so an earlier worker has to be taken out with ovRetireWorker first.
 */
#include "app/wave/wave_core.h"

#include "app/wave/data_type.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_rec.h"
#include "base/debug.h"
#include "base/event.h"
#include "base/memory.h"
#include "base/mutex.h"

namespace {

bool isCallingThread(AxThread *thread)
{
    return axEqThreadId(axGetThreadId(thread), axGetCurrentThreadId()) != 0;
}

// The worker may be inside its work whatever its busy flag says, so it is
// always joined before the core goes; a thread cannot join itself, and
// then only its record is released.
void finishWorker(AxThread **slot, OvWaveCoreRec *core, OvWaveRec *wave)
{
    AxThread *thread = *slot;
    if (thread == nullptr) return;
    if (!isCallingThread(thread)) {
        // ovDropCoreReference releases without a wave; the callback is then skipped and the plain
        // wait below does the join.
        OvWaveStateRec *state = wave != nullptr ? wave->wave_state : nullptr;
        if (state != nullptr && state->thread_wait_func != nullptr) {
            state->thread_wait_func(wave, thread, core->owner_window);
        }
        // Returns at once when the callback has already joined it.
        waitThreadWin(thread);
    }
    axDestroyThread(thread);
    *slot = nullptr;
}

} // namespace

OvWaveCoreRec *xovNewWaveCore(const char *plugin_name, const char *path, const char *file_type, int orig_flag)
{
    auto *core = static_cast<OvWaveCoreRec *>(xaxMalloc(static_cast<int>(sizeof(OvWaveCoreRec))));
    if (core == nullptr) return nullptr;
    *core = OvWaveCoreRec{};
    core->orig_file_type = xaxStrClone(file_type != nullptr && file_type[0] != '\0' ? file_type : "None");
    if (orig_flag == 1) {
        core->orig_plugin_name = xaxStrClone(plugin_name);
        core->orig_filename = xaxStrClone(path);
    }
    // A core that has run nothing yet reads as finished, with result 1.
    core->process_finished = 1;
    core->process_result = 1;
    core->data_type = OV_DATA_TYPE_SOUND;
    // The table is read-only; nothing writes through the core's pointer.
    core->data_type_rec = const_cast<OvDataTypeRec *>(ovFindDataType(OV_DATA_TYPE_SOUND));
    core->wave_mutex = axCreateMutex(nullptr);
    core->file_mutex = axCreateMutex(nullptr);
    core->answer_event = axCreateEvent(1, 1);
    core->start_event = axCreateEvent(1, 1);
    // This reference belongs to the version the core is made for; versions that share it later add
    // their own.
    core->ref_count = 1;
    return core;
}

void ovReleaseWaveCore(OvWaveCoreRec *core, OvWaveRec *wave)
{
    if (core == nullptr) return;
    core->request.process_wave = nullptr;
    // Both workers are dealt with before anything is freed, since they may use the mutexes, events
    // and texts until they end.
    finishWorker(&core->edit_thread, core, wave);
    finishWorker(&core->play_thread, core, wave);
    axDestroyMutex(core->wave_mutex);
    axDestroyMutex(core->file_mutex);
    axDestroyEvent(core->answer_event);
    axDestroyEvent(core->start_event);
    axFree(core->orig_plugin_name);
    axFree(core->orig_filename);
    axFree(core->orig_file_type);
    axFree(core->changed_path);
    axFree(core->failed_device);
    axFree(core);
    axDebug(80, "ovReleaseWaveCore", "core freed\n");
}

void ovDropCoreReference(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    // The count is kept in a local: after the unlock another holder may free the core, so it must
    // not be read again.
    int left = --core->ref_count;
    axUnlockMutex(core->wave_mutex);
    // Runs after the unlock because the release destroys this very mutex.
    if (left < 1) ovReleaseWaveCore(core, nullptr);
}

AxThread *ovStartWorker(OvWaveRec *wave, AxThread *OvWaveCoreRec::*thread_slot, int priority,
                        AxThreadFunc body, void *job, bool wait_for_start)
{
    OvWaveCoreRec *core = wave->core;
    ovLockMutex(wave);
    // Both are added before the thread exists, as it may end at once. With one version the count
    // goes from 1 to 3, and back to 1 when the worker and this call have dropped theirs.
    core->ref_count += 2; // the worker's, and this call's
    ovUnlockMutex(wave);
    AxThread *thread = ovCreateProcessThread(priority, body, job);
    // Locked through the core, because the wave may already be freed by now.
    axLockMutex(core->wave_mutex);
    if (thread != nullptr) {
        core->*thread_slot = thread;
    } else {
        core->ref_count--;
    }
    axUnlockMutex(core->wave_mutex);
    // Waits outside the mutex, so the worker can take it, and only for a thread that started,
    // since no other would set the event.
    if (thread != nullptr && wait_for_start) axWaitEvent(core->start_event);
    // This can be the last reference, so the core must not be touched afterwards.
    ovDropCoreReference(core);
    return thread;
}

void ovRetireWorker(OvWaveRec *wave, AxThread *OvWaveCoreRec::*thread_slot, int OvWaveCoreRec::*busy_slot)
{
    OvWaveCoreRec *core = wave->core;
    ovLockMutex(wave);
    AxThread *thread = core->*thread_slot;
    int busy = core->*busy_slot;
    // The slot is emptied in the same lock that reads it and its busy flag; the wait follows
    // outside, where the worker can still take the mutex.
    core->*thread_slot = nullptr;
    ovUnlockMutex(wave);
    if (thread == nullptr) return;
    // Unlike finishWorker, this does not wait for a worker that is still busy; only its thread
    // record is released.
    if (busy == 0 && !isCallingThread(thread)) {
        OvWaveStateRec *state = wave->wave_state;
        if (state != nullptr && state->thread_wait_func != nullptr) {
            state->thread_wait_func(wave, thread, core->owner_window);
        }
        waitThreadWin(thread);
    }
    axDestroyThread(thread);
}
