#pragma once
// Multi-order data (spectrogram frequency bins, constant-Q bins) drawn as a
// grid of coloured cells: the colour map from a value to a pixel, the
// partition of a band into rows of orders and columns of frames, and the
// filling of one cell (one colour, two halves, or a gradient that shows in
// which order the cell's extremes occur).

#include <cstdint>

struct AxComponent;
struct OvWindowRec;
struct OvWaveRec;

// The 0xBBGGRR pixel of a value: dark blue at the bottom of the shown
// decibel range through cyan and yellow to dark red at its top (or grey
// shades, strong values dark, with the grey-scale setting).
long ovGetSpectrogramPixel(OvWindowRec *window, OvWaveRec *wave, double value);
// Draws the whole displayed range of one channel into [draw_min, draw_max];
// draw_offset and draw_length are accepted for symmetry with the waveform
// and not used.
void ovDrawWaveformShading(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int x_left,
                           int x_width, double y_factor, int draw_min, int draw_max, int64_t draw_offset,
                           int64_t draw_length, int log_flag, int peak_flag, int for_print);
// One row of cells covering orders order_from + 1 .. order_to, height
// pixels high with its top at y.
void ovDrawShadingOrderBlock(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel,
                             int x_left, int x_width, int64_t wave_offset, int64_t thin_length,
                             double start_sec, double end_sec, int64_t offset_mod, int64_t length_mod,
                             int order_from, int order_to, int height, int y, int update_size, int peak_flag,
                             int simplified);
// Fills one cell from x_start to x_end (not left of x_left); min_index and
// max_index are the columns where min and max occurred. last_value and
// last_index carry the colour value reached at the cell's right edge to the
// next cell (last_index -1: none).
void ovFillShadingCell(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int x_left, int y,
                       int height, int x_start, int x_end, double min, double max, int64_t min_index,
                       int64_t max_index, int simplified, double *last_value, int64_t *last_index);
