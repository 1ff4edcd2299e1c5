/*
 * The dialog functions here keep no state and ignore whatever they are passed: pointer results are
 * null and int results 0, so a caller must test a returned dialog or component before using it.
 */
#include "app/window/analysis_dialog.h"

#include <cstddef>

OvAnalysisDialogRec *ovGetAnalysisDialog(void) { return nullptr; }

AxComponent *ovCreateAnalysisDialog(OvAnalysisDialogRec *) { return nullptr; }

void ovPopupAnalysisDialogCB(AxComponent *, void *) {}

void ovPopdownAnalysisDialogCB(AxComponent *, void *) {}

int ovReadAnalysisDialog(OvAnalysisDialogRec *) { return 0; }

int ovGetCurrentCQTParameterValues(OvAnalysisDialogRec *) { return 0; }

AxComponent *ovAddCQTParameterTab(OvAnalysisDialogRec *, AxComponent *) { return nullptr; }

int ovCreateCQTParameterTab(OvAnalysisDialogRec *, AxComponent *) { return 0; }
