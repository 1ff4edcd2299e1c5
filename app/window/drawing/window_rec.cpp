// The questions about a wave window's record that drawing asks as well as
// the window: which sub-areas show and whether the window holds a
// document.

#include "app/window/drawing/window_rec.h"

#include "app/wave/wave_access.h"

int ovIsSubAreaVisible(OvSubAreaRec *area) { return area && area->wave && area->height_d > 0.0; }

int ovIsFirstVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area)
{
    if (!window || !area) return 0;
    for (OvSubAreaRec *before = area->prev; before; before = before->prev) {
        if (before->wave || before->height_d > 0.0) return 0;
    }
    return 1;
}

int ovIsLastVisibleSubArea(OvWindowRec *window, OvSubAreaRec *area)
{
    if (!window || !area) return 0;
    for (OvSubAreaRec *after = area->next; after; after = after->next) {
        if (after->wave || after->height_d > 0.0) return 0;
    }
    return 1;
}

int ovIsWindowWaveNone(OvWindowRec *window) { return !window || ovIsWaveNone(window->wave) ? 1 : 0; }
