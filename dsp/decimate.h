#pragma once
// Reduction of the sampling rate by an integer factor after an
// anti-aliasing low-pass: whole vectors and a streaming decimator.

#include <cstdint>

#include "vector/vector.h"

struct AxFFTRec;

#define AX_DECIMATE_OPTION_FIR 1
#define AX_DECIMATE_OPTION_NO_DELAY_COMPENSATION 2

struct AxDecimateIirStages;

struct AxDecimateRec {
    int r;
    int max_input_buf_length;
    int options;
    AxFFTRec *fftrec; // FIR only
    DVector *firfilter;
    DVector *spectrum;   // packed real FFT of the filter
    DVector *work;       // one buffer's FFT work area
    DVectors *chebyshev; // (b, a) of the IIR filter
    DVector *state;      // IIR state
    DVector *buffer;     // accumulation buffer
    int offset;          // index of the next output in the accumulation buffer
    int64_t frame_count;
    int64_t total_input;
    int64_t total_output;
    int max_output_buf_length;
    AxDecimateIirStages *stages; // IIR filter as applied: one stage, or sections when unstable
};

DVector *xdvdecimateex(DVector *x, int r, int order, int options);
DVector *xdvdecimate(DVector *x, int r);

AxDecimateRec *axDecimateOpen(int r, int order, int max_input_buf_length, int options,
                              int *max_output_buf_length, int *delay);
// -1 for a NULL record, one without a filter, or n below 0 or above the
// largest input length given at open.
int axDecimateProcess(AxDecimateRec *rec, const double *input, int n, double *output, int last_frame,
                      int *delay);
int axDecimateClose(AxDecimateRec *rec);
