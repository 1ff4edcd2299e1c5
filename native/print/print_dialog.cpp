// The print dialog: the CUPS destinations plus printing to a PDF file,
// copies, the page range the caller's flags allow, and colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "native/print/print_form.h"
#include "native/print/print_internal.h"
#include "native/window/window_internal.h"

// Runs the print dialog and hands back destination, copies, page range and colour, with a printer
// DC on request. PrintDlgA copies the device mode, startChoice merges it with the caller's record
// into a PrintChoice, build shows that, accept checks the controls and deliver writes the result.
// PD_RETURNDEFAULT goes from startChoice straight to deliver. The destination list is shared by
// these steps through its indexes, and its last entry stands for printing to a file. The test
// functions read and fill the controls of the innermost open form.
static_assert(sizeof(PRINTDLGA) == 120);
// Callers exchange this record as a raw memory block, so its layout must stay that of Windows: 156
// bytes.
static_assert(sizeof(DEVMODEA) == 156);

namespace {

// The ids kAll, kPages and kSelection also serve as the values of PrintChoice::range.
enum {
    kPrinter = 101,
    kFileLabel,
    kFile,
    kCopies,
    kAll,
    kPages,
    kFrom,
    kToLabel,
    kTo,
    kSelection,
    kMonochrome,
};
const int kRanges[] = {kAll, kPages, kSelection};
// Small enough for both places the number is stored, the short dmCopies and the WORD nCopies.
constexpr int kMaxCopies = 999;
constexpr int kFormWidth = 436;
// The vertical steps of build added up: 12 above, 104 for the printer, 38 for copies, 124 for the
// range and 22 for the check box, 300 in all. Change both together.
constexpr int kFormHeight = 12 + 104 + 38 + 124 + 22;

struct PrintChoice {
    PRINTDLGA *print;
    std::vector<std::string> destinations; // the CUPS ones, then the file
    int destination;
    std::string file;
    long copies;
    int range; // kAll, kPages or kSelection
    long from;
    long to;
    bool monochrome;
};

PrintChoice *choiceOf(PrintForm *form) { return static_cast<PrintChoice *>(form->data); }

// The file is the last entry: with two CUPS destinations it has index 2. startChoice adds it even
// when there are none, so the list is not empty and CB_ERR (-1) does not match.
bool toFile(const PrintChoice *c, int destination)
{
    return destination == static_cast<int>(c->destinations.size()) - 1;
}

// Enables the file field and its label just for the file destination. It reads the combo box, not
// the choice, because the choice changes only in accept.
void showDestination(PrintForm *form)
{
    int chosen = static_cast<int>(SendMessageA(GetDlgItem(form->window, kPrinter), CB_GETCURSEL, 0, 0));
    BOOL file = toFile(choiceOf(form), chosen);
    EnableWindow(GetDlgItem(form->window, kFileLabel), file);
    EnableWindow(GetDlgItem(form->window, kFile), file);
}

const char *text(const char *key, const char *english) { return nativeDialogText(key, english); }

// The PDF file destination in the program's language; the device it names
// (the choice handed back, the stored setting) keeps the layer's own name.
const char *shownDestination(const std::string &name)
{
    if (name == NATIVE_PRINT_TO_FILE_NAME) return text("AX_PRINT_TO_FILE_NAME", NATIVE_PRINT_TO_FILE_NAME);
    // The pointer refers to the caller's string and is valid while that string lives unchanged.
    return name.c_str();
}

// The printer and its file, the copies, the range and the colour, one
// under the other; labels in a column wide enough for either language.
void build(PrintForm *form)
{
    PrintChoice *c = choiceOf(form);
    DWORD flags = c->print->Flags;
    int x = 12, label = 130, field = x + 12 + label, y = 12;
    printFormAdd(form, WC_BUTTONA, text("AX_PRINTER_BOX_TITLE", "Printer"), BS_GROUPBOX, x, y,
                 kFormWidth - 24, 92, 0);
    printFormAdd(form, WC_STATICA, text("AX_PRINTER_NAME_LABEL", "Name:"), 0, x + 12, y + 26, label, 20, 0);
    HWND printers =
        printFormAdd(form, WC_COMBOBOXA, "", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, field,
                     y + 22, 260, 200, kPrinter);
    // Added in list order and unsorted, so the selected row number is the index into destinations.
    for (const std::string &name : c->destinations)
        SendMessageA(printers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shownDestination(name)));
    SendMessageA(printers, CB_SETCURSEL, static_cast<WPARAM>(c->destination), 0);
    printFormAdd(form, WC_STATICA, text("AX_PRINT_FILE_LABEL", "File:"), 0, x + 12, y + 60, label, 20,
                 kFileLabel);
    printFormAdd(form, WC_EDITA, c->file.c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, field, y + 56, 260,
                 24, kFile);
    y += 104;
    printFormAdd(form, WC_STATICA, text("AX_PRINT_COPIES_FIELD_LABEL", "Number of copies:"), 0, x, y + 4,
                 label + 12, 20, 0);
    printFormAdd(form, WC_EDITA, std::to_string(c->copies).c_str(), WS_TABSTOP | WS_BORDER, field, y, 60, 24,
                 kCopies);
    y += 38;
    printFormAdd(form, WC_BUTTONA, text("AX_PRINT_RANGE_BOX_TITLE", "Print range"), BS_GROUPBOX, x, y,
                 kFormWidth - 24, 112, 0);
    printFormAdd(form, WC_BUTTONA, text("AX_PRINT_RANGE_ALL_LABEL", "All"),
                 WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, x + 12, y + 22, label, 22, kAll);
    HWND pages = printFormAdd(form, WC_BUTTONA, text("AX_PRINT_RANGE_PAGES_LABEL", "Pages"),
                              BS_AUTORADIOBUTTON, x + 12, y + 50, label - 6, 22, kPages);
    HWND from_label = printFormAdd(form, WC_STATICA, text("AX_PRINT_RANGE_FROM_LABEL", "From:"), SS_RIGHT,
                                   field - 12, y + 53, 50, 20, 0);
    HWND from = printFormAdd(form, WC_EDITA, std::to_string(c->from).c_str(), WS_TABSTOP | WS_BORDER,
                             field + 42, y + 49, 56, 24, kFrom);
    HWND to_label = printFormAdd(form, WC_STATICA, text("AX_PRINT_RANGE_TO_LABEL", "To:"), SS_RIGHT,
                                 field + 100, y + 53, 50, 20, kToLabel);
    HWND to = printFormAdd(form, WC_EDITA, std::to_string(c->to).c_str(), WS_TABSTOP | WS_BORDER, field + 154,
                           y + 49, 56, 24, kTo);
    HWND selection = printFormAdd(form, WC_BUTTONA, text("AX_PRINT_RANGE_SELECTION_LABEL", "Selection"),
                                  BS_AUTORADIOBUTTON, x + 12, y + 78, label, 22, kSelection);
    // The page range is switched off as a group, its labels and both number fields included.
    if (flags & PD_NOPAGENUMS)
        for (HWND control : {pages, from_label, from, to_label, to}) EnableWindow(control, FALSE);
    if (flags & PD_NOSELECTION) EnableWindow(selection, FALSE);
    printFormCheckRadio(form->window, kRanges, 3, c->range);
    y += 124;
    HWND mono = printFormAdd(form, WC_BUTTONA, text("AX_PRINT_MONOCHROME_LABEL", "Monochrome"),
                             WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, x, y, 240, 22, kMonochrome);
    SendMessageA(mono, BM_SETCHECK, c->monochrome ? BST_CHECKED : BST_UNCHECKED, 0);
    // Must come last, as it looks up the combo box and the file controls made above.
    showDestination(form);
}

