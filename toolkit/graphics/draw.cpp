// The drawing front end for window targets, and polygons.

#include "toolkit/graphics/draw.h"

#include <cmath>
#include <cstdlib>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/win/draw_win.h"

namespace {

// Sends each drawing call one of two ways: a plug-in canvas goes to the matching slot of its
// plug-in's record, other targets to the Arch functions of the window layer once axIsDrawableArch
// accepts them. A plug-in slot is used only after drawing has started, while capability queries
// need just an open target. Polygons are built apart from any target, in the order create, start,
// add points, close; drawing, filling and moving refuse one that is not marked complete. Page
// numbers live in the canvas part, which the page loop also reads and writes.
constexpr double kPi = 3.14159265358979323846;
// Window targets draw everything from 0x80 up but 0x80000; raster modes
// copy, xor, not-copy and mask.
constexpr uint32_t kWindowDrawingCaps = 0xfff7ff80u;
constexpr uint32_t kWindowGraphicsModeCaps = 15u;

bool hasText(const char *text) { return text && text[0]; }

// The record of a plug-in canvas that may be drawn on now, else NULL.
AxDrawingPluginRec *startedRec(AxComponent *target)
{
    return axIsPluginCanvasDrawingStarted(target) ? axGetPluginCanvasRec(target) : nullptr;
}

// A plug-in slot call with its "missing" answer; 0 before drawing started.
#define AX_PLUGIN_CALL(target, slot, missing, ...)                                                           \
    do {                                                                                                     \
        if (axIsPluginCanvas(target)) {                                                                      \
            AxDrawingPluginRec *rec_ = startedRec(target);                                                   \
            if (!rec_) return 0;                                                                             \
            return rec_->slot ? rec_->slot(axGetPluginCanvasInstance(target), __VA_ARGS__) : (missing);      \
        }                                                                                                    \
    } while (0)

} // namespace

// The macro returns from this function for a plug-in canvas, so the last line is reached only by
// other targets. A plug-in that leaves draw_line empty gets 1, so the caller goes on as if the
// line had been drawn. The point, rectangle and string calls follow the same pattern.
int axDrawLine(AxComponent *target, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    AX_PLUGIN_CALL(target, draw_line, 1, graphics, x1, y1, x2, y2);
    return axIsDrawableArch(target) ? axDrawLineArch(target, graphics, x1, y1, x2, y2) : 0;
}

int axDrawPoint(AxComponent *target, AxGraphics *graphics, int x, int y)
{
    AX_PLUGIN_CALL(target, draw_point, 1, graphics, x, y);
    return axIsDrawableArch(target) ? axDrawPointArch(target, graphics, x, y) : 0;
}

int axDrawRectangle(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height)
{
    AX_PLUGIN_CALL(target, draw_rectangle, 1, graphics, x, y, width, height);
    return axIsDrawableArch(target) ? axDrawRectangleArch(target, graphics, x, y, width, height) : 0;
}

int axFillRectangle(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height)
{
    AX_PLUGIN_CALL(target, fill_rectangle, 1, graphics, x, y, width, height);
    return axIsDrawableArch(target) ? axFillRectangleArch(target, graphics, x, y, width, height) : 0;
}

void axDrawArc(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
               double start_angle, double arc_angle)
{
    // The macro returns a value and cannot serve a void function, so the choice is written out
    // here. A NULL record means that no plug-in drawing is under way, and control then goes on to
    // the axIsDrawableArch test.
    if (AxDrawingPluginRec *rec = startedRec(target)) {
        if (rec->draw_arc)
            rec->draw_arc(axGetPluginCanvasInstance(target), graphics, x, y, width, height, start_angle,
                          arc_angle);
        // Leaves even when the slot is empty: a started plug-in canvas must not reach the window
        // layer.
        return;
    }
    if (axIsDrawableArch(target))
        axDrawArcArch(target, graphics, x, y, width, height, start_angle, arc_angle);
}

