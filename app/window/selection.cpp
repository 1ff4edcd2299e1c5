/*
 * Takes the requests to select, refresh and draw on a wave window and returns without changing the
 * window or the canvas. The single path between functions here runs from the toolkit callback to
 * ovDrawWave, and no state is shared, so calls may come in any order.
 */
#include "app/window/selection.h"

#include "app/command/menu_commands.h"

void ovUpdateDisplayRegion(OvWindowRec *) {}
void ovSelectRegion(OvWindowRec *, int, int64_t, int64_t) {}
void ovReverseMainRegion(AxComponent *, OvWindowRec *, int, int, int) {}
void ovReverseRegionForComponent(AxComponent *, OvWindowRec *, int, int, int, int) {}
void ovReverseRegion(OvWindowRec *, int, int, int) {}
void ovRedrawRegion(AxComponent *, OvWindowRec *) {}
void ovClearRegion(OvWindowRec *) {}
void ovRefreshWindowWithSelection(OvWindowRec *, int, int, int, int, int) {}
void ovRefreshWindowEx(OvWindowRec *, int, int) {}
void ovRefreshWindowWithRegion(OvWindowRec *, int, int, int) {}
void ovRefreshWindowState(OvWindowRec *, int) {}
int drawOrderCursor(OvWindowRec *, OvSubAreaRec *, AxComponent *, AxGraphics *) { return 0; }
void ovDrawPointCursor(OvWindowRec *, AxComponent *, AxGraphics *, int, int) {}
void ovDrawCursors(OvWindowRec *) {}
void ovDrawWave(OvWindowRec *) {}

// The data pointer is cast unchecked, so it has to be the OvWindowRec itself.
void ovDrawWaveCB(AxComponent *, void *window) { ovDrawWave(static_cast<OvWindowRec *>(window)); }
