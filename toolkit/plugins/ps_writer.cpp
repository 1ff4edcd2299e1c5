// The PostScript writer's file, header, prolog, pages and trailer.

#include "toolkit/plugins/ps_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/debug.h"
#include "base/file.h"
#include "base/memory.h"

namespace {

// Writes the frame of a PostScript document around the drawing operators: header, prolog, page
// setup, page end and trailer. A writer goes from axPSOpen through axPSBeginDocument, optional
// axPSNextPage calls and axPSEndDocument to axPSClose, which supplies whatever steps were left out
// and then commits the file. The flags begun and ended guard that order. All text passes through
// put, which keeps the first error, so a failure anywhere shows up in the later results and stops
// the commit. The ax_ps helpers turn drawing coordinates into the file's integer units and track
// the inked area for the EPS box.
constexpr double kPointsPerMM = 72.0 / 25.4;
// Characters kept for an EPS file's box, written again at the end.
constexpr int kBoxWidth = 40;

// Halves go up for either sign, 2.5 to 3 and -2.5 to -2, so a shape keeps its rounding when it
// crosses zero.
int roundInt(double v) { return static_cast<int>(std::floor(v + 0.5)); }

double pageFactor(const AxPSWriter *ps) { return ps->half ? 0.5 : 1.0; }

// A base name of "-" or "stdout" writes to the standard output.
bool isStandardOutput(const char *file_name)
{
    const char *slash = std::strrchr(file_name, '/');
    const char *base = slash ? slash + 1 : file_name;
    return std::strcmp(base, "-") == 0 || std::strcmp(base, "stdout") == 0;
}

// The page's scale factor with as many decimals as it needs: three when
// they hold it exactly (the usual 0.100), more when they would move the
// drawing.
void formatScale(char *buffer, int size, double value)
{
    // The tolerance is relative, so small factors keep their precision. For 0.0625 three decimals
    // are off by 0.0005 and four hold it exactly. If no length fits, the text with twelve decimals
    // stays in the buffer.
    for (int digits = 3; digits <= 12; digits++) {
        snprintf(buffer, size_t(size), "%.*f", digits, value);
        if (std::fabs(std::strtod(buffer, nullptr) - value) <= 1e-9 * std::fabs(value)) return;
    }
}

// The drawing area's corner as the page translation puts it.
double originX(const AxPSWriter *ps) { return std::floor(ps->origin_x + 0.5); }
double originY(const AxPSWriter *ps) { return std::floor(ps->origin_y + 0.5); }

void writeHeader(AxPSWriter *ps)
{
    using ax_ps::put;
    double k = pageFactor(ps);
    // Width and height are the drawing's own, but the box describes the unturned page, so
    // landscape swaps them.
    double w = ps->landscape ? ps->height : ps->width;
    double h = ps->landscape ? ps->width : ps->height;
    // With A4 defaults the origin is 56.69 points and the area 481.89 by 728.50, so the box reads
    // 57 57 539 785.
    int urx = roundInt(ps->origin_x + k * w);
    int ury = roundInt(ps->origin_y + k * h);
    // These strings are printf formats: each pair of percent signs comes out as one, so four give
    // the two that open a structure comment.
    put(ps, ps->eps ? "%%!PS-Adobe-2.0 EPSF-2.0\n" : "%%!PS-Adobe-2.0\n");
    put(ps, "%%%%Creator: %s\n", ps->creator);
    put(ps, "%%%%DocumentFonts: %s\n", ps->font_name);
    put(ps, "%%%%BoundingBox: ");
    // An EPS file's box is the drawing's, known at the end: room is kept
    // for it where the stream can go back.
    if (ps->eps && ps->replacing) ps->box_at = ftell(ps->stream);
    char box[kBoxWidth + 1];
    snprintf(box, sizeof box, "%.0f %.0f %d %d", originX(ps), originY(ps), urx, ury);
    // The box is padded with spaces to kBoxWidth so that writeDrawingBox can overwrite it without
    // moving the text behind it. Without a remembered position nothing is padded.
    put(ps, "%-*s\n", ps->box_at >= 0 ? kBoxWidth : 0, box);
    if (!ps->eps) put(ps, "%%%%Pages: (atend)\n");
    put(ps, "%%%%EndComments\n");
    if (ps->duplex || ps->copies > 1) {
        put(ps, "<< ");
        if (ps->duplex) put(ps, "/Duplex true /Tumble %s\n", ps->tumble ? "true" : "false");
        if (ps->copies > 1)
            put(ps, "    /NumCopies %d /Collate %s", ps->copies, ps->collate ? "true" : "false");
        put(ps, ">> setpagedevice\n");
    }
}

void writeProlog(AxPSWriter *ps)
{
    using ax_ps::put;
    put(ps, "/axpsdict 50 dict def\n");
    put(ps, "axpsdict begin\n");
    put(ps, "/Color %s def\n", ps->color ? "true" : "false");
    // With line width 1 and 10 units to a point this is 5, which the page scale of 0.1 turns into
    // half a point.
    put(ps, "/axpslinewidth %.3f def\n", ps->line_width * ps->unit * 0.5);
    // The three show procedures take the string from the stack. stroke empties the path and the
    // current point with it, so the point is saved and set again. Rshow then steps back by the
    // whole string width and Cshow by half: 30 or 15 for a string 30 wide.
    put(ps, "/Lshow { currentpoint stroke moveto\n    0 0 rmoveto show } def\n");
    put(ps, "/Rshow { currentpoint stroke moveto\n    dup stringwidth pop neg 0 rmoveto show } def\n");
    put(ps, "/Cshow { currentpoint stroke moveto\n    dup stringwidth pop -2 div 0 rmoveto show } def\n");
    // The pending path is stroked first, because stroke paints all of it with the width and dashes
    // in force at that moment. BL and GL do the same for double and half width.
    put(ps, "/NL { stroke axpslinewidth setlinewidth } def\n");
    put(ps, "/dashlen {%d mul} def\n", roundInt(ps->unit));
    put(ps, "/Lsolid { NL [] 0 setdash } def\n");
    put(ps, "/Ldash { NL [6 dashlen 3 dashlen] 0 setdash } def\n");
    put(ps, "/Ldot { NL [1 dashlen 3 dashlen] 0 setdash } def\n");
    put(ps, "/Ldashdot { NL [1 dashlen 3 dashlen 6 dashlen 3 dashlen] 0 setdash } def\n");
    put(ps, "/Ldashdotdot { NL [1 dashlen 3 dashlen 6 dashlen 3 dashlen 1 dashlen 3 dashlen] 0 setdash } "
            "def\n");
    put(ps, "/BL { stroke axpslinewidth 2 mul setlinewidth } def\n");
    put(ps, "/Lborder { BL [] 0 setdash } def\n");
    put(ps, "/GL { stroke axpslinewidth 2 div setlinewidth } def\n");
    put(ps, "/Lgrid { GL [1 dashlen 3 dashlen] 0 setdash } def\n");
    put(ps, "end\n");
    put(ps, "%%%%EndProlog\n");
}

// Opens a page and resets what the writer remembers of it. The axpsdict and gsave opened here are
// closed by endPage in reverse order, so the two must change together.
void beginPage(AxPSWriter *ps)
{
    using ax_ps::put;
    ps->page_count++;
    double k = pageFactor(ps);
    if (!ps->eps) put(ps, "%%%%Page: %d %d\n", ps->page_count, ps->page_count);
    put(ps, "axpsdict begin\n");
    put(ps, "gsave\n");
    // Comes before the scale, so the origin is in points. The text has no decimals, which is why
    // originX and originY round: the box and pagePoint then use the same corner.
    put(ps, "%.0f %.0f translate\n", originX(ps), originY(ps));
    // Turned a quarter, the drawing's y runs along the page's x: each axis
    // keeps its own factor.
    double sx = ps->scale_x * k / ps->unit, sy = ps->scale_y * k / ps->unit;
    char first[32], second[32];
    formatScale(first, sizeof first, ps->landscape ? sy : sx);
    formatScale(second, sizeof second, ps->landscape ? sx : sy);
    put(ps, "%s %s scale\n", first, second);
    if (ps->landscape) {
        put(ps, "90 rotate\n");
        // The drawing's height in its own units, whatever the scale.
        put(ps, "0 %d translate\n", -static_cast<int>(ps->height * ps->unit / ps->scale_y));
    }
    put(ps, "0 setgray\n");
    put(ps, "/%s findfont %d scalefont setfont\n", ps->font_name, ps->scaled_font_size);
    put(ps, "newpath\n");
    ps->style_applied = 0;
    ps->current_x = ps->current_y = -5000;
    ps->segment_count = 0;
    ps->path_open = 0;
    // Colour components run from 0 to 1, so -1 stands for no colour set on this page yet.
    ps->current_red = ps->current_green = ps->current_blue = -1.0;
    ps->page_dicts = 0;
    ps->page_polygons = 0;
}

void endPage(AxPSWriter *ps)
{
    using ax_ps::put;
    if (ps->path_open) put(ps, "stroke\n");
    // Dictionaries opened on top of axpsdict have to go first. grestore does not touch the
    // dictionary stack, so each needs its own end.
    for (; ps->page_dicts > 0; ps->page_dicts--) put(ps, "end\n");
    put(ps, "grestore\n");
    put(ps, "end\n");
    put(ps, "showpage\n");
    ps->segment_count = 0;
    ps->path_open = 0;
}

// A drawing point where the page's transformation puts it, in points.
void pagePoint(const AxPSWriter *ps, double x, double y, double *px, double *py)
{
    double k = pageFactor(ps);
    double sx = ps->scale_x * k / ps->unit, sy = ps->scale_y * k / ps->unit;
    // Repeats by hand what beginPage writes for landscape: after the quarter turn, x on the page
    // falls as y grows. The shift is cut to an integer exactly as in the translate line; a change
    // to one must be made in the other, or the EPS box no longer fits the drawing.
    if (ps->landscape) {
        double shift = static_cast<int>(ps->height * ps->unit / ps->scale_y);
        *px = originX(ps) + sy * (shift - y);
        *py = originY(ps) + sx * x;
    } else {
        *px = originX(ps) + sx * x;
        *py = originY(ps) + sy * y;
    }
}

void writeDrawingBox(AxPSWriter *ps)
{
    // Without reserved room, ink or a clean stream so far, the header keeps the box of the whole
    // printable area.
    if (ps->box_at < 0 || !ps->inked || ps->error) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pagePoint(ps, ps->ink_x0, ps->ink_y0, &x0, &y0);
    pagePoint(ps, ps->ink_x1, ps->ink_y1, &x1, &y1);
    char box[64];
    // The corners are sorted because landscape mirrors one axis, then rounded outwards so no ink
    // is cut: 56.3 to 100.2 becomes 56 to 101.
    int n = snprintf(box, sizeof box, "%.0f %.0f %.0f %.0f", std::floor(std::min(x0, x1)),
                     std::floor(std::min(y0, y1)), std::ceil(std::max(x0, x1)), std::ceil(std::max(y0, y1)));
    // A longer text would run over the lines after the box.
    if (n < 0 || n > kBoxWidth) return;
    long end = ftell(ps->stream);
    if (end < 0 || fseek(ps->stream, ps->box_at, SEEK_SET) != 0) return;
    ax_ps::put(ps, "%-*s", kBoxWidth, box);
    // The stream must be back at the end before the trailer is written. If it cannot return, the
    // error is recorded, which keeps axPSClose from committing the file.
    if (fseek(ps->stream, end, SEEK_SET) != 0 && !ps->error) ps->error = errno ? errno : EIO;
}

void writeTrailer(AxPSWriter *ps)
{
    endPage(ps);
    writeDrawingBox(ps);
    ax_ps::put(ps, "%%%%Trailer\n");
    if (!ps->eps) ax_ps::put(ps, "%%%%Pages: %d\n", ps->page_count);
    ps->ended = 1;
}

bool writable(const AxPSWriter *ps) { return ps && ps->stream; }

int status(const AxPSWriter *ps) { return ps->error ? 0 : 1; }

} // namespace

