/*
 * Gives the native layer Windows-style integer names, handle types, plain geometry structs and
 * macros that pack and unpack colours and message parameters. WPARAM, LPARAM and LRESULT are
 * pointer-sized, so a message can carry either a pointer or two packed 16-bit halves. MAKEWPARAM
 * and MAKELPARAM build such a pair; LOWORD and HIWORD take it apart unsigned, GET_X_LPARAM and
 * GET_Y_LPARAM signed.
 */
#pragma once
// Win32-shaped base types of the native layer. Our own declarations: the
// sizes follow the Windows contract (LONG and DWORD are 32 bits on x86-64).

#include <cstdint>

typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int BOOL;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef DWORD COLORREF; // 0x00BBGGRR
typedef char CHAR;
typedef const char *LPCSTR;
typedef char *LPSTR;
typedef void *LPVOID;
typedef void *HANDLE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Distinct opaque handle types, as Windows declares them.
#define AX_DECLARE_HANDLE(name) typedef struct name##__ *name
// Each handle points to its own incomplete struct, so passing an HDC where an HWND is wanted does
// not compile.
AX_DECLARE_HANDLE(HWND);
AX_DECLARE_HANDLE(HDC);
AX_DECLARE_HANDLE(HPEN);
AX_DECLARE_HANDLE(HBRUSH);
AX_DECLARE_HANDLE(HFONT);
AX_DECLARE_HANDLE(HBITMAP);
AX_DECLARE_HANDLE(HRGN);
AX_DECLARE_HANDLE(HCURSOR);
AX_DECLARE_HANDLE(HICON);
AX_DECLARE_HANDLE(HMENU);
AX_DECLARE_HANDLE(HINSTANCE);
AX_DECLARE_HANDLE(HACCEL);
#undef AX_DECLARE_HANDLE
// As with Windows' STRICT declarations, any GDI object handle converts to
// HGDIOBJ without a cast (SelectObject(dc, pen)).
typedef void *HGDIOBJ;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

// Each channel is cut to 8 bits first, so 256 becomes 0 instead of spilling into its neighbour.
// RGB(255, 128, 0) gives 0x000080FF.
#define RGB(r, g, b)                                                                                         \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) |           \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>(static_cast<WORD>(c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))
#define LOWORD(l) (static_cast<WORD>(DWORD_PTR_CAST(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((DWORD_PTR_CAST(l) >> 16) & 0xffff))
#define DWORD_PTR_CAST(l) (static_cast<uintptr_t>(l))
#define MAKELONG(a, b)                                                                                       \
    (static_cast<LONG>(static_cast<WORD>(static_cast<uintptr_t>(a) & 0xffff) |                               \
                       static_cast<DWORD>(static_cast<WORD>(static_cast<uintptr_t>(b) & 0xffff)) << 16))
// The step through DWORD keeps a high half of 0x8000 or more from sign-extending into the upper 32
// bits.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// Going through short keeps negative coordinates negative: a half of 0xFFFF reads as -1, not
// 65535.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
