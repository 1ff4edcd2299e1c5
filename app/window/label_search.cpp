// Label searches, edge-drag adjustment, erasing and label-support flags.

#include "app/window/label_search.h"

// The result is -1 for any input and both outputs stay unwritten, so callers must test for a
// negative index before using either.
int ovFindChannelLabelIndex(OvWindowRec *, int, int, int, int *, int64_t *, double) { return -1; }

int ovGetChannelLabelIndex(OvWindowRec *, int, int, int, double) { return -1; }

int ovFindLabelIndexNearTime(OvWindowRec *, int, int *, double) { return -1; }

int ovEraseLabelNearTime(OvWindowRec *, double) { return 0; }

int ovFindLabelEdgeNearTime(OvWindowRec *, int *, int *, int *, double) { return 0; }

int ovReplaceIdenticalLabelIndex(OvWindowRec *, int, int, double) { return 0; }

// Returns 0 even for a region that contains labels, and leaves them all in place.
int ovEraseLabelsInRegion(OvWindowRec *, int64_t, int64_t) { return 0; }

int ovSetLabelSupportFlags(OvWindowRec *, int) { return 0; }
