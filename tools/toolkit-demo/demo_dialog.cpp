// The controls dialog: every control of the toolkit once, with values that
// show its parts (a checked box, a selected entry, a half-full bar).
#include "tools/toolkit-demo/demo_dialog.h"

#include <cstdint>

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/status_bar.h"
#include "toolkit/widgets/tab_box.h"
#include "toolkit/widgets/text_field.h"
#include "toolkit/win/dpi.h"

namespace {

// Builds one dialog from fixed sample values and returns it unmapped, so a caller maps it first
// and then calls demoSizeControlsDialog. demoCreateControlsDialog lays rows into the dialog's main
// box and hands each row, or the main box itself, to a helper that fills it. A helper reports
// false as soon as a control cannot be made and frees nothing; the one cleanup is the destruction
// of the whole dialog at the end. Attributes are passed as name and value pairs closed by nullptr.
const char *kRates[] = {"22050 Hz", "44100 Hz", "48000 Hz", "96000 Hz", nullptr};
const char *kFormats[] = {"WAV", "AIFF", "FLAC", "Raw", nullptr};
// These lists are passed as a bare address without a count, so the closing nullptr marks their
// end; new entries go before it. Selections count from 0: index 2 is "Take 3" here and "FLAC" in
// kFormats.
const char *kTakes[] = {"Take 1", "Take 2", "Take 3", "Take 4", "Take 5", "Take 6", nullptr};
int32_t g_status_sizes[] = {160, 0};
// Sizes before DPI scaling. The four fixed rows ask for 132 + 110 + 30 + 24 = 296 of the height;
// the rest is for the scroll bar, the spacing, the status bar and the dialog's own parts.
const int kWidth = 420, kHeight = 392;

// The group of options on the left: a label, a check box, two radio
// buttons and a slider.
bool options(AxComponent *row)
{
    AxComponent *group = axCreateBox(row, "options", 150, "bBorderOn", 1, "bTitleOn", 1, "STitle", "Options",
                                     "iMarginWidth", 6, "iMarginHeight", 4, "bSpacingOn", 1, nullptr);
    // The && chain creates the controls in the order written and stops at the first null. Both
    // radio buttons share this group as parent, and just one of them starts set.
    return group && axCreateLabel(group, "channels", "STitle", "Channels", "eAlignment", 0, nullptr) &&
           axCreateRadioButton(group, "left", "STitle", "Left", "bSet", 1, nullptr) &&
           axCreateRadioButton(group, "right", "STitle", "Right", nullptr) &&
           axCreateCheckBox(group, "normalise", "STitle", "Normalise", "bSet", 1, nullptr);
}

// A tab box of two pages; the first holds the text field and both kinds
// of combo box.
bool pages(AxComponent *row)
{
    AxComponent *tab = axCreateTabBox(row, "pages", 0, "bSpacingOn", 1, nullptr);
    if (!tab) return false;
    AxComponent *take = axAddTabItem(tab, "take", -1, "STitle", "Take", "iMarginWidth", 6, "iMarginHeight", 6,
                                     "iSpacing", 5, nullptr);
    AxComponent *notes = axAddTabItem(tab, "notes", -1, "STitle", "Notes", nullptr);
    if (!take || !notes) return false;
    // Page 0 is "take", the first item added. The notes page is filled below all the same, though
    // it is not the one mapped here.
    axMapTabItem(tab, 0);
    // The escapes are UTF-8 bytes. A hex escape swallows every hex digit after it, so text added
    // behind the last one needs a separate string literal if it starts with 0-9 or a-f.
    return axCreateTextField(take, "name", "STextString", "Take 3 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
                             "iHeight", 22, nullptr) &&
           axCreateComboBox(take, "rate", "LListStrings", kRates, "STextString", "44100 Hz", "iHeight", 22,
                            nullptr) &&
           axCreateComboBox(take, "format", "LListStrings", kFormats, "bSelectOnly", 1, "iSelectedListIndex",
                            2, "iHeight", 22, nullptr) &&
           axCreateLabel(notes, "later", "STitle", "Notes come here.", nullptr);
}

bool listAndArea(AxComponent *row)
{
    // Index 2 selects "Take 3", matching the name in the text field of pages().
    return axCreateList(row, "takes", "LListStrings", kTakes, "iSelectedListIndex", 2, "iWidth", 150,
                        "iHeight", 110, nullptr) &&
           axCreateTextArea(row, "comment", "STextString", "Recorded in the small room.\nSecond line.",
                            "iHeight", 110, nullptr);
}

bool levels(AxComponent *main)
{
    AxComponent *row = axCreateBox(main, "levels", 30, "iHeight", 30, "eOrientation", 0, "iSpacing", 7,
                                   "bSpacingOn", 1, nullptr);
    return row &&
           axCreateLabel(row, "gain", "STitle", "Gain", "iWidth", 40, "iHeight", 16, "bSpacingOn", 1,
                         nullptr) &&
           axCreateTrackBar(row, "track", "iMinimum", -20, "iMaximum", 20, "iValue", 6, "bShowScale", 1,
                            "iIncrement", 1, "iPageIncrement", 5, "bSpacingOn", 1, nullptr) &&
           axCreateTrackBar(row, "slider", "iMinimum", 0, "iMaximum", 100, "iValue", 75, "iWidth", 120,
                            "bSpacingOn", 1, nullptr);
}

bool progress(AxComponent *main)
{
    AxComponent *row = axCreateBox(main, "progress_row", 24, "iHeight", 24, "eOrientation", 0, "iSpacing", 7,
                                   "bSpacingOn", 1, nullptr);
    return row &&
           axCreateProgressBar(row, "progress", "iValue", 60, "iHeight", 15, "bSpacingOn", 1, nullptr) &&
           axCreatePushButton(row, "play", "STitle", "Play", "iWidth", 88, "bSpacingOn", 1, nullptr);
}

} // namespace

