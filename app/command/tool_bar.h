#pragma once
// The tool bar of a wave window: buttons for open, save, play, paging and
// zoom, and check buttons for synchronous play, loop play and the pause
// cursor, drawn from one strip image of 18 icons.

struct AxComponent;
struct OvWindowRec;

#define OV_TOOL_BAR_NUM_BITMAP 18

// Builds the window's tool bar once (nothing when it has one).
void ovCreateToolBar(OvWindowRec *window);
// The strip image as XPM text lines, NULL-terminated (288 x 16 pixels).
const char *const *ovGetToolBarImage(void);

enum OvToolEntryKind { OV_TOOL_ENTRY_ITEM = 0, OV_TOOL_ENTRY_CHECK, OV_TOOL_ENTRY_SEPARATOR };

// One button of the bar's table; groups, levels and flags as for the menu
// bar (OvMenuGroup, OV_MENU_NOT_IN_CLIPBOARD, OV_MENU_CLIPBOARD_LEVEL).
struct OvToolEntry {
    int kind;         // OvToolEntryKind
    const char *name; // component name
    int icon;         // index of its picture in the strip
    long group;       // "lGroupId"
    long level;       // "lSenseLevel"
    void (*callback)(AxComponent *, void *);
    const char *tip_key; // string-table key of "SDescription"
    int flags;           // OV_MENU_...
    int initial_state;   // OvMenuInitialState of check buttons
};

// The bar's table, left to right, and its length.
const OvToolEntry *ovGetToolBarEntries(int *count);
