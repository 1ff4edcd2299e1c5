// Printer device contexts and their jobs. A page is drawn by our own GDI
// into a page surface at the printer's resolution, so every pixel rule of
// the screen (XOR included) holds on paper too; EndPage turns the surface
// into one PDF page of the paper's physical size, and EndDoc hands the
// finished PDF to the sink: a file replaced safely, or a CUPS job.
//
// Resolution: 300 dots per inch unless the device mode asks otherwise. It
// is what office laser printers print at and keeps text and thin lines
// crisp; one A4 page surface then takes 2480 x 3508 x 4 bytes (35 MB),
// and only the page being drawn is held: each finished page goes into the
// PDF stream, compressed, before the next one starts.

#include "native/print/print.h"

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cups/cups.h>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/replace_file.h"
#include "native/gdi/caps.h"
#include "native/gdi/dc.h"
#include "native/gdi/draw.h"
#include "native/gdi/surface.h"
#include "native/print/print_internal.h"

namespace {

constexpr int kDefaultDpi = 300;
// takeMode lowers a resolution above the maximum to 1200 and treats one below the minimum as not
// given.
constexpr int kMinDpi = 36;
constexpr int kMaxDpi = 1200;
constexpr double kA4Width = 210.0;
constexpr double kA4Height = 297.0;

int g_default_dpi = kDefaultDpi; // GUI thread
int g_next_job = 1;              // GUI thread

// StartDocA moves from idle to document, StartPage to page and EndPage back to document;
// discardJob returns to idle from either.
enum JobState { JOB_IDLE, JOB_DOCUMENT, JOB_PAGE };

// The state behind one printer DC. An open document has one sink: file when output is set, else
// spool. error_code and error_text describe the latest failure, while the failure_ fields keep a
// page's failure until EndDoc reports it.
struct PrinterDevice {
    std::string device; // CUPS destination; empty for a file printer
    std::string port;   // the output file of a file printer
    int dpi_x;
    int dpi_y;
    double paper_width; // millimetres, as oriented
    double paper_height;
    int copies;
    bool collate;
    bool color;
    JobState state;
    int job_id;
    bool failed;      // a page of the open document could not be made
    int failure_code; // why, for EndDoc to report
    std::string failure_text;
    std::string title;
    std::string output; // the file the open document goes to; empty for CUPS
    cairo_surface_t *pdf;
    NativeSurface *page;
    AxReplaceFile file;
    FILE *spool; // the CUPS job's PDF until it is submitted
    // While this is not 0, writePdf refuses all further data.
    int stream_error;
    int error_code;
    std::string error_text;
};

PrinterDevice *printerOf(HDC handle);

// Rounds to whole dots: A4 at 300 dpi is 210 * 300 / 25.4 = 2480.3 wide, so 2480, and 3507.9 high,
// so 3508.
int dots(double millimetres, int dpi) { return static_cast<int>(std::lround(millimetres * dpi / 25.4)); }

int pageWidthDots(const PrinterDevice *p) { return dots(p->paper_width, p->dpi_x); }
int pageHeightDots(const PrinterDevice *p) { return dots(p->paper_height, p->dpi_y); }
// PDF lengths are in points, 72 to the inch: 210 mm are about 595.28.
double points(double millimetres) { return millimetres * 72.0 / 25.4; }

int printerCaps(GdiDc *dc, int index)
{
    const auto *p = static_cast<const PrinterDevice *>(dc->device);
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return static_cast<int>(std::lround(p->paper_width));
    case VERTSIZE: return static_cast<int>(std::lround(p->paper_height));
    // A PDF page has no unprintable edge: the printable area is the paper.
    case HORZRES:
    case PHYSICALWIDTH: return pageWidthDots(p);
    case VERTRES:
    case PHYSICALHEIGHT: return pageHeightDots(p);
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case LOGPIXELSX: return p->dpi_x;
    case LOGPIXELSY: return p->dpi_y;
    case BITSPIXEL: return p->color ? 24 : 1;
    // The aspect values give the relative size of one dot, which shrinks as the resolution grows,
    // hence the swap: at 600 x 300 dpi a dot is 300 wide to 600 high.
    case ASPECTX: return p->dpi_y;
    case ASPECTY: return p->dpi_x;
    case ASPECTXY: return static_cast<int>(std::lround(std::hypot(static_cast<double>(p->dpi_x), p->dpi_y)));
    // Our GDI draws on the page as on the screen: the drawing capabilities
    // are the screen's.
    default: return gdiRasterSurfaceCaps(index);
    }
}

