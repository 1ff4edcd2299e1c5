#pragma once
// Sense levels of the wave windows: which menu, tool-bar and popup items
// are enabled follows from each window's state. Every item carries a
// group and a level; a window holds a level per group, and an item is
// greyed while its own level is above its group's level in its window.
// The application never stores the levels: it recomputes them from the
// window's state whenever that state changes. All of it runs in the GUI
// thread.

#include <cstdint>

struct OvWaveRec;
struct OvWindowRec;

// The groups of the menu, tool-bar and popup items and of the scroll bars.
enum OvMenuGroup {
    OV_MENU_GROUP_NONE = 0,              // items without group
    OV_MENU_GROUP_OPEN = 10,             // "open", "saveAs"
    OV_MENU_GROUP_SAVE = 20,             // "save"
    OV_MENU_GROUP_PLAY = 30,             // play items
    OV_MENU_GROUP_PAGE = 40,             // page, zoom and pause items, scroll bars
    OV_MENU_GROUP_CHANNEL = 50,          // "monauralize"
    OV_MENU_GROUP_WINDOWS = 60,          // window-set items
    OV_MENU_GROUP_QUIT = 65,             // "Quit"
    OV_MENU_GROUP_EDIT = 70,             // edits, analyses, spectrogram, time format, sound options
    OV_MENU_GROUP_CLIPBOARD_EDIT = 75,   // "cutWave", "copyWave"
    OV_MENU_GROUP_LABEL = 80,            // label items
    OV_MENU_GROUP_NORMAL_LABEL = 90,     // normal-label items
    OV_MENU_GROUP_REGION_LABEL = 100,    // region-label items
    OV_MENU_GROUP_UNDO = 110,            // "undoWave", "redoWave"
    OV_MENU_GROUP_CLIPBOARD_INSERT = 130 // clipboard insertions
};

// Recomputes all group levels of the window; with windows_flag 1 also the
// groups shared by all windows (and, for the clipboard window, every
// other window, whose clipboard items depend on it).
void ovSetWindowSenseLevel(OvWindowRec *window, int windows_flag);
void ovUpdateWindowSenseLevel(OvWindowRec *window);

// The groups shared by all windows: window navigation and quit.
void ovSetWindowsSenseLevel(void);

// Bookkeeping when a process starts (process 1) or ends (0) in a window:
// the process counters, the windows it blocks, their levels and close
// styles.
void ovSetProcessSenseLevel(OvWindowRec *window, int process);
// The window's document leaves it (going 0) or the window goes (going 1)
// while processes it started are still counted: their end reports will be
// dropped, so they end here. A window that goes is forgotten as blocked.
void ovEndWindowProcesses(OvWindowRec *window, int going);

// The selection-dependent groups, whenever the selection is set or cleared.
void ovSetSelectionSenseLevel(OvWindowRec *window, int has_selection);

// One edit group's level from the selection's channel and the document's
// channel count.
void ovSetEditSenseLevel(OvWindowRec *window, int32_t group, int has_selection);

// Undo and redo follow the older and newer versions of the document.
void ovUpdateUndoMenu(OvWindowRec *window);

// 1 when the version has an older (undo) / a newer (redo) version; 0 for
// NULL.
int ovIsUndoPossible(OvWaveRec *wave);
int ovIsRedoPossible(OvWaveRec *wave);
