#pragma once
// Drawing one channel of a wave into a horizontal band of a canvas: a
// polyline through the values at close zoom (and for every custom x axis),
// or one vertical min/max column per pixel when many samples share a
// pixel. Also the horizontal placement of buffer values and the horizontal
// scale factor for linear, logarithmic and custom x axes. Multi-order data
// go to the spectrogram shading (spectrogram_draw.h).

#include <cstdint>

struct AxComponent;
struct AxGraphics;
struct DVector;
struct OvWindowRec;
struct OvWaveRec;

// Draws values draw_offset .. draw_offset + draw_length - 1 of channel into
// the band [draw_min, draw_max] whose left edge is x_left. offset is the
// window's first displayed sample (or bin); the vertical mapping of a value
// v is floor(draw_min + y_zero_offset - v * y_factor + 0.5). peak_flag 1
// reads the peak buffer instead of the thinned data.
void ovDrawWaveform(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int channel, int64_t offset,
                    int64_t length, int x_left, int x_width, double x_factor, double y_factor,
                    double y_zero_offset, int draw_min, int draw_max, int64_t draw_offset,
                    int64_t draw_length, int log_flag, int peak_flag, int for_print);
// The drawing of single-order data, always with the "Foreground" graphics.
void ovDrawWaveformLine(AxComponent *target, OvWaveRec *wave, int channel, int64_t offset, int x_left,
                        int draw_min, int draw_max, double x_factor, double y_factor, double y_zero_offset,
                        int64_t draw_offset, int64_t draw_length, int log_flag, int peak_flag);
// One pixel column from px to x holding the y range [min, max]; the
// previous column held [pmin, pmax] (joined by a vertical line when the
// two do not overlap).
void ovDrawPeakSegment(AxComponent *target, AxGraphics *graphics, int draw_min, int draw_max, int pmin,
                       int pmax, int min, int max, int px, int x);
// At many values to a pixel the polyline's segments are gathered into one
// vertical line per column, the same pixels with fewer lines; tests turn
// this off (0) to draw every segment as a line of its own and compare.
void ovSetWaveformColumnGathering(int on);
// Pixels from the band's left edge of buffer index n (index 0 is value
// offset); axis is the wave's custom x axis for single-order data, else NULL.
int getXAxisPosition(DVector *axis, int64_t offset, int64_t n, int log_flag, double x_factor);
// Pixels per unit of the x axis for a band width pixels wide; log_half is
// log10(0.5).
double ovCalcXFactor(DVector *axis, int64_t wave_length, int64_t offset, int64_t length, int log_flag,
                     double width, double log_half);
