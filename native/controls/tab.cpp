// The tab control class: one row of tabs over a framed pane.
#include <algorithm>
#include <string>
#include <vector>

#include "native/controls/control_internal.h"

namespace {

// Keeps a list of tabs, draws them in one row and moves the selection between them. Mouse and
// keyboard input goes through changeSelection, which talks to the parent, while the item messages
// edit the list and shift the stored indices to match. Tab positions are not cached: paint,
// hitTest and TCM_GETITEMRECT each get them from itemRects, which measures the texts again. The
// control only draws the pane; showing a page in it is up to the parent, which can use adjustRect
// to place one.
struct TabItem {
    std::string text;
    LPARAM param;
    int image;
    DWORD state;
};

// Both indices are -1 or a valid position in items. Each handler that moves one moves the other
// too, so selected and focus_item are equal again whenever a handler ends; keep this when adding a
// new one.
struct TabState {
    std::vector<TabItem> items;
    int selected = -1;
    int focus_item = -1;
    bool focused = false;
    HFONT font = nullptr;
};

const int kPadding = 6; // text to tab edge, each side
const int kRaise = 2;   // the selected tab stands this much higher and wider
const int kMinWidth = 40;

// The row includes the kRaise strip above the unselected tabs, into which the selected one grows.
int rowHeight(HWND hwnd, TabState *s)
{
    HDC dc = GetDC(hwnd);
    int height = controlTextHeight(dc, s->font) + controlScaled(4);
    ReleaseDC(hwnd, dc);
    return height + controlScaled(kRaise);
}

// Rectangles of every tab in client coordinates, unraised.
std::vector<RECT> itemRects(HWND hwnd, TabState *s)
{
    std::vector<RECT> rects;
    HDC dc = GetDC(hwnd);
    // Text is measured in the font used for drawing, or the widths would not fit it. The old font
    // goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, s->font ? s->font : controlDefaultFont());
    int height = rowHeight(hwnd, s);
    // Starting at kRaise leaves room for the first tab to widen to the left when selected, which
    // brings its edge to 0.
    int x = controlScaled(kRaise);
    for (const TabItem &item : s->items) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, item.text.c_str(), int(item.text.size()), &size);
        // With unscaled values a text 50 wide gives 50 + 12 = 62, and one 20 wide gives 32, which
        // is raised to 40.
        int width = std::max(int(size.cx) + 2 * controlScaled(kPadding), controlScaled(kMinWidth));
        rects.push_back(RECT{x, controlScaled(kRaise), x + width, height});
        x += width;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return rects;
}

bool inRange(const TabState *s, int index) { return index >= 0 && index < int(s->items.size()); }

void paint(HWND hwnd, TabState *s, HDC dc, const RECT &client)
{
    const ControlColors &c = controlColors();
    int row = rowHeight(hwnd, s);
    controlFill(dc, client, c.face);
    // The pane starts one pixel above the end of the row, so its top line runs along the foot of
    // the tabs and the selected tab can paint over it.
    controlFrame(dc, RECT{client.left, row - 1, client.right, client.bottom}, c.border);
    std::vector<RECT> rects = itemRects(hwnd, s);
    bool enabled = IsWindowEnabled(hwnd) != 0;
    for (int i = 0; i < int(rects.size()); i++) {
        RECT r = rects[size_t(i)];
        bool selected = i == s->selected;
        if (selected) r = RECT{r.left - controlScaled(kRaise), 0, r.right + controlScaled(kRaise), row};
        controlFill(dc, r, selected ? c.face : c.field);
        controlFrame(dc, RECT{r.left, r.top, r.right, r.bottom + 1}, c.border);
        if (selected) // the selected tab opens into the pane
            controlFill(dc, RECT{r.left + 1, row - 1, r.right - 1, row}, c.face);
        controlText(dc, s->font, RECT{r.left, r.top, r.right, row}, s->items[size_t(i)].text.c_str(), 1,
                    enabled ? c.text : c.grey_text);
        if (s->focused && i == s->focus_item) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            controlFrame(dc, focus, c.accent);
        }
    }
}

// Asks the parent, then selects and tells it; false when refused.
bool changeSelection(HWND hwnd, TabState *s, int index)
{
    if (!inRange(s, index) || index == s->selected) return false;
    NMHDR header = {};
    // A nonzero answer is a refusal, and nothing has changed by then.
    if (controlNotify(hwnd, TCN_SELCHANGING, &header)) return false;
    // The parent may destroy the control while it handles the notification, so the window is
    // checked before the state is touched again.
    if (!IsWindow(hwnd)) return false;
    s->selected = index;
    s->focus_item = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    header = NMHDR{};
    // Sent last, with the new index already stored: a parent that asks for TCM_GETCURSEL here gets
    // the new tab, and no state is used after the call.
    controlNotify(hwnd, TCN_SELCHANGE, &header);
    return true;
}

