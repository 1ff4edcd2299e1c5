// Keyboard navigation in dialogs: tab order, groups and arrow keys,
// mnemonics, the default and cancel keys, and Ctrl+Tab for tab controls.
#include <cctype>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

bool usable(HWND hwnd) { return IsWindowVisible(hwnd) && IsWindowEnabled(hwnd); }

LONG styleOf(HWND hwnd) { return GetWindowLongA(hwnd, GWL_STYLE); }

bool hasClass(HWND hwnd, const char *name)
{
    char got[32] = "";
    return GetClassNameA(hwnd, got, int(sizeof got)) > 0 && strcmp(got, name) == 0;
}

// A page of a tab control: a control parent lying on it.
bool isPageOf(HWND page, HWND tab)
{
    if (page == tab || !(GetWindowLongA(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) return false;
    RECT p, t;
    if (!GetWindowRect(page, &p) || !GetWindowRect(tab, &t)) return false;
    return p.left >= t.left && p.top >= t.top && p.right <= t.right && p.bottom <= t.bottom;
}

// The usable children of parent in window order, except that the pages
// of a tab control follow the tab control, wherever they stand: the page
// lies over its tab control, yet the user meets the tabs first.
std::vector<HWND> childrenInOrder(HWND parent)
{
    std::vector<HWND> kids;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (usable(w)) kids.push_back(w);
    std::vector<HWND> tab_of(kids.size(), nullptr);
    for (HWND tab : kids) {
        if (!hasClass(tab, WC_TABCONTROLA)) continue;
        for (size_t j = 0; j < kids.size(); j++)
            if (!tab_of[j] && isPageOf(kids[j], tab)) tab_of[j] = tab;
    }
    std::vector<HWND> ordered;
    for (size_t i = 0; i < kids.size(); i++) {
        if (tab_of[i]) continue;
        ordered.push_back(kids[i]);
        for (size_t j = 0; j < kids.size(); j++)
            if (tab_of[j] == kids[i]) ordered.push_back(kids[j]);
    }
    return ordered;
}

// Controls below parent in that order (control parents are entered);
// with stops_only, only tab stops.
void collect(HWND parent, bool stops_only, std::vector<HWND> *out)
{
    for (HWND w : childrenInOrder(parent)) {
        if (!stops_only || (styleOf(w) & WS_TABSTOP)) out->push_back(w);
        if (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) collect(w, stops_only, out);
    }
}

// Where control stands in the list: itself, or the window it lies in (the
// edit part of a combo box stands for the combo box); size() when nowhere.
size_t indexOfHolder(const std::vector<HWND> &list, HWND dlg, HWND control)
{
    for (HWND w = control; w && w != dlg; w = GetParent(w))
        for (size_t i = 0; i < list.size(); i++)
            if (list[i] == w) return i;
    return list.size();
}

HWND findDefaultButton(HWND parent)
{
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!usable(w)) continue;
        if (SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return w;
        if (HWND inner = findDefaultButton(w)) return inner;
    }
    return nullptr;
}

HWND findTabControl(HWND parent)
{
    std::vector<HWND> all;
    collect(parent, false, &all);
    for (HWND w : all)
        if (hasClass(w, WC_TABCONTROLA)) return w;
    return nullptr;
}

// The character after the single '&' of a label, lower case; 0 when none.
int mnemonicOf(HWND hwnd)
{
    char text[256] = "";
    GetWindowTextA(hwnd, text, int(sizeof text));
    for (const char *p = text; *p; p++) {
        if (*p != '&') continue;
        if (p[1] == '&') {
            p++;
            continue;
        }
        return p[1] ? tolower(static_cast<unsigned char>(p[1])) : 0;
    }
    return 0;
}

// A mnemonic presses a button, or moves the focus to the control after a
// label or group box.
bool pressMnemonic(HWND dlg, int letter)
{
    std::vector<HWND> all;
    collect(dlg, false, &all);
    for (size_t i = 0; i < all.size(); i++) {
        if (mnemonicOf(all[i]) != letter) continue;
        LRESULT code = SendMessageA(all[i], WM_GETDLGCODE, 0, 0);
        if ((code & DLGC_BUTTON) && !(code & DLGC_STATIC)) {
            SetFocus(all[i]);
            SendMessageA(all[i], BM_CLICK, 0, 0);
            return true;
        }
        for (size_t j = i + 1; j < all.size(); j++)
            if (styleOf(all[j]) & WS_TABSTOP) {
                SetFocus(all[j]);
                return true;
            }
        return true;
    }
    return false;
}

int letterOf(WPARAM key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return tolower(int(key));
    return 0;
}

bool isArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

BOOL onArrow(HWND dlg, HWND focus, WPARAM key)
{
    if (!focus || focus == dlg) return FALSE;
    bool back = key == VK_LEFT || key == VK_UP;
    HWND next = GetNextDlgGroupItem(dlg, focus, back ? TRUE : FALSE);
    if (!next || next == focus) return TRUE;
    SetFocus(next);
    // Moving onto a radio button selects it.
    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
    return TRUE;
}

BOOL onReturn(HWND dlg, HWND focus)
{
    // A focused push button takes Return itself; otherwise the default one.
    LRESULT code = focus && focus != dlg ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
    HWND button = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) ? focus : findDefaultButton(dlg);
    if (button)
        SendMessageA(button, BM_CLICK, 0, 0);
    else
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    return TRUE;
}

