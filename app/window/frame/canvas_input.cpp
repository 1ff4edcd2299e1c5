// The pointer, the keys and the wheel on the main canvas of a wave window.
//
// The left button is a small state machine per window (idle; drawing or
// resizing the selection; dragging the whole selection; dragging a label
// edge). While a selection is drawn, sel_st is its fixed end and sel_ed
// the moving one, in either order; the release puts them in order.
//
// In XOR mode the selection lives inverted in the wave image, so every
// rectangle inverted while dragging must be inverted back by its pair.
// Press, motion and release therefore judge the channel under the
// pointer from the same clamped y, and the rectangle inverted last is
// remembered with the channel it was inverted on.

#include "app/window/frame/canvas_input.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/settings/config.h"
#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/label_store.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/extraction.h"
#include "app/window/commands/label_commands.h"
#include "app/window/commands/label_search.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/overview.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/frame/info_area.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/label_edit.h"
#include "app/window/view/scroll.h"
#include "app/window/view/selection.h"
#include "app/window/view/sense_level.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"
#include "toolkit/widgets/canvas.h"

namespace {

// Mouse-cursor shapes of the toolkit.
constexpr int kShapeIBeam = 1;
constexpr int kShapeMove = 5;
constexpr int kShapeLeftEdge = 13;
constexpr int kShapeRightEdge = 14;

// Popup-menu sense groups of the label items.
constexpr int kRegionLabelGroup = 100;
constexpr int kLabelGroup = 80;

// The one drag of the program (only one button is held at a time).
struct DragState {
    int anchor_x;      // last x of the moving end, or the press x
    int anchor_y;      // last y; -1 while the whole selection is dragged
    int shape_set;     // the motion handler set a special shape
    int drawn_channel; // channel of the rectangle inverted while drawing
};
DragState g_drag = {0, 0, 0, -1};

int64_t roundHalfUp(double value) { return static_cast<int64_t>(std::floor(value + 0.5)); }

bool rubberBand(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    return top && top->rubber_band_selection == 1;
}

OvWindowRec *windowOf(void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    return ovIsWindowWaveNone(window) ? nullptr : window;
}

bool hasSelection(OvWindowRec *window) { return window->sel_st >= 0 && window->sel_ed >= 0; }

int waveformWidth(OvWindowRec *window) { return static_cast<int>(ovGetWaveformWidth(window, 1)); }

int clampX(OvWindowRec *window, int x) { return std::clamp(x, 0, waveformWidth(window)); }

// The one y rule of press, motion and release.
int clampY(OvWindowRec *window, int y) { return std::clamp(y, 0, std::max(window->height, 0)); }

// The wave plays, or no process runs on it: selections may change.
bool selectionChangeable(OvWaveRec *wave) { return ovIsWavePlaying(wave) || !ovIsWaveProcessing(wave); }

void deactivateLabel(OvWindowRec *window)
{
    if (window->active_label < 0) return;
    window->active_label = -1;
    ovRefreshWindowState(window, 1);
}

void refreshOverview(OvWindowRec *window)
{
    if (window->overview_canvas) axRefreshCanvas(window->overview_canvas);
}

void selectInfoLabel(OvWindowRec *window)
{
    if (window->info_area) ovSelectLabelList(window->info_area);
}

AxComponent *findNamed(AxComponent *root, const char *name)
{
    for (AxComponent *child = root ? axGetChild(root) : nullptr; child; child = axGetNextSibling(child)) {
        const char *child_name = axGetName(child);
        if (child_name && std::string_view(child_name) == name) return child;
        if (AxComponent *found = findNamed(child, name)) return found;
    }
    return nullptr;
}

// The Delete key follows the rule that greys the "Delete" item: what the
// menu refuses the keyboard refuses too.
bool deleteAllowed(OvWindowRec *window)
{
    AxComponent *item = findNamed(window->frame, "deleteWave");
    return item == nullptr || axIsSensitive(item);
}

// Moves the cursor to samp (kept inside the document) and lets the linked
// windows follow.
void moveCursorTo(OvWindowRec *window, int64_t samp)
{
    const int64_t last = std::max<int64_t>(ovGetTotalLength(window->wave) - 1, 0);
    ovLockWindowMutex(window);
    ovUpdatePoint(window, std::clamp<int64_t>(samp, 0, last));
    ovUnlockWindowMutex(window);
    ovMoveAllCursor(window);
}

// One piece of the selection's inverted mark (XOR mode): from_d .. to_d on
// the main canvas's image, and on the overview the span between the
// samples those ends stand for. The samples, not the pixels, place the
// overview's span: an end that lies between pixels (set from the keys or
// a command and grabbed) or beyond the view has no pixel that gives its
// sample back, and the span must meet the one the strip drew from it.
void invertPiece(OvWindowRec *window, int channel, int from_d, int64_t from, int to_d, int64_t to)
{
    ovReverseRegionForComponent(window->wave_image, window, channel, from_d, to_d, 0);
    ovReverseOverviewRegion(window, channel, ovSampToOverviewDisp(window, static_cast<double>(from)),
                            ovSampToOverviewDisp(window, static_cast<double>(to)));
}

// --- Left press ---

// Starts a drag of the selection's moving end from the press at y.
void grabEdge(OvWindowRec *window, bool start_grabbed, int y)
{
    OvWaveRec *wave = window->wave;
    if (!selectionChangeable(wave)) return;
    ovLockWindowMutex(window);
    if (start_grabbed) {
        // The end becomes the fixed one; the grabbed start keeps its exact
        // sample until the pointer moves.
        g_drag.anchor_x = window->sel_st_d;
        std::swap(window->sel_st, window->sel_ed);
        std::swap(window->sel_st_d, window->sel_ed_d);
    } else {
        g_drag.anchor_x = window->sel_ed_d;
    }
    g_drag.anchor_y = y;
    g_drag.drawn_channel = wave->sel_channel;
    window->selecting = 1;
    ovUnlockWindowMutex(window);
    deactivateLabel(window);
}

// Shift press: the nearer end of the selection jumps to x; a following
// drag keeps moving it.
void extendSelection(OvWindowRec *window, int x, int y)
{
    OvWaveRec *wave = window->wave;
    if (!selectionChangeable(wave)) return;
    ovLockWindowMutex(window);
    const int64_t s = ovDrawPosToSamp(window, x);
    const int p = ovSampToDrawPos(window, static_cast<double>(s));
    const bool start = p < (window->sel_st_d + window->sel_ed_d) / 2;
    if (start) {
        if (rubberBand()) invertPiece(window, wave->sel_channel, p, s, window->sel_st_d, window->sel_st);
        window->sel_st = s;
        window->sel_st_d = p;
    } else {
        const int64_t end = std::min(s, ovGetTotalLength(wave) - 1);
        const int end_d = ovSampToDrawPos(window, static_cast<double>(end));
        if (rubberBand())
            invertPiece(window, wave->sel_channel, window->sel_ed_d, window->sel_ed, end_d, end);
        window->sel_ed = end;
        window->sel_ed_d = end_d;
    }
    ovUnlockWindowMutex(window);
    ovRefreshWindowState(window, 1);
    refreshOverview(window);
    grabEdge(window, start, y);
}

void startSelection(OvWindowRec *window, int x, int y)
{
    OvWaveRec *wave = window->wave;
    ovLockWindowMutex(window);
    if (window->selecting == 1) {
        // A selection still being drawn (its release was lost) is dropped
        // with the rectangle it left.
        if (rubberBand() && window->sel_ed >= 0)
            invertPiece(window, g_drag.drawn_channel, window->sel_st_d, window->sel_st, window->sel_ed_d,
                        window->sel_ed);
        window->sel_st = window->sel_ed = -1;
        window->sel_st_d = window->sel_ed_d = -1;
        ovRefreshWindowState(window, 1);
    } else {
        ovClearRegion(window);
    }
    window->selecting = 1;
    window->sel_st = window->sel_ed = ovDrawPosToSamp(window, x);
    window->sel_st_d = window->sel_ed_d = ovSampToDrawPos(window, static_cast<double>(window->sel_st));
    if (!ovIsWaveProcessing(wave)) {
        if (wave->num_channel < 2 || ovIsNearChannelBoundary(window, x, y))
            wave->sel_channel = -1;
        else
            wave->sel_channel = ovGetCursorChannel(window, y);
    }
    g_drag.anchor_x = window->sel_st_d;
    g_drag.anchor_y = y;
    g_drag.drawn_channel = wave->sel_channel;
    ovUnlockWindowMutex(window);
}

// --- Left motion ---

void moveSelectionEnd(OvWindowRec *window, int64_t s, int y)
{
    OvWaveRec *wave = window->wave;
    const int p = ovSampToDrawPos(window, static_cast<double>(s));
    const int64_t moved = ovDrawPosToSamp(window, p);
    const int c = wave->sel_channel;
    const int cy = ovGetCursorChannel(window, y);
    const int ca = ovGetCursorChannel(window, g_drag.anchor_y);
    // The fixed end, the moving end's last place and its new one.
    const int st = window->sel_st_d;
    const int64_t st_s = window->sel_st;
    const int ax = g_drag.anchor_x;
    const int64_t ax_s = window->sel_ed;
    const bool xor_mode = rubberBand();
    int effect = c;
    if (ovIsWaveProcessing(wave) || c < 0 || (cy == c && ca == c)) {
        if (xor_mode) invertPiece(window, c, ax, ax_s, p, moved);
    } else if (cy == c) {
        // Back onto the selection's channel.
        if (xor_mode) {
            invertPiece(window, -1, st, st_s, ax, ax_s);
            invertPiece(window, c, st, st_s, p, moved);
        }
    } else if (ca == c) {
        // Just left the selection's channel: all channels for now.
        if (xor_mode) {
            invertPiece(window, c, st, st_s, ax, ax_s);
            invertPiece(window, -1, st, st_s, p, moved);
        }
        effect = -1;
    } else {
        if (xor_mode) invertPiece(window, -1, ax, ax_s, p, moved);
        effect = -1;
    }
    g_drag.drawn_channel = effect;
    window->sel_ed_d = p;
    window->sel_ed = moved;
    if (xor_mode)
        ovRefreshWindowState(window, 1);
    else
        ovRefreshWindowWithRegion(window, effect, window->sel_st_d, window->sel_ed_d);
    g_drag.anchor_x = p;
    g_drag.anchor_y = y;
}

void moveLabelEdge(OvWindowRec *window, int64_t s)
{
    OvWaveRec *wave = window->wave;
    const int k = window->active_label;
    if (ovIsLabelNone(wave) || !ovIsLabelIndexValid(wave, k)) return;
    const double t = ovSampToDim(window, s);
    if (ovIsRegionLabel(wave, k) && window->label_drag == 2) {
        ovReplaceIdenticalLabelIndex(window, 1, k, t);
        const double start = ovGetLabelTime(wave, k);
        if (t < start) {
            ovSetLabelTimes(wave, k, t, start);
            window->label_drag = 1;
        } else {
            ovSetRegionLabelEndTime(wave, k, t);
        }
    } else if (ovIsRegionLabel(wave, k)) {
        ovReplaceIdenticalLabelIndex(window, 0, k, t);
        const double end = ovGetLabelEndTime(wave, k);
        if (t > end) {
            ovSetLabelTimes(wave, k, end, t);
            window->label_drag = 2;
        } else {
            ovSetRegionLabelTime(wave, k, t);
        }
    } else {
        ovSetNormalLabelTime(wave, k, t);
    }
    ovRefreshWindowState(window, 1);
}

// --- Left release ---

void releaseSelectionDrag(OvWindowRec *window, int x, int y)
{
    OvWaveRec *wave = window->wave;
    const bool outside = x < 0 || y < 0 || x > window->width || y > window->height;
    if (!ovIsWindowProcessing(window) && window->drag_selection == 1 && window->num_blocked <= 0) {
        ovUnsetWindowCursor(window);
        if (outside) {
            // Dropped out of the window: the new window is centred on the
            // drop point.
            OvConfigRec *config = window->config;
            int fx = 0, fy = 0;
            axGetWindowPosition(window->frame, &fx, &fy);
            const int half_w = config ? config->window_width / 2 : 0;
            const int half_h = config ? config->window_height / 2 : 0;
            const int dx = std::max(fx + x - half_w, 0);
            const int dy = std::max(fy + y - half_h, 0);
            if (config && config->autosave_by_drop)
                ovExtractAutosaveWindowAt(window, dx, dy);
            else
                ovExtractRegionWindow(window, window->sel_st, window->sel_ed, dx, dy);
        } else if (x == g_drag.anchor_x) {
            ovSelectRegion(window, wave->sel_channel, -1, -1);
        }
    } else if (selectionChangeable(wave) && !outside && x == g_drag.anchor_x) {
        ovSelectRegion(window, wave->sel_channel, -1, -1);
        ovSetPlayRegion(wave, 0, 0);
    }
    window->drag_selection = 0;
}

void releaseLabelDrag(OvWindowRec *window, int x)
{
    OvWaveRec *wave = window->wave;
    ovUnsetWindowCursor(window);
    if (x != g_drag.anchor_x) {
        window->label_drag = 0;
        ovUpdateLabels(window);
        return;
    }
    // A click on the active label: a region label starting where its end
    // lies takes over, so that joined labels can be walked through.
    const int k = window->active_label;
    int next = -1, start_hit = 0, end_hit = 0;
    if (window->label_drag == 2 && ovIsRegionLabel(wave, k) &&
        ovFindLabelEdgeNearTime(window, &next, &start_hit, &end_hit, ovGetLabelEndTime(wave, k)) &&
        start_hit) {
        window->active_label = next;
        selectInfoLabel(window);
    } else {
        window->active_label = -1;
    }
    window->label_drag = 0;
    ovRefreshWindowState(window, 1);
}

void releaseSelection(OvWindowRec *window)
{
    OvWaveRec *wave = window->wave;
    ovLockWindowMutex(window);
    if (g_drag.anchor_x == window->sel_st_d) {
        window->sel_st = window->sel_ed = -1;
        window->sel_st_d = window->sel_ed_d = -1;
        ovSetSelectionSenseLevel(window, 0);
        ovSetPlayRegion(wave, 0, 0);
    } else {
        // The moving end keeps its exact sample when the pointer did not
        // move (a click on an edge).
        const int64_t moving =
            window->sel_ed >= 0 ? window->sel_ed : ovDrawPosToSamp(window, g_drag.anchor_x);
        if (g_drag.anchor_x < window->sel_st_d) {
            window->sel_ed = window->sel_st;
            window->sel_ed_d = window->sel_st_d;
            window->sel_st = moving;
            window->sel_st_d = g_drag.anchor_x;
        } else {
            window->sel_ed = moving;
            window->sel_ed_d = g_drag.anchor_x;
        }
        if (!ovIsWaveProcessing(wave)) {
            // The channel is judged where the marks were last drawn: the
            // release may come without a motion to its own position.
            if (ovGetCursorChannel(window, g_drag.anchor_y) != wave->sel_channel) wave->sel_channel = -1;
            if (window->pause_play == 1) {
                window->point = window->sel_st;
                window->point_d = window->sel_st_d;
                window->point_f = ovSampToDim(window, window->sel_st);
            }
        }
        ovSetSelectionSenseLevel(window, 1);
        ovSetPlayRegion(wave, window->sel_st, window->sel_ed - window->sel_st + 1);
    }
    window->selecting = 0;
    ovUnlockWindowMutex(window);
    ovUpdateInfoAreaSelection(window);
    ovRefreshWindowState(window, 1);
    refreshOverview(window);
}

// --- Pointer shapes ---

void updatePointerShape(OvWindowRec *window, int x, int y, int p, double f)
{
    if (window->selecting == 1 || window->drag_selection == 1 || window->label_drag != 0) return;
    int left = 0, right = 0;
    if (hasSelection(window) && ovIsShiftPressOnRegionChannel(window, y)) {
        ovSetWindowCursor(window,
                          p < (window->sel_st_d + window->sel_ed_d) / 2 ? kShapeLeftEdge : kShapeRightEdge);
        // Letting Shift go sends no motion: the next one brings the
        // default shape back.
        g_drag.shape_set = 1;
    } else if (window->active_label >= 0 &&
               ovFindLabelIndexNearTime(window, 0, nullptr, f) == window->active_label) {
        ovSetWindowCursor(window, kShapeMove);
        g_drag.shape_set = 1;
    } else if (ovIsNearEdge(window, x, y, &left, &right)) {
        ovSetWindowCursor(window, left < right ? kShapeLeftEdge : kShapeRightEdge);
        g_drag.shape_set = 1;
    } else if (ovIsNearChannelBoundary(window, x, y)) {
        ovSetWindowCursor(window, kShapeIBeam);
        g_drag.shape_set = 1;
    } else if (g_drag.shape_set) {
        ovUnsetWindowCursor(window);
        g_drag.shape_set = 0;
    }
}

// The label items of the popup menu follow the label under the cursor.
void prepareLabelItems(OvWindowRec *window)
{
    if (ovIsLabelNone(window->wave) || window->draw_label != 1) return;
    const int index = ovFindLabelIndexNearTime(window, 0, nullptr, window->point_f);
    if (index < 0) {
        axSetWindowSenseLevel(window->frame, kRegionLabelGroup, 10);
        axSetWindowSenseLevel(window->frame, kLabelGroup, 10);
    } else if (ovIsRegionLabel(window->wave, index)) {
        axSetWindowSenseLevel(window->frame, kRegionLabelGroup, 20);
        axSetWindowSenseLevel(window->frame, kLabelGroup, 20);
    } else {
        axSetWindowSenseLevel(window->frame, kLabelGroup, 20);
    }
}

// The step of a key: the view length divided, at least one sample.
int64_t keyStep(int64_t length, int64_t divisor, int64_t small)
{
    return length < small ? 1 : length / divisor;
}

} // namespace

