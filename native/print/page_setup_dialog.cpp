// The page-setup dialog: the paper from base's paper table, the
// orientation and the four margins (shown in millimetres, or inches when
// the caller counts in thousandths of an inch).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/paper.h"
#include "native/print/print_form.h"
#include "native/print/print_internal.h"
#include "native/window/window_internal.h"

// Runs the page-setup dialog and writes the confirmed paper, orientation and margins back to the
// caller's record. PageSetupDlgA copies the device mode, startChoice turns it and the record into
// a SetupChoice, build makes the controls from that, accept checks them on confirmation, and
// deliver converts the result. With PSD_RETURNDEFAULT the form is skipped and the starting choice
// is delivered directly. In between, lengths are kept in millimetres and paper sizes in portrait;
// units and orientation are applied at the edges. The two test functions work on the controls of
// the innermost open form.
static_assert(sizeof(PAGESETUPDLGA) == 128);

namespace {

enum {
    kPaper = 201,
    kPortrait,
    kLandscape,
    kLeft,
    kTop,
    kRight,
    kBottom,
};
const int kOrientations[] = {kPortrait, kLandscape};
// The order must match margins_mm, the labels in build and the margins of the test records,
// because loops use one index for them.
const int kMarginIds[] = {kLeft, kTop, kRight, kBottom};
// Windows' own default when the caller gives none: one inch.
constexpr double kDefaultMarginMm = 25.4;

// Lives on the stack of PageSetupDlgA while the form runs, and is reached through form->data. The
// setup pointer must be set first, since the unit conversions read its flags.
struct SetupChoice {
    PAGESETUPDLGA *setup;
    std::vector<uint32_t> papers; // table ids; 0 for the caller's own size
    double custom_width;          // the caller's paper when it is in no row, portrait
    double custom_height;
    int paper; // index into papers
    bool landscape;
    double margins_mm[4]; // left, top, right, bottom
};

SetupChoice *choiceOf(PrintForm *form) { return static_cast<SetupChoice *>(form->data); }

bool inches(const SetupChoice *c) { return (c->setup->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0; }

// Millimetres to and from the caller's unit.
LONG toUnit(const SetupChoice *c, double mm)
{
    // Rounds to the nearest whole unit: 25.4 mm becomes 1000 thousandths of an inch, or 2540
    // hundredths of a millimetre.
    return static_cast<LONG>(std::lround(inches(c) ? mm / 25.4 * 1000.0 : mm * 100.0));
}
double fromUnit(const SetupChoice *c, LONG value)
{
    return inches(c) ? value * 25.4 / 1000.0 : value / 100.0;
}

// Gives the portrait size of a row; callers swap the sides for landscape. Id 0, or an id the table
// cannot resolve, takes the custom size.
void paperSize(const SetupChoice *c, int index, double *width, double *height)
{
    uint32_t id = c->papers[static_cast<size_t>(index)];
    if (id == 0 || !axGetPaperSize(id, 0, width, height)) {
        *width = c->custom_width;
        *height = c->custom_height;
    }
}

// Writes a margin in the unit the form shows: 25.4 mm reads "25.40", or "1.00" in inches.
// readMargin does the reverse.
std::string marginText(const SetupChoice *c, double mm)
{
    char text[32];
    snprintf(text, sizeof(text), "%.2f", inches(c) ? mm / 25.4 : mm);
    return text;
}

const char *text(const char *key, const char *english) { return nativeDialogText(key, english); }

// The paper's name in the program's language (the table knows it by its
// English name, which the device mode keeps) and its size.
void shownPaperName(uint32_t id, char *shown, size_t size)
{
    char name[64] = "", measure[64] = "";
    axGetPaperName(id, 0, name, sizeof(name));
    axGetPaperSizeString(id, 0, measure, sizeof(measure));
    snprintf(shown, size, "%s (%s)", text(name, name), measure);
}

void build(PrintForm *form)
{
    SetupChoice *c = choiceOf(form);
    DWORD flags = c->setup->Flags;
    int x = 12, y = 12, label = 100;
    printFormAdd(form, WC_STATICA, text("AX_PAGE_SETUP_PAPER_SIZE", "Size:"), 0, x, y + 4, label, 20, 0);
    HWND papers = printFormAdd(form, WC_COMBOBOXA, "", WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               x + label, y, 288, 240, kPaper);
    // Rows are added in the order of papers, without a sorting style, so a combo box index is also
    // an index into papers. accept and the test functions depend on that.
    for (uint32_t id : c->papers) {
        char name[128];
        if (id == 0)
            snprintf(name, sizeof(name), "%s (%.1f x %.1f mm)", text("AX_PAGE_SETUP_PAPER_CUSTOM", "Custom"),
                     c->custom_width, c->custom_height);
        else
            shownPaperName(id, name, sizeof(name));
        SendMessageA(papers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendMessageA(papers, CB_SETCURSEL, static_cast<WPARAM>(c->paper), 0);
    // A disabled control still holds its value, so accept reads the caller's paper from it as
    // usual. The same goes for orientation and margins below.
    if (flags & PSD_DISABLEPAPER) EnableWindow(papers, FALSE);
    y += 38;
    printFormAdd(form, WC_BUTTONA, text("AX_PAGE_SETUP_ORIENTATION_TITLE", "Orientation"), BS_GROUPBOX, x, y,
                 388, 52, 0);
    HWND portrait =
        printFormAdd(form, WC_BUTTONA, text("AX_PAGE_SETUP_ORIENTATION_PORTRAIT", "Portrait"),
                     WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, x + 12, y + 22, 120, 22, kPortrait);
    HWND landscape = printFormAdd(form, WC_BUTTONA, text("AX_PAGE_SETUP_ORIENTATION_LANDSCAPE", "Landscape"),
                                  BS_AUTORADIOBUTTON, x + 150, y + 22, 120, 22, kLandscape);
    printFormCheckRadio(form->window, kOrientations, 2, c->landscape ? kLandscape : kPortrait);
    if (flags & PSD_DISABLEORIENTATION) {
        EnableWindow(portrait, FALSE);
        EnableWindow(landscape, FALSE);
    }
    y += 64;
    std::string margins = std::string(text("AX_PAGE_SETUP_MARGIN_TITLE", "Margins")) +
                          (inches(c) ? text("AX_PAGE_SETUP_MARGIN_INCH_UNIT", " (inch)")
                                     : text("AX_PAGE_SETUP_MARGIN_MM_UNIT", " (mm)"));
    printFormAdd(form, WC_BUTTONA, margins.c_str(), BS_GROUPBOX, x, y, 388, 84, 0);
    const char *labels[] = {text("AX_PAGE_SETUP_MARGIN_LEFT_LABEL", " Left:"),
                            text("AX_PAGE_SETUP_MARGIN_TOP_LABEL", " Top:"),
                            text("AX_PAGE_SETUP_MARGIN_RIGHT_LABEL", " Right:"),
                            text("AX_PAGE_SETUP_MARGIN_BOTTOM_LABEL", " Bottom:")};
    for (int i = 0; i < 4; i++) {
        // Two columns by two rows, filled across: left and top in the first row, right and bottom
        // in the second. For i = 3 the cell is 190 to the right and 30 down.
        int cx = x + 12 + (i % 2) * 190, cy = y + 22 + (i / 2) * 30;
        printFormAdd(form, WC_STATICA, labels[i], 0, cx, cy + 4, 60, 20, 0);
        HWND edit = printFormAdd(form, WC_EDITA, marginText(c, c->margins_mm[i]).c_str(),
                                 WS_TABSTOP | WS_BORDER, cx + 64, cy, 90, 24, kMarginIds[i]);
        if (flags & PSD_DISABLEMARGINS) EnableWindow(edit, FALSE);
    }
}

// Puts the focus on the control that needs correcting and returns false, so that accept can refuse
// in one statement.
bool refuse(PrintForm *form, int id)
{
    SetFocus(GetDlgItem(form->window, id));
    return false;
}

// Parses a whole field as a margin and stores it in millimetres. Trailing spaces are skipped, so
// "12 " is taken, while "12mm", an empty field, a negative number and an overflow to infinity are
// refused. On refusal *mm keeps its old value.
bool readMargin(PrintForm *form, int id, double *mm)
{
    std::string text = printFormText(form->window, id);
    char *end = nullptr;
    double value = strtod(text.c_str(), &end);
    while (end && *end == ' ') end++;
    if (text.empty() || !end || *end != '\0' || !std::isfinite(value) || value < 0) return false;
    *mm = inches(choiceOf(form)) ? value * 25.4 : value;
    return true;
}

// Reads and checks the fields into locals and copies them to the choice at the end, so a refusal
// leaves the choice as it was.
bool accept(PrintForm *form)
{
    SetupChoice *c = choiceOf(form);
    int paper = static_cast<int>(SendMessageA(GetDlgItem(form->window, kPaper), CB_GETCURSEL, 0, 0));
    // With no row selected CB_GETCURSEL gives CB_ERR, which is -1 and is caught here before it can
    // index papers.
    if (paper < 0 || paper >= static_cast<int>(c->papers.size())) return refuse(form, kPaper);
    bool landscape = printFormChecked(form->window, kLandscape);
    double width = 0, height = 0, margins[4];
    paperSize(c, paper, &width, &height);
    // Margins belong to the page as oriented, so the sides are swapped before the comparison. A4
    // in landscape is 210 mm high, and top 100 with bottom 110 is refused because nothing would
    // remain.
    if (landscape) std::swap(width, height);
    for (int i = 0; i < 4; i++)
        if (!readMargin(form, kMarginIds[i], &margins[i])) return refuse(form, kMarginIds[i]);
    // Something must be left to print on.
    if (margins[0] + margins[2] >= width) return refuse(form, kLeft);
    if (margins[1] + margins[3] >= height) return refuse(form, kTop);
    c->paper = paper;
    c->landscape = landscape;
    std::copy(margins, margins + 4, c->margins_mm);
    return true;
}

void startChoice(SetupChoice *c, const DEVMODEA &mode)
{
    PAGESETUPDLGA *ps = c->setup;
    // Device modes count in tenths of a millimetre, so 2159 means 215.9 mm. A side that is not
    // flagged or not positive falls back to its A4 value, independently of the other side.
    double width =
        (mode.dmFields & DM_PAPERWIDTH) && mode.dmPaperWidth > 0 ? mode.dmPaperWidth / 10.0 : 210.0;
    double height =
        (mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperLength > 0 ? mode.dmPaperLength / 10.0 : 297.0;
    c->landscape = (mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE;
    c->paper = -1;
    // Copies the table's ids until the table answers 0, which ends the loop.
    for (int i = 0; uint32_t id = axGetPaperIdAt(i); i++) {
        double w = 0, h = 0;
        axGetPaperSize(id, 0, &w, &h);
        // The first row within 1 mm on both sides wins, which absorbs rounding: 215.9 by 279.4
        // matches a row of 216 by 279. The size of papers is taken before the push, so it is the
        // index this row is about to get.
        if (c->paper < 0 && std::fabs(w - width) < 1 && std::fabs(h - height) < 1)
            c->paper = static_cast<int>(c->papers.size());
        c->papers.push_back(id);
    }
    // A size that fits no row gets a row of its own at the end, marked with id 0, so the caller's
    // paper is offered and preselected.
    if (c->paper < 0) {
        c->custom_width = width;
        c->custom_height = height;
        c->paper = static_cast<int>(c->papers.size());
        c->papers.push_back(0);
    }
    const LONG given[4] = {ps->rtMargin.left, ps->rtMargin.top, ps->rtMargin.right, ps->rtMargin.bottom};
    // Each margin is judged alone: without PSD_MARGINS, or when the given value is negative, that
    // side gets the default inch. A given 0 is kept.
    for (int i = 0; i < 4; i++)
        c->margins_mm[i] =
            ps->Flags & PSD_MARGINS && given[i] >= 0 ? fromUnit(c, given[i]) : kDefaultMarginMm;
}

// Writes the choice to the caller's record. The mode is passed by value, so fields this dialog
// does not handle go back as they were read.
BOOL deliver(SetupChoice *c, DEVMODEA mode)
{
    PAGESETUPDLGA *ps = c->setup;
    double width = 0, height = 0;
    paperSize(c, c->paper, &width, &height);
    mode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_FORMNAME;
    mode.dmOrientation = c->landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmPaperSize = DMPAPER_USER;
    // The device mode keeps the portrait sides even for landscape, with dmOrientation telling the
    // difference. A4 is stored as 2100 by 2970 either way.
    mode.dmPaperWidth = static_cast<short>(std::lround(width * 10));
    mode.dmPaperLength = static_cast<short>(std::lround(height * 10));
    memset(mode.dmFormName, 0, sizeof(mode.dmFormName));
    uint32_t id = c->papers[static_cast<size_t>(c->paper)];
    char name[CCHFORMNAME] = "Custom";
    if (id != 0) axGetPaperName(id, 0, name, sizeof(name));
    memcpy(mode.dmFormName, name, strlen(name));
    HGLOBAL mode_handle = printStoreDevMode(ps->hDevMode, mode);
    // The handle is stored before it is tested, so after a failure the record holds null.
    ps->hDevMode = mode_handle;
    if (!mode_handle) {
        nativeSetDialogError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Names given by the caller are kept. Otherwise the first destination is used, which is the
    // CUPS default if there is one, or the PDF file when the list is empty.
    if (!ps->hDevNames) {
        std::vector<std::string> destinations = nativePrintDestinations();
        ps->hDevNames =
            printMakeDevNames(destinations.empty() ? NATIVE_PRINT_TO_FILE_NAME : destinations[0], "");
    }
    // Unlike the device mode, ptPaperSize is the paper as oriented, so the swap has to come after
    // the mode is filled. A4 in landscape yields 29700 by 21000 in hundredths of a millimetre.
    if (c->landscape) std::swap(width, height);
    ps->ptPaperSize = {toUnit(c, width), toUnit(c, height)};
    ps->rtMinMargin = {0, 0, 0, 0};
    ps->rtMargin = {toUnit(c, c->margins_mm[0]), toUnit(c, c->margins_mm[1]), toUnit(c, c->margins_mm[2]),
                    toUnit(c, c->margins_mm[3])};
    return TRUE;
}

} // namespace

BOOL PageSetupDlgA(PAGESETUPDLGA *ps)
{
    NATIVE_GUI_OR(FALSE);
    // Cleared first, so that FALSE with error 0 means cancelled and FALSE with a code means
    // failed.
    nativeSetDialogError(0);
    if (!ps || ps->lStructSize != sizeof(PAGESETUPDLGA)) {
        nativeSetDialogError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // Nobody to answer (headless, no test responder): cancelled at once.
    if (!(ps->Flags & PSD_RETURNDEFAULT) && nativeDialogsUnattended()) return FALSE;
    DEVMODEA mode = printReadDevMode(ps->hDevMode);
    SetupChoice choice{};
    choice.setup = ps;
    startChoice(&choice, mode);
    if (ps->Flags & PSD_RETURNDEFAULT) return deliver(&choice, mode);
    NativeDialogRequest request{};
    request.kind = NATIVE_TEST_DIALOG_PAGE_SETUP;
    request.owner = ps->hwndOwner;
    request.title = text("AX_PAGE_SETUP_DIALOG_TITLE", "Page Setup");
    request.flags = ps->Flags;
    request.filter_index = -1;
    PrintForm form{};
    form.request = &request;
    form.accept = accept;
    form.data = &choice;
    // The request and the form live on this stack frame, so the push must be matched by the pop
    // before the function returns.
    nativeDialogPush(&request);
    // The height is the sum of the vertical steps in build: 12 above, 38 for paper, 64 for
    // orientation and 84 for margins, 198 in all. A new row there must be added here too.
    int confirmed = printFormRun(&form, request.title.c_str(), 412, 12 + 38 + 64 + 84, build);
    nativeDialogPop(&request);
    // Cancelling skips deliver, the one function here that writes to the caller's record.
    return confirmed ? deliver(&choice, mode) : FALSE;
}

// Reports what the controls show now, not what was last accepted. Paper is 0 for the custom row or
// no selection, and a margin that does not parse is -1.
int nativeTestGetPageSetupDialog(NativeTestPageSetupDialog *dialog)
{
    PrintForm *form = printFormInnermost(NATIVE_TEST_DIALOG_PAGE_SETUP);
    if (!dialog || !form) return 0;
    SetupChoice *c = choiceOf(form);
    HWND w = form->window;
    *dialog = NativeTestPageSetupDialog{};
    int paper = static_cast<int>(SendMessageA(GetDlgItem(w, kPaper), CB_GETCURSEL, 0, 0));
    dialog->paper =
        paper >= 0 && paper < static_cast<int>(c->papers.size()) ? c->papers[static_cast<size_t>(paper)] : 0;
    dialog->landscape = printFormChecked(w, kLandscape);
    for (int i = 0; i < 4; i++) {
        double mm = 0;
        dialog->margins[i] = readMargin(form, kMarginIds[i], &mm) ? toUnit(c, mm) : -1;
    }
    dialog->paper_enabled = IsWindowEnabled(GetDlgItem(w, kPaper));
    dialog->orientation_enabled = IsWindowEnabled(GetDlgItem(w, kLandscape));
    dialog->margins_enabled = IsWindowEnabled(GetDlgItem(w, kLeft));
    return 1;
}

// Fills in the form as a user would and presses OK. Paper 0 and negative values leave their
// control alone; a paper not in the list or a disabled control returns 0. A result of 1 means that
// OK was clicked, not that accept agreed.
int nativeTestAnswerPageSetup(const NativeTestPageSetupAnswer *answer)
{
    PrintForm *form = printFormInnermost(NATIVE_TEST_DIALOG_PAGE_SETUP);
    if (!answer || !form) return 0;
    SetupChoice *c = choiceOf(form);
    HWND w = form->window;
    if (answer->paper != 0) {
        auto row = std::find(c->papers.begin(), c->papers.end(), answer->paper);
        if (row == c->papers.end() || !IsWindowEnabled(GetDlgItem(w, kPaper))) return 0;
        SendMessageA(GetDlgItem(w, kPaper), CB_SETCURSEL, static_cast<WPARAM>(row - c->papers.begin()), 0);
    }
    if (answer->landscape >= 0) {
        if (!IsWindowEnabled(GetDlgItem(w, kLandscape))) return 0;
        printFormCheckRadio(w, kOrientations, 2, answer->landscape ? kLandscape : kPortrait);
    }
    for (int i = 0; i < 4; i++)
        if (answer->margins[i] >= 0) {
            if (!IsWindowEnabled(GetDlgItem(w, kMarginIds[i]))) return 0;
            SetWindowTextA(GetDlgItem(w, kMarginIds[i]),
                           marginText(c, fromUnit(c, answer->margins[i])).c_str());
        }
    SendMessageA(GetDlgItem(w, IDOK), BM_CLICK, 0, 0);
    // An empty message makes a loop waiting in GetMessage return, so it can notice that the form
    // has ended.
    PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    return 1;
}
