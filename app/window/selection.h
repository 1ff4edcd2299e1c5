#pragma once
// The selection and the cursor of a wave window in samples and pixels, the
// canvas redraw and the refresh that composes image, selection, labels,
// cursors and information lines on the canvas.

struct OvWindowRec;

void ovRefreshWindowEx(OvWindowRec *window, int cursor_flag, int overview_flag);
