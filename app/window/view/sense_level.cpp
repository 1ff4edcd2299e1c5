// Sense levels of the wave windows: each window's group levels computed
// from its document, selection, labels and processes, the groups shared by
// all windows, and the bookkeeping of processes that block other windows.
#include "app/window/view/sense_level.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "app/settings/config.h"
#include "app/wave/label_store.h"
#include "app/wave/wave_access.h"
#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"
#include "base/debug.h"
#include "base/mutex.h"
#include "toolkit/core/component.h"

namespace {

// Close styles of a frame: 3 closes normally, 0 refuses while a process
// runs in or blocks the window.
const int kCloseStyleNormal = 3;
const int kCloseStyleBusy = 0;

// Which windows each running process blocked when it started, so that its
// end releases exactly those even when the clipboard flag or the
// documents changed meanwhile. GUI thread only.
std::vector<std::pair<OvWindowRec *, OvWindowRec *>> g_blocks; // (process window, blocked window)

// The processes each window started and has not ended yet, and whether a
// start took the right to play from the other windows. A window that goes
// (or loses its document) before the end report of its process comes ends
// what is still counted here. GUI thread only.
struct StartedProcesses {
    int count = 0;
    bool took_playable = false;
};
std::map<OvWindowRec *, StartedProcesses> g_started;

OvTopLevelRec *topLevelOf(OvWindowRec *window)
{
    if (window && window->config && window->config->top_level) return window->config->top_level;
    return ovGetTopLevelRec();
}

void setLevel(OvWindowRec *window, int group, int level)
{
    axDebug(100, "setLevel", "group = %d, level = %d\n", group, level);
    axSetWindowSenseLevel(window->frame, group, level);
}

bool hasSelection(OvWindowRec *window) { return window->sel_st >= 0 && window->sel_ed > window->sel_st; }

bool isFrequencyOrAnalysis(OvWindowRec *window)
{
    return window->data_type == OV_WINDOW_FREQUENCY_DATA || window->analysis_flag != 0;
}

// Processing: the document runs a process or another window's process
// blocks this one.
bool isProcessing(OvWindowRec *window) { return ovIsWindowProcessing(window) || window->num_blocked > 0; }

int numProcess(OvTopLevelRec *top)
{
    if (!top) return 0;
    axLockMutex(top->main_mutex);
    int count = top->num_process;
    axUnlockMutex(top->main_mutex);
    return count;
}

int blockFlag(OvTopLevelRec *top)
{
    if (!top) return 0;
    axLockMutex(top->main_mutex);
    int flag = top->block_flag;
    axUnlockMutex(top->main_mutex);
    return flag;
}

void *waveMutexOf(OvWindowRec *window)
{
    return window->wave && window->wave->core ? window->wave->core->wave_mutex : nullptr;
}

void setCloseStyle(OvWindowRec *window, int style)
{
    if (window->frame) axSetParams(window->frame, "eCloseStyle", style, nullptr);
}

int channelLevel(OvWindowRec *window)
{
    int channels = ovGetNumChannel(window->wave);
    return channels <= 1 ? 20 : channels == 2 ? 30 : 40;
}

// The levels of a window that shows no document.
void setEmptyWindowLevels(OvWindowRec *window)
{
    int open = window->num_blocked > 0 ? 0 : 10;
    for (int group : {OV_MENU_GROUP_NONE, OV_MENU_GROUP_OPEN, OV_MENU_GROUP_SAVE, OV_MENU_GROUP_PAGE})
        setLevel(window, group, open);
    setLevel(window, OV_MENU_GROUP_PLAY, 10);
    setLevel(window, OV_MENU_GROUP_CHANNEL, 10);
    for (int group : {OV_MENU_GROUP_LABEL, OV_MENU_GROUP_NORMAL_LABEL, OV_MENU_GROUP_REGION_LABEL,
                      OV_MENU_GROUP_EDIT, OV_MENU_GROUP_CLIPBOARD_EDIT, OV_MENU_GROUP_CLIPBOARD_INSERT})
        setLevel(window, group, 0);
}

void setDocumentLevels(OvWindowRec *window)
{
    bool processing = isProcessing(window);
    bool analysis = isFrequencyOrAnalysis(window);
    setLevel(window, OV_MENU_GROUP_OPEN, processing ? 0 : 20);
    setLevel(window, OV_MENU_GROUP_SAVE, processing ? 0 : ovIsWaveModified(window->wave) ? 30 : 20);
    setLevel(window, OV_MENU_GROUP_PLAY, analysis ? 10 : !processing && ovIsWindowPlayable(window) ? 20 : 0);
    setLevel(window, OV_MENU_GROUP_CHANNEL, analysis ? 10 : processing ? 0 : channelLevel(window));
    setLevel(window, OV_MENU_GROUP_LABEL, ovGetNumLabel(window->wave) > 0 ? 10 : 0);
    setLevel(window, OV_MENU_GROUP_NORMAL_LABEL, ovGetNumNormalLabel(window->wave) > 0 ? 10 : 0);
    setLevel(window, OV_MENU_GROUP_REGION_LABEL, ovGetNumRegionLabel(window->wave) > 0 ? 10 : 0);
    ovSetSelectionSenseLevel(window, hasSelection(window) ? 1 : 0);
}

void recomputeOthers(OvWindowRec *window)
{
    // The hidden clipboard window is not in the ring: the walk from it
    // never comes back to it, so it ends where it began.
    OvWindowRec *first = ovGetNextWindow(window);
    for (OvWindowRec *w = first; w && w != window; w = ovGetNextWindow(w)) {
        ovSetWindowSenseLevel(w, 0);
        if (ovGetNextWindow(w) == first) break;
    }
}

bool blockedBy(OvWindowRec *process_window, OvWindowRec *window)
{
    return std::find(g_blocks.begin(), g_blocks.end(), std::make_pair(process_window, window)) !=
           g_blocks.end();
}

void startProcess(OvWindowRec *window, OvTopLevelRec *top)
{
    int num_process = 0;
    if (top) {
        axLockMutex(top->main_mutex);
        StartedProcesses &started = g_started[window];
        if (top->playable == 1 && ovIsWavePlaying(window->wave)) {
            top->playable = 0;
            started.took_playable = true;
        }
        started.count++;
        num_process = ++top->num_process;
        axUnlockMutex(top->main_mutex);
    }
    ovSetWindowsSenseLevel();
    OvWindowRec *w = window;
    do {
        void *mutex = waveMutexOf(w);
        axLockMutex(mutex);
        // A process never blocks its own window: that one is processing.
        if (w != window && ovNeedWindowProcessBlock(window, w)) {
            w->num_blocked++;
            g_blocks.emplace_back(window, w);
        }
        // The window of the process itself is always recomputed: with
        // other processes running nothing else would grey its edits.
        bool update = w == window || w->num_blocked > 0 || num_process == 1;
        bool busy = w == window || w->num_blocked == 1;
        axUnlockMutex(mutex);
        if (update) ovSetWindowSenseLevel(w, 0);
        if (busy) setCloseStyle(w, kCloseStyleBusy);
        w = ovGetNextWindow(w);
    } while (w && w != window);
}

void endProcess(OvWindowRec *window, OvTopLevelRec *top)
{
    int num_process = 0;
    // An end without a start (an operation refused before its work began)
    // ends nothing of another window's process: only this window's levels
    // are computed again.
    if (top && g_started.find(window) == g_started.end()) {
        ovSetWindowSenseLevel(window, 0);
        return;
    }
    if (top) {
        axLockMutex(top->main_mutex);
        if (top->playable == 0 && ovIsWavePlaying(window->wave)) top->playable = 1;
        if (top->num_process > 0) top->num_process--;
        num_process = top->num_process;
        axUnlockMutex(top->main_mutex);
        auto it = g_started.find(window);
        if (it != g_started.end() && --it->second.count <= 0) g_started.erase(it);
    }
    ovSetWindowsSenseLevel();
    OvWindowRec *w = window;
    do {
        void *mutex = waveMutexOf(w);
        axLockMutex(mutex);
        bool released = false;
        if (blockedBy(window, w) && w->num_blocked > 0) {
            w->num_blocked--;
            released = w->num_blocked == 0;
        }
        int blocked = w->num_blocked;
        axUnlockMutex(mutex);
        if (w == window || released || num_process == 0) ovSetWindowSenseLevel(w, 0);
        if (w == window || blocked == 0) setCloseStyle(w, kCloseStyleNormal);
        w = ovGetNextWindow(w);
    } while (w && w != window);
    std::erase_if(g_blocks, [window](const auto &block) { return block.first == window; });
}

// Releases the windows that the processes of window blocked.
void releaseBlockedBy(OvWindowRec *window)
{
    for (const auto &block : g_blocks) {
        if (block.first != window) continue;
        OvWindowRec *w = block.second;
        void *mutex = waveMutexOf(w);
        axLockMutex(mutex);
        bool released = false;
        if (w->num_blocked > 0) {
            w->num_blocked--;
            released = w->num_blocked == 0;
        }
        axUnlockMutex(mutex);
        if (!released) continue;
        ovSetWindowSenseLevel(w, 0);
        setCloseStyle(w, kCloseStyleNormal);
    }
    std::erase_if(g_blocks, [window](const auto &block) { return block.first == window; });
}

} // namespace

