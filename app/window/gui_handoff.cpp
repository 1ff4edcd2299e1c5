// The hand-off of the engine's worker reports to the GUI thread.
#include "app/window/gui_handoff.h"

// Reports 1 without keeping or forwarding the data pointer, so whatever it points at stays with
// the caller.
int ovPostUserEvent(OvWindowRec *, int, int64_t, int, void *) { return 1; }
int ovEventCB(AxComponent *, int, void *) { return 1; }
int ovAttachUserEvents(OvWindowRec *) { return 0; }
void ovDetachUserEvents(OvWindowRec *) {}
int waveErrorCallback(OvWaveRec *, int, int, int, int, OvWindowRec *) { return 0; }
// Returns 1 with the options left as they came in.
int waveOptionCallback(OvWaveRec *, int, int, AxOptions *, OvWindowRec *) { return 1; }
int waveProcessCallback(OvWaveRec *, int, int, int64_t, int, OvWindowRec *) { return 1; }
int waveEditFinishCallback(OvWaveRec *, int, int, int, OvWindowRec *) { return 1; }
int waveReadCallback(OvWaveRec *, int, int, int64_t, OvWindowRec *) { return 1; }
int waveThreadWaitCallback(OvWaveRec *, AxThread *, OvWindowRec *) { return 1; }
void ovInstallWaveCallbacks(OvWaveStateRec *) {}
// ovInstallHandoffHooks passes the address of a local that dies on its return, so a body that
// keeps the hooks must copy the struct.
void ovSetHandoffHooks(const OvHandoffHooks *) {}
