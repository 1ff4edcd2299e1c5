#pragma once
// The components of a wave window: frame, menu bar, tool bar, the box with
// the overview strip, the canvas and the horizontal scroll bar, the
// vertical scroll bar and the information area; the frame's close,
// destroy, tool-bar, dropped-files and hand-off callbacks. The menu bar,
// the tool bar and the canvas's popup menu are built through the window's
// menu hooks (menu_hooks.h).

#include <cstdint>

struct AxComponent;
struct OvWaveRec;
struct OvWindowRec;

// Builds every component of the window; nothing for NULL.
void ovCreateWindowComponents(OvWindowRec *window);
// Opens each dropped file in a new window, unless a process runs.
void ovDropFilesCB(AxComponent *frame, void *window, int count, char **names);
// 0 while a process runs: the files of a later start then wait until it
// ends, instead of being refused as a drop is.
int ovHandOffReadyCB(AxComponent *frame, void *window);

// The frame's close button and the File menu's "close": closes the window
// (asking about unsaved changes).
void ovCloseCB(AxComponent *item, void *window);
// The frame's destroy notification frees the window record.
void ovDestroyWindowCB(AxComponent *frame, void *window);
// The tool-bar toggle of the window menu shows or hides every tool bar.
void ovToggleToolBarCB(AxComponent *frame, void *window);
void ovShowAllToolBar(OvWindowRec *window, int show);