void ovEndWindowProcesses(OvWindowRec *window, int going)
{
    if (!window) return;
    // A window that goes no longer counts as blocked by anyone.
    if (going) std::erase_if(g_blocks, [window](const auto &block) { return block.second == window; });
    auto it = g_started.find(window);
    if (it == g_started.end()) return;
    const StartedProcesses started = it->second;
    g_started.erase(it);
    axDebug(20, "ovEndWindowProcesses", "%d process(es) ended unreported\n", started.count);
    OvTopLevelRec *top = topLevelOf(window);
    if (top) {
        axLockMutex(top->main_mutex);
        top->num_process = std::max(0, top->num_process - started.count);
        if (started.took_playable) top->playable = 1;
        axUnlockMutex(top->main_mutex);
    }
    releaseBlockedBy(window);
    ovSetWindowsSenseLevel();
}

void ovSetWindowSenseLevel(OvWindowRec *window, int windows_flag)
{
    if (windows_flag == 1) {
        ovSetWindowsSenseLevel();
        if (window && ovIsClipboardWindow(window)) recomputeOthers(window);
    }
    if (!window || !window->frame) return;
    if (ovIsWindowWaveNone(window))
        setEmptyWindowLevels(window);
    else
        setDocumentLevels(window);
    ovUpdateUndoMenu(window);
}

