// The Canvas class: off-screen image, draw callback, exposure and resize,
// scroll values and zoom.

#include "toolkit/widgets/canvas.h"
#include "toolkit/widgets/slider.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/debug.h"
#include "base/numeric.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/draw_win.h"
#include "toolkit/win/window_proc.h"

namespace {

// Scroll-bar codes of WM_HSCROLL and WM_VSCROLL.
constexpr int kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5;
// A native bar holds 16-bit positions.
constexpr int kBarRange = 32768;

#define CV(field) uint32_t(offsetof(AxCanvas, canvas) + offsetof(AxCanvasPart, field))
// Adds three offsets, the canvas part, the axis within it and the field within the axis, so both
// axes share one set of field names.
#define AX_(axis, field)                                                                                     \
    uint32_t(offsetof(AxCanvas, canvas) + offsetof(AxCanvasPart, axis) + offsetof(AxCanvasAxis, field))
#define PR(field) uint32_t(offsetof(AxCanvas, primitive) + offsetof(AxPrimitiveArch, field))
// CR parameters are fixed at creation, many of them because they become window styles; CLR ones
// may change later and go through canvasSetParams.
constexpr uint32_t CR = AX_PARAM_CREATE | AX_PARAM_GET;
constexpr uint32_t CLR = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

// The default page size equals the default maximum of 100, so an axis has nothing to scroll until
// its range or page is changed. bExposed can only be read: axProcessFirstExposure writes it.
const AxParamRec kCanvasParams[] = {
    {"bBorderOn", CR, CV(border_on), "0"},
    {"bFocusable", CR, CV(focusable), "0"},
    {"bDrawBackground", CR, CV(draw_background), "0"},
    {"bUseTabKey", CR, CV(use_tab_key), "0"},
    {"bUseArrowKey", CR, CV(use_arrow_key), "0"},
    {"FDrawFunc", CLR, PR(draw_func), nullptr},
    {"PDrawData", CLR, PR(draw_data), nullptr},
    {"bAcceptWheelEvent", CR, CV(accept_wheel_event), "0"},
    {"bWheelTargetHorizontal", CLR, CV(wheel_target_horizontal), "0"},
    {"bScrollLeftByWheelDown", CLR, CV(scroll_left_by_wheel_down), "0"},
    {"bScrollHorizontal", CR, CV(scroll_horizontal), "0"},
    {"iHorizontalValue", CLR, AX_(horizontal, value), "0"},
    {"iHorizontalMinimum", CLR, AX_(horizontal, minimum), "0"},
    {"iHorizontalMaximum", CLR, AX_(horizontal, maximum), "100"},
    {"iHorizontalPageSize", CLR, AX_(horizontal, page_size), "100"},
    {"iHorizontalIncrement", CLR, AX_(horizontal, increment), "10"},
    {"iHorizontalPageIncrement", CLR, AX_(horizontal, page_increment), "100"},
    {"iHorizontalWheelIncrement", CLR, AX_(horizontal, wheel_increment), "5"},
    {"dHorizontalContentFactor", CLR, AX_(horizontal, content_factor), "1.0"},
    {"bScrollVertical", CR, CV(scroll_vertical), "0"},
    {"iVerticalValue", CLR, AX_(vertical, value), "0"},
    {"iVerticalMinimum", CLR, AX_(vertical, minimum), "0"},
    {"iVerticalMaximum", CLR, AX_(vertical, maximum), "100"},
    {"iVerticalPageSize", CLR, AX_(vertical, page_size), "100"},
    {"iVerticalIncrement", CLR, AX_(vertical, increment), "10"},
    {"iVerticalPageIncrement", CLR, AX_(vertical, page_increment), "100"},
    {"iVerticalWheelIncrement", CLR, AX_(vertical, wheel_increment), "5"},
    {"dVerticalContentFactor", CLR, AX_(vertical, content_factor), "1.0"},
    {"eWheelSubstitutiveButton", CR, CV(wheel_substitutive_button), "1"},
    {"bExposed", AX_PARAM_GET, CV(exposed), nullptr},
};

// An unchecked cast, so the component must be a canvas; public functions test that with
// isCreatedCanvas first.
AxCanvasPart *partOf(AxComponent *canvas) { return &reinterpret_cast<AxCanvas *>(canvas)->canvas; }

bool isCreatedCanvas(AxComponent *canvas) { return canvas && axIsCanvas(canvas) && canvas->object.created; }

// When the query fails, the last known size is kept.
void measureClient(AxComponent *canvas)
{
    RECT rect{};
    if (GetClientRect(axGetWindowHandleWin(canvas), &rect)) {
        canvas->component.client_width = rect.right - rect.left;
        canvas->component.client_height = rect.bottom - rect.top;
    }
}

// Records the size last drawn for, which axExposeCanvasCB compares to tell a plain repaint from a
// change of size.
void rememberClient(AxComponent *canvas)
{
    partOf(canvas)->last_client_width = canvas->component.client_width;
    partOf(canvas)->last_client_height = canvas->component.client_height;
}

void canvasPartInit(AxObject *object)
{
    AxCanvas *c = reinterpret_cast<AxCanvas *>(object);
    c->component.orientation = 1;
    c->component.margin_width = c->component.margin_height = c->component.spacing = 7;
    // setupAxis fills in a divisor only for an axis that scrolls, while axProcessCanvasScroll
    // divides by it for whichever axis it is given, so neither may start at zero.
    c->canvas.horizontal_divisor = c->canvas.vertical_divisor = 1;
}

// Scales an axis down to what a native bar can hold. A maximum of 100000 gives a divisor of 132767
// / 32768 = 4 and a bar maximum of 25000; a value of 50000 then sits at 12500 and a page size of
// 1000 becomes 251. Windows lets the thumb reach maximum - (page - 1), so the extra one makes the
// last position 25000 - 250 = 24750, which stands for 99000.
void setupAxis(HWND hwnd, int which, const AxCanvasAxis &axis, int32_t *divisor, AxCanvasScrollBar *bar)
{
    *divisor = axis.maximum < kBarRange ? 1 : int32_t((int64_t(axis.maximum) + kBarRange - 1) / kBarRange);
    // The bar's page is one more than the page size: kept within an int.
    int64_t page = int64_t(axis.page_size / *divisor) + 1;
    *bar = AxCanvasScrollBar{.minimum = axis.minimum / *divisor,
                             .maximum = axis.maximum / *divisor,
                             .page = int32_t(std::min<int64_t>(page, INT32_MAX)),
                             .position = axis.value / *divisor};
    // The divisor and bar fields are already set, so the scroll arithmetic holds even without a
    // window.
    if (!hwnd) return;
    // SIF_DISABLENOSCROLL greys the bar out when there is nothing to scroll. Hiding it would
    // change the client area and set off another resize.
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO),
                    .fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                    .nMin = bar->minimum,
                    .nMax = bar->maximum,
                    .nPage = UINT(std::max(bar->page, 0)),
                    .nPos = bar->position,
                    .nTrackPos = 0};
    SetScrollInfo(hwnd, which, &info, TRUE);
}

