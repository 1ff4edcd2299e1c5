// The COMBOBOX class. The selection field (an edit part for CBS_DROPDOWN,
// drawn text for CBS_DROPDOWNLIST) and a button; the list is a popup
// "ComboLBox" that takes neither focus nor activation: while it is open the
// combo box holds the capture and forwards the mouse to it.
//
// Notifications in order:
//   a key or a pick changes the selection: CBN_SELCHANGE, then the edit
//   part shows the entry (so the parent still reads the old text);
//   opening: CBN_DROPDOWN, then the list shows;
//   a pick or Return: [CBN_SELCHANGE], CBN_SELENDOK, the list hides,
//   CBN_CLOSEUP; Escape, a click elsewhere or losing the focus:
//   CBN_SELENDCANCEL, the list hides, CBN_CLOSEUP.
#include "native/controls/combobox.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "native/controls/combo_list.h"
#include "native/controls/control_internal.h"
#include "native/controls/edit.h"

namespace {

// Joins a field, an optional edit child and a popup list into one control. The list owns the
// entries and the current selection; this code asks it through LB_ messages and keeps no copy.
// Input comes from the window's own messages, from keys caught in the wrapped edit procedure, and
// from the mouse through the capture held while the list is open. User choices meet in choose(),
// and only openList() and closeList() change the dropped flag. The parent may destroy the window
// inside a notification, which is why IsWindow is asked before work goes on after one.
const UINT kVkF4 = 0x73;
const int kFieldPadding = 6;
const char kOldProcProperty[] = "ComboEditProc";

// After creation a NULL edit is what marks a drop-down list in most decisions. dropped changes
// before the list is shown or hidden, so messages sent meanwhile already see the new state.
struct ComboState {
    HWND list;
    HWND edit; // NULL for CBS_DROPDOWNLIST
    HFONT font;
    int field_height;
    int drop_height; // field and open list together, as given at creation
    bool dropped;
    bool focused;
    bool fresh_open;   // the button that opened the list is still held
    bool showing_pick; // the edit part's change is ours, not the user's
};

// The type is a number within the mask, not a flag: CBS_DROPDOWNLIST (3) contains the bits of
// CBS_SIMPLE (1) and CBS_DROPDOWN (2), so the whole masked value is compared.
bool isDropList(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & CBS_TYPEMASK) == CBS_DROPDOWNLIST; }

int buttonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

LRESULT toList(ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The list is gone once WM_DESTROY has run. CB_ERR is negative like LB_ERR, so callers that
    // test for a negative result treat both alike.
    return state->list ? SendMessageA(state->list, message, wparam, lparam) : CB_ERR;
}

int selected(ComboState *state) { return int(toList(state, LB_GETCURSEL, 0, 0)); }

