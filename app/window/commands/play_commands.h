#pragma once
// Playing and stopping a window's document: the play commands of the Sound
// menu and the tool bar, the pause-cursor toggle and recording into the
// selection. They share one refusal rule with the mouse and the keys.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

// Plays start .. end (samples, either order; both -1 for the whole
// document) from start_point inside the range (-1: from its start, or from
// the cursor in pause mode). Non-zero when playing started; 0 after a
// refusal, which shows "Can't play this file." on the window's frame.
int ovPlayRegion(OvWindowRec *window, int64_t start, int64_t end, int64_t start_point);
int ovPlayRegionDefault(OvWindowRec *window, int64_t start, int64_t end);
// 1 when the window's document was playing and a stop was requested.
int ovStopPlay(OvWindowRec *window);

// Menu and tool-bar callbacks, the window as data.
void ovPlayWaveCB(AxComponent *item, void *window);
void ovPlayWindowCB(AxComponent *item, void *window);
void ovPlayFileCB(AxComponent *item, void *window);
void ovPlayStopCB(AxComponent *item, void *window);
void ovPauseCursorCB(AxComponent *item, void *window);
// Records into the selection (no menu item reaches it).
void ovRecordRegionCB(AxComponent *item, void *window);
