#pragma once
// The label commands of a wave window: labels placed at the cursor or made
// from the selection, changed, erased, divided and joined, the selection of
// a label's range, and the label files opened, saved and cleared. The
// callbacks take the window as their data.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

// Menu and popup callbacks.
void ovInsertLabelCB(AxComponent *item, void *window);
void ovChangeLabelCB(AxComponent *item, void *window);
void ovInsertSimpleLabelCB(AxComponent *item, void *window);
void ovInsertValueLabelCB(AxComponent *item, void *window);
void ovEraseLabelCB(AxComponent *item, void *window);
void ovEraseLabelRegionCB(AxComponent *item, void *window);
void ovSelectBetweenLabelsCB(AxComponent *item, void *window);
void ovSetRegionLabelCB(AxComponent *item, void *window);
void ovSetRegionLabelAsRegionCB(AxComponent *item, void *window);
void ovDivideRegionLabelRegionCB(AxComponent *item, void *window);
void ovCatRegionLabelsRegionCB(AxComponent *item, void *window);

// The label submenu of the File menu, for normal and region labels.
void ovOpenLabelCB(AxComponent *item, void *window);
void ovSaveLabelCB(AxComponent *item, void *window);
void ovSaveAsLabelCB(AxComponent *item, void *window);
void ovClearNormalLabelCB(AxComponent *item, void *window);
void ovOpenRegionLabelCB(AxComponent *item, void *window);
void ovSaveRegionLabelCB(AxComponent *item, void *window);
void ovSaveAsRegionLabelCB(AxComponent *item, void *window);
void ovClearRegionLabelCB(AxComponent *item, void *window);
// kind: OV_LABEL_KIND_NORMAL (1) or OV_LABEL_KIND_REGION (2); asks first.
void ovClearLabelCB(OvWindowRec *window, int kind);

// Adds a normal label with text at seconds on channel (-1: all), or moves
// the active label where the window allows one normal label only.
void ovSetLabelAtTime(OvWindowRec *window, int channel, const char *text, double seconds);
// Asks the erase question with parent as the boxes' parent, then removes
// label index. 1 when removed.
int ovEraseLabel(AxComponent *parent, OvWindowRec *window, int index);
// Erases the window's active label (the Delete key); 1 when removed.
int ovEraseActiveLabel(OvWindowRec *window);
// 0 when the document has no labels, 1 when the erase may go on (no
// question asked by the settings, or OK), 0 for Cancel.
int ovEraseLabelQuestion(AxComponent *parent, OvWindowRec *window);
// The channel and sample range of label index: a region label's times, a
// point label up to the next point label of its channel (or the last
// sample). 1 on success, 0 without document or for a free index.
int ovGetLabelRegion(OvWindowRec *window, int index, int *channel, int64_t *start, int64_t *end);
// Selects the range of ovGetLabelRegion; 1 on success.
int ovSelectLabelRegion(OvWindowRec *window, int index);
// Joins label index with the next label of its channel and kind (end_flag
// 1) or the one before it (end_flag 0).
void ovCatRegionLabels(OvWindowRec *window, int index, int end_flag);

// Opens a label file of the kind (region_flag 1: region labels) through the
// file chooser.
void openLabel(OvWindowRec *window, int region_flag);
// Saves the kind's labels to their file, or through the save chooser when
// save_as is 1 (or the kind was never saved and the settings ask for the
// chooser). 1 when saved or the chooser was cancelled, 0 on failure.
int ovSaveLabel(OvWindowRec *window, int save_as, int region_flag);
