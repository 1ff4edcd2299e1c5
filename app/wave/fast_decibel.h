#pragma once
// Decibels of whole spectrogram frames: 20 log10 of magnitudes at a few
// nanoseconds a value, two, four or eight at a time, for the hundreds of
// millions of bins an hour of audio gives. The error stays below 1e-8 dB at
// every positive input (far below the finest step the spectrogram colours
// can show), so a picture drawn from them is the one the exact logarithm
// gives.

#include <cstdint>

// Each value becomes 20 log10(max(value, floor)) - offset. floor must be a
// positive normal number; NaN counts as below the floor, as it does in the
// exact form.
void ovFastAmplitudeDecibels(double *values, int64_t count, double floor, double offset);
// The same, lanes values at a time: 2, 4 where the processor has AVX2, or 8
// where it has AVX-512. Every width gives the same bits. 0 when the width
// is not there.
int ovFastAmplitudeDecibelsInLanes(double *values, int64_t count, double floor, double offset, int lanes);
