// Undo and redo along the chain of versions of a window's document.

#include "app/window/undo_chain.h"

#include "app/wave/wave_rec.h"
#include "app/window/window_rec.h"

int ovIsUndoPossible(OvWaveRec *wave) { return wave && wave->next ? 1 : 0; }
int ovIsRedoPossible(OvWaveRec *wave) { return wave && wave->prev ? 1 : 0; }
int ovUndoVersion(OvWaveRec **) { return 0; }
int ovRedoVersion(OvWaveRec **) { return 0; }
int ovUndoRedoWave(OvWindowRec *, int) { return 0; }
void ovUndoWaveCB(AxComponent *, void *) {}
void ovRedoWaveCB(AxComponent *, void *) {}
