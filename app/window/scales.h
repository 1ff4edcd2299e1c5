#pragma once
// Scales of the wave windows: data ranges, tick steps and labels, and the
// horizontal and vertical scales with their grid and axis titles.

struct OvWindowRec;
struct OvWaveRec;

// The data range of a wave as the vertical scale shows it; 1 when known.
int ovGetDataRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *dmin, double *dmax);
