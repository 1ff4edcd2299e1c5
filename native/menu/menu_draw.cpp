// Layout and drawing of menu bars and pop-up menus in the controls' light
// and dark themes: check and radio marks, greyed entries, separators,
// cascade arrows, mnemonics underlined and shortcut texts right-aligned.
#include <algorithm>

#include "native/controls/control_internal.h"
#include "native/gdi.h"
#include "native/menu/menu_internal.h"

namespace {

int scaled(int length) { return nativeScaleToDpi(length); }

int itemHeight(void) { return scaled(22); }
int separatorHeight(void) { return scaled(7); }
int checkColumn(void) { return scaled(24); }
int arrowColumn(void) { return scaled(20); }
int shortcutGap(void) { return scaled(24); }
int barPadding(void) { return scaled(8); }

SIZE textSize(HDC dc, const std::string &text)
{
    SIZE size = {0, 0};
    if (!text.empty()) GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size);
    return size;
}

// Measures with a screen DC in the controls' font.
struct Measure {
    Measure() : dc(GetDC(nullptr)), old(SelectObject(dc, controlDefaultFont())) {}
    ~Measure()
    {
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    HDC dc;
    HGDIOBJ old;
};

// The label drawn at x, centred in [top, bottom), with its mnemonic
// underlined.
void drawLabel(HDC dc, const std::string &text, int x, int top, int bottom, COLORREF color)
{
    int mnemonic_at = -1;
    std::string label;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; i++) {
        if (text[i] == '&' && i + 1 < text.size()) {
            i++;
            if (text[i] != '&' && mnemonic_at < 0) mnemonic_at = int(label.size());
        }
        label += text[i];
    }
    SIZE size = textSize(dc, label);
    int y = (top + bottom - size.cy) / 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    if (!label.empty()) TextOutA(dc, x, y, label.data(), int(label.size()));
    if (mnemonic_at < 0 || size_t(mnemonic_at) >= label.size()) return;
    size_t length = 1;
    while (size_t(mnemonic_at) + length < label.size() &&
           (static_cast<unsigned char>(label[size_t(mnemonic_at) + length]) & 0xC0) == 0x80)
        length++;
    int before = textSize(dc, label.substr(0, size_t(mnemonic_at))).cx;
    int width = textSize(dc, label.substr(size_t(mnemonic_at), length)).cx;
    controlFill(dc, RECT{x + before, y + size.cy - 1, x + before + width, y + size.cy}, color);
}

void drawCheck(HDC dc, const RECT &box, bool radio, COLORREF color)
{
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    HBRUSH brush = CreateSolidBrush(color);
    HPEN pen = CreatePen(0 /* PS_SOLID */, radio ? 1 : scaled(2), color);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    if (radio) {
        int r = scaled(3);
        Ellipse(dc, cx - r, cy - r, cx + r + 1, cy + r + 1);
    } else {
        int u = scaled(1);
        POINT tick[] = {{cx - 4 * u, cy}, {cx - u, cy + 3 * u}, {cx + 4 * u, cy - 3 * u}};
        Polyline(dc, tick, 3);
    }
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void fillTriangle(HDC dc, const POINT (&points)[3], COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points, 3);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
}

void drawArrow(HDC dc, const RECT &box, COLORREF color)
{
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    int h = scaled(4);
    POINT points[] = {{cx - h / 2, cy - h}, {cx + h / 2 + 1, cy}, {cx - h / 2, cy + h}};
    fillTriangle(dc, points, color);
}

// A scroll arrow's triangle, pointing up (step -1) or down.
void drawScrollArrow(HDC dc, const RECT &box, int step, COLORREF color)
{
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    int h = scaled(4);
    POINT points[] = {
        {cx - h, cy + step * -h / 2}, {cx + h + 1, cy + step * -h / 2}, {cx, cy + step * (h / 2 + 1)}};
    fillTriangle(dc, points, color);
}

bool greyed(const NativeMenuItem &item) { return (item.state & (MF_GRAYED | MF_DISABLED)) != 0; }

