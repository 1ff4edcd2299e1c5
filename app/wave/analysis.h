#pragma once
// The analysis engine: sound turned into analysis documents. An analysis
// document is an ordinary wave record whose points are frequency bins (or
// quefrencies, or constant-Q channels) instead of time samples, so that
// the wave windows show, zoom, print and save it like any document.
//
// - ovAnalysisWave: one frame over a region of a document, one result per
//   channel, written to a temporary file.
// - ovGetBlockSpectrum: the decibel magnitude spectrum of a block of values
//   (filter taps), kept in memory.
// - ovInitAnalysisRec / ovAnalysisWaveFrame / ovScaleAmplitudeSpectrum:
//   the record, the one-frame analysis and the decibel scaling that the
//   spectrogram computation shares.
// - ovSetAnalysisResultType: the one rule for the data type and freq_axis
//   flag of every analysis result (region analyses and spectrograms alike;
//   spectrogram code calls it instead of setting freq_axis itself).
//
// Everything runs in the GUI thread; only the core's processing flags are
// shared with other threads, under the wave mutex.

#include <cstdint>

struct AxCQTRec;
struct AxFFTRec;
struct DVector;
struct OvWaveRec;
struct OvWaveStateRec;

// Analysis-type codes, bit masks. Bits: 0x1 over frequency, 0x2 over time
// or quefrency, 0x4 one value per point (a track), 0x40 fundamental
// frequency, 0x80 amplitude, 0x100 power, 0x200 phase, 0x400 group delay,
// 0x800 cepstrum, 0x4000 constant-Q (the record is a CQT record), 0x20000
// unwrapped, 0x40000 smoothed by liftering, 0x80000 ERB-like bandwidths.
enum OvAnalysisType {
    OV_ANALYSIS_SPECTRUM = 129,                // 0x81
    OV_ANALYSIS_SMOOTHED_SPECTRUM = 262273,    // 0x40081
    OV_ANALYSIS_PHASE = 513,                   // 0x201
    OV_ANALYSIS_UNWRAPPED_PHASE = 131585,      // 0x20201
    OV_ANALYSIS_GROUP_DELAY = 1025,            // 0x401
    OV_ANALYSIS_SMOOTHED_GROUP_DELAY = 263169, // 0x40401
    OV_ANALYSIS_TD_GROUP_DELAY = 1026,         // 0x402
    OV_ANALYSIS_CEPSTRUM = 2050,               // 0x802
    OV_ANALYSIS_CQT = 2113665,                 // 0x204081
    OV_ANALYSIS_CQT_ERB = 2637953,             // 0x284081
    OV_ANALYSIS_POWER = 262,                   // 0x106, spectrogram only
    OV_ANALYSIS_CEPSTRUM_F0 = 2118,            // 0x846, spectrogram only
};

#define OV_ANALYSIS_FREQ_BIT 0x1
#define OV_ANALYSIS_AMPLITUDE_BITS 0x81
#define OV_ANALYSIS_CQT_BIT 0x4000
#define OV_ANALYSIS_ERB_BIT 0x80000

// Window-function codes.
#define OV_WINDOW_RECTANGLE 0
#define OV_WINDOW_HAMMING 1
#define OV_WINDOW_HANNING 2
#define OV_WINDOW_BLACKMAN 3
#define OV_WINDOW_GAUSS 4

// Decibel floors: region analyses and block spectra, spectrograms.
#define OV_ANALYSIS_FLOOR 1e-30
#define OV_SPECGRAM_FLOOR 1e-10

// The record of one analysis run: an FFT record for every code without the
// constant-Q bit, else a CQT record; the other member is NULL.
struct OvAnalysisRec {
    AxFFTRec *fft_record;
    AxCQTRec *cqt_record;
};

// 1 for a code with the constant-Q bit.
int ovIsCQTAnalysisType(int analysis_type);
// 1 for the codes a frame analysis computes (every code of the table but
// the spectrogram-only power track).
int ovIsFrameAnalysisType(int analysis_type);

