// The linked-in drawing plug-in "Printer": the print dialog yields the
// printer device context, the page-setup dialog the paper and margins;
// drawing units are mapped onto the printable area inside the margins and
// drawn with the window layer's device-context functions.
//
// Every failure of the print job (the document, a page, the end) reaches
// the caller, and a job that failed is aborted so that nothing half made
// is printed or left behind.
#include <cmath>
#include <cstring>
#include <string>

#include "base/debug.h"
#include "base/paper.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/plugins/drawing_plugin_recs.h"
#include "toolkit/win/draw_win.h"

namespace {

constexpr double kDefaultMargin = 20.0;
// Stands in both range_start and range_end when the selection is to be printed; being negative, it
// cannot be mistaken for a page number.
constexpr int kSelectionRange = -3;

// Drawing capability bits of the plug-in interface.
constexpr uint32_t kCapPages = 0x10;
// Reported even when no printer context is open, unlike the bits that getDrawingCaps derives from
// the device.
constexpr uint32_t kCapAlways = 0x40 | 0x200 | 0x10000 | 0x20000;
constexpr uint32_t kCapMonochrome = 0x20;
constexpr uint32_t kCapBitBlt = 0x80;
constexpr uint32_t kCapStretchBlt = 0x100;

// The printer and the paper chosen stay chosen for the process: every
// dialog of every instance starts from these and hands back new ones.
HGLOBAL g_dev_mode;
// Both handles are passed into the dialogs and read back after them, since a dialog may replace
// them. They belong to the process, not to an instance, and only pluginFree releases them.
HGLOBAL g_dev_names;

// The pen and the brush are stock objects fetched once by pluginInit and handed to every shape
// function. Stock objects belong to the system, so nothing here deletes them.
HPEN g_null_pen;
HBRUSH g_null_brush;
HFONT g_gui_font;

// One print target. The device context inside the print record is the open target itself: it is
// null until openTargetDialog succeeds and null again after closeTarget, and the other functions
// test it to learn whether there is a printer.
struct PrinterInstance {
    HWND owner;
    PRINTDLGA print;
    PAGESETUPDLGA setup;
    DOCINFOA document;
    // The document record points into this string, so it must stay unchanged while lpszDocName is
    // set; freeDocumentName clears the two together.
    std::string document_name; // the document record's own copy
    int monochrome;
    // Device dots for each drawing unit. setScale admits only positive values because the client
    // size and the window extents are divided by them.
    double x_scale;
    double y_scale;
    double paper_width; // millimetres
    double paper_height;
    double left;
    double right;
    double top;
    double bottom;
    // Pages in the document, at least 1. It limits the page range offered in the dialog and is the
    // last page when everything is printed.
    int num_page;
    // First and last page counted from 1, or kSelectionRange in both. A new instance has 0 in
    // both, which setUpPrintRecord treats as all pages.
    int range_start;
    int range_end;
    // The job as the device context has it, so that it can be ended or
    // aborted whatever the caller does.
    bool document_open;
    // True from a successful StartPage until the page is ended or the job aborted, and never true
    // without document_open.
    bool page_open;
};

PrinterInstance *of(void *instance) { return static_cast<PrinterInstance *>(instance); }
HDC dcOf(void *instance) { return of(instance)->print.hDC; }

// Halves go upward for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would
// give -3.
double roundHalfUp(double value) { return std::floor(value + 0.5); }

// A dialog opened before any parent was set is owned by whatever window is in the foreground.
HWND ownerOf(const PrinterInstance *p) { return p->owner ? p->owner : GetForegroundWindow(); }

AxGraphics *graphicsOr(AxGraphics *graphics) { return graphics ? graphics : axGetFirstGraphics(); }

// The printable area and the margin origin in device dots.
struct DotArea {
    double dots_per_mm_x;
    double dots_per_mm_y;
    // Zero or negative when the margins use up the paper; transformCoordinate refuses such an
    // area.
    int width;
    int height;
    int left;
    int top;
};

// Turns paper and margins from millimetres into dots at the resolution of the context. At 600 dots
// per inch there are 600 / 25.4 = 23.62 dots per millimetre, so A4 with margins of 20 gives a
// width of 170 mm = 4016 dots and a height of 257 mm = 6071 dots. A left margin of 472 dots on a
// device with a physical offset of 100 starts at 372; a margin smaller than the offset starts at
// 0.
DotArea convertSizeMMToDot(const PrinterInstance *p, HDC dc)
{
    DotArea area = {};
    area.dots_per_mm_x = GetDeviceCaps(dc, LOGPIXELSX) / 25.4;
    area.dots_per_mm_y = GetDeviceCaps(dc, LOGPIXELSY) / 25.4;
    area.width = static_cast<int>(roundHalfUp((p->paper_width - p->left - p->right) * area.dots_per_mm_x));
    area.height = static_cast<int>(roundHalfUp((p->paper_height - p->top - p->bottom) * area.dots_per_mm_y));
    // The device's origin lies at the physical offset from the paper's edge.
    area.left = std::max(0, static_cast<int>(roundHalfUp(area.dots_per_mm_x * p->left)) -
                                GetDeviceCaps(dc, PHYSICALOFFSETX));
    area.top = std::max(0, static_cast<int>(roundHalfUp(area.dots_per_mm_y * p->top)) -
                               GetDeviceCaps(dc, PHYSICALOFFSETY));
    axDebug(80, "convertSizeMMToDot", "x_offset_dot = %d, y_offset_dot = %d\n", area.left, area.top);
    axDebug(80, "convertSizeMMToDot", "x_dp_mm = %f, y_dp_mm = %f\n", area.dots_per_mm_x, area.dots_per_mm_y);
    axDebug(80, "convertSizeMMToDot", "client_width_dot = %d\n", area.width);
    axDebug(80, "convertSizeMMToDot", "client_height_dot = %d\n", area.height);
    return area;
}

// Maps drawing units onto the area inside the margins. The viewport is the area in dots and the
// window is the same area divided by the factor: 4016 dots at a factor of 2 make a window of 2008
// units, so one unit covers two dots. Returns 0 when there is no area or a call fails, with the
// origins already moved.
int transformCoordinate(PrinterInstance *p, double x_factor, double y_factor)
{
    HDC dc = p->print.hDC;
    SetWindowOrgEx(dc, 0, 0, nullptr);
    DotArea area = convertSizeMMToDot(p, dc);
    SetViewportOrgEx(dc, area.left, area.top, nullptr);
    // The extents can be set freely only in the anisotropic mode; the fixed mapping modes ignore
    // them, so the mode has to come first.
    if (area.width <= 0 || area.height <= 0 || !SetMapMode(dc, MM_ANISOTROPIC)) return 0;
    if (!SetWindowExtEx(dc, static_cast<int>(roundHalfUp(area.width / x_factor)),
                        static_cast<int>(roundHalfUp(area.height / y_factor)), nullptr))
        return 0;
    if (!SetViewportExtEx(dc, area.width, area.height, nullptr)) return 0;
    return 1;
}

// The paper the instance maps onto goes to the printer context too, so that
// a page setup made after the print dialog is printed as set up.
void applyPaper(PrinterInstance *p)
{
    DEVMODEA mode = {};
    if (g_dev_mode && GlobalSize(g_dev_mode) >= sizeof(DEVMODEA)) {
        memcpy(&mode, GlobalLock(g_dev_mode), sizeof(mode));
        GlobalUnlock(g_dev_mode);
    }
    // The device mode describes the sheet upright and gives the turn separately. Paper of 297 x
    // 210 mm is therefore passed as landscape with a width of 2100 and a length of 2970, in tenths
    // of a millimetre.
    bool landscape = p->paper_width > p->paper_height;
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
    // The size is given by width and length, so a form name left from the dialog must not count as
    // set beside it.
    mode.dmFields &= ~DM_FORMNAME;
    mode.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    mode.dmPaperSize = DMPAPER_USER;
    mode.dmPaperWidth = static_cast<short>(std::lround(10 * (landscape ? p->paper_height : p->paper_width)));
    mode.dmPaperLength = static_cast<short>(std::lround(10 * (landscape ? p->paper_width : p->paper_height)));
    ResetDCA(p->print.hDC, &mode);
}

// Called before abortJob wherever both are needed, so that the reason is asked for while the
// context still stands at the step that failed.
void reportJobFailure(const char *step, HDC dc)
{
    const char *why = nativePrintErrorText(dc);
    axDebug(5, "Printer", "%s failed: %s\n", step, why ? why : "");
}

// Ends whatever is open of a job that cannot go on.
void abortJob(PrinterInstance *p)
{
    // The flags are cleared even when there is no context, so a second call does nothing and a
    // later startDrawing begins from a clean state.
    if (p->document_open && p->print.hDC) AbortDoc(p->print.hDC);
    p->document_open = false;
    p->page_open = false;
}

// The pointer in the document record is cleared as well, since it must not outlive the text it
// points to.
void freeDocumentName(PrinterInstance *p)
{
    p->document_name.clear();
    p->document.lpszDocName = nullptr;
}

int pluginInit(const char *)
{
    g_null_pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    g_null_brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    g_gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return 1;
}

// The handles are set to null after the release, so that a dialog opened after a new pluginInit
// starts with the default printer and not with freed memory.
void pluginFree(void)
{
    if (g_dev_mode) GlobalFree(g_dev_mode);
    if (g_dev_names) GlobalFree(g_dev_names);
    g_dev_mode = nullptr;
    g_dev_names = nullptr;
}

// The braces zero all the fields, which leaves no owner, no context and no open job. Only the
// fields whose starting value is not zero are set after that: scale 1, paper 210 x 297 mm, equal
// margins and one page.
void *initInstance(const char *)
{
    auto *p = new PrinterInstance{};
    p->x_scale = 1.0;
    p->y_scale = 1.0;
    p->paper_width = 210.0;
    p->paper_height = 297.0;
    p->left = p->right = p->top = p->bottom = kDefaultMargin;
    p->num_page = 1;
    return p;
}

// Declared ahead because freeInstance has to close the target before the instance goes.
int closeTarget(void *instance);

int freeInstance(void *instance)
{
    if (!instance) return 0;
    // Aborts an open document and deletes the device context, neither of which deleting the
    // instance would do.
    closeTarget(instance);
    delete of(instance);
    return 1;
}

// No window is created: the parent is only remembered as the owner of the dialogs, and a null
// parent keeps the earlier one.
int createComponent(void *instance, HWND parent, void *, int)
{
    if (parent) of(instance)->owner = parent;
    return 1;
}

int destroyComponent(void *) { return 1; }

// Shows the page-setup dialog with the instance's margins and takes over paper and margins when it
// is confirmed. The printer context is not touched here; the new paper reaches it through
// applyPaper at the next startDrawing.
int openSetupDialog(void *instance, const AxArg *, int)
{
    PrinterInstance *p = of(instance);
    axDebug(10, "open_setup_dialog", "paper = %f x %f, margins = %f %f %f %f\n", p->paper_width,
            p->paper_height, p->left, p->right, p->top, p->bottom);
    PAGESETUPDLGA &s = p->setup;
    s = PAGESETUPDLGA{};
    s.lStructSize = sizeof(PAGESETUPDLGA);
    s.hwndOwner = ownerOf(p);
    s.hDevMode = g_dev_mode;
    s.hDevNames = g_dev_names;
    s.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    // The dialog works in hundredths of a millimetre, as its flags ask: a margin of 20.0 goes in
    // as 2000, and a paper width of 21000 comes back as 210.0.
    s.rtMargin = {static_cast<LONG>(roundHalfUp(p->left * 100)), static_cast<LONG>(roundHalfUp(p->top * 100)),
                  static_cast<LONG>(roundHalfUp(p->right * 100)),
                  static_cast<LONG>(roundHalfUp(p->bottom * 100))};
    BOOL confirmed = PageSetupDlgA(&s);
    // Taken back before the answer is looked at, because the handles passed in may no longer be
    // the current ones even after a cancel.
    g_dev_mode = s.hDevMode;
    g_dev_names = s.hDevNames;
    if (!confirmed) return 0;
    p->paper_width = s.ptPaperSize.x / 100.0;
    p->paper_height = s.ptPaperSize.y / 100.0;
    p->left = s.rtMargin.left / 100.0;
    p->top = s.rtMargin.top / 100.0;
    p->right = s.rtMargin.right / 100.0;
    p->bottom = s.rtMargin.bottom / 100.0;
    axDebug(10, "open_setup_dialog", "paper = %f x %f, margins = %f %f %f %f\n", p->paper_width,
            p->paper_height, p->left, p->right, p->top, p->bottom);
    return 1;
}

// The margins are taken in any case. A paper that axGetPaperSize does not know gives 0 and leaves
// the earlier paper size in place.
int setPaper(void *instance, int paper, int orientation, double left, double right, double top, double bottom)
{
    PrinterInstance *p = of(instance);
    p->left = left;
    p->right = right;
    p->top = top;
    p->bottom = bottom;
    double width = 0, height = 0;
    if (!axGetPaperSize(static_cast<uint32_t>(paper), orientation, &width, &height)) return 0;
    p->paper_width = width;
    p->paper_height = height;
    return 1;
}

// The margins are filled in even when the result is 0, which means that the size, for instance one
// chosen in the page-setup dialog, matches no known paper; paper is then left unwritten.
int getPaper(void *instance, int *paper, int *orientation, double *left, double *right, double *top,
             double *bottom)
{
    PrinterInstance *p = of(instance);
    *left = p->left;
    *right = p->right;
    *top = p->top;
    *bottom = p->bottom;
    uint32_t id = 0;
    if (!axMatchPaperSize(p->paper_width, p->paper_height, &id, orientation)) return 0;
    *paper = static_cast<int>(id);
    return 1;
}

int setPageRange(void *instance, int start, int end, int count)
{
    PrinterInstance *p = of(instance);
    p->range_start = start;
    p->range_end = end;
    // A count of 0 or less becomes 1, since the dialog's highest page may not lie below its
    // lowest.
    p->num_page = std::max(count, 1);
    axDebug(80, "set_page_range", "start_page = %d, end_page = %d, num_page = %d\n", start, end, p->num_page);
    return 1;
}

int getPageRange(void *instance, int *start, int *end)
{
    *start = of(instance)->range_start;
    *end = of(instance)->range_end;
    return 1;
}

// The dialog opens with flags that agree with the stored range: a range of
// pages inside the document is offered as chosen pages, the selection as
// the selection, anything else as all pages with neither offered.
void setUpPrintRecord(PrinterInstance *p)
{
    PRINTDLGA &d = p->print;
    d = PRINTDLGA{};
    d.lStructSize = sizeof(PRINTDLGA);
    d.hwndOwner = ownerOf(p);
    d.hDevMode = g_dev_mode;
    d.hDevNames = g_dev_names;
    d.nCopies = 1;
    d.nMinPage = 1;
    // The dialog holds page numbers in 16 bits, so a longer document is offered up to page 65535.
    d.nMaxPage = static_cast<WORD>(std::min(p->num_page, 0xFFFF));
    d.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
    d.nFromPage = 1;
    d.nToPage = d.nMaxPage;
    // A range that covers the document is shown as all pages. With 10 pages, 1 to 10 opens on all,
    // 3 to 5 opens on chosen pages 3 to 5, and 8 to 12 falls back to all because it runs past the
    // end.
    bool whole = p->range_start == 1 && p->range_end == p->num_page;
    if (p->range_start == kSelectionRange) {
        d.Flags = (d.Flags & ~PD_NOSELECTION) | PD_SELECTION;
    } else if (!whole && p->range_start >= 1 && p->range_start <= p->range_end &&
               p->range_end <= p->num_page) {
        d.Flags = (d.Flags & ~PD_NOPAGENUMS) | PD_PAGENUMS;
        d.nFromPage = static_cast<WORD>(p->range_start);
        d.nToPage = static_cast<WORD>(p->range_end);
    }
}

// Lets the caller open up choices that setUpPrintRecord closed, so it must run after it; that
// function rebuilds the whole record. Entries without a key and unknown keys are passed over.
void applyKeywords(PrinterInstance *p, const AxArg *args, int count)
{
    PRINTDLGA &d = p->print;
    for (int i = 0; args && i < count; i++) {
        const char *key = args[i].key;
        if (!key) continue;
        if (strcmp(key, "bEnablePageRange") == 0 && args[i].value == 1) {
            d.Flags &= ~PD_NOPAGENUMS;
        } else if (strcmp(key, "bEnablePageRangeSelection") == 0 && args[i].value == 1) {
            d.Flags &= ~PD_NOSELECTION;
        } else if (strcmp(key, "iMaxPageRange") == 0) {
            d.nMaxPage = static_cast<WORD>(args[i].value & 0xFFFF);
            // The document's page count is only ever raised: with 10 pages, a maximum of 25 makes
            // it 25, while a maximum of 5 limits the dialog and leaves the count at 10.
            if (d.nMaxPage > p->num_page) p->num_page = d.nMaxPage;
        }
    }
}

// Calling it with nothing open succeeds, so openTargetDialog and freeInstance can call it without
// a test.
int closeTarget(void *instance)
{
    PrinterInstance *p = of(instance);
    if (!p->print.hDC) return 1;
    // A document still open is given up: nothing half made is printed.
    abortJob(p);
    // Comes after abortJob, which still needs the context to give up the document.
    DeleteDC(p->print.hDC);
    p->print.hDC = nullptr;
    return 1;
}

int openTargetDialog(void *instance, const AxArg *args, int count)
{
    PrinterInstance *p = of(instance);
    // The earlier context has to go first: setUpPrintRecord zeroes the record that holds its only
    // handle.
    closeTarget(instance);
    setUpPrintRecord(p);
    applyKeywords(p, args, count);
    BOOL confirmed = PrintDlgA(&p->print);
    g_dev_mode = p->print.hDevMode;
    g_dev_names = p->print.hDevNames;
    if (!confirmed) {
        // Keeps a cancelled dialog from leaving a target that isTargetOpened would report.
        p->print.hDC = nullptr;
        return 0;
    }
    // Stores the user's choice in the form setUpPrintRecord reads, so the next dialog opens on it
    // and getPageRange tells the caller which pages to draw.
    if (p->print.Flags & PD_SELECTION) {
        p->range_start = p->range_end = kSelectionRange;
    } else if (p->print.Flags & PD_PAGENUMS) {
        p->range_start = p->print.nFromPage;
        p->range_end = p->print.nToPage;
    } else {
        p->range_start = 1;
        p->range_end = p->num_page;
    }
    if (g_dev_mode) {
        const auto *mode = static_cast<const DEVMODEA *>(GlobalLock(g_dev_mode));
        if (mode && mode->dmColor == DMCOLOR_MONOCHROME) p->monochrome = 1;
        GlobalUnlock(g_dev_mode);
    }
    // A confirmed dialog counts as success only when it also delivered a device context.
    return p->print.hDC ? 1 : 0;
}

int isTargetOpened(void *instance) { return dcOf(instance) ? 1 : 0; }

// Translates what the device says of itself into the plug-in interface's bits. Before a printer is
// chosen only the fixed bits can be given, so a caller that needs the rest asks again after
// openTargetDialog.
uint32_t getDrawingCaps(void *instance)
{
    PrinterInstance *p = of(instance);
    HDC dc = p->print.hDC;
    uint32_t caps = kCapPages | kCapAlways;
    if (!dc) return caps;
    int raster = GetDeviceCaps(dc, RASTERCAPS);
    if (raster & RC_BITBLT) caps |= kCapBitBlt;
    if (raster & RC_STRETCHBLT) caps |= kCapStretchBlt;
    int line = GetDeviceCaps(dc, LINECAPS);
    if (line & LC_WIDE) caps |= 0x100000;
    if (line & LC_STYLED) caps |= 0x200000;
    if (line & LC_WIDESTYLED) caps |= 0x400000;
    axDebug(80, "get_drawing_caps", "line supported\n");
    int curve = GetDeviceCaps(dc, CURVECAPS);
    if (curve & CC_PIE) {
        caps |= 0x2000;
        // The interior bit is reported only together with the shape it belongs to; rectangles and
        // polygons below follow the same pattern.
        if (curve & CC_INTERIORS) caps |= 0x1000;
        axDebug(80, "get_drawing_caps", "arc supported\n");
    }
    if (curve & CC_WIDE) caps |= 0x4000000;
    if (curve & CC_STYLED) caps |= 0x8000000;
    if (curve & CC_WIDESTYLED) caps |= 0x10000000;
    int polygonal = GetDeviceCaps(dc, POLYGONALCAPS);
    if (polygonal & PC_RECTANGLE) {
        caps |= 0x800;
        if (polygonal & PC_INTERIORS) caps |= 0x400;
        if (polygonal & PC_WIDE) caps |= 0x800000;
        if (polygonal & PC_STYLED) caps |= 0x1000000;
        if (polygonal & PC_WIDESTYLED) caps |= 0x2000000;
        axDebug(80, "get_drawing_caps", "rectangle supported\n");
    }
    if (polygonal & PC_POLYGON) {
        caps |= 0x8000;
        if (polygonal & PC_INTERIORS) caps |= 0x4000;
        if (polygonal & PC_WIDE) caps |= 0x20000000;
        if (polygonal & PC_STYLED) caps |= 0x40000000;
        if (polygonal & PC_WIDESTYLED) caps |= 0x80000000u;
        axDebug(80, "get_drawing_caps", "polygon supported\n");
    }
    int text = GetDeviceCaps(dc, TEXTCAPS);
    if (text & TC_CR_ANY) caps |= 0x40000;
    if (p->monochrome) caps |= kCapMonochrome;
    axDebug(80, "get_drawing_caps", "wcaps = %lx, TC_CR_ANY = %ld, TC_CR_90 = %ld\n",
            static_cast<unsigned long>(caps), static_cast<long>(text & TC_CR_ANY),
            static_cast<long>(text & TC_CR_90));
    return caps;
}

uint32_t getGraphicsModeCaps(void *) { return 0; }

// The size in drawing units, that is, the printable dots divided by the scale: 4016 dots at a
// scale of 2 give 2008. It needs an open target because the resolution comes from the context.
int getClientSize(void *instance, int *width, int *height)
{
    PrinterInstance *p = of(instance);
    if (!p->print.hDC) return 0;
    DotArea area = convertSizeMMToDot(p, p->print.hDC);
    *width = static_cast<int>(area.width / p->x_scale);
    *height = static_cast<int>(area.height / p->y_scale);
    return 1;
}

// Works in millimetres from paper and margins alone, so it needs no printer context and does not
// depend on the scale.
int getPrintableSize(void *instance, double *width, double *height)
{
    PrinterInstance *p = of(instance);
    *width = p->paper_width - p->left - p->right;
    *height = p->paper_height - p->top - p->bottom;
    return 1;
}

// The client size is divided by the scale: none but a positive one is taken.
int setScale(void *instance, double x, double y)
{
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative values. A new scale shows in getClientSize at once but
    // in the drawing only from the next startDrawing, which sets the mapping.
    if (!(x > 0.0) || !(y > 0.0)) return 0;
    of(instance)->x_scale = x;
    of(instance)->y_scale = y;
    return 1;
}

// Begins the job: paper, then mapping, then document, then first page. It returns 1 only with both
// a document and a page open; any failure after the document was opened aborts it.
int startDrawing(void *instance, const char *document_name)
{
    PrinterInstance *p = of(instance);
    HDC dc = p->print.hDC;
    if (!dc) return 0;
    // A job left open by the caller is given up first, as the paper cannot be reset in the middle
    // of a page and a context carries one document at a time.
    if (p->document_open) abortJob(p);
    // Goes before the mapping, which is computed from the resolution and the physical offsets that
    // the new paper and orientation can change.
    applyPaper(p);
    if (!transformCoordinate(p, p->x_scale, p->y_scale))
        axDebug(10, "start_drawing", "no printable area: drawing in device dots\n");
    freeDocumentName(p);
    p->document = DOCINFOA{};
    p->document.cbSize = sizeof(DOCINFOA);
    p->document_name = document_name ? document_name : "";
    // Must follow the assignment to the string, which can move its text.
    p->document.lpszDocName = p->document_name.c_str();
    if (StartDocA(dc, &p->document) <= 0) {
        reportJobFailure("StartDoc", dc);
        return 0;
    }
    p->document_open = true;
    if (StartPage(dc) <= 0) {
        reportJobFailure("StartPage", dc);
        abortJob(p);
        return 0;
    }
    p->page_open = true;
    return 1;
}

// Ends the page and then the document. The document is not ended when its last page failed, so an
// incomplete job is aborted instead of being sent to print.
int endDrawing(void *instance)
{
    PrinterInstance *p = of(instance);
    HDC dc = p->print.hDC;
    if (!dc || !p->document_open) return 0;
    int result = 1;
    if (p->page_open && EndPage(dc) <= 0) {
        reportJobFailure("EndPage", dc);
        result = 0;
    }
    p->page_open = false;
    if (result && EndDoc(dc) <= 0) {
        reportJobFailure("EndDoc", dc);
        result = 0;
    }
    // On failure the flag is kept, because abortJob calls AbortDoc only for a document still
    // marked open.
    p->document_open = result == 1 ? false : p->document_open;
    if (!result) abortJob(p);
    freeDocumentName(p);
    return result;
}

// Ends the current page and starts another in the same document. After a failure the whole job is
// aborted, so further calls, and endDrawing too, return 0 until startDrawing is called again.
int nextPage(void *instance)
{
    PrinterInstance *p = of(instance);
    HDC dc = p->print.hDC;
    if (!dc || !p->document_open) return 0;
    if (p->page_open && EndPage(dc) <= 0) {
        reportJobFailure("EndPage", dc);
        abortJob(p);
        return 0;
    }
    p->page_open = false;
    if (StartPage(dc) <= 0) {
        reportJobFailure("StartPage", dc);
        abortJob(p);
        return 0;
    }
    p->page_open = true;
    return 1;
}

// Copies the source area into a bitmap compatible with the printer and draws it from there. A
// device that cannot stretch gets the picture at its source size, and dwidth and dheight are then
// not used.
int copyImage(void *instance, HDC source, int sx, int sy, int swidth, int sheight, int dx, int dy, int dwidth,
              int dheight)
{
    HDC dc = dcOf(instance);
    if (!dc) return 0;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return 0;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, swidth, sheight);
    if (!bitmap) {
        DeleteDC(memory);
        return 0;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, swidth, sheight, source, sx, sy, SRCCOPY);
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT)
        StretchBlt(dc, dx, dy, dwidth, dheight, memory, 0, 0, swidth, sheight, SRCCOPY);
    else
        BitBlt(dc, dx, dy, swidth, sheight, memory, 0, 0, SRCCOPY);
    // The bitmap has to be out of the memory context before it is deleted, since one that is still
    // selected cannot be.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return 1;
}

