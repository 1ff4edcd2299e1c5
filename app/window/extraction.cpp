// Extraction of a range of a window's document and the normalisation of
// ranges.

#include "app/window/extraction.h"

#include "app/window/window_rec.h"

int ovGetEdge(OvWindowRec *, int64_t, int64_t, int64_t *, int64_t *) { return 0; }
