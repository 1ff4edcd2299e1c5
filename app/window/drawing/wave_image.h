#pragma once
// The off-screen image of a wave window's waveform area ("waveImage"):
// what changes only with the data or the view (background, data of every
// channel of every sub-area, scales, grid, axis titles and piano keys).
// The layout of one sub-area, the order its parts are drawn in, the
// incremental drawing of data still arriving, the whole image and the
// print path, which draws the same picture on a drawing plug-in's canvas.
// The image's draw callback is the window's (selection.h).

#include <cstdint>

#include "app/window/drawing/scales.h"

struct AxComponent;
struct OvSubAreaRec;
struct OvWindowRec;
struct OvWaveRec;

// The wave of the window's first sub-area (the one drawing and measuring
// work on); NULL for a NULL window or when that sub-area shows none.
OvWaveRec *ovGetTargetWave(OvWindowRec *window);

// The layout of one sub-area of a band `width` pixels wide; every output
// may be NULL. Offsets start at 90 when printing (room for the vertical
// scale's labels and title).
void ovCalcDrawBasicSizeParams(OvWindowRec *window, OvWaveRec *wave, int64_t offset, int64_t length,
                               int specgram_flag, int for_print, double width, double channel_height,
                               double keys_height, int *x_offset_waveform, int *x_offset_vertical_keys,
                               int *x_width_waveform, int *x_width_vertical_keys, int *y_width,
                               int *y_width_horizontal_keys, double *x_factor_waveform, int *x_log_flag,
                               int *y_log_flag, int *vertical_keys_flag, int *horizontal_keys_flag);

// Draws one sub-area: data from thinned point draw_offset up to draw_pos
// and, on a full drawing (draw_offset 0) or when printing, keys and scales.
// Returns the right edge of the amplitude labels written on screen (0:
// none); written_on_screen receives the boxes of the amplitude and time
// labels written on screen.
int ovDrawWaveImageCore(AxComponent *target, OvWindowRec *window, OvWaveRec *wave, int64_t offset,
                        int64_t length, int64_t draw_offset, int64_t draw_pos, int specgram_flag,
                        double y_top, double width, double channel_height, double keys_height,
                        double data_min, double data_max, int for_print,
                        const OvScaleTextBoxes *time_labels_clear_of = nullptr,
                        OvScaleTextBoxes *written_on_screen = nullptr);

// Draws a sub-area, or only its new data up to draw_pos (0: up to what is
// read; -1: background, scales and keys without data). The thinned points
// drawn; 0 when nothing was drawn.
int64_t ovDrawWaveSubAreaImage(AxComponent *target, OvWindowRec *window, OvSubAreaRec *area, int64_t draw_pos,
                               double amp_min, double amp_max, double keys_height);

// The columns that drawing the thinned points [from, to) of a sub-area
// onto what is drawn before them may touch, with the join to the point
// before; 0 when the data is not a plain line over a linear time axis.
int ovGetSubAreaDrawColumns(OvWindowRec *window, OvSubAreaRec *area, int64_t from, int64_t to, int *left,
                            int *right);

// The vertical range of a sub-area; (0, -1), automatic, for a wave that is
// neither the window's wave nor its spectrogram.
void ovGetSubAreaAmplitudeRange(OvWindowRec *window, OvSubAreaRec *area, double *min, double *max);

// Background and every visible sub-area (the selection is the window's).
void ovDrawWholeWaveImage(AxComponent *target, OvWindowRec *window);

void ovFillBackground(AxComponent *target, int width, int height);
void ovDrawBackground(AxComponent *target, OvWindowRec *window);
void ovDrawSubAreaBackground(AxComponent *target, OvWindowRec *window, OvSubAreaRec *area);

// Copies the off-screen image onto the main canvas.
void ovCopyImage(OvWindowRec *window);

// Prints the window's picture on a drawing plug-in's canvas: 1 when a page
// was drawn, 0 without data or when the output failed.
int ovPrintWaveImage(AxComponent *canvas, OvWindowRec *window);
void ovPrintWaveImagePageCB(AxComponent *canvas, void *data);
void ovPrintWaveImagePage(AxComponent *canvas, OvWindowRec *window);
