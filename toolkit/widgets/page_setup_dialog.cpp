// The toolkit's page-setup dialog: paper type and size, orientation,
// margins in millimetres or inches, and a preview of the page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/debug.h"
#include "base/exit.h"
#include "base/memory.h"
#include "base/numeric.h"
#include "base/paper.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/combo_box.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/dialog_warning.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit/widgets/text_field.h"

namespace {

// Must agree with kPaperIds: too many ids do not compile, and too few leave zero ids at the end of
// the list.
const int kNumPaper = 24;
// Size of every text buffer here. formatMarginText takes no size argument and assumes this one.
const int kTextSize = 192;
// Margins are stored in millimetres; inches exist only in the texts on screen, and this factor
// converts between the two.
const double kMmPerInch = 25.4;
const double kInitialMargin = 20.0;

// The listed papers, in list order.
const uint32_t kPaperIds[kNumPaper] = {
    AX_PAPER_ISO_A + 0,
    AX_PAPER_ISO_A + 1,
    AX_PAPER_ISO_A + 2,
    AX_PAPER_ISO_A + 3,
    AX_PAPER_ISO_A + 4,
    AX_PAPER_ISO_A + 5,
    AX_PAPER_ISO_A + 6,
    AX_PAPER_ISO_A + 11,
    AX_PAPER_JIS_B + 0,
    AX_PAPER_JIS_B + 1,
    AX_PAPER_JIS_B + 2,
    AX_PAPER_JIS_B + 3,
    AX_PAPER_JIS_B + 4,
    AX_PAPER_JIS_B + 5,
    AX_PAPER_JIS_B + 6,
    0x10,
    0x80000000u + 0x10,
    0x20,
    0x40,
    0x100,
    0x200,
    0x400,
    0x800,
    0x80,
};

// The order matters in several places: the tables below and the local arrays of margin pointers
// are indexed by it, and createMarginRow builds each row from two neighbours, left with right and
// top with bottom.
enum Margin { kLeft, kRight, kTop, kBottom, kNumMargin };

const char *const kMarginFieldNames[kNumMargin] = {"_PageMarginLeftField", "_PageMarginRightField",
                                                   "_PageMarginTopField", "_PageMarginBottomField"};
const char *const kMarginLabelNames[kNumMargin] = {"_PageMarginLeftLabel", "_PageMarginRightLabel",
                                                   "_PageMarginTopLabel", "_PageMarginBottomLabel"};
const char *const kMarginLabelKeys[kNumMargin] = {
    "AX_PAGE_SETUP_MARGIN_LEFT_LABEL", "AX_PAGE_SETUP_MARGIN_RIGHT_LABEL", "AX_PAGE_SETUP_MARGIN_TOP_LABEL",
    "AX_PAGE_SETUP_MARGIN_BOTTOM_LABEL"};

// One per process, made on first use. The components live as long as the
// dialog's frame; dialog_serial tells whether it still does.
struct PageSetupRecord {
    // May point to a component that has since been destroyed, so test it with dialogAlive before
    // use.
    AxComponent *dialog;
    uint64_t dialog_serial;
    AxComponent *paper_type_field;
    AxComponent *paper_size_field;
    AxComponent *dimension_combo;
    AxComponent *portrait_button;
    AxComponent *landscape_button;
    AxComponent *margin_fields[kNumMargin];
    AxComponent *preview_canvas;
    // -1 while no choice has been accepted, otherwise the callback reason of the action that
    // closed the dialog.
    int reason;
    // The values without _edit are the committed ones: takeInputs sets them from the caller, and
    // after that only an accepted OK changes them.
    int landscape;
    unsigned paper;
    // In millimetres, whatever unit is shown.
    double margins[kNumMargin];
    // 1 when inches are shown. It changes as soon as the unit is switched, needs no OK, and lasts
    // from one call to the next.
    int inch;
    // The _edit values follow the controls while the dialog is open. takeInputs resets them from
    // the committed ones, which drops the edits of a cancelled dialog.
    int landscape_edit;
    unsigned paper_edit;
    char paper_names[kNumPaper][kTextSize];
    // Points into paper_names of the same record and ends with a null, so the record must not be
    // copied or moved.
    char *paper_list[kNumPaper + 1];
    // List position of the paper at the time the dialog was built, or -1 if it was not listed.
    int paper_index;
    char size_text[kTextSize];
    // Texts made from the committed margins to fill the fields. What the user types stays in the
    // fields and is read from there.
    char margin_texts[kNumMargin][kTextSize];
};

PageSetupRecord *g_record;

const char *kPreviewGraphics = "_PageSetupPreviewGraphics";

void freePageSetupDialog(void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    // Clearing the global first means a later pageSetupRecord call makes a new record instead of
    // returning the deleted one.
    if (record == g_record) g_record = nullptr;
    delete record;
}

PageSetupRecord *pageSetupRecord(void)
{
    if (g_record) return g_record;
    // The braces zero every member, so the dialog starts in portrait and millimetres with no
    // components. The lines below set only what must not be zero.
    g_record = new PageSetupRecord{};
    g_record->reason = -1;
    g_record->paper = g_record->paper_edit = AX_PAPER_ISO_A + 4;
    std::fill(g_record->margins, g_record->margins + kNumMargin, kInitialMargin);
    // Reached only when a record is created, so each record is registered once.
    axAddExitCallback(freePageSetupDialog, g_record);
    return g_record;
}

bool dialogAlive(const PageSetupRecord *record)
{
    // The serial is needed besides the pointer because a new component could occupy the address of
    // a destroyed one.
    return record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial);
}

