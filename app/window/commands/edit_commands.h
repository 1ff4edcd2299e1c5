#pragma once
// Edits started from a window: the checks of the region and of the
// clipboard document before an edit (editWindow), the overflow question
// of an amplification, the window's side of the end of an edit (the window
// takes the new version, labels follow, the selection comes back, warnings
// are shown), the copy of a region into the clipboard window, and the edit
// commands of the menus. GUI thread only.

#include <cstdint>

struct AxComponent;
struct OvWaveRec;
struct OvWindowRec;

// 1 when an amplification of the window's document by factor may go on:
// no overflow is possible, or the user answered Yes to the question.
int ovConfirmAmplify(OvWindowRec *window, double factor);
// The end of an edit in the GUI thread (the hand-off's edit_finish hook):
// 1 when the window took a new version (or its own rewritten one), else 0.
int ovEditFinish(OvWindowRec *window, OvWaveRec *new_wave, int in_thread, int edit_type);
// Checks and starts an edit of the window's current version (edit types of
// app/wave/edit_types.h). a and b: the region (any order), the point of a
// paste, insert or mix, the channel and position of a value change, the
// point and length of a pause. 1 when started, 0 when refused (the user was
// told why).
int editWindow(OvWindowRec *window, int edit_type, int64_t a, int64_t b, int bits, double value, double rate);
// editWindow without bits and rate.
int ovEditWindowValue(OvWindowRec *window, int edit_type, int64_t a, int64_t b, double value);
// A bits conversion when bits is above 0, else a rate conversion to rate.
int ovConvWindowWave(OvWindowRec *window, int bits, double rate);
int ovBitConvWave(OvWindowRec *window, int bits);
int ovSampFreqConvWave(OvWindowRec *window, double rate);
// Sets one sample value (edit type 17).
int ovChangeWaveValue(OvWindowRec *window, int channel, int64_t position, double value);
// Copies the region a .. b (any order) and its labels into the clipboard
// window; 1 on success.
int ovCopyRegionToClipboard(OvWindowRec *window, int64_t a, int64_t b);

// Edit commands of the menu bar and the popup menu (window is the
// OvWindowRec).
void ovCropWaveCB(AxComponent *item, void *window);
void ovDeleteWaveCB(AxComponent *item, void *window);
void ovEraseWaveCB(AxComponent *item, void *window);
void ovCutWaveCB(AxComponent *item, void *window);
void ovCopyWaveCB(AxComponent *item, void *window);
void ovCatWaveCB(AxComponent *item, void *window);
void ovCatTopWaveCB(AxComponent *item, void *window);
void ovInvertWaveCB(AxComponent *item, void *window);
void ovFadeInWaveCB(AxComponent *item, void *window);
void ovFadeOutWaveCB(AxComponent *item, void *window);
void ovSwapWaveChannelCB(AxComponent *item, void *window);
void ovMonauralizeCB(AxComponent *item, void *window);
void ovPasteWaveCB(AxComponent *item, void *window);
void ovMixWaveCB(AxComponent *item, void *window);
void ovInsertWaveCB(AxComponent *item, void *window);
void ovReplaceWaveCB(AxComponent *item, void *window);
