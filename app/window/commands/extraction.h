#pragma once
// Extraction of a range of a window's document into a new window (in
// memory or written to a file), autosave of the selection as the next
// numbered piece file with a region label recording its origin, and the
// normalisation of a range that most range commands use.

#include <cstdint>

struct AxComponent;
struct OvWindowRec;

// Size of the buffers of ovGetAutosaveIdString.
#define OV_AUTOSAVE_ID_SIZE 64
// Size of the name and extension buffers of ovGetAutosaveBaseName and
// ovGetAutosaveFileName.
#define OV_AUTOSAVE_NAME_SIZE 4096

// Normalises two sample positions given in either order into the first
// sample and the number of samples (both given positions inside, at least
// one sample, clamped to the document). 1 on success; 0 without a
// document, with both positions negative, equal, or both at or beyond the
// end. start or length may be NULL, not both.
int ovGetEdge(OvWindowRec *window, int64_t a, int64_t b, int64_t *start, int64_t *length);

// Extracts a .. b (either order) into a new window placed at (x, y) (-1
// lets the system place it): into the file filename when it is not NULL,
// else into a document in memory. With autosave 1 the labels of the range
// are not copied, and region labels not yet kept in an autosave label
// file are only cleared after the user agreed. The new window or NULL.
OvWindowRec *ovExtractWindowAt(OvWindowRec *window, const char *filename, int64_t a, int64_t b, int autosave,
                               int x, int y);
// ovExtractWindowAt in memory without autosave.
OvWindowRec *ovExtractRegionWindow(OvWindowRec *window, int64_t a, int64_t b, int x, int y);

// The autosave ID of piece n by the autosave_id_type setting into buffer
// (OV_AUTOSAVE_ID_SIZE bytes). 1 on success, 0 with an empty text.
int ovGetAutosaveIdString(OvWindowRec *window, int n, char *buffer);
// The base of the names derived from the window's document (its first
// file name without extension): inside folder when folder names an
// existing folder, else beside the document; with name_only 1 the bare
// name. The extension with its dot goes into extension (may be NULL).
// Both buffers hold OV_AUTOSAVE_NAME_SIZE bytes. 1 on success, 0 without
// a file name or when the name does not fit.
int ovGetAutosaveBaseName(OvWindowRec *window, const char *folder, int name_only, char *buffer,
                          char *extension);
// The next piece file name and its base (both OV_AUTOSAVE_NAME_SIZE
// bytes; base may be NULL). 1 on success, 0 when no name can be made.
int ovGetAutosaveFileName(OvWindowRec *window, char *filename, char *base);
// Saves the selection as the next piece file, shows it in a new window at
// (x, y) and records its origin as a region label in the autosave label
// file. The new window or NULL.
OvWindowRec *ovExtractAutosaveWindowAt(OvWindowRec *window, int x, int y);

// "extractWave" and "extractAutosaveWave" of the Edit menu (window is the
// OvWindowRec).
void ovExtractWaveCB(AxComponent *item, void *window);
void ovExtractAutosaveWaveCB(AxComponent *item, void *window);
