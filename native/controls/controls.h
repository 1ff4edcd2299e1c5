#pragma once
// Controls drawn by the layer: buttons, static text, scroll bars, track
// bars and progress bars. Each is a window class with its own procedure;
// class names, messages, styles and notification codes are the Win32
// ones, and GetClassName answers the Win32 spellings. The classes are
// registered on first use (or by InitCommonControls).

#include "native/gdi.h"
#include "native/message/message.h"
#include "native/win_types.h"

#define WC_BUTTONA "Button"
#define WC_STATICA "Static"
#define WC_SCROLLBARA "ScrollBar"
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define PROGRESS_CLASSA "msctls_progress32"

// Messages every control understands.
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_GETDLGCODE 0x0087
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Notification headers (WM_NOTIFY) and custom draw.
typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR;
typedef struct tagNMCUSTOMDRAWINFO {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    UINT_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW;
#define NM_CUSTOMDRAW (static_cast<UINT>(-12))
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_ITEM 0x00010000u
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDRF_DODEFAULT 0x00000000
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020

// Buttons.
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
#define BS_TYPEMASK 0x000F
#define BS_NOTIFY 0x4000
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Static text.
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_NOTIFY 0x0100
#define SS_SUNKEN 0x1000
#define STN_CLICKED 0
#define STN_DBLCLK 1

// Scroll bars: the SCROLLBAR class (SB_CTL) and a window's own scroll
// bars (SB_HORZ, SB_VERT), whose values the layer keeps for the window.
#define SBS_HORZ 0x0000
#define SBS_VERT 0x0001
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001u
#define SIF_PAGE 0x0002u
#define SIF_POS 0x0004u
#define SIF_DISABLENOSCROLL 0x0008u
#define SIF_TRACKPOS 0x0010u
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO;
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info);
int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int *minimum, int *maximum);

// Track bars. Positions and the TBM_SETRANGEMIN/MAX range are 32-bit;
// TBM_SETRANGE keeps the two signed 16-bit halves of Win32.
#define TBS_HORZ 0x0000
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_NOTICKS 0x0010
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
#define TBCD_TICS 0x0001
#define TBCD_THUMB 0x0002
#define TBCD_CHANNEL 0x0003

// Progress bars: 32-bit ranges; every position is clamped to the range
// (PBM_STEPIT stops at the ends instead of wrapping).
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
typedef struct tagPBRANGE {
    int iLow;
    int iHigh;
} PBRANGE;

// Registers every control class (done on first use as well). TRUE when
// the classes are there.
BOOL InitCommonControls(void);

// The controls' theme: 0 the flat light theme, 1 the dark one. Changing it
// repaints every control.
void nativeSetControlTheme(int dark);
int nativeGetControlTheme(void);

// Dialog navigation. IsDialogMessage handles, for the window dlg and its
// descendants: Tab and Shift+Tab (focus to the next or previous tab stop,
// descending into WS_EX_CONTROLPARENT children), Ctrl+Tab and
// Ctrl+Shift+Tab (to the dialog's tab control), the arrow keys (focus
// within the group, WS_GROUP to WS_GROUP; a radio button reached is
// clicked), Return (BM_CLICK on a focused push button, else on the default
// push button, else WM_COMMAND IDOK), Escape (WM_COMMAND IDCANCEL) and
// mnemonics ("&x" in a control's text: Alt+x, or x alone when the focused
// control takes no characters, clicks a button or focuses the tab stop
// after a label), unless the focused control asks for the key through
// WM_GETDLGCODE. TRUE when it took the message.
// The tab order is the window order of the visible, enabled windows, with
// the pages of a tab control (control parents lying on it) right after the
// tab control. A control that holds the focus inside another (the edit
// part of a combo box) moves on from the place of the one around it; one
// without a tab stop from its own place.
#define IDOK 1
#define IDCANCEL 2
BOOL IsDialogMessageA(HWND dlg, MSG *msg);
HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous);

#include "native/controls/combobox.h"
#include "native/controls/edit.h"
#include "native/controls/status.h"
#include "native/controls/tab.h"
#include "native/controls/toolbar.h"
#include "native/controls/tooltip.h"
