#pragma once
// The tool bar: a row of picture buttons along the top of its parent. The
// pictures come from bitmaps added with TB_ADDBITMAP, each cut into
// images of the TB_SETBITMAPSIZE size; a button shows image iBitmap. Plain
// buttons send WM_COMMAND (id, BN_CLICKED) with the bar's handle to the
// parent when clicked; check buttons also toggle their checked state
// first (a check group keeps one checked). Disabled buttons are greyed and
// do nothing. With TBSTYLE_TOOLTIPS the bar keeps a tool tip whose tools
// are its buttons (uId = command id, text by callback): the tool tip's
// TTN_NEEDTEXTA arrives at the parent with the button's command id.
// Pixels of colour TB_TRANSPARENT_COLOR in a bitmap are transparent: they
// show the button's face in either theme.

#include <stddef.h>

#include "native/controls/controls.h"

#define TOOLBARCLASSNAMEA "ToolbarWindow32"

#define TB_TRANSPARENT_COLOR RGB(0xFF, 0x00, 0xFF)

#define CCS_TOP 0x0001
#define CCS_NORESIZE 0x0004
#define TBSTYLE_TOOLTIPS 0x0100
#define TBSTYLE_FLAT 0x0800

// Button styles (fsStyle).
#define TBSTYLE_BUTTON 0x00
#define TBSTYLE_SEP 0x01
#define TBSTYLE_CHECK 0x02
#define TBSTYLE_GROUP 0x04
#define TBSTYLE_CHECKGROUP (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define BTNS_BUTTON TBSTYLE_BUTTON
#define BTNS_SEP TBSTYLE_SEP
#define BTNS_CHECK TBSTYLE_CHECK
#define BTNS_GROUP TBSTYLE_GROUP
#define BTNS_CHECKGROUP TBSTYLE_CHECKGROUP

// Button states (fsState).
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08

#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_PRESSBUTTON (WM_USER + 3)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_ISBUTTONPRESSED (WM_USER + 11)
#define TB_ISBUTTONHIDDEN (WM_USER + 12)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONSA (WM_USER + 20)
#define TB_INSERTBUTTONA (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)
#define TB_GETITEMRECT (WM_USER + 29)
#define TB_BUTTONSTRUCTSIZE (WM_USER + 30)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_AUTOSIZE (WM_USER + 33)
#define TB_GETTOOLTIPS (WM_USER + 35)
#define TB_GETBUTTONSIZE (WM_USER + 58)

typedef uintptr_t DWORD_PTR;
typedef intptr_t INT_PTR;

// The button record: 32 bytes on 64-bit systems, as TB_BUTTONSTRUCTSIZE
// announces it.
typedef struct _TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
} TBBUTTON;
static_assert(sizeof(TBBUTTON) == 32, "the button record keeps its 32 bytes");
static_assert(offsetof(TBBUTTON, dwData) == 16, "button data offset");

// TB_ADDBITMAP's record: no module (hInst NULL) and a bitmap handle in nID.
// The bitmap is copied: the caller keeps and deletes its own.
typedef struct tagTBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
} TBADDBITMAP;
