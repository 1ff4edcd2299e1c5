#pragma once
// Message boxes and the standard dialogs: open and save file, folder,
// colour and font. Message boxes are built by the layer from its own
// controls; the other dialogs come from the display (GTK choosers) or, in
// the headless back end, from the test's responder (native/testing.h).
// Texts are UTF-8.

#include "native/gdi.h"
#include "native/message/message.h"
#include "native/win_types.h"

// The texts of the layer's own dialogs (the buttons of message boxes, the
// print and page-setup dialogs) follow the program's language: lookup
// answers a key ("AX_YES_LABEL", "AX_PRINTER_DIALOG_TITLE" ...) with its
// text, or with the key itself when it has none, which keeps the English
// text. NULL restores English.
typedef const char *(*NativeTextLookup)(const char *key);
void nativeSetTextLookup(NativeTextLookup lookup);

// Message boxes.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Shows a modal box and returns the button chosen (IDOK ...; 0 when it
// could not be shown). Return presses the default button; Escape and the
// close box answer IDCANCEL when there is a Cancel button, IDOK for a lone
// OK, and nothing otherwise; Y, N, R, A and I (alone or with Alt) press
// Yes, No, Retry, Abort and Ignore. Without a owner, MB_TASKMODAL disables
// every other top-level window of the thread while the box is up. The box
// stays above its owner, or without one above the thread's active window.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Extended errors of the common dialogs.
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002
// The error of the last common dialog of the thread (0: none, or a cancel).
DWORD CommDlgExtendedError(void);

// Open and save file dialogs.
#define OFN_READONLY 0x00000001u
#define OFN_OVERWRITEPROMPT 0x00000002u
#define OFN_HIDEREADONLY 0x00000004u
#define OFN_NOCHANGEDIR 0x00000008u
#define OFN_PATHMUSTEXIST 0x00000800u
#define OFN_FILEMUSTEXIST 0x00001000u

typedef struct tagOFNA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of description and patterns ("*.wav;*.WAV"), each ending with a
    // NUL, the whole with a second NUL. Patterns match without case.
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; in the filter to preselect, out the one chosen
    // In: the starting name; out: the chosen path. A path that does not fit
    // nMaxFile is refused with a message to the user and the dialog stays
    // up: it is never cut, and never reported as a cancel.
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the chosen base name, when it fits
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // of the base name in lpstrFile
    WORD nFileExtension; // of the suffix after the '.', 0 when none
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
} OPENFILENAMEA;

BOOL GetOpenFileNameA(OPENFILENAMEA *ofn);
// With OFN_OVERWRITEPROMPT an existing file is confirmed by a message box
// before the dialog closes.
BOOL GetSaveFileNameA(OPENFILENAMEA *ofn);

// The folder chooser. The chosen folder comes back as an item list that
// SHGetPathFromIDListEx turns into a path and CoTaskMemFree frees.
#define BIF_RETURNONLYFSDIRS 0x0001u
#define BIF_NEWDIALOGSTYLE 0x0040u
#define BFFM_INITIALIZED 1
#define BFFM_SETSELECTIONA (WM_USER + 102)

typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST *LPITEMIDLIST;
typedef const ITEMIDLIST *PCIDLIST_ABSOLUTE;
typedef int (*BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lparam, LPARAM data);

typedef struct _browseinfoA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPSTR pszDisplayName; // out: the base name, cut to MAX_PATH bytes (display only)
    LPCSTR lpszTitle;
    UINT ulFlags;
    // Called with BFFM_INITIALIZED once the chooser is up; it may send
    // BFFM_SETSELECTIONA (wParam TRUE, lParam the path) to hwnd.
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOA;

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *info);
// Writes the item's path into path (size bytes); FALSE, writing nothing,
// when it does not fit. GPFIDL_DEFAULT is the only flag.
#define GPFIDL_DEFAULT 0
BOOL SHGetPathFromIDListEx(PCIDLIST_ABSOLUTE list, char *path, DWORD size, int flags);
// The length of the item's path without the terminator (our own, so that
// callers size their buffer).
DWORD nativeGetIDListPathLength(PCIDLIST_ABSOLUTE list);
void CoTaskMemFree(void *block);

// The colour chooser.
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u
#define CC_ANYCOLOR 0x00000100u

typedef struct tagCHOOSECOLORA {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;     // in with CC_RGBINIT: the starting colour; out: the chosen one
    COLORREF *lpCustColors; // 16 custom colours, kept by the caller
    DWORD Flags;
    LPARAM lCustData;
    void *lpfnHook;
    LPCSTR lpTemplateName;
} CHOOSECOLORA;

BOOL ChooseColorA(CHOOSECOLORA *choose);

// The font chooser.
#define CF_SCREENFONTS 0x00000001u
#define CF_INITTOLOGFONTSTRUCT 0x00000040u
#define CF_EFFECTS 0x00000100u
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

typedef struct tagCHOOSEFONTA {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LOGFONTA *lpLogFont; // in with CF_INITTOLOGFONTSTRUCT; out: the chosen font
    int iPointSize;      // out: tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    void *lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    WORD reserved; // alignment
    int nSizeMin;
    int nSizeMax;
} CHOOSEFONTA;

BOOL ChooseFontA(CHOOSEFONTA *choose);
