// The edit entry. Each threaded operation gets a request of its own, owned
// by its thread, and a reference to the document's core, so that the
// thread never reads a request or a core that someone else changed or
// freed; an operation asked for while another runs is refused before
// anything of the running one is touched.

#include "app/wave/edit_entry.h"

#include <cstring>

#include "app/wave/edit_step.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/wave_core.h"
#include "app/wave/wave_rec.h"
#include "base/debug.h"
#include "base/event.h"
#include "base/memory.h"
#include "base/mutex.h"
#include "base/path.h"
#include "vector/derived.h"
#include "vector/vector.h"

namespace {

struct EditJob {
    OvEditRequestRec request;
    OvWaveCoreRec *core;
    // A filtering's own copy of the caller's filter, which the caller may
    // free as soon as the edit has been handed to the thread.
    DVector *filter;
};

void *windowOf(OvWaveRec *wave) { return wave->core != nullptr ? wave->core->owner_window : nullptr; }

void replaceText(char **slot, const char *text)
{
    char *copy = text != nullptr ? xaxStrClone(text) : nullptr;
    axFree(*slot);
    *slot = copy;
}

void freePendingNames(OvWaveRec *wave)
{
    replaceText(&wave->new_filename, nullptr);
    replaceText(&wave->new_plugin_name, nullptr);
    replaceText(&wave->new_file_type, nullptr);
}

void releaseClaim(OvWaveCoreRec *core)
{
    axLockMutex(core->wave_mutex);
    core->claim_flag = 0;
    axUnlockMutex(core->wave_mutex);
}

// The run of an edit that this operation has claimed, with the final
// reports.
OvWaveRec *runClaimed(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                      int64_t length, void *second, int in_thread, double value1, double value2,
                      double value3)
{
    OvWaveRec *result = ovEditWaveStepClaimed(wave, edit_type, text, value, offset, length, second, in_thread,
                                              value1, value2, value3);
    for (;;) {
        // A failed step keeps the document claimed, so a new name chosen in
        // its error report restarts the same operation.
        ovLockMutex(wave);
        bool restart = result == nullptr && wave->core->restart_flag == 1;
        if (restart) {
            wave->core->process_flag = 1;
            wave->core->process_finished = 0;
            wave->core->restart_flag = 0;
            wave->core->process_result = 1;
            wave->core->process_errno = 0;
        }
        ovUnlockMutex(wave);
        if (!restart) break;
        result = ovEditWaveStepClaimed(wave, edit_type, text, value, offset, length, second, in_thread,
                                       value1, value2, value3);
    }
    // What the final reports need is read while the document is claimed.
    // The busy flag goes down before them (their bodies see the document
    // idle and may start the next operation); the claim stays until the
    // report that hands a result over has been answered, so the window
    // cannot free the document and its new version before it has them,
    // except from that report's own body. A reference of this run keeps
    // the core for the claim's release.
    ovLockMutex(wave);
    OvWaveStateRec *state = wave->wave_state;
    OvWaveCoreRec *core = wave->core;
    core->ref_count++;
    void *window = windowOf(wave);
    const int flag = core->process_flag;
    const int finished = core->process_finished;
    // A failure reports its own error, but the start it reported needs its
    // end as well: the window greys its commands from the start to the end.
    const bool started = core->start_reported == 1;
    const int process_result = core->process_result;
    const bool hand_over =
        state != nullptr && finished == 0 && flag == 1 && state->edit_finish_func != nullptr;
    // The reports' functions too: after the claim goes, the engine's state
    // is not read again.
    const OvEditFinishFunc finish_report = state != nullptr ? state->edit_finish_func : nullptr;
    const OvEditFunc edit_report = state != nullptr ? state->edit_func : nullptr;
    const OvErrorFunc error_report = state != nullptr ? state->error_func : nullptr;
    // The window that the save is handed to takes its format; without one
    // the document takes it before it is seen idle.
    if (!hand_over || window == nullptr) ovTakeSavedFormat(wave);
    freePendingNames(wave);
    core->process_flag = 0;
    core->process_finished = 1;
    ovUnlockMutex(wave);

    if (state != nullptr && ovIsGenerateEdit(edit_type) && result == nullptr) {
        // Nothing to hand over: the report's body closes the window.
        releaseClaim(core);
        int code = process_result == 1 ? OV_ERROR_GENERATE_STOPPED : OV_ERROR_GENERATE_FAILED;
        if (error_report != nullptr) error_report(wave, in_thread, code, edit_type, window);
    } else if (state != nullptr && (finished == 0 || started)) {
        if (hand_over) finish_report(wave, result, in_thread, edit_type, window);
        // The window may go from here on; the last report checks that it
        // still takes reports.
        releaseClaim(core);
        if (edit_report != nullptr) edit_report(wave, in_thread, OV_PROCESS_FINISHED, edit_type, window);
    } else {
        releaseClaim(core);
    }
    ovDropCoreReference(core);
    return result;
}

void fillRequest(OvEditRequestRec *request, OvWaveRec *wave, int edit_type, const char *text, int value,
                 int64_t offset, int64_t length, void *second, double value1, double value2, double value3)
{
    *request = OvEditRequestRec{};
    request->process_wave = wave;
    request->edit_type = edit_type;
    if (text != nullptr) axStrCopy(request->text, sizeof request->text, text);
    request->value = value;
    request->offset = offset;
    request->length = length;
    request->value1 = value1;
    request->value2 = value2;
    request->value3 = value3;
    request->second_wave = static_cast<OvWaveRec *>(second);
}

OvWaveRec *entry(OvWaveRec *wave, int edit_type, int value, int64_t offset, int64_t length, void *second,
                 double value1)
{
    return editWave(wave, edit_type, value, offset, length, second, nullptr, nullptr, value1, 0.0, 0.0,
                    nullptr, nullptr, 1, nullptr);
}

} // namespace

