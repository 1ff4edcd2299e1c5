// The toolkit's printer dialog: printer name, page range, copies,
// collation and double-sided printing.
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/exit.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/container.h"
#include "toolkit/widgets/dialog_box.h"
#include "toolkit/widgets/dialog_warning.h"
#include "toolkit/widgets/param_field.h"
#include "toolkit/widgets/standard_dialogs.h"
#include "toolkit/widgets/text_field.h"

namespace {

// These values index kRangeNames, kRangeKeys, PrinterRecord::ranges and the allowed table in
// applyOptions, so a new range needs an entry at the same position in each of them. kNumRange has
// to stay last, as it gives the array sizes and loop limits.
enum Range { kAll, kSelection, kCurrent, kPages, kNumRange };

const char *const kRangeNames[kNumRange] = {"_PrintRangeAllButton", "_PrintRangeSelectionButton",
                                            "_PrintRangeCurrentButton", "_PrintRangePagesButton"};
const char *const kRangeKeys[kNumRange] = {"AX_PRINT_RANGE_ALL_LABEL", "AX_PRINT_RANGE_SELECTION_LABEL",
                                           "AX_PRINT_RANGE_CURRENT_LABEL", "AX_PRINT_RANGE_PAGES_LABEL"};
// The start and end reported for the ranges that are no page numbers.
const int kAllPages = -2, kSelectionPages = -3, kNoCurrentPage = -4;

// What the caller's keyword list sets for one run.
struct PrinterOptions {
    // Pages is the one optional range that is open unless the caller turns it off; Selection and
    // Current have to be asked for.
    int enable_range = 1;
    int enable_selection = 0;
    int enable_current = 0;
    // Zero or less means no upper limit: rangeIsValid then skips its limit test and applyOptions
    // leaves the To field as it was.
    int max_page = 0;
    // Counts as a page number only above zero; otherwise fillRange reports kNoCurrentPage for the
    // Current range.
    int current_page = 0;
};

// One per process, made on first use.
struct PrinterRecord {
    // Can outlive the component it points to, so it is checked together with dialog_serial before
    // it is used again.
    AxComponent *dialog;
    uint64_t dialog_serial;
    AxComponent *name_field;
    AxComponent *ranges[kNumRange];
    AxComponent *from_field, *to_field;
    AxComponent *copies_field, *collate, *double_sided, *tumble;
    PrinterOptions options;
    // Carries the answer from popdownPrinterDialogCB back to xaxOpenPrinterDialogDefault; -1 while
    // no button has closed the dialog.
    int reason;
};

PrinterRecord *g_printer;

// Runs as an exit callback. Clearing g_printer first keeps printerRecord from handing out the
// deleted record. Only the record is freed here, not the dialog's components.
void freePrinterDialog(void *data)
{
    PrinterRecord *record = static_cast<PrinterRecord *>(data);
    if (record == g_printer) g_printer = nullptr;
    delete record;
}

PrinterRecord *printerRecord(void)
{
    if (g_printer) return g_printer;
    // The braces zero the pointers, which marks the dialog as not yet built, while the options
    // keep their own defaults.
    g_printer = new PrinterRecord{};
    axAddExitCallback(freePrinterDialog, g_printer);
    return g_printer;
}

// Starts from the defaults on each run, so nothing carries over from the previous caller's list.
// Unknown keys are skipped, a key given twice takes its last value, and a null list leaves the
// defaults.
PrinterOptions readOptions(const AxArg *args, int count)
{
    PrinterOptions o;
    struct {
        const char *key;
        int *value;
    } const keys[] = {{"bEnablePageRange", &o.enable_range},
                      {"bEnablePageRangeSelection", &o.enable_selection},
                      {"bEnablePageRangeCurrent", &o.enable_current},
                      {"iMaxPageRange", &o.max_page},
                      {"iCurrentPage", &o.current_page}};
    for (int i = 0; args && i < count; i++)
        for (const auto &k : keys)
            if (args[i].key && strcmp(args[i].key, k.key) == 0) *k.value = int(args[i].value);
    return o;
}

// A button whose state can't be read counts as off.
int toggled(AxComponent *button)
{
    int state = 0;
    return axGetToggleState(button, &state) ? state : 0;
}

// Leading digits count and anything else gives 0: "12a" reads as 12, an empty field as 0. The text
// belongs to this function, which releases it with axFree.
int fieldInt(AxComponent *field)
{
    char *text = xaxGetTextString(field);
    int value = text ? atoi(text) : 0;
    axFree(text);
    return value;
}

// Takes the first button that is on, in enum order, and falls back to All when none is.
int chosenRange(PrinterRecord *record)
{
    for (int r = 0; r < kNumRange; r++)
        if (toggled(record->ranges[r])) return r;
    return kAll;
}

// From and To only with Pages, Collate only for more than one copy, Tumble
// only when double-sided.
void followChoices(PrinterRecord *record)
{
    int pages = chosenRange(record) == kPages ? 1 : 0;
    axSetSensitive(record->from_field, pages);
    axSetSensitive(record->to_field, pages);
    // An empty or unreadable copies field reads as 0, so Collate is off for it just as for 1, and
    // comes on from 2.
    axSetSensitive(record->collate, fieldInt(record->copies_field) > 1 ? 1 : 0);
    axSetSensitive(record->tumble, toggled(record->double_sided));
}

// Shared by the radio buttons, number fields and check boxes. It ignores which one changed and
// works out the whole state again, so the callback data must be the record.
void choiceChanged(AxComponent *, void *data) { followChoices(static_cast<PrinterRecord *>(data)); }

// Only Pages can fail. With max_page 10, 4 to 4 passes, 5 to 3 fails on order and 3 to 12 fails on
// the limit.
bool rangeIsValid(PrinterRecord *record)
{
    if (chosenRange(record) != kPages) return true;
    int start = fieldInt(record->from_field), end = fieldInt(record->to_field);
    if (end < start) return false;
    return !(record->options.max_page > 0 && end > record->options.max_page);
}

void popdownPrinterDialogCB(AxComponent *caller, void *data)
{
    PrinterRecord *record = static_cast<PrinterRecord *>(data);
    int reason = axGetCallbackReason(caller);
    // Only OK is held to a valid range, so the user can still cancel with bad page numbers.
    // Returning before the popdown leaves the dialog open for correction.
    if (reason == AX_CR_OK && !rangeIsValid(record)) {
        showStandardDialogWarning(record->dialog, "AX_PRINT_WARNING_TITLE", "AX_PRINT_RANGE_WARNING_MESSAGE");
        return;
    }
    record->reason = reason;
    axPopdownWindow(record->dialog);
}

// Heights of the boxes: a stacked dialog gives each box the room it asks.
const int kPrinterBoxHeight = 64, kRangeBoxHeight = 184, kCopiesBoxHeight = 140;

AxComponent *titledBox(AxComponent *parent, const char *name, int size, const char *title_key)
{
    return axCreateBox(parent, name, size, "STitle", axGetString(title_key), "bSpacingOn", 1, "bBorderOn", 1,
                       "bTitleOn", 1, nullptr);
}

// Since choiceChanged is the field's callback, a change to the copies number also updates whether
// Collate can be used. The offset is the room for the title; the copies field passes a wider one
// than the default.
AxComponent *numberField(PrinterRecord *record, AxComponent *parent, const char *name, const char *title_key,
                         const char *text, int offset = 80)
{
    return axCreateParamField(parent, name, 0, "STitle", axGetString(title_key), "iFieldOffset", offset,
                              "iFieldSize", 60, "eKeyboardType", 4, "STextString", text, "FCallbackFunc",
                              choiceChanged, "PCallbackData", record, nullptr);
}

AxComponent *checkBox(PrinterRecord *record, AxComponent *parent, const char *name, const char *title_key,
                      int set)
{
    return axCreateCheckBox(parent, name, "STitle", axGetString(title_key), "bSet", set, "FCallbackFunc",
                            choiceChanged, "PCallbackData", record, nullptr);
}

// Stops at the first component that fails and leaves those already made in place;
// xaxOpenPrinterDialogDefault destroys them along with the dialog.
bool createRangeBox(PrinterRecord *record)
{
    AxComponent *box =
        titledBox(record->dialog, "_PrintRangeBox", kRangeBoxHeight, "AX_PRINT_RANGE_BOX_TITLE");
    if (!box) return false;
    for (int r = 0; r < kNumRange; r++) {
        record->ranges[r] = axCreateRadioButton(box, kRangeNames[r], "STitle", axGetString(kRangeKeys[r]),
                                                "bSet", r == kAll ? 1 : 0, "FCallbackFunc", choiceChanged,
                                                "PCallbackData", record, nullptr);
        if (!record->ranges[r]) return false;
    }
    record->from_field = numberField(record, box, "_PrintRangeFromField", "AX_PRINT_RANGE_FROM_LABEL", "1");
    record->to_field = numberField(record, box, "_PrintRangeToField", "AX_PRINT_RANGE_TO_LABEL", "1");
    return record->from_field && record->to_field;
}

// Sets only the starting states, with Collate on. Which boxes are sensitive is settled later, when
// applyOptions calls followChoices.
bool createCopiesBox(PrinterRecord *record)
{
    AxComponent *box =
        titledBox(record->dialog, "_PrintCopiesBox", kCopiesBoxHeight, "AX_PRINT_COPIES_BOX_TITLE");
    if (!box) return false;
    record->copies_field =
        numberField(record, box, "_PrintCopiesField", "AX_PRINT_COPIES_FIELD_LABEL", "1", 130);
    record->collate = checkBox(record, box, "_PrintCollateCheckBox", "AX_PRINT_COLLATE_LABEL", 1);
    record->double_sided =
        checkBox(record, box, "_PrintDoubleSidedCheckBox", "AX_PRINT_DOUBLE_SIDED_LABEL", 0);
    record->tumble =
        checkBox(record, box, "_PrintDoubleSidedTumbleCheckBox", "AX_PRINT_DOUBLE_SIDED_TUMBLE_LABEL", 0);
    return record->copies_field && record->collate && record->double_sided && record->tumble;
}

// On failure record->dialog may already point to a partly built dialog, which the caller has to
// destroy.
bool createPrinterDialog(PrinterRecord *record)
{
    record->dialog = axCreateDialogBox("_PrinterDialog", "STitle", axGetString("AX_PRINTER_DIALOG_TITLE"),
                                       "ePopupStyle", 1, "eCloseStyle", 1, "FCallbackFunc",
                                       popdownPrinterDialogCB, "PCallbackData", record, nullptr);
    if (!record->dialog) return false;
    // Taken before the boxes are made, so that a failure in one of them still leaves a serial to
    // check the dialog with.
    record->dialog_serial = axGetComponentSerial(record->dialog);
    AxComponent *box = titledBox(record->dialog, "_PrinterBox", kPrinterBoxHeight, "AX_PRINTER_BOX_TITLE");
    if (!box) return false;
    record->name_field =
        axCreateParamField(box, "_PrinterNameField", 0, "STitle", axGetString("AX_PRINTER_NAME_LABEL"),
                           "iFieldOffset", 80, "iFieldSize", 180, "bEditable", 1, nullptr);
    return record->name_field && createRangeBox(record) && createCopiesBox(record);
}

// The ranges the caller allows; a range no longer allowed falls back to All.
void applyOptions(PrinterRecord *record)
{
    const PrinterOptions &o = record->options;
    // In enum order, so enable_range, which governs Pages, comes last. All can't be disabled,
    // which makes it a sure fallback.
    const int allowed[kNumRange] = {1, o.enable_selection, o.enable_current, o.enable_range};
    for (int r = 0; r < kNumRange; r++) {
        axSetSensitive(record->ranges[r], allowed[r] ? 1 : 0);
        // The dialog is reused, so a choice from the last run may now be disallowed and must not
        // stay selected.
        if (!allowed[r] && toggled(record->ranges[r])) axCheckRadioButton(record->ranges[kAll]);
    }
    // Presets To with the last page, replacing what was typed in an earlier run: a max_page of 12
    // puts "12" there.
    if (o.max_page > 0) {
        std::string last = std::to_string(o.max_page);
        axSetTextString(record->to_field, last.c_str());
    }
    // Has to come last, because the fallback to All above may have changed whether From and To
    // apply.
    followChoices(record);
}

// All gives -2 for both ends and Selection -3. Current gives its page twice, so page 7 becomes 7
// to 7, or -4 without a page. Pages gives the two fields as typed. Either pointer may be null.
void fillRange(PrinterRecord *record, int *start, int *end)
{
    int first = kAllPages, last = kAllPages;
    switch (chosenRange(record)) {
    case kSelection: first = last = kSelectionPages; break;
    case kCurrent:
        first = last = record->options.current_page > 0 ? record->options.current_page : kNoCurrentPage;
        break;
    case kPages:
        first = fieldInt(record->from_field);
        last = fieldInt(record->to_field);
        break;
    default: break;
    }
    if (start) *start = first;
    if (end) *end = last;
}

} // namespace

