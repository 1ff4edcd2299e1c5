#pragma once
// Tool tips: a popup that shows a tool's text after the pointer has rested
// on the tool for the initial delay, and hides it when the pointer leaves
// the tool, a button or key is pressed, or the automatic pop time is over.
// A tool is a window (TTF_IDISHWND, uId is its handle) or a rectangle of
// a window. With TTF_SUBCLASS the tool tip watches the tool's window
// itself; otherwise the owner relays mouse messages (TTM_RELAYEVENT).
// The delays run on timers, so the headless back end's virtual clock
// drives them.

#include <stddef.h>

#include "native/controls/controls.h"

#define TOOLTIPS_CLASSA "tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_SUBCLASS 0x0010

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_NEWTOOLRECTA (WM_USER + 6)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLINFOA (WM_USER + 8)
#define TTM_SETTOOLINFOA (WM_USER + 9)
#define TTM_GETTEXTA (WM_USER + 11)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_GETCURRENTTOOLA (WM_USER + 15)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_POP (WM_USER + 28)

// Text that the tool's window gives on request (TTN_GETDISPINFOA).
#define LPSTR_TEXTCALLBACKA (reinterpret_cast<char *>(-1L))

typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    char *lpszText;
    LPARAM lParam;
    void *lpReserved;
} TOOLINFOA;
static_assert(sizeof(TOOLINFOA) == 72, "the tool record keeps its 72 bytes");
static_assert(offsetof(TOOLINFOA, lpszText) == 48, "text pointer offset");

#define TTN_FIRST (0U - 520U)
#define TTN_GETDISPINFOA (TTN_FIRST - 0)
#define TTN_NEEDTEXTA TTN_GETDISPINFOA
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

typedef struct tagNMTTDISPINFOA {
    NMHDR hdr;
    char *lpszText;
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOA;
