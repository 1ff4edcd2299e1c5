#pragma once
// The overview strip's drawing: the whole document at a glance with the
// view and the selection marked. Its input: overview_input.h.

struct OvWindowRec;

// Full redraw: background, the scales and peaks of every channel over the
// whole document, then the view box, selection and cursor.
void ovDrawOverview(OvWindowRec *window, int refresh_flag);
// Draws (in XOR mode: toggles) the cursor line, the view box and the
// selection, then refreshes the canvas when asked.
void ovUpdateOverview(OvWindowRec *window, int cursor_flag, int box_flag, int selection_flag,
                      int refresh_flag);
// Fills or inverts the selection span start_d .. end_d (overview pixels).
void ovReverseOverviewRegion(OvWindowRec *window, int channel, int start_d, int end_d);
