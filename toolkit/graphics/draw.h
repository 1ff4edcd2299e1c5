#pragma once
// The drawing front end: one set of drawing operations on a target
// component and a graphics object (NULL: the top level's first one), and
// the polygon object drawn through them. Window targets draw into their
// off-screen surface through the window layer.

#include <cstdint>

#include "native/windows.h"
#include "toolkit/core/component.h"

struct AxGraphics;
struct AxPluginPolygonInstance;

struct AxPolygon {
    POINT *points;
    int32_t capacity;
    int32_t count;
    int32_t complete;
    int32_t last_x, last_y;
    int32_t move_dx, move_dy;
    AxPluginPolygonInstance *instances;
};

int axDrawLine(AxComponent *target, AxGraphics *graphics, int x1, int y1, int x2, int y2);
int axDrawPoint(AxComponent *target, AxGraphics *graphics, int x, int y);
int axDrawRectangle(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height);
int axFillRectangle(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height);
void axDrawArc(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
               double start_angle, double arc_angle);
void axFillArc(AxComponent *target, AxGraphics *graphics, int x, int y, int width, int height,
               double start_angle, double arc_angle);
int axDrawString(AxComponent *target, AxGraphics *graphics, int x, int y, const char *text);
int axGetStringExtent(AxComponent *target, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                      int *height, int *advance);
// The width of a text in the font of the toolkit's controls (labels, check
// boxes, buttons), for a dialog that sizes its fields to their titles.
int axGetControlStringWidth(const char *text);
int axDrawPolygon(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon);
int axFillPolygon(AxComponent *target, AxGraphics *graphics, AxPolygon *polygon);

int axCopyImage(AxComponent *source, AxComponent *destination, int sx, int sy, int width, int height, int dx,
                int dy);
int axStretchImage(AxComponent *source, AxComponent *destination, int sx, int sy, int swidth, int sheight,
                   int dx, int dy, int dwidth, int dheight);

// Targets and pages of plug-in canvases: choosing and opening the output,
// page setup, the page loop that runs the draw function once per page, the
// page count and range, and closing the output. Other components answer
// as a one-page window target does.
int axOpenDrawingTargetDialog(AxComponent *canvas, ...);
int axOpenDrawingTargetDialogArg(AxComponent *canvas, const AxArg *args, int count);
int axOpenDrawingSetupDialog(AxComponent *canvas, ...);
int axOpenDrawingSetupDialogArg(AxComponent *canvas, const AxArg *args, int count);
int axStartDrawing(AxComponent *canvas, const char *document_name);
int axEndDrawing(AxComponent *canvas);
int axNextDrawingPage(AxComponent *canvas);
int axCloseDrawingTarget(AxComponent *canvas);
int axSetNumPage(AxComponent *canvas, int count);
int axSetPageRange(AxComponent *canvas, int start, int end, int count);
int axGetPageRange(AxComponent *canvas, int *start, int *end);
int axSetDrawingScale(AxComponent *canvas, double x_factor, double y_factor);
int axGetDrawingPrintableSize(AxComponent *canvas, double *width_mm, double *height_mm);
int axIsPrinterCanvas(AxComponent *component);

// The standard dialogs the target and setup calls open; they come with the
// dialog front ends. An empty slot answers as a cancelled dialog.
struct AxDrawingDialogSeams {
    // The save-file dialog with its keywords ("bOverwritePrompt",
    // "LFileTypes", "LFileFilters", "PFileFilterIndex"): the chosen path,
    // which the caller frees with axFree, or NULL.
    char *(*get_save_file_name)(AxComponent *parent, const char *title, const AxArg *args, int count);
    // The page-setup dialog: 1 when confirmed, the outputs then filled.
    int (*get_page_setup)(AxComponent *parent, unsigned *paper, unsigned *orientation, double *left,
                          double *right, double *top, double *bottom, const AxArg *args, int count);
};
void axSetDrawingDialogSeams(const AxDrawingDialogSeams *seams);
AxDrawingDialogSeams axGetDrawingDialogSeams(void);

int axGetNumPage(AxComponent *component);
int axGetCurrentPage(AxComponent *component);
int axSetCurrentPage(AxComponent *component, int page);
uint32_t axGetDrawingCaps(AxComponent *component);
uint32_t axGetGraphicsModeCaps(AxComponent *component);
uint32_t axGetDefaultDrawingCaps(void);
uint32_t axGetDefaultGraphicsModeCaps(void);

AxPolygon *axCreatePolygon(int capacity);
int axFreePolygon(AxPolygon *polygon);
int axStartPolygon(AxPolygon *polygon, int x, int y);
int axAddPolygonPoint(AxPolygon *polygon, int x, int y);
int axAddPolygonRelativePoint(AxPolygon *polygon, int dx, int dy);
int axClosePolygon(AxPolygon *polygon);
int axMovePolygon(AxPolygon *polygon, int dx, int dy);
int axGetPolygonNumPoint(AxPolygon *polygon);
int axGetPolygonPoint(AxPolygon *polygon, int index, int *x, int *y, int unmoved);

double axConvertArcAngleToSquareArc(double ratio, double angle);
