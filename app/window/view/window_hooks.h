#pragma once
// What the view and the window's life need from the floors above them:
// the information area's panel (window/frame/info_area.h), the window's
// widgets (window/frame/components.h), saving the labels as a window
// closes (window/commands/label_commands.h) and telling the user of a
// file that changed under a read (window/life/gui_handoff.h). Start-up
// fills the record once. A member left NULL is skipped: no panel is made,
// shown or told (as when the information area is off), a window record
// gets no widgets, the change goes untold; a NULL save_label is a failed
// save, so a close never drops unsaved labels silently.

struct AxComponent;
struct OvInfoAreaRec;
struct OvWaveRec;
struct OvWindowRec;

struct OvWindowHooks {
    OvInfoAreaRec *(*create_info_area)(AxComponent *parent, OvWindowRec *window);
    void (*destroy_info_area)(OvInfoAreaRec *area);
    int (*update_label_list)(OvInfoAreaRec *area);
    int (*select_label_list)(OvInfoAreaRec *area);
    void (*update_info_area_selection)(OvWindowRec *window);
    void (*create_components)(OvWindowRec *window);
    // 1 when the labels were saved (or the chooser was cancelled).
    int (*save_label)(OvWindowRec *window, int save_as, int region_flag);
    void (*tell_file_change_later)(OvWindowRec *window, OvWaveRec *wave);
};

// Replaces the hooks (NULL: none).
void ovSetWindowHooks(const OvWindowHooks *hooks);
// The hooks in use.
const OvWindowHooks &ovGetWindowHooks(void);

// The calls through the hooks, each skipped when its member is NULL.
OvInfoAreaRec *ovHookCreateInfoArea(AxComponent *parent, OvWindowRec *window);
void ovHookDestroyInfoArea(OvInfoAreaRec *area);
int ovHookUpdateLabelList(OvInfoAreaRec *area);
int ovHookSelectLabelList(OvInfoAreaRec *area);
void ovHookUpdateInfoAreaSelection(OvWindowRec *window);
void ovHookCreateComponents(OvWindowRec *window);
int ovHookSaveLabel(OvWindowRec *window, int save_as, int region_flag);
void ovHookTellFileChangeLater(OvWindowRec *window, OvWaveRec *wave);
