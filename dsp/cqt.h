#pragma once
// The constant-Q transform: a nonstationary Gabor transform with one window
// per channel on a logarithmic frequency scale (a DC channel, the constant-Q
// channels and a Nyquist channel), in whole-input mode (one stretch of
// signal, one FFT) or in block mode (half-overlapping blocks weighted by a
// slicing window whose coefficients are overlap-added).
//
// Failures are reported by NULL, 0 or -1 and, for bad parameters, by a
// message through the warning printer.

#include <cstdint>

#include "vector/vector.h"

struct AxPlugin;
struct AxThread;
struct AxFFTRec;
struct AxCQTRec;

// Flag bits of AxCQTConfig.flags.
#define AX_CQT_RASTERIZE_NONE 0x1
#define AX_CQT_RASTERIZE_PIECEWISE 0x2
#define AX_CQT_RASTERIZE_FULL 0x4
#define AX_CQT_RASTERIZE_POWER_OF_2 0x8
#define AX_CQT_NORMALIZE_NONE 0x40
#define AX_CQT_NORMALIZE_SINE 0x80
#define AX_CQT_NORMALIZE_IMPULSE 0x100
#define AX_CQT_GLOBAL_MAPPING 0x1000
#define AX_CQT_WHOLE_INPUT_POWER_OF_2 0x8000
#define AX_CQT_STRIDE_FROM_POSITIONS 0x10000
#define AX_CQT_STRICT_STRIDE 0x20000
#define AX_CQT_SNAP_TO_NOTE 0x40000
#define AX_CQT_DEFAULT_FLAGS 0x1081

// Callback reasons. Progress reports carry a pointer to an int percent in
// data; a result of 0 aborts the running set-up or computation. Results of
// the other reasons are ignored; they hand over a vector (data) or one
// window or channel (item, with a pointer to its int index in data). With
// worker threads, progress reports come under the record's mutex and the
// per-channel reports straight from the workers, concurrently.
#define AX_CQT_REASON_SETUP_PROGRESS 0x1u
#define AX_CQT_REASON_SHIFT 0x2u
#define AX_CQT_REASON_WINDOW 0x4u
#define AX_CQT_REASON_M_LAYOUT 0x8u
#define AX_CQT_REASON_NORMALIZATION 0x10u
#define AX_CQT_REASON_M_FINAL 0x20u
#define AX_CQT_REASON_WINDOW_NORMALIZED 0x40u
#define AX_CQT_REASON_WINDOW_LIST 0x80u
#define AX_CQT_REASON_SLICING_WINDOW 0x100u
#define AX_CQT_REASON_NUM_BINS 0x200u
#define AX_CQT_REASON_FORWARD_PROGRESS 0x1000u
#define AX_CQT_REASON_SPECTRUM 0x2000u
#define AX_CQT_REASON_CHANNEL_PLACED 0x4000u
#define AX_CQT_REASON_CHANNEL_MAPPED 0x8000u
#define AX_CQT_REASON_CHANNEL_COEFFICIENTS 0x20000u
#define AX_CQT_REASON_CHANNEL_DONE 0x40000u
#define AX_CQT_REASON_FORWARD_DONE 0x80000u
#define AX_CQT_REASON_INVERSE_PROGRESS 0x100000u
#define AX_CQT_REASON_DUAL_DIAGONAL 0x200000u
#define AX_CQT_REASON_DUAL_WINDOW 0x400000u
#define AX_CQT_REASON_DUAL_LIST 0x800000u
#define AX_CQT_REASON_INVERSE_CHANNEL_SPECTRUM 0x1000000u
#define AX_CQT_REASON_INVERSE_CHANNEL_MAPPED 0x2000000u
#define AX_CQT_REASON_INVERSE_SLICE 0x4000000u
#define AX_CQT_REASON_INVERSE_ACCUMULATED 0x8000000u
#define AX_CQT_REASON_INVERSE_CHANNEL_DONE 0x10000000u
#define AX_CQT_REASON_INVERSE_SIGNAL 0x20000000u
#define AX_CQT_REASON_BLOCK_OUTPUT 0x40000000u
#define AX_CQT_REASON_INVERSE_DONE 0x80000000u

typedef int (*AxCQTCallback)(AxCQTRec *record, uint32_t reason, void *data, void *item, void *user_data);
// Window shape on [-0.5, 0.5) with its peak at 0.
typedef double (*AxCQTWindowFunc)(double x);

struct AxCQTConfig {
    int version;
    double samp_freq;
    double min_freq;
    double max_freq;
    int bins_per_octave;
    double gamma;
    int flags;
    double reference_stride;
    int whole_input_length;
    int block_length;
    double block_length_ms;
    double block_transition_factor;
    int fft_length;
    int fft_order_min;
    int min_window_length;
    char fft_plugin_name[256];
    int num_thread;
    AxCQTWindowFunc window_func;
    AxCQTCallback callback;
    void *user_data;
};

// One worker of a record; job 0 forward, 1 inverse.
struct AxCQTThreadRec {
    AxCQTRec *parent;
    AxThread *thread;
    void *event;
    int index;
    int first_channel;
    int last_channel;
    int job;
};

