#pragma once
// Drawing a window again after an edit, a zoom, a scroll or a change of
// settings: from the data already read (ovRedrawWave), or after reading
// the displayed range again (ovReloadWave); every window at once
// (ovDrawAllWave); and the view of all windows aligned with one.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;
struct OvWaveRec;

// 0 for a NULL window, else 1.
int ovRedrawWave(OvWindowRec *window);
// Reads the displayed range of wave (the window's wave when NULL) and, with
// all_sub_areas 1, of the other waves shown, then redraws. 0 for a NULL
// window, else 1.
int ovReloadWave(OvWindowRec *window, OvWaveRec *wave, int all_sub_areas, int in_thread);
// Redraws this window and every other window of the ring.
void ovDrawAllWave(OvWindowRec *window);
// The "alignWindow" item: the other windows show this window's range.
void ovAlignWindowCB(AxComponent *item, void *window);
// 1 when |length - new_length| is at most percent per cent of length.
int ovIsLengthNearlyEqual(int64_t length, int64_t new_length, double percent);