namespace ax_ps {

// Returns 0 on failure and keeps only the first error, the one closest to the cause. Callers here
// mostly ignore the result and ask status at the end.
int put(AxPSWriter *ps, const char *format, ...)
{
    if (!ps->stream) return 0;
    va_list list;
    va_start(list, format);
    int result = vfprintf(ps->stream, format, list);
    va_end(list);
    if (result < 0 || ferror(ps->stream)) {
        if (!ps->error) ps->error = errno ? errno : EIO;
        return 0;
    }
    if (ps->replacing && ps->file.error) {
        if (!ps->error) ps->error = ps->file.error;
        return 0;
    }
    return 1;
}

int pageOpen(const AxPSWriter *ps) { return ps && ps->stream && ps->begun && !ps->ended; }

int toX(const AxPSWriter *ps, double x) { return roundInt(x * ps->unit); }

int toY(const AxPSWriter *ps, double y)
{
    // PostScript's y grows upwards, so top down drawings are flipped within the scaled height: at
    // height 481.89, scale 1 and 10 units to a point, y = 10 becomes 471.89 and is written as
    // 4719.
    double v = ps->top_down ? ps->height / ps->scale_y - y : y;
    return roundInt(v * ps->unit);
}

int toSize(const AxPSWriter *ps, double v) { return roundInt(v * ps->unit); }

// A distance has no place on the page, so only its sign turns.
int toDY(const AxPSWriter *ps, double dy) { return roundInt((ps->top_down ? -dy : dy) * ps->unit); }

void strokeOpenPath(AxPSWriter *ps)
{
    if (ps->path_open) put(ps, "stroke\n");
}

void endPath(AxPSWriter *ps)
{
    ps->segment_count = 0;
    ps->path_open = 0;
}

void addInk(AxPSWriter *ps, double x, double y, double margin)
{
    // The first point only seeds the box; the lines below then widen it by the margin. A point at
    // (100, 200) with margin 20 gives 80 to 120 and 180 to 220.
    if (!ps->inked) {
        ps->ink_x0 = ps->ink_x1 = x;
        ps->ink_y0 = ps->ink_y1 = y;
        ps->inked = 1;
    }
    ps->ink_x0 = std::min(ps->ink_x0, x - margin);
    ps->ink_y0 = std::min(ps->ink_y0, y - margin);
    ps->ink_x1 = std::max(ps->ink_x1, x + margin);
    ps->ink_y1 = std::max(ps->ink_y1, y + margin);
}

// Border lines are twice the width; a miter may reach further still.
double strokeMargin(const AxPSWriter *ps) { return std::max(1.0, 2.0 * ps->line_width * ps->unit); }

} // namespace ax_ps

