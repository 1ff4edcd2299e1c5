// The list box's input: keys (arrows, Page Up/Down, Home/End, Space, Shift
// and Ctrl extension, type-ahead by first letter), the mouse on the
// entries (click, Shift/Ctrl click, drag, double click), the wheel and the
// vertical scroll bar in the non-client area. In a combo box's drop-down
// list the combo box holds the capture and forwards the mouse; the list
// then only follows the pointer and reports the entry it was released on.
#include <algorithm>
#include <cctype>

#include "native/controls/listbox_internal.h"
#include "native/controls/window_scrollbar.h"

namespace {

// Rows scrolled for each 120 units of wheel delta, which is one notch of a standard wheel.
const int kWheelLines = 3;
// Smallest thumb length before controlScaled adjusts it; barLayout also caps it at the track
// length.
const int kMinThumb = 8;

// The high bit of GetKeyState means down, as of the input message being handled rather than this
// very instant.
bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool hasBar(HWND hwnd) { return (GetWindowLongA(hwnd, GWL_STYLE) & WS_VSCROLL) != 0; }

// Geometry of the vertical bar, worked out afresh for each press and drag from the window size and
// the list state, so nothing here needs to be kept up to date.
struct BarLayout {
    RECT bar;     // client coordinates (right of the client area)
    int arrow;    // height of each arrow button
    int thumb_at; // thumb top, client y
    int thumb_len;
    int track; // room between the arrows
};

// Mirrors the values that listUpdateScrollBar gives the window bar. With a client height of 200, a
// bar width of 17, 50 entries and 10 rows, the arrows take 17 each and the track is 166. The thumb
// is 166 * 10 / 50 = 33 long if the scaled minimum is no larger, and top 20 puts it at 17 + 133 *
// 20 / 40 = 83.
BarLayout barLayout(HWND hwnd, const ListBoxState *state)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int width = GetSystemMetrics(SM_CXVSCROLL);
    BarLayout l = {};
    l.bar = RECT{client.right, 0, client.right + width, client.bottom};
    // Half the height at most, so the two arrows cannot overlap in a very low list; at a height of
    // 20 they take 10 each and the track is 0.
    l.arrow = std::min(width, int(client.bottom) / 2);
    l.track = std::max(int(client.bottom) - 2 * l.arrow, 0);
    int count = listCount(state);
    int rows = listVisibleRows(hwnd, state);
    int range = count - rows;
    // The minimum is itself limited to the track, so the thumb never outgrows it. A list that fits
    // entirely gets a thumb filling the track.
    l.thumb_len = count > rows ? std::max(l.track * rows / count, std::min(controlScaled(kMinThumb), l.track))
                               : l.track;
    int free = l.track - l.thumb_len;
    l.thumb_at = l.arrow + (range > 0 ? free * state->top / range : 0);
    return l;
}

// The inverse of barLayout's thumb_at. Adding free / 2 rounds to the nearest entry: with free 133,
// range 40 and the thumb at 83, the offset is 66 and (2640 + 66) / 133 gives 20 again, where plain
// division would give 19.
int topForThumb(HWND hwnd, const ListBoxState *state, const BarLayout &l, int thumb_at)
{
    int free = l.track - l.thumb_len;
    int range = listCount(state) - listVisibleRows(hwnd, state);
    if (free <= 0 || range <= 0) return 0;
    // The pointer may be dragged far past either arrow; the thumb then counts as resting at that
    // end of the track.
    int offset = std::clamp(thumb_at - l.arrow, 0, free);
    return (offset * range + free / 2) / free;
}

// The bar starts at client.right, so that column already belongs to it and not to the entries.
bool onBar(HWND hwnd, POINT point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return hasBar(hwnd) && point.x >= client.right && point.y >= 0 && point.y < client.bottom;
}

