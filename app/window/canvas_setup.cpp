// The main canvas's set-up on its first draw and its redraw on every draw.
#include "app/window/canvas_setup.h"

#include "app/window/selection.h"
#include "app/window/window_rec.h"

void ovDrawWaveCB(AxComponent *canvas, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window || !canvas) return;
    if (!window->canvas) window->canvas = canvas;
    ovDrawWave(window);
}