// Keeps the file field in step when the user picks another destination.
void command(PrintForm *form, int id, int code)
{
    if (id == kPrinter && code == CBN_SELCHANGE) showDestination(form);
}

bool refuse(PrintForm *form, int id)
{
    SetFocus(GetDlgItem(form->window, id));
    return false;
}

// Validates from top to bottom and moves the focus to the first field that fails. Values are
// gathered in locals and stored together at the end, so a refused form leaves the choice as it
// was.
bool accept(PrintForm *form)
{
    PrintChoice *c = choiceOf(form);
    HWND w = form->window;
    int destination = static_cast<int>(SendMessageA(GetDlgItem(w, kPrinter), CB_GETCURSEL, 0, 0));
    if (destination < 0 || destination >= static_cast<int>(c->destinations.size()))
        return refuse(form, kPrinter);
    std::string file = printFormText(w, kFile);
    // An empty file name matters just when the file is the destination; a CUPS destination ignores
    // the field.
    if (toFile(c, destination) && file.empty()) return refuse(form, kFile);
    long copies = 0;
    if (!printFormNumber(w, kCopies, &copies) || copies < 1 || copies > kMaxCopies)
        return refuse(form, kCopies);
    int range = printFormChecked(w, kPages) ? kPages : printFormChecked(w, kSelection) ? kSelection : kAll;
    long from = 0, to = 0;
    if (range == kPages) {
        // If the caller's maximum is below the minimum, the range shrinks to the minimum: with 1
        // and 0, page 1 alone is accepted.
        long low = c->print->nMinPage, high = std::max<long>(c->print->nMaxPage, low);
        if (!printFormNumber(w, kFrom, &from) || from < low || from > high) return refuse(form, kFrom);
        // The last page may equal the first but not precede it, so 3 to 2 puts the focus on the
        // second field.
        if (!printFormNumber(w, kTo, &to) || to < from || to > high) return refuse(form, kTo);
    }
    c->destination = destination;
    c->file = file;
    c->copies = copies;
    c->range = range;
    c->from = from;
    c->to = to;
    c->monochrome = printFormChecked(w, kMonochrome);
    return true;
}

