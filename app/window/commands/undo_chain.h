#pragma once
// The chain of versions of one document, as the windows walk it: whether
// an older (undo) or newer (redo) version exists, the moves along the
// chain, and undo and redo of a window with the region of the edit
// selected again. GUI thread only; the engine links new versions
// (ovSetPrevWave, app/wave/edit_step.h).

struct AxComponent;
struct OvWaveRec;
struct OvWindowRec;

// Moves *wave to the older / newer version when there is one: the value
// buffer of the version left is freed. 1 when moved, else 0.
int ovUndoVersion(OvWaveRec **wave);
int ovRedoVersion(OvWaveRec **wave);
// Moves the window to the older (direction 0) or newer (1) version and
// shows it with the region of the edit between the two selected. 1 when
// moved.
int ovUndoRedoWave(OvWindowRec *window, int direction);

// "undoWave" and "redoWave".
void ovUndoWaveCB(AxComponent *item, void *window);
void ovRedoWaveCB(AxComponent *item, void *window);
