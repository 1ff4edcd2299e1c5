/*
 * Callers register a class that carries a WNDPROC, create windows of it with CreateWindowExA and
 * pass the returned HWND to the other calls. They hold handles rather than window pointers, so a
 * call on a destroyed window fails its lookup instead of reaching freed memory. Style bits are
 * live state as well as creation input: ShowWindow and EnableWindow change WS_VISIBLE and
 * WS_DISABLED. MoveWindow and BringWindowToTop go through SetWindowPos, which sends a WINDOWPOS to
 * the window procedure before and after the change.
 */
#pragma once
// The window system: classes, creation and destruction, the window tree,
// geometry with the non-client model, properties, enumeration and hit
// testing. Win32 names and numeric values; every function runs on the GUI
// thread.

#include "native/win_types.h"

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Returning FALSE ends the enumeration, and the enumerating call then returns FALSE as well. The
// callback may destroy windows, since the handles are collected beforehand.
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef WORD ATOM;

// Carries a 16-bit number in a string pointer: 32512 becomes the pointer value 0x7F00. It must
// never be read as text.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
// True when nothing is set above the low 16 bits, which includes a null pointer. Test this before
// reading a name as a string.
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// Window styles.
#define WS_OVERLAPPED 0x00000000u
// This is the top bit, so a popup's style is negative when held in a LONG, as in CREATESTRUCTA;
// test it with the mask rather than by sign or size.
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
// Records the window's own state only: a child can have this bit while its parent is hidden.
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// Equal to WS_BORDER | WS_DLGFRAME, so a test for a caption must compare the whole mask; a plain
// border alone already gives a nonzero result.
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
// This bit and the next are the same as WS_GROUP and WS_TABSTOP. Controls in a dialog use the
// latter meaning, windows with a caption the former.
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u

#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_NOPARENTNOTIFY 0x00000004u
// SetWindowPos sets and clears this bit for top-level windows through HWND_TOPMOST and
// HWND_NOTOPMOST, and HWND_TOP places ordinary windows below those that have it.
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_ACCEPTFILES 0x00000010u
// Pointer hit testing passes over children with this bit, while ChildWindowFromPointEx does so
// only when given CWP_SKIPTRANSPARENT.
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_WINDOWEDGE 0x00000100u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_CONTEXTHELP 0x00000400u
#define WS_EX_CONTROLPARENT 0x00010000u
#define WS_EX_STATICEDGE 0x00020000u
#define WS_EX_APPWINDOW 0x00040000u
#define WS_EX_NOACTIVATE 0x08000000u

// Class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u
#define CS_OWNDC 0x0020u
#define CS_CLASSDC 0x0040u
#define CS_PARENTDC 0x0080u
#define CS_NOCLOSE 0x0200u
#define CS_SAVEBITS 0x0800u
#define CS_GLOBALCLASS 0x4000u

// The lowest int value, far outside real coordinates, so it can mark a position or size as not
// chosen.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// GetWindowLong and SetWindowLong offsets.
#define GWLP_WNDPROC (-4)
// In Win32 the named fields have negative offsets because offsets from zero up address the
// window's extra bytes, requested with cbWndExtra.
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_USERDATA GWLP_USERDATA

// GetClassLong offsets.
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCLP_HICONSM (-34)

// GetWindow relations and GetAncestor flags.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
// Next means one place lower in z-order and previous one place higher; both give null at the end
// of the list.
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ChildWindowFromPointEx flags.
#define CWP_ALL 0x0000u
#define CWP_SKIPINVISIBLE 0x0001u
#define CWP_SKIPDISABLED 0x0002u
#define CWP_SKIPTRANSPARENT 0x0004u

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
// Shares its value with SW_SHOWMAXIMIZED, as SW_NORMAL does with SW_SHOWNORMAL, so code that tests
// one name covers both.
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
// SetWindowPos uses this command for SWP_SHOWWINDOW with SWP_NOACTIVATE, so the window appears
// without becoming active.
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags and z-order places.
#define SWP_NOSIZE 0x0001u
// The SWP_NO flags for size, move and z-order name what to leave alone, so a flags value of 0
// moves, resizes and restacks at once. To change only the z-order, pass SWP_NOMOVE | SWP_NOSIZE,
// which is 3.
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOCOPYBITS 0x0100u
#define SWP_NOOWNERZORDER 0x0200u
#define SWP_NOSENDCHANGING 0x0400u
// Being null, this is also what a caller gets by leaving insert_after empty: the window is raised
// unless SWP_NOZORDER is set.
#define HWND_TOP (static_cast<HWND>(nullptr))
// These small and negative values cannot match a live handle with 64-bit pointers: 1 would mean
// slot 0 with generation 0, but generations start at 1, and -1 and -2 would need a generation
// above the largest one used, 0x7fffffff.
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// GetSystemMetrics indices.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CYMENU 15
// The work area (the screen less the desktop's panels) less room for a
// window manager's title bar and borders: the largest window that shows
// whole.
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
// SystemParametersInfoA: the part of the screen that panels leave to
// windows, a RECT in screen coordinates.
#define SPI_GETWORKAREA 0x0030
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46

