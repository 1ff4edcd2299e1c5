#pragma once
// The scroll bars of windows created with WS_HSCROLL or WS_VSCROLL, shared
// by every window: drawn in the non-client area, hit tested, and driven by
// the mouse, which sends WM_HSCROLL/WM_VSCROLL to the window itself.

#include "native/windows.h"

// HTVSCROLL or HTHSCROLL on a bar, HTCLIENT inside the client area,
// HTBORDER elsewhere in the window, HTNOWHERE outside; screen coordinates.
LRESULT nativeScrollBarHitTest(HWND hwnd, POINT screen);
// Draws both bars and the corner box between them into a window DC.
void nativeScrollBarsPaint(HWND hwnd, HDC window_dc);
// Gives a mouse message (client coordinates) to the bars first; true when
// it pressed, dragged or released a bar and the window must not see it.
bool nativeScrollBarMouse(HWND hwnd, UINT message, LPARAM lparam);
// The window is going away: drops its tracking state.
void nativeScrollBarForget(HWND hwnd);
