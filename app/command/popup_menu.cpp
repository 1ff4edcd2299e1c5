// The popup menu of a wave window's main canvas, opened by the right
// button. It repeats the most used commands of the menu bar with the same
// component names, groups, levels and callbacks, and adds the clipboard
// edits at the cursor, the label commands and the analyses.
#include "app/command/popup_menu.h"

#include "app/command/menu_bar.h"
#include "app/dialogs/insert_pause_dialog.h"
#include "app/dialogs/value_change_dialog.h"
#include "app/window/commands/analysis_window.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/play_commands.h"
#include "app/window/commands/selection_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/redraw.h"
#include "app/window/view/zoom.h"
#include "toolkit/widgets/menu.h"

namespace {

using ov_menu_entry::item;
using ov_menu_entry::separator;
using ov_menu_entry::submenu;
using ov_menu_entry::submenuEnd;

// Each row's help string is only an anchor, such as #popup_cut, so this page is handed over with
// every entry as well as being the popup's own help path.
constexpr const char *kHelpPage = "menu/popup_menu.html";

// Marks a row that the clipboard window's popup leaves out. ovCreatePopupMenu tests it with a
// bitwise and, so it can be combined with other flags in one row. Rows without it appear in both
// kinds of window.
constexpr int kNoClip = OV_MENU_NOT_IN_CLIPBOARD;

// The menu as a flat list, worked through from top to bottom: rows between a submenu row and its
// submenuEnd go into that submenu. The two numbers are the group and the level. Submenus cannot be
// nested, because an end row leads straight back to the popup. The edit block needs kNoClip on all
// 13 rows, from its leading separator to its end row; skipping the submenu row alone would spill
// its items into the popup. popupMenuLabelSeparator has no flag, so in the clipboard window it
// directly follows selectToHere and the groups stay divided by one separator.
const OvMenuEntry kPopupMenu[] = {
    item("playWave", "OV_MENU_PLAY_LABEL", 30, 20, "S-p", ovPlayWaveCB, "#popup_play"),
    item("playWindow", "OV_MENU_PLAY_WINDOW_LABEL", 30, 20, "S-w", ovPlayWindowCB, "#popup_play_window"),
    item("playFile", "OV_MENU_PLAY_FILE_LABEL", 30, 20, "S-e", ovPlayFileCB, "#popup_play_file"),
    item("playStop", "OV_MENU_PLAY_STOP_LABEL", 70, 15, "S-s", ovPlayStopCB, "#popup_stop"),
    separator("popupMenuPlaySeparator"),
    item("zoomIn", "OV_MENU_ZOOM_IN_LABEL", 40, 20, "C-i", ovZoomInCB, "#popup_zoom_in"),
    item("zoomOut", "OV_MENU_ZOOM_OUT_LABEL", 40, 20, "C-o", ovZoomOutCB, "#popup_zoom_out"),
    item("zoomFullOut", "OV_MENU_ZOOM_FULL_OUT_LABEL", 40, 20, "S-f", ovZoomFullOutCB,
         "#popup_zoom_full_out"),
    item("zoomRegion", "OV_MENU_ZOOM_REGION_LABEL", 40, 30, "S-b", ovZoomRegionCB, "#popup_zoom_region"),
    separator("popupMenuZoomSeparator"),
    item("alignWindow", "OV_MENU_ALIGN_WINDOW_LABEL", 60, 20, "C-l", ovAlignWindowCB, "#popup_align"),
    item("selectAllRegion", "OV_MENU_SELECT_ALL_REGION_LABEL", 60, 10, "S-a", ovSelectAllRegionCB,
         "#popup_select_all_region"),
    item("selectFromHere", "OV_MENU_SELECT_FROM_HERE_LABEL", 0, 20, nullptr, ovSelectFromHereCB,
         "#popup_select_from_here"),
    item("selectToHere", "OV_MENU_SELECT_TO_HERE_LABEL", 0, 20, nullptr, ovSelectToHereCB,
         "#popup_select_to_here"),
    separator("popupMenuEditSeparator", kNoClip),
    submenu("editPopupMenu", "OV_MENU_EDIT_LABEL", "#popup_edit", kNoClip),
    item("cutWave", "OV_MENU_CUT_LABEL", 75, 40, "A-x", ovCutWaveCB, "#popup_cut", kNoClip),
    item("copyWave", "OV_MENU_COPY_LABEL", 75, 30, "A-c", ovCopyWaveCB, "#popup_copy", kNoClip),
    separator("popupSubMenuClipboardSeparator", kNoClip),
    item("paste", "OV_MENU_PASTE_LABEL", 130, 30, "A-v", ovPasteWaveCB, "#popup_paste", kNoClip),
    item("mix", "OV_MENU_MIX_LABEL", 130, 30, "S-m", ovMixWaveCB, "#popup_mix", kNoClip),
    item("insert", "OV_MENU_INSERT_LABEL", 130, 30, "S-i", ovInsertWaveCB, "#popup_insert", kNoClip),
    item("replace", "OV_MENU_REPLACE_LABEL", 130, 40, "S-r", ovReplaceWaveCB, "#popup_replace", kNoClip),
    separator("popupSubMenuEditSeparator", kNoClip),
    item("valueChange", "OV_MENU_CHANGE_VALUE_LABEL", 70, 20, nullptr, ovValueChangeCB, "#popup_change_value",
         kNoClip),
    item("insertPause", "OV_MENU_INSERT_PAUSE_LABEL", 70, 20, nullptr, ovInsertPauseDialogCB,
         "#popup_insert_pause", kNoClip),
    submenuEnd(kNoClip),
    separator("popupMenuLabelSeparator"),
    submenu("labelPopupMenu", "OV_MENU_LABEL_LABEL", "#popup_label"),
    item("insertSimpleLabel", "OV_MENU_INSERT_SIMPLE_LABEL_LABEL", 0, 20, "S-l", ovInsertSimpleLabelCB,
         "#popup_insert_simple_label"),
    item("insertValueLabel", "OV_MENU_INSERT_VALUE_LABEL_LABEL", 0, 20, nullptr, ovInsertValueLabelCB,
         "#popup_insert_value_label"),
    item("insertLabel", "OV_MENU_INSERT_LABEL_LABEL", 0, 20, nullptr, ovInsertLabelCB, "#popup_insert_label"),
    item("changeLabel", "OV_MENU_CHANGE_LABEL_LABEL", 80, 20, nullptr, ovChangeLabelCB,
         "#popup_change_label"),
    item("eraseLabel", "OV_MENU_ERASE_LABEL_LABEL", 80, 20, "C-d", ovEraseLabelCB, "#popup_erase_label"),
    item("eraseLabelRegion", "OV_MENU_ERASE_LABEL_REGION_LABEL", 80, 10, nullptr, ovEraseLabelRegionCB,
         "#popup_erase_label_region"),
    item("selectBetweenLabels", "OV_MENU_SELECT_BETWEEN_LABELS_LABEL", 90, 10, nullptr,
         ovSelectBetweenLabelsCB, "#popup_select_between_labels"),
    separator("popupMenuRegionLabelSeparator"),
    item("setRegionLabel", "OV_MENU_SET_REGION_LABEL_LABEL", 0, 30, "S-g", ovSetRegionLabelCB,
         "#popup_set_region_label"),
    item("setRegionLabelAsRegion", "OV_MENU_SET_REGION_LABEL_AS_REGION_LABEL", 100, 20, nullptr,
         ovSetRegionLabelAsRegionCB, "#popup_set_region_label_as_region"),
    item("catRegionLabelsRegion", "OV_MENU_CAT_REGION_LABELS_LABEL", 100, 20, "A-t",
         ovCatRegionLabelsRegionCB, "#popup_concat_region_labels"),
    item("divideRegionLabelRegion", "OV_MENU_DIVIDE_REGION_LABEL_LABEL", 100, 10, "C-v",
         ovDivideRegionLabelRegionCB, "#popup_divide_region_label"),
    submenuEnd(),
    separator("popupMenuAnalysisSeparator"),
    submenu("analysisPopupMenu", "OV_MENU_ANALYSIS_LABEL", "#popup_analysis"),
    item("analysisRegion", "OV_MENU_ANALYSIS_REGION_LABEL", 70, 30, "S-n", ovAnalysisRegionCB,
         "#popup_analysis_region"),
    item("analysisWide", "OV_MENU_ANALYSIS_WIDE_LABEL", 70, 20, nullptr, ovAnalysisWideCB,
         "#popup_analysis_wide"),
    item("analysisNarrow", "OV_MENU_ANALYSIS_NARROW_LABEL", 70, 20, nullptr, ovAnalysisNarrowCB,
         "#popup_analysis_narrow"),
    item("analysisCQT", "OV_MENU_ANALYSIS_CQT_LABEL", 70, 20, nullptr, ovAnalysisCQTCB,
         "#popup_analysis_cqt"),
    submenuEnd(),
};

} // namespace

