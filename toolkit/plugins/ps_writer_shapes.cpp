// The PostScript writer's line state, colour, lines, rectangles, arcs and
// polygon procedures.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "toolkit/plugins/ps_writer.h"

using ax_ps::put;

namespace {

// countSegment strokes the path once this many pieces have gathered, since an interpreter may
// limit how many points one path holds.
constexpr int kSegmentsPerStroke = 300;
constexpr double kPi = 3.14159265358979323846;
// Polygons numbered up to here fit beside the prolog's procedures in the
// 50-entry dictionary; later ones go to dictionaries of their own.
constexpr long kPolygonsInMainDict = 28;
// Also the step at which definePolygon opens a further dictionary: it asks for 60 + 10 = 70
// entries and starts the next one after 60 polygons.
constexpr int kPolygonsPerPageDict = 60;

// A type outside the list gives an empty name, so writeStyle then calls no procedure and at most
// restores the current point.
const char *styleProcedure(int type)
{
    switch (type) {
    case 0: return "Lsolid";
    case 1: return "Ldash";
    case 2: return "Ldot";
    case 3: return "Ldashdot";
    case 4: return "Ldashdotdot";
    case 10: return "Lborder";
    case 11: return "Lgrid";
    default: return "";
    }
}

// The style procedure, which strokes what was drawn before with the old
// style, keeping the current point.
void writeStyle(AxPSWriter *ps)
{
    // With a path open, currentpoint leaves x and y on the PostScript stack, the style procedure
    // strokes, and the moveto added to its line takes the two numbers back. The two halves must
    // stay paired, or the stack is left unbalanced.
    bool open = ps->path_open;
    if (open) put(ps, "currentpoint\n");
    std::string line = styleProcedure(ps->line_type);
    if (open) line += " moveto";
    if (!line.empty()) put(ps, "%s\n", line.c_str());
    // Marked closed although the point is kept, so the next move or line is written with absolute
    // coordinates.
    ps->path_open = 0;
    ps->style_applied = 1;
    ps->segment_count = 0;
}

// After a segment: a long path is stroked in pieces.
void countSegment(AxPSWriter *ps)
{
    // The test is >= because moveToPoint also counts but never strokes: a move can bring the count
    // to 300 and the next line then finds 301. The moveto after the stroke keeps the current
    // point, so path_open stays set and relative steps still work.
    if (++ps->segment_count >= kSegmentsPerStroke) {
        put(ps, "currentpoint stroke moveto\n");
        ps->segment_count = 0;
    }
}

// The first half of a line: the path reaches its first point.
void moveToPoint(AxPSWriter *ps, int x, int y)
{
    ax_ps::addInk(ps, x, y, ax_ps::strokeMargin(ps));
    // This keeps connected lines in one path: a line from (0, 0) to (100, 0) followed by one from
    // (100, 0) to (100, 50) writes no second move.
    if (ps->path_open && x == ps->current_x && y == ps->current_y) return;
    if (!ps->path_open)
        put(ps, "%d %d moveto\n", x, y);
    else
        put(ps, "%d %d rmoveto\n", x - ps->current_x, y - ps->current_y);
    ps->path_open = 1;
    ps->current_x = x;
    ps->current_y = y;
    ps->segment_count++;
}

// Steps are differences of coordinates already rounded to integers, so a long chain of rlineto
// gathers no rounding drift. A line of no length writes nothing. The absolute form serves
// axPSLineTo after something such as a style change has closed the path; axPSDrawLine comes here
// with the path already opened by moveToPoint.
void lineToPoint(AxPSWriter *ps, int x, int y, bool relative_only)
{
    ax_ps::addInk(ps, x, y, ax_ps::strokeMargin(ps));
    if (x == ps->current_x && y == ps->current_y) return;
    if (ps->path_open || relative_only)
        put(ps, "%d %d rlineto\n", x - ps->current_x, y - ps->current_y);
    else
        put(ps, "%d %d lineto\n", x, y);
    ps->path_open = 1;
    ps->current_x = x;
    ps->current_y = y;
    countSegment(ps);
}

// The error field holds the first failed write, so after one failure the drawing calls that end
// here keep returning 0.
int status(const AxPSWriter *ps) { return ps->error ? 0 : 1; }

int rectangle(AxPSWriter *ps, int x, int y, int width, int height, bool fill)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    ax_ps::applyStyle(ps);
    // Stroke and fill paint the whole current path, so pending lines are finished before the
    // outline begins; otherwise they would be painted as part of it.
    ax_ps::strokeOpenPath(ps);
    int w = ax_ps::toSize(ps, width), h = ax_ps::toSize(ps, height);
    const double margin = fill ? 0.0 : ax_ps::strokeMargin(ps);
    ax_ps::addInk(ps, ax_ps::toX(ps, x), ax_ps::toY(ps, y), margin);
    // PostScript's y grows upwards, so in top-down mode the rectangle runs from y towards smaller
    // values. Two opposite corners are enough to widen the extent.
    ax_ps::addInk(ps, ax_ps::toX(ps, x) + w, ax_ps::toY(ps, y) + (ps->top_down ? -h : h), margin);
    put(ps, "%d %d moveto\n", ax_ps::toX(ps, x), ax_ps::toY(ps, y));
    put(ps, "%d 0 rlineto\n", w);
    put(ps, "0 %d rlineto\n", ps->top_down ? -h : h);
    put(ps, "%d 0 rlineto\n", -w);
    put(ps, "closepath\n");
    put(ps, fill ? "fill\n" : "stroke\n");
    ax_ps::endPath(ps);
    return status(ps);
}

