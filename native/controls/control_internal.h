#pragma once
// Shared pieces of the control classes: per-window state, the theme's
// colours, notifications to the parent and small drawing helpers.

#include <cstring>
#include <type_traits>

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

// What a control class adds to the messages every control answers alike.
// controlProc<record> is the class's window procedure: it makes the state
// on WM_NCCREATE and frees it on WM_NCDESTROY, opens and closes the paint
// and leaves no background to erase, keeps the font (when State has a
// `font`), keeps the text as the window's own or hands it to `text`,
// redraws when enabled or disabled, and passes every other message to
// `message`.
template <class S> struct ControlClass {
    using State = S;
    // Between BeginPaint and EndPaint, with the client area.
    void (*paint)(HWND, State *, HDC, const RECT &client);
    LRESULT (*message)(HWND, State *, UINT, WPARAM, LPARAM);
    // Optional. Defaults that need the window, after the state is made.
    void (*created)(HWND, State *) = nullptr;
    // Optional. Timers, capture and watched windows to give up before the
    // state goes.
    void (*destroying)(HWND, State *) = nullptr;
    // Optional. After WM_SETFONT kept the font, before the redraw it asks for.
    void (*font_changed)(HWND, State *, BOOL redraw) = nullptr;
    // Optional. After WM_ENABLE, before the redraw.
    void (*enable_changed)(HWND, State *, bool enabled) = nullptr;
    // Optional. WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH of a class that
    // keeps its own text; without it the window keeps the text.
    LRESULT (*text)(HWND, State *, UINT, WPARAM, LPARAM) = nullptr;
    // Optional. How the class redraws itself; without it the whole client
    // area is invalidated.
    void (*redraw)(HWND) = nullptr;
};

// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH with the window keeping the
// text: a new text is drawn.
LRESULT controlWindowText(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, void (*redraw)(HWND));
void controlInvalidate(HWND hwnd);

template <const auto &kind> LRESULT controlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    using State = typename std::remove_cvref_t<decltype(kind)>::State;
    void (*redraw)(HWND) = kind.redraw ? kind.redraw : controlInvalidate;
    if (message == WM_NCCREATE) {
        State *created = controlAttach<State>(hwnd);
        if (kind.created) kind.created(hwnd, created);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    State *state = controlState<State>(hwnd);
    if (!state) return DefWindowProcA(hwnd, message, wparam, lparam);
    constexpr bool keeps_font = requires(State * s) { s->font; };
    switch (message) {
    case WM_NCDESTROY:
        if (kind.destroying) kind.destroying(hwnd, state);
        controlDetach<State>(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        kind.paint(hwnd, state, dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1; // the paint covers the client area
    case WM_SETFONT:
        if constexpr (keeps_font) {
            state->font = reinterpret_cast<HFONT>(wparam);
            if (kind.font_changed) kind.font_changed(hwnd, state, BOOL(lparam));
            if (lparam) redraw(hwnd);
            return 0;
        }
        break;
    case WM_GETFONT:
        if constexpr (keeps_font) return reinterpret_cast<LRESULT>(state->font);
        break;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (kind.text) return kind.text(hwnd, state, message, wparam, lparam);
        return controlWindowText(hwnd, message, wparam, lparam, redraw);
    case WM_ENABLE:
        if (kind.enable_changed) kind.enable_changed(hwnd, state, wparam != 0);
        redraw(hwnd);
        return 0;
    default: break;
    }
    return kind.message(hwnd, state, message, wparam, lparam);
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
