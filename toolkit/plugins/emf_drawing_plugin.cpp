// The built-in "EMF" drawing plug-in: a drawing recorded as an Enhanced
// Meta File. The window drawing layer draws on a metafile device context
// exactly as on screen; one file holds one page.

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/debug.h"
#include "base/memory.h"
#include "base/paper.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/plugins/drawing_plugin_recs.h"
#include "toolkit/plugins/drawing_plugin_skeleton.h"
#include "toolkit/win/draw_win.h"

namespace {

// In millimetres, like the paper size: the default 210 x 297 sheet keeps 170 x 257 to draw on.
constexpr double kDefaultMargin = 20.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr uint32_t kRasterModeCaps = 15;

// The three lists describe one format at the same position, and each ends in nullptr as
// DrawingPluginInfo requires.
const char *kFileTypes[] = {"EMF", nullptr};
const char *kFileDescriptions[] = {"Enhanced Meta File", nullptr};
const char *kFileFilters[] = {"*.emf", nullptr};

// Taken once by init; stock objects are never freed.
HPEN g_null_pen;
// Handed with the null pen to the rectangle, arc and polygon calls below, so initPlugin has to run
// before the first of them.
HBRUSH g_null_brush;
HFONT g_gui_font;

struct EmfInstance;
// Declared ahead because the destructor inside the struct calls it.
int closeMetafile(EmfInstance *p);

// One drawing target. openTargetFile creates the metafile context in dc, startDrawing sets its
// scale, the drawing slots record into it, and closeTarget completes the file. A non-null dc is
// the one sign that a file is open, and closeMetafile resets it together with file_name. Paper,
// margins and scale belong to the instance rather than the file, so they can be set before opening
// and stay in force for the next file.
struct EmfInstance {
    HDC dc = nullptr; // NULL while no file is open
    double x_scale = 1.0;
    double y_scale = 1.0;
    double paper_width = 210.0; // millimetres
    double paper_height = 297.0;
    double left_margin = kDefaultMargin;
    double right_margin = kDefaultMargin;
    double top_margin = kDefaultMargin;
    double bottom_margin = kDefaultMargin;
    char *file_name = nullptr; // the open file, for messages

