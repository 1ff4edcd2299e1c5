#pragma once
// Conversions between the coordinates of a wave window: sample positions,
// pixels of the waveform area and the overview strip, display dimensions
// (seconds or hertz) and orders of multi-order data; the look-ups under a
// position, and the cursor point shared by linked windows.

struct OvWindowRec;

// The width left to the waveform: the canvas less the meter and, with
// with_keys, the vertical piano keys; never below 40.
double ovGetWaveformWidth(OvWindowRec *window, int with_keys);
// The width of the vertical piano keys beside a waveform of draw_width.
double ovCalcVerticalKeysWidth(double draw_width);
void ovSetWindowCursor(OvWindowRec *window, int type);
void ovUnsetWindowCursor(OvWindowRec *window);
