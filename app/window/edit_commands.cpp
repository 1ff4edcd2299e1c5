// Edits started from a window and their end in the window.

#include "app/window/edit_commands.h"

#include "app/command/menu_commands.h"
#include "app/wave/wave_rec.h"
#include "app/window/window_rec.h"

// The functions returning int in this group ignore their arguments and return 0 without touching
// the window or wave, so a caller that tests the result takes its zero branch.
int ovConfirmAmplify(OvWindowRec *, double) { return 0; }
int ovEditFinish(OvWindowRec *, OvWaveRec *, int, int) { return 0; }
// The Delete key handler in canvas_input.cpp passes sel_st and sel_ed as they stand and drops the
// result. Either can be -1 when nothing is selected, so the two positions can't be taken as a
// valid range here.
int editWindow(OvWindowRec *, int, int64_t, int64_t, int, double, double) { return 0; }
int ovEditWindowValue(OvWindowRec *, int, int64_t, int64_t, double) { return 0; }
int ovConvWindowWave(OvWindowRec *, int, double) { return 0; }
int ovBitConvWave(OvWindowRec *, int) { return 0; }
int ovSampFreqConvWave(OvWindowRec *, double) { return 0; }
int ovChangeWaveValue(OvWindowRec *, int, int64_t, double) { return 0; }
int ovCopyRegionToClipboard(OvWindowRec *, int64_t, int64_t) { return 0; }
// The callbacks share the toolkit's component and user data signature. Their bodies are empty, so
// neither pointer is read.
void ovCropWaveCB(AxComponent *, void *) {}
void ovDeleteWaveCB(AxComponent *, void *) {}
void ovEraseWaveCB(AxComponent *, void *) {}
void ovCutWaveCB(AxComponent *, void *) {}
void ovCopyWaveCB(AxComponent *, void *) {}
void ovCatWaveCB(AxComponent *, void *) {}
void ovCatTopWaveCB(AxComponent *, void *) {}
void ovInvertWaveCB(AxComponent *, void *) {}
void ovFadeInWaveCB(AxComponent *, void *) {}
void ovFadeOutWaveCB(AxComponent *, void *) {}
void ovSwapWaveChannelCB(AxComponent *, void *) {}
void ovMonauralizeCB(AxComponent *, void *) {}
void ovPasteWaveCB(AxComponent *, void *) {}
void ovMixWaveCB(AxComponent *, void *) {}
void ovInsertWaveCB(AxComponent *, void *) {}
void ovReplaceWaveCB(AxComponent *, void *) {}
