// Showing the clipboard window (an ordinary wave window, made hidden at
// start-up and counted only while shown) and the small predicates on
// windows that menus, commands and sense levels ask.

#include "app/window/view/clipboard_window.h"

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/playback.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/sense_level.h"
#include "base/debug.h"
#include "toolkit/core/component.h"
#include "toolkit/core/frame.h"

namespace {

// The window's own settings record is asked first for its top level. A null window, or one whose
// settings name none, falls back on the global record.
OvTopLevelRec *topLevelOf(OvWindowRec *window)
{
    if (window && window->config && window->config->top_level) return window->config->top_level;
    return ovGetTopLevelRec();
}

OvWindowRec *clipboardOf(OvWindowRec *window)
{
    OvTopLevelRec *top = topLevelOf(window);
    return top ? top->clipboard_window : nullptr;
}

} // namespace

void ovPopupClipboardWindowCB(AxComponent *, void *data)
{
    auto *config = static_cast<OvConfigRec *>(data);
    OvTopLevelRec *top = config ? config->top_level : nullptr;
    OvWindowRec *window = top ? top->clipboard_window : nullptr;
    if (!window || !window->frame) return;
    // The window is already up and counted, so it is only mapped again; falling through would
    // count it a second time in ovAddNumWindow.
    if (window->visible_flag == 1) {
        axMapComponent(window->frame);
        return;
    }
    axDebug(80, "ovPopupClipboardWindowCB", "popup clipboard\n");
    window->visible_flag = 1;
    axPopupWindow(window->frame);
    ovAddNumWindow(1);
    ovUpdateWindowSenseLevel(nullptr);
}

// The null test comes first because clipboardOf gives null when there is no clipboard window, and
// a null window would then compare equal to it.
int ovIsClipboardWindow(OvWindowRec *window) { return window && clipboardOf(window) == window ? 1 : 0; }

int ovIsClipboardWindowVisible(OvWindowRec *window)
{
    OvWindowRec *clipboard = window ? clipboardOf(window) : nullptr;
    return clipboard && clipboard->frame ? axIsVisible(clipboard->frame) : 0;
}

// The argument only leads to the top level; the document looked at is the clipboard window's, not
// the argument's own.
int ovIsClipboardEmpty(OvWindowRec *window)
{
    if (!window) return 0;
    return ovIsWindowWaveNone(clipboardOf(window));
}

int ovPopupWindow(OvWindowRec *window, int x, int y)
{
    if (!window || !window->frame) return 0;
    axDebug(80, "ovPopupWindow", "x = %d, y = %d\n", x, y);
    // One negative coordinate is enough to leave the position alone, so (-1, 40) pops up without
    // moving the frame, while (0, 0) is a real position.
    if (x < 0 || y < 0) return axPopupWindow(window->frame);
    axSetWindowPosition(window->frame, x, y);
    return axMapWindow(window->frame);
}

int ovIsWindowLabelNone(OvWindowRec *window)
{
    return ovIsWindowWaveNone(window) || ovIsLabelNone(window->wave) ? 1 : 0;
}

int ovIsWindowProcessing(OvWindowRec *window)
{
    return !ovIsWindowWaveNone(window) && ovIsWaveProcessing(window->wave) ? 1 : 0;
}

// Gives the stored flag, whereas ovIsClipboardWindowVisible asks the toolkit about the frame
// itself.
int ovIsVisible(OvWindowRec *window)
{
    if (!window) return 0;
    axDebug(100, "ovIsVisible", "visible_flag = %d\n", window->visible_flag);
    return window->visible_flag;
}

int ovIsWindowPlayable(OvWindowRec *window)
{
    // Ruled out first, so that window->wave is read below only for a window with a document and no
    // processing under way.
    if (ovIsWindowWaveNone(window) || ovIsWindowProcessing(window)) return 0;
    OvTopLevelRec *top = topLevelOf(window);
    return ovIsWavePlayable(window->wave) && top && top->playable ? 1 : 0;
}

int ovNeedWindowProcessBlock(OvWindowRec *window, OvWindowRec *other)
{
    if (!window || !other) return 0;
    OvTopLevelRec *top = topLevelOf(window);
    // Tested before the waves, so block_flag also holds for an empty clipboard window. Only other
    // is compared with the clipboard, so the order of the arguments matters.
    if (ovIsClipboardWindow(other) && top && top->block_flag) return 1;
    if (!window->wave || !other->wave) return 0;
    return ovNeedProcessBlock(window->wave, other->wave) ? 1 : 0;
}

int ovIsSpectrogramShown(OvWindowRec *window)
{
    return window && window->specgram && window->specgram_flag == 1 ? 1 : 0;
}

int ovAlwaysFalse(void) { return 0; }