void resizeHandler(AxComponent *canvas, void *data)
{
    // Size changes before the first showing are ignored, so they do not start the first drawing
    // early.
    if (AX_PRIMITIVE(canvas)->shown_once) axResizeCanvasCB(canvas, data);
}

int canvasCreate(AxObject *object)
{
    AxComponent *canvas = reinterpret_cast<AxComponent *>(object);
    AxPrimitiveArch *p = AX_PRIMITIVE(canvas);
    AxCanvasPart *part = partOf(canvas);
    AxComponentPart &c = canvas->component;
    // A callback passed at creation takes the place of FDrawFunc and PDrawData.
    if (c.callback_func) {
        p->draw_func = c.callback_func;
        p->draw_data = c.callback_data;
    }
    HWND parent = axGetWindowHandleWin(axGetParent(canvas));
    if (!parent) return 0;
    c.x = c.y = 0;
    c.current_width = c.width;
    c.current_height = c.height;
    if (!c.disable_initial_scaling) axScaleComponentGeometryWin(canvas);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | (part->focusable ? WS_TABSTOP : 0) |
                  (part->scroll_horizontal ? WS_HSCROLL : 0) | (part->scroll_vertical ? WS_VSCROLL : 0);
    // An empty size is raised to 1 by 1 for the window only. For a child window the menu argument
    // carries its identifier.
    p->hwnd = CreateWindowExA(
        part->border_on ? WS_EX_CLIENTEDGE : 0, "axCanvas", object->name ? object->name : "", style, c.x, c.y,
        c.current_width > 0 ? c.current_width : 1, c.current_height > 0 ? c.current_height : 1, parent,
        reinterpret_cast<HMENU>(intptr_t(c.component_id)), nullptr, nullptr);
    if (!p->hwnd) return 0;
    // This needs the window handle, as the bars belong to the window itself.
    axSetupCanvasScrollBars(canvas);
    // These handlers share the callback table with those of users, so axEmitDrawCallback has to
    // skip them through isOwnHandler or a redraw would call itself.
    axAddCallback(canvas, AX_RESIZE_CALLBACK, resizeHandler, nullptr);
    axAddCallback(canvas, AX_EXPOSE_CALLBACK, axExposeCanvasCB, nullptr);
    return 1;
}