struct AxCQTRec {
    double samp_freq;
    double min_freq;
    int bins_per_octave;
    int whole_input_length;
    AxCQTCallback callback;
    void *user_data;
    double progress_percent;
    AxPlugin *fft_plugin;
    AxFFTRec *fft_record;
    int block_length;
    int fftl;
    double fftl_factor;
    int global_map;
    DVectors *g;
    LVector *shift;
    DVector *M;
    int maxM;
    int Ls;
    LVector *posit;
    int total_nbins;
    DVector *block_window;
    DVectors *dual_windows;
    int num_thread;
    DVector *cumulative_M;
    // Work of the running computation, set by the dispatcher under mutex.
    DVector *work_spectrum;
    DVectors *work_coefficients;
    DVector *work_output;
    // Guards result, num_computing, the work pointers, progress_percent and
    // the accumulation of inverse runs into the shared output spectrum.
    void *mutex;
    void *done_event;
    AxCQTThreadRec *thread_recs;
    int result;
    int quit;
    int num_computing;
    double progress_start;
    double progress_end;
};

// The state of one stream in block mode.
struct AxCQTBlock {
    int process_count;
    int pushed_length;
    DVector *signal;
    DVector *windowed;
    DVector *spectrum;
    DVectors *coefficients;
    DVectors *previous;
};

// Configuration and record.
int axInitCQTConfig(AxCQTConfig *config, int version);
AxCQTRec *axInitCQT(AxCQTConfig *config);
int axFreeCQT(AxCQTRec *record);

int axGetCQTNumBins(AxCQTRec *record);
int axGetCQTBlockPushLength(AxCQTRec *record);
int axGetCQTBlockResultLength(AxCQTRec *record);
int axGetCQTBlockLength(AxCQTRec *record);
int axGetCQTFFTLength(AxCQTRec *record);
int axGetCQTWholeInputLength(AxCQTRec *record);
int axGetCQTResultLength(AxCQTRec *record);
int axGetCQTWindowLength(AxCQTRec *record, int k, int raw);
int axGetCQTWindowHalfLength(AxCQTRec *record, int k);
int axGetCQTNumBlocks(AxCQTRec *record, int length);
double axGetCQTBinFreq(AxCQTRec *record, int k);
DVector *xaxGetCQTFreqAxis(AxCQTRec *record);

double axCalcCQTGamma(int bins_per_octave);
int axCalcCQTMinFFTLength(int bins_per_octave, int power_of_two, double min_freq, double samp_freq);
int axCalcCQTMinBlockLength(int bins_per_octave, int power_of_two, int snap_to_note, double min_freq,
                            double gamma, double margin_factor, double samp_freq);
int axGetCQTNormalizationFlag(const char *name);
int axGetCQTRasterizeFlag(const char *name);

// Window bank.
double cqtwinhann(double x);
DVector *xdvcqtwintukey(AxCQTWindowFunc w, int N, int L, int T);
int xnsgcqwin(int B, int fftl, AxCQTWindowFunc window_func, DVectors **g_out, LVector **shift_out,
              DVector **M_out, AxCQTCallback callback, AxCQTRec *record, double min_freq, double max_freq,
              double gamma, double samp_freq, void *user_data, double *progress_out);
int dvcqtupdateM(DVector *M, int reference_size, int flags, int *maxM_out, double *stride_in_out,
                 double min_freq, double max_freq);
int dvcqtcorrectM(DVector *M, int reference_size, int fftl, int min_window_length, int *maxM_in_out,
                  double *stride_out);
int xcqtprepare(AxFFTRec *fft_record, int B, int reference_size, int min_window_length,
                AxCQTWindowFunc window_func, int flags, DVectors **g_out, LVector **shift_out,
                double min_freq, double max_freq, double gamma, double stride_in, double samp_freq,
                DVector **M_out, int *maxM_out, double *stride_out, AxCQTCallback callback, AxCQTRec *record,
                void *user_data, double *progress_out);
int cqtcalcposit(LVector *shift, LVector **posit_out, int *Ls_out);
int cqtcountbins(DVectors *g, LVector *posit, int fftl);
// NULL on abort (progress_out -2) and, with the warning "The CQT frame is
// not invertible.\n", when some frequency bin is covered by no window.
DVectors *xdvsnsdual(DVectors *g, LVector *shift, LVector *posit, DVector *M, int fftl,
                     AxCQTCallback callback, AxCQTRec *record, void *user_data, double *progress_out);

// Forward transform.
DVector *xdvsnsgtf_real_get_window_for_block(int fftl, int block_length, double factor);
int nsgtf_real_each(AxCQTRec *record, DVector *spectrum, int k, DVector *g_k, int posit_k, int global_map,
                    DVector *coefficients_k);
int nsgtf_real_mainloop(AxCQTRec *record, DVector *spectrum, DVectors *coefficients);

