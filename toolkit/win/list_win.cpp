// The native side of lists and combo boxes.
#include "toolkit/win/list_win.h"

#include "base/debug.h"
#include "base/memory.h"
#include "native/controls/controls.h"
#include "toolkit/core/primitive.h"
#include "toolkit/win/control_win.h"

namespace {

struct OpMessages {
    UINT list_box;
    UINT combo_box;
};

// The AxListOp value is the index into this table, so the rows must keep the order of that
// enumeration. Each row pairs the list box message with its combo box counterpart.
const OpMessages kOpMessages[] = {
    {LB_ADDSTRING, CB_ADDSTRING},       {LB_INSERTSTRING, CB_INSERTSTRING},
    {LB_DELETESTRING, CB_DELETESTRING}, {LB_RESETCONTENT, CB_RESETCONTENT},
    {LB_GETCOUNT, CB_GETCOUNT},         {LB_GETCURSEL, CB_GETCURSEL},
    {LB_SETCURSEL, CB_SETCURSEL},       {LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT},
    {LB_GETTEXTLEN, CB_GETLBTEXTLEN},   {LB_GETTEXT, CB_GETLBTEXT},
};

// The control's extended style given after creation: the client edge.
void addClientEdge(HWND hwnd)
{
    LONG ex = GetWindowLongA(hwnd, GWL_EXSTYLE);
    SetWindowLongA(hwnd, GWL_EXSTYLE, LONG(DWORD(ex) | WS_EX_CLIENTEDGE));
    // Windows caches the frame, so the new edge takes effect only with SWP_FRAMECHANGED; the other
    // flags keep position, size, stacking order and activation as they were.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

HWND editPart(HWND combo)
{
    // The size member must be set before the call, or GetComboBoxInfo fails.
    COMBOBOXINFO info = {sizeof info, {}, {}, 0, nullptr, nullptr, nullptr};
    // A select-only combo box has no separate edit control and may report itself as the item,
    // which counts as having none.
    if (!GetComboBoxInfo(combo, &info) || !info.hwndItem || info.hwndItem == combo) {
        axDebug(60, "axComboBoxSetEditableArch", "CB_GETCOMBOBOXINFO failed\n");
        return nullptr;
    }
    return info.hwndItem;
}

} // namespace

// Without a window the result is -1, the same value as LB_ERR and CB_ERR, so callers can test for
// one failure value.
LRESULT axSendListMessageWin(AxComponent *list, AxListOp op, WPARAM wparam, LPARAM lparam)
{
    HWND hwnd = axGetWindowHandleWin(list);
    if (!hwnd) return -1;
    const OpMessages &m = kOpMessages[op];
    UINT message = axIsOwnKind(list, "ComboBox") ? m.combo_box : m.list_box;
    return SendMessageA(hwnd, message, wparam, lparam);
}

void axUpdateListWin(AxComponent *list)
{
    if (HWND hwnd = axGetWindowHandleWin(list)) UpdateWindow(hwnd);
}

void axSetListRedrawWin(AxComponent *list, int redraw)
{
    HWND hwnd = axGetWindowHandleWin(list);
    if (!hwnd) return;
    SendMessageA(hwnd, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
    // Painting is forced at once when redraw comes back on, without waiting for the next paint
    // message.
    if (redraw) UpdateWindow(hwnd);
}

int axListCreateArch(AxComponent *list)
{
    // LBS_NOTIFY makes the list report selection changes and double clicks to its parent.
    // LBS_DISABLENOSCROLL keeps the scroll bar visible but disabled when all items fit.
    DWORD style = WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_DISABLENOSCROLL;
    const char *name = axGetName(list);
    HWND hwnd = axCreateControlWin(list, WC_LISTBOXA, name ? name : "", style);
    if (!hwnd) return 0;
    addClientEdge(hwnd);
    return 1;
}

int axComboBoxCreateArch(AxComponent *combo, int select_only, int height)
{
    // Only a select_only of exactly 1 gives the fixed drop-down list; other values give a combo
    // box with an edit field.
    DWORD style = WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP | CBS_NOINTEGRALHEIGHT | CBS_AUTOHSCROLL |
                  CBS_DISABLENOSCROLL | (select_only == 1 ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
    AxComponentPart *c = &combo->component;
    int saved = c->current_height;
    c->current_height = height; // the control's height includes the open list
    HWND hwnd = axCreateControlWin(combo, WC_COMBOBOXA, "", style);
    // The closed height is put back before the result is checked, so a failed creation does not
    // leave the open height in the component.
    c->current_height = saved;
    if (!hwnd) return 0;
    addClientEdge(hwnd);
    return 1;
}

// Works on the edit control inside the combo box and returns 0 when there is no window or no such
// control.
int axComboBoxSetEditableArch(AxComponent *combo, int editable)
{
    HWND hwnd = axGetWindowHandleWin(combo);
    HWND edit = hwnd ? editPart(hwnd) : nullptr;
    if (!edit) return 0;
    // The message asks for read-only, the opposite of editable, hence the swapped values.
    SendMessageA(edit, 0x00CF /* EM_SETREADONLY */, editable ? FALSE : TRUE, 0);
    return 1;
}
