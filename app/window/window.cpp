// Placeholder bodies until the window code lands.
#include "app/window/window_rec.h"

// Neither path is read and no window comes of the call. It returns nothing, so a caller can't tell
// from here whether anything opened.
void ovCreateWindow(const char *, const char *, int, OvConfigRec *, double, double) {}
// The null result tells the caller that there is no window. The wave is neither stored nor freed,
// so it stays with the caller, as it does in ovCreateWaveWindow.
OvWindowRec *ovCreateWaveWindowAt(OvWaveRec *, OvConfigRec *, int, int, int, double, double)
{
    return nullptr;
}
OvWindowRec *ovCreateWaveWindow(OvWaveRec *, OvConfigRec *, int, double, double) { return nullptr; }
OvWindowRec *xovNewWindowRec(OvConfigRec *, int) { return nullptr; }
void ovUpdateMeterWidth(OvWindowRec *) {}
void ovInitVscroll(OvWindowRec *) {}
void ovUpdateVscroll(OvWindowRec *) {}
void ovSetWaveWithRegion(OvWindowRec *, OvWaveRec *, double, double) {}
void ovSetWave(OvWindowRec *, OvWaveRec *) {}
void ovSetWindowTitle(OvWindowRec *) {}
void ovUpdateSameFileIndex(OvWindowRec *) {}
void ovResetWindow(OvWindowRec *, int) {}
void ovRefreshWindowWave(OvWindowRec *) {}
// The wave and the pointer that refers to it both stay as they are.
void ovDestroyWindowWave(OvWindowRec *, OvWaveRec **) {}
void ovDestroyWindow(OvWindowRec *) {}
// 0 lies outside the prompt responses 1 to 3, so it matches neither cancel, yes nor no.
int ovDisplaySaveErrorPrompt(OvWindowRec *, int) { return 0; }
int ovDisplaySaveChangesPrompt(OvWindowRec *, int, int) { return 0; }
// By the header's convention 0 means that the user cancelled, so a caller that honours it stops
// closing.
int ovDisplayClosePrompt(OvWindowRec *, int, int) { return 0; }
// 0 reads as cancelled here too: the window stays open and its record stays valid.
int ovCloseWindow(OvWindowRec *, int, int) { return 0; }
int ovCloseWindowAlways(OvWindowRec *, int) { return 0; }
int ovIsFrequencyFormat(OvConfigRec *) { return 0; }
OvSubAreaRec *ovNewSubArea(OvWindowRec *) { return nullptr; }
void ovRemoveSubArea(OvWindowRec *, OvSubAreaRec *) {}
OvSubAreaRec *ovSetWaveToSubArea(OvWindowRec *, OvWaveRec *, int, int) { return nullptr; }
int ovUnsetWaveToSubArea(OvWindowRec *, OvWaveRec *) { return 0; }
OvSubAreaRec *ovSetWaveToFirstSubArea(OvWindowRec *, OvWaveRec *, int) { return nullptr; }
OvSubAreaRec *ovReplaceSubAreaWave(OvWindowRec *, OvWaveRec *, OvWaveRec *, int) { return nullptr; }
// Null says that no band shows the wave, which agrees with the count of 0 from
// ovGetNumWaveSubArea.
OvSubAreaRec *ovFindWaveSubArea(OvWindowRec *, OvWaveRec *) { return nullptr; }
int ovIsSubAreaVisible(OvSubAreaRec *) { return 0; }
int ovGetSubAreaSpecgramFlag(OvSubAreaRec *) { return 0; }
int ovClearDrawnPos(OvWindowRec *, OvWaveRec *) { return 0; }
int ovClearAllDrawnPos(OvWindowRec *) { return 0; }
int ovGetNumWaveSubArea(OvWindowRec *) { return 0; }
int ovGetNumVisibleWaveSubArea(OvWindowRec *) { return 0; }
// Null ends a walk over the bands at its first step.
OvSubAreaRec *ovGetNextWaveSubArea(OvWindowRec *, OvSubAreaRec *) { return nullptr; }
int ovIsFirstVisibleSubArea(OvWindowRec *, OvSubAreaRec *) { return 0; }
int ovIsLastVisibleSubArea(OvWindowRec *, OvSubAreaRec *) { return 0; }
double ovUpdateWaveSubAreaSize(OvWindowRec *) { return 0; }
OvWindowRec *ovCreateClipboardWindow(OvConfigRec *) { return nullptr; }
void ovPopupClipboardWindowCB(AxComponent *, void *) {}
int ovIsClipboardWindow(OvWindowRec *) { return 0; }
int ovIsClipboardWindowVisible(OvWindowRec *) { return 0; }
int ovIsClipboardEmpty(OvWindowRec *) { return 0; }
int ovPopupWindow(OvWindowRec *, int, int) { return 0; }
// The window isn't looked at, so 0 comes back for a null window too and doesn't prove that a wave
// is there.
int ovIsWindowWaveNone(OvWindowRec *) { return 0; }
int ovIsWindowLabelNone(OvWindowRec *) { return 0; }
int ovIsWindowProcessing(OvWindowRec *) { return 0; }
int ovIsVisible(OvWindowRec *) { return 0; }
int ovIsWindowPlayable(OvWindowRec *) { return 0; }
int ovNeedWindowProcessBlock(OvWindowRec *, OvWindowRec *) { return 0; }
int ovIsSpectrogramShown(OvWindowRec *) { return 0; }
int ovAlwaysFalse(void) { return 0; }
