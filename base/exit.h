#pragma once
// The exit routine and the callbacks libraries register for their clean-up.

typedef void (*AxExitCallback)(void *data);
// Replaces the final process end; axExit returns its result.
typedef int (*AxExitFunc)(int status);

int axAddExitCallback(AxExitCallback callback, void *data);
int axRemoveExitCallback(AxExitCallback callback, const void *data);
int axExit(int status);
int axSetExitFunc(AxExitFunc hook);
int axCallExitCallbacks(void);

// Called by axExit(0) before the callbacks, to save the settings. Naming a
// setup file (axSetSetup) installs the writer; without it nothing is
// written. axExit forgets the setup file name whatever the status.
typedef void (*AxExitSetupWriter)(void);
void _axSetExitSetupWriter(AxExitSetupWriter writer);