bool near(double value, double target) { return std::fabs(value - target) <= 0.1; }

// Whole numbers without decimals, tenths with one, anything else to
// hundredths.
void formatMarginText(char *buffer, double value)
{
    // For example, 20.05 is within 0.1 of 20 and becomes "20". 12.7 is no whole number, but ten
    // times it is, giving "12.7". 20 mm in inches is 0.7874, which fails both tests (7.874 is
    // 0.126 away from 8) and becomes "0.79".
    double whole = axRound(value);
    double tenths = axRound(value * 10.0);
    if (near(value, whole))
        snprintf(buffer, kTextSize, "%.0f", whole);
    else if (near(value * 10.0, tenths))
        snprintf(buffer, kTextSize, "%.1f", tenths / 10.0);
    else
        snprintf(buffer, kTextSize, "%.2f", axRound(value * 100.0) / 100.0);
}

// A margin field's value in the unit it shows; negatives count as 0.
double fieldNumber(AxComponent *field)
{
    char *text = xaxGetTextString(field);
    // atof reads the leading number and ignores the rest, so "20 mm" counts as 20, and text
    // without a number counts as 0.
    double value = text ? atof(text) : 0.0;
    axFree(text);
    return value > 0.0 ? value : 0.0;
}

// Both the preview and the check on OK read margins through here, so they work on the text
// currently typed, not on the committed values. Rounding shows: 20 mm displayed as 0.79 inch reads
// back as 20.066 mm.
double fieldMillimetres(const PageSetupRecord *record, int margin)
{
    double value = fieldNumber(record->margin_fields[margin]);
    return record->inch ? value * kMmPerInch : value;
}

// The margin texts from the committed margins, in the unit shown.
void writeMarginTexts(PageSetupRecord *record)
{
    // Fills only the buffers; putting them into the fields is left to the dialog's creation or
    // refresh.
    for (int m = 0; m < kNumMargin; m++) {
        double value = record->margins[m];
        formatMarginText(record->margin_texts[m], record->inch ? value / kMmPerInch : value);
    }
}

int paperListIndex(unsigned paper)
{
    int index = -1;
    for (int i = 0; i < kNumPaper; i++)
        if (kPaperIds[i] == paper) index = i;
    return index;
}