// Drawing goes to the open page; between pages there is nothing to draw on.
int printerTarget(GdiDc *dc, GdiTarget *target)
{
    auto *p = static_cast<PrinterDevice *>(dc->device);
    if (p->page == nullptr) return 0;
    target->surface = p->page;
    target->pixels = nativeSurfacePixels(p->page, &target->stride);
    target->width = nativeSurfaceWidth(p->page);
    target->height = nativeSurfaceHeight(p->page);
    target->origin_x = 0;
    target->origin_y = 0;
    target->bounds = {0, 0, target->width, target->height};
    target->clip_rects = nullptr;
    target->clip_count = 0;
    return 1;
}

void discardJob(PrinterDevice *p);

void destroyPrinter(GdiDc *dc)
{
    auto *p = static_cast<PrinterDevice *>(dc->device);
    if (p == nullptr) return;
    if (p->state != JOB_IDLE) axDebug(5, "DeleteDC", "printer deleted with a job open: aborted\n");
    // An open document is dropped, not finished: deleting the DC before EndDoc prints nothing.
    discardJob(p);
    delete p;
    dc->device = nullptr;
}

// The address of this table also marks a DC as a printer: printerOf compares it before it casts
// the device pointer.
const GdiDcKind kPrinterKind = {OBJ_DC, printerTarget, destroyPrinter, &gdiRasterDrawOps, printerCaps};

PrinterDevice *printerOf(HDC handle)
{
    GdiDc *dc = gdiDcFromHandle(handle);
    return dc != nullptr && dc->kind == &kPrinterKind ? static_cast<PrinterDevice *>(dc->device) : nullptr;
}

// StartDocA, StartPage, EndPage and EndDoc run this first, so that an error left from an earlier
// call is not taken for theirs.
void clearError(PrinterDevice *p)
{
    p->error_code = 0;
    p->error_text.clear();
}

// Returns SP_ERROR so that callers can record and return in one statement. An error of 0 means
// that no system code applies, and the text then stands without strerror's words.
int fail(PrinterDevice *p, int error, const std::string &text)
{
    p->error_code = error;
    p->error_text = error != 0 ? text + ": " + strerror(error) : text;
    axDebug(5, "print", "%s\n", p->error_text.c_str());
    return SP_ERROR;
}

// Cairo calls this with pieces of the PDF as it produces them. After one failure everything later
// is refused, since a PDF with a gap in it would be of no use.
cairo_status_t writePdf(void *closure, const unsigned char *data, unsigned int length)
{
    auto *p = static_cast<PrinterDevice *>(closure);
    if (p->stream_error != 0) return CAIRO_STATUS_WRITE_ERROR;
    bool written = p->spool != nullptr ? fwrite(data, 1, length, p->spool) == length
                                       : axWriteReplaceFile(&p->file, data, length) != 0;
    if (written) return CAIRO_STATUS_SUCCESS;
    p->stream_error = p->spool != nullptr ? errno : p->file.error;
    // 0 stands for no error here, so a failed write that left no code is recorded as EIO.
    if (p->stream_error == 0) p->stream_error = EIO;
    return CAIRO_STATUS_WRITE_ERROR;
}

// Destroying the surface also finishes it, which may call writePdf again, so the sink must still
// be there.
void closePdf(PrinterDevice *p)
{
    if (p->pdf == nullptr) return;
    cairo_surface_destroy(p->pdf);
    p->pdf = nullptr;
}