// The arrows are tested first, then the track on either side of the thumb; what remains is the
// thumb. The new top may be out of range here, since listSetTop clamps it.
void barPress(HWND hwnd, ListBoxState *state, POINT point)
{
    BarLayout l = barLayout(hwnd, state);
    int rows = listVisibleRows(hwnd, state);
    if (point.y < l.arrow)
        listSetTop(hwnd, state, state->top - 1);
    else if (point.y >= l.bar.bottom - l.arrow)
        listSetTop(hwnd, state, state->top + 1);
    else if (point.y < l.thumb_at)
        listSetTop(hwnd, state, state->top - rows);
    else if (point.y >= l.thumb_at + l.thumb_len)
        listSetTop(hwnd, state, state->top + rows);
    else {
        // Keeps the grip point within the thumb, so the thumb does not jump under the pointer.
        // With its top at 83, a press at y 90 stores 7, and moving to y 100 then asks for a thumb
        // top of 93.
        state->bar_drag = true;
        state->bar_offset = point.y - l.thumb_at;
    }
}

// Only the arrow, track and thumb lengths of the fresh layout matter here; the thumb's start comes
// from the pointer.
void barDrag(HWND hwnd, ListBoxState *state, POINT point)
{
    BarLayout l = barLayout(hwnd, state);
    listSetTop(hwnd, state, topForThumb(hwnd, state, l, point.y - state->bar_offset));
}

