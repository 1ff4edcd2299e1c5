// Spectrogram computation.

#include "app/wave/spectrogram.h"

OvWaveRec *ovGetSpectrogram(OvWaveRec *, int64_t, int64_t, int, int, int64_t, double, int *interrupted_out)
{
    if (interrupted_out) *interrupted_out = 0;
    return nullptr;
}

int64_t ovAnalysisCQTBlock(AxCQTRec *, DVector *, int64_t, int64_t, int64_t, AxCQTBlock *, DVector *)
{
    return 0;
}

double ovGetCepstrumF0(OvWaveRec *, DVector *, int64_t, int64_t, double) { return 0.0; }
