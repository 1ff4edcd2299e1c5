#pragma once
// Closing a wave window: the save prompts for a modified document and its
// labels, closing one window or all of them, and giving up a document for
// another.

struct OvWindowRec;

// --- Prompts (responses: 1 cancel, 2 yes, 3 no) ---

int ovDisplaySaveErrorPrompt(OvWindowRec *window, int closing);
int ovDisplaySaveChangesPrompt(OvWindowRec *window, int label_flag, int region_flag);
// 0 when the user cancelled, 1 to go on closing.
int ovDisplayClosePrompt(OvWindowRec *window, int label_flag, int region_flag);
// 1 when closed (or turned into the empty window), 0 when cancelled.
int ovCloseWindow(OvWindowRec *window, int quit_flag, int keep_last);
int ovCloseWindowAlways(OvWindowRec *window, int quit_flag);
// A worker still runs on the window's document (or on one it shares), or
// the window is blocked by another's process: closing would free the
// document under the worker. The frame refuses the same way.
int ovIsWindowBusy(OvWindowRec *window);
// Closing every window, asked from window: refused at once, with the
// processing warning and before anything closes, while any of them runs a
// process or is blocked by one (closing would stop half-way). 1 when all
// may be asked to close.
int ovMayCloseAllWindows(OvWindowRec *window);
// Before the window's document is given up for another (an open into this
// window): the questions closing asks for a modified or unsaved document
// and its changed labels. 1 when it may go, 0 when the user cancelled.
int ovConfirmDiscardWindowWave(OvWindowRec *window);
