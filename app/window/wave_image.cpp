/*
 * Finds the wave shown by a window through its first sub-area. The layout, drawing, copying and
 * printing calls take their arguments and do nothing, and those with a result return 0.
 */
#include "app/window/wave_image.h"

#include "app/window/window_rec.h"

// The pointer returned is the one the sub-area holds; nullptr means no window or no sub-area.
OvWaveRec *ovGetTargetWave(OvWindowRec *window)
{
    if (!window || !window->first_sub_area) return nullptr;
    return window->first_sub_area->wave;
}

// None of the output pointers is written, so the caller's variables keep their values.
void ovCalcDrawBasicSizeParams(OvWindowRec *, OvWaveRec *, int64_t, int64_t, int, int, double, double, double,
                               int *, int *, int *, int *, int *, int *, double *, int *, int *, int *, int *)
{
}
void ovDrawWaveImageCore(AxComponent *, OvWindowRec *, OvWaveRec *, int64_t, int64_t, int64_t, int64_t, int,
                         double, double, double, double, double, double, int)
{
}
int64_t ovDrawWaveSubAreaImage(AxComponent *, OvWindowRec *, OvSubAreaRec *, int64_t, double, double, double)
{
    return 0;
}
void ovGetSubAreaAmplitudeRange(OvWindowRec *, OvSubAreaRec *, double *min, double *max)
{
    // The maximum lies below the minimum, so a caller testing max - min > 0 finds no range.
    if (min) *min = 0.0;
    if (max) *max = -1.0;
}
void ovDrawWholeWaveImage(AxComponent *, OvWindowRec *) {}
void ovDrawWaveImageCB(AxComponent *, OvWindowRec *) {}
void ovDrawWaveImageComponentCB(AxComponent *, void *) {}
void ovFillBackground(AxComponent *, int, int) {}
void ovDrawBackground(AxComponent *, OvWindowRec *) {}
void ovDrawSubAreaBackground(AxComponent *, OvWindowRec *, OvSubAreaRec *) {}
void ovCopyImage(OvWindowRec *) {}
int ovPrintWaveImage(AxComponent *, OvWindowRec *) { return 0; }
void ovPrintWaveImagePageCB(AxComponent *, void *) {}
void ovPrintWaveImagePage(AxComponent *, OvWindowRec *) {}
