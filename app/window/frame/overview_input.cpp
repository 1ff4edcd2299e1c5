// The overview strip worked with the pointer: paging beside the view box,
// dragging and resizing the box, centring on the pointer, scrubbing with
// the other buttons, and the pointer's shape over the box.

#include "app/window/frame/overview_input.h"

#include <algorithm>
#include <cmath>

#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/canvas_input.h"
#include "app/window/view/cursor.h"
#include "app/window/view/scroll.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "vector/vector.h"

namespace {

// A logarithmic frequency axis, read as the strip's drawing reads it.
int isLogXAxis(OvWindowRec *window)
{
    return window->data_type == OV_WINDOW_FREQUENCY_DATA && window->log_axis;
}

// What a press over the strip grabbed.
constexpr int kDragNone = -1;
constexpr int kDragLeftEdge = 0;
constexpr int kDragRightEdge = 1;
constexpr int kDragThumb = 2;
constexpr int kDragScrub = 3;
// An edge is grabbed this many pixels either side of it; a box narrower
// than kNarrowBox is moved, never resized, from inside.
constexpr int kEdgeReach = 7;
constexpr int kNarrowBox = 31;
// Mouse-cursor types over the box (see ovSetCanvasCursorType).
constexpr int kCursorMove = 5;
constexpr int kCursorLeftEdge = 13;
constexpr int kCursorRightEdge = 14;

// One gesture at a time over all strips: it lives from a press to the
// next release. GUI thread only.
struct OverviewGesture {
    int drag = kDragNone;
    int grab = 0; // pixels from the box's left edge to the press
    int scrub_started = 0;
    int64_t last_scrub = -1;
    int shape = -1;
};
OverviewGesture g_gesture;

// The pointer's x over the strip, clamped to it; false when there is
// nothing to act on.
bool pointerX(AxComponent *canvas, OvWindowRec *window, int *x)
{
    if (window == nullptr || window->wave == nullptr || window->overview_canvas == nullptr) return false;
    int y = 0;
    if (!axGetCallbackMousePosition(canvas, x, &y)) return false;
    *x = std::clamp(*x, 0, window->overview_width);
    return true;
}

int64_t sampAt(OvWindowRec *window, int x) { return ovOverviewDispToSamp(window, static_cast<double>(x)); }

int64_t roundToSamp(double x) { return static_cast<int64_t>(std::floor(x + 0.5)); }

DVector *customAxisOf(OvWaveRec *wave) { return wave->num_order <= 1 ? wave->custom_x_axis : nullptr; }

// The offset one view width left (toward < 0) or right of the view on a
// logarithmic frequency axis: the width is kept in decades.
int64_t pageLog(OvWindowRec *window, int toward)
{
    DVector *axis = customAxisOf(window->wave);
    const int64_t last = window->offset + window->length - 1;
    double b = 0.0, right = 0.0;
    if (axis != nullptr && axis->length > 0) {
        const int64_t n = axis->length;
        b = window->offset == 0 ? ovGetCustomXAxisLogMin(axis)
                                : std::log10(axis->data[std::min(window->offset, n - 1)]);
        right = std::log10(std::floor(axis->data[std::min(last, n - 1)] + 0.5));
    } else {
        b = std::log10(std::max(static_cast<double>(window->offset), 0.5));
        right = std::log10(static_cast<double>(last));
    }
    const double w = right - b;
    const double to = toward < 0 ? b - w : b + w;
    // A bin at or below 0 Hz has no place on the axis: no page then.
    if (!std::isfinite(to)) return -1;
    if (axis != nullptr && axis->length > 0) {
        double fraction = 0.0;
        return ovXValueToCustomXIndex(axis, 0, axis->length, 1, &fraction, to);
    }
    return roundToSamp(std::pow(10.0, to));
}

// The offset one view width left or right of the view. Paging right stops
// at the last full view, so that the end of the document is reached.
int64_t pageLinear(OvWindowRec *window, int toward)
{
    const int64_t step = std::max<int64_t>(window->length, 1);
    if (toward < 0) return std::max<int64_t>(0, window->offset - step);
    return std::min(window->offset + step, ovGetTotalLength(window->wave) - window->length);
}

void page(OvWindowRec *window, int toward)
{
    const bool log_axis = isLogXAxis(window) && window->length > 1;
    const int64_t offset = log_axis ? pageLog(window, toward) : pageLinear(window, toward);
    if (offset >= 0) ovScrollWindowTo(window, offset, 0);
}

// Shift and a press: the nearer edge of the box jumps to x.
void moveNearerEdge(OvWindowRec *window, int x, int stdiff, int eddiff)
{
    const int64_t s = sampAt(window, x);
    if (stdiff < 0 || (eddiff < 1 && std::abs(stdiff) < std::abs(eddiff))) {
        ovZoomRegion(window, s, window->offset + window->length - s);
        g_gesture.drag = kDragLeftEdge;
    } else {
        ovZoomRegion(window, window->offset, s - window->offset + 1);
        g_gesture.drag = kDragRightEdge;
    }
}

void leftPress(OvWindowRec *window, int x)
{
    int stdiff = 0, eddiff = 0, thumb = 0;
    if (!ovGetOverviewEdgeDiff(window, x, &stdiff, &eddiff, &thumb)) return;
    g_gesture.drag = ovGetOverviewEdgeState(stdiff, eddiff, thumb);
    if (ovIsCtrlPressed(window)) {
        // Centring ends the gesture: a drag after it has nothing grabbed.
        g_gesture.drag = kDragNone;
        ovScrollWindowTo(window, std::max<int64_t>(0, sampAt(window, x) - window->length / 2), 0);
        return;
    }
    if (ovIsShiftPressed(window)) {
        moveNearerEdge(window, x, stdiff, eddiff);
        return;
    }
    if (g_gesture.drag == kDragNone)
        page(window, stdiff < 0 ? -1 : 1);
    else if (g_gesture.drag == kDragThumb)
        g_gesture.grab = x - ovSampToOverviewDisp(window, static_cast<double>(window->offset));
}

void leftMotion(OvWindowRec *window, int x)
{
    switch (g_gesture.drag) {
    case kDragLeftEdge: {
        const int64_t s = sampAt(window, x);
        ovZoomRegion(window, s, window->offset + window->length - s);
        break;
    }
    case kDragRightEdge: ovZoomRegion(window, window->offset, sampAt(window, x) - window->offset + 1); break;
    case kDragThumb: ovScrollWindowTo(window, sampAt(window, x - g_gesture.grab), 0); break;
    default: break;
    }
}

// Playback jumps to offset; its start offset is relative to the region
// being played.
void seek(OvWindowRec *window, int64_t offset)
{
    ovSetPlayStartOffset(window->wave, offset - ovGetPlayOffset(window->wave), 0);
    window->play_point = offset;
}

// Plays the whole document from offset. A refused play ends the scrub:
// its message was shown once, and the gesture's motions do not ask again.
void playFrom(OvWindowRec *window, int64_t offset)
{
    g_gesture.scrub_started = 1;
    if (ovPlayRegion(window, 0, ovGetTotalLength(window->wave) - 1, offset) == 0) g_gesture.drag = kDragNone;
}

void scrubPress(OvWindowRec *window, int x)
{
    if (window->data_type == OV_WINDOW_FREQUENCY_DATA) return;
    const int64_t offset = sampAt(window, x);
    g_gesture.drag = kDragScrub;
    g_gesture.last_scrub = offset;
    if (ovIsWavePlaying(window->wave)) {
        seek(window, offset);
    } else {
        ovUpdatePoint(window, offset);
        playFrom(window, offset);
    }
}

void scrubMotion(OvWindowRec *window, int x)
{
    if (g_gesture.drag != kDragScrub || window->data_type == OV_WINDOW_FREQUENCY_DATA) return;
    const int64_t offset = sampAt(window, x);
    if (!ovIsWavePlaying(window->wave))
        playFrom(window, offset);
    else if (offset != g_gesture.last_scrub)
        seek(window, offset);
    g_gesture.last_scrub = offset;
}

void release(OvWindowRec *window)
{
    if (window->data_type == OV_WINDOW_TIME_DATA && g_gesture.drag == kDragScrub &&
        g_gesture.scrub_started == 1)
        ovStopPlay(window);
    g_gesture.scrub_started = 0;
    g_gesture.last_scrub = -1;
    g_gesture.drag = kDragNone;
}

void installInput(AxComponent *canvas, OvWindowRec *window)
{
    axAddCallback(canvas, AX_BUTTON_PRESS_CALLBACK, ovOverviewButton, window);
    axAddCallback(canvas, AX_BUTTON_RELEASE_CALLBACK, ovOverviewButton, window);
    axAddCallback(canvas, AX_BUTTON_MOTION_CALLBACK, ovOverviewButton, window);
    axAddCallback(canvas, AX_POINTER_MOTION_CALLBACK, ovOverviewPointerMotionCB, window);
    axAddCallback(canvas, AX_KEY_PRESS_CALLBACK, ovKeyPressCB, window);
    axAddCallback(canvas, AX_WHEEL_CALLBACK, ovWheelCB, window);
    axAddCallback(canvas, AX_CONTROL_WHEEL_CALLBACK, ovWheelCB, window);
}

} // namespace