void ovButtonMotionCB(AxComponent *canvas, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    int x = 0, y = 0;
    ovGetWaveMousePosition(canvas, window, 0, &x, &y);
    const int cx = clampX(window, x);
    const int cy = clampY(window, y);
    switch (axGetCallbackReason(canvas)) {
    case AX_CR_BUTTON1_PRESS: ovLButtonPress(window, cx, cy); break;
    // The toolkit numbers the buttons as the window system does: 2 is the
    // right one, 3 the middle one.
    case AX_CR_BUTTON2_PRESS: prepareLabelItems(window); break;
    case AX_CR_BUTTON3_PRESS: ovMButtonPress(window); break;
    case AX_CR_BUTTON1_RELEASE: ovLButtonRelease(window, x, y); break;
    case AX_CR_BUTTON1_MOTION:
        if (x < 0 || x > waveformWidth(window)) {
            const int64_t offset = window->offset;
            ovLButtonScroll(window, x, y);
            // The view cannot move past an end of the document: the
            // moving end follows the pointer to the edge instead.
            if (window->offset == offset) ovLButtonMotion(window, cx, cy);
        } else {
            ovLButtonMotion(window, cx, cy);
        }
        break;
    default: break;
    }
}

void ovMoveCursorCB(AxComponent *canvas, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    int x = 0, y = 0;
    if (!ovGetWaveMousePosition(canvas, window, 0, &x, &y)) return;
    x = clampX(window, x);
    window->cur_sub_area = ovGetCursorWaveSubArea(window, y);
    int order = 0;
    const int channel = ovGetCursorOrder(window, window->cur_sub_area, y, &order);
    window->target_channel = std::max(channel, 0);
    window->target_order = channel >= 0 ? order : 0;
    const int64_t s = ovDrawPosToSamp(window, x);
    const int p = ovSampToDrawPos(window, static_cast<double>(s));
    const double f = ovSampToDim(window, s);
    updatePointerShape(window, x, y, p, f);
    if (window->pause_play == 0 && !ovIsWaveProcessing(window->wave)) {
        ovLockWindowMutex(window);
        ovUpdatePoint(window, s);
        window->point_d = p;
        ovUnlockWindowMutex(window);
    }
    ovMoveAllCursor(window);
}