int canvasSetParams(AxObject *object)
{
    AxCanvasPart *part = partOf(reinterpret_cast<AxComponent *>(object));
    axDebug(80, "canvasSetParams", "h_content_factor = %f, v_content_factor = %f\n",
            part->horizontal.content_factor, part->vertical.content_factor);
    // A new range, page or value may need another divisor, so both bars are derived afresh. No
    // redraw follows from here.
    axSetupCanvasScrollBars(reinterpret_cast<AxComponent *>(object));
    return 1;
}

// Also run for canvases freed with their window, without the destroy slot.
void canvasPartFree(AxObject *object)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(reinterpret_cast<AxComponent *>(object));
    // The context goes first, because a bitmap cannot be deleted while it is selected into one.
    // Clearing both handles lets this run again after canvasDestroy without a second delete.
    if (p->offscreen_dc) DeleteDC(p->offscreen_dc);
    if (p->offscreen_bitmap) DeleteObject(p->offscreen_bitmap);
    p->offscreen_dc = nullptr;
    p->offscreen_bitmap = nullptr;
}

int canvasDestroy(AxObject *object)
{
    // The image is released while the object is still whole, before the superclass tears it down.
    canvasPartFree(object);
    return axPrimitiveClassRec.destroy ? axPrimitiveClassRec.destroy(object) : 1;
}

bool isOwnHandler(AxCallbackFunc function)
{
    return function == axExposeCanvasCB || function == resizeHandler;
}

// Copies the whole image through the window's context and validates the
// window, so that no pending paint repeats the copy.
void copyWhole(AxComponent *canvas)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(canvas);
    HDC dc = GetDC(p->hwnd);
    BitBlt(dc, 0, 0, canvas->component.client_width, canvas->component.client_height, p->offscreen_dc, 0, 0,
           SRCCOPY);
    ReleaseDC(p->hwnd, dc);
    ValidateRect(p->hwnd, nullptr);
}

void copyUpdateRect(AxComponent *canvas)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(canvas);
    RECT update{};
    // The rectangle must be read before BeginPaint, which validates the window and empties the
    // update region. If nothing is pending, the whole window is invalidated so that a later
    // WM_PAINT does the copy.
    if (!GetUpdateRect(p->hwnd, &update, FALSE)) {
        axDebug(80, "axCanvasRefresh", "GetUpdateRect failed\n");
        InvalidateRect(p->hwnd, nullptr, FALSE);
        return;
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(p->hwnd, &paint);
    BitBlt(dc, update.left, update.top, update.right - update.left, update.bottom - update.top,
           p->offscreen_dc, update.left, update.top, SRCCOPY);
    EndPaint(p->hwnd, &paint);
}

// The results point into the canvas part, so what a caller writes through them changes the canvas
// itself.
AxCanvasAxis *axisOf(AxComponent *canvas, int horizontal, int32_t **divisor, AxCanvasScrollBar **bar)
{
    AxCanvasPart *part = partOf(canvas);
    *divisor = horizontal ? &part->horizontal_divisor : &part->vertical_divisor;
    *bar = horizontal ? &part->horizontal_bar : &part->vertical_bar;
    return horizontal ? &part->horizontal : &part->vertical;
}

bool scrolls(const AxCanvasPart *part) { return part->scroll_horizontal || part->scroll_vertical; }