double axMMToPoint(double mm) { return mm * kPointsPerMM; }
double axPointToMM(double points) { return points / kPointsPerMM; }

// Returns a writer only when it has a stream; otherwise it is deleted and the result is null. The
// caller owns the writer and ends it with axPSClose or axPSAbandon. Nothing is written yet, so
// creator, origin and copies can still be set.
AxPSWriter *axPSOpen(const char *file_name, int options, double width_mm, double height_mm)
{
    if (!file_name || !*file_name) return nullptr;
    AxPSWriter *ps = new (std::nothrow) AxPSWriter;
    if (!ps) return nullptr;
    ps->path = file_name;
    if (isStandardOutput(file_name)) {
        ps->stream = axOpenFile(file_name, "w");
    } else if (axBeginReplaceFile(&ps->file, file_name, 0666)) {
        ps->stream = axReplaceFileStream(&ps->file);
        ps->replacing = 1;
        if (!ps->stream) axAbandonReplaceFile(&ps->file);
    } else {
        axWarning("Cannot open file %s: %s\n", file_name, std::strerror(ps->file.error));
    }
    if (!ps->stream) {
        delete ps;
        return nullptr;
    }
    ps->color = options & AX_PS_GRAY ? 0 : 1;
    ps->landscape = options & AX_PS_LANDSCAPE ? 1 : 0;
    ps->eps = options & AX_PS_EPS ? 1 : 0;
    ps->half = options & AX_PS_HALF ? 1 : 0;
    ps->top_down = options & AX_PS_TOP_DOWN ? 1 : 0;
    ps->duplex = options & AX_PS_DUPLEX ? 1 : 0;
    ps->tumble = ps->duplex && (options & AX_PS_TUMBLE) ? 1 : 0;
    ps->scaled_font_size = roundInt(ps->unit * ps->font_size);
    ps->width = axMMToPoint(width_mm);
    ps->height = axMMToPoint(height_mm);
    return ps;
}

