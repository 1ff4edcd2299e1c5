#pragma once
// The application's top-level record: what belongs to no single window (the
// toolkit top level, the empty, dialog and clipboard windows, the print
// canvas, the counts of open windows and running processes and the main
// mutex that guards them). The settings record points to it. The windows
// form a ring: the toolkit's top-level frames whose user data is a window
// record.

#include <cstdint>

struct AxTopLevel;
struct AxComponent;
struct OvConfigRec;
struct OvWindowRec;

struct OvTopLevelRec {
    AxTopLevel *toplevel;
    OvWindowRec *empty_window;
    OvWindowRec *dialog_window;
    OvWindowRec *clipboard_window;
    int graphics_mode_caps;
    int rubber_band_selection;
    double log10_half;
    AxComponent *print_canvas;
    int num_window;
    int num_process;
    int playable;
    int block_flag;
    void *main_mutex;
};

// Makes the record once and stores it in config->top_level; a second call
// does nothing (it stores the existing record when config has none).
void ovInitTopLevel(AxTopLevel *toplevel, OvConfigRec *config);
// Forgets the record, so that a new start in the same process (the test
// entry) makes a new one; the old main mutex is released.
void ovResetTopLevel(void);
// The process's record, NULL before ovInitTopLevel.
OvTopLevelRec *ovGetTopLevelRec(void);

// Counts of open windows and of windows running a process (0 before the
// record exists).
int ovGetNumWindow(void);
int ovGetNumProcess(void);

// The next or previous wave window of the ring (the clipboard window only
// while it is shown); NULL when window is the only one, NULL or has no frame.
OvWindowRec *ovGetNextWindow(OvWindowRec *window);
OvWindowRec *ovGetPrevWindow(OvWindowRec *window);

// The window's own mutex; 0 for NULL, else the mutex operation's result.
int ovLockWindowMutex(OvWindowRec *window);
int ovUnlockWindowMutex(OvWindowRec *window);
// The main mutex of the top-level record, reached through the window's
// settings; 0 for NULL.
int ovLockMainMutex(OvWindowRec *window);
int ovUnlockMainMutex(OvWindowRec *window);

// Counter changes, each under the main mutex. num_process never goes below
// 0; num_window neither.
void ovAddNumWindow(int delta);
void ovAddNumProcess(int delta);