// The dialog's starting state from the caller's record and handles.
void startChoice(PrintChoice *c, const DEVMODEA &mode)
{
    PRINTDLGA *pd = c->print;
    for (std::string &name : nativePrintDestinations()) c->destinations.push_back(name);
    // toFile takes the last entry for the file, so nothing may be added after this.
    c->destinations.emplace_back(NATIVE_PRINT_TO_FILE_NAME);
    std::string device, output;
    printReadDevNames(pd->hDevNames, &device, &output);
    auto known = std::find(c->destinations.begin(), c->destinations.end(), device);
    // A device that is no longer offered, or none at all, falls back to entry 0: the first CUPS
    // destination, or the file when there are none.
    c->destination = known != c->destinations.end() ? static_cast<int>(known - c->destinations.begin()) : 0;
    if (toFile(c, c->destination)) c->file = output;
    c->copies = pd->Flags & PD_USEDEVMODECOPIESANDCOLLATE ? mode.dmCopies : pd->nCopies;
    // A count of 0 becomes 1 and 5000 becomes 999, so the form opens with a number that accept
    // would take.
    c->copies = std::clamp<long>(c->copies, 1, kMaxCopies);
    // Selection is tested before pages and wins if both flags are set. A range the caller has
    // ruled out falls through to the next test and ends at kAll.
    c->range = pd->Flags & PD_SELECTION && !(pd->Flags & PD_NOSELECTION) ? kSelection
               : pd->Flags & PD_PAGENUMS && !(pd->Flags & PD_NOPAGENUMS) ? kPages
                                                                         : kAll;
    // Page 0 counts as not given. With 0 and 0 and limits of 1 and 12, the fields start as 1 and
    // 12.
    c->from = pd->nFromPage != 0 ? pd->nFromPage : pd->nMinPage;
    c->to = pd->nToPage != 0 ? pd->nToPage : std::max(pd->nMinPage, pd->nMaxPage);
    // Without DM_COLOR the dmColor field is not meaningful, and colour is assumed.
    c->monochrome = (mode.dmFields & DM_COLOR) && mode.dmColor == DMCOLOR_MONOCHROME;
}

