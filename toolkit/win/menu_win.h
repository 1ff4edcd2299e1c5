#pragma once
// The native side of menus: native menus and their entries, check marks
// and greying, shortcut labels and the window's accelerator table, popup
// menus on a button press, and the window procedure's menu messages.

#include "toolkit/core/primitive.h"

// Create steps of the Primitive kinds "MenuBar" and "MenuSeparator".
int axMenuBarCreate(AxComponent *bar);
int axMenuSeparatorCreate(AxComponent *separator);
// Puts an item's entry (back) into its parent's native menu.
int axMapMenuItemArch(AxComponent *item);
// A changed title rebuilds the entry text; the check mark follows bSet.
int axMenuItemSetParamsArch(AxComponent *item);
// The check mark of a check or radio item from bSet, and read back.
int axSetMenuItemCheckWin(AxComponent *item);
int axGetMenuItemCheckWin(AxComponent *item);

// Shortcut texts: "F5", "x", or one modifier letter, "-" and a key name
// ("A-c" Ctrl, "C-" and "M-" Alt, "S-" Shift). Key names are looked up
// exactly; a single character stands for its own key. label gets at most
// 15 bytes and a NUL.
int convertKeySym(const char *name, int *key, char *label);
// Parses a whole shortcut: accelerator flags, virtual key and the label
// ("Ctrl+C"); label needs 32 bytes. 1 on success; warns as it fails.
int axGetShortcutKeyWin(const char *shortcut, int *flags, int *key, char *label);
// The bAltCtrlSwap rewrite of a shortcut text in place.
void axSwapShortcutPrefixWin(char *shortcut);
int axAddShortcutArch(AxComponent *item, const char *shortcut);
int addAccelerator(AxComponent *window, int flags, int key, int command);
// Frees every accelerator entry of a command and rebuilds the native table.
int axRemoveAcceleratorWin(AxComponent *window, int command);

void axPopupMenuWinCB(AxComponent *component, void *menu);
// The menu seams of the window procedure and of primitives; installed once
// when the first menu class or kind is used.
void axInstallMenuSeamsWin(void);
