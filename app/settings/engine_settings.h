#pragma once
// The engine state: the wave engine's global settings and buffer sizes, and
// the seven callbacks through which it reports to the GUI. The option table
// fills the settings; the GUI installs the callbacks at start-up. The
// engine never dereferences the owner window it passes along.

#include <cstdint>

struct AxOptions;
struct AxThread;
struct OvWaveRec;

// Sizes of the engine state's texts (with terminator).
#define OV_STATE_NAME_SIZE 256
#define OV_STATE_TEXT_SIZE 8192

// An analysis asked for an FFT longer than max_fft_length allows (the
// settings' own report, among the engine's error codes).
#define OV_ERROR_ANALYSIS_TOO_LONG (-271)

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
