#pragma once
// The window-side bodies of the engine's hand-off: which functions finish
// an edit, ask for a new file name and so on (see gui_handoff.h).

// Installs the editor's hooks; called once at start-up.
void ovInstallHandoffHooks(void);