std::string entryText(ComboState *state, int index)
{
    LRESULT length = toList(state, LB_GETTEXTLEN, WPARAM(index), 0);
    // An index without an entry, -1 included, gives a negative length and thus an empty string.
    if (length < 0) return std::string();
    // LB_GETTEXT also writes a terminator, which needs the extra byte; the resize drops it again.
    std::string text(size_t(length) + 1, '\0');
    toList(state, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

// Shows the selected entry in the selection field; the edit part gets its
// text with everything selected, as after a pick.
void showSelection(HWND hwnd, ComboState *state)
{
    if (state->edit) {
        int index = selected(state);
        std::string text = index >= 0 ? entryText(state, index) : std::string();
        // The edit part may send EN_UPDATE and EN_CHANGE from inside SetWindowTextA. While the
        // flag is set, editNotification() keeps them from reaching the parent as CBN_EDITUPDATE
        // and CBN_EDITCHANGE.
        state->showing_pick = true;
        SetWindowTextA(state->edit, text.c_str());
        state->showing_pick = false;
        if (GetFocus() == state->edit) SendMessageA(state->edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

void placeList(HWND hwnd, ComboState *state)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    int count = int(toList(state, LB_GETCOUNT, 0, 0));
    int item = int(toList(state, LB_GETITEMHEIGHT, 0, 0));
    // The list gets what the total height leaves below the field, but at least one entry. With a
    // total of 200, a field of 24 and entries of 16, room is 176: 30 entries want 482 and get 176,
    // while 3 entries want 50 and get 50. An empty list is sized as if it had one entry.
    int room = std::max(state->drop_height - state->field_height, item + 2);
    int wanted = std::max(count, 1) * item + 2;
    // Moves, sizes and shows the list in one call, without activating it, so the focus stays where
    // it is.
    SetWindowPos(state->list, HWND_TOPMOST, rect.left, rect.bottom, rect.right - rect.left,
                 std::min(room, wanted), SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void openList(HWND hwnd, ComboState *state)
{
    if (state->dropped || !state->list) return;
    // Sent before the list is measured, so entries the parent adds while handling CBN_DROPDOWN are
    // counted by placeList().
    controlCommand(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) return;
    state->dropped = true;
    placeList(hwnd, state);
    // From the top, scrolled only as far as the selection needs.
    toList(state, LB_SETTOPINDEX, 0, 0);
    int index = selected(state);
    if (index >= 0) toList(state, LB_SETCURSEL, WPARAM(index), 0);
    // From here on mouse messages arrive at the combo box even when the pointer is outside it, in
    // its own client coordinates; mouse() passes them on to the list.
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void closeList(HWND hwnd, ComboState *state, bool accepted)
{
    if (!state->dropped) return;
    // Cleared before anything else, because ReleaseCapture below sends WM_CAPTURECHANGED back to
    // this window. With dropped still set, that handler would close the list a second time and
    // report CBN_SELENDCANCEL after an accepted pick.
    state->dropped = false;
    state->fresh_open = false;
    controlCommand(hwnd, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd)) return;
    if (state->list) ShowWindow(state->list, SW_HIDE);
    // When another window has taken the capture, which is one way to get here, it must not lose it
    // again.
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, TRUE);
    controlCommand(hwnd, CBN_CLOSEUP);
}

// The user chose entry index (key or pick): CBN_SELCHANGE goes out while
// the edit part still holds the old text.
void choose(HWND hwnd, ComboState *state, int index, bool always_notify)
{
    int count = int(toList(state, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    // Callers may pass an index beyond either end. With 5 entries, Page Down from 3 asks for 11
    // and gets 4, Up from 0 asks for -1 and gets 0, and End simply passes INT32_MAX.
    index = std::clamp(index, 0, count - 1);
    // Has to be worked out before LB_SETCURSEL, after which the two would be equal.
    bool changed = index != selected(state);
    toList(state, LB_SETCURSEL, WPARAM(index), 0);
    // A mouse pick sets always_notify and is reported even on the current entry; a key that cannot
    // move the selection any further stays silent.
    if (changed || always_notify) {
        controlCommand(hwnd, CBN_SELCHANGE);
        if (!IsWindow(hwnd)) return;
    }
    showSelection(hwnd, state);
}

// Finds the next entry whose first byte matches, ignoring case, or returns -1. The search starts
// after the selection, wraps round and tries the selected entry last, so repeating a letter steps
// through its entries. With 4 entries and 2 selected the order is 3, 0, 1, 2; with none selected
// it is 0 to 3. An empty list never enters the loop, so there is no division by zero.
int typeAhead(ComboState *state, WPARAM character)
{
    int count = int(toList(state, LB_GETCOUNT, 0, 0));
    int base = std::max(selected(state), -1);
    int wanted = tolower(int(character));
    for (int n = 1; n <= count; n++) {
        int index = (base + n) % count;
        std::string text = entryText(state, index);
        if (!text.empty() && tolower(static_cast<unsigned char>(text[0])) == wanted) return index;
    }
    return -1;
}

// Keys of the combo box (its own, or forwarded by the edit part); true when
// the key was taken.
bool comboKey(HWND hwnd, ComboState *state, UINT message, WPARAM key)
{
    bool alt = message == WM_SYSKEYDOWN;
    if (key == kVkF4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        // Closing with these keys counts as accepting, since the arrow keys have already moved the
        // selection through choose().
        if (state->dropped)
            closeList(hwnd, state, true);
        else
            openList(hwnd, state);
        return true;
    }
    if (alt) return false;
    int current = selected(state);
    int page = 8;
    switch (key) {
    // Without a selection, Up and Down both go to the first entry.
    case VK_UP: choose(hwnd, state, current < 0 ? 0 : current - 1, false); return true;
    case VK_DOWN: choose(hwnd, state, current < 0 ? 0 : current + 1, false); return true;
    case VK_PRIOR: choose(hwnd, state, std::max(current, 0) - page, false); return true;
    case VK_NEXT: choose(hwnd, state, std::max(current, 0) + page, false); return true;
    case VK_HOME:
    case VK_END:
        if (state->edit && !state->dropped) return false; // the edit part's caret keys
        choose(hwnd, state, key == VK_HOME ? 0 : INT32_MAX, false);
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        // With the list closed these keys are not the combo box's, and the caller goes on with its
        // own handling.
        if (!state->dropped) return false;
        closeList(hwnd, state, key == VK_RETURN);
        return true;
    default: return false;
    }
}

// Return and Escape belong to an open list, not to the dialog's buttons.
bool wantsDialogKey(const ComboState *state, WPARAM key)
{
    // wparam of WM_GETDLGCODE carries the virtual key in question, so the answer can differ from
    // key to key: Tab still moves through the dialog while the list is open.
    return state->dropped && (key == VK_RETURN || key == VK_ESCAPE);
}

// The edit part's procedure, wrapped so that the combo box's keys reach it.
LRESULT editHook(HWND edit, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Fetched first, because WM_NCDESTROY removes the property further down and the old procedure
    // must still get that message.
    WNDPROC old = reinterpret_cast<WNDPROC>(reinterpret_cast<uintptr_t>(GetPropA(edit, kOldProcProperty)));
    HWND combo = GetParent(edit);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
        ComboState *state = combo ? controlState<ComboState>(combo) : nullptr;
        // A key the combo box takes ends here; the others go on to the edit part, such as Left, or
        // Home while the list is closed.
        if (state && comboKey(combo, state, message, wparam)) return 0;
    }
    if (message == WM_CHAR && (wparam == '\r' || wparam == 0x1B))
        return 0; // the keys of the combo box: nothing to type
    if (message == WM_GETDLGCODE) {
        ComboState *state = combo ? controlState<ComboState>(combo) : nullptr;
        // The edit part answers first and its flags are kept; an open list only adds
        // DLGC_WANTALLKEYS to them.
        LRESULT code = old ? CallWindowProcA(old, edit, message, wparam, lparam) : 0;
        return code | (state && wantsDialogKey(state, wparam) ? DLGC_WANTALLKEYS : 0);
    }
    if (message == WM_NCDESTROY) RemovePropA(edit, kOldProcProperty);
    return old ? CallWindowProcA(old, edit, message, wparam, lparam)
               : DefWindowProcA(edit, message, wparam, lparam);
}

HWND createEdit(HWND hwnd, RECT field)
{
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    // The id 1001 plays no part in recognising the edit part: editNotification() compares window
    // handles.
    HWND edit = CreateWindowExA(0, WC_EDITA, "", style, field.left, field.top, field.right - field.left,
                                field.bottom - field.top, hwnd, reinterpret_cast<HMENU>(intptr_t(1001)),
                                nullptr, nullptr);
    if (!edit) return nullptr;
    LONG_PTR old = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    // Stored before the procedure is replaced, since editHook() looks it up on each message and
    // falls back to DefWindowProcA without it.
    SetPropA(edit, kOldProcProperty, reinterpret_cast<HANDLE>(old));
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editHook));
    return edit;
}

// Measures on the screen DC, so no window is needed; 13 stands in for the text height if there is
// no DC. With a text height of 13 and no scaling, the field is 13 + 8 = 21 high.
int fieldHeightFor(HFONT font)
{
    HDC dc = GetDC(nullptr);
    int text = dc ? controlTextHeight(dc, font) : 13;
    if (dc) ReleaseDC(nullptr, dc);
    return text + controlScaled(2 + kFieldPadding);
}

RECT fieldRect(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int edge = controlScaled(2);
    // One rectangle serves the edit part, the drawn text and CB_GETCOMBOBOXINFO. A client of 120
    // by 21 with a button of 17 and an edge of 2 gives left 2, top 2, right 102, bottom 19. The
    // max keeps the width from going negative when the window is narrower than its button.
    return RECT{edge, edge, std::max(int(client.right) - buttonWidth() - 1, edge), client.bottom - edge};
}

LRESULT create(HWND hwnd, ComboState *state, const CREATESTRUCTA *cs)
{
    // Both heights must be set before SetWindowPos below. That call comes back through
    // keepFieldHeight(), which finds the height equal to field_height and so leaves drop_height at
    // the creation height.
    state->field_height = fieldHeightFor(nullptr);
    state->drop_height = cs ? cs->cy : 120;
    // The scroll bar styles are the open list's; the field has none.
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    SetWindowLongA(hwnd, GWL_STYLE, style & ~LONG(WS_VSCROLL | WS_HSCROLL));
    // Shrinks the window from the total height to the field's; SWP_FRAMECHANGED makes the removal
    // of the scroll bar styles take effect in the frame.
    SetWindowPos(hwnd, nullptr, 0, 0, cs ? cs->cx : 120, state->field_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    DWORD list_style = WS_POPUP | WS_VSCROLL;
    if (GetWindowLongA(hwnd, GWL_STYLE) & CBS_SORT) list_style |= LBS_SORT;
    // Owned by the combo box's top-level window: it goes with it.
    state->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_STATICEDGE,
                                  WC_COMBOLBOXA, "", list_style, 0, 0, 1, 1, hwnd, nullptr, nullptr, nullptr);
    // Returning -1 from WM_CREATE makes the creation of the combo box itself fail.
    if (!state->list) return -1;
    SetWindowLongPtrA(state->list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
    // Comes after the resize, so that fieldRect() measures the final client area.
    if (!isDropList(hwnd) && !(state->edit = createEdit(hwnd, fieldRect(hwnd)))) return -1;
    return 0;
}

void paintArrow(HDC dc, const RECT &button, COLORREF color)
{
    int cx = (button.left + button.right) / 2;
    int cy = (button.top + button.bottom) / 2 - controlScaled(1);
    int rows = controlScaled(4);
    for (int row = 0; row < rows; row++) {
        // Each row is 2 * half - 1 pixels wide, which is odd and therefore centred on cx. With 4
        // rows, half is 35/8 = 4, 28/8 = 3, 21/8 = 2 and 14/8 = 1.
        int half = ((rows - row) * 7 + 7) / 8; // 4 rows at 96 DPI: 7, 5, 3, 1 pixels wide
        controlFill(dc, RECT{cx - half + 1, cy + row, cx + half, cy + row + 1}, color);
    }
}

void paint(HWND hwnd, ComboState *state, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    bool enabled = IsWindowEnabled(hwnd) != 0;
    controlFill(dc, client, c.field);
    controlFrame(dc, client, state->focused || state->dropped ? c.accent : c.border);
    RECT button = {client.right - buttonWidth(), 1, client.right - 1, client.bottom - 1};
    controlFill(dc, button, state->dropped ? c.pressed : c.face);
    paintArrow(dc, button, enabled ? c.text : c.grey_text);
    // With an edit part the child window draws the text; only a drop-down list draws it here.
    if (!state->edit) {
        RECT field = fieldRect(hwnd);
        COLORREF color = enabled ? c.text : c.grey_text;
        // The field loses its highlight while the list is open, though the frame keeps the accent
        // colour.
        if (state->focused && !state->dropped) {
            controlFill(dc, field, c.accent);
            color = RGB(0xFF, 0xFF, 0xFF);
        }
        int index = selected(state);
        if (index >= 0) {
            field.left += 2;
            controlText(dc, state->font, field, entryText(state, index).c_str(), 0, color);
        }
    }
}

// The point in the list's client coordinates.
POINT toListPoint(HWND hwnd, ComboState *state, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    MapWindowPoints(hwnd, state->list, &point, 1);
    return point;
}

LRESULT forwardMouse(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    POINT point = toListPoint(hwnd, state, lparam);
    // The list must exist, so this is called only while it is open. The point may lie left of or
    // above the list: MAKELPARAM keeps the low 16 bits, and GET_X_LPARAM turns FFFB back into -5.
    return SendMessageA(state->list, message, wparam, MAKELPARAM(point.x, point.y));
}

bool overList(HWND hwnd, ComboState *state, LPARAM lparam)
{
    return forwardMouse(hwnd, state, COMBO_LIST_HIT, 0, lparam) != 0;
}

LRESULT mouse(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    RECT client;
    GetClientRect(hwnd, &client);
    bool inside = PtInRect(&client, point) != 0;
    bool on_button = inside && point.x >= client.right - buttonWidth();
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The capture brings clicks from anywhere. One that misses the list cancels, even on the
        // combo box's own button, and returns at once so that the same click does not open the
        // list again.
        if (state->dropped) {
            if (overList(hwnd, state, lparam))
                forwardMouse(hwnd, state, message, wparam, lparam);
            else
                closeList(hwnd, state, false);
            return 0;
        }
        if (!inside) return 0;
        SetFocus(hwnd);
        // Handlers that run during SetFocus may destroy the window. With an edit part only the
        // button opens the list; a drop-down list opens from anywhere in the field.
        if (IsWindow(hwnd) && (on_button || !state->edit)) {
            openList(hwnd, state);
            state->fresh_open = state->dropped;
        }
        return 0;
    case WM_MOUSEMOVE:
        if (state->dropped) forwardMouse(hwnd, state, message, wparam, lparam);
        return 0;
    case WM_LBUTTONUP:
        if (!state->dropped) return 0;
        if (state->fresh_open && inside) { // click to open: the list stays
            state->fresh_open = false;
            return 0;
        }
        state->fresh_open = false;
        // Reached on a later click, or when the button was pressed on the field, dragged away and
        // released, so an entry can be picked in a single drag. The list reports a pick with
        // COMBO_LIST_PICK.
        forwardMouse(hwnd, state, message, wparam, lparam);
        return 0;
    default: return 0;
    }
}

void focusChange(HWND hwnd, ComboState *state, bool focused)
{
    // Focus news can come from the window's own messages and from the edit part's notifications;
    // only a real change goes further.
    if (state->focused == focused) return;
    state->focused = focused;
    // Closing first puts CBN_SELENDCANCEL and CBN_CLOSEUP ahead of CBN_KILLFOCUS.
    if (!focused) closeList(hwnd, state, false);
    if (!IsWindow(hwnd)) return;
    InvalidateRect(hwnd, nullptr, TRUE);
    controlCommand(hwnd, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// Focus moving between the combo box and its own edit part is no change.
bool isOwnPart(HWND hwnd, ComboState *state, HWND other)
{
    // The NULL test matters for a drop-down list: its edit is NULL too, and focus going to no
    // window of this thread would otherwise count as staying inside.
    return other && (other == hwnd || other == state->edit);
}

LRESULT editNotification(HWND hwnd, ComboState *state, WPARAM wparam, LPARAM lparam)
{
    if (reinterpret_cast<HWND>(lparam) != state->edit) return 0;
    switch (HIWORD(wparam)) {
    case EN_CHANGE:
        if (!state->showing_pick) controlCommand(hwnd, CBN_EDITCHANGE);
        break;
    case EN_UPDATE:
        if (!state->showing_pick) controlCommand(hwnd, CBN_EDITUPDATE);
        break;
    case EN_SETFOCUS: focusChange(hwnd, state, true); break;
    case EN_KILLFOCUS:
        // EN_KILLFOCUS does not say who gets the focus, so GetFocus is asked instead.
        if (!isOwnPart(hwnd, state, GetFocus())) focusChange(hwnd, state, false);
        break;
    default: break;
    }
    return 0;
}

// The path for changes made by the program: unlike choose(), it sends no CBN_SELCHANGE. Index -1
// clears the selection, and showSelection() then empties the field.
LRESULT setCurrent(HWND hwnd, ComboState *state, WPARAM index)
{
    LRESULT result = toList(state, LB_SETCURSEL, index, 0);
    showSelection(hwnd, state);
    return result;
}

LRESULT getInfo(HWND hwnd, ComboState *state, COMBOBOXINFO *info)
{
    if (!info) return FALSE;
    RECT client;
    GetClientRect(hwnd, &client);
    info->rcItem = fieldRect(hwnd);
    info->rcButton = RECT{client.right - buttonWidth(), 0, client.right, client.bottom};
    info->stateButton = state->dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = hwnd;
    // A drop-down list has no edit part, so the combo box itself is given as the item window.
    info->hwndItem = state->edit ? state->edit : hwnd;
    info->hwndList = state->list;
    return TRUE;
}

LRESULT text(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    // With an edit part the text is whatever stands there, which need not match an entry.
    if (state->edit) return SendMessageA(state->edit, message, wparam, lparam);
    int index = selected(state);
    std::string entry = index >= 0 ? entryText(state, index) : std::string();
    switch (message) {
    case WM_GETTEXTLENGTH: return LRESULT(entry.size());
    case WM_GETTEXT: {
        char *out = reinterpret_cast<char *>(lparam);
        if (!out || wparam == 0) return 0;
        // wparam counts the terminator: a buffer of 4 receives "Mon" from "Monday", and the result
        // is 3.
        size_t count = std::min(entry.size(), size_t(wparam) - 1);
        memcpy(out, entry.data(), count);
        out[count] = '\0';
        return LRESULT(count);
    }
    default: { // WM_SETTEXT picks the entry of that text
        // A start of -1 searches the whole list from the top. Without a match the selection stays
        // as it was.
        LRESULT found = toList(state, LB_FINDSTRINGEXACT, WPARAM(-1), lparam);
        if (found < 0) return CB_ERR;
        setCurrent(hwnd, state, WPARAM(found));
        return TRUE;
    }
    }
}

// Messages that go to the list under their list box names.
LRESULT listMessage(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    // The plain cases pass their parameters through, as each CB_ message has an LB_ twin that
    // takes the same ones. CB_SETCURSEL, CB_SELECTSTRING and CB_RESETCONTENT do more, because the
    // field has to show the new selection.
    switch (message) {
    case CB_ADDSTRING: return toList(state, LB_ADDSTRING, wparam, lparam);
    case CB_INSERTSTRING: return toList(state, LB_INSERTSTRING, wparam, lparam);
    case CB_DELETESTRING: return toList(state, LB_DELETESTRING, wparam, lparam);
    case CB_GETCOUNT: return toList(state, LB_GETCOUNT, wparam, lparam);
    case CB_GETCURSEL: return toList(state, LB_GETCURSEL, wparam, lparam);
    case CB_GETLBTEXT: return toList(state, LB_GETTEXT, wparam, lparam);
    case CB_GETLBTEXTLEN: return toList(state, LB_GETTEXTLEN, wparam, lparam);
    case CB_FINDSTRING: return toList(state, LB_FINDSTRING, wparam, lparam);
    case CB_FINDSTRINGEXACT: return toList(state, LB_FINDSTRINGEXACT, wparam, lparam);
    case CB_GETITEMDATA: return toList(state, LB_GETITEMDATA, wparam, lparam);
    case CB_SETITEMDATA: return toList(state, LB_SETITEMDATA, wparam, lparam);
    case CB_GETITEMHEIGHT: return toList(state, LB_GETITEMHEIGHT, wparam, lparam);
    case CB_GETTOPINDEX: return toList(state, LB_GETTOPINDEX, wparam, lparam);
    case CB_SETTOPINDEX: return toList(state, LB_SETTOPINDEX, wparam, lparam);
    case CB_SETCURSEL: return setCurrent(hwnd, state, wparam);
    case CB_SELECTSTRING: {
        LRESULT found = toList(state, LB_FINDSTRING, wparam, lparam);
        return found < 0 ? CB_ERR : setCurrent(hwnd, state, WPARAM(found));
    }
    case CB_RESETCONTENT:
        toList(state, LB_RESETCONTENT, 0, 0);
        showSelection(hwnd, state);
        return CB_OKAY;
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

LRESULT comboMessage(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case CB_SHOWDROPDOWN:
        if (wparam)
            openList(hwnd, state);
        else
            closeList(hwnd, state, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped ? TRUE : FALSE;
    case CB_GETCOMBOBOXINFO: return getInfo(hwnd, state, reinterpret_cast<COMBOBOXINFO *>(lparam));
    case CB_GETEDITSEL: return state->edit ? SendMessageA(state->edit, EM_GETSEL, wparam, lparam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!state->edit) return CB_ERR;
        // Both ends arrive packed into lparam. The casts to short turn FFFF back into -1, so that
        // (0, -1) still means everything; without them the end would be 65535.
        SendMessageA(state->edit, EM_SETSEL, WPARAM(short(LOWORD(lparam))), LPARAM(short(HIWORD(lparam))));
        return TRUE;
    case CB_LIMITTEXT: return state->edit ? SendMessageA(state->edit, EM_LIMITTEXT, wparam, 0) : CB_ERR;
    case CB_GETDROPPEDCONTROLRECT: {
        RECT *rect = reinterpret_cast<RECT *>(lparam);
        if (!rect) return CB_ERR;
        GetWindowRect(hwnd, rect);
        // Computed from the stored total, so it holds while the list is closed and does not shrink
        // when few entries make the shown list shorter.
        rect->bottom = rect->top + state->drop_height;
        return TRUE;
    }
    case COMBO_LIST_PICK:
        choose(hwnd, state, int(wparam), true);
        // choose() may have sent CBN_SELCHANGE, in whose handler the parent can destroy the combo
        // box; the state must not be used after that.
        if (IsWindow(hwnd)) closeList(hwnd, state, true);
        return 0;
    default: return listMessage(hwnd, state, message, wparam, lparam);
    }
}

// The parts take the font too, and the field's height follows it.
void fontChanged(HWND hwnd, ComboState *state, BOOL redraw)
{
    WPARAM font = reinterpret_cast<WPARAM>(state->font);
    if (state->list) SendMessageA(state->list, WM_SETFONT, font, FALSE);
    if (state->edit) SendMessageA(state->edit, WM_SETFONT, font, redraw);
    // Must be updated before SetWindowPos. If the field grows from 21 to 26 while field_height
    // still says 21, keepFieldHeight() would take 26 for a new total and the list would lose its
    // room.
    state->field_height = fieldHeightFor(state->font);
    RECT rect;
    GetWindowRect(hwnd, &rect);
    SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, state->field_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void enableChanged(HWND hwnd, ComboState *state, bool enabled)
{
    if (state->edit) EnableWindow(state->edit, enabled);
    // A disabled combo box must not go on holding the capture with its list open.
    if (!enabled) closeList(hwnd, state, false);
}

// A height given to the combo box is that of the field and the open list
// together; the window itself keeps the field's height.
void keepFieldHeight(ComboState *state, WINDOWPOS *pos)
{
    // field_height is 0 until create() has set it, so sizes given before then pass unchanged.
    if (!pos || (pos->flags & SWP_NOSIZE) || state->field_height <= 0) return;
    // A height equal to the field's is no new total. With a field of 21, a request for 200 stores
    // 200 and leaves the window at 21; a later request for 21 keeps the 200.
    if (pos->cy != state->field_height) state->drop_height = pos->cy;
    pos->cy = state->field_height;
}

void layoutEdit(HWND hwnd, ComboState *state)
{
    // WM_SIZE also arrives from the SetWindowPos in create(), before the edit part exists.
    if (!state->edit) return;
    RECT field = fieldRect(hwnd);
    MoveWindow(state->edit, field.left, field.top, field.right - field.left, field.bottom - field.top, TRUE);
}

LRESULT keyDown(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (comboKey(hwnd, state, message, wparam)) return 0;
    // Alt combinations that were not taken still need the default procedure for menu handling.
    return message == WM_SYSKEYDOWN ? DefWindowProcA(hwnd, message, wparam, lparam) : 0;
}

LRESULT comboBoxMessage(HWND hwnd, ComboState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: return create(hwnd, state, reinterpret_cast<const CREATESTRUCTA *>(lparam));
    case WM_DESTROY:
        // The list is a popup, not a child, so it would otherwise live on until its top-level
        // owner goes. The edit part is a child and is destroyed by the system.
        if (state->list && IsWindow(state->list)) DestroyWindow(state->list);
        state->list = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: keepFieldHeight(state, reinterpret_cast<WINDOWPOS *>(lparam)); return 0;
    case WM_SIZE: layoutEdit(hwnd, state); return 0;
    case WM_SETFOCUS:
        if (state->edit) {
            // No focusChange() here: the edit part answers with EN_SETFOCUS, and
            // editNotification() makes the change from that.
            SetFocus(state->edit);
            if (IsWindow(state->edit)) SendMessageA(state->edit, EM_SETSEL, 0, -1);
        } else {
            focusChange(hwnd, state, true);
        }
        return 0;
    case WM_KILLFOCUS:
        // wparam names the window that gets the focus; handing it to the edit part is no loss.
        if (!isOwnPart(hwnd, state, reinterpret_cast<HWND>(wparam))) focusChange(hwnd, state, false);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return keyDown(hwnd, state, message, wparam, lparam);
    case WM_CHAR:
        // Only a drop-down list searches by letter. Space, control characters and Delete (0x7F)
        // are left out.
        if (!state->edit && wparam > ' ' && wparam != 0x7F) {
            int index = typeAhead(state, wparam);
            if (index >= 0) choose(hwnd, state, index, false);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return mouse(hwnd, state, message, wparam, lparam);
    case WM_CAPTURECHANGED:
        // Losing the capture to another window would leave an open list without mouse messages, so
        // it closes as cancelled.
        if (state->dropped && reinterpret_cast<HWND>(lparam) != hwnd) closeList(hwnd, state, false);
        return 0;
    case WM_MOUSEWHEEL:
        if (state->dropped) return SendMessageA(state->list, message, wparam, lparam);
        // One entry per message, whatever the distance; the cast to short keeps the sign of a
        // downward turn. Without a selection, down gives -1 + 1 = 0, and up gives -2, which
        // choose() raises to 0.
        choose(hwnd, state, selected(state) + (short(HIWORD(wparam)) > 0 ? -1 : 1), false);
        return 0;
    case WM_COMMAND: return editNotification(hwnd, state, wparam, lparam);
    case WM_GETDLGCODE: // an open list takes Return and Escape
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (wantsDialogKey(state, wparam) ? DLGC_WANTALLKEYS : 0);
    default: return comboMessage(hwnd, state, message, wparam, lparam);
    }
}

const ControlClass<ComboState> kComboBox = {
    .paint = paint,
    .message = comboBoxMessage,
    .font_changed = fontChanged,
    .enable_changed = enableChanged,
    .text = text,
};

} // namespace

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO *info)
{
    if (!info || !IsWindow(combo)) return FALSE;
    return BOOL(SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}

ATOM controlRegisterComboBox(void)
{
    // The edit part of a drop-down box is the layer's EDIT control, which
    // InitCommonControls registers with the others.
    if (!controlRegisterComboList()) return 0;
    // CS_DBLCLKS turns a quick second press into WM_LBUTTONDBLCLK, which mouse() handles like a
    // first one. The list class is registered before this one because create() needs it for each
    // combo box.
    return controlRegisterClass(WC_COMBOBOXA, controlProc<kComboBox>, CS_DBLCLKS);
}
