#pragma once
// The FFT length the settings give an analysis: fft_length and
// max_fft_length of the settings record bound the power of two that
// covers a frame.

#include <cstdint>

struct OvWindowRec;

// The FFT length for an analysis of frame_length samples: the least power
// of two at least fft_length, frame_length and 2. Above max_fft_length the
// engine state's error callback is told OV_ERROR_ANALYSIS_TOO_LONG with the
// window (the GUI shows "The analysis region is too long." on its frame)
// and the result is -1.
int ovGetAnalysisFFTLength(OvWindowRec *window, int64_t frame_length);
