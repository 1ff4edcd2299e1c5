#pragma once
// The callbacks of the menu bar, the tool bar, the frame and the canvases
// of a wave window, as the command tables name them. Each is defined with
// the code it drives: the file commands in file_commands.cpp, the edit,
// label, view, zoom, scroll and analysis commands under app/window/, the
// Sound toggles and the tool-bar toggle in menu_commands.cpp.

#include "app/command/print_commands.h"
#include "app/command/view_commands.h"
#include "app/window/canvas_setup.h"
#include "app/window/play_commands.h"
#include "app/window/selection_commands.h"

struct AxComponent;
struct OvInfoAreaRec;
struct OvWaveRec;
struct OvWindowRec;

// File menu.
void ovOpenCB(AxComponent *item, void *window);
void ovOpenNewCB(AxComponent *item, void *window);
void ovPopupWaveformGenerateDialogCB(AxComponent *item, void *window);
void ovSaveCB(AxComponent *item, void *window);
void ovSaveAsCB(AxComponent *item, void *window);
void ovOpenLabelCB(AxComponent *item, void *window);
void ovSaveLabelCB(AxComponent *item, void *window);
void ovSaveAsLabelCB(AxComponent *item, void *window);
void ovClearNormalLabelCB(AxComponent *item, void *window);
void ovOpenRegionLabelCB(AxComponent *item, void *window);
void ovSaveRegionLabelCB(AxComponent *item, void *window);
void ovSaveAsRegionLabelCB(AxComponent *item, void *window);
void ovClearRegionLabelCB(AxComponent *item, void *window);
void ovPopupPropertyDialogCB(AxComponent *item, void *window);
void ovCloseCB(AxComponent *item, void *window);
void ovQuitCB(AxComponent *item, void *window);

// Edit menu.
void ovUndoWaveCB(AxComponent *item, void *window);
void ovRedoWaveCB(AxComponent *item, void *window);
void ovCropWaveCB(AxComponent *item, void *window);
void ovDeleteWaveCB(AxComponent *item, void *window);
void ovEraseWaveCB(AxComponent *item, void *window);
void ovExtractWaveCB(AxComponent *item, void *window);
void ovExtractAutosaveWaveCB(AxComponent *item, void *window);
void ovSaveByNormalLabelCB(AxComponent *item, void *window);
void ovSaveByRegionLabelCB(AxComponent *item, void *window);
void ovCutWaveCB(AxComponent *item, void *window);
void ovCopyWaveCB(AxComponent *item, void *window);
void ovCatWaveCB(AxComponent *item, void *window);
void ovCatTopWaveCB(AxComponent *item, void *window);
void ovPopupAmplifyDialogCB(AxComponent *item, void *window);
void ovInvertWaveCB(AxComponent *item, void *window);
void ovFadeInWaveCB(AxComponent *item, void *window);
void ovFadeOutWaveCB(AxComponent *item, void *window);
void ovSwapWaveChannelCB(AxComponent *item, void *window);
void ovPopupMaximizeDialogCB(AxComponent *item, void *window);
void ovBitConvDialogCB(AxComponent *item, void *window);
void ovSampFreqConvDialogCB(AxComponent *item, void *window);
void ovMonauralizeCB(AxComponent *item, void *window);
void ovPopupFilteringDialogCB(AxComponent *item, void *window);
void ovPopupInfoDialogCB(AxComponent *item, void *window);
void ovPopupPreferenceDialogCB(AxComponent *item, void *window);
void ovPopupAnalysisDialogCB(AxComponent *item, void *window);

// Page menu.
void ovForwardCB(AxComponent *item, void *window);
void ovBackwardCB(AxComponent *item, void *window);
void ovGoHeadCB(AxComponent *item, void *window);
void ovGoTailCB(AxComponent *item, void *window);
void ovNextWindowCB(AxComponent *item, void *window);
void ovPrevWindowCB(AxComponent *item, void *window);
void ovAlignWindowCB(AxComponent *item, void *window);

// View menu.
void ovZoomInCB(AxComponent *item, void *window);
void ovZoomOutCB(AxComponent *item, void *window);
void ovZoomFullOutCB(AxComponent *item, void *window);
void ovZoomRegionCB(AxComponent *item, void *window);
void ovZoomInAmplitudeCB(AxComponent *item, void *window);
void ovZoomOutAmplitudeCB(AxComponent *item, void *window);
void ovZoomFullOutAmplitudeCB(AxComponent *item, void *window);
void ovAlignAmplitudeCB(AxComponent *item, void *window);
void ovNoSpectrogramCB(AxComponent *item, void *window);
void ovWideSpectrogramCB(AxComponent *item, void *window);
void ovNarrowSpectrogramCB(AxComponent *item, void *window);
void ovNarrowSmoothedSpectrogramCB(AxComponent *item, void *window);
void ovCqtSpectrogramCB(AxComponent *item, void *window);
void ovCheckSpectrogramDrawKeysCB(AxComponent *item, void *window);
void ovUpdateSpectrogramCB(AxComponent *item, void *window);
void ovPopupSpectrogramDialogCB(AxComponent *item, void *window);

// The analyses of the popup menu: of the selection, and wide-band,
// narrow-band and constant-Q around the cursor.
void ovAnalysisRegionCB(AxComponent *item, void *window);
void ovAnalysisWideCB(AxComponent *item, void *window);
void ovAnalysisNarrowCB(AxComponent *item, void *window);
void ovAnalysisCQTCB(AxComponent *item, void *window);

// Sound menu toggles and the tool bar's check buttons (the play commands
// and the pause-cursor toggle are in play_commands.h): a toggle of the
// menu and its tool button always show the same state.
void ovToggleLoopPlayCB(AxComponent *item, void *window);
void ovToggleSyncPlayCB(AxComponent *item, void *window);

// The frame: its destroy notification frees the window record; the
// tool-bar toggle of the window menu shows or hides every tool bar.
void ovDestroyWindowCB(AxComponent *frame, void *window);
void ovToggleToolBarCB(AxComponent *frame, void *window);
void ovShowAllToolBar(OvWindowRec *window, int show);

// The canvases and the scroll bars.
void ovDrawOverviewCB(AxComponent *canvas, void *window);
void ovScrollCB(AxComponent *scroll_bar, void *window);
void ovScrollAmplitudeCB(AxComponent *scroll_bar, void *window);
