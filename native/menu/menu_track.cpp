// Menu tracking: a modal loop that takes all mouse and key input while a
// menu bar or popup menu is active, opens pull-downs and cascades as popup
// windows, and posts the chosen entry's WM_COMMAND to the owner.
#include <algorithm>
#include <cctype>

#include "native/input/input_internal.h"
#include "native/menu/menu_internal.h"
#include "native/message/message_internal.h"
#include "native/paint/paint.h"

namespace {

const char kPopupClass[] = "#32768";
const LRESULT kNoActivate = 3; // MA_NOACTIVATE
const UINT_PTR kScrollTimer = 0x4D53;
const UINT kScrollMs = 60; // one entry a tick while the pointer rests on a scroll arrow

struct Level {
    HMENU menu;
    HWND popup; // NULL for the menu bar
    NativeMenuLayout layout;
    int hot;
};

struct Tracker {
    bool active;
    HWND owner;
    bool bar_mode;
    UINT flags;
    std::vector<Level> levels;
    int done;
    UINT chosen;
    bool has_choice;
    // The press that opened the menu: the message of its release (0 once
    // released, or when no press opened it), where it was, and whether the
    // pointer went onto another entry of a pop-up since. Its release
    // chooses only then, so that a menu that opens under the pointer does
    // not run the entry the release lands on.
    UINT press_release;
    POINT press_point;
    bool moved_onto_item;
    // The scroll arrow the pointer rests on: its level and direction.
    size_t arrow_depth;
    int arrow_step;
};

Tracker g_track; // GUI thread; one menu is tracked at a time
bool g_class_registered;
UINT g_last_system_key; // the last WM_SYSKEYDOWN that reached a window

int screenWidth(void) { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight(void) { return GetSystemMetrics(SM_CYSCREEN); }

NativeMenuItem *itemAt(const Level &level, int index)
{
    NativeMenu *menu = nativeMenuFromHandle(level.menu);
    if (!menu || index < 0 || size_t(index) >= menu->items.size()) return nullptr;
    return &menu->items[size_t(index)];
}

bool selectable(const NativeMenuItem *item) { return item && !(item->type & MFT_SEPARATOR); }

bool greyed(const NativeMenuItem *item) { return item && (item->state & (MF_GRAYED | MF_DISABLED)); }

// The screen position of the layout's (0, 0): where its window is now. A
// window manager may place a popup elsewhere than asked and moves windows
// at any time, so no position is kept from when the menu opened.
POINT origin(const Level &level)
{
    RECT window = {};
    GetWindowRect(level.popup ? level.popup : g_track.owner, &window);
    return POINT{window.left, window.top};
}

void repaint(const Level &level)
{
    if (level.popup)
        InvalidateRect(level.popup, nullptr, TRUE);
    else
        DrawMenuBar(g_track.owner);
}

void sendMenuSelect(const Level &level, int index)
{
    NativeMenuItem *item = itemAt(level, index);
    if (!item) return;
    UINT flags = MF_HILITE | (item->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED));
    UINT id = item->id;
    if (item->submenu) {
        flags |= MF_POPUP;
        id = UINT(index);
    }
    SendMessageA(g_track.owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(level.menu));
}

// Scrolls a level so that the entry shows whole.
void reveal(Level &level, int index)
{
    if (!nativeMenuScrolls(level.layout) || index < 0 || size_t(index) >= level.layout.items.size()) return;
    if (index < level.layout.first) level.layout.first = index;
    while (!nativeMenuItemShown(level.layout, size_t(index)) &&
           level.layout.first < nativeMenuLastFirst(level.layout))
        level.layout.first++;
}

void setHot(size_t depth, int index)
{
    if (depth >= g_track.levels.size()) return;
    Level &level = g_track.levels[depth];
    if (level.hot == index) return;
    if (NativeMenuItem *old = itemAt(level, level.hot)) old->state &= ~MFS_HILITE;
    level.hot = index;
    reveal(level, index);
    if (NativeMenuItem *item = itemAt(level, index)) {
        item->state |= MFS_HILITE;
        sendMenuSelect(g_track.levels[depth], index);
    }
    if (depth < g_track.levels.size()) repaint(g_track.levels[depth]);
}

void stopArrow(void)
{
    if (g_track.arrow_step && g_track.arrow_depth < g_track.levels.size())
        KillTimer(g_track.levels[g_track.arrow_depth].popup, kScrollTimer);
    g_track.arrow_step = 0;
}

void closeAbove(size_t depth)
{
    if (g_track.arrow_depth > depth) stopArrow();
    while (g_track.levels.size() > depth + 1) {
        Level level = g_track.levels.back();
        g_track.levels.pop_back();
        if (NativeMenuItem *item = itemAt(level, level.hot)) item->state &= ~MFS_HILITE;
        if (level.popup) DestroyWindow(level.popup);
    }
}

// Moves a scrolling level's entries by steps (up when negative); its
// cascade closes, as the entry it belongs to moves.
void scroll(size_t depth, int steps)
{
    Level &level = g_track.levels[depth];
    if (!nativeMenuScrolls(level.layout)) return;
    int first = std::clamp(level.layout.first + steps, 0, nativeMenuLastFirst(level.layout));
    if (first == level.layout.first) return;
    closeAbove(depth);
    level.layout.first = first;
    repaint(level);
}

LRESULT popupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        for (const Level &level : g_track.levels)
            if (level.popup == hwnd && dc)
                if (NativeMenu *menu = nativeMenuFromHandle(level.menu))
                    nativeMenuDrawPopup(dc, menu, level.layout);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default: return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

bool registerPopupClass(void)
{
    if (g_class_registered) return true;
    WNDCLASSA wc = {};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    g_class_registered = RegisterClassA(&wc) != 0;
    return g_class_registered;
}

// Where a menu goes along one axis of the screen.
struct Span {
    int start, length;
};

// Beside the anchor [anchor_start, anchor_end), never over it: after it or
// before it, the preferred side first, whichever has room for all of the
// menu; when neither has, the side with more room, the menu cut to it.
Span besideAnchor(int anchor_start, int anchor_end, int length, int screen, bool after_first)
{
    anchor_start = std::clamp(anchor_start, 0, screen);
    anchor_end = std::clamp(anchor_end, anchor_start, screen);
    int after = screen - anchor_end, before = anchor_start;
    bool after_side = length <= after && (after_first || length > before);
    if (!after_side && length > before) after_side = after >= before;
    int shown = std::min(length, after_side ? after : before);
    return after_side ? Span{anchor_end, shown} : Span{anchor_start - shown, shown};
}

// From start as far as the screen allows, moved or cut to fit on it.
Span alongAnchor(int start, int length, int screen)
{
    int shown = std::min(length, screen);
    return Span{std::clamp(start, 0, screen - shown), shown};
}

enum class Opening { kFromBar, kCascade, kAtPoint };

// The window rectangle of a menu of this size opened from an anchor: a
// pull-down below its title on the bar or above it, a cascade to the right
// of its entry or to the left, a popup menu on the side of its point that
// the alignment asks for or on the other. A menu taller than the room it
// gets is cut to it and scrolls; one wider than the screen starts at its
// left edge.
RECT placePopup(SIZE size, const RECT &anchor, Opening opening, UINT align)
{
    int screen_width = screenWidth(), screen_height = screenHeight();
    Span across = {}, down = {};
    switch (opening) {
    case Opening::kFromBar:
        across = alongAnchor(anchor.left, size.cx, screen_width);
        down = besideAnchor(anchor.top, anchor.bottom, size.cy, screen_height, true);
        break;
    case Opening::kCascade:
        across = besideAnchor(anchor.left + 2, anchor.right - 2, size.cx, screen_width, true);
        down = alongAnchor(anchor.top - 1, size.cy, screen_height);
        break;
    case Opening::kAtPoint:
        across = (align & TPM_CENTERALIGN) ? alongAnchor(anchor.left - size.cx / 2, size.cx, screen_width)
                                           : besideAnchor(anchor.left, anchor.left, size.cx, screen_width,
                                                          !(align & TPM_RIGHTALIGN));
        down = (align & TPM_VCENTERALIGN)
                   ? alongAnchor(anchor.top - size.cy / 2, size.cy, screen_height)
                   : besideAnchor(anchor.top, anchor.top, size.cy, screen_height, !(align & TPM_BOTTOMALIGN));
        break;
    }
    if (across.length < size.cx) across = alongAnchor(across.start, size.cx, std::max(screen_width, size.cx));
    return RECT{across.start, down.start, across.start + size.cx, down.start + down.length};
}

// Opens menu as a popup window placed from its anchor (screen coordinates).
bool openLevel(HMENU menu, const RECT &anchor, Opening opening, UINT align)
{
    NativeMenu *record = nativeMenuFromHandle(menu);
    if (!record || record->items.empty() || !registerPopupClass()) return false;
    Level level{menu, nullptr, nativeMenuLayout(record, 0), -1};
    RECT r = placePopup(level.layout.size, anchor, opening, align);
    level.layout.view_height = r.bottom - r.top;
    int width = r.right - r.left, height = r.bottom - r.top;
    level.popup =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP,
                        r.left, r.top, width, height, g_track.owner, nullptr, nullptr, nullptr);
    if (!level.popup) return false;
    g_track.levels.push_back(level);
    SetWindowPos(level.popup, HWND_TOPMOST, r.left, r.top, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

int firstSelectable(const Level &level, int from, int step)
{
    NativeMenu *menu = nativeMenuFromHandle(level.menu);
    int count = menu ? int(menu->items.size()) : 0;
    for (int n = 0; n < count; n++) {
        int index = ((from + step * n) % count + count) % count;
        if (selectable(itemAt(level, index))) return index;
    }
    return -1;
}

// Opens the pull-down or cascade of the hot entry of level depth.
void openHot(size_t depth, bool select_first)
{
    closeAbove(depth);
    Level &level = g_track.levels[depth];
    NativeMenuItem *item = itemAt(level, level.hot);
    if (!item || !item->submenu || greyed(item) || !nativeMenuFromHandle(item->submenu)) return;
    HMENU submenu = item->submenu;
    int hot = level.hot;
    SendMessageA(g_track.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(submenu), MAKELPARAM(hot, 0));
    if (!IsWindow(g_track.owner) || depth >= g_track.levels.size()) return;
    const Level &parent = g_track.levels[depth];
    RECT r = nativeMenuItemShownRect(parent.layout, size_t(hot));
    POINT at = origin(parent);
    OffsetRect(&r, at.x, at.y);
    bool opened = openLevel(submenu, r, parent.popup ? Opening::kCascade : Opening::kFromBar, 0);
    if (opened && select_first)
        setHot(g_track.levels.size() - 1, firstSelectable(g_track.levels.back(), 0, 1));
}

void choose(const NativeMenuItem *item)
{
    g_track.chosen = item->id;
    g_track.has_choice = true;
    g_track.done = 1;
}

// The level and entry under a screen point (deepest first); false when
// the point is outside every level.
bool hitTest(POINT screen, size_t *depth, int *index)
{
    for (size_t d = g_track.levels.size(); d-- > 0;) {
        const Level &level = g_track.levels[d];
        POINT at = origin(level);
        RECT area = {at.x, at.y, at.x + level.layout.size.cx, at.y + level.layout.view_height};
        if (!PtInRect(&area, screen)) continue;
        *depth = d;
        *index = -1;
        for (size_t i = 0; i < level.layout.items.size(); i++) {
            if (!nativeMenuItemShown(level.layout, i)) continue;
            RECT r = nativeMenuItemShownRect(level.layout, i);
            OffsetRect(&r, at.x, at.y);
            if (PtInRect(&r, screen)) *index = int(i);
        }
        return true;
    }
    return false;
}

// The scroll arrow of a scrolling level under a screen point: -1 the upper
// one, 1 the lower one, 0 none.
int arrowAt(const Level &level, POINT screen)
{
    if (!level.popup || !nativeMenuScrolls(level.layout)) return 0;
    int y = screen.y - origin(level).y, arrow = nativeMenuScrollArrowHeight();
    if (y < 1 + arrow) return -1;
    if (y >= level.layout.view_height - 1 - arrow) return 1;
    return 0;
}

// The pointer rests on a scroll arrow (step -1 or 1) or on none (0): the
// level scrolls an entry each tick while it stays.
void restOnArrow(size_t depth, int step)
{
    if (step == g_track.arrow_step && (!step || depth == g_track.arrow_depth)) return;
    stopArrow();
    if (!step) return;
    g_track.arrow_depth = depth;
    g_track.arrow_step = step;
    SetTimer(g_track.levels[depth].popup, kScrollTimer, kScrollMs, nullptr);
}

// The press that opened the menu is still down and the pointer is on an
// entry of a pop-up: one the press was not on arms its release.
void notePointerOnItem(const Level &level, int index)
{
    if (!g_track.press_release || !level.popup) return;
    RECT r = nativeMenuItemShownRect(level.layout, size_t(index));
    POINT at = origin(level);
    OffsetRect(&r, at.x, at.y);
    if (!PtInRect(&r, g_track.press_point)) g_track.moved_onto_item = true;
}

void mouseMove(POINT screen)
{
    size_t depth;
    int index;
    bool over = hitTest(screen, &depth, &index);
    restOnArrow(over ? depth : 0, over ? arrowAt(g_track.levels[depth], screen) : 0);
    if (!over || index < 0) return;
    Level &level = g_track.levels[depth];
    if (!selectable(itemAt(level, index))) return;
    notePointerOnItem(level, index);
    bool bar = !level.popup;
    if (bar && g_track.levels.size() == 1) {
        setHot(depth, index); // keyboard mode on the bar: only the highlight follows
        return;
    }
    if (level.hot == index && g_track.levels.size() > depth + 1) return;
    closeAbove(depth);
    setHot(depth, index);
    openHot(depth, false);
}

// A press opens a menu: its release is awaited.
void notePress(UINT message, POINT screen)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: g_track.press_release = WM_LBUTTONUP; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: g_track.press_release = WM_RBUTTONUP; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: g_track.press_release = WM_MBUTTONUP; break;
    default: return;
    }
    g_track.press_point = screen;
    g_track.moved_onto_item = false;
}