// WM_HSCROLL or WM_VSCROLL of the canvas's own bar. A request that moves
// nothing is swallowed; a moved value lets the scroll callbacks run.
int canvasScroll(AxComponent *canvas, UINT message, WPARAM wparam)
{
    if (AX_PRIMITIVE(canvas)->lparam) return 0; // a scroll bar control of its own, not the canvas's bar
    int horizontal = message == WM_HSCROLL ? 1 : 0;
    // The position travels in 16 bits: one of a bar reaching below zero
    // arrives as its unsigned twin beyond the bar's maximum.
    const AxCanvasScrollBar &bar = horizontal ? partOf(canvas)->horizontal_bar : partOf(canvas)->vertical_bar;
    int position = HIWORD(wparam);
    // With a bar from -100 to 200, position -50 arrives as 65486. That is above 200, and 65486 -
    // 65536 = -50 is not below -100, so it is taken as -50.
    if (position > bar.maximum && position - 0x10000 >= bar.minimum) position -= 0x10000;
    return axProcessCanvasScroll(canvas, horizontal, LOWORD(wparam), position) == 1 ? 0 : 1;
}

// The wheel over a scrolling canvas moves one axis and hands the new value
// to the canvas as a thumb position. The tilt wheel and Shift with the
// wheel turn the target to the other axis, as the reported wheel delta does.
int canvasWheel(AxComponent *canvas, UINT message, WPARAM wparam)
{
    AxCanvasPart *part = partOf(canvas);
    bool shift = (LOWORD(wparam) & MK_SHIFT) != 0;
    // The inequality works as an exclusive or: Shift flips the chosen axis, and a tilt wheel flips
    // it again, so both together cancel out.
    bool horizontal = (part->wheel_target_horizontal != 0) != shift;
    if (message == WM_MOUSEHWHEEL) horizontal = !horizontal;
    // Returning 0 leaves the event unhandled when the target axis does not scroll.
    if (horizontal ? !part->scroll_horizontal : !part->scroll_vertical) return 0;
    // Kept as a fraction, so a fine wheel that reports 60 counts as half a notch.
    double notches = GET_WHEEL_DELTA_WPARAM(wparam) / double(WHEEL_DELTA);
    AxCanvasAxis &axis = horizontal ? part->horizontal : part->vertical;
    // Turning the wheel forward lowers a vertical value and raises a horizontal one. From 50 with
    // an increment of 5, one notch gives 45 or 55.
    double moved = horizontal ? axis.value + axis.wheel_increment * notches
                              : axis.value - axis.wheel_increment * notches;
    int value = axSaturateToInt32(axRound(moved));
    axClampSliderValue(&value, axis.minimum, axis.maximum, axis.page_size);
    int divisor = horizontal ? part->horizontal_divisor : part->vertical_divisor;
    // The message carries bar units, so the value is divided first: with a divisor of 4, 50000 is
    // sent as 12500.
    int position = axSaturateToInt32(axRound(double(value) / (divisor > 0 ? divisor : 1)));
    // Sending a thumb message takes the wheel through the same path as a dragged bar, callbacks
    // included. Only the low 16 bits of the position survive, and canvasScroll restores the sign.
    SendMessageA(axGetWindowHandleWin(canvas), horizontal ? WM_HSCROLL : WM_VSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, position), 0);
    return 1;
}

// Ctrl with the wheel: the canvas zooms by two per notch.
int canvasZoom(AxComponent *canvas, int notches)
{
    if (!isCreatedCanvas(canvas)) return 0;
    // The new page size is worked out from the client extent, so that has to be current.
    measureClient(canvas);
    // One notch forward gives 2, one back gives 0.5, and two back give 0.25.
    double factor = std::pow(2.0, notches);
    if (scrolls(partOf(canvas))) return axZoomScrollCanvasLimit(canvas, factor);
    return axUpdateCanvasContentFactor(canvas, 1, factor);
}

void canvasClassInitialize(AxClassRec *)
{
    // The current table is read first and only three entries are replaced, so hooks set by others
    // survive.
    AxWindowProcSeams seams = axGetWindowProcSeams();
    seams.canvas_scroll = canvasScroll;
    seams.canvas_wheel = canvasWheel;
    seams.canvas_zoom = canvasZoom;
    axSetWindowProcSeams(&seams);
}

} // namespace

// get_params is null because scrolling writes its new values straight into the canvas part,
// leaving nothing to fetch from the window on a read.
AxClassRec axCanvasClassRec = {
    .name = "Canvas",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxCanvas)),
    .param_count = int32_t(sizeof(kCanvasParams) / sizeof(kCanvasParams[0])),
    .params = kCanvasParams,
    .part_init = canvasPartInit,
    .part_free = canvasPartFree,
    .initialized = 0,
    .class_initialize = canvasClassInitialize,
    .reserved = nullptr,
    .create = canvasCreate,
    .destroy = canvasDestroy,
    .set_params = canvasSetParams,
    .get_params = nullptr,
    .layout_flag = 1,
    .window_flag = 0,
    .container_flag = 1,
    .methods = {},
};
AxClassRec *axCanvasClass = &axCanvasClassRec;

