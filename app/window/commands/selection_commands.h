#pragma once
// The selection commands of the Page menu and the canvas's popup menu.
// All take the window as callback data and do nothing without a wave.

struct AxComponent;

// Selects the displayed range on all channels, or clears it when exactly
// that range is selected already.
void ovSelectRegionCB(AxComponent *item, void *window);
// Selects the whole wave on all channels.
void ovSelectAllCB(AxComponent *item, void *window);
// Gives the selection, in seconds (or Hz), to every other window of the
// same data type that has a wave and is not processing.
void ovSelectAllRegionCB(AxComponent *item, void *window);
// Keeps the range and steps its channel: all -> 0 -> 1 -> ... -> all.
void ovSelectNextChannelCB(AxComponent *item, void *window);
// From the cursor to the selection's end (or to the end of the wave).
void ovSelectFromHereCB(AxComponent *item, void *window);
// From the selection's start (or the head of the wave) to the cursor.
void ovSelectToHereCB(AxComponent *item, void *window);
