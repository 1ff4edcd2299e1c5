/*
 * Builds a window's menu bar from one constant table. ovCreateMenuBar walks the table from top to
 * bottom and remembers the current pull-down menu, the component that takes the next entry and the
 * menu's help page, so an entry's place in the table alone decides where it appears.
 * ovCreateMenuEntry makes one component at a time and asks initialState and callbackData for the
 * values that depend on the window. keepEntry then stores some of the components in the window
 * record by name. The window's settings and display flags are read during the walk, so they must
 * be filled in before the bar is built.
 */
#include "app/command/menu_bar.h"

#include "app/command/file_commands.h"
#include "app/command/menu_commands.h"
#include "app/command/print_commands.h"
#include "app/command/view_commands.h"
#include "app/dialogs/amplify_dialog.h"
#include "app/dialogs/analysis_dialog.h"
#include "app/dialogs/bit_conv_dialog.h"
#include "app/dialogs/filtering_dialog.h"
#include "app/dialogs/format_dialog.h"
#include "app/dialogs/generate_dialog.h"
#include "app/dialogs/maximize_dialog.h"
#include "app/dialogs/preference_dialog.h"
#include "app/dialogs/samp_freq_conv_dialog.h"
#include "app/dialogs/save_by_label_dialog.h"
#include "app/dialogs/song_info_dialog.h"
#include "app/dialogs/spectrogram_dialog.h"
#include "app/settings/config.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/play_commands.h"
#include "app/window/commands/selection_commands.h"
#include "app/window/commands/spectrogram_subplot.h"
#include "app/window/commands/undo_chain.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/components.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/redraw.h"
#include "app/window/view/scroll.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/menu.h"

#include <cstdio>
#include <iterator>
#include <string_view>