void demoSizeControlsDialog(AxComponent *dialog)
{
    axSetSize(dialog, axScaleWidthByDPI(kWidth), axScaleHeightByDPI(kHeight));
}

AxComponent *demoCreateControlsDialog(void)
{
    AxComponent *dialog = axCreateDialogBox("controls", "STitle", "orvane controls", "ePopupStyle", 0,
                                            "eDialogBoxButtonType", 1, nullptr);
    // Checked before the cast, because main_box is read through it straight away.
    if (!dialog) return nullptr;
    AxDialogBoxPart *d = AX_DIALOG_BOX(dialog);
    AxComponent *main = d->main_box;
    AxComponent *top = axCreateBox(main, "top", 132, "iHeight", 132, "eOrientation", 0, "iSpacing", 7,
                                   "bSpacingOn", 1, nullptr);
    AxComponent *middle = axCreateBox(main, "middle", 110, "iHeight", 110, "eOrientation", 0, "iSpacing", 7,
                                      "bSpacingOn", 1, nullptr);
    // Evaluation order is also creation order: both rows exist before a helper receives them as
    // parent, and the levels, the scroll bar and the progress row follow them in the main box.
    bool ok = top && middle && options(top) && pages(top) && listAndArea(middle) && levels(main) &&
              axCreateScrollBar(main, "scroll", "iMaximum", 1000, "iPageSize", 200, "iValue", 300,
                                "bSpacingOn", 1, nullptr) &&
              progress(main);
    // The status bar belongs to the dialog's frame, not to the main box. An earlier failure leaves
    // status null too, so one test covers every control.
    AxComponent *status =
        ok ? axCreateStatusBar(d->frame, "status", "PItemSizes", g_status_sizes, nullptr) : nullptr;
    if (!status) {
        axDestroyComponent(dialog, 0);
        return nullptr;
    }
    // Items 0 and 1 go with the two entries of g_status_sizes.
    axSetStatusText(status, 0, "Ready");
    axSetStatusText(status, 1, "44100 Hz, stereo");
    return dialog;
}
