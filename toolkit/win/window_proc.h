#pragma once
// The window procedure of the toolkit's windows and the translation of
// each fetched message before it is dispatched.

#include "native/windows.h"

struct AxComponent;

LRESULT axWindowFunc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
int processCallback(AxComponent *component, LRESULT *result);
AxComponent *getCurrentWindow(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
AxComponent *axFindComponentOfHandle(HWND hwnd);
int axTranslateAllAcceleratorWin(const MSG *message);
int preprocessCanvasWheelMessage(AxComponent *canvas, UINT message, WPARAM wparam);
int processScrollMessage(AxComponent *component, WPARAM wparam);

// The native sides that come with the widget classes (scrolling of
// track bars, canvases and scroll bars; the canvas's zoom and redraw; the
// status bar's help text; tab pages; the menu's help). NULL until a class
// installs its part.
struct AxWindowProcSeams {
    int (*process_scroll)(AxComponent *component, WPARAM wparam);
    int (*canvas_wheel)(AxComponent *canvas, UINT message, WPARAM wparam);
    int (*canvas_zoom)(AxComponent *canvas, int notches);
    int (*notify)(AxComponent *window, LPARAM lparam, LRESULT *result);
    int (*menu_select)(AxComponent *window, WPARAM wparam, LPARAM lparam);
    int (*menu_help)(AxComponent *window, HMENU menu, int id);
    int (*redraw_menu_bar)(AxComponent *window);
    int (*update_system_graphics)(AxComponent *window);
    int (*translate_accelerator)(AxComponent *window, const MSG *message);
    // A canvas's own scroll bar; 0 lets the scroll callbacks run.
    int (*canvas_scroll)(AxComponent *canvas, UINT message, WPARAM wparam);
};
void axSetWindowProcSeams(const AxWindowProcSeams *seams);
AxWindowProcSeams axGetWindowProcSeams(void);
