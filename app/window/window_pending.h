#pragma once
// Drawing of the wave windows that the window life cycle calls: the canvas,
// overview and information area are drawn by code that fills these in.

struct OvWindowRec;
struct OvWaveRec;
struct OvConfigRec;

// The width left to the waveform: the canvas less the meter and, with
// with_keys, the vertical piano keys; never below 40.
double ovGetWaveformWidth(OvWindowRec *window, int with_keys);
// The width of the vertical piano keys beside a waveform of draw_width.
double ovCalcVerticalKeysWidth(double draw_width);
// The data range of a wave as the vertical scale shows it; 1 when known.
int ovGetDataRange(OvWindowRec *window, OvWaveRec *wave, int log_flag, double *dmin, double *dmax);
// The wave the window's canvas shows (the spectrogram while it is shown).
OvWaveRec *ovGetTargetWave(OvWindowRec *window);
void ovReloadWave(OvWindowRec *window, OvWaveRec *wave, int all_sub_areas, int in_thread);
void ovDrawOverview(OvWindowRec *window, int flag);
void ovRedrawWave(OvWindowRec *window);
void ovDrawBackground(void *target, OvWindowRec *window);
void ovRefreshWindowEx(OvWindowRec *window, int cursor_flag, int overview_flag);
void ovSetWindowCursor(OvWindowRec *window, int type);
void ovUnsetWindowCursor(OvWindowRec *window);
// Refills the label lists of the information area.
void ovUpdateLabelList(OvWindowRec *window);
// The raw-format dialog for a file no plug-in claims: 1 when closed with OK
// (the settings' raw_ fields then say how to read the file).
int ovPopupFormatDialog(OvConfigRec *config, const char *path);
