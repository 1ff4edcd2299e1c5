// Playing and stopping a window's document: one refusal rule for the
// menus, the tool bar, the middle button and the space key.

#include "app/window/commands/play_commands.h"

#include <string>

#include "app/wave/edit_entry.h"
#include "app/wave/edit_types.h"
#include "app/wave/engine_state.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/wave/wave_rec.h"
#include "app/window/commands/edit_commands.h"
#include "app/window/commands/extraction.h"
#include "app/window/drawing/coordinates.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/life/gui_handoff.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/cursor.h"
#include "app/window/view/selection.h"
#include "toolkit/core/dialog.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/tool_bar.h"

namespace {

// Starts and stops playing and starts recording for a window, with menu and tool callbacks that
// mostly reduce to choosing a range. The play callbacks go through ovPlayRegion, which refuses,
// settles the range and start point under the window mutex and then starts the engine; recording
// shares the same refusal test but passes to editWindow. The pause mode flag links the parts: it
// decides whether playing starts at the cursor and whether Stop moves the cursor back. Where both
// mutexes are held, the document's is taken before the window's.
OvWindowRec *windowOf(void *data)
{
    auto *window = static_cast<OvWindowRec *>(data);
    return ovIsWindowWaveNone(window) ? nullptr : window;
}

// Why the window cannot play now, if it cannot: frequency data, a running
// process, a document that cannot be played, a window blocked by another's
// process, or multi-order data.
bool playRefused(OvWindowRec *window)
{
    // Has to come first, as the later tests read the window and its wave.
    if (ovIsWindowWaveNone(window)) return true;
    OvWaveRec *wave = window->wave;
    return window->data_type == OV_WINDOW_FREQUENCY_DATA || ovIsWindowProcessing(window) ||
           !ovIsWavePlayable(wave) || window->num_blocked > 0 || wave->num_order > 1;
}

int showPlayError(OvWindowRec *window)
{
    // Accepts a null window, then asking for the text without a document and showing it without a
    // parent. Returns 0 so that callers can hand the failure straight on.
    const std::string text = ovPlayErrorText(window ? window->wave : nullptr);
    axDisplayError(window ? window->frame : nullptr, axGetString("OV_ERROR_TITLE"), "%s", text.c_str());
    return 0;
}

// The state of a toggle: a check menu item or a check tool button.
int toggleState(AxComponent *item, int *state)
{
    // The same callback serves both kinds of item, and each keeps its state behind a different
    // call.
    if (axIsCheckToolItem(item)) return axGetCheckToolItemState(item, state);
    return axGetToggleState(item, state);
}

} // namespace

// A start_point of 0 or more counts from the beginning of the range, not of the document; a
// negative one lets pause mode choose.
int ovPlayRegion(OvWindowRec *window, int64_t start, int64_t end, int64_t start_point)
{
    if (!window) return 0;
    if (playRefused(window)) return showPlayError(window);
    OvWaveRec *wave = window->wave;
    // Range, cursor and loop setting are read under one lock so that they belong together; it is
    // released before ovPlayWave starts the engine.
    ovLockWindowMutex(window);
    int64_t offset = 0;
    int64_t length = 0;
    // When start and end give no usable range, the whole document is played, with the channel
    // selection reset to -1.
    if (!ovGetEdge(window, start, end, &offset, &length)) {
        offset = 0;
        length = ovGetTotalLength(wave);
        wave->sel_channel = -1;
    }
    window->prev_point_f = window->point_f;
    if (start_point < 0) {
        start_point = 0;
        if (window->pause_play == 1) {
            // With the cursor at 5000 and a range of 3000 samples from 4000, playing starts 1000
            // into it. A cursor at 8000 gives 4000, which is outside the range, so playing starts
            // at 0.
            start_point = window->point - offset;
            if (start_point < 0 || start_point >= length) start_point = 0;
        }
    }
    const int loop = window->loop_play;
    ovUnlockWindowMutex(window);
    const int result = ovPlayWave(wave, offset, length, start_point, loop);
    if (result == 0) return showPlayError(window);
    return result;
}

