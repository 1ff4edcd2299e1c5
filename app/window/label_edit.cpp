// Labels after edits of the samples.

#include "app/window/label_edit.h"

#include "app/window/window_rec.h"

int ovCropLabel(OvWindowRec *, int64_t, int64_t) { return 0; }
int ovShiftLabelAfterDelete(OvWindowRec *, int64_t, int64_t) { return 0; }
int ovExtractLabel(OvWindowRec *, OvWindowRec *, int64_t, int64_t) { return 0; }
