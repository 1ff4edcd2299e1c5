// Drawing entry points of the wave windows that the window life cycle
// calls. The canvas drawing fills the bodies that do nothing yet; the
// widths and the target wave are the geometry the sub-areas need now.

#include "app/window/window_pending.h"

#include <algorithm>
#include <cmath>

#include "app/window/window_rec.h"

namespace {

// The waveform never gets narrower than this, whatever the canvas.
constexpr double kMinWaveformWidth = 40.0;
// The vertical piano keys are at most this wide.
constexpr double kMaxVerticalKeysWidth = 90.0;

} // namespace

double ovGetWaveformWidth(OvWindowRec *window, int with_keys)
{
    if (!window) return kMinWaveformWidth;
    double width = window->width - window->meter_width;
    if (with_keys == 1 && window->draw_vertical_keys == 1) width -= std::floor(window->keys_width + 0.5);
    return std::max(width, kMinWaveformWidth);
}

double ovCalcVerticalKeysWidth(double draw_width)
{
    return std::min(kMaxVerticalKeysWidth, draw_width - std::floor(std::max(draw_width - 90.0, 2.0) + 0.5));
}

OvWaveRec *ovGetTargetWave(OvWindowRec *window)
{
    if (!window || !window->first_sub_area) return nullptr;
    return window->first_sub_area->wave;
}

int ovGetDataRange(OvWindowRec *, OvWaveRec *, int, double *, double *) { return 0; }
void ovReloadWave(OvWindowRec *, OvWaveRec *, int, int) {}
void ovDrawOverview(OvWindowRec *, int) {}
void ovRedrawWave(OvWindowRec *) {}
void ovDrawBackground(void *, OvWindowRec *) {}
void ovRefreshWindowEx(OvWindowRec *, int, int) {}
void ovSetWindowCursor(OvWindowRec *, int) {}
void ovUnsetWindowCursor(OvWindowRec *) {}
void ovUpdateLabelList(OvWindowRec *) {}
int ovPopupFormatDialog(OvConfigRec *, const char *) { return 0; }