OvWaveRec *editWave(OvWaveRec *wave, int edit_type, int value, int64_t offset, int64_t length, void *second,
                    const char *new_filename, const char *plugin_name, double value1, double value2,
                    double value3, const char *file_type, const char *text, int use_thread, int *running)
{
    if (running != nullptr) *running = 0;
    if (wave == nullptr || wave->core == nullptr) return nullptr;
    if (!ovIsKnownEditType(edit_type)) {
        axDebug(10, "editWave", "refused: unknown edit type %d\n", edit_type);
        return nullptr;
    }
    if (!ovClaimProcess(wave)) {
        axDebug(10, "editWave", "refused: another operation runs\n");
        return nullptr;
    }
    OvWaveCoreRec *core = wave->core;
    ovLockMutex(wave);
    replaceText(&wave->new_filename, new_filename);
    replaceText(&wave->new_plugin_name, plugin_name);
    replaceText(&wave->new_file_type, file_type);
    ovUnlockMutex(wave);

    OvWaveStateRec *state = wave->wave_state;
    const bool threaded = use_thread == 1 && state != nullptr && state->thread_safe == 1 &&
                          state->use_thread == 1 && state->edit_finish_func != nullptr &&
                          edit_type != OV_EDIT_EXTRACT;
    if (threaded) {
        auto *job = static_cast<EditJob *>(xaxMalloc(static_cast<int>(sizeof(EditJob))));
        if (job != nullptr) {
            job->filter = edit_type == OV_EDIT_FILTERING && second != nullptr
                              ? xdvclone(static_cast<DVector *>(second))
                              : nullptr;
            void *job_second = job->filter != nullptr ? static_cast<void *>(job->filter) : second;
            fillRequest(&job->request, wave, edit_type, text, value, offset, length, job_second, value1,
                        value2, value3);
            job->core = core;
            ovRetireWorker(wave, &OvWaveCoreRec::edit_thread, &OvWaveCoreRec::edit_thread_busy);
            ovLockMutex(wave);
            core->request = job->request;
            ovUnlockMutex(wave);
            ovResetThreadStartEvent(wave);
            if (ovStartWorker(wave, &OvWaveCoreRec::edit_thread, AX_THREAD_PRIORITY_BELOW_NORMAL,
                              editWaveThread, job, true) != nullptr) {
                if (running != nullptr) *running = 1;
                return nullptr;
            }
            ovSetThreadStartEvent(wave);
            xdvfree(job->filter);
            axFree(job);
        }
    }
    char copy[OV_EDIT_REQUEST_TEXT_SIZE] = "";
    if (text != nullptr) axStrCopy(copy, sizeof copy, text);
    return runClaimed(wave, edit_type, copy, value, offset, length, second, 0, value1, value2, value3);
}

