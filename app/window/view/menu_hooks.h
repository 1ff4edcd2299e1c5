#pragma once
// What a wave window needs from the layers above it: the command tables
// build its menu bar, tool bar and popup menu, and an open that no
// plug-in can read asks the raw-format dialog. Start-up fills the record
// once; a member left NULL is skipped (the window then has no such menu,
// and the open fails as if the dialog had been cancelled).

struct AxComponent;
struct OvConfigRec;
struct OvWindowRec;

struct OvMenuHooks {
    // 1 when the bar was built.
    int (*create_menu_bar)(OvWindowRec *window);
    void (*create_tool_bar)(OvWindowRec *window);
    // The popup menu of the main canvas's right button.
    void (*create_popup_menu)(AxComponent *canvas, OvWindowRec *window);
    // 1 when the dialog was closed with OK: the settings' raw_ fields then
    // say how to read the file.
    int (*ask_raw_format)(OvConfigRec *config, const char *path);
};

// Replaces the hooks (NULL: none).
void ovSetMenuHooks(const OvMenuHooks *hooks);
// The hooks in use.
const OvMenuHooks &ovGetMenuHooks(void);
