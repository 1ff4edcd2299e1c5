// The spectrogram sub-plot of a wave window.

#include "app/window/spectrogram_subplot.h"

OvWaveRec *getSpectrogramToDraw(OvWindowRec *, int, int, int *interrupted_out)
{
    if (interrupted_out) *interrupted_out = 0;
    return nullptr;
}

void setSpecgramToDraw(OvWindowRec *, OvWaveRec **, OvWaveRec *) {}

void ovShowSpectrogramSubArea(OvWindowRec *, OvWaveRec *) {}

int ovSubplotSpectrogram(OvWindowRec *, int, int) { return 0; }

int ovSubplotSpectrogramChecked(OvWindowRec *, int, int) { return 0; }

int ovSubplotMainSpectrogram(OvWindowRec *, int, int) { return 0; }

void ovResetSpectrogramState(OvWindowRec *) {}

void ovRecomputeSpectrogram(OvWindowRec *) {}

void ovUpdateSpectrogramCB(AxComponent *, void *) {}

void ovNoSpectrogramCB(AxComponent *, void *) {}

void ovWideSpectrogramCB(AxComponent *, void *) {}

void ovNarrowSpectrogramCB(AxComponent *, void *) {}

void ovNarrowSmoothedSpectrogramCB(AxComponent *, void *) {}

void ovCqtSpectrogramCB(AxComponent *, void *) {}

void ovCheckSpectrogramDrawKeysCB(AxComponent *, void *) {}
