#pragma once
// The file commands of a wave window: open into this or a new window, save,
// save as (through the save dialog, app/dialogs/save_dialog.h) and quit.

struct AxComponent;
struct OvWindowRec;

// Asks for a file and opens it into the window (new_window_flag 0) or a
// new window (1).
void ovOpenFile(AxComponent *parent, OvWindowRec *window, int new_window_flag);

// Asks for a name and format and writes the window's document there.
void ovSaveAs(AxComponent *parent, OvWindowRec *window);

// The File menu's and the tool bar's callbacks (window is the OvWindowRec).
void ovOpenCB(AxComponent *item, void *window);
void ovOpenNewCB(AxComponent *item, void *window);
void ovSaveCB(AxComponent *item, void *window);
void ovSaveAsCB(AxComponent *item, void *window);
// Closes every window (asking about unsaved changes), this one last.
void ovQuitCB(AxComponent *item, void *window);
