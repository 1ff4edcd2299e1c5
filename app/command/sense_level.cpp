// Sense levels of the wave windows.
#include "app/command/sense_level.h"

// Neither argument is used, so any window pointer is accepted, NULL included, and no state
// changes.
void ovSetWindowSenseLevel(OvWindowRec *window, int windows_flag)
{
    (void)window;
    (void)windows_flag;
}

// Only forwards, with windows_flag set to 1; its whole effect is that of ovSetWindowSenseLevel.
void ovUpdateWindowSenseLevel(OvWindowRec *window) { ovSetWindowSenseLevel(window, 1); }

void ovSetWindowsSenseLevel(void) {}

void ovSetProcessSenseLevel(OvWindowRec *window, int process)
{
    (void)window;
    (void)process;
}

void ovSetSelectionSenseLevel(OvWindowRec *window, int has_selection)
{
    (void)window;
    (void)has_selection;
}

void ovSetEditSenseLevel(OvWindowRec *window, int32_t group, int has_selection)
{
    (void)window;
    (void)group;
    (void)has_selection;
}

void ovUpdateUndoMenu(OvWindowRec *window) { (void)window; }
