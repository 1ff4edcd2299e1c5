#pragma once
// The selection and the cursor of a wave window in samples and pixels, the
// canvas redraw and the refresh that composes image, selection, labels,
// cursors and information lines on the canvas.

#include <cstdint>

struct AxComponent;
struct AxGraphics;
struct OvSubAreaRec;
struct OvWindowRec;

// Recomputes sel_st_d and sel_ed_d from sel_st and sel_ed (never narrower
// than one pixel); both -1 when either end is -1.
void ovUpdateDisplayRegion(OvWindowRec *window);
// Sets the selection to start .. end (either order, clamped to the wave),
// or clears it when both ends fall outside or meet.
void ovSelectRegion(OvWindowRec *window, int channel, int64_t start, int64_t end);
void ovReverseMainRegion(AxComponent *target, OvWindowRec *window, int channel, int start_d, int end_d);
void ovReverseRegionForComponent(AxComponent *target, OvWindowRec *window, int channel, int start_d,
                                 int end_d, int overview_flag);
void ovReverseRegion(OvWindowRec *window, int channel, int start_d, int end_d);
// After the image was redrawn: the selection again (XOR mode).
void ovRedrawRegion(AxComponent *target, OvWindowRec *window);
void ovClearRegion(OvWindowRec *window);

void ovRefreshWindowWithSelection(OvWindowRec *window, int channel, int start_d, int end_d, int draw_cursor,
                                  int overview_flag);
void ovRefreshWindowEx(OvWindowRec *window, int draw_cursor, int overview_flag);
// After new data was drawn into columns [left, right) of the image: those
// columns alone reach the screen when nothing spans them over the image
// (a selection, labels), else the whole window as ovRefreshWindowEx.
void ovRefreshWindowColumns(OvWindowRec *window, int left, int right);
void ovRefreshWindowWithRegion(OvWindowRec *window, int channel, int start_d, int end_d);
void ovRefreshWindowState(OvWindowRec *window, int overview_flag);
// Redraws the canvas with its selection, cursor and overview.
void ovRefreshWindow(OvWindowRec *window);
// No selection; the menu items that need one are greyed.
void ovClearSelection(OvWindowRec *window);

// The horizontal cursor of a frequency bin; 1 when it drew a halo.
int drawOrderCursor(OvWindowRec *window, OvSubAreaRec *area, AxComponent *target, AxGraphics *graphics);
void ovDrawPointCursor(OvWindowRec *window, AxComponent *target, AxGraphics *graphics, int x, int halo_flag);
void ovDrawCursors(OvWindowRec *window);

// The canvas redraw: sizes, wave image, refresh.
void ovDrawWave(OvWindowRec *window);
// The draw function of "waveImage" (the window is its callback data): the
// first drawing reads the whole version, later ones draw what was read.
void ovDrawWaveImageCB(AxComponent *target, OvWindowRec *window);
// The same as a toolkit callback (data is the window).
void ovDrawWaveImageComponentCB(AxComponent *target, void *window);
