#pragma once
// Drawing a window again after an edit, a zoom, a scroll or a change of
// settings: from the data already read, or after reading them again.

struct OvWindowRec;
struct OvWaveRec;

void ovReloadWave(OvWindowRec *window, OvWaveRec *wave, int all_sub_areas, int in_thread);
void ovRedrawWave(OvWindowRec *window);
