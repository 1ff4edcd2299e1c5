#pragma once
// Internal to the native layer: hand-offs received by the listener thread,
// delivered on the GUI thread whenever a loop looks for messages.

void nativeInstanceDeliver(void);
// Test hook: the user id peers must have (-1: the process's own).
void nativeInstanceSetExpectedUid(long uid);
// The desktop's preference as the back end reads it at start (no
// announcement: no window exists yet).
void nativeShellSetDesktopDark(int dark);
// Releases drops nobody finished (test resets).
void nativeDropReset(void);
