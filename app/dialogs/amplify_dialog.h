#pragma once
// The amplify dialog: the rate, in percent or dB, the selection is
// multiplied by.

struct AxComponent;

// The menu and popup-menu callback; data is the window.
void ovPopupAmplifyDialogCB(AxComponent *item, void *window);
