#pragma once
// Helpers for the tests that check a dialog's layout in both languages:
// switching the program's string tables, and whether a control shows
// wholly inside the window around it.

#include "../toolkit/dialog_script.h"
#include "app/strings/string_tables.h"
#include "native/window/window.h"
#include "toolkit/core/component.h"
#include "toolkit/core/strings.h"

namespace dialog_layout {

// Rebuilds the merged string table for a language ("" for the default) as
// the program's start does.
inline void useLanguage(const char *locale)
{
    axFreeStringTable();
    axSetInternalLanguage(locale);
    ovAddStringTables();
    axInitStringTable();
}

// Whether the control's window lies wholly inside the client area of the
// window around it, as the screen shows it now.
inline bool insideClientOf(AxComponent *control, AxComponent *outer)
{
    RECT c{}, o{};
    HWND outer_hwnd = handleOf(outer);
    if (!GetWindowRect(handleOf(control), &c) || !GetClientRect(outer_hwnd, &o)) return false;
    POINT corner{0, 0};
    ClientToScreen(outer_hwnd, &corner);
    return c.left >= corner.x && c.top >= corner.y && c.right <= corner.x + o.right &&
           c.bottom <= corner.y + o.bottom && c.bottom > c.top;
}

} // namespace dialog_layout