BOOL onTab(HWND dlg, LRESULT code)
{
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (control) {
        // Ctrl+Tab turns the pages of the dialog's tab control.
        HWND tab = findTabControl(dlg);
        if (!tab) return FALSE;
        SendMessageA(tab, WM_KEYDOWN, VK_TAB, 0);
        return TRUE;
    }
    if (code & DLGC_WANTTAB) return FALSE;
    bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND next = GetNextDlgTabItem(dlg, GetFocus(), back ? TRUE : FALSE);
    if (next) SetFocus(next);
    return TRUE;
}

} // namespace

HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous)
{
    if (!IsWindow(dlg)) return nullptr;
    std::vector<HWND> all;
    collect(dlg, false, &all);
    size_t count = all.size();
    size_t at = indexOfHolder(all, dlg, control);
    // From the control's place (or from either end), the next tab stop round.
    if (at == count) at = previous ? 0 : count - 1;
    for (size_t step = 1; step <= count; step++) {
        HWND w = all[previous ? (at + count - step) % count : (at + step) % count];
        if (styleOf(w) & WS_TABSTOP) return w;
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous)
{
    if (!IsWindow(dlg) || !IsWindow(control)) return nullptr;
    HWND parent = GetParent(control);
    // The group: from its first member (WS_GROUP, or the first sibling) up
    // to the next member that starts a group.
    HWND first = control;
    while (!(styleOf(first) & WS_GROUP)) {
        HWND before = GetWindow(first, GW_HWNDPREV);
        if (!before) break;
        first = before;
    }
    std::vector<HWND> group;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (styleOf(w) & WS_GROUP)) break;
        if (w == control || usable(w)) group.push_back(w);
    }
    (void)parent;
    size_t count = group.size();
    size_t at = 0;
    for (size_t i = 0; i < count; i++)
        if (group[i] == control) at = i;
    return group[previous ? (at + count - 1) % count : (at + 1) % count];
}

BOOL IsDialogMessageA(HWND dlg, MSG *msg)
{
    if (!msg || !IsWindow(dlg)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    HWND focus = msg->hwnd;
    LRESULT code = focus != dlg ? SendMessageA(focus, WM_GETDLGCODE, msg->wParam, 0) : 0;
    if (code & DLGC_WANTALLKEYS) return FALSE;
    WPARAM key = msg->wParam;
    bool alt = msg->message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (alt || (!(code & DLGC_WANTCHARS) && !(GetKeyState(VK_CONTROL) & 0x8000))) {
        int letter = letterOf(key);
        if (letter && pressMnemonic(dlg, letter)) return TRUE;
        if (alt) return FALSE;
    }
    if (isArrow(key)) return (code & DLGC_WANTARROWS) ? FALSE : onArrow(dlg, focus, key);
    switch (key) {
    case VK_TAB: return onTab(dlg, code);
    case VK_RETURN: return onReturn(dlg, focus);
    case VK_ESCAPE: SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); return TRUE;
    default: return FALSE;
    }
}