// Builds the dialog on first use or after it was destroyed, applies this call's options, shows it
// and reads the answers from its components. Returns the printer name on OK, otherwise null with
// the outputs untouched. Since the components are kept, the user's earlier entries reappear on the
// next call, apart from what applyOptions resets.
char *xaxOpenPrinterDialogDefault(int *start, int *end, int *copies, int *collate, int *double_sided,
                                  int *tumble, const AxArg *args, int count)
{
    PrinterRecord *record = printerRecord();
    bool alive = record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial);
    if (!alive && !createPrinterDialog(record)) {
        // Removes a half-built dialog; clearing the pointer then makes the next call start afresh.
        if (record->dialog && axIsComponentAlive(record->dialog, record->dialog_serial))
            axDestroyComponent(record->dialog, 0);
        record->dialog = nullptr;
        return nullptr;
    }
    record->options = readOptions(args, count);
    applyOptions(record);
    // Reset so that a popup ending without the callback isn't taken for the previous run's OK.
    record->reason = -1;
    axPopupWindow(record->dialog);
    // Relies on axPopupWindow returning only once the dialog has closed.
    if (record->reason != AX_CR_OK) return nullptr;
    fillRange(record, start, end);
    int number = fieldInt(record->copies_field);
    // Negative or unreadable input is reported as 0 copies.
    if (copies) *copies = number > 0 ? number : 0;
    // This and the next two report the check box itself, whether or not it is sensitive at the
    // time.
    if (collate) *collate = toggled(record->collate);
    if (double_sided) *double_sided = toggled(record->double_sided);
    if (tumble) *tumble = toggled(record->tumble);
    // Handed over without being freed, unlike the texts that fieldInt reads and releases itself.
    return xaxGetTextString(record->name_field);
}
