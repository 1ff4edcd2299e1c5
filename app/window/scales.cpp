#include "app/window/scales.h"

int ovGetDataRange(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0; }