int axPSSetCreator(AxPSWriter *ps, const char *creator)
{
    if (!writable(ps) || ps->begun || !creator) return 0;
    axStrCopy(ps->creator, AX_PS_TEXT_SIZE, creator);
    return 1;
}

int axPSSetLanguage(AxPSWriter *ps, const char *language)
{
    if (!writable(ps) || !language) return 0;
    axStrCopy(ps->language, AX_PS_TEXT_SIZE, language);
    return 1;
}

int axPSSetOrigin(AxPSWriter *ps, double x_mm, double y_mm)
{
    if (!writable(ps) || ps->begun) return 0;
    ps->origin_x = axMMToPoint(x_mm);
    ps->origin_y = axMMToPoint(y_mm);
    return 1;
}

int axPSSetCopies(AxPSWriter *ps, int copies, int collate)
{
    if (!writable(ps) || ps->begun) return 0;
    // Anything below 2 becomes 1, which makes writeHeader leave out the copies entry.
    ps->copies = copies < 2 ? 1 : copies;
    ps->collate = collate;
    return 1;
}

int axPSBeginDocument(AxPSWriter *ps)
{
    if (!writable(ps) || ps->ended || ps->begun) return 0;
    writeHeader(ps);
    writeProlog(ps);
    ps->begun = 1;
    beginPage(ps);
    return status(ps);
}

