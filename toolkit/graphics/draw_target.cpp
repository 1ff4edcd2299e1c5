// Targets and pages of the drawing front end: opening a plug-in canvas's
// output (its own dialog or the save-file dialog), page setup, the page
// loop that runs the draw function once per page, page counts and ranges,
// scale and printable size, and closing the output.

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "base/paper.h"
#include "toolkit/core/callback.h"
#include "toolkit/graphics/draw.h"
#include "toolkit/graphics/plugin_canvas.h"
#include "toolkit/widgets/canvas.h"

namespace {

// Page setup starts from A4 portrait with 20 mm margins.
constexpr unsigned kDefaultPaper = AX_PAPER_ISO_A | 4u;
constexpr double kDefaultMargin = 20.0;
// The plug-in can draw more than one page (it has next_page).
constexpr uint32_t kMultiPageCap = 0x10u;
// A page range starting here asks for the current page only.
constexpr int kCurrentPageStart = -4;

AxDrawingDialogSeams g_seams;

AxPluginCanvasPart *partOf(AxComponent *canvas)
{
    return &reinterpret_cast<AxPluginCanvas *>(canvas)->canvas;
}

// The record of a plug-in canvas that holds an instance, else NULL.
AxDrawingPluginRec *createdRec(AxComponent *canvas)
{
    return axIsPluginCanvasCreated(canvas) ? axGetPluginCanvasRec(canvas) : nullptr;
}

// The record of a plug-in canvas whose target is open, else NULL.
AxDrawingPluginRec *drawableRec(AxComponent *canvas)
{
    return axIsPluginCanvasDrawable(canvas) ? axGetPluginCanvasRec(canvas) : nullptr;
}

int64_t pointerValue(const void *pointer) { return int64_t(reinterpret_cast<intptr_t>(pointer)); }

// A new target or setup changes the drawable area: the next measurement
// asks the plug-in again.
void forgetClientSize(AxComponent *canvas)
{
    canvas->component.client_width = -1;
    canvas->component.client_height = -1;
    axDebug(80, "axPluginCanvas", "client size initialized\n");
}

void forgetSizes(AxComponent *canvas)
{
    canvas->component.current_width = -1;
    canvas->component.current_height = -1;
    canvas->component.client_width = -1;
    canvas->component.client_height = -1;
}

// Without a dialog of its own the plug-in writes a file: the save-file
// dialog offers its types, and tells the plug-in which one was chosen
// even when the user cancelled.
int openTargetFile(AxComponent *canvas, AxDrawingPluginRec *rec, void *instance)
{
    if (!rec->open_target_file) {
        axDebug(10, "axOpenDrawingTargetDialogArg",
                "error: AxPluginCanvasDrawingRec(component)->open_target_file == NULL\n");
        return 0;
    }
    int filter_index = 0;
    const AxArg args[] = {
        {"bOverwritePrompt", 1},
        {"LFileTypes", pointerValue(rec->file_description_list)},
        {"LFileFilters", pointerValue(rec->file_filter_list)},
        {"PFileFilterIndex", pointerValue(&filter_index)},
    };
    char *file_name = g_seams.get_save_file_name
                          ? g_seams.get_save_file_name(axGetParent(canvas), nullptr, args, 4)
                          : nullptr;
    if (rec->set_file_type_index) rec->set_file_type_index(instance, filter_index);
    if (!file_name) return 0;
    int result = rec->open_target_file(instance, file_name);
    axFree(file_name);
    return result;
}

// The toolkit's own page setup for a plug-in that only takes the paper.
int runPageSetup(AxComponent *canvas, AxDrawingPluginRec *rec, void *instance)
{
    int paper = int(kDefaultPaper), orientation = 0;
    double left = kDefaultMargin, right = kDefaultMargin, top = kDefaultMargin, bottom = kDefaultMargin;
    if (rec->get_paper) rec->get_paper(instance, &paper, &orientation, &left, &right, &top, &bottom);
    unsigned chosen_paper = unsigned(paper), chosen_orientation = unsigned(orientation);
    int result = g_seams.get_page_setup
                     ? g_seams.get_page_setup(axGetParent(canvas), &chosen_paper, &chosen_orientation, &left,
                                              &right, &top, &bottom, nullptr, 0)
                     : 0;
    if (!result) return 0;
    // A paper the plug-in refuses is no accepted setup.
    if (!rec->set_paper(instance, int(chosen_paper), int(chosen_orientation), left, right, top, bottom)) {
        axDebug(10, "axOpenDrawingSetupDialogArg", "set_paper failed\n");
        return 0;
    }
    return result;
}

// The pages the loop draws: all of them, the plug-in's chosen range cut to
// the page count, or the current page; a single page unless the plug-in
// can go on to a next one.
void pagesToDraw(AxComponent *canvas, AxDrawingPluginRec *rec, bool current_valid, int *first, int *last)
{
    AxPluginCanvasPart *part = partOf(canvas);
    int all = std::max(part->num_page, 1);
    int start = 1, end = all;
    if (rec->get_page_range) {
        rec->get_page_range(axGetPluginCanvasInstance(canvas), &start, &end);
        if (current_valid && start == kCurrentPageStart) {
            start = end = part->current_page;
        } else if (start > 0) {
            end = std::min(end, part->num_page);
        } else {
            start = 1;
            end = all;
        }
    }
    if (end >= 2) {
        bool multi = rec->get_drawing_caps &&
                     (rec->get_drawing_caps(axGetPluginCanvasInstance(canvas)) & kMultiPageCap);
        if (!multi) start = end = 1;
    }
    *first = start;
    *last = end;
}

// Runs the draw function for each page; a refused next page ends the loop
// with 0, and so does a draw function that destroys the canvas.
int drawPages(AxComponent *canvas, AxDrawingPluginRec *rec, int first, int last, int result)
{
    AxPluginCanvasPart *part = partOf(canvas);
    uint64_t serial = axGetComponentSerial(canvas);
    for (int page = first; page <= last; page++) {
        part->current_page = page;
        part->draw_func(canvas, part->draw_data);
        if (!axIsComponentAlive(canvas, serial)) return 0;
        if (page == last) break;
        if (!rec->next_page || !rec->next_page(axGetPluginCanvasInstance(canvas))) {
            axDebug(10, "axStartDrawing", "next_page failed at page %d\n", page);
            result = 0;
            break;
        }
    }
    part->drawing_started = 0;
    canvas->component.call_reason = -1;
    return result;
}

int collectAndCall(int (*function)(AxComponent *, const AxArg *, int), AxComponent *canvas, va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    return function(canvas, args.data(), int(args.size()));
}

} // namespace