void axFillArc(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
               double start_angle, double arc_angle)
{
    if (AxDrawingPluginRec *rec = startedRec(target)) {
        if (rec->fill_arc)
            rec->fill_arc(axGetPluginCanvasInstance(target), graphics, x, y, width, height, start_angle,
                          arc_angle);
        return;
    }
    if (axIsDrawableArch(target))
        axFillArcArch(target, graphics, x, y, width, height, start_angle, arc_angle);
}

int axDrawString(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text)
{
    // Tested before the target is looked at, so NULL or empty text gives 0 on every kind of
    // target.
    if (!hasText(text)) return 0;
    AX_PLUGIN_CALL(target, draw_string, 1, graphics, x, y, text);
    return axIsDrawableArch(target) ? axDrawStringArch(target, graphics, x, y, text) : 0;
}

int axGetControlStringWidth(const char *text) { return hasText(text) ? axGetControlStringWidthWin(text) : 0; }

int axGetStringExtent(AxComponent *target, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                      int *height, int *advance)
{
    if (!hasText(text)) return 0;
    if (axIsPluginCanvas(target)) {
        // Measured only where it can be drawn; a plug-in that cannot
        // measure gets the screen's measure.
        AxDrawingPluginRec *rec = startedRec(target);
        if (!rec) return 0;
        if (rec->get_string_extent)
            return rec->get_string_extent(axGetPluginCanvasInstance(target), graphics, text, x, y, width,
                                          height, advance);
        // The NULL target selects the screen's measure; the graphics object is still passed on.
        return axGetStringExtentWin(nullptr, graphics, text, x, y, width, height, advance);
    }
    // Unlike the drawing calls, a target that is not drawable is not refused here: its text is
    // measured with a NULL target instead.
    return axGetStringExtentWin(axIsDrawableArch(target) ? target : nullptr, graphics, text, x, y, width,
                                height, advance);
}

// Unlike a missing draw_line, which answers 1, a missing draw_polygon answers 0. The plug-in
// receives its own instance for this polygon, not the AxPolygon itself.
int axDrawPolygon(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon)
{
    if (!polygon || !polygon->complete) return 0;
    if (axIsPluginCanvas(target)) {
        AxDrawingPluginRec *rec = startedRec(target);
        void *instance =
            rec && rec->draw_polygon ? axGetPluginCanvasPolygonInstance(target, polygon) : nullptr;
        // A non-NULL instance implies that both rec and its draw_polygon slot were found above, so
        // neither is tested again.
        return instance ? rec->draw_polygon(axGetPluginCanvasInstance(target), graphics, instance) : 0;
    }
    return axIsDrawableArch(target) ? axDrawPolygonArch(target, graphics, polygon) : 0;
}

int axFillPolygon(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon)
{
    if (!polygon || !polygon->complete) return 0;
    if (axIsPluginCanvas(target)) {
        AxDrawingPluginRec *rec = startedRec(target);
        if (!rec || !rec->fill_polygon) return 0;
        axDebug(80, "axFillPolygon", "call axGetPluginCanvasPolygonInstance\n");
        void *instance = axGetPluginCanvasPolygonInstance(target, polygon);
        if (!instance) return 0;
        axDebug(80, "axFillPolygon", "call fill_polygon\n");
        return rec->fill_polygon(axGetPluginCanvasInstance(target), graphics, instance);
    }
    return axIsDrawableArch(target) ? axFillPolygonArch(target, graphics, polygon) : 0;
}

int axCopyImage(AxComponent *source, AxComponent *destination, int sx, int sy, int width, int height, int dx,
                int dy)
{
    // The source must be a drawable window target even when the destination is a plug-in canvas,
    // because the plug-in reads the pixels from the source's device context.
    if (!axIsDrawableArch(source)) return 0;
    // The copy_image slot takes separate source and destination sizes; passing width and height
    // twice makes it a copy without scaling. A missing slot answers 0 here, so the caller learns
    // that nothing was copied.
    AX_PLUGIN_CALL(destination, copy_image, 0, axGetImageDCArch(source), sx, sy, width, height, dx, dy, width,
                   height);
    if (!axIsDrawableArch(destination)) return 0;
    return axCopyImageArch(source, destination, sx, sy, width, height, dx, dy);
}