OvWaveRec *editWaveMain(OvWaveRec *wave, int edit_type, const char *text, int value, int64_t offset,
                        int64_t length, void *second, int in_thread, double value1, double value2,
                        double value3)
{
    if (wave == nullptr || !ovIsKnownEditType(edit_type) || !ovClaimProcess(wave)) return nullptr;
    return runClaimed(wave, edit_type, text, value, offset, length, second, in_thread, value1, value2,
                      value3);
}

unsigned editWaveThread(void *request)
{
    auto *job = static_cast<EditJob *>(request);
    if (job == nullptr) return 1;
    OvWaveCoreRec *core = job->core;
    const OvEditRequestRec &r = job->request;
    axLockMutex(core->wave_mutex);
    core->edit_thread_busy = 1;
    axUnlockMutex(core->wave_mutex);
    axSetEvent(core->start_event);
    OvWaveRec *result = runClaimed(r.process_wave, r.edit_type, r.text, r.value, r.offset, r.length,
                                   r.second_wave, 1, r.value1, r.value2, r.value3);
    // The wave may be gone now (the GUI may free it in its callbacks); only
    // the core, kept by this thread's reference, is touched.
    axLockMutex(core->wave_mutex);
    core->edit_thread_busy = 0;
    axUnlockMutex(core->wave_mutex);
    xdvfree(job->filter);
    axFree(job);
    ovDropCoreReference(core);
    return result != nullptr ? 0 : 1;
}

int ovProcessStop(OvWaveRec *wave)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    int stopped = 0;
    if (wave->core->process_finished == 0 && wave->core->process_flag == 1) {
        wave->core->process_flag = 0;
        stopped = 1;
    }
    ovUnlockMutex(wave);
    return stopped;
}

int ovStopProcess(OvWaveRec *wave) { return wave != nullptr ? ovProcessStop(wave) : 0; }

int ovSetWaveWindow(OvWaveRec *wave, void *window)
{
    if (wave == nullptr || wave->core == nullptr) return 0;
    ovLockMutex(wave);
    wave->core->owner_window = window;
    ovUnlockMutex(wave);
    return 1;
}

OvWaveRec *ovEditWaveRegion(OvWaveRec *wave, int edit_type, int64_t offset, int64_t length, void *second,
                            double value1)
{
    return entry(wave, edit_type, 0, offset, length, second, value1);
}

