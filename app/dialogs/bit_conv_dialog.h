#pragma once
// The bits-per-sample conversion dialog: the new sample bits of the
// window's document and whether floating-point samples are normalized.

struct AxComponent;
struct OvWindowRec;

void ovBitConvDialog(OvWindowRec *window);
void popdownBitConvDialogCB(AxComponent *component, void *window);
// The menu and popup-menu callback; data is the window.
void ovBitConvDialogCB(AxComponent *item, void *window);