AxCQTBlock *axInitCQTBlock(AxCQTRec *record, int *push_out, int *push_out2);
int axFreeCQTBlock(AxCQTBlock *block);
int axResetCQTBlock(AxCQTBlock *block);
int axProcessCQTBlock(AxCQTRec *record, DVector *input, int input_offset, int remain_length,
                      AxCQTBlock *block);
int axProcessFirstCQTBlock(AxCQTRec *record, DVector *input, int input_offset, int remain_length,
                           AxCQTBlock *block);
int axFlushCQTBlock(AxCQTRec *record, AxCQTBlock *block);
int axGetCQTBlockCurrentValidResultLength(AxCQTRec *record, AxCQTBlock *block);
int axCopyCQTBlockSpectrumAt(AxCQTRec *record, AxCQTBlock *block, int pos, DVector *column);
DVector *xaxGetCQTBlockSpectrumAt(AxCQTRec *record, AxCQTBlock *block, int pos, double exponent);
int axCopyCQTBlockResult(AxCQTRec *record, AxCQTBlock *block, int k, int raw, DVector *out,
                         int *offset_in_out);

int axExecCQTWholeInput(AxCQTRec *record, DVector *input, int centre, DVector *column, DVectors **list_out);
DVectors *xaxExecCQTWholeInputCore(AxCQTRec *record, DVector *input, int offset, DVector *column);
DVectors *xaxExecCQTWholeInputAt(AxCQTRec *record, DVector *input, int offset);
int axCopyCQTCenterSpectrum(AxCQTRec *record, DVectors *list, DVector *column);
int axCopyCQTCenterSpectrumChecked(AxCQTRec *record, DVectors *list, DVector *column);
int axCopyCQTSpectrumAt(AxCQTRec *record, DVectors *list, int pos, DVector *column);
DVector *xaxGetCQTCenterSpectrum(AxCQTRec *record, DVectors *list, double exponent);
DVector *xaxGetCQTSpectrumAt(AxCQTRec *record, DVectors *list, int pos, double exponent);
DVector *xaxExecCQTWholeInputSpectrum(AxCQTRec *record, DVector *input, int centre, DVectors **list_out,
                                      double exponent);
DVector *xaxExecCQTInputFFT(AxCQTRec *record, DVector *input, int centre, DVector *window);
DVector *xaxExecCQTInputRealFFT(AxCQTRec *record, DVector *input, int centre, DVector *window);
DVector *xaxGetCQTInputSpectrum(AxCQTRec *record, DVector *input, int centre, DVector *window,
                                double exponent);
DVector *xaxGetCQTFFTFreqAxis(AxCQTRec *record, int half);
// In place: 0.5 magnitude, 0 unchanged, 1 squared magnitude, else
// (squared magnitude)^exponent; 1, or 0 for NULL.
int axCQTSpectrumPower(DVector *column, double exponent);

// Worker threads.
int axCQTThreadInitialize(AxCQTRec *record);
unsigned axCQTThread(void *thread_record);
int axCQTThreadFree(AxCQTRec *record);
int nsgtf_real_partial(AxCQTRec *record, int first, int last, DVector *spectrum, DVectors *coefficients);
int nsigtf_real_partial(AxCQTRec *record, int first, int last, DVectors *coefficients, DVector *output);

// Inverse transform.
int nsigtf_real_each(AxCQTRec *record, int k, DVector *coefficients_k, DVector *dual_k, int posit_k, int Ls,
                     DVector *output, void *mutex);
int nsigtf_real_mainloop(AxCQTRec *record, DVectors *coefficients, DVectors *duals, int count,
                         DVector *output, int whole_input);
int axInvertCQTBlock(AxCQTRec *record, AxCQTBlock *block, DVector *output, int *offset_in_out);
int axInvertCQTBlockCore(AxCQTRec *record, AxCQTBlock *block);
int axAddCQTBlockOutput(AxCQTRec *record, AxCQTBlock *block, DVector *output, int *offset_in_out);
DVector *xaxExecICQTWholeInput(AxCQTRec *record, DVectors *coefficients);
DVector *xaxInvertCQTCore(AxCQTRec *record, DVectors *coefficients, DVectors *duals);

// Test drivers and other members without callers in the program.
DVectors **xcqtblocktest(AxCQTConfig *config, DVector *input, int *num_block_out);
DVector *xdvicqtblocktest(AxCQTConfig *config, DVectors **blocks, int num_block, int length);
// length: the input length of the forward run (the configuration's when 0).
DVector *xdvicqtwholesigtest(AxCQTConfig *config, DVectors *coefficients, int length);
DVectors *xdvscqtwholesigtest(AxCQTConfig *config, DVector *input);
// fftl samples from offset (zeros outside the input).
DVector *xdvcqt_exec_fft_input(AxCQTRec *record, DVector *input, int offset, DVector *window, int real);
DVector *xaxAddCQTWindowToDiagonal(DVector *diagonal, DVector *g_i, int posit_i, double M_i, int fftl);
DVector *xaxGetCQTDualWindow(DVector *g_i, DVector *diagonal, int posit_i, int fftl);
int axCQTNoOperation(void);