    // An instance destroyed with a file still open completes that file here; destroyComponent does
    // not.
    ~EmfInstance() { closeMetafile(this); }
};

int initPlugin(const char *)
{
    // Each handle is fetched once, so running init again changes nothing.
    if (!g_null_pen) g_null_pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    if (!g_null_brush) g_null_brush = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    if (!g_gui_font) g_gui_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return 1;
}

// Completes the open file and forgets the context; 0 when none was open
// or the file could not be written, which is reported with its cause.
int closeMetafile(EmfInstance *p)
{
    if (!p->dc) return 0;
    // Closing turns the context into a metafile handle. The context is invalid from here on, so dc
    // is cleared whether or not this worked, and a second call stops at the test above.
    HENHMETAFILE metafile = CloseEnhMetaFile(p->dc);
    int error = errno;
    p->dc = nullptr;
    int result = 1;
    if (metafile) {
        // Frees the handle alone; a metafile created with a file name stays on disk.
        DeleteEnhMetaFile(metafile);
    } else {
        axWarning("Cannot write the Enhanced Meta File %s: %s\n", p->file_name ? p->file_name : "",
                  strerror(error));
        result = 0;
    }
    // Freed after the warning, which still prints it.
    axFree(p->file_name);
    p->file_name = nullptr;
    return result;
}

int destroyComponent(EmfInstance *) { return 1; }
int createComponent(EmfInstance *, HWND, void *, int) { return 1; }

// The margins are stored before the paper is looked up, so they take effect even when
// axGetPaperSize reports failure through the return value.
int setPaper(EmfInstance *p, int paper, int orientation, double left, double right, double top, double bottom)
{
    p->left_margin = left;
    p->right_margin = right;
    p->top_margin = top;
    p->bottom_margin = bottom;
    return axGetPaperSize(uint32_t(paper), orientation, &p->paper_width, &p->paper_height);
}

// Any output may be null. The margins are filled in first, so a caller gets them even when the
// size matches no known paper; in that case the result is 0 and paper and orientation stay
// untouched.
int getPaper(EmfInstance *p, int *paper, int *orientation, double *left, double *right, double *top,
             double *bottom)
{
    if (left) *left = p->left_margin;
    if (right) *right = p->right_margin;
    if (top) *top = p->top_margin;
    if (bottom) *bottom = p->bottom_margin;
    uint32_t id = 0;
    int turned = 0;
    if (!axMatchPaperSize(p->paper_width, p->paper_height, &id, &turned)) return 0;
    if (paper) *paper = int(id);
    if (orientation) *orientation = turned;
    return 1;
}

int openTargetFile(EmfInstance *p, const char *file_name)
{
    if (!file_name || !file_name[0]) return 0;
    if (p->dc) closeMetafile(p); // a new file completes the one before
    // Without a reference context GDI takes the display, and without a frame rectangle it works
    // out the bounds from what is drawn. The paper size therefore does not enter the file here;
    // callers learn it from the size functions below.
    p->dc = CreateEnhMetaFileA(nullptr, file_name, nullptr, nullptr);
    if (!p->dc) {
        axDebug(10, "openTargetFile", "CreateEnhMetaFile failed: %s: %s\n", file_name, strerror(errno));
        return 0;
    }
    // Copied because closeMetafile needs the name long after the caller's string may be gone.
    p->file_name = xaxStrClone(file_name);
    return 1;
}

int closeTarget(EmfInstance *p) { return closeMetafile(p); }

int isTargetOpened(EmfInstance *p) { return p->dc ? 1 : 0; }

uint32_t getDrawingCaps(EmfInstance *) { return axGetDefaultDrawingCaps(); }

uint32_t getGraphicsModeCaps(EmfInstance *) { return kRasterModeCaps; }

// The reference device's dots per inch: the metafile context's, or the
// screen's while no file is open.
void dotsPerInch(EmfInstance *p, int *x, int *y)
{
    HDC dc = p->dc ? p->dc : GetDC(nullptr);
    *x = GetDeviceCaps(dc, LOGPIXELSX);
    *y = GetDeviceCaps(dc, LOGPIXELSY);
    // Only the borrowed screen context is given back; the metafile's own must stay open.
    if (!p->dc) ReleaseDC(nullptr, dc);
}

// The printable area in drawing units. With the default paper at 96 dpi the width is 170 * 96 /
// 25.4 = 642.5, rounded to 643, and the height 257 * 96 / 25.4 = 971.3, rounded to 971. At scale 2
// the width becomes 643 / 2, cut to 321.
int getClientSize(EmfInstance *p, int *width, int *height)
{
    int dpi_x = 0, dpi_y = 0;
    dotsPerInch(p, &dpi_x, &dpi_y);
    double w =
        std::floor((p->paper_width - p->left_margin - p->right_margin) * dpi_x / kMillimetresPerInch + 0.5);
    double h =
        std::floor((p->paper_height - p->top_margin - p->bottom_margin) * dpi_y / kMillimetresPerInch + 0.5);
    if (width) *width = int(w / p->x_scale);
    if (height) *height = int(h / p->y_scale);
    return 1;
}

// In millimetres and independent of the scale, unlike getClientSize.
int getPrintableSize(EmfInstance *p, double *width, double *height)
{
    if (width) *width = p->paper_width - p->left_margin - p->right_margin;
    if (height) *height = p->paper_height - p->top_margin - p->bottom_margin;
    return 1;
}

// The client size and the window extent are divided by the scale: none but
// a positive one is taken.
int setScale(EmfInstance *p, double x, double y)
{
    // Written as a negated comparison so that NaN is refused too. Both factors are tested before
    // either is stored, so a refused call leaves the old scale whole.
    if (!(x > 0.0) || !(y > 0.0)) return 0;
    p->x_scale = x;
    p->y_scale = y;
    return 1;
}

// One drawing unit is one pixel of the reference device at scale 1; the
// origin stays at the file's (0, 0).
void transformCoordinate(EmfInstance *p)
{
    int width = GetDeviceCaps(p->dc, HORZRES), height = GetDeviceCaps(p->dc, VERTRES);
    axDebug(80, "transformCoordinate", "dev_width = %d, dev_height = %d, xfactor = %f, yfactor = %f\n", width,
            height, p->x_scale, p->y_scale);
    // The two extents below count only in this mapping mode; under the default one GDI ignores
    // them.
    if (!SetMapMode(p->dc, MM_ANISOTROPIC)) return;
    SIZE previous{};
    // The window extent is the device size divided by the scale, and the viewport extent is the
    // device size itself. On a 1920-pixel-wide device at scale 2, 960 units span 1920 pixels, so
    // each unit covers two.
    SetWindowExtEx(p->dc, int(std::lround(width / p->x_scale)), int(std::lround(height / p->y_scale)),
                   &previous);
    axDebug(80, "transformCoordinate", "previous window extent: %ld, %ld\n", long(previous.cx),
            long(previous.cy));
    SetViewportExtEx(p->dc, width, height, &previous);
    axDebug(80, "transformCoordinate", "previous viewport extent: %ld, %ld\n", long(previous.cx),
            long(previous.cy));
}

// The scale reaches the context here, so a setScale made later changes getClientSize at once but
// the mapping only at the next startDrawing. With no file open it still returns 1, and the drawing
// slots then return 0.
int startDrawing(EmfInstance *p, const char *)
{
    if (p->dc) transformCoordinate(p);
    return 1;
}

int endDrawing(EmfInstance *) { return 1; }

int copyImage(EmfInstance *p, HDC source, int sx, int sy, int swidth, int sheight, int dx, int dy, int dwidth,
              int dheight)
{
    if (!p->dc) return 0;
    return StretchBlt(p->dc, dx, dy, dwidth, dheight, source, sx, sy, swidth, sheight, SRCCOPY) ? 1 : 0;
}

AxGraphics *orFirst(AxGraphics *graphics) { return graphics ? graphics : axGetFirstGraphics(); }

// The context and graphics object a drawing slot works with; false when
// either is missing.
bool ready(EmfInstance *p, AxGraphics **graphics, HDC *dc)
{
    *dc = p->dc;
    *graphics = orFirst(*graphics);
    // graphics is both input and output: a null one has just been replaced by the first graphics
    // object.
    return *dc && *graphics;
}

// The pattern of the drawing slots: ready() supplies context and graphics, and the window layer
// does the work. The argument 1 asks for a filled shape; the outline twin makes the same call with
// 0.
int fillRectangle(EmfInstance *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawRectangleWin(dc, graphics, 1, g_null_pen, g_null_brush, x, y, width, height);
}

int drawRectangle(EmfInstance *instance, AxGraphics *graphics, int x, int y, int width, int height)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawRectangleWin(dc, graphics, 0, g_null_pen, g_null_brush, x, y, width, height);
}

