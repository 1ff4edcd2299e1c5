#pragma once
// Scrolling a wave window: moving its view to another offset on the linear
// or the logarithmic frequency axis, also while the view follows playback,
// and the page commands and scroll bars that ask for it, and the ranges
// and values of both scroll bars.

#include <cstdint>

struct AxComponent;
struct OvWaveRec;
struct OvWindowRec;

// Scrolls the view to offset (direction -1, 0 or 1 tells a page command
// from a jump); move_cursor puts the cursor in the middle of the new view
// and moves a playback along; from_play is set by the play progress
// itself; in_thread is handed on to the reload. Always 0; a request that
// arrives while the window zooms or scrolls is dropped.
int ovScrollWindowEx(OvWindowRec *window, int direction, int64_t offset, int move_cursor, int from_play,
                     int in_thread);
// A jump to offset: ovScrollWindowEx with direction 0 from the GUI.
int ovScrollWindowTo(OvWindowRec *window, int64_t offset, int move_cursor);

// The Page menu's callbacks (window is the OvWindowRec).
void ovForwardCB(AxComponent *item, void *window);
void ovBackwardCB(AxComponent *item, void *window);
void ovGoHeadCB(AxComponent *item, void *window);
void ovGoTailCB(AxComponent *item, void *window);
void ovNextWindowCB(AxComponent *item, void *window);
void ovPrevWindowCB(AxComponent *item, void *window);

// The horizontal and the vertical scroll bar.
void ovScrollCB(AxComponent *scroll_bar, void *window);
void ovScrollAmplitudeCB(AxComponent *scroll_bar, void *window);

// Sets the horizontal scroll bar from the window's view.
void ovSetWindowValue(OvWindowRec *window);
// Points of the document per step of the horizontal scroll bar: 1 below
// 32768 points, else the points divided by 32768, rounded up.
int64_t ovGetScrollCoef(OvWaveRec *wave);
// The vertical scroll bar over the automatic range, and set from the
// window's amplitude range.
void ovInitVscroll(OvWindowRec *window);
void ovUpdateVscroll(OvWindowRec *window);
