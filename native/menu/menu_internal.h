#pragma once
// Internal to the native layer: the menu records, their layout and
// drawing, the tracking loop, and the hooks other modules call.

#include <string>
#include <vector>

#include "native/menu/menu.h"
#include "native/window/window_internal.h"

struct NativeMenuItem {
    UINT type;  // MFT_*
    UINT state; // MFS_* (MFS_HILITE while highlighted)
    UINT id;
    HMENU submenu; // pop-up entries
    std::string text;
    ULONG_PTR data;
};

// One menu. Owned by the menu table; GUI thread only.
struct NativeMenu {
    HMENU handle;
    bool bar;    // CreateMenu (a bar) or CreatePopupMenu
    HWND window; // the window whose menu bar this is
    std::vector<NativeMenuItem> items;
};

NativeMenu *nativeMenuFromHandle(HMENU menu); // NULL when dead
// The entry named by identifier (searched through pop-up entries too) or
// position; *owner gets the menu that holds it.
NativeMenuItem *nativeMenuFindItem(HMENU menu, UINT item, UINT flags, NativeMenu **owner, int *position);

// Layout and drawing (menu_draw.cpp). Sizes in device pixels.
// A pop-up menu taller than the room it is given shows part of its entries
// between two scroll arrows: view_height is then less than size.cy and
// first is the first entry shown.
struct NativeMenuLayout {
    std::vector<RECT> items; // one per entry, in the popup's or bar's client coordinates, unscrolled
    SIZE size;
    int view_height = 0; // the height of the popup's window
    int first = 0;
};
NativeMenuLayout nativeMenuLayout(const NativeMenu *menu, int bar_width);
bool nativeMenuScrolls(const NativeMenuLayout &layout);
int nativeMenuScrollArrowHeight(void);
// Where the entry shows in the popup now; whether all of it shows; the
// first entry shown when the menu is scrolled to its end.
RECT nativeMenuItemShownRect(const NativeMenuLayout &layout, size_t index);
bool nativeMenuItemShown(const NativeMenuLayout &layout, size_t index);
int nativeMenuLastFirst(const NativeMenuLayout &layout);
void nativeMenuDrawPopup(HDC dc, const NativeMenu *menu, const NativeMenuLayout &layout);
void nativeMenuDrawBar(HDC dc, const NativeMenu *menu, const NativeMenuLayout &layout, const RECT &strip);
int nativeMenuBarHeight(void);
// The text before the tab without "&", the mnemonic (lower case, 0 for
// none) and the shortcut text after the tab.
std::string nativeMenuLabel(const std::string &text, int *mnemonic, std::string *shortcut);

// Hooks for the other modules.
// Non-client painting of a window with a menu bar; false when it has none.
bool nativeMenuPaintBar(HWND hwnd, HDC dc, int width);
// A mouse message in a top-level window's menu strip (client coordinates,
// above the client area); true when the menu took it.
bool nativeMenuBarMouse(HWND hwnd, UINT message, LPARAM lparam);
// WM_SYSCOMMAND SC_KEYMENU: key 0 enters the menu bar (Alt, F10), a
// character opens the pull-down with that mnemonic.
bool nativeMenuKeyMenu(HWND hwnd, int key);
// WM_SYSKEYDOWN and WM_SYSKEYUP: Alt alone, F10 and Alt+letter become
// WM_SYSCOMMAND SC_KEYMENU to the top-level window when it has a menu bar.
bool nativeMenuSystemKey(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// A key pressed while Alt is held, read from the queue whoever takes it:
// the Alt around it no longer enters the menu bar when it is released.
void nativeMenuForgetSystemKey(void);
// A window died: its menu bar goes with it.
void nativeMenuForgetWindow(HWND hwnd);
// Test resets: every menu, accelerator table and open menu goes.
void nativeMenuReset(void);
void nativeAcceleratorReset(void);
void nativeMenuTrackReset(void);
// Whether the command is a greyed entry of the window's menu bar.
bool nativeMenuCommandGreyed(HWND hwnd, UINT command);
