#include "app/window/wave_image.h"

#include "app/window/window_rec.h"

OvWaveRec *ovGetTargetWave(OvWindowRec *window)
{
    if (!window || !window->first_sub_area) return nullptr;
    return window->first_sub_area->wave;
}

void ovDrawBackground(void *, OvWindowRec *) {}
