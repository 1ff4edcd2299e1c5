#pragma once
// The window-side bodies of the engine's hand-off: which functions finish
// an edit, ask for a new file name and so on (see gui_handoff.h); and the
// window's floors above the view and its life: the information area, the
// widgets, saving labels at a close (see window_hooks.h).

// Installs the editor's hooks; called once at start-up. Members already
// set (a test's own) are kept.
void ovInstallHandoffHooks(void);
void ovInstallWindowHooks(void);
