#pragma once
// Helpers for the tests that check a dialog's layout in both languages:
// switching the program's string tables, and whether a control shows
// wholly inside the window around it.

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../toolkit/dialog_script.h"
#include "app/strings/string_tables.h"
#include "native/controls/tab.h"
#include "native/window/window.h"
#include "toolkit/core/component.h"
#include "toolkit/core/strings.h"

namespace dialog_layout {

// Rebuilds the merged string table for a language ("" for the default) as
// the program's start does.
inline void useLanguage(const char *locale)
{
    axFreeStringTable();
    axSetInternalLanguage(locale);
    ovAddStringTables();
    axInitStringTable();
}

// Whether the control's window lies wholly inside the client area of the
// window around it, as the screen shows it now.
inline bool insideClientOf(AxComponent *control, AxComponent *outer)
{
    RECT c{}, o{};
    HWND outer_hwnd = handleOf(outer);
    if (!GetWindowRect(handleOf(control), &c) || !GetClientRect(outer_hwnd, &o)) return false;
    POINT corner{0, 0};
    ClientToScreen(outer_hwnd, &corner);
    return c.left >= corner.x && c.top >= corner.y && c.right <= corner.x + o.right &&
           c.bottom <= corner.y + o.bottom && c.bottom > c.top;
}

// A text as a control paints it: the box its glyphs take on the screen,
// and the box the control gives it (its client area less the parts the
// control draws there itself: a check box's square, a field's frame).
struct ShownText {
    HWND control;
    std::string text;
    RECT box;  // screen coordinates
    RECT room; // screen coordinates
};

// A label without its mnemonic markers ("&File" shows as "File").
inline std::string withoutMarkers(const std::string &label)
{
    std::string shown;
    for (size_t i = 0; i < label.size(); i++) {
        if (label[i] == '&' && i + 1 < label.size()) i++;
        shown += label[i];
    }
    return shown;
}

inline SIZE textSize(HWND control, const std::string &text)
{
    SIZE size{};
    HDC dc = GetDC(control);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    if (!text.empty()) GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // The glyphs take the em square; the leading above it is blank.
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    size.cy = metrics.tmHeight - metrics.tmInternalLeading;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

inline RECT onScreen(HWND hwnd, RECT r)
{
    POINT corner{0, 0};
    ClientToScreen(hwnd, &corner);
    OffsetRect(&r, corner.x, corner.y);
    return r;
}

// The glyphs' box of a text placed in room as the controls place it:
// left, centred or right, and centred from top to bottom.
inline RECT placed(const RECT &room, SIZE size, int align)
{
    int x = align == 1   ? (room.left + room.right - size.cx) / 2
            : align == 2 ? room.right - size.cx
                         : room.left;
    int y = (room.top + room.bottom - size.cy) / 2;
    return RECT{x, y, x + size.cx, y + size.cy};
}

// The texts of the static labels, buttons, check boxes, group boxes and
// tabs shown below top (top itself left out).
inline void collectShownTexts(HWND hwnd, std::vector<ShownText> *out)
{
    if (!IsWindowVisible(hwnd)) return;
    char class_name[64] = "";
    GetClassNameA(hwnd, class_name, sizeof class_name);
    const std::string kind = class_name;
    char buffer[1024] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    RECT client{};
    GetClientRect(hwnd, &client);
    const UINT style = static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE));
    if (kind == "Static" && buffer[0]) {
        RECT room = client;
        if (style & SS_SUNKEN) InflateRect(&room, -2, -1);
        const UINT type = style & SS_TYPEMASK;
        const std::string text = (style & SS_NOPREFIX) ? std::string(buffer) : withoutMarkers(buffer);
        const RECT box = placed(room, textSize(hwnd, text), type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0);
        out->push_back(ShownText{hwnd, text, onScreen(hwnd, box), onScreen(hwnd, room)});
    } else if (kind == "Button" && buffer[0]) {
        const UINT type = style & BS_TYPEMASK;
        const std::string text = withoutMarkers(buffer);
        const SIZE size = textSize(hwnd, text);
        // The square and frame the buttons draw grow with the screen's DPI.
        HDC dc = GetDC(hwnd);
        const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
        ReleaseDC(hwnd, dc);
        auto scaled = [dpi](int length) { return MulDiv(length, dpi > 0 ? dpi : 96, 96); };
        RECT room = client, box{};
        if (type == BS_GROUPBOX) {
            room = RECT{client.left + scaled(8), client.top, client.right - 2, client.top + size.cy};
            box = RECT{room.left, room.top, room.left + size.cx, room.top + size.cy};
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                   type == BS_AUTORADIOBUTTON || type == 5 || type == 6) {
            room.left += scaled(13 + 4);
            box = placed(room, size, 0);
        } else {
            InflateRect(&room, -2, -2);
            box = placed(room, size, 1);
        }
        out->push_back(ShownText{hwnd, text, onScreen(hwnd, box), onScreen(hwnd, room)});
    } else if (kind == WC_TABCONTROLA) {
        const int count = static_cast<int>(SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; i++) {
            char item_text[256] = "";
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = item_text;
            item.cchTextMax = sizeof item_text;
            RECT item_rect{};
            if (!SendMessageA(hwnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)) ||
                !SendMessageA(hwnd, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                              reinterpret_cast<LPARAM>(&item_rect)))
                continue;
            const std::string text = withoutMarkers(item_text);
            const RECT box = placed(item_rect, textSize(hwnd, text), 1);
            // A tab reaching past the control is cut where the control ends.
            RECT room{std::max(item_rect.left, client.left), item_rect.top,
                      std::min(item_rect.right, client.right), item_rect.bottom};
            out->push_back(ShownText{hwnd, text, onScreen(hwnd, box), onScreen(hwnd, room)});
        }
    }
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        collectShownTexts(child, out);
}

