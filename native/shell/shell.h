#pragma once
// Shell services: data copied to a window, re-parenting, the desktop's DPI
// and dark preference announced as messages, and the hand-off of a second
// start of a program to the running one. GUI thread unless said otherwise.

#include "native/win_types.h"

#define WM_ACTIVATEAPP 0x001C
#define WM_THEMECHANGED 0x031A

typedef struct tagCOPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    LPVOID lpData;
} COPYDATASTRUCT;

// Dropped files: WM_DROPFILES carries an HDROP in wParam, which the
// receiver reads and then releases with DragFinish.
typedef struct HDROP__ *HDROP;
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. buffer NULL: the length of the
// name (without its NUL). Otherwise copies at most size - 1 bytes and
// returns the number copied. Names are UTF-8 paths.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, POINT *point);
void DragFinish(HDROP drop);
// Our own, for the back ends: files dropped at a client point of hwnd go to
// it or its nearest ancestor that accepts files, as a posted WM_DROPFILES.
// 1 when a window took them.
int nativeDropFiles(HWND hwnd, POINT point, int count, const char *const *names);

// Moves a child window under another window (not the desktop): its position
// stays the same in the new parent's client coordinates. Top-level windows
// keep their place (NULL). Returns the previous parent.
HWND SetParent(HWND child, HWND new_parent);

// Our own: the desktop's colour-scheme preference, 1 for dark.
int nativeDesktopPrefersDark(void);
// Records a new preference; when it differs from the old one every
// top-level window gets WM_SETTINGCHANGE with lParam "ImmersiveColorSet".
void nativeAnnounceDesktopDark(int dark);
// Every top-level window gets WM_DPICHANGED (both halves of wParam the new
// DPI, lParam its window rectangle as the suggestion).
void nativeAnnounceDpi(int dpi);

// Single instance, per user and application id (letters, digits, '.', '_'
// and '-', at most 64 characters). The socket lives in $XDG_RUNTIME_DIR, else
// in a 0700 folder under the cache folder.
//
// Starts listening for later starts; a stale socket (ours, nobody listening)
// is replaced, anything else at its place is named on the error stream and
// kept. 1 when listening, 0 when another instance listens or on error.
// Peers are served at once, each within its own time-out. A received start
// is checked (same user, bounded lengths), its relative names are resolved
// against the sender's folder, and it is delivered on the GUI thread as
// WM_COPYDATA (dwData 1000, lpData the arguments as a command line of
// double-quoted words) to the topmost visible, enabled top-level window
// carrying a property named by the id that takes it (answers non-zero).
// Starts wait, in order, while a modal loop runs or no window takes them.
int nativeInstanceListen(const char *id);
// Sends argv (without the program name) and the current folder to a
// listening instance; 1 when it took them, 0 when none listens, it refused
// or timeout_ms passed. Any thread; no GUI needed.
int nativeInstanceSend(const char *id, int argc, const char *const *argv, int timeout_ms);
// Stops listening and removes the socket.
void nativeInstanceClose(void);
// The socket path for an id (empty on a bad id); 1 on success.
int nativeInstanceSocketPath(const char *id, char *buffer, int size);
