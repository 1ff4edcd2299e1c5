// The built-in drawing plug-in "Postscript": drawings into PostScript or
// EPS files through the PostScript writer. The front end chooses the file
// with the save dialog and the paper with the toolkit's page setup; each
// drawing call first brings the writer's line, colour and font state up to
// date with the graphics object.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/debug.h"
#include "base/memory.h"
#include "base/paper.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/plugins/drawing_plugin_recs.h"
#include "toolkit/plugins/drawing_plugin_skeleton.h"
#include "toolkit/plugins/ps_writer.h"

namespace {

// Adapts the toolkit's drawing slots to one AxPSWriter per instance. Paper and file type are
// gathered in PSInstance first, because openTargetFile hands size and options to a new writer;
// startDrawing then passes the language and origin and writes the header, and closeTarget finishes
// the file. Painting goes through drawable, which refuses work without a writer and sends on only
// the graphics parameters that differ from the copies in PSInstance. Those copies must match the
// writer's state, so they are reset with each file, and the colour with each page. A polygon
// remembers which file holds its procedure and is written again for a later one.
constexpr double kDefaultMargin = 20.0;
constexpr uint32_t kCaps = 0xfff5fe00u;
// Added to kCaps by getDrawingCaps unless the EPS option is set.
constexpr uint32_t kMultiPageCap = 0x10u;
constexpr int kTextSize = 192;

struct PSInstance;
// Declared ahead of the struct because the constructor calls it, while its body needs the complete
// type.
void startInstance(PSInstance *ps, const char *language);

// Holds the settings for the next file and a copy of what the open writer was last told. The
// writer is owned here: closeTarget hands it to axPSClose, and the destructor abandons one that is
// still open. Sizes and margins are in millimetres.
struct PSInstance {
    AxPSWriter *writer = nullptr;
    int options = 0;
    char language[kTextSize] = {};
    double paper_width = 0, paper_height = 0;
    double printable_width = 0, printable_height = 0;
    double left_margin = 0, bottom_margin = 0;
    int line_type = 0, line_width = 0;
    int32_t pixel = 0;
    char font_name[kTextSize] = {};
    int string_alignment = 0, string_rotation = 0;
    int page_start = 0, page_end = 0;
    unsigned serial = 0; // counts the files opened: polygon numbers belong to one