void createPaperListStrings(PageSetupRecord *record)
{
    for (int i = 0; i < kNumPaper; i++) {
        // Names are stored in the order of kPaperIds, which lets changePaperTypeCB use the
        // selected list index directly as an index into that table.
        axGetPaperName(kPaperIds[i], 0, record->paper_names[i], kTextSize);
        record->paper_list[i] = record->paper_names[i];
    }
    record->paper_list[kNumPaper] = nullptr;
    record->paper_index = paperListIndex(record->paper);
    axDebug(80, "createPaperListStrings", "paper_orig_index = %d\n", record->paper_index);
}

int sizeFlags(const PageSetupRecord *record)
{
    // The unit is left out of the text in both cases, since the combo box beside the field shows
    // it.
    return record->inch ? AX_PAPER_INCH | AX_PAPER_NO_UNIT : AX_PAPER_NO_UNIT;
}

void fillSizeText(PageSetupRecord *record)
{
    // A paper whose size cannot be formatted shows an empty text, not the size of the previous
    // paper.
    if (!axGetPaperSizeString(record->paper_edit, sizeFlags(record), record->size_text, kTextSize))
        record->size_text[0] = '\0';
}

void updatePaperSize(PageSetupRecord *record)
{
    fillSizeText(record);
    axSetTextString(record->paper_size_field, record->size_text);
}

int orientationOf(int landscape) { return landscape ? AX_PAPER_LANDSCAPE : 0; }

void redrawPreview(PageSetupRecord *record)
{
    // The canvas is created last, so while the first dialog is being built there is none yet to
    // redraw.
    if (record->preview_canvas) axRedrawCanvas(record->preview_canvas);
}

AxGraphics *previewGraphics(void)
{
    // Looked up by name on each use, so one graphics object is created and then shared by all
    // drawing.
    AxGraphics *graphics = axFindGraphics(kPreviewGraphics);
    return graphics ? graphics : axCreateGraphics(kPreviewGraphics, "SForeground", "white", nullptr);
}

void useColour(AxGraphics *graphics, const char *colour, int line_type)
{
    // Colour and line type are set together because the graphics object is kept: the line type of
    // the margin rectangle would otherwise carry over into the next drawing.
    axSetGraphicsParams(graphics, "SForeground", colour, "eLineType", line_type, nullptr);
}

void drawPagePreview(AxComponent *canvas, void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    int cw = 0, ch = 0;
    double w = 0, h = 0;
    AxGraphics *graphics = previewGraphics();
    // Without a graphics object, a client size or a paper size there is nothing to scale, so
    // nothing is drawn.
    if (!graphics || !axGetClientSize(canvas, &cw, &ch) ||
        !axGetPaperSize(record->paper_edit, orientationOf(record->landscape_edit), &w, &h))
        return;
    double longest = std::max(w, h);
    // Both directions are divided by the longer side, so turning the paper keeps its scale. With a
    // client area of 150 by 150 and A4 at 210 by 297, 85 percent is 127 pixels and the scale
    // 127/297, about 0.428. The page becomes 90 by 127 pixels at (30, 11), with its shadow offset
    // by 6.
    double scale = std::min((cw * 85 / 100) / longest, (ch * 85 / 100) / longest);
    int pw = int(axRound(scale * w)), ph = int(axRound(scale * h));
    int x0 = (cw - pw) / 2, y0 = (ch - ph) / 2, shadow = cw * 4 / 100;
    // Painted from back to front: the shadow comes first so that the white page covers all but its
    // right and bottom strips.
    useColour(graphics, "#aca899", 0);
    axFillRectangle(canvas, graphics, x0 + shadow, y0 + shadow, pw, ph);
    useColour(graphics, "white", 0);
    axFillRectangle(canvas, graphics, x0, y0, pw, ph);
    useColour(graphics, "#808080", 0);
    // The top and left edges are grey, the bottom and right ones black.
    axDrawLine(canvas, graphics, x0 + pw, y0, x0, y0);
    axDrawLine(canvas, graphics, x0, y0, x0, y0 + ph);
    useColour(graphics, "black", 0);
    axDrawLine(canvas, graphics, x0, y0 + ph, x0 + pw, y0 + ph);
    axDrawLine(canvas, graphics, x0 + pw, y0 + ph, x0 + pw, y0);
    int m[kNumMargin];
    // Margins are in millimetres and use the page's scale: in the A4 example 20 mm becomes 9
    // pixels, which leaves a rectangle of 72 by 109.
    for (int i = 0; i < kNumMargin; i++) m[i] = int(axRound(fieldMillimetres(record, i) * scale));
    int client_width = pw - m[kLeft] - m[kRight], client_height = ph - m[kTop] - m[kBottom];
    axDebug(80, "drawPagePreview", "client_width_pt = %d, client_height_pt = %d\n", client_width,
            client_height);
    // Margins that use up the page leave out only the rectangle; the page itself is already drawn.
    if (client_width < 1 || client_height < 1) return;
    useColour(graphics, "#808080", 1);
    axDrawRectangle(canvas, graphics, x0 + m[kLeft], y0 + m[kTop], client_width, client_height);
}