void mouseButton(UINT message, POINT screen)
{
    size_t depth;
    int index;
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN;
    bool opening_release = !down && message == g_track.press_release;
    if (opening_release) g_track.press_release = 0;
    if (!hitTest(screen, &depth, &index)) {
        if (down) g_track.done = 1; // a press elsewhere dismisses the menu
        return;
    }
    Level &level = g_track.levels[depth];
    NativeMenuItem *item = itemAt(level, index);
    if (!level.popup) { // the bar: a press opens its pull-down, or closes it again
        if (!down || !selectable(item)) return;
        if (level.hot == index && g_track.levels.size() > 1) {
            g_track.done = 1;
            return;
        }
        setHot(depth, index);
        notePress(message, screen);
        openHot(depth, false);
        return;
    }
    if (down) {
        if (selectable(item)) {
            setHot(depth, index);
            openHot(depth, false);
        }
        return;
    }
    bool right_release = message == WM_RBUTTONUP;
    if (right_release && !(g_track.flags & TPM_RIGHTBUTTON) && !g_track.bar_mode) return;
    if (message == WM_MBUTTONUP) return;
    if (opening_release && !g_track.moved_onto_item) return;
    if (selectable(item) && !item->submenu && !greyed(item)) choose(item);
}

void help(const Level &level)
{
    NativeMenuItem *item = itemAt(level, level.hot);
    if (!selectable(item)) return;
    HELPINFO info = {sizeof(HELPINFO),
                     HELPINFO_MENUITEM,
                     item->submenu ? level.hot : int(item->id),
                     reinterpret_cast<HANDLE>(level.menu),
                     0,
                     nativeCursorScreenPos()};
    SendMessageA(g_track.owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

// Moves along the bar from the open pull-down (or the bar's highlight) and
// opens the next one when a pull-down was open.
void barStep(int step)
{
    if (!g_track.bar_mode) return;
    bool was_open = g_track.levels.size() > 1;
    closeAbove(0);
    Level &bar = g_track.levels[0];
    setHot(0, firstSelectable(bar, bar.hot + step, step));
    if (was_open) openHot(0, true);
}

bool mnemonicKey(int key)
{
    Level &level = g_track.levels.back();
    NativeMenu *menu = nativeMenuFromHandle(level.menu);
    if (!menu) return false;
    for (size_t i = 0; i < menu->items.size(); i++) {
        int mnemonic = 0;
        nativeMenuLabel(menu->items[i].text, &mnemonic, nullptr);
        if (!mnemonic || mnemonic != key || !selectable(&menu->items[i])) continue;
        size_t depth = g_track.levels.size() - 1;
        setHot(depth, int(i));
        NativeMenuItem *item = itemAt(g_track.levels[depth], int(i));
        if (item->submenu)
            openHot(depth, true);
        else if (!greyed(item))
            choose(item);
        return true;
    }
    return false;
}

void key(UINT vk)
{
    size_t depth = g_track.levels.size() - 1;
    Level &level = g_track.levels[depth];
    bool on_bar = !level.popup;
    NativeMenuItem *hot = itemAt(level, level.hot);
    switch (vk) {
    case VK_ESCAPE: // a cascade closes alone; a pull-down takes the menu bar with it
        if (depth <= 1)
            g_track.done = 1;
        else
            closeAbove(depth - 1);
        return;
    case VK_MENU:
    case VK_F10: g_track.done = 1; return;
    case VK_UP:
    case VK_DOWN:
        if (on_bar) {
            if (vk == VK_DOWN) openHot(0, true);
            return;
        }
        setHot(depth, firstSelectable(
                          level, level.hot < 0 && vk == VK_UP ? -1 : level.hot + (vk == VK_DOWN ? 1 : -1),
                          vk == VK_DOWN ? 1 : -1));
        return;
    case VK_LEFT:
        if (on_bar || (depth == 1 && g_track.bar_mode))
            barStep(-1);
        else if (depth > 0)
            closeAbove(depth - 1);
        return;
    case VK_RIGHT:
        if (!on_bar && hot && hot->submenu && !greyed(hot))
            openHot(depth, true);
        else
            barStep(1);
        return;
    case VK_RETURN:
    case VK_SPACE:
        if (!hot) return;
        if (hot->submenu)
            openHot(depth, true);
        else if (!greyed(hot))
            choose(hot);
        return;
    case VK_F1:
        if (!on_bar) help(level);
        return;
    default: break;
    }
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) mnemonicKey(tolower(int(vk)));
}

// The wheel scrolls the level under the pointer, an entry a notch.
void wheel(POINT screen, int delta)
{
    size_t depth;
    int index;
    if (!delta || !hitTest(screen, &depth, &index)) return;
    int notches = -delta / WHEEL_DELTA;
    scroll(depth, notches ? notches : (delta > 0 ? -1 : 1));
}

bool filter(MSG *msg, void *)
{
    if (!IsWindow(g_track.owner)) {
        g_track.done = 1;
        return false;
    }
    UINT m = msg->message;
    if (m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) {
        if (m == WM_MOUSEMOVE)
            mouseMove(msg->pt);
        else
            mouseButton(m, msg->pt);
        return true;
    }
    if (m == WM_MOUSEWHEEL) {
        wheel(msg->pt, GET_WHEEL_DELTA_WPARAM(msg->wParam));
        return true;
    }
    if (m == WM_MOUSEHWHEEL) return true;
    if (m == WM_TIMER && msg->wParam == kScrollTimer) {
        if (g_track.arrow_step && g_track.arrow_depth < g_track.levels.size() &&
            g_track.levels[g_track.arrow_depth].popup == msg->hwnd)
            scroll(g_track.arrow_depth, g_track.arrow_step);
        return true;
    }
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        key(UINT(msg->wParam));
        return true;
    }
    return m == WM_KEYUP || m == WM_SYSKEYUP || m == WM_CHAR || m == WM_SYSCHAR || m == WM_IME_CHAR;
}