void ovLButtonPress(OvWindowRec *window, int x, int y)
{
    if (ovIsWindowWaveNone(window)) return;
    OvWaveRec *wave = window->wave;
    double ref_f = window->point_f;
    if (window->pause_play == 1) ref_f = ovSampToDim(window, ovDrawPosToSamp(window, x));

    // On the active label: drag the nearer edge.
    int end_flag = 0;
    if (window->active_label >= 0 &&
        ovFindLabelIndexNearTime(window, 0, &end_flag, ref_f) == window->active_label) {
        ovSetWindowCursor(window, kShapeMove);
        window->label_drag = end_flag == 1 && ovIsRegionLabel(wave, window->active_label) ? 2 : 1;
        g_drag.anchor_x = x;
        g_drag.anchor_y = y;
        return;
    }
    // Extending needs a selection to extend.
    if (hasSelection(window) && window->selecting == 0 && ovIsShiftPressOnRegionChannel(window, y)) {
        extendSelection(window, x, y);
        return;
    }
    int left = 0, right = 0;
    if (ovIsNearEdge(window, x, y, &left, &right)) {
        const int64_t st_dist = std::abs(static_cast<int64_t>(window->sel_st_d) - x);
        const int64_t ed_dist = std::abs(static_cast<int64_t>(window->sel_ed_d) - x);
        grabEdge(window, st_dist < ed_dist, y);
        return;
    }
    const int near = ovFindLabelIndexNearTime(window, 0, nullptr, ref_f);
    if (near >= 0) {
        window->active_label = near;
        ovRefreshWindowState(window, 1);
        selectInfoLabel(window);
        g_drag.anchor_x = x;
        g_drag.anchor_y = y;
        return;
    }
    if (hasSelection(window) && window->selecting == 0 && ovIsInsideRegion(window, x, y)) {
        if (!ovIsWindowProcessing(window) && window->num_blocked <= 0) {
            ovSetWindowCursor(window, kShapeMove);
            window->drag_selection = 1;
        }
        g_drag.anchor_x = x;
        g_drag.anchor_y = -1;
    } else if (selectionChangeable(wave)) {
        startSelection(window, x, y);
    }
    deactivateLabel(window);
}