// Moves the caret to index as a key does; Shift and Ctrl extend or keep the
// selection in an extended list.
void moveCaret(HWND hwnd, ListBoxState *state, int index, bool shift, bool ctrl)
{
    int count = listCount(state);
    if (count == 0) return;
    // Callers pass base - 1 or base + page unchecked and rely on this clamp to stop at the first
    // or last entry.
    index = std::clamp(index, 0, count - 1);
    bool changed = false;
    switch (listMode(hwnd)) {
    case ListMode::kSingle:
        // Selecting the entry that is already current reports no change, so an arrow key at the
        // end of a single list sends no notification.
        changed = listSelectOnly(state, index);
        state->anchor = index;
        break;
    case ListMode::kExtended:
        // A Shift extension leaves the anchor alone, so repeated Shift moves grow or shrink one
        // range from the same start. Ctrl with Shift keeps the other selected entries, and Ctrl
        // alone moves just the caret.
        if (shift)
            listSelectRange(state, state->anchor, index, ctrl);
        else if (!ctrl) {
            listSelectOnly(state, index);
            state->anchor = index;
        }
        changed = true; // as for every arrow in a multiple-selection list
        break;
    case ListMode::kMultiple: changed = true; break;
    }
    state->caret = index;
    listEnsureVisible(hwnd, state, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sent last, because the parent may change or even destroy the list while handling it; the
    // state is not touched afterwards.
    if (changed && listNotifies(hwnd)) listNotify(hwnd, LBN_SELCHANGE);
}

// The entry a navigation key moves from: the selection of a single list
// (none: the key lands on the first entry), else the caret.
int keyBase(HWND hwnd, const ListBoxState *state)
{
    if (listMode(hwnd) == ListMode::kSingle) return state->current;
    return state->caret;
}

// Space in an extended list selects the caret's entry alone unless Ctrl is held; otherwise it
// flips that entry. The anchor follows, so a later Shift extension starts here. A single list
// ignores it.
void toggleCaret(HWND hwnd, ListBoxState *state, bool ctrl)
{
    if (listMode(hwnd) == ListMode::kSingle || listCount(state) == 0) return;
    if (listMode(hwnd) == ListMode::kExtended && !ctrl)
        listSelectOnly(state, state->caret);
    else
        listToggle(state, state->caret);
    state->anchor = state->caret;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (listNotifies(hwnd)) listNotify(hwnd, LBN_SELCHANGE);
}

// Applies a press to the selection. Unlike moveCaret, Ctrl without Shift toggles the entry, and a
// multiple list toggles on every click. A Shift click keeps the anchor: with the anchor at 2,
// Shift clicks on 5 and then on 3 both measure from 2.
void clickItem(HWND hwnd, ListBoxState *state, int index, bool shift, bool ctrl)
{
    // Only the single mode can turn this off, by a click on the entry already selected.
    bool changed = true;
    switch (listMode(hwnd)) {
    case ListMode::kSingle:
        changed = listSelectOnly(state, index);
        state->anchor = index;
        break;
    case ListMode::kMultiple:
        listToggle(state, index);
        state->anchor = index;
        break;
    case ListMode::kExtended:
        if (shift)
            listSelectRange(state, state->anchor, index, ctrl);
        else if (ctrl) {
            listToggle(state, index);
            state->anchor = index;
        } else {
            listSelectOnly(state, index);
            state->anchor = index;
        }
        break;
    }
    state->caret = index;
    listEnsureVisible(hwnd, state, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (changed && listNotifies(hwnd)) listNotify(hwnd, LBN_SELCHANGE);
}

// The entry under a point while dragging: above or below the list it is
// the one just outside the visible rows, so the list scrolls.
int dragIndex(HWND hwnd, const ListBoxState *state, POINT point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int index;
    // With top 5 and 10 visible rows, a pointer above the list gives 4 and one below it gives 15;
    // listEnsureVisible in dragTo then scrolls by that row.
    if (point.y < 0)
        index = state->top - 1;
    else if (point.y >= client.bottom)
        index = state->top + listVisibleRows(hwnd, state);
    else
        index = state->top + point.y / std::max(state->item_height, 1);
    // Below the last entry of a partly filled list this yields the last entry. The inner max keeps
    // the upper bound from falling to -1 on an empty list, as std::clamp needs ordered bounds.
    return std::clamp(index, 0, std::max(listCount(state) - 1, 0));
}

void dragTo(HWND hwnd, ListBoxState *state, POINT point)
{
    // In a multiple list each press toggles one entry, so dragging has nothing to extend.
    if (listCount(state) == 0 || listMode(hwnd) == ListMode::kMultiple) return;
    int index = dragIndex(hwnd, state, point);
    // Movement within the same selected entry ends here, without a repaint or another
    // notification.
    if (index == state->caret && listIsSelected(state, index)) return;
    // The range is measured from the anchor each time, and extend_add was fixed at the press, so
    // letting go of Ctrl during the drag makes no difference.
    bool changed = listMode(hwnd) == ListMode::kSingle
                       ? listSelectOnly(state, index)
                       : listSelectRange(state, state->anchor, index, state->extend_add);
    state->caret = index;
    listEnsureVisible(hwnd, state, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    if (changed && listNotifies(hwnd)) listNotify(hwnd, LBN_SELCHANGE);
}

LRESULT mouseDown(HWND hwnd, ListBoxState *state, UINT message, WPARAM wparam, POINT point)
{
    if (onBar(hwnd, point)) {
        // A drop-down list leaves the capture with its combo box; taking it here would cut off the
        // forwarded mouse messages.
        if (!state->dropdown) SetCapture(hwnd);
        barPress(hwnd, state, point);
        return 0;
    }
    // A press on an entry of a drop-down list does nothing yet; mouseUp reports the choice on
    // release.
    if (state->dropdown) return 0;
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!IsWindow(hwnd)) // the parent destroyed it on LBN_SETFOCUS
            return 0;
    }
    // Looked up after the focus change, since the parent's handling of that may have altered the
    // entries.
    int index = listItemAt(hwnd, state, point);
    if (index < 0) return 0;
    // The drag state and the capture are in place before clickItem, whose notification can run the
    // parent's code.
    state->extend_add = (wparam & MK_CONTROL) != 0;
    state->tracking = true;
    SetCapture(hwnd);
    clickItem(hwnd, state, index, (wparam & MK_SHIFT) != 0, (wparam & MK_CONTROL) != 0);
    // The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so it
    // has been handled as a click first. The window is checked again because LBN_SELCHANGE may
    // have led to its destruction.
    if (message == WM_LBUTTONDBLCLK && IsWindow(hwnd) && listNotifies(hwnd)) listNotify(hwnd, LBN_DBLCLK);
    return 0;
}

void followPointer(HWND hwnd, ListBoxState *state, POINT point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int index = PtInRect(&client, point) ? listItemAt(hwnd, state, point) : -1;
    // Leaving the entries keeps the last one hot, and a repaint happens only when the pointer
    // reaches a different entry.
    if (index == state->hot || index < 0) return;
    state->hot = index;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void mouseUp(HWND hwnd, ListBoxState *state, POINT point)
{
    // Read before the flags are cleared: a thumb drag that ends over an entry must not count as
    // picking it.
    bool was_dragging = state->bar_drag;
    state->tracking = false;
    state->bar_drag = false;
    if (!state->dropdown) {
        // ReleaseCapture sends WM_CAPTURECHANGED at once; the flags are already clear by then.
        if (GetCapture() == hwnd) ReleaseCapture();
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    int index = PtInRect(&client, point) ? listItemAt(hwnd, state, point) : -1;
    // In drop-down mode the window's user data holds the combo box's handle; without one nothing
    // is reported.
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!was_dragging && index >= 0 && combo) SendMessageA(combo, COMBO_LIST_PICK, WPARAM(index), 0);
}

// The bar lies outside the client area, so the rectangle is widened by it. During a thumb drag any
// point counts as over the list, however far the pointer strays.
bool isOverList(HWND hwnd, const ListBoxState *state, POINT point)
{
    RECT client;
    GetClientRect(hwnd, &client);
    client.right = hasBar(hwnd) ? client.right + GetSystemMetrics(SM_CXVSCROLL) : client.right;
    return state->bar_drag || PtInRect(&client, point);
}

void paintFrame(HWND hwnd)
{
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT window;
    GetWindowRect(hwnd, &window);
    // A window DC has its origin at the window's own corner, so the screen rectangle is reduced to
    // its size.
    controlFrame(dc, RECT{0, 0, window.right - window.left, window.bottom - window.top},
                 controlColors().border);
    ReleaseDC(hwnd, dc);
}

} // namespace

LRESULT listKeyDown(HWND hwnd, ListBoxState *state, WPARAM key)
{
    int count = listCount(state);
    if (count == 0) return 0;
    // Shift means something to an extended list only; in the other modes it is dropped here.
    bool shift = held(VK_SHIFT) && listMode(hwnd) == ListMode::kExtended;
    bool ctrl = held(VK_CONTROL);
    int base = keyBase(hwnd, state);
    // One row less than is visible, so a page step leaves a row of context: 10 rows give 9. A list
    // one row high still moves by 1.
    int page = std::max(listVisibleRows(hwnd, state) - 1, 1);
    switch (key) {
    case VK_UP:
    // With nothing selected in a single list the base is -1, and either direction lands on the
    // first entry.
    case VK_LEFT: moveCaret(hwnd, state, base < 0 ? 0 : base - 1, shift, ctrl); return 0;
    case VK_DOWN:
    case VK_RIGHT: moveCaret(hwnd, state, base < 0 ? 0 : base + 1, shift, ctrl); return 0;
    // Paging treats a missing selection as entry 0, so a first Page Down with 10 visible rows goes
    // to entry 9.
    case VK_PRIOR: moveCaret(hwnd, state, std::max(base, 0) - page, shift, ctrl); return 0;
    case VK_NEXT: moveCaret(hwnd, state, std::max(base, 0) + page, shift, ctrl); return 0;
    case VK_HOME: moveCaret(hwnd, state, 0, shift, ctrl); return 0;
    case VK_END: moveCaret(hwnd, state, count - 1, shift, ctrl); return 0;
    case VK_SPACE: toggleCaret(hwnd, state, ctrl); return 0;
    default: return 0;
    }
}

LRESULT listChar(HWND hwnd, ListBoxState *state, WPARAM character)
{
    // Space is left to listKeyDown, which has already acted on it. The upper limit also keeps the
    // value within what tolower accepts.
    if (character <= ' ' || character == 0x7F || character > 0xFF || listCount(state) == 0) return 0;
    int wanted = tolower(int(character));
    int count = listCount(state);
    int base = std::max(keyBase(hwnd, state), state->caret);
    // Starts after the base and wraps, reaching the base itself last: with 5 entries and base 3
    // the order is 4, 0, 1, 2, 3. Typing one letter repeatedly thus cycles through its entries.
    for (int n = 1; n <= count; n++) {
        int index = (base + n) % count;
        const std::string &text = state->items[size_t(index)].text;
        // The cast is needed where char is signed, since a negative value other than EOF is not
        // valid for tolower.
        if (!text.empty() && tolower(static_cast<unsigned char>(text[0])) == wanted) {
            moveCaret(hwnd, state, index, false, false);
            return 0;
        }
    }
    return 0;
}

LRESULT listMouse(HWND hwnd, ListBoxState *state, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Signed extraction matters: with the mouse captured, points left of or above the client area
    // are negative.
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return mouseDown(hwnd, state, message, wparam, point);
    case WM_MOUSEMOVE:
        // A thumb drag comes first, so it also works in a drop-down list, where moves would
        // otherwise change the hot entry.
        if (state->bar_drag)
            barDrag(hwnd, state, point);
        else if (state->dropdown)
            followPointer(hwnd, state, point);
        else if (state->tracking)
            dragTo(hwnd, state, point);
        return 0;
    case WM_LBUTTONUP: mouseUp(hwnd, state, point); return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture ends a drag in a standalone list. A drop-down list never held it, so
        // its flags last until the button is released.
        if (!state->dropdown) state->tracking = state->bar_drag = false;
        return 0;
    case COMBO_LIST_HIT: return isOverList(hwnd, state, point) ? 1 : 0;
    default: return 0;
    }
}

