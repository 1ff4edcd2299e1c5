#pragma once
// The PostScript writer: PostScript and Encapsulated PostScript files as
// plain text. A header and a prolog of small procedures, one block per page,
// then a trailer. Drawing coordinates become integer PostScript units (ten
// per drawing unit); connected lines are kept as one open path that is
// stroked only when something else must be drawn; line style, width, colour
// and font are written only when they change. Japanese text is shown with
// Japanese CID fonts.
//
// A named file is written to a new file beside it that replaces it only
// when the writer is closed after every write succeeded: a failed or
// abandoned export leaves any earlier file of that name as it was.

#include <cstdio>
#include <string>
#include <vector>

#include "base/replace_file.h"
#include "base/types.h"

// Option bits of axPSOpen.
#define AX_PS_GRAY 0x2
#define AX_PS_LANDSCAPE 0x4
#define AX_PS_EPS 0x8
#define AX_PS_HALF 0x10
#define AX_PS_TOP_DOWN 0x20
#define AX_PS_DUPLEX 0x100
#define AX_PS_TUMBLE 0x200

#define AX_PS_TEXT_SIZE 192

// One polygon procedure: its body, and the page it was last defined on
// (each page defines what it uses, so pages stand alone).
struct AxPSPolygonProc {
    std::string body;
    int defined_page = 0;
    int last_x = 0, last_y = 0;                     // the outline's pen, for relative steps
    int min_x = 0, min_y = 0, max_x = 0, max_y = 0; // the outline's extent
};

struct AxPSWriter {
    int color = 1;
    int landscape = 0, eps = 0, half = 0, top_down = 0, duplex = 0, tumble = 0;
    int copies = 1, collate = 1;
    double unit = 10.0;
    char creator[AX_PS_TEXT_SIZE] = "axPSFile";
    char language[AX_PS_TEXT_SIZE] = "C";
    char font_name[AX_PS_TEXT_SIZE] = "Helvetica";
    int font_size = 14;
    int scaled_font_size = 140;
    double origin_x = 56.693, origin_y = 56.693;
    double width = 0, height = 0;
    double scale_x = 1.0, scale_y = 1.0;
    int string_rotation = 0, string_alignment = 0;
    long polygon_count = 0;
    int polygon_open = 0;
    int page_count = 0;
    int segment_count = 0, path_open = 0;
    int ended = 0;
    int current_x = -5000, current_y = -5000;
    int line_width = 1, style_applied = 0, line_type = -1;
    double current_red = -1.0, current_green = -1.0, current_blue = -1.0;

    // The output: a replaced file, or the standard output.
    FILE *stream = nullptr;
    AxReplaceFile file;
    int replacing = 0;
    std::string path;
    int error = 0;                         // errno of the first failed write, 0 while all is well
    int begun = 0;                         // header and prolog written
    std::vector<AxPSPolygonProc> polygons; // by number - 1
    int page_dicts = 0;                    // polygon dictionaries opened on this page
    int page_polygons = 0;                 // polygons defined on this page
    // What has been drawn, in drawing units, for an EPS file's box.
    int inked = 0;
    double ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;
    long box_at = -1; // where the header's box is written again at the end
};

AxPSWriter *axPSOpen(const char *file_name, int options, double width_mm, double height_mm);
int axPSSetCreator(AxPSWriter *ps, const char *creator);
int axPSSetLanguage(AxPSWriter *ps, const char *language);
int axPSSetOrigin(AxPSWriter *ps, double x_mm, double y_mm);
int axPSSetCopies(AxPSWriter *ps, int copies, int collate);
int axPSBeginDocument(AxPSWriter *ps);
int axPSNextPage(AxPSWriter *ps);
int axPSEndDocument(AxPSWriter *ps);
// Ends the document when it was not ended, then closes and frees. 1 when
// the whole file reached its place; 0 when any write, the sync or the
// rename failed (reported, and no partial file is left).
int axPSClose(AxPSWriter *ps);
// Gives up: removes the new file (an earlier file of the name stays) and
// frees the writer.
void axPSAbandon(AxPSWriter *ps);

int axPSSetLineType(AxPSWriter *ps, int type);
int axPSSetLineWidth(AxPSWriter *ps, int width);
int axPSSetRGBColor(AxPSWriter *ps, double red, double green, double blue);
int axPSSetFontName(AxPSWriter *ps, const char *font_name);
int axPSSetFontSize(AxPSWriter *ps, int points);
int axPSSetPSFontName(AxPSWriter *ps, const char *name);
int axPSSetStringAlignment(AxPSWriter *ps, int alignment);
int axPSSetStringRotation(AxPSWriter *ps, int degrees);

int axPSDrawLine(AxPSWriter *ps, int x1, int y1, int x2, int y2);
int axPSMoveTo(AxPSWriter *ps, int x, int y);
int axPSLineTo(AxPSWriter *ps, int x, int y);
int axPSDrawRectangle(AxPSWriter *ps, int x, int y, int width, int height);
int axPSFillRectangle(AxPSWriter *ps, int x, int y, int width, int height);
int axPSDrawArc(AxPSWriter *ps, int x, int y, int width, int height, double start, double arc);
int axPSFillArc(AxPSWriter *ps, int x, int y, int width, int height, double start, double arc);
double axPSArcAngle(double width, double height, double angle);

long axPSBeginPolygon(AxPSWriter *ps, int x, int y);
int axPSPolygonLineTo(AxPSWriter *ps, int x, int y);
int axPSPolygonRLineTo(AxPSWriter *ps, int dx, int dy);
long axPSEndPolygon(AxPSWriter *ps);
int axPSStrokePolygon(AxPSWriter *ps, long number, int dx, int dy);
int axPSFillPolygon(AxPSWriter *ps, long number, int dx, int dy);

int axPSDrawString(AxPSWriter *ps, int x, int y, const char *text);
// Shows text at the current point in runs of the Latin font and a Japanese
// CID font chosen by the language's encoding.
int axPSDrawJapaneseString(AxPSWriter *ps, const char *text);

int axPSGetClientSize(AxPSWriter *ps, int *width, int *height);
int axPSGetOrigin(AxPSWriter *ps, double *x_mm, double *y_mm);
const char *axPSGetFontName(AxPSWriter *ps);
int axPSGetFontSize(AxPSWriter *ps);
double axMMToPoint(double mm);
double axPointToMM(double points);

// For the writer's own files: formatted output that keeps the first
// failure, the page state, conversions and the style step.
namespace ax_ps {
int put(AxPSWriter *ps, const char *format, ...) AX_PRINTF(2, 3);
int pageOpen(const AxPSWriter *ps);
int toX(const AxPSWriter *ps, double x);
int toY(const AxPSWriter *ps, double y);
int toSize(const AxPSWriter *ps, double v);
int toDY(const AxPSWriter *ps, double dy);
void applyStyle(AxPSWriter *ps);
void strokeOpenPath(AxPSWriter *ps);
void endPath(AxPSWriter *ps);
// Widens the drawn extent by a point and a margin around it.
void addInk(AxPSWriter *ps, double x, double y, double margin);
// The margin a stroke takes beyond its path.
double strokeMargin(const AxPSWriter *ps);
} // namespace ax_ps
