// The Menu and MenuItem classes, the menu-bar and separator kinds of
// Primitive, and their creators and queries.
#include "toolkit/widgets/menu.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "base/debug.h"
#include "toolkit/core/callback.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/toplevel.h"
#include "toolkit/win/menu_win.h"
#include "toolkit/win/window_proc.h"

namespace {

#define MP(field) uint32_t(offsetof(AxMenu, menu) + offsetof(AxMenuPart, field))
#define IP(field) uint32_t(offsetof(AxMenuItem, item) + offsetof(AxMenuItemPart, field))

// Parameters with kCreateRead are settled at creation and can then only be read; those with kAll
// may change later and are handled by the set-params steps.
const uint32_t kCreateRead = AX_PARAM_CREATE | AX_PARAM_GET;
const uint32_t kAll = AX_PARAM_CREATE | AX_PARAM_SET | AX_PARAM_GET;

const AxParamRec kMenuParams[] = {
    {"ePopupButton", kAll, MP(popup_button), "1"},
    {"bMenuTearOff", kCreateRead, MP(tear_off), "0"},
    {"bMenuHelp", kCreateRead, MP(help), "0"},
    {"bTaskTrayMenu", kCreateRead, MP(task_tray), "0"},
};

const AxParamRec kMenuItemParams[] = {
    {"SShortcut", kAll, IP(shortcut), ""},
};

// Runs for both menu classes. The creators install the seams as well, because menu bars and
// separators use the Primitive's class, whose record does not name this function.
void menuClassInitialize(AxClassRec *) { axInstallMenuSeamsWin(); }

int menuCreateSlot(AxObject *object) { return axMenuCreate(reinterpret_cast<AxComponent *>(object)); }
int menuSetParamsSlot(AxObject *object) { return axMenuSetParams(reinterpret_cast<AxComponent *>(object)); }
int itemCreateSlot(AxObject *object) { return axMenuItemCreate(reinterpret_cast<AxComponent *>(object)); }
int itemSetParamsSlot(AxObject *object)
{
    return axMenuItemSetParams(reinterpret_cast<AxComponent *>(object));
}

// A menu takes its entry out of its parent's menu and frees its native
// menu, so that neither a dead entry nor the menu stays behind.
int menuDestroySlot(AxObject *object)
{
    AxComponent *menu = reinterpret_cast<AxComponent *>(object);
    AxPrimitiveArch *p = AX_PRIMITIVE(menu);
    if (HMENU native = p->menu) {
        AxPrimitiveArch *parent = axPrimitiveArchOf(axGetParent(menu));
        // A submenu's entry is found by its own menu handle, which Windows uses as the identifier.
        // RemoveMenu only detaches it, so the handle is still valid for the DestroyMenu that
        // follows.
        if (parent && parent->menu)
            RemoveMenu(parent->menu, UINT(reinterpret_cast<uintptr_t>(native)), MF_BYCOMMAND);
        DestroyMenu(native);
        // Windows does not repaint a menu bar by itself after its entries change. The redraw comes
        // after the removal, and is left out when there is no window or no such seam.
        AxWindowProcSeams seams = axGetWindowProcSeams();
        if (AxComponent *window = axGetWindow(menu); window && seams.redraw_menu_bar)
            seams.redraw_menu_bar(window);
    }
    // Cleared so that later steps cannot use the destroyed handle.
    p->menu = nullptr;
    // Undoes the link set by axCreateTaskTrayPopup; a frame that meanwhile points to another menu
    // keeps it.
    if (AxFramePart *f = axFramePartOf(axGetParent(menu)))
        if (f->popup_menu == menu) f->popup_menu = nullptr;
    // The base step comes last, because the parent, window and parts are still needed above.
    return axPrimitiveClassRec.destroy(object);
}

// An item's accelerators go with it; then it leaves its radio group and
// its entry as a button does.
int itemDestroySlot(AxObject *object)
{
    AxComponent *item = reinterpret_cast<AxComponent *>(object);
    // Done before the Button's destroy step, while the window and the component's id can still be
    // read.
    if (AxComponent *window = axGetWindow(item)) axRemoveAcceleratorWin(window, item->component.component_id);
    return axButtonClassRec.destroy(object);
}

bool parentCreated(AxComponent *parent) { return parent && axIsCreated(parent); }

// Shared body of the creators made by the macro below. It reads the pairs through the caller's
// va_list and returns nullptr unless the parent is already created.
AxComponent *createWith(AxClassRec *klass, const char *kind, AxComponent *parent, const char *name,
                        va_list *list)
{
    std::vector<AxArg> args;
    axGatherSetArgs(list, &args);
    if (!parentCreated(parent)) return nullptr;
    axInstallMenuSeamsWin();
    return axCreateComponentArg(klass, kind, name, parent, args.data(), int(args.size()));
}

} // namespace

