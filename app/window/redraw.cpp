#include "app/window/redraw.h"

void ovReloadWave(OvWindowRec *, OvWaveRec *, int, int) {}
void ovRedrawWave(OvWindowRec *) {}
