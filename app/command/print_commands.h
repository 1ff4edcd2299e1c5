#pragma once
// Page set-up, print target and printing: the application keeps one print
// canvas (a plug-in canvas bound to a drawing plug-in: the printer, a
// PostScript/EPS file or an Enhanced Meta File); the print-target submenu
// of every window chooses its plug-in, the page set-up opens that
// plug-in's set-up dialog and printing draws the window's picture on it.
// GUI thread only.

struct AxComponent;
struct OvConfigRec;
struct OvWindowRec;

// Makes the print canvas for a drawing plug-in and returns it; the current
// canvas is kept when it already uses that plug-in or the name is NULL or
// empty. NULL (and an error box) when the plug-in cannot be opened.
AxComponent *ovCreatePrintCanvas(OvConfigRec *config, const char *plugin_name);
// The print canvas; NULL for a NULL window or when none exists.
AxComponent *ovGetPrintCanvas(OvWindowRec *window);
// The plug-in name of the print canvas; NULL when none exists.
const char *ovGetPrintCanvasName(OvConfigRec *config);

// Builds the window's "drawingPluginSubMenu" in parent: one radio item per
// printer or file drawing plug-in, the current target selected.
void ovCreateDrawingPluginMenu(OvWindowRec *window, AxComponent *parent);

// Callbacks (window is the OvWindowRec).
void ovPageSetupCB(AxComponent *item, void *window);
void ovPrintCB(AxComponent *item, void *window);
// A print-target item: its object name is the drawing plug-in's name.
void ovPrintTargetCB(AxComponent *item, void *window);
