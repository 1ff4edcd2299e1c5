#pragma once
// The small modal dialogs of the edits that need a number: bits-per-sample
// conversion, amplify, maximize, sampling-rate conversion, change of one
// sample value and insertion of a pause. Two of them serve several edits:
// the rate dialog (a track bar, a percent field and a dB field kept in
// step) and the one-line string dialog. Each dialog is built on first use
// and kept for the program's life.

struct AxComponent;
struct OvWindowRec;

// percentageTodBString and OV_DB_STRING_SIZE live with the preference
// dialog's value helpers.
#include "app/dialogs/preference_dialog.h"

struct OvRateChangeDialogRec {
    AxComponent *dialog;
    AxComponent *track_bar;
    AxComponent *rate_combo;
    AxComponent *db_combo;
    double minimum;
    double maximum;
    double rate;  // percent
    int reason;   // -1 until the dialog is closed
    int updating; // set while the controls are brought in step
};

struct OvStringChangeDialogRec {
    AxComponent *dialog;
    AxComponent *text;
    int reason; // -1 until the dialog is closed
};

// Builds a rate dialog; the lists end with NULL. The record lives as long
// as the program.
OvRateChangeDialogRec *rateChangeDialog(const char *title, const char *rate_label,
                                        const char *const *rate_list, const char *db_label,
                                        const char *const *db_list, double maximum);
// Shows the dialog modally with *rate; on OK stores the rate entered into
// *rate and returns 1, else 0.
int ovPopupRateChangeDialog(OvRateChangeDialogRec *record, double *rate);
// Brings the controls other than source in step with rate.
void updateRateChangeDialog(AxComponent *source, OvRateChangeDialogRec *record, double rate);
void rateChangeTrackBarCB(AxComponent *component, void *record);
void ovRateChangeRateComboCB(AxComponent *component, void *record);
void ovRateChangedBComboCB(AxComponent *component, void *record);
void popdownRateChangeDialogCB(AxComponent *component, void *record);

// Builds a one-line string dialog (unit may be NULL).
OvStringChangeDialogRec *stringChangeDialog(const char *title, const char *label, const char *unit,
                                            int offset, int size);
// Shows it modally (unit and text replace the shown ones when not NULL);
// after OK a new copy of the text (free with axFree), else NULL.
char *ovPopupStringChangeDialog(OvStringChangeDialogRec *record, const char *unit, const char *text);

void ovBitConvDialog(OvWindowRec *window);
void popdownBitConvDialogCB(AxComponent *component, void *window);
void ovSampFreqConvDialog(OvWindowRec *window);
void popdownSampFreqConvDialogCB(AxComponent *component, void *window);

// Menu and popup-menu callbacks; data is the window.
void ovBitConvDialogCB(AxComponent *item, void *window);
void ovSampFreqConvDialogCB(AxComponent *item, void *window);
void ovPopupAmplifyDialogCB(AxComponent *item, void *window);
void ovPopupMaximizeDialogCB(AxComponent *item, void *window);
void ovValueChangeCB(AxComponent *item, void *window);
void ovInsertPauseDialogCB(AxComponent *item, void *window);
