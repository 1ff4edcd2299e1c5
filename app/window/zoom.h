#pragma once
// Zoom of a wave window: the displayed range (offset and length of its
// wave) and the vertical range (amp_min .. amp_max).

#include <cstdint>

struct OvWindowRec;
struct OvWaveRec;

// Shows samples offset .. offset + length - 1, rounded through the target
// wave; refused while the window scrolls or zooms, without wave, or for a
// range outside the wave. 1 when the view changed.
int ovZoomRegion(OvWindowRec *window, int64_t offset, int64_t length);
// Sets the vertical range; for multi-order targets min and max are
// fractions of the bin range. Then the vertical bar and the picture follow.
void ovSetWindowAmpMinMax(OvWindowRec *window, OvWaveRec *target, double min, double max);
