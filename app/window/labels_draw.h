#pragma once
// Labels and region marks on the wave canvas.

struct AxComponent;
struct AxGraphics;
struct OvWindowRec;

// Fills (with the "XOR" graphics: inverts) the span between two pixel
// positions of the waveform area over one channel band, or over every
// channel for channel -1. no_keys_offset 1 keeps x from being shifted past
// vertical keys at the left.
void ovFillRegion(AxComponent *target, AxGraphics *graphics, OvWindowRec *window, int channel, int start_d,
                  int end_d, int no_keys_offset, double y_top, double width, double channel_height);
void ovDrawRegionLabels(AxComponent *target, OvWindowRec *window);
void ovDrawLabels(AxComponent *target, OvWindowRec *window);
// After a change of the label store: sorts the labels (keeping the active
// one), drops an active label that went, refreshes the window and refills
// its label lists.
void ovUpdateLabels(OvWindowRec *window);