void ovUpdateWindowSenseLevel(OvWindowRec *window) { ovSetWindowSenseLevel(window, 1); }

void ovSetWindowsSenseLevel(void)
{
    OvTopLevelRec *top = ovGetTopLevelRec();
    int num_window = 0, num_process = 0;
    if (top) {
        axLockMutex(top->main_mutex);
        num_window = top->num_window;
        num_process = top->num_process;
        axUnlockMutex(top->main_mutex);
    }
    axDebug(80, "ovSetWindowsSenseLevel", "num_window = %d, num_process = %d\n", num_window, num_process);
    axSetGroupSenseLevel(OV_MENU_GROUP_WINDOWS, num_window < 2 ? 5 : num_process == 0 ? 20 : 10);
    axSetGroupSenseLevel(OV_MENU_GROUP_QUIT, num_process == 0 ? 5 : 0);
}

void ovSetProcessSenseLevel(OvWindowRec *window, int process)
{
    if (!window) return;
    axDebug(80, "ovSetProcessSenseLevel", "process = %d\n", process);
    if (process)
        startProcess(window, topLevelOf(window));
    else
        endProcess(window, topLevelOf(window));
}

void ovSetSelectionSenseLevel(OvWindowRec *window, int has_selection)
{
    if (!window || !window->frame) return;
    if (ovIsWindowWaveNone(window)) {
        setEmptyWindowLevels(window);
        return;
    }
    int level = has_selection ? 30 : 20;
    if (isProcessing(window)) {
        setLevel(window, OV_MENU_GROUP_PAGE, level);
        setLevel(window, OV_MENU_GROUP_NONE, window->num_blocked == 0 ? level : 0);
        setLevel(window, OV_MENU_GROUP_EDIT, 15);
        setLevel(window, OV_MENU_GROUP_CLIPBOARD_EDIT, 15);
        setLevel(window, OV_MENU_GROUP_CHANNEL, 0);
        setLevel(window, OV_MENU_GROUP_CLIPBOARD_INSERT, 0);
        return;
    }
    OvTopLevelRec *top = topLevelOf(window);
    setLevel(window, OV_MENU_GROUP_NONE, level);
    setLevel(window, OV_MENU_GROUP_PAGE, level);
    bool paste = !ovIsClipboardEmpty(window) && numProcess(top) == 0;
    setLevel(window, OV_MENU_GROUP_CLIPBOARD_INSERT, paste ? (has_selection ? 40 : 30) : 0);
    ovSetEditSenseLevel(window, OV_MENU_GROUP_EDIT, has_selection);
    // Cut and copy write the clipboard: while a process holds it they act
    // as if nothing were selected.
    ovSetEditSenseLevel(window, OV_MENU_GROUP_CLIPBOARD_EDIT, has_selection && !blockFlag(top) ? 1 : 0);
}

void ovSetEditSenseLevel(OvWindowRec *window, int32_t group, int has_selection)
{
    if (!window || !window->frame) return;
    int level = 0;
    if (isFrequencyOrAnalysis(window))
        level = 10;
    else if (!has_selection)
        level = 20;
    else if (ovGetSelChannel(window->wave) >= 0)
        level = 30;
    else
        level = ovGetNumChannel(window->wave) == 1 ? 40 : 50;
    setLevel(window, static_cast<int>(group), level);
}

void ovUpdateUndoMenu(OvWindowRec *window)
{
    if (!window) return;
    bool usable = !ovIsWindowWaveNone(window) && !isProcessing(window);
    int undo = usable ? ovIsUndoPossible(window->wave) : 0;
    int redo = usable ? ovIsRedoPossible(window->wave) : 0;
    if (window->undo_menu_item) axSetSensitive(window->undo_menu_item, undo);
    if (window->redo_menu_item) axSetSensitive(window->redo_menu_item, redo);
}

int ovIsUndoPossible(OvWaveRec *wave) { return ovGetNextVersion(wave) ? 1 : 0; }

int ovIsRedoPossible(OvWaveRec *wave) { return ovGetPrevVersion(wave) ? 1 : 0; }
