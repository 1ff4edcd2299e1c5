#pragma once
// The pointer, the keys and the wheel on the main canvas of a wave window:
// the cursor follows the pointer; the left button draws, extends and grabs
// the selection, drags it out of the window and activates and drags
// labels; the middle button plays or stops; the right button prepares the
// label items of the popup menu; keys scroll, play, stop and delete; the
// wheel scrolls and the Ctrl wheel zooms. GUI thread only; one drag at a
// time for the whole program.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

// Key symbols of the toolkit handled here; OV_KEY_WHEEL stands for one
// wheel step in ovScrollByKey.
#define OV_KEY_SPACE 32
#define OV_KEY_WHEEL 65280
#define OV_KEY_HOME 65360
#define OV_KEY_LEFT 65361
#define OV_KEY_RIGHT 65363
#define OV_KEY_PAGE_UP 65365
#define OV_KEY_PAGE_DOWN 65366
#define OV_KEY_END 65367
#define OV_KEY_DELETE 65535

// Canvas callbacks, the window as data: button press, release and motion;
// pointer motion; key press; wheel and Ctrl wheel.
void ovButtonMotionCB(AxComponent *canvas, void *window);
void ovMoveCursorCB(AxComponent *canvas, void *window);
void ovKeyPressCB(AxComponent *canvas, void *window);
void ovWheelCB(AxComponent *canvas, void *window);

// Without Shift scrolls the view by delta samples (the cursor stays); with
// Shift moves the cursor and the nearer end of the selection (Home and End:
// selects to the start or the end of the document).
void ovScrollByKey(OvWindowRec *window, unsigned long key, int64_t delta);

// The left-button state machine, in waveform coordinates.
void ovLButtonPress(OvWindowRec *window, int x, int y);
void ovLButtonMotion(OvWindowRec *window, int x, int y);
void ovLButtonRelease(OvWindowRec *window, int x, int y);
// One auto-scroll step while the left button drags beyond the left or the
// right edge of the waveform.
void ovLButtonScroll(OvWindowRec *window, int x, int y);
// The middle button: stops a playing window, else plays the selection.
void ovMButtonPress(OvWindowRec *window);