void changePaperTypeCB(AxComponent *field, void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    int index = axGetSelectedListIndex(field);
    // With no valid selection the previous paper stays in force. The check also keeps the index
    // inside kPaperIds.
    if (index < 0 || index >= kNumPaper) return;
    record->paper_edit = kPaperIds[index];
    updatePaperSize(record);
    redrawPreview(record);
}

void convertMarginField(AxComponent *field, double factor)
{
    char text[kTextSize];
    // Starts from the text in the field, so values typed but not yet committed survive a change of
    // unit. 20 mm becomes "0.79", and back again 20.066, which is within 0.1 of 20 and shows as
    // "20".
    formatMarginText(text, fieldNumber(field) * factor);
    axSetTextString(field, text);
}

void changeDimensionCB(AxComponent *combo, void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    int index = axGetSelectedListIndex(combo);
    double factor;
    // Acts only on a real change: selecting the unit already shown must not multiply the fields a
    // second time. Index 0 is millimetres and 1 is inches, as in kUnits.
    if (index == 1 && record->inch == 0) {
        record->inch = 1;
        factor = 1.0 / kMmPerInch;
    } else if (index == 0 && record->inch == 1) {
        record->inch = 0;
        factor = kMmPerInch;
    } else {
        return;
    }
    for (AxComponent *field : record->margin_fields) convertMarginField(field, factor);
    // Needs the new record->inch, from which sizeFlags chooses the unit of the size text.
    updatePaperSize(record);
}

void changeMarginValueCB(AxComponent *, void *data) { redrawPreview(static_cast<PageSetupRecord *>(data)); }

void checkOrientationButtonCB(AxComponent *button, void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    int state = 0;
    if (!axGetToggleState(button, &state)) return;
    // Both radio buttons call this, and either one is enough to settle the orientation: portrait
    // going off and landscape going on both give 1, so the order of the two calls does not matter.
    if (button == record->landscape_button)
        record->landscape_edit = state ? 1 : 0;
    else
        record->landscape_edit = state ? 0 : 1;
    redrawPreview(record);
}

// OK with margins that leave room on the (turned) paper commits them.
// Returns false when the dialog must stay open.
bool commitEdits(PageSetupRecord *record)
{
    double w = 0, h = 0;
    // If the paper has no known size the margins cannot be checked: nothing is copied, and the
    // dialog closes with the committed values as they were.
    if (!axGetPaperSize(record->paper_edit, orientationOf(record->landscape_edit), &w, &h)) return true;
    double m[kNumMargin];
    for (int i = 0; i < kNumMargin; i++) m[i] = fieldMillimetres(record, i);
    // At least some printable space must remain in each direction. On paper 210 mm wide, 120 left
    // and 90 right leave exactly 0 and are refused.
    if (w - m[kLeft] - m[kRight] <= 0 || h - m[kTop] - m[kBottom] <= 0) {
        showStandardDialogWarning(record->dialog, "AX_PAGE_SETUP_MARGIN_WARNING_TITLE",
                                  "AX_PAGE_SETUP_MARGIN_WARNING_MESSAGE");
        return false;
    }
    // Copied only after the check has passed, so a refused OK leaves all committed values
    // unchanged.
    std::copy(m, m + kNumMargin, record->margins);
    record->landscape = record->landscape_edit;
    record->paper = record->paper_edit;
    return true;
}

