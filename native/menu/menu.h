#pragma once
// Menus and accelerators: menu bars drawn in a top-level window's menu
// strip, pull-downs, cascades and popup menus as popup windows tracked by
// a modal loop, and accelerator tables. Texts are UTF-8; "&x" marks the
// mnemonic x and a tab puts the rest of an entry's text (its shortcut)
// right-aligned.

#include "native/message/message.h"
#include "native/win_types.h"

// Entry flags of AppendMenu, ModifyMenu, CheckMenuItem, EnableMenuItem
// and GetMenuState.
#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_HILITE 0x0080u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MF_DEFAULT 0x1000u
#define MF_SYSMENU 0x2000u
#define MF_MOUSESELECT 0x8000u

// Entry types and states of MENUITEMINFOA.
#define MFT_STRING 0x0000u
#define MFT_RADIOCHECK 0x0200u
#define MFT_SEPARATOR 0x0800u
#define MFS_ENABLED 0x0000u
#define MFS_UNCHECKED 0x0000u
#define MFS_GRAYED 0x0003u
#define MFS_DISABLED 0x0003u
#define MFS_CHECKED 0x0008u
#define MFS_HILITE 0x0080u
#define MFS_DEFAULT 0x1000u

#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u
#define MIIM_STRING 0x0040u
#define MIIM_FTYPE 0x0100u

typedef struct tagMENUITEMINFOA {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
} MENUITEMINFOA;

// TrackPopupMenu flags.
#define TPM_LEFTBUTTON 0x0000u
#define TPM_LEFTALIGN 0x0000u
#define TPM_TOPALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

// Messages of the menu loop. WM_MENUSELECT carries (item, flags) in wParam
// and the menu in lParam; flags 0xFFFF with menu 0 when the menu closes.
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define SC_KEYMENU 0xF100

// The help request that F1 on a highlighted menu entry sends (WM_HELP):
// iContextType HELPINFO_MENUITEM, iCtrlId the entry's identifier (its
// position for a pop-up entry), hItemHandle the menu.
#define HELPINFO_WINDOW 0x0001
#define HELPINFO_MENUITEM 0x0002
typedef struct tagHELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    ULONG_PTR dwContextId;
    POINT MousePos;
} HELPINFO;

HMENU CreateMenu(void);
HMENU CreatePopupMenu(void);
// Destroys the menu and its pop-up entries' menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// new_item is the identifier, or the pop-up entry's menu with MF_POPUP.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR new_item, LPCSTR text);
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR new_item, LPCSTR text);
BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR new_item, LPCSTR text);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA *info);
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA *info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA *info);
// RemoveMenu keeps a pop-up entry's menu; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The previous check or enabled state; -1 (0xFFFFFFFF) when no such entry.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);

// A top-level window's menu bar (NULL removes it). The window gets a menu
// strip; it destroys its menu bar when it is destroyed.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
// Screen rectangle of an entry of hwnd's menu bar, or of an open pop-up
// menu (hwnd may then be NULL).
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT *rect);

// Shows a popup menu at a screen point and tracks it until an entry is
// chosen or the menu is dismissed. The choice is posted to owner as
// WM_COMMAND (HIWORD 0), or returned with TPM_RETURNCMD (0: none).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rect);
// Closes the menu being tracked.
BOOL EndMenu(void);

// Accelerator tables.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL;

HACCEL CreateAcceleratorTableA(const ACCEL *entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableA(HACCEL table, ACCEL *entries, int count);
// A key-down (WM_KEYDOWN or WM_SYSKEYDOWN) that matches an entry with
// exactly its modifiers sends WM_COMMAND (command, HIWORD 1) to hwnd;
// never when the command is a greyed entry of hwnd's menu bar.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, const MSG *msg);

// The virtual key of a character on a US keyboard in the low byte and the
// shift state in the high byte (1 Shift); -1 when no key types it.
short VkKeyScanA(char character);