// The arc's ends as PostScript takes them, counter-clockwise from a1 to
// a2: a negative sweep runs from its end back to its start, and a sweep
// of a whole turn or more is the whole ellipse.
void arcEnds(double w, double h, double start, double arc, double *a1, double *a2)
{
    if (arc >= 360.0 || arc <= -360.0) {
        *a1 = axPSArcAngle(w, h, start);
        *a2 = *a1 + 360.0;
    } else if (arc < 0) {
        *a1 = axPSArcAngle(w, h, start + arc);
        *a2 = axPSArcAngle(w, h, start);
    } else {
        *a1 = axPSArcAngle(w, h, start);
        *a2 = axPSArcAngle(w, h, start + arc);
    }
}

// The arc's end in whole degrees. An end rounded below its start would
// make PostScript draw the whole ellipse, so such an end is rounded up.
double wholeEnd(double a1, double a2)
{
    // For example, ends 45.3 and 45.4 would be written as 45.3 and 45, which PostScript takes as
    // nearly a full turn; the ceiling gives 46 instead.
    double start = std::floor(a1 * 10.0 + 0.5) / 10.0; // as written, to a tenth
    double end = std::floor(a2 + 0.5);
    return a2 >= a1 && end < start ? std::ceil(start) : end;
}

// Draws a circle of diameter H about the ellipse's centre with x stretched by W / H. The angles go
// through arcEnds first, because that stretch would otherwise shift them. The drawn extent takes
// in the whole ellipse's box, even for a short arc.
int arc(AxPSWriter *ps, int x, int y, int width, int height, double start, double sweep, bool fill)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    ax_ps::applyStyle(ps);
    int X = ax_ps::toX(ps, x), Y = ax_ps::toY(ps, y);
    int W = ax_ps::toSize(ps, width), H = ax_ps::toSize(ps, height);
    ax_ps::strokeOpenPath(ps);
    ax_ps::endPath(ps);
    // An ellipse without height or width has no inside and no curve to
    // scale: nothing is drawn.
    if (W <= 0 || H <= 0) return status(ps);
    const double margin = fill ? 0.0 : ax_ps::strokeMargin(ps);
    ax_ps::addInk(ps, X, Y, margin);
    ax_ps::addInk(ps, X + W, ps->top_down ? Y - H : Y + H, margin);
    double a1 = 0, a2 = 0;
    arcEnds(W, H, start, sweep, &a1, &a2);
    double cx = std::floor(X + W / 2.0 + 0.5);
    double cy = std::floor((ps->top_down ? Y - H / 2.0 : Y + H / 2.0) + 0.5);
    put(ps, "%.0f %.0f moveto\n", cx, cy);
    // With W = 400 and H = 200 the scale is 2.000 and the radius 100, so the curve reaches 200
    // units to each side and 100 up and down. The grestore below ends both the shift and the
    // stretch.
    put(ps, "currentpoint gsave translate %.3f 1.0 scale\n", double(W) / H);
    // newpath drops the move to the centre, so a drawn arc is the curve alone. A fill keeps it:
    // arc then joins the centre to the curve's start, and closepath completes a pie slice.
    if (!fill) put(ps, "newpath\n");
    put(ps, "0.0 0.0 %.1f %.1f %.f arc\n", H / 2.0, a1, wholeEnd(a1, a2));
    put(ps, fill ? "closepath fill\n" : "stroke\n");
    put(ps, "grestore\n");
    return status(ps);
}

