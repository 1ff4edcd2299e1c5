#include "app/wave/engine_state.h"

#include <cstring>

#include "app/wave/wave_rec.h"

namespace {

constexpr void copyText(char *target, const char *text)
{
    while ((*target++ = *text++) != '\0') {
    }
}

constexpr OvWaveStateRec initialWaveState()
{
    OvWaveStateRec state{};
    state.point_limit = 16384;
    state.progress_step = 262144;
    state.process_buffer_length = 8192;
    state.play_read_length = 4096;
    state.buffer_length = 8192;
    state.undo_limit = 32768;
    state.play_by_device = 1;
    state.play_file_wav = 1;
    state.use_thread = 1;
    state.normalize_spectrum_max = 1;
    state.load_default_label = 1;
    state.audio_buffer_size = 1024;
    copyText(state.default_label_suffix, ".txt");
    state.sfc_buffer_length = 32768;
    state.cutoff = 0.95;
    state.sidelobe = 80.0;
    state.transition = 0.05;
    state.tolerance = 2.5;
    state.sfc_gain = 1.0;
    state.cqt_bins_per_octave = 48;
    state.cqt_min_freq = 27.5;
    state.cqt_min_freq_based_on_musical_note = 1;
    state.cqt_block_margin_factor = 1.0;
    state.cqt_block_transition_factor = 8.0;
    return state;
}

constexpr OvWaveStateRec kInitialWaveState = initialWaveState();

// The named graphics' mutex, registered by the GUI thread that makes and
// frees them; read by whoever locks the graphics. No lock of its own.
void *graphics_mutex = nullptr;

OvWaveCoreRec *coreOf(OvWaveRec *wave) { return wave != nullptr ? wave->core : nullptr; }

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

template <typename Func> int setSlot(OvWaveStateRec *state, Func OvWaveStateRec::*slot, Func func)
{
    if (state == nullptr) return 0;
    state->*slot = func;
    return 1;
}

} // namespace

constinit OvWaveStateRec ovWaveState = kInitialWaveState;

void ovInitWaveStateRec(OvWaveStateRec *state)
{
    if (state != nullptr) memcpy(state, &kInitialWaveState, sizeof(OvWaveStateRec));
}

AxThread *ovCreateProcessThread(int priority, AxThreadFunc start, void *arg)
{
    return axCreateThread(0, priority, start, arg);
}

int ovLockMutex(OvWaveRec *wave) { return lockOf(wave, axLockMutex); }
int ovUnlockMutex(OvWaveRec *wave) { return lockOf(wave, axUnlockMutex); }
int ovWaitMutex(OvWaveRec *wave) { return lockOf(wave, axTryLockMutex); }

int ovSetEvent(OvWaveRec *wave) { return answerEventOf(wave, axSetEvent); }
int ovResetEvent(OvWaveRec *wave) { return answerEventOf(wave, axResetEvent); }
int ovWaitEvent(OvWaveRec *wave) { return answerEventOf(wave, axWaitEvent); }

int ovSetThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axSetEvent); }
int ovResetThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axResetEvent); }
int ovWaitThreadStartEvent(OvWaveRec *wave) { return startEventOf(wave, axWaitEvent); }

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