namespace {

using ov_menu_entry::builder;
using ov_menu_entry::check;
using ov_menu_entry::item;
using ov_menu_entry::kEmpty;
using ov_menu_entry::kNone;
using ov_menu_entry::menu;
using ov_menu_entry::radio;
using ov_menu_entry::separator;
using ov_menu_entry::submenu;
using ov_menu_entry::submenuEnd;

// Short form for the table below. Entries with this flag are skipped when the bar is built for the
// clipboard window.
constexpr int kNoClip = OV_MENU_NOT_IN_CLIPBOARD;

// Order is structure here: an entry goes into the last menu or submenu opened above it, so moving
// a line can move it to another menu. Each submenu needs its submenuEnd before further entries of
// the enclosing menu. Names are looked up as text by keepEntry, by the "pluginInfo" test in
// ovCreateMenuBar and, for "noSpectrogram", by the file commands, so a renamed entry must be
// renamed there too. The last argument of item is its flags, but that of check is its initial
// state.
const OvMenuEntry kMenuBar[] = {
    menu("fileMenu", "OV_MENU_FILE_LABEL", "menu/file_menu.html"),
    item("open", "OV_MENU_OPEN_LABEL", 10, 10, "A-o", ovOpenCB, "#file_open", kNoClip),
    item("openNew", "OV_MENU_OPEN_NEW_LABEL", 0, 20, "A-n", ovOpenNewCB, "#file_open_new",
         OV_MENU_CLIPBOARD_LEVEL),
    item("generate", "OV_MENU_GENERATE_LABEL", 0, -1, kEmpty, ovPopupWaveformGenerateDialogCB,
         "#file_generate"),
    item("save", "OV_MENU_SAVE_LABEL", 20, 30, "A-s", ovSaveCB, "#file_save", kNoClip),
    item("saveAs", "OV_MENU_SAVE_AS_LABEL", 10, 20, kEmpty, ovSaveAsCB, "#file_save_as", kNoClip),
    separator("labelSeparator"),
    submenu("labelMenu", "OV_MENU_LABEL_LABEL", "#file_label"),
    item("openLabel", "OV_MENU_OPEN_LABEL_LABEL", 0, 20, "A-b", ovOpenLabelCB, "#file_label_open"),
    item("saveLabel", "OV_MENU_SAVE_LABEL_LABEL", 90, 10, "A-l", ovSaveLabelCB, "#file_label_save"),
    item("saveAsLabel", "OV_MENU_SAVE_AS_LABEL_LABEL", 90, 10, kEmpty, ovSaveAsLabelCB,
         "#file_label_save_as"),
    item("clearLabel", "OV_MENU_CLEAR_LABEL_LABEL", 90, 10, kNone, ovClearNormalLabelCB, "#file_label_clear"),
    separator(nullptr),
    item("openRegionLabel", "OV_MENU_OPEN_REGION_LABEL_LABEL", 0, 20, kEmpty, ovOpenRegionLabelCB,
         "#file_region_label_open"),
    item("saveRegionLabel", "OV_MENU_SAVE_REGION_LABEL_LABEL", 100, 10, "A-g", ovSaveRegionLabelCB,
         "#file_region_label_save"),
    item("saveAsRegionLabel", "OV_MENU_SAVE_AS_REGION_LABEL_LABEL", 100, 10, kEmpty, ovSaveAsRegionLabelCB,
         "#file_region_label_save_as"),
    item("clearRegionLabel", "OV_MENU_CLEAR_REGION_LABEL_LABEL", 100, 10, kNone, ovClearRegionLabelCB,
         "#file_region_clear"),
    submenuEnd(),
    separator("propertySeparator"),
    item("propertyMenuItem", "OV_MENU_PROPERTY_LABEL", 0, 20, kNone, ovPopupPropertyDialogCB,
         "#file_property"),
    separator("printSeparator"),
    builder("drawingPluginSubMenu", "OV_MENU_PRINT_TARGET_LABEL"),
    item("pageSetupMenuItem", "OV_MENU_PAGE_SETUP_LABEL", 0, 20, kNone, ovPageSetupCB, "#file_page_setup"),
    item("printMenuItem", "OV_MENU_PRINT_LABEL", 0, 20, "A-p", ovPrintCB, "#file_print"),
    separator("fileSeparator"),
    item("close", "OV_MENU_CLOSE_LABEL", 60, 20, "A-w", ovCloseCB, "#file_close"),
    item("Quit", "OV_MENU_QUIT_LABEL", 65, -1, "A-q", ovQuitCB, "#file_exit"),

    menu("editMenu", "OV_MENU_EDIT_LABEL", "menu/edit_menu.html"),
    item("undoWave", "OV_MENU_UNDO_LABEL", 110, -1, "A-z", ovUndoWaveCB, "#edit_undo"),
    item("redoWave", "OV_MENU_REDO_LABEL", 110, -1, "A-y", ovRedoWaveCB, "#edit_redo"),
    separator("editSeparator"),
    item("cropWave", "OV_MENU_CROP_LABEL", 70, 30, "S-c", ovCropWaveCB, "#edit_crop"),
    item("deleteWave", "OV_MENU_DELETE_LABEL", 70, 40, kNone, ovDeleteWaveCB, "#edit_delete"),
    item("eraseWave", "OV_MENU_ERASE_LABEL", 70, 30, kEmpty, ovEraseWaveCB, "#edit_erase"),
    item("extractWave", "OV_MENU_EXTRACT_LABEL", 70, 30, "S-x", ovExtractWaveCB, "#edit_extract"),
    item("extractAutosaveWave", "OV_MENU_EXTRACT_AUTOSAVE_LABEL", 70, 30, "S-v", ovExtractAutosaveWaveCB,
         "#edit_extract_autosave", kNoClip),
    item("saveByNormalLabel", "OV_MENU_SAVE_BY_NORMAL_LABEL_LABEL", 90, 10, kNone, ovSaveByNormalLabelCB,
         nullptr, kNoClip),
    item("saveByRegionLabel", "OV_MENU_SAVE_BY_REGION_LABEL_LABEL", 100, 10, kNone, ovSaveByRegionLabelCB,
         nullptr, kNoClip),
    separator("editClipboardSeparator", kNoClip),
    item("cutWave", "OV_MENU_CUT_LABEL", 75, 40, "A-x", ovCutWaveCB, "#edit_cut", kNoClip),
    item("copyWave", "OV_MENU_COPY_LABEL", 75, 30, "A-c", ovCopyWaveCB, "#edit_copy", kNoClip),
    item("cat", "OV_MENU_CAT_LABEL", 130, 30, "A-d", ovCatWaveCB, "#edit_concat", kNoClip),
    item("cattop", "OV_MENU_CATTOP_LABEL", 130, 30, "S-d", ovCatTopWaveCB, "#edit_concat_top", kNoClip),
    item("clipboard", "OV_MENU_CLIPBOARD_WINDOW_LABEL", 0, -1, kNone, ovPopupClipboardWindowCB,
         "#edit_clipboard_window", kNoClip | OV_MENU_DATA_CONFIG),
    separator("editGainSeparator"),
    item("amplifyWave", "OV_MENU_AMPLIFY_LABEL", 70, 30, kNone, ovPopupAmplifyDialogCB, "#edit_amplify"),
    item("invertWave", "OV_MENU_INVERT_LABEL", 70, 30, kNone, ovInvertWaveCB, "#edit_invert"),
    item("fadeInWave", "OV_MENU_FADE_IN_LABEL", 70, 30, kNone, ovFadeInWaveCB, "#edit_fade_in"),
    item("fadeOutWave", "OV_MENU_FADE_OUT_LABEL", 70, 30, kNone, ovFadeOutWaveCB, "#edit_fade_out"),
    item("swapWaveChannel", "OV_CHANNEL_SWAP_LABEL", 70, 50, kNone, ovSwapWaveChannelCB,
         "#edit_channel_swap"),
    separator("editFileSeparator"),
    item("maximizeWave", "OV_MENU_MAXIMIZE_LABEL", 70, 20, kNone, ovPopupMaximizeDialogCB, "#edit_maximize"),
    item("bitConv", "OV_MENU_BIT_CONV_LABEL", 70, 20, kNone, ovBitConvDialogCB, "#edit_bit_conv"),
    item("sampFreqConv", "OV_MENU_SAMP_RATE_CONV_LABEL", 70, 20, kNone, ovSampFreqConvDialogCB,
         "#edit_samp_freq_conv"),
    item("monauralize", "OV_MENU_MONAURALIZE_LABEL", 50, 30, kNone, ovMonauralizeCB, "#edit_monauralize"),
    item("filtering", "OV_MENU_FILTERING_LABEL", 70, 20, kNone, ovPopupFilteringDialogCB, "#edit_filtering"),
    item("infoDialog", "OV_MENU_INFO_DIALOG_LABEL", 0, 20, kNone, ovPopupInfoDialogCB, "#edit_metadata"),
    separator("editPrefSeparator"),
    item("preferenceDialog", "OV_MENU_PREFERENCE_LABEL", 0, -1, kEmpty, ovPopupPreferenceDialogCB,
         "#preference"),
    item("analysisDialog", "OV_MENU_ANALYSIS_PREFERENCE_LABEL", 0, -1, kNone, ovPopupAnalysisDialogCB,
         "#analysis_preference"),

    menu("pageMenu", "OV_MENU_PAGE_LABEL", "menu/page_menu.html"),
    item("forward", "OV_MENU_FORWARD_LABEL", 40, 20, "C-f", ovForwardCB, "#page_forward"),
    item("backward", "OV_MENU_BACKWARD_LABEL", 40, 20, "C-b", ovBackwardCB, "#page_backward"),
    item("goHead", "OV_MENU_GO_HEAD_LABEL", 40, 20, "C-a", ovGoHeadCB, "#page_go_head"),
    item("goTail", "OV_MENU_GO_TAIL_LABEL", 40, 20, "C-e", ovGoTailCB, "#page_go_tail"),
    item("nextWindow", "OV_MENU_NEXT_WINDOW_LABEL", 60, 10, "C-n", ovNextWindowCB, "#page_next"),
    item("prevWindow", "OV_MENU_PREV_WINDOW_LABEL", 60, 10, "C-p", ovPrevWindowCB, "#page_previous"),
    item("alignWindow", "OV_MENU_ALIGN_WINDOW_LABEL", 60, 20, "C-l", ovAlignWindowCB, "#page_align"),
    separator("pageSeparator"),
    item("selectRegion", "OV_MENU_SELECT_REGION_LABEL", 0, 20, "C-Space", ovSelectRegionCB, "#page_select"),
    item("selectAll", "OV_MENU_SELECT_ALL_LABEL", 0, 20, "A-a", ovSelectAllCB, "#page_select_all"),
    item("selectAllRegion", "OV_MENU_SELECT_ALL_REGION_LABEL", 60, 10, "S-a", ovSelectAllRegionCB,
         "#page_select_all_region"),
    item("selectNextChannel", "OV_MENU_SELECT_NEXT_CHANNEL_LABEL", 70, 30, "S-t", ovSelectNextChannelCB,
         "#page_select_next_channel"),

    menu("viewMenu", "OV_MENU_VIEW_LABEL", "menu/view_menu.html"),
    item("zoomIn", "OV_MENU_ZOOM_IN_LABEL", 40, 20, "C-i", ovZoomInCB, "#view_zoom_in"),
    item("zoomOut", "OV_MENU_ZOOM_OUT_LABEL", 40, 20, "C-o", ovZoomOutCB, "#view_zoom_out"),
    item("zoomFullOut", "OV_MENU_ZOOM_FULL_OUT_LABEL", 40, 20, "S-f", ovZoomFullOutCB, "#view_zoom_full_out"),
    item("zoomRegion", "OV_MENU_ZOOM_REGION_LABEL", 40, 30, "S-b", ovZoomRegionCB, "#view_zoom_region"),
    submenu("timeFormat", "OV_MENU_TIME_FORMAT_LABEL", "#view_time"),
    radio("timeFormatSec", "OV_MENU_TIME_FORMAT_SEC_LABEL", 70, 20, ovChangeTimeFormatCB, "#time_sec",
          OV_MENU_STATE_TIME_FORMAT, 0),
    radio("timeFormatMsec", "OV_MENU_TIME_FORMAT_MSEC_LABEL", 70, 20, ovChangeTimeFormatCB, "#time_msec",
          OV_MENU_STATE_TIME_FORMAT, 1),
    radio("timeFormatPoint", "OV_MENU_TIME_FORMAT_POINT_LABEL", 70, 20, ovChangeTimeFormatCB, "#time_point",
          OV_MENU_STATE_TIME_FORMAT, 2),
    radio("timeFormatSeparatedSec", "OV_MENU_TIME_FORMAT_SEPARATED_SEC_LABEL", 70, 20, ovChangeTimeFormatCB,
          "#time_separated_sec", OV_MENU_STATE_TIME_FORMAT, 3),
    submenuEnd(),
    separator("viewSeparator"),
    item("zoomInAmplitude", "OV_MENU_ZOOM_IN_AMPLITUDE_LABEL", 40, 20, kNone, ovZoomInAmplitudeCB,
         "#view_zoom_in_vaxis"),
    item("zoomOutAmplitude", "OV_MENU_ZOOM_OUT_AMPLITUDE_LABEL", 40, 20, kNone, ovZoomOutAmplitudeCB,
         "#view_zoom_out_vaxis"),
    item("zoomFullOutAmplitude", "OV_MENU_ZOOM_FULL_OUT_AMPLITUDE_LABEL", 40, 20, kNone,
         ovZoomFullOutAmplitudeCB, "#view_zoom_full_out_vaxis"),
    item("alignAmplitude", "OV_MENU_ALIGN_AMPLITUDE_LABEL", 60, 20, kNone, ovAlignAmplitudeCB,
         "#view_align_vaxis"),
    separator("viewSeparator2"),
    check("displayInfoArea", "OV_MENU_DISPLAY_INFO_AREA_LABEL", 0, -1, "A-i", ovToggleInfoAreaCB,
          "#view_display_info_area", OV_MENU_STATE_INFO_AREA),
    check("drawDetail", "OV_MENU_DRAW_DETAIL_LABEL", 0, -1, kNone, ovToggleDrawDetailCB, "#view_draw_detail",
          OV_MENU_STATE_DETAIL),
    check("drawLabel", "OV_MENU_DRAW_LABEL_LABEL", 0, -1, kNone, ovToggleDrawLabelCB, "#view_draw_label",
          OV_MENU_STATE_DRAW_LABEL),
    check("logFrequencyAxisMenuItem", "OV_MENU_LOG_FREQUENCY_AXIS_LABEL", 0, -1, kNone,
          ovToggleLogFrequencyAxisCB, "#log_frequency_axis", OV_MENU_STATE_LOG_AXIS),
    submenu("spectrogram", "OV_MENU_SPECTROGRAM_LABEL", "#view_spectrogram"),
    radio("noSpectrogram", "OV_MENU_NO_SPECTROGRAM_LABEL", 70, 20, ovNoSpectrogramCB, "#view_no_spectrogram",
          OV_MENU_STATE_SET),
    radio("wideSpectrogram", "OV_MENU_WIDE_SPECTROGRAM_LABEL", 70, 20, ovWideSpectrogramCB,
          "#view_wide_spectrogram", OV_MENU_STATE_CLEAR),
    radio("narrowSpectrogram", "OV_MENU_NARROW_SPECTROGRAM_LABEL", 70, 20, ovNarrowSpectrogramCB,
          "#view_narrow_spectrogram", OV_MENU_STATE_CLEAR),
    radio("narrowSmoothedSpectrogram", "OV_MENU_NARROW_SMOOTHED_SPECTROGRAM_LABEL", 70, 20,
          ovNarrowSmoothedSpectrogramCB, "#view_narrow_smoothed_spectrogram", OV_MENU_STATE_CLEAR),
    radio("cqtSpectrogram", "OV_MENU_CQT_SPECTROGRAM_LABEL", 70, 20, ovCqtSpectrogramCB,
          "#view_cqt_spectrogram", OV_MENU_STATE_CLEAR),
    separator("spectrogramSeparator"),
    check("spectrogramDrawKeys", "OV_MENU_SPECTROGRAM_DRAW_KEYS_LABEL", 70, 20, kNone,
          ovCheckSpectrogramDrawKeysCB, "#view_draw_spectrogram_keys", OV_MENU_STATE_PIANO_KEYS),
    separator("spectrogramSeparator2"),
    item("updateSpectrogram", "OV_MENU_UPDATE_SPECTROGRAM_LABEL", 70, 20, kNone, ovUpdateSpectrogramCB,
         "#view_update_spectrogram"),
    item("spectrogramDialog", "OV_MENU_SPECTROGRAM_DIALOG_LABEL", 70, 20, kNone, ovPopupSpectrogramDialogCB,
         "#view_spectrogram_dialog"),
    submenuEnd(),

    menu("soundMenu", "OV_MENU_SOUND_LABEL", "menu/sound_menu.html"),
    item("playWave", "OV_MENU_PLAY_LABEL", 30, 20, "S-p", ovPlayWaveCB, "#sound_play"),
    item("playWindow", "OV_MENU_PLAY_WINDOW_LABEL", 30, 20, "S-w", ovPlayWindowCB, "#sound_play_window"),
    item("playFile", "OV_MENU_PLAY_FILE_LABEL", 30, 20, "S-e", ovPlayFileCB, "#sound_play_file"),
    item("playStop", "OV_MENU_PLAY_STOP_LABEL", 70, 15, "S-s", ovPlayStopCB, "#sound_stop"),
    separator("soundSeparator"),
    check("loopPlay", "OV_MENU_LOOP_PLAY_LABEL", 70, 20, "S-o", ovToggleLoopPlayCB, "#sound_loop_play",
          OV_MENU_STATE_LOOP_PLAY),
    check("syncPlay", "OV_MENU_SYNC_PLAY_LABEL", 70, 15, "F", ovToggleSyncPlayCB, "#sound_sync_play",
          OV_MENU_STATE_SYNC_PLAY),
    check("pauseCursorMenuItem", "OV_MENU_PAUSE_CURSOR_LABEL", 40, 20, "0", ovPauseCursorCB, "#pause_cursor",
          OV_MENU_STATE_PAUSE_PLAY),

    menu("helpMenu", "OV_MENU_HELP_LABEL", nullptr, OV_MENU_HELP_MENU),
    item("displayHelp", "OV_MENU_DISPLAY_HELP_LABEL", 0, -1, kNone, ovDisplayHelpCB, nullptr,
         OV_MENU_DATA_NONE),
    separator("helpSeparator"),
    item("info", "OV_MENU_INFO_LABEL", 0, -1, kEmpty, ovInfoCB, nullptr, OV_MENU_DATA_NONE),
    submenu("pluginInfo", "OV_MENU_PLUGIN_INFO_LABEL", nullptr),
    submenuEnd(),
};

// Gives the "bSet" value of a check or radio entry. It is read once, while the entry is made, and
// does not follow later changes of the window or the settings. The window must not be null.
int initialState(const OvMenuEntry &entry, const OvWindowRec *window)
{
    // The settings may be missing: both cases that read them test the pointer first and then give
    // 0.
    const OvConfigRec *config = window->config;
    switch (entry.initial_state) {
    // In this table only "noSpectrogram" uses this state, so a new bar starts with that radio item
    // chosen without asking the window.
    case OV_MENU_STATE_SET: return 1;
    // The four time format items carry the values 0 to 3. With a time_format of 2 only
    // "timeFormatPoint" matches and starts set; without settings, or with a value outside 0 to 3,
    // none of them does.
    case OV_MENU_STATE_TIME_FORMAT: return config && config->time_format == entry.state_value;
    // This and the other window fields are handed on as they stand, without being reduced to 0 or
    // 1.
    case OV_MENU_STATE_INFO_AREA: return window->info_area_flag;
    case OV_MENU_STATE_DETAIL: return window->detail_flag;
    case OV_MENU_STATE_DRAW_LABEL: return window->draw_label;
    case OV_MENU_STATE_LOG_AXIS: return window->log_axis;
    // Unlike its neighbours in the View menu, this toggle starts from the settings record and not
    // from a field of the window.
    case OV_MENU_STATE_PIANO_KEYS: return config ? config->draw_piano_keys_for_specgram : 0;
    case OV_MENU_STATE_LOOP_PLAY: return window->loop_play;
    case OV_MENU_STATE_SYNC_PLAY: return window->sync_play;
    case OV_MENU_STATE_PAUSE_PLAY: return window->pause_play;
    // Covers OV_MENU_STATE_CLEAR, which is also the value of entries made without a state.
    default: return 0;
    }
}

// Chooses the pointer the entry's callback will receive. Callbacks take a void pointer and cast
// it, as ovOpenCB does to OvWindowRec, so the flags in the table must agree with the type the
// callback expects. Nothing checks this when compiling or running.
void *callbackData(const OvMenuEntry &entry, OvWindowRec *window)
{
    // Tested first, so this flag wins if an entry carries both data flags. "displayHelp" and
    // "info" use it.
    if (entry.flags & OV_MENU_DATA_NONE) return nullptr;
    // The pointer is taken while the bar is built; an entry does not notice if window->config is
    // pointed elsewhere afterwards. Only "clipboard" asks for it in this table.
    if (entry.flags & OV_MENU_DATA_CONFIG) return window->config;
    // Without a data flag the callback gets the window, which must therefore outlive the menu
    // entry.
    return window;
}

// The help path of an entry: its menu's page with the entry's anchor.
void helpPath(char *buffer, size_t size, const char *page, const char *anchor)
{
    // For example, "menu/file_menu.html" and "#file_open" give "menu/file_menu.html#file_open". A
    // null part counts as empty text, and a result that does not fit is cut to size - 1 characters
    // and still terminated.
    snprintf(buffer, size, "%s%s", page ? page : "", anchor ? anchor : "");
}

// The entries that later commands change, kept in the window record.
void keepEntry(OvWindowRec *window, const char *name, AxComponent *component)
{
    // Pairs a table name with the window field that receives the component.
    struct Kept {
        const char *name;
        // A pointer to a member: it names a field of the record without a window, and
        // window->*field picks that field in a given one.
        AxComponent *OvWindowRec::*field;
    };
    // To keep another entry, add a component pointer to the window record and a line here with
    // exactly the name used in the table. None of these eight is left out of the clipboard
    // window's bar, so the fields are set there as well.
    static const Kept kKept[] = {
        {"undoWave", &OvWindowRec::undo_menu_item},
        {"redoWave", &OvWindowRec::redo_menu_item},
        {"timeFormat", &OvWindowRec::time_format_submenu},
        {"logFrequencyAxisMenuItem", &OvWindowRec::log_frequency_axis_menu_item},
        {"spectrogram", &OvWindowRec::specgram_submenu},
        {"loopPlay", &OvWindowRec::loop_play_menu_item},
        {"syncPlay", &OvWindowRec::sync_play_menu_item},
        {"pauseCursorMenuItem", &OvWindowRec::pause_cursor_menu_item},
    };
    // The string_view compares the characters, not the addresses. It cannot be made from a null
    // name, which is why the caller tests the name first. The names differ from each other, so at
    // most one field is set; other entries pass through without effect.
    for (const Kept &kept : kKept)
        if (std::string_view(kept.name) == name) window->*kept.field = component;
}

} // namespace