int fillArc(EmfInstance *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawArcWin(dc, graphics, 1, g_null_pen, g_null_brush, x, y, width, height, start, arc);
}

int drawArc(EmfInstance *instance, AxGraphics *graphics, int x, int y, int width, int height, double start,
            double arc)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawArcWin(dc, graphics, 0, g_null_pen, g_null_brush, x, y, width, height, start, arc);
}

int drawLine(EmfInstance *instance, AxGraphics *graphics, int x1, int y1, int x2, int y2)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawLineWin(dc, graphics, x1, y1, x2, y2);
}

int drawPoint(EmfInstance *instance, AxGraphics *graphics, int x, int y)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawPointWin(dc, graphics, x, y);
}

int drawString(EmfInstance *instance, AxGraphics *graphics, int x, int y, const char *text)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawStringWin(dc, graphics, x, y, text);
}

// Measures on the metafile context, so the extents match what drawString records. It needs an open
// file; without one it returns 0 and leaves the outputs alone.
int getStringExtent(EmfInstance *instance, AxGraphics *graphics, const char *text, int *x, int *y, int *width,
                    int *height, int *advance)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axGetStringExtentDCWin(dc, graphics, text, x, y, width, height, advance);
}

// The slot passes an untyped pointer. This record sets no init_polygon_instance, and the cast
// takes the pointer to be the AxPolygon itself; giving polygons their own instance would mean
// changing both polygon functions.
int fillPolygon(EmfInstance *instance, AxGraphics *graphics, void *polygon)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawPolygonWin(dc, graphics, 1, g_null_pen, g_null_brush, static_cast<AxPolygon *>(polygon));
}

int drawPolygon(EmfInstance *instance, AxGraphics *graphics, void *polygon)
{
    HDC dc;
    if (!ready(instance, &graphics, &dc)) return 0;
    return axDrawPolygonWin(dc, graphics, 0, g_null_pen, g_null_brush, static_cast<AxPolygon *>(polygon));
}

// constinit has the record complete before any dynamic initialiser runs. The list of linked-in
// plug-ins is built by such an initialiser in another source file, whose order relative to this
// one is not fixed.
constinit AxDrawingPluginRec g_rec = drawingPluginRecord<EmfInstance>({
    .plugin = {.id = "EMF",
               .priority = 2,
               .flags = 0,
               .description = "Enhanced Meta File",
               .information = "Enhanced Meta File Plugin Version 0.1\n"
                              "Records drawings as Enhanced Meta Files (.emf).",
               .init = initPlugin},
    .file_types = kFileTypes,
    .file_descs = kFileDescriptions,
    .file_filters = kFileFilters,
});

} // namespace

AxDrawingPluginRec *axGetEMFDrawingPluginRec(void) { return &g_rec; }
