// The native side of menus over the native layer's menus and accelerator
// tables.
#include "toolkit/win/menu_win.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/memory.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/widgets/menu.h"
#include "toolkit/widgets/status_bar.h"
#include "toolkit/win/dpi.h"
#include "toolkit/win/primitive_win.h"
#include "toolkit/win/window_proc.h"

namespace {

const int kEntryTextSize = 512;
const int kAccelGrowth = 16;

// The create step of the kinds that came before the menus (the image kind
// of tool bars); set once when the seams are installed.
int (*g_previous_create_kind)(AxComponent *component);
bool g_installed;

// One virtual key with the spellings accepted for it and the label shown in the menu. Unused
// spelling slots are null, so a loop over names has to test each pointer before comparing.
struct KeyName {
    const char *names[5];
    int key;
    const char *label;
};

const KeyName kKeyNames[] = {
    {{"RET", "RETURN", "Return", "ENTER", "Enter"}, 0x0D, "Return"},
    {{"ESC", "ESCAPE", "Escape"}, 0x1B, "Escape"},
    {{"SPC", "SPACE", "Space"}, 0x20, "Space"},
    {{"DEL", "DELETE", "Delete"}, 0x2E, "Delete"},
    {{"BACK", "BackSpace", "BACKSPACE", "Backspace"}, 0x08, "Backspace"},
    {{"INS", "INSERT", "Insert"}, 0x2D, "Insert"},
    {{"TAB", "Tab"}, 0x09, "Tab"},
    {{"LEFT", "Left"}, 0x25, "Left"},
    {{"UP", "Up"}, 0x26, "Up"},
    {{"RIGHT", "Right"}, 0x27, "Right"},
    {{"DOWN", "Down"}, 0x28, "Down"},
    {{"HOME", "Home"}, 0x24, "Home"},
    {{"END", "End"}, 0x23, "End"},
    {{"PRIOR", "Prior"}, 0x21, "Prior"},
    {{"NEXT", "Next"}, 0x22, "Next"},
};

// Maps the letter before the dash to accelerator flags. FVIRTKEY is part of each entry because the
// key is stored as a virtual key code; without it the native table would read the key as a
// character.
struct Modifier {
    char letter;
    int flags;
    const char *label;
};

// "A-" is Ctrl and "C-" Alt, as the shortcut texts have always read.
const Modifier kModifiers[] = {
    {'A', FVIRTKEY | FCONTROL, "Ctrl"},
    {'C', FVIRTKEY | FALT, "Alt"},
    {'M', FVIRTKEY | FALT, "Alt"},
    {'S', FVIRTKEY | FSHIFT, "Shift"},
};

HMENU nativeMenuOf(AxComponent *component)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    return p ? p->menu : nullptr;
}

HWND windowHandleOf(AxComponent *component) { return axGetWindowHandleWin(axGetWindow(component)); }

// Windows does not repaint the bar when its menu changes, so DrawMenuBar has to follow a change.
// The GetMenu test skips windows with no bar attached, such as a frame not yet shown.
void redrawMenuBarOf(AxComponent *component)
{
    HWND hwnd = windowHandleOf(component);
    if (hwnd && GetMenu(hwnd)) DrawMenuBar(hwnd);
}

// Only the bar's own entries show there: an entry of a pull-down shows when
// the pull-down is drawn, so building a pull-down of many entries leaves
// the bar as it was drawn when the pull-down joined it.
void redrawMenuBarIfOnIt(AxComponent *entry)
{
    if (axIsMenuBar(axGetParent(entry))) redrawMenuBarOf(entry);
}

// The component id doubles as the menu command id. Menu messages and accelerator entries carry
// just its low 16 bits, which is why findItem and axRemoveAcceleratorWin compare in WORD size.
UINT commandOf(AxComponent *item) { return UINT(item->component.component_id); }

// STitle when set (even empty), else the name when it is not empty, else "".
std::string entryTitle(AxComponent *component)
{
    if (component->component.title) return component->component.title;
    const char *name = axGetName(component);
    return name ? name : "";
}