// Walks the table once, with parent as the only changing state: it is either the popup or the
// submenu being filled. Nothing here looks for a popup made earlier, so the caller has to call
// this just once per canvas.
void ovCreatePopupMenu(AxComponent *canvas, OvWindowRec *window)
{
    AxComponent *popup = axCreatePopupMenu(canvas, "popupMenu", "SHelpPath", kHelpPage, nullptr);
    // Without a popup there is no parent for the rows; the function ends quietly and the caller is
    // not told.
    if (!popup) return;
    // Asked once before the loop, because the answer is used twice per row: to skip entries here
    // and to tell ovCreateMenuEntry which kind of window it is building for.
    const int in_clipboard = ovIsClipboardWindow(window);
    AxComponent *parent = popup;
    for (const OvMenuEntry &entry : kPopupMenu) {
        // This test comes before the one for end rows, so a flagged submenuEnd is dropped together
        // with its submenu. Parent was not moved for that submenu and needs no reset.
        if (in_clipboard && (entry.flags & OV_MENU_NOT_IN_CLIPBOARD)) continue;
        // An end row makes no component; it only moves parent back to the popup. Where no submenu
        // was opened, it changes nothing.
        if (entry.kind == OV_MENU_ENTRY_SUBMENU_END) {
            parent = popup;
            continue;
        }
        AxComponent *component = ovCreateMenuEntry(entry, parent, window, kHelpPage, in_clipboard);
        // If the submenu could not be created, parent stays as it is and the submenu's rows are
        // added to the popup itself. A failed labelPopupMenu, for example, puts insertSimpleLabel
        // on the same level as zoomIn.
        if (entry.kind == OV_MENU_ENTRY_SUBMENU && component) parent = component;
    }
}