void popdownPageSetupDialogCB(AxComponent *caller, void *data)
{
    PageSetupRecord *record = static_cast<PageSetupRecord *>(data);
    record->reason = axGetCallbackReason(caller);
    if (record->reason == AX_CR_OK && !commitEdits(record)) {
        // A refused OK must not remain as the reason, or the caller would take the dialog as
        // accepted if it were closed later without another callback.
        record->reason = -1;
        return;
    }
    // Reached by an accepted OK and by every other reason; the latter leaves the committed values
    // alone.
    axPopdownWindow(record->dialog);
}

AxComponent *titledBox(AxComponent *parent, const char *name, int size, const char *title_key)
{
    return axCreateBox(parent, name, size, "STitle", axGetString(title_key), "bSpacingOn", 1, "bBorderOn", 1,
                       "bTitleOn", 1, nullptr);
}

bool createPaperBox(PageSetupRecord *record, AxComponent *main_box, int height1, int height0)
{
    AxComponent *paper_box = axCreateBox(main_box, "_PageSetupPaperBox", 3 * height1, "STitle",
                                         axGetString("AX_PAGE_SETUP_PAPER_TITLE"), "bSpacingOn", 1,
                                         "bBorderOn", 1, "bTitleOn", 1, "iWidth", -1, nullptr);
    if (!paper_box) return false;
    // Takes paper_list and paper_index from the record, and the size field below takes size_text,
    // so all three must be filled before the dialog is built.
    record->paper_type_field = axCreateParamField(
        paper_box, "_PaperTypeField", height1, "STitle", axGetString("AX_PAGE_SETUP_PAPER_TYPE"),
        "eFieldType", AX_PARAM_FIELD_COMBO, "iFieldOffset", 50, "iFieldSize", 170, "bEditable", 0,
        "LListStrings", record->paper_list, "iSelectedListIndex", record->paper_index, "FCallbackFunc",
        changePaperTypeCB, "PCallbackData", record, nullptr);
    AxComponent *dimension_box =
        axCreateBox(paper_box, "_PaperDimensionBox", height1, "eOrientation", 0, "bSpacingOn", 0, nullptr);
    if (!record->paper_type_field || !dimension_box) return false;
    record->paper_size_field =
        axCreateParamField(dimension_box, "_PaperSizeField", 5, "STitle",
                           axGetString("AX_PAGE_SETUP_PAPER_SIZE"), "iFieldOffset", 50, "iFieldSize", 170,
                           "bEditable", 0, "STextString", record->size_text, "iHeight", height1, nullptr);
    // The order is fixed by record->inch, which serves directly as the selected index, and by the
    // tests in changeDimensionCB.
    static const char *const kUnits[] = {"mm", "inch", nullptr};
    record->dimension_combo =
        axCreateComboBox(dimension_box, "_PaperDimensionCombo", "iWidth", 70, "iHeight", height0,
                         "LListStrings", kUnits, "iSelectedListIndex", record->inch, "bEditable", 0,
                         "FCallbackFunc", changeDimensionCB, "PCallbackData", record, nullptr);
    return record->paper_size_field && record->dimension_combo;
}

bool createOrientationBox(PageSetupRecord *record, AxComponent *bottom_box)
{
    AxComponent *box =
        titledBox(bottom_box, "_PageSetupOrientationBox", 100, "AX_PAGE_SETUP_ORIENTATION_TITLE");
    if (!box) return false;
    record->portrait_button = axCreateRadioButton(box, "_PageOrientationPortraitButton", "STitle",
                                                  axGetString("AX_PAGE_SETUP_ORIENTATION_PORTRAIT"), "bSet",
                                                  record->landscape ? 0 : 1, "FCallbackFunc",
                                                  checkOrientationButtonCB, "PCallbackData", record, nullptr);
    record->landscape_button =
        axCreateRadioButton(box, "_PageOrientationLandscapeButton", "STitle",
                            axGetString("AX_PAGE_SETUP_ORIENTATION_LANDSCAPE"), "bSet", record->landscape,
                            "FCallbackFunc", checkOrientationButtonCB, "PCallbackData", record, nullptr);
    return record->portrait_button && record->landscape_button;
}