LRESULT listScroll(HWND hwnd, ListBoxState *state, WPARAM wparam)
{
    int rows = listVisibleRows(hwnd, state);
    switch (LOWORD(wparam)) {
    case SB_LINEUP: listSetTop(hwnd, state, state->top - 1); return 0;
    case SB_LINEDOWN: listSetTop(hwnd, state, state->top + 1); return 0;
    case SB_PAGEUP: listSetTop(hwnd, state, state->top - rows); return 0;
    case SB_PAGEDOWN: listSetTop(hwnd, state, state->top + rows); return 0;
    case SB_TOP: listSetTop(hwnd, state, 0); return 0;
    // One past the last entry, which listSetTop reduces to the lowest possible top.
    case SB_BOTTOM: listSetTop(hwnd, state, listCount(state)); return 0;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // Starts zeroed, so a failed query scrolls to the first entry.
        SCROLLINFO info = {sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &info); // 32 bits, not the message's 16
        listSetTop(hwnd, state, info.nTrackPos);
        return 0;
    }
    default: return 0;
    }
}

LRESULT listWheel(HWND hwnd, ListBoxState *state, WPARAM wparam)
{
    // The high word is signed: positive when the wheel turns away from the user, which lowers top.
    int delta = short(HIWORD(wparam));
    // A delta of 120 moves up 3 rows and -120 moves down 3. Multiplying first lets a fraction of a
    // notch count, so 40 still moves 1 row.
    listSetTop(hwnd, state, state->top - delta * kWheelLines / 120);
    return 0;
}