int arrowHeight(void) { return scaled(16); }

} // namespace

std::string nativeMenuLabel(const std::string &text, int *mnemonic, std::string *shortcut)
{
    std::string label;
    int found = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != '\t'; i++) {
        if (text[i] == '&' && i + 1 < text.size()) {
            i++;
            if (text[i] != '&' && !found) {
                unsigned char c = static_cast<unsigned char>(text[i]);
                found = c < 0x80 ? tolower(c) : c;
            }
        }
        label += text[i];
    }
    if (mnemonic) *mnemonic = found;
    if (shortcut) *shortcut = i < text.size() ? text.substr(i + 1) : std::string();
    return label;
}

int nativeMenuBarHeight(void) { return GetSystemMetrics(SM_CYMENU); }

NativeMenuLayout nativeMenuLayout(const NativeMenu *menu, int bar_width)
{
    NativeMenuLayout layout;
    layout.size = SIZE{0, 0};
    if (!menu) return layout;
    Measure measure;
    if (menu->window) { // a bar only while it is a window's menu bar
        int x = 0, height = nativeMenuBarHeight();
        for (const NativeMenuItem &item : menu->items) {
            int width = item.type & MFT_SEPARATOR
                            ? barPadding()
                            : textSize(measure.dc, nativeMenuLabel(item.text, nullptr, nullptr)).cx +
                                  2 * barPadding();
            layout.items.push_back(RECT{x, 0, x + width, height});
            x += width;
        }
        layout.size = SIZE{std::max(x, bar_width), height};
        layout.view_height = layout.size.cy;
        return layout;
    }
    int label_width = 0, shortcut_width = 0;
    for (const NativeMenuItem &item : menu->items) {
        std::string shortcut;
        std::string label = nativeMenuLabel(item.text, nullptr, &shortcut);
        label_width = std::max(label_width, int(textSize(measure.dc, label).cx));
        shortcut_width = std::max(shortcut_width, int(textSize(measure.dc, shortcut).cx));
    }
    int width =
        checkColumn() + label_width + (shortcut_width ? shortcutGap() + shortcut_width : 0) + arrowColumn();
    width = std::max(width, scaled(120));
    int y = 1;
    for (const NativeMenuItem &item : menu->items) {
        int height = (item.type & MFT_SEPARATOR) ? separatorHeight() : itemHeight();
        layout.items.push_back(RECT{1, y, 1 + width, y + height});
        y += height;
    }
    layout.size = SIZE{width + 2, y + 1};
    layout.view_height = layout.size.cy;
    return layout;
}

bool nativeMenuScrolls(const NativeMenuLayout &layout)
{
    return layout.view_height < layout.size.cy && !layout.items.empty();
}

int nativeMenuScrollArrowHeight(void) { return arrowHeight(); }

RECT nativeMenuItemShownRect(const NativeMenuLayout &layout, size_t index)
{
    RECT r = layout.items[index];
    if (nativeMenuScrolls(layout))
        OffsetRect(&r, 0, 1 + arrowHeight() - layout.items[size_t(layout.first)].top);
    return r;
}

bool nativeMenuItemShown(const NativeMenuLayout &layout, size_t index)
{
    if (!nativeMenuScrolls(layout)) return true;
    RECT r = nativeMenuItemShownRect(layout, index);
    return r.top >= 1 + arrowHeight() && r.bottom <= layout.view_height - 1 - arrowHeight();
}

int nativeMenuLastFirst(const NativeMenuLayout &layout)
{
    if (!nativeMenuScrolls(layout)) return 0;
    int room = layout.view_height - 2 - 2 * arrowHeight();
    for (size_t first = 0; first < layout.items.size(); first++)
        if (layout.items.back().bottom - layout.items[first].top <= room) return int(first);
    return int(layout.items.size()) - 1;
}

