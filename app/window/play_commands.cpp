// Playing and stopping a window's document.

#include "app/window/play_commands.h"

int ovPlayRegion(OvWindowRec *, int64_t, int64_t, int64_t) { return 0; }

// Passes -1 as the last argument of ovPlayRegion and hands its result back unchanged, so the
// answer is 0 for any start and end.
int ovPlayRegionDefault(OvWindowRec *window, int64_t start, int64_t end)
{
    return ovPlayRegion(window, start, end, -1);
}

int ovStopPlay(OvWindowRec *) { return 0; }

void ovPlayWaveCB(AxComponent *, void *) {}

void ovPlayWindowCB(AxComponent *, void *) {}

void ovPlayFileCB(AxComponent *, void *) {}

void ovPlayStopCB(AxComponent *, void *) {}

void ovRecordRegionCB(AxComponent *, void *) {}