int axStretchImage(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth, int sheight,
                   int dx, int dy, int dwidth, int dheight)
{
    if (!axIsDrawableArch(source)) return 0;
    // Uses the same slot as axCopyImage, with sizes that may differ: a 100 by 50 source drawn to
    // 200 by 100 is doubled both ways.
    AX_PLUGIN_CALL(destination, copy_image, 0, axGetImageDCArch(source), sx, sy, swidth, sheight, dx, dy,
                   dwidth, dheight);
    if (!axIsDrawableArch(destination)) return 0;
    return axStretchImageArch(source, destination, sx, sy, swidth, sheight, dx, dy, dwidth, dheight);
}

int axGetNumPage(AxComponent *component)
{
    // The plug-in canvas's count is given whether or not its target is open. A drawable window
    // counts as one page, and -1 means there is nothing to draw on.
    if (axIsPluginCanvas(component)) return reinterpret_cast<AxPluginCanvas *>(component)->canvas.num_page;
    return axIsDrawableArch(component) ? 1 : -1;
}

int axGetCurrentPage(AxComponent *component)
{
    if (axIsPluginCanvas(component)) {
        const AxPluginCanvasPart &part = reinterpret_cast<AxPluginCanvas *>(component)->canvas;
        // The stored page counts only while drawing is under way; before and after that the answer
        // is -1.
        return axIsPluginCanvasDrawable(component) && part.drawing_started ? part.current_page : -1;
    }
    return axIsDrawableArch(component) ? 1 : -1;
}

int axSetCurrentPage(AxComponent *component, int page)
{
    if (axIsPluginCanvas(component)) {
        // Only records the number and does not make the plug-in change page. axStartDrawing
        // replaces a value outside 1 to num_page with 1.
        reinterpret_cast<AxPluginCanvas *>(component)->canvas.current_page = page;
        return 1;
    }
    return page < 2 ? 1 : 0;
}

uint32_t axGetDefaultDrawingCaps(void) { return kWindowDrawingCaps; }

uint32_t axGetDefaultGraphicsModeCaps(void) { return kWindowGraphicsModeCaps; }

uint32_t axGetDrawingCaps(AxComponent *component)
{
    if (!axIsPluginCanvas(component)) return axGetDefaultDrawingCaps();
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(component);
    // Tests for an open target, not for started drawing, so capabilities can be asked before
    // axStartDrawing. The test also comes before the record is read, and 0 stands for no
    // capabilities.
    if (!axIsPluginCanvasDrawable(component) || !rec->get_drawing_caps) return 0;
    return rec->get_drawing_caps(axGetPluginCanvasInstance(component));
}

uint32_t axGetGraphicsModeCaps(AxComponent *component)
{
    if (!axIsPluginCanvas(component)) return axGetDefaultGraphicsModeCaps();
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(component);
    if (!axIsPluginCanvasDrawable(component) || !rec->get_graphics_mode_caps) return 0;
    return rec->get_graphics_mode_caps(axGetPluginCanvasInstance(component));
}

AxPolygon *axCreatePolygon(int capacity)
{
    if (capacity < 0) return nullptr;
    // The memory arrives raw; the assignment below clears count, complete, the move totals and the
    // instance list, which the other polygon functions rely on.
    AxPolygon *polygon = static_cast<AxPolygon *>(xaxMalloc(sizeof(AxPolygon)));
    *polygon = AxPolygon{};
    // A capacity of 0 still allocates room for one point, so the request is never for zero bytes.
    // The recorded capacity stays 0, and axStartPolygon therefore refuses such a polygon.
    polygon->points = static_cast<POINT *>(xaxMalloc(sizeof(POINT) * size_t(capacity > 0 ? capacity : 1)));
    polygon->capacity = capacity;
    return polygon;
}