// Runs the loop and ends the tracking; the chosen identifier, or 0.
UINT run(bool popup)
{
    nativeRunModalLoopFiltered(g_track.owner, &g_track.done, filter, nullptr);
    closeAbove(0);
    stopArrow();
    Level root = g_track.levels.empty() ? Level{} : g_track.levels[0];
    if (NativeMenuItem *item = itemAt(root, root.hot)) item->state &= ~MFS_HILITE;
    if (root.popup) DestroyWindow(root.popup);
    HWND owner = g_track.owner;
    UINT chosen = g_track.has_choice ? g_track.chosen : 0;
    bool has_choice = g_track.has_choice;
    UINT flags = g_track.flags;
    g_track = Tracker{};
    if (!IsWindow(owner)) return 0;
    if (!popup) DrawMenuBar(owner);
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(owner, WM_EXITMENULOOP, popup ? 1 : 0, 0);
    if (has_choice && !(flags & TPM_RETURNCMD) && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return has_choice ? chosen : 0;
}

bool begin(HWND owner, bool bar_mode, UINT flags)
{
    if (g_track.active) return false;
    g_track = Tracker{};
    g_track.active = true;
    g_track.owner = owner;
    g_track.bar_mode = bar_mode;
    g_track.flags = flags;
    // A menu opened by a press (on the bar, or a popup menu on a button's
    // press) waits for that press's release.
    if (GetKeyState(VK_LBUTTON) & 0x8000)
        notePress(WM_LBUTTONDOWN, nativeCursorScreenPos());
    else if (GetKeyState(VK_RBUTTON) & 0x8000)
        notePress(WM_RBUTTONDOWN, nativeCursorScreenPos());
    else if (GetKeyState(VK_MBUTTON) & 0x8000)
        notePress(WM_MBUTTONDOWN, nativeCursorScreenPos());
    if (GetCapture()) ReleaseCapture();
    SendMessageA(owner, WM_ENTERMENULOOP, bar_mode ? 0 : 1, 0);
    return IsWindow(owner);
}

// Tracks hwnd's menu bar from entry index: open (a click, a mnemonic) or
// only highlighted (Alt, F10). press is the screen point of the click that
// opens it.
void trackBar(HWND hwnd, int index, bool open, bool select_first, const POINT *press = nullptr)
{
    HMENU bar = GetMenu(hwnd);
    NativeMenu *menu = nativeMenuFromHandle(bar);
    if (!menu || menu->items.empty() || !begin(hwnd, true, 0)) return;
    if (press) notePress(WM_LBUTTONDOWN, *press);
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    RECT window;
    GetWindowRect(hwnd, &window);
    if (!(menu = nativeMenuFromHandle(bar)) || !IsWindow(hwnd)) {
        g_track = Tracker{};
        return;
    }
    g_track.levels.push_back(Level{bar, nullptr, nativeMenuLayout(menu, window.right - window.left), -1});
    setHot(0, index);
    if (open) openHot(0, select_first);
    run(false);
}

} // namespace