void ovLButtonMotion(OvWindowRec *window, int x, int y)
{
    if (ovIsWindowWaveNone(window) || (window->selecting != 1 && window->label_drag == 0)) return;
    ovLockWindowMutex(window);
    const int64_t s = ovDrawPosToSamp(window, x);
    if (s != ovDrawPosToSamp(window, g_drag.anchor_x)) {
        if (window->selecting == 1)
            moveSelectionEnd(window, s, y);
        else
            moveLabelEdge(window, s);
    }
    ovUnlockWindowMutex(window);
}

void ovLButtonRelease(OvWindowRec *window, int x, int y)
{
    if (ovIsWindowWaveNone(window)) return;
    if (g_drag.anchor_y < 0) {
        releaseSelectionDrag(window, x, y);
    } else if (window->label_drag != 0) {
        releaseLabelDrag(window, x);
    } else if (window->selecting == 1 && selectionChangeable(window->wave)) {
        releaseSelection(window);
    }
}

void ovLButtonScroll(OvWindowRec *window, int x, int y)
{
    if (ovIsWindowWaveNone(window)) return;
    OvWaveRec *wave = window->wave;
    if ((ovIsWindowProcessing(window) && !ovIsWavePlaying(wave)) || window->num_blocked > 0) return;
    const OvWaveStateRec *state = wave->wave_state;
    const int64_t progress_step = state && state->progress_step > 0 ? state->progress_step : 262144;
    if (!ovHasPeakFile(wave) && window->length > progress_step) return;
    if (g_drag.anchor_y < 0) return;

    const int64_t total = ovGetTotalLength(wave);
    const int64_t old_offset = window->offset;
    int64_t new_offset = old_offset;
    int64_t new_ed = window->sel_ed;
    ovLockWindowMutex(window);
    if (ovIsLogFrequencyAxis(window) && window->length > 1) {
        const double lo = std::log10(std::max(static_cast<double>(window->offset), 0.5));
        const double hi = std::log10(static_cast<double>(window->offset + window->length - 1));
        const double step = (hi - lo) * 0.0625 * (x < 0 ? -1.0 : 1.0);
        double v = std::pow(10.0, lo + step);
        if (roundHalfUp(v) == window->offset) v += x < 0 ? -1.0 : 1.0;
        const double o = std::max(static_cast<double>(roundHalfUp(v)), 0.5);
        const double shift = std::log10(o) - lo;
        const int64_t rounded = o <= 0.51 ? 0 : roundHalfUp(o);
        new_offset = std::max<int64_t>(0, std::min(rounded, total - window->length));
        if (window->sel_ed >= 0) {
            const double moved =
                std::pow(10.0, std::log10(std::max(static_cast<double>(window->sel_ed), 0.5)) + shift);
            new_ed = moved <= 0.51 ? 0 : std::min(roundHalfUp(moved), total - 1);
        }
    } else {
        const int64_t step = window->length < 32 ? 1 : window->length / 16;
        new_offset = std::clamp<int64_t>(old_offset + (x < 0 ? -step : step), 0,
                                         std::max<int64_t>(total - window->length, 0));
        new_ed = ovDrawPosToSamp(window, g_drag.anchor_x) + (new_offset - old_offset);
    }
    if (new_offset == old_offset) {
        ovUnlockWindowMutex(window);
        return;
    }
    const bool drawing = window->selecting == 1;
    if (drawing) {
        // The old mark goes on the channel it was drawn on (all channels
        // while the pointer is off the selection's channel).
        if (rubberBand())
            ovReverseOverviewRegion(window, g_drag.drawn_channel,
                                    ovSampToOverviewDisp(window, static_cast<double>(window->sel_st)),
                                    ovSampToOverviewDisp(window, static_cast<double>(window->sel_ed)));
        if (ovGetCursorChannel(window, clampY(window, y)) != wave->sel_channel) wave->sel_channel = -1;
        window->sel_ed = new_ed;
    }
    ovUnlockWindowMutex(window);
    ovScrollWindowTo(window, new_offset, 0);
    if (!drawing) return;
    ovLockWindowMutex(window);
    if (rubberBand())
        ovReverseOverviewRegion(window, wave->sel_channel,
                                ovSampToOverviewDisp(window, static_cast<double>(window->sel_st)),
                                ovSampToOverviewDisp(window, static_cast<double>(window->sel_ed)));
    // The pixels the redraw of the image marked (never narrower than one).
    ovUpdateDisplayRegion(window);
    // The marks are now on the channel judged from this y: the release
    // judges it from the same y.
    g_drag.anchor_x = window->sel_ed_d;
    g_drag.anchor_y = clampY(window, y);
    g_drag.drawn_channel = wave->sel_channel;
    ovUnlockWindowMutex(window);
}

