/*
 * Redraw calls with empty bodies: nothing is drawn, and int results are 0.
 */
#include "app/window/redraw.h"

int ovRedrawWave(OvWindowRec *) { return 0; }
int ovReloadWave(OvWindowRec *, OvWaveRec *, int, int) { return 0; }
void ovDrawAllWave(OvWindowRec *) {}
void ovAlignWindowCB(AxComponent *, void *) {}
int ovIsLengthNearlyEqual(int64_t, int64_t, double) { return 0; }
