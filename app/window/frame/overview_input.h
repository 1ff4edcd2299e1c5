#pragma once
// The overview strip worked with the pointer: its draw callback, which
// hands the strip its input callbacks on the first drawing, and the
// gestures over the view box.

struct AxComponent;
struct OvWindowRec;

// Draw callback of "overviewCanvas" (data: the window): remembers the
// canvas and redraws the strip.
void ovDrawOverviewCB(AxComponent *canvas, void *window);
// The view box's edges relative to x: stdiff = x - pixel of the first
// shown point, eddiff = x - pixel of the last; thumb_flag is 1 for a box
// under 31 pixels with x strictly inside. 0 without document or while it
// is processed and not playing.
int ovGetOverviewEdgeDiff(OvWindowRec *window, int x, int *stdiff, int *eddiff, int *thumb_flag);
// 0 near the left edge, 1 near the right edge, 2 inside the box, -1 outside.
int ovGetOverviewEdgeState(int stdiff, int eddiff, int thumb_flag);
// Pointer motion over the strip: the sizing or moving shape over the box.
void ovOverviewPointerMotionCB(AxComponent *canvas, void *window);
// Button press, release and motion over the strip: paging, dragging and
// resizing the box, centring on the pointer, and scrubbing.
void ovOverviewButton(AxComponent *canvas, void *window);
