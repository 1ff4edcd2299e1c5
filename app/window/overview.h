#pragma once
// The overview strip: the whole document at a glance with the view and the
// selection marked.

struct AxComponent;
struct OvWindowRec;

// Draw callback of "overviewCanvas" (data: the window): remembers the
// canvas and redraws the strip.
void ovDrawOverviewCB(AxComponent *canvas, void *window);
// Full redraw: background, the scales and peaks of every channel over the
// whole document, then the view box, selection and cursor.
void ovDrawOverview(OvWindowRec *window, int refresh_flag);
// Draws (in XOR mode: toggles) the cursor line, the view box and the
// selection, then refreshes the canvas when asked.
void ovUpdateOverview(OvWindowRec *window, int cursor_flag, int box_flag, int selection_flag,
                      int refresh_flag);
// Fills or inverts the selection span start_d .. end_d (overview pixels).
void ovReverseOverviewRegion(OvWindowRec *window, int channel, int start_d, int end_d);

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
