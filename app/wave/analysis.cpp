#include "app/wave/analysis.h"

int ovIsCQTAnalysisType(int) { return 0; }
int ovIsFrameAnalysisType(int) { return 0; }
int ovGetAnalysisFreqAxis(int, int) { return 0; }
int ovSetAnalysisResultType(OvWaveRec *, int) { return 0; }
int ovGetLifterSamples(double, double) { return 0; }
double ovGetAnalysisNorm(OvWaveRec *) { return 1.0; }
int ovGetAnalysisFFTLength(OvWindowRec *, int64_t) { return -1; }
DVector *xovGetWindowFunction(int, int, double *) { return nullptr; }
OvAnalysisRec *ovInitAnalysisRec(OvWaveStateRec *, int, int64_t, int64_t, int *, double *, int *, int64_t *,
                                 double)
{
    return nullptr;
}
void ovFreeAnalysisRec(int, OvAnalysisRec *) {}
int ovAnalysisWaveFrame(OvAnalysisRec *, OvWaveStateRec *, int, DVector *, DVector *, int64_t, int, int,
                        double, double, double, DVector *)
{
    return -1;
}
int ovScaleAmplitudeSpectrum(OvWaveStateRec *, int, DVector *, int, double, double) { return 0; }
OvWaveRec *ovAnalysisWave(OvWaveRec *, int64_t, int64_t, int, int, int, double) { return nullptr; }
OvWaveRec *ovGetBlockSpectrum(OvWaveStateRec *, const double *, int64_t, double, double) { return nullptr; }