// Turns the choice into the caller's handles, flags and numbers. Both new handles are made before
// the old names are freed, so a failure leaves hDevNames as it was.
BOOL deliver(PrintChoice *c, DEVMODEA mode)
{
    PRINTDLGA *pd = c->print;
    bool file = toFile(c, c->destination);
    const std::string &device = c->destinations[static_cast<size_t>(c->destination)];
    // The device mode holds at most 31 bytes of the name plus the closing zero. The untruncated
    // name travels in the DEVNAMES block.
    strncpy(reinterpret_cast<char *>(mode.dmDeviceName), device.c_str(), CCHDEVICENAME - 1);
    mode.dmDeviceName[CCHDEVICENAME - 1] = 0;
    mode.dmFields |= DM_COPIES | DM_COLOR;
    mode.dmCopies = static_cast<short>(c->copies);
    mode.dmColor = c->monochrome ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    HGLOBAL names = printMakeDevNames(device, file ? c->file : "");
    HGLOBAL mode_handle = printStoreDevMode(pd->hDevMode, mode);
    if (!names || !mode_handle) {
        if (names) GlobalFree(names);
        pd->hDevMode = mode_handle;
        nativeSetDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = names;
    pd->hDevMode = mode_handle;
    // The flags that describe the answer are cleared first, since the ones passed in may say
    // otherwise. PD_ALLPAGES is 0, so choosing everything is shown by the absence of the other
    // two.
    pd->Flags &= ~(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE);
    if (c->range == kSelection) pd->Flags |= PD_SELECTION;
    if (c->range == kPages) {
        pd->Flags |= PD_PAGENUMS;
        pd->nFromPage = static_cast<WORD>(c->from);
        pd->nToPage = static_cast<WORD>(c->to);
    }
    if (file) pd->Flags |= PD_PRINTTOFILE;
    pd->nCopies = static_cast<WORD>(c->copies);
    pd->hDC = nullptr;
    // The DC is made from the mode just filled in. If that fails the call returns FALSE, but the
    // record already holds the new handles, because the old names were freed above.
    if (pd->Flags & PD_RETURNDC) {
        pd->hDC = CreateDCA(nullptr, device.c_str(), file ? c->file.c_str() : nullptr, &mode);
        if (!pd->hDC) {
            nativeSetDialogError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}

} // namespace

BOOL PrintDlgA(PRINTDLGA *pd)
{
    NATIVE_GUI_OR(FALSE);
    // Reset at the start, so a cancelled dialog can be told from a failed one by its error of 0.
    nativeSetDialogError(0);
    if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
        nativeSetDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // Nobody to answer (headless, no test responder): cancelled at once.
    if (!(pd->Flags & PD_RETURNDEFAULT) && nativeDialogsUnattended()) return FALSE;
    DEVMODEA mode = printReadDevMode(pd->hDevMode);
    PrintChoice choice{};
    choice.print = pd;
    // Needs choice.print, set just above, for the flags, names and page limits.
    startChoice(&choice, mode);
    if (pd->Flags & PD_RETURNDEFAULT) return deliver(&choice, mode);
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_PRINT;
    request.owner = pd->hwndOwner;
    request.title = text("AX_PRINTER_DIALOG_TITLE", "Print");
    request.flags = pd->Flags;
    request.filter_index = -1;
    PrintForm form{};
    form.request = &request;
    form.accept = accept;
    form.command = command;
    form.data = &choice;
    // Push and pop enclose the form because the request is a local of this function.
    nativeDialogPush(&request);
    int confirmed = printFormRun(&form, request.title.c_str(), kFormWidth, kFormHeight, build);
    nativeDialogPop(&request);
    return confirmed ? deliver(&choice, mode) : FALSE;
}

// Reports the state of the controls, with -1 for a number that does not parse. The strings belong
// to the layer: the file text lasts until the next call, the destination names no longer than the
// open dialog.
int nativeTestGetPrintDialog(NativeTestPrintDialog *dialog)
{
    PrintForm *form = printFormInnermost(NATIVE_TEST_DIALOG_PRINT);
    if (!dialog || !form) return 0;
    static std::vector<std::string> *texts = new std::vector<std::string>;
    static std::vector<const char *> *names = new std::vector<const char *>;
    PrintChoice *c = choiceOf(form);
    HWND w = form->window;
    texts->clear();
    names->clear();
    // These pointers go into the choice on PrintDlgA's stack and are not copies.
    for (const std::string &name : c->destinations) names->push_back(name.c_str());
    texts->push_back(printFormText(w, kFile));
    *dialog = NativeTestPrintDialog{};
    dialog->destination_count = static_cast<int>(names->size());
    dialog->destinations = names->data();
    dialog->destination = static_cast<int>(SendMessageA(GetDlgItem(w, kPrinter), CB_GETCURSEL, 0, 0));
    dialog->file = (*texts)[0].c_str();
    long number = 0;
    dialog->copies = printFormNumber(w, kCopies, &number) ? static_cast<int>(number) : -1;
    dialog->range = printFormChecked(w, kPages)       ? NATIVE_TEST_PRINT_PAGES
                    : printFormChecked(w, kSelection) ? NATIVE_TEST_PRINT_SELECTION
                                                      : NATIVE_TEST_PRINT_ALL;
    dialog->pages_enabled = IsWindowEnabled(GetDlgItem(w, kPages));
    dialog->selection_enabled = IsWindowEnabled(GetDlgItem(w, kSelection));
    dialog->from_page = printFormNumber(w, kFrom, &number) ? static_cast<int>(number) : -1;
    dialog->to_page = printFormNumber(w, kTo, &number) ? static_cast<int>(number) : -1;
    dialog->monochrome = printFormChecked(w, kMonochrome);
    return 1;
}

int nativeTestAnswerPrint(const NativeTestPrintAnswer *answer)
{
    PrintForm *form = printFormInnermost(NATIVE_TEST_DIALOG_PRINT);
    if (!answer || !form) return 0;
    HWND w = form->window;
    // A user cannot pick what the dialog does not offer.
    static const int range_ids[] = {kAll, kPages, kSelection};
    // Checked before any control is touched, so a refused range leaves the form unchanged.
    // Negative means keep the current one.
    if (answer->range >= 0 &&
        (answer->range > 2 || !IsWindowEnabled(GetDlgItem(w, range_ids[answer->range]))))
        return 0;
    if (answer->destination >= 0) {
        HWND printers = GetDlgItem(w, kPrinter);
        // The combo box itself rejects an index past its last row by returning CB_ERR.
        if (SendMessageA(printers, CB_SETCURSEL, static_cast<WPARAM>(answer->destination), 0) == CB_ERR)
            return 0;
        // CB_SETCURSEL sends no CBN_SELCHANGE, so it is sent by hand; otherwise the file field
        // would keep the state of the previous destination.
        SendMessageA(w, WM_COMMAND, MAKEWPARAM(kPrinter, CBN_SELCHANGE), reinterpret_cast<LPARAM>(printers));
    }
    if (answer->file) SetWindowTextA(GetDlgItem(w, kFile), answer->file);
    if (answer->copies >= 0) SetWindowTextA(GetDlgItem(w, kCopies), std::to_string(answer->copies).c_str());
    if (answer->range >= 0) printFormCheckRadio(w, kRanges, 3, range_ids[answer->range]);
    if (answer->from_page >= 0)
        SetWindowTextA(GetDlgItem(w, kFrom), std::to_string(answer->from_page).c_str());
    if (answer->to_page >= 0) SetWindowTextA(GetDlgItem(w, kTo), std::to_string(answer->to_page).c_str());
    if (answer->monochrome >= 0)
        SendMessageA(GetDlgItem(w, kMonochrome), BM_SETCHECK,
                     answer->monochrome ? BST_CHECKED : BST_UNCHECKED, 0);
    // The click goes through the form's normal confirmation, so bad values entered above are still
    // up to accept. The return value 1 does not tell its verdict.
    SendMessageA(GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
    // Gives a message loop blocked in GetMessage something to return with, so that it can see the
    // form is done.
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    return 1;
}