// The variable arguments are gathered before the parent is tested, so va_end runs on each path.
// Returns null when the parent is null, not created or not a composite.
AxComponent *axCreateCanvas(AxComponent *parent, const char *name, int width, int height, ...)
{
    va_list list;
    va_start(list, height);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    if (!parent || !axIsCreated(parent) || !axIsCompositeComponent(parent)) return nullptr;
    args.push_back(AxArg{"iInitialWidth", width});
    args.push_back(AxArg{"iInitialHeight", height});
    return axCreateComponentArg(axCanvasClass, nullptr, name, parent, args.data(), int(args.size()));
}

// Runs the draw function first, then the matching callbacks registered for this canvas on its
// window. Returns 1 if at least one ran.
int axEmitDrawCallback(AxComponent *canvas)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(canvas);
    // Any of the functions may destroy the canvas, with its window.
    uint64_t serial = axGetComponentSerial(canvas);
    int ran = 0;
    if (p->draw_func) {
        axDebug(80, "axEmitDrawCallback", "call draw_func\n");
        p->draw_func(canvas, p->draw_data);
        ran = 1;
        // Once the canvas is gone its fields and the window's table may be gone too, so nothing
        // more is read.
        if (!axIsComponentAlive(canvas, serial)) return ran;
    }
    AxPrimitiveArch *w = axPrimitiveArchOf(axGetWindow(canvas));
    if (!w) return ran;
    // Every reason except a resize counts as a paint, so scrolling and zooming also reach the
    // expose callbacks.
    UINT wanted = canvas->component.call_reason == AX_CR_RESIZE ? WM_SIZE : WM_PAINT;
    // By index: a callback may add entries and move the table.
    for (int i = 0; i < w->callbacks.count; i++) {
        // The entry is copied because the call below may reallocate the table it came from.
        AxCallbackEntry e = w->callbacks.entries[i];
        if (e.component != canvas || UINT(e.message) != wanted || !e.function || isOwnHandler(e.function))
            continue;
        e.function(canvas, e.data);
        ran = 1;
        if (!axIsComponentAlive(canvas, serial)) return ran;
    }
    return ran;
}

int axCanvasRedraw(AxComponent *canvas)
{
    AxComponentPart &c = canvas->component;
    // The off-screen image is brought to the client size before anything is drawn into it.
    axUpdateCompatibleBitmapWin(canvas, c.client_width, c.client_height);
    AxCanvasPart *part = partOf(canvas);
    part->refreshed = 0;
    AxTopLevel *top = axGetTopLevel();
    HDC dc = AX_PRIMITIVE(canvas)->offscreen_dc;
    if (part->draw_background && top && dc) {
        // Saving the context keeps the pen and brush that the draw function may have left
        // selected.
        int saved = SaveDC(dc);
        SelectObject(dc, top->arch.null_pen);
        SelectObject(dc, top->arch.bg_brush);
        // Rectangle leaves out its right and bottom edges, and the null pen draws no outline, so
        // the box overshoots the client area by one on each side to fill it completely.
        Rectangle(dc, -1, -1, c.client_width + 1, c.client_height + 1);
        RestoreDC(dc, saved);
    }
    uint64_t serial = axGetComponentSerial(canvas);
    axEmitDrawCallback(canvas);
    if (!axIsComponentAlive(canvas, serial)) return 0; // destroyed while drawing
    // A draw function may have called axRefreshCanvas itself, in which case the image is already
    // on screen and a second copy is skipped.
    if (!part->refreshed) axRefreshCanvas(canvas);
    return 1;
}

int axRedrawCanvas(AxComponent *canvas)
{
    if (!isCreatedCanvas(canvas)) return 0;
    // A window shrunk to nothing has no area to draw, and this stops before an empty bitmap is
    // asked for.
    if (canvas->component.client_width <= 0 || canvas->component.client_height <= 0) {
        axDebug(80, "axRedrawCanvas", "failed: client size is 0\n");
        return 0;
    }
    return axCanvasRedraw(canvas);
}

