#pragma once
// Extraction of a range of a window's document, and the normalisation of a
// range that most range commands use.

#include <cstdint>

struct OvWindowRec;

// Normalises two sample positions given in either order into the first
// sample and the number of samples (both given positions inside, at least
// one sample, clamped to the document). 1 on success; 0 without a
// document, with both positions negative, equal, or both at or beyond the
// end. start or length may be NULL, not both.
int ovGetEdge(OvWindowRec *window, int64_t a, int64_t b, int64_t *start, int64_t *length);

// Extracts a .. b (either order) into a new window placed at (x, y) (-1
// lets the system place it); the new window or NULL.
OvWindowRec *ovExtractRegionWindow(OvWindowRec *window, int64_t a, int64_t b, int x, int y);
// Saves the selection as the next numbered piece file beside the document
// and shows it in a new window at (x, y); the new window or NULL.
OvWindowRec *ovExtractAutosaveWindowAt(OvWindowRec *window, int x, int y);
