#pragma once
// The commands of the toolkit demo: a menu bar, a popup menu on the canvas,
// a tool bar and a row of buttons that open each standard dialog. Every
// answer goes to the frame's status bar ("Chose: ..." or "Cancelled").
// Shared by the demo and its headless test.

#include "toolkit/core/component.h"

// Adds the menu bar, the tool bar and the status bar to the frame, before
// its other children (the tool bar goes first). 1 when all were made.
int demoCreateCommands(AxComponent *frame);
// The popup menu of the canvas, on the right button: zooms and a dialog.
int demoCreatePopupMenu(AxComponent *canvas);
// A row of one button per standard dialog, inside parent; NULL when a
// button cannot be made.
AxComponent *demoCreateDialogButtons(AxComponent *parent);
// Prints or exports the test pattern through a drawing plug-in ("Printer",
// "Postscript", "EMF"): its target dialog, then one page. 1 when done.
int demoPrintPattern(const char *plugin_name);
// The last text put into the status bar.
const char *demoStatusText(void);
// Frees what the commands keep between uses (the option dialog and its
// values); the frame and its children go with the frame.
void demoFreeCommands(void);