// The one mapping from an analysis code to its result's axes: 1 when the
// values of a point lie on a frequency axis, which is so exactly for
// multi-value points (num_order > 1) of a code that runs over frequency
// (bit 0x1). Cepstra and the time-domain group delay run over time, and
// single-value results (region analyses, power and F0 tracks) have values
// that are levels, not bins.
int ovGetAnalysisFreqAxis(int analysis_type, int num_order);
// Gives a result document its data type (the data-type table's row for the
// code) and its freq_axis flag by ovGetAnalysisFreqAxis of its num_order.
// The result of ovSetDataType (0 when the table has no row for the code).
int ovSetAnalysisResultType(OvWaveRec *wave, int analysis_type);

// Lifter length in samples: samp_rate x lifter_ms / 1000, rounded half up.
int ovGetLifterSamples(double samp_rate, double lifter_ms);
// The norm of a document's spectra: the full-scale value of its sample
// format, or with normalize_spectrum_max the larger magnitude of its
// smallest and largest sample values.
double ovGetAnalysisNorm(OvWaveRec *wave);

// A new vector of n window values: Hamming, Hann without zero end points,
// Blackman, Gaussian (a = 2.5); ones for rectangle and any other code.
// mean_power_out (may be NULL) receives the sum of squares over n. NULL
// for n < 1.
DVector *xovGetWindowFunction(int window_type, int n, double *mean_power_out);

// Makes the analysis record, or NULL. FFT codes: *length_in_out is the FFT
// length request and becomes the FFT length. Constant-Q codes: it carries
// the bins per octave (used for the ERB gamma); half_block > 0 asks for
// block mode with blocks of 2 x half_block samples, else whole-input mode
// over data_length samples; stride_in_out (may be NULL) gives and returns
// the reference stride. ana_length_out receives the values per frame,
// buffer_length_out the input samples one call consumes.
OvAnalysisRec *ovInitAnalysisRec(OvWaveStateRec *state, int analysis_type, int64_t data_length,
                                 int64_t half_block, int *length_in_out, double *stride_in_out,
                                 int *ana_length_out, int64_t *buffer_length_out, double samp_rate);
// Frees the record and the transform it holds (whatever the code says).
void ovFreeAnalysisRec(int analysis_type, OvAnalysisRec *record);

// Analyses one windowed frame (fftl points: the windowed data, then zeros)
// into result (fftl points, or the channel count of a CQT record), of which
// the first fftl/2 + 1 values are the result (only they are scaled to
// decibels; the rest is scratch); frame may be changed. Returns
// fftl/2 + 1 (the frame length / 2 + 1), or -1 for a code it cannot compute
// or vectors too short for the record.
int ovAnalysisWaveFrame(OvAnalysisRec *record, OvWaveStateRec *state, int analysis_type, DVector *window,
                        DVector *frame, int64_t data_length, int lifter_samples, int force_db,
                        double samp_rate, double floor, double norm, DVector *result);

// Decibels or normalisation of an amplitude result (codes with both bits
// of 0x81): 1 when it changed the vector, else 0.
int ovScaleAmplitudeSpectrum(OvWaveStateRec *state, int analysis_type, DVector *vector, int force_db,
                             double floor, double norm);

// The same two for the frames of a spectrogram: the values differ from the
// exact decibels by less than 1e-8 dB (see fast_decibel.h), and cost a
// fraction of the time.
int ovAnalysisSpectrogramFrame(OvAnalysisRec *record, OvWaveStateRec *state, int analysis_type,
                               DVector *window, DVector *frame, int64_t data_length, int lifter_samples,
                               int force_db, double samp_rate, double floor, double norm, DVector *result);
int ovScaleSpectrogramSpectrum(OvWaveStateRec *state, int analysis_type, DVector *vector, int force_db,
                               double floor, double norm);

// The analysis of the region offset .. offset + length - 1 of a sound
// document as a new document in a temporary file, or NULL (nothing shown).
OvWaveRec *ovAnalysisWave(OvWaveRec *wave, int64_t offset, int64_t length, int analysis_type, int window_type,
                          int fft_length, double lifter_ms);

// The decibel magnitude spectrum of count values (zero-padded to the least
// power of two at least 1024 and count) as a new in-memory document of
// fftl/2 + 1 points, or NULL.
OvWaveRec *ovGetBlockSpectrum(OvWaveStateRec *state, const double *values, int64_t count, double samp_rate,
                              double lifter_ms);
