/*
 * Builds a window's tool bar from one static table whose rows hold each button's icon, group,
 * level, callback and tip. ovCreateToolBar makes the bar and sends the rows in order through
 * createTool, leaving out those not meant for the clipboard window. Check buttons take their first
 * state from the play flags of the window record, so these must be set before the bar is built.
 * Their components are then stored in the same record, where the toggle callbacks find them.
 */
#include "app/command/tool_bar.h"

#include "app/command/file_commands.h"
#include "app/command/menu_bar.h"
#include "app/command/menu_commands.h"
#include "app/settings/config.h"
#include "app/window/commands/play_commands.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "app/window/view/scroll.h"
#include "app/window/view/zoom.h"
#include "toolkit/core/strings.h"
#include "toolkit/widgets/tool_bar.h"

#include <iterator>

namespace {

// The included text lies inside the initializer, so it may hold only string literals and must end
// with a comma. The closing nullptr marks the end for readers of ovGetToolBarImage, which returns
// no length.
const char *const kToolBarImage[] = {
#include "app/command/tool_bar_image.inc"
    nullptr,
};

constexpr int kNoClip = OV_MENU_NOT_IN_CLIPBOARD;

// With the default flags of 0 a button appears in every window at its own level. initial_state is
// a filler here, as only check buttons have it read.
constexpr OvToolEntry tool(const char *name, int icon, long group, long level, AxCallbackFunc callback,
                           const char *tip_key, int flags = 0)
{
    return OvToolEntry{.kind = OV_TOOL_ENTRY_ITEM,
                       .name = name,
                       .icon = icon,
                       .group = group,
                       .level = level,
                       .callback = callback,
                       .tip_key = tip_key,
                       .flags = flags,
                       .initial_state = 0};
}

// There is no flags parameter, so check buttons also appear in the clipboard window, at the
// table's level. The state argument names the window field to read; it is not the state itself.
constexpr OvToolEntry checkTool(const char *name, int icon, long group, long level, AxCallbackFunc callback,
                                const char *tip_key, int state)
{
    return OvToolEntry{.kind = OV_TOOL_ENTRY_CHECK,
                       .name = name,
                       .icon = icon,
                       .group = group,
                       .level = level,
                       .callback = callback,
                       .tip_key = tip_key,
                       .flags = 0,
                       .initial_state = state};
}

// Icon numbers follow the strip, not the order of the bar, and must stay below
// OV_TOOL_BAR_NUM_BITMAP. With 288 pixels for 18 pictures each is 16 wide, so icon 17 starts at
// pixel 272.
const OvToolEntry kToolBar[] = {
    tool("openTool", 0, 10, 10, ovOpenCB, "OV_MENU_OPEN_DESC", kNoClip),
    tool("openNewTool", 1, 0, 20, ovOpenNewCB, "OV_MENU_OPEN_NEW_DESC", OV_MENU_CLIPBOARD_LEVEL),
    tool("saveTool", 2, 20, 30, ovSaveCB, "OV_MENU_SAVE_DESC", kNoClip),
    tool("saveAsTool", 3, 10, 20, ovSaveAsCB, "OV_MENU_SAVE_AS_DESC", kNoClip),
    OvToolEntry{.kind = OV_TOOL_ENTRY_SEPARATOR,
                .name = "toolSeparator",
                .icon = -1,
                .group = 0,
                .level = -1,
                .callback = nullptr,
                .tip_key = nullptr,
                .flags = 0,
                .initial_state = 0},
    checkTool("syncPlayTool", 17, 70, 15, ovToggleSyncPlayCB, "OV_MENU_SYNC_PLAY_DESC",
              OV_MENU_STATE_SYNC_PLAY),
    checkTool("loopPlayTool", 16, 70, 20, ovToggleLoopPlayCB, "OV_MENU_LOOP_PLAY_DESC",
              OV_MENU_STATE_LOOP_PLAY),
    checkTool("pauseCursorTool", 15, 40, 20, ovPauseCursorCB, "OV_MENU_PAUSE_CURSOR_DESC",
              OV_MENU_STATE_PAUSE_PLAY),
    tool("playStopTool", 7, 70, 15, ovPlayStopCB, "OV_MENU_PLAY_STOP_DESC"),
    tool("playWaveTool", 8, 30, 20, ovPlayWaveCB, "OV_MENU_PLAY_DESC"),
    tool("backwardTool", 9, 40, 20, ovBackwardCB, "OV_MENU_BACKWARD_DESC"),
    tool("forwardTool", 10, 40, 20, ovForwardCB, "OV_MENU_FORWARD_DESC"),
    tool("goHeadTool", 11, 40, 20, ovGoHeadCB, "OV_MENU_GO_HEAD_DESC"),
    tool("goTailTool", 12, 40, 20, ovGoTailCB, "OV_MENU_GO_TAIL_DESC"),
    tool("zoomInTool", 13, 40, 20, ovZoomInCB, "OV_MENU_ZOOM_IN_DESC"),
    tool("zoomOutTool", 14, 40, 20, ovZoomOutCB, "OV_MENU_ZOOM_OUT_DESC"),
};

// Read only while the button is created; later changes reach it through the stored component. A
// new check button needs a case here and in keepCheckTool.
int checkState(const OvToolEntry &entry, const OvWindowRec *window)
{
    switch (entry.initial_state) {
    case OV_MENU_STATE_SYNC_PLAY: return window->sync_play;
    case OV_MENU_STATE_LOOP_PLAY: return window->loop_play;
    case OV_MENU_STATE_PAUSE_PLAY: return window->pause_play;
    default: return 0;
    }
}

// The check buttons are kept with their menu items: their callbacks set
// both.
void keepCheckTool(OvWindowRec *window, int state_source, AxComponent *item)
{
    // The item may be NULL when its creation failed; setTogglePair skips a NULL button, so the
    // menu item still follows the flag.
    switch (state_source) {
    case OV_MENU_STATE_SYNC_PLAY: window->sync_play_tool_item = item; break;
    case OV_MENU_STATE_LOOP_PLAY: window->loop_play_tool_item = item; break;
    case OV_MENU_STATE_PAUSE_PLAY: window->pause_cursor_tool_item = item; break;
    default: break;
    }
}

AxComponent *createTool(const OvToolEntry &entry, AxComponent *bar, OvWindowRec *window, int in_clipboard)
{
    // Separators leave first because their tip_key is NULL and must not reach the string lookup
    // below.
    if (entry.kind == OV_TOOL_ENTRY_SEPARATOR) return axCreateToolSeparator(bar, entry.name, nullptr);
    // In the clipboard window a flagged row gets level 10 instead of its own: openNewTool drops
    // from 20 to 10, while playWaveTool, which has no flag, stays at 20.
    long level = (entry.flags & OV_MENU_CLIPBOARD_LEVEL) && in_clipboard ? 10 : entry.level;
    const char *tip = axGetString(entry.tip_key);
    // Variable arguments are not converted to a declared type, so the casts decide that the long
    // group and level are passed as int.
    if (entry.kind == OV_TOOL_ENTRY_CHECK)
        return axCreateCheckToolItem(bar, entry.name, "iBitmapIndex", entry.icon, "SDescription", tip,
                                     "lGroupId", static_cast<int>(entry.group), "lSenseLevel",
                                     static_cast<int>(level), "bSet", checkState(entry, window),
                                     "FCallbackFunc", entry.callback, "PCallbackData", window, nullptr);
    return axCreateToolItem(bar, entry.name, "iBitmapIndex", entry.icon, "SDescription", tip, "lGroupId",
                            static_cast<int>(entry.group), "lSenseLevel", static_cast<int>(level),
                            "FCallbackFunc", entry.callback, "PCallbackData", window, nullptr);
}

} // namespace