int axCanvasRefresh(AxComponent *canvas)
{
    if (!axIsDrawableArch(canvas)) return 0;
    // Set before the copy and only for a drawable canvas, this tells axCanvasRedraw that its own
    // refresh is not needed.
    partOf(canvas)->refreshed = 1;
    // During WM_PAINT the copy must go through BeginPaint, which also ends the paint request; at
    // other times there may be no update region, so the whole image is copied directly.
    if (AX_PRIMITIVE(canvas)->message == WM_PAINT)
        copyUpdateRect(canvas);
    else
        copyWhole(canvas);
    return 1;
}

int axRefreshCanvas(AxComponent *canvas)
{
    if (!canvas || !isCreatedCanvas(canvas)) return 0;
    AxComponentPart &c = canvas->component;
    if (c.client_width <= 0 || c.client_height <= 0 || !axIsDrawableArch(canvas)) {
        axDebug(80, "axRefreshCanvas", "not drawable: %s: width = %d, height = %d\n",
                canvas->object.name ? canvas->object.name : "", c.client_width, c.client_height);
        return 0;
    }
    return axCanvasRefresh(canvas);
}

// Copies one rectangle in client coordinates. It leaves the refreshed flag alone, so when a draw
// function calls it to show progress, axCanvasRedraw still copies the full image at the end.
int axRefreshCanvasArea(AxComponent *canvas, int x, int y, int width, int height)
{
    if (!canvas || !isCreatedCanvas(canvas) || !axIsDrawableArch(canvas) || width <= 0 || height <= 0)
        return 0;
    AxPrimitiveArch *p = AX_PRIMITIVE(canvas);
    RECT area{x, y, x + width, y + height};
    if (p->message == WM_PAINT) {
        // While a paint is being handled, the area is only marked, and a paint copy picks it up.
        InvalidateRect(p->hwnd, &area, FALSE);
        return 1;
    }
    HDC dc = GetDC(p->hwnd);
    BitBlt(dc, x, y, width, height, p->offscreen_dc, x, y, SRCCOPY);
    ReleaseDC(p->hwnd, dc);
    ValidateRect(p->hwnd, &area);
    return 1;
}

int axProcessFirstExposure(AxComponent *canvas)
{
    // Set before any drawing, so that a nested exposure takes the copying branch of
    // axExposeCanvasCB instead of starting a first drawing again.
    partOf(canvas)->exposed = 1;
    measureClient(canvas);
    // An exposure while the first drawing runs (a long one lets messages
    // through) then finds the size drawn for and only copies.
    rememberClient(canvas);
    return axRedrawCanvas(canvas);
}

// An unchanged client size only needs the stored image copied; a changed one needs a new drawing,
// reported to callbacks as a resize.
void axExposeCanvasCB(AxComponent *canvas, void *)
{
    if (!isCreatedCanvas(canvas)) return;
    AxCanvasPart *part = partOf(canvas);
    uint64_t serial = axGetComponentSerial(canvas);
    part->refreshed = 0;
    if (part->exposed) {
        axDebug(80, "axExposeCanvasCB", "exposure (not first)\n");
        measureClient(canvas);
        if (canvas->component.client_width == part->last_client_width &&
            canvas->component.client_height == part->last_client_height) {
            axRefreshCanvas(canvas);
        } else {
            canvas->component.call_reason = AX_CR_RESIZE;
            axRedrawCanvas(canvas);
        }
    } else {
        axProcessFirstExposure(canvas);
    }
    // The drawing may have destroyed the canvas, so the serial is checked before its fields are
    // written.
    if (axIsComponentAlive(canvas, serial)) rememberClient(canvas);
}

void axResizeCanvasCB(AxComponent *canvas, void *)
{
    if (!isCreatedCanvas(canvas)) return;
    AxCanvasPart *part = partOf(canvas);
    int saved_reason = canvas->component.call_reason;
    uint64_t serial = axGetComponentSerial(canvas);
    part->refreshed = 0;
    if (part->exposed) {
        axDebug(80, "axResizeCanvasCB", "normal resize process\n");
        canvas->component.call_reason = AX_CR_RESIZE;
        measureClient(canvas);
        // A relative factor of 1.0 leaves the zoom as it is and just fits the page sizes to the
        // new client area: 400 pixels at a content factor of 2 show a page of 200.
        axUpdateCanvasContentFactor(canvas, 1, 1.0);
        axRedrawCanvas(canvas);
    } else {
        // If a resize comes before any exposure, it counts as the first one, and the draw
        // callbacks see it as an expose.
        canvas->component.call_reason = AX_CR_EXPOSE;
        axProcessFirstExposure(canvas);
    }
    if (!axIsComponentAlive(canvas, serial)) return;
    rememberClient(canvas);
    // The reason was changed only for the drawing; a caller in the middle of another event gets
    // its own back.
    canvas->component.call_reason = saved_reason;
}

