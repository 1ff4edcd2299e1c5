#pragma once
// Menus, menu items, menu bars, separators and shortcut keys: the menu bar
// with its pull-downs and cascades, popup menus that open on a button
// press over their parent, check and radio items, and the shortcut of an
// item as an accelerator of its window.

#include "toolkit/widgets/button.h"

struct AxMenuPart {
    int32_t popup_button; // ePopupButton: 0 left button, else right button
    int32_t tear_off;     // bMenuTearOff
    int32_t help;         // bMenuHelp
    int32_t task_tray;    // bTaskTrayMenu
};

struct AxMenu {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxMenuPart menu;
};

struct AxMenuItemPart {
    char *shortcut; // SShortcut
};

struct AxMenuItem {
    AxObject object;
    AxComponentPart component;
    AxPrimitiveArch primitive;
    AxLabelPart label;
    AxButtonPart button;
    AxMenuItemPart item;
};

#define AX_MENU(c) (&reinterpret_cast<AxMenu *>(c)->menu)
#define AX_MENU_ITEM(c) (&reinterpret_cast<AxMenuItem *>(c)->item)

extern AxClassRec axMenuClassRec;
extern AxClassRec *axMenuClass;
extern AxClassRec axMenuItemClassRec;
extern AxClassRec *axMenuItemClass;

AxComponent *axCreateMenuBar(AxComponent *parent, const char *name, ...);
AxComponent *axCreatePulldownMenu(AxComponent *parent, const char *name, ...);
AxComponent *axCreateSubMenu(AxComponent *parent, const char *name, ...);
AxComponent *axCreatePopupMenu(AxComponent *parent, const char *name, ...);
AxComponent *axCreateTaskTrayPopup(AxComponent *frame, const char *name, ...);
AxComponent *axCreateMenuItem(AxComponent *parent, const char *name, ...);
AxComponent *axCreateCheckBoxMenuItem(AxComponent *parent, const char *name, ...);
AxComponent *axCreateRadioButtonMenuItem(AxComponent *parent, const char *name, ...);
AxComponent *axCreateMenuSeparator(AxComponent *parent, const char *name, ...);

int axIsMenu(AxComponent *component);
int axIsMenuItem(AxComponent *component);
int axIsCheckBoxMenuItem(AxComponent *component);
int axIsRadioButtonMenuItem(AxComponent *component);
int axIsMenuSeparator(AxComponent *component);
int axIsMenuBar(AxComponent *component);
int axIsHelpMenu(AxComponent *component);
int axIsSubMenu(AxComponent *component);

// Class slots.
int axMenuItemCreate(AxComponent *item);
int axMenuItemSetParams(AxComponent *item);
int axMenuCreate(AxComponent *menu);
int axMenuSetParams(AxComponent *menu);

// The create and set-params steps of pull-down and popup menus on their
// own (nothing for NULL).
void axPulldownMenuCreateArch(AxComponent *menu);
void axPulldownMenuSetParamsArch(AxComponent *menu);
void axPopupMenuCreateArch(AxComponent *menu);
void axPopupMenuSetParamsArch(AxComponent *menu);

// Toggles a check-box item (its own value-changed callback).
void axToggleMenuItemCB(AxComponent *item, void *data);
// Applies SShortcut (cut to 191 bytes, with the TopLevel's bAltCtrlSwap
// rewrite) as the item's label and accelerator.
int axApplyMenuItemShortcut(AxComponent *item);