// Ends a job after success as well as failure. The PDF surface is closed before the file and the
// spool, because closing it may still call writePdf. error_text is not touched, so a reason
// recorded earlier stays readable.
void discardJob(PrinterDevice *p)
{
    // Nothing more may reach the sink while the surface winds down.
    if (p->stream_error == 0) p->stream_error = ECANCELED;
    nativeSurfaceDestroy(p->page);
    p->page = nullptr;
    closePdf(p);
    axAbandonReplaceFile(&p->file);
    if (p->spool != nullptr) fclose(p->spool);
    p->spool = nullptr;
    p->state = JOB_IDLE;
    p->failed = false;
}

// Colour printing is off: the page goes out in shades of grey.
void makeGrey(NativeSurface *page)
{
    int stride = 0;
    uint32_t *pixels = nativeSurfacePixels(page, &stride);
    int width = nativeSurfaceWidth(page), height = nativeSurfaceHeight(page);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The stride counts pixels, not bytes, as it indexes 32-bit values.
            uint32_t &pixel =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)];
            uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            // The weights add up to 1000 and the 500 rounds: pure red gives (255 * 299 + 500) /
            // 1000 = 76, and white stays 255.
            uint32_t grey = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            pixel = (grey << 16) | (grey << 8) | grey;
        }
    // The pixels were written without cairo, which must be told before it uses the image again.
    cairo_surface_mark_dirty(nativeSurfaceCairo(page));
}

// Places the page's pixels on the PDF page at the paper's physical size.
bool emitPage(PrinterDevice *p)
{
    if (!p->color) makeGrey(p->page);
    // Set for each page, and before anything is drawn on it, since ResetDCA may change the paper
    // between pages.
    cairo_pdf_surface_set_size(p->pdf, points(p->paper_width), points(p->paper_height));
    cairo_t *cr = cairo_create(p->pdf);
    cairo_surface_t *image = nativeSurfaceCairo(p->page);
    // The dots cover the paper exactly (its size is rarely whole dots).
    cairo_scale(cr, points(p->paper_width) / cairo_image_surface_get_width(image),
                points(p->paper_height) / cairo_image_surface_get_height(image));
    cairo_surface_flush(image);
    cairo_set_source_surface(cr, image, 0, 0);
    // Dots stay dots: a viewer must not blur the page's pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // A failure may show in the drawing context, in the surface or in our own stream_error, so
    // each is checked.
    return status == CAIRO_STATUS_SUCCESS && cairo_surface_status(p->pdf) == CAIRO_STATUS_SUCCESS &&
           p->stream_error == 0;
}

// Reads the status of the open surface, so it has to be called before closePdf drops it.
std::string cairoReason(const PrinterDevice *p)
{
    return p->pdf != nullptr ? cairo_status_to_string(cairo_surface_status(p->pdf)) : "no document";
}

// Picks the sink by precedence: a file named in the DOCINFOA, even for a CUPS printer, then the
// file printer's port, and a spool for a CUPS printer without a file. Returns 1, or SP_ERROR with
// the reason recorded.
int openSink(PrinterDevice *p, const DOCINFOA *info)
{
    p->output = info->lpszOutput != nullptr && info->lpszOutput[0] != '\0' ? info->lpszOutput
                : p->device.empty()                                        ? p->port
                                                                           : "";
    if (!p->output.empty()) {
        if (!axBeginReplaceFile(&p->file, p->output.c_str(), 0666))
            return fail(p, p->file.error, "Cannot write the file \"" + p->output + "\"");
        return 1;
    }
    if (p->device.empty()) return fail(p, 0, "No file was given to print to");
    // A tmpfile is removed when it is closed, so discardJob leaves nothing behind.
    p->spool = tmpfile();
    if (p->spool == nullptr) return fail(p, errno, "Cannot make a spool file for the printer");
    return 1;
}

std::string cupsReason() { return cupsLastErrorString() != nullptr ? cupsLastErrorString() : "unknown"; }

