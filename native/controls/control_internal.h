#pragma once
// Shared pieces of the control classes: per-window state, the theme's
// colours, notifications to the parent and small drawing helpers.

#include <cstring>

#include "native/windows.h"

struct ControlColors {
    COLORREF face; // dialog and button face
    COLORREF text;
    COLORREF grey_text; // disabled
    COLORREF border;
    COLORREF field; // inside of check boxes, troughs, channels
    COLORREF pressed;
    COLORREF accent; // default button frame, focus, progress fill, thumb
};

const ControlColors &controlColors();

// The state record of a control lives in its first extra bytes; the class
// procedures create it on WM_NCCREATE and delete it on WM_NCDESTROY.
template <class State> State *controlState(HWND hwnd)
{
    return reinterpret_cast<State *>(GetWindowLongPtrA(hwnd, 0));
}
template <class State> State *controlAttach(HWND hwnd)
{
    State *state = new State{};
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    return state;
}
template <class State> void controlDetach(HWND hwnd)
{
    delete controlState<State>(hwnd);
    SetWindowLongPtrA(hwnd, 0, 0);
}

// Registers one class with a pointer's worth of extra bytes.
ATOM controlRegisterClass(const char *name, WNDPROC proc, UINT style);

// WM_COMMAND with (id, code) and the control as lParam, sent to the parent.
void controlCommand(HWND hwnd, WORD code);
// WM_NOTIFY to the parent; header filled in from the control.
LRESULT controlNotify(HWND hwnd, UINT code, NMHDR *header);
// WM_HSCROLL or WM_VSCROLL with (code, 16-bit position) and the control.
void controlScroll(HWND hwnd, bool vertical, int code, int position);

// Drawing in the theme.
void controlFill(HDC dc, const RECT &rect, COLORREF color);
void controlFrame(HDC dc, const RECT &rect, COLORREF color);
// Text in the control's font; align 0 left, 1 centred, 2 right; vertically
// centred in rect.
void controlText(HDC dc, HFONT font, const RECT &rect, const char *text, int align, COLORREF color);
// The same for a label with mnemonic markers, drawn as menus draw theirs:
// "&&" shows one "&", the character after the first single "&" is
// underlined. The width it takes, markers left out.
void controlLabel(HDC dc, HFONT font, const RECT &rect, const char *text, int align, COLORREF color);
int controlLabelWidth(HDC dc, HFONT font, const char *text);
// A filled triangle pointing up (0), down (1), left (2) or right (3),
// centred in box: the arrows of scroll bars.
void controlArrowGlyph(HDC dc, const RECT &box, int direction, COLORREF color);
// The thumb position of a window scroll bar while it is dragged
// (GetScrollInfo's SIF_TRACKPOS), and dropping a destroyed window's values.
void controlSetWindowTrackPosition(HWND hwnd, int bar, int position);
void controlForgetWindowBars(HWND hwnd);
int controlTextHeight(HDC dc, HFONT font);
// A length of the controls' drawing given at 96 DPI, at the screen's DPI
// (as the stock fonts and the system metrics follow it).
int controlScaled(int length);
HFONT controlDefaultFont();

// Class registration of each control.
ATOM controlRegisterButton();
ATOM controlRegisterStatic();
ATOM controlRegisterScrollBar();
ATOM controlRegisterTrackBar();
ATOM controlRegisterProgress();
ATOM controlRegisterTab();
ATOM controlRegisterStatus();
ATOM controlRegisterToolTip();
ATOM controlRegisterToolBar();
ATOM controlRegisterEdit();