void axSetDrawingDialogSeams(const AxDrawingDialogSeams *seams)
{
    g_seams = seams ? *seams : AxDrawingDialogSeams{};
}

AxDrawingDialogSeams axGetDrawingDialogSeams(void) { return g_seams; }

int axOpenDrawingTargetDialog(AxComponent *canvas, ...)
{
    va_list list;
    va_start(list, canvas);
    int result = collectAndCall(axOpenDrawingTargetDialogArg, canvas, &list);
    va_end(list);
    return result;
}

int axOpenDrawingTargetDialogArg(AxComponent *canvas, const AxArg *args, int count)
{
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (!rec) return 0;
    AxPluginCanvasPart *part = partOf(canvas);
    void *instance = axGetPluginCanvasInstance(canvas);
    // A new target starts undrawn, whatever the previous one left behind;
    // plug-ins without start_drawing draw as soon as it is open.
    part->drawing_started = rec->start_drawing ? 0 : 1;
    if (rec->set_page_range) {
        int pages = std::max(part->num_page, 1);
        rec->set_page_range(instance, 1, pages, pages);
    }
    int result = rec->open_target_dialog ? rec->open_target_dialog(instance, args, count)
                                         : openTargetFile(canvas, rec, instance);
    if (result == 1)
        forgetClientSize(canvas);
    else if (!rec->start_drawing)
        part->drawing_started = 0;
    return result;
}

int axOpenDrawingSetupDialog(AxComponent *canvas, ...)
{
    va_list list;
    va_start(list, canvas);
    int result = collectAndCall(axOpenDrawingSetupDialogArg, canvas, &list);
    va_end(list);
    return result;
}

int axOpenDrawingSetupDialogArg(AxComponent *canvas, const AxArg *args, int count)
{
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (!rec || (!rec->open_setup_dialog && !rec->set_paper)) return 0;
    void *instance = axGetPluginCanvasInstance(canvas);
    int result = rec->open_setup_dialog ? rec->open_setup_dialog(instance, args, count)
                                        : runPageSetup(canvas, rec, instance);
    if (result == 1) forgetClientSize(canvas);
    return result;
}