// Writes a polygon's procedure on this page, in a dictionary with room.
void definePolygon(AxPSWriter *ps, long number)
{
    AxPSPolygonProc &proc = ps->polygons[size_t(number - 1)];
    // Once a page has opened a dictionary of its own, def stores into that one, so low-numbered
    // polygons defined later on the page are counted there too. Polygon 29, if first on its page,
    // opens a dictionary at count 0, and the 61st counted polygon opens another.
    if (ps->page_dicts > 0 || number > kPolygonsInMainDict) {
        if (ps->page_dicts == 0 || ps->page_polygons % kPolygonsPerPageDict == 0) {
            put(ps, "%d dict begin\n", kPolygonsPerPageDict + 10);
            ps->page_dicts++;
        }
        ps->page_polygons++;
    }
    put(ps, "%s", proc.body.c_str());
    proc.defined_page = ps->page_count;
}

// Polygons are numbered from 1, and any ended one can be drawn on a later page: its stored body is
// written again there before its first use.
int drawPolygon(AxPSWriter *ps, long number, int dx, int dy, bool fill)
{
    if (!ax_ps::pageOpen(ps) || number <= 0 || number > long(ps->polygons.size())) return 0;
    AxPSPolygonProc &proc = ps->polygons[size_t(number - 1)];
    if (proc.defined_page == 0) return 0; // not ended yet
    if (!fill) ax_ps::applyStyle(ps);
    ax_ps::strokeOpenPath(ps);
    ax_ps::endPath(ps);
    if (proc.defined_page != ps->page_count) definePolygon(ps, number);
    // The outline already holds page coordinates, so dx and dy are converted as distances, without
    // the origin. An outline starting at 100 with DX = 50 is drawn from 150.
    const int DX = ax_ps::toSize(ps, dx), DY = ax_ps::toDY(ps, dy);
    const double margin = fill ? 0.0 : ax_ps::strokeMargin(ps);
    ax_ps::addInk(ps, proc.min_x + DX, proc.min_y + DY, margin);
    ax_ps::addInk(ps, proc.max_x + DX, proc.max_y + DY, margin);
    put(ps, "gsave %d %d translate axpspolygon%ld\n", DX, DY, number);
    // The even-odd rule: a self-crossing outline leaves its doubly wound
    // middle open.
    put(ps, fill ? "eofill\n" : "stroke\n");
    put(ps, "grestore\n");
    return status(ps);
}

// The outline's pen moves to (x, y), which its extent takes in.
void polygonPoint(AxPSPolygonProc *proc, int x, int y, bool first)
{
    proc->last_x = x;
    proc->last_y = y;
    proc->min_x = first ? x : std::min(proc->min_x, x);
    proc->min_y = first ? y : std::min(proc->min_y, y);
    proc->max_x = first ? x : std::max(proc->max_x, x);
    proc->max_y = first ? y : std::max(proc->max_y, y);
}

// Two ints of at most 11 characters each and the longest format used here come to 36 characters,
// well within the buffer.
void appendLine(std::string *body, const char *format, int a, int b)
{
    char line[64];
    snprintf(line, sizeof line, format, a, b);
    *body += line;
}

} // namespace

