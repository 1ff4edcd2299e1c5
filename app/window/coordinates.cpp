/*
 * Works out how wide the waveform and the vertical piano keys are drawn, from the canvas, meter
 * and keys widths in the window record. The cursor, conversion, look-up and pointer functions
 * further down read nothing from their arguments. They answer with a constant: -1 or -1.0 for
 * positions and values, 0 for yes-or-no questions, a null sub-area, and 40 for
 * ovCalcWaveformWidth. They also write nothing through their pointer arguments, so a caller's
 * output variables keep the values they had before the call.
 */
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

// A canvas of 800 with a meter of 50 leaves 750; keys of 89.6 then take 90, so the waveform gets
// 660.
double ovGetWaveformWidth(OvWindowRec *window, int with_keys)
{
    // Without a window the answer is still a positive width, so a caller may divide by it.
    if (!window) return kMinWaveformWidth;
    double width = window->width - window->meter_width;
    // Both flags must be exactly 1. The keys' width is rounded to whole pixels before it is taken
    // off, so keys of 89.4 cost 89.
    if (with_keys == 1 && window->draw_vertical_keys == 1) width -= std::floor(window->keys_width + 0.5);
    // The minimum is applied last so that it also holds after the keys are taken off: canvas 100,
    // meter 50 and keys 30 leave 20, which becomes 40.
    return std::max(width, kMinWaveformWidth);
}

// The keys get what is left after a whole number of pixels, at least 2, is set aside for the
// waveform. A draw_width of 800 sets aside 710 and gives 90; one of 60 sets aside 2 and gives 58.
// The upper limit matters for fractions: 100.4 sets aside 10, and the remaining 90.4 is cut to 90.
double ovCalcVerticalKeysWidth(double draw_width)
{
    return std::min(kMaxVerticalKeysWidth, draw_width - std::floor(std::max(draw_width - 90.0, 2.0) + 0.5));
}

void ovSetWindowCursor(OvWindowRec *, int) {}
void ovUnsetWindowCursor(OvWindowRec *) {}

// Placeholders until the conversions land.
double ovCalcWaveformWidth(OvWindowRec *, double, int) { return kMinWaveformWidth; }
void ovGetChannelDrawRange(int, int *, int *, double, double) {}
int ovIsLogFrequencyAxis(OvWindowRec *) { return 0; }
int ovGetWaveMousePosition(AxComponent *, OvWindowRec *, int, int *, int *) { return 0; }
int ovSampToDrawWidth(OvWindowRec *, double, double) { return -1; }
int ovSampToDrawPos(OvWindowRec *, double) { return -1; }
int ovSampToOverviewDisp(OvWindowRec *, double) { return -1; }
int ovSecToDrawWidth(OvWindowRec *, double, double) { return -1; }
int ovSecToDrawPos(OvWindowRec *, double) { return -1; }
int ovSampLengthToDrawWidth(OvWindowRec *, double, int64_t) { return -1; }
int ovSampLengthToPixels(OvWindowRec *, int64_t) { return -1; }
int64_t ovDrawWidthToSamp(OvWindowRec *, double, double) { return -1; }
int64_t ovDrawPosToSamp(OvWindowRec *, double) { return -1; }
int64_t ovOverviewDispToSamp(OvWindowRec *, double) { return -1; }
double ovTargetSampToDim(OvWindowRec *, OvWaveRec *, int, int64_t) { return -1.0; }
double ovSampToDim(OvWindowRec *, int64_t) { return -1.0; }
double ovTargetSampToUnitValue(OvWindowRec *, OvWaveRec *, int64_t) { return -1.0; }
double ovSampToUnitValue(OvWindowRec *, int64_t) { return -1.0; }
int64_t ovTargetDimToSamp(OvWindowRec *, OvWaveRec *, double) { return -1; }
double ovTargetDimToSampFraction(OvWindowRec *, OvWaveRec *, double) { return -1.0; }
int64_t ovDimToSamp(OvWindowRec *, double) { return -1; }
int64_t ovSampToTargetSamp(OvWindowRec *, OvWaveRec *, int64_t) { return -1; }
double ovSampToTargetSampFraction(OvWindowRec *, OvWaveRec *, int64_t) { return -1.0; }
int64_t ovTargetSampToSamp(OvWindowRec *, OvWaveRec *, int64_t) { return -1; }
double ovGetCustomXAxisLogMin(DVector *) { return -1.0; }
double ovGetCustomXAxisLogMinValues(int64_t, double, double, double) { return -1.0; }
int64_t ovXValueToCustomXIndex(DVector *, int64_t, int64_t, int, double *, double) { return -1; }
int64_t ovFindCustomXIndex(DVector *, int64_t, int, double *, double) { return -1; }
int sampToDrawWidthLog(DVector *, double, int64_t, int64_t, double) { return -1; }
int ovSampToDrawWidthCustom(DVector *, double, int64_t, int64_t, double) { return -1; }
int64_t drawWidthToCustomXIndexLinear(DVector *, double, int64_t, int64_t, double) { return -1; }
int64_t drawWidthToSampLog(OvWindowRec *, DVector *, double, int64_t, int64_t, double) { return -1; }
double ovOrderToFreq(OvWindowRec *, OvSubAreaRec *, int) { return -1.0; }
int ovFreqToOrder(OvWindowRec *, OvSubAreaRec *, double) { return -1; }
int ovOrderToYPosCore(OvWindowRec *, OvWaveRec *, int, double, double) { return -1; }
int ovYPosToOrderCore(OvWindowRec *, OvWaveRec *, int, int, int, int, double, double) { return -1; }
int ovOrderToYPos(OvWindowRec *, OvSubAreaRec *, int) { return -1; }
int ovYPosToOrder(OvWindowRec *, OvSubAreaRec *, int, int) { return -1; }
OvSubAreaRec *ovGetCursorWaveSubArea(OvWindowRec *, int) { return nullptr; }
int ovGetCursorOrder(OvWindowRec *, OvSubAreaRec *, int, int *) { return -1; }
int ovGetCursorChannel(OvWindowRec *, int) { return -1; }
int ovIsInsideRegion(OvWindowRec *, int, int) { return 0; }
int ovIsNearEdge(OvWindowRec *, int, int, int *, int *) { return 0; }
int ovIsNearChannelBoundary(OvWindowRec *, int, int) { return 0; }
int ovIsShiftPressed(OvWindowRec *) { return 0; }
int ovIsCtrlPressed(OvWindowRec *) { return 0; }
int ovIsShiftPressOnRegionChannel(OvWindowRec *, int) { return 0; }
void ovUpdatePoint(OvWindowRec *, int64_t) {}
int ovSetCursorPoint(OvWindowRec *, int64_t) { return 0; }
void ovMoveAllCursor(OvWindowRec *) {}
void ovSetCanvasCursorType(AxComponent *, int) {}
