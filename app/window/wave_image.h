#pragma once
// The off-screen image of a wave window's waveform area: layout of the
// sub-areas, their incremental drawing, the whole image and printing.

struct OvWindowRec;
struct OvWaveRec;

// The wave the window's canvas shows (the spectrogram while it is shown).
OvWaveRec *ovGetTargetWave(OvWindowRec *window);
void ovDrawBackground(void *target, OvWindowRec *window);