    explicit PSInstance(const char *language) { startInstance(this, language); }
    // An export given up half way leaves no file.
    ~PSInstance()
    {
        if (writer) axPSAbandon(writer);
    }
};

// The plug-in's side of one toolkit polygon. The source is only borrowed, so it has to stay alive
// as long as the polygon is painted. A number means something only together with its serial, as
// another file may use the same number for other points or for none.
struct PSPolygon {
    long number;
    int dx, dy;
    AxPolygon *source;
    unsigned serial; // the file whose procedure the number names
};

// What was last passed to the writer, as a new writer starts.
void forgetPassed(PSInstance *ps)
{
    // These values have to equal the state a fresh writer starts with. If one differed, a graphics
    // object asking for exactly that value would look unchanged and the writer would never be
    // told.
    ps->line_type = 0;
    ps->line_width = 1;
    ps->pixel = 0;
    axStrCopy(ps->font_name, kTextSize, "Helvetica");
    ps->string_alignment = 0;
    ps->string_rotation = 0;
}

void startInstance(PSInstance *ps, const char *language)
{
    ps->options = AX_PS_TOP_DOWN;
    axStrCopy(ps->language, kTextSize, language ? language : "C");
    axGetPaperSize(AX_PAPER_ISO_A | 4u, 0, &ps->paper_width, &ps->paper_height);
    ps->left_margin = ps->bottom_margin = kDefaultMargin;
    // One margin comes off each side: A4 is 210 by 297 mm, so the printable area starts as 170 by
    // 257 mm.
    ps->printable_width = ps->paper_width - 2 * kDefaultMargin;
    ps->printable_height = ps->paper_height - 2 * kDefaultMargin;
    forgetPassed(ps);
}

int createComponent(PSInstance *, HWND, void *, int) { return 1; }
int destroyComponent(PSInstance *) { return 1; }

// Looks the paper up before storing anything, so an unknown paper returns 0 and leaves the old
// settings whole. The size and the landscape option reach a writer only in openTargetFile, so a
// change made later does not resize a file already open.
int setPaper(PSInstance *ps, int paper, int orientation, double left, double right, double top, double bottom)
{
    double width = 0, height = 0;
    bool landscape = (orientation & 0x10) != 0;
    if (!axGetPaperSize(uint32_t(paper), landscape ? AX_PAPER_LANDSCAPE : 0, &width, &height)) return 0;
    ps->paper_width = width;
    ps->paper_height = height;
    ps->left_margin = left;
    ps->bottom_margin = bottom;
    ps->printable_width = width - left - right;
    ps->printable_height = height - top - bottom;
    if (landscape)
        ps->options |= AX_PS_LANDSCAPE;
    else
        ps->options &= ~AX_PS_LANDSCAPE;
    return 1;
}

// Works out the right and top margins from what is stored, since only left and bottom are kept:
// with the A4 defaults, right is 210 - 20 - 170 = 20. The margins are filled in even when the size
// matches no known paper and the result is 0. Null pointers are skipped.
int getPaper(PSInstance *ps, int *paper, int *orientation, double *left, double *right, double *top,
             double *bottom)
{
    if (left) *left = ps->left_margin;
    if (right) *right = ps->paper_width - ps->left_margin - ps->printable_width;
    if (top) *top = ps->paper_height - ps->bottom_margin - ps->printable_height;
    if (bottom) *bottom = ps->bottom_margin;
    uint32_t id = 0;
    int turn = 0;
    if (!axMatchPaperSize(ps->paper_width, ps->paper_height, &id, &turn)) return 0;
    if (paper) *paper = int(id);
    if (orientation) *orientation = turn;
    return 1;
}

int getPageRange(PSInstance *ps, int *start, int *end)
{
    if (start) *start = ps->page_start;
    if (end) *end = ps->page_end;
    return 1;
}

// Index 1 is the EPS entry of kFileTypes, so the two must keep the same order; other indexes mean
// plain PostScript. Call it before openTargetFile, which passes the options to the writer.
int setFileTypeIndex(PSInstance *ps, int index)
{
    if (index == 1)
        ps->options |= AX_PS_EPS;
    else
        ps->options &= ~AX_PS_EPS;
    return 1;
}

int openTargetFile(PSInstance *ps, const char *file_name)
{
    if (!file_name) return 0;
    axDebug(80, "openTargetFile", "filename = %s, options = %lx, size = (%f, %f)\n", file_name,
            static_cast<unsigned long>(ps->options), ps->printable_width, ps->printable_height);
    // A second file replaces the first, which is finished first.
    if (ps->writer) axPSClose(ps->writer);
    // The new writer knows nothing of the old one's line, colour and font, so the copies go back
    // to the defaults. The serial moves on as well, which makes the polygon numbers of the
    // previous file stale.
    forgetPassed(ps);
    ps->serial++;
    ps->writer = axPSOpen(file_name, ps->options, ps->printable_width, ps->printable_height);
    return ps->writer ? 1 : 0;
}

// Closing when nothing is open counts as success. axPSClose deletes the writer whatever its
// result, so the pointer must be cleared even after a failed write.
int closeTarget(PSInstance *ps)
{
    int result = 1;
    if (ps->writer) {
        // A failed write reaches the caller: the file is not there.
        result = axPSClose(ps->writer);
        forgetPassed(ps);
    }
    ps->writer = nullptr;
    return result;
}

int isTargetOpened(PSInstance *ps) { return ps->writer ? 1 : 0; }

uint32_t getDrawingCaps(PSInstance *ps) { return (ps->options & AX_PS_EPS) ? kCaps : kCaps | kMultiPageCap; }

uint32_t getGraphicsModeCaps(PSInstance *) { return 0; }

int getClientSize(PSInstance *ps, int *width, int *height)
{
    return ps->writer ? axPSGetClientSize(ps->writer, width, height) : 0;
}

int getPrintableSize(PSInstance *ps, double *width, double *height)
{
    if (!ps->writer) return 0;
    // The writer keeps its size in points before halving, so the factor is applied here: 481.89
    // points give 170 mm, or 85 mm on a half size page.
    double k = ps->writer->half ? 0.5 : 1.0;
    if (width) *width = axPointToMM(ps->writer->width * k);
    if (height) *height = axPointToMM(ps->writer->height * k);
    return 1;
}

int setScale(PSInstance *ps, double x, double y)
{
    // The scale is written into the page setup when a page begins, so it is refused once there is
    // a page. Zero and negative factors are refused too, as sizes are divided by the scale.
    if (!ps->writer || ps->writer->page_count > 0 || x <= 0 || y <= 0) return 0;
    ps->writer->scale_x = x;
    ps->writer->scale_y = y;
    return 1;
}

int startDrawing(PSInstance *ps, const char *)
{
    if (!ps->writer) return 0;
    axPSSetLanguage(ps->writer, ps->language);
    // The origin has to be set before the document begins: the header's box is computed from it,
    // and the writer refuses a new one afterwards.
    axPSSetOrigin(ps->writer, ps->left_margin, ps->bottom_margin);
    // A page begins with "0 setgray", so the copy must say black.
    ps->pixel = 0;
    return axPSBeginDocument(ps->writer);
}

int endDrawing(PSInstance *ps) { return axPSEndDocument(ps->writer); }

int nextPage(PSInstance *ps)
{
    // The new page is black again whatever the last one used. If the copy still held red, a red
    // drawing on this page would look unchanged and come out black. Font and line values need no
    // reset here, as the writer keeps them itself.
    ps->pixel = 0;
    return axPSNextPage(ps->writer);
}

// Brings the writer's state up to date with the graphics object, passing
// only what changed since it was last passed.
void updateGraphicParams(PSInstance *ps, AxGraphics *graphics)
{
    int32_t line_type = 0, line_width = 0, pixel = 0, alignment = 0, rotation = 0;
    char *font_name = nullptr;
    axGetGraphicsParams(graphics, "eLineType", &line_type, "iLineWidth", &line_width, "lForegroundPixel",
                        &pixel, "eStringAlignment", &alignment, "iStringRotation", &rotation, "SFontName",
                        &font_name, nullptr);
    axDebug(80, "updateGraphicParams",
            "line_type = %d, line_width = %d, fg_pixel = %lx, string_alignment = %d, string_rotation = %d\n",
            line_type, line_width, static_cast<unsigned long>(uint32_t(pixel)), alignment, rotation);
    AxPSWriter *writer = ps->writer;
    if (line_width != ps->line_width) {
        axPSSetLineWidth(writer, line_width);
        ps->line_width = line_width;
    }
    if (line_type != ps->line_type) {
        axPSSetLineType(writer, line_type);
        ps->line_type = line_type;
    }
    if (pixel != ps->pixel) {
        // The lowest byte is red, then green, then blue, each brought to the range 0 to 1:
        // 0xff8000 gives red 0, green 128 / 255 = 0.502 and blue 1.
        axPSSetRGBColor(writer, (pixel & 0xff) / 255.0, ((pixel >> 8) & 0xff) / 255.0,
                        ((pixel >> 16) & 0xff) / 255.0);
        ps->pixel = pixel;
    }
    // A null or empty name keeps the font already in use.
    if (font_name && *font_name && std::strcmp(font_name, ps->font_name) != 0) {
        axDebug(80, "updateGraphicParams", "font_name = %s, current_font = %s\n", font_name, ps->font_name);
        axPSSetFontName(writer, font_name);
        axStrCopy(ps->font_name, kTextSize, font_name);
    }
    if (alignment != ps->string_alignment) {
        axPSSetStringAlignment(writer, alignment);
        ps->string_alignment = alignment;
    }
    if (rotation != ps->string_rotation) {
        axPSSetStringRotation(writer, rotation);
        ps->string_rotation = rotation;
    }
}

// Drawing slots: nothing without an open writer.
PSInstance *drawable(PSInstance *ps, AxGraphics *graphics)
{
    if (!ps->writer) return nullptr;
    updateGraphicParams(ps, graphics);
    return ps;
}

int fillRectangle(PSInstance *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSFillRectangle(ps->writer, x, y, width, height) : 0;
}

int drawRectangle(PSInstance *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSDrawRectangle(ps->writer, x, y, width, height) : 0;
}

int fillArc(PSInstance *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSFillArc(ps->writer, x, y, width, height, start, arc) : 0;
}

int drawArc(PSInstance *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSDrawArc(ps->writer, x, y, width, height, start, arc) : 0;
}

int drawLine(PSInstance *instance, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSDrawLine(ps->writer, x1, y1, x2, y2) : 0;
}

int drawPoint(PSInstance *instance, AxGraphics *graphics, int x, int y)
{
    PSInstance *ps = drawable(instance, graphics);
    // A point is a filled square of one drawing unit.
    return ps ? axPSFillRectangle(ps->writer, x, y, 1, 1) : 0;
}

int drawString(PSInstance *instance, AxGraphics *graphics, int x, int y, const char *text)
{
    PSInstance *ps = drawable(instance, graphics);
    return ps ? axPSDrawString(ps->writer, x, y, text) : 0;
}

void *initPolygonInstance(AxPolygon *source)
{
    // The braces zero the fields. Serial 0 belongs to no file, because openTargetFile counts up
    // before it opens the first one, so a polygon that never got its end point is defined from its
    // source when painted.
    auto *polygon = new (std::nothrow) PSPolygon{};
    if (polygon) polygon->source = source;
    axDebug(80, "initPolygonInstance", "done\n");
    return polygon;
}

int freePolygonInstance(void *polygon_instance)
{
    delete static_cast<PSPolygon *>(polygon_instance);
    return 1;
}

// Passes a polygon to the writer while the toolkit builds it. The end point yields the number that
// later painting refers to, with 0 meaning failure. A move only stores the offset, so the points
// are not written again. Unknown events return 0.
int polygonEvent(PSInstance *ps, void *polygon_instance, int event, int x, int y)
{
    auto *polygon = static_cast<PSPolygon *>(polygon_instance);
    if (!polygon) return 0;
    axDebug(80, "polygonEvent", "event_type = %d, x = %d, y = %d\n", event, x, y);
    int flag = 0;
    switch (event) {
    case AX_POLYGON_EVENT_START: flag = axPSBeginPolygon(ps->writer, x, y) ? 1 : 0; break;
    case AX_POLYGON_EVENT_POINT: flag = axPSPolygonLineTo(ps->writer, x, y); break;
    case AX_POLYGON_EVENT_END_POINT:
        polygon->number = axPSEndPolygon(ps->writer);
        polygon->serial = ps->serial;
        axDebug(80, "polygonEvent", "END_POINT: polygon_id = %ld\n", polygon->number);
        flag = polygon->number != 0 ? 1 : 0;
        break;
    case AX_POLYGON_EVENT_MOVE:
        polygon->dx = x;
        polygon->dy = y;
        axDebug(80, "polygonEvent", "MOVE: dx = %d, dy = %d\n", x, y);
        flag = 1;
        break;
    default: break;
    }
    axDebug(80, "polygonEvent", "done: flag = %d\n", flag);
    return flag;
}

// A polygon's instance outlives the file it was first written to: in a
// later file its procedure is written again from the polygon's points.
void definePolygonAgain(PSInstance *ps, PSPolygon *polygon)
{
    AxPolygon *source = polygon->source;
    int count = axGetPolygonNumPoint(source);
    // Cleared first, so a polygon without points ends with number 0 instead of one from an older
    // file.
    polygon->number = 0;
    for (int i = 0; i < count; i++) {
        int x = 0, y = 0;
        axGetPolygonPoint(source, i, &x, &y, 1);
        if (i == 0)
            axPSBeginPolygon(ps->writer, x, y);
        else
            axPSPolygonLineTo(ps->writer, x, y);
    }
    if (count > 0) polygon->number = axPSEndPolygon(ps->writer);
    // Set even when the definition failed, so it is tried once per file and not at each painting.
    polygon->serial = ps->serial;
}

// Shared by filling and outlining. Within one file the stored number is reused and the offset
// alone changes. When the serials differ, say a polygon from file 1 painted in file 2, the
// procedure must be written before it is painted, or the number would name nothing or another
// shape.
int paintPolygon(PSInstance *instance, AxGraphics *graphics, void *polygon_instance, bool fill)
{
    auto *polygon = static_cast<PSPolygon *>(polygon_instance);
    if (!polygon) return 0;
    // The offset is read from the polygon itself: a polygon moved back to
    // where it started sends no move of (0, 0).
    if (polygon->source) {
        polygon->dx = polygon->source->move_dx;
        polygon->dy = polygon->source->move_dy;
    }
    axDebug(80, "paintPolygon", "dx = %d, dy = %d\n", polygon->dx, polygon->dy);
    PSInstance *ps = drawable(instance, graphics);
    if (!ps) return 0;
    if (polygon->serial != ps->serial && polygon->source) definePolygonAgain(ps, polygon);
    return fill ? axPSFillPolygon(ps->writer, polygon->number, polygon->dx, polygon->dy)
                : axPSStrokePolygon(ps->writer, polygon->number, polygon->dx, polygon->dy);
}

int fillPolygon(PSInstance *instance, AxGraphics *graphics, void *polygon_instance)
{
    return paintPolygon(instance, graphics, polygon_instance, true);
}

int drawPolygon(PSInstance *instance, AxGraphics *graphics, void *polygon_instance)
{
    return paintPolygon(instance, graphics, polygon_instance, false);
}

// The three lists run in parallel and each ends with a null pointer; an entry added to one needs
// its partner in the others at the same index.
const char *kFileTypes[] = {"PS", "EPS", nullptr};
const char *kFileDescriptions[] = {"Postscript", "Encapsuled Postscript", nullptr};
const char *kFileFilters[] = {"*.ps", "*.eps", nullptr};

// constinit has the record built at compile time, so it is ready even for code that runs during
// static initialisation.
constinit AxDrawingPluginRec g_rec = drawingPluginRecord<PSInstance>({
    .plugin = {.id = "Postscript",
               .priority = 2,
               .flags = AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE,
               .description = "PostScript File",
               .information = "PostScript Drawing Plugin Version 0.1\n"
                              "Writes drawings into PostScript and Encapsulated PostScript files."},
    .file_types = kFileTypes,
    .file_descs = kFileDescriptions,
    .file_filters = kFileFilters,
    .init_polygon_instance = initPolygonInstance,
    .free_polygon_instance = freePolygonInstance,
});

} // namespace

// The record is static: callers share it and must not free it.
AxDrawingPluginRec *axGetPSDrawingPluginRec(void) { return &g_rec; }