int axFreePolygon(AxPolygon *polygon)
{
    if (!polygon) return 0;
    // Must come first, since it works from the polygon that the next two calls release.
    axFreePolygonInstances(polygon);
    axFree(polygon->points);
    axFree(polygon);
    return 1;
}

// Can be called again to reuse the buffer: the count drops back to 1, and clearing complete keeps
// the polygon from being drawn until it is closed again.
int axStartPolygon(AxPolygon *polygon, int x, int y)
{
    if (!polygon || polygon->capacity < 1) return 0;
    polygon->points[0] = POINT{x, y};
    polygon->last_x = x;
    polygon->last_y = y;
    polygon->count = 1;
    polygon->complete = 0;
    return 1;
}

int axAddPolygonPoint(AxPolygon *polygon, int x, int y)
{
    // A count of 0 means axStartPolygon has not run. With capacity 3, the start point and two more
    // fit, and the next one is refused with the polygon unchanged.
    if (!polygon || polygon->count <= 0 || polygon->count + 1 > polygon->capacity) return 0;
    polygon->points[polygon->count++] = POINT{x, y};
    polygon->last_x = x;
    polygon->last_y = y;
    return 1;
}

// The offset is taken from the last point added: after a start at 10, 20, an offset of 5, -5 adds
// 15, 15. A polygon not yet started is refused by axAddPolygonPoint.
int axAddPolygonRelativePoint(AxPolygon *polygon, int dx, int dy)
{
    if (!polygon) return 0;
    return axAddPolygonPoint(polygon, polygon->last_x + dx, polygon->last_y + dy);
}

// Only sets the flag that drawing, filling and moving require; no copy of the first point is
// appended, so the count stays as it was.
int axClosePolygon(AxPolygon *polygon)
{
    if (!polygon || polygon->count < 2) return 0;
    polygon->complete = 1;
    return 1;
}

int axMovePolygon(AxPolygon *polygon, int dx, int dy)
{
    if (!polygon || !polygon->complete) return 0;
    for (int i = 0; i < polygon->count; i++) {
        polygon->points[i].x += dx;
        polygon->points[i].y += dy;
    }
    // The points themselves have been shifted, so the running total is what lets axGetPolygonPoint
    // give back the earlier positions. Moves of 3, 0 and then 2, 5 leave a total of 5, 5.
    polygon->move_dx += dx;
    polygon->move_dy += dy;
    return 1;
}

int axGetPolygonNumPoint(AxPolygon *polygon) { return polygon ? polygon->count : 0; }

// The index starts at 0, and either output may be NULL. With unmoved set, the total shift is taken
// off: a stored x of 15 after a total move of 5 is reported as 10.
int axGetPolygonPoint(AxPolygon *polygon, int index, int *x, int *y, int unmoved)
{
    if (!polygon || index < 0 || index >= polygon->count) return 0;
    if (x) *x = int(polygon->points[index].x) - (unmoved ? polygon->move_dx : 0);
    if (y) *y = int(polygon->points[index].y) - (unmoved ? polygon->move_dy : 0);
    return 1;
}

// Divides the sine by ratio and takes the angle of the result, in degrees. At ratio 2, 45 becomes
// about 26.57; at ratio 1 it stays 45. The ratio must not be 0.
double axConvertArcAngleToSquareArc(double ratio, double angle)
{
    double radians = angle * kPi / 180.0;
    double c = std::cos(radians);
    if (c == 0) return angle;
    double a = std::atan2(std::sin(radians) / ratio, c) * 180.0 / kPi;
    // atan2 answers between -180 and 180, so a full turn is added or taken off to restore the sign
    // of the input. At ratio 1, 225 comes out as -135 and is brought back to 225; -225 comes out
    // as 135 and returns to -225.
    if (angle > 0 && a < 0)
        a += 360;
    else if (angle < 0 && a > 0)
        a -= 360;
    return a;
}
