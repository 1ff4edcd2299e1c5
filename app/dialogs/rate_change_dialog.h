#pragma once
// The rate dialog: a track bar, a percent field and a dB field kept in
// step. The amplify and maximize dialogs are two of them, each built on
// first use and kept for the program's life.

#include <cstdint>

struct AxComponent;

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

// Where a rate dialog is kept, with the serial of its component.
struct OvRateChangeDialogSlot {
    OvRateChangeDialogRec *record;
    uint64_t serial;
};

// Builds a rate dialog; the lists end with NULL. The record lives as long
// as the program.
OvRateChangeDialogRec *rateChangeDialog(const char *title, const char *rate_label,
                                        const char *const *rate_list, const char *db_label,
                                        const char *const *db_list, double maximum);
// The slot's dialog, built again (with the texts of the string keys) when
// the toolkit destroyed it; NULL when it cannot be built.
OvRateChangeDialogRec *ovKeptRateChangeDialog(OvRateChangeDialogSlot *slot, const char *title_key,
                                              const char *rate_key, const char *const *rate_list,
                                              const char *db_key, const char *const *db_list, double maximum);
// Shows the dialog modally with *rate; on OK stores the rate entered into
// *rate and returns 1, else 0.
int ovPopupRateChangeDialog(OvRateChangeDialogRec *record, double *rate);
// Brings the controls other than source in step with rate.
void updateRateChangeDialog(AxComponent *source, OvRateChangeDialogRec *record, double rate);
void rateChangeTrackBarCB(AxComponent *component, void *record);
void ovRateChangeRateComboCB(AxComponent *component, void *record);
void ovRateChangedBComboCB(AxComponent *component, void *record);
void popdownRateChangeDialogCB(AxComponent *component, void *record);
