#pragma once
// Sampling-rate conversion and FIR filtering of a document. Every series
// of the document (one per channel and value of a point) is up-sampled by
// up, filtered and down-sampled by down in one polyphase pass, block by
// block, so that memory stays bounded whatever the document's length.
// Output point k is the filtered, up-sampled series at k x down + N / 2 (N
// the filter's taps): the filter's delay is taken out, and the output runs
// until the whole input is covered, ceil(points x up / down) points.

#include <cstdint>

#include "audio/wave_info.h"

struct AxPlugin;
struct DVector;
struct OvWaveRec;
struct OvWaveStateRec;

// The ratio up/down that converts wave's rate to rate within the state's
// tolerance, and the rate it reaches (up x wave's rate / down). 1 when
// found; 0 (up and down 0) for a rate that cannot be reached.
int ovGetSampFreqConvRatio(OvWaveRec *wave, double rate, int *up, int *down, double *rate_reached);
// The points that converting points points by up/down yields.
int64_t ovGetConvertedLength(int64_t points, int up, int down);
// The low-pass of a conversion by up/down with the state's cutoff,
// transition and sidelobe, at gain up; NULL when it cannot be designed.
DVector *xovSampFreqConvFilter(const OvWaveStateRec *state, int up, int down);

// Streams the document read by input through the filter into the output
// (or the calling thread's scratch file), every value times gain and
// clipped to the output format (overflow notes a clip). buffer_length
// bounds the input block together with the filter's length. The points
// consumed; -1 on a failed read or write; 0 when stopped or without a
// usable filter.
int64_t convSampFreq(AxPlugin *input, AxPlugin *output, OvWaveRec *wave, AxWaveInfo *info, int edit_type,
                     int up, int down, int buffer_length, double gain, DVector *filter, int *overflow,
                     int in_thread);
