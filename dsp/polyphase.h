#pragma once
// Rational rate conversion computed polyphase: output i is the value at
// i x down + delay of the full convolution of the filter with the input
// zero-stuffed by up, without forming the zero-stuffed signal.

#include <cstdint>
#include <vector>

#include "vector/vector.h"

namespace axdsp {

struct Polyphase {
    int up;
    int down;
    int length;               // filter taps
    int per_phase;            // taps per phase, ceil(length / up)
    std::vector<double> taps; // phase p's taps reversed at [p x per_phase]
};

bool makePolyphase(Polyphase &pp, const double *h, int length, int up, int down);

// The convolution value at up-sampled index t; x holds input samples from
// global index base on (count of them), every other sample counts as 0.
double polyphaseValue(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t);
// The values at t, t + down, ... (num of them), written stride apart in
// out: the same values as polyphaseValue(), four at a time.
void polyphaseValues(const Polyphase &pp, const double *x, int64_t base, int64_t count, int64_t t, int num,
                     double *out, int stride);
// The same for several inputs over the same stretch (the channels of one
// signal), input c's values going to out[c].
void polyphaseValuesChannels(const Polyphase &pp, const double *const *x, int channels, int64_t base,
                             int64_t count, int64_t t, int num, double *const *out, int stride);

// One channel of a stream: input arrives in pieces, outputs are the values
// at first + k x down, emitted once every input sample they need is in.
struct PolyphaseStream {
    std::vector<double> hist; // input from global index base on
    int64_t base;
    int64_t total_in; // input samples received
    int64_t next_t;   // up-sampled index of the next output
};

void streamReset(PolyphaseStream &s, const Polyphase &pp, int64_t first);
void streamPush(PolyphaseStream &s, const double *x, int n, int stride);
// Writes the outputs that are ready (at most max_out) at the stride; the
// count written.
int streamPull(PolyphaseStream &s, const Polyphase &pp, double *out, int max_out, int stride);
// The same for the channels of one signal, streams that have had the same
// amounts pushed since the same reset: stream c's values go to out[c].
int streamPullChannels(PolyphaseStream *s, int channels, const Polyphase &pp, double *const *out, int max_out,
                       int stride);
// Writes count further outputs as if the input went on with zeros.
void streamDrain(PolyphaseStream &s, const Polyphase &pp, double *out, int count, int stride);

} // namespace axdsp

// The rate conversion of x by up/down with the filter h: length outputs,
// output i being the value at i x down + delay of the full convolution of h
// with x zero-stuffed by up (length <= 0: ceil(up n / down) outputs). The
// same values as xdvupsample, xdvfftfilt and xdvdownsample to rounding.
DVector *xdvresamplepoly(DVector *x, DVector *h, int up, int down, int delay, int length);