void ovMButtonPress(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window)) return;
    OvWaveRec *wave = window->wave;
    ovLockMutex(wave);
    const bool processing = ovIsWindowProcessing(window);
    if (processing && ovIsWavePlaying(wave) && !ovIsWaveProcessFinished(wave)) ovStopProcess(wave);
    ovUnlockMutex(wave);
    // Playing starts outside the lock: the play thread takes it.
    if (!processing && ovIsWindowPlayable(window))
        ovPlayRegionDefault(window, window->sel_st, window->sel_ed);
}

void ovKeyPressCB(AxComponent *component, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    ovUnsetWindowCursor(window);
    unsigned long key = 0;
    if (!axGetCallbackKeySym(component, &key)) return;
    const int64_t length = window->length;
    int64_t delta = 0;
    switch (key) {
    case OV_KEY_SPACE: {
        char text[8] = {};
        if (axGetCallbackString(component, text, sizeof text, nullptr) != 1 || text[0] != ' ') return;
        if (ovIsWavePlaying(window->wave))
            ovStopPlay(window);
        else
            ovPlayRegionDefault(window, window->sel_st, window->sel_ed);
        return;
    }
    case OV_KEY_DELETE:
        if (window->active_label >= 0)
            ovEraseActiveLabel(window);
        else if (deleteAllowed(window))
            editWindow(window, OV_EDIT_DELETE, window->sel_st, window->sel_ed, 0, 0.0, 0.0);
        return;
    case OV_KEY_HOME: delta = -window->offset; break;
    case OV_KEY_LEFT: delta = -keyStep(length, 8, 16); break;
    case OV_KEY_RIGHT: delta = keyStep(length, 8, 16); break;
    case OV_KEY_PAGE_UP: delta = -keyStep(length, 4, 8); break;
    case OV_KEY_PAGE_DOWN: delta = keyStep(length, 4, 8); break;
    case OV_KEY_END: delta = ovGetTotalLength(window->wave) - length - window->offset; break;
    default: return;
    }
    if ((key == OV_KEY_PAGE_UP || key == OV_KEY_PAGE_DOWN) && window->config &&
        window->config->scroll_left_by_wheel_down == 1)
        delta = -delta;
    ovScrollByKey(window, key, delta);
}

