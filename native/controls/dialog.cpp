// Keyboard navigation in dialogs: tab order, default and cancel keys.
#include <vector>

#include "native/controls/control_internal.h"

namespace {

bool usable(HWND hwnd)
{
    return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

// Tab stops below parent in tree order; control parents are entered.
void collect(HWND parent, std::vector<HWND> *out)
{
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!usable(w))
            continue;
        if (GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP)
            out->push_back(w);
        if (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            collect(w, out);
    }
}

HWND findDefaultButton(HWND parent)
{
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!usable(w))
            continue;
        if (SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return w;
        if (HWND inner = findDefaultButton(w))
            return inner;
    }
    return nullptr;
}

} // namespace

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous)
{
    if (!IsWindow(dlg))
        return nullptr;
    std::vector<HWND> stops;
    collect(dlg, &stops);
    if (stops.empty())
        return nullptr;
    size_t count = stops.size();
    size_t at = count;
    for (size_t i = 0; i < count; i++)
        if (stops[i] == control)
            at = i;
    if (at == count)
        return previous ? stops.back() : stops.front();
    return stops[previous ? (at + count - 1) % count : (at + 1) % count];
}

BOOL IsDialogMessageA(HWND dlg, MSG *msg)
{
    if (!msg || !IsWindow(dlg) || msg->message != WM_KEYDOWN)
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    LRESULT code = msg->hwnd != dlg ? SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND next = GetNextDlgTabItem(dlg, GetFocus(), back ? TRUE : FALSE);
        if (next)
            SetFocus(next);
        return TRUE;
    }
    case VK_RETURN: {
        HWND button = findDefaultButton(dlg);
        if (button)
            SendMessageA(button, BM_CLICK, 0, 0);
        else
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return TRUE;
    default:
        return FALSE;
    }
}
