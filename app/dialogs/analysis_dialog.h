#pragma once
// The analysis dialog ("Preference for Analysis"): the analysis type, the
// window function, the FFT lengths and the lifter on "Parameters", the
// constant-Q settings on "CQT Parameters", and the display attributes on
// "Attribute". A modeless dialog, built on first use and kept; every
// opening fills it from the current settings. OK and Apply check every
// value first (a refused value is named in a message over the dialog,
// which stays open, and changes no setting), store them and have every
// analysis window and spectrogram recomputed.

#include <cstdint>

struct AxComponent;
struct OvConfigRec;

struct OvAnalysisDialogRec {
    OvConfigRec *config;
    AxComponent *dialog;
    AxComponent *tab_box;
    AxComponent *analysis_type_combo;
    AxComponent *window_type_combo;
    AxComponent *fft_length_combo;
    AxComponent *max_fft_length_combo;
    AxComponent *lifter_combo;
    AxComponent *new_window_button;
    AxComponent *linear_spectrum_button;
    AxComponent *normalize_spectrum_button;
    AxComponent *normalize_spectrum_max_button;
    AxComponent *cqt_bins_per_octave_combo;
    AxComponent *cqt_min_freq_combo;
    AxComponent *cqt_min_freq_note_button;
    AxComponent *cqt_use_erb_button;
    AxComponent *cqt_margin_factor_combo;
    AxComponent *cqt_transition_factor_combo;
    int fft_spectrogram_parameter_updated;
    int lifter_updated;
    int cqt_spectrogram_parameter_updated;
    // The toolkit serial of the dialog, to know it is still alive.
    uint64_t serial;
};

// The program's analysis dialog record, its dialog built (with
// ovCreateAnalysisDialog) when there is none; NULL when it cannot be built.
OvAnalysisDialogRec *ovGetAnalysisDialog(void);
// Builds the dialog of the record from its settings: the dialog, or NULL.
AxComponent *ovCreateAnalysisDialog(OvAnalysisDialogRec *record);
// Menu "analysisDialog": fills the dialog from the settings and shows it.
void ovPopupAnalysisDialogCB(AxComponent *item, void *window);
// The dialog's buttons (data is the record): OK and Apply check, store and
// recompute; OK and Cancel close.
void ovPopdownAnalysisDialogCB(AxComponent *dialog, void *record);
// Reads the "Parameters" and "Attribute" tabs into the settings and sets
// the record's fft and lifter flags. 0 (nothing stored, message shown over
// the dialog) when a value is refused, else 1.
int ovReadAnalysisDialog(OvAnalysisDialogRec *record);
// Reads the "CQT Parameters" tab into the settings and sets the record's
// CQT flag. 0 (nothing stored, message shown) when a value is refused.
int ovGetCurrentCQTParameterValues(OvAnalysisDialogRec *record);
// Adds the "CQT Parameters" tab to tab_box and fills it: the tab, or NULL.
AxComponent *ovAddCQTParameterTab(OvAnalysisDialogRec *record, AxComponent *tab_box);
// Makes the controls of the CQT tab: 1, or 0 when one cannot be made.
int ovCreateCQTParameterTab(OvAnalysisDialogRec *record, AxComponent *tab);