void ovWheelCB(AxComponent *component, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    ovUnsetWindowCursor(window);
    const int reason = axGetCallbackReason(component);
    if (reason == AX_CR_WHEEL) {
        int horizontal = 0, vertical = 0;
        if (!axGetCallbackWheelDelta(component, &horizontal, &vertical) || horizontal == 0) return;
        const int64_t step = window->length < 16 ? 1 : window->length / 8;
        ovScrollByKey(window, OV_KEY_WHEEL, step * horizontal);
    } else if (reason == AX_CR_CONTROL_WHEEL) {
        double horizontal = 1.0, vertical = 1.0;
        axGetParams(component, "dHorizontalContentFactor", &horizontal, "dVerticalContentFactor", &vertical,
                    nullptr);
        const double factor = std::max(horizontal, vertical);
        if (factor > 0.0 && factor != 1.0) ovZoomWindow(window, 0, factor);
    }
}

void ovScrollByKey(OvWindowRec *window, unsigned long key, int64_t delta)
{
    if (ovIsWindowWaveNone(window)) return;
    if (!ovIsShiftPressed(window)) {
        ovScrollWindowTo(window, window->offset + delta, 0);
        return;
    }
    const int64_t total = ovGetTotalLength(window->wave);
    const int channel = window->wave->sel_channel;
    const bool selection = hasSelection(window);
    const int64_t point = std::clamp<int64_t>(window->point, 0, std::max<int64_t>(total - 1, 0));
    if (key == OV_KEY_HOME) {
        if (selection)
            ovSelectRegion(window, channel, 0, window->sel_ed);
        else
            ovSelectRegion(window, -1, 0, point);
        return;
    }
    if (key == OV_KEY_END) {
        if (selection)
            ovSelectRegion(window, channel, window->sel_st, total - 1);
        else
            ovSelectRegion(window, -1, point, total - 1);
        return;
    }
    int64_t cursor = point + delta;
    if (!selection) {
        ovSelectRegion(window, -1, point, cursor);
    } else if (point < (window->sel_st + window->sel_ed) / 2) {
        cursor = window->sel_st + delta;
        ovSelectRegion(window, channel, cursor, window->sel_ed);
    } else {
        cursor = window->sel_ed + delta;
        ovSelectRegion(window, channel, window->sel_st, cursor);
    }
    moveCursorTo(window, cursor);
}