// The entry text: the title, and a tab and the shortcut's label when the
// item has a shortcut that parses; cut to the entry buffer on a character
// boundary.
std::string entryText(AxComponent *item, bool with_label)
{
    std::string text = entryTitle(item);
    const char *shortcut = axIsMenuItem(item) ? AX_MENU_ITEM(item)->shortcut : nullptr;
    if (with_label && shortcut && shortcut[0]) {
        // The prefix swap works on a copy, so the item's stored shortcut keeps its own spelling.
        // With the swap on, "C-x" becomes "A-x" here and is labelled "Ctrl+X".
        char buffer[kEntryTextSize] = "";
        strncpy(buffer, shortcut, sizeof buffer - 1);
        AxTopLevel *top = axGetTopLevel();
        if (top && top->top.alt_ctrl_swap == 1) axSwapShortcutPrefixWin(buffer);
        int flags = 0, key = 0;
        char label[32] = "";
        if (axGetShortcutKeyWin(buffer, &flags, &key, label)) text += std::string("\t") + label;
    }
    if (text.size() >= size_t(kEntryTextSize)) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until it stands
        // on the start of a character. With a two-byte character at 510 and 511, it moves from 511
        // to 510 and the whole character is dropped.
        size_t cut = size_t(kEntryTextSize - 1);
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
        text.resize(cut);
    }
    return text;
}

UINT entryState(AxComponent *item)
{
    UINT state = axIsSensitive(item) ? 0 : MFS_GRAYED;
    if (axIsToggleKind(item) && AX_BUTTON(item)->set == 1) state |= MFS_CHECKED;
    return state;
}

// The entry of the first later MenuItem sibling that has one.
bool nextEntry(AxComponent *item, UINT *command)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    // Siblings that are not mapped have no entry and are passed over. With Open, Save and Quit,
    // and Save hidden, mapping Open finds Quit. When false is returned, command is left untouched
    // and the item goes at the end.
    for (AxComponent *s = axGetNextSibling(item); s; s = axGetNextSibling(s))
        if (axIsMenuItem(s) && GetMenuState(menu, commandOf(s), MF_BYCOMMAND) != UINT(-1)) {
            *command = commandOf(s);
            return true;
        }
    return false;
}

bool entryAlive(AxComponent *item)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    return menu && GetMenuState(menu, commandOf(item), MF_BYCOMMAND) != UINT(-1);
}

void replaceEntryText(AxComponent *item, const std::string &text)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    UINT state = GetMenuState(menu, commandOf(item), MF_BYCOMMAND);
    if (state == UINT(-1)) return;
    // ModifyMenuA replaces the entry's state along with its text, so the check and grey bits just
    // read are passed back; otherwise a new title would enable and uncheck the item.
    ModifyMenuA(menu, commandOf(item), MF_BYCOMMAND | MF_STRING | (state & (MF_CHECKED | MF_GRAYED)),
                commandOf(item), text.c_str());
    redrawMenuBarIfOnIt(item);
}

// Makes the native menu once and, for pull-downs, hangs it in the parent's menu. A popup menu
// passes append as false, since axPopupMenuWinCB shows it and it is no entry of another menu.
void createMenuNative(AxComponent *menu, bool append)
{
    AxPrimitiveArch *p = AX_PRIMITIVE(menu);
    AxComponent *parent = axGetParent(menu);
    if (!p->menu) p->menu = axIsMenuBar(parent) ? CreateMenu() : CreatePopupMenu();
    HMENU parent_menu = nativeMenuOf(parent);
    if (append && parent_menu && p->menu) {
        AppendMenuA(parent_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(p->menu), entryTitle(menu).c_str());
        redrawMenuBarIfOnIt(menu);
    }
}

void renameMenu(AxComponent *menu)
{
    const AxComponent *old = static_cast<const AxComponent *>(axGetSavedObject(&menu->object));
    const char *title = menu->component.title;
    HMENU native = nativeMenuOf(menu);
    HMENU parent_menu = nativeMenuOf(axGetParent(menu));
    // The title is compared by pointer with the saved copy of the component, so a new string
    // counts as a change even when its characters are equal.
    if (!old || !title || title == old->component.title || !native || !parent_menu) return;
    // A pull-down has no command id in the parent menu; AppendMenuA was given its menu handle
    // instead, so the handle's value finds the entry.
    UINT command = UINT(reinterpret_cast<uintptr_t>(native));
    ModifyMenuA(parent_menu, command, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(native), title);
    redrawMenuBarIfOnIt(menu);
}