// Uses the same raised rectangle for the selected tab as paint. Where it overlaps a neighbour the
// lower index wins, as the first match is returned.
int hitTest(HWND hwnd, TabState *s, POINT point)
{
    std::vector<RECT> rects = itemRects(hwnd, s);
    for (int i = 0; i < int(rects.size()); i++) {
        RECT r = rects[size_t(i)];
        if (i == s->selected)
            r = RECT{r.left - controlScaled(kRaise), 0, r.right + controlScaled(kRaise), r.bottom};
        if (PtInRect(&r, point)) return i;
    }
    return -1;
}

LRESULT keyDown(HWND hwnd, TabState *s, WPARAM key, LPARAM lparam)
{
    struct KeyDownNote {
        // The header must come first, because the parent receives a pointer to it and casts that
        // to the whole note.
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
    } note = {{}, WORD(key), UINT(lparam)};
    // The parent hears of each key before it acts, even one the control ignores; it may change the
    // tabs or destroy the window, so both are looked at only afterwards.
    controlNotify(hwnd, TCN_KEYDOWN, &note.hdr);
    if (!IsWindow(hwnd) || s->items.empty()) return 0;
    int count = int(s->items.size());
    // With no selection, steps are counted from tab 0.
    int from = inRange(s, s->selected) ? s->selected : 0;
    int to = from;
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (key) {
    case VK_LEFT:
    case VK_UP: to = std::max(from - 1, 0); break;
    case VK_RIGHT:
    case VK_DOWN: to = std::min(from + 1, count - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_TAB:
        if (!control) return 0;
        // Adding count - 1 steps back without going negative. With 4 tabs, forwards from 3 gives 4
        // % 4 = 0, and backwards from 0 gives 3 % 4 = 3.
        to = (from + (shift ? count - 1 : 1)) % count;
        break;
    default: return 0;
    }
    // At either end the target equals the current tab, and changeSelection then returns without
    // notifying the parent.
    changeSelection(hwnd, s, to);
    return 0;
}

// An index past the end appends, a negative one fails with -1. Fields whose mask bit is missing
// get defaults: empty text, param 0, image -1. The parent is not notified if the selection moves.
LRESULT insertItem(HWND hwnd, TabState *s, int index, const TCITEMA *item)
{
    if (!item || index < 0) return -1;
    index = std::min(index, int(s->items.size()));
    TabItem entry = {(item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "",
                     (item->mask & TCIF_PARAM) ? item->lParam : 0,
                     (item->mask & TCIF_IMAGE) ? item->iImage : -1, 0};
    s->items.insert(s->items.begin() + index, entry);
    // The selection stays on the same tab; the first tab is selected.
    if (s->selected < 0)
        s->selected = 0;
    else if (index <= s->selected)
        s->selected++;
    // An index of -1 is not shifted, as index is at least 0 here; the next line then takes the
    // selection, which must already be updated.
    if (s->focus_item >= index) s->focus_item++;
    if (s->focus_item < 0) s->focus_item = s->selected;
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

LRESULT deleteItem(HWND hwnd, TabState *s, int index)
{
    if (!inRange(s, index)) return FALSE;
    s->items.erase(s->items.begin() + index);
    int count = int(s->items.size());
    // Deleting the selected tab leaves no selection, as the parent decides
    // which page to show next.
    if (s->selected == index)
        s->selected = -1;
    else if (s->selected > index)
        s->selected--;
    // The selection is corrected first because the focus may copy it. With 3 tabs and both indices
    // at 2, deleting tab 0 makes selected 1; focus_item is still 2, not below the new count of 2,
    // so it takes 1 as well.
    if (s->focus_item >= count || s->focus_item == index)
        s->focus_item = s->selected;
    else if (s->focus_item > index)
        s->focus_item--;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Fills only the fields asked for in the mask. Text is cut to cchTextMax - 1 characters plus the
// terminator, so "Options" with room for 5 becomes "Opti".
LRESULT getItem(const TabState *s, int index, TCITEMA *item)
{
    if (!item || !inRange(s, index)) return FALSE;
    const TabItem &entry = s->items[size_t(index)];
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        size_t length = std::min(entry.text.size(), size_t(item->cchTextMax - 1));
        memcpy(item->pszText, entry.text.data(), length);
        item->pszText[length] = '\0';
    }
    if (item->mask & TCIF_PARAM) item->lParam = entry.param;
    if (item->mask & TCIF_IMAGE) item->iImage = entry.image;
    if (item->mask & TCIF_STATE) item->dwState = entry.state & item->dwStateMask;
    return TRUE;
}

LRESULT setItem(HWND hwnd, TabState *s, int index, const TCITEMA *item)
{
    if (!item || !inRange(s, index)) return FALSE;
    TabItem &entry = s->items[size_t(index)];
    if (item->mask & TCIF_TEXT) entry.text = item->pszText ? item->pszText : "";
    if (item->mask & TCIF_PARAM) entry.param = item->lParam;
    if (item->mask & TCIF_IMAGE) entry.image = item->iImage;
    // Only bits in dwStateMask change: state 5 with mask 3 and new bits 2 keeps 4 and becomes 6.
    if (item->mask & TCIF_STATE)
        entry.state = (entry.state & ~item->dwStateMask) | (item->dwState & item->dwStateMask);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Turns the control's rectangle into the page area inside the pane, or back again when larger is
// set. With a row of 22, {0, 0, 200, 150} becomes {2, 23, 198, 148}, and the reverse call restores
// it exactly.
LRESULT adjustRect(HWND hwnd, TabState *s, BOOL larger, RECT *rect)
{
    if (!rect) return 0;
    int row = rowHeight(hwnd, s);
    int sign = larger ? -1 : 1;
    rect->left += sign * 2;
    rect->right -= sign * 2;
    rect->top += sign * (row + 1);
    rect->bottom -= sign * 2;
    return 0;
}

LRESULT mouseDown(HWND hwnd, TabState *s, LPARAM lparam)
{
    POINT point = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    int index = hitTest(hwnd, s, point);
    if (index < 0) return 0;
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & TCS_FOCUSNEVER)) SetFocus(hwnd);
    // SetFocus runs focus handlers before it returns, and these may destroy the window. If they
    // only removed tabs, changeSelection checks the index again.
    if (IsWindow(hwnd)) changeSelection(hwnd, s, index);
    return 0;
}

LRESULT tabMessage(HWND hwnd, TabState *s, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick clicks arrives as a double click; treating it as a
    // press keeps fast switching between tabs working.
    case WM_LBUTTONDBLCLK: return mouseDown(hwnd, s, lparam);
    case WM_KEYDOWN: return keyDown(hwnd, s, wparam, lparam);
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TCM_GETITEMCOUNT: return LRESULT(s->items.size());
    case TCM_INSERTITEMA: return insertItem(hwnd, s, int(wparam), reinterpret_cast<const TCITEMA *>(lparam));
    case TCM_DELETEITEM: return deleteItem(hwnd, s, int(wparam));
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->selected = s->focus_item = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMA: return getItem(s, int(wparam), reinterpret_cast<TCITEMA *>(lparam));
    case TCM_SETITEMA: return setItem(hwnd, s, int(wparam), reinterpret_cast<const TCITEMA *>(lparam));
    case TCM_GETCURSEL: return s->selected;
    // Returns the previous selection; -1 means either that there was none or that the index was
    // refused.
    case TCM_SETCURSEL: {
        int previous = s->selected;
        if (!inRange(s, int(wparam))) return -1;
        s->selected = s->focus_item = int(wparam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TCM_GETCURFOCUS: return s->focus_item;
    case TCM_SETCURFOCUS:
        // Unlike TCM_SETCURSEL this goes through changeSelection, so the parent is asked and may
        // refuse.
        if (inRange(s, int(wparam))) changeSelection(hwnd, s, int(wparam));
        return 0;
    case TCM_GETROWCOUNT: return s->items.empty() ? 0 : 1;
    // The rectangle is the unraised one, even for the selected tab.
    case TCM_GETITEMRECT: {
        RECT *rect = reinterpret_cast<RECT *>(lparam);
        std::vector<RECT> rects = itemRects(hwnd, s);
        if (!rect || !inRange(s, int(wparam))) return FALSE;
        *rect = rects[wparam];
        return TRUE;
    }
    case TCM_HITTEST: {
        TCHITTESTINFO *info = reinterpret_cast<TCHITTESTINFO *>(lparam);
        if (!info) return -1;
        int index = hitTest(hwnd, s, info->pt);
        info->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return index;
    }
    case TCM_ADJUSTRECT: return adjustRect(hwnd, s, BOOL(wparam), reinterpret_cast<RECT *>(lparam));
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

const ControlClass<TabState> kTab = {.paint = paint, .message = tabMessage};

} // namespace

ATOM controlRegisterTab()
{
    // The pane frame follows the client size, so a resize in either direction must repaint the
    // whole control.
    return controlRegisterClass(WC_TABCONTROLA, controlProc<kTab>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}
