#pragma once
// The insertion of a pause (silence) at the cursor, its length in the
// settings' time format.

struct AxComponent;

// The menu and popup-menu callback; data is the window.
void ovInsertPauseDialogCB(AxComponent *item, void *window);