int createKind(AxComponent *component)
{
    if (axIsOwnKind(component, "MenuBar")) return axMenuBarCreate(component);
    if (axIsOwnKind(component, "MenuSeparator")) return axMenuSeparatorCreate(component);
    return g_previous_create_kind ? g_previous_create_kind(component) : 0;
}

// Hiding an item deletes its entry, since a native menu has no hidden state for one. The component
// keeps what is needed to build it again, and axMapMenuItemArch makes a fresh entry from that.
int unmapItem(AxComponent *item)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    if (!menu) return 0;
    DeleteMenu(menu, commandOf(item), MF_BYCOMMAND);
    redrawMenuBarIfOnIt(item);
    return 1;
}

int enableItem(AxComponent *item, int state)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    if (!menu) return 0;
    EnableMenuItem(menu, commandOf(item), MF_BYCOMMAND | (state ? MF_ENABLED : MF_GRAYED));
    redrawMenuBarIfOnIt(item);
    return 1;
}

// A component of the window's tree: the menu item with a command, or the
// menu with a native menu.
AxComponent *findItem(AxComponent *root, UINT command)
{
    if (!root) return nullptr;
    if (axIsMenuItem(root) && WORD(root->component.component_id) == WORD(command)) return root;
    for (AxComponent *c = axGetChild(root); c; c = axGetNextSibling(c))
        if (AxComponent *found = findItem(c, command)) return found;
    return nullptr;
}

AxComponent *findMenu(AxComponent *root, HMENU menu)
{
    // A null handle must stop here: a menu whose native side was not created also has a null
    // handle and would match it.
    if (!root || !menu) return nullptr;
    if (axIsMenu(root) && nativeMenuOf(root) == menu) return root;
    for (AxComponent *c = axGetChild(root); c; c = axGetNextSibling(c))
        if (AxComponent *found = findMenu(c, menu)) return found;
    return nullptr;
}

// What the status bar's help field showed before a menu opened over the
// window: the menu's descriptions stand there only while it is open.
struct SavedHelp {
    AxComponent *window; // only compared, never followed
    std::string text;
};
SavedHelp g_saved_help;

void saveHelpText(AxComponent *window)
{
    // The first selection from a window stores its help text; later ones return here, because by
    // then the field shows a menu description and saving that would lose the original text.
    if (g_saved_help.window == window) return;
    int length = axGetStatusHelpText(window, nullptr, 0);
    if (length < 0) return;
    std::vector<char> text(size_t(length) + 1);
    axGetStatusHelpText(window, text.data(), length + 1);
    g_saved_help = SavedHelp{window, text.data()};
}

// Follows the highlight through the menus and shows the description of the highlighted item or
// pull-down in the help field. An entry with no component or no description clears the field, so
// an earlier entry's text does not linger.
int menuSelect(AxComponent *component, WPARAM wparam, LPARAM lparam)
{
    AxComponent *window = axGetWindow(component);
    UINT flags = HIWORD(wparam);
    HMENU menu = reinterpret_cast<HMENU>(lparam);
    if (flags != 0xFFFF && (flags & MF_SYSMENU)) return 1;
    if (flags == 0xFFFF && !menu) { // the menu closed
        std::string before = g_saved_help.window == window ? g_saved_help.text : "";
        g_saved_help = SavedHelp{};
        axSetStatusHelpText(window, before.c_str());
        return 1;
    }
    saveHelpText(window);
    AxComponent *found = nullptr;
    if (flags != 0xFFFF && menu) {
        // For a pull-down the low word is its position in the menu, for an ordinary entry its
        // command, so the two need different lookups.
        if (flags & MF_POPUP)
            found = findMenu(window, GetSubMenu(menu, LOWORD(wparam)));
        else
            found = findItem(window, LOWORD(wparam));
    }
    const char *description = found ? found->component.description : nullptr;
    axSetStatusHelpText(window, description ? description : "");
    return 1;
}

int menuHelp(AxComponent *window, HMENU menu, int id)
{
    AxComponent *item = findItem(window, UINT(id));
    // The id may be a command or, for a pull-down, a position. A command hit counts only if the
    // item sits in the given menu; otherwise id 2 could name an item elsewhere when the pull-down
    // at position 2 was meant.
    if (!item || nativeMenuOf(axGetParent(item)) != menu) item = findMenu(window, GetSubMenu(menu, id));
    return item ? axDisplayHelpArch(item, nullptr) : 0;
}

