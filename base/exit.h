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

// Called by axExit(0) before the callbacks, to save the settings. The
// setup-file code installs it; without it nothing is written.
typedef void (*AxExitSetupWriter)(void);
void _axSetExitSetupWriter(AxExitSetupWriter writer);