// Filling and outlining share one window-layer function for each kind of shape and differ only in
// the argument after the graphics: 1 fills, 0 draws the outline. Coordinates are drawing units,
// which the mapping set by startDrawing turns into dots.
int fillRectangle(void *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    return axDrawRectangleWin(dcOf(instance), graphicsOr(graphics), 1, g_null_pen, g_null_brush, x, y, width,
                              height);
}

int drawRectangle(void *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    return axDrawRectangleWin(dcOf(instance), graphicsOr(graphics), 0, g_null_pen, g_null_brush, x, y, width,
                              height);
}

int fillArc(void *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    return axDrawArcWin(dcOf(instance), graphicsOr(graphics), 1, g_null_pen, g_null_brush, x, y, width,
                        height, start, arc);
}

int drawArc(void *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    return axDrawArcWin(dcOf(instance), graphicsOr(graphics), 0, g_null_pen, g_null_brush, x, y, width,
                        height, start, arc);
}

int drawLine(void *instance, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    return axDrawLineWin(dcOf(instance), graphicsOr(graphics), x1, y1, x2, y2);
}

int drawPoint(void *instance, AxGraphics *graphics, int x, int y)
{
    return axDrawPointWin(dcOf(instance), graphicsOr(graphics), x, y);
}

int drawString(void *instance, AxGraphics *graphics, int x, int y, const char *text)
{
    return axDrawStringWin(dcOf(instance), graphicsOr(graphics), x, y, text);
}