// The table is static, so the caller must not free it and may hold the pointer for the whole run.
const OvMenuEntry *ovGetMenuBarEntries(int *count)
{
    // Counts table lines, not components: submenu ends and the entries the clipboard window leaves
    // out are included. A caller that does not need the length may pass null.
    if (count) *count = static_cast<int>(std::size(kMenuBar));
    return kMenuBar;
}

// Only the kinds named in the switch get special treatment. A menu, a submenu end or a builder
// entry would end up in the default branch as a plain item, so the caller has to handle those
// before calling.
AxComponent *ovCreateMenuEntry(const OvMenuEntry &entry, AxComponent *parent, OvWindowRec *window,
                               const char *page, int in_clipboard)
{
    // The longest path of the bar's table, that of "narrowSmoothedSpectrogram", takes 52
    // characters plus the terminator, so there is ample room; helpPath would cut a path of 256 or
    // more.
    char help[256];
    helpPath(help, sizeof help, page, entry.help);
    const char *title = entry.title_key ? axGetString(entry.title_key) : "";
    // An entry without an anchor passes null instead of the bare page. "saveByNormalLabel" is such
    // a case: the buffer holds "menu/edit_menu.html", but it is not used.
    const char *help_path = entry.help ? help : nullptr;
    // Both conditions are needed for the lower level. "openNew" has level 20 in a wave window and
    // 10 in the clipboard window, where its group therefore has to reach only 10 for it to be
    // usable. All other entries keep the level of the table.
    long level = (entry.flags & OV_MENU_CLIPBOARD_LEVEL) && in_clipboard ? 10 : entry.level;
    void *data = callbackData(entry, window);
    // The attribute lists below end at a null name. With no shortcut this null key ends the list
    // at that point, so the shortcut must stay the last pair. An empty text is not null and is
    // still passed as a shortcut.
    const char *shortcut_key = entry.shortcut ? "SShortcut" : nullptr;
    switch (entry.kind) {
    // A cascade gets no group, level or callback, so setting those in its table line would have no
    // effect.
    case OV_MENU_ENTRY_SUBMENU:
        return axCreateSubMenu(parent, entry.name, "STitle", title, "SHelpPath", help_path, nullptr);
    // Only the name is used, and it may be null, as for the separator inside the Label submenu.
    case OV_MENU_ENTRY_SEPARATOR: return axCreateMenuSeparator(parent, entry.name, nullptr);
    case OV_MENU_ENTRY_CHECK:
        // Group and level are long in the table but are passed as int. A variable argument list
        // does not convert values to the type the reader expects, so the width passed here must be
        // the one the toolkit reads for these two keys.
        return axCreateCheckBoxMenuItem(
            parent, entry.name, "STitle", title, "lGroupId", static_cast<int>(entry.group), "lSenseLevel",
            static_cast<int>(level), "bSet", initialState(entry, window), "FCallbackFunc", entry.callback,
            "PCallbackData", data, "SHelpPath", help_path, shortcut_key, entry.shortcut, nullptr);
    case OV_MENU_ENTRY_RADIO:
        // Radio items get no shortcut: the radio maker takes none, and one set by hand in an entry
        // would be ignored here.
        return axCreateRadioButtonMenuItem(
            parent, entry.name, "STitle", title, "lGroupId", static_cast<int>(entry.group), "lSenseLevel",
            static_cast<int>(level), "bSet", initialState(entry, window), "FCallbackFunc", entry.callback,
            "PCallbackData", data, "SHelpPath", help_path, nullptr);
    default:
        return axCreateMenuItem(parent, entry.name, "STitle", title, "lGroupId",
                                static_cast<int>(entry.group), "lSenseLevel", static_cast<int>(level),
                                "FCallbackFunc", entry.callback, "PCallbackData", data, "SHelpPath",
                                help_path, shortcut_key, entry.shortcut, nullptr);
    }
}

