// The STATIC class: a line of text, left, centred or right; with SS_NOTIFY
// clicks reach the parent as STN_CLICKED and STN_DBLCLK.
#include "native/controls/control_internal.h"

namespace {

// Draws a static label and reports clicks on it. The registered window procedure is built from
// kStatic, which supplies paint and staticMessage. Text and style are read from the window on each
// use, so the font is the only state kept here.
struct StaticState {
    HFONT font;
};

void paint(HWND hwnd, StaticState *state, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    controlFill(dc, client, c.face);
    UINT style = UINT(GetWindowLongA(hwnd, GWL_STYLE));
    if (style & SS_SUNKEN) controlFrame(dc, client, c.border);
    char text[1024] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    // The type is a number in the masked bits, not a set of flags, so it is compared whole; types
    // other than centre and right are drawn left aligned.
    UINT kind = style & SS_TYPEMASK;
    int align = kind == SS_CENTER ? 1 : kind == SS_RIGHT ? 2 : 0;
    RECT area = client;
    if (style & SS_SUNKEN) InflateRect(&area, -2, -1);
    COLORREF color = IsWindowEnabled(hwnd) ? c.text : c.grey_text;
    if (style & SS_NOPREFIX)
        controlText(dc, state->font, area, text, align, color);
    else
        controlLabel(dc, state->font, area, text, align, color);
}

LRESULT staticMessage(HWND hwnd, StaticState *, UINT message, WPARAM wparam, LPARAM lparam)
{
    bool notify = (GetWindowLongA(hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (notify) controlCommand(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notify) controlCommand(hwnd, STN_DBLCLK);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<StaticState> kStatic = {.paint = paint, .message = staticMessage};

} // namespace

// Without CS_DBLCLKS Windows would send a second WM_LBUTTONDOWN instead, and the WM_LBUTTONDBLCLK
// case would not run.
ATOM controlRegisterStatic() { return controlRegisterClass(WC_STATICA, controlProc<kStatic>, CS_DBLCLKS); }