int redrawMenuBar(AxComponent *window)
{
    HWND hwnd = axGetWindowHandleWin(window);
    return hwnd && GetMenu(hwnd) && DrawMenuBar(hwnd) ? 1 : 0;
}

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// The accelerator entry a key-down matches exactly, or NULL.
const ACCEL *matchingEntry(AxPrimitiveArch *p, const MSG *msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return nullptr;
    // The three modifiers must match as a set. Ctrl+S has FCONTROL, 8; with Shift held too the
    // mask is 12 and the entry is not taken.
    int modifiers =
        (held(VK_SHIFT) ? FSHIFT : 0) | (held(VK_CONTROL) ? FCONTROL : 0) | (held(VK_MENU) ? FALT : 0);
    for (int i = 0; i < p->num_accel; i++) {
        const ACCEL &e = p->accel_entries[i];
        if (e.key != 0 && e.key == WORD(msg->wParam & 0xFF) &&
            (e.fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers)
            return &e;
    }
    return nullptr;
}

int translateAccelerator(AxComponent *window, const MSG *msg)
{
    AxPrimitiveArch *p = axPrimitiveArchOf(window);
    if (!p || !p->accelerator || !p->hwnd) return 0;
    // A greyed item's shortcut does nothing, wherever the item's menu is.
    if (const ACCEL *entry = matchingEntry(p, msg)) {
        AxComponent *item = findItem(window, entry->cmd);
        // Returning 1 reports the key as translated, the same answer as for a shortcut that fired,
        // though no command is sent.
        if (item && !axIsSensitive(item)) return 1;
    }
    return TranslateAcceleratorA(p->hwnd, p->accelerator, msg);
}

// A native accelerator table cannot be edited in place, so a change destroys it and builds a new
// one from the array. Freed slots are copied too, since num_accel counts them.
void rebuildTable(AxPrimitiveArch *w)
{
    if (w->accelerator) DestroyAcceleratorTable(w->accelerator);
    w->accelerator = CreateAcceleratorTableA(w->accel_entries, w->num_accel);
}

} // namespace

// Creates the native bar and hands the same handle to the window's own record, so both refer to
// one menu. A second call returns 1 without making another.
int axMenuBarCreate(AxComponent *bar)
{
    if (!bar) return 0;
    AxPrimitiveArch *p = AX_PRIMITIVE(bar);
    if (p->menu) return 1;
    p->menu = CreateMenu();
    if (!p->menu) return 0;
    AxComponent *window = axGetWindow(bar);
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    if (w) w->menu = p->menu;
    AxComponent *parent = axGetParent(bar);
    AxFramePart *f = axFramePartOf(parent);
    if (f) f->menu_bar = bar;
    // A frame attaches its bar when it is first shown; any other window,
    // or a frame already shown, gets it now.
    if (w && w->hwnd && (!f || w->shown_once)) SetMenu(w->hwnd, p->menu);
    return 1;
}

int axMenuSeparatorCreate(AxComponent *separator)
{
    if (!separator) return 0;
    HMENU menu = nativeMenuOf(axGetParent(separator));
    if (!menu) return 0;
    AppendMenuA(menu, MF_SEPARATOR, 0, "");
    redrawMenuBarIfOnIt(separator);
    return 1;
}

void axPulldownMenuCreateArch(AxComponent *menu)
{
    if (menu) createMenuNative(menu, true);
}

void axPulldownMenuSetParamsArch(AxComponent *menu)
{
    if (menu) renameMenu(menu);
}

void axPopupMenuCreateArch(AxComponent *menu)
{
    if (!menu) return;
    createMenuNative(menu, false);
    // The menu opens from a button press on its parent, so the callback is registered there with
    // the menu as its data.
    axAddCallback(axGetParent(menu), AX_BUTTON_PRESS_CALLBACK, axPopupMenuWinCB, menu);
}

void axPopupMenuSetParamsArch(AxComponent *menu)
{
    if (menu) renameMenu(menu);
}

