#pragma once
// The spectrogram sub-plot of a wave window: which kind of spectrogram is
// shown, computing it, showing, hiding and recomputing it, and the piano
// keys beside it. GUI thread only.

#include <cstdint>

struct AxComponent;
struct OvSpectrogramRoom;
struct OvWindowRec;
struct OvWaveRec;

// Analysis-type codes the kinds use.
#define OV_SPECGRAM_TYPE_SPECTRUM 129
#define OV_SPECGRAM_TYPE_SMOOTHED 262273
#define OV_SPECGRAM_TYPE_CQT 2113665

// Computes a spectrogram document of a kind for the window's document, or
// NULL; *interrupted_out is 1 when the user stopped it, *room_out (when
// given) tells a refusal for want of room in the temporary folder. The
// window's messages are served meanwhile (menus, boxes, Stop); the
// spectrogram commands of the window are refused until it returns.
OvWaveRec *getSpectrogramToDraw(OvWindowRec *window, int kind, int analysis_type, int *interrupted_out,
                                OvSpectrogramRoom *room_out);
// Sets the amplitude range to automatic, frees the document held in *slot
// (with its versions), stores spectrogram there and shows it.
void setSpecgramToDraw(OvWindowRec *window, OvWaveRec **slot, OvWaveRec *spectrogram);
// Puts the spectrogram into the first sub-area and lays the sub-areas out
// again.
void ovShowSpectrogramSubArea(OvWindowRec *window, OvWaveRec *spectrogram);
// Shows the kept spectrogram or computes one; 1 on success, 0 on failure
// (the window is then back in the state without spectrogram).
int ovSubplotSpectrogram(OvWindowRec *window, int kind, int analysis_type);
// As ovSubplotSpectrogram, only for a window with a document (else 0).
int ovSubplotSpectrogramChecked(OvWindowRec *window, int kind, int analysis_type);
// Selects the spectrogram kind of the window; 1 on success.
int ovSubplotMainSpectrogram(OvWindowRec *window, int kind, int analysis_type);
// Clears the kind and flags, makes the amplitude range automatic and
// checks "noSpectrogram".
void ovResetSpectrogramState(OvWindowRec *window);
// Computes the shown spectrogram again (the settings changed) and shows it
// in the automatic amplitude range.
void ovRecomputeSpectrogram(OvWindowRec *window);
// As ovRecomputeSpectrogram, shown in the amplitude range amp_min .. amp_max
// (a range kept across a change of the document).
void ovRecomputeSpectrogramInRange(OvWindowRec *window, double amp_min, double amp_max);

// As ovRecomputeSpectrogramInRange after the window moved to another
// version: a spectrogram the version keeps is shown again when it is the
// one asked for; else, when earlier (a version whose first same_points
// points are the document's) keeps a spectrogram, its frames of those
// points are taken over.
void ovRecomputeSpectrogramAfterEdit(OvWindowRec *window, double amp_min, double amp_max, OvWaveRec *earlier,
                                     int64_t same_points);
// The window leaves version for coming: its spectrogram is kept on
// version (freed with it) instead of freed, and the spectrograms kept on
// other versions than these two are freed. Without a version to keep it
// on, it is freed.
void ovPutSpectrogramAside(OvWindowRec *window, OvWaveRec *version, OvWaveRec *coming);

// Menu callbacks; window is the OvWindowRec.
void ovUpdateSpectrogramCB(AxComponent *item, void *window);
void ovNoSpectrogramCB(AxComponent *item, void *window);
void ovWideSpectrogramCB(AxComponent *item, void *window);
void ovNarrowSpectrogramCB(AxComponent *item, void *window);
void ovNarrowSmoothedSpectrogramCB(AxComponent *item, void *window);
void ovCqtSpectrogramCB(AxComponent *item, void *window);
void ovCheckSpectrogramDrawKeysCB(AxComponent *item, void *window);
