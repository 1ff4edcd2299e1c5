#pragma once
// The engine's side of its state: progress positions, error codes, worker
// threads, the locks and events of a document's core and the setters of
// the callbacks through which it reports to the GUI. The record itself
// lives with the settings, which fill it from the options.

#include "app/settings/engine_settings.h"
#include "base/thread.h"

struct OvWaveRec;

// Progress positions besides sample points (0 and up).
#define OV_PROCESS_FINISHED (-1)
#define OV_PROCESS_ERROR (-2)
#define OV_PROCESS_STARTED (-3)
#define OV_PROCESS_FINAL_POSITION (-4)

// Edit type that travels with play positions.
#define OV_EDIT_TYPE_PLAY (-1)

// Engine error codes beyond the plug-in codes.
#define OV_ERROR_PLAY_TOO_LONG (-256)
#define OV_ERROR_LOOP_TOO_SHORT (-257)
#define OV_ERROR_SAMP_FREQ_CONV (-262)
#define OV_ERROR_SAMP_FREQ_CONV_FILTER (-263)
#define OV_ERROR_GENERATE_STOPPED (-265)
#define OV_ERROR_GENERATE_FAILED (-266)
#define OV_ERROR_AUDIO_DEVICE (-267)
// Not enough free space for what an edit or save would write.
#define OV_ERROR_NO_DISK_SPACE (-268)
// Writing, syncing, closing or renaming the output failed; the cause is the
// core's process_errno.
#define OV_ERROR_WRITE_FILE (-269)
// A copy to the clipboard failed, so the cut deleted nothing.
#define OV_ERROR_CLIPBOARD (-270)
// A recording was asked for while the audio device plays a document.
#define OV_ERROR_AUDIO_BUSY (-272)
// A file the operation read changed on disk after it was opened: the core's
// changed_path and changed_cause say which and how.
#define OV_ERROR_FILE_CHANGED (-273)
// The type asked for is one the editor does not write (Ogg Opus); nothing
// was made.
#define OV_ERROR_TYPE_NOT_WRITTEN (-274)

// Worker threads: the default stack size; the thread record or NULL.
AxThread *ovCreateProcessThread(int priority, AxThreadFunc start, void *arg);

// Locks and events of a document's core; 0 for a NULL wave or handle, else
// the result of the base library's operation.
int ovLockMutex(OvWaveRec *wave);
int ovUnlockMutex(OvWaveRec *wave);
int ovWaitMutex(OvWaveRec *wave);
int ovSetEvent(OvWaveRec *wave);
int ovResetEvent(OvWaveRec *wave);
int ovWaitEvent(OvWaveRec *wave);
int ovSetThreadStartEvent(OvWaveRec *wave);
int ovResetThreadStartEvent(OvWaveRec *wave);
int ovWaitThreadStartEvent(OvWaveRec *wave);

// The mutex of the named graphics, which live on the GUI side: the GUI
// registers it when it makes them (NULL when they are freed).
void ovSetGraphicsMutex(void *mutex);
int ovLockGraphics(void);
int ovUnlockGraphics(void);

// Callback setters: 0 for a NULL state, else 1.
int ovSetErrorFunc(OvWaveStateRec *state, OvErrorFunc func);
int ovSetOptionFunc(OvWaveStateRec *state, OvOptionFunc func);
int ovSetPlayFunc(OvWaveStateRec *state, OvPlayFunc func);
int ovSetReadFunc(OvWaveStateRec *state, OvReadFunc func);
int ovSetEditFunc(OvWaveStateRec *state, OvEditFunc func);
int ovSetEditFinishFunc(OvWaveStateRec *state, OvEditFinishFunc func);
int ovSetThreadWaitFunc(OvWaveStateRec *state, OvThreadWaitFunc func);