OvWaveRec *ovExtractWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_EXTRACT, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovCropWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_CROP, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovCopyWaveVersion(OvWaveRec *wave) { return entry(wave, OV_EDIT_COPY_ALL, 0, 0, 0, nullptr, 0.0); }
OvWaveRec *ovDeleteWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_DELETE, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovEraseWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_ERASE, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovAmplifyWave(OvWaveRec *wave, int64_t offset, int64_t length, double factor)
{
    return entry(wave, OV_EDIT_AMPLIFY, 0, offset, length, nullptr, factor);
}
OvWaveRec *ovFadeInWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_FADE_IN, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovFadeOutWave(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_FADE_OUT, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovSwapWaveChannel(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_SWAP_CHANNEL, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovConvertWaveBit(OvWaveRec *wave, int bits)
{
    return entry(wave, OV_EDIT_BIT_CONV, bits, 0, 0, nullptr, 0.0);
}
OvWaveRec *ovConvertWaveSampFreq(OvWaveRec *wave, double rate)
{
    return entry(wave, OV_EDIT_SAMP_FREQ_CONV, 0, 0, 0, nullptr, rate);
}
OvWaveRec *ovFilterWave(OvWaveRec *wave, void *filter)
{
    return entry(wave, OV_EDIT_FILTERING, 0, 0, 0, filter, 1.0);
}
OvWaveRec *ovMonauralizeWave(OvWaveRec *wave)
{
    return entry(wave, OV_EDIT_MONAURALIZE, 0, 0, 0, nullptr, 0.0);
}
OvWaveRec *ovSetWaveValue(OvWaveRec *wave, int channel, int64_t position, double value)
{
    return entry(wave, OV_EDIT_CHANGE_VALUE, 0, position, channel, nullptr, value);
}
OvWaveRec *ovPasteWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel)
{
    return entry(wave, OV_EDIT_PASTE, 0, offset, channel, source, 0.0);
}
OvWaveRec *ovMixWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel)
{
    return entry(wave, OV_EDIT_MIX, 0, offset, channel, source, 0.0);
}
OvWaveRec *ovInsertWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int channel)
{
    return entry(wave, OV_EDIT_INSERT, 0, offset, channel, source, 0.0);
}
OvWaveRec *ovReplaceWave(OvWaveRec *wave, OvWaveRec *source, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_REPLACE, 0, offset, length, source, 0.0);
}
OvWaveRec *ovInsertPause(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_INSERT_PAUSE, 0, offset, length, nullptr, 0.0);
}
OvWaveRec *ovRecordWaveRegion(OvWaveRec *wave, int64_t offset, int64_t length)
{
    return entry(wave, OV_EDIT_RECORD, 0, offset, length, nullptr, 0.0);
}

OvWaveRec *ovExtractWaveFile(OvWaveRec *wave, int64_t offset, int64_t length, const char *filename,
                             const char *plugin_name, const char *file_type, const char *text)
{
    return editWave(wave, OV_EDIT_EXTRACT, 0, offset, length, nullptr, filename, plugin_name, 0.0, 0.0, 0.0,
                    file_type, text, 0, nullptr);
}

int ovWriteWave(const char *filename, const char *plugin_name, const char *file_type, OvWaveRec *wave,
                int use_thread)
{
    int running = 0;
    OvWaveRec *result = editWave(wave, OV_EDIT_WRITE, 0, 0, 0, nullptr, filename, plugin_name, 1.0, 0.0, 0.0,
                                 file_type, nullptr, use_thread, &running);
    return running == 1 || result != nullptr ? 1 : 0;
}

int ovGenerateWaveform(const char *filename, const char *plugin_name, const char *file_type, OvWaveRec *wave,
                       int edit_type, int64_t offset, int64_t length, double value1, double value2,
                       double value3)
{
    if (!ovIsGenerateEdit(edit_type)) return 0;
    int running = 0;
    OvWaveRec *result = editWave(wave, edit_type, 0, offset, length, nullptr, filename, plugin_name, value1,
                                 value2, value3, file_type, nullptr, 1, &running);
    return running == 1 || result != nullptr ? 1 : 0;
}

OvWaveRec *ovCutWave(OvWaveRec *wave, int64_t offset, int64_t length, OvClipboardCopyFunc copy, void *data)
{
    if (wave == nullptr || copy == nullptr) return nullptr;
    if (copy(wave, offset, length, data) != 1) {
        OvWaveStateRec *state = wave->wave_state;
        if (state != nullptr && state->error_func != nullptr) {
            state->error_func(wave, 0, OV_ERROR_CLIPBOARD, OV_EDIT_DELETE, windowOf(wave));
        }
        return nullptr;
    }
    return ovDeleteWave(wave, offset, length);
}