int axPSNextPage(AxPSWriter *ps)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    endPage(ps);
    beginPage(ps);
    return status(ps);
}

// Writes the trailer but leaves the stream open; the file is put in place only by axPSClose.
int axPSEndDocument(AxPSWriter *ps)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    writeTrailer(ps);
    return status(ps);
}

// Consumes the writer on every path, so the caller's pointer is dead afterwards, even when the
// result is 0. A replacement file is committed only if no write failed and is abandoned otherwise.
// Standard output is flushed and left open.
int axPSClose(AxPSWriter *ps)
{
    if (!writable(ps)) {
        delete ps;
        return 0;
    }
    // A document never begun still becomes a whole one (of one empty page).
    if (!ps->begun) axPSBeginDocument(ps);
    if (!ps->ended) writeTrailer(ps);
    int result = status(ps);
    if (ps->replacing) {
        if (!ps->error && !axCommitReplaceFile(&ps->file)) ps->error = ps->file.error ? ps->file.error : EIO;
        if (ps->error) {
            axAbandonReplaceFile(&ps->file);
            axWarning("Cannot write file %s: %s\n", ps->path.c_str(), std::strerror(ps->error));
            result = 0;
        }
    } else if (fflush(ps->stream) != 0 || ferror(ps->stream)) {
        axWarning("Cannot write file %s: %s\n", ps->path.c_str(), std::strerror(errno ? errno : EIO));
        result = 0;
    }
    delete ps;
    return result;
}

void axPSAbandon(AxPSWriter *ps)
{
    if (!ps) return;
    if (ps->replacing)
        axAbandonReplaceFile(&ps->file);
    else if (ps->stream)
        fflush(ps->stream);
    delete ps;
}

int axPSGetClientSize(AxPSWriter *ps, int *width, int *height)
{
    if (!writable(ps)) return 0;
    // The size is in drawing units: 481.89 points give 482, or 241 at scale 2. Half size does not
    // count here, as beginPage puts that factor into the page scale and drawing coordinates stay
    // the same.
    if (width) *width = roundInt(ps->width / ps->scale_x);
    if (height) *height = roundInt(ps->height / ps->scale_y);
    return 1;
}

int axPSGetOrigin(AxPSWriter *ps, double *x_mm, double *y_mm)
{
    if (!writable(ps)) return 0;
    if (x_mm) *x_mm = axPointToMM(ps->origin_x);
    if (y_mm) *y_mm = axPointToMM(ps->origin_y);
    return 1;
}
