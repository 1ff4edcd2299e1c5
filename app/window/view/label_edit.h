#pragma once
// The labels of a window's document after edits of its samples: a crop,
// the deletion of a range, an insertion, and the copy of a range's labels into another
// window; the window after a change of its labels. Positions are sample
// points, label times seconds.

#include <cstdint>

struct OvWindowRec;

// After a crop to start .. start + length: labels inside shift to start at
// 0, the others go. 1; 0 without document or labels.
int ovCropLabel(OvWindowRec *window, int64_t start, int64_t length);
// After the points start .. start + length were removed: labels inside go,
// later ones move back, regions across the range shrink. 1; 0 without
// document or labels.
int ovShiftLabelAfterDelete(OvWindowRec *window, int64_t start, int64_t length);
// After points came in (shift > 0) or went (shift < 0) at start, as an
// insert, a pause or a replace by a clip of another length makes them:
// labels from start on move by shift with their points, a region across
// start stretches or shrinks with it. 1; 0 without document or labels.
int ovShiftLabelFrom(OvWindowRec *window, int64_t start, int64_t shift);
// Copies the labels of source's range start .. start + length into
// destination's document, shifted to start at 0; 1 when a label was
// copied.
int ovExtractLabel(OvWindowRec *destination, OvWindowRec *source, int64_t start, int64_t length);

// After a change of the label store: sorts the labels (keeping the active
// one), drops an active label that went, refreshes the window and refills
// its label lists.
void ovUpdateLabels(OvWindowRec *window);
// No active label any more; refreshes the window when there was one.
void ovClearActiveLabel(OvWindowRec *window);