int axMapMenuItemArch(AxComponent *item)
{
    if (!item) return 0;
    HMENU menu = nativeMenuOf(axGetParent(item));
    if (!menu) return 0;
    // Mapping an item already in the menu succeeds without adding a second entry, which would
    // share its command id and confuse lookups by command.
    if (entryAlive(item)) return 1;
    // At creation the shortcut's label comes when the shortcut is applied;
    // an item shown again gets it at once.
    std::string text = entryText(item, axIsCreated(item) != 0);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = MFT_STRING | (axIsRadioKind(item) ? MFT_RADIOCHECK : 0);
    info.fState = entryState(item);
    info.wID = commandOf(item);
    info.dwTypeData = text.data();
    UINT before = 0;
    if (nextEntry(item, &before))
        InsertMenuItemA(menu, before, FALSE, &info);
    else
        InsertMenuItemA(menu, UINT(GetMenuItemCount(menu)), TRUE, &info);
    redrawMenuBarIfOnIt(item);
    return 1;
}

int axMenuItemSetParamsArch(AxComponent *item)
{
    const AxComponent *old = static_cast<const AxComponent *>(axGetSavedObject(&item->object));
    const char *title = item->component.title;
    if (old && title && title != old->component.title) {
        replaceEntryText(item, entryText(item, true));
        axDebug(60, "axMenuItemSetParamsArch", "done\n");
    }
    if (axIsToggleKind(item)) axSetMenuItemCheckWin(item);
    return 1;
}

int axSetMenuItemCheckWin(AxComponent *item)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    if (!menu) return 0;
    int set = AX_BUTTON(item)->set;
    const char *title = axGetTitle(item);
    axDebug(50, "axSetToggleStateArch", "%s: set: %d\n", title ? title : "", set);
    // CheckMenuItem returns the earlier state, or -1 when the menu lacks the entry, so the result
    // tells whether an entry was there and not whether the mark changed.
    return CheckMenuItem(menu, commandOf(item), MF_BYCOMMAND | (set == 1 ? MF_CHECKED : MF_UNCHECKED)) !=
                   DWORD(-1)
               ? 1
               : 0;
}

int axGetMenuItemCheckWin(AxComponent *item)
{
    HMENU menu = nativeMenuOf(axGetParent(item));
    UINT state = menu ? GetMenuState(menu, commandOf(item), MF_BYCOMMAND) : UINT(-1);
    // While the item has no entry, the component's own field answers instead, so a hidden check
    // item still reports its state.
    if (state == UINT(-1)) return AX_BUTTON(item)->set;
    return (state & MF_CHECKED) ? 1 : 0;
}

// Resolves a key name to a virtual key code and a label. Names of two or more characters go
// through the table and then the F keys; a single character is its own key. The outputs are
// written only on success, and either may be null.
int convertKeySym(const char *name, int *key, char *label)
{
    int found_key = 0;
    const char *found_label = nullptr;
    char single[2] = "";
    if (!name || !name[0]) return 0;
    if (name[1]) {
        for (const KeyName &k : kKeyNames)
            for (const char *n : k.names)
                if (n && strcmp(n, name) == 0) {
                    found_key = k.key;
                    found_label = k.label;
                }
        if (name[0] == 'F' && !found_label) {
            char *end = nullptr;
            long number = strtol(name + 1, &end, 10);
            // Accepts F1 to F12: F5 gives 0x70 + 5 - 1 = 0x74. The tests on the first digit refuse
            // "F05" and "F+5", which strtol alone would take as 5, and the end test refuses "F5x".
            if (end && !*end && number >= 1 && number <= 12 && name[1] != '0' && name[1] != '+') {
                found_key = 0x70 + int(number) - 1;
                found_label = name;
            }
        }
        if (!found_label) {
            axDebug(80, "convertKeySym", "unknown key symbol: %s\n", name);
            axWarning("unknown key symbol: %s\n", name);
            return 0;
        }
    } else {
        unsigned char c = static_cast<unsigned char>(name[0]);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            found_key = c;
            single[0] = char(c);
        } else if (c >= 'a' && c <= 'z') {
            // Virtual key codes for letters are the capitals, so "c" and "C" both give 0x43 and
            // the label "C".
            found_key = c - 'a' + 'A';
            single[0] = char(found_key);
        } else {
            found_key = VkKeyScanA(char(c)) & 0xFF;
            single[0] = char(c);
        }
        found_label = single;
    }
    if (key) *key = found_key;
    if (label) snprintf(label, 16, "%s", found_label);
    axDebug(80, "convertKeySym", "keyname = %s, key = %x, keylabel = %s, flag = %d\n", name, found_key,
            found_label, 1);
    return 1;
}

