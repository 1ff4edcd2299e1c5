// Zooming a wave window to a range of its wave, and its vertical range.

#include "app/window/zoom.h"

#include "app/command/menu_commands.h"

#include <cmath>

#include "app/wave/wave_rec.h"
#include "app/window/coordinates.h"
#include "app/window/overview.h"
#include "app/window/redraw.h"
#include "app/window/top_level.h"
#include "app/window/wave_image.h"
#include "app/window/window_rec.h"
#include "vector/vector.h"

namespace {

// A widening request keeps its length when rounding through the target
// changed it by at most this many per cent.
constexpr double kKeepLengthPercent = 0.1;
// A view may end this share of its length past the end of the target.
constexpr double kEndTolerance = 0.99;

// Without a top-level record the answer is false, so ovZoomRegion then takes the plain
// ovDrawOverview path.
bool rubberBand(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->rubber_band_selection == 1;
}

} // namespace

// The request is rounded to positions of the target wave and back, checked against the target's
// end, and only then written to the window. Each refusal returns before the mutex is taken, so
// none leaves the lock or scroll_lock set.
int ovZoomRegion(OvWindowRec *window, int64_t offset, int64_t length)
{
    if (!window || window->scroll_lock == 1 || !window->wave) return 0;
    OvWaveRec *wave = window->wave;
    OvWaveRec *target = ovGetTargetWave(window);
    if (!target) target = wave;
    int64_t new_offset = ovTargetSampToSamp(window, target, ovSampToTargetSamp(window, target, offset));
    // The last sample, length - 1, is converted rather than the length, and 1 is added back. If
    // the conversions change nothing, 1000 goes through as 999 and comes out as 1000.
    int64_t new_length =
        ovTargetSampToSamp(window, target, ovSampToTargetSamp(window, target, length - 1)) + 1;
    // Going from 1000 to 2000 samples gives 0.5, so it widens. Testing length > 0 first avoids a
    // division by zero.
    const bool widens = length > 0 && static_cast<double>(window->length) / static_cast<double>(length) < 1.0;
    if (widens && ovIsLengthNearlyEqual(length, new_length, kKeepLengthPercent)) new_length = length;
    const int64_t target_end = ovTargetSampToSamp(window, target, target->total_length);
    // For a length of 1000 this is 990, so the view may run up to 10 samples past the target's
    // end.
    const int64_t tolerated =
        static_cast<int64_t>(std::floor(kEndTolerance * static_cast<double>(new_length) + 0.5));
    if (new_offset < 0 || new_length <= 1 || new_offset + tolerated > target_end) return 0;
    if (new_offset == window->offset && new_length == window->length) return 0;

    ovUnsetWindowCursor(window);
    ovLockWindowMutex(window);
    // While this is 1, a zoom started from the redraw calls below is refused by the first test.
    window->scroll_lock = 1;
    // This call still sees the old offset and length; the one after the reload sees the new ones.
    if (rubberBand()) ovUpdateOverview(window, 0, 1, 0, 0);
    window->offset = new_offset;
    // With 10000 samples in all, offset 9005 and length 1000 pass the tolerance, and the length is
    // cut to 995 here.
    window->length = std::min(new_length, wave->total_length - new_offset);
    ovReloadWave(window, target, 1, 0);
    if (rubberBand())
        ovUpdateOverview(window, 0, 1, 0, 1);
    else
        ovDrawOverview(window, 1);
    window->scroll_lock = 0;
    ovUnlockWindowMutex(window);
    return 1;
}

void ovSetWindowAmpMinMax(OvWindowRec *window, OvWaveRec *target, double min, double max)
{
    if (!window) return;
    // A multi-order target without an axis is scaled by its last bin index: with 513 orders, 0.5
    // becomes 256. With an axis, its last value is the scale.
    if (target && target->num_order > 1) {
        DVector *axis = target->custom_x_axis;
        double scale = axis && axis->length > 0 ? axis->data[axis->length - 1] : target->num_order - 1;
        min *= scale;
        max *= scale;
    }
    // The values aren't put in order: a min at or above max is stored as it is, which the window
    // record reads as automatic.
    window->amp_min = min;
    window->amp_max = max;
    ovUpdateVscroll(window);
    ovRedrawWave(window);
}

int ovZoomWindow(OvWindowRec *, int, double) { return 0; }

int64_t ovGetPausePlayStepTime(OvWindowRec *, OvWaveRec *) { return 0; }

// The view stays as it is, and neither the component nor the data pointer is used.
void ovZoomInCB(AxComponent *, void *) {}

void ovZoomOutCB(AxComponent *, void *) {}

void ovZoomFullOutCB(AxComponent *, void *) {}

void ovZoomRegionCB(AxComponent *, void *) {}

void ovZoomInAmplitudeCB(AxComponent *, void *) {}

void ovZoomOutAmplitudeCB(AxComponent *, void *) {}

void ovZoomFullOutAmplitudeCB(AxComponent *, void *) {}

void ovAlignAmplitudeCB(AxComponent *, void *) {}
