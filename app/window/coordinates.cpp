#include "app/window/coordinates.h"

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

void ovSetWindowCursor(OvWindowRec *, int) {}
void ovUnsetWindowCursor(OvWindowRec *) {}