// Without a dash the whole text is a key name: "F5" gives FVIRTKEY, 0x74 and "F5". Otherwise the
// first character picks the modifier and the text after the first dash is the key: "A-c" gives
// FCONTROL with FVIRTKEY, 0x43 and "Ctrl+C", and "A--" is Ctrl with the minus key.
int axGetShortcutKeyWin(const char *shortcut, int *flags, int *key, char *label)
{
    if (!shortcut || !shortcut[0]) return 0;
    const char *dash = strchr(shortcut, '-');
    char key_label[16] = "";
    if (!dash) {
        if (!convertKeySym(shortcut, key, key_label)) return 0;
        *flags = FVIRTKEY;
        snprintf(label, 32, "%s", key_label);
        return 1;
    }
    const Modifier *modifier = nullptr;
    for (const Modifier &m : kModifiers)
        if (shortcut[0] == m.letter) modifier = &m;
    if (!modifier || shortcut[0] == '-' || !convertKeySym(dash + 1, key, key_label)) {
        axWarning("unknown shortcut: %s\n", shortcut);
        return 0;
    }
    *flags = modifier->flags;
    snprintf(label, 32, "%s+%s", modifier->label, key_label);
    return 1;
}

// Exchanges the two letters whatever their case and writes capitals, the form kModifiers knows:
// "c-x" becomes "A-x" and "A-x" becomes "C-x". "M-" and "S-" prefixes, and texts whose second
// character is no dash, stay as they are.
void axSwapShortcutPrefixWin(char *shortcut)
{
    if (!shortcut || !shortcut[0] || shortcut[1] != '-') return;
    char c = shortcut[0];
    if (c == 'C' || c == 'c')
        shortcut[0] = 'A';
    else if (c == 'A' || c == 'a')
        shortcut[0] = 'C';
}

// Puts the shortcut's label into the entry and its key into the window's table. Parsing comes
// first, so a text that does not parse leaves both the entry and the earlier accelerator as they
// were.
int axAddShortcutArch(AxComponent *item, const char *shortcut)
{
    if (!item) return 0;
    int flags = 0, key = 0;
    char label[32] = "";
    if (!shortcut || !shortcut[0]) {
        axDebug(80, "getShortcutKey", "shortcut = %s, key = %c, label = %s\n", shortcut ? shortcut : "", ' ',
                "");
        return 0;
    }
    int ok = axGetShortcutKeyWin(shortcut, &flags, &key, label);
    axDebug(80, "getShortcutKey", "shortcut = %s, key = %c, label = %s\n", shortcut, key ? key : ' ', label);
    if (!ok) return 0;
    std::string text = entryTitle(item) + "\t" + label;
    axDebug(60, "axAddShortcutArch", "menu item: shortcut_label = %s\n", label);
    axDebug(60, "axAddShortcutArch", "menu item: label = %s\n", text.c_str());
    if (text.size() >= size_t(kEntryTextSize)) text = entryText(item, true);
    replaceEntryText(item, text);
    AxComponent *window = axGetWindow(item);
    // A changed shortcut replaces the item's earlier one.
    axRemoveAcceleratorWin(window, item->component.component_id);
    addAccelerator(window, flags, key, item->component.component_id);
    return 1;
}

// Adds a shortcut, taking the first freed slot before growing the array, and rebuilds the native
// table so that the key works at once. No check for an existing entry is made here;
// axAddShortcutArch removes the old one first.
int addAccelerator(AxComponent *window, int flags, int key, int command)
{
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    if (!w) return 0;
    int index = -1;
    for (int i = 0; i < w->num_accel && index < 0; i++)
        if (w->accel_entries[i].key == 0) index = i;
    if (index < 0) {
        if (w->num_accel == w->max_accel) {
            size_t capacity = size_t(w->max_accel) + kAccelGrowth;
            ACCEL *grown = static_cast<ACCEL *>(xaxRealloc(w->accel_entries, int(capacity * sizeof(ACCEL))));
            if (!grown) return 0;
            // The new part is zeroed so that unused slots read as free. With 16 of 16 slots taken,
            // capacity becomes 32, the entry goes to index 16 and num_accel becomes 17.
            memset(grown + w->max_accel, 0, kAccelGrowth * sizeof(ACCEL));
            w->accel_entries = grown;
            w->max_accel = int32_t(capacity);
        }
        index = w->num_accel++;
    }
    w->accel_entries[index] = ACCEL{BYTE(flags), WORD(key), WORD(command & 0xFFFF)};
    rebuildTable(w);
    axDebug(60, "addAccelerator", "num_accel = %d, key = %c, cmd = %d\n", w->num_accel, key, command);
    return 1;
}