int ovPlayRegionDefault(OvWindowRec *window, int64_t start, int64_t end)
{
    return ovPlayRegion(window, start, end, -1);
}

// Stops playing only; another process running on the document is left alone and 0 is returned.
int ovStopPlay(OvWindowRec *window)
{
    if (ovIsWindowWaveNone(window) || !ovIsWavePlaying(window->wave)) return 0;
    ovStopProcess(window->wave);
    return 1;
}

void ovPlayWaveCB(AxComponent *, void *data)
{
    if (OvWindowRec *window = windowOf(data)) ovPlayRegionDefault(window, window->sel_st, window->sel_ed);
}

void ovPlayWindowCB(AxComponent *, void *data)
{
    // The end is the last visible sample, not one past it: an offset of 1000 and a length of 500
    // give 1000 to 1499.
    if (OvWindowRec *window = windowOf(data))
        ovPlayRegionDefault(window, window->offset, window->offset + window->length - 1);
}

void ovPlayFileCB(AxComponent *, void *data)
{
    // Passes -1 for both ends instead of a selection; where ovGetEdge makes no range of them,
    // ovPlayRegion falls back to the whole document.
    if (OvWindowRec *window = windowOf(data)) ovPlayRegionDefault(window, -1, -1);
}

void ovPlayStopCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    OvWaveRec *wave = window->wave;
    ovLockMutex(wave);
    // Covers any process of the window, not just playing, so Stop also ends other work that has
    // not finished yet.
    const bool running = ovIsWindowProcessing(window) && !ovIsWaveProcessFinished(wave);
    if (running) {
        ovStopProcess(wave);
    } else if (window->pause_play == 1 && !ovIsWavePlaying(wave)) {
        // In pause mode Stop takes the cursor back to where playing starts.
        ovLockWindowMutex(window);
        // Without a selection, marked by a negative start, the cursor goes to the beginning of the
        // document.
        ovUpdatePoint(window, window->sel_st >= 0 ? window->sel_st : 0);
        // The drawing position and the axis value are derived from the point just set, so they
        // must follow it, within the same lock.
        window->point_d = ovSampToDrawPos(window, static_cast<double>(window->point));
        window->point_f = ovSampToDim(window, window->point);
        ovUnlockWindowMutex(window);
        ovRefreshWindowState(window, 1);
    }
    ovUnlockMutex(wave);
}

void ovPauseCursorCB(AxComponent *item, void *data)
{
    // Does not use windowOf, so the mode can be switched in a window without a document;
    // ovStopPlay then does nothing.
    auto *window = static_cast<OvWindowRec *>(data);
    int state = 0;
    if (!window || !toggleState(item, &state)) return;
    window->pause_play = state ? 1 : 0;
    // The cursor no longer follows a play that is under way: stop it.
    ovStopPlay(window);
    // Either the menu item or the tool button may have been used, so both are set to the new
    // state; a window may lack one or both.
    if (window->pause_cursor_menu_item) axSetToggleState(window->pause_cursor_menu_item, window->pause_play);
    if (window->pause_cursor_tool_item)
        axSetCheckToolItemState(window->pause_cursor_tool_item, window->pause_play);
}

void ovRecordRegionCB(AxComponent *, void *data)
{
    OvWindowRec *window = windowOf(data);
    if (!window) return;
    if (playRefused(window)) {
        showPlayError(window);
        return;
    }
    // Only the answer is needed, hence the null outputs. Unlike playing, recording does not fall
    // back to the whole document when there is no usable selection.
    if (!ovGetEdge(window, window->sel_st, window->sel_ed, nullptr, nullptr)) {
        axDisplayError(window->frame, axGetString("OV_ERROR_TITLE"), "%s",
                       axGetString("OV_REGION_ERROR_MESSAGE"));
        return;
    }
    editWindow(window, OV_EDIT_RECORD, window->sel_st, window->sel_ed, 0, 0.0, 0.0);
}
