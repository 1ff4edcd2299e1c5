#pragma once
// The cursor point of a wave window, which the windows of the ring showing
// the same kind of data follow, and the mouse cursor's shape over a canvas.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

void ovUpdatePoint(OvWindowRec *window, int64_t samp);
// 1 when the cursor moved to samp (then every linked window follows).
int ovSetCursorPoint(OvWindowRec *window, int64_t samp);
void ovMoveAllCursor(OvWindowRec *window);
// Mouse-cursor types: 1 I-beam, 2 busy, 5 move, 13 and 14 horizontal
// sizing; any other type restores the canvas's default.
void ovSetCanvasCursorType(AxComponent *canvas, int type);
void ovSetWindowCursor(OvWindowRec *window, int type);
void ovUnsetWindowCursor(OvWindowRec *window);
