/*
 * Draws and measures nothing, and answers queries with constants.
 */
#include "app/window/graphics.h"

// ovDrawLabel and ovDrawRegionLabels test this result and return on null, so neither of them
// draws.
OvGraphicsRec *ovGetGraphicsRec(void) { return nullptr; }
void ovCreateGraphics(OvConfigRec *) {}
void ovDrawMeter(AxComponent *, OvWindowRec *, OvWaveRec *, int, int, int, double, double) {}
void ovDrawMeterBar(AxComponent *, OvWindowRec *, int, int, double, double) {}
int ovHasMeter(OvWindowRec *) { return 0; }
// Non-zero for a null wave too, so dividing by it is defined.
double ovGetWaveFullScale(OvWaveRec *) { return 1.0; }
// The four extents are left unwritten; callers must initialise them.
int ovGetInfoStringExtent(AxComponent *, const char *, int *, int *, int *, int *) { return 0; }
int ovDrawInfoString(AxComponent *, int, int, const char *) { return 0; }
void ovDrawHorizontalMeterBar(AxComponent *, OvWindowRec *, double, int, int, int, double, double) {}
void ovDrawRecIndicator(AxComponent *, OvWindowRec *, int, int, int) {}
void ovDrawRecBar(AxComponent *, OvWindowRec *, int, int, int, int, int) {}
