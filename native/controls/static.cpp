// The STATIC class: a line of text, left, centred or right; with SS_NOTIFY
// clicks reach the parent as STN_CLICKED and STN_DBLCLK.
#include "native/controls/control_internal.h"

namespace {

struct StaticState {
    HFONT font;
};

void paint(HWND hwnd, StaticState *state)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const ControlColors &c = controlColors();
    RECT client;
    GetClientRect(hwnd, &client);
    controlFill(dc, client, c.face);
    UINT style = UINT(GetWindowLongA(hwnd, GWL_STYLE));
    if (style & SS_SUNKEN) controlFrame(dc, client, c.border);
    char text[1024] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    UINT kind = style & SS_TYPEMASK;
    int align = kind == SS_CENTER ? 1 : kind == SS_RIGHT ? 2 : 0;
    RECT area = client;
    if (style & SS_SUNKEN) InflateRect(&area, -2, -1);
    COLORREF color = IsWindowEnabled(hwnd) ? c.text : c.grey_text;
    if (style & SS_NOPREFIX)
        controlText(dc, state->font, area, text, align, color);
    else
        controlLabel(dc, state->font, area, text, align, color);
    EndPaint(hwnd, &ps);
}

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        controlAttach<StaticState>(hwnd);
        return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    StaticState *state = controlState<StaticState>(hwnd);
    if (!state) return DefWindowProcA(hwnd, message, wparam, lparam);
    bool notify = (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
    switch (message) {
    case WM_NCDESTROY: controlDetach<StaticState>(hwnd); return DefWindowProcA(hwnd, message, wparam, lparam);
    case WM_PAINT: paint(hwnd, state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        if (notify) controlCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notify) controlCommand(hwnd, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wparam);
        if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT:
    case WM_ENABLE: {
        LRESULT result = DefWindowProcA(hwnd, message, wparam, lparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return message == WM_SETTEXT ? result : 0;
    }
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

} // namespace

ATOM controlRegisterStatic() { return controlRegisterClass(WC_STATICA, staticProc, CS_DBLCLKS); }
