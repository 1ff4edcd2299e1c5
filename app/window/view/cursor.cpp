// The cursor point of a wave window, which every linked window follows,
// and the mouse cursor's shape over a canvas.

#include "app/window/view/cursor.h"

#include <algorithm>
#include <iterator>

#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/selection.h"
#include "toolkit/graphics/graphics.h"
#include "toolkit/widgets/canvas.h"

namespace {

// Cursor shapes, made on first use and kept for the life of the process;
// one slot per type, touched on the GUI thread only.
constexpr int kCachedCursorTypes[] = {1, 2, 5, 13, 14};
constexpr int kCursorSlots = 15;
AxCursor *g_cursors[kCursorSlots] = {};

bool isCachedCursorType(int type)
{
    return std::find(std::begin(kCachedCursorTypes), std::end(kCachedCursorTypes), type) !=
           std::end(kCachedCursorTypes);
}

// A window of the ring only follows when showing the same kind of data,
// or when a frequency (from an order, or for its spectrogram) is passed on.
bool followsCursor(OvWindowRec *window, OvWindowRec *other, double freq, bool from_order)
{
    if (ovIsWindowWaveNone(other) || other->pause_play == 1) return false;
    if (other->data_type == window->data_type) return true;
    return freq >= 0.0 && (from_order || ovIsSpectrogramShown(other));
}

void moveOtherCursor(OvWindowRec *window, OvWindowRec *other, double t, double freq, bool from_order,
                     int pass_order)
{
    ovLockWindowMutex(other);
    if (ovIsWindowProcessing(other)) {
        // Applied when the processing ends.
        other->prev_point_f = t;
        ovUnlockWindowMutex(other);
        return;
    }
    bool moved = false;
    if (other->data_type == window->data_type && t >= 0.0) {
        other->point_f = t;
        moved = true;
    } else if (from_order && freq >= 0.0) {
        other->point_f = freq;
        moved = true;
    }
    if (moved) {
        // A shorter document keeps its cursor on its last sample.
        int64_t last = std::max<int64_t>(ovGetTotalLength(other->wave) - 1, 0);
        ovUpdatePoint(other, std::clamp<int64_t>(ovDimToSamp(other, other->point_f), 0, last));
        other->point_d = ovSampToDrawPos(other, static_cast<double>(other->point));
    }
    for (OvSubAreaRec *area = other->first_sub_area; area; area = area->next) {
        if (!ovIsSubAreaVisible(area) || area->wave->num_order <= 1) continue;
        if (area->specgram_flag)
            other->target_order = freq >= 0.0 ? ovFreqToOrder(other, area, freq) : -1;
        else
            other->target_order = pass_order;
    }
    ovUnlockWindowMutex(other);
    ovRefreshWindowState(other, 1);
}

} // namespace

void ovUpdatePoint(OvWindowRec *window, int64_t samp)
{
    if (!window) return;
    OvTopLevelRec *top = ovGetTopLevelRec();
    if (top && top->rubber_band_selection) {
        ovUpdateOverview(window, 1, 0, 0, 0);
        window->point = samp;
        ovUpdateOverview(window, 1, 0, 0, 1);
        return;
    }
    window->point = samp;
    ovDrawOverview(window, 1);
}

int ovSetCursorPoint(OvWindowRec *window, int64_t samp)
{
    if (ovIsWindowWaveNone(window) || samp < 0 || samp >= ovGetTotalLength(window->wave)) return 0;
    if (window->selecting == 0 && ovIsWindowProcessing(window)) {
        if (window->overview_canvas) axRefreshCanvas(window->overview_canvas);
    } else {
        ovLockWindowMutex(window);
        ovUpdatePoint(window, samp);
        ovUnlockWindowMutex(window);
    }
    ovMoveAllCursor(window);
    return 1;
}

void ovMoveAllCursor(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window)) return;
    bool processing = ovIsWindowProcessing(window);
    if (window->selecting == 0 && !processing) {
        ovLockWindowMutex(window);
        window->point_d = ovSampToDrawPos(window, static_cast<double>(window->point));
        window->point_f = ovSampToDim(window, window->point);
        ovUnlockWindowMutex(window);
        ovRefreshWindowState(window, 1);
    }
    if (processing || window->pause_play == 1) return;

    double t = window->point_f;
    double freq = window->data_type == OV_WINDOW_FREQUENCY_DATA ? t : -1.0;
    bool from_order = false;
    int pass_order = -1;
    OvSubAreaRec *area = window->cur_sub_area;
    if (area && area->wave && area->wave->num_order > 1 && window->target_order >= 0) {
        if (area->specgram_flag) {
            freq = ovOrderToFreq(window, area, window->target_order);
            from_order = true;
        } else {
            pass_order = window->target_order;
        }
    }
    // Once round the ring; a window outside it (the hidden clipboard
    // window) stops at the first window seen again.
    OvWindowRec *first = ovGetNextWindow(window);
    OvWindowRec *other = first;
    while (other && other != window) {
        if (followsCursor(window, other, freq, from_order))
            moveOtherCursor(window, other, t, freq, from_order, pass_order);
        other = ovGetNextWindow(other);
        if (other == first) break;
    }
}

void ovSetCanvasCursorType(AxComponent *canvas, int type)
{
    if (!canvas) return;
    if (isCachedCursorType(type)) {
        if (!g_cursors[type]) g_cursors[type] = axGetCursor(type);
        if (g_cursors[type]) {
            axSetCanvasCursor(canvas, g_cursors[type]);
            return;
        }
    }
    axUnsetCanvasCursor(canvas);
}

void ovSetWindowCursor(OvWindowRec *window, int type)
{
    if (window) ovSetCanvasCursorType(window->canvas, type);
}

void ovUnsetWindowCursor(OvWindowRec *window)
{
    if (window && window->canvas) axUnsetCanvasCursor(window->canvas);
}
