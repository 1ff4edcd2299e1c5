#pragma once
// The spectrogram dialog ("Spectrogram Setting"): range and limiting
// threshold track bars and the simplified and grey-scale check boxes. Its
// controls write the settings at once and redraw the spectrogram of the
// window it was last opened for, without computing it again.

#include <cstdint>

struct AxComponent;
struct OvConfigRec;
struct OvWindowRec;

struct OvSpectrogramDialogRec {
    AxComponent *dialog;
    AxComponent *range_track_bar;
    AxComponent *limit_threshold_track_bar;
    AxComponent *simplified_button;
    AxComponent *gray_scale_button;
    OvWindowRec *window;
    OvConfigRec *config;
    // The toolkit serial of the dialog, to know it is still alive.
    uint64_t serial;
};

// The program's spectrogram dialog record; NULL before the first opening.
OvSpectrogramDialogRec *ovGetSpectrogramDialog(void);
// Builds the dialog of the record from its settings: the dialog, or NULL.
AxComponent *ovCreateSpectrogramDialog(OvSpectrogramDialogRec *record);
// Menu "spectrogramDialog": fills the dialog from the settings, makes the
// window its target and shows it.
void ovPopupSpectrogramDialogCB(AxComponent *item, void *window);
// The dialog's buttons: OK and Cancel close it.
void ovPopdownSpectrogramDialogCB(AxComponent *dialog, void *record);
// The track bars and check boxes (data is the record): store the value
// and redraw the target window's shown spectrogram.
void spectrogramTrackBarCB(AxComponent *component, void *record);
void spectrogramCheckBoxCB(AxComponent *component, void *record);
