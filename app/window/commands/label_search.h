#pragma once
// Finding the label a user points at (by time, by pixel distance, by edge),
// moving neighbours along while a region label edge is dragged, erasing the
// labels near a time or inside a range, and the window's label-support
// flags. Positions given as samples are converted with the window's
// coordinate conversions; label times are seconds.

#include <cstdint>

struct OvWindowRec;

// Label-support flags of a window (label_support_flags).
#define OV_LABEL_SUPPORT_MULTIPLE_NORMAL 0x002
#define OV_LABEL_SUPPORT_CHANNEL_NORMAL 0x004
#define OV_LABEL_SUPPORT_ALL_CHANNEL_NORMAL 0x008
#define OV_LABEL_SUPPORT_MULTIPLE_REGION 0x040
#define OV_LABEL_SUPPORT_CHANNEL_REGION 0x080
#define OV_LABEL_SUPPORT_ALL_CHANNEL_REGION 0x100
#define OV_LABEL_SUPPORT_DEFAULT 0x1ef

// The label nearest to time (seconds) of any channel: direction > 0 only
// labels starting at or after time, < 0 only those starting at or before
// it. normal_only / region_only restrict the kind. end_flag (may be NULL)
// is set to 1 when a region's end was nearest, distance (may be NULL) to
// the distance in samples. -1 when none.
int ovFindChannelLabelIndex(OvWindowRec *window, int direction, int normal_only, int region_only,
                            int *end_flag, int64_t *distance, double time);
int ovGetChannelLabelIndex(OvWindowRec *window, int direction, int normal_only, int region_only, double time);
// The nearest label within 8 pixels of time, or -1 (also while labels are
// hidden).
int ovFindLabelIndexNearTime(OvWindowRec *window, int region_only, int *end_flag, double time);
// Removes the label near time; 1 when one went.
int ovEraseLabelNearTime(OvWindowRec *window, double time);
// The next region label after *index (-1: from the first) other than the
// active one with an edge at time (within an eighth of a sample). 1 with
// *index and the edges hit set; 0 when no further label matches.
int ovFindLabelEdgeNearTime(OvWindowRec *window, int *index, int *start_hit, int *end_hit, double time);
// While the start (move_flag 0) or end (1) of region label index is dragged
// to time: labels sharing the dragged edge move with it, the others are
// pushed out of the swept range. 0 when index is not a region label.
int ovReplaceIdenticalLabelIndex(OvWindowRec *window, int move_flag, int index, double time);
// Erases the labels starting inside start .. start + length after asking
// the user; 1 when labels were erased.
int ovEraseLabelsInRegion(OvWindowRec *window, int64_t start, int64_t length);
// Sets the window's label-support flags, offering to clear the labels that
// do not fit them; 0 when the user refused.
int ovSetLabelSupportFlags(OvWindowRec *window, int flags);
