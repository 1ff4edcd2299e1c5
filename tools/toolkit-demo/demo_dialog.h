#pragma once
// The controls dialog of the toolkit demo: a DialogBox with one of each
// control, shared by the demo and the theme picture tests.

#include "toolkit/core/component.h"

// The dialog box, not shown yet; NULL when a control cannot be made. The
// dialog is freed with axDestroyComponent.
AxComponent *demoCreateControlsDialog(void);
// Its size, given once the dialog is shown: the layout follows it.
void demoSizeControlsDialog(AxComponent *dialog);