inline bool within(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline bool meet(const RECT &a, const RECT &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline std::string describe(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A box that scrolls its contents (a dialog's body on a small screen):
// what it cuts off comes into view as it scrolls.
inline bool scrollsContents(HWND hwnd)
{
    char class_name[64] = "";
    GetClassNameA(hwnd, class_name, sizeof class_name);
    return std::string(class_name) == "axWindow" && GetParent(hwnd) &&
           (GetWindowLongA(hwnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)) != 0;
}

inline RECT clientOnScreen(HWND hwnd)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return onScreen(hwnd, client);
}

// The windows whose client areas clip a control: its parent, the parent's
// parent and so on up to the top-level window. What a box that scrolls
// cuts off counts as inside unless IN_VIEW asks for what shows now.
inline bool insideAncestors(HWND control, const RECT &box, bool in_view = false)
{
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        if (!in_view && scrollsContents(up)) return true;
        if (!within(box, clientOnScreen(up))) return false;
        if (up == GetAncestor(control, GA_ROOT)) break;
    }
    return true;
}

// Whether the screen shows a control at R now as much as it can: inside
// each window around it, except that a control larger than the view of a
// box that scrolls (a check box or list that stretches with its row) shows
// from its start on the axis where it is larger.
inline bool showsInView(HWND control, RECT r)
{
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        const RECT view = clientOnScreen(up);
        if (scrollsContents(up)) {
            auto fits = [](LONG low, LONG high, LONG view_low, LONG view_high) {
                if (high - low > view_high - view_low) return low >= view_low && low < view_high;
                return low >= view_low && high <= view_high;
            };
            if (!fits(r.left, r.right, view.left, view.right) ||
                !fits(r.top, r.bottom, view.top, view.bottom))
                return false;
            IntersectRect(&r, &r, &view);
        } else if (!within(r, view)) {
            return false;
        }
        if (up == GetAncestor(control, GA_ROOT)) break;
    }
    return true;
}

// The part of R that the boxes scrolling around CONTROL show now.
inline RECT inView(HWND control, RECT r)
{
    for (HWND up = GetParent(control); up; up = GetParent(up)) {
        if (scrollsContents(up)) {
            const RECT view = clientOnScreen(up);
            if (!IntersectRect(&r, &r, &view)) return RECT{};
        }
        if (up == GetAncestor(control, GA_ROOT)) break;
    }
    return r;
}

// Fields, lists and sliders paint their whole rectangle: a text under
// one of them is hidden.
inline void collectFields(HWND hwnd, std::vector<std::pair<HWND, RECT>> *out)
{
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        char class_name[64] = "";
        GetClassNameA(child, class_name, sizeof class_name);
        const std::string kind = class_name;
        if (kind == "Edit" || kind == "ComboBox" || kind == "ListBox" || kind == "msctls_trackbar32") {
            RECT r{};
            GetWindowRect(child, &r);
            out->push_back({child, r});
        }
        collectFields(child, out);
    }
}

// Every text shown in the window fits the room its control gives it,
// shows inside the windows around it, and covers no other text and no
// field. The faults found, one line each (empty when there are none).
inline std::vector<std::string> textFaults(HWND top)
{
    std::vector<ShownText> texts;
    for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        collectShownTexts(child, &texts);
    std::vector<std::pair<HWND, RECT>> fields;
    collectFields(top, &fields);
    // What a scrolling box hides now covers nothing.
    std::vector<RECT> seen;
    for (const ShownText &t : texts) seen.push_back(inView(t.control, t.box));
    for (auto &[field, rect] : fields) rect = inView(field, rect);
    std::vector<std::string> faults;
    for (size_t i = 0; i < texts.size(); i++) {
        const ShownText &t = texts[i];
        if (!within(t.box, t.room))
            faults.push_back("\"" + t.text + "\" needs " + describe(t.box) + ", has " + describe(t.room));
        else if (!insideAncestors(t.control, t.box))
            faults.push_back("\"" + t.text + "\" at " + describe(t.box) + " is cut by the window around it");
        for (const auto &[field, rect] : fields)
            if (field != t.control && !IsChild(field, t.control) && meet(seen[i], rect))
                faults.push_back("\"" + t.text + "\" lies under a field at " + describe(rect));
    }
    for (size_t i = 0; i < texts.size(); i++)
        for (size_t j = i + 1; j < texts.size(); j++)
            if (meet(seen[i], seen[j]))
                faults.push_back("\"" + texts[i].text + "\" and \"" + texts[j].text + "\" cover each other");
    return faults;
}

