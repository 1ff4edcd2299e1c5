#pragma once
// The change of the sample value at the cursor.

struct AxComponent;

// The menu and popup-menu callback; data is the window.
void ovValueChangeCB(AxComponent *item, void *window);