void ovDrawOverviewCB(AxComponent *canvas, void *data)
{
    OvWindowRec *window = static_cast<OvWindowRec *>(data);
    if (window == nullptr || canvas == nullptr) return;
    if (window->overview_canvas == nullptr) {
        window->overview_canvas = canvas;
        installInput(canvas, window);
    }
    ovDrawOverview(window, 1);
}

int ovGetOverviewEdgeDiff(OvWindowRec *window, int x, int *stdiff, int *eddiff, int *thumb_flag)
{
    if (window == nullptr || window->wave == nullptr) return 0;
    if (ovIsWaveProcessing(window->wave) && !ovIsWavePlaying(window->wave)) return 0;
    const int st_d = ovSampToOverviewDisp(window, static_cast<double>(window->offset));
    const int ed_d = ovSampToOverviewDisp(window, static_cast<double>(window->offset + window->length - 1));
    if (stdiff != nullptr) *stdiff = x - st_d;
    if (eddiff != nullptr) *eddiff = x - ed_d;
    if (thumb_flag != nullptr) *thumb_flag = ed_d - st_d < kNarrowBox && st_d < x && x < ed_d ? 1 : 0;
    return 1;
}

int ovGetOverviewEdgeState(int stdiff, int eddiff, int thumb_flag)
{
    if (thumb_flag == 0) {
        if (std::abs(stdiff) <= kEdgeReach && std::abs(stdiff) < std::abs(eddiff)) return kDragLeftEdge;
        if (std::abs(eddiff) <= kEdgeReach) return kDragRightEdge;
    }
    if (stdiff >= 0 && eddiff <= 0) return kDragThumb;
    return kDragNone;
}