// The boxes below TOP that scroll their contents.
inline void collectScrollingBoxes(HWND top, std::vector<HWND> *out)
{
    for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        if (scrollsContents(child)) out->push_back(child);
        collectScrollingBoxes(child, out);
    }
}

// The positions a bar stops at to show all its range: half a page apart,
// the last at its end.
inline std::vector<int> barStops(HWND box, int bar)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    const bool shown = (GetWindowLongA(box, GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    if (!shown || !GetScrollInfo(box, bar, &info)) return {0};
    const int highest = std::max(0, info.nMax - int(info.nPage) + 1);
    const int step = std::max(1, int(info.nPage) / 2);
    std::vector<int> stops;
    for (int at = 0; at < highest; at += step) stops.push_back(at);
    stops.push_back(highest);
    return stops;
}

// Every control and text inside a box that scrolls shows whole at some
// position of its bars: SETTLE runs after each move. The box is left at
// its start. The faults found.
inline std::vector<std::string> unreachableFaults(HWND top, const std::function<void()> &settle)
{
    std::vector<HWND> boxes;
    collectScrollingBoxes(top, &boxes);
    std::vector<std::string> faults;
    for (HWND box : boxes) {
        std::set<HWND> controls, whole;
        std::set<std::pair<HWND, std::string>> texts, whole_texts;
        for (int y : barStops(box, SB_VERT))
            for (int x : barStops(box, SB_HORZ)) {
                SendMessageA(box, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, y), 0);
                SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, x), 0);
                settle();
                // The controls a user works with: what holds others (pages,
                // group boxes, the tab control) may be larger than the view.
                std::vector<HWND> below;
                std::function<void(HWND)> walk = [&](HWND parent) {
                    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                        if (!IsWindowVisible(c)) continue;
                        char class_name[64] = "";
                        GetClassNameA(c, class_name, sizeof class_name);
                        const std::string kind = class_name;
                        const UINT style = static_cast<UINT>(GetWindowLongA(c, GWL_STYLE));
                        const bool group = kind == "Button" && (style & BS_TYPEMASK) == BS_GROUPBOX;
                        bool holds = false;
                        for (HWND k = GetWindow(c, GW_CHILD); k && kind != "ComboBox";
                             k = GetWindow(k, GW_HWNDNEXT))
                            holds = holds || IsWindowVisible(k);
                        if (!holds && !group && kind != WC_TABCONTROLA) below.push_back(c);
                        if (kind != "ComboBox") walk(c);
                    }
                };
                walk(box);
                for (HWND c : below) {
                    RECT r{};
                    GetWindowRect(c, &r);
                    controls.insert(c);
                    if (showsInView(c, r)) whole.insert(c);
                }
                std::vector<ShownText> shown;
                for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                    collectShownTexts(c, &shown);
                for (const ShownText &t : shown) {
                    texts.insert({t.control, t.text});
                    if (insideAncestors(t.control, t.box, true)) whole_texts.insert({t.control, t.text});
                }
            }
        // A control no stop showed whole gets the position that starts the
        // view at its start, as a user would scroll to it.
        for (HWND c : controls) {
            if (whole.count(c)) continue;
            RECT r{};
            GetWindowRect(c, &r);
            const RECT view = clientOnScreen(box);
            SCROLLINFO x{sizeof x, SIF_POS, 0, 0, 0, 0, 0}, y{sizeof y, SIF_POS, 0, 0, 0, 0, 0};
            GetScrollInfo(box, SB_HORZ, &x);
            GetScrollInfo(box, SB_VERT, &y);
            SendMessageA(box, WM_HSCROLL,
                         MAKEWPARAM(SB_THUMBPOSITION, std::max(0, int(r.left - view.left) + x.nPos)), 0);
            SendMessageA(box, WM_VSCROLL,
                         MAKEWPARAM(SB_THUMBPOSITION, std::max(0, int(r.top - view.top) + y.nPos)), 0);
            settle();
            GetWindowRect(c, &r);
            if (showsInView(c, r)) whole.insert(c);
        }
        for (HWND c : controls)
            if (!whole.count(c)) {
                char class_name[64] = "";
                GetClassNameA(c, class_name, sizeof class_name);
                RECT r{};
                GetWindowRect(c, &r);
                faults.push_back(std::string(class_name) + " at " + describe(r) +
                                 " never shows whole as its box scrolls");
            }
        for (const auto &t : texts)
            if (!whole_texts.count(t))
                faults.push_back("\"" + t.second + "\" never shows whole as its box scrolls");
        SendMessageA(box, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        SendMessageA(box, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        settle();
    }
    return faults;
}

} // namespace dialog_layout