// Measured on the printer context itself, so the extents fit the text as drawString will place it
// there.
int getStringExtent(void *instance, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                    int *height, int *advance)
{
    return axGetStringExtentDCWin(dcOf(instance), graphicsOr(graphics), text, x, y, width, height, advance);
}

int fillPolygon(void *instance, AxGraphics *graphics, void *polygon)
{
    return axDrawPolygonWin(dcOf(instance), graphicsOr(graphics), 1, g_null_pen, g_null_brush,
                            static_cast<AxPolygon *>(polygon));
}

int drawPolygon(void *instance, AxGraphics *graphics, void *polygon)
{
    return axDrawPolygonWin(dcOf(instance), graphicsOr(graphics), 0, g_null_pen, g_null_brush,
                            static_cast<AxPolygon *>(polygon));
}

// The table through which the host reaches all the functions above. The file slots are empty
// because this target is chosen in a dialog and not by a file name.
AxDrawingPluginRec g_printer_rec = {
    .header =
        {
            .host_data = nullptr,
            .reserved = nullptr,
            .type = AX_DRAWING_PLUGIN_TYPE,
            .id = "Printer",
            .version = 1,
            .priority = 2,
            .flags = AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE,
            .init = pluginInit,
            .free = pluginFree,
            .description = "Printer",
            .information = "Printer Plugin for Windows  Version 0.1\n"
                           "Prints through the system's print dialog: a CUPS printer or a PDF file.",
            .init_instance = initInstance,
            .free_instance = freeInstance,
            .get_options = nullptr,
            .set_options = nullptr,
        },
    .drawing_type = AX_DRAWING_TYPE_PRINTER,
    .reserved0 = 0,
    .reserved1 = {},
    .set_parent = nullptr,
    .create_component = createComponent,
    .destroy_component = destroyComponent,
    .reserved2 = {},
    .open_setup_dialog = openSetupDialog,
    .set_paper = setPaper,
    .get_paper = getPaper,
    .set_page_range = setPageRange,
    .get_page_range = getPageRange,
    .reserved3 = nullptr,
    .file_type_list = nullptr,
    .file_description_list = nullptr,
    .file_filter_list = nullptr,
    .set_file_type_index = nullptr,
    .reserved4 = nullptr,
    .open_target_file = nullptr,
    .open_target_dialog = openTargetDialog,
    .close_target = closeTarget,
    .is_target_opened = isTargetOpened,
    .get_drawing_caps = getDrawingCaps,
    .get_graphics_mode_caps = getGraphicsModeCaps,
    .set_size = nullptr,
    .get_client_size = getClientSize,
    .get_printable_size = getPrintableSize,
    .set_scale = setScale,
    .start_drawing = startDrawing,
    .end_drawing = endDrawing,
    .next_page = nextPage,
    .refresh = nullptr,
    .copy_image = copyImage,
    .fill_rectangle = fillRectangle,
    .draw_rectangle = drawRectangle,
    .fill_arc = fillArc,
    .draw_arc = drawArc,
    .draw_line = drawLine,
    .draw_point = drawPoint,
    .draw_string = drawString,
    .get_string_extent = getStringExtent,
    .polygon_instances = nullptr,
    .init_polygon_instance = nullptr,
    .free_polygon_instance = nullptr,
    .polygon_event = nullptr,
    .fill_polygon = fillPolygon,
    .draw_polygon = drawPolygon,
};

} // namespace

// Hands out the one static record, which the caller must not free.
AxDrawingPluginRec *axGetPrinterDrawingPluginRec(void) { return &g_printer_rec; }
