/*
 * Answers each call on the information area with a fixed result and leaves window, lists and
 * labels as they were. Creation yields null.
 */
#include "app/window/info_area.h"

OvInfoAreaRec *ovCreateInfoArea(AxComponent *, OvWindowRec *) { return nullptr; }
void ovDestroyInfoArea(OvInfoAreaRec *) {}
int ovUpdateLabelList(OvInfoAreaRec *) { return 0; }
void ovUpdateAllLabelList(OvWindowRec *) {}
int ovSelectLabelList(OvInfoAreaRec *) { return 0; }
void ovUpdateInfoAreaSelection(OvWindowRec *) {}
void updateLabelListText(OvInfoAreaRec *, int, int) {}
// The is_region output is not written, so callers must check for -1 before reading it.
int ovGetLabelListIndex(OvWindowRec *, int, int *) { return -1; }
int ovGetLabelIndexFromList(OvWindowRec *, int, int) { return -1; }
void ovSelectionTabTextCB(AxComponent *, void *) {}
void ovPlaySelectionCB(AxComponent *, void *) {}
void selectLabelList(AxComponent *, OvInfoAreaRec *, int) {}
void activateTextCB(AxComponent *, void *) {}
void buttonCB(AxComponent *, OvInfoAreaRec *, int) {}
