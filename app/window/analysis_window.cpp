// Analysis windows of a region and the re-analysis after a settings change.

#include "app/window/analysis_window.h"

OvWindowRec *ovAnalysisWindow(OvWindowRec *, int64_t, int64_t, int, int) { return nullptr; }

OvWindowRec *ovAnalysisAroundPoint(OvWindowRec *, int) { return nullptr; }

void ovReanalysisAll(OvWindowRec *, int, int, int) {}

void ovAnalysisRegionCB(AxComponent *, void *) {}

void ovAnalysisWideCB(AxComponent *, void *) {}

void ovAnalysisNarrowCB(AxComponent *, void *) {}

void ovAnalysisCQTCB(AxComponent *, void *) {}
