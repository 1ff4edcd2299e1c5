#pragma once
// Library-internal helpers shared by the record, its workers and the
// Bluestein route.

#include "dsp/fft.h"

namespace axdsp {

// Runs one job on a record's engine: its plug-in (the whole batch when the
// plug-in batches) or the internal kernel on one item. 1 on success.
int runFFTJob(AxFFTRec *rec, int job, void *data, void *imag, int inverse);

// Hands items 1 .. batch-1 to the workers, runs item 0, waits; the job's
// result, or 0 when a worker's item failed.
int executeBatch(AxFFTRec *rec, int job, void *data, void *imag, int inverse, const char *name);

// Lengths of an order argument: false (with a warning) when refused.
struct FFTLengths {
    int order;
    int fftl;
    int fftl_specified;
};
bool fftLengths(int order_arg, FFTLengths *out);

// The smallest m >= 0 with 2^m >= n (n >= 1).
int ceilLog2(int64_t n);

} // namespace axdsp
