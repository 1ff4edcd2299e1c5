#pragma once
// The maximize dialog: the peak of the whole document, in percent or dB of
// the largest value its samples can hold.

struct AxComponent;

// The menu and popup-menu callback; data is the window.
void ovPopupMaximizeDialogCB(AxComponent *item, void *window);
