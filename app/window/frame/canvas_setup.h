#pragma once
// The set-up of a wave window's main canvas. The canvas is created without
// callbacks; its first draw remembers it in the window, installs the
// mouse, key and wheel callbacks and builds the popup menu that the right
// button opens. Every draw then redraws the canvas.

struct AxComponent;

// Draw callback of "canvas" (data: the window); with no window only a
// debug note.
void ovDrawWaveCB(AxComponent *canvas, void *window);
