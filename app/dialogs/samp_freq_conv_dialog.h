#pragma once
// The sampling-rate conversion dialog: the new rate of the window's
// document and the settings of the conversion filter.

struct AxComponent;
struct OvWindowRec;

void ovSampFreqConvDialog(OvWindowRec *window);
void popdownSampFreqConvDialogCB(AxComponent *component, void *window);
// The menu and popup-menu callback; data is the window.
void ovSampFreqConvDialogCB(AxComponent *item, void *window);