void nativeMenuDrawPopup(HDC dc, const NativeMenu *menu, const NativeMenuLayout &layout)
{
    const ControlColors &c = controlColors();
    RECT whole = {0, 0, layout.size.cx, layout.view_height};
    controlFill(dc, whole, c.field);
    controlFrame(dc, whole, c.border);
    if (nativeMenuScrolls(layout)) {
        RECT up = {1, 1, whole.right - 1, 1 + arrowHeight()};
        RECT down = {1, whole.bottom - 1 - arrowHeight(), whole.right - 1, whole.bottom - 1};
        drawScrollArrow(dc, up, -1, layout.first > 0 ? c.text : c.grey_text);
        drawScrollArrow(dc, down, 1, layout.first < nativeMenuLastFirst(layout) ? c.text : c.grey_text);
    }
    HGDIOBJ old = SelectObject(dc, controlDefaultFont());
    for (size_t i = 0; i < menu->items.size() && i < layout.items.size(); i++) {
        if (!nativeMenuItemShown(layout, i)) continue;
        const NativeMenuItem &item = menu->items[i];
        const RECT r = nativeMenuItemShownRect(layout, i);
        if (item.type & MFT_SEPARATOR) {
            int y = (r.top + r.bottom) / 2;
            controlFill(dc, RECT{r.left + scaled(4), y, r.right - scaled(4), y + 1}, c.border);
            continue;
        }
        bool grey = greyed(item);
        if (item.state & MFS_HILITE) controlFill(dc, r, grey ? c.face : c.pressed);
        COLORREF text = grey ? c.grey_text : c.text;
        if (item.state & MFS_CHECKED)
            drawCheck(dc, RECT{r.left, r.top, r.left + checkColumn(), r.bottom}, item.type & MFT_RADIOCHECK,
                      text);
        drawLabel(dc, item.text, r.left + checkColumn(), r.top, r.bottom, text);
        std::string shortcut;
        nativeMenuLabel(item.text, nullptr, &shortcut);
        if (!shortcut.empty()) {
            SIZE size = textSize(dc, shortcut);
            int x = r.right - arrowColumn() - size.cx;
            TextOutA(dc, x, (r.top + r.bottom - size.cy) / 2, shortcut.data(), int(shortcut.size()));
        }
        if (item.submenu) drawArrow(dc, RECT{r.right - arrowColumn(), r.top, r.right, r.bottom}, text);
    }
    SelectObject(dc, old);
}

void nativeMenuDrawBar(HDC dc, const NativeMenu *menu, const NativeMenuLayout &layout, const RECT &strip)
{
    const ControlColors &c = controlColors();
    controlFill(dc, strip, c.face);
    HGDIOBJ old = SelectObject(dc, controlDefaultFont());
    for (size_t i = 0; i < menu->items.size() && i < layout.items.size(); i++) {
        const NativeMenuItem &item = menu->items[i];
        if (item.type & MFT_SEPARATOR) continue;
        RECT r = layout.items[i];
        OffsetRect(&r, strip.left, strip.top);
        if (item.state & MFS_HILITE) controlFill(dc, r, c.pressed);
        drawLabel(dc, item.text, r.left + barPadding(), r.top, r.bottom, greyed(item) ? c.grey_text : c.text);
    }
    SelectObject(dc, old);
}

bool nativeMenuPaintBar(HWND hwnd, HDC dc, int width)
{
    NativeMenu *menu = nativeMenuFromHandle(GetMenu(hwnd));
    if (!menu) return false;
    NativeMenuLayout layout = nativeMenuLayout(menu, width);
    nativeMenuDrawBar(dc, menu, layout, RECT{0, 0, width, nativeMenuBarHeight()});
    return true;
}

BOOL DrawMenuBar(HWND hwnd)
{
    NATIVE_GUI_OR(FALSE);
    NativeWindow *window = nativeWindowFromHandle(hwnd);
    if (!window || !GetMenu(hwnd)) return FALSE;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return FALSE;
    nativeMenuPaintBar(hwnd, dc, window->rect.right - window->rect.left);
    ReleaseDC(hwnd, dc);
    return TRUE;
}