AxClassRec axMenuClassRec = {
    .name = "Menu",
    .superclass = &axPrimitiveClassRec,
    .object_size = int32_t(sizeof(AxMenu)),
    .param_count = int32_t(sizeof(kMenuParams) / sizeof(kMenuParams[0])),
    .params = kMenuParams,
    .part_init = nullptr,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = menuClassInitialize,
    .reserved = nullptr,
    .create = menuCreateSlot,
    .destroy = menuDestroySlot,
    .set_params = menuSetParamsSlot,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axMenuClass = &axMenuClassRec;

// Menu items build on the Button class, so the toggle state, the radio groups and AX_BUTTON work
// on them just as on buttons.
AxClassRec axMenuItemClassRec = {
    .name = "MenuItem",
    .superclass = &axButtonClassRec,
    .object_size = int32_t(sizeof(AxMenuItem)),
    .param_count = int32_t(sizeof(kMenuItemParams) / sizeof(kMenuItemParams[0])),
    .params = kMenuItemParams,
    .part_init = nullptr,
    .part_free = nullptr,
    .initialized = 0,
    .class_initialize = menuClassInitialize,
    .reserved = nullptr,
    .create = itemCreateSlot,
    .destroy = itemDestroySlot,
    .set_params = itemSetParamsSlot,
    .get_params = nullptr,
    .layout_flag = 0,
    .window_flag = 0,
    .container_flag = 0,
    .methods = {},
};
AxClassRec *axMenuItemClass = &axMenuItemClassRec;

// A variadic function has to call va_start itself, so the macro repeats that shell for each
// creator and leaves the work to createWith.
#define AX_MENU_CREATOR(function, klass, kind)                                                               \
    AxComponent *function(AxComponent *parent, const char *name, ...)                                        \
    {                                                                                                        \
        va_list list;                                                                                        \
        va_start(list, name);                                                                                \
        AxComponent *created = createWith(klass, kind, parent, name, &list);                                 \
        va_end(list);                                                                                        \
        return created;                                                                                      \
    }

// Pulldown menus and submenus share one class and kind; axIsSubMenu tells them apart by their
// parent. The kind text is what the create steps later branch on, so it must match their
// comparisons.
AX_MENU_CREATOR(axCreatePulldownMenu, axMenuClass, "PulldownMenu")
AX_MENU_CREATOR(axCreateSubMenu, axMenuClass, "PulldownMenu")
AX_MENU_CREATOR(axCreatePopupMenu, axMenuClass, "PopupMenu")
AX_MENU_CREATOR(axCreateMenuItem, axMenuItemClass, "MenuItem")
AX_MENU_CREATOR(axCreateCheckBoxMenuItem, axMenuItemClass, "CheckBoxMenuItem")
AX_MENU_CREATOR(axCreateRadioButtonMenuItem, axMenuItemClass, "RadioButtonMenuItem")
AX_MENU_CREATOR(axCreateMenuSeparator, axPrimitiveClass, "MenuSeparator")
#undef AX_MENU_CREATOR

AxComponent *axCreateMenuBar(AxComponent *parent, const char *name, ...)
{
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    // Stricter than createWith: the parent must also be a window.
    if (!parentCreated(parent) || !axIsWindow(parent)) return nullptr;
    axInstallMenuSeamsWin();
    return axCreateComponentArg(axPrimitiveClass, "MenuBar", name, parent, args.data(), int(args.size()));
}

AxComponent *axCreateTaskTrayPopup(AxComponent *frame, const char *name, ...)
{
    axDebug(10, "axCreateTaskTrayPopup", "in\n");
    va_list list;
    va_start(list, name);
    std::vector<AxArg> args;
    axGatherSetArgs(&list, &args);
    va_end(list);
    if (!parentCreated(frame) || !axIsMainFrame(frame)) return nullptr;
    // Added after the caller's own pairs, so the application need not pass it. The frame remembers
    // the menu only if its creation succeeds.
    args.push_back(AxArg{"bTaskTrayMenu", 1});
    axInstallMenuSeamsWin();
    AxComponent *menu =
        axCreateComponentArg(axMenuClass, "PopupMenu", name, frame, args.data(), int(args.size()));
    if (menu) {
        AX_FRAME(frame)->popup_menu = menu;
        axDebug(10, "axCreateTaskTrayPopup", "done\n");
    }
    return menu;
}

int axIsMenu(AxComponent *component) { return component && axIsKindOf(component, "Menu") ? 1 : 0; }

int axIsMenuItem(AxComponent *component) { return component && axIsKindOf(component, "MenuItem") ? 1 : 0; }

int axIsCheckBoxMenuItem(AxComponent *component)
{
    return component && axIsKindOf(component, "CheckBoxMenuItem") ? 1 : 0;
}

int axIsRadioButtonMenuItem(AxComponent *component)
{
    return component && axIsKindOf(component, "RadioButtonMenuItem") ? 1 : 0;
}

int axIsMenuSeparator(AxComponent *component)
{
    return component && axIsKindOf(component, "MenuSeparator") ? 1 : 0;
}

int axIsMenuBar(AxComponent *component) { return component && axIsKindOf(component, "MenuBar") ? 1 : 0; }

int axIsHelpMenu(AxComponent *component)
{
    // The menu check has to come before AX_MENU, which casts without checking. Only a help value
    // of exactly 1 counts.
    return component && axIsOwnKind(component, "PulldownMenu") && axIsMenu(component) &&
                   AX_MENU(component)->help == 1
               ? 1
               : 0;
}

int axIsSubMenu(AxComponent *component)
{
    // A parent of NULL is fine here, because axIsMenu answers 0 for it.
    return component && axIsOwnKind(component, "PulldownMenu") && axIsMenu(axGetParent(component)) ? 1 : 0;
}

void axToggleMenuItemCB(AxComponent *item, void *)
{
    int state = 0;
    if (!axIsCreated(item) || !axIsToggleKind(item) || !axGetToggleState(item, &state)) return;
    // Any state other than 1 becomes 1, so two calls in a row take an item from 0 to 1 and back to
    // 0.
    axSetToggleState(item, state == 1 ? 0 : 1);
}

int axMenuCreate(AxComponent *menu)
{
    if (!menu) return 0;
    // Only the kind PopupMenu takes the popup path; any other menu is built as a pulldown entry.
    // The set-params step branches the same way, so keep the two in line.
    if (axIsOwnKind(menu, "PopupMenu"))
        axPopupMenuCreateArch(menu);
    else
        axPulldownMenuCreateArch(menu);
    return 1;
}

int axMenuSetParams(AxComponent *menu)
{
    if (!menu) return 0;
    if (axIsOwnKind(menu, "PopupMenu"))
        axPopupMenuSetParamsArch(menu);
    else
        axPulldownMenuSetParamsArch(menu);
    return 1;
}

int axMenuItemCreate(AxComponent *item)
{
    if (!item) return 0;
    // The native entry is made first, since the shortcut and check mark below apply to it.
    axMapMenuItemArch(item);
    // The item's own state callback is registered before the application's, which is added at the
    // end. A check box gets axToggleMenuItemCB, a radio item first joins its group, and a plain
    // item gets neither.
    if (axIsOwnKind(item, "CheckBoxMenuItem")) {
        axAddCallback(item, AX_VALUE_CHANGED_CALLBACK, axToggleMenuItemCB, nullptr);
    } else if (axIsRadioKind(item)) {
        axJoinRadioGroup(item);
        axAddCallback(item, AX_VALUE_CHANGED_CALLBACK, axRadioSelectCB, nullptr);
    }
    axDebug(60, "axMenuItemCreate", "done\n");
    const char *shortcut = AX_MENU_ITEM(item)->shortcut;
    // The default empty shortcut is skipped, so no accelerator is requested for it.
    if (shortcut && shortcut[0]) axApplyMenuItemShortcut(item);
    if (axIsToggleKind(item)) {
        axDebug(50, "axMenuItemCreate", "set: %d\n", AX_BUTTON(item)->set);
        axSetMenuItemCheckWin(item);
    }
    if (AxCallbackFunc f = item->component.callback_func) {
        axDebug(40, "axMenuItemCreate", "add callback\n");
        // Toggle items report to the application as a changed value, plain items as an activation.
        axAddCallback(item, axIsToggleKind(item) ? AX_VALUE_CHANGED_CALLBACK : AX_ACTIVATE_CALLBACK, f,
                      item->component.callback_data);
    }
    return 1;
}

int axMenuItemSetParams(AxComponent *item)
{
    if (!item) return 0;
    axMenuItemSetParamsArch(item);
    const AxComponent *old = static_cast<const AxComponent *>(axGetSavedObject(&item->object));
    const char *shortcut = AX_MENU_ITEM(item)->shortcut;
    // Compares addresses, not text, with the copy saved before the change. Unlike at creation, an
    // empty shortcut is passed on too.
    if (old && shortcut != reinterpret_cast<const AxMenuItem *>(old)->item.shortcut)
        axApplyMenuItemShortcut(item);
    return 1;
}

int axApplyMenuItemShortcut(AxComponent *item)
{
    if (!item || !axIsMenuItem(item)) return 0;
    char buffer[192] = "";
    const char *shortcut = AX_MENU_ITEM(item)->shortcut;
    // strncpy adds no terminator when it cuts, so the zero-filled buffer supplies it: at most 191
    // characters are copied into 192 bytes. A null shortcut leaves the buffer empty.
    if (shortcut) strncpy(buffer, shortcut, sizeof buffer - 1);
    AxTopLevel *top = axGetTopLevel();
    // The swap works on the local copy, so the item's own shortcut string stays as the application
    // gave it.
    if (top && top->top.alt_ctrl_swap == 1) axSwapShortcutPrefixWin(buffer);
    return axAddShortcutArch(item, buffer);
}
