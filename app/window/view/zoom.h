#pragma once
// Zoom of a wave window: the displayed range (offset and length of its
// wave) and the vertical range (amp_min .. amp_max).

#include <cstdint>

struct AxComponent;
struct OvWindowRec;
struct OvWaveRec;

// Shows samples offset .. offset + length - 1, rounded through the target
// wave; refused while the window scrolls or zooms, without wave, or for a
// range outside the wave. 1 when the view changed.
int ovZoomRegion(OvWindowRec *window, int64_t offset, int64_t length);
// Zooms by factor (2: in, 0.5: out) about the cursor when
// centre_on_cursor is set and the window is idle, else about the centre of
// the view; at least 2 points and at most the whole document. 1 when the
// view changed.
int ovZoomWindow(OvWindowRec *window, int centre_on_cursor, double factor);
// The step of the page commands while playing, in points: the setting
// "pause_play_step_time" (seconds), at most a quarter of the document.
int64_t ovGetPausePlayStepTime(OvWindowRec *window, OvWaveRec *wave);
// Sets the vertical range; for multi-order targets min and max are
// fractions of the bin range. Then the vertical bar and the picture follow.
void ovSetWindowAmpMinMax(OvWindowRec *window, OvWaveRec *target, double min, double max);

// The zoom callbacks of the View menu (window is the OvWindowRec).
void ovZoomInCB(AxComponent *item, void *window);
void ovZoomOutCB(AxComponent *item, void *window);
void ovZoomFullOutCB(AxComponent *item, void *window);
void ovZoomRegionCB(AxComponent *item, void *window);
void ovZoomInAmplitudeCB(AxComponent *item, void *window);
void ovZoomOutAmplitudeCB(AxComponent *item, void *window);
void ovZoomFullOutAmplitudeCB(AxComponent *item, void *window);
void ovAlignAmplitudeCB(AxComponent *item, void *window);