int axSetCanvasCursor(AxComponent *canvas, AxCursor *cursor)
{
    if (!isCreatedCanvas(canvas)) return 0;
    // A null cursor stores a null handle, which is how axUnsetCanvasCursor clears it.
    AX_PRIMITIVE(canvas)->cursor = cursor ? cursor->handle : nullptr;
    return 1;
}

int axUnsetCanvasCursor(AxComponent *canvas) { return axSetCanvasCursor(canvas, nullptr); }

int axIsCanvasFocused(AxComponent *canvas)
{
    // A canvas created without bFocusable reports 0 even if its window holds the focus.
    if (!isCreatedCanvas(canvas) || !partOf(canvas)->focusable) return 0;
    return GetFocus() == axGetWindowHandleWin(canvas) ? 1 : 0;
}

int axSetupCanvasScrollBars(AxComponent *canvas)
{
    AxCanvasPart *part = partOf(canvas);
    HWND hwnd = axGetWindowHandleWin(canvas);
    if (part->scroll_horizontal)
        setupAxis(hwnd, SB_HORZ, part->horizontal, &part->horizontal_divisor, &part->horizontal_bar);
    if (part->scroll_vertical)
        setupAxis(hwnd, SB_VERT, part->vertical, &part->vertical_divisor, &part->vertical_bar);
    return scrolls(part) ? 1 : 0;
}

// Applies one scroll request to an axis, moves the native thumb and redraws. Returns 0 when the
// canvas is not created, the code is unknown or the thumb has not left the current value.
int axProcessCanvasScroll(AxComponent *canvas, int horizontal, int code, int position)
{
    if (!isCreatedCanvas(canvas)) return 0;
    int32_t *divisor;
    AxCanvasScrollBar *bar;
    AxCanvasAxis *axis = axisOf(canvas, horizontal, &divisor, &bar);
    // Steps in doubles: a huge increment or content factor saturates
    // instead of wrapping the value.
    double value = axis->value;
    auto step = [&](int increment) {
        // Steps grow with the zoom: an increment of 10 at a content factor of 2 moves the value by
        // 20. A factor of exactly 1.0 needs no rounding.
        return axis->content_factor != 1.0 ? axRound(increment * axis->content_factor) : double(increment);
    };
    switch (code) {
    case kLineUp: value -= step(axis->increment); break;
    case kLineDown: value += step(axis->increment); break;
    case kPageUp: value -= step(axis->page_increment); break;
    case kPageDown: value += step(axis->page_increment); break;
    case kThumbPosition:
    case kThumbTrack:
        // The thumb moves in bar units, so with a divisor of 4 position 12500 means 50000, and
        // dragging reaches only multiples of 4. Drag messages often repeat a position, and the
        // test below spares those a redraw.
        value = double(*divisor) * position;
        if (value == axis->value) return 0;
        break;
    default: return 0;
    }
    int clamped = axSaturateToInt32(value);
    if (axIsSensitive(canvas)) {
        axClampSliderValue(&clamped, axis->minimum, axis->maximum, axis->page_size);
        bar->position = clamped / *divisor;
        // Only the position is passed; the range and page set by setupAxis stay, so their zeros
        // here have no effect.
        SCROLLINFO info{.cbSize = sizeof(SCROLLINFO),
                        .fMask = SIF_POS | SIF_DISABLENOSCROLL,
                        .nMin = 0,
                        .nMax = 0,
                        .nPage = 0,
                        .nPos = bar->position,
                        .nTrackPos = 0};
        SetScrollInfo(axGetWindowHandleWin(canvas), horizontal ? SB_HORZ : SB_VERT, &info, TRUE);
    }
    // Stored before the redraw, so the draw function sees the new value. The redraw may destroy
    // the canvas, so it is not touched after that.
    axis->value = clamped;
    canvas->component.call_reason = AX_CR_SCROLL;
    axRedrawCanvas(canvas);
    return 1;
}

