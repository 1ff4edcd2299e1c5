#pragma once
// The menu bar of a wave window: File, Edit, Page, View, Sound and Help,
// built from one table of entries. The toolkit greys an item while its
// sense level is above the level its group has in the window; the groups
// are the values of OvMenuGroup and their levels are set from the
// window's state by the sense-level code.

struct AxComponent;
struct OvWindowRec;

enum OvMenuGroup {
    OV_MENU_GROUP_NONE = 0,              // items without group
    OV_MENU_GROUP_OPEN = 10,             // "open", "saveAs"
    OV_MENU_GROUP_SAVE = 20,             // "save"
    OV_MENU_GROUP_PLAY = 30,             // play items
    OV_MENU_GROUP_PAGE = 40,             // page, zoom and pause items, scroll bars
    OV_MENU_GROUP_CHANNEL = 50,          // "monauralize"
    OV_MENU_GROUP_WINDOWS = 60,          // window-set items
    OV_MENU_GROUP_QUIT = 65,             // "Quit"
    OV_MENU_GROUP_EDIT = 70,             // edits, analyses, spectrogram, time format, sound options
    OV_MENU_GROUP_CLIPBOARD_EDIT = 75,   // "cutWave", "copyWave"
    OV_MENU_GROUP_LABEL = 80,            // label items
    OV_MENU_GROUP_NORMAL_LABEL = 90,     // normal-label items
    OV_MENU_GROUP_REGION_LABEL = 100,    // region-label items
    OV_MENU_GROUP_UNDO = 110,            // "undoWave", "redoWave"
    OV_MENU_GROUP_CLIPBOARD_INSERT = 130 // clipboard insertions
};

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
    int kind;              // OvMenuEntryKind
    const char *name;      // component name (NULL: an unnamed separator)
    const char *title_key; // string-table key of "STitle"
    long group;            // "lGroupId"
    long level;            // "lSenseLevel" (-1: never greyed)
    const char *shortcut;  // "SShortcut"; NULL gives none, "" an empty one
    void (*callback)(AxComponent *, void *);
    const char *help;  // help page (menus) or anchor (items); NULL for none
    int flags;         // OV_MENU_...
    int initial_state; // OvMenuInitialState of toggles
    int state_value;   // the time format a radio item stands for
};

// The bar's table in creation order, and its length.
const OvMenuEntry *ovGetMenuBarEntries(int *count);

// Builds "menuBar" with its menus on the window's frame and keeps the
// entries that change at run time in the window record; 1 when built.
int ovCreateMenuBar(OvWindowRec *window);
