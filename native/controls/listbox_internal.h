#pragma once
// Between the list box's message procedure (listbox.cpp) and its input
// handling (listbox_input.cpp): the state record and the selection model.

#include <string>
#include <vector>

#include "native/controls/combo_list.h"
#include "native/controls/control_internal.h"

struct ListItem {
    std::string text;
    LPARAM data;
    bool selected;
};

struct ListBoxState {
    std::vector<ListItem> items;
    int current; // single selection: the selected entry, -1 for none
    int caret;   // the entry with the focus frame
    int anchor;  // where a Shift extension starts
    int top;     // first visible entry
    int hot;     // drop-down mode: the entry under the pointer
    int item_height;
    HFONT font;
    bool focused;
    bool dropdown;   // the list of a combo box
    bool tracking;   // left button held on the entries
    bool bar_drag;   // left button held on the scroll bar's thumb
    int bar_offset;  // pointer to thumb start while dragging
    bool extend_add; // Ctrl held when the drag began: the range adds
};

enum class ListMode { kSingle, kMultiple, kExtended };

ListMode listMode(HWND hwnd);
bool listNotifies(HWND hwnd);
// WM_SETREDRAW FALSE is in force: nothing of the list is drawn.
bool listRedrawHeld(HWND hwnd);
int listCount(const ListBoxState *state);
int listVisibleRows(HWND hwnd, const ListBoxState *state);
bool listIsSelected(const ListBoxState *state, int index);

// Selection changes made by the user; each returns whether anything changed.
bool listSelectOnly(ListBoxState *state, int index);
bool listSelectRange(ListBoxState *state, int from, int to, bool keep_others);
bool listToggle(ListBoxState *state, int index);

// Scrolling: sets the first visible entry (clamped) and repaints; makes
// the entry visible with the least scrolling.
void listSetTop(HWND hwnd, ListBoxState *state, int top);
void listEnsureVisible(HWND hwnd, ListBoxState *state, int index);
// Refreshes the window scroll bar's values and paints it (neither while
// redrawing is held).
void listUpdateScrollBar(HWND hwnd, ListBoxState *state);
void listNotify(HWND hwnd, WORD code);

// Input (listbox_input.cpp); each returns the message's result.
LRESULT listKeyDown(HWND hwnd, ListBoxState *state, WPARAM key);
LRESULT listChar(HWND hwnd, ListBoxState *state, WPARAM character);
LRESULT listMouse(HWND hwnd, ListBoxState *state, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT listWheel(HWND hwnd, ListBoxState *state, WPARAM wparam);
// WM_VSCROLL from the window scroll bar.
LRESULT listScroll(HWND hwnd, ListBoxState *state, WPARAM wparam);
void listPaintScrollBar(HWND hwnd, ListBoxState *state);
// The entry at a client point, -1 past the last one.
int listItemAt(HWND hwnd, const ListBoxState *state, POINT point);
