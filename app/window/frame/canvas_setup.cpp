// The main canvas is created without callbacks: its first draw finishes
// the set-up (pointer, key and wheel callbacks, the popup menu of the
// right button, built by the command tables through the window's menu
// hooks) and every draw redraws it.
#include "app/window/frame/canvas_setup.h"

#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/view/menu_hooks.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "base/debug.h"
#include "toolkit/core/callback.h"

namespace {

// The right button's press must reach ovButtonMotionCB before the popup
// opens (it sets the label groups the popup shows): the toolkit runs a
// component's callbacks in the order they were added, and the popup adds
// its own press callback when it is created, so these come first.
void installCallbacks(AxComponent *canvas, OvWindowRec *window)
{
    axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK | AX_BUTTON_RELEASE_CALLBACK | AX_BUTTON_MOTION_CALLBACK,
                  ovButtonMotionCB, window);
    axAddCallback(canvas, AX_POINTER_MOTION_CALLBACK, ovMoveCursorCB, window);
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, ovKeyPressCB, window);
    axAddCallback(canvas, AX_WHEEL_CALLBACK | AX_CONTROL_WHEEL_CALLBACK, ovWheelCB, window);
}

} // namespace

void ovDrawWaveCB(AxComponent *canvas, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    if (!window) {
        axDebug(10, "ovDrawWaveCB", "no window\n");
        return;
    }
    if (!canvas) return;
    if (!window->canvas) {
        window->canvas = canvas;
        installCallbacks(canvas, window);
        if (ovGetMenuHooks().create_popup_menu) ovGetMenuHooks().create_popup_menu(canvas, window);
        ovUpdateWindowSenseLevel(window);
    }
    ovDrawWave(window);
}
