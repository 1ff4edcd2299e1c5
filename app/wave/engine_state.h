#pragma once
// The engine state: the wave engine's global settings and buffer sizes, and
// the seven callbacks through which it reports to the GUI. The engine never
// dereferences the owner window it passes along; the GUI installs the
// callbacks at start-up.

#include <cstdint>

#include "base/thread.h"

struct AxOptions;
struct OvWaveRec;

// Progress positions besides sample points (0 and up).
#define OV_PROCESS_FINISHED (-1)
#define OV_PROCESS_ERROR (-2)
#define OV_PROCESS_STARTED (-3)
#define OV_PROCESS_FINAL_POSITION (-4)

// Edit type that travels with play positions.
#define OV_EDIT_TYPE_PLAY (-1)

// Engine error codes beyond the plug-in codes.
#define OV_ERROR_PLAY_TOO_LONG (-256)
#define OV_ERROR_LOOP_TOO_SHORT (-257)
#define OV_ERROR_SAMP_FREQ_CONV (-262)
#define OV_ERROR_SAMP_FREQ_CONV_FILTER (-263)
#define OV_ERROR_GENERATE_STOPPED (-265)
#define OV_ERROR_GENERATE_FAILED (-266)
#define OV_ERROR_AUDIO_DEVICE (-267)
// Not enough free space for what an edit or save would write.
#define OV_ERROR_NO_DISK_SPACE (-268)
// Writing, syncing, closing or renaming the output failed; the cause is the
// core's process_errno.
#define OV_ERROR_WRITE_FILE (-269)
// A copy to the clipboard failed, so the cut deleted nothing.
#define OV_ERROR_CLIPBOARD (-270)
// An analysis asked for an FFT longer than max_fft_length allows.
#define OV_ERROR_ANALYSIS_TOO_LONG (-271)
// A recording was asked for while the audio device plays a document.
#define OV_ERROR_AUDIO_BUSY (-272)

// Sizes of the engine state's texts (with terminator).
#define OV_STATE_NAME_SIZE 256
#define OV_STATE_TEXT_SIZE 8192

// in_thread is 1 when the engine calls from a worker thread, 0 in the GUI
// thread; window is the owner window kept in the document's core.
typedef int (*OvErrorFunc)(OvWaveRec *wave, int in_thread, int error, int edit_type, void *window);
typedef int (*OvOptionFunc)(OvWaveRec *wave, int in_thread, AxOptions *options, void *window);
typedef int (*OvPlayFunc)(OvWaveRec *wave, int in_thread, int64_t position, void *window);
typedef int (*OvEditFunc)(OvWaveRec *wave, int in_thread, int64_t position, int edit_type, void *window);
typedef int (*OvEditFinishFunc)(OvWaveRec *wave, OvWaveRec *new_wave, int in_thread, int edit_type,
                                void *window);
typedef int (*OvReadFunc)(OvWaveRec *wave, int in_thread, int64_t position, void *window);
typedef int (*OvThreadWaitFunc)(OvWaveRec *wave, AxThread *thread, void *window);

struct OvWaveStateRec {
    int point_limit;
    int progress_step;
    int process_buffer_length;
    int play_read_length;
    int buffer_length;
    int undo_limit;
    int thread_safe;
    int play_by_device;
    int play_file_wav;
    int use_thread;
    int linear_spectrum;
    int normalize_spectrum;
    int normalize_spectrum_max;
    int float_normalized;
    int load_default_label;
    int audio_buffer_size;
    char temp_dir[OV_STATE_NAME_SIZE];
    char audio_driver[OV_STATE_NAME_SIZE];
    char default_label_suffix[OV_STATE_TEXT_SIZE];
    char default_region_label_suffix[OV_STATE_TEXT_SIZE];
    int label_format;
    int region_label_format;
    int32_t sfc_buffer_length;
    double cutoff;
    double sidelobe;
    double transition;
    double tolerance;
    double sfc_gain;
    int32_t cqt_bins_per_octave;
    double cqt_min_freq;
    int cqt_min_freq_based_on_musical_note;
    int cqt_use_erb;
    double cqt_block_margin_factor;
    double cqt_block_transition_factor;
    OvErrorFunc error_func;
    OvOptionFunc option_func;
    OvPlayFunc play_func;
    OvEditFunc edit_func;
    OvEditFinishFunc edit_finish_func;
    OvReadFunc read_func;
    OvThreadWaitFunc thread_wait_func;
};

// The program's one engine state. Written in the GUI thread (start-up, the
// preference and conversion dialogs); worker threads only read it. No lock.
extern OvWaveStateRec ovWaveState;

// Puts the initial values (before any option is read) into a state.
void ovInitWaveStateRec(OvWaveStateRec *state);

// Worker threads: the default stack size; the thread record or NULL.
AxThread *ovCreateProcessThread(int priority, AxThreadFunc start, void *arg);

// Locks and events of a document's core; 0 for a NULL wave or handle, else
// the result of the base library's operation.
int ovLockMutex(OvWaveRec *wave);
int ovUnlockMutex(OvWaveRec *wave);
int ovWaitMutex(OvWaveRec *wave);
int ovSetEvent(OvWaveRec *wave);
int ovResetEvent(OvWaveRec *wave);
int ovWaitEvent(OvWaveRec *wave);
int ovSetThreadStartEvent(OvWaveRec *wave);
int ovResetThreadStartEvent(OvWaveRec *wave);
int ovWaitThreadStartEvent(OvWaveRec *wave);

// The mutex of the named graphics, which live on the GUI side: the GUI
// registers it when it makes them (NULL when they are freed).
void ovSetGraphicsMutex(void *mutex);
int ovLockGraphics(void);
int ovUnlockGraphics(void);

// Callback setters: 0 for a NULL state, else 1.
int ovSetErrorFunc(OvWaveStateRec *state, OvErrorFunc func);
int ovSetOptionFunc(OvWaveStateRec *state, OvOptionFunc func);
int ovSetPlayFunc(OvWaveStateRec *state, OvPlayFunc func);
int ovSetReadFunc(OvWaveStateRec *state, OvReadFunc func);
int ovSetEditFunc(OvWaveStateRec *state, OvEditFunc func);
int ovSetEditFinishFunc(OvWaveStateRec *state, OvEditFinishFunc func);
int ovSetThreadWaitFunc(OvWaveStateRec *state, OvThreadWaitFunc func);
