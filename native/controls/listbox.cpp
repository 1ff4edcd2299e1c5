// The LISTBOX class: the entries, the messages that change and read them,
// and painting. The input side (keys, mouse, the scroll bar) is in
// listbox_input.cpp. Messages never notify the parent; only what the user
// does does (LBN_SELCHANGE, LBN_DBLCLK with LBS_NOTIFY), plus LBN_SETFOCUS
// and LBN_KILLFOCUS, which a list box always sends. WM_SETREDRAW FALSE
// (the LBS_NOREDRAW style) holds every repaint and scroll-bar update of
// the entries until WM_SETREDRAW TRUE draws the list once as it then is:
// a list filled line by line is not drawn for each line.
#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

#include "native/controls/listbox_internal.h"

namespace {

// Vertical padding goes through controlScaled before it is added to the row height; paintItem
// takes the same number off the text width unscaled, as a right margin.
const int kItemPadding = 2;

bool isSorted(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & LBS_SORT) != 0; }

// Invalidates the whole client area with erase. While redraw is held nothing is queued, so
// setRedraw has to call this again once it clears the style.
void repaint(HWND hwnd)
{
    if (!listRedrawHeld(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Row height is the text height of the font plus scaled padding. A null font is passed when the
// control is created, before fontChanged measures again with the real one.
int measureItemHeight(HWND hwnd, HFONT font)
{
    HDC dc = GetDC(hwnd);
    // Without a device context a height of 13 stands in. Together with the floor of 1 below, this
    // keeps the measured text height positive.
    int height = dc ? controlTextHeight(dc, font) : 13;
    if (dc) ReleaseDC(hwnd, dc);
    return std::max(height, 1) + controlScaled(kItemPadding);
}

// The cast to int turns an index of -1, sent as a huge unsigned WPARAM, back into -1, so it is
// refused like other negative values. An empty list has no valid index.
bool validIndex(const ListBoxState *state, WPARAM index)
{
    return int(index) >= 0 && int(index) < listCount(state);
}

// A null string pointer is read as empty text, so insertItem and findString can use the result
// without a null check.
const char *textOf(LPARAM lparam)
{
    const char *text = reinterpret_cast<const char *>(lparam);
    return text ? text : "";
}

// Index positions (selection, caret, anchor, top) after an insert at index.
void shiftAfterInsert(ListBoxState *state, int index)
{
    // A position at or behind the new entry moves down by one, so it keeps pointing at the same
    // entry: with current 2, an insert at 1 makes it 3 and an insert at 3 leaves it. A current of
    // -1 lies below any insert index and stays "no selection".
    for (int *at : {&state->current, &state->caret, &state->anchor})
        if (*at >= index) ++*at;
}

// Returns the index where the entry really went, which in a sorted list need not be the one passed
// in. LB_ADDSTRING passes -1, which the range check turns into an append.
LRESULT insertItem(HWND hwnd, ListBoxState *state, int index, const char *text)
{
    int count = listCount(state);
    if (index < 0 || index > count) index = count;
    if (isSorted(hwnd)) {
        // Entries equal to the new text, ignoring case, count as coming before it, so duplicates
        // keep their order of arrival. With "apple", "Pear", "plum", adding "pear" gives index 2.
        // The binary search relies on the entries already being in this order.
        auto before = [&](const ListItem &item) { return strcasecmp(item.text.c_str(), text) <= 0; };
        index = int(std::partition_point(state->items.begin(), state->items.end(), before) -
                    state->items.begin());
    }
    state->items.insert(state->items.begin() + index, ListItem{text, 0, false});
    // In a list that was empty, caret and anchor are already 0 and must stay there; shifting them
    // would leave them at 1, past the only entry.
    if (count > 0) shiftAfterInsert(state, index);
    listUpdateScrollBar(hwnd, state);
    repaint(hwnd);
    return index;
}

// Returns the number of entries left. The selected entry's removal clears current, while caret and
// anchor move to a neighbour, because they need a position even without a selection.
LRESULT deleteItem(HWND hwnd, ListBoxState *state, WPARAM wparam)
{
    if (!validIndex(state, wparam)) return LB_ERR;
    int index = int(wparam);
    state->items.erase(state->items.begin() + index);
    int last = listCount(state) - 1;
    if (state->current == index)
        state->current = -1;
    else if (state->current > index)
        state->current--;
    // A position behind the removed entry moves up with its entry; one on it stays and so lands on
    // the successor, unless the last entry went. With three entries and the caret at 2, deleting 2
    // gives last = 1 and caret 1. Deleting the only entry gives last = -1, and max keeps the caret
    // at 0.
    for (int *at : {&state->caret, &state->anchor})
        if (*at > index || *at > last) *at = std::max(*at - 1, 0);
    // Fewer entries can leave top beyond the highest allowed row, so it is clamped again.
    // listSetTop returns early when top does not change, hence the separate scroll-bar update for
    // the new count.
    listSetTop(hwnd, state, state->top);
    listUpdateScrollBar(hwnd, state);
    repaint(hwnd);
    return listCount(state);
}

void resetContent(HWND hwnd, ListBoxState *state)
{
    state->items.clear();
    state->current = -1;
    state->caret = state->anchor = state->top = 0;
    state->hot = -1;
    listUpdateScrollBar(hwnd, state);
    repaint(hwnd);
}

// Works in single-selection mode only. Besides the selection it moves caret and anchor and scrolls
// the entry into view. LB_SELECTSTRING ends here too, so it also fails in the other modes.
LRESULT setCurrent(HWND hwnd, ListBoxState *state, WPARAM wparam)
{
    if (listMode(hwnd) != ListMode::kSingle) return LB_ERR;
    int index = int(wparam);
    // An index of -1 clears the selection. LB_ERR is returned although the clearing worked, so
    // callers can't read it as a failure in this case.
    if (index == -1) {
        listSelectOnly(state, -1);
        repaint(hwnd);
        return LB_ERR;
    }
    if (!validIndex(state, wparam)) return LB_ERR;
    listSelectOnly(state, index);
    state->caret = state->anchor = index;
    // In a drop-down list paintItem highlights the hot row, not the selected one, so hot must
    // follow or the old row would stay highlighted.
    if (state->dropdown) state->hot = index;
    listEnsureVisible(hwnd, state, index);
    repaint(hwnd);
    return index;
}

// The counterpart of setCurrent for the multiple-selection modes: wparam says select or clear,
// lparam says which entry. An index of -1 applies to the whole list and leaves the caret where it
// is, while a single entry takes the caret along.
LRESULT setSelection(HWND hwnd, ListBoxState *state, WPARAM wparam, LPARAM lparam)
{
    if (listMode(hwnd) == ListMode::kSingle) return LB_ERR;
    int index = int(lparam);
    if (index == -1) {
        for (ListItem &item : state->items) item.selected = wparam != 0;
    } else if (validIndex(state, WPARAM(index))) {
        state->items[size_t(index)].selected = wparam != 0;
        state->caret = index;
    } else {
        return LB_ERR;
    }
    repaint(hwnd);
    return LB_OKAY;
}

// Writes the selected indexes in ascending order and stops once room of them are stored. The
// result is the number written, which is 0 for a null array and can be less than selectionCount
// reports.
LRESULT getSelectionItems(HWND hwnd, ListBoxState *state, WPARAM room, LPARAM lparam)
{
    if (listMode(hwnd) == ListMode::kSingle) return LB_ERR;
    int *out = reinterpret_cast<int *>(lparam);
    int found = 0;
    for (int i = 0; i < listCount(state) && out && found < int(room); i++)
        if (state->items[size_t(i)].selected) out[found++] = i;
    return found;
}

LRESULT selectionCount(HWND hwnd, ListBoxState *state)
{
    if (listMode(hwnd) == ListMode::kSingle) return LB_ERR;
    return std::count_if(state->items.begin(), state->items.end(),
                         [](const ListItem &item) { return item.selected; });
}

// Case-blind search starting after `start` (-1: from the top) and wrapping
// round; a prefix match unless exact.
LRESULT findString(const ListBoxState *state, WPARAM start, LPARAM lparam, bool exact)
{
    const char *text = textOf(lparam);
    size_t length = strlen(text);
    int count = listCount(state);
    // The search begins one past start, so repeating it with the last hit moves on to the next
    // match. The start entry itself is tried last: with 4 entries and start 2 the order is 3, 0,
    // 1, 2. An invalid start, such as -1, begins at 0.
    int first = validIndex(state, start) ? int(start) + 1 : 0;
    for (int n = 0; n < count; n++) {
        const std::string &entry = state->items[size_t((first + n) % count)].text;
        // The prefix test compares only the length of the search text, so an empty string matches
        // the first entry tried, while an exact search for it matches only an empty entry.
        bool match =
            exact ? strcasecmp(entry.c_str(), text) == 0 : strncasecmp(entry.c_str(), text, length) == 0;
        if (match) return (first + n) % count;
    }
    return LB_ERR;
}

LRESULT getText(const ListBoxState *state, WPARAM index, LPARAM lparam)
{
    if (!validIndex(state, index)) return LB_ERR;
    const std::string &text = state->items[index].text;
    // Copies the text with its terminating null, so the buffer needs one byte more than
    // LB_GETTEXTLEN reports. The returned length leaves the null out, and a null buffer just
    // yields the length.
    if (char *out = reinterpret_cast<char *>(lparam)) memcpy(out, text.c_str(), text.size() + 1);
    return LRESULT(text.size());
}

// Sets or clears both ends and the entries between them, in whichever order the ends come.
// Out-of-range ends are clamped rather than refused: in a list of 5, the range 3 to 99 covers 3
// and 4. The empty list is refused first because clamp needs an upper bound not below 0.
LRESULT selectRange(HWND hwnd, ListBoxState *state, bool select, int from, int to)
{
    if (listMode(hwnd) == ListMode::kSingle || listCount(state) == 0) return LB_ERR;
    from = std::clamp(from, 0, listCount(state) - 1);
    to = std::clamp(to, 0, listCount(state) - 1);
    for (int i = std::min(from, to); i <= std::max(from, to); i++) state->items[size_t(i)].selected = select;
    repaint(hwnd);
    return LB_OKAY;
}

LRESULT itemRect(HWND hwnd, const ListBoxState *state, WPARAM index, LPARAM lparam)
{
    RECT *rect = reinterpret_cast<RECT *>(lparam);
    // Index 0 is accepted in an empty list, giving the place where a first row would be.
    if (!rect || (!validIndex(state, index) && !(index == 0 && listCount(state) == 0))) return LB_ERR;
    RECT client;
    GetClientRect(hwnd, &client);
    // Measured from the top row, so entries scrolled off above get a negative y: with top 3 and
    // rows 16 high, entry 1 starts at -32.
    int y = (int(index) - state->top) * state->item_height;
    *rect = RECT{0, y, client.right, y + state->item_height};
    return 1;
}

int textWidth(HDC dc, const std::string &text)
{
    SIZE size = {};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size.cx;
}

// The text as it fits `width` pixels in the font: whole, or cut after a
// whole character and ended with an ellipsis, so that the user sees that
// there is more.
std::string fittedText(HDC dc, HFONT font, const std::string &text, int width)
{
    // The extents depend on the font selected into the device context, so the one used for drawing
    // is selected for measuring, and the old one is put back at the end.
    HGDIOBJ old = SelectObject(dc, font ? font : controlDefaultFont());
    std::string fitted = text;
    if (textWidth(dc, text) > width) {
        constexpr char kEllipsis[] = "\xe2\x80\xa6";
        std::vector<size_t> starts; // where each character begins
        // UTF-8 continuation bytes have the top bits 10. Recording only the other bytes as starts
        // means a cut there can't split a character.
        for (size_t i = 0; i < text.size(); i++)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
        auto cut = [&](size_t kept) { return text.substr(0, starts[kept]) + kEllipsis; };
        // The most characters (fewer than all) whose cut text still fits.
        size_t low = 0, high = starts.size() - 1;
        // Binary search for the largest count that fits. The midpoint is rounded up so that low =
        // mid makes progress: with low 2 and high 3, mid is 3, whereas rounding down would give 2
        // again and never end. If no count fits, low stays 0 and the ellipsis stands alone.
        while (low < high) {
            const size_t mid = (low + high + 1) / 2;
            if (textWidth(dc, cut(mid)) <= width)
                low = mid;
            else
                high = mid - 1;
        }
        fitted = cut(low);
    }
    SelectObject(dc, old);
    return fitted;
}

void paintItem(HDC dc, HWND hwnd, const ListBoxState *state, int index, const RECT &row)
{
    const ControlColors &c = controlColors();
    bool enabled = IsWindowEnabled(hwnd) != 0;
    // A drop-down list highlights the hot row; an ordinary list highlights the selected entries.
    bool highlighted = state->dropdown ? index == state->hot : listIsSelected(state, index);
    COLORREF text = enabled ? c.text : c.grey_text;
    if (highlighted) {
        // With focus, or in a drop-down, the row gets the accent colour and white text. An
        // unfocused list keeps its selection visible in the pressed colour with the normal text
        // colour.
        controlFill(dc, row, state->focused || state->dropdown ? c.accent : c.pressed);
        if (state->focused || state->dropdown) text = RGB(0xFF, 0xFF, 0xFF);
    }
    // Outside single-selection mode the caret can stand on an unselected entry, so it needs a
    // frame of its own to be seen.
    if (state->focused && index == state->caret && listMode(hwnd) != ListMode::kSingle)
        controlFrame(dc, row, c.text);
    RECT area = row;
    area.left += 3;
    const std::string shown =
        fittedText(dc, state->font, state->items[size_t(index)].text, area.right - area.left - kItemPadding);
    controlText(dc, state->font, area, shown.c_str(), 0, text);
}

void paint(HWND hwnd, ListBoxState *state, HDC dc, const RECT &client)
{
    if (listRedrawHeld(hwnd)) return; // drawn whole when redrawing resumes
    controlFill(dc, client, controlColors().field);
    // listVisibleRows counts whole rows only. A client height of 50 with rows of 15 gives 3, and
    // the extra one fills the remaining 5 pixels.
    int rows = listVisibleRows(hwnd, state) + 1; // a partly visible last row
    for (int i = state->top; i < listCount(state) && i < state->top + rows; i++) {
        int y = (i - state->top) * state->item_height;
        paintItem(dc, hwnd, state, i, RECT{0, y, client.right, y + state->item_height});
    }
    // With no entry to carry the caret frame, the place of the first row is framed to show that
    // the list has the focus.
    if (state->focused && listCount(state) == 0 && listMode(hwnd) != ListMode::kSingle)
        controlFrame(dc, RECT{0, 0, client.right, state->item_height}, controlColors().text);
}

void focusChange(HWND hwnd, ListBoxState *state, bool focused)
{
    state->focused = focused;
    repaint(hwnd);
    // A drop-down list repaints but doesn't tell its parent about focus changes.
    if (!state->dropdown) listNotify(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// Sets the values that mean "none" to -1 and works out from the window class name whether this is
// a drop-down list, since both classes share one window procedure.
void created(HWND hwnd, ListBoxState *state)
{
    state->current = -1;
    state->hot = -1;
    char name[16] = "";
    GetClassNameA(hwnd, name, int(sizeof name));
    state->dropdown = strcmp(name, WC_COMBOLBOXA) == 0;
    state->item_height = measureItemHeight(hwnd, nullptr);
}

void fontChanged(HWND hwnd, ListBoxState *state, BOOL)
{
    state->item_height = measureItemHeight(hwnd, state->font);
    listUpdateScrollBar(hwnd, state);
}

// Keeps the held state in the LBS_NOREDRAW style bit, which listRedrawHeld reads. The bit has to
// be cleared before the calls that follow, or repaint would still skip its work.
void setRedraw(HWND hwnd, ListBoxState *state, bool redraw)
{
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    SetWindowLongA(hwnd, GWL_STYLE, redraw ? style & ~LBS_NOREDRAW : style | LBS_NOREDRAW);
    if (!redraw) return;
    listSetTop(hwnd, state, state->top);
    listUpdateScrollBar(hwnd, state);
    repaint(hwnd);
}

LRESULT listMessage(HWND hwnd, ListBoxState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case LB_ADDSTRING: return insertItem(hwnd, state, -1, textOf(lparam));
    case LB_INSERTSTRING:
        // -1 asks for an append and an index equal to the count also lands at the end. Anything
        // else out of range is refused here, because insertItem would quietly append it.
        if (int(wparam) < -1 || int(wparam) > listCount(state)) return LB_ERR;
        return insertItem(hwnd, state, int(wparam), textOf(lparam));
    case LB_DELETESTRING: return deleteItem(hwnd, state, wparam);
    case LB_RESETCONTENT: resetContent(hwnd, state); return LB_OKAY;
    case LB_GETCOUNT: return listCount(state);
    case LB_GETCURSEL:
        // In single-selection mode the answer is the selected entry. In the other modes several
        // can be selected, so the caret is reported instead, whether or not it is selected.
        if (listMode(hwnd) == ListMode::kSingle) return state->current >= 0 ? state->current : LB_ERR;
        return listCount(state) ? state->caret : LB_ERR;
    case LB_SETCURSEL: return setCurrent(hwnd, state, wparam);
    case LB_GETSEL: return validIndex(state, wparam) ? (listIsSelected(state, int(wparam)) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: return setSelection(hwnd, state, wparam, lparam);
    case LB_GETSELCOUNT: return selectionCount(hwnd, state);
    case LB_GETSELITEMS: return getSelectionItems(hwnd, state, wparam, lparam);
    case LB_SELITEMRANGE: return selectRange(hwnd, state, wparam != 0, LOWORD(lparam), HIWORD(lparam));
    case LB_SELITEMRANGEEX:
        // The order of the ends carries the meaning: first 2 and last 5 selects entries 2 to 5,
        // first 5 and last 2 clears the same ones. Equal ends select that one entry.
        return int(lparam) >= int(wparam) ? selectRange(hwnd, state, true, int(wparam), int(lparam))
                                          : selectRange(hwnd, state, false, int(lparam), int(wparam));
    case LB_GETTEXT: return getText(state, wparam, lparam);
    case LB_GETTEXTLEN: return validIndex(state, wparam) ? LRESULT(state->items[wparam].text.size()) : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: return findString(state, wparam, lparam, message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        LRESULT found = findString(state, wparam, lparam, false);
        return found == LB_ERR ? LB_ERR : setCurrent(hwnd, state, WPARAM(found));
    }
    case LB_GETTOPINDEX: return state->top;
    case LB_SETTOPINDEX:
        if (!validIndex(state, wparam) && !(wparam == 0 && listCount(state) == 0)) return LB_ERR;
        listSetTop(hwnd, state, int(wparam));
        return LB_OKAY;
    case LB_GETITEMDATA: return validIndex(state, wparam) ? state->items[wparam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!validIndex(state, wparam)) return LB_ERR;
        state->items[wparam].data = lparam;
        return LB_OKAY;
    case LB_GETITEMRECT: return itemRect(hwnd, state, wparam, lparam);
    case LB_GETITEMHEIGHT: return state->item_height;
    case LB_SETITEMHEIGHT:
        if (LOWORD(lparam) == 0 || LOWORD(lparam) > 255) return LB_ERR;
        state->item_height = LOWORD(lparam);
        listUpdateScrollBar(hwnd, state);
        repaint(hwnd);
        return LB_OKAY;
    case LB_GETCARETINDEX: return state->caret;
    case LB_SETCARETINDEX:
        if (!validIndex(state, wparam)) return LB_ERR;
        state->caret = int(wparam);
        listEnsureVisible(hwnd, state, state->caret);
        repaint(hwnd);
        return LB_OKAY;
    case LB_GETANCHORINDEX: return state->anchor;
    case LB_SETANCHORINDEX:
        if (!validIndex(state, wparam)) return LB_ERR;
        state->anchor = int(wparam);
        return LB_OKAY;
    case LB_ITEMFROMPOINT: {
        // The coordinates are read as signed values, since a point left of or above the client
        // area is negative.
        POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        int index = listItemAt(hwnd, state, point);
        RECT client;
        GetClientRect(hwnd, &client);
        bool outside = index < 0 || !PtInRect(&client, point);
        // A point on no entry reports the last one, or 0 in an empty list, and the high word is
        // set to 1 to mark it as outside.
        index = index < 0 ? std::max(listCount(state) - 1, 0) : index;
        return MAKELONG(index, outside ? 1 : 0);
    }
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

// Window messages are handled here, and whatever is not listed goes on to listMessage, which
// passes unknown ones to DefWindowProcA.
LRESULT listBoxMessage(HWND hwnd, ListBoxState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE: listUpdateScrollBar(hwnd, state); return 0;
    case WM_NCPAINT:
        // The default frame is painted first, so that the scroll bar drawn next is not covered by
        // it.
        DefWindowProcA(hwnd, message, wparam, lparam);
        listPaintScrollBar(hwnd, state);
        return 0;
    case WM_SIZE:
        // A taller window shows more rows and lowers the highest allowed top, so the list may have
        // to scroll back to avoid blank rows at the end.
        listSetTop(hwnd, state, state->top);
        listUpdateScrollBar(hwnd, state);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: focusChange(hwnd, state, message == WM_SETFOCUS); return 0;
    case WM_KEYDOWN: return listKeyDown(hwnd, state, wparam);
    case WM_CHAR: return listChar(hwnd, state, wparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
    case COMBO_LIST_HIT: return listMouse(hwnd, state, message, wparam, lparam);
    case WM_MOUSEWHEEL: return listWheel(hwnd, state, wparam);
    case WM_VSCROLL: return listScroll(hwnd, state, wparam);
    // Tells a dialog to leave arrow keys and characters to the list instead of using them for
    // moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW: setRedraw(hwnd, state, wparam != 0); return 0;
    default: return listMessage(hwnd, state, message, wparam, lparam);
    }
}

const ControlClass<ListBoxState> kListBox = {
    .paint = paint,
    .message = listBoxMessage,
    .created = created,
    .font_changed = fontChanged,
    .redraw = repaint,
};

} // namespace

// The extended style wins when both multiple-selection styles are set.
ListMode listMode(HWND hwnd)
{
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    if (style & LBS_EXTENDEDSEL) return ListMode::kExtended;
    return (style & LBS_MULTIPLESEL) ? ListMode::kMultiple : ListMode::kSingle;
}

bool listRedrawHeld(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & LBS_NOREDRAW) != 0; }

bool listNotifies(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & LBS_NOTIFY) != 0; }

int listCount(const ListBoxState *state) { return int(state->items.size()); }

// Counts whole rows and reports at least 1, even in a window lower than one row, so that scrolling
// sums built on it still work.
int listVisibleRows(HWND hwnd, const ListBoxState *state)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(int(client.bottom) / std::max(state->item_height, 1), 1);
}

bool listIsSelected(const ListBoxState *state, int index)
{
    if (index < 0 || index >= listCount(state)) return false;
    return state->items[size_t(index)].selected;
}

// Keeps current and the per-entry flags in step by walking the whole list; an index of -1 matches
// no entry and so clears them. The result says whether anything really changed.
bool listSelectOnly(ListBoxState *state, int index)
{
    bool changed = state->current != index;
    state->current = index;
    for (int i = 0; i < listCount(state); i++) {
        bool wanted = i == index;
        changed = changed || state->items[size_t(i)].selected != wanted;
        state->items[size_t(i)].selected = wanted;
    }
    return changed;
}

// Takes the ends in either order. Entries outside the range are cleared unless keep_others is set.
// Unlike listSelectOnly it leaves current alone, and it doesn't repaint, so that is up to the
// caller.
bool listSelectRange(ListBoxState *state, int from, int to, bool keep_others)
{
    bool changed = false;
    int low = std::min(from, to), high = std::max(from, to);
    for (int i = 0; i < listCount(state); i++) {
        bool inside = i >= low && i <= high;
        bool wanted = inside || (keep_others && state->items[size_t(i)].selected);
        changed = changed || state->items[size_t(i)].selected != wanted;
        state->items[size_t(i)].selected = wanted;
    }
    return changed;
}

bool listToggle(ListBoxState *state, int index)
{
    if (index < 0 || index >= listCount(state)) return false;
    state->items[size_t(index)].selected = !state->items[size_t(index)].selected;
    return true;
}

// The highest top is the one that puts the last entry on the last whole row: 10 entries with 4
// visible rows allow 0 to 6. A list that fits entirely stays at 0. Nothing is updated or repainted
// when the clamped value equals the old top.
void listSetTop(HWND hwnd, ListBoxState *state, int top)
{
    int highest = std::max(listCount(state) - listVisibleRows(hwnd, state), 0);
    top = std::clamp(top, 0, highest);
    if (top == state->top) return;
    state->top = top;
    listUpdateScrollBar(hwnd, state);
    repaint(hwnd);
}

// Scrolls by the smallest amount: an entry above the view becomes the top row, one below it the
// last whole row. With 5 visible rows and top 0, index 9 gives top 5, showing 5 to 9.
void listEnsureVisible(HWND hwnd, ListBoxState *state, int index)
{
    int rows = listVisibleRows(hwnd, state);
    if (index < state->top)
        listSetTop(hwnd, state, index);
    else if (index >= state->top + rows)
        listSetTop(hwnd, state, index - rows + 1);
}

void listNotify(HWND hwnd, WORD code) { controlCommand(hwnd, code); }

ATOM controlRegisterListBox(void)
{
    return controlRegisterClass(WC_LISTBOXA, controlProc<kListBox>, CS_DBLCLKS);
}

// Uses the same procedure as the ordinary list box under another class name, which created checks.
// CS_SAVEBITS lets the system keep the screen under the popup and restore it when the list closes.
ATOM controlRegisterComboList(void)
{
    return controlRegisterClass(WC_COMBOLBOXA, controlProc<kListBox>, CS_DBLCLKS | CS_SAVEBITS);
}