// A partly visible row at the bottom counts as its entry. Only y is considered, so callers check x
// where it matters.
int listItemAt(HWND hwnd, const ListBoxState *state, POINT point)
{
    (void)hwnd;
    if (point.y < 0) return -1;
    int index = state->top + point.y / std::max(state->item_height, 1);
    return index < listCount(state) ? index : -1;
}

void listUpdateScrollBar(HWND hwnd, ListBoxState *state)
{
    if (!hasBar(hwnd) || listRedrawHeld(hwnd)) return;
    int rows = listVisibleRows(hwnd, state);
    // Positions count entries, so 50 entries with 10 rows give a maximum of 49 and a page of 10.
    // The highest position is then 49 - 9 = 40, the same range as in barLayout.
    SCROLLINFO info = {sizeof info,
                       SIF_RANGE | SIF_PAGE | SIF_POS,
                       0,
                       std::max(listCount(state) - 1, 0),
                       UINT(rows),
                       state->top,
                       0};
    // No redraw is requested because the next step paints the bar, along with the drop-down list's
    // frame.
    SetScrollInfo(hwnd, SB_VERT, &info, FALSE);
    if (IsWindowVisible(hwnd)) listPaintScrollBar(hwnd, state);
}

void listPaintScrollBar(HWND hwnd, ListBoxState *state)
{
    (void)state;
    if (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_STATICEDGE) // the drop-down list's frame
        paintFrame(hwnd);
    if (!hasBar(hwnd)) return;
    // The bar is outside the client area, which an ordinary client DC could not reach.
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    nativeScrollBarsPaint(hwnd, dc);
    ReleaseDC(hwnd, dc);
}
