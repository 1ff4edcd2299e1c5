/*
 * Accepts the shading requests for a spectrogram without drawing on the component or writing
 * through the pointers it is given. The pixel lookup yields 0 whatever the value, so even null
 * records are never dereferenced.
 */
#include "app/window/spectrogram_draw.h"

long ovGetSpectrogramPixel(OvWindowRec *, OvWaveRec *, double) { return 0; }

void ovDrawWaveformShading(AxComponent *, OvWindowRec *, OvWaveRec *, int, int, int, double, int, int,
                           int64_t, int64_t, int, int, int)
{
}

void ovDrawShadingOrderBlock(AxComponent *, OvWindowRec *, OvWaveRec *, int, int, int, int64_t, int64_t,
                             double, double, int64_t, int64_t, int, int, int, int, int, int, int)
{
}

void ovFillShadingCell(AxComponent *, OvWindowRec *, OvWaveRec *, int, int, int, int, int, double, double,
                       int64_t, int64_t, int, double *, int64_t *)
{
}
