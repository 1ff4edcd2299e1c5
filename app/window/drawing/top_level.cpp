// The top-level record, the window ring and the application's mutexes.
#include "app/window/drawing/top_level.h"

#include <cmath>
#include <cstring>

#include "app/settings/config.h"
#include "app/window/drawing/window_rec.h"
#include "base/debug.h"
#include "base/mutex.h"
#include "toolkit/core/component.h"
#include "toolkit/graphics/draw.h"

namespace {

// The one record; it lives until the process ends.
OvTopLevelRec g_top_level;
// Stands for the record's existence: the storage is static and has an address from the start, so
// the getters and counters test this flag, not a pointer.
bool g_top_level_made = false;

// The name every wave window's frame carries.
const char *const kWindowFrameName = "mainWindow";

// The window record a frame of the ring carries, or NULL for other frames
// (dialogs' owners, internal frames, the hidden clipboard window).
OvWindowRec *ringWindow(AxComponent *frame)
{
    const char *name = axGetName(frame);
    // The name is compared before the user data is cast, because only a frame with this name is
    // taken to carry a window record.
    if (!name || strcmp(name, kWindowFrameName) != 0) return nullptr;
    OvWindowRec *window = static_cast<OvWindowRec *>(axGetUserData(frame));
    // The record must point back to this same frame; one that is missing or belongs to another
    // frame is passed over.
    if (!window || window->frame != frame) return nullptr;
    if (window == g_top_level.clipboard_window && !window->visible_flag) return nullptr;
    return window;
}

using StepFunc = AxComponent *(*)(AxComponent *, int);

// Steps from the window's own frame until ringWindow accepts one. With frames A, dialog, B, a walk
// from A rejects the dialog and returns B. Coming back to the start, or a NULL step, ends the walk
// with NULL, so a window is never its own neighbour.
OvWindowRec *walkRing(OvWindowRec *window, StepFunc step, const char *debug_text)
{
    if (!window || !window->frame) return nullptr;
    AxComponent *start = window->frame;
    for (AxComponent *frame = step(start, 0); frame && frame != start; frame = step(frame, 0)) {
        OvWindowRec *found = ringWindow(frame);
        if (found) return found;
        axDebug(80, "ovGetNextWindow", "%s", debug_text);
    }
    return nullptr;
}

// NULL when any link from window to settings to top-level record is unset.
void *mainMutexOf(OvWindowRec *window)
{
    if (!window || !window->config || !window->config->top_level) return nullptr;
    return window->config->top_level->main_mutex;
}

} // namespace

void ovInitTopLevel(AxTopLevel *toplevel, OvConfigRec *config)
{
    if (g_top_level_made) {
        // A further settings record shares the existing top-level record; the toplevel argument is
        // ignored here.
        if (config && !config->top_level) config->top_level = &g_top_level;
        return;
    }
    OvTopLevelRec &t = g_top_level;
    t = OvTopLevelRec{};
    t.toplevel = toplevel;
    t.graphics_mode_caps = static_cast<int>(axGetDefaultGraphicsModeCaps());
    // Keeps the lowest bit only: caps of 6 give 0, caps of 7 give 1.
    t.rubber_band_selection = t.graphics_mode_caps & 1;
    axDebug(80, "ovInitTopLevel", "rubber_band_selection = %d\n", t.rubber_band_selection);
    // About -0.30103.
    t.log10_half = log10(0.5);
    t.playable = 1;
    t.main_mutex = axCreateMutex(nullptr);
    // Set only after the mutex is created, since the counter functions lock it as soon as they see
    // the flag.
    g_top_level_made = true;
    if (config) config->top_level = &t;
}

void ovResetTopLevel(void)
{
    if (!g_top_level_made) return;
    // Must precede the clearing below, which overwrites the only handle the record holds.
    axDestroyMutex(g_top_level.main_mutex);
    g_top_level = OvTopLevelRec{};
    g_top_level_made = false;
}

OvTopLevelRec *ovGetTopLevelRec(void) { return g_top_level_made ? &g_top_level : nullptr; }

int ovGetNumWindow(void) { return g_top_level_made ? g_top_level.num_window : 0; }

int ovGetNumProcess(void) { return g_top_level_made ? g_top_level.num_process : 0; }

OvWindowRec *ovGetNextWindow(OvWindowRec *window) { return walkRing(window, axGetNextWindow, "next\n"); }

OvWindowRec *ovGetPrevWindow(OvWindowRec *window) { return walkRing(window, axGetPrevWindow, "prev\n"); }

int ovLockWindowMutex(OvWindowRec *window)
{
    if (!window) return 0;
    axDebug(100, "ovLockWindowMutex", "++++++++ lock ++++++++\n");
    return axLockMutex(window->window_mutex);
}

int ovUnlockWindowMutex(OvWindowRec *window)
{
    if (!window) return 0;
    axDebug(100, "ovUnlockWindowMutex", "-------- unlock --------\n");
    return axUnlockMutex(window->window_mutex);
}

// This is the mutex that ovAddNumWindow and ovAddNumProcess lock themselves, once ovInitTopLevel
// has linked the settings.
int ovLockMainMutex(OvWindowRec *window) { return window ? axLockMutex(mainMutexOf(window)) : 0; }

int ovUnlockMainMutex(OvWindowRec *window) { return window ? axUnlockMutex(mainMutexOf(window)) : 0; }

void ovAddNumWindow(int delta)
{
    if (!g_top_level_made) return;
    axLockMutex(g_top_level.main_mutex);
    g_top_level.num_window += delta;
    // A count of 1 with a delta of -3 becomes 0, not -2, so the next +1 gives 1.
    if (g_top_level.num_window < 0) g_top_level.num_window = 0;
    axUnlockMutex(g_top_level.main_mutex);
}

void ovAddNumProcess(int delta)
{
    if (!g_top_level_made) return;
    axLockMutex(g_top_level.main_mutex);
    g_top_level.num_process += delta;
    if (g_top_level.num_process < 0) g_top_level.num_process = 0;
    axUnlockMutex(g_top_level.main_mutex);
}
