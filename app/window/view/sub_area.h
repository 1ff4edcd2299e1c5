#pragma once
// The sub-areas of a wave window: a doubly linked list of horizontal bands
// of the canvas, each showing one wave, and the sharing of the canvas
// height among the visible ones. Whether a band is visible is the record's
// own question (window_rec.h).

struct OvSubAreaRec;
struct OvWaveRec;
struct OvWindowRec;

OvSubAreaRec *ovNewSubArea(OvWindowRec *window);
void ovRemoveSubArea(OvWindowRec *window, OvSubAreaRec *area);
OvSubAreaRec *ovSetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag, int force_flag);
int ovUnsetWaveToSubArea(OvWindowRec *window, OvWaveRec *wave);
OvSubAreaRec *ovSetWaveToFirstSubArea(OvWindowRec *window, OvWaveRec *wave, int specgram_flag);
OvSubAreaRec *ovReplaceSubAreaWave(OvWindowRec *window, OvWaveRec *old_wave, OvWaveRec *new_wave,
                                   int specgram_flag);
OvSubAreaRec *ovFindWaveSubArea(OvWindowRec *window, OvWaveRec *wave);
int ovGetSubAreaSpecgramFlag(OvSubAreaRec *area);
int ovClearDrawnPos(OvWindowRec *window, OvWaveRec *wave);
int ovClearAllDrawnPos(OvWindowRec *window);
int ovGetNumWaveSubArea(OvWindowRec *window);
int ovGetNumVisibleWaveSubArea(OvWindowRec *window);
OvSubAreaRec *ovGetNextWaveSubArea(OvWindowRec *window, OvSubAreaRec *area);
double ovUpdateWaveSubAreaSize(OvWindowRec *window);
// The level meter's width and the widths that follow from it.
void ovUpdateMeterWidth(OvWindowRec *window);
