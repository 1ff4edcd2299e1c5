#pragma once
// Messages: the queue of the GUI thread, sending and posting, the loops,
// timers, modal loops and the wait for a thread or a message. Only
// PostMessageA, PostThreadMessageA and the signal functions may be called
// from other threads.

#include "native/win_types.h"
#include "native/window/window.h"

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_MENUSELECT 0x011F
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
#define WM_CAPTURECHANGED 0x0215
#define WM_DROPFILES 0x0233
#define WM_IME_CHAR 0x0286
#define WM_DPICHANGED 0x02E0
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_USER 0x0400
#define WM_APP 0x8000

#define WM_KEYFIRST WM_KEYDOWN
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST WM_MOUSEMOVE
#define WM_MOUSELAST WM_MOUSEHWHEEL

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// Hit-test codes (the low word of WM_SETCURSOR's lParam).
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTBORDER 18

// PeekMessage flags.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// Results of nativeMsgWaitForSignal, as MsgWaitForMultipleObjects gives them.
#define WAIT_OBJECT_0 0u
#define WAIT_TIMEOUT 258u
#define WAIT_FAILED 0xFFFFFFFFu
#define INFINITE 0xFFFFFFFFu

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate; // the layer's own: typed text attached to a key message
} MSG;

typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessageA(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);
BOOL GetMessageA(MSG *msg, HWND hwnd, UINT filter_min, UINT filter_max);
BOOL PeekMessageA(MSG *msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove);
BOOL TranslateMessage(const MSG *msg);
LRESULT DispatchMessageA(const MSG *msg);
BOOL WaitMessage(void);
DWORD GetMessageTime(void);
DWORD GetCurrentThreadId(void);

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Our own: initialises the layer on the calling thread, which becomes the
// GUI thread, with the back end that AX_NATIVE_BACKEND names ("gtk" by
// default, "headless" for tests). 1 on success; 0 with a message on the
// error stream when no display can be opened. Later calls return the
// result of the first.
int nativeInitialize(void);
// Name of the back end in use, or NULL before nativeInitialize.
const char *nativeBackendName(void);

// Runs a modal loop: gets and dispatches messages until *done becomes
// non-zero or WM_QUIT arrives (which is posted again for the outer loop).
// owner names the window the loop serves (it may be NULL). Returns 1 when
// done was set, 0 on WM_QUIT.
int nativeRunModalLoop(HWND owner, const int *done);
// Depth of nested modal loops now running (0 in the main loop).
int nativeModalDepth(void);

// Called whenever the GUI thread is about to block for lack of messages.
typedef void (*NativeIdleHook)(void *data);
void nativeSetIdleHook(NativeIdleHook hook, void *data);

// Our own: ends of the process asked for from outside, SIGTERM (a kill),
// SIGHUP (a logout) and SIGINT (Ctrl+C in a terminal), those the starter
// does not ignore. Once caught they no longer end the process at once:
// the GUI thread calls hook with the signal's number at its next look at
// its queue, in whatever loop (a modal one too), once for each kind of
// signal that came since the last call. The hook runs outside the signal
// handler; it must not wait for a loop of its own (it may set a timer).
// When the process still runs grace_ms after the first of them, that
// signal takes the action it had before, whatever the GUI thread does.
// 1 when caught; a NULL hook releases them.
typedef void (*NativeEndSignalHook)(int signal);
int nativeCatchEndSignals(NativeEndSignalHook hook, unsigned grace_ms);
// Gives those signals back the actions they had before and forgets the
// hook; harmless when nothing is caught.
void nativeReleaseEndSignals(void);

// A signal that any thread may set (a worker that ends) and that wakes the
// GUI thread's wait. Manual reset.
typedef struct NativeSignal NativeSignal;
NativeSignal *nativeSignalCreate(void);
void nativeSignalDestroy(NativeSignal *signal);
void nativeSignalSet(NativeSignal *signal);
void nativeSignalReset(NativeSignal *signal);
int nativeSignalIsSet(NativeSignal *signal);
// Waits on the GUI thread until the signal is set (WAIT_OBJECT_0), a
// message is waiting in the queue (WAIT_OBJECT_0 + 1) or timeout_ms passed
// (WAIT_TIMEOUT; INFINITE waits without limit). Dispatches nothing.
DWORD nativeMsgWaitForSignal(NativeSignal *signal, DWORD timeout_ms);
