#include "app/command/menu_commands.h"

void ovOpenCB(AxComponent *, void *) {}

void ovOpenNewCB(AxComponent *, void *) {}

void ovPopupWaveformGenerateDialogCB(AxComponent *, void *) {}

void ovSaveCB(AxComponent *, void *) {}

void ovSaveAsCB(AxComponent *, void *) {}

void ovOpenLabelCB(AxComponent *, void *) {}

void ovSaveLabelCB(AxComponent *, void *) {}

void ovSaveAsLabelCB(AxComponent *, void *) {}

void ovClearNormalLabelCB(AxComponent *, void *) {}

void ovOpenRegionLabelCB(AxComponent *, void *) {}

void ovSaveRegionLabelCB(AxComponent *, void *) {}

void ovSaveAsRegionLabelCB(AxComponent *, void *) {}

void ovClearRegionLabelCB(AxComponent *, void *) {}

void ovPopupPropertyDialogCB(AxComponent *, void *) {}

void ovPageSetupCB(AxComponent *, void *) {}

void ovPrintCB(AxComponent *, void *) {}

void ovCloseCB(AxComponent *, void *) {}

void ovQuitCB(AxComponent *, void *) {}

void ovUndoWaveCB(AxComponent *, void *) {}

void ovRedoWaveCB(AxComponent *, void *) {}

void ovCropWaveCB(AxComponent *, void *) {}

void ovDeleteWaveCB(AxComponent *, void *) {}

void ovEraseWaveCB(AxComponent *, void *) {}

void ovExtractWaveCB(AxComponent *, void *) {}

void ovExtractAutosaveWaveCB(AxComponent *, void *) {}

void ovSaveByNormalLabelCB(AxComponent *, void *) {}

void ovSaveByRegionLabelCB(AxComponent *, void *) {}

void ovCutWaveCB(AxComponent *, void *) {}

void ovCopyWaveCB(AxComponent *, void *) {}

void ovCatWaveCB(AxComponent *, void *) {}

void ovCatTopWaveCB(AxComponent *, void *) {}

void ovPopupAmplifyDialogCB(AxComponent *, void *) {}

void ovInvertWaveCB(AxComponent *, void *) {}

void ovFadeInWaveCB(AxComponent *, void *) {}

void ovFadeOutWaveCB(AxComponent *, void *) {}

void ovSwapWaveChannelCB(AxComponent *, void *) {}

void ovPopupMaximizeDialogCB(AxComponent *, void *) {}

void ovBitConvDialogCB(AxComponent *, void *) {}

void ovSampFreqConvDialogCB(AxComponent *, void *) {}

void ovMonauralizeCB(AxComponent *, void *) {}

void ovPopupFilteringDialogCB(AxComponent *, void *) {}

void ovPopupInfoDialogCB(AxComponent *, void *) {}

void ovPopupPreferenceDialogCB(AxComponent *, void *) {}

void ovPopupAnalysisDialogCB(AxComponent *, void *) {}

void ovForwardCB(AxComponent *, void *) {}

void ovBackwardCB(AxComponent *, void *) {}

void ovGoHeadCB(AxComponent *, void *) {}

void ovGoTailCB(AxComponent *, void *) {}

void ovNextWindowCB(AxComponent *, void *) {}

void ovPrevWindowCB(AxComponent *, void *) {}

void ovAlignWindowCB(AxComponent *, void *) {}

void ovSelectRegionCB(AxComponent *, void *) {}

void ovSelectAllCB(AxComponent *, void *) {}

void ovSelectAllRegionCB(AxComponent *, void *) {}

void ovSelectNextChannelCB(AxComponent *, void *) {}

void ovZoomInCB(AxComponent *, void *) {}

void ovZoomOutCB(AxComponent *, void *) {}

void ovZoomFullOutCB(AxComponent *, void *) {}

void ovZoomRegionCB(AxComponent *, void *) {}

void ovChangeTimeFormatCB(AxComponent *, void *) {}

void ovZoomInAmplitudeCB(AxComponent *, void *) {}

void ovZoomOutAmplitudeCB(AxComponent *, void *) {}

void ovZoomFullOutAmplitudeCB(AxComponent *, void *) {}

void ovAlignAmplitudeCB(AxComponent *, void *) {}

void ovToggleInfoAreaCB(AxComponent *, void *) {}

void ovToggleDrawDetailCB(AxComponent *, void *) {}

void ovToggleDrawLabelCB(AxComponent *, void *) {}

void ovToggleLogFrequencyAxisCB(AxComponent *, void *) {}

void ovNoSpectrogramCB(AxComponent *, void *) {}

void ovWideSpectrogramCB(AxComponent *, void *) {}

void ovNarrowSpectrogramCB(AxComponent *, void *) {}

void ovNarrowSmoothedSpectrogramCB(AxComponent *, void *) {}

void ovCqtSpectrogramCB(AxComponent *, void *) {}

void ovCheckSpectrogramDrawKeysCB(AxComponent *, void *) {}

void ovUpdateSpectrogramCB(AxComponent *, void *) {}

void ovPopupSpectrogramDialogCB(AxComponent *, void *) {}

void ovPlayWaveCB(AxComponent *, void *) {}

void ovPlayWindowCB(AxComponent *, void *) {}

void ovPlayFileCB(AxComponent *, void *) {}

void ovPlayStopCB(AxComponent *, void *) {}

void ovToggleLoopPlayCB(AxComponent *, void *) {}

void ovToggleSyncPlayCB(AxComponent *, void *) {}

void ovPauseCursorCB(AxComponent *, void *) {}

void ovDisplayHelpCB(AxComponent *, void *) {}

void ovInfoCB(AxComponent *, void *) {}

void ovCreateDrawingPluginMenu(OvWindowRec *, AxComponent *) {}

void ovCreatePluginInfoMenu(AxComponent *) {}

void ovDestroyWindowCB(AxComponent *, void *) {}

void ovToggleToolBarCB(AxComponent *, void *) {}

void ovShowAllToolBar(OvWindowRec *, int) {}

void ovDrawOverviewCB(AxComponent *, void *) {}

void ovDrawWaveCB(AxComponent *, void *) {}

void ovScrollCB(AxComponent *, void *) {}

void ovScrollAmplitudeCB(AxComponent *, void *) {}

OvInfoAreaRec *ovCreateInfoArea(AxComponent *, OvWindowRec *) { return nullptr; }