int axStartDrawing(AxComponent *canvas, const char *document_name)
{
    if (!axIsPluginCanvas(canvas)) return axRedrawCanvas(canvas);
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    if (rec && !rec->start_drawing) return 1;
    if (!axIsPluginCanvasDrawable(canvas)) return 0;
    AxPluginCanvasPart *part = partOf(canvas);
    part->drawing_started = 1;
    bool current_valid = part->current_page >= 1 && part->current_page <= part->num_page;
    if (!current_valid) part->current_page = 1;
    int result = rec->start_drawing(axGetPluginCanvasInstance(canvas), document_name);
    axDebug(80, "axStartDrawing", "start_drawing result: %d\n", result);
    if (!result) {
        part->drawing_started = 0;
        part->current_page = 0;
        return 0;
    }
    // The plug-in asks for its pages through the host callback, or the
    // application draws them itself: drawing stays started.
    if (axTestPluginFlags(part->plugin, AX_DRAWING_PLUGIN_FLAG_HOST_DRAW) || !part->draw_func) {
        axDebug(80, "axStartDrawing", "skip draw_func of axPluginCanvas\n");
        return result;
    }
    int first = 1, last = 1;
    pagesToDraw(canvas, rec, current_valid, &first, &last);
    // A first drawing after a change of target or setup is a resize.
    bool size_unknown = canvas->component.client_width == -1 && canvas->component.client_height == -1;
    canvas->component.call_reason = size_unknown ? AX_CR_RESIZE : AX_CR_EXPOSE;
    return drawPages(canvas, rec, first, last, result);
}

int axEndDrawing(AxComponent *canvas)
{
    if (!axIsPluginCanvas(canvas)) return 1;
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    if (rec && !rec->end_drawing) return 1;
    if (!axIsPluginCanvasDrawable(canvas)) return 0;
    return rec->end_drawing(axGetPluginCanvasInstance(canvas));
}

int axNextDrawingPage(AxComponent *canvas)
{
    if (!axIsPluginCanvasDrawingStarted(canvas)) return 0;
    AxDrawingPluginRec *rec = axGetPluginCanvasRec(canvas);
    if (!rec->next_page) return 0;
    int result = rec->next_page(axGetPluginCanvasInstance(canvas));
    if (result == 1) partOf(canvas)->current_page++;
    return result;
}

int axCloseDrawingTarget(AxComponent *canvas)
{
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (!rec || !rec->close_target) return 1;
    int result = rec->close_target(axGetPluginCanvasInstance(canvas));
    // Nothing of this target's drawing reaches the next one.
    AxPluginCanvasPart *part = partOf(canvas);
    part->current_page = 0;
    part->drawing_started = 0;
    forgetClientSize(canvas);
    return result;
}

int axSetNumPage(AxComponent *canvas, int count)
{
    if (!axIsPluginCanvas(canvas)) return count == 1 ? 1 : 0;
    AxPluginCanvasPart *part = partOf(canvas);
    if (count >= 2 && !axTestPluginFlags(part->plugin, AX_DRAWING_PLUGIN_FLAG_MULTI_PAGE)) {
        axDebug(10, "axSetNumPage", "multi-page not supported\n");
        return 0;
    }
    part->num_page = std::max(count, 1);
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (!rec || !rec->set_page_range) return 1;
    return rec->set_page_range(axGetPluginCanvasInstance(canvas), 1, count, count);
}

int axSetPageRange(AxComponent *canvas, int start, int end, int count)
{
    if (!axIsPluginCanvas(canvas)) return count == 1 ? 1 : 0;
    AxPluginCanvasPart *part = partOf(canvas);
    part->num_page = std::max(part->num_page, count);
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (!rec || !rec->set_page_range) return 0;
    return rec->set_page_range(axGetPluginCanvasInstance(canvas), start, end, count);
}

int axGetPageRange(AxComponent *canvas, int *start, int *end)
{
    if (!axIsPluginCanvas(canvas)) return 0;
    int first = 1, last = 1, result = 1;
    AxDrawingPluginRec *rec = createdRec(canvas);
    if (rec && rec->get_page_range)
        result = rec->get_page_range(axGetPluginCanvasInstance(canvas), &first, &last);
    if (start) *start = first;
    if (end) *end = last;
    return result;
}

int axSetDrawingScale(AxComponent *canvas, double x_factor, double y_factor)
{
    AxDrawingPluginRec *rec = drawableRec(canvas);
    if (!rec || !rec->set_scale) return 0;
    int result = rec->set_scale(axGetPluginCanvasInstance(canvas), x_factor, y_factor);
    if (result == 1) forgetSizes(canvas);
    return result;
}

int axGetDrawingPrintableSize(AxComponent *canvas, double *width_mm, double *height_mm)
{
    AxDrawingPluginRec *rec = drawableRec(canvas);
    if (!rec || !rec->get_printable_size) return 0;
    double width = 0, height = 0;
    int result = rec->get_printable_size(axGetPluginCanvasInstance(canvas), &width, &height);
    if (width_mm) *width_mm = width;
    if (height_mm) *height_mm = height;
    return result;
}

int axIsPrinterCanvas(AxComponent *component)
{
    if (!axIsPluginCanvas(component) || !component->object.name) return 0;
    return axStrCaseCmp(component->object.name, "Printer") == 0 ? 1 : 0;
}
