/*
 * Gives every caller the same outcome whatever it passes: the callbacks return at once, and both
 * creators yield null without reading their arguments.
 */
#include "app/window/generate_dialog.h"

void ovPopupWaveformGenerateDialogCB(AxComponent *, void *) {}
AxComponent *createWaveformGenerateDialog(AxComponent *) { return nullptr; }
void selectWaveformComboCB(AxComponent *, void *) {}
void waveformGenerateChangeGainCB(AxComponent *, void *) {}
void waveformGenerateChangeGaindBCB(AxComponent *, void *) {}
void ovPopdownWaveformGenerateDialogCB(AxComponent *, void *) {}
// Callers must test the result for null before using it as a window.
OvWindowRec *ovCreateWindowForWaveformGenerate(OvConfigRec *, const char *, const char *, const char *, int,
                                               int, int, double, double, double, double, double, double,
                                               double)
{
    return nullptr;
}