// Sends the spooled PDF to the CUPS destination as one job.
int submitToCups(PrinterDevice *p)
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, p->device.c_str(), nullptr);
    if (dest == nullptr)
        return fail(p, 0, "The printer \"" + p->device + "\" is not available (" + cupsReason() + ")");
    cups_dinfo_t *dinfo = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    cups_option_t *options = nullptr;
    // Copies, collation and monochrome travel as job options; the spooled PDF holds each page
    // once.
    int count = cupsAddOption(CUPS_COPIES, std::to_string(p->copies).c_str(), 0, &options);
    if (p->copies > 1) count = cupsAddOption("collate", p->collate ? "true" : "false", count, &options);
    if (!p->color)
        count = cupsAddOption(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_MONOCHROME, count, &options);
    int job = 0;
    int result = 1;
    const char *title = p->title.c_str();
    // The successful statuses run up to IPP_STATUS_OK_CONFLICTING, so a job accepted with
    // substituted or conflicting options still counts as made.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, dinfo, &job, title, count, options) >
        IPP_STATUS_OK_CONFLICTING)
        result = fail(p, 0, "The printer \"" + p->device + "\" refused the job (" + cupsReason() + ")");
    else if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, dinfo, job, title, CUPS_FORMAT_PDF, 0, nullptr,
                                   1) != HTTP_STATUS_CONTINUE)
        result = fail(p, 0, "The printer \"" + p->device + "\" refused the document (" + cupsReason() + ")");
    if (result == 1) {
        std::vector<char> block(64 * 1024);
        rewind(p->spool);
        size_t got = 0;
        while (result == 1 && (got = fread(block.data(), 1, block.size(), p->spool)) > 0)
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, block.data(), got) != HTTP_STATUS_CONTINUE)
                result = fail(p, 0, "Sending the job to \"" + p->device + "\" failed (" + cupsReason() + ")");
        // fread returns 0 both at the end and on an error; ferror tells them apart.
        if (result == 1 && ferror(p->spool)) result = fail(p, EIO, "Cannot read the spool file");
        // The document is closed after a failed transfer too, and the job is then cancelled so
        // that a partial PDF is not printed. The first failure keeps its text, as result is tested
        // before a later one is recorded.
        ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, dinfo);
        if (result == 1 && finished > IPP_STATUS_OK_CONFLICTING)
            result =
                fail(p, 0, "The printer \"" + p->device + "\" did not accept the job (" + cupsReason() + ")");
        if (result != 1) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
    }
    cupsFreeOptions(count, options);
    cupsFreeDestInfo(dinfo);
    cupsFreeDests(1, dest);
    return result;
}

int finishDocument(PrinterDevice *p)
{
    // Finishing sends the rest of the PDF through writePdf, so success can be judged only
    // afterwards, and the sink must not be committed or submitted before.
    cairo_surface_finish(p->pdf);
    bool finished = cairo_surface_status(p->pdf) == CAIRO_STATUS_SUCCESS && p->stream_error == 0;
    if (!finished) {
        // The error and the text are taken before discardJob, which drops the surface and turns a
        // stream_error of 0 into ECANCELED.
        int error = p->stream_error != 0 ? p->stream_error : 0;
        std::string text = "The document could not be written (" + cairoReason(p) + ")";
        discardJob(p);
        return fail(p, error, text);
    }
    closePdf(p);
    int result = 1;
    if (!p->output.empty()) {
        if (!axCommitReplaceFile(&p->file))
            result = fail(p, p->file.error, "Cannot write the file \"" + p->output + "\"");
    } else {
        // Buffered data may fail to reach the disk only now, for instance when it is full; nothing
        // is then sent to CUPS.
        if (fflush(p->spool) != 0) result = fail(p, errno, "Cannot write the spool file");
        if (result == 1) result = submitToCups(p);
    }
    int job = p->job_id;
    // Needed after success too: it closes the spool and returns the DC to idle, ready for another
    // StartDocA.
    discardJob(p);
    return result == 1 ? job : SP_ERROR;
}

// A member counts only when its dmFields flag is set and its value is positive, so the negative
// DMRES_ quality codes give the fallback.
short field(const DEVMODEA *mode, DWORD flag, short value, short fallback)
{
    return mode != nullptr && (mode->dmFields & flag) != 0 && value > 0 ? value : fallback;
}

} // namespace