void ovOverviewPointerMotionCB(AxComponent *canvas, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    int x = 0;
    if (!pointerX(canvas, window, &x)) return;
    int stdiff = 0, eddiff = 0, thumb = 0;
    int state = kDragNone;
    if (ovGetOverviewEdgeDiff(window, x, &stdiff, &eddiff, &thumb))
        state = ovGetOverviewEdgeState(stdiff, eddiff, thumb);
    int shape = state == kDragLeftEdge    ? kCursorLeftEdge
                : state == kDragRightEdge ? kCursorRightEdge
                : state == kDragThumb     ? kCursorMove
                                          : -1;
    if (shape >= 0) {
        ovSetCanvasCursorType(window->overview_canvas, shape);
        g_gesture.shape = shape;
    } else if (g_gesture.shape != -1) {
        ovSetCanvasCursorType(window->overview_canvas, 0);
        g_gesture.shape = -1;
    }
}

void ovOverviewButton(AxComponent *canvas, void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    int x = 0;
    if (!pointerX(canvas, window, &x)) return;
    switch (axGetCallbackReason(canvas)) {
    case AX_CR_BUTTON1_PRESS: leftPress(window, x); break;
    case AX_CR_BUTTON1_MOTION: leftMotion(window, x); break;
    case AX_CR_BUTTON2_PRESS:
    case AX_CR_BUTTON3_PRESS: scrubPress(window, x); break;
    case AX_CR_BUTTON2_MOTION:
    case AX_CR_BUTTON3_MOTION: scrubMotion(window, x); break;
    case AX_CR_BUTTON1_RELEASE:
    case AX_CR_BUTTON2_RELEASE:
    case AX_CR_BUTTON3_RELEASE: release(window); break;
    default: break;
    }
}