bool createMarginRow(PageSetupRecord *record, AxComponent *row, int first, int height0)
{
    // Covers first and the margin after it: kLeft gives left and right, kTop gives top and bottom.
    for (int m = first; m < first + 2; m++) {
        AxComponent *label =
            axCreateLabel(row, kMarginLabelNames[m], "iWidth", 50, "iHeight", height0, "eAlignment", 0,
                          "STitle", axGetString(kMarginLabelKeys[m]), nullptr);
        record->margin_fields[m] = axCreateTextField(
            row, kMarginFieldNames[m], "iWidth", 50, "iHeight", height0, "eKeyboardType", 4, "STextString",
            record->margin_texts[m], "FCallbackFunc", changeMarginValueCB, "PCallbackData", record, nullptr);
        if (!label || !record->margin_fields[m]) return false;
    }
    return true;
}

bool createMarginBox(PageSetupRecord *record, AxComponent *bottom_box, int height1, int height0)
{
    AxComponent *box = titledBox(bottom_box, "_PageSetupMarginBox", 0, "AX_PAGE_SETUP_MARGIN_TITLE");
    if (!box) return false;
    AxComponent *first = axCreateBox(box, "_PageMarginHorizontalBox", height1, "eOrientation", 0, nullptr);
    AxComponent *second = axCreateBox(box, "_PageMarginHorizontalBox", height1, "eOrientation", 0, nullptr);
    return first && second && createMarginRow(record, first, kLeft, height0) &&
           createMarginRow(record, second, kTop, height0);
}

bool createPreview(PageSetupRecord *record)
{
    AxComponent *box = titledBox(record->dialog, "_PageSetupPreviewBox", 0, "AX_PAGE_SETUP_PREVIEW_TITLE");
    // Creating the graphics object here makes a failure stop the build instead of leaving a
    // preview that never draws.
    if (!box || !previewGraphics()) return false;
    record->preview_canvas = axCreateCanvas(box, "_PageSetupPreviewCanvas", 150, 150, "bBorderOn", 0,
                                            "bSpacingOn", 1, "bDrawBackground", 1, "bFocusable", 0,
                                            "FDrawFunc", drawPagePreview, "PDrawData", record, nullptr);
    return record->preview_canvas != nullptr;
}

// The dialog's own title: the paper box's key names the paper box, so the
// window gets a key of its own.
bool createPageSetupDialog(PageSetupRecord *record)
{
    int height1 = axGetDefaultFieldHeight(1), height0 = axGetDefaultFieldHeight(0);
    record->dialog =
        axCreateDialogBox("_PageSetupDialog", "STitle", axGetString("AX_PAGE_SETUP_DIALOG_TITLE"),
                          "ePopupStyle", 1, "eCloseStyle", 1, "FCallbackFunc", popdownPageSetupDialogCB,
                          "PCallbackData", record, "eOrientation", 0, nullptr);
    if (!record->dialog) return false;
    // Stored before any further step can fail, because destroyDialog needs the serial to recognise
    // and remove a half-built dialog.
    record->dialog_serial = axGetComponentSerial(record->dialog);
    AxComponent *main_box =
        axCreateBox(record->dialog, "_PageSetupMainBox", -(height1 + 150), "bSpacingOn", 0, nullptr);
    if (!main_box || !createPaperBox(record, main_box, height1, height0)) return false;
    AxComponent *bottom_box =
        axCreateBox(main_box, "_PageSetupBottomBox", 0, "eOrientation", 0, "bSpacingOn", 0, nullptr);
    // The first step that fails ends the chain. What was built so far stays in place, and the
    // caller removes it with destroyDialog.
    return bottom_box && createOrientationBox(record, bottom_box) &&
           createMarginBox(record, bottom_box, height1, height0) && createPreview(record);
}

