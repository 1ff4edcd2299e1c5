#include "app/window/zoom.h"

int ovZoomRegion(OvWindowRec *, int64_t, int64_t) { return 0; }
void ovSetWindowAmpMinMax(OvWindowRec *, OvWaveRec *, double, double) {}
