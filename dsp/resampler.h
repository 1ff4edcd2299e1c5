#pragma once
// Streaming sampling-rate converter for interleaved or channel-blocked
// buffers of raw samples. Streaming a signal in pieces of any size gives the
// same output as one call on the whole of it.

#include <cstdint>

#include "dsp/polyphase.h"
#include "vector/vector.h"

#define AX_RESAMPLE_OPTION_COMPENSATE_DELAY 0x100
#define AX_RESAMPLE_OPTION_INPUT_INTERLEAVED 0x200
#define AX_RESAMPLE_OPTION_OUTPUT_INTERLEAVED 0x400

struct AxResampleConfig {
    int version;
    int num_channel;
    int input_samp_bit;
    int output_samp_bit;
    int max_input_buf_length;
    int options;
    double cutoff;
    double sidelobe;
    double transition;
    double tolerance;
};

struct AxResampleRec {
    AxResampleConfig *config;
    int upratio;
    int downratio;
    int offset;          // next output's up-sampled index less the input consumed
    int64_t input_count; // up-sampled input samples consumed
    int64_t frame_count; // buffers processed
    int filter_delay;
    DVector *filter;
    axdsp::Polyphase *polyphase;
    axdsp::PolyphaseStream *streams; // one per channel
    int64_t first_output;            // up-sampled index of the stream's first output
    double *input_buffer;            // max_input_buf_length doubles
    double *output_buffer;           // max_output_buf_length doubles
    int max_output_buf_length;
};

int axResampleInitConfig(AxResampleConfig *config, int version);
AxResampleRec *axResampleOpen(AxResampleConfig *config);
int axResampleSetRatio(AxResampleRec *rec, int up, int down, int *max_output_buf_length, int *delay);
int axResampleSetRatioWithFilter(AxResampleRec *rec, DVector *filter, int up, int down,
                                 int *max_output_buf_length, int *delay);
double axResampleSetFrequency(AxResampleRec *rec, int *max_output_buf_length, int *delay, double i_samp_freq,
                              double o_samp_freq);
double axResampleSetFrequencyWithFilter(AxResampleRec *rec, DVector *filter, int *max_output_buf_length,
                                        int *delay, double i_samp_freq, double o_samp_freq);
double axResampleCalcRatioFromFrequency(int *up, int *down, double tolerance, double i_samp_freq,
                                        double o_samp_freq);
// -1 for a NULL record, no ratio, or an input length that is negative,
// beyond the configured largest buffer or not a whole number of frames.
int axResampleProcess(AxResampleRec *rec, const void *input, int input_buf_length, void *output, int *delay);
int axResampleFlush(AxResampleRec *rec, void *output);
int axResampleGetNextMaxInputBufferLength(AxResampleRec *rec, int output_buf_length);
int axResampleReset(AxResampleRec *rec);
int axResampleClose(AxResampleRec *rec);
