#pragma once
// Canvas: the component the application draws on. It keeps an off-screen
// image of its client area, runs the draw function and the application's
// expose or resize callbacks into it, copies it to the screen on paint, and
// keeps its own scroll values, ranges, page sizes and content (zoom) factors.

#include "toolkit/core/primitive.h"

struct AxCursor;

// What a native scroll bar shows of one axis: the values divided by the
// axis's divisor so that they fit the bar's 16-bit range.
struct AxCanvasScrollBar {
    int32_t minimum, maximum, page, position;
};

struct AxCanvasAxis {
    int32_t value, minimum, maximum, page_size;
    int32_t increment, page_increment, wheel_increment;
    double content_factor;
};

struct AxCanvasPart {
    int32_t last_client_width, last_client_height;
    int32_t window_drag;
    int32_t exposed;
    int32_t refreshed;
    int32_t border_on;
    int32_t focusable;
    int32_t draw_background;
    int32_t use_tab_key;
    int32_t use_arrow_key;
    int32_t accept_wheel_event;
    int32_t wheel_target_horizontal;
    int32_t scroll_left_by_wheel_down;
    int32_t scroll_horizontal;
    AxCanvasAxis horizontal;
    int32_t scroll_vertical;
    AxCanvasAxis vertical;
    int32_t wheel_substitutive_button;
    int32_t horizontal_divisor, vertical_divisor;
    // Our own: what the native bars were last given.
    AxCanvasScrollBar horizontal_bar, vertical_bar;
};

struct AxCanvas {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxCanvasPart canvas;
};

extern AxClassRec axCanvasClassRec;
extern AxClassRec *axCanvasClass;

AxComponent *axCreateCanvas(AxComponent *parent, const char *name, int width, int height, ...);
int axRedrawCanvas(AxComponent *canvas);
int axRefreshCanvas(AxComponent *canvas);
int axEmitDrawCallback(AxComponent *canvas);
void axExposeCanvasCB(AxComponent *canvas, void *data);
void axResizeCanvasCB(AxComponent *canvas, void *data);
int axProcessFirstExposure(AxComponent *canvas);
int axCanvasRedraw(AxComponent *canvas);
int axCanvasRefresh(AxComponent *canvas);
// Puts one rectangle of the canvas's picture on the screen; inside a paint
// the rectangle waits for the next one.
int axRefreshCanvasArea(AxComponent *canvas, int x, int y, int width, int height);
int axSetCanvasCursor(AxComponent *canvas, AxCursor *cursor);
int axUnsetCanvasCursor(AxComponent *canvas);
int axIsCanvasFocused(AxComponent *canvas);
int axSetupCanvasScrollBars(AxComponent *canvas);
// A WM_HSCROLL or WM_VSCROLL of the canvas's own bar: moves the value and
// redraws; 1 when the value moved.
int axProcessCanvasScroll(AxComponent *canvas, int horizontal, int code, int position);
double axZoomScrollCanvasPageSize(int *page_size, int *value, int minimum, int maximum, int client_extent,
                                  int limit_flag, double content_factor, double relative_factor);
int axUpdateScrollCanvasPageSize(AxComponent *canvas, int limit_flag, double relative_factor);
int axUpdateCanvasContentFactor(AxComponent *canvas, int limit_flag, double relative_factor);
int axZoomScrollCanvasLimit(AxComponent *canvas, double relative_factor);
