#pragma once
// Analysis windows: the analysis of a region of a sound window shown in
// its related frequency (or time) window, the analysis items of the canvas
// popup menu, and the re-analysis of every analysis window and spectrogram
// after the analysis settings change. GUI thread only.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

// Analyses [offset, offset + length) of the window's document (the
// settings' constant-Q code with cqt_flag, else their analysis code) and
// shows the result in the related analysis window, reused unless new_flag
// is set and the analysis_new_window setting is on, else in a new window.
// The analysis window, or NULL (the reason was shown on the window).
OvWindowRec *ovAnalysisWindow(OvWindowRec *window, int64_t offset, int64_t length, int cqt_flag,
                              int new_flag);

// Analyses a stretch centred on the cursor: wide band (kind 2), narrow
// band (kind 1) or constant-Q (kind 8), and selects it. The analysis
// window, or NULL.
OvWindowRec *ovAnalysisAroundPoint(OvWindowRec *window, int kind);

// After a settings change: every sound window with an analysis window is
// analysed again over its current selection, and every shown spectrogram
// whose kind depends on a changed group of settings is recomputed.
void ovReanalysisAll(OvWindowRec *start_window, int fft_changed, int lifter_changed, int cqt_changed);

// Popup menu callbacks; window is the OvWindowRec.
void ovAnalysisRegionCB(AxComponent *item, void *window);
void ovAnalysisWideCB(AxComponent *item, void *window);
void ovAnalysisNarrowCB(AxComponent *item, void *window);
void ovAnalysisCQTCB(AxComponent *item, void *window);
