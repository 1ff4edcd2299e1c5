#pragma once
// The status bar: a row of text fields (parts) along the bottom of its
// parent. SB_SETPARTS takes the right edges of the parts; an edge of -1
// reaches the right end. Each part has a text, a drawing type and a tool
// tip text. The bar places itself at the bottom of its parent when it is
// created and whenever it is sent WM_SIZE.

#include "native/controls/controls.h"

#define STATUSCLASSNAMEA "msctls_statusbar32"

#define CCS_NOPARENTALIGN 0x0008
#define SBARS_SIZEGRIP 0x0100
#define SBARS_TOOLTIPS 0x0800

#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_ISSIMPLE (WM_USER + 14)
#define SB_SETTIPTEXTA (WM_USER + 16)
#define SB_GETTIPTEXTA (WM_USER + 18)

// The part index is the low byte of SB_SETTEXT's wParam; the drawing type
// its high byte. SB_SIMPLEID addresses the single part of simple mode.
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SB_SIMPLEID 0x00FF

// At most this many parts; SB_SETPARTS refuses more.
#define SB_MAX_PARTS 256