namespace ax_ps {

// Called before drawing so that style changes cost output only when something uses them. The width
// is defined before the style procedure is called; the default width 1 with unit 10 writes 5.000.
void applyStyle(AxPSWriter *ps)
{
    if (ps->line_type == -1) {
        ps->line_type = 0;
        ps->style_applied = 0;
    }
    if (ps->style_applied) return;
    put(ps, "/axpslinewidth %.3f def\n", ps->line_width * ps->unit * 0.5);
    writeStyle(ps);
}

} // namespace ax_ps

int axPSSetLineType(AxPSWriter *ps, int type)
{
    if (!ps || !ps->stream) return 0;
    if (ps->style_applied && type == ps->line_type) return 1;
    ps->line_type = type;
    // Without an open page the type is only remembered, and applyStyle writes it at the next
    // drawing.
    if (!ax_ps::pageOpen(ps)) {
        ps->style_applied = 0;
        return 1;
    }
    writeStyle(ps);
    return status(ps);
}

int axPSSetLineWidth(AxPSWriter *ps, int width)
{
    if (!ps || !ps->stream) return 0;
    if (width == ps->line_width) return 1;
    if (ax_ps::pageOpen(ps)) {
        if (ps->path_open) put(ps, "currentpoint stroke moveto\n");
        put(ps, "/axpslinewidth %.3f def\n", width * ps->unit * 0.5);
    }
    ps->line_width = width;
    // Makes the next applyStyle call the style procedure again, after the new width has been
    // defined.
    ps->style_applied = 0;
    return status(ps);
}

int axPSSetRGBColor(AxPSWriter *ps, double red, double green, double blue)
{
    if (!ps || !ps->stream) return 0;
    if (!ax_ps::pageOpen(ps)) return 1; // each page starts in black and writes its colours
    // The comparison is with the last colour written, not the last one asked for, so small steps
    // add up: after 0.500, a red of 0.503 is skipped but 0.506 is written.
    constexpr double kStep = 1.0 / 256.0;
    if (std::fabs(red - ps->current_red) < kStep && std::fabs(green - ps->current_green) < kStep &&
        std::fabs(blue - ps->current_blue) < kStep)
        return 1;
    // A stroke takes the colour current when it is painted, so lines already gathered must be
    // stroked before the colour changes.
    if (ps->path_open) put(ps, "currentpoint stroke moveto\n");
    double gray = 0.298912 * red + 0.586611 * green + 0.114478 * blue;
    // Both forms are written and the choice falls when the file is interpreted. Pure red becomes
    // gray 0.299.
    put(ps, "Color {%.3f %.3f %.3f setrgbcolor} {%.3f setgray} ifelse\n", red, green, blue, gray);
    ps->current_red = red;
    ps->current_green = green;
    ps->current_blue = blue;
    return status(ps);
}

int axPSDrawLine(AxPSWriter *ps, int x1, int y1, int x2, int y2)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    ax_ps::applyStyle(ps);
    moveToPoint(ps, ax_ps::toX(ps, x1), ax_ps::toY(ps, y1));
    lineToPoint(ps, ax_ps::toX(ps, x2), ax_ps::toY(ps, y2), true);
    return status(ps);
}

int axPSMoveTo(AxPSWriter *ps, int x, int y)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    ax_ps::applyStyle(ps);
    moveToPoint(ps, ax_ps::toX(ps, x), ax_ps::toY(ps, y));
    return status(ps);
}

int axPSLineTo(AxPSWriter *ps, int x, int y)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    lineToPoint(ps, ax_ps::toX(ps, x), ax_ps::toY(ps, y), false);
    return status(ps);
}

int axPSDrawRectangle(AxPSWriter *ps, int x, int y, int width, int height)
{
    return rectangle(ps, x, y, width, height, false);
}

int axPSFillRectangle(AxPSWriter *ps, int x, int y, int width, int height)
{
    return rectangle(ps, x, y, width, height, true);
}

int axPSDrawArc(AxPSWriter *ps, int x, int y, int width, int height, double start, double sweep)
{
    return arc(ps, x, y, width, height, start, sweep, false);
}

int axPSFillArc(AxPSWriter *ps, int x, int y, int width, int height, double start, double sweep)
{
    return arc(ps, x, y, width, height, start, sweep, true);
}