bool nativeMenuBarMouse(HWND hwnd, UINT message, LPARAM lparam)
{
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    // A captured mouse stays with its window, over the menu strip too.
    if (!window || !nativeIsTopLevel(window) || window->menu_height <= 0 || g_track.active || GetCapture())
        return false;
    HMENU bar = GetMenu(hwnd);
    if (!bar) return false;
    POINT screen = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(hwnd, &screen);
    RECT strip;
    GetWindowRect(hwnd, &strip);
    strip.bottom = strip.top + nativeMenuBarHeight();
    if (!PtInRect(&strip, screen)) return false;
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return true;
    NativeMenuLayout layout = nativeMenuLayout(nativeMenuFromHandle(bar), strip.right - strip.left);
    for (size_t i = 0; i < layout.items.size(); i++) {
        RECT r = layout.items[i];
        OffsetRect(&r, strip.left, strip.top);
        if (PtInRect(&r, screen)) {
            trackBar(hwnd, int(i), true, false, &screen);
            break;
        }
    }
    return true;
}

bool nativeMenuKeyMenu(HWND hwnd, int key)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    NativeMenu *menu = nativeMenuFromHandle(GetMenu(root));
    if (!menu || g_track.active) return false;
    if (key == 0) {
        for (size_t i = 0; i < menu->items.size(); i++)
            if (!(menu->items[i].type & MFT_SEPARATOR)) {
                trackBar(root, int(i), false, false);
                return true;
            }
        return false;
    }
    for (size_t i = 0; i < menu->items.size(); i++) {
        int mnemonic = 0;
        nativeMenuLabel(menu->items[i].text, &mnemonic, nullptr);
        if (mnemonic && mnemonic == tolower(key)) {
            trackBar(root, int(i), true, true);
            return true;
        }
    }
    return false;
}

