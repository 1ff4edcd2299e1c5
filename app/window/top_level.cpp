// The top-level record, the window ring and the application's mutexes.
#include "app/window/top_level.h"

void ovInitTopLevel(AxTopLevel *, OvConfigRec *) {}
// rubberBand in the scrolling code reads null as no rubber-band selection.
OvTopLevelRec *ovGetTopLevelRec(void) { return nullptr; }
int ovGetNumWindow(void) { return 0; }
int ovGetNumProcess(void) { return 0; }
// Null is an accepted answer: the window-stepping commands pass it to raise, which ignores it.
OvWindowRec *ovGetNextWindow(OvWindowRec *) { return nullptr; }
OvWindowRec *ovGetPrevWindow(OvWindowRec *) { return nullptr; }
// ovScrollWindowEx ignores this result and relies on scroll_lock to refuse a nested scroll.
int ovLockWindowMutex(OvWindowRec *) { return 0; }
int ovUnlockWindowMutex(OvWindowRec *) { return 0; }
int ovLockMainMutex(OvWindowRec *) { return 0; }
int ovUnlockMainMutex(OvWindowRec *) { return 0; }
void ovAddNumWindow(int) {}
void ovAddNumProcess(int) {}