// Turns an angle seen on the ellipse into the angle on the unstretched circle. With width 200 and
// height 100, 45 degrees becomes atan2(200, 100), about 63.4. Multiples of 90 are unchanged by the
// stretch and return early, which also avoids the tangent at 90.
double axPSArcAngle(double width, double height, double angle)
{
    // Whole turns are kept apart, so angles past a turn or below zero land
    // in the quadrant they point into.
    double turns = std::floor(angle / 360.0);
    double a = angle - 360.0 * turns;
    // A tiny negative angle plus 360 can round to exactly 360, which belongs to the next turn as
    // 0.
    if (a >= 360.0) {
        a -= 360.0;
        turns += 1.0;
    }
    if (std::fmod(a, 90.0) == 0.0) return angle;
    double r = std::atan2(std::tan(a * kPi / 180.0) * width, height) * 180.0 / kPi;
    // atan2 with a positive height answers between -90 and 90, so the quadrant is put back: 135
    // gives -45 on a circle and needs 180, 315 gives -45 and needs 360, and 225 gives 45 and needs
    // 180.
    if (r < 0)
        r += a > 90 && a < 180 ? 180.0 : 360.0;
    else if (a > 180 && a < 270)
        r += 180.0;
    return r + 360.0 * turns;
}

// Gathers the outline in memory; its procedure reaches the stream in axPSEndPolygon. The result
// here only tells success, and the number to draw with comes from axPSEndPolygon. The count and
// the vector grow together, so the newest polygon is always the last element.
long axPSBeginPolygon(AxPSWriter *ps, int x, int y)
{
    if (!ax_ps::pageOpen(ps)) return 0;
    ax_ps::applyStyle(ps);
    ax_ps::strokeOpenPath(ps);
    ps->polygon_count++;
    ps->polygons.emplace_back();
    std::string &body = ps->polygons.back().body;
    body = "/axpspolygon" + std::to_string(ps->polygon_count) + " {\n";
    appendLine(&body, "    %d %d moveto\n", ax_ps::toX(ps, x), ax_ps::toY(ps, y));
    polygonPoint(&ps->polygons.back(), ax_ps::toX(ps, x), ax_ps::toY(ps, y), true);
    ax_ps::endPath(ps);
    ps->polygon_open = 1;
    return 1;
}

int axPSPolygonLineTo(AxPSWriter *ps, int x, int y)
{
    if (!ax_ps::pageOpen(ps) || !ps->polygon_open) return 0;
    appendLine(&ps->polygons.back().body, "    %d %d lineto\n", ax_ps::toX(ps, x), ax_ps::toY(ps, y));
    polygonPoint(&ps->polygons.back(), ax_ps::toX(ps, x), ax_ps::toY(ps, y), false);
    return 1;
}

int axPSPolygonRLineTo(AxPSWriter *ps, int dx, int dy)
{
    if (!ax_ps::pageOpen(ps) || !ps->polygon_open) return 0;
    AxPSPolygonProc &proc = ps->polygons.back();
    appendLine(&proc.body, "    %d %d rlineto\n", ax_ps::toSize(ps, dx), ax_ps::toDY(ps, dy));
    // The pen is tracked because a relative step alone does not say where the outline goes: from
    // 100, a step of -30 must take 70 into the extent.
    polygonPoint(&proc, proc.last_x + ax_ps::toSize(ps, dx), proc.last_y + ax_ps::toDY(ps, dy), false);
    return 1;
}

// Defining the procedure sets its page, which is what lets drawPolygon accept the number.
long axPSEndPolygon(AxPSWriter *ps)
{
    if (!ax_ps::pageOpen(ps) || !ps->polygon_open) return 0;
    ps->polygons.back().body += "    closepath } def\n";
    ps->polygon_open = 0;
    definePolygon(ps, ps->polygon_count);
    return ps->error ? 0 : ps->polygon_count;
}

int axPSStrokePolygon(AxPSWriter *ps, long number, int dx, int dy)
{
    return drawPolygon(ps, number, dx, dy, false);
}

int axPSFillPolygon(AxPSWriter *ps, long number, int dx, int dy)
{
    return drawPolygon(ps, number, dx, dy, true);
}
