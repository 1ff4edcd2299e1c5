#pragma once
// The menu bar of a wave window: File, Edit, Page, View, Sound and Help,
// built from one table of entries. The toolkit greys an item while its
// sense level is above the level its group has in the window; the groups
// are the values of OvMenuGroup (app/window/view/sense_level.h).

struct AxComponent;
struct OvWindowRec;

// What an entry of the bar's table makes.
enum OvMenuEntryKind {
    OV_MENU_ENTRY_MENU = 0,    // a pull-down menu of the bar; later entries go into it
    OV_MENU_ENTRY_SUBMENU = 1, // a cascade; later entries go into it until SUBMENU_END
    OV_MENU_ENTRY_SUBMENU_END = 2,
    OV_MENU_ENTRY_ITEM = 3,
    OV_MENU_ENTRY_CHECK = 4, // "CheckBoxMenuItem"
    OV_MENU_ENTRY_RADIO = 5, // "RadioButtonMenuItem"
    OV_MENU_ENTRY_SEPARATOR = 6,
    OV_MENU_ENTRY_BUILDER = 7 // a submenu built by a function of its own (print target, plug-ins)
};

// Flags of an entry.
#define OV_MENU_NOT_IN_CLIPBOARD 0x1 // left out of the clipboard window's bar
#define OV_MENU_DATA_CONFIG 0x2      // callback data is the settings record
#define OV_MENU_DATA_NONE 0x4        // callback gets no data
#define OV_MENU_CLIPBOARD_LEVEL 0x8  // level 10 in the clipboard window
#define OV_MENU_HELP_MENU 0x10       // the bar's help menu ("bMenuHelp" 1)

// Where a toggle entry's initial state comes from.
enum OvMenuInitialState {
    OV_MENU_STATE_CLEAR = 0,
    OV_MENU_STATE_SET,
    OV_MENU_STATE_TIME_FORMAT, // set when the settings' time_format equals the entry's value
    OV_MENU_STATE_INFO_AREA,
    OV_MENU_STATE_DETAIL,
    OV_MENU_STATE_DRAW_LABEL,
    OV_MENU_STATE_LOG_AXIS,
    OV_MENU_STATE_PIANO_KEYS,
    OV_MENU_STATE_LOOP_PLAY,
    OV_MENU_STATE_SYNC_PLAY,
    OV_MENU_STATE_PAUSE_PLAY
};

struct OvMenuEntry {
    int kind;                        // OvMenuEntryKind
    const char *name = nullptr;      // component name (NULL: an unnamed separator)
    const char *title_key = nullptr; // string-table key of "STitle"
    long group = 0;                  // "lGroupId"
    long level = -1;                 // "lSenseLevel" (-1: never greyed)
    const char *shortcut = nullptr;  // "SShortcut"; NULL gives none, "" an empty one
    void (*callback)(AxComponent *, void *) = nullptr;
    const char *help = nullptr; // help page (menus) or anchor (items); NULL for none
    int flags = 0;              // OV_MENU_...
    int initial_state = 0;      // OvMenuInitialState of toggles
    int state_value = 0;        // the time format a radio item stands for
};

// The makers of the entries of the menu bar's and the popup menu's tables.
namespace ov_menu_entry {

// Shortcut texts: none at all, or an empty text (which also sets none).
constexpr const char *kNone = nullptr;
constexpr const char *kEmpty = "";

constexpr OvMenuEntry menu(const char *name, const char *key, const char *page, int flags = 0)
{
    return OvMenuEntry{
        .kind = OV_MENU_ENTRY_MENU, .name = name, .title_key = key, .help = page, .flags = flags};
}

constexpr OvMenuEntry submenu(const char *name, const char *key, const char *anchor, int flags = 0)
{
    return OvMenuEntry{
        .kind = OV_MENU_ENTRY_SUBMENU, .name = name, .title_key = key, .help = anchor, .flags = flags};
}

constexpr OvMenuEntry submenuEnd(int flags = 0)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_SUBMENU_END, .flags = flags};
}

constexpr OvMenuEntry builder(const char *name, const char *key)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_BUILDER, .name = name, .title_key = key};
}

constexpr OvMenuEntry separator(const char *name, int flags = 0)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_SEPARATOR, .name = name, .flags = flags};
}

constexpr OvMenuEntry item(const char *name, const char *key, long group, long level, const char *shortcut,
                           void (*callback)(AxComponent *, void *), const char *anchor, int flags = 0)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_ITEM,
                       .name = name,
                       .title_key = key,
                       .group = group,
                       .level = level,
                       .shortcut = shortcut,
                       .callback = callback,
                       .help = anchor,
                       .flags = flags};
}

constexpr OvMenuEntry check(const char *name, const char *key, long group, long level, const char *shortcut,
                            void (*callback)(AxComponent *, void *), const char *anchor, int state)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_CHECK,
                       .name = name,
                       .title_key = key,
                       .group = group,
                       .level = level,
                       .shortcut = shortcut,
                       .callback = callback,
                       .help = anchor,
                       .initial_state = state};
}

constexpr OvMenuEntry radio(const char *name, const char *key, long group, long level,
                            void (*callback)(AxComponent *, void *), const char *anchor, int state,
                            int value = 0)
{
    return OvMenuEntry{.kind = OV_MENU_ENTRY_RADIO,
                       .name = name,
                       .title_key = key,
                       .group = group,
                       .level = level,
                       .callback = callback,
                       .help = anchor,
                       .initial_state = state,
                       .state_value = value};
}

} // namespace ov_menu_entry

// The bar's table in creation order, and its length.
const OvMenuEntry *ovGetMenuBarEntries(int *count);

// Builds "menuBar" with its menus on the window's frame and keeps the
// entries that change at run time in the window record; 1 when built.
int ovCreateMenuBar(OvWindowRec *window);

// Makes one entry of a table under parent, with the help page of its menu
// (items, check and radio items, separators and submenus; the caller
// handles the other kinds); the component or NULL.
AxComponent *ovCreateMenuEntry(const OvMenuEntry &entry, AxComponent *parent, OvWindowRec *window,
                               const char *page, int in_clipboard);
