#pragma once
// What the View menu of a wave window shows beside the waveform: the
// information area (its box, its width, shown or hidden) and the state of
// the window's submenus (the spectrogram kind, radio and check items
// found by their object names). GUI thread only.

#include "app/window/drawing/top_level.h"
#include "app/window/drawing/window_rec.h"
#include "app/window/view/clipboard_window.h"

struct AxComponent;

// --- Submenu items by object name ---

// The child of the submenu of that name; NULL when none (also for a NULL
// submenu or name).
AxComponent *ovFindSubMenuItem(AxComponent *submenu, const char *name);
// Selects the radio item of that name among the submenu's children; 1 when
// found, 0 otherwise (also for a NULL submenu or name).
int ovSelectRadioButtonSubMenu(AxComponent *submenu, const char *name);

// --- Spectrogram submenu ---

// Selects the Spectrogram submenu's item of the window's state:
// "noSpectrogram" without spectrogram, else the item of its kind (an
// unknown kind leaves the submenu as it is).
void ovUpdateSpectrogramMenu(OvWindowRec *window);

// --- Information area ---

// Creates the "infoBox" and the information area in it when the window
// shows the area and has no box yet.
void ovCreateInfoBox(OvWindowRec *window);
// Sizes the wave box for the window's info_area_flag, shows or hides the
// info box and lays the frame out again.
void ovUpdateInfoAreaWidth(OvWindowRec *window);
// The same for the window and every other window.
void ovUpdateAllInfoAreaWidth(OvWindowRec *window);

// Every window of the ring but this one, and the clipboard window while
// it is hidden (out of the ring), so that it is in step when it appears.
template <typename F> void ovForOtherWindows(OvWindowRec *window, F f)
{
    for (OvWindowRec *other = ovGetNextWindow(window); other && other != window;
         other = ovGetNextWindow(other))
        f(other);
    OvTopLevelRec *top = ovGetTopLevelRec();
    OvWindowRec *clipboard = top ? top->clipboard_window : nullptr;
    if (clipboard && clipboard != window && !ovIsVisible(clipboard)) f(clipboard);
}
