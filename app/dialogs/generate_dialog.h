#pragma once
// The waveform-generation dialog of the file menu and the new window that
// a generation fills.

struct AxComponent;
struct OvConfigRec;
struct OvWindowRec;

// The "generate" menu command: builds the dialog on first use, clears the
// file name and pops the dialog up.
void ovPopupWaveformGenerateDialogCB(AxComponent *item, void *window);
// Builds the dialog (once; later calls return the same one).
AxComponent *createWaveformGenerateDialog(AxComponent *parent);
// Field callbacks: the sensitivity for the chosen waveform, and the two
// gain fields kept in step.
void selectWaveformComboCB(AxComponent *component, void *data);
void waveformGenerateChangeGainCB(AxComponent *component, void *data);
void waveformGenerateChangeGaindBCB(AxComponent *component, void *data);
// The dialog's button callback: checks the fields and starts the
// generation on OK.
void ovPopdownWaveformGenerateDialogCB(AxComponent *component, void *data);
// A new window on an empty document of the given format, filled by the
// generation. Lengths in seconds, phase in degrees, gain a factor. The
// window, or NULL when nothing could be started.
OvWindowRec *ovCreateWindowForWaveformGenerate(OvConfigRec *config, const char *filename,
                                               const char *plugin_name, const char *file_type, int bits,
                                               int channels, int edit_type, double rate, double length_s,
                                               double delay_s, double duration_s, double f0, double phase_deg,
                                               double gain);
