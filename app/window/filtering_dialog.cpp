// The filtering dialog: placeholders until the dialog is built.

#include "app/window/filtering_dialog.h"

namespace {
// One record with static storage, value-initialised and visible only in this source file; other
// code reaches it through the getter below.
OvFilteringDialogRec g_record{};
} // namespace

// Each call returns the same address, never NULL. Callers share the record and must not free it.
OvFilteringDialogRec *ovGetFilteringDialogRec(void) { return &g_record; }
AxComponent *ovCreateFilteringDialog(OvConfigRec *) { return nullptr; }
void ovPopupFilteringDialogCB(AxComponent *, void *) {}
void ovPopdownFilteringDialogCB(AxComponent *, void *) {}
void ovFilteringCanvasDrawCB(AxComponent *, void *) {}
void selectFilterTypeCB(AxComponent *, void *) {}
void sliderCB(AxComponent *, void *) {}
void ovUpdateFilterSliders(OvFilteringDialogRec *) {}
void updateFilter(OvFilteringDialogRec *) {}
void updateFilterImage(OvFilteringDialogRec *) {}
void updateFilterInfoString(OvFilteringDialogRec *, int) {}
