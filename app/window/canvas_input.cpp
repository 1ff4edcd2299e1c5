// The pointer, the keys and the wheel on the main canvas of a wave window.

#include "app/window/canvas_input.h"

void ovButtonMotionCB(AxComponent *, void *) {}

void ovMoveCursorCB(AxComponent *, void *) {}

void ovKeyPressCB(AxComponent *, void *) {}

void ovWheelCB(AxComponent *, void *) {}

void ovScrollByKey(OvWindowRec *, unsigned long, int64_t) {}

void ovLButtonPress(OvWindowRec *, int, int) {}

void ovLButtonMotion(OvWindowRec *, int, int) {}

void ovLButtonRelease(OvWindowRec *, int, int) {}

void ovLButtonScroll(OvWindowRec *, int, int) {}

void ovMButtonPress(OvWindowRec *) {}