const char *const *ovGetToolBarImage(void) { return kToolBarImage; }

const OvToolEntry *ovGetToolBarEntries(int *count)
{
    // A caller that does not need the length may pass NULL.
    if (count) *count = static_cast<int>(std::size(kToolBar));
    return kToolBar;
}

void ovCreateToolBar(OvWindowRec *window)
{
    // A stored bar turns a repeated call into a no-op. If creating the bar fails, tool_bar stays
    // NULL and a later call tries again.
    if (!window || !window->frame || window->tool_bar) return;
    int in_clipboard = ovIsClipboardWindow(window);
    // Without a config the bar is shown. A hidden bar is still built in full, so the window's
    // button pointers are set either way.
    int hidden = window->config && window->config->no_tool_bar;
    AxComponent *bar = axCreateToolBar(window->frame, "tool_bar", OV_TOOL_BAR_NUM_BITMAP,
                                       "iToolBarGroupIndex", in_clipboard ? 0 : -1, "LBitmapData",
                                       kToolBarImage, "bVisible", hidden ? 0 : 1, nullptr);
    if (!bar) return;
    window->tool_bar = bar;
    for (const OvToolEntry &entry : kToolBar) {
        if (in_clipboard && (entry.flags & OV_MENU_NOT_IN_CLIPBOARD)) continue;
        AxComponent *item = createTool(entry, bar, window, in_clipboard);
        if (entry.kind == OV_TOOL_ENTRY_CHECK) keepCheckTool(window, entry.initial_state, item);
    }
}