int axRemoveAcceleratorWin(AxComponent *window, int command)
{
    AxPrimitiveArch *w = axPrimitiveArchOf(window);
    if (!w || !w->accel_entries) return 0;
    int removed = 0;
    for (int i = 0; i < w->num_accel; i++)
        if (w->accel_entries[i].key != 0 && w->accel_entries[i].cmd == WORD(command & 0xFFFF)) {
            // The slot is blanked and not closed up, so num_accel keeps its value and the other
            // entries their index; addAccelerator can fill the gap later.
            w->accel_entries[i] = ACCEL{0, 0, 0};
            removed++;
        }
    if (removed) rebuildTable(w);
    return removed;
}

void axPopupMenuWinCB(AxComponent *component, void *data)
{
    AxComponent *menu = static_cast<AxComponent *>(data);
    if (!axIsCreated(component) || !axIsCreated(menu)) return;
    HWND hwnd = axGetWindowHandleWin(component);
    HMENU native = nativeMenuOf(menu);
    AxPrimitiveArch *p = axPrimitiveArchOf(component);
    if (!p || !native || (!hwnd && !axGetWindowHandleWin(axGetWindow(component)))) return;
    axDebug(10, "axPopupMenuWinCB", "WM_TASKTRAY = %d, message = %d\n", AX_TASK_TRAY_MESSAGE,
            int(p->message));
    int button = AX_MENU(menu)->popup_button;
    int reason = axGetCallbackReason(component);
    // A popup_button of 0 makes the menu answer to button 1, another value to button 2; a press of
    // the other button returns without a menu.
    if (reason != (button != 0 ? AX_CR_BUTTON2_PRESS : AX_CR_BUTTON1_PRESS)) return;
    UINT flags = button != 0 ? TPM_RIGHTBUTTON : 0;
    AxFramePart *f = axFramePartOf(component);
    bool tray = f && f->popup_menu == menu;
    int x = 0, y = 0;
    axGetCallbackMousePosition(component, &x, &y);
    HWND owner;
    POINT point = {x, y};
    if (tray) {
        if (p->message != AX_TASK_TRAY_MESSAGE) return;
        owner = hwnd;
        // A tray menu needs its owner in the foreground first, otherwise it would stay open when
        // the user clicks elsewhere.
        SetForegroundWindow(owner);
        flags |= TPM_BOTTOMALIGN;
    } else {
        owner = (axIsCanvas(component) || axIsWindow(component)) ? hwnd : windowHandleOf(component);
        // The mouse position is taken as relative to the owner's client area, while TrackPopupMenu
        // wants screen coordinates. The tray branch passes its position on unchanged.
        ClientToScreen(owner, &point);
    }
    BOOL ret = TrackPopupMenu(native, flags, point.x, point.y, 0, owner, nullptr);
    axDebug(10, "axPopupMenuWinCB", "TrackPopupMenu return: ret = %d\n", ret);
    // The posted WM_NULL forces a task switch back to the owner, which a tray menu needs so that
    // it opens properly the next time as well.
    if (tray) PostMessageA(owner, WM_NULL, 0, 0);
}

void axInstallMenuSeamsWin(void)
{
    // A second run would record createKind as its own predecessor, and a kind it does not know
    // would then recurse without end.
    if (g_installed) return;
    g_installed = true;
    // Both sets of seams are read, changed and written back whole, so the seams not named here
    // keep what was installed before.
    AxWindowProcSeams window = axGetWindowProcSeams();
    window.menu_select = menuSelect;
    window.menu_help = menuHelp;
    window.redraw_menu_bar = redrawMenuBar;
    window.translate_accelerator = translateAccelerator;
    axSetWindowProcSeams(&window);
    AxPrimitiveSeams primitive = *axGetPrimitiveSeams();
    g_previous_create_kind = primitive.create_kind;
    primitive.create_kind = createKind;
    primitive.map_menu_item = axMapMenuItemArch;
    primitive.unmap_menu_item = unmapItem;
    primitive.enable_menu_item = enableItem;
    axSetPrimitiveSeams(&primitive);
}
