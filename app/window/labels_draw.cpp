#include "app/window/labels_draw.h"

void ovFillRegion(AxComponent *, AxGraphics *, OvWindowRec *, int, int, int, int, double, double, double) {}
void ovDrawRegionLabels(AxComponent *, OvWindowRec *) {}
void ovDrawLabels(AxComponent *, OvWindowRec *) {}