// A result of 0 means there was no window, no frame or no bar. A result of 1 means the bar was
// made and the table was walked to its end; it does not report on single entries.
int ovCreateMenuBar(OvWindowRec *window)
{
    if (!window || !window->frame) return 0;
    // Asked once, so the whole bar is built for the same kind of window.
    int in_clipboard = ovIsClipboardWindow(window);
    AxComponent *bar = axCreateMenuBar(window->frame, "menuBar", nullptr);
    if (!bar) return 0;
    // menu is the pull-down menu made last, and parent is where the next entry goes. They differ
    // only between a submenu and its end. One level is remembered, so a submenu inside another
    // would return to the pull-down menu at the first end, not to the outer submenu.
    AxComponent *menu = nullptr, *parent = nullptr;
    // Carried from each menu line to the entries after it, which lets them give just an anchor.
    const char *page = nullptr;
    for (const OvMenuEntry &entry : kMenuBar) {
        // The test comes before the switch, so a skipped entry does not change parent either.
        // Flagging a submenu would need the same flag on its entries and its end; otherwise those
        // entries would land in the enclosing menu.
        if (in_clipboard && (entry.flags & OV_MENU_NOT_IN_CLIPBOARD)) continue;
        switch (entry.kind) {
        // A new menu also resets parent, whatever was open before it. The continue in this and the
        // next two cases passes over ovCreateMenuEntry and keepEntry, so these kinds cannot be
        // kept in the window record by name.
        case OV_MENU_ENTRY_MENU:
            page = entry.help;
            menu = parent =
                axCreatePulldownMenu(bar, entry.name, "STitle", axGetString(entry.title_key), "SHelpPath",
                                     page, "bMenuHelp", (entry.flags & OV_MENU_HELP_MENU) ? 1 : 0, nullptr);
            continue;
        // After the end of "timeFormat", for example, "viewSeparator" goes into "viewMenu" again.
        case OV_MENU_ENTRY_SUBMENU_END: parent = menu; continue;
        // The name and title in the table line are not passed on. The function gets the current
        // parent, and parent stays as it was, so "pageSetupMenuItem" follows in the File menu.
        case OV_MENU_ENTRY_BUILDER: ovCreateDrawingPluginMenu(window, parent); continue;
        default: break;
        }
        // Here page is still that of the enclosing pull-down menu, also for entries inside a
        // submenu, since a submenu line supplies an anchor and not a page of its own.
        AxComponent *component = ovCreateMenuEntry(entry, parent, window, page, in_clipboard);
        if (entry.kind == OV_MENU_ENTRY_SUBMENU) {
            // Set after the submenu itself was made under the old parent, so that only the entries
            // that follow go inside it.
            parent = component;
            // This submenu has no entries in the table: its end comes on the next line, and its
            // content comes from this call alone.
            if (entry.name && std::string_view(entry.name) == "pluginInfo") ovCreatePluginInfoMenu(component);
        }
        // Unnamed separators stop here. Submenus do reach this call, which is how "timeFormat" and
        // "spectrogram" get into the window record; selectNoSpectrogram later walks the children
        // of the latter.
        if (entry.name) keepEntry(window, entry.name, component);
    }
    return 1;
}