// A later call shows the values taken in, in the unit the dialog shows.
void refreshPageSetupDialog(PageSetupRecord *record)
{
    // The unit combo box is not touched, because the unit is kept between calls and still matches
    // these texts.
    for (int m = 0; m < kNumMargin; m++) axSetTextString(record->margin_fields[m], record->margin_texts[m]);
    axSetToggleState(record->portrait_button, record->landscape ? 0 : 1);
    axSetToggleState(record->landscape_button, record->landscape);
    int index = paperListIndex(record->paper_edit);
    // A paper that is not in the list falls back to the entry the dialog was built with.
    axSetSelectedListIndex(record->paper_type_field, index >= 0 ? index : record->paper_index);
    updatePaperSize(record);
    redrawPreview(record);
}

void takeInputs(PageSetupRecord *record, const unsigned *paper, const unsigned *orientation,
                const double *left, const double *right, const double *top, const double *bottom)
{
    // A null pointer means the caller gives no value, and the record keeps what it had from the
    // last call. Values that are given replace the committed ones at once, so they remain for the
    // next call even if this dialog is cancelled.
    if (paper) record->paper = *paper;
    record->paper_edit = record->paper;
    // Only bit 4 counts: 0x10 gives landscape, 0x03 gives portrait.
    if (orientation) record->landscape = (*orientation >> 4) & 1;
    record->landscape_edit = record->landscape;
    const double *given[kNumMargin] = {left, right, top, bottom};
    for (int m = 0; m < kNumMargin; m++)
        if (given[m]) record->margins[m] = *given[m];
    // Comes after the new margins are stored, since the texts are made from them.
    writeMarginTexts(record);
}

void destroyDialog(PageSetupRecord *record)
{
    // A dialog that is already gone must not be destroyed again. Clearing the pointer makes the
    // next call build a new one.
    if (dialogAlive(record)) axDestroyComponent(record->dialog, 0);
    record->dialog = nullptr;
}

} // namespace

int axGetPageSetupDefault(AxComponent *, unsigned *paper, unsigned *orientation, double *left, double *right,
                          double *top, double *bottom)
{
    PageSetupRecord *record = pageSetupRecord();
    // Must come before either branch below: both the refresh and a new build read the paper,
    // orientation and margin texts it prepares.
    takeInputs(record, paper, orientation, left, right, top, bottom);
    if (dialogAlive(record)) {
        refreshPageSetupDialog(record);
    } else {
        // Also after someone destroyed the kept dialog: it is made again.
        createPaperListStrings(record);
        // Fills size_text from paper_edit before createPaperBox passes it to the size field.
        fillSizeText(record);
        if (!createPageSetupDialog(record)) {
            destroyDialog(record);
            return 0;
        }
    }
    // Cleared before the dialog opens, so that an OK from an earlier call is not mistaken for the
    // answer to this one.
    record->reason = -1;
    // The reason is read directly after this call, so the code depends on it returning only once
    // the dialog has been closed.
    axPopupWindow(record->dialog);
    axDebug(100, "axGetPageSetupDefault", "reason = %d\n", record->reason);
    // Without an accepted OK none of the caller's variables are written.
    if (record->reason != AX_CR_OK) return 0;
    // Results come from the committed values, with margins in millimetres even when the dialog
    // shows inches. Each null pointer is skipped.
    if (orientation) *orientation = unsigned(orientationOf(record->landscape));
    if (paper) *paper = record->paper;
    double *outputs[kNumMargin] = {left, right, top, bottom};
    for (int m = 0; m < kNumMargin; m++)
        if (outputs[m]) *outputs[m] = record->margins[m];
    return 1;
}

void axInstallPageSetupSeam(void)
{
    // The current set is fetched, changed in one member and stored again, so the other entries
    // keep their handlers.
    AxDrawingDialogSeams seams = axGetDrawingDialogSeams();
    // The lambda captures nothing and drops the two trailing arguments, which
    // axGetPageSetupDefault has no use for.
    seams.get_page_setup = [](AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                              double *right, double *top, double *bottom, const AxArg *, int) {
        return axGetPageSetupDefault(parent, paper, orientation, left, right, top, bottom);
    };
    axSetDrawingDialogSeams(&seams);
}
