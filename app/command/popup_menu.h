#pragma once
// The popup menu of a wave window's main canvas, built by the canvas's
// first draw (through the window's menu hooks).

struct AxComponent;
struct OvWindowRec;

// Builds "popupMenu" on the canvas; the clipboard window's leaves out the
// clipboard edits.
void ovCreatePopupMenu(AxComponent *canvas, OvWindowRec *window);