// Affects modes taken from now on; a printer DC keeps its resolution until ResetDCA. A value
// outside 36 to 1200 restores 300.
void nativeTestSetPrintResolution(int dpi)
{
    g_default_dpi = dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : kDefaultDpi;
}

int nativePrintDefaultResolution(void) { return g_default_dpi; }

namespace {

// Replaces all the settings, so a member the mode leaves out goes back to its default and not to
// the earlier value. A null mode gives upright A4 in colour, one copy, at the default resolution.
void takeMode(PrinterDevice *p, const DEVMODEA *mode)
{
    // A missing value becomes 0 and falls below kMinDpi: 2400 gives 1200, while 20 or DMRES_HIGH
    // gives the default. mode is tested here as well because the argument is read before field
    // runs.
    p->dpi_x = std::clamp<int>(field(mode, DM_PRINTQUALITY, mode ? mode->dmPrintQuality : 0, 0), 0, kMaxDpi);
    if (p->dpi_x < kMinDpi) p->dpi_x = g_default_dpi;
    p->dpi_y = std::clamp<int>(field(mode, DM_YRESOLUTION, mode ? mode->dmYResolution : 0, 0), 0, kMaxDpi);
    if (p->dpi_y < kMinDpi) p->dpi_y = p->dpi_x;
    double width = field(mode, DM_PAPERWIDTH, mode ? mode->dmPaperWidth : 0, 0) / 10.0;
    double height = field(mode, DM_PAPERLENGTH, mode ? mode->dmPaperLength : 0, 0) / 10.0;
    // dmPaperSize is not consulted: unless both lengths are given, in tenths of a millimetre, the
    // paper is A4.
    if (width <= 0 || height <= 0) {
        width = kA4Width;
        height = kA4Height;
    }
    // The lengths describe the upright sheet, so landscape swaps them: A4 becomes 297 x 210 mm.
    if (mode != nullptr && (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(width, height);
    p->paper_width = width;
    p->paper_height = height;
    p->copies = field(mode, DM_COPIES, mode ? mode->dmCopies : 0, 1);
    p->collate = mode != nullptr && (mode->dmFields & DM_COLLATE) && mode->dmCollate == DMCOLLATE_TRUE;
    p->color = !(mode != nullptr && (mode->dmFields & DM_COLOR) && mode->dmColor == DMCOLOR_MONOCHROME);
}

} // namespace

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA *mode)
{
    gdiAssertGuiThread();
    if (device == nullptr || device[0] == '\0') return nullptr;
    bool to_file = strcmp(device, NATIVE_PRINT_TO_FILE_NAME) == 0;
    // The braces zero the members, so state starts as JOB_IDLE and the pointers as null, which
    // discardJob relies on.
    auto *p = new PrinterDevice{};
    // From here on an empty device marks a file printer, and openSink does not turn to CUPS for
    // it.
    p->device = to_file ? "" : device;
    p->port = to_file && port != nullptr ? port : "";
    takeMode(p, mode);
    HDC dc = gdiCreateDeviceDC(&kPrinterKind, p);
    // Once the DC exists, destroyPrinter frees p; without one it has to be freed here.
    if (dc == nullptr) delete p;
    return dc;
}

HDC ResetDCA(HDC dc, const DEVMODEA *mode)
{
    PrinterDevice *p = printerOf(dc);
    // An open page already has a surface of the old size, so the mode cannot change under it.
    // Between two pages it can, and the next page takes the new paper.
    if (p == nullptr || p->state == JOB_PAGE) return nullptr;
    takeMode(p, mode);
    return dc;
}

int StartDocA(HDC dc, const DOCINFOA *info)
{
    PrinterDevice *p = printerOf(dc);
    if (p == nullptr) return SP_ERROR;
    clearError(p);
    if (info == nullptr) return fail(p, 0, "No document was described");
    if (p->state != JOB_IDLE) return fail(p, 0, "A document is already open on this printer");
    // discardJob left ECANCELED here after the previous job, and writePdf would refuse the new
    // document's data.
    p->stream_error = 0;
    p->failed = false;
    p->title = info->lpszDocName != nullptr ? info->lpszDocName : "";
    if (openSink(p, info) != 1) {
        discardJob(p);
        return SP_ERROR;
    }
    p->pdf =
        cairo_pdf_surface_create_for_stream(writePdf, p, points(p->paper_width), points(p->paper_height));
    if (cairo_surface_status(p->pdf) != CAIRO_STATUS_SUCCESS) {
        std::string text = "Cannot start the document (" + cairoReason(p) + ")";
        int error = p->stream_error;
        discardJob(p);
        return fail(p, error, text);
    }
    if (!p->title.empty()) cairo_pdf_surface_set_metadata(p->pdf, CAIRO_PDF_METADATA_TITLE, p->title.c_str());
    p->state = JOB_DOCUMENT;
    // This number is our own, not the CUPS job's; EndDoc returns it again on success.
    p->job_id = g_next_job++;
    if (g_next_job <= 0) g_next_job = 1;
    return p->job_id;
}

int StartPage(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    if (p == nullptr) return SP_ERROR;
    clearError(p);
    if (p->state != JOB_DOCUMENT) return fail(p, 0, "No document is open, or a page is already open");
    if (p->failed) return fail(p, 0, "An earlier page of the document failed");
    p->page = nativeSurfaceCreate(pageWidthDots(p), pageHeightDots(p));
    if (p->page == nullptr) {
        // A page that cannot be made spoils the document: later pages are refused and EndDoc
        // discards it, so nothing is printed with a page missing.
        p->failed = true;
        p->failure_code = ENOMEM;
        p->failure_text = "a page could not be made";
        return fail(p, ENOMEM,
                    "Cannot make a page of " + std::to_string(pageWidthDots(p)) + " x " +
                        std::to_string(pageHeightDots(p)) + " dots");
    }
    p->state = JOB_PAGE;
    return 1;
}

int EndPage(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    if (p == nullptr) return SP_ERROR;
    clearError(p);
    if (p->state != JOB_PAGE) return fail(p, 0, "No page is open");
    bool emitted = emitPage(p);
    // The page is released and the state goes back to document even when writing failed, so the
    // caller can still call EndDoc or AbortDoc.
    nativeSurfaceDestroy(p->page);
    p->page = nullptr;
    p->state = JOB_DOCUMENT;
    if (emitted) return 1;
    p->failed = true;
    fail(p, p->stream_error, "The page could not be written (" + cairoReason(p) + ")");
    // Copied because the next call clears error_text, while EndDoc still has to name the cause.
    p->failure_code = p->error_code;
    p->failure_text = p->error_text;
    return SP_ERROR;
}

int EndDoc(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    if (p == nullptr) return SP_ERROR;
    clearError(p);
    if (p->state == JOB_IDLE) return fail(p, 0, "No document is open");
    // A page still open is ended here for the caller; if that fails, the document is dropped and
    // EndPage's reason is reported.
    if (p->state == JOB_PAGE && EndPage(dc) <= 0) {
        std::string text = p->error_text;
        int error = p->error_code;
        discardJob(p);
        p->error_text = text;
        p->error_code = error;
        return SP_ERROR;
    }
    if (p->failed) {
        std::string text = "The document was not printed: " + p->failure_text;
        int error = p->failure_code;
        discardJob(p);
        p->error_code = error;
        p->error_text = text;
        return SP_ERROR;
    }
    return finishDocument(p);
}

int AbortDoc(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    // A clean-up after a failure: the failure's reason stays readable.
    if (p == nullptr || p->state == JOB_IDLE) return SP_ERROR;
    // The replacement file is abandoned or the spool closed unsent, so the unfinished document
    // goes nowhere.
    discardJob(p);
    return 1;
}

// The pointer refers to the DC's own string, so copy the text to keep it past the next job call or
// the DC's deletion.
const char *nativePrintErrorText(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    return p != nullptr ? p->error_text.c_str() : nullptr;
}

// 0 does not prove success: a failure without a system code, such as StartPage with no document
// open, records only a text.
int nativePrintErrorCode(HDC dc)
{
    PrinterDevice *p = printerOf(dc);
    return p != nullptr ? p->error_code : 0;
}
