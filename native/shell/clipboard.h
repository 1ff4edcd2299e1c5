#pragma once
// The clipboard, for text. CF_TEXT is the layer's "A" text: UTF-8 with a
// terminating NUL. Data changes hands in GlobalAlloc'd blocks as on
// Windows: SetClipboardData takes the block over; the block that
// GetClipboardData returns belongs to the clipboard and stays valid until
// the clipboard is closed or emptied. The display back end shares the
// text with other programs; the headless back end keeps it in memory.

#include <cstddef>

#include "native/win_types.h"

#define CF_TEXT 1

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
typedef HANDLE HGLOBAL;

// Memory blocks: NULL when the size cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// NULL on success, the block on failure (as on Windows).
HGLOBAL GlobalFree(HGLOBAL block);

// One opener at a time: OpenClipboard fails while another window has it
// open. The other calls need the clipboard open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard(void);
BOOL EmptyClipboard(void);
BOOL IsClipboardFormatAvailable(UINT format);
// Only CF_TEXT is kept; the data must hold a NUL inside its block.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
