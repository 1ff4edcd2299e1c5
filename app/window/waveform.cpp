#include "app/window/waveform.h"

void ovDrawWaveform(AxComponent *, OvWindowRec *, OvWaveRec *, int, int64_t, int64_t, int, int, double,
                    double, double, int, int, int64_t, int64_t, int, int, int)
{
}

void ovDrawWaveformLine(AxComponent *, OvWaveRec *, int, int64_t, int, int, int, double, double, double,
                        int64_t, int64_t, int, int)
{
}

void ovDrawPeakSegment(AxComponent *, AxGraphics *, int, int, int, int, int, int, int, int) {}

int getXAxisPosition(DVector *, int64_t, int64_t, int, double) { return 0; }

double ovCalcXFactor(DVector *, int64_t, int64_t, int64_t, int, double, double) { return 0.0; }
