/*
 * Routes the file menu's label items to three shared functions, openLabel, ovSaveLabel and
 * ovClearLabelCB, telling normal from region labels by an argument. Those three and the editing
 * entry points above them return without touching the window or its labels.
 */
#include "app/window/label_commands.h"

#include "app/command/menu_commands.h"
#include "app/wave/label_store.h"

void ovInsertLabelCB(AxComponent *, void *) {}
void ovChangeLabelCB(AxComponent *, void *) {}
void ovInsertSimpleLabelCB(AxComponent *, void *) {}
void ovInsertValueLabelCB(AxComponent *, void *) {}
void ovEraseLabelCB(AxComponent *, void *) {}
void ovEraseLabelRegionCB(AxComponent *, void *) {}
void ovSelectBetweenLabelsCB(AxComponent *, void *) {}
void ovSetRegionLabelCB(AxComponent *, void *) {}
void ovSetRegionLabelAsRegionCB(AxComponent *, void *) {}
void ovDivideRegionLabelRegionCB(AxComponent *, void *) {}
void ovCatRegionLabelsRegionCB(AxComponent *, void *) {}
// Unlike its neighbours this takes a window and a label kind, so it does not fit the toolkit's
// callback signature; the two clear items below wrap it.
void ovClearLabelCB(OvWindowRec *, int) {}

void ovSetLabelAtTime(OvWindowRec *, int, const char *, double) {}
int ovEraseLabel(AxComponent *, OvWindowRec *, int) { return 0; }
int ovEraseActiveLabel(OvWindowRec *) { return 0; }
int ovEraseLabelQuestion(AxComponent *, OvWindowRec *) { return 0; }
// Returns 0 with the three outputs unwritten, so callers must test the result before reading them.
int ovGetLabelRegion(OvWindowRec *, int, int *, int64_t *, int64_t *) { return 0; }
int ovSelectLabelRegion(OvWindowRec *, int) { return 0; }
void ovCatRegionLabels(OvWindowRec *, int, int) {}

// The int is 0 from the normal-label item and 1 from the region-label item.
void openLabel(OvWindowRec *, int) {}
// The first int is 1 for the save-as items, the second 1 for region labels: saving region labels
// under a new name passes 1, 1.
int ovSaveLabel(OvWindowRec *, int, int) { return 0; }

// The file menu's label items.

void ovOpenLabelCB(AxComponent *, void *window) { openLabel(static_cast<OvWindowRec *>(window), 0); }

void ovSaveLabelCB(AxComponent *, void *window) { ovSaveLabel(static_cast<OvWindowRec *>(window), 0, 0); }

void ovSaveAsLabelCB(AxComponent *, void *window) { ovSaveLabel(static_cast<OvWindowRec *>(window), 1, 0); }

void ovClearNormalLabelCB(AxComponent *, void *window)
{
    ovClearLabelCB(static_cast<OvWindowRec *>(window), OV_LABEL_KIND_NORMAL);
}

void ovOpenRegionLabelCB(AxComponent *, void *window) { openLabel(static_cast<OvWindowRec *>(window), 1); }

void ovSaveRegionLabelCB(AxComponent *, void *window)
{
    ovSaveLabel(static_cast<OvWindowRec *>(window), 0, 1);
}

void ovSaveAsRegionLabelCB(AxComponent *, void *window)
{
    ovSaveLabel(static_cast<OvWindowRec *>(window), 1, 1);
}

void ovClearRegionLabelCB(AxComponent *, void *window)
{
    ovClearLabelCB(static_cast<OvWindowRec *>(window), OV_LABEL_KIND_REGION);
}