bool nativeMenuSystemKey(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (!GetMenu(root)) return false;
    UINT vk = UINT(wparam & 0xFF);
    if (message == WM_SYSKEYDOWN) {
        bool repeat = (lparam & (LPARAM(1) << 30)) != 0;
        if (!repeat) g_last_system_key = vk;
        if (vk == VK_F10 && !(GetKeyState(VK_MENU) & 0x8000)) {
            SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        bool alt = (lparam & (LPARAM(1) << 29)) != 0;
        if (alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
            SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, LPARAM(tolower(int(vk))));
            return true;
        }
        return false;
    }
    if (message == WM_SYSKEYUP && vk == VK_MENU && g_last_system_key == VK_MENU) {
        g_last_system_key = 0;
        SendMessageA(root, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return true;
    }
    return false;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *)
{
    NATIVE_GUI_OR(FALSE);
    NativeMenu *record = nativeMenuFromHandle(menu);
    if (!record || record->items.empty() || !IsWindow(owner)) return FALSE;
    if (!begin(owner, false, flags)) return FALSE;
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!IsWindow(owner) || !openLevel(menu, RECT{x, y, x, y}, Opening::kAtPoint, flags)) {
        g_track = Tracker{};
        return FALSE;
    }
    UINT chosen = run(true);
    return (flags & TPM_RETURNCMD) ? BOOL(chosen) : TRUE;
}

BOOL EndMenu(void)
{
    NATIVE_GUI_OR(FALSE);
    if (!g_track.active) return FALSE;
    g_track.done = 1;
    return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, RECT *rect)
{
    NATIVE_GUI_OR(FALSE);
    if (!rect) return FALSE;
    for (const Level &level : g_track.levels)
        if (level.menu == menu && position < level.layout.items.size()) {
            *rect = nativeMenuItemShownRect(level.layout, position);
            POINT at = origin(level);
            OffsetRect(rect, at.x, at.y);
            return TRUE;
        }
    NativeMenu *record = nativeMenuFromHandle(menu);
    if (!hwnd || !record || record->window != hwnd) return FALSE;
    RECT window;
    GetWindowRect(hwnd, &window);
    NativeMenuLayout layout = nativeMenuLayout(record, window.right - window.left);
    if (position >= layout.items.size()) return FALSE;
    *rect = layout.items[position];
    OffsetRect(rect, window.left, window.top);
    return TRUE;
}

void nativeMenuForgetSystemKey(void) { g_last_system_key = 0; }

void nativeMenuTrackReset(void)
{
    if (g_track.active) g_track.done = 1;
    g_last_system_key = 0;
}