// System colour indices (GetSysColor; a class background may be index + 1).
#define COLOR_SCROLLBAR 0
// Index 0 is a valid colour, which is why a class background adds 1: otherwise this colour would
// look like a null brush. COLOR_BTNFACE, 15, is passed as 16.
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
// The 3D names are aliases, so each pair always yields the same colour.
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT

// Icons the window classes name.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

// Holds the fields of WNDCLASSA in the same order, with cbSize in front and hIconSm at the end.
// The leading field shifts the others, so a pointer to one structure cannot be cast to the other.
typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

// The fields run in exactly the reverse order of CreateWindowExA's parameters, with cy before cx
// and y before x, so a positional initializer must list them backwards.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

// Travels as a pointer in LPARAM. During WM_WINDOWPOSCHANGING a handler may write x, y, cx and cy
// to change the outcome; with WM_WINDOWPOSCHANGED they hold the clamped result. SetWindowPos keeps
// it on its stack, so the pointer must not be kept after the message returns.
typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO;

// Classes.
ATOM RegisterClassA(const WNDCLASSA *wc);
ATOM RegisterClassExA(const WNDCLASSEXA *wc);
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR class_name, WNDCLASSA *wc);
int GetClassNameA(HWND hwnd, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);

// Creation and destruction.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param);
// A macro that passes an extended style of 0, so it has no address of its own and cannot be used
// as a function pointer.
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, a) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, a)
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The tree.
HWND GetDesktopWindow(void);
HWND GetParent(HWND hwnd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM param);

// Styles, data and text.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD *process_id);

// Properties.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);

// Placement, visibility and state.
BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);

// Geometry and coordinates.
BOOL GetWindowRect(HWND hwnd, RECT *rect);
BOOL GetClientRect(HWND hwnd, RECT *rect);
BOOL ClientToScreen(HWND hwnd, POINT *point);
BOOL ScreenToClient(HWND hwnd, POINT *point);
int MapWindowPoints(HWND from, HWND to, POINT *points, UINT count);
BOOL AdjustWindowRectEx(RECT *rect, DWORD style, BOOL menu, DWORD ex_style);
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, void *data, UINT update);
DWORD GetSysColor(int index);

// Hit testing.
HWND ChildWindowFromPoint(HWND parent, POINT point);
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
// Takes screen coordinates, unlike the two calls above, which expect the parent's client
// coordinates, and searches down through nested children instead of one level.
HWND WindowFromPoint(POINT point);

// Rectangle helpers.
BOOL SetRect(RECT *rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT *rect);
BOOL IsRectEmpty(const RECT *rect);
// By the Win32 rule the left and top edges are inside and the right and bottom edges outside:
// (0,0)-(10,10) contains (9,9) but not (10,9). Rectangles that touch therefore never both claim a
// point.
BOOL PtInRect(const RECT *rect, POINT point);
BOOL OffsetRect(RECT *rect, int dx, int dy);
BOOL InflateRect(RECT *rect, int dx, int dy);
BOOL IntersectRect(RECT *out, const RECT *a, const RECT *b);
BOOL UnionRect(RECT *out, const RECT *a, const RECT *b);
BOOL EqualRect(const RECT *a, const RECT *b);
BOOL CopyRect(RECT *out, const RECT *in);

// Our own: the height of the menu strip that the menu layer draws at the
// top of a top-level window's non-client area (0: no menu strip).
BOOL nativeSetMenuStripHeight(HWND hwnd, int height);