// Works out how much of the range fits in the client area at the new zoom, and returns the
// multiplier that was really reached. For a client extent of 400, a content factor of 1 and a
// range of 0 to 1000, doubling gives a page of 200 and returns 2. Zooming by 0.25 would need 1600,
// so the page stops at 1000 and 400 / 1000 = 0.4 is returned.
double axZoomScrollCanvasPageSize(int *page_size, int *value, int minimum, int maximum, int client_extent,
                                  int limit_flag, double content_factor, double relative_factor)
{
    double size = client_extent / (content_factor * relative_factor);
    if (limit_flag) {
        // In 64 bits: the range of two far-apart ints does not fit in one.
        int64_t range = int64_t(maximum) - minimum;
        if (size > double(range)) size = double(range);
        *page_size = axSaturateToInt32(axRound(size));
        if (*value > range - *page_size) *value = axSaturateToInt32(double(range - *page_size));
        if (*value < 0) *value = 0;
    } else {
        *page_size = axSaturateToInt32(axRound(size));
    }
    // Uses the unrounded size, so rounding the page does not creep into the content factor. With a
    // relative factor of 1.0 the result is exactly 1.0, and a resize never changes the zoom.
    if (relative_factor != 1.0 && size > 0) return client_extent / size / content_factor;
    return 1.0;
}

int axUpdateScrollCanvasPageSize(AxComponent *canvas, int limit_flag, double relative_factor)
{
    AxCanvasPart *part = partOf(canvas);
    if (!part->scroll_horizontal && !part->scroll_vertical) return 0;
    // Only the axes that scroll take part: a fixed axis's 1 would otherwise
    // stop every zoom in of a canvas that scrolls one way.
    double fh = part->scroll_horizontal ? 1.0 : HUGE_VAL, fv = part->scroll_vertical ? 1.0 : HUGE_VAL;
    AxComponentPart &c = canvas->component;
    if (part->scroll_horizontal) {
        AxCanvasAxis &a = part->horizontal;
        fh = axZoomScrollCanvasPageSize(&a.page_size, &a.value, a.minimum, a.maximum, c.client_width,
                                        limit_flag, a.content_factor, relative_factor);
    }
    if (part->scroll_vertical) {
        AxCanvasAxis &a = part->vertical;
        fv = axZoomScrollCanvasPageSize(&a.page_size, &a.value, a.minimum, a.maximum, c.client_height,
                                        limit_flag, a.content_factor, relative_factor);
    }
    // One multiplier serves both axes so that their proportions hold: with 0.4 and 0.5 both take
    // 0.4. The infinite start value of a fixed axis cannot win, as at least one axis scrolls here.
    double factor = std::min(fh, fv);
    if (factor != 1.0) {
        if (part->scroll_horizontal) part->horizontal.content_factor *= factor;
        if (part->scroll_vertical) part->vertical.content_factor *= factor;
    }
    // The pages and values may have changed, so the native bars are brought into line.
    axSetupCanvasScrollBars(canvas);
    return 1;
}

// A canvas without scrolling has no range to limit it, so both factors are simply multiplied and
// limit_flag plays no part.
int axUpdateCanvasContentFactor(AxComponent *canvas, int limit_flag, double relative_factor)
{
    if (!isCreatedCanvas(canvas)) return 0;
    AxCanvasPart *part = partOf(canvas);
    if (part->scroll_horizontal || part->scroll_vertical)
        return axUpdateScrollCanvasPageSize(canvas, limit_flag, relative_factor);
    part->horizontal.content_factor *= relative_factor;
    part->vertical.content_factor *= relative_factor;
    return 1;
}

int axZoomScrollCanvasLimit(AxComponent *canvas, double relative_factor)
{
    if (!isCreatedCanvas(canvas) || (!partOf(canvas)->scroll_horizontal && !partOf(canvas)->scroll_vertical))
        return 0;
    if (axUpdateCanvasContentFactor(canvas, 1, relative_factor)) {
        // The reason lets the draw function tell a zoom from other redraws. It is reset to -1
        // afterwards, but only if the canvas outlived the drawing.
        canvas->component.call_reason = AX_CR_CONTROL_WHEEL;
        uint64_t serial = axGetComponentSerial(canvas);
        axRedrawCanvas(canvas);
        if (axIsComponentAlive(canvas, serial)) canvas->component.call_reason = -1;
    }
    return 1;
}
